/*
 * Shows the campaigns as a read-only tree in a list window and runs the actions on the focused
 * row. A load closes T_MA00050, has FillCampaignTree refill it under the current filter
 * conditions, reopens it, then sets expansion and focus. Changes do not touch the tree's rows
 * directly: they go to the campaign and are followed by UpdateCampaignTree. iKAMNUM carries the
 * campaign to focus across such a refill and must be set before it. Level 6 in TRELEV marks a
 * campaign row, and the actions on an existing campaign test for it first.
 */
#include "marketing/tree/MA_CampaignTree.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "marketing/campaigns/MA_CampaignAddress.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "marketing/tree/MA_CampaignTreeData.h"
#include "toolkit/list/TreeWindowTools.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBDatabase.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/UN_Clipboard.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The columns of the tree: field, band (0 fixed left, 1 figures), shown.
const struct {
    const char* Field;
    int Band;
    bool Shown;
} CampaignTreeColumns[] = {
    {"STRUCT", 0, true},
    {"ISACTI", 0, true},
    {"IST_ADRCNT", 1, true},
    {"IST_ERGCNT", 1, true},
    {"PLN_POSCNT", 1, true},
    {"IST_POSCNT", 1, true},
    {"ABW_POSCNT", 1, true},
    {"ABW_POSCNT_BarGraph", 1, true},
    {"PLN_MEDCPI", 1, true},
    {"IST_MEDCPI", 1, true},
    {"ABW_MEDCPI", 1, true},
    {"ABW_MEDCPI_BarGraphNeg", 1, true},
    {"ABW_MEDCPI_CircleGraph", 1, false},
    {"ABW_MEDGES", 1, false},
    {"ABW_MEDGES_BarGraphNeg", 1, false},
    {"IST_MEDGES", 1, false},
    {"ABW_POSCNT_CircleGraph", 1, false},
    {"PLN_MEDGES", 1, false},
    {"ABW_MEDGES_CircleGraph", 1, false},
};

// One list serves both the filter panel and the conditions of a load, so the filters offered are
// the filters applied.
QList<TFilterItem*> CampaignTreeFilterItems()
{
    QList<TFilterItem*> items = {FilterGSJAHR_1, FilterGESBER_1, FilterWERART_1, FilterPERIOD_1,
                                 FilterWERWEG_1, FilterCAMACT_1, FilterCAMSTR_1};
    // Null entries are dropped here because LoadCampaignTree reads item->Query without a test.
    items.removeAll(nullptr);
    return items;
}

} // namespace

// The order matters: first the table with its calculated fields, then the tree bound to it, the
// links and filters, the stored column layout, and the first load at the very end, when filters
// and columns are in place.
TMA_CampaignTree_Form::TMA_CampaignTree_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("MA_CampaignTree_Form"));
    SetCaption(TranslateText(QStringLiteral("Kampagnen Struktur")));
    SetMaximized(true);

    T_MA00050 = new IBTable(this);
    T_MA00050->setObjectName(QStringLiteral("T_MA00050"));
    T_MA00050->TableName = QStringLiteral("T_MA00050");
    T_MA00050->ReadOnly = true;
    AddCampaignTreeCalcFields(T_MA00050);
    T_MA00050->OnCalcFields = CalcCampaignTreeFields;
    DataSourceTree = new TDataSource(T_MA00050, this);

    QVBoxLayout* column = BuildListLayout(162);
    // The list layout's plain grid is hidden and the tree takes the free space instead.
    Grid1->hide();
    BuildTree();
    column->addWidget(TreeList, 1);

    CreateFunctionPanel();
    AddStandardLinks();
    // The English names are the anchors that AdvFunctionPanelAnchorClick compares, so both places
    // have to change together. The folder link depends on UserMODARC, the refresh link on the
    // automatic update being off.
    AdvFunctionPanel->AddLinks({{"Bearbeiten", 8, "New", "Neu"},
                                {"Bearbeiten", 9, "Edit", "Ändern"},
                                {"Bearbeiten", 10, "Delete", "Löschen"},
                                {"Optionen", 11, "AddressEdit", "Adressen zeigen"},
                                {"Optionen", 12, "CampaignToFolder", "In Sammelmappe einfügen", UserMODARC},
                                {"Fenster", 13, "Update", "Aktualisieren", !AutoUpdate()},
                                {"Fenster", 14, "Exit", "Schliessen"}});
    CreateListFilter(CampaignTreeFilterItems());
    FinishListWindow(0);
    // Needs the columns made by BuildTree. FormClose stores the layout under the same object name,
    // so renaming the form loses the saved layouts.
    RestoreTreeListLayout(TreeList, objectName());
    // BuildTree gives the menu its German texts; they are translated here.
    for (QAction* a : PopupAddress->actions())
        a->setText(TranslateText(a->text()));
    UpdateCampaignTree();
}

TMA_CampaignTree_Form::~TMA_CampaignTree_Form() = default;

// Creates the columns from CampaignTreeColumns inside one update block and attaches the data
// source afterwards, so the tree meets its rows with all columns ready.
void TMA_CampaignTree_Form::BuildTree()
{
    TreeList = new TTreeList(this);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    // A row hangs below the row whose IDENTI equals its PARENT; a parent of -1 marks the top
    // level.
    TreeList->SetTreeFields(QStringLiteral("IDENTI"), QStringLiteral("PARENT"), QStringLiteral("-1"));
    TreeList->SetEditing(false);
    TreeList->SetShowGrid(true);
    TreeList->SetShowLines(false);
    TreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeList->Bands = {TGridBand{QString(), true, false, 0, true}, TGridBand{}};
    TreeList->BeginUpdate();
    for (const auto& c : CampaignTreeColumns) {
        const QString field = QLatin1String(c.Field);
        TGridColumn* col = TreeList->CreateColumn(QStringLiteral("TreeList") + field, field);
        col->Caption = CampaignTreeCaption(field);
        col->Visible = c.Shown;
        col->Editing = false;
        col->BandIndex = c.Band;
        col->Width = field == QLatin1String("STRUCT") ? 280 : field == QLatin1String("ISACTI") ? 50 : 130;
        // The test matches the BarGraphNeg fields too, so ABW_MEDCPI_BarGraphNeg is painted as a
        // bar like ABW_POSCNT_BarGraph.
        if (field.contains(QLatin1String("BarGraph")))
            col->Painting = int(TCellPainting::BarGraph);
        else if (field.contains(QLatin1String("CircleGraph")))
            SetCampaignTrafficLightColumn(col);
        else if (field == QLatin1String("ISACTI"))
            col->Painting = int(TCellPainting::CheckBox);
    }
    TreeList->EndUpdate();
    TreeList->BandsChanged();
    // Structure rows show a folder, campaigns a sheet.
    SetTreeNodeImages(TreeList, T_MA00050, "TRELEV", 6);
    TreeList->SetDataSource(DataSourceTree);
    connect(TreeList, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            EditCampaign();
    }));
    PopupAddress = new QMenu(this);
    PopupAddress->setObjectName(QStringLiteral("PopupAddress"));
    connect(AddListMenuItem(PopupAddress, "PopupAddressEdit", "Adressen"), &QAction::triggered, this,
            Guarded([this] { ShowAddresses(); }));
    TreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Only a campaign has addresses.
        if (FocusedLevel() == 6)
            PopupAddress->popup(TreeList->viewport()->mapToGlobal(pos));
    });
}

TDataSet* TMA_CampaignTree_Form::ListDataSet() const { return T_MA00050; }

QList<QObject*> TMA_CampaignTree_Form::ListViews() const { return {TreeList}; }

bool TMA_CampaignTree_Form::AutoUpdate() const { return SettingAutoUpdateMA_CampaignTree; }

// Only the table is closed; its rows stay in the work table until the next fill or FormClose
// removes them.
void TMA_CampaignTree_Form::CloseList() { T_MA00050->Close(); }

// The six steps of the bar are the three reported by FillCampaignTree and the three NextStep calls
// below; a new stage has to raise the count.
void TMA_CampaignTree_Form::LoadCampaignTree()
{
    if (!MainConnector.Transaction)
        return;
    TProgressBarScope bar(6, AutoUpdate());
    QString conditions;
    // If all fragments are empty, only the tenant and the confidentiality condition limit the
    // campaigns.
    for (const TFilterItem* item : CampaignTreeFilterItems())
        conditions += item->Query;
    // Closed before its rows are replaced, so the tree does not display a half-filled table.
    T_MA00050->Close();
    FillCampaignTree(MainConnector.Transaction, CurrentMANDAT, conditions, [&bar] { bar.NextStep(); });
    T_MA00050->Database = MainConnector.Database;
    T_MA00050->Transaction = MainConnector.Transaction;
    // The filter tests the same tenant and user under which the fill has written its rows.
    T_MA00050->Filter = CampaignTreeFilter();
    T_MA00050->Filtered = true;
    T_MA00050->Open();
    // Works through the table's fields and therefore follows Open.
    SetCampaignTreeFormats(T_MA00050);
    bar.NextStep();
    // Expansion comes before the focus: collapsing afterwards would close the branch around the
    // located campaign.
    if (TreeList->Tag == 1)
        TreeList->FullExpand();
    else
        TreeList->FullCollapse();
    bar.NextStep();
    // The number is used once; resetting it keeps a later refresh from jumping back to this
    // campaign.
    if (iKAMNUM != -1) {
        LocateCampaign(iKAMNUM);
        iKAMNUM = -1;
    }
    bar.NextStep();
}

void TMA_CampaignTree_Form::LocateCampaign(int iNumber)
{
    LocateTreeRow(TreeList, T_MA00050, QStringLiteral("KAMNUM"), iNumber);
}

// A null level counts as 0, which fails the tests for level 6 and yields no presets.
int TMA_CampaignTree_Form::FocusedLevel() const
{
    const QVariant level = FocusedValue("TRELEV");
    return level.isNull() ? 0 : level.toInt();
}

QVariant TMA_CampaignTree_Form::FocusedValue(const char* iField) const
{
    return FocusedTreeValue(TreeList, T_MA00050, iField);
}

// The lambda hands over field access only, so the rules for the presets stay independent of the
// window.
TCampaignPresets TMA_CampaignTree_Form::NewPresets() const
{
    return CampaignTreePresets(FocusedLevel(), [this](const char* iField) { return FocusedValue(iField); });
}

// Works from any row, or none: the focused level only decides how many keys are preset. The -1
// passed last stands in the place of an existing campaign number.
void TMA_CampaignTree_Form::NewCampaign()
{
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_MA00001"), true))
        return;
    const TCampaignPresets presets = NewPresets();
    TMA_CampaignEdit_Form editor(this);
    if (!editor.LoadKAMNUM(presets.GSJAHR, presets.GESBER, presets.WERART, presets.PERIOD, presets.WERWEG, -1))
        return;
    editor.exec();
    if (editor.Result() == DialogResult::OK) {
        // Must be set before the update, because the load consumes it. Without the automatic
        // update the tree is emptied and the number waits for the next load.
        iKAMNUM = editor.ActiveNumber();
        UpdateCampaignTree();
    }
}

// Reached from the link and by double click; on a structure row both do nothing.
void TMA_CampaignTree_Form::EditCampaign()
{
    if (FocusedLevel() != 6)
        return;
    iKAMNUM = FocusedValue("KAMNUM").toInt();
    TMA_CampaignEdit_Form editor(this);
    if (!editor.LoadKAMNUM(iKAMNUM))
        return;
    editor.exec();
    if (editor.Result() == DialogResult::OK)
        UpdateCampaignTree();
}

void TMA_CampaignTree_Form::DeleteCampaign()
{
    // Only a campaign row deletes (structure rows carry no campaign).
    const QVariant number = FocusedValue("KAMNUM");
    if (FocusedLevel() != 6 || number.isNull())
        return;
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_MA00001")))
        return;
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // The delete goes to the campaign table, since T_MA00050 holds only a copy. Tenant and number
    // together name the row.
    IBSQL::Exec(MainConnector.Transaction,
                QStringLiteral("delete from T_MA00001 A\nwhere A.MANDAT = :MANDAT\nand   A.KAMNUM = :KAMNUM"),
                {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("KAMNUM"), number.toInt()}});
    MainConnector.Transaction->CommitRetaining();
    // The campaign no longer exists, so the reload must not look for it.
    iKAMNUM = -1;
    UpdateCampaignTree();
}

// The inner block destroys the address window before the tree is refilled. The refill does not
// depend on a dialog result, unlike after the editor, so it also runs when nothing was changed.
void TMA_CampaignTree_Form::ShowAddresses()
{
    if (FocusedLevel() != 6)
        return;
    iKAMNUM = FocusedValue("KAMNUM").toInt();
    {
        TMA_CampaignAddress_Form window(this);
        window.LoadKAMNUM(iKAMNUM, FocusedValue("STRUCT").toString());
        window.exec();
    }
    UpdateCampaignTree();
}

// Tree commands are tried first, then the links of this window. An anchor without a branch here,
// such as Update or Exit, goes on to RunListAnchor unless RunTreeAnchor has taken it.
void TMA_CampaignTree_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (RunTreeAnchor(this, TreeList, T_MA00050, PopupExpandCollapse, iAnchor, windowTitle())) {
        return;
    } else if (iAnchor == QLatin1String("New")) {
        NewCampaign();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditCampaign();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteCampaign();
    } else if (iAnchor == QLatin1String("CampaignToFolder")) {
        // A structure row has no campaign to file, so the link does nothing there.
        if (FocusedLevel() == 6) {
            iKAMNUM = FocusedValue("KAMNUM").toInt();
            AddRecordToFolder(this, QStringLiteral("KAM"), iKAMNUM);
        }
    } else if (iAnchor == QLatin1String("AddressEdit")) {
        ShowAddresses();
    } else {
        RunListAnchor(iAnchor);
    }
}

// The list's own keys come first; the form gets only those that RunListKey did not take.
void TMA_CampaignTree_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

// The first test stops a second pass through the cleanup. The table is closed before its rows are
// deleted, and the form's own close follows only if CloseListWindow agrees.
void TMA_CampaignTree_Form::FormClose()
{
    if (ListWindowClosed())
        return;
    T_MA00050->Close();
    // Without a transaction the rows cannot be deleted; closing goes on all the same.
    if (MainConnector.Transaction)
        ClearCampaignTree(MainConnector.Transaction, CurrentMANDAT);
    StoreTreeListLayout(TreeList, objectName());
    if (CloseListWindow())
        TForm::FormClose();
}
