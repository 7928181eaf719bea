/*
 * Shows one year's budget as a tree over the work table T_MA00051, with a tabbed grid of the four
 * code tables beside it, and edits it in two dialogs: one for the year's amount, one for the
 * shares of siblings. Changes go to the plan table T_MA00020 or through the insert procedures and
 * are committed retaining. LoadBudgetTree then refills the work table, and the element concerned
 * is located again. Menu commands, double clicks and drag and drop all end in the same few
 * methods. Closing the window removes the user's work rows.
 */
#include "marketing/budget/MA_BudgetTree.h"

#include "addresses/masterdata/ST_CodeTable.h"
#include "addresses/masterdata/ST_CodeTables.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/budget/MA_BudgetData.h"
#include "toolkit/list/TreeWindowTools.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "platform/ib/SqlText.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Marks drags that start in the master data; eventFilter checks for this format before it lets the
// tree accept one.
const char* const BudgetDragType = "application/x-kelmar-budget-masterdata";

// Band 0 holds the structure and band 1 the figures. Shown is only the starting state, since the
// constructor restores the user's stored layout after the columns are made.
const struct {
    const char* Field;
    int Band;
    bool Shown;
} BudgetTreeColumns[] = {
    {"BUDTXT", 0, true},          {"BUDNUM", 0, false},         {"BUD_PZTANT", 1, true},
    {"CALC_PZTGES", 1, true},     {"BUD_MEDGES", 1, true},      {"PLN_MEDGES", 1, false},
    {"IST_MEDGES", 1, false},     {"ABW_PLNBUD", 1, false},     {"ABW_PLNBUD_BarGraphNeg", 1, false},
    {"ABW_ISTBUD", 1, false},     {"ABW_ISTBUD_BarGraphNeg", 1, false},
    {"ABW_ISTPLN", 1, false},     {"ABW_ISTPLN_BarGraphNeg", 1, false},
};

// Indexed by level minus 2, like the code tables; used for the tab as well as for the caption of
// its text column.
const char* const BudgetTabCaptions[] = {"Geschäftsbereich", "Werbeart", "Periode", "Werbeweg"};

// The codes of level iLevel chosen in the selection dialog (none when
// cancelled).
QList<int> ChooseBudgetCodes(QWidget* iParent, int iLevel)
{
    const TBudgetLevelCodes* codes = BudgetLevelCodes(iLevel);
    // An unknown level, a missing dialog description or a missing database form gives the same
    // empty list as a cancelled selection, so callers need only one test.
    const CodeTables::TDialog* dialog = codes ? CodeTables::FindDialog(QLatin1String(codes->Unit)) : nullptr;
    if (!dialog || !DB_Interbase_Form)
        return {};
    QPointer<QDialog> form;
    RunDialog(Global_Select_Form, iParent, [&](TGlobal_Select_Form& select) {
        select.LoadGrid([dialog](QWidget* p) { return std::make_unique<TST_CodeTable_Form>(*dialog, p); }, &form,
                        DB_Interbase_Form->DataSourceOf(QLatin1String(codes->Table)),
                        QLatin1String(codes->NumberField), QString(), QLatin1String(codes->TextField), QString(),
                        QString(), QString(), false, false, true);
    });
    QList<int> chosen;
    // The dialog's outcome comes back through the globals LastDialogResult and SelectedValues, so
    // both are read before another dialog can change them.
    if (LastDialogResult != DialogResult::OK)
        return chosen;
    for (const QString& v : SelectedValues)
        chosen << v.toInt();
    return chosen;
}

void ShowBudgetExists(const TBudgetInserted& iInserted)
{
    if (iInserted.ItemExists)
        ShowMessage(TranslateText(QStringLiteral("Ein oder mehrere Elemente bereits vorhanden.")));
}

// Without the shared database form the plan counts as writable. iMessage is true where the user
// has just asked for a change and false for checks in the background.
bool BudgetReadOnly(bool iMessage)
{
    return Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_MA00020"), iMessage);
}

} // namespace

// The order of the steps counts: the work table and its calculated fields come before the tree
// that shows them, the columns before the stored layout is restored, and the filter before the
// first load, which takes the year from it.
TMA_BudgetTree_Form::TMA_BudgetTree_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("MA_BudgetTree_Form"));
    SetCaption(TranslateText(QStringLiteral("Budgetplanung")));
    SetMaximized(true);

    T_MA00051 = new IBTable(this);
    T_MA00051->setObjectName(QStringLiteral("T_MA00051"));
    T_MA00051->TableName = QStringLiteral("T_MA00051");
    // The work table is only a filled copy for display. Changes go to T_MA00020 and reach the tree
    // by filling it again.
    T_MA00051->ReadOnly = true;
    AddBudgetCalcFields(T_MA00051);
    T_MA00051->OnCalcFields = CalcBudgetFields;
    DataSourceTree = new TDataSource(T_MA00051, this);

    QVBoxLayout* column = BuildListLayout(55);
    // BuildListLayout has placed Grid1 in the column. It is taken out here because BuildMasterData
    // moves it into the panel of the splitter.
    column->removeWidget(Grid1);
    SplitterMasterData = new QSplitter(Qt::Vertical, this);
    SplitterMasterData->setObjectName(QStringLiteral("SplitterMasterData"));
    column->addWidget(SplitterMasterData, 1);
    BuildTree();
    BuildMasterData();

    CreateFunctionPanel();
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 5, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 6, "MasterData", "Stammdaten ein-/ausblenden"},
                                {"Ansicht", 7, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 8, "Find", "Suchen"},
                                {"Bearbeiten", 9, "New", "Einfügen"},
                                {"Bearbeiten", 10, "Edit", "Ändern"},
                                {"Bearbeiten", 11, "Delete", "Löschen"},
                                {"Fenster", 12, "Exit", "Schliessen"}});
    QList<TFilterItem*> items = {FilterGSJAHR_2};
    // The year's filter item may be null; it is dropped here, and LoadBudgetTree tests for it
    // again.
    items.removeAll(nullptr);
    CreateListFilter(items);
    FinishListWindow(1);
    // Needs the columns made in BuildTree. FormClose stores the layout under the same object name.
    RestoreTreeListLayout(TreeList, objectName());
    for (QMenu* menu : {PopupMasterData, PopupTree})
        for (QAction* a : menu->actions())
            a->setText(TranslateText(a->text()));
    // Without the right to write the plan nothing is dragged or dropped.
    m_readOnly = BudgetReadOnly(false);
    // Comes last, when the filter with the year, the tree and the layout are all in place.
    LoadBudgetTree();
}

TMA_BudgetTree_Form::~TMA_BudgetTree_Form() = default;

void TMA_BudgetTree_Form::BuildTree()
{
    TreeList = new TTreeList(SplitterMasterData);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    // BUDPAR holds the BUDNUM of the parent, with -1 as the value for the root. FocusedBUDNUM uses
    // -1 too, there for no element.
    TreeList->SetTreeFields(QStringLiteral("BUDNUM"), QStringLiteral("BUDPAR"), -1);
    TreeList->SetEditing(false);
    TreeList->SetShowGrid(true);
    TreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeList->Bands = {TGridBand{QString(), true, false, 0, true}, TGridBand{}};
    TreeList->BeginUpdate();
    for (const auto& c : BudgetTreeColumns) {
        const QString field = QLatin1String(c.Field);
        TGridColumn* col = TreeList->CreateColumn(QStringLiteral("TreeList") + field, field);
        col->Caption = BudgetTreeCaption(field);
        col->Visible = c.Shown;
        col->Editing = false;
        col->BandIndex = c.Band;
        col->Width = field == QLatin1String("BUDTXT") ? 280 : 130;
        if (field.contains(QLatin1String("BarGraph")))
            col->Painting = int(TCellPainting::BarGraph);
        else if (field == QLatin1String("CALC_PZTGES"))
            col->Painting = int(TCellPainting::CheckBox);
    }
    TreeList->EndUpdate();
    TreeList->BandsChanged();
    // Business years and areas stand out.
    TreeList->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        const TField* level = T_MA00051->FindField(QStringLiteral("BUDLEV"));
        // Only levels 1 and 2 are coloured. A missing level field or layout form leaves the style
        // as it came in.
        if (!level || !Global_Layout_Form || T_MA00051->RowValue(iRow, level->Index()).toInt() > 2)
            return;
        if (Global_Layout_Form->StyleGridViewDetail.Color != clNone)
            oStyle.Color = ColorToQColor(Global_Layout_Form->StyleGridViewDetail.Color);
    };
    // Advertising channels, the last level, show a sheet, the levels above a folder.
    SetTreeNodeImages(TreeList, T_MA00051, "BUDLEV", 5);
    TreeList->SetDataSource(DataSourceTree);
    // A double click on the empty area below the nodes has no valid index and must not open the
    // dialog for the focused element.
    connect(TreeList, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            EditElement();
    }));
    PopupTree = new QMenu(this);
    PopupTree->setObjectName(QStringLiteral("PopupTree"));
    connect(AddListMenuItem(PopupTree, "PopupTreeEdit", "Ändern"), &QAction::triggered, this,
            Guarded([this] { EditElement(); }));
    connect(AddListMenuItem(PopupTree, "PopupTreeDelete", "Löschen"), &QAction::triggered, this,
            Guarded([this] { DeleteElement(); }));
    TreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupTree->popup(TreeList->viewport()->mapToGlobal(pos)); });
    // An item view gets its mouse and drop events on the viewport, so that is the widget that has
    // to accept drops and carry the event filter.
    TreeList->viewport()->setAcceptDrops(true);
    TreeList->viewport()->installEventFilter(this);
    SplitterMasterData->addWidget(TreeList);
}

void TMA_BudgetTree_Form::BuildMasterData()
{
    PanelMasterData = new QWidget(SplitterMasterData);
    PanelMasterData->setObjectName(QStringLiteral("PanelMasterData"));
    auto* column = new QVBoxLayout(PanelMasterData);
    column->setContentsMargins(0, 0, 0, 0);
    Grid1->setParent(PanelMasterData);
    Grid1->SetTabsOnTop(true);
    // The loop fixes a rule used throughout the window: the position in MasterViews, which is also
    // the tab, is the level minus 2. Position 2, for example, is level 4, "Periode". Adding or
    // moving a tab breaks the way back from tab to level.
    for (int level = 2; level <= 5; ++level) {
        const TBudgetLevelCodes* codes = BudgetLevelCodes(level);
        auto* view = new TGridTableView;
        view->setObjectName(QStringLiteral("Grid1") + QLatin1String(codes->NumberField) + QStringLiteral("View"));
        // The number field must stay the last part of the key, because MasterCodes takes the
        // code's field from there.
        view->KeyFieldNames = QStringLiteral("MANDAT;") + QLatin1String(codes->NumberField);
        view->SetEditing(false);
        // Several codes can be marked and then inserted or dragged in one go.
        view->SetMultiSelect(true);
        view->SetGroupByBox(false);
        view->SetColumnAutoWidth(true);
        // The views share the data sources of the database form, so moving the current row here
        // moves it for other users of that source as well.
        if (DB_Interbase_Form)
            view->SetDataSource(DB_Interbase_Form->DataSourceOf(QLatin1String(codes->Table)));
        view->BeginUpdate();
        view->CreateColumn(view->objectName() + QLatin1String(codes->NumberField), QLatin1String(codes->NumberField))
            ->Visible = false;
        TGridColumn* text =
            view->CreateColumn(view->objectName() + QLatin1String(codes->TextField), QLatin1String(codes->TextField));
        text->Editing = false;
        text->Caption = QString::fromUtf8(BudgetTabCaptions[level - 2]);
        view->EndUpdate();
        // Lets eventFilter see presses and moves in this view, from which it starts a drag.
        view->viewport()->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { PopupMasterData->popup(view->viewport()->mapToGlobal(pos)); });
        connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
            if (index.isValid())
                EditMasterRecord();
        }));
        Grid1->AddLevel(view, QString::fromUtf8(BudgetTabCaptions[level - 2]));
        MasterViews << view;
    }
    column->addWidget(Grid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 4);
    BitBtnMasterData = new QPushButton(QStringLiteral("Bearbeiten"), PanelMasterData);
    BitBtnMasterData->setObjectName(QStringLiteral("BitBtnMasterData"));
    buttons->addWidget(BitBtnMasterData);
    buttons->addStretch(1);
    column->addLayout(buttons);
    SplitterMasterData->addWidget(PanelMasterData);
    // Extra height is shared three to one in favour of the tree.
    SplitterMasterData->setStretchFactor(0, 3);
    SplitterMasterData->setStretchFactor(1, 1);

    PopupMasterData = new QMenu(this);
    PopupMasterData->setObjectName(QStringLiteral("PopupMasterData"));
    connect(AddListMenuItem(PopupMasterData, "PopupInsert", "In Planung einfügen"), &QAction::triggered, this,
            Guarded([this] {
                // The check with a message is made here, since InsertFromMasterData itself checks
                // without one.
                if (!BudgetReadOnly(true))
                    InsertFromMasterData(ActiveMasterView());
            }));
    PopupMasterData->addSeparator();
    connect(AddListMenuItem(PopupMasterData, "PopupNew", "Neu"), &QAction::triggered, this,
            Guarded([this] { NewMasterRecord(); }));
    connect(AddListMenuItem(PopupMasterData, "PopupEdit", "Ändern"), &QAction::triggered, this,
            Guarded([this] { EditMasterRecord(); }));
    PopupMasterData->addSeparator();
    connect(AddListMenuItem(PopupMasterData, "PopupEditFields", "Ansicht anpassen"), &QAction::triggered, this,
            Guarded([this] {
                ShowFieldsDialog(ActiveMasterView(), this);
            }));
    connect(AddListMenuItem(PopupMasterData, "PopupShowRecord", "Datensatz zeigen"), &QAction::triggered, this,
            Guarded([this] { AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord")); }));
    connect(BitBtnMasterData, &QPushButton::clicked, this, [this] { PopupMasterData->popup(QCursor::pos()); });
}

// The list's view is the active master-data tab, while ListDataSet gives the work table of the
// tree. The two do not belong together, so a row of one must not be used in the other.
TCustomGridView* TMA_BudgetTree_Form::ListView() const { return ActiveMasterView(); }

TDataSet* TMA_BudgetTree_Form::ListDataSet() const { return T_MA00051; }

QList<QObject*> TMA_BudgetTree_Form::ListViews() const
{
    QList<QObject*> views = {TreeList};
    for (TGridTableView* v : MasterViews)
        views << v;
    return views;
}

TGridTableView* TMA_BudgetTree_Form::ActiveMasterView() const
{
    const int level = Grid1 ? Grid1->ActiveLevel() : 0;
    // An index out of range falls back to the first tab. Before the views exist, value() gives a
    // null pointer.
    return MasterViews.value(level >= 0 && level < MasterViews.size() ? level : 0);
}

// The key for the active tab must be the same as in WriteListSettings, or the chosen tab is not
// found again.
void TMA_BudgetTree_Form::ReadListSettings()
{
    const auto reg = OpenRegistry();
    ReadFilterPanel(*reg, ListSection(), PanelFilter, 55);
    ReadMasterDataPanel(*reg, ListSection(), PanelMasterData, SplitterMasterData, Grid1, 209,
                        QStringLiteral("PanelMasterDataActiveTab"), height());
}

void TMA_BudgetTree_Form::WriteListSettings()
{
    const auto reg = OpenRegistry();
    WriteFilterPanel(*reg, ListSection(), PanelFilter);
    WriteMasterDataPanel(*reg, ListSection(), PanelMasterData, SplitterMasterData, Grid1,
                         QStringLiteral("PanelMasterDataActiveTab"));
}

void TMA_BudgetTree_Form::LoadBudgetTree()
{
    // Without a year or a connection nothing is loaded. The work table then stays as it was, and
    // at the start that means closed, which is why other methods ask whether it is active.
    if (!FilterGSJAHR_2 || FilterGSJAHR_2->Values.isEmpty() || !MainConnector.Transaction)
        return;
    const QString year = FilterGSJAHR_2->Values.first();
    // Closed before the refill, so that opening it again reads the new rows rather than going on
    // with the old ones.
    T_MA00051->Close();
    // Only a user who may write the plan has a missing year element created; a reader just gets
    // the tree filled.
    FillBudgetTree(MainConnector.Transaction, CurrentMANDAT, year, !BudgetReadOnly(false));
    T_MA00051->Database = MainConnector.Database;
    T_MA00051->Transaction = MainConnector.Transaction;
    T_MA00051->Filter = BudgetTreeFilter(year);
    T_MA00051->Filtered = true;
    T_MA00051->Open();
    SetBudgetTreeFormats(T_MA00051);
    // The nodes are built anew on each load, so the general state is applied again: Tag 1 stands
    // for expanded, anything else for collapsed.
    if (TreeList->Tag == 1)
        TreeList->FullExpand();
    else
        TreeList->FullCollapse();
}

QVariant TMA_BudgetTree_Form::FocusedValue(const char* iField) const
{
    return FocusedTreeValue(TreeList, T_MA00051, iField);
}

// Gives -1 when no element is focused; callers test for a negative number before they act on it.
int TMA_BudgetTree_Form::FocusedBUDNUM() const
{
    const QVariant v = FocusedValue("BUDNUM");
    return v.isNull() ? -1 : v.toInt();
}

// Gives 0 when no element is focused, which is no real level and so can never be the parent level
// BudgetInsertRefusal asks for.
int TMA_BudgetTree_Form::FocusedBUDLEV() const
{
    const QVariant v = FocusedValue("BUDLEV");
    return v.isNull() ? 0 : v.toInt();
}

void TMA_BudgetTree_Form::LocateElement(int iBUDNUM)
{
    LocateTreeRow(TreeList, T_MA00051, QStringLiteral("BUDNUM"), iBUDNUM);
}

void TMA_BudgetTree_Form::InsertCodes(int iBUDPAR, const QList<int>& iCodes)
{
    const TBudgetInserted inserted = InsertBudgetElements(MainConnector.Transaction, CurrentMANDAT, iBUDPAR, iCodes);
    // The last new element is remembered, so the focus can go to it once the tree has been
    // rebuilt.
    if (inserted.LastBUDNUM != -1)
        iActiveBUDNUM = inserted.LastBUDNUM;
    ShowBudgetExists(inserted);
    // Needed even when some codes were refused, because each of the others is already in the plan
    // and committed.
    LoadBudgetTree();
    LocateElement(iActiveBUDNUM);
}

void TMA_BudgetTree_Form::NewElements()
{
    const int parent = FocusedBUDNUM();
    if (parent < 0 || BudgetReadOnly(true))
        return;
    const int level = FocusedBUDLEV();
    // Level 5 has nothing below it, and level 0 means there is no element. A focused level 3 leads
    // to a choice among the codes of level 4.
    if (level < 1 || level > 4) {
        ShowMessage(TranslateText(QStringLiteral("Hier nicht möglich.")));
        return;
    }
    const QList<int> codes = ChooseBudgetCodes(this, level + 1);
    if (!codes.isEmpty())
        InsertCodes(parent, codes);
}

QList<int> TMA_BudgetTree_Form::MasterCodes(TGridTableView* iView) const
{
    QList<int> codes;
    TDataSet* ds = iView && iView->DataSource() ? iView->DataSource()->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return codes;
    // The key reads "MANDAT;" followed by the number field, so its last section names the column
    // with the code.
    const int index = ds->FieldByName(iView->KeyFieldNames.section(QLatin1Char(';'), -1))->Index();
    QList<int> rows = iView->SelectedDataSetRows();
    // The marked rows win, then the focused row, and last the current row of the data set. A plain
    // click without a selection is thus enough to insert one code.
    if (rows.isEmpty() && iView->FocusedDataSetRow() >= 0)
        rows << iView->FocusedDataSetRow();
    if (rows.isEmpty())
        rows << ds->CurrentRow();
    for (int row : rows)
        if (row >= 0)
            codes << ds->RowValue(row, index).toInt();
    return codes;
}

void TMA_BudgetTree_Form::InsertFromMasterData(TGridTableView* iView)
{
    const QList<int> codes = MasterCodes(iView);
    // Checks silently: the menu has shown its message before, and a window without the right to
    // write accepts no drops.
    if (codes.isEmpty() || BudgetReadOnly(false))
        return;
    const int tabLevel = int(MasterViews.indexOf(iView)) + 2;
    // This also covers a tree without a focused element: its level 0 would need a tab level of 1,
    // and the tabs start at 2. Once the refusal is empty, FocusedBUDNUM below has a parent to
    // give.
    const QString refusal = BudgetInsertRefusal(tabLevel, FocusedBUDLEV());
    if (!refusal.isEmpty()) {
        ShowMessage(TranslateText(refusal));
        return;
    }
    InsertCodes(FocusedBUDNUM(), codes);
}

void TMA_BudgetTree_Form::EditElement()
{
    const int budnum = FocusedBUDNUM();
    if (budnum < 0 || BudgetReadOnly(true))
        return;
    // A year has one amount of its own and no shares to divide among siblings, so it gets the
    // small dialog; every other level opens the distribution of its siblings.
    if (FocusedBUDLEV() == 1) {
        TMA_BudgetEditGSJAHR_Form form(this);
        form.LoadBUDNUM(budnum);
        form.exec();
    } else {
        TMA_BudgetEdit_Form form(this);
        form.LoadBUDNUM(budnum);
        form.exec();
    }
    // Filled again however the dialog was closed, because changed shares are committed while it is
    // open and one change can alter other figures of the tree.
    LoadBudgetTree();
    LocateElement(budnum);
}

void TMA_BudgetTree_Form::DeleteElement()
{
    const int budnum = FocusedBUDNUM();
    if (budnum < 0 || BudgetReadOnly(true))
        return;
    // The year is the root of the plan, so it can be changed but not removed here.
    if (FocusedBUDLEV() == 1) {
        ShowMessage(TranslateText(QStringLiteral("Geschäftsjahre können nicht gelöscht werden.")));
        return;
    }
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // Deletes from the plan itself, not from the work table; the row leaves the view with the
    // refill below.
    IBSQL::Exec(MainConnector.Transaction, QStringLiteral("delete from T_MA00020 A\nwhere A.MANDAT = :M\nand   A.BUDNUM = :N"),
                {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("N"), budnum}});
    MainConnector.Transaction->CommitRetaining();
    LoadBudgetTree();
}

void TMA_BudgetTree_Form::NewMasterRecord()
{
    const TBudgetLevelCodes* codes = BudgetLevelCodes(int(MasterViews.indexOf(ActiveMasterView())) + 2);
    if (codes && NewCode(QLatin1String(codes->Unit), this) && Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBRefreshGrid(ActiveMasterView());
    // LastDialogResult is shared by the whole program. Resetting it keeps an OK from this dialog
    // from being taken for the answer to a later one.
    LastDialogResult = DialogResult::Cancelled;
}

void TMA_BudgetTree_Form::EditMasterRecord()
{
    TGridTableView* view = ActiveMasterView();
    const TBudgetLevelCodes* codes = BudgetLevelCodes(int(MasterViews.indexOf(view)) + 2);
    TDataSet* ds = view && view->DataSource() ? view->DataSource()->DataSet() : nullptr;
    if (!codes || !ds || !ds->Active() || ds->IsEmpty())
        return;
    // EditCode is given only the unit and no number, so the data set has to stand on the focused
    // row before the call.
    if (view->FocusedDataSetRow() >= 0)
        ds->SetCurrentRow(view->FocusedDataSetRow());
    if (EditCode(QLatin1String(codes->Unit), this) && Global_DBFunctions_Form) {
        Global_DBFunctions_Form->IBRefreshGrid(view);
        // The work table can be closed, for instance when no year is chosen, and is then left
        // alone.
        if (T_MA00051->Active())
            Global_DBFunctions_Form->IBRefreshTree(TreeList);
    }
    LastDialogResult = DialogResult::Cancelled;
}

void TMA_BudgetTree_Form::StartMasterDrag(TGridTableView* iView)
{
    // Without a code to insert no drag begins, so the mouse does not show one that could lead to
    // nothing.
    if (m_readOnly || MasterCodes(iView).isEmpty())
        return;
    // Qt deletes the drag object itself after exec, and the drag owns its mime data, so neither is
    // deleted here.
    auto* drag = new QDrag(iView);
    auto* mime = new QMimeData;
    // The drop side looks only at the format and the source view. The codes are read from that
    // view when the drop arrives, not from this content.
    mime->setData(QLatin1String(BudgetDragType), QByteArray::number(quintptr(this)));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

// Serves two kinds of viewport: in the master-data views it turns a press and a move into a drag,
// in the tree it handles that drag and the drop. Everything else goes on to the base class.
bool TMA_BudgetTree_Form::eventFilter(QObject* watched, QEvent* event)
{
    for (TGridTableView* view : MasterViews) {
        if (watched != view->viewport())
            continue;
        if (event->type() == QEvent::MouseButtonPress) {
            // Only the position is kept. The press itself goes on to the view, which still has to
            // focus and mark the row.
            m_dragStart = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && !m_readOnly) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Horizontal and vertical distance are added: 7 to the right and 4 down make 11,
            // enough for a start distance of 10. Smaller movements remain a click.
            if ((mouse->buttons() & Qt::LeftButton)
                && (mouse->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
                RunGuarded([this, view] { StartMasterDrag(view); });
                // The move is used up here, so the view does not also take it as dragging out a
                // selection.
                return true;
            }
        }
        return TForm::eventFilter(watched, event);
    }
    if (TreeList && watched == TreeList->viewport() && !m_readOnly) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Both the enter and the move event derive from QDropEvent in Qt, so one cast serves
            // for the two.
            auto* drag = static_cast<QDropEvent*>(event);
            auto* source = qobject_cast<TGridTableView*>(drag->source());
            // The source must be one of this window's own views. A drag from another program has
            // no source widget, the cast gives null, and the drag is ignored.
            if (drag->mimeData()->hasFormat(QLatin1String(BudgetDragType)) && MasterViews.contains(source)) {
                // The node under the mouse becomes the focused one.
                const QModelIndex node = TreeList->indexAt(drag->position().toPoint());
                // InsertFromMasterData takes its parent from the focused node, so the focus has to
                // follow the mouse. Over empty space the last node stays focused.
                if (node.isValid())
                    TreeList->setCurrentIndex(node);
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            // Handled in either case, so the tree's own drag code does not overrule the decision.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            auto* source = qobject_cast<TGridTableView*>(drop->source());
            if (MasterViews.contains(source)) {
                // The node is not looked up again: the last move has focused it already, and the
                // level check is made during the insert.
                drop->acceptProposedAction();
                RunGuarded([this, source] { InsertFromMasterData(source); });
            }
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

// The order of the branches matters. Print and Export are handled first, then RunTreeAnchor may
// take the anchor, then come the window's own commands, and the rest goes to RunListAnchor.
void TMA_BudgetTree_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        // The tree prints on a portrait page of its own, whatever the
        // shared layout holds.
        if (Global_Print_Form)
            Global_Print_Form->PrintGridFixedPage(TreeList, 0);
    } else if (iAnchor == QLatin1String("Export")) {
        // The master data's tab shown is what goes out.
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, Grid1->LevelCaption(Grid1->ActiveLevel()));
    } else if (iAnchor != QLatin1String("ShowRecord")
               && RunTreeAnchor(this, TreeList, T_MA00051, PopupExpandCollapse, iAnchor, QString())) {
        // RunTreeAnchor has dealt with the anchor. "ShowRecord" is kept from it because in this
        // window it means the record of the master data, not that of the tree.
        return;
    } else if (iAnchor == QLatin1String("MasterData")) {
        // isHidden tells whether the panel itself was hidden, even while the window is not on
        // screen, where isVisible would be false in any case.
        PanelMasterData->setVisible(PanelMasterData->isHidden());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        TGridTableView* view = ActiveMasterView();
        TDataSet* ds = view && view->DataSource() ? view->DataSource()->DataSet() : nullptr;
        if (!ds || !ds->Active() || ds->IsEmpty())
            return;
        ShowRecordDialog(view, this);
    } else if (iAnchor == QLatin1String("Find")) {
        // Searches the texts of the tree, not the master data, and needs the work table open.
        if (T_MA00051->Active())
            ShowFindDialog(T_MA00051, {QStringLiteral("BUDTXT")}, QStringLiteral("BUDTXT"), this);
    } else if (iAnchor == QLatin1String("New")) {
        NewElements();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditElement();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteElement();
    } else {
        RunListAnchor(iAnchor);
    }
}

void TMA_BudgetTree_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TMA_BudgetTree_Form::FormClose()
{
    // Closing can arrive more than once; the clean-up below is not repeated for a window that is
    // already closed.
    if (ListWindowClosed())
        return;
    // The table is closed before its rows are removed, so the tree does not stand on rows that are
    // gone.
    T_MA00051->Close();
    if (MainConnector.Transaction)
        ClearBudgetTree(MainConnector.Transaction, CurrentMANDAT);
    StoreTreeListLayout(TreeList, objectName());
    if (CloseListWindow())
        TForm::FormClose();
}

// --- "Jahresbudget"

TMA_BudgetEditGSJAHR_Form::TMA_BudgetEditGSJAHR_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("MA_BudgetEditGSJAHR_Form"));
    setWindowTitle(QStringLiteral("Jahresbudget"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EditBUDTXT = new QLineEdit(this);
    EditBUDTXT->setObjectName(QStringLiteral("EditBUDTXT"));
    EditBUDTXT->setReadOnly(true);
    // The year is only shown; without focus on it the cursor starts in the amount.
    EditBUDTXT->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Geschäftsjahr"), EditBUDTXT);
    EditMEDGES = new QLineEdit(this);
    EditMEDGES->setObjectName(QStringLiteral("EditMEDGES"));
    EditMEDGES->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Budget"), EditMEDGES);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    buttons->addWidget(BitBtnOK);
    root->addLayout(buttons);
    // Nothing is saved here: accept leads to done, where the amount is checked and written.
    connect(BitBtnOK, &QPushButton::clicked, this, [this] { accept(); });
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    resize(QSize(340, 130).expandedTo(minimumSizeHint()));
}

TMA_BudgetEditGSJAHR_Form::~TMA_BudgetEditGSJAHR_Form() = default;

// Has to be called before exec, since done writes to the number kept here.
void TMA_BudgetEditGSJAHR_Form::LoadBUDNUM(int iBUDNUM)
{
    m_budnum = iBUDNUM;
    // The amount as an exact decimal: a plain select gives a floating point number.
    const QList<QVariantList> rows = IBSQL::SelectRows(
        MainConnector.Transaction, QStringLiteral("select A.BUDTXT, A.MEDGES from T_MA00020 A where A.MANDAT = :M and A.BUDNUM = :N"),
        {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("N"), iBUDNUM}}, true);
    if (rows.isEmpty())
        return;
    EditBUDTXT->setText(rows.first().value(0).toString());
    // An empty amount in the database is shown as zero.
    const Money budget = Money::FromDb(rows.first().value(1)).value_or(Money());
    EditMEDGES->setText(budget.Text(2, QLocale()));
    // done writes only when the text counts as modified, and filling the field must not look like
    // typing.
    EditMEDGES->setModified(false);
    m_readOnly = BudgetReadOnly(false);
    EditMEDGES->setReadOnly(m_readOnly);
}

// QDialog sends accept as well as reject through done, so a changed amount is stored with Escape
// too, not only with OK.
void TMA_BudgetEditGSJAHR_Form::done(int r)
{
    // The year's budget is stored when the dialog closes; a typed amount
    // that is none keeps the dialog open with what was typed.
    if (m_budnum >= 0 && !m_readOnly && EditMEDGES->isModified()) {
        // FromTyped gives no value for text that is not an amount, so such text never reaches the
        // update.
        const std::optional<Money> budget = Money::FromTyped(EditMEDGES->text());
        if (!budget) {
            ShowMessage(TranslateFormatValue(QString::fromUtf8("\"%s\" ist kein gültiger Betrag."), EditMEDGES->text()));
            EditMEDGES->setFocus();
            // Leaving without calling the base class is what keeps the dialog open.
            return;
        }
        IBSQL::Exec(MainConnector.Transaction,
                    QStringLiteral("update T_MA00020 A set A.MEDGES = :V where A.MANDAT = :M and A.BUDNUM = :N"),
                    {{QStringLiteral("V"), budget->ToDb()}, {QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("N"), m_budnum}});
        MainConnector.Transaction->CommitRetaining();
        // The amount is in the database now; if done runs again, it must not be written a second
        // time.
        EditMEDGES->setModified(false);
    }
    TDialogForm::done(r);
}

void TMA_BudgetEditGSJAHR_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        event->accept();
        accept();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// --- "Budgetverteilung"

TMA_BudgetEdit_Form::TMA_BudgetEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("MA_BudgetEdit_Form"));
    setWindowTitle(QStringLiteral("Budgetverteilung"));
    T_MA00020 = new IBTable(this);
    T_MA00020->setObjectName(QStringLiteral("T_MA00020"));
    T_MA00020->TableName = QStringLiteral("T_MA00020");
    // Each posted row is committed at once, so closing the dialog does not take back a changed
    // share.
    T_MA00020->AfterPost = [this](TDataSet*) {
        if (MainConnector.Transaction)
            MainConnector.Transaction->CommitRetaining();
    };

    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* captionStruct = new QLabel(QStringLiteral("Struktur"), this);
    ValueStruct = new QLabel(this);
    ValueStruct->setObjectName(QStringLiteral("ValueStruct"));
    form->addRow(captionStruct, ValueStruct);
    auto* captionTotal = new QLabel(QStringLiteral("Gesamtbudget"), this);
    ValueMEDVER = new QLabel(this);
    ValueMEDVER->setObjectName(QStringLiteral("ValueMEDVER"));
    form->addRow(captionTotal, ValueMEDVER);
    root->addLayout(form);

    auto* grid = new TGrid(this);
    grid->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;BUDNUM");
    TGridViewOptions options = Grid1View->Options();
    options.Grouping = false;
    options.GroupByBox = false;
    Grid1View->SetOptions(options);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(new TDataSource(T_MA00020, this));
    Grid1View->BeginUpdate();
    Grid1View->CreateColumn(QStringLiteral("Grid1ViewBUDNUM"), QStringLiteral("BUDNUM"))->Visible = false;
    TGridColumn* text = Grid1View->CreateColumn(QStringLiteral("Grid1ViewBUDTXT"), QStringLiteral("BUDTXT"));
    text->Editing = false;
    text->Width = 220;
    TGridColumn* share = Grid1View->CreateColumn(QStringLiteral("Grid1ViewPZTANT"), QStringLiteral("PZTANT"));
    share->Caption = QStringLiteral("Prozentanteil");
    share->Kind = TGridColumnKind::SpinEdit;
    // The limits hold for a single share. Whether all siblings together make 100 or 0 is checked
    // in done.
    share->SpinMin = 0;
    share->SpinMax = 100;
    share->Width = 110;
    TGridColumn* budget = Grid1View->CreateColumn(QStringLiteral("Grid1ViewMEDGES"), QStringLiteral("MEDGES"));
    budget->Caption = QStringLiteral("Budget");
    budget->Editing = false;
    budget->Width = 130;
    Grid1View->EndUpdate();
    // The footer shows whole percents, so a sum of 99.6 can read as 100 there. The check in done
    // uses the exact shares and still refuses it.
    Grid1View->FooterSummaryItems = {
        {QStringLiteral("BUDTXT"), TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))},
        {QStringLiteral("PZTANT"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0 %")},
        {QStringLiteral("MEDGES"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0")}};
    Grid1View->SummariesChanged();
    // A changed share is stored at once; the database derives the budget,
    // which the row read again with the post shows (the rows are not read
    // anew: the cursor goes on to the next share as the value goes in).
    connect(Grid1View, &TGridTableView::EditValueChanged, this, Guarded([this](const QModelIndex&) {
        // Only a row being edited or inserted has something to post.
        if (T_MA00020->State() == TDataSetState::dsEdit || T_MA00020->State() == TDataSetState::dsInsert)
            T_MA00020->Post();
    }));
    grid->AddLevel(Grid1View, QStringLiteral("Budget"));
    root->addWidget(grid, 1);

    auto* buttons = new QHBoxLayout;
    BitBtnEdit = new QPushButton(QStringLiteral("Bearbeiten"), this);
    BitBtnEdit->setObjectName(QStringLiteral("BitBtnEdit"));
    buttons->addWidget(BitBtnEdit);
    buttons->addStretch(1);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    buttons->addWidget(BitBtnOK);
    root->addLayout(buttons);
    PopupEdit = new QMenu(this);
    PopupEdit->setObjectName(QStringLiteral("PopupEdit"));
    connect(AddListMenuItem(PopupEdit, "PopupInsert", "Einfügen"), &QAction::triggered, this,
            Guarded([this] { InsertElements(); }));
    connect(AddListMenuItem(PopupEdit, "PopupDelete", "Löschen"), &QAction::triggered, this,
            Guarded([this] { DeleteElements(); }));
    connect(BitBtnEdit, &QPushButton::clicked, this, [this] { PopupEdit->popup(QCursor::pos()); });
    connect(BitBtnOK, &QPushButton::clicked, this, [this] { accept(); });

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    for (QAction* a : PopupEdit->actions())
        a->setText(TranslateText(a->text()));
    resize(QSize(560, 420).expandedTo(minimumSizeHint()));
}

TMA_BudgetEdit_Form::~TMA_BudgetEdit_Form() = default;

// Has to run before exec: it sets the parent, level and year by which OpenSiblings selects the
// rows, then goes to the element chosen in the tree.
void TMA_BudgetEdit_Form::LoadBUDNUM(int iBUDNUM)
{
    iActiveBUDNUM = iBUDNUM;
    const QList<QVariantList> rows = IBSQL::SelectRows(
        MainConnector.Transaction,
        QStringLiteral("select distinct A.BUDPAR, A.BUDLEV, A.GSJAHR, A.GESBER, A.WERART, A.PERIOD, A.WERWEG, A.MEDVER\n"
                       "from  T_MA00020 A\nwhere A.MANDAT = :M\nand   A.BUDNUM = :N"),
        {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("N"), iBUDNUM}}, true);
    if (rows.isEmpty())
        return;
    const QVariantList& row = rows.first();
    iActiveBUDPAR = row.value(0).toInt();
    iActiveBUDLEV = row.value(1).toInt();
    iGSJAHR = row.value(2).toString();
    ValueMEDVER->setText(Money::FromDb(row.value(7)).value_or(Money()).Text(0, QLocale()));
    // The parent's path: the year, then the texts of the codes above.
    QString path = iGSJAHR;
    // Stops before the element's own level, as the path is that of its parent. At level 4 it runs
    // for 2 and 3, reads positions 3 and 4, and gives the year, the business area and the
    // advertising kind.
    for (int level = 2; level < iActiveBUDLEV; ++level) {
        const TBudgetLevelCodes* codes = BudgetLevelCodes(level);
        const QVariant text = IBSQL::SelectValue(
            MainConnector.Transaction,
            QStringLiteral("select %1 from %2 where MANDAT = :M and %3 = :C")
                .arg(QLatin1String(codes->TextField), QLatin1String(codes->Table), QLatin1String(codes->NumberField)),
            {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("C"), row.value(level + 1)}});
        path += QStringLiteral("; ") + text.toString();
    }
    ValueStruct->setText(path);
    // All rows are siblings and so of one level, which lets the column carry that level's name.
    Grid1View->ColumnByFieldName(QStringLiteral("BUDTXT"))->Caption = TranslateText(BudgetLevelName(iActiveBUDLEV));
    RestoreGridViewLayout(Grid1View, objectName());
    OpenSiblings();
    T_MA00020->Locate(QStringLiteral("BUDNUM"), iBUDNUM);
}

void TMA_BudgetEdit_Form::OpenSiblings()
{
    // The table is closed first so that the filter applies with the next opening. InsertElements
    // relies on this to see rows added by the procedure.
    T_MA00020->Close();
    T_MA00020->Database = MainConnector.Database;
    T_MA00020->Transaction = MainConnector.Transaction;
    // Selects by tenant, year, level and parent, so the grid holds exactly the elements whose
    // shares belong together.
    T_MA00020->Filter = MANDATFilter + QStringLiteral(" and GSJAHR = ") + IBQuotedStr(iGSJAHR)
                        + QStringLiteral(" and BUDLEV = ") + QString::number(iActiveBUDLEV)
                        + QStringLiteral(" and BUDPAR = ") + QString::number(iActiveBUDPAR);
    T_MA00020->Filtered = true;
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(T_MA00020);
    else
        T_MA00020->Open();
    // The fields are there only once the table is open, so the formats are set after each opening.
    T_MA00020->FieldByName(QStringLiteral("PZTANT"))->DisplayFormat = QStringLiteral("#,###,##0 %");
    T_MA00020->FieldByName(QStringLiteral("MEDGES"))->DisplayFormat = QStringLiteral("#,###,##0");
}

void TMA_BudgetEdit_Form::InsertElements()
{
    if (!T_MA00020->Active() || T_MA00020->IsEmpty())
        return;
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_MA00020, true))
        return;
    if (iActiveBUDLEV < 2 || iActiveBUDLEV > 5) {
        ShowMessage(TranslateText(QStringLiteral("Hier nicht möglich.")));
        return;
    }
    // Uses the element's own level and its parent, because siblings are added here. NewElements in
    // the tree window adds children and so goes one level down.
    const QList<int> codes = ChooseBudgetCodes(this, iActiveBUDLEV);
    if (codes.isEmpty())
        return;
    const TBudgetInserted inserted = InsertBudgetElements(MainConnector.Transaction, CurrentMANDAT, iActiveBUDPAR, codes);
    ShowBudgetExists(inserted);
    OpenSiblings();
    // When every code existed already there is no new number to go to.
    if (inserted.LastBUDNUM != -1)
        T_MA00020->Locate(QStringLiteral("BUDNUM"), inserted.LastBUDNUM);
}

void TMA_BudgetEdit_Form::DeleteElements()
{
    if (Global_DBFunctions_Form && T_MA00020->Active() && !T_MA00020->IsEmpty())
        Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
}

void TMA_BudgetEdit_Form::done(int r)
{
    // Once the check has passed, m_closed keeps a second call from checking and storing the layout
    // again.
    if (!m_closed && T_MA00020->Active()) {
        // The shares are read from the database and not from the grid, so a row still being edited
        // has to be dealt with first.
        if (Global_DBFunctions_Form)
            Global_DBFunctions_Form->DBCheckTableState(T_MA00020);
        // The siblings' shares must be fully distributed or not at all.
        if (!T_MA00020->IsEmpty()
            && !BudgetSharesAddUp(ReadBudgetShares(MainConnector.Transaction, CurrentMANDAT, iActiveBUDPAR))) {
            ShowMessage(TranslateText(QStringLiteral("Prozentanteile gehen nicht zu 100% oder zu 0% auf.")));
            // Applies to every way of closing, Escape included. The shares are already stored, so
            // the user has to bring them to 100 or 0 before leaving.
            return;
        }
        m_closed = true;
        StoreGridViewLayout(Grid1View, objectName());
    }
    TDialogForm::done(r);
}

void TMA_BudgetEdit_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Insert:
    case Qt::Key_F5: RunGuarded([this] { InsertElements(); }); break;
    case Qt::Key_Delete:
    case Qt::Key_F7: RunGuarded([this] { DeleteElements(); }); break;
    case Qt::Key_F8: accept(); break;
    // Returns at once, so a key not handled here is not marked as accepted below.
    default: TDialogForm::keyPressEvent(event); return;
    }
    event->accept();
}
