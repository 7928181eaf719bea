/*
 * Shows the hourly hits of one page and one domain, a row per calendar day, as a table and as a
 * chart over the same query. LoadINTNUM notes the page, lets ChooseStartDomain settle the domain
 * filter, and LoadPageHits then runs the query with the domain, start day and number of days from
 * the filters. A count changed in the table is posted at once through the modify statement, and
 * the commit follows in AfterPost. The constructor has to finish first, since it builds the query,
 * the views and the filters that loading relies on.
 */
#include "marketing/web/IN_InternetEditView.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "data/services/DB_InterbaseLocal.h"
#include "marketing/web/IN_InternetData.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridColumn.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBModifyQuery.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_EditChartView.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QKeyEvent>
#include <QLocale>

namespace {

// Must give the same names as the columns and placeholders of the page-hit statements; the grid
// columns, the footer sums and the field settings find their hour through it.
QString HourField(int iHour) { return QStringLiteral("INT_%1").arg(iHour, 2, 10, QLatin1Char('0')); }

// The end is the next full hour, both padded to two digits: hour 7 gives "07 - 08 Uhr", hour 23
// gives "23 - 24 Uhr".
QString HourCaption(int iHour)
{
    return QStringLiteral("%1 - %2 Uhr").arg(iHour, 2, 10, QLatin1Char('0')).arg(iHour + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

TIN_InternetEditView_Form::TIN_InternetEditView_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("IN_InternetEditView_Form"));
    setWindowTitle(QStringLiteral("Aufrufe"));
    resize(1000, 600);

    T_IN00010 = new IBModifyQuery(this);
    T_IN00010->setObjectName(QStringLiteral("T_IN00010"));
    T_IN00010->ModifySQL = PageHitsModifySQL();
    T_IN00010->RefreshSQL = PageHitsRefreshSQL();
    // The day alone identifies a row, because tenant, page and domain are the same for the whole
    // result.
    T_IN00010->KeyFields = {QStringLiteral("SYSDAT")};
    T_IN00010->AddCalculatedField(QStringLiteral("CALC_WOCTAG"), TFieldType::ftString, 10)->DisplayLabel =
        QStringLiteral("Wochentag");
    // The weekday is worked out from the date and not stored. For a missing date Qt's dayOfWeek is
    // 0, and dayName gives an empty text for that.
    T_IN00010->OnCalcFields = [](TDataSet* ds) {
        const QDate day = ds->FieldByName(QStringLiteral("SYSDAT"))->AsDate();
        ds->FieldByName(QStringLiteral("CALC_WOCTAG"))->SetValue(QLocale().dayName(day.dayOfWeek(), QLocale::LongFormat));
    };
    // CommitRetaining makes the stored count permanent but keeps the transaction context, so the
    // open query can go on being used; a plain commit would end it under the window.
    T_IN00010->AfterPost = [](TDataSet*) {
        if (MainConnector.Transaction)
            MainConnector.Transaction->CommitRetaining();
    };
    auto* source = new TDataSource(T_IN00010, this);

    BuildListLayout(85);
    Grid1TableView = new TGridBandedTableView;
    Grid1TableView->setObjectName(QStringLiteral("Grid1TableView"));
    Grid1TableView->KeyFieldNames = QStringLiteral("SYSDAT");
    TGridViewOptions options = Grid1TableView->Options();
    // Grouping and sorting are off, so the rows keep the date order of the query. Enter moves on
    // to the next cell, which suits typing one hour after the other.
    options.Grouping = false;
    options.Sorting = false;
    options.GroupByBox = false;
    options.GoToNextCellOnEnter = true;
    Grid1TableView->SetOptions(options);
    Grid1TableView->SetDataSource(source);
    // The positions in this list are the band numbers given to the columns below: 0 holds date and
    // weekday, 1 the 24 hours, 2 the total. Inserting a band means renumbering them.
    Grid1TableView->Bands = {TGridBand{QString(), true, false, 0, true}, TGridBand{}, TGridBand{}};
    Grid1TableView->BeginUpdate();
    // Names the column after the view and its field, and returns it so that the caller can switch
    // off editing for date, weekday and total; the hours are left editable.
    const auto column = [this](const QString& iField, const QString& iCaption, int iBand, int iWidth) {
        TGridColumn* c = Grid1TableView->CreateColumn(QStringLiteral("Grid1TableView") + iField, iField);
        c->Caption = iCaption;
        c->BandIndex = iBand;
        c->Width = iWidth;
        return c;
    };
    column(QStringLiteral("SYSDAT"), QStringLiteral("Datum"), 0, 85)->Editing = false;
    column(QStringLiteral("CALC_WOCTAG"), QStringLiteral("Wochentag"), 0, 90)->Editing = false;
    for (int h = 0; h < 24; ++h)
        column(HourField(h), HourCaption(h), 1, 88);
    column(QStringLiteral("INTGES"), QStringLiteral("Gesamt"), 2, 80)->Editing = false;
    Grid1TableView->EndUpdate();
    Grid1TableView->BandsChanged();
    // Each hour and the total get a sum over the days shown; the date column gets the number of
    // days instead.
    QList<TGridSummaryItem> footer;
    for (int h = 0; h < 24; ++h)
        footer.append({HourField(h), TGridSummaryKind::Sum, QStringLiteral("#,###,##0")});
    footer.append({QStringLiteral("INTGES"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0")});
    footer.append({QStringLiteral("SYSDAT"), TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))});
    Grid1TableView->FooterSummaryItems = footer;
    Grid1TableView->SummariesChanged();
    // Saturdays and Sundays stand out.
    Grid1TableView->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        const TField* day = T_IN00010->FindField(QStringLiteral("SYSDAT"));
        if (!Global_Layout_Form || iRow < 0 || !day)
            return;
        // The date is taken from the row being drawn, not from the current record, which may be
        // another one. With clNone as the layout's colour the cell keeps its normal background.
        if (IsPageHitsWeekend(T_IN00010->RowValue(iRow, day->Index()).toDate())
            && Global_Layout_Form->StyleGridViewDetail.Color != clNone)
            oStyle.Color = ColorToQColor(Global_Layout_Form->StyleGridViewDetail.Color);
    };
    // A changed count is stored at once.
    connect(Grid1TableView, &TGridBandedTableView::EditValueChanged, this, Guarded([this](const QModelIndex&) {
        // Post needs a record in edit state, so a signal that comes in any other state is ignored.
        if (T_IN00010->State() == TDataSetState::dsEdit)
            T_IN00010->Post();
    }));

    Grid1ChartView = new TGridChartView;
    Grid1ChartView->setObjectName(QStringLiteral("Grid1ChartView"));
    Grid1ChartView->SetDiagram(TChartDiagram::Area);
    Grid1ChartView->SetDataSource(source);
    Grid1ChartView->BeginUpdate();
    // The date forms the groups along the chart and the total is its only series, which is why the
    // legend is switched off below.
    TGridColumn* day = Grid1ChartView->CreateColumn(QStringLiteral("Grid1ChartViewSYSDAT"), QStringLiteral("SYSDAT"));
    day->Caption = QStringLiteral("Datum");
    day->ChartDataGroup = true;
    TGridColumn* total =
        Grid1ChartView->CreateColumn(QStringLiteral("Grid1ChartViewSeries1"), QStringLiteral("INTGES"));
    total->Caption = QStringLiteral("Gesamt");
    Grid1ChartView->EndUpdate();
    TChartLayout chartLayout = Grid1ChartView->ChartLayout();
    chartLayout.Legend = false;
    Grid1ChartView->SetChartLayout(chartLayout);
    // The order sets the level numbers: the table is 0, the chart 1. ListView and
    // AdvFunctionPanelAnchorClick compare with these numbers.
    Grid1->AddLevel(Grid1TableView, QStringLiteral("Werte"));
    Grid1->AddLevel(Grid1ChartView, QStringLiteral("Grafik"));

    CreateFunctionPanel();
    // Printing and exporting depend on UserRIGEXP; the other links carry no condition here.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 4, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 5, "ShowRecord", "Datensatz zeigen"},
                                {"Fenster", 6, "Exit", "Schliessen"}});
    // The domains as the tenant has them now, "no domain" first.
    if (DB_InterbaseLocal_Form)
        DB_InterbaseLocal_Form->LoadINTDOM();
    // The filter items are shared pointers into the filter registry and may be null, so the
    // missing ones are taken out before the filter is built.
    QList<TFilterItem*> items = {FilterINTDOM_1, FilterTIMSTR_1, FilterTIMDAY_1};
    items.removeAll(nullptr);
    CreateListFilter(items);
    FinishListWindow(1);
    // Without the insert privilege the counts are only shown.
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_IN00010")))
        T_IN00010->ModifySQL.clear();
    // Comes after the privilege check, because an emptied ModifySQL is what marks the window as
    // display only; the grid then does not accept typing that could not be stored.
    Grid1TableView->SetEditing(!T_IN00010->ModifySQL.isEmpty());
}

TIN_InternetEditView_Form::~TIN_InternetEditView_Form() = default;

// The cast gives both branches of the condition a common type; the two view classes do not convert
// to each other.
TCustomGridView* TIN_InternetEditView_Form::ListView() const
{
    return Grid1->ActiveLevel() == 1 ? static_cast<TCustomGridView*>(Grid1ChartView) : Grid1TableView;
}

TDataSet* TIN_InternetEditView_Form::ListDataSet() const { return T_IN00010; }

QList<QObject*> TIN_InternetEditView_Form::ListViews() const { return {Grid1TableView, Grid1ChartView}; }

// The page number must be set first, as both calls below read it, and the domain must be settled
// before the hits are loaded. An empty text leaves the title as it is.
void TIN_InternetEditView_Form::LoadINTNUM(int iINTNUM, const QString& iINTTXT)
{
    iActiveINTNUM = iINTNUM;
    if (!iINTTXT.isEmpty())
        setWindowTitle(TranslateFormatValue(QStringLiteral("Aufrufe: %s"), iINTTXT));
    ChooseStartDomain();
    LoadPageHits();
}

// Decides which domain the window starts with and writes it into the domain filter, from which
// LoadPageHits reads it. Without that filter or a transaction nothing changes.
void TIN_InternetEditView_Form::ChooseStartDomain()
{
    if (!FilterINTDOM_1 || !MainConnector.Transaction)
        return;
    // The domains of the page's calls that the tenant still has, the latest
    // calls first; "<Ohne>" (calls without a domain, first in the list) too.
    TDataSet* list = DB_InterbaseLocal_Form ? DB_InterbaseLocal_Form->T_INTDOM : nullptr;
    const QString key = QStringLiteral("INTDOM");
    QList<int> withCalls;
    // The order of PageHitsDomains is kept, so the first entry is the domain with the latest
    // calls. A domain no longer in the list is passed over; when the list is not available, only
    // -1 can remain.
    for (int d : PageHitsDomains(MainConnector.Transaction, CurrentMANDAT, iActiveINTNUM))
        if (d == -1 || (list && list->Active() && list->Lookup(key, d, key).isValid()))
            withCalls << d;
    // The chosen domain stays while it shows calls of this page, or while
    // no domain has any; otherwise the window would open empty beside the
    // calls the page has.
    if (!FilterINTDOM_1->Values.isEmpty()) {
        // With calls under domains 3 and -1, a filter set to 5 is replaced by 3, while one set to
        // -1 stays. With no calls at all 5 stays too. A value that is not a number is replaced in
        // either case.
        bool isNumber = false;
        const int chosen = FilterINTDOM_1->Values.first().toInt(&isNumber);
        if (isNumber && (withCalls.isEmpty() || withCalls.contains(chosen)))
            return;
    }
    // Reached without calls only when the filter held no usable number; -1 then stands for no
    // domain.
    const int domain = withCalls.isEmpty() ? -1 : withCalls.first();
    FilterINTDOM_1->Values = {QString::number(domain)};
    FilterINTDOM_1->ValuesCount = 1;
    // The new choice is saved as well as set, and the filter window, if there is one, is updated
    // to show it.
    if (Global_FilterRegistry_Form)
        Global_FilterRegistry_Form->SaveTableFilterToRegistry(FilterINTDOM_1);
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->UpdateFilter(iFilter, false);
}

// Closes the query and opens it anew with the current filter values, so it can be called
// repeatedly. Without a domain or a transaction it returns before closing, and what was loaded
// stays.
void TIN_InternetEditView_Form::LoadPageHits()
{
    if (!FilterINTDOM_1 || FilterINTDOM_1->Values.isEmpty() || !MainConnector.Transaction)
        return;
    const int domain = FilterINTDOM_1->Values.first().toInt();
    QDate first = FilterTIMSTR_1 ? FilterTIMSTR_1->ValueDate : QDate();
    // A missing start day becomes today.
    if (!first.isValid())
        first = QDate::currentDate();
    // A missing, zero or negative number of days becomes 14. The upper limit is applied later by
    // PageHitsLastDay, so 400 loads 365 days.
    const int days = FilterTIMDAY_1 && FilterTIMDAY_1->ValueNumber > 0 ? FilterTIMDAY_1->ValueNumber : 14;
    // Lives until the end of the function, so the views are not updated while the query is closed,
    // reopened and its fields are set up.
    const TControlsOff off(T_IN00010);
    T_IN00010->Close();
    T_IN00010->Database = MainConnector.Database;
    T_IN00010->Transaction = MainConnector.Transaction;
    // The parameters belong to the statement, so the text is set before they are given their
    // values.
    T_IN00010->SetSQL(PageHitsSQL());
    T_IN00010->ParamByName(QStringLiteral("MANDAT"))->SetAsInteger(CurrentMANDAT);
    T_IN00010->ParamByName(QStringLiteral("INTNUM"))->SetAsInteger(iActiveINTNUM);
    T_IN00010->ParamByName(QStringLiteral("INTDOM"))->SetAsInteger(domain);
    T_IN00010->ParamByName(QStringLiteral("FIRST"))->SetAsDate(first);
    T_IN00010->ParamByName(QStringLiteral("LAST"))->SetAsDate(PageHitsLastDay(first, days));
    T_IN00010->Open();
    // These settings follow each Open. The total is locked along with the keys because the modify
    // statement does not take it, so a typed total could not be stored.
    for (const char* name : {"MANDAT", "INTNUM", "INTDOM", "SYSDAT", "INTGES"})
        T_IN00010->FieldByName(QLatin1String(name))->ReadOnly = true;
    T_IN00010->FieldByName(QStringLiteral("SYSDAT"))->DisplayLabel = QStringLiteral("Datum");
    T_IN00010->FieldByName(QStringLiteral("INTGES"))->DisplayLabel = QStringLiteral("Gesamt");
    // A refused count names the hour as the column shows it; counts are
    // not negative.
    for (int h = 0; h < 24; ++h) {
        TField* hour = T_IN00010->FieldByName(HourField(h));
        hour->DisplayFormat = QStringLiteral("#,###,##0");
        hour->DisplayLabel = HourCaption(h);
        hour->setProperty("Minimum", 0);
    }
    T_IN00010->First();
}

// "EditFields" opens the chart's own settings while the chart is shown, and "ShowRecord" does
// nothing there, as a chart has no row to show. All other links, and both of these on the table,
// go to the common list handling.
void TIN_InternetEditView_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    const bool table = Grid1->ActiveLevel() == 0;
    if (iAnchor == QLatin1String("EditFields") && !table) {
        ShowChartViewDialog(Grid1ChartView, this);
    } else if (iAnchor == QLatin1String("ShowRecord") && !table) {
        // Table only.
    } else {
        RunListAnchor(iAnchor);
    }
}

// Only F8 and F9 are offered to the list handling; if it does not use the key, the dialog gets it
// like any other.
void TIN_InternetEditView_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8 || event->key() == Qt::Key_F9) {
        if (RunListKey(event))
            return;
    }
    TDialogForm::keyPressEvent(event);
}

// A Qt dialog passes through done() when it is accepted, rejected or closed, so the check on an
// unfinished row stands here for all of these. It must come before CloseListWindow, because
// returning early leaves the window in use.
void TIN_InternetEditView_Form::done(int result)
{
    // A row the database refuses keeps the window open with what was typed.
    if (Global_DBFunctions_Form && T_IN00010->Active() && !Global_DBFunctions_Form->DBCheckTableState(T_IN00010))
        return;
    CloseListWindow();
    TDialogForm::done(result);
}

// Blocks until the window is closed. The form lives on the stack, so its query and views are gone
// when the caller goes on, and the caller can read its own record again straight away.
void ShowPageHits(QWidget* iParent, int iINTNUM, const QString& iINTTXT)
{
    TIN_InternetEditView_Form form(iParent);
    form.LoadINTNUM(iINTNUM, iINTTXT);
    form.exec();
}
