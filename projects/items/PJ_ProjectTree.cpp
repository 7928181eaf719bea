/*
 * Shows one project's operations and activities as a tree above a grid of master data, and lets
 * the user insert, edit, delete, move and book them. The constructor builds the widgets and
 * restores the stored layout; LoadPRJNUM then sets the project and LoadTree reads its rows,
 * choosing the columns by what the tree shows. Commands from the side panel, the menus and the
 * function keys meet in AdvFunctionPanelAnchorClick, while inserts by menu, dialog or drag all end
 * in InsertCodes. After a change the tree is read or refreshed again and the focus is put back by
 * PITNUM. The side panel state, the splitter and the layouts are stored once, in done().
 */
#include "projects/items/PJ_ProjectTree.h"

#include "projects/booking/PJ_EditZEISTD.h"

#include "addresses/masterdata/ST_CodeTable.h"
#include "addresses/masterdata/ST_CodeTables.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/services/ViewToolsService.h"
#include "platform/forms/ViewDrag.h"
#include "platform/registry/Registry.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "organizer/calendar/CL_DateList.h"
#include "organizer/time/TI_Time.h"
#include "projects/editors/PJ_ItemEditors.h"
#include "projects/editors/PJ_ItemRules.h"
#include "projects/items/PJ_ProjectItems.h"
#include "projects/project/PJ_ProjectValues.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The format name that marks a drag as rows of the master-data grids. MasterDragData writes it and
// MasterDragSource demands it, so drags of any other kind are turned away before their content is
// looked at.
const char* const ProjectTreeDragType = "application/x-kelmar-project-masterdata";

// The columns of the tree: field, caption, shown at first.
const struct {
    // Has to match the name of a stored or calculated field. BuildTree also reads its wording: a
    // name containing BarGraph or CircleGraph gets a graphic column instead of text.
    const char* Field;
    // Held as UTF-8 bytes because of the umlauts, so it has to be converted with fromUtf8. It
    // serves twice: as the column's caption and, after each opening, as the field's display label.
    const char* Caption;
    // Holds only until the user's own layout is restored in the constructor. A column that is
    // hidden is also not read, unless it is among the base columns.
    bool Shown;
} ProjectTreeColumns[] = {
    {"REFTXT", "Element", true},
    {"CALC_ISERLE", "Status", true},
    {"CALC_SYSUSR", "Mitarbeiter", true},
    {"ERLDAT", "Erledigt bis", true},
    {"CALC_VERTAG", "Verbleibende Tage", true},
    {"CALC_VERTAG_CircleGraph", "Verbleibende Tage (Ampel)", true},
    {"PLN_ZEISTD", "Plan Std.", true},
    {"IST_ZEISTD", "Ist Std.", true},
    {"PZT_ZEISTD_BarGraphNeg", "Abweichung Std. in % (Grafik)", true},
    {"ABW_ZEISTD", "Abweichung Std.", false},
    {"PLN_ZEIERL", "Plan Std. erledigt", false},
    {"IST_ZEIERL", "Ist Std. erledigt", false},
    {"ABW_ZEIERL", "Abweichung Std. erledigt", false},
    {"PZT_ZEIERL_BarGraphNeg", "Abweichung Std. erledigt in % (Grafik)", false},
    {"PLN_LFDKOS", "Plan Kosten", false},
    {"IST_LFDKOS", "Ist Kosten", false},
    {"ABW_LFDKOS", "Abweichung Kosten", false},
    {"PZT_LFDKOS_BarGraphNeg", "Abweichung Kosten in % (Grafik)", false},
    {"STRDAT", "Spätestes Startdatum", false},
    {"VORWAR", "Vorwarnung in Tagen", false},
    {"ERFWAH", "Erfolgswahrscheinlichkeit", false},
    {"VORERL", "Vorgänger muss erledigt sein", false},
    {"CALC_ANZTER", "Termine", false},
    {"CALC_ANZAUF", "Aufgaben", false},
    {"REFNUM", "Nummer", false},
    {"REFINF", "Info", false},
    {"CREUSR", "Angelegt von", false},
};

// The stored columns the tree reads besides those its columns show: the
// key, the hierarchy and what the calculated fields are made from.
const char* const ProjectTreeBaseColumns[] = {"MANDAT", "PITNUM", "PRJNUM", "REFPAR", "REFSOR", "ISERLE", "ERLDAT",
                                              "VORWAR", "SYSUSR", "ANZTER", "ANZAUF", "REFTXT",
                                              "PLN_ZEISTD", "IST_ZEISTD", "PLN_ZEIERL", "IST_ZEIERL",
                                              "PLN_LFDKOS", "IST_LFDKOS"};

// Gives "Forms\PJ_ProjectTree_Form" for this window. The name must be set before the first call,
// and the constructor and done() must get the same section, or the stored values would not be
// found again.
QString ProjectTreeSection(const QWidget* iForm) { return QStringLiteral("Forms\\") + iForm->objectName(); }

} // namespace

// The order of the steps matters: the columns and views exist before their layouts are restored,
// and the menus exist before they are translated. No rows of the project are read here; that waits
// for LoadPRJNUM.
TPJ_ProjectTree_Form::TPJ_ProjectTree_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("PJ_ProjectTree_Form"));
    setWindowTitle(QStringLiteral("Projekt-Elemente"));
    resize(1000, 640);

    T_PJ00003 = new IBTable(this);
    T_PJ00003->setObjectName(QStringLiteral("T_PJ00003"));
    T_PJ00003->TableName = QStringLiteral("T_PJ00003");
    T_PJ00003->IndexFieldNames = QStringLiteral("REFSOR");
    // The calculated fields are added before the first opening, so that tree columns bound to
    // names such as CALC_ISERLE find a field.
    AddProjectItemCalcFields(T_PJ00003);
    m_calc = std::make_shared<TProjectItemCalc>();
    m_today = QDate::currentDate();
    // Both handlers hold their own share of m_calc, so the calculator lives as long as either can
    // be called. It is reset before each opening, so nothing gathered from a former project is
    // carried into the next.
    T_PJ00003->BeforeOpen = [calc = m_calc](TDataSet*) { calc->Reset(); };
    // m_today is read through the window at each call, not copied here. LoadTree sets it anew, so
    // a window left open past midnight calculates with the new day after its next load.
    T_PJ00003->OnCalcFields = [calc = m_calc, this](TDataSet* ds) { calc->Calc(ds, m_today); };
    DataSourceItems = new TDataSource(T_PJ00003, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    outer->addWidget(Splitter, 1);
    BuildTree();
    BuildMasterData();
    BuildMenus();

    // Made after the splitter and added without a stretch factor: it stands at the right edge and
    // the splitter takes the remaining width.
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    // The third entry of each link is the anchor name that AdvFunctionPanelAnchorClick compares
    // with. Renaming one here without changing it there leaves a link that does nothing. Printing
    // and exporting also carry the right UserRIGEXP.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 5, "MasterData", "Stammdaten ein-/ausblenden"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"},
                                {"Bearbeiten", 8, "New", "Einfügen"},
                                {"Bearbeiten", 9, "Edit", "Ändern"},
                                {"Bearbeiten", 10, "Delete", "Löschen"},
                                {"Bearbeiten", 11, "Time", "Zeit-/Kostenerfassung"},
                                {"Verschieben", 12, "MoveUp", "Nach oben"},
                                {"Verschieben", 13, "MoveDown", "Nach unten"},
                                {"Fenster", 14, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));

    // Size, panel state, master-data panel and level, layouts.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, true));
    {
        const auto reg = OpenRegistry();
        const QString section = ProjectTreeSection(this);
        ShowMasterData(ReadRegBool(*reg, section, QStringLiteral("PanelMasterDataVisible"), true));
        const int panelHeight = ReadRegInteger(*reg, section, QStringLiteral("PanelMasterDataHeight"), 200);
        // The tree gets what the master data leaves, with a least height for each. At a height of
        // 640 and a stored 200 the sizes are 440 and 200; a stored 600 gives 100 and 600, which
        // the splitter then scales to the room it has.
        Splitter->setSizes({qMax(100, height() - panelHeight), qMax(60, panelHeight)});
        const int tab = ReadRegInteger(*reg, section, QStringLiteral("ActiveTab"), 0);
        // A stored value other than 1 opens the operations, so an odd entry in the registry cannot
        // select a level that does not exist.
        Grid1->SetActiveLevel(tab == 1 ? 1 : 0);
    }
    // This has to come before the first LoadTree, which decides by the columns' visibility what is
    // read from the table.
    RestoreTreeListLayout(TreeList, objectName());
    RestoreGridViewLayout(Grid1VORGANView, objectName());
    RestoreGridViewLayout(Grid1TAETIGView, objectName());
    // Without the right to write the items nothing is dragged or dropped.
    m_readOnly = Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_PJ00003"));
    TranslateForm(this);
    // The popup menus are translated one by one, action by action. A new menu has to be added to
    // this list to be translated as well.
    for (QMenu* menu : {PopupTree, PopupInsert, PopupMasterData, PopupReport, PopupExpandCollapse})
        for (QAction* a : menu->actions())
            a->setText(TranslateText(a->text()));
    // Trees print in portrait.
    SetStandardPrintLayout(windowTitle());
    // Set after SetStandardPrintLayout, whose values for the orientation and the scaling these two
    // replace.
    CurrentPrintLayout.Orientation = 0;
    CurrentPrintLayout.ScaleMode = 0;
}

TPJ_ProjectTree_Form::~TPJ_ProjectTree_Form() = default;

// Builds the upper pane: the tree, its columns and styles, its mouse handling and the footer
// below. The rows arrive later through DataSourceItems, when LoadTree opens the table.
void TPJ_ProjectTree_Form::BuildTree()
{
    auto* panel = new QWidget(Splitter);
    panel->setObjectName(QStringLiteral("PanelTree"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    TreeList = new TTreeList(panel);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    // A row hangs below the row whose PITNUM equals its REFPAR, and -1 marks the top level. With
    // PITNUM 7 and REFPAR -1 a row is an operation; PITNUM 8 with REFPAR 7 is an activity below
    // it.
    TreeList->SetTreeFields(QStringLiteral("PITNUM"), QStringLiteral("REFPAR"), -1);
    TreeList->SetEditing(false);
    TreeList->SetMultiSelect(true);
    // A project of thousands of items shows its first screen at once: the
    // items come in REFSOR order (by the index, without sorting them all),
    // which is the tree's order for items made one after the other; an
    // activity added later to an earlier operation comes into its place when
    // its row is read. The footer sums every operation once all are read.
    TreeList->TreeModel()->SetFetchInStages(true);
    // With rows read in stages the sums are complete only at this signal, so the footer is filled
    // here and not directly after the opening in LoadTree.
    connect(TreeList->TreeModel(), &TTreeListModel::AllRowsRead, this, [this] { ShowFooter(); });
    // Expanded when filled, unless the user's layout says otherwise.
    TreeList->Tag = 1;
    // The columns are created in one update, closed by EndUpdate below, so the tree need not react
    // to each of them.
    TreeList->BeginUpdate();
    for (const auto& c : ProjectTreeColumns) {
        const QString field = QLatin1String(c.Field);
        TGridColumn* column = TreeList->CreateColumn(QStringLiteral("TreeList") + field, field);
        column->Caption = QString::fromUtf8(c.Caption);
        column->Visible = c.Shown;
        column->Editing = false;
        if (field == QLatin1String("REFTXT"))
            column->Width = 220; // the element's words, not cut at the first one
        // BarGraph is tested before CircleGraph and the check box; a column whose name matches
        // none of them keeps the painting it was created with.
        if (field.contains(QLatin1String("BarGraph")))
            column->Painting = int(TCellPainting::BarGraph);
        else if (field.contains(QLatin1String("CircleGraph")))
            SetTrafficLightColumn(column);
        else if (field == QLatin1String("VORERL"))
            column->Painting = int(TCellPainting::CheckBox);
    }
    // The status column gets its items from the shared layout form. Without that form, the column
    // stays as it was created.
    TGridColumn* state = TreeList->ColumnByFieldName(QStringLiteral("CALC_ISERLE"));
    if (Global_Layout_Form)
        Global_Layout_Form->LoadItemStatusColumn(state);
    TreeList->EndUpdate();
    // Operations stand out: their status bold, their rows in the detail style.
    TreeList->OnGetContentStyle = [this](int iRow, const TGridColumn* iColumn, TGridContentStyle& oStyle) {
        // Called while painting, for any row. It therefore reads the values by row number and
        // leaves the table's current record alone.
        const TField* parent = T_PJ00003->FindField(QStringLiteral("REFPAR"));
        if (!parent || T_PJ00003->RowValue(iRow, parent->Index()).toInt() != -1)
            return;
        if (Global_Layout_Form) {
            const TCellStyle& detail = Global_Layout_Form->StyleGridViewDetail;
            // clNone means that the layout sets no colour here, so the style's former value is
            // kept. Text and background are decided separately.
            if (detail.Color != clNone)
                oStyle.Color = ColorToQColor(detail.Color);
            if (detail.TextColor != clNone)
                oStyle.TextColor = ColorToQColor(detail.TextColor);
        }
        // Only reached for operations, as the rows of activities have returned above. The bold
        // type is limited to the status cell; the colours apply to the whole row.
        oStyle.Bold = iColumn && iColumn->FieldName == QLatin1String("CALC_ISERLE");
    };
    TreeList->SetDataSource(DataSourceItems);
    // The index is checked because only a click on an item is to open an editor.
    connect(TreeList, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            EditItem();
    }));
    // Qt delivers the drag events of a scroll area to its viewport, so both the drop permission
    // and the event filter belong there and not on the tree itself.
    TreeList->viewport()->setAcceptDrops(true);
    TreeList->viewport()->installEventFilter(this);
    TreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupTree->popup(TreeList->viewport()->mapToGlobal(pos)); });
    column->addWidget(TreeList, 1);
    LabelFooter = new QLabel(panel);
    LabelFooter->setObjectName(QStringLiteral("LabelFooter"));
    LabelFooter->setWordWrap(true);
    LabelFooter->setContentsMargins(4, 2, 4, 2);
    column->addWidget(LabelFooter);
    Splitter->addWidget(panel);
}

// Builds the lower pane with two grid levels, operations and activities, both made by the same
// helper from the description of their code table.
void TPJ_ProjectTree_Form::BuildMasterData()
{
    PanelMasterData = new QWidget(Splitter);
    PanelMasterData->setObjectName(QStringLiteral("PanelMasterData"));
    auto* column = new QVBoxLayout(PanelMasterData);
    column->setContentsMargins(0, 0, 0, 0);
    Grid1 = new TGrid(PanelMasterData);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->SetTabsOnTop(true);
    const auto makeView = [this](const char* iUnit, const char* iName, const QList<const char*>& iShown) {
        const CodeTables::TDialog* dialog = CodeTables::FindDialog(QLatin1String(iUnit));
        auto* view = new TGridTableView;
        view->setObjectName(QLatin1String(iName));
        // The key is the tenant and the code field, in this order. MasterCodes takes the part
        // after the last semicolon as the code, so the code field has to stay at the end.
        view->KeyFieldNames = QStringLiteral("MANDAT;") + QLatin1String(dialog->KeyField);
        view->SetEditing(false);
        view->SetMultiSelect(true);
        view->SetGroupByBox(false);
        view->SetColumnAutoWidth(true);
        // The views show the shared data sets of DB_Interbase_Form and own no data. Without that
        // form they stay empty, and MasterCodes then returns no codes.
        if (DB_Interbase_Form)
            view->SetDataSource(DB_Interbase_Form->DataSourceOf(QLatin1String(dialog->Table)));
        view->BeginUpdate();
        const QString key = QLatin1String(dialog->KeyField);
        // The code itself is created as a column but hidden; the user sees the texts.
        view->CreateColumn(view->objectName() + key, key)->Visible = false;
        for (const char* field : iShown) {
            TGridColumn* c = view->CreateColumn(view->objectName() + QLatin1String(field), QLatin1String(field));
            c->Editing = false;
            if (QLatin1String(field) == QLatin1String("VORERL"))
                c->Painting = int(TCellPainting::CheckBox);
        }
        view->EndUpdate();
        // The viewport is watched so that eventFilter can start a drag from these rows.
        view->viewport()->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { PopupMasterData->popup(view->viewport()->mapToGlobal(pos)); });
        connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
            if (index.isValid())
                EditMasterRecord();
        }));
        return view;
    };
    Grid1VORGANView = makeView("ST_VORGAN", "Grid1VORGANView", {"VORTXT", "ERFWAH", "VORERL"});
    Grid1TAETIGView = makeView("ST_TAETIG", "Grid1TAETIGView", {"TAETXT", "TAEGRP"});
    // The order of the levels is a rule: ActiveMasterView takes level 1 for the activities, and
    // the registry stores the level by this number.
    Grid1->AddLevel(Grid1VORGANView, QStringLiteral("Vorgänge"));
    Grid1->AddLevel(Grid1TAETIGView, QStringLiteral("Tätigkeiten"));
    column->addWidget(Grid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 4);
    ButtonMasterData = new QPushButton(QStringLiteral("Bearbeiten"), PanelMasterData);
    ButtonMasterData->setObjectName(QStringLiteral("ButtonMasterData"));
    // Opens the same menu as a right click in the views, placed at the button's lower edge.
    connect(ButtonMasterData, &QPushButton::clicked, this,
            [this] { PopupMasterData->popup(ButtonMasterData->mapToGlobal(QPoint(0, ButtonMasterData->height()))); });
    buttons->addWidget(ButtonMasterData);
    buttons->addStretch(1);
    column->addLayout(buttons);
    Splitter->addWidget(PanelMasterData);
    // When the window grows, the tree takes about three parts of the added height and the master
    // data one.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 1);
}

void TPJ_ProjectTree_Form::BuildMenus()
{
    // Adds an entry whose action runs inside Guarded, so each menu command gets the same guard as
    // the links of the side panel.
    const auto item = [this](QMenu* iMenu, const char* iCaption, const std::function<void()>& iRun) {
        QAction* a = iMenu->addAction(QString::fromUtf8(iCaption));
        connect(a, &QAction::triggered, this, Guarded(iRun));
        return a;
    };
    // The returned function keeps only the pointer, which stays valid because the anchors passed
    // in are string literals. Going through the anchor makes a menu entry and the panel link of
    // the same name run the same code.
    const auto anchor = [this](const char* iAnchor) {
        return [this, iAnchor] { AdvFunctionPanelAnchorClick(QLatin1String(iAnchor)); };
    };
    PopupTree = new QMenu(this);
    PopupTree->setObjectName(QStringLiteral("PopupTree"));
    item(PopupTree, "Ändern", anchor("Edit"));
    item(PopupTree, "Löschen", anchor("Delete"));
    item(PopupTree, "Zeit-/Kostenerfassung", anchor("Time"));
    PopupTree->addSeparator();
    item(PopupTree, "Nach oben", anchor("MoveUp"));
    item(PopupTree, "Nach unten", anchor("MoveDown"));
    PopupInsert = new QMenu(this);
    PopupInsert->setObjectName(QStringLiteral("PopupInsert"));
    item(PopupInsert, "Vorgang", [this] { InsertOperations(); });
    item(PopupInsert, "Tätigkeit", [this] { InsertActivities(); });
    PopupMasterData = new QMenu(this);
    PopupMasterData->setObjectName(QStringLiteral("PopupMasterData"));
    // Takes the rows chosen in the master data; the two entries of PopupInsert open a selection
    // dialog instead.
    item(PopupMasterData, "In Projekt einfügen", [this] { InsertFromMasterData(); });
    PopupMasterData->addSeparator();
    item(PopupMasterData, "Neu", [this] { NewMasterRecord(); });
    item(PopupMasterData, "Ändern", [this] { EditMasterRecord(); });
    PopupMasterData->addSeparator();
    item(PopupMasterData, "Ansicht anpassen", [this] {
        ShowFieldsDialog(ActiveMasterView(), this);
    });
    item(PopupMasterData, "Datensatz zeigen", [this] {
        TGridTableView* view = ActiveMasterView();
        // A view without a data source or without rows has no record to show.
        if (!view->DataSource() || !view->DataSource()->DataSet() || view->DataSource()->DataSet()->IsEmpty())
            return;
        ShowRecordDialog(view, this);
    });
    // Serves both opening and saving a report. After opening, the tree is read again, because
    // other columns may be visible now and only the visible ones have been read.
    const auto report = [this](bool iLoad) {
        ShowReportDialog(this, iLoad, objectName(), {TreeList});
        if (iLoad)
            LoadTree();
    };
    PopupReport = new QMenu(this);
    PopupReport->setObjectName(QStringLiteral("PopupReport"));
    item(PopupReport, "Öffnen", [report] { report(true); });
    item(PopupReport, "Speichern", [report] { report(false); });
    PopupExpandCollapse = new QMenu(this);
    PopupExpandCollapse->setObjectName(QStringLiteral("PopupExpandCollapse"));
    item(PopupExpandCollapse, "Alles aufklappen", [this] { TreeList->FullExpand(); });
    item(PopupExpandCollapse, "Alles zuklappen", [this] { TreeList->FullCollapse(); });
}

// Entry point for a project, and callable again for another one. An empty caption leaves the
// window title as it was but does clear the print header.
void TPJ_ProjectTree_Form::LoadPRJNUM(int iPRJNUM, const QString& iCaption)
{
    iActivePRJNUM = iPRJNUM;
    iActiveCaption = iCaption;
    if (!iCaption.isEmpty())
        setWindowTitle(TranslateFormat(QStringLiteral("Projekt: %s"), {iCaption}));
    CurrentPrintLayout.Header = iCaption;
    LoadTree();
}

// Reads the project from the start: closes the table, sets the filter and the columns, opens it
// and then sets labels and formats. Use it when the columns or the project have changed;
// RefreshTree is the way for changed rows, as it keeps the focus.
void TPJ_ProjectTree_Form::LoadTree()
{
    m_today = QDate::currentDate();
    // The connection, the filter and the column list are changed only while the table is closed,
    // and take effect with the opening below.
    T_PJ00003->Close();
    T_PJ00003->Database = MainConnector.Database;
    T_PJ00003->Transaction = MainConnector.Transaction;
    // The tenant's filter is always part of the condition. For project 12 the text is MANDATFilter
    // followed by " and PRJNUM = 12".
    T_PJ00003->Filter = MANDATFilter + QStringLiteral(" and PRJNUM = ") + QString::number(iActivePRJNUM);
    T_PJ00003->Filtered = true;
    // Only the columns the tree shows and those it is built from: the
    // notes (a blob per item) are read only while their column is shown.
    QStringList columns;
    for (const char* c : ProjectTreeBaseColumns)
        columns << QLatin1String(c);
    for (int i = 0; i < TreeList->ColumnCount(); ++i) {
        const TGridColumn* c = TreeList->Column(i);
        if (!c->Visible)
            continue;
        // A deviation column is not stored under its own name, so the columns it is calculated
        // from are read instead. A visible CREUSR is added under its own name, whereas CALC_ANZTER
        // adds nothing, as its ANZTER is already a base column.
        QStringList sources = ProjectDeviationSources(c->FieldName);
        if (sources.isEmpty() && !c->FieldName.startsWith(QLatin1String("CALC_")))
            sources << c->FieldName;
        // Keeps a column from being selected twice, for example PLN_ZEISTD, which is a base column
        // and can also be shown.
        for (const QString& s : sources)
            if (!columns.contains(s, Qt::CaseInsensitive))
                columns << s;
    }
    T_PJ00003->SelectColumns = columns;
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(T_PJ00003);
    else
        T_PJ00003->Open();
    // Done after each opening. FindField returns null for a column that was not read this time, so
    // hidden columns are passed over.
    for (const auto& c : ProjectTreeColumns)
        if (TField* f = T_PJ00003->FindField(QLatin1String(c.Field)))
            f->DisplayLabel = QString::fromUtf8(c.Caption);
    const auto format = [this](const char* iField, const char* iPattern) {
        if (TField* f = T_PJ00003->FindField(QLatin1String(iField)))
            f->DisplayFormat = QLatin1String(iPattern);
    };
    // Joins the two lists to six names, from PLN_ZEISTD to ABW_ZEIERL. Hours, costs and
    // percentages get different patterns, so each group has its own loop.
    for (const char* m : {"ZEISTD", "ZEIERL"})
        for (const char* p : {"PLN_", "IST_", "ABW_"})
            format(QByteArray(p).append(m).constData(), "#,###,##0.00 Std");
    for (const char* p : {"PLN_", "IST_", "ABW_"})
        format(QByteArray(p).append("LFDKOS").constData(), "#,###,##0.00");
    for (const char* m : {"ZEISTD", "ZEIERL", "LFDKOS"})
        format(QByteArray("PZT_").append(m).append("_BarGraphNeg").constData(), "#,###,##0.0 %");
    format("ERFWAH", "#,###,##0.## %");
    // Tag is 1 from BuildTree on, unless the restored layout sets it otherwise. It decides the
    // state after each load, so nodes opened or closed by hand do not outlast LoadTree.
    if (TreeList->Tag == 1)
        TreeList->FullExpand();
    else
        TreeList->FullCollapse();
}

void TPJ_ProjectTree_Form::RefreshTree(int iPITNUM)
{
    // The focus has to be noted before the refresh, which may move it. A number from the caller
    // takes precedence; a negative one means the item focused now.
    const int focused = iPITNUM >= 0 ? iPITNUM : FocusedPITNUM();
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBRefreshTree(TreeList, true);
    if (focused >= 0)
        LocateItem(focused);
}

void TPJ_ProjectTree_Form::ShowFooter() { LabelFooter->setText(ProjectItemsFooter(T_PJ00003)); }

// Returns -1 when the table is closed or empty, and callers test for a negative number. The
// focused row of the tree counts first; only without one is the table's current record used.
int TPJ_ProjectTree_Form::FocusedPITNUM() const
{
    if (!T_PJ00003->Active() || T_PJ00003->IsEmpty())
        return -1;
    const int row = TreeList->FocusedDataSetRow();
    if (row >= 0)
        return T_PJ00003->RowValue(row, T_PJ00003->FieldByName(QStringLiteral("PITNUM"))->Index()).toInt();
    return T_PJ00003->FieldByName(QStringLiteral("PITNUM"))->AsInteger();
}

// Here -1 has two meanings: no item at all, or an operation. Callers that need to tell them apart
// therefore check FocusedPITNUM first, as EditItem and BookTime do.
int TPJ_ProjectTree_Form::FocusedREFPAR() const
{
    if (!T_PJ00003->Active() || T_PJ00003->IsEmpty())
        return -1;
    const int row = TreeList->FocusedDataSetRow();
    if (row >= 0)
        return T_PJ00003->RowValue(row, T_PJ00003->FieldByName(QStringLiteral("REFPAR"))->Index()).toInt();
    return T_PJ00003->FieldByName(QStringLiteral("REFPAR"))->AsInteger();
}

// Moves the table first and then the tree to the same item, so that field access and focus agree.
// An unknown number, or a row without a node in the tree, leaves the tree's focus where it is.
void TPJ_ProjectTree_Form::LocateItem(int iPITNUM)
{
    if (!T_PJ00003->Active() || !T_PJ00003->Locate(QStringLiteral("PITNUM"), iPITNUM))
        return;
    const QModelIndex node = TreeList->TreeModel()->IndexOfDataSetRow(T_PJ00003->CurrentRow());
    if (node.isValid()) {
        TreeList->setCurrentIndex(node);
        TreeList->scrollTo(node);
    }
}

TGridTableView* TPJ_ProjectTree_Form::ActiveMasterView() const
{
    return Grid1->ActiveLevel() == 1 ? Grid1TAETIGView : Grid1VORGANView;
}

bool TPJ_ProjectTree_Form::MasterIsOperations() const { return ActiveMasterView() == Grid1VORGANView; }

// The common end of all inserts. iParent is -1 for operations and the PITNUM of the operation for
// activities; the callers have to work it out beforehand, as the focus changes here.
void TPJ_ProjectTree_Form::InsertCodes(const QList<int>& iCodes, int iParent)
{
    const TProjectItemsInserted inserted =
        InsertProjectItems(MainConnector.Transaction, CurrentMANDAT, iActivePRJNUM, iCodes, iParent);
    iItemExists = inserted.ItemExists;
    // -1 means that nothing was inserted. iActivePITNUM then keeps its former value, and the focus
    // goes to that item below.
    if (inserted.LastPITNUM != -1)
        iActivePITNUM = inserted.LastPITNUM;
    if (iItemExists)
        ShowMessage(TranslateText(QStringLiteral("Ein oder mehrere Elemente bereits vorhanden.")));
    // An empty tree is loaded anew, while a filled one is only refreshed.
    const bool wasEmpty = T_PJ00003->IsEmpty();
    if (wasEmpty)
        LoadTree();
    else
        RefreshTree(iActivePITNUM);
    LocateItem(iActivePITNUM);
}

// Inserts codes picked in a selection dialog. The right to write and, for activities, an existing
// item are checked first, so the user does not choose in vain.
void TPJ_ProjectTree_Form::ChooseAndInsert(bool iOperations)
{
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_PJ00003, true))
        return;
    if (!iOperations && NoOperationForActivities())
        return;
    const CodeTables::TDialog* dialog = CodeTables::FindDialog(iOperations ? QStringLiteral("ST_VORGAN")
                                                                           : QStringLiteral("ST_TAETIG"));
    if (!dialog || !DB_Interbase_Form)
        return;
    // Made before the dialog: the focus of the tree is the parent's.
    const int parent = iOperations ? -1 : ProjectActivityParent(FocusedPITNUM(), FocusedREFPAR());
    QPointer<QDialog> form;
    // The dialog hosts the code table's own form, created on demand, with its data source, key
    // field and text field. The chosen keys come back as texts in SelectedValues.
    RunDialog(Global_Select_Form, this, [&](TGlobal_Select_Form& select) {
        select.LoadGrid(
            [dialog](QWidget* iParent) { return std::make_unique<TST_CodeTable_Form>(*dialog, iParent); }, &form,
            DB_Interbase_Form->DataSourceOf(QLatin1String(dialog->Table)), QLatin1String(dialog->KeyField), QString(),
            QLatin1String(dialog->TextField), QString(), QString(), QString(), false, false, true);
    });
    // Both conditions are needed: the dialog can be cancelled, and it can be confirmed with
    // nothing chosen.
    if (LastDialogResult != DialogResult::OK || SelectedValues.isEmpty())
        return;
    QList<int> codes;
    for (const QString& v : SelectedValues)
        codes << v.toInt();
    InsertCodes(codes, parent);
}

// Besides answering, this shows the message when the answer is true, so callers simply return. A
// closed table counts as empty.
bool TPJ_ProjectTree_Form::NoOperationForActivities() const
{
    if (T_PJ00003->Active() && !T_PJ00003->IsEmpty())
        return false;
    // An activity goes under an operation: without one there is nothing to
    // insert it into, and the user is told so rather than left wondering.
    ShowMessage(TranslateText(QStringLiteral("Eine Tätigkeit gehört zu einem Vorgang: bitte zuerst einen Vorgang einfügen.")));
    return true;
}

void TPJ_ProjectTree_Form::InsertOperations() { ChooseAndInsert(true); }

void TPJ_ProjectTree_Form::InsertActivities() { ChooseAndInsert(false); }

QList<int> TPJ_ProjectTree_Form::MasterCodes(TGridTableView* iView) const
{
    QList<int> codes;
    TDataSet* ds = iView->DataSource() ? iView->DataSource()->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return codes;
    // From "MANDAT;" and the code field this takes the last part, the code field alone.
    const QString key = iView->KeyFieldNames.section(QLatin1Char(';'), -1);
    const int index = ds->FieldByName(key)->Index();
    QList<int> rows = iView->SelectedDataSetRows();
    // The selection comes first; the focused row stands in only when nothing is selected. With
    // neither, the list stays empty and the callers insert nothing.
    if (rows.isEmpty() && iView->FocusedDataSetRow() >= 0)
        rows << iView->FocusedDataSetRow();
    for (int row : rows)
        codes << ds->RowValue(row, index).toInt();
    return codes;
}

// Inserts without a dialog. Operations go to the top level; for activities the place follows from
// the item focused in the tree, unlike a drop, where it follows from the item under the mouse.
void TPJ_ProjectTree_Form::InsertFromMasterData()
{
    TGridTableView* view = ActiveMasterView();
    const QList<int> codes = MasterCodes(view);
    if (codes.isEmpty() || !T_PJ00003->Active() || T_PJ00003->ReadOnly)
        return;
    int parent = -1;
    if (view == Grid1TAETIGView) {
        if (NoOperationForActivities())
            return;
        parent = ProjectActivityParent(FocusedPITNUM(), FocusedREFPAR());
    }
    InsertCodes(codes, parent);
}

// An operation may be dropped anywhere, even on the empty space, since it goes to the top level.
// An activity needs a row under the mouse. A null source, as MasterDragSource returns for a
// foreign drag, matches neither view and is refused.
bool TPJ_ProjectTree_Form::AcceptsDrop(const QObject* iSource, const QModelIndex& iNode) const
{
    if (m_readOnly)
        return false;
    if (iSource == Grid1VORGANView)
        return true;
    return iSource == Grid1TAETIGView && TreeList->TreeModel()->DataSetRow(iNode) >= 0;
}

void TPJ_ProjectTree_Form::DropMasterData(TGridTableView* iSource, const QModelIndex& iNode)
{
    // The place is checked here as well, so the method holds by itself and not only when called
    // from the event filter.
    if (!AcceptsDrop(iSource, iNode) || !T_PJ00003->Active() || T_PJ00003->ReadOnly)
        return;
    const QList<int> codes = MasterCodes(iSource);
    if (codes.isEmpty())
        return;
    int parent = -1;
    if (iSource == Grid1TAETIGView) {
        // The parent comes from the row dropped on, read by its row number. The focus in the tree
        // plays no part and need not be on that row.
        const int row = TreeList->TreeModel()->DataSetRow(iNode);
        const int pitnum = T_PJ00003->RowValue(row, T_PJ00003->FieldByName(QStringLiteral("PITNUM"))->Index()).toInt();
        const int refpar = T_PJ00003->RowValue(row, T_PJ00003->FieldByName(QStringLiteral("REFPAR"))->Index()).toInt();
        parent = ProjectActivityParent(pitnum, refpar);
    }
    InsertCodes(codes, parent);
}

// Returns null when nothing may or can be dragged, and StartMasterDrag then starts no drag.
// Otherwise the caller takes over the new object.
QMimeData* TPJ_ProjectTree_Form::MasterDragData(TGridTableView* iView) const
{
    if (m_readOnly || MasterCodes(iView).isEmpty())
        return nullptr;
    // The window and the view the rows come from; the drop reads the rows
    // from the view.
    auto* mime = new QMimeData;
    // The content is the window's address, a colon and the view's name, for example
    // "140213:Grid1TAETIGView". The codes are not included, so the selection must still stand when
    // the drop happens.
    mime->setData(QLatin1String(ProjectTreeDragType),
                  QByteArray::number(quintptr(this)) + ':' + iView->objectName().toLatin1());
    return mime;
}

// Reverses MasterDragData. Returns null for another format, for rows from another window and for
// an unknown view name.
TGridTableView* TPJ_ProjectTree_Form::MasterDragSource(const QMimeData* iData) const
{
    if (!iData || !iData->hasFormat(QLatin1String(ProjectTreeDragType)))
        return nullptr;
    const QString data = QString::fromLatin1(iData->data(QLatin1String(ProjectTreeDragType)));
    // Compared as text and never turned back into a pointer. A second window of this kind has
    // another address, so its rows are not taken for rows of this one.
    if (data.section(QLatin1Char(':'), 0, 0) != QString::number(quintptr(this)))
        return nullptr;
    const QString view = data.section(QLatin1Char(':'), 1);
    for (TGridTableView* v : {Grid1VORGANView, Grid1TAETIGView})
        if (v && v->objectName() == view)
            return v;
    return nullptr;
}

void TPJ_ProjectTree_Form::StartMasterDrag(TGridTableView* iView)
{
    QMimeData* mime = MasterDragData(iView);
    if (!mime)
        return;
    auto* drag = new QDrag(iView);
    // The drag takes ownership of the data, and Qt deletes the drag object itself. exec returns
    // only when the drag has ended, so the drop is handled within this call.
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

// Watches three viewports: the two grids, where a drag can begin, and the tree, where it can end.
// What is not handled here goes to the base class.
bool TPJ_ProjectTree_Form::eventFilter(QObject* watched, QEvent* event)
{
    for (TGridTableView* view : {Grid1VORGANView, Grid1TAETIGView}) {
        if (!view || watched != view->viewport())
            continue;
        if (!m_readOnly && IsDragStart(event, m_dragStart)) {
            RunGuarded([this, view] { StartMasterDrag(view); });
            // The event that began the drag ends here, so the grid does not act on the same mouse
            // movement as well.
            return true;
        }
        return TDialogForm::eventFilter(watched, event);
    }
    if (TreeList && watched == TreeList->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            TGridTableView* source = MasterDragSource(drag->mimeData());
            // Entering, the tree takes every drag of master-data rows it
            // may insert: a drag refused there is not heard of again while
            // the mouse stays in the tree (an activity entering over the
            // empty space below the items never reached an operation).
            // Moving, the place decides.
            const bool accepted = event->type() == QEvent::DragEnter
                                      ? source && !m_readOnly
                                      : AcceptsDrop(source, TreeList->indexAt(drag->position().toPoint()));
            if (accepted)
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Also returned for a refused drag: the tree's own drag handling is not to decide
            // differently.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QModelIndex node = TreeList->indexAt(drop->position().toPoint());
            TGridTableView* source = MasterDragSource(drop->mimeData());
            // The place is tested again on dropping, because the entering step accepts more than
            // every place allows.
            if (source && AcceptsDrop(source, node)) {
                drop->acceptProposedAction();
                // The insert runs guarded, as it works on the database from inside an event
                // handler. The node is captured by value, for the position is known only from this
                // event.
                RunGuarded([this, source, node] { DropMasterData(source, node); });
            }
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TPJ_ProjectTree_Form::NewMasterRecord()
{
    const QString unit = MasterIsOperations() ? QStringLiteral("ST_VORGAN") : QStringLiteral("ST_TAETIG");
    // The grid is read again only when a code was really created; a cancelled dialog leaves it as
    // it is.
    if (NewCode(unit, this) && Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBRefreshGrid(ActiveMasterView());
}

void TPJ_ProjectTree_Form::EditMasterRecord()
{
    const QString unit = MasterIsOperations() ? QStringLiteral("ST_VORGAN") : QStringLiteral("ST_TAETIG");
    TGridTableView* view = ActiveMasterView();
    TDataSet* ds = view->DataSource() ? view->DataSource()->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // EditCode receives only the unit and no key, so the shared data set has to stand on the row
    // the user sees focused.
    if (view->FocusedDataSetRow() >= 0)
        ds->SetCurrentRow(view->FocusedDataSetRow());
    EditCode(unit, this);
    // The project tree is refreshed too, keeping its focused item.
    RefreshTree();
}

void TPJ_ProjectTree_Form::EditItem()
{
    const int pitnum = FocusedPITNUM();
    if (pitnum < 0)
        return;
    // The text below is read from the current record, while the number came from the tree's focus.
    // Without this step the two could belong to different items.
    LocateItem(pitnum);
    const QString text = T_PJ00003->FieldByName(QStringLiteral("REFTXT"))->AsString();
    // A REFPAR of -1 marks an operation; anything else is an activity. The two have separate
    // editors.
    if (FocusedREFPAR() == -1)
        EditProjectOperation(this, pitnum, text);
    else
        EditProjectActivity(this, pitnum, true, text);
    RefreshTree(pitnum);
}

// Deletes the selected items after a question that counts their bookings. The selection is cleaned
// up first, then deleted, and the tree is loaded anew with the focus on its first node.
void TPJ_ProjectTree_Form::DeleteItems()
{
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_PJ00003, true))
        return;
    if (!T_PJ00003->Active() || T_PJ00003->IsEmpty() || !Global_DBFunctions_Form)
        return;
    // The bookings of the items go with them (the database takes them
    // along): the question says how many; one before the lock date keeps
    // the items.
    const auto question = [](const QVariantList& keys) {
        QList<int> items;
        for (const QVariant& key : keys)
            items << key.toInt();
        return ItemDeleteQuestion(ReadItemBookings(MainConnector.Transaction, CurrentMANDAT, items), int(items.size()),
                                  kc::organizer::ReadTimeFixDate(MainConnector.Transaction, CurrentMANDAT));
    };
    // An activity goes with its operation: chosen beside it, it is not
    // deleted a second time.
    if (QItemSelectionModel* selection = TreeList->selectionModel())
        for (const QModelIndex& node : selection->selectedRows())
            if (node.parent().isValid() && selection->isRowSelected(node.parent().row(), node.parent().parent()))
                selection->select(node, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // When nothing was deleted, the tree, its focus and the rest of the selection stay as they
    // are.
    if (!Global_DBFunctions_Form->IBDeleteFromTree(TreeList, TGlobal_DBFunctions_Form::DeleteQuestion(question)))
        return;
    // Read again: the activities of a deleted operation are gone too.
    LoadTree();
    ShowFooter();
    // The table and the tree are both set to the top, since the formerly focused item may no
    // longer exist. After the last item was deleted there is no first node, and no focus is set.
    T_PJ00003->First();
    const QModelIndex first = TreeList->model()->index(0, 0);
    if (first.isValid())
        TreeList->setCurrentIndex(first);
}

void TPJ_ProjectTree_Form::BookTime()
{
    const int pitnum = FocusedPITNUM();
    if (pitnum < 0)
        return;
    // Time is booked on activities only. The check for a missing item comes before, because
    // FocusedREFPAR gives -1 in that case too and the wrong message would appear.
    if (FocusedREFPAR() == -1) {
        ShowMessage(TranslateText(QStringLiteral("Keine Tätigkeit ausgewählt.")));
        return;
    }
    // This asks about T_PJ00030 and not the table of the items: a user who may not change the
    // items can still be allowed to book.
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_PJ00030"), true))
        return;
    ShowActivityBooking(this, pitnum, iActivePRJNUM);
    RefreshTree(pitnum);
}

// iDirection is -1 for up and 1 for down. The order is changed in the database, and the refresh
// then shows it with the moved item still focused, so the user can move it again at once.
void TPJ_ProjectTree_Form::MoveItem(int iDirection)
{
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_PJ00003, true))
        return;
    const int pitnum = FocusedPITNUM();
    if (pitnum < 0)
        return;
    MoveProjectItem(MainConnector.Transaction, CurrentMANDAT, pitnum, iDirection);
    RefreshTree(pitnum);
}

void TPJ_ProjectTree_Form::ShowMasterData(bool iShow) { PanelMasterData->setVisible(iShow); }

// The one place where commands are carried out, whether they come from the side panel, a menu or a
// key. An unknown anchor does nothing.
void TPJ_ProjectTree_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        Services::ViewTools().PrintDialogTree(TreeList, iActiveCaption);
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportTreeList(TreeList, windowTitle());
    } else if (iAnchor == QLatin1String("EditFields")) {
        ShowTreeFieldsDialog(TreeList, this);
        // A column shown now may need a column not read yet.
        LoadTree();
    } else if (iAnchor == QLatin1String("Report")) {
        PopupReport->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ExpandCollapse")) {
        PopupExpandCollapse->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("MasterData")) {
        // isHidden tells the panel's own state and not whether it is on the screen at the moment,
        // so the switch also works while the window itself is not shown.
        ShowMasterData(PanelMasterData->isHidden());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        // Without an item there is no record to show, and the dialog is not opened.
        if (FocusedPITNUM() < 0)
            return;
        ShowTreeRecordDialog(TreeList, this);
    } else if (iAnchor == QLatin1String("Find")) {
        if (T_PJ00003->Active())
            ShowFindDialog(T_PJ00003, {TGlobal_Find_Form::AllFields}, TGlobal_Find_Form::AllFields, this);
    } else if (iAnchor == QLatin1String("New")) {
        PopupInsert->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Edit")) {
        EditItem();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteItems();
    } else if (iAnchor == QLatin1String("Time")) {
        BookTime();
    } else if (iAnchor == QLatin1String("MoveUp")) {
        MoveItem(-1);
    } else if (iAnchor == QLatin1String("MoveDown")) {
        MoveItem(1);
    } else if (iAnchor == QLatin1String("Exit")) {
        close();
    }
}

// Turns three function keys into the anchors of the side panel. Other keys go to the base class,
// which keeps the dialog's usual keys such as Escape working.
void TPJ_ProjectTree_Form::keyPressEvent(QKeyEvent* event)
{
    QString anchor;
    switch (event->key()) {
    case Qt::Key_F8: anchor = QStringLiteral("Exit"); break;
    case Qt::Key_F9: anchor = QStringLiteral("ShowRecord"); break;
    case Qt::Key_F10: anchor = QStringLiteral("Find"); break;
    default: TDialogForm::keyPressEvent(event); return;
    }
    // Accepted before the command runs, so that the key is not passed on to a parent.
    event->accept();
    RunGuarded([this, anchor] { AdvFunctionPanelAnchorClick(anchor); });
}

// In a Qt dialog accepting, rejecting and closing all lead here, which makes it the one place to
// store the window's state. m_closed keeps a second call from writing it again.
void TPJ_ProjectTree_Form::done(int r)
{
    if (!m_closed) {
        m_closed = true;
        TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
        const auto reg = OpenRegistry();
        const QString section = ProjectTreeSection(this);
        WriteRegBool(*reg, section, QStringLiteral("PanelMasterDataVisible"), !PanelMasterData->isHidden());
        // A hidden pane has a size of 0 in the splitter. The height is therefore stored only while
        // the panel is shown, and the last useful value remains for the next time it appears.
        if (!PanelMasterData->isHidden() && Splitter->sizes().size() == 2)
            WriteRegInteger(*reg, section, QStringLiteral("PanelMasterDataHeight"), Splitter->sizes().at(1));
        WriteRegInteger(*reg, section, QStringLiteral("ActiveTab"), Grid1->ActiveLevel());
        // Stored under the window's object name, the same that the constructor restores from.
        StoreTreeListLayout(TreeList, objectName());
        StoreGridViewLayout(Grid1VORGANView, objectName());
        StoreGridViewLayout(Grid1TAETIGView, objectName());
    }
    TDialogForm::done(r);
}
