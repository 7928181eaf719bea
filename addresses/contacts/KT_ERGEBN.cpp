/*
 * Edits the result template of one reference, such as a campaign: a tree of topics with their
 * results, stored in T_KT00010. Below the tree a grid offers the master data, and new nodes come
 * from selection dialogs, from that grid or by dragging; these ways meet in InsertNode, and
 * RefreshTemplate then rereads the tree. LoadREFNUM must run before the dialog is shown, since it
 * sets the reference, the filter and the read-only state. The inserts leave their outcome in
 * iItemExists and iActiveERGNUM, from which the message and the focused node follow. Closing
 * stores the window's layout.
 */
#include "addresses/contacts/KT_ERGEBN.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ViewDrag.h"

#include "addresses/contacts/KT_Contact.h"
#include "addresses/masterdata/ST_CodeTable.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/forms/Messages.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// ReadSettings and StoreSettings share this section; with another text the values stored so far
// would no longer be found.
const QString FormSection = QStringLiteral("Forms\\KT_ERGEBN_Form");
// The format of the rows dragged from the master-data grid: the name of the
// view they come from.
const QString DragFormat = QStringLiteral("application/x-kelmar-cm-codes");

QAction* AddMenuItem(QMenu* iMenu, const char* iName, const char* iCaption)
{
    // The menu owns the action, so callers just connect it. Captions arrive as UTF-8 because of
    // umlauts, as in "Ändern".
    QAction* action = iMenu->addAction(QString::fromUtf8(iCaption));
    action->setObjectName(QLatin1String(iName));
    return action;
}

// The three assessments with their pictures.
QList<TGridImageItem> AssessmentItems()
{
    // Value and picture index run in step: the value 1 shows TextPositive with picture 1 of the
    // layout form's ImageListType.
    return {{0, TextNeutral, 0}, {1, TextPositive, 1}, {2, TextNegative, 2}};
}

// Builds one level of the master-data grid: a hidden key column, the text and, if iType is given,
// the assessment. Column names join view and field, so "Grid1ERGEBNView" and "ERGTXT" give
// "Grid1ERGEBNViewERGTXT". Cells are not edited in place; changes go through the dialog of
// EditMasterData.
TGridTableView* CodeView(IBTable* iTable, const QString& iName, const char* iKey, const char* iText,
                         const char* iType)
{
    auto* view = new TGridTableView;
    view->setObjectName(iName);
    view->KeyFieldNames = QLatin1String(iKey);
    view->SetEditing(false);
    view->SetMultiSelect(true);
    // The constructor passes null when DB_Interbase_Form does not exist, so with a table at hand
    // the form can be used. Without one the view has its columns but no data.
    if (iTable)
        view->SetDataSource(DB_Interbase_Form->DataSourceOf(iTable->TableName));
    view->BeginUpdate();
    view->CreateColumn(iName + QLatin1String(iKey), QLatin1String(iKey))->Visible = false;
    view->CreateColumn(iName + QLatin1String(iText), QLatin1String(iText))->Width = 250;
    if (iType) {
        TGridColumn* type = view->CreateColumn(iName + QLatin1String(iType), QLatin1String(iType));
        type->Caption = QStringLiteral("Einschätzung");
        type->Kind = TGridColumnKind::ImageComboBox;
        type->Items = AssessmentItems();
        type->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListType : nullptr;
    }
    view->EndUpdate();
    return view;
}

// The values the user chose in the selection dialog "Auswahl" over the
// source (its number field hidden); empty unless confirmed.
QStringList ChooseValues(QWidget* iParent, const TSelectAddFormClass& iAddForm, TDataSource* iSource,
                         const QString& iNumberField, const QString& iTextField, bool iMultiSelect)
{
    // The pointer is handed to LoadGrid for the dialog that adds entries. As a QPointer it turns
    // null when that dialog is destroyed, instead of dangling.
    QPointer<QDialog> form;
    RunDialog(Global_Select_Form, iParent, [&](TGlobal_Select_Form& select) {
        select.LoadGrid(iAddForm, &form, iSource, iNumberField, QString(), iTextField, QString(), QString(),
                        QString(), false, false, iMultiSelect);
    });
    // Result and values are shared variables filled by the dialog, so they are read here, before
    // another dialog can run.
    return LastDialogResult == DialogResult::OK ? SelectedValues : QStringList();
}

} // namespace

TKT_ERGEBN_Form::TKT_ERGEBN_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("KT_ERGEBN_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Ergebnis Vorgaben")));
    resize(773, 504);

    T_KT00010 = new IBTable(this);
    T_KT00010->setObjectName(QStringLiteral("T_KT00010"));
    T_KT00010->TableName = QStringLiteral("T_KT00010");
    T_KT00010->IndexName = QStringLiteral("I_KT00010A");
    T_KT00010->AddCalculatedField(QStringLiteral("CALC_ERGTXT"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Thema/Ergebnisse");
    T_KT00010->AddCalculatedField(QStringLiteral("LOOK_ERGTYP"), TFieldType::ftInteger)->DisplayLabel =
        QStringLiteral("Einschätzung");
    T_KT00010->OnCalcFields = [](TDataSet* ds) {
        // A parent of -1 marks a topic: it shows ERTTXT and leaves the assessment empty. A result,
        // say with ERGPAR 12, shows its ERGTXT and its ERGTYP.
        const bool topic = ds->FieldByName(QStringLiteral("ERGPAR"))->AsInteger() == -1;
        ds->FieldByName(QStringLiteral("CALC_ERGTXT"))
            ->SetValue(ds->FieldByName(topic ? QStringLiteral("ERTTXT") : QStringLiteral("ERGTXT"))->Value());
        // The assessment the database keeps beside the result.
        ds->FieldByName(QStringLiteral("LOOK_ERGTYP"))
            ->SetValue(topic ? QVariant() : ds->FieldByName(QStringLiteral("ERGTYP"))->Value());
    };
    DataSourceTemplate = new TDataSource(T_KT00010, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    outer->addWidget(Splitter, 1);

    // Widgets enter the splitter in the order of their creation, the tree first and the master
    // data second. ReadSettings passes its two sizes in that order.
    TreeList = new TTreeList(Splitter);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    TreeList->SetDataSource(DataSourceTemplate);
    // ERGNUM is the key of a node and ERGPAR the key of its parent; rows with the parent -1 become
    // roots.
    TreeList->SetTreeFields(QStringLiteral("ERGNUM"), QStringLiteral("ERGPAR"), -1);
    TreeList->SetEditing(false);
    TreeList->SetShowGrid(true);
    TreeList->BeginUpdate();
    TreeList->CreateColumn(QStringLiteral("TreeListCALC_ERGTXT"), QStringLiteral("CALC_ERGTXT"))->Width = 350;
    // The key column is there for the tree's data but hidden from the user.
    TreeList->CreateColumn(QStringLiteral("TreeListERGNUM"), QStringLiteral("ERGNUM"))->Visible = false;
    TGridColumn* type = TreeList->CreateColumn(QStringLiteral("TreeListLOOK_ERGTYP"), QStringLiteral("LOOK_ERGTYP"));
    type->Kind = TGridColumnKind::ImageComboBox;
    type->Items = AssessmentItems();
    type->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListType : nullptr;
    TreeList->EndUpdate();
    TreeList->setAcceptDrops(true);
    TreeList->viewport()->setAcceptDrops(true);
    // Drag and drop events arrive at the viewport and not at the tree itself, so eventFilter has
    // to watch the viewport.
    TreeList->viewport()->installEventFilter(this);
    TreeList->setContextMenuPolicy(Qt::CustomContextMenu);

    PanelMasterData = new QWidget(Splitter);
    PanelMasterData->setObjectName(QStringLiteral("PanelMasterData"));
    auto* masterLayout = new QVBoxLayout(PanelMasterData);
    masterLayout->setContentsMargins(0, 0, 0, 0);
    Grid1 = new TGrid(PanelMasterData);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    // Without DB_Interbase_Form both views stay empty. ActiveCodeTable gives null in that case,
    // which ends the commands working on master data.
    Grid1ERGTHEView = CodeView(DB_Interbase_Form ? DB_Interbase_Form->T_ST00202 : nullptr,
                               QStringLiteral("Grid1ERGTHEView"), "ERGTHE", "ERTTXT", nullptr);
    Grid1ERGEBNView = CodeView(DB_Interbase_Form ? DB_Interbase_Form->T_ST00200 : nullptr,
                               QStringLiteral("Grid1ERGEBNView"), "ERGEBN", "ERGTXT", "ERGTYP");
    // The order of the levels is fixed: 0 holds the topics, 1 the results. TopicsActive,
    // DropOnTree and the stored active tab rely on these numbers.
    Grid1->AddLevel(Grid1ERGTHEView, QStringLiteral("Ergebnis Thema"));
    Grid1->AddLevel(Grid1ERGEBNView, QStringLiteral("Ergebnisse"));
    masterLayout->addWidget(Grid1, 1);
    auto* masterButtons = new QHBoxLayout;
    masterButtons->addStretch(1);
    auto* editButton = new QPushButton(QStringLiteral("Bearbeiten"), PanelMasterData);
    editButton->setObjectName(QStringLiteral("BitBtnMasterData"));
    // A push button in a dialog is an auto-default button unless told otherwise and would react to
    // Return, a key that keyPressEvent takes without doing anything.
    editButton->setAutoDefault(false);
    masterButtons->addWidget(editButton);
    masterLayout->addLayout(masterButtons);
    for (TGridTableView* view : {Grid1ERGTHEView, Grid1ERGEBNView}) {
        // The viewport receives the mouse events from which eventFilter recognises the start of a
        // drag.
        view->viewport()->installEventFilter(this);
        // The handler need not know its view: the level that was clicked is the active one, and
        // EditMasterData works on the active level.
        connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
            if (!index.data(GridRole::GroupRow).toBool())
                EditMasterData(false);
        }));
    }

    // Menus.
    PopupNew = new QMenu(this);
    PopupNew->setObjectName(QStringLiteral("PopupNew"));
    connect(AddMenuItem(PopupNew, "MenuNewTopic", "Thema"), &QAction::triggered, this, Guarded([this] { InsertTopics(); }));
    connect(AddMenuItem(PopupNew, "MenuNewResult", "Ergebnis"), &QAction::triggered, this,
            Guarded([this] { InsertResults(); }));
    PopupTree = new QMenu(this);
    PopupTree->setObjectName(QStringLiteral("PopupTree"));
    // Editing a node is requested, but a node has nothing of its own to edit.
    AddMenuItem(PopupTree, "MenuTreeEdit", "Ändern");
    connect(AddMenuItem(PopupTree, "MenuTreeDelete", "Löschen"), &QAction::triggered, this,
            Guarded([this] { DeleteNode(); }));
    connect(TreeList, &QWidget::customContextMenuRequested, this, [this] { PopupTree->popup(QCursor::pos()); });
    PopupMasterData = new QMenu(this);
    PopupMasterData->setObjectName(QStringLiteral("PopupMasterData"));
    connect(AddMenuItem(PopupMasterData, "MenuMasterNew", "Neu"), &QAction::triggered, this,
            Guarded([this] { EditMasterData(true); }));
    connect(AddMenuItem(PopupMasterData, "MenuMasterEdit", "Ändern"), &QAction::triggered, this,
            Guarded([this] { EditMasterData(false); }));
    PopupMasterData->addSeparator();
    connect(AddMenuItem(PopupMasterData, "MenuMasterInsert", "In Vorgaben einfügen"), &QAction::triggered, this,
            Guarded([this] { InsertFromMasterData(); }));
    PopupMasterData->addSeparator();
    // The view is looked up when the action runs, so the dialog gets the level shown at that
    // moment.
    connect(AddMenuItem(PopupMasterData, "MenuMasterFields", "Ansicht anpassen"), &QAction::triggered, this,
            Guarded([this] {
                ShowFieldsDialog(ActiveCodeView(), this);
            }));
    connect(AddMenuItem(PopupMasterData, "MenuMasterRecord", "Datensatz zeigen"), &QAction::triggered, this,
            Guarded([this] { AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord")); }));
    connect(editButton, &QPushButton::clicked, this, [this] { PopupMasterData->popup(QCursor::pos()); });
    PopupReport = new QMenu(this);
    PopupReport->setObjectName(QStringLiteral("PopupReport"));
    // The two actions below capture this function by copy, because the local variable is gone by
    // the time a menu entry is chosen.
    auto report = [this](bool iLoad) {
        ShowReportDialog(this, iLoad, objectName(), {TreeList});
    };
    connect(AddMenuItem(PopupReport, "MenuReportOpen", "Öffnen"), &QAction::triggered, this,
            Guarded([report] { report(true); }));
    connect(AddMenuItem(PopupReport, "MenuReportSave", "Speichern"), &QAction::triggered, this,
            Guarded([report] { report(false); }));
    PopupExpandCollapse = new QMenu(this);
    PopupExpandCollapse->setObjectName(QStringLiteral("PopupExpandCollapse"));
    connect(AddMenuItem(PopupExpandCollapse, "MenuExpand", "Alles aufklappen"), &QAction::triggered, this,
            [this] { TreeList->FullExpand(); });
    connect(AddMenuItem(PopupExpandCollapse, "MenuCollapse", "Alles zuklappen"), &QAction::triggered, this,
            [this] { TreeList->FullCollapse(); });

    // The side panel.
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    // The third text of an entry is its anchor. AdvFunctionPanelAnchorClick compares it and
    // keyPressEvent sends some of the same texts, so a renamed anchor has to be changed in each of
    // these places. Printing and exporting are tied to the right UserRIGEXP.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 5, "MasterData", "Stammdaten ein-/ausblenden"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"},
                                {"Bearbeiten", 8, "New", "Einfügen"},
                                {"Bearbeiten", 9, "VariantLoad", "Aus Vorlage laden"},
                                {"Bearbeiten", 10, "Delete", "Löschen"},
                                {"Fenster", 11, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));

    // The stored layouts are applied to views, columns and panels, so these must exist by now.
    // Translation comes last, when the captions set in German above are in place.
    ReadSettings();
    TranslateForm(this);
}

TKT_ERGEBN_Form::~TKT_ERGEBN_Form() = default;

void TKT_ERGEBN_Form::ReadSettings()
{
    // The size is read first, since the splitter sizes below are worked out from height().
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, FormSection, true));
    const auto reg = OpenRegistry();
    PanelMasterData->setVisible(ReadRegBool(*reg, FormSection, QStringLiteral("PanelMasterDataVisible"), true));
    const int masterHeight = ReadRegInteger(*reg, FormSection, QStringLiteral("PanelMasterDataHeight"), 180);
    // The tree gets what the master data leave, but at least 100: a height of 504 with 180 for the
    // panel gives 324 and 180. With 450 stored the remainder of 54 is raised to 100, and the
    // splitter shares out its space in the proportion of the two numbers.
    Splitter->setSizes({qMax(100, height() - masterHeight), masterHeight});
    // Just a stored 1 selects the results; another number falls back to the topics, so a level
    // that does not exist is not asked for.
    Grid1->SetActiveLevel(ReadRegInteger(*reg, FormSection, QStringLiteral("PanelMasterDataActiveTab"), 0) == 1 ? 1 : 0);
    RestoreTreeListLayout(TreeList, objectName());
    RestoreGridViewLayout(Grid1ERGTHEView, objectName());
    RestoreGridViewLayout(Grid1ERGEBNView, objectName());
}

void TKT_ERGEBN_Form::StoreSettings()
{
    TGlobal_Layout_Form::WriteFormSize(this, FormSection, AdvFunctionPanel->Opened());
    const auto reg = OpenRegistry();
    // isHidden asks for the panel's own state. done has already hidden the window when this runs,
    // and isVisible would be false then even for a panel the user had left open.
    WriteRegBool(*reg, FormSection, QStringLiteral("PanelMasterDataVisible"), !PanelMasterData->isHidden());
    WriteRegInteger(*reg, FormSection, QStringLiteral("PanelMasterDataHeight"), PanelMasterData->height());
    WriteRegInteger(*reg, FormSection, QStringLiteral("PanelMasterDataActiveTab"), Grid1->ActiveLevel());
    StoreTreeListLayout(TreeList, objectName());
    StoreGridViewLayout(Grid1ERGTHEView, objectName());
    StoreGridViewLayout(Grid1ERGEBNView, objectName());
}

void TKT_ERGEBN_Form::LoadREFNUM(const QString& iREFTYP, int iREFNUM, const QString& iREFTXT)
{
    // An empty text leaves the plain title from the constructor.
    if (!iREFTXT.isEmpty())
        setWindowTitle(TranslateFormatValue(QStringLiteral("Ergebnis Vorgaben: %s"), iREFTXT));
    // The inserts and LoadFromTemplate use these two later, so they must match the filter set
    // below.
    iActiveREFTYP = iREFTYP;
    iActiveREFNUM = iREFNUM;
    // The table is closed before its connection and filter are replaced, so that opening it again
    // reads the rows of the new reference.
    T_KT00010->Close();
    T_KT00010->Database = MainConnector.Database;
    T_KT00010->Transaction = MainConnector.Transaction;
    // The filter confines the tree to the tenant and to this one reference; the table itself holds
    // the templates of others as well.
    T_KT00010->Filter = ResultTemplateFilter(MANDATFilter, iREFTYP, iREFNUM);
    T_KT00010->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_KT00010);
    // The state is taken after opening, so that it is the one in force for the open table. It
    // blocks dragging at both ends: StartDrag starts nothing, and the tree takes no drops.
    m_readOnly = T_KT00010->ReadOnly;
    TreeList->viewport()->setAcceptDrops(!m_readOnly);
    // A Tag of 1 stands for an unfolded tree; otherwise the window starts with just the topics in
    // sight.
    if (TreeList->Tag == 1)
        TreeList->FullExpand();
    else
        TreeList->FullCollapse();
}

bool TKT_ERGEBN_Form::MayWrite() const { return Global_DBFunctions_Form->IBCheckWrite(T_KT00010, true); }

bool TKT_ERGEBN_Form::TopicsActive() const { return Grid1->ActiveLevel() == 0; }

IBTable* TKT_ERGEBN_Form::ActiveCodeTable() const
{
    // Callers must be ready for null here.
    if (!DB_Interbase_Form)
        return nullptr;
    return TopicsActive() ? DB_Interbase_Form->T_ST00202 : DB_Interbase_Form->T_ST00200;
}

TGridTableView* TKT_ERGEBN_Form::ActiveCodeView() const { return TopicsActive() ? Grid1ERGTHEView : Grid1ERGEBNView; }

// Finds where a new result belongs. The two outputs are set just when it returns true; a closed or
// empty table or a tree without a focused node gives false.
bool TKT_ERGEBN_Form::FocusedTopic(int& oERGTHE, int& oERGPAR) const
{
    if (!T_KT00010->Active() || T_KT00010->IsEmpty() || TreeList->FocusedDataSetRow() < 0)
        return false;
    // A result is stored with the ERGTHE of its topic, so this field is right for both kinds of
    // node. With the topic node 12 focused, oERGPAR becomes 12; with its result node 15 focused,
    // whose ERGPAR is 12, it becomes 12 too. A result is therefore never placed under another
    // result.
    oERGTHE = T_KT00010->FieldByName(QStringLiteral("ERGTHE"))->AsInteger();
    const int parent = T_KT00010->FieldByName(QStringLiteral("ERGPAR"))->AsInteger();
    // The results go under the topic of the focused node.
    oERGPAR = parent == -1 ? T_KT00010->FieldByName(QStringLiteral("ERGNUM"))->AsInteger() : parent;
    return true;
}

void TKT_ERGEBN_Form::InsertNode(int iERGTHE, int iERGEBN, int iERGPAR)
{
    // A topic is passed with -1 for result and parent. The answer -1 means that the node was there
    // already: it is noted and the caller's loop goes on, so one duplicate does not hold up the
    // others. Otherwise the new number replaces the previous one, and the last node inserted is
    // the one shown afterwards.
    const int ergnum =
        InsertResultTemplateNode(MainConnector.Transaction, CurrentMANDAT, iActiveREFTYP, iActiveREFNUM, iERGTHE,
                                 iERGEBN, iERGPAR);
    if (ergnum == -1)
        iItemExists = true;
    else
        iActiveERGNUM = ergnum;
}

void TKT_ERGEBN_Form::RefreshTemplate()
{
    T_KT00010->Refresh();
    // The number survives from one insert to the next: if a whole choice was already present, the
    // tree goes back to the node inserted before. With -1, or a node that no longer exists, it
    // stays where the refresh leaves it.
    if (iActiveERGNUM != -1 && T_KT00010->Locate(QStringLiteral("ERGNUM"), iActiveERGNUM))
        TreeList->scrollTo(TreeList->currentIndex());
}

void TKT_ERGEBN_Form::InsertTopics() { InsertChosen(true); }

void TKT_ERGEBN_Form::InsertResults() { InsertChosen(false); }

void TKT_ERGEBN_Form::InsertChosen(bool iTopics)
{
    int topic = -1, parent = -1;
    // The checks run from left to right: first the right to write, last the focused topic, which
    // is asked for just when results are inserted. Topic and parent are thus fixed before the
    // dialog opens.
    if (!MayWrite() || !DB_Interbase_Form || (!iTopics && !FocusedTopic(topic, parent)))
        return;
    const QString table = iTopics ? QStringLiteral("T_ST00202") : QStringLiteral("T_ST00200");
    const QStringList chosen =
        ChooseValues(this, CodeTableDialogClass(table), DB_Interbase_Form->DataSourceOf(table),
                     iTopics ? QStringLiteral("ERGTHE") : QStringLiteral("ERGEBN"),
                     iTopics ? QStringLiteral("ERTTXT") : QStringLiteral("ERGTXT"), true);
    // An empty list means that the dialog was cancelled or nothing was chosen.
    if (chosen.isEmpty())
        return;
    // The flag is reset before the loop, or a duplicate from an earlier insert would be reported
    // again.
    iItemExists = false;
    // Choosing topic 7 calls InsertNode(7, -1, -1) and makes a root. Choosing result 3 while a
    // node of topic 5 with the node number 12 is focused calls InsertNode(5, 3, 12).
    for (const QString& code : chosen) {
        if (iTopics)
            InsertNode(code.toInt(), -1, -1);
        else
            InsertNode(topic, code.toInt(), parent);
    }
    if (iItemExists)
        ShowMessage(TranslateText(iTopics ? QStringLiteral("Ein oder mehrere Themen bereits vorhanden.")
                                          : QStringLiteral("Ein oder mehrere Ergebnisse bereits vorhanden.")));
    RefreshTemplate();
}

void TKT_ERGEBN_Form::InsertFromMasterData()
{
    IBTable* table = ActiveCodeTable();
    if (!table || !table->Active() || table->IsEmpty())
        return;
    if (!MayWrite())
        return;
    // The kind is taken once from the active level and decides both the key field and the way of
    // inserting.
    const bool topics = TopicsActive();
    int topic = -1, parent = -1;
    // Results need a topic to stand under; without a focused node nothing is inserted.
    if (!topics && !FocusedTopic(topic, parent))
        return;
    TGridTableView* view = ActiveCodeView();
    // The selected rows count; with none selected the focused row stands in for them. If there is
    // none either, the loop does nothing.
    QList<int> rows = view->SelectedDataSetRows();
    if (rows.isEmpty() && view->FocusedDataSetRow() >= 0)
        rows << view->FocusedDataSetRow();
    const TField* key = table->FieldByName(topics ? QStringLiteral("ERGTHE") : QStringLiteral("ERGEBN"));
    iItemExists = false;
    for (int row : rows) {
        // The code is read by row and field index and not through the table's current record, so
        // several rows can be read without moving it.
        const int code = table->RowValue(row, key->Index()).toInt();
        if (topics)
            InsertNode(code, -1, -1);
        else
            InsertNode(topic, code, parent);
    }
    // The tree is reread before the message, so the user already sees the new nodes while it is
    // open.
    RefreshTemplate();
    if (iItemExists)
        ShowMessage(TranslateText(QStringLiteral("Ein oder mehrere Themen/Ergebnisse bereits vorhanden.")));
}

void TKT_ERGEBN_Form::LoadFromTemplate()
{
    // Templates are copied between campaigns; for another kind of reference the command ends here.
    if (iActiveREFTYP != ContactKind::Campaign || !MayWrite())
        return;
    auto* campaigns = new IBQuery(this);
    campaigns->Database = MainConnector.Database;
    campaigns->Transaction = MainConnector.Transaction;
    campaigns->SetSQL(OtherActiveCampaignsSelect());
    campaigns->ParamByName(QStringLiteral("M"))->SetAsInteger(CurrentMANDAT);
    campaigns->ParamByName(QStringLiteral("K"))->SetAsInteger(iActiveREFNUM);
    campaigns->Open();
    // The data source belongs to the query and is deleted with it. The dialog gets no class for
    // adding entries and allows a single choice, which is why the first value is enough below.
    const QStringList chosen = ChooseValues(this, {}, new TDataSource(campaigns, campaigns), QStringLiteral("KAMNUM"),
                                            QStringLiteral("KAMTXT"), false);
    // The selection dialog goes when the event loop turns; the list after it.
    campaigns->deleteLater();
    if (chosen.isEmpty())
        return;
    const int sourceCampaign = chosen.first().toInt();
    // The source campaign comes before the target. Exchanged, the two numbers would copy this
    // window's template into the chosen campaign.
    CopyResultTemplate(MainConnector.Transaction, CurrentMANDAT, ContactKind::Campaign, sourceCampaign, iActiveREFNUM);
    T_KT00010->Refresh();
    // The copied results would be out of sight under folded topics.
    TreeList->FullExpand();
}

void TKT_ERGEBN_Form::DeleteNode()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_KT00010"), true))
        return;
    // The table is reread just when something was deleted; a refused or cancelled deletion leaves
    // tree and focus as they are.
    if (Global_DBFunctions_Form->IBDeleteFromTree(TreeList, true))
        T_KT00010->Refresh();
}

void TKT_ERGEBN_Form::EditMasterData(bool iNew)
{
    IBTable* table = ActiveCodeTable();
    if (!table || !table->Active())
        return;
    // Editing needs a record, while a new one can be added to an empty table.
    if (!iNew && table->IsEmpty())
        return;
    if (!Global_DBFunctions_Form->IBCheckWrite(table, true))
        return;
    // Append leaves the current row, so its number is kept for the case that the user cancels.
    const int remembered = table->CurrentRow();
    if (iNew)
        table->Append();
    else
        table->Edit();
    // Both code tables of the window have their dialog.
    const std::unique_ptr<QDialog> dialog = CreateCodeTableDialog(table->TableName, this);
    // Presetting the result makes a dialog that closes without setting one, or that could not be
    // created, count as cancelled.
    LastDialogResult = DialogResult::Cancelled;
    if (dialog)
        dialog->exec();
    // A record still in edit mode was not posted by the dialog. Cancel drops the change, or the
    // appended row, so that the table is not left in that state.
    if (table->Editing())
        table->Cancel();
    if (LastDialogResult == DialogResult::OK) {
        Global_DBFunctions_Form->IBRefreshGrid(ActiveCodeView());
        // A changed text or assessment can show in the tree as well; a code just created is not
        // used there yet.
        if (!iNew)
            Global_DBFunctions_Form->IBRefreshTree(TreeList);
    } else if (remembered >= 0) {
        // The number is negative if no row was current before.
        table->SetCurrentRow(remembered);
    }
    // LastDialogResult is shared, so an OK from this dialog must not be left for a later reader to
    // find.
    LastDialogResult = DialogResult::Cancelled;
}

bool TKT_ERGEBN_Form::AcceptsDrop(const QObject* iSource, const QPoint& iPosition) const
{
    if (m_readOnly)
        return false;
    // Topics become roots, so they may be dropped anywhere on the tree, even below the last node.
    if (iSource == Grid1ERGTHEView)
        return true;
    // A result needs a node to name its topic, so over empty space it is refused. A null source
    // matches neither view and is refused too.
    return iSource == Grid1ERGEBNView && TreeList->indexAt(iPosition).isValid();
}

void TKT_ERGEBN_Form::StartDrag(TGridTableView* iView)
{
    if (m_readOnly || iView->FocusedDataSetRow() < 0)
        return;
    auto* data = new QMimeData;
    // Just the name of the view travels with the drag. The rows are taken from that view's
    // selection when the drop is carried out.
    data->setData(DragFormat, iView->objectName().toUtf8());
    // The view becomes the drag's source, which eventFilter compares with its own views. The drag
    // takes over the data object, and exec returns when the drag has ended.
    auto* drag = new QDrag(iView);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void TKT_ERGEBN_Form::DropOnTree(const QObject* iSource, const QPoint& iPosition)
{
    // The drop is checked again here, since eventFilter passes it on without testing the position.
    if (!AcceptsDrop(iSource, iPosition))
        return;
    // InsertFromMasterData reads from the active level, so the level the rows come from has to be
    // made active first.
    Grid1->SetActiveLevel(iSource == Grid1ERGTHEView ? 0 : 1);
    // The node dropped on becomes the focused one.
    const QModelIndex node = TreeList->indexAt(iPosition);
    // For results the focused node decides the topic. Topics dropped on empty space leave the
    // focus alone.
    if (node.isValid())
        TreeList->setCurrentIndex(node);
    InsertFromMasterData();
}

bool TKT_ERGEBN_Form::eventFilter(QObject* watched, QEvent* event)
{
    for (TGridTableView* view : {Grid1ERGTHEView, Grid1ERGEBNView}) {
        // The filter is installed on three viewports; an event of another one goes on to the next
        // check.
        if (watched != view->viewport())
            continue;
        // m_dragStart carries the state of the mouse from one event to the next, as pressing and
        // moving arrive separately.
        if (IsDragStart(event, m_dragStart)) {
            // An exception must not pass through Qt's event dispatch, so the drag runs guarded.
            RunGuarded([&] { StartDrag(view); });
            // The event is consumed, so the view does not also take the movement as selecting
            // rows.
            return true;
        }
        return TDialogForm::eventFilter(watched, event);
    }
    if (watched == TreeList->viewport()) {
        // The view the rows come from: the drag's source, or, where the
        // platform gives none, this window's view that the data names.
        const auto source = [this](QEvent* e) -> const QObject* {
            // Entering, moving and dropping have classes derived from QDropEvent, so this cast
            // serves all three.
            auto* drop = static_cast<QDropEvent*>(e);
            if (!drop->mimeData()->hasFormat(DragFormat))
                return nullptr;
            // The source is the view that StartDrag gave to the drag. Rows from a second window of
            // this kind have the same format but another source, and they match neither view here.
            if (drop->source())
                return drop->source();
            const QByteArray name = drop->mimeData()->data(DragFormat);
            for (TGridTableView* view : {Grid1ERGTHEView, Grid1ERGEBNView})
                if (name == view->objectName().toUtf8())
                    return view;
            return nullptr;
        };
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            // Entering, the tree takes every drag of this window's rows: a
            // drag refused on entering gets no further moves while it stays
            // in the tree, so a result entering over the empty space below
            // the items could never reach one. The position decides on
            // every move and on the drop.
            const QObject* from = source(event);
            const bool ours = !m_readOnly && (from == Grid1ERGTHEView || from == Grid1ERGEBNView);
            const bool accepted = event->type() == QEvent::DragEnter ? ours
                                                                      : AcceptsDrop(from, move->position().toPoint());
            if (accepted)
                move->acceptProposedAction();
            else
                move->ignore();
            // Returning true in both cases keeps the tree's own drag handling from changing the
            // answer.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QObject* from = source(event);
            const QPoint at = drop->position().toPoint();
            // Source and position are taken from the event and the event is accepted before the
            // insert starts, because the insert can open a message box.
            drop->acceptProposedAction();
            RunGuarded([&] { DropOnTree(from, at); });
            return true;
        }
        default:
            break;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TKT_ERGEBN_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        // The page settings are saved just when the print dialog was confirmed.
        if (Global_Print_Form && Global_Print_Form->PrintDialogTree(TreeList, windowTitle()))
            Global_Print_Form->SavePrintLayout(Global_Print_Form->cpTreeList->PrinterPage);
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, Grid1->LevelCaption(Grid1->ActiveLevel()));
    } else if (iAnchor == QLatin1String("EditFields")) {
        ShowTreeFieldsDialog(TreeList, this);
    } else if (iAnchor == QLatin1String("Report")) {
        PopupReport->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ExpandCollapse")) {
        PopupExpandCollapse->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("MasterData")) {
        // The panel's own hidden state is turned round: shown if it was hidden, hidden if it was
        // shown.
        PanelMasterData->setVisible(PanelMasterData->isHidden());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        ShowRecordDialog(ActiveCodeView(), this);
    } else if (iAnchor == QLatin1String("Find")) {
        if (!T_KT00010->Active())
            return;
        ShowFindDialog(T_KT00010, {QStringLiteral("ERGTXT")}, QStringLiteral("ERGTXT"), this);
    } else if (iAnchor == QLatin1String("New")) {
        PopupNew->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("VariantLoad")) {
        LoadFromTemplate();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteNode();
    } else if (iAnchor == QLatin1String("Exit")) {
        close();
    }
}

void TKT_ERGEBN_Form::keyPressEvent(QKeyEvent* event)
{
    // The keys are translated into the anchors of the side panel, so key and link take the same
    // path with the same checks.
    QString anchor;
    switch (event->key()) {
    case Qt::Key_Insert:
    case Qt::Key_F5:
        anchor = QStringLiteral("New");
        break;
    case Qt::Key_Delete:
    case Qt::Key_F7:
        anchor = QStringLiteral("Delete");
        break;
    case Qt::Key_F9:
        anchor = QStringLiteral("ShowRecord");
        break;
    case Qt::Key_F10:
        anchor = QStringLiteral("Find");
        break;
    case Qt::Key_F8:
        anchor = QStringLiteral("Exit");
        break;
    // Left to the base class, Return and Enter could press the dialog's default button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F6:
        // "Edit" is requested; a template node has nothing to edit.
        event->accept();
        return;
    default:
        // Other keys keep their usual effect, such as Escape closing the dialog.
        TDialogForm::keyPressEvent(event);
        return;
    }
    event->accept();
    RunGuarded([&] { AdvFunctionPanelAnchorClick(anchor); });
}

void TKT_ERGEBN_Form::done(int result)
{
    // Closing can come through here more than once; the flag has the layout stored and the page
    // layout set just the first time.
    if (!m_closed) {
        m_closed = true;
        hide();
        StoreSettings();
        // The lists print in landscape again.
        SetStandardPageLayout(1);
    }
    // The base class is called on each pass, since it sets the result and ends exec.
    TDialogForm::done(result);
}

void ShowResultTemplate(QWidget* iParent, const QString& iREFTYP, int iREFNUM, const QString& iREFTXT)
{
    // The form lives on the stack: exec returns when it is closed, and its table and menus go with
    // it. The reference is loaded first, so the dialog opens with its data and title in place.
    TKT_ERGEBN_Form form(iParent);
    form.LoadREFNUM(iREFTYP, iREFNUM, iREFTXT);
    form.exec();
}
