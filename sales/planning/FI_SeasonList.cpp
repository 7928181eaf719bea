/*
 * Lists the season profiles of the tenant and keeps a bar chart in step with the focused row.
 * LoadSeasonList builds the filter and opens the table; the base class calls the overrides for
 * columns, labels, settings and keys. The chart has no data of its own: RebuildChart reads the
 * table's current row, and has to run after whatever moves, reloads, changes or closes it.
 * Commands arrive as anchor names in AdvFunctionPanelAnchorClick, which opens the editor or
 * deletes and leaves other names to the base class.
 */
#include "sales/planning/FI_SeasonList.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "sales/planning/FI_SeasonEdit.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/ListColumns.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QList<TFilterItem*> SeasonFilterItems()
{
    QList<TFilterItem*> items = {FilterSAIACT_1};
    // A filter item that does not exist is dropped here, because LoadSeasonList reads item->Query
    // without testing the pointer.
    items.removeAll(nullptr);
    return items;
}

QString SeasonMonthColumn(int iMonth) { return QStringLiteral("MON_%1").arg(iMonth, 2, 10, QLatin1Char('0')); }

} // namespace

// The order matters: the table and its data source come before the view that uses them, and the
// filter and FinishListWindow before the first load. Loading comes last and only if the setting
// asks for it; otherwise the window opens with an empty grid.
TFI_SeasonList_Form::TFI_SeasonList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("FI_SeasonList_Form"));
    SetCaption(TranslateText(QStringLiteral("Saisonverteilung")));
    SetMaximized(true);

    T_FI00001 = new IBTable(this);
    T_FI00001->setObjectName(QStringLiteral("T_FI00001"));
    T_FI00001->TableName = QStringLiteral("T_FI00001");
    T_FI00001->IndexFieldNames = QStringLiteral("MANDAT;SAINUM");
    DataSourceSeason = new TDataSource(T_FI00001, this);
    // Redraws the chart each time the table moves to another record.
    T_FI00001->AfterScroll = [this](TDataSet*) { RebuildChart(); };

    QVBoxLayout* column = BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;SAINUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourceSeason);
    BuildColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        // A double click on a group heading has no profile behind it and must not open the editor.
        if (!index.data(GridRole::GroupRow).toBool())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));

    // The chart of the focused profile below the grid.
    Chart = MakeMonthChart(this, QStringLiteral("Prozente pro Monat"));
    SplitterChart = new QSplitter(Qt::Vertical, this);
    SplitterChart->setObjectName(QStringLiteral("SplitterChart"));
    // BuildListLayout has put the grid straight into the column. It moves into the splitter, which
    // then takes its place, so that the user can drag the border between grid and chart.
    column->removeWidget(Grid1);
    SplitterChart->addWidget(Grid1);
    SplitterChart->addWidget(Chart.Chart1);
    // Extra height goes to the grid when the window grows, while the chart keeps its own.
    SplitterChart->setStretchFactor(0, 1);
    column->addWidget(SplitterChart, 1);
    PopupChart = new QMenu(this);
    PopupChart->setObjectName(QStringLiteral("PopupChart"));
    QAction* exportChart = AddListMenuItem(PopupChart, "PopupChartExport", "Exportieren");
    QAction* adjustChart = AddListMenuItem(PopupChart, "PopupChartEdit", "Ansicht anpassen");
    connect(exportChart, &QAction::triggered, this, Guarded([this] { ExportMonthChart(Chart, Caption()); }));
    connect(adjustChart, &QAction::triggered, this, Guarded([this] { EditMonthChart(Chart, this); }));
    // Makes the chart emit customContextMenuRequested instead of handling the click itself. The
    // position arrives in chart coordinates and has to be mapped to the screen for the popup.
    Chart.Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Chart.Chart1, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { PopupChart->popup(Chart.Chart1->mapToGlobal(pos)); }));

    CreateFunctionPanel();
    AddRegisterLinks(true, {});
    CreateListFilter(SeasonFilterItems());
    FinishListWindow(1);
    if (AutoUpdate())
        LoadSeasonList();
}

TFI_SeasonList_Form::~TFI_SeasonList_Form() = default;

void TFI_SeasonList_Form::BuildColumns()
{
    Grid1View->BeginUpdate();
    // The bands come before the columns, since add refers to them by index: 0 for number, name and
    // active flag, 1 for the months.
    Grid1View->Bands = {TGridBand{QString(), true, false, 0, true}, TGridBand{}};
    const auto add = [this](const QString& field, int band, bool shown) {
        return AddBandedColumn(Grid1View, field, band, shown);
    };
    // Created but not shown; the number is part of the view's key.
    add(QStringLiteral("SAINUM"), 0, false);
    add(QStringLiteral("SAITXT"), 0, true);
    TGridColumn* active = add(QStringLiteral("ISACTI"), 0, true);
    active->Kind = TGridColumnKind::CheckBox;
    active->Width = 50;
    for (int m = 1; m <= 12; ++m)
        add(SeasonMonthColumn(m), 1, true);
    Grid1View->FooterSummaryItems = {
        {QStringLiteral("SAITXT"), TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    // Each group shows the same count of profiles as the footer.
    Grid1View->GroupSummaryItems = Grid1View->FooterSummaryItems;
    Grid1View->SummariesChanged();
    Grid1View->BandsChanged();
    Grid1View->EndUpdate();
}

TCustomGridView* TFI_SeasonList_Form::ListView() const { return Grid1View; }

TDataSet* TFI_SeasonList_Form::ListDataSet() const { return T_FI00001; }

bool TFI_SeasonList_Form::AutoUpdate() const { return SettingAutoUpdateFI_SeasonList; }

QStringList TFI_SeasonList_Form::FindFields() const { return {QStringLiteral("SAITXT")}; }

QString TFI_SeasonList_Form::FindDefault() const { return QStringLiteral("SAITXT"); }

// Returns 27 names: tenant, number and name, then the pairs KUM_01, MON_01 to KUM_12, MON_12. The
// running percentages are included although BuildColumns makes no grid column for them.
QStringList TFI_SeasonList_Form::ListKeyColumns() const
{
    // The chart reads every month.
    QStringList columns = {QStringLiteral("MANDAT"), QStringLiteral("SAINUM"), QStringLiteral("SAITXT")};
    for (int m = 1; m <= 12; ++m)
        columns << QStringLiteral("KUM_%1").arg(m, 2, 10, QLatin1Char('0')) << SeasonMonthColumn(m);
    return columns;
}

// Sets labels and formats on the fields the opened table really has, so a column that was not read
// is simply passed over. Names are compared in upper case.
void TFI_SeasonList_Form::ListTableOpened(TDataSet* iDataSet)
{
    for (TField* field : iDataSet->Fields()) {
        const QString name = field->FieldName.toUpper();
        if (name == QLatin1String("SAINUM"))
            field->DisplayLabel = QStringLiteral("Nummer");
        else if (name == QLatin1String("SAITXT"))
            field->DisplayLabel = QStringLiteral("Saison");
        else if (name == QLatin1String("ISACTI"))
            field->DisplayLabel = QStringLiteral("Aktiv");
        else if (name.startsWith(QLatin1String("MON_"))) {
            // Cuts off the four characters of "MON_", so MON_07 becomes "Mon. 07".
            field->DisplayLabel = QStringLiteral("Mon. ") + name.mid(4);
            field->DisplayFormat = QStringLiteral("#,###,##0.00 %");
        } else if (name.startsWith(QLatin1String("KUM_"))) {
            field->DisplayLabel = QStringLiteral("kumuliert");
            field->DisplayFormat = QStringLiteral("#,###,##0.00 %");
        }
    }
    RebuildChart();
}

// Closes the table, replaces its filter and opens it again. The progress bar is set up for two
// steps, one for reading and one for the chart.
void TFI_SeasonList_Form::LoadSeasonList()
{
    TProgressBarScope bar(2, AutoUpdate());
    T_FI00001->Close();
    T_FI00001->Filtered = false;
    QString filter = MANDATFilter;
    // The conditions are appended to the tenant filter with nothing in between, so each Query has
    // to bring its own joining word.
    for (const TFilterItem* item : SeasonFilterItems())
        filter += item->Query;
    T_FI00001->Filter = filter;
    T_FI00001->Filtered = true;
    OpenListTable(T_FI00001);
    bar.NextStep();
    RebuildChart();
    bar.NextStep();
}

// The chart is redrawn after the base class has closed the list, so it does not go on showing the
// last profile.
void TFI_SeasonList_Form::CloseList()
{
    TListWindowBase::CloseList();
    RebuildChart();
}

void TFI_SeasonList_Form::RebuildChart() { FillMonthChart(Chart, T_FI00001); }

// Active is tested first; a table that was never loaded or has been closed has no current profile.
bool TFI_SeasonList_Form::HasCurrent() const { return T_FI00001->Active() && !T_FI00001->IsEmpty(); }

// The editor lives only for this call. If no row could be opened it is never shown, and the caller
// sees the same result as after a cancel.
int TFI_SeasonList_Form::OpenEditor(int iSAINUM)
{
    TFI_SeasonEdit_Form editor(this);
    if (!editor.LoadSAINUM(iSAINUM))
        return DialogResult::Cancelled;
    editor.exec();
    return editor.Result();
}

// New and Edit ask for the write permission before the editor opens, and refresh the grid only
// after OK. Names not handled here go to RunListAnchor.
void TFI_SeasonList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New")) {
        if (!Global_DBFunctions_Form->IBCheckWrite(T_FI00001, true))
            return;
        // The number -1 stands for a new profile. The list may not have been loaded at all, as
        // loading at start is a setting, and then there is nothing to refresh.
        if (OpenEditor(-1) == DialogResult::OK && T_FI00001->Active())
            Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
    } else if (iAnchor == QLatin1String("Edit")) {
        if (!Global_DBFunctions_Form->IBCheckWrite(T_FI00001, true) || !HasCurrent())
            return;
        if (OpenEditor(T_FI00001->FieldByName(QStringLiteral("SAINUM"))->AsInteger()) != DialogResult::OK)
            return;
        try {
            Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
        } catch (...) {
            // The list shows what it has; the profile itself is stored.
        }
        // Stands outside the try block so that it also runs when the refresh failed. The same row
        // may stay current, so a scroll event cannot be counted on to redraw the chart.
        RebuildChart();
    } else if (iAnchor == QLatin1String("Delete")) {
        if (HasCurrent() && Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true))
            RebuildChart();
    } else
        RunListAnchor(iAnchor);
}

void TFI_SeasonList_Form::ReadListSettings()
{
    TListWindowBase::ReadListSettings();
    const auto reg = OpenRegistry();
    const int height = ReadRegInteger(*reg, ListSection(), QStringLiteral("ChartHeight"), 200);
    // The grid gets what the chart leaves, but at least 100: a splitter height of 600 with a
    // stored 200 gives 400 and 200, a height of 250 gives 100 and 200. The splitter scales such
    // sizes to the room it has, so their sum need not fit.
    SplitterChart->setSizes({qMax(100, SplitterChart->height() - height), height});
}

// Stores the chart's present height under the name ReadListSettings reads, so a dragged border
// comes back next time.
void TFI_SeasonList_Form::WriteListSettings()
{
    TListWindowBase::WriteListSettings();
    const auto reg = OpenRegistry();
    WriteRegInteger(*reg, ListSection(), QStringLiteral("ChartHeight"), Chart.Chart1->height());
}

// Keys the list does not use go on to the form.
void TFI_SeasonList_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

// The list window can refuse to close; the form then stays open.
void TFI_SeasonList_Form::FormClose()
{
    if (CloseListWindow())
        TForm::FormClose();
}
