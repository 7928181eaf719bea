/*
 * Shows the campaigns of T_MA00001 as a banded table or a bar chart, both fed by one dataset
 * through one data source. The constructor builds the dataset, the two views and the menu, then
 * the function panel and the filter, and reads the rows at once only when auto update is on.
 * Clicks in the function panel arrive in AdvFunctionPanelAnchorClick, which handles the campaign
 * commands itself and passes the rest to the list base. Commands for a single campaign take its
 * number from CurrentKAMNUM, which also moves the dataset to the focused table row, so the name
 * has to be read after the number. The list base in turn asks the overrides here for the view, the
 * dataset and the columns to read.
 */
#include "marketing/campaigns/MA_CampaignList.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "core/settings/Global_Settings.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "marketing/campaigns/MA_CampaignAddress.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "marketing/campaigns/MA_CampaignState.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/edit/Global_EditChartView.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/ListColumns.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

// BuildTableView looks up KAMTXT, KAGTXT and ISACTI by field name and uses the columns at once, so
// these entries must stay.
const TListColumn CampaignFixedColumns[] = {{"KAMNUM", "Kampagne Nr.", false}, {"KAMTXT", "Kampagne", true},
                                            {"KAGTXT", "Gruppe", false},       {"KAMSTR", "Startdatum", false},
                                            {"KAMEND", "Enddatum", false},     {"ISACTI", "Aktiv", true}};
// The ending of a field name selects its painting in BuildTableView: _BarGraph gives a bar,
// _CircleGraph a traffic light. A new graph column needs one of these endings. BEWERT must stay,
// because it is looked up by name too.
const TListColumn CampaignOtherColumns[] = {
    {"SYSUSR", "Verantwortlich", false},
    {"IST_ADRCNT", "Anzahl Adressen", true},
    {"PLN_MEDGES", "Plan Kosten", false},
    {"IST_MEDGES", "Ist Kosten", false},
    {"ABW_MEDGES", "Ist - Plan Kosten", false},
    {"ABW_MEDGES_CircleGraph", "Ist - Plan Kosten (Ampel)", false},
    {"ABW_MEDGES_BarGraph", "Ist - Plan Kosten in % (Grafik)", false},
    {"PLN_POSCNT", "Plan pos. Antworten", true},
    {"PLN_POSPZT", "Plan pos. Antworten in %", false},
    {"IST_POSCNT", "Ist pos. Antworten", true},
    {"IST_POSPZT", "Ist pos. Antworten in %", false},
    {"ABW_POSCNT", "Ist - Plan pos. Antworten", false},
    {"ABW_POSCNT_CircleGraph", "Ist - Plan pos. Antworten (Ampel)", false},
    {"ABW_POSCNT_BarGraph", "Ist - Plan pos. Antworten in % (Grafik)", true},
    {"PLN_MEDCPI", "Plan CPI", true},
    {"IST_MEDCPI", "Ist CPI", true},
    {"ABW_MEDCPI", "Ist - Plan CPI", false},
    {"ABW_MEDCPI_CircleGraph", "Ist - Plan CPI (Ampel)", false},
    {"ABW_MEDCPI_BarGraph", "Ist - Plan CPI in % (Grafik)", true},
    {"CREUSR", "Angelegt von", false},
    {"BEWERT", "Bewertung", true},
};

} // namespace

TMA_CampaignList_Form::TMA_CampaignList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("MA_CampaignList_Form"));
    SetCaption(TranslateText(QStringLiteral("Kampagnen")));
    SetMaximized(true);

    T_MA00001 = new IBTable(this);
    T_MA00001->setObjectName(QStringLiteral("T_MA00001"));
    T_MA00001->TableName = QStringLiteral("T_MA00001");
    T_MA00001->IndexFieldNames = QStringLiteral("MANDAT;KAMNUM");
    // The calculated fields are added before the views are built, since table and chart columns
    // refer to them by name.
    AddCampaignCalcFields(T_MA00001, true);
    T_MA00001->OnCalcFields = CalcCampaignFields;
    DataSourceCampaign = new TDataSource(T_MA00001, this);

    BuildListLayout();
    BuildTableView();
    BuildChartView();
    Grid1->AddLevel(Grid1TableView, QStringLiteral("Werte"));
    Grid1->AddLevel(Grid1ChartView, QStringLiteral("Grafik"));
    BuildExtras();

    CreateFunctionPanel();
    // The first text of each link is the anchor that AdvFunctionPanelAnchorClick compares. If it
    // is changed in only one place, the click falls through to RunListAnchor.
    AddRegisterLinks(true, {{"AddressEdit", "Adressen zeigen"},
                            {"CampaignToFolder", "In Sammelmappe einfügen", UserMODARC},
                            {"Extras", "Extras"}});
    CreateListFilter(CampaignListFilterItems());
    FinishListWindow(1);
    // The menu entries are created with their German captions and translated here in one pass, so
    // an entry added after this loop would stay untranslated.
    for (QAction* a : PopupExtras->actions())
        a->setText(TranslateText(a->text()));
    // Without auto update the table stays closed until the list is loaded. HasCurrent is false
    // until then, and the commands that need a campaign do nothing.
    if (AutoUpdate())
        LoadCampaignRegister();
}

TMA_CampaignList_Form::~TMA_CampaignList_Form() = default;

void TMA_CampaignList_Form::BuildTableView()
{
    Grid1TableView = new TGridBandedTableView;
    Grid1TableView->setObjectName(QStringLiteral("Grid1TableView"));
    Grid1TableView->KeyFieldNames = QStringLiteral("MANDAT;KAMNUM");
    Grid1TableView->SetEditing(false);
    Grid1TableView->SetMultiSelect(true);
    Grid1TableView->SetDataSource(DataSourceCampaign);
    AddBandedColumns(Grid1TableView, CampaignFixedColumns, CampaignOtherColumns);
    Grid1TableView->BeginUpdate();
    for (int i = 0; i < Grid1TableView->ColumnCount(); ++i) {
        TGridColumn* c = Grid1TableView->Column(i);
        if (c->FieldName.endsWith(QLatin1String("_BarGraph"))) {
            // The object name carries the direction of the bar: ABW_MEDGES_BarGraph and
            // ABW_MEDCPI_BarGraph get the ending "Neg", while ABW_POSCNT_BarGraph keeps its name
            // because more answers than planned are good. A lookup by object name after this point
            // must include the ending.
            c->Painting = int(TCellPainting::BarGraph);
            // Costs and the cost per answer: above plan is the worse side.
            if (!c->FieldName.contains(QLatin1String("POSCNT")))
                c->setObjectName(c->objectName() + QStringLiteral("Neg"));
        } else if (c->FieldName.endsWith(QLatin1String("_CircleGraph"))) {
            SetCampaignTrafficLightColumn(c);
        }
    }
    TGridColumn* active = Grid1TableView->ColumnByFieldName(QStringLiteral("ISACTI"));
    active->Painting = int(TCellPainting::CheckBox);
    active->DisplayChecked = TranslateText(QStringLiteral("ja"));
    active->DisplayUnchecked = TranslateText(QStringLiteral("nein"));
    // Sort index 0 for the group and 1 for the campaign name orders the rows by group first and by
    // name within each group.
    TGridColumn* group = Grid1TableView->ColumnByFieldName(QStringLiteral("KAGTXT"));
    group->SortOrder = TGridSortOrder::Ascending;
    group->SortIndex = 0;
    TGridColumn* text = Grid1TableView->ColumnByFieldName(QStringLiteral("KAMTXT"));
    text->SortOrder = TGridSortOrder::Ascending;
    text->SortIndex = 1;
    text->Grouping = false;
    TGridColumn* rating = Grid1TableView->ColumnByFieldName(QStringLiteral("BEWERT"));
    TGlobal_Layout_Form::LoadRatingColumn(rating);
    Grid1TableView->EndUpdate();

    const QString count = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    Grid1TableView->FooterSummaryItems = {{QStringLiteral("KAMTXT"), TGridSummaryKind::Count, count}};
    // The group rows use the same count as the footer, so each group shows its own number of
    // campaigns and the footer the total.
    Grid1TableView->GroupSummaryItems = Grid1TableView->FooterSummaryItems;
    Grid1TableView->SummariesChanged();

    // A double click on a group row is ignored, because such a row stands for no single campaign.
    connect(Grid1TableView, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid() && !index.data(GridRole::GroupRow).toBool())
            EditCampaign();
    }));
    Grid1TableView->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates, so it is mapped through
    // the viewport. Mapping it through the view itself would shift the menu by the height of the
    // header.
    connect(Grid1TableView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupExtras->popup(Grid1TableView->viewport()->mapToGlobal(pos));
    });
}

void TMA_CampaignList_Form::BuildChartView()
{
    Grid1ChartView = new TGridChartView;
    Grid1ChartView->setObjectName(QStringLiteral("Grid1ChartView"));
    Grid1ChartView->SetDiagram(TChartDiagram::Bar);
    Grid1ChartView->ValuesOutside = true;
    Grid1ChartView->SortedCategories = true;
    Grid1ChartView->SetDataSource(DataSourceCampaign);
    Grid1ChartView->BeginUpdate();
    TGridColumn* campaign = Grid1ChartView->CreateColumn(QStringLiteral("Grid1ChartViewKAMTXT"), QStringLiteral("KAMTXT"));
    campaign->Caption = QStringLiteral("Kampagne");
    campaign->ChartDataGroup = true;
    for (const char* field : {"IST_ADRCNT", "ABW_POSCNT", "IST_POSCNT", "PLN_POSCNT", "ABW_MEDCPI", "IST_MEDCPI",
                              "PLN_MEDCPI", "ABW_MEDGES", "IST_MEDGES", "PLN_MEDGES"}) {
        TGridColumn* c = Grid1ChartView->CreateColumn(QStringLiteral("Grid1ChartView") + QLatin1String(field),
                                                      QLatin1String(field));
        c->Caption = CampaignColumnCaption(QLatin1String(field));
        // The chart starts with the address count alone. The other nine figures exist as hidden
        // columns and can be switched on through the "EditFields" anchor.
        c->Visible = QLatin1String(field) == QLatin1String("IST_ADRCNT");
    }
    Grid1ChartView->EndUpdate();
}

void TMA_CampaignList_Form::BuildExtras()
{
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // The handler copies iRun, because the reference is to a temporary that is gone once this call
    // returns. The current row is checked on each click, not when the menu is built. CurrentKAMNUM
    // runs before iRun, so CurrentKAMTXT inside an entry reads the same campaign. The action is
    // returned so that the caller can disable it.
    const auto item = [this](const char* iName, const char* iCaption, const std::function<void(int)>& iRun) {
        QAction* a = AddListMenuItem(PopupExtras, iName, iCaption);
        connect(a, &QAction::triggered, this, Guarded([this, iRun] {
            if (HasCurrent())
                iRun(CurrentKAMNUM());
        }));
        return a;
    };
    item("PopupState", "Status", [this](int iKAMNUM) {
        TMA_CampaignState_Form window(this);
        window.LoadKAMNUM(iKAMNUM, CurrentKAMTXT());
        window.exec();
        LastDialogResult = DialogResult::Cancelled;
    });
    item("PopupInfo", "Notizen/Bilder", [this](int iKAMNUM) {
        ShowInfoWindow(this, QStringLiteral("T_MA00031"), QStringLiteral("T_MA00030"), QStringLiteral("KAMNUM"),
                       iKAMNUM);
    });
    item("PopupHistory", "Historie", [this](int iKAMNUM) {
        Services::Archive().ShowHistory(this, CurrentKAMTXT(), QStringLiteral("KAM"), iKAMNUM, -1);
    })->setEnabled(UserMODARC);
    item("PopupNewDocument", "Neues Dokument", [this](int iKAMNUM) {
        // A true result means that T_DK00001 may not be written, and no document is started.
        if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
            return;
        Services::Archive().NewDocument(this, QStringLiteral("KAM"), iKAMNUM, QString(), -1);
    })->setEnabled(UserMODARC);
}

// The table view counts as the list's view even while the chart is in front.
TCustomGridView* TMA_CampaignList_Form::ListView() const { return Grid1TableView; }

TDataSet* TMA_CampaignList_Form::ListDataSet() const { return T_MA00001; }

QList<QObject*> TMA_CampaignList_Form::ListViews() const { return {Grid1TableView, Grid1ChartView}; }

bool TMA_CampaignList_Form::AutoUpdate() const { return SettingAutoUpdateMA_CampaignList; }

QStringList TMA_CampaignList_Form::ListReadColumns() const
{
    // The chart can show fields that the table does not, so its columns are added to those the
    // base collects. For a calculated field the lambda names the source columns it is worked out
    // from.
    QStringList columns = TListWindowBase::ListReadColumns();
    AddReadColumns(columns, ViewReadColumns(Grid1ChartView, [](const QString& f) { return CampaignCalcSources(f); }));
    return columns;
}

QStringList TMA_CampaignList_Form::ListKeyColumns() const
{
    // CurrentKAMNUM and CurrentKAMTXT read KAMNUM and KAMTXT from the dataset, so both must be
    // read even when their columns are hidden.
    return {QStringLiteral("MANDAT"), QStringLiteral("KAMNUM"), QStringLiteral("KAMTXT"), QStringLiteral("SYSUSR")};
}

QStringList TMA_CampaignList_Form::ListCalcSources(const QString& iCalcField) const
{
    return CampaignCalcSources(iCalcField);
}

void TMA_CampaignList_Form::ListTableOpened(TDataSet* iDataSet) { SetCampaignFormats(iDataSet); }

void TMA_CampaignList_Form::LoadCampaignRegister()
{
    TProgressBarScope bar(1, AutoUpdate());
    // The table is closed and its filter switched off before the text changes, so the new filter
    // never acts on rows still open. It is switched on again before opening, so the list opens
    // already filtered.
    T_MA00001->Close();
    T_MA00001->Filtered = false;
    T_MA00001->Filter = CampaignListFilter(CampaignListFilterItems());
    T_MA00001->Filtered = true;
    OpenListTable(T_MA00001);
    bar.NextStep();
}

// Active is tested first, so a closed table is never asked whether it is empty.
bool TMA_CampaignList_Form::HasCurrent() const { return T_MA00001->Active() && !T_MA00001->IsEmpty(); }

// Returns -1 when there is no row, which callers treat as nothing to do. Although const, it moves
// the dataset's current row.
int TMA_CampaignList_Form::CurrentKAMNUM() const
{
    if (!HasCurrent())
        return -1;
    // The table is sorted by group and name, the dataset indexed by number, so the focused line
    // must be translated: if the third line shows dataset row 7, row 7 becomes current. With the
    // chart in front or no data row focused, the dataset's own current row is used.
    if (Grid1->ActiveView() == Grid1TableView && Grid1TableView->FocusedDataSetRow() >= 0)
        T_MA00001->SetCurrentRow(Grid1TableView->FocusedDataSetRow());
    return T_MA00001->FieldByName(QStringLiteral("KAMNUM"))->AsInteger();
}

// Reads the dataset's current row without moving it, so call CurrentKAMNUM first to get the name
// of the focused campaign.
QString TMA_CampaignList_Form::CurrentKAMTXT() const
{
    return HasCurrent() ? T_MA00001->FieldByName(QStringLiteral("KAMTXT"))->AsString() : QString();
}

void TMA_CampaignList_Form::NewCampaign()
{
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_MA00001, true))
        return;
    TMA_CampaignEdit_Form editor(this);
    // No campaign has the number -1, so the editor creates a new one. On false it has opened
    // nothing and must not be shown.
    if (!editor.LoadKAMNUM(-1))
        return;
    editor.exec();
    // An open list is refreshed. A list not yet read is loaded only with auto update on; otherwise
    // it stays closed until the user asks for it.
    if (editor.Result() == DialogResult::OK) {
        if (T_MA00001->Active())
            RefreshListQuietly();
        else if (AutoUpdate())
            LoadCampaignRegister();
    }
}

void TMA_CampaignList_Form::EditCampaign()
{
    const int kamnum = CurrentKAMNUM();
    if (kamnum < 0)
        return;
    TMA_CampaignEdit_Form editor(this);
    if (!editor.LoadKAMNUM(kamnum))
        return;
    editor.exec();
    if (editor.Result() == DialogResult::OK)
        RefreshListQuietly();
}

void TMA_CampaignList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    const bool table = Grid1->ActiveView() == Grid1TableView;
    if (iAnchor == QLatin1String("New")) {
        NewCampaign();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditCampaign();
    } else if (iAnchor == QLatin1String("Delete")) {
        // Without the insert privilege nothing is deleted.
        if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_MA00001, true))
            return;
        if (HasCurrent())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1TableView, true);
    } else if (iAnchor == QLatin1String("AddressEdit")) {
        // The number is fetched first because this also sets the row from which CurrentKAMTXT then
        // takes the name.
        const int kamnum = CurrentKAMNUM();
        if (kamnum < 0)
            return;
        TMA_CampaignAddress_Form window(this);
        window.LoadKAMNUM(kamnum, CurrentKAMTXT());
        window.exec();
        // Refreshed whatever the result of the window, unlike after the editor, where only OK
        // leads to a refresh.
        RefreshListQuietly();
    } else if (iAnchor == QLatin1String("CampaignToFolder")) {
        // The records come from the table view, so the link does nothing while the chart is in
        // front.
        if (table)
            AddGridRecordsToFolder(this, QStringLiteral("KAM"), QStringLiteral("KAMNUM"), Grid1TableView);
    } else if (iAnchor == QLatin1String("Extras")) {
        PopupExtras->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("EditFields") && !table) {
        // The dialog may switch on figures whose columns were not read when the list was opened,
        // so the missing ones are fetched afterwards. In the table view this anchor goes to
        // RunListAnchor instead.
        ShowChartViewDialog(Grid1ChartView, this);
        ReadMissingListColumns();
    } else if ((iAnchor == QLatin1String("ExpandCollapse") || iAnchor == QLatin1String("ShowRecord")
                || iAnchor == QLatin1String("Find"))
               && !table) {
        // Table view only.
    } else {
        RunListAnchor(iAnchor);
    }
}

void TMA_CampaignList_Form::FormKeyDown(QKeyEvent* event)
{
    // The list keys come first; the form sees only the keys that RunListKey did not handle.
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TMA_CampaignList_Form::FormClose()
{
    // When CloseListWindow returns false, the form's own closing step is skipped.
    if (CloseListWindow())
        TForm::FormClose();
}
