/*
 * Keeps a small tool window listing the active collections and takes records dragged onto it.
 * UpdateReport filters and opens the table for the constructor, each showing, the menu and a new
 * collection. A drop travels from the event filter on the grid's viewport through AcceptsRecords
 * to DropRecords, which turns the dragged keys into numbers and hands them to AddRecordsToFolder.
 * Global_DBFunctions_Form is tested for null before use, so the list can be read without it. The
 * constructor does not set the global window pointer; the destructor clears it.
 */
#include "archive/collections/FL_FolderTool.h"

#include "archive/collections/FL_FolderAdd.h"
#include "archive/collections/FL_FolderColumns.h"
#include "archive/collections/FL_FolderData.h"
#include "archive/collections/FL_FolderEdit.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ViewToolsService.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridRecords.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/state/GlobalsReset.h"
#include "toolkit/list/ListWindowTools.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QVBoxLayout>

TFL_FolderTool_Form* FL_FolderTool_Form = nullptr;

namespace {
// Only forgets the pointer; the window itself is not deleted here.
void ResetFolderToolGlobals() { FL_FolderTool_Form = nullptr; }
// The constant exists for its initialiser, which registers the reset during static initialisation.
const bool FolderToolResetAdded = kc::platform::AddGlobalsReset("archive", &ResetFolderToolGlobals);
} // namespace

namespace {

// Read in the constructor and written in StoreLayout; with different texts a stored size would not
// be found again.
const QString FolderToolSection = QStringLiteral("Forms\\FL_FolderTool_Form");

} // namespace

TFL_FolderTool_Form::TFL_FolderTool_Form(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FL_FolderTool_Form"));
    setWindowTitle(QStringLiteral("Aktive Sammelmappen"));
    T_FL00001 = NewFolderTable(this);
    T_FL00001_Data = new TDataSource(T_FL00001, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(MainMenu);
    BarFolder = new QToolBar(QStringLiteral("Sammelmappen"), this);
    BarFolder->setObjectName(QStringLiteral("BarFolder"));
    BarFolder->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(BarFolder);
    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;FOLNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(T_FL00001_Data);
    BuildFolderColumns(Grid1View, false, false);
    // The small window: the text narrower, the count readable.
    Grid1View->ColumnByFieldName(QStringLiteral("FOLTXT"))->Width = 170;
    Grid1View->ColumnByFieldName(QStringLiteral("FITCNT"))->Width = 120;
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    layout->addWidget(Grid1, 1);
    // In a Qt item view, drag and drop events arrive at the viewport, so both the drop flag and
    // the event filter belong there and not on the view.
    Grid1View->viewport()->setAcceptDrops(true);
    Grid1View->viewport()->installEventFilter(this);
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditFolderClick();
    }));

    QMenu* menuSystem = MainMenu->addMenu(QStringLiteral("System"));
    menuSystem->setObjectName(QStringLiteral("MenuSystem"));
    QMenu* menuEdit = MainMenu->addMenu(QStringLiteral("Bearbeiten"));
    menuEdit->setObjectName(QStringLiteral("MenuEdit"));
    // Makes a menu entry and, if asked, a bar button from one action. The action is also added to
    // the window, because a WidgetWithChildrenShortcut works relative to the widgets that hold it:
    // F5 then fires only while the focus is inside this tool window. The action is returned so
    // that the caller can still change it, as the print entry does with its visibility.
    const auto action = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                               const std::function<void()>& run, bool onBar) {
        QAction* a = AddListMenuItem(menu, name, caption);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, Guarded(run));
        if (onBar)
            BarFolder->addAction(a);
        return a;
    };
    action(menuSystem, "MenuPrint", "Drucken", {}, [this] {
        Services::ViewTools().PrintGridTitled(Grid1, TranslateText(QStringLiteral("Aktive Sammelmappen")));
    }, false)->setVisible(UserRIGEXP);
    action(menuSystem, "MenuEditFields", "Ansicht anpassen", {}, [this] {
        RunViewToolAnchor(this, QStringLiteral("EditFields"), Grid1View, T_FL00001);
    }, false);
    action(menuSystem, "MenuShowRecord", "Datensatz zeigen", QKeySequence(Qt::Key_F9), [this] {
        RunViewToolAnchor(this, QStringLiteral("ShowRecord"), Grid1View, T_FL00001);
    }, false);
    action(menuSystem, "MenuUpdate", "Aktualisieren", QKeySequence(Qt::Key_F12), [this] { UpdateReport(); }, true);
    action(menuSystem, "MenuClose", "Schliessen", QKeySequence(Qt::Key_F8), [this] { close(); }, false);
    action(menuEdit, "MenuNew", "Neu", QKeySequence(Qt::Key_F5), [this] { NewFolder(); }, true);
    action(menuEdit, "MenuEditFolder", "Ändern", QKeySequence(Qt::Key_F6), [this] { EditFolderClick(); }, true);
    action(menuEdit, "MenuDelete", "Löschen", QKeySequence(Qt::Key_F7), [this] { DeleteFolders(); }, true);

    // The starting size; set before ReadFormSize, so that a stored size can replace it.
    resize(340, 320);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, FolderToolSection, false);
    // Applied after the columns and their default widths are in place. The other way round, the
    // widths 170 and 120 would overwrite whatever was restored for those two columns.
    RestoreGridViewLayout(Grid1View, QStringLiteral("FL_FolderTool_Form"));
    TranslateForm(this);
    UpdateReport();
}

TFL_FolderTool_Form::~TFL_FolderTool_Form()
{
    // Cleared only when it points to this window, so destroying a second instance leaves the
    // registered one reachable.
    if (FL_FolderTool_Form == this)
        FL_FolderTool_Form = nullptr;
}

// Without a tenant filter or a database it returns before touching the table, so the constructor
// and showEvent can call it at a time when nothing is open yet.
void TFL_FolderTool_Form::UpdateReport()
{
    if (MANDATFilter.isEmpty() || !MainConnector.Database)
        return;
    T_FL00001->Close();
    T_FL00001->Filtered = false;
    T_FL00001->Filter = Collections::ToolFilter(MANDATFilter, ConfidentialFilter);
    T_FL00001->Filtered = true;
    T_FL00001->Database = MainConnector.Database;
    T_FL00001->Transaction = MainConnector.Transaction;
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(T_FL00001);
    else
        T_FL00001->Open();
}

// Decides by the key field names alone and discards the details found. Whether the records carry
// usable numbers is seen only in DropRecords.
bool TFL_FolderTool_Form::AcceptsRecords(const TGridDragRecords& iRecords)
{
    TFolderInfo info;
    return Collections::DropFolderInfo(iRecords.KeyFieldNames, info);
}

void TFL_FolderTool_Form::DropRecords(const TGridDragRecords& iRecords, int iFOLNUM)
{
    // The check is on T_FL00003, not on the listed T_FL00001 that NewFolder tests.
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_FL00003"), true))
        return;
    TFolderInfo info;
    if (!Collections::DropFolderInfo(iRecords.KeyFieldNames, info)) {
        ShowMessage(TranslateFormat(QStringLiteral("Fehler beim Einfügen. Feld \"%s\" nicht gefunden."),
                                    {iRecords.KeyFieldNames}));
        return;
    }
    QList<int> numbers;
    // The key values are read from the column info.REFFLD names. Null values are skipped: 12,
    // null, 15 gives 12 and 15, and if nothing is left the drop ends without a message.
    for (const QVariant& value : iRecords.Values(info.REFFLD))
        if (!value.isNull())
            numbers << value.toInt();
    if (numbers.isEmpty())
        return;
    AddRecordsToFolder(this, iFOLNUM, info.REFTYP, numbers);
}

bool TFL_FolderTool_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid1View->viewport()
        && GridRecordsDropEvent(Grid1View, event, &TFL_FolderTool_Form::AcceptsRecords,
                                [this](const TGridDragRecords& records, int row) {
                                    const TField* folnum = T_FL00001->FieldByName(QStringLiteral("FOLNUM"));
                                    // The number comes from the row reported with the drop, not
                                    // from the table's current record, so the focused row does not
                                    // decide the target.
                                    DropRecords(records, T_FL00001->RowValue(row, folnum->Index()).toInt());
                                }))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TFL_FolderTool_Form::NewFolder()
{
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_FL00001, true))
        return;
    // Read again through ToolFilter, so the new collection shows up only if it matches that
    // filter.
    if (EditFolder(this, -1, -1) == DialogResult::OK)
        UpdateReport();
}

void TFL_FolderTool_Form::EditFolderClick()
{
    if (!T_FL00001->Active() || T_FL00001->IsEmpty())
        return;
    if (EditFolder(this, -1, T_FL00001->FieldByName(QStringLiteral("FOLNUM"))->AsInteger()) != DialogResult::OK)
        return;
    try {
        if (Global_DBFunctions_Form)
            Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
    } catch (...) {
        // The list shows what it has; the collection itself is stored.
    }
}

// The Delete key and the menu entry both end here, so the right is tested in one place, before the
// list state.
void TFL_FolderTool_Form::DeleteFolders()
{
    if (!MayDeleteFolders())
        return;
    if (T_FL00001->Active() && !T_FL00001->IsEmpty() && Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
}

void TFL_FolderTool_Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Closing only hides the window, so the same instance is shown again later; reading here picks
    // up what changed meanwhile. The first showing therefore reads the list a second time after
    // the constructor.
    UpdateReport();
}

void TFL_FolderTool_Form::StoreLayout()
{
    TGlobal_Layout_Form::WriteFormSize(this, FolderToolSection, false);
    StoreGridViewLayout(Grid1View, QStringLiteral("FL_FolderTool_Form"));
}

// The menu's close() arrives here too. The layout is stored at each hiding, since the destructor
// does not store it. ignore() keeps Qt from completing the close after hide().
void TFL_FolderTool_Form::closeEvent(QCloseEvent* event)
{
    // The close box only hides the window.
    StoreLayout();
    hide();
    event->ignore();
}

void TFL_FolderTool_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // Guarded like the menu actions, because Qt does not support exceptions leaving an event
        // handler. The key gets here only when the focused child has not consumed it.
        RunGuarded([this] { DeleteFolders(); });
        return;
    }
    QWidget::keyPressEvent(event);
}
