/*
 * Shows the cost plan of one plan state and fiscal year as a tree, with the accounts and sums it
 * is built from in a tabbed grid below. The filter supplies state and year; LoadCostTree has
 * T_FI00050 filled for them and opens or refreshes that table, to which the tree is bound
 * read-only. Inserting, deleting, fixing and calculating therefore go through Planning functions
 * or dialogs, never through the tree's dataset, and are followed by another LoadCostTree. The
 * menu, the master data grid and drag and drop share InsertUnderFocused, which works on the
 * focused node. Closing the window clears the tree data again.
 */
#include "sales/planning/FI_CostTree.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridRecords.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "sales/planning/FI_AccountEdit.h"
#include "sales/planning/FI_AssistantDialogs.h"
#include "sales/planning/FI_CostEdit.h"
#include "sales/planning/FI_PlanAssistants.h"
#include "sales/planning/FI_PlanModel.h"
#include "sales/planning/FI_PlanPickers.h"
#include "sales/planning/FI_SumEdit.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/TreeWindowTools.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

using Planning::TCostNode;

namespace {

// Builds the month field names: "MON" and 3 give MON_03, "KUM" and 12 give KUM_12. BuildTree
// creates the columns with these names and LoadCostTree finds them again by the same call, so the
// padding must stay the same for both.
QString CostTreeColumn(const char* iPrefix, int iMonth)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(iPrefix)).arg(iMonth, 2, 10, QLatin1Char('0'));
}

} // namespace

TFI_CostTree_Form::TFI_CostTree_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    // The name is also the key under which the tree layout is stored and restored; after a rename,
    // layouts already stored would not be found.
    setObjectName(QStringLiteral("FI_CostTree_Form"));
    SetCaption(TranslateText(QStringLiteral("Kostenplanung")));
    SetMaximized(true);

    T_FI00050 = new IBTable(this);
    T_FI00050->setObjectName(QStringLiteral("T_FI00050"));
    T_FI00050->TableName = QStringLiteral("T_FI00050");
    T_FI00050->ReadOnly = true;
    T_FI00050->AddCalculatedField(QStringLiteral("CALC_REFTXT"), TFieldType::ftString, 80)->DisplayLabel =
        QStringLiteral("Verdichtung/Konto");
    // A root node (PARENT "-1") shows its text alone, the others are led by REFZUO: "4711" and
    // "Miete" become "4711 Miete". The tree sorts by this field, so the order among siblings
    // follows the number first.
    T_FI00050->OnCalcFields = [](TDataSet* ds) {
        const QString text = ds->FieldByName(QStringLiteral("REFTXT"))->AsString();
        ds->FieldByName(QStringLiteral("CALC_REFTXT"))
            ->SetValue(ds->FieldByName(QStringLiteral("PARENT"))->AsString() == QLatin1String("-1")
                           ? text
                           : ds->FieldByName(QStringLiteral("REFZUO"))->AsString() + QLatin1Char(' ') + text);
    };
    DataSourceTree = new TDataSource(T_FI00050, this);
    // Index 8 is the last character of these names: '3' puts the table into T_FI00003, the other
    // name goes to T_FI00004. A third name in the list would overwrite the latter.
    for (const char* name : {"T_FI00003", "T_FI00004"}) {
        auto* table = new IBTable(this);
        table->setObjectName(QLatin1String(name));
        table->TableName = QLatin1String(name);
        (name[8] == '3' ? T_FI00003 : T_FI00004) = table;
    }

    QVBoxLayout* column = BuildListLayout();
    // The list layout has placed Grid1 in the column; here the grid belongs in the lower half of
    // the splitter, where BuildMasterData puts it.
    column->removeWidget(Grid1);
    LabelHint = new QLabel(this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);
    LabelHint->setContentsMargins(6, 4, 6, 4);
    LabelHint->hide();
    column->addWidget(LabelHint);
    SplitterMasterData = new QSplitter(Qt::Vertical, this);
    SplitterMasterData->setObjectName(QStringLiteral("SplitterMasterData"));
    column->addWidget(SplitterMasterData, 1);
    BuildTree();
    BuildMasterData();

    PopupInsert = new QMenu(this);
    PopupInsert->setObjectName(QStringLiteral("PopupInsert"));
    connect(AddListMenuItem(PopupInsert, "PopupInsertKONTEN", "Konto"), &QAction::triggered, this,
            Guarded([this] { InsertFromMenu(TCostNode::Account); }));
    connect(AddListMenuItem(PopupInsert, "PopupInsertKONVER", "Verdichtung"), &QAction::triggered, this,
            Guarded([this] { InsertFromMenu(TCostNode::Sum); }));
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    connect(AddListMenuItem(PopupExtras, "PopupFix", "Fixierung setzen"), &QAction::triggered, this,
            Guarded([this] { SetFixing(true); }));
    connect(AddListMenuItem(PopupExtras, "PopupUnfix", "Fixierung aufheben"), &QAction::triggered, this,
            Guarded([this] { SetFixing(false); }));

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
                                {"Optionen", 12, "Calc", "Rechnen"},
                                {"Optionen", 13, "Extras", "Extras"},
                                {"Fenster", 14, "Update", "Aktualisieren", !AutoUpdate()},
                                {"Fenster", 15, "Exit", "Schliessen"}});
    CreateListFilter(Planning::StateYearFilterItems());
    FinishListWindow(1);
    RestoreTreeListLayout(TreeList, objectName());
    // The items were made with their German texts and are translated here in one go.
    // PopupMasterData comes from BuildMasterData, which must have run before this loop.
    for (QMenu* menu : {PopupInsert, PopupExtras, PopupMasterData})
        for (QAction* a : menu->actions())
            a->setText(TranslateText(a->text()));
    // Without the right to insert into the tree nothing is dragged or dropped.
    const bool mayInsert = MayInsert(false);
    for (TGridTableView* view : {Grid1KONTENView, Grid1KONVERView})
        view->RecordDrag = mayInsert;
    TreeList->viewport()->setAcceptDrops(mayInsert);
    // The master data tables are opened once, limited to the tenant by MANDATFilter, and stay open
    // while the tree is reloaded. They are closed first because database and transaction are set
    // on a closed table. Without a transaction the window is still built, with these tables
    // unopened.
    if (MainConnector.Transaction)
        for (IBTable* table : {T_FI00003, T_FI00004}) {
            table->Close();
            table->Database = MainConnector.Database;
            table->Transaction = MainConnector.Transaction;
            table->Filter = MANDATFilter;
            table->Filtered = true;
            Global_DBFunctions_Form->IBOpenTable(table);
        }
    ReloadOrCloseList();
}

TFI_CostTree_Form::~TFI_CostTree_Form() = default;

void TFI_CostTree_Form::BuildTree()
{
    TreeList = new TTreeList(SplitterMasterData);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    // IDENTI and PARENT link the nodes; a PARENT of "-1" marks a root. The calculated text in the
    // constructor tests for the same value.
    TreeList->SetTreeFields(QStringLiteral("IDENTI"), QStringLiteral("PARENT"), QStringLiteral("-1"));
    TreeList->SetEditing(false);
    TreeList->SetShowGrid(true);
    TreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeList->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeList->Bands = {TGridBand{QString(), true, false, 0, true}, TGridBand{}};
    TreeList->BeginUpdate();
    const auto add = [this](const QString& field, int band, bool shown, int width) {
        TGridColumn* col = TreeList->CreateColumn(QStringLiteral("TreeList") + field, field);
        col->Visible = shown;
        col->Editing = false;
        col->BandIndex = band;
        col->Width = width;
        return col;
    };
    TGridColumn* text = add(QStringLiteral("CALC_REFTXT"), 0, true, 150);
    text->Caption = QStringLiteral("Verdichtung/Konto");
    text->SortOrder = TGridSortOrder::Ascending;
    // The kind and key of a node are the tree's own: not offered to be shown.
    add(QStringLiteral("REFTYP"), 0, false, 60)->Caption = QStringLiteral("REFTYP (invisible)");
    add(QStringLiteral("IDENTI"), 0, false, 60)->Caption = QStringLiteral("IDENTI (invisible)");
    TGridColumn* fixed = add(QStringLiteral("METFIX"), 0, true, 50);
    fixed->Caption = QStringLiteral("Fixiert");
    fixed->Kind = TGridColumnKind::CheckBox;
    for (const char* prefix : {"MON", "KUM"})
        for (int m = 1; m <= 12; ++m) {
            const QString field = CostTreeColumn(prefix, m);
            // At first the twelve MON columns and KUM_12 are shown, while KUM_01 to KUM_11 are
            // hidden; a restored layout may change that. Captions such as "Mon. 03" hold until
            // LoadCostTree puts in the months of the chosen year.
            add(field, 1, prefix[0] == 'M' || m == 12, 100)->Caption =
                QStringLiteral("%1. %2").arg(QLatin1String(prefix[0] == 'M' ? "Mon" : "Kum")).arg(m, 2, 10, QLatin1Char('0'));
        }
    TreeList->EndUpdate();
    TreeList->BandsChanged();
    // Account rows in the detail style.
    TreeList->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        const TField* type = T_FI00050->FindField(QStringLiteral("REFTYP"));
        // Until the table has its fields, or while there is no layout form, rows keep the tree's
        // own look. The same goes for nodes of another kind than "KON".
        if (!type || !Global_Layout_Form || T_FI00050->RowValue(iRow, type->Index()).toString() != QLatin1String("KON"))
            return;
        if (Global_Layout_Form->StyleGridViewDetail.Color != clNone)
            oStyle.Color = ColorToQColor(Global_Layout_Form->StyleGridViewDetail.Color);
    };
    TreeList->SetDataSource(DataSourceTree);
    connect(TreeList, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            EditNode();
    }));
    // Item views receive drag and drop on their viewport, not on the view itself, so the filter
    // sits there and eventFilter compares with the viewport.
    TreeList->viewport()->installEventFilter(this);
    SplitterMasterData->addWidget(TreeList);
}

void TFI_CostTree_Form::BuildMasterData()
{
    PanelMasterData = new QWidget(SplitterMasterData);
    PanelMasterData->setObjectName(QStringLiteral("PanelMasterData"));
    auto* column = new QVBoxLayout(PanelMasterData);
    column->setContentsMargins(0, 0, 0, 0);
    Grid1->setParent(PanelMasterData);
    Grid1->SetTabsOnTop(true);
    // Makes one master data view from its table, key field and text field. Column names are the
    // view's name plus the field, as in "Grid1KONTENViewZUONUM", which keeps them distinct between
    // the two views.
    const auto view = [this](const char* name, IBTable* table, const char* number, const char* text,
                             const char* caption) {
        auto* v = new TGridTableView;
        v->setObjectName(QLatin1String(name));
        v->KeyFieldNames = QStringLiteral("MANDAT;") + QLatin1String(number);
        v->SetEditing(false);
        v->SetMultiSelect(true);
        v->SetGroupByBox(false);
        v->SetColumnAutoWidth(true);
        v->SetDataSource(new TDataSource(table, this));
        v->BeginUpdate();
        TGridColumn* key = v->CreateColumn(v->objectName() + QLatin1String(number), QLatin1String(number));
        key->Caption = QStringLiteral("Lfd. Nummer");
        key->Visible = false;
        TGridColumn* zuonum = v->CreateColumn(v->objectName() + QStringLiteral("ZUONUM"), QStringLiteral("ZUONUM"));
        zuonum->SortOrder = TGridSortOrder::Ascending;
        zuonum->SortIndex = 0;
        zuonum->Caption = QString::fromUtf8(caption);
        v->CreateColumn(v->objectName() + QLatin1String(text), QLatin1String(text))->Caption = QStringLiteral("Text");
        v->EndUpdate();
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        // PopupMasterData does not exist yet at this point. The lambda reads the member when the
        // menu is asked for, so it must not be changed to capture the pointer's present value.
        connect(v, &QWidget::customContextMenuRequested, this,
                [this, v](const QPoint& pos) { PopupMasterData->popup(v->viewport()->mapToGlobal(pos)); });
        connect(v, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
            if (index.isValid())
                EditMasterRecord(false);
        }));
        Grid1->AddLevel(v, QString::fromUtf8(caption));
        return v;
    };
    // The order of these two calls sets the levels: accounts become level 0 and sums level 1.
    // ActiveMasterView depends on it to tell which tab is in front.
    Grid1KONTENView = view("Grid1KONTENView", T_FI00003, "KONTEN", "KONTXT", "Konto");
    Grid1KONVERView = view("Grid1KONVERView", T_FI00004, "KONVER", "VERTXT", "Verdichtung");
    column->addWidget(Grid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 4);
    BitBtnMasterData = new QPushButton(QStringLiteral("Bearbeiten"), PanelMasterData);
    BitBtnMasterData->setObjectName(QStringLiteral("BitBtnMasterData"));
    buttons->addWidget(BitBtnMasterData);
    buttons->addStretch(1);
    column->addLayout(buttons);
    SplitterMasterData->addWidget(PanelMasterData);
    SplitterMasterData->setStretchFactor(0, 3);
    SplitterMasterData->setStretchFactor(1, 1);

    PopupMasterData = new QMenu(this);
    PopupMasterData->setObjectName(QStringLiteral("PopupMasterData"));
    connect(AddListMenuItem(PopupMasterData, "PopupMasterInsert", "In Geschäftsjahr einfügen"), &QAction::triggered,
            this, Guarded([this] { InsertFromMasterData(); }));
    PopupMasterData->addSeparator();
    connect(AddListMenuItem(PopupMasterData, "PopupMasterNew", "Neu"), &QAction::triggered, this,
            Guarded([this] { EditMasterRecord(true); }));
    connect(AddListMenuItem(PopupMasterData, "PopupMasterEdit", "Ändern"), &QAction::triggered, this,
            Guarded([this] { EditMasterRecord(false); }));
    PopupMasterData->addSeparator();
    connect(AddListMenuItem(PopupMasterData, "PopupMasterEditFields", "Ansicht anpassen"), &QAction::triggered, this,
            Guarded([this] {
                ShowFieldsDialog(ActiveMasterView(), this);
            }));
    QAction* show = AddListMenuItem(PopupMasterData, "PopupMasterShowRecord", "Datensatz zeigen");
    show->setShortcut(Qt::Key_F9);
    connect(show, &QAction::triggered, this, Guarded([this] {
        ShowRecordDialog(ActiveMasterView(), this);
    }));
    connect(BitBtnMasterData, &QPushButton::clicked, this, [this] { PopupMasterData->popup(QCursor::pos()); });
}

TGridTableView* TFI_CostTree_Form::ActiveMasterView() const
{
    return Grid1->ActiveLevel() == 1 ? Grid1KONVERView : Grid1KONTENView;
}

// The base class gets the active master data grid as its view, but the tree's table as its dataset
// from ListDataSet. Code that uses both must not take the dataset for the source of the view.
TCustomGridView* TFI_CostTree_Form::ListView() const { return ActiveMasterView(); }

TDataSet* TFI_CostTree_Form::ListDataSet() const { return T_FI00050; }

QList<QObject*> TFI_CostTree_Form::ListViews() const { return {TreeList, Grid1KONTENView, Grid1KONVERView}; }

bool TFI_CostTree_Form::AutoUpdate() const { return SettingAutoUpdateFI_CostTree; }

void TFI_CostTree_Form::CloseList() { T_FI00050->Close(); }

void TFI_CostTree_Form::ReadListSettings()
{
    const auto reg = OpenRegistry();
    ReadFilterPanel(*reg, ListSection(), PanelFilter, 90);
    // "ActiveTab" must be spelled as in WriteListSettings, or the tab last in front is not found
    // again.
    ReadMasterDataPanel(*reg, ListSection(), PanelMasterData, SplitterMasterData, Grid1, 200, QStringLiteral("ActiveTab"),
                        height());
}

void TFI_CostTree_Form::WriteListSettings()
{
    const auto reg = OpenRegistry();
    WriteFilterPanel(*reg, ListSection(), PanelFilter);
    WriteMasterDataPanel(*reg, ListSection(), PanelMasterData, SplitterMasterData, Grid1, QStringLiteral("ActiveTab"));
}

void TFI_CostTree_Form::TakeFilterChoice()
{
    // Two marks stand for a missing choice: -1 for the state and an empty string for the year. The
    // methods below test for exactly these. The members keep the choice between loads, so editing,
    // deleting and fixing use what was last taken from the filter.
    iZUSTAN = Planning::SingleFilterCode(FilterZUSTAN_1);
    iGSJAHR = Planning::SingleFilterValue(FilterGSJAHR_2).value_or(QString());
}

bool TFI_CostTree_Form::MayInsert(bool iMessage) const
{
    // The right to write T_FI00040 decides on inserting, editing and deleting nodes alike;
    // SetFixing and Calc ask for T_FI00030 instead. With iMessage the check itself tells the user,
    // so callers that pass true just return.
    return !Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_FI00040"), iMessage);
}

void TFI_CostTree_Form::LoadCostTree()
{
    if (!MainConnector.Transaction)
        return;
    TakeFilterChoice();
    const QString hint = TranslateText(Planning::PlanChoiceHint(iZUSTAN != -1, !iGSJAHR.isEmpty()));
    LabelHint->setText(hint);
    LabelHint->setVisible(!hint.isEmpty());
    // With state or year missing the table is closed, not left with the previous plan.
    // InsertFromMenu, EditNode and SetFixing see from Active() that there is nothing to work on,
    // and the next full choice takes the opening branch below.
    if (iZUSTAN == -1 || iGSJAHR.isEmpty()) {
        T_FI00050->Close();
        return;
    }
    // The columns count fiscal months, not calendar months: in a year that starts in July, MON_01
    // is headed July and MON_12 June. The captions are therefore set anew on each load.
    const int start = FiscalYearStartMonth(iGSJAHR);
    for (int m = 1; m <= 12; ++m) {
        const QString month = FiscalMonthCaptionNormal(start, m);
        TreeList->ColumnByFieldName(CostTreeColumn("MON", m))->Caption = TranslateFormat(QStringLiteral("Mon. %s"), {month});
        TreeList->ColumnByFieldName(CostTreeColumn("KUM", m))->Caption = TranslateFormat(QStringLiteral("Kum. %s"), {month});
    }
    TreeList->BandsChanged();
    // Must come before the open or refresh below, which merely read what this call has put into
    // the table.
    Planning::FillCostTree(MainConnector.Transaction, CurrentMANDAT, iZUSTAN, iGSJAHR);
    if (T_FI00050->Active()) {
        Global_DBFunctions_Form->IBRefreshTree(TreeList, true);
        return;
    }
    // Holds the tree back until the table is open and its fields are formatted, so it does not
    // follow the steps in between.
    T_FI00050->DisableControls();
    T_FI00050->Database = MainConnector.Database;
    T_FI00050->Transaction = MainConnector.Transaction;
    T_FI00050->Filter = Planning::CostTreeFilter();
    T_FI00050->Filtered = true;
    T_FI00050->Open();
    // The formats go to the fields the open table has. After a close this branch runs again, so a
    // reopened table gets them too; a refresh leaves them as they are.
    for (TField* field : T_FI00050->Fields())
        if (field->FieldName.startsWith(QLatin1String("MON_")) || field->FieldName.startsWith(QLatin1String("KUM_")))
            field->DisplayFormat = QStringLiteral("#,###,#0.00");
    T_FI00050->EnableControls();
    // A reopened tree starts unfolded when Tag is 1 and folded otherwise. The refresh branch above
    // returns before this point.
    if (TreeList->Tag == 1)
        TreeList->FullExpand();
    else
        TreeList->FullCollapse();
}

QVariant TFI_CostTree_Form::FocusedValue(const char* iField) const
{
    return FocusedTreeValue(TreeList, T_FI00050, iField);
}

void TFI_CostTree_Form::InsertUnderFocused(TCostNode iKind, const QList<int>& iNumbers)
{
    // The right is checked without a message here, because CostInsertProblem is given the result
    // and supplies the text. Asking with true could tell the user twice.
    const QString problem = Planning::CostInsertProblem(MayInsert(false), FocusedValue("REFTYP"));
    if (!problem.isEmpty()) {
        ShowMessage(TranslateText(problem));
        return;
    }
    const QVariant parent = FocusedValue("IDENTI");
    // No focused node, an empty list or no year: nothing to insert, and it ends without a message.
    if (parent.isNull() || iNumbers.isEmpty() || iGSJAHR.isEmpty())
        return;
    const int present = Planning::InsertCostNodes(MainConnector.Transaction, CurrentMANDAT, iGSJAHR, iKind, iNumbers,
                                                  parent.toInt());
    // The count returned by InsertCostNodes decides whether there is something to tell; an empty
    // text means no message. The tree is reloaded in both cases.
    const QString message = Planning::CostInsertMessage(present);
    if (!message.isEmpty())
        ShowMessage(TranslateText(message));
    LoadCostTree();
}

void TFI_CostTree_Form::InsertFromMenu(TCostNode iKind)
{
    if (!MayInsert(true) || !T_FI00050->Active() || T_FI00050->IsEmpty())
        return;
    // Checked before the selection opens, so that nobody picks records for a node that cannot take
    // them. The right is passed as true because MayInsert(true) has already answered for it.
    // InsertUnderFocused repeats the check, as its other callers come without one.
    const QString problem = Planning::CostInsertProblem(true, FocusedValue("REFTYP"));
    if (!problem.isEmpty()) {
        ShowMessage(TranslateText(problem));
        return;
    }
    const bool account = iKind == TCostNode::Account;
    QPointer<QDialog> none;
    RunDialog(Global_Select_Form, this, [&](TGlobal_Select_Form& select) {
        // The data source is owned by the dialog and goes with it; the master data table behind it
        // stays open for the grid.
        select.LoadGrid({}, &none, new TDataSource(account ? T_FI00003 : T_FI00004, &select),
                        account ? QStringLiteral("KONTEN") : QStringLiteral("KONVER"), QString(),
                        QStringLiteral("ZUONUM"), QString(),
                        account ? QStringLiteral("KONTXT") : QStringLiteral("VERTXT"), QString(), false, false,
                        true);
    });
    QList<int> numbers;
    // The choice comes back through the globals LastDialogResult and SelectedValues. It is copied
    // into a list first, because the insert may itself show messages.
    if (LastDialogResult == DialogResult::OK)
        for (const QString& value : SelectedValues)
            numbers << value.toInt();
    if (!numbers.isEmpty())
        InsertUnderFocused(iKind, numbers);
    // Resets the shared result, so that code reading it later does not take this OK for its own.
    LastDialogResult = DialogResult::Cancelled;
}

void TFI_CostTree_Form::InsertFromMasterData()
{
    TGridTableView* view = ActiveMasterView();
    const bool account = view == Grid1KONTENView;
    QList<int> numbers;
    // The view allows multiple selection, so three marked accounts give three numbers, inserted
    // together under the one focused node. The key field must match the active tab: KONTEN for
    // accounts, KONVER for sums.
    for (const QVariant& v : GridKeyValues(view, account ? QStringLiteral("KONTEN") : QStringLiteral("KONVER")))
        numbers << v.toInt();
    if (numbers.isEmpty() || !T_FI00050->Active() || T_FI00050->IsEmpty())
        return;
    InsertUnderFocused(account ? TCostNode::Account : TCostNode::Sum, numbers);
}

void TFI_CostTree_Form::DropOnNode(TCostNode iKind, const QList<int>& iNumbers, int iDataSetRow)
{
    // Dragging focuses the node under the mouse.
    const QModelIndex node = TreeList->TreeModel()->IndexOfDataSetRow(iDataSetRow);
    // The drop names a row of the dataset, which is first turned into a tree node. If there is
    // none, the focus stays and the insert goes under the node focused before.
    if (node.isValid())
        TreeList->setCurrentIndex(node);
    InsertUnderFocused(iKind, iNumbers);
}

bool TFI_CostTree_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (TreeList && watched == TreeList->viewport()) {
        // The key field carried by the dragged records tells their kind: KONTEN means accounts,
        // KONVER sums. Records with neither are refused.
        const auto kindOf = [](const TGridDragRecords& records, TCostNode& oKind) {
            if (records.Fields.contains(QStringLiteral("KONTEN")))
                oKind = TCostNode::Account;
            else if (records.Fields.contains(QStringLiteral("KONVER")))
                oKind = TCostNode::Sum;
            else
                return false;
            return true;
        };
        // The first callback decides whether a drop is accepted, the second carries it out. The
        // second ignores the result of kindOf, since records without a known key were already
        // turned down by the first.
        if (GridRecordsDropEvent(
                TreeList, event,
                [&](const TGridDragRecords& records) {
                    TCostNode kind;
                    return kindOf(records, kind) && T_FI00050->Active();
                },
                [&](const TGridDragRecords& records, int row) {
                    TCostNode kind = TCostNode::Account;
                    kindOf(records, kind);
                    QList<int> numbers;
                    for (const QVariant& v : records.Values(kind == TCostNode::Account ? QStringLiteral("KONTEN")
                                                                                       : QStringLiteral("KONVER")))
                        numbers << v.toInt();
                    DropOnNode(kind, numbers, row);
                }))
            return true;
    }
    return TForm::eventFilter(watched, event);
}

void TFI_CostTree_Form::EditNode()
{
    if (!T_FI00050->Active() || T_FI00050->IsEmpty())
        return;
    if (!MayInsert(true))
        return;
    // Just accounts have a cost row to edit; for a node of another kind, REFNUM would not be an
    // account number.
    if (FocusedValue("REFTYP").toString() != QLatin1String("KON")) {
        ShowMessage(TranslateText(QStringLiteral("Kein Konto ausgewählt.")));
        return;
    }
    {
        // The inner block ends the editor's life before the tree is reloaded.
        TFI_CostEdit_Form editor(this);
        if (editor.LoadKONTEN(iZUSTAN, iGSJAHR, FocusedValue("REFNUM").toInt()))
            editor.exec();
    }
    // Reloads even when the editor was cancelled: LoadKONTEN may already have made and committed a
    // row for the account.
    LoadCostTree();
}

void TFI_CostTree_Form::DeleteNode()
{
    if (!MayInsert(true))
        return;
    const QVariant node = FocusedValue("IDENTI");
    if (node.isNull())
        return;
    if (!AskYesNo(TranslateText(QString::fromUtf8("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // The parent takes the focus: the node is gone after the reload.
    const QVariant parent = FocusedValue("PARENT");
    Planning::DeleteCostNode(MainConnector.Transaction, CurrentMANDAT, iGSJAHR, node.toInt());
    LocateTreeRow(TreeList, T_FI00050, QStringLiteral("IDENTI"), parent);
    // For a deleted root the parent "-1" has no row, so the search finds nothing and the current
    // record is still the deleted node. Closing the table makes LoadCostTree open it afresh
    // instead of refreshing around a record that is gone.
    if (T_FI00050->FieldByName(QStringLiteral("IDENTI"))->AsString() == node.toString())
        T_FI00050->Close();
    LoadCostTree();
}

void TFI_CostTree_Form::SetFixing(bool iFix)
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_FI00030"), true))
        return;
    if (!T_FI00050->Active() || iZUSTAN == -1 || iGSJAHR.isEmpty())
        return;
    // Kept by key, because the reload may move the focus; the node is looked up again at the end.
    const QVariant focused = FocusedValue("IDENTI");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    T_FI00050->DisableControls();
    // Undoes both steps above however the method is left, also by an exception. It runs after the
    // final LocateTreeRow, so the tree shows the reloaded data with the focus already back.
    // LoadCostTree may disable the controls once more in between; such calls nest, and each needs
    // its own enable.
    const auto restore = qScopeGuard([this] {
        T_FI00050->EnableControls();
        QApplication::restoreOverrideCursor();
    });
    Planning::SetCostTreeFixing(MainConnector.Transaction, CurrentMANDAT, iZUSTAN, iGSJAHR, iFix);
    LoadCostTree();
    LocateTreeRow(TreeList, T_FI00050, QStringLiteral("IDENTI"), focused);
}

void TFI_CostTree_Form::Calc()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_FI00030"), true))
        return;
    // Takes the filter as it stands now, which may differ from the tree on display. A missing
    // state or year is passed on as it is, since LoadCalc leaves the matching field at its preset
    // then.
    TakeFilterChoice();
    {
        TFI_AssistantCalc_Form assistant(this);
        assistant.LoadCalc(iZUSTAN, iGSJAHR, QStringLiteral("Cost"));
        assistant.exec();
    }
    // The assistant may have run several times before it was closed, so the reload does not depend
    // on how it ended.
    LoadCostTree();
}

void TFI_CostTree_Form::EditMasterRecord(bool iNew)
{
    const bool account = ActiveMasterView() == Grid1KONTENView;
    IBTable* table = account ? T_FI00003 : T_FI00004;
    // A change needs a current record, whereas a new one can be entered into an empty table.
    if (!iNew && (!table->Active() || table->IsEmpty()))
        return;
    if (Global_DBFunctions_Form->IBCheckReadOnly(table->TableName, true))
        return;
    // -1 asks the dialogs for a new record. Otherwise the number comes from the table's current
    // record, not from the marked rows: with several marked, one is edited.
    const int number =
        iNew ? -1 : table->FieldByName(account ? QStringLiteral("KONTEN") : QStringLiteral("KONVER"))->AsInteger();
    if (account) {
        TFI_AccountEdit_Form dialog(this);
        if (dialog.LoadKONTEN(number))
            dialog.exec();
    } else {
        TFI_SumEdit_Form dialog(this);
        if (dialog.LoadKONVER(number))
            dialog.exec();
    }
    Global_DBFunctions_Form->IBRefreshGrid(ActiveMasterView());
    // A new account or sum is not in the tree yet, so only a change, which may affect texts shown
    // there, calls for a reload.
    if (!iNew)
        LoadCostTree();
}

void TFI_CostTree_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    // Tree commands are tried first, then the window's own, and the rest goes to RunListAnchor. An
    // anchor that RunTreeAnchor handles does not reach the cases below, so a new case must use a
    // name it does not take.
    if (RunTreeAnchor(this, TreeList, T_FI00050, PopupExpandCollapse, iAnchor, windowTitle()))
        return;
    if (iAnchor == QLatin1String("New")) {
        PopupInsert->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Edit")) {
        EditNode();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteNode();
    } else if (iAnchor == QLatin1String("Calc")) {
        Calc();
    } else if (iAnchor == QLatin1String("Extras")) {
        PopupExtras->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("MasterData")) {
        // isHidden looks at the panel's own state; isVisible would also be false while the window
        // around it is not shown, and the toggle would then go wrong.
        PanelMasterData->setVisible(PanelMasterData->isHidden());
    } else {
        RunListAnchor(iAnchor);
    }
}

void TFI_CostTree_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TFI_CostTree_Form::FormClose()
{
    // Ends a repeated close early, so that clearing the data and storing the layout are not done
    // again.
    if (ListWindowClosed())
        return;
    // Closed before the tree data is cleared, so the dataset does not stay open on rows that are
    // being removed. Without a transaction there is nothing to clear with, but the layout is still
    // stored.
    T_FI00050->Close();
    if (MainConnector.Transaction)
        Planning::ClearCostTree(MainConnector.Transaction, CurrentMANDAT);
    StoreTreeListLayout(TreeList, objectName());
    // The form itself closes only when CloseListWindow agrees.
    if (CloseListWindow())
        TForm::FormClose();
}
