/*
 * Shows one query of users and their hour sums through two levels of the same grid, a table and a
 * bar chart. The constructor wires the dataset, both views, the menus and the filter panel,
 * restores the saved layout and then loads the rows. Every load goes through LoadTimeList, which
 * builds its SQL from the conditions that two shared filter items hold at that moment, so a posted
 * filter change, an opened report and F12 lead to the same reload. The links of the side panel and
 * the keys F9 and F10 meet in AdvFunctionPanelAnchorClick. Closing stores the layout and destroys
 * the filter, once per window.
 */
#include "organizer/time/TI_TimeList.h"

#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/time/TI_Time.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/edit/Global_EditChartView.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"

#include <QCursor>
#include <QSettings>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

using namespace kc::organizer;

namespace {
// Registry path in front of the form's object name. The constructor and FormClose must build the
// same section from it, or stored settings are not found again.
const QString FormsSection = QStringLiteral("Forms\\");
// One value column that both views get, so table and chart are built from the same list.
struct TListColumn {
    const char* Field;
    const char* Caption;
    bool Chart; // a series shown in the chart
};
// The order here is the column order in both views. Not every entry counts hours: LFDKOS is a cost
// and PZT_ZEISTD a quota, so LoadTimeList has to replace the hour format for these two. A new
// entry must also be a field of the dataset, because LoadTimeList looks up each one by name.
const TListColumn HourColumns[] = {{"ANWSTD", "Anwesenheit", false}, {"ABZSTD", "Abzug", false},
                                   {"URLSTD", "Urlaub", false},      {"KRASTD", "Krankheit", false},
                                   {"WEISTD", "Weiterbildung", false}, {"SONSTD", "Sonstiges", false},
                                   {"GESSTD", "Gesamt", true},       {"ZEISTD", "Projekt Std.", true},
                                   {"LFDKOS", "Projekt Lfd. Kosten", false}, {"PZT_ZEISTD", "Projektquote", false}};
} // namespace

// The order of the steps matters: the columns must exist before a stored view layout is applied to
// them, and the filter is set up before the first load, which reads its conditions.
TTI_TimeList_Form::TTI_TimeList_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("TI_TimeList_Form"));
    SetCaption(TranslateText(QStringLiteral("Mitarbeiter Zeiten")));
    SetMaximized(true);

    T_UR00001 = new IBQuery(this);
    T_UR00001->setObjectName(QStringLiteral("T_UR00001"));
    T_UR00001->ReadOnly = true;
    // The quota is a calculated field, declared before the query is first opened.
    T_UR00001->AddCalculatedField(QStringLiteral("PZT_ZEISTD"), TFieldType::ftFloat)->DisplayLabel =
        QStringLiteral("Projektquote");
    // Works on the dataset passed in, row by row: ProjectQuota gets the project hours first and
    // the total hours second, so the SQL has to deliver both ZEISTD and GESSTD.
    T_UR00001->OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName(QStringLiteral("PZT_ZEISTD"))
            ->SetValue(ProjectQuota(ds->FieldByName(QStringLiteral("ZEISTD"))->AsFloat(),
                                    ds->FieldByName(QStringLiteral("GESSTD"))->AsFloat()));
    };
    T_UR00001_Data = new TDataSource(T_UR00001, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* mainWidget = new QWidget(this);
    auto* main = new QVBoxLayout(mainWidget);
    main->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(mainWidget, 1);
    PanelFilter = new QWidget(mainWidget);
    PanelFilter->setObjectName(QStringLiteral("PanelFilter"));
    PanelFilter->setMinimumHeight(60);
    // The layout installs itself on the panel given as its parent, so no pointer is kept and the
    // next line fetches it again through layout().
    new QVBoxLayout(PanelFilter);
    PanelFilter->layout()->setContentsMargins(0, 0, 0, 0);
    main->addWidget(PanelFilter);

    Grid1 = new TGrid(mainWidget);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("SYSUSR");
    TGridViewOptions options = Grid1View->Options();
    options.Editing = false;
    options.GroupByBox = false;
    Grid1View->SetOptions(options);
    Grid1View->SetDataSource(T_UR00001_Data);
    Grid1Chart = new TGridChartView;
    Grid1Chart->setObjectName(QStringLiteral("Grid1Chart"));
    Grid1Chart->SetDiagram(TChartDiagram::Bar);
    Grid1Chart->ValuesOutside = true;
    Grid1Chart->SetDataSource(T_UR00001_Data);
    // Both views are filled through their common base class. The prefix keeps the column names
    // apart: ANWSTD becomes Grid1ViewANWSTD in the table and Grid1ChartANWSTD in the chart.
    for (TGridColumnsHost* host : std::initializer_list<TGridColumnsHost*>{Grid1View, Grid1Chart}) {
        const QString prefix = host == Grid1View ? QStringLiteral("Grid1View") : QStringLiteral("Grid1Chart");
        host->BeginUpdate();
        TGridColumn* user = host->CreateColumn(prefix + QStringLiteral("SYSUSR"), QStringLiteral("SYSUSR"));
        user->Caption = QStringLiteral("Mitarbeiter");
        // In the chart the user is what the values are grouped by, not a series of its own.
        user->ChartDataGroup = host == Grid1Chart;
        // Only the table has the active flag, and it starts hidden.
        if (host == Grid1View) {
            TGridColumn* active = host->CreateColumn(prefix + QStringLiteral("ISACTI"), QStringLiteral("ISACTI"));
            active->Caption = QStringLiteral("Aktiv");
            active->Visible = false;
            active->Painting = int(TCellPainting::CheckBox);
        }
        for (const TListColumn& c : HourColumns) {
            TGridColumn* column = host->CreateColumn(prefix + QLatin1String(c.Field), QLatin1String(c.Field));
            column->Caption = QString::fromUtf8(c.Caption);
            // The chart gets all value columns but starts with just GESSTD and ZEISTD visible. The
            // table leaves all of them visible and draws the quota as a percentage bar.
            if (host == Grid1Chart)
                column->Visible = c.Chart;
            else if (QLatin1String(c.Field) == QLatin1String("PZT_ZEISTD"))
                column->Painting = int(TCellPainting::PercentGraph);
        }
        host->EndUpdate();
    }
    Grid1View->FooterSummaryItems = {{QStringLiteral("SYSUSR"), TGridSummaryKind::Count, QStringLiteral("Anzahl: #,###,##0")}};
    // PZT_ZEISTD is left out of the footer on purpose of meaning: quotas of 50 and 80 percent
    // would add up to 130, which says nothing about the users together.
    for (const char* field : {"ANWSTD", "ABZSTD", "URLSTD", "KRASTD", "WEISTD", "SONSTD", "GESSTD", "ZEISTD"})
        Grid1View->FooterSummaryItems.append(
            {QLatin1String(field), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00 Std")});
    Grid1View->FooterSummaryItems.append({QStringLiteral("LFDKOS"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00")});
    // The summary list is a plain member changed in place above, so the view is told about it
    // afterwards.
    Grid1View->SummariesChanged();
    // The table is level 0 and the chart level 1. The stored ActiveTab number depends on this
    // order.
    Grid1->AddLevel(Grid1View, QStringLiteral("Werte"));
    Grid1->AddLevel(Grid1Chart, QStringLiteral("Grafik"));
    main->addWidget(Grid1, 1);

    PopupReport = new QMenu(this);
    PopupReport->setObjectName(QStringLiteral("PopupReport"));
    // Serves both menu entries; just the table view is handed to the report dialog. The list is
    // reloaded only after opening a report with OK, and not while SettingAutoUpdateTD_ToDoList is
    // on. LastDialogResult is shared, so it has to be read before another dialog can change it.
    const auto report = [this](bool iLoad) {
        ShowReportDialog(this, iLoad, objectName(), iFilter, {Grid1View});
        if (iLoad && LastDialogResult == DialogResult::OK && !SettingAutoUpdateTD_ToDoList)
            LoadTimeList();
    };
    PopupReport->addAction(QStringLiteral("Öffnen"), this, Guarded([report] { report(true); }));
    PopupReport->addAction(QStringLiteral("Speichern"), this, Guarded([report] { report(false); }));
    PopupExpandCollapse = new QMenu(this);
    PopupExpandCollapse->addAction(QStringLiteral("Alles aufklappen"), this, [this] { Grid1View->FullExpand(); });
    PopupExpandCollapse->addAction(QStringLiteral("Alles zuklappen"), this, [this] { Grid1View->FullCollapse(); });

    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    // The third entry of each link is the anchor that AdvFunctionPanelAnchorClick compares as
    // text. An anchor changed in one place only would leave a link that does nothing.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 2, "Report", "Bericht"},
                                {"Ansicht", 2, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 2, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 3, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 4, "Find", "Suchen"},
                                {"Fenster", 14, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));

    // Without the filter form or one of the two items the window still opens, with no filter in
    // its panel and iFilter null. Otherwise each post in the filter's memory table reloads the
    // list.
    if (Global_Filter_Form && FilterSYSDAT_1 && FilterUSRACT_1) {
        Global_Filter_Form->CreateFilter(iFilter, PanelFilter, {FilterSYSDAT_1, FilterUSRACT_1});
        if (iFilter && iFilter->dxMemData)
            iFilter->dxMemData->AfterPost = [this](TDataSet*) { LoadTimeList(); };
    }
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    {
        const auto reg = OpenRegistry();
        const QString section = FormsSection + objectName();
        ReadFilterPanel(*reg, section, PanelFilter, 90);
        // The stored number is limited to the two levels: a stored 5 selects the chart, a stored
        // -1 the table.
        Grid1->SetActiveLevel(qBound(0, ReadRegInteger(*reg, section, QStringLiteral("ActiveTab"), 0), 1));
    }
    RestoreGridViewLayout(Grid1View, objectName());
    RestoreGridViewLayout(Grid1Chart, objectName());
    TranslateForm(this);
    SetStandardPrintLayout(Caption());
    LoadTimeList();
}

TTI_TimeList_Form::~TTI_TimeList_Form() = default;

// Closes the query, builds its SQL anew and opens it again, so it can be called at any time after
// the constructor has made the dataset. A missing filter item counts as an empty condition.
void TTI_TimeList_Form::LoadTimeList()
{
    const QString period = FilterSYSDAT_1 ? FilterSYSDAT_1->QueryA : QString();
    QString users = FilterUSRACT_1 ? FilterUSRACT_1->QueryA : QString();
    // The condition on visible users is appended whatever the filter holds, so it also applies
    // when no user filter is set.
    users += VisibleTimeUsersCondition(CurrentMANDAT);
    // Held until the method returns, so closing, reopening and formatting happen under the same
    // guard.
    TControlsOff off(T_UR00001);
    T_UR00001->Close();
    T_UR00001->Database = MainConnector.Database;
    T_UR00001->Transaction = MainConnector.Transaction;
    T_UR00001->SetSQL(TimeListSQL(period, users));
    T_UR00001->ParamByName(QStringLiteral("MANDAT"))->SetAsInteger(CurrentMANDAT);
    T_UR00001->Open();
    // The loop gives every listed field the hour format; the two lines after it overwrite that for
    // cost and quota and must therefore stay behind it.
    for (const TListColumn& c : HourColumns)
        T_UR00001->FieldByName(QLatin1String(c.Field))->DisplayFormat = QStringLiteral("#,###,##0.00 Std");
    T_UR00001->FieldByName(QStringLiteral("LFDKOS"))->DisplayFormat = QStringLiteral("#,###,##0.00");
    T_UR00001->FieldByName(QStringLiteral("PZT_ZEISTD"))->DisplayFormat = QStringLiteral("#,###,##0.0 %");
}

// Takes the anchor of a clicked link or one passed by FormKeyDown; an unknown anchor is ignored.
// Report, ShowRecord and Find work on the table only and do nothing while the chart is active.
void TTI_TimeList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    const bool table = Grid1->ActiveView() == Grid1View;
    // The export is titled with the start window's header where there is one, otherwise with the
    // caption of this form.
    const QString header = Start_Form && Start_Form->LabelHeader ? Start_Form->LabelHeader->text() : Caption();
    if (iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            Global_Print_Form->PrintGrid(Grid1);
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, header);
    } else if (iAnchor == QLatin1String("EditFields")) {
        if (table) {
            ShowFieldsDialog(Grid1View, this);
        } else {
            ShowChartViewDialog(Grid1Chart, this);
        }
    } else if (iAnchor == QLatin1String("Report")) {
        if (table)
            PopupReport->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ExpandCollapse")) {
        PopupExpandCollapse->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Filter")) {
        // isHidden tells the panel's own state, even while the window around it is not on screen,
        // so each click really toggles it.
        PanelFilter->setVisible(PanelFilter->isHidden());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        // A record can only be shown when there is a row. Find below needs just an open query and
        // accepts an empty one.
        if (!table || !T_UR00001->Active() || T_UR00001->IsEmpty())
            return;
        ShowRecordDialog(Grid1View, this);
    } else if (iAnchor == QLatin1String("Find")) {
        if (!table || !T_UR00001->Active())
            return;
        ShowFindDialog(T_UR00001, {QStringLiteral("SYSUSR")}, QStringLiteral("SYSUSR"), this);
    } else if (iAnchor == QLatin1String("Exit")) {
        Release();
    }
}

// Handled keys are accepted at the end, F12 also when the setting suppresses the reload. Other
// keys go to the base class and return early, so their accepted state is left to it.
void TTI_TimeList_Form::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8)
        Release();
    else if (event->key() == Qt::Key_F9)
        AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord"));
    else if (event->key() == Qt::Key_F10)
        AdvFunctionPanelAnchorClick(QStringLiteral("Find"));
    else if (event->key() == Qt::Key_F12) {
        if (!SettingAutoUpdateTD_ToDoList)
            LoadTimeList();
    } else {
        TForm::FormKeyDown(event);
        return;
    }
    event->accept();
}

// The flag makes a second call do nothing; otherwise the layout would be written twice and the
// filter destroyed twice.
void TTI_TimeList_Form::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    {
        const auto reg = OpenRegistry();
        const QString section = FormsSection + objectName();
        // The filter panel is stored while its filter still exists; DestroyFilter comes further
        // down.
        WriteFilterPanel(*reg, section, PanelFilter);
        WriteRegInteger(*reg, section, QStringLiteral("ActiveTab"), Grid1->ActiveLevel());
    }
    StoreGridViewLayout(Grid1View, objectName());
    StoreGridViewLayout(Grid1Chart, objectName());
    if (Global_Filter_Form && iFilter)
        Global_Filter_Form->DestroyFilter(iFilter);
    if (Start_Form)
        Start_Form->SetStandardHeader();
    // Set before the base class closes the form, since it is the base class that acts on it.
    FreeOnClose = true;
    TForm::FormClose();
}
