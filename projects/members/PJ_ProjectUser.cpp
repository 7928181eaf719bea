/*
 * Builds the list windows that compare planned and booked hours per key (user or period) and
 * project, and the user window with its table and bar chart. StaffColumns feeds both sides: the
 * base constructor makes the memory table's fields from it, BuildTableView the grid's columns and
 * footer sums. LoadData asks the subclass for a TStaffQuery, gathers the rows and writes them into
 * the memory table, where StaffCalcFields derives the deviations; the views read that table
 * through DataSourceMem. The subclass constructor calls BuildTableView, adds its views to the
 * grid, calls FinishStaffWindow and loads last.
 */
#include "projects/members/PJ_ProjectUser.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridChartView.h"
#include "platform/ib/MemTable.h"
#include "projects/members/PJ_StaffHours.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QKeyEvent>

using namespace kc::projects;

namespace {

// One entry describes a field of the memory table and the grid column over it, so both carry the
// same name and caption. Calculated fields get their value in StaffCalcFields and are not set by
// LoadData. A Rate entry is left out of table and grid alike when UserMODSTS is off. Band 0 is the
// fixed band, Band 1 the scrolling one.
struct TStaffColumn {
    const char* Field;
    const char* Caption;
    TFieldType Type;
    int Size;
    bool Calculated;
    bool Shown;
    int Band;
    bool Rate;
};
// The order here is the order in which fields and columns are created. The names carry meaning:
// the start "PZT_" gives the percent format and keeps a field out of the footer sums, the endings
// "ZEISTD" and "ZEIERL" give the hour format, and "BarGraph" anywhere in the name makes the cell a
// bar. A renamed or new entry has to keep to these patterns.
const TStaffColumn StaffColumns[] = {
    {"PRJNUM", "Projekt Nr.", TFieldType::ftInteger, 0, false, false, 1, false},
    {"PRJTXT", "Projekt", TFieldType::ftString, 50, false, true, 0, false},
    {"PRJGRP", "Projektgruppe Nr.", TFieldType::ftInteger, 0, false, false, 1, false},
    {"PJGTXT", "Projektgruppe", TFieldType::ftString, 50, false, false, 1, false},
    {"VERANT", "Verantwortlich", TFieldType::ftString, 50, false, true, 1, false},
    {"GSJAHR", "Geschäftsjahr", TFieldType::ftString, 10, false, true, 1, false},
    {"GESBER", "Geschäftsbereich Nr.", TFieldType::ftInteger, 0, false, false, 1, false},
    {"GESTXT", "Geschäftsbereich", TFieldType::ftString, 50, false, true, 1, false},
    {"ADRNUM", "Adresse Nr.", TFieldType::ftInteger, 0, false, false, 1, false},
    {"ANRTXT", "Anrede", TFieldType::ftString, 20, false, false, 1, false},
    {"FIRNAM", "Firma", TFieldType::ftString, 100, false, false, 1, false},
    {"VORNAM", "Vorname", TFieldType::ftString, 50, false, false, 1, false},
    {"NACNAM", "Nachname", TFieldType::ftString, 50, false, false, 1, false},
    {"NAMTIT", "Titel", TFieldType::ftString, 20, false, false, 1, false},
    {"CALC_NameLayout", "Adresse", TFieldType::ftString, 250, true, false, 1, false},
    {"PLN_ZEISTD", "Plan Std.", TFieldType::ftFloat, 0, false, true, 1, false},
    {"IST_ZEISTD", "Ist Std.", TFieldType::ftFloat, 0, false, true, 1, false},
    {"ABW_ZEISTD", "Abweichung Std.", TFieldType::ftFloat, 0, true, true, 1, false},
    {"PZT_ZEISTD_BarGraphNeg", "Abweichung Std. in % (Grafik)", TFieldType::ftFloat, 0, true, true, 1, false},
    {"PLN_ZEIERL", "Plan Std. erledigt", TFieldType::ftFloat, 0, false, false, 1, false},
    {"STSINT", "Stundensatz intern", TFieldType::ftFloat, 0, false, false, 1, true},
    {"STSEXT", "Stundensatz extern", TFieldType::ftFloat, 0, false, false, 1, true},
    {"PLN_STSINT", "Plan Stundens. intern", TFieldType::ftFloat, 0, true, false, 1, true},
    {"IST_STSINT", "Ist Stundens. intern", TFieldType::ftFloat, 0, true, false, 1, true},
    {"ABW_STSINT", "Abweichung Stundens. intern", TFieldType::ftFloat, 0, true, false, 1, true},
    {"PZT_STSINT_BarGraphNeg", "Abweichung Stundens. intern in % (Grafik)", TFieldType::ftFloat, 0, true, false, 1, true},
    {"PLN_STSEXT", "Plan Stundens. extern", TFieldType::ftFloat, 0, true, false, 1, true},
    {"IST_STSEXT", "Ist Stundens. extern", TFieldType::ftFloat, 0, true, false, 1, true},
    {"ABW_STSEXT", "Abweichung Stundens. extern", TFieldType::ftFloat, 0, true, false, 1, true},
    {"PZT_STSEXT_BarGraphNeg", "Abweichung Stundens. extern in % (Grafik)", TFieldType::ftFloat, 0, true, false, 1, true}};

// Fills the calculated fields of one row from its stored ones. With 40 planned and 50 booked hours
// ABW_ZEISTD becomes 10; at an STSINT of 60 PLN_STSINT is 2400, IST_STSINT 3000 and ABW_STSINT
// 600. A positive deviation therefore means more was booked than planned. A row whose ADRNUM is -1
// shows "--" in place of an address.
void StaffCalcFields(TDataSet* ds)
{
    // The rate columns exist only with the hour-rate module.
    const auto num = [ds](const char* f) {
        // A field that is not in the table counts as 0, which lets the rate loop below run without
        // the rate columns.
        const TField* field = ds->FindField(QLatin1String(f));
        return field ? field->AsFloat() : 0.0;
    };
    // Unlike num and set this takes no account of a missing field, so it is used just for text
    // fields that the constructor creates whatever the module, and for SYSUSR behind the check
    // below.
    const auto text = [ds](const char* f) { return ds->FieldByName(QLatin1String(f))->AsString(); };
    const auto set = [ds](const char* f, const QVariant& v) {
        if (TField* field = ds->FindField(QLatin1String(f)))
            field->SetValue(v);
    };
    set("CALC_NameLayout", ds->FieldByName(QStringLiteral("ADRNUM"))->AsInteger() == -1
                               ? QStringLiteral("--")
                               : CalcAddressName(text("ANRTXT"), text("FIRNAM"), text("VORNAM"), text("NACNAM"),
                                                 text("NAMTIT")));
    // CALC_KEYTXT is created only when the key field is SYSUSR. The check also keeps SYSUSR from
    // being asked of a table whose key is the period.
    if (ds->FindField(QStringLiteral("CALC_KEYTXT")))
        set("CALC_KEYTXT", text("SYSUSR") + QLatin1Char('/') + text("PRJTXT"));
    const double plan = num("PLN_ZEISTD");
    const double actual = num("IST_ZEISTD");
    set("ABW_ZEISTD", actual - plan);
    set("PZT_ZEISTD_BarGraphNeg", CalcPercentage(actual - plan, actual, plan));
    // The target names are put together from the rate's name, for example "PLN_" and "STSINT" to
    // PLN_STSINT. Without the rate columns the products are 0 and set drops them, so the loop
    // needs no module check of its own.
    for (const char* rate : {"STSINT", "STSEXT"}) {
        const QString r = QLatin1String(rate);
        const double value = num(rate);
        const double p = value * plan;
        const double a = value * actual;
        set(qPrintable(QStringLiteral("PLN_") + r), p);
        set(qPrintable(QStringLiteral("IST_") + r), a);
        set(qPrintable(QStringLiteral("ABW_") + r), a - p);
        set(qPrintable(QStringLiteral("PZT_") + r + QStringLiteral("_BarGraphNeg")), CalcPercentage(a - p, a, p));
    }
}

} // namespace

// Prepares the data side only: the memory table with its fields, the data source and the window
// layout. Views and rows are left to the subclass constructor, because StaffQuery is pure virtual
// and cannot be reached while the base is being constructed.
TPJ_StaffHours_Form::TPJ_StaffHours_Form(const char* iName, const char* iCaption, const char* iKeyField, QWidget* parent)
    : TForm(parent), TListWindowBase(this), m_keyField(QLatin1String(iKeyField))
{
    setObjectName(QLatin1String(iName));
    SetCaption(TranslateText(QString::fromUtf8(iCaption)));
    SetMaximized(true);

    dxMemData = new TMemTable(this);
    dxMemData->setObjectName(QStringLiteral("dxMemData"));
    // The key is text in both cases, a user name or a period, so LoadData can write TStaffRow's
    // Key without knowing which window it serves.
    dxMemData->AddField(m_keyField, TFieldType::ftString, 31)->DisplayLabel =
        m_keyField == QLatin1String("SYSUSR") ? QStringLiteral("Mitarbeiter") : QStringLiteral("Zeitraum");
    for (const TStaffColumn& c : StaffColumns) {
        // BuildTableView skips the same entries twice, for columns and for sums; the three
        // conditions have to stay alike, or the grid would name fields the table does not have.
        if (c.Rate && !UserMODSTS)
            continue;
        TField* f = c.Calculated ? dxMemData->AddCalculatedField(QLatin1String(c.Field), c.Type, c.Size)
                                 : dxMemData->AddField(QLatin1String(c.Field), c.Type, c.Size);
        f->DisplayLabel = QString::fromUtf8(c.Caption);
        if (c.Type == TFieldType::ftFloat) {
            const QString name = f->FieldName;
            // The name decides the format: PZT_ZEISTD_BarGraphNeg starts with "PZT_" and shows
            // percent, ABW_ZEISTD and PLN_ZEIERL end in an hour name and show "Std", and
            // PLN_STSINT matches neither and shows a plain amount.
            f->DisplayFormat = name.startsWith(QLatin1String("PZT_")) ? QStringLiteral("#,###,##0.0 %")
                : name.endsWith(QLatin1String("ZEISTD")) || name.endsWith(QLatin1String("ZEIERL"))
                ? QStringLiteral("#,###,##0.00 Std")
                : QStringLiteral("#,###,##0.00");
        }
    }
    // The chart needs one text per row as its category, and user and project stand in separate
    // fields. This field joins them, as in "USER1/Neubau".
    if (m_keyField == QLatin1String("SYSUSR"))
        dxMemData->AddCalculatedField(QStringLiteral("CALC_KEYTXT"), TFieldType::ftString, 100);
    dxMemData->OnCalcFields = StaffCalcFields;
    dxMemData->Open();
    DataSourceMem = new TDataSource(dxMemData, this);
    m_column = BuildListLayout();
}

TPJ_StaffHours_Form::~TPJ_StaffHours_Form() = default;

TCustomGridView* TPJ_StaffHours_Form::ListView() const { return Grid1TableView; }

TDataSet* TPJ_StaffHours_Form::ListDataSet() const { return dxMemData; }

// Creates the table view over DataSourceMem. It needs the table and data source from the base
// constructor. With iGroupByKey the rows are gathered under their key instead of showing it as a
// column.
void TPJ_StaffHours_Form::BuildTableView(bool iGroupByKey)
{
    Grid1TableView = new TGridBandedTableView;
    Grid1TableView->setObjectName(QStringLiteral("Grid1TableView"));
    // A key value repeats for each of its projects, so a row is identified by both fields
    // together, for example "SYSUSR;PRJNUM".
    Grid1TableView->KeyFieldNames = m_keyField + QStringLiteral(";PRJNUM");
    Grid1TableView->SetEditing(false);
    Grid1TableView->SetMultiSelect(true);
    Grid1TableView->SetDataSource(DataSourceMem);
    // Two bands have to exist because the Band values of StaffColumns are used as indexes into
    // them. The first is fixed, so the project stays in sight while the other columns scroll.
    Grid1TableView->Bands = {TGridBand{}, TGridBand{}};
    Grid1TableView->Bands[0].Fixed = true;
    Grid1TableView->BeginUpdate();
    TGridColumn* key = Grid1TableView->CreateColumn(QStringLiteral("Grid1TableView") + m_keyField, m_keyField);
    key->Caption = m_keyField == QLatin1String("SYSUSR") ? QStringLiteral("Mitarbeiter") : QStringLiteral("Zeitraum");
    key->Width = 120;
    for (const TStaffColumn& c : StaffColumns) {
        if (c.Rate && !UserMODSTS)
            continue;
        TGridColumn* column = Grid1TableView->CreateColumn(QStringLiteral("Grid1TableView") + QLatin1String(c.Field),
                                                           QLatin1String(c.Field));
        column->Caption = QString::fromUtf8(c.Caption);
        column->Visible = c.Shown;
        column->BandIndex = c.Band;
        column->Width = c.Band == 0 ? 180 : 100;
        // Grouping is offered on text columns only; hours and amounts would give nearly one group
        // per row.
        column->Grouping = c.Type == TFieldType::ftString;
        if (column->FieldName.contains(QLatin1String("BarGraph")))
            column->Painting = int(TCellPainting::BarGraph);
    }
    Grid1TableView->SetSortOrder(key, TGridSortOrder::Ascending);
    // The key column stays in the view, since it carries the ascending sort and the grouping, but
    // is hidden as a column of its own. GroupIndex 0 makes it the outermost group.
    if (iGroupByKey) {
        key->Visible = false;
        key->GroupIndex = 0;
    }
    Grid1TableView->FooterSummaryItems = {
        {m_keyField, TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    // Sums are added for float columns alone, which leaves out texts and numbers such as PRJNUM.
    // Percentages are left out too: 10 % of one project and 20 % of another do not add up to 30 %
    // of both.
    for (const TStaffColumn& c : StaffColumns) {
        if ((c.Rate && !UserMODSTS) || c.Type != TFieldType::ftFloat || QByteArray(c.Field).startsWith("PZT_"))
            continue;
        const bool hours = QByteArray(c.Field).endsWith("ZEISTD") || QByteArray(c.Field).endsWith("ZEIERL");
        Grid1TableView->FooterSummaryItems.append({QLatin1String(c.Field), TGridSummaryKind::Sum,
                                                   hours ? QStringLiteral("#,###,##0.00 Std")
                                                         : QStringLiteral("#,###,##0.00")});
    }
    Grid1TableView->SummariesChanged();
    Grid1TableView->EndUpdate();
}

// Completes the window after the subclass has built its views: function panel, links, filter
// strip, and the list window's own finish at the end. The panel has to be created before links are
// added to it.
void TPJ_StaffHours_Form::FinishStaffWindow(const QList<TRegisterLink>& iOptions)
{
    CreateFunctionPanel();
    AddStandardLinks();
    // The options number their pictures upwards from 11, so two of them take 11 and 12 and end
    // just before the 13 and 14 of the window links.
    int picture = 11;
    for (const TRegisterLink& link : iOptions)
        AdvFunctionPanel->AddLinks({{"Optionen", picture++, link.Anchor, link.Caption, link.Shown}});
    // "Aktualisieren" is shown only when the window does not load by itself.
    AdvFunctionPanel->AddLinks({{"Fenster", 13, "Update", "Aktualisieren", !AutoUpdate()},
                                {"Fenster", 14, "Exit", "Schliessen"}});
    QList<TFilterItem*> items = {FilterSYSDAT_1, FilterPRJACT_1, FilterPRJSTA_1, FilterGSJAHR_1, FilterGESBER_1};
    // A filter item may be null; such items are taken out here and passed over in
    // FillFilterConditions.
    items.removeAll(nullptr);
    CreateListFilter(items);
    FinishListWindow(1);
}

// The period condition comes from QueryA and stays apart, the project conditions come from QueryB
// and are strung together in list order with nothing put between them. As they are appended, the
// caller should hand in a fresh query. OwnUser is not touched.
void TPJ_StaffHours_Form::FillFilterConditions(TStaffQuery& oQuery) const
{
    oQuery.DateCondition = FilterSYSDAT_1 ? FilterSYSDAT_1->QueryA : QString();
    for (TFilterItem* item : QList<TFilterItem*>{FilterPRJACT_1, FilterPRJSTA_1, FilterGSJAHR_1, FilterGESBER_1})
        if (item)
            oQuery.ProjectConditions += item->QueryB;
    oQuery.Rates = UserMODSTS;
}

// Removes the rows but leaves the table open, so LoadData can fill it again at once.
void TPJ_StaffHours_Form::CloseList()
{
    const TControlsOff off(dxMemData);
    dxMemData->EmptyTable();
}

// Reads all rows first and replaces the old ones afterwards, so an exception while gathering
// leaves the list as it was. Without a transaction nothing changes and DataLoaded is not called.
void TPJ_StaffHours_Form::LoadData()
{
    if (!MainConnector.Transaction)
        return;
    TProgressBarScope bar(3, AutoUpdate());
    const QList<TStaffRow> rows = GatherStaffHours(MainConnector.Transaction, CurrentMANDAT, StaffQuery(),
                                                   [&bar] { bar.NextStep(); });
    {
        // The inner block ends the switched-off state of the controls before DataLoaded runs;
        // until then the views need not follow each appended row.
        const TControlsOff off(dxMemData);
        dxMemData->EmptyTable();
        for (const TStaffRow& r : rows) {
            dxMemData->Append();
            // STSINT and STSEXT have no field without the hour-rate module; their values are then
            // passed over, where FieldByName would insist on the field.
            const auto set = [this](const char* f, const QVariant& v) {
                if (TField* field = dxMemData->FindField(QLatin1String(f)))
                    field->SetValue(v);
            };
            dxMemData->FieldByName(m_keyField)->SetValue(r.Key);
            set("PRJNUM", r.PRJNUM);
            set("PRJTXT", r.PRJTXT);
            set("PRJGRP", r.PRJGRP);
            set("PJGTXT", r.PJGTXT);
            set("VERANT", r.VERANT);
            set("GSJAHR", r.GSJAHR);
            set("GESBER", r.GESBER);
            set("GESTXT", r.GESTXT);
            set("ADRNUM", r.ADRNUM);
            set("ANRTXT", r.ANRTXT);
            set("FIRNAM", r.FIRNAM);
            set("VORNAM", r.VORNAM);
            set("NACNAM", r.NACNAM);
            set("NAMTIT", r.NAMTIT);
            set("PLN_ZEISTD", r.PLN_ZEISTD);
            set("PLN_ZEIERL", r.PLN_ZEIERL);
            set("IST_ZEISTD", r.IST_ZEISTD);
            set("STSINT", r.STSINT);
            set("STSEXT", r.STSEXT);
            dxMemData->Post();
        }
        dxMemData->First();
    }
    DataLoaded();
}

// The subclass is asked first, so it can take over an anchor; what it does not handle goes to the
// list's common anchors.
void TPJ_StaffHours_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (!OwnAnchor(iAnchor))
        RunListAnchor(iAnchor);
}

// The list takes its own keys first; the form sees only those the list did not use.
void TPJ_StaffHours_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

// The form closes only if CloseListWindow agrees; on false the base call is left out.
void TPJ_StaffHours_Form::FormClose()
{
    if (CloseListWindow())
        TForm::FormClose();
}

// --- "Mitarbeiter Projektzeiten" ----------------------------------------------------

TPJ_ProjectUser_Form::TPJ_ProjectUser_Form(QWidget* parent)
    : TPJ_StaffHours_Form("PJ_ProjectUser_Form", "Mitarbeiter Projektzeiten", "SYSUSR", parent)
{
    // No grouping here: the user stays a visible column beside the project.
    BuildTableView(false);
    Grid1ChartView = new TGridChartView;
    Grid1ChartView->setObjectName(QStringLiteral("Grid1ChartView"));
    Grid1ChartView->SetDiagram(TChartDiagram::Bar);
    Grid1ChartView->ValuesOutside = true;
    // The chart reads the same data source as the table, so one LoadData serves both views.
    Grid1ChartView->SetDataSource(DataSourceMem);
    Grid1ChartView->BeginUpdate();
    TGridColumn* category = Grid1ChartView->CreateColumn(QStringLiteral("Grid1ChartViewCALC_KEYTXT"),
                                                         QStringLiteral("CALC_KEYTXT"));
    category->Caption = QStringLiteral("Mitarbeiter/Projekt");
    // The joined text is the category, which gives each pair of user and project its own bars
    // instead of one place for all projects of a user.
    category->ChartDataGroup = true;
    // The deviation is created as a series too but starts hidden, so the chart opens with booked
    // and planned hours side by side.
    for (const auto& [field, caption, shown] : std::initializer_list<std::tuple<const char*, const char*, bool>>{
             {"IST_ZEISTD", "Ist Std.", true}, {"PLN_ZEISTD", "Plan Std.", true}, {"ABW_ZEISTD", "Abweichung Std.", false}}) {
        TGridColumn* c = Grid1ChartView->CreateColumn(QStringLiteral("Grid1ChartView") + QLatin1String(field),
                                                      QLatin1String(field));
        c->Caption = QString::fromUtf8(caption);
        c->Visible = shown;
    }
    Grid1ChartView->EndUpdate();
    Grid1->AddLevel(Grid1TableView, QStringLiteral("Werte"));
    Grid1->AddLevel(Grid1ChartView, QStringLiteral("Grafik"));
    FinishStaffWindow({});
    // Loading comes last, when the views exist and the StaffQuery of this class can be reached.
    if (AutoUpdate())
        LoadData();
}

TPJ_ProjectUser_Form::~TPJ_ProjectUser_Form() = default;

QList<QObject*> TPJ_ProjectUser_Form::ListViews() const { return {Grid1TableView, Grid1ChartView}; }

bool TPJ_ProjectUser_Form::AutoUpdate() const { return SettingAutoUpdatePJ_ProjectUser; }

QStringList TPJ_ProjectUser_Form::FindFields() const
{
    return {QStringLiteral("SYSUSR"), QStringLiteral("PRJTXT"), QStringLiteral("CALC_NameLayout")};
}

// Builds a new query on each call, so FillFilterConditions appends to empty conditions and the
// filter values are those of the moment.
TStaffQuery TPJ_ProjectUser_Form::StaffQuery() const
{
    TStaffQuery query;
    // Without SYSDBA or the hour-rate module: the user's own projects.
    if (!StaffSeesEverything(MainConnector.User, UserMODSTS))
        query.OwnUser = MainConnector.User.toUpper();
    FillFilterConditions(query);
    return query;
}
