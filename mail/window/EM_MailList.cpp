/*
 * Shows mails in a folder tree, a list with a search panel and a preview, and runs the actions on
 * them. Choosing a folder moves iMemFolder's current row; LoadMailFolder then fills dxMemMail from
 * the local store or, for a folder whose EMANUM is not 0, from IMAP, PositionAfterLoad picks a row
 * and ShowMail reads that mail into IdMessage and the preview. Folder and mail changes come back
 * as signals, which iInLoadMail and iInUpdate silence while code moves rows itself, and iInFind
 * tells that the list holds search results. The constructor builds controls and menus before it
 * reads the settings, and FormClose writes them back.
 */
#include "mail/window/EM_MailList.h"

#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/services/MailService.h"
#include "core/services/Services.h"
#include "core/util/FileHelpers.h"
#include "core/util/Globals.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "mail/run/EM_MailLog.h"
#include "mail/run/MailRun.h"
#include "mail/run/MailRunLog.h"
#include "mail/run/UN_MailIMAP.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_AttachmentGrid.h"
#include "mail/window/EM_FolderName.h"
#include "mail/window/EM_MailArchive.h"
#include "mail/window/EM_Rules.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "platform/browser/HTMLBrowser.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

// These hooks are filled from outside and may be empty, so the code here tests them before a call
// and reports an empty one through Services::NotInstalled. The first takes the full path of a mail
// file; the second names a mail on a server by its EMAFIL, account number and mailbox path.
std::function<void(TMailType iMode, const QString& iFileName)> OpenStoredMailInComposer;
std::function<void(TMailType iMode, const QString& iEMAFIL, int iEMANUM, const QString& iEMAPAT)> OpenImapMailInComposer;

namespace {

// The caption goes through fromUtf8 because the menu texts hold umlauts, which a Latin-1
// conversion of the UTF-8 source would garble; the object names are plain ASCII. The menu owns the
// returned action, so callers may drop the pointer.
QAction* AddMenuItem(QMenu* iMenu, const char* iName, const char* iCaption)
{
    QAction* action = iMenu->addAction(QString::fromUtf8(iCaption));
    action->setObjectName(QLatin1String(iName));
    return action;
}

// Marks a drag begun by StartDrag. The event filter lets the folder tree accept a drag with this
// format alone, so files or text pulled over the tree are refused.
QString MailDragMimeType() { return QStringLiteral("application/x-kelmar-mail-list"); }

QString Section() { return QStringLiteral("Forms\\EM_MailList_Form"); }
// Holds the states of the search check boxes, one value per field name. The search text itself
// lies one level up, in the value "Find" of Section().
QString FindSection() { return QStringLiteral("Forms\\EM_MailList_Form\\Find"); }

// The grid's columns: field, shown by default.
struct TMailColumn {
    // The field in dxMemMail, and also the tail of the column's name: "EMASUB" becomes the column
    // "GridMailViewEMASUB". Renaming a field here therefore renames the column as well.
    const char* Field;
    bool Shown;
};
// The order here is the order in which BuildColumns creates the columns. BuildColumns then fetches
// several of them by field name and sets them up at once, EMADAT, EMASUB and EMASIZ among them, so
// those entries have to stay. Shown is just the starting state, because the constructor restores
// the kept grid layout afterwards.
const TMailColumn MailColumns[] = {
    {"EMAUNR", true},  {"CALC_EMABEA", true}, {"EMASUB", true}, {"EMAFRO", true},  {"EMAREC", true},
    {"CALC_EMAOLD", true}, {"EMADAT", true},  {"EMAPRI", true}, {"EMAATT", true},  {"EMABEW", true},
    {"EMANUM", false}, {"EMACC", false},      {"EMABCC", false}, {"EMASIZ", false}, {"EMADEL", false},
    {"EMAFIL", false}, {"EMAFOL", false},     {"EMACOL", false}, {"EMAPAT", false},
};

// Pairs value i with picture i for columns whose value is itself the picture number:
// NumberedImages(4) gives the values 0 to 3. Where iTexts is shorter than iCount, value(i) yields
// an empty text instead of failing, so the default empty list works.
QList<TGridImageItem> NumberedImages(int iCount, const QStringList& iTexts = {})
{
    QList<TGridImageItem> items;
    for (int i = 0; i < iCount; ++i)
        items << TGridImageItem{i, iTexts.value(i), i};
    return items;
}

} // namespace

// Translates the label but not the value, which is the mail's own text: "Betreff:" and "Hallo"
// give "Betreff: Hallo" in German.
QString MailPrintHeaderLine(const QString& iLabel, const QString& iValue)
{
    return TranslateText(iLabel) + QLatin1Char(' ') + iValue;
}

// Builds the eight title lines for PrintText, the third one empty to set the mail's header off
// from the tab caption and the user. The date's label is translated without its colon, which is
// added afterwards, while the other header labels are looked up with theirs.
QStringList MailTextPrintTitle(const QString& iTabCaption, const QString& iUser, const QString& iSubject,
                               const QString& iFrom, const QString& iTo, const QString& iCC, const QDateTime& iDate)
{
    return {iTabCaption,
            TranslateFormat(QStringLiteral("Benutzer: %s"), {iUser}),
            QString(),
            MailPrintHeaderLine(QStringLiteral("Betreff:"), iSubject),
            MailPrintHeaderLine(QStringLiteral("Von:"), iFrom),
            MailPrintHeaderLine(QStringLiteral("An:"), iTo),
            MailPrintHeaderLine(QStringLiteral("CC:"), iCC),
            TranslateText(QStringLiteral("Datum")) + QStringLiteral(": ")
                + QLocale().toString(iDate, QLocale::ShortFormat)};
}

// Decides which links of a mail may leave the preview. The comparison is made in lower case and is
// a list of what is let through: "HTTPS" passes, while "file", "javascript" or a link without a
// scheme gives false, and the click handler then does nothing.
bool OpensInDesktopBrowser(const QUrl& iUrl)
{
    const QString scheme = iUrl.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

// --- the window ----------------------------------------------------------------------

TEM_MailList_Form::TEM_MailList_Form(QWidget* parent) : TForm(parent)
{
    // The name is more than a label: it is handed to RestoreGridViewLayout, StoreGridViewLayout
    // and the report dialog as the key of what they keep, so changing it would cut the window off
    // from its stored layouts.
    setObjectName(QStringLiteral("EM_MailList_Form"));
    SetCaption(TranslateText(QStringLiteral("E-Mail")));
    SetMaximized(true);

    // 1. The new-mail icon goes.
    if (Start_Form && Start_Form->TrayIcon)
        Start_Form->TrayIcon->hide();

    // 2. The store's tables.
    if (UN_MailLocal_Form) {
        // These point into the store's tables, which belong to UN_MailLocal_Form. They have to be
        // set before BuildControls, because that connects to iMemFolder's currentChanged signal.
        iMemFolder = UN_MailLocal_Form->dxMemFolder;
        iMemFile = UN_MailLocal_Form->dxMemFile;
    }

    BuildControls();
    // Has to come before ReadSettings, which puts the preview in its place by triggering the items
    // of PopupPreview.
    BuildMenus();

    // 3. Style, column pictures, flags, empty preview.
    TGlobal_Layout_Form::SetFormStyle(this);
    // The columns must exist before RestoreGridViewLayout below can give them their kept layout.
    BuildColumns();
    // 4. Passwords typed so far are forgotten.
    TypedMailPassword.clear();
    // FormClose clears both again, so a password typed while the window is open does not outlast
    // it.
    MailPasswords.clear();
    // 5. The side panel.
    AdvFunctionPanel->SetColor(ColorLight);
    BuildFunctionPanel();
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));
    // Reads what FormClose keeps with WriteFormSize: the form's size together with whether the
    // side panel was open.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    // 6. Settings; 7. grid layouts.
    ReadSettings();
    // The grids were built with their default columns, so the kept layouts go on top of those; the
    // other way round the defaults would win.
    RestoreGridViewLayout(GridMailView, objectName());
    RestoreGridViewLayout(GridAttachmentView, objectName());
    // 8. "Lokal", then the last folder.
    if (iMemFolder) {
        // "Lokal" is chosen first so that the tree stands on a known folder even if the last one
        // is gone, for example after its account was removed. m_lastFolder comes from ReadSettings
        // above. These moves load no mails, because FolderChanged returns while the window is not
        // visible.
        LocateFolder(MailFolderNo::Local);
        if (!LocateFolder(m_lastFolder))
            LocateFolder(MailFolderNo::Local);
    }
    // 9. Wrapping of the text view.
    MemoText->setLineWrapMode(SettingMailWordWrap > 0 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    // 10.
    TranslateForm(this);
    // 11. The print layout.
    SetStandardPrintLayout(Caption());
    CurrentPrintLayout.Orientation = 0;
    CurrentPrintLayout.ScaleMode = 0;
    // 12.
    ClearPreview();
    // The first load has to be asked for here, since the folder moves above were ignored by
    // FolderChanged.
    LoadMailFolder(true, true);
    ExpandFolderWithUnread();
}

TEM_MailList_Form::~TEM_MailList_Form() = default;

// Nests the window as follows: a horizontal splitter with the folder tree and PanelData, and the
// side panel to its right; inside PanelData the find panel sits above a second splitter with the
// mail grid and the preview. The menus do not exist yet at this point; the handlers connected here
// reach them through this when they run, so BuildMenus has to follow before the user can click.
void TEM_MailList_Form::BuildControls()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    SplitterLeft = new QSplitter(Qt::Horizontal, this);
    SplitterLeft->setObjectName(QStringLiteral("SplitterLeft"));
    // Stops the user from dragging a pane down to nothing, so the minimum widths set for the panes
    // keep their effect.
    SplitterLeft->setChildrenCollapsible(false);
    outer->addWidget(SplitterLeft, 1);

    // --- the folder tree
    PanelLeft = new QWidget(SplitterLeft);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelLeft->setMinimumWidth(100);
    auto* left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    TreeListFolder = new TTreeList(PanelLeft);
    TreeListFolder->setObjectName(QStringLiteral("TreeListFolder"));
    TreeListFolder->SetEditing(false);
    TreeListFolder->setHeaderHidden(true);
    TreeListFolder->SetShowGrid(false);
    // Creates a column for each field the tree needs but shows CAPTIO alone; the others are there
    // for sorting and for the tree's structure. FOLSOR gives the order of the folders, ascending.
    // The caption shown is CAPTIO, whereas renaming a folder reads and writes FOLCAP.
    for (const char* field : {"CAPTIO", "EMANUM", "IDENTI", "PARENT", "FOLSOR", "FOLUNR", "FOLPAT", "FOLICN"}) {
        TGridColumn* c =
            TreeListFolder->CreateColumn(QStringLiteral("TreeListFolder") + QLatin1String(field), QLatin1String(field));
        c->Visible = qstrcmp(field, "CAPTIO") == 0;
        // The folder's name; the rest is the tree's own.
        c->Caption = c->Visible ? TranslateText(QStringLiteral("Ordner"))
                                : QLatin1String(field) + QStringLiteral(" (invisible)");
        c->Editing = false;
        if (qstrcmp(field, "FOLSOR") == 0) {
            c->SortOrder = TGridSortOrder::Ascending;
            c->SortIndex = 0;
        }
    }
    TreeListFolder->SetColumnAutoWidth(true);
    // Shows a folder in bold while its FOLUNR is not 0. The row passed in is a row of the table,
    // so the value is read without moving the current folder.
    TreeListFolder->OnGetContentStyle = [this](int row, const TGridColumn*, TGridContentStyle& style) {
        if (!iMemFolder)
            return;
        const TField* unread = iMemFolder->FindField(QStringLiteral("FOLUNR"));
        style.Bold = unread && iMemFolder->RowValue(row, unread->Index()).toInt() != 0;
    };
    if (UN_MailLocal_Form) {
        // A row becomes a child of the row whose IDENTI equals its PARENT, and -1 marks the top
        // nodes. Other methods rely on the same value: PARENT -1 means a node that holds no mails
        // of its own.
        TreeListFolder->SetTreeFields(QStringLiteral("IDENTI"), QStringLiteral("PARENT"), -1);
        TreeListFolder->SetDataSource(UN_MailLocal_Form->dxMemFolder_Data);
        // The store's table can outlive this window. With this as the context object, Qt drops the
        // connection when the window is destroyed.
        connect(iMemFolder, &TDataSet::currentChanged, this, Guarded([this](int) { FolderChanged(); }));
    }
    // An item view receives its drag and drop events on the viewport, so both the permission and
    // the event filter have to be set there and not on the tree.
    TreeListFolder->viewport()->setAcceptDrops(true);
    TreeListFolder->viewport()->installEventFilter(this);
    TreeListFolder->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeListFolder, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { PopupFolder->popup(TreeListFolder->viewport()->mapToGlobal(pos)); }));
    // A click on a folder ends a search, even a click on the current folder, for which no row
    // change is reported. FolderChanged does not do this, as it returns while the find panel is
    // open. The old value of iInFind is kept first, because the reload is needed just when the
    // list held search results.
    connect(TreeListFolder, &QAbstractItemView::pressed, this, Guarded([this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        const bool reload = iInFind;
        PanelFind->hide();
        iInFind = false;
        if (reload)
            LoadMailFolder(true, true);
    }));
    left->addWidget(TreeListFolder);
    // A changed count or an opened node may need more room than the tree has.
    m_folderFitTimer = new QTimer(this);
    m_folderFitTimer->setSingleShot(true);
    connect(m_folderFitTimer, &QTimer::timeout, this, Guarded([this] { FitFolderPanel(); }));
    const auto fitLater = [this] { m_folderFitTimer->start(0); };
    QAbstractItemModel* folders = TreeListFolder->model();
    connect(folders, &QAbstractItemModel::dataChanged, this, fitLater);
    connect(folders, &QAbstractItemModel::rowsInserted, this, fitLater);
    connect(folders, &QAbstractItemModel::modelReset, this, fitLater);
    connect(folders, &QAbstractItemModel::layoutChanged, this, fitLater);
    connect(TreeListFolder, &QTreeView::expanded, this, fitLater);
    connect(TreeListFolder, &QTreeView::collapsed, this, fitLater);

    // --- the find panel, the grid and the preview
    PanelData = new QWidget(SplitterLeft);
    PanelData->setObjectName(QStringLiteral("PanelData"));
    auto* data = new QVBoxLayout(PanelData);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(0);
    BuildFindPanel();
    data->addWidget(PanelFind);

    Splitter = new QSplitter(Qt::Vertical, PanelData);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    data->addWidget(Splitter, 1);

    // The table behind the mail grid. LoadMailFolder empties and refills it from the store or a
    // mailbox, and FindMails fills it with search results; its current row is the focused mail.
    dxMemMail = new TMemTable(this);
    dxMemMail->setObjectName(QStringLiteral("dxMemMail"));
    CreateMailListFields(dxMemMail);
    dxMemMail->Open();
    dxMemMail_Data = new TDataSource(dxMemMail, this);
    GridMail = new TGrid(Splitter);
    GridMail->setObjectName(QStringLiteral("GridMail"));
    GridMailView = new TGridTableView;
    GridMailView->setObjectName(QStringLiteral("GridMailView"));
    GridMailView->KeyFieldNames = QStringLiteral("EMAFIL");
    GridMailView->SetEditing(false);
    GridMailView->SetMultiSelect(true);
    GridMailView->SetGroupByBox(false);
    GridMailView->SetDataSource(dxMemMail_Data);
    GridMail->AddLevel(GridMailView, QStringLiteral("Tabelle"));
    GridMailView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridMailView, &QWidget::customContextMenuRequested, this, Guarded([this](const QPoint& pos) {
        PopupExtras->popup(GridMailView->viewport()->mapToGlobal(pos));
    }));
    // Group headings do not open anything. A double click in the rating column changes the rating,
    // and one in another column takes the same way as the link "Edit".
    connect(GridMailView, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.isValid() || index.data(GridRole::GroupRow).toBool())
            return;
        const TGridColumn* column = GridMailView->Column(index.column());
        if (column && column->FieldName == QLatin1String("EMABEW"))
            ChangeRating();
        else
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));
    connect(dxMemMail, &TDataSet::currentChanged, this, Guarded([this](int) { MailFocusChanged(); }));
    // Two filters are needed because keys arrive at the view and mouse events at its viewport;
    // eventFilter tells them apart by the watched object.
    GridMailView->installEventFilter(this);
    GridMailView->viewport()->installEventFilter(this);

    // Created after GridMail, so it is the second pane of Splitter. The stretch factors below and
    // the sizes set in SetPreview count on that order.
    PanelPreview = new QWidget(Splitter);
    PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
    PanelPreview->setMinimumSize(150, 150);
    BuildPreview();
    // The preview keeps its kept size; the grid takes what the window gains.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);

    // Adding the panels again fixes their order: the tree is pane 0 and the data pane 1, as
    // setSizes in ReadSettings expects.
    SplitterLeft->addWidget(PanelLeft);
    SplitterLeft->addWidget(PanelData);
    SplitterLeft->setStretchFactor(1, 1);

    // --- the side panel
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    AdvFunctionPanel->SetHeaderCaption(QStringLiteral("Funktionen"));
    outer->addWidget(AdvFunctionPanel);

    m_printMemo = nullptr;
}

// Builds the search panel, which stays hidden until ToggleFindPanel opens it. The icon in the
// field, the Enter key and the button start the same search: from the first hit and with its
// preview.
void TEM_MailList_Form::BuildFindPanel()
{
    PanelFind = new QWidget(PanelData);
    PanelFind->setObjectName(QStringLiteral("PanelFind"));
    auto* layout = new QGridLayout(PanelFind);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* label = new QLabel(QStringLiteral("Suchen"), PanelFind);
    label->setObjectName(QStringLiteral("LabelFind"));
    layout->addWidget(label, 0, 0);
    EditFind = new QLineEdit(PanelFind);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setClearButtonEnabled(true);
    QAction* search = EditFind->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
    search->setObjectName(QStringLiteral("EditFindButton"));
    connect(search, &QAction::triggered, this, Guarded([this] { FindMails(true, true, -1); }));
    connect(EditFind, &QLineEdit::returnPressed, this, Guarded([this] { FindMails(true, true, -1); }));
    layout->addWidget(EditFind, 0, 1, 1, 5);
    auto* inLabel = new QLabel(QStringLiteral("Suchen in"), PanelFind);
    inLabel->setObjectName(QStringLiteral("LabelFindIn"));
    layout->addWidget(inLabel, 1, 0);
    // Holds the addresses of the member pointers, so the loop below can create each box and store
    // it in its member in one go. The boxes stand in the grid's columns 1 to 5, in the order of
    // this table.
    const struct {
        QCheckBox** Box;
        const char* Name;
        const char* Caption;
    } boxes[] = {{&CheckFindEMASUB, "CheckFindEMASUB", "Betreff"}, {&CheckFindEMAREC, "CheckFindEMAREC", "Empfänger"},
                 {&CheckFindEMAFRO, "CheckFindEMAFRO", "Absender"}, {&CheckFindEMACC, "CheckFindEMACC", "CC"},
                 {&CheckFindEMABCC, "CheckFindEMABCC", "BCC"}};
    int column = 1;
    for (const auto& b : boxes) {
        *b.Box = new QCheckBox(QString::fromUtf8(b.Caption), PanelFind);
        (*b.Box)->setObjectName(QLatin1String(b.Name));
        layout->addWidget(*b.Box, 1, column++);
    }
    auto* optLabel = new QLabel(QStringLiteral("Optionen"), PanelFind);
    optLabel->setObjectName(QStringLiteral("LabelFindOptions"));
    layout->addWidget(optLabel, 2, 0);
    CheckFindEMAFOL = new QCheckBox(QStringLiteral("Nur im aktuellen Ordner suchen"), PanelFind);
    CheckFindEMAFOL->setObjectName(QStringLiteral("CheckFindEMAFOL"));
    layout->addWidget(CheckFindEMAFOL, 2, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    ButtonFindShow = new QPushButton(QStringLiteral("E-Mail zeigen"), PanelFind);
    ButtonFindShow->setObjectName(QStringLiteral("ButtonFindShow"));
    ButtonFind = new QPushButton(QStringLiteral("Suchen"), PanelFind);
    ButtonFind->setObjectName(QStringLiteral("ButtonFind"));
    ButtonFindClose = new QPushButton(QStringLiteral("Schliessen"), PanelFind);
    ButtonFindClose->setObjectName(QStringLiteral("ButtonFindClose"));
    buttons->addStretch();
    for (QPushButton* b : {ButtonFindShow, ButtonFind, ButtonFindClose}) {
        // An auto-default button takes the Enter key in a dialog, but here Enter belongs to the
        // search field and starts the search.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons, 3, 0, 1, 6);
    connect(ButtonFind, &QPushButton::clicked, this, Guarded([this] { FindMails(true, true, -1); }));
    // iInFind is reset before the load, so that the actions on the list treat it as a folder
    // again. The tree stands on the folder of the mail focused last, because SyncFolderToMail
    // moved it there, and that folder is loaded.
    connect(ButtonFindClose, &QPushButton::clicked, this, Guarded([this] {
        iInFind = false;
        PanelFind->hide();
        LoadMailFolder(true, true);
    }));
    // Leaves the search and shows the hit in its own folder. Folder and file name are read before
    // the call, since GoToMailFolder empties the table they come from.
    connect(ButtonFindShow, &QPushButton::clicked, this, Guarded([this] {
        if (HasFocusedMail())
            GoToMailFolder(MailValue("EMAFOL").toInt(), MailValue("EMAFIL").toString());
    }));
    PanelFind->hide();
}

// Builds the preview: the header lines on top, and below them a tab widget with pages for HTML,
// text, attachments and an empty page. ShowMail fills the pages and ClearPreview empties them;
// both decide through SetTabShown which tabs can be seen.
void TEM_MailList_Form::BuildPreview()
{
    auto* layout = new QVBoxLayout(PanelPreview);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    PanelInfo = new QWidget(PanelPreview);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    auto* info = new QGridLayout(PanelInfo);
    info->setContentsMargins(4, 2, 4, 2);
    info->setVerticalSpacing(1);
    const struct {
        const char* Caption;
        QLabel** Value;
        const char* Name;
    } lines[] = {{"Betreff:", &MessageSubject, "MessageSubject"}, {"Von:", &MessageFrom, "MessageFrom"},
                 {"An:", &MessageTo, "MessageTo"},                {"CC:", &MessageCC, "MessageCC"},
                 {"Anlagen:", &MessageAttachment, "MessageAttachment"}};
    int row = 0;
    // The value labels are set to plain text, as subject and addresses come from the sender:
    // QLabel would otherwise guess, and draw a subject such as "<b>Hi</b>" as markup. They can be
    // selected with the mouse, so an address can be copied.
    for (const auto& line : lines) {
        auto* caption = new QLabel(QString::fromUtf8(line.Caption), PanelInfo);
        caption->setObjectName(QStringLiteral("Label") + QLatin1String(line.Name));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        *line.Value = new QLabel(PanelInfo);
        (*line.Value)->setObjectName(QLatin1String(line.Name));
        (*line.Value)->setTextFormat(Qt::PlainText);
        (*line.Value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        info->addWidget(caption, row, 0);
        info->addWidget(*line.Value, row, 1);
        ++row;
    }
    info->setColumnStretch(1, 1);
    layout->addWidget(PanelInfo);

    PageControlMail = new QTabWidget(PanelPreview);
    PageControlMail->setObjectName(QStringLiteral("PageControlMail"));
    TabHTML = new QWidget;
    TabHTML->setObjectName(QStringLiteral("TabHTML"));
    WebBrowser = RequireHTMLBrowser(TabHTML);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    (new QVBoxLayout(TabHTML))->addWidget(WebBrowser);
    TabHTML->layout()->setContentsMargins(0, 0, 0, 0);
    // The preview does not follow a link itself: web and mailto links go to the desktop, others
    // are dropped without a message.
    connect(WebBrowser, &THTMLBrowser::LinkClicked, this, [](const QUrl& url) {
        if (OpensInDesktopBrowser(url))
            QDesktopServices::openUrl(url);
    });
    TabText = new QWidget;
    TabText->setObjectName(QStringLiteral("TabText"));
    MemoText = new QPlainTextEdit(TabText);
    MemoText->setObjectName(QStringLiteral("MemoText"));
    MemoText->setReadOnly(true);
    MemoText->setFont(QFont(QStringLiteral("Courier New")));
    (new QVBoxLayout(TabText))->addWidget(MemoText);
    TabText->layout()->setContentsMargins(0, 0, 0, 0);
    TabAttachment = new QWidget;
    TabAttachment->setObjectName(QStringLiteral("TabAttachment"));
    // Table, source, grid and view are made together and taken over into the members. ShowMail
    // fills the table, and AttachmentAction works on its table and view.
    const TAttachmentGrid attachments = MakeAttachmentGrid(this, TabAttachment);
    dxMemAttachment = attachments.Table;
    dxMemAttachment_Data = attachments.Source;
    GridAttachment = attachments.Grid;
    GridAttachmentView = attachments.View;
    connect(GridAttachmentView, &QAbstractItemView::doubleClicked, this,
            Guarded([this](const QModelIndex&) { AttachmentAction(0); }));
    // The buttons of each attachment: "Öffnen" (the default, as a double
    // click) and "Speichern".
    GridAttachmentViewButtons = AddAttachmentButtons(GridAttachmentView, 0, Guarded([this](int button) {
        AttachmentAction(button);
    }));
    GridAttachmentView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridAttachmentView, &QWidget::customContextMenuRequested, this, Guarded([this](const QPoint& pos) {
        PopupAttachment->popup(GridAttachmentView->viewport()->mapToGlobal(pos));
    }));
    (new QVBoxLayout(TabAttachment))->addWidget(GridAttachment);
    TabAttachment->layout()->setContentsMargins(0, 0, 0, 0);
    // The page shown when there is nothing to preview. Its tab stays hidden from the start, and it
    // is reached by setCurrentWidget alone.
    TabEmpty = new QWidget;
    TabEmpty->setObjectName(QStringLiteral("TabEmpty"));
    PageControlMail->addTab(TabHTML, QStringLiteral("Nachricht (HTML)"));
    PageControlMail->addTab(TabText, QStringLiteral("Nachricht (Text)"));
    PageControlMail->addTab(TabAttachment, QStringLiteral("Anlagen"));
    PageControlMail->addTab(TabEmpty, QStringLiteral("<Empty>"));
    PageControlMail->setTabVisible(PageControlMail->indexOf(TabEmpty), false);
    layout->addWidget(PageControlMail, 1);
}

// Creates the popup menus with their handlers. Some are opened by links of the side panel, others
// by a right click on the tree, the mail grid or the attachments. Items that are hidden or
// triggered from elsewhere are kept in members; the others are known to their menu alone.
void TEM_MailList_Form::BuildMenus()
{
    // Takes the member pointer by reference, so the menu is created, named and stored by one call.
    auto menu = [this](QMenu*& m, const char* name) {
        m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
    };
    menu(PopupPrint, "PopupPrint");
    connect(AddMenuItem(PopupPrint, "PopupPrintList", "E-Mail Liste"), &QAction::triggered, this,
            Guarded([this] { PrintList(); }));
    PopupPrintHTML = AddMenuItem(PopupPrint, "PopupPrintHTML", "Nachricht (HTML)");
    connect(PopupPrintHTML, &QAction::triggered, this, Guarded([this] { PrintHTML(); }));
    PopupPrintText = AddMenuItem(PopupPrint, "PopupPrintText", "Nachricht (Text)");
    connect(PopupPrintText, &QAction::triggered, this, Guarded([this] { PrintText(); }));
    PopupPrintAttachment = AddMenuItem(PopupPrint, "PopupPrintAttachment", "Anlagen");
    connect(PopupPrintAttachment, &QAction::triggered, this, Guarded([this] { PrintAttachments(); }));
    // Runs each time the menu opens and offers just the pages the current mail has, since the
    // visible tabs change with each mail shown.
    connect(PopupPrint, &QMenu::aboutToShow, this, [this] {
        PopupPrintHTML->setVisible(PageControlMail->isTabVisible(PageControlMail->indexOf(TabHTML)));
        PopupPrintText->setVisible(PageControlMail->isTabVisible(PageControlMail->indexOf(TabText)));
        PopupPrintAttachment->setVisible(PageControlMail->isTabVisible(PageControlMail->indexOf(TabAttachment)));
    });

    menu(PopupReport, "PopupReport");
    // Copied into both handlers below. It is a local object that is gone once BuildMenus returns,
    // so the handlers must not hold a reference to it.
    auto report = [this](bool iLoad) {
        ShowReportDialog(this, iLoad, objectName(), {GridMailView});
    };
    connect(AddMenuItem(PopupReport, "PopupReportOpen", "Öffnen"), &QAction::triggered, this,
            Guarded([report] { report(true); }));
    connect(AddMenuItem(PopupReport, "PopupReportSave", "Speichern"), &QAction::triggered, this,
            Guarded([report] { report(false); }));

    menu(PopupExpandCollapse, "PopupExpandCollapse");
    connect(AddMenuItem(PopupExpandCollapse, "PopupExpand", "Alles aufklappen"), &QAction::triggered, this,
            Guarded([this] { GridMailView->FullExpand(); }));
    connect(AddMenuItem(PopupExpandCollapse, "PopupCollapse", "Alles zuklappen"), &QAction::triggered, this,
            Guarded([this] { GridMailView->FullCollapse(); }));

    menu(PopupGroup, "PopupGroup");
    connect(AddMenuItem(PopupGroup, "PopupGroupOn", "Aktivieren"), &QAction::triggered, this,
            Guarded([this] { GroupByAge(true); }));
    connect(AddMenuItem(PopupGroup, "PopupGroupOff", "Deaktivieren"), &QAction::triggered, this,
            Guarded([this] { GroupByAge(false); }));

    menu(PopupPreview, "PopupPreview");
    // These three are members because ReadSettings triggers them to restore the kept position.
    PopupPreviewNone = AddMenuItem(PopupPreview, "PopupPreviewNone", "Ausblenden");
    PopupPreviewBottom = AddMenuItem(PopupPreview, "PopupPreviewBottom", "Unten anzeigen");
    PopupPreviewRight = AddMenuItem(PopupPreview, "PopupPreviewRight", "Rechts anzeigen");
    connect(PopupPreviewNone, &QAction::triggered, this, Guarded([this] { SetPreview(TPreviewPosition::None); }));
    connect(PopupPreviewBottom, &QAction::triggered, this, Guarded([this] { SetPreview(TPreviewPosition::Bottom); }));
    connect(PopupPreviewRight, &QAction::triggered, this, Guarded([this] { SetPreview(TPreviewPosition::Right); }));

    menu(PopupFolder, "PopupFolder");
    connect(AddMenuItem(PopupFolder, "PopupFolderExpand", "Alles aufklappen"), &QAction::triggered, this,
            Guarded([this] { TreeListFolder->FullExpand(); }));
    connect(AddMenuItem(PopupFolder, "PopupFolderCollapse", "Alles zuklappen"), &QAction::triggered, this,
            Guarded([this] { TreeListFolder->FullCollapse(); }));
    PopupFolder->addSeparator();
    connect(AddMenuItem(PopupFolder, "PopupFolderNew", "Ordner anlegen"), &QAction::triggered, this,
            Guarded([this] { CreateFolder(); }));
    connect(AddMenuItem(PopupFolder, "PopupFolderEdit", "Ordner ändern"), &QAction::triggered, this,
            Guarded([this] { EditFolder(); }));
    connect(AddMenuItem(PopupFolder, "PopupFolderDelete", "Ordner löschen"), &QAction::triggered, this,
            Guarded([this] { DeleteFolder(); }));
    PopupFolder->addSeparator();
    connect(AddMenuItem(PopupFolder, "PopupFolderRules", "Lokale Eingangs- und Ausgangsregeln"), &QAction::triggered,
            this, Guarded([this] { ShowMailRules(this); }));

    menu(PopupAttachment, "PopupAttachment");
    connect(AddMenuItem(PopupAttachment, "PopupAttachmentOpen", "Öffnen"), &QAction::triggered, this,
            Guarded([this] { AttachmentAction(0); }));
    connect(AddMenuItem(PopupAttachment, "PopupAttachmentSave", "Speichern"), &QAction::triggered, this,
            Guarded([this] { AttachmentAction(1); }));
    connect(AddMenuItem(PopupAttachment, "PopupAttachmentSaveAll", "Alles speichern"), &QAction::triggered, this,
            Guarded([this] { AttachmentAction(2); }));

    // Kept in members for two uses: the side panel's links "Answer", "AnswerAll", "Relay" and
    // "Copy" trigger them, and the link "Extras" hides them while it shows this menu.
    menu(PopupExtras, "PopupExtras");
    PopupExtrasAnswer = AddMenuItem(PopupExtras, "PopupExtrasAnswer", "Antworten");
    PopupExtrasAnswerAll = AddMenuItem(PopupExtras, "PopupExtrasAnswerAll", "Allen antworten");
    PopupExtrasRelay = AddMenuItem(PopupExtras, "PopupExtrasRelay", "Weiterleiten");
    PopupExtrasCopy = AddMenuItem(PopupExtras, "PopupExtrasCopy", "Überarbeiten");
    connect(PopupExtrasAnswer, &QAction::triggered, this,
            Guarded([this] { OpenMailInComposer(TMailType::mtAnswer); }));
    connect(PopupExtrasAnswerAll, &QAction::triggered, this,
            Guarded([this] { OpenMailInComposer(TMailType::mtAnswerAll); }));
    connect(PopupExtrasRelay, &QAction::triggered, this, Guarded([this] { OpenMailInComposer(TMailType::mtRelay); }));
    connect(PopupExtrasCopy, &QAction::triggered, this, Guarded([this] { OpenMailInComposer(TMailType::mtCopy); }));
    PopupExtrasSeparator = PopupExtras->addSeparator();
    PopupExtrasDelete = AddMenuItem(PopupExtras, "PopupExtrasDelete", "Löschen");
    connect(PopupExtrasDelete, &QAction::triggered, this,
            Guarded([this] { DeleteSelectedMails(false); }));
    connect(AddMenuItem(PopupExtras, "PopupExtrasDeleteAll", "Alles löschen"), &QAction::triggered, this,
            Guarded([this] { DeleteSelectedMails(true); }));
    PopupExtras->addSeparator();
    connect(AddMenuItem(PopupExtras, "PopupExtrasUnread", "Als ungelesen markieren"), &QAction::triggered, this,
            Guarded([this] { SetSelectedUnread(); }));
    PopupExtras->addSeparator();
    connect(AddMenuItem(PopupExtras, "PopupExtrasOpenFile", "Aus Datei laden"), &QAction::triggered, this,
            Guarded([this] {
                // Checked before the file dialog, so the user is not asked for a file that nothing
                // could open.
                if (!OpenStoredMailInComposer)
                    Services::NotInstalled("OpenStoredMailInComposer");
                const QString file = QFileDialog::getOpenFileName(
                    this, QString(), ArchiveDialogFolder(), TranslateText(QStringLiteral("E-Mail")) + QStringLiteral(" (*.eml);;")
                                                    + TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)"));
                RememberArchiveFolder(file);
                if (!file.isEmpty())
                    OpenStoredMailInComposer(TMailType::mtOpen, file);
            }));
    connect(AddMenuItem(PopupExtras, "PopupExtrasSaveFile", "In Datei speichern"), &QAction::triggered, this,
            Guarded([this] {
                if (!HasFocusedMail())
                    return;
                // A mail with EMANUM 0 lies as a file in the store and has its own save dialog. A
                // mail on a server has no such file: the target is asked for here, and
                // UN_MailIMAP_Form then writes the mail there, found by account, mailbox and
                // EMAFIL.
                if (MailValue("EMANUM").toInt() == 0) {
                    SaveMailToFileDialog(MailValue("EMAFIL").toString(), MailValue("EMASUB").toString());
                    return;
                }
                const QString target = QFileDialog::getSaveFileName(
                    this, QString(), QDir(ArchiveDialogFolder()).filePath(MailSaveFileName(MailValue("EMASUB").toString())));
                RememberArchiveFolder(target);
                if (!target.isEmpty() && UN_MailIMAP_Form)
                    UN_MailIMAP_Form->SaveMailToFile(MailValue("EMANUM").toInt(), MailValue("EMAPAT").toString(),
                                                     MailValue("EMAFIL").toString(), target);
            }));
    PopupExtras->addSeparator();
    connect(AddMenuItem(PopupExtras, "PopupExtrasUndelete", "IMAP Löschkennzeichen zurücknehmen"), &QAction::triggered,
            this, Guarded([this] { UndeleteImapMails(); }));
    connect(AddMenuItem(PopupExtras, "PopupExtrasExpunge", "IMAP Ordner aufräumen (endgültig löschen)"),
            &QAction::triggered, this, Guarded([this] { ExpungeImapFolder(); }));
    connect(AddMenuItem(PopupExtras, "PopupExtrasDocument", "Als Dokument anlegen"), &QAction::triggered, this,
            Guarded([this] {
                if (!HasFocusedMail())
                    return;
                TMailDocumentSource source;
                source.EMAFIL = MailValue("EMAFIL").toString();
                // A mail on a server is named by its account, mailbox and EMAFIL. A local one is
                // named by its full path, which is why EMAFIL is turned into a path in the other
                // branch alone.
                if (const int emanum = MailValue("EMANUM").toInt(); emanum != 0) {
                    source.Type = QStringLiteral("IMAP");
                    source.EMANUM = emanum;
                    source.EMAPAT = MailValue("EMAPAT").toString();
                } else {
                    // A received or sent mail is searched by its sender first.
                    const int top = UN_MailLocal_Form ? UN_MailLocal_Form->GetParentFolder(MailValue("EMAFOL").toInt())
                                                      : -1;
                    // Without the store top is -1, which leaves CheckFrom false.
                    source.CheckFrom = top == 2 || top == 3;
                    source.EMAFIL = TUN_MailLocal_Form::MailFilePath(source.EMAFIL);
                }
                StoreMailAsDocument(source);
            }));
    PopupExtras->addSeparator();
    connect(AddMenuItem(PopupExtras, "PopupExtrasColor", "Farbe ändern"), &QAction::triggered, this,
            Guarded([this] {
                // Writing to the mails changes the table the grid shows. While iInUpdate is set,
                // MailFocusChanged and FolderChanged return at once, so the preview is not loaded
                // again for a change of color.
                const TFlagGuard updating(iInUpdate);
                ChangeSelectedMailsColor(GridMailView);
            }));
    connect(AddMenuItem(PopupExtras, "PopupExtrasRating", "Bewertung ändern"), &QAction::triggered, this,
            Guarded([this] { ChangeRating(); }));
    connect(AddMenuItem(PopupExtras, "PopupExtrasReset", "AW/WG zurücksetzen"), &QAction::triggered, this,
            Guarded([this] {
                const TFlagGuard updating(iInUpdate);
                ResetSelectedMailsAnsweredForwarded(GridMailView);
            }));
}

// Creates the columns from MailColumns with their default order, widths and pictures, all between
// BeginUpdate and EndUpdate. It depends on the fields CreateMailListFields made and has to run
// before the kept layout is restored.
void TEM_MailList_Form::BuildColumns()
{
    GridMailView->BeginUpdate();
    for (const TMailColumn& column : MailColumns) {
        TGridColumn* c = GridMailView->CreateColumn(QStringLiteral("GridMailView") + QLatin1String(column.Field),
                                                    QLatin1String(column.Field));
        c->Visible = column.Shown;
        c->Editing = false;
    }
    // The list starts with the newest mail on top, unless the kept layout says otherwise.
    TGridColumn* date = GridMailView->ColumnByFieldName(QStringLiteral("EMADAT"));
    date->SortOrder = TGridSortOrder::Descending;
    date->SortIndex = 0;
    // Wide enough for a date with its time and seconds, in the bold font of unread mails.
    QFont bold = GridMailView->font();
    bold.setBold(true);
    // Measured in bold because unread mails are drawn that way and need more room. A text of 130
    // pixels gives 150 with the margin of 20; one of 90 would give 110 and is raised to 120.
    date->Width = std::max(120, QFontMetrics(bold).horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 20);
    GridMailView->ColumnByFieldName(QStringLiteral("EMASUB"))->Width = 250;
    GridMailView->ColumnByFieldName(QStringLiteral("EMAFRO"))->Width = 180;
    GridMailView->ColumnByFieldName(QStringLiteral("EMAREC"))->Width = 180;
    const TGlobal_Layout_Form* layout = Global_Layout_Form;
    // Maps the values of a field to pictures: EMAUNR "T" shows picture 0 and "F" picture 1, while
    // the numbered fields use their value as the index. Images are pointers to the lists of
    // Global_Layout_Form, not copies, so that form has to outlive the grid; without it the
    // pointers are null.
    const struct {
        const char* Field;
        QList<TGridImageItem> Items;
        const QList<QPixmap>* Images;
        int Width;
    } pictures[] = {
        {"EMAUNR",
         {{QStringLiteral("T"), QString(), 0}, {QStringLiteral("F"), QString(), 1}},
         layout ? &layout->ImageListMail : nullptr,
         24},
        {"EMADEL",
         {{QStringLiteral("T"), QString(), 0}, {QStringLiteral("F"), QString(), 1}},
         layout ? &layout->ImageListMailDelete : nullptr,
         24},
        {"CALC_EMABEA", NumberedImages(4), layout ? &layout->ImageListMailEdit : nullptr, 24},
        {"EMAPRI", NumberedImages(5), layout ? &layout->ImageListPriority : nullptr, 24},
        {"EMABEW", NumberedImages(6), layout ? &layout->ImageListStars : nullptr, 70},
    };
    for (const auto& p : pictures) {
        TGridColumn* c = GridMailView->ColumnByFieldName(QLatin1String(p.Field));
        c->Kind = TGridColumnKind::ImageComboBox;
        c->Items = p.Items;
        c->Images = p.Images;
        c->Width = p.Width;
    }
    // The size in KB with its unit; "?" where the server named none.
    TGridColumn* size = GridMailView->ColumnByFieldName(QStringLiteral("EMASIZ"));
    size->OnGetDisplayText = [](const QVariant&, const QString& text) { return MailSizeDisplayText(text); };
    size->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The age shows its group's name; the value orders the groups.
    TGridColumn* age = GridMailView->ColumnByFieldName(QStringLiteral("CALC_EMAOLD"));
    age->Kind = TGridColumnKind::ImageComboBox;
    // Maps each age value to the text shown for it. The index -1 names no picture, so these items
    // carry text alone.
    for (const QString& value : MailAgeGroupValues())
        age->Items << TGridImageItem{value, MailAgeDisplayText(value), -1};
    GridMailView->FooterSummaryItems = {
        {QStringLiteral("EMASUB"), TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    GridMailView->SummariesChanged();
    GridMailView->OnGetContentStyle = [this](int row, const TGridColumn*, TGridContentStyle& style) {
        MailCellStyle(row, style);
    };
    GridMailView->EndUpdate();
}

// Styles one row of the grid: MailRowStyle picks bold and strike-out from the mail's marks and
// folder, and the color from EMACOL is set afterwards whatever the style is.
void TEM_MailList_Form::MailCellStyle(int iRow, TGridContentStyle& oStyle) const
{
    // Reads by row number and leaves the current record where it is. Moving it during painting
    // would emit currentChanged and so load mails into the preview.
    auto value = [this, iRow](const char* field) {
        return dxMemMail->RowValue(iRow, dxMemMail->FieldByName(QLatin1String(field))->Index());
    };
    switch (MailRowStyle(value("EMAUNR").toString(), value("EMANUM").toInt(), value("EMADEL").toString(),
                         value("EMAFOL").toInt())) {
    case TMailRowStyle::BoldStrikeOut:
        oStyle.Bold = oStyle.StrikeOut = true;
        break;
    case TMailRowStyle::Bold:
        oStyle.Bold = true;
        break;
    case TMailRowStyle::StrikeOut:
        oStyle.StrikeOut = true;
        break;
    case TMailRowStyle::Default:
        break;
    }
    oStyle.TextColor = MailRowColor(value("EMACOL"));
}

// Fills the side panel with its links. The third value of a link is its anchor, which
// AdvFunctionPanelAnchorClick compares as text, so a new link needs a branch there and a renamed
// anchor has to be changed in both places. SettingMailDeleteAfterLoad is read when the links are
// built, so a later change needs a new call.
void TEM_MailList_Form::BuildFunctionPanel()
{
    AdvFunctionPanel->ClearLinks();
    QList<TtrFunctionPanel::TLink> links = {
        {"System", 0, "Print", "Drucken"},
        {"System", 1, "Export", "Exportieren"},
        {"System", 2, "Folder", "Ordner verwalten"},
        {"System", 3, "Archive", "Archivierung"},
        {"Ansicht", 4, "EditFields", "Anpassen"},
        {"Ansicht", 5, "Preview", "Voransicht"},
        {"Ansicht", 6, "Group", "Nach Alter gruppieren"},
        {"Ansicht", 7, "Report", "Bericht"},
        {"Ansicht", 8, "ExpandCollapse", "Auf-/zuklappen"},
        {"Ansicht", 9, "ShowRecord", "Datensatz zeigen"},
        {"Ansicht", 10, "Find", "Suchen"},
        {"Nachrichten", 11, "New", "Neu"},
        {"Nachrichten", 12, "Edit", "Anzeigen/ändern"},
        {"Nachrichten", 13, "Delete", "Löschen"},
        {"Nachrichten", 14, "Answer", "Antworten"},
        {"Nachrichten", 15, "AnswerAll", "Allen antworten"},
        {"Nachrichten", 16, "Relay", "Weiterleiten"},
        {"Nachrichten", 17, "Copy", "Überarbeiten"},
        {"Nachrichten", 18, "Extras", "Extras"},
        {"Aktualisieren", 19, "IMAP", "IMAP Konten laden"},
        {"Aktualisieren", 20, "SendReceive", "Senden/Empfangen"},
        {"Aktualisieren", 13, "DeleteFromServer", "Mails vom Server löschen", !SettingMailDeleteAfterLoad},
        {"Fenster", 21, "Exit", "Schliessen"},
    };
    AdvFunctionPanel->AddLinks(links);
}

// --- settings ----------------------------------------------------------------------

void TEM_MailList_Form::ReadSettings()
{
    // Restores what WriteSettings kept. It works on finished controls and menus, so it has to run
    // after BuildControls and BuildMenus; without stored values the defaults given here apply,
    // such as a search in the subject alone.
    const auto reg = OpenRegistry();
    EditFind->setText(ReadRegString(*reg, Section(), QStringLiteral("Find")));
    const struct {
        QCheckBox* Box;
        const char* Name;
        bool Default;
    } boxes[] = {{CheckFindEMASUB, "EMASUB", true}, {CheckFindEMAREC, "EMAREC", false},
                 {CheckFindEMAFRO, "EMAFRO", false}, {CheckFindEMACC, "EMACC", false},
                 {CheckFindEMABCC, "EMABCC", false}, {CheckFindEMAFOL, "EMAFOL", false}};
    for (const auto& b : boxes)
        b.Box->setChecked(ReadRegBool(*reg, FindSection(), QLatin1String(b.Name), b.Default));
    const int folderWidth = ReadRegInteger(*reg, Section(), QStringLiteral("FolderWidth"), 150);
    // The tree gets its kept width and the data pane the rest, but at least 300: a window 1000
    // wide with 150 for the tree gives 150 and 850. The window may still be small at this point;
    // the splitter scales the two numbers to the room it has.
    SplitterLeft->setSizes({folderWidth, qMax(300, width() - folderWidth)});
    // Just remembered here. The constructor looks the folder up after this method, once the tree
    // can be moved.
    m_lastFolder = ReadRegInteger(*reg, Section(), QStringLiteral("LastFolder"), MailFolderNo::Inbox);
    iPreviewHeight = ReadRegInteger(*reg, Section(), QStringLiteral("PreviewHeight"), 250);
    iPreviewWidth = ReadRegInteger(*reg, Section(), QStringLiteral("PreviewWidth"), 400);
    // Triggering an item runs SetPreview at once, and that uses iPreviewHeight and iPreviewWidth,
    // so the sizes have to be read before this step.
    const QString preview = ReadRegString(*reg, Section(), QStringLiteral("Preview"), QStringLiteral("Bottom"));
    if (preview == QLatin1String("None"))
        PopupPreviewNone->trigger();
    else if (preview == QLatin1String("Bottom"))
        PopupPreviewBottom->trigger();
    else if (preview == QLatin1String("Right"))
        PopupPreviewRight->trigger();
}

// Called by FormClose, when the window is already hidden but its panels still have their sizes.
// Without a current folder LastFolder is written as 0, because an empty variant converts to 0.
void TEM_MailList_Form::WriteSettings()
{
    const auto reg = OpenRegistry();
    WriteRegString(*reg, Section(), QStringLiteral("Find"), EditFind->text());
    WriteRegInteger(*reg, Section(), QStringLiteral("FolderWidth"), PanelLeft->width());
    WriteRegInteger(*reg, Section(), QStringLiteral("LastFolder"), CurrentFolderValue("IDENTI").toInt());
    const struct {
        QCheckBox* Box;
        const char* Name;
    } boxes[] = {{CheckFindEMASUB, "EMASUB"}, {CheckFindEMAREC, "EMAREC"}, {CheckFindEMAFRO, "EMAFRO"},
                 {CheckFindEMACC, "EMACC"},   {CheckFindEMABCC, "EMABCC"}, {CheckFindEMAFOL, "EMAFOL"}};
    for (const auto& b : boxes)
        WriteRegBool(*reg, FindSection(), QLatin1String(b.Name), b.Box->isChecked());
    // Only the place in use has a size that can be measured now. The size of the other place was
    // kept by SetPreview when the preview left it, or is still the one from ReadSettings, and is
    // written back as it stands.
    QString preview = QStringLiteral("None");
    if (m_preview == TPreviewPosition::Bottom) {
        preview = QStringLiteral("Bottom");
        iPreviewHeight = PanelPreview->height();
    } else if (m_preview == TPreviewPosition::Right) {
        preview = QStringLiteral("Right");
        iPreviewWidth = PanelPreview->width();
    }
    WriteRegString(*reg, Section(), QStringLiteral("Preview"), preview);
    WriteRegInteger(*reg, Section(), QStringLiteral("PreviewHeight"), iPreviewHeight);
    WriteRegInteger(*reg, Section(), QStringLiteral("PreviewWidth"), iPreviewWidth);
}

// --- the current folder and mail ---------------------------------------------------

QVariant TEM_MailList_Form::CurrentFolderValue(const char* iField) const
{
    // No folder yields an empty variant, which reads as 0 or an empty text. EMANUM then looks like
    // that of a local folder, so a caller that has to tell the two apart asks HasCurrentFolder
    // first.
    if (!iMemFolder || iMemFolder->IsEmpty())
        return {};
    return iMemFolder->FieldByName(QLatin1String(iField))->Value();
}

bool TEM_MailList_Form::HasCurrentFolder() const { return iMemFolder && !iMemFolder->IsEmpty(); }

// Moves the current row of the store's own table, which the tree follows, and this emits
// currentChanged. A caller that wants no reload holds iInLoadMail or iInUpdate during the call.
// Without the store it returns false.
bool TEM_MailList_Form::LocateFolder(int iIDENTI)
{
    return iMemFolder && iMemFolder->Locate(QStringLiteral("IDENTI"), iIDENTI);
}

bool TEM_MailList_Form::HasFocusedMail() const
{
    return !dxMemMail->IsEmpty() && dxMemMail->CurrentRow() >= 0;
}

QVariant TEM_MailList_Form::MailValue(const char* iField) const
{
    // Without a focused mail an empty variant comes back. It reads as 0 or an empty text, so a
    // test such as EMAUNR equal to "T" fails without a check of its own.
    if (!HasFocusedMail())
        return {};
    return dxMemMail->FieldByName(QLatin1String(iField))->Value();
}

TMailFindOptions TEM_MailList_Form::FindOptions() const
{
    TMailFindOptions options;
    options.EMASUB = CheckFindEMASUB->isChecked();
    options.EMAREC = CheckFindEMAREC->isChecked();
    options.EMAFRO = CheckFindEMAFRO->isChecked();
    options.EMACC = CheckFindEMACC->isChecked();
    options.EMABCC = CheckFindEMABCC->isChecked();
    options.EMAFOL = CheckFindEMAFOL->isChecked();
    return options;
}

// The n-th record row of the grid in its order (groups skipped); -1 for
// the last. False when the grid has no record rows.
bool TEM_MailList_Form::FocusGridRow(int iPosition)
{
    TGridGroupModel* model = GridMailView->ViewModel();
    if (!model)
        return false;
    // Keeps the last record row met, which covers three cases in one loop. With the rows heading,
    // A, B, heading, C, position 2 stops at C, position -1 runs through to C, and a position of 7
    // ends at C as well. Only a grid without record rows leaves -1.
    int found = -1;
    int seen = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->IsGroupRow(r))
            continue;
        // Sorting and grouping give the grid another order than the table, so the grid's row has
        // to be turned into the table's row.
        found = model->DataSetRow(r);
        if (iPosition >= 0 && seen == iPosition)
            break;
        ++seen;
    }
    if (found < 0)
        return false;
    // Emits currentChanged, which loads the preview unless the caller has set iInLoadMail or
    // iInUpdate.
    dxMemMail->SetCurrentRow(found);
    return true;
}

int TEM_MailList_Form::MailRowCount() const { return dxMemMail->RecordCount(); }

// --- loading ------------------------------------------------------------------------

void TEM_MailList_Form::LoadMailFolder(bool iGotoFirst, bool iLoadMail)
{
    LoadMailFolder(iGotoFirst, iLoadMail, -1, false);
}

// Fills the list from the current folder: local folders through FillLocalMailFolder, mailboxes
// through UN_MailIMAP_Form. iGotoFirst and iIndex say which row is focused afterwards, and
// iLoadMail whether its mail is shown. During sending and receiving the preview stays as it is, so
// the mail being read is not replaced.
void TEM_MailList_Form::LoadMailFolder(bool iGotoFirst, bool iLoadMail, int iIndex, bool iInSendReceive)
{
    if (iLoadMail && !iInSendReceive)
        ClearPreview();
    if (!HasCurrentFolder())
        return;
    const TWaitCursor wait;
    // Emptying and refilling the table moves its current row. Without the flag MailFocusChanged
    // would answer with ShowMail for mails that are merely passed over.
    const TFlagGuard loading(iInLoadMail);
    // Read before the table is emptied, so that PositionAfterLoad can find the same mail again in
    // the new list.
    const QString focused = MailValue("EMAFIL").toString();
    const int emanum = CurrentFolderValue("EMANUM").toInt();
    const int identi = CurrentFolderValue("IDENTI").toInt();
    const int parent = CurrentFolderValue("PARENT").toInt();
    // FolderChanged compares with this number and so skips a folder that is already in the list.
    m_loadedFolder = identi;
    {
        // The block ends before PositionAfterLoad is called, because that walks the rows of the
        // grid, which has to follow the table again by then.
        const TControlsOff off(dxMemMail);
        dxMemMail->EmptyTable();
        // A top node, with PARENT -1, matches neither branch, so its list stays empty.
        if (parent != -1 && emanum == 0 && iMemFile)
            FillLocalMailFolder(iMemFile, dxMemMail, identi);
        else if (parent != -1 && emanum != 0 && UN_MailIMAP_Form)
            UN_MailIMAP_Form->LoadMailList(emanum, CurrentFolderValue("FOLPAT").toString(), dxMemMail);
    }
    PositionAfterLoad(focused, iGotoFirst, iIndex);
    // While sending and receiving, a mail is shown only if none was focused before; otherwise the
    // open preview stays. If no mail is to be shown, the preview is emptied just when its mail is
    // no longer in the list, so a plain refresh does not disturb the reader.
    if (iLoadMail && (!iInSendReceive || focused.isEmpty())) {
        if (emanum != 0)
            ShowMailLater(); // the list first, then the server is asked for the mail
        else
            ShowMail();
    } else if (!ListHoldsPreviewedMail())
        ClearPreview(); // purged on the server, moved or deleted meanwhile
}

bool TEM_MailList_Form::ListHoldsPreviewedMail() const
{
    // An empty name means that no mail is shown, so there is nothing the caller would have to
    // clear. Otherwise the three values are compared together, because a file name alone does not
    // tell which account and mailbox a mail on a server belongs to.
    if (m_previewed.EMAFIL.isEmpty())
        return true;
    const int emafil = dxMemMail->FieldByName(QStringLiteral("EMAFIL"))->Index();
    const int emanum = dxMemMail->FieldByName(QStringLiteral("EMANUM"))->Index();
    const int emapat = dxMemMail->FieldByName(QStringLiteral("EMAPAT"))->Index();
    for (int r = 0; r < dxMemMail->RecordCount(); ++r)
        if (dxMemMail->RowValue(r, emafil).toString() == m_previewed.EMAFIL
            && dxMemMail->RowValue(r, emanum).toInt() == m_previewed.EMANUM
            && dxMemMail->RowValue(r, emapat).toString() == m_previewed.EMAPAT)
            return true;
    return false;
}

// Chooses the focused row after a load, in this order: the first row if asked for, the given
// position, the mail focused before, and the first row when that mail is gone or there was none.
// The groups are opened first so that their mails take part in the count. Callers hold
// iInLoadMail, so moving the focus does not load a mail here.
void TEM_MailList_Form::PositionAfterLoad(const QString& iFocused, bool iGotoFirst, int iIndex)
{
    GridMailView->FullExpand();
    if (iGotoFirst) {
        FocusGridRow(0);
    } else if (iIndex != -1) {
        // After a deletion the position now holds the mail that moved up. If the last of five
        // mails, position 4, was deleted, four remain, 4 >= 4 holds, and -1 focuses the new last
        // one.
        FocusGridRow(iIndex >= MailRowCount() ? -1 : iIndex);
    } else if (!iFocused.isEmpty() && !dxMemMail->Locate(QStringLiteral("EMAFIL"), iFocused)) {
        FocusGridRow(0);
    } else if (iFocused.isEmpty()) {
        FocusGridRow(0);
    }
}

// Searches the local mails of iMemFile, not the mailboxes on a server, and puts the hits into the
// same table that LoadMailFolder fills. An empty search text changes nothing. The number and
// account of the current folder are passed along for the option that limits the search to it; -1
// stands for no folder.
void TEM_MailList_Form::FindMails(bool iGotoFirst, bool iLoadMail, int iIndex)
{
    if (EditFind->text().isEmpty())
        return;
    const TWaitCursor wait;
    {
        const TFlagGuard loading(iInLoadMail);
        if (iLoadMail)
            ClearPreview();
        const QString focused = MailValue("EMAFIL").toString();
        {
            const TControlsOff off(dxMemMail);
            FindLocalMails(iMemFile, dxMemMail, EditFind->text(), FindOptions(),
                           HasCurrentFolder() ? CurrentFolderValue("IDENTI").toInt() : -1,
                           CurrentFolderValue("EMANUM").toInt());
        }
        PositionAfterLoad(focused, iGotoFirst, iIndex);
        if (iLoadMail)
            ShowMail();
    }
    // Set before SyncFolderToMail, which returns at once while it is false. From here on
    // ReloadAfterAction repeats the search instead of loading a folder.
    iInFind = true;
    SyncFolderToMail();
}

void TEM_MailList_Form::SyncFolderToMail()
{
    // During a search the tree follows the focused hit. The flag keeps FolderChanged from loading
    // that folder over the search results, and m_loadedFolder is set along so that the folder
    // counts as loaded.
    if (!iInFind || !HasFocusedMail())
        return;
    const TFlagGuard loading(iInLoadMail);
    const int folder = MailValue("EMAFOL").toInt();
    if (LocateFolder(folder))
        m_loadedFolder = folder;
}

void TEM_MailList_Form::GoToMailFolder(int iFolder, const QString& iEMAFIL)
{
    if (iInFind) {
        PanelFind->hide();
        iInFind = false;
    }
    // The move in the tree, the load and the focus on the mail would each set off a handler of
    // their own. Both flags hold them back, so the mail is shown once, by the call at the end. An
    // unknown folder leaves the list as it stands.
    const TFlagGuard loading(iInLoadMail);
    const TFlagGuard updating(iInUpdate);
    if (!LocateFolder(iFolder))
        return;
    LoadMailFolder(false, false);
    dxMemMail->Locate(QStringLiteral("EMAFIL"), iEMAFIL);
    ShowMail();
}

// Opens the tree down to the folders with unread mails, so that their bold captions can be seen at
// the start. Painting is switched off meanwhile, and the tree is drawn once at the end.
void TEM_MailList_Form::ExpandFolderWithUnread()
{
    if (!iMemFolder)
        return;
    TTreeListModel* model = TreeListFolder->TreeModel();
    const int unread = iMemFolder->FieldByName(QStringLiteral("FOLUNR"))->Index();
    TreeListFolder->setUpdatesEnabled(false);
    for (int row = 0; row < iMemFolder->RecordCount(); ++row) {
        if (iMemFolder->RowValue(row, unread).toInt() <= 0)
            continue;
        // Climbs from the folder to its top node and opens each node on the way, as a folder is
        // visible only if its parents are open. A top node without children has nothing to open
        // and is skipped.
        for (QModelIndex node = model->IndexOfDataSetRow(row); node.isValid(); node = node.parent())
            if (node.parent().isValid() || model->hasChildren(node))
                TreeListFolder->expand(node);
    }
    TreeListFolder->setUpdatesEnabled(true);
}

void TEM_MailList_Form::LoadImapAccounts()
{
    if (!UN_MailIMAP_Form || !iMemFolder)
        return;
    {
        // LoadDatabase changes the rows of the folder table, which can move the current one; no
        // folder is to be loaded while that happens.
        const TFlagGuard loading(iInLoadMail);
        UN_MailIMAP_Form->LoadDatabase(); // also drops the rows of accounts no longer active
    }
    // Without an active account the rows may still have changed, because those of former accounts
    // are dropped. The list is therefore loaded again before the return.
    if (!MailRun::HasImapAccount()) {
        ShowMessage(MailRun::NoImapAccountText());
        LoadMailFolder(true, true);
        return;
    }
    // The accounts' nodes open with all their mailboxes.
    TTreeListModel* model = TreeListFolder->TreeModel();
    const int emanum = iMemFolder->FieldByName(QStringLiteral("EMANUM"))->Index();
    const int parent = iMemFolder->FieldByName(QStringLiteral("PARENT"))->Index();
    // The node of an account is a row with an account number above 0 and PARENT -1; the mailboxes
    // below it are opened along with it.
    for (int row = 0; row < iMemFolder->RecordCount(); ++row)
        if (iMemFolder->RowValue(row, emanum).toInt() > 0 && iMemFolder->RowValue(row, parent).toInt() == -1)
            TreeListFolder->expandRecursively(model->IndexOfDataSetRow(row));
    LoadMailFolder(true, true);
}

void TEM_MailList_Form::FolderChanged()
{
    // Answers only the user's own moves in the tree. isHidden tells whether the find panel was
    // closed, whatever the state of the window; while the panel is open the tree follows the hits,
    // and loading would replace them.
    if (!isVisible() || iInLoadMail || iInUpdate || !PanelFind->isHidden())
        return;
    const int identi = CurrentFolderValue("IDENTI").toInt();
    // The row can be reported again without another folder being chosen; the list is then left
    // alone and keeps its focus.
    if (identi == m_loadedFolder)
        return;
    iInFind = false;
    LoadMailFolder(true, true);
}

void TEM_MailList_Form::MailFocusChanged()
{
    // The flags cover loads, drags and changes made by code; what gets through is a move of the
    // focus by the user.
    if (!isVisible() || iInUpdate || iInLoadMail)
        return;
    if (HasFocusedMail()) {
        SyncFolderToMail();
        ShowMail();
        // After the Down or Delete key the list moves on by one step along with the focus. This
        // happens once per key press, since iInScrollKey is reset here, and not while several
        // mails are selected.
        if (iInScrollKey && PreviewVisible() && GridMailView->SelectedDataSetRows().size() <= 1) {
            GridMailView->verticalScrollBar()->setValue(GridMailView->verticalScrollBar()->value() + 1);
            iInScrollKey = false;
        }
    } else {
        ClearPreview();
    }
}

// --- the preview --------------------------------------------------------------------

bool TEM_MailList_Form::PreviewVisible() const { return m_preview != TPreviewPosition::None; }

void TEM_MailList_Form::SetTabShown(QWidget* iTab, bool iShown)
{
    PageControlMail->setTabVisible(PageControlMail->indexOf(iTab), iShown);
    // The empty page has no tab of its own: with nothing else to show the
    // tab row goes.
    bool others = false;
    for (QWidget* tab : {TabHTML, TabText, TabAttachment})
        others = others || PageControlMail->isTabVisible(PageControlMail->indexOf(tab));
    PageControlMail->tabBar()->setVisible(others);
}

// Shows the focused mail once the events now waiting are done, so the list of a mailbox is painted
// before the server is asked. Several calls before the timer fires still lead to one ShowMail, for
// the mail focused at that time.
void TEM_MailList_Form::ShowMailLater()
{
    if (!m_previewTimer) {
        m_previewTimer = new QTimer(this);
        m_previewTimer->setSingleShot(true);
        connect(m_previewTimer, &QTimer::timeout, this, Guarded([this] {
            if (m_closed)
                return;
            // Not in the middle of something else that waits (a load or an
            // action of this window, a question, a mailbox's server): after it.
            if (iInLoadMail || iInUpdate || QApplication::activeModalWidget()
                || (UN_MailIMAP_Form && UN_MailIMAP_Form->Busy())) {
                // Loading now would run into something unfinished, such as a second request while
                // the mailbox's server is still busy. The timer tries again every 20 ms until none
                // of the conditions holds, or until ShowMail or ClearPreview stops it.
                m_previewTimer->start(20);
                return;
            }
            ShowMail();
        }));
    }
    // A zero timer fires once the events waiting now (the grid's painting
    // among them) have been handled.
    m_previewTimer->start(0);
}

// True from ShowMailLater until the mail is shown or the preview is cleared.
bool TEM_MailList_Form::PreviewPending() const { return m_previewTimer && m_previewTimer->isActive(); }

// Stops a waiting timer first, as it would bring a mail back into the emptied preview. The note of
// the mail shown is dropped even if the preview is hidden; the controls are touched only while it
// is visible.
void TEM_MailList_Form::ClearPreview()
{
    if (m_previewTimer)
        m_previewTimer->stop();
    m_previewed = {};
    if (!PreviewVisible())
        return;
    SetTabShown(TabText, false);
    SetTabShown(TabHTML, false);
    SetTabShown(TabAttachment, false);
    SetTabShown(TabEmpty, true);
    PageControlMail->setCurrentWidget(TabEmpty);
    dxMemAttachment->EmptyTable();
    for (QLabel* label : {MessageSubject, MessageFrom, MessageTo, MessageCC, MessageAttachment})
        label->clear();
    MemoText->clear();
    // The browser is sent to a blank page just when it holds something, which spares a navigation
    // for mails without HTML.
    if (WebBrowser->HasDocument() || m_htmlShown) {
        WebBrowser->Stop();
        WebBrowser->NavigateBlank();
        WebBrowser->SetDesignMode(false);
        m_htmlShown = false;
    }
}

void TEM_MailList_Form::ShowMail()
{
    // The mail is shown now, so a waiting request for it has become needless.
    if (m_previewTimer)
        m_previewTimer->stop();
    if (!PreviewVisible() || !HasFocusedMail())
        return;
    const int emanum = MailValue("EMANUM").toInt();
    const QString file = MailValue("EMAFIL").toString();
    const QString path = TUN_MailLocal_Form::MailFilePath(file);
    if (emanum == 0 && !QFileInfo::exists(path)) {
        ShowMessage(TranslateText(QStringLiteral("Mail-Datei nicht gefunden.")));
        return;
    }
    // Asking a server can take a while and let other events through. The flag keeps a change of
    // folder or mail from starting a second load inside this one.
    const TFlagGuard loading(iInLoadMail);
    // Clearing before the read means that a mail which cannot be fetched from the server leaves an
    // empty preview and not the previous mail.
    ClearPreview();
    const TWaitCursor wait;
    IdMessage = std::make_unique<TMailMessage>();
    if (emanum == 0)
        IdMessage->LoadFromFile(path);
    else if (!UN_MailIMAP_Form || !UN_MailIMAP_Form->LoadMail(emanum, MailValue("EMAPAT").toString(), file, *IdMessage))
        return;
    const TMailMessage& message = *IdMessage;
    // Set once the read has succeeded. ListHoldsPreviewedMail compares these values with the rows
    // of the list to see whether the mail is still there; for a local mail the mailbox path is
    // empty.
    m_previewed = {emanum, emanum == 0 ? QString() : MailValue("EMAPAT").toString(), file};

    MessageSubject->setText(DecodeMailHeader(message.Subject()));
    MessageFrom->setText(GetMailFrom(message));
    MessageTo->setText(DecodeMailHeader(message.AddressListText(QStringLiteral("To"))));
    MessageCC->setText(DecodeMailHeader(message.AddressListText(QStringLiteral("Cc"))));

    QStringList text, html;
    bool hasText = false, hasHTML = false;
    int attachments = 0;
    {
        const TControlsOff off(dxMemAttachment);
        dxMemAttachment->EmptyTable();
        // Sorts the parts of the mail: attachments go into the table, text parts into the list for
        // HTML or for plain text. A mail can have several parts of one kind, which are then
        // joined.
        for (int i = 0; i < message.PartCount(); ++i) {
            if (message.IsAttachment(i)) {
                AppendAttachmentRow(dxMemAttachment, message, i);
                ++attachments;
                continue;
            }
            if (!message.IsTextPart(i))
                continue;
            const QString mime = message.PartMimeType(i);
            // Beyond the first part, only types that begin with "text/" count. The first part may
            // go on with another type or none: an empty type at part 0 is taken as plain text
            // further down, while at part 2 it is skipped here.
            if (!mime.startsWith(QLatin1String("text/")) && i > 0)
                continue;
            const QString body = message.PartText(i);
            // A blank part does not count, so a mail whose text part holds nothing but line breaks
            // does not get a text tab.
            if (body.trimmed().isEmpty())
                continue;
            if (mime.contains(QLatin1String("text/html"))) {
                html << body;
                hasHTML = true;
            } else if (mime.contains(QLatin1String("text/plain")) || mime.isEmpty()) {
                text << body;
                hasText = true;
            }
        }
        // Puts the current row on the first attachment, so that opening or saving has one to work
        // on without a click in the grid.
        dxMemAttachment->First();
    }
    if (hasText) {
        QStringList lines;
        // The pattern tries the pair of carriage return and line feed first: "a\r\nb" gives two
        // lines, where the single characters alone would leave an empty line in between.
        for (const QString& t : text)
            lines << t.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        // The text is wrapped here by the setting, and for a value above 0 the constructor has
        // switched off MemoText's own wrapping, so the lines are not broken a second time.
        MemoText->setPlainText(TGlobal_Input_Form::CheckWordWarp(lines, SettingMailWordWrap, true));
        MemoText->moveCursor(QTextCursor::Start);
    }
    if (hasHTML) {
        SetTabShown(TabHTML, true);
        PageControlMail->setCurrentWidget(TabHTML);
        // The pictures a mail carries along are parts of the message, not files the browser could
        // load. InlineMailImages therefore gets the message together with the joined HTML.
        LoadHTMLLines(WebBrowser, {InlineMailImages(TextToHTML(html.join(QLatin1Char('\n')), true), message)},
                      true);
        m_htmlShown = true;
    }
    SetTabShown(TabText, hasText);
    SetTabShown(TabHTML, hasHTML);
    SetTabShown(TabAttachment, attachments > 0);
    MessageAttachment->setText(QString::number(attachments));
    SetTabShown(TabEmpty, !hasText && !hasHTML && attachments == 0);
    // The richest form wins: a mail with both HTML and text opens on the HTML page and keeps the
    // text one click away. The tabs are shown or hidden before this, so the chosen page is
    // visible.
    if (hasHTML)
        PageControlMail->setCurrentWidget(TabHTML);
    else if (hasText)
        PageControlMail->setCurrentWidget(TabText);
    else if (attachments > 0)
        PageControlMail->setCurrentWidget(TabAttachment);
    else
        PageControlMail->setCurrentWidget(TabEmpty);

    // The read mark.
    if (MailValue("EMAUNR").toString() == QLatin1String("T")) {
        // Only a mail still marked "T" is written, so showing a read mail changes neither the list
        // nor the store.
        dxMemMail->Edit();
        dxMemMail->FieldByName(QStringLiteral("EMAUNR"))->SetValue(QStringLiteral("F"));
        dxMemMail->Post();
        if (UN_MailLocal_Form) {
            // SetMailRead can move the current row of the folder table while it updates the
            // counts. The row is put back while iInLoadMail is still set, so the tree does not
            // load another folder.
            const int row = iMemFolder ? iMemFolder->CurrentRow() : -1;
            UN_MailLocal_Form->SetMailRead(file, message);
            if (iMemFolder && row >= 0 && iMemFolder->CurrentRow() != row)
                iMemFolder->SetCurrentRow(row);
        }
        // The bold caption depends on the folder's count of unread mails, so the tree is drawn
        // anew.
        TreeListFolder->viewport()->update();
    }
}

// Scrolls the preview while the focus stays in the mail list: Ctrl with an arrow key moves one
// step, and Space moves down without Ctrl. The event is accepted only if something could be
// scrolled; FormKeyDown reads that mark to decide whether to pass the key on.
void TEM_MailList_Form::ScrollPreview(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        if (!ctrl)
            return;
        dy = -1;
        break;
    case Qt::Key_Down:
        if (!ctrl)
            return;
        dy = 1;
        break;
    case Qt::Key_Space:
        dy = 1;
        break;
    case Qt::Key_Left:
        if (!ctrl)
            return;
        dx = -1;
        break;
    case Qt::Key_Right:
        if (!ctrl)
            return;
        dx = 1;
        break;
    default:
        return;
    }
    QWidget* tab = PageControlMail->currentWidget();
    if (tab == TabHTML && m_htmlShown) {
        // One step is 20 pixels in the HTML page: Ctrl+Right gives dx 1 and so window.scrollBy(20,
        // 0).
        WebBrowser->RunScript(QStringLiteral("window.scrollBy(%1, %2); true").arg(dx * 20).arg(dy * 20));
    } else if (tab == TabText) {
        // The vertical bar of a plain text edit counts in lines, so a step is 1. The horizontal
        // one counts in pixels, and a step is therefore the average width of a character.
        QScrollBar* bar = dy != 0 ? MemoText->verticalScrollBar() : MemoText->horizontalScrollBar();
        bar->setValue(bar->value() + (dy != 0 ? dy : dx * MemoText->fontMetrics().averageCharWidth()));
    } else {
        return;
    }
    event->accept();
}

void TEM_MailList_Form::SetPreview(TPreviewPosition iPosition)
{
    const bool shown = isVisible();
    // The shortcut holds for a visible window only. When ReadSettings calls this during
    // construction, the panel has to be set up even if the position equals the initial one. For
    // the same reason no size is kept then: the panel has not been laid out yet.
    if (iPosition == m_preview && shown)
        return;
    // Keep the size of the place the preview leaves.
    if (shown && m_preview == TPreviewPosition::Bottom)
        iPreviewHeight = PanelPreview->height();
    else if (shown && m_preview == TPreviewPosition::Right)
        iPreviewWidth = PanelPreview->width();
    // Has to run before m_preview changes, because ClearPreview leaves the controls alone once the
    // position is None.
    ClearPreview();
    m_preview = iPosition;
    if (iPosition == TPreviewPosition::None) {
        PanelPreview->hide();
        GridMailView->SetCellAutoHeight(false);
        return;
    }
    PanelPreview->show();
    const bool bottom = iPosition == TPreviewPosition::Bottom;
    Splitter->setOrientation(bottom ? Qt::Vertical : Qt::Horizontal);
    const int total = bottom ? Splitter->height() : Splitter->width();
    const int size = bottom ? iPreviewHeight : iPreviewWidth;
    // The grid gets what the preview leaves, but at least 100: with 700 in total and 250 for the
    // preview it is 450, with 300 in total it is 100 instead of 50. The splitter scales a sum that
    // is too large.
    Splitter->setSizes({qMax(100, total - size), size});
    // With the preview at the right the grid is narrow, so its rows may grow in height; with the
    // preview below they keep a fixed height.
    GridMailView->SetCellAutoHeight(!bottom);
    if (HasFocusedMail())
        ShowMail();
    else
        ClearPreview();
}

// --- grouping by age ------------------------------------------------------------------

void TEM_MailList_Form::GroupByAge(bool iOn)
{
    // Removes the grouping from the columns first, so one the user had set up goes as well. The
    // age then becomes the single group and leaves the columns, since the group headings already
    // show it. The columns are changed between BeginUpdate and EndUpdate, and the groups are
    // opened at the end so that no mails stay folded away.
    GridMailView->BeginUpdate();
    for (TGridColumn* c : GridMailView->Columns())
        c->GroupIndex = -1;
    if (iOn) {
        TGridColumn* age = GridMailView->ColumnByFieldName(QStringLiteral("CALC_EMAOLD"));
        age->GroupIndex = 0;
        age->Visible = false;
    }
    GridMailView->NotifyColumnsChanged();
    GridMailView->EndUpdate();
    GridMailView->FullExpand();
}

// --- the composer --------------------------------------------------------------------

void TEM_MailList_Form::EditMail()
{
    if (!HasFocusedMail())
        return;
    const int emanum = MailValue("EMANUM").toInt();
    const QString file = MailValue("EMAFIL").toString();
    if (emanum != 0) {
        const QString mailbox = MailValue("EMAPAT").toString();
        if (!OpenImapMailInComposer)
            Services::NotInstalled("OpenImapMailInComposer");
        // A mail that is already open is not opened a second time. On a server it takes the file
        // name, account and mailbox together to recognize it; a local mail is recognized by its
        // path further down.
        if (!UN_MailLocal_Form || !UN_MailLocal_Form->CheckMailAlreadyOpen(file, emanum, mailbox))
            OpenImapMailInComposer(TMailType::mtView, file, emanum, mailbox);
        return;
    }
    const QString path = TUN_MailLocal_Form::MailFilePath(file);
    if (UN_MailLocal_Form && UN_MailLocal_Form->CheckMailAlreadyOpen(path))
        return;
    // The top folder decides how the composer opens the mail, through MailEditMode. Without the
    // store it is -1.
    const int top = UN_MailLocal_Form ? UN_MailLocal_Form->GetParentFolder(MailValue("EMAFOL").toInt()) : -1;
    if (!OpenStoredMailInComposer)
        Services::NotInstalled("OpenStoredMailInComposer");
    {
        // The composer may change the store's tables while it opens; the flag keeps the tree and
        // the list from loading meanwhile. It ends before the read mark is written.
        const TFlagGuard loading(iInLoadMail);
        OpenStoredMailInComposer(MailEditMode(top, emanum), path);
    }
    if (MailValue("EMAUNR").toString() == QLatin1String("T")) {
        dxMemMail->Edit();
        dxMemMail->FieldByName(QStringLiteral("EMAUNR"))->SetValue(QStringLiteral("F"));
        dxMemMail->Post();
    }
}

void TEM_MailList_Form::OpenMailInComposer(TMailType iMode)
{
    // Hands the focused mail to the composer for an answer, a relay or a copy. A mail on a server
    // goes by account and mailbox, a local one by its file path, and a missing hook is reported by
    // name.
    if (!HasFocusedMail())
        return;
    if (const int emanum = MailValue("EMANUM").toInt(); emanum != 0 && OpenImapMailInComposer) {
        OpenImapMailInComposer(iMode, MailValue("EMAFIL").toString(), emanum, MailValue("EMAPAT").toString());
        return;
    }
    if (MailValue("EMANUM").toInt() != 0)
        Services::NotInstalled("OpenImapMailInComposer");
    if (!OpenStoredMailInComposer)
        Services::NotInstalled("OpenStoredMailInComposer");
    OpenStoredMailInComposer(iMode, TUN_MailLocal_Form::MailFilePath(MailValue("EMAFIL").toString()));
}

// --- links and keys ---------------------------------------------------------------------

void TEM_MailList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    // The single entry for the commands of the window: the side panel, the function keys and a
    // double click in the list pass their anchor here, so they behave alike. An unknown anchor
    // does nothing.
    const auto is = [&iAnchor](const char* name) { return iAnchor == QLatin1String(name); };
    if (is("Print")) {
        // The menu offers the pages of the preview; with the preview off, the list is all there is
        // to print, and it is printed without asking.
        if (PreviewVisible())
            PopupPrint->popup(QCursor::pos());
        else
            PrintList();
    } else if (is("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(GridMail, Start_Form ? Start_Form->LabelHeader->text() : Caption());
    } else if (is("Folder")) {
        PopupFolder->popup(QCursor::pos());
    } else if (is("Archive")) {
        {
            // The inner block destroys the dialog before the list is loaded. The load is needed
            // because the dialog can move mails into and out of folders.
            TEM_MailArchive_Form archive(this);
            archive.exec();
        }
        LoadMailFolder(true, true);
    } else if (is("EditFields")) {
        ShowFieldsDialog(GridMailView, this);
    } else if (is("Preview")) {
        PopupPreview->popup(QCursor::pos());
    } else if (is("Group")) {
        PopupGroup->popup(QCursor::pos());
    } else if (is("Report")) {
        PopupReport->popup(QCursor::pos());
    } else if (is("ExpandCollapse")) {
        PopupExpandCollapse->popup(QCursor::pos());
    } else if (is("ShowRecord")) {
        if (!HasFocusedMail())
            return;
        ShowRecordDialog(GridMailView, this);
    } else if (is("Find")) {
        ToggleFindPanel();
    } else if (is("New")) {
        Services::Mail().ShowNewMail(QString(), QString(), QString(), QString(), QString(), false);
    } else if (is("Edit")) {
        EditMail();
    } else if (is("Delete")) {
        DeleteSelectedMails(false);
    } else if (is("Answer")) {
        PopupExtrasAnswer->trigger();
    } else if (is("AnswerAll")) {
        PopupExtrasAnswerAll->trigger();
    } else if (is("Relay")) {
        PopupExtrasRelay->trigger();
    } else if (is("Copy")) {
        PopupExtrasCopy->trigger();
    } else if (is("Extras")) {
        // Answering, copying and deleting have links of their own in the side panel, so the menu
        // leaves them out here, while a right click in the list shows them. The menu is run with
        // exec, which waits until it closes; popup would return at once and the items would be
        // back before the user sees the menu.
        const QList<QAction*> hidden = {PopupExtrasAnswer, PopupExtrasAnswerAll, PopupExtrasRelay,
                                        PopupExtrasCopy, PopupExtrasSeparator, PopupExtrasDelete};
        for (QAction* a : hidden)
            a->setVisible(false);
        PopupExtras->exec(QCursor::pos());
        for (QAction* a : hidden)
            a->setVisible(true);
    } else if (is("IMAP")) {
        LoadImapAccounts();
    } else if (is("SendReceive")) {
        Services::Mail().ReceiveAndSendMailsForm();
    } else if (is("DeleteFromServer")) {
        MailRun::StartDeleteFromServerForm();
    } else if (is("Exit")) {
        Release();
    }
}

void TEM_MailList_Form::ToggleFindPanel()
{
    // Closing the panel also ends the search and brings back the mails of the folder the tree
    // stands on. Opening it leaves the list alone until a search is started.
    if (!PanelFind->isHidden()) {
        PanelFind->hide();
        iInFind = false;
        LoadMailFolder(true, true);
        GridMailView->setFocus();
    } else {
        PanelFind->show();
        EditFind->setFocus();
        EditFind->selectAll();
    }
}

void TEM_MailList_Form::FormKeyDown(QKeyEvent* event)
{
    const auto link = [this](const char* anchor) { AdvFunctionPanelAnchorClick(QLatin1String(anchor)); };
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F7:
        // The Delete key removes mails only while the list has the focus, so in the search field
        // it still deletes a character. F7 has no such limit.
        if (event->key() == Qt::Key_Delete && (EditFind->hasFocus() || !GridMailView->hasFocus()))
            break;
        link("Delete");
        event->accept();
        return;
    case Qt::Key_P:
        // Prints the page of the preview that is in front. Without a preview the key goes on to
        // the base class.
        if ((event->modifiers() & Qt::ControlModifier) && PreviewVisible()) {
            QWidget* tab = PageControlMail->currentWidget();
            if (tab == TabText)
                PrintText();
            else if (tab == TabHTML)
                PrintHTML();
            else if (tab == TabAttachment)
                PrintAttachments();
            event->accept();
            return;
        }
        break;
    case Qt::Key_F5:
        link("New");
        event->accept();
        return;
    case Qt::Key_F6:
        link("Edit");
        event->accept();
        return;
    case Qt::Key_F8:
        Release();
        event->accept();
        return;
    case Qt::Key_F9:
        link("ShowRecord");
        event->accept();
        return;
    case Qt::Key_F10:
        link("Find");
        event->accept();
        return;
    case Qt::Key_F12:
        link("SendReceive");
        event->accept();
        return;
    default:
        break;
    }
    if (PreviewVisible()) {
        // A key event arrives marked as accepted. The mark is removed first, so that isAccepted
        // afterwards really says whether ScrollPreview used the key.
        event->ignore();
        ScrollPreview(event);
        if (event->isAccepted())
            return;
    }
    TForm::FormKeyDown(event);
}

bool TEM_MailList_Form::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on the tree before the grid exists, so the first events can arrive
    // while BuildControls is still at work.
    if (!GridMailView || !TreeListFolder)
        return TForm::eventFilter(watched, event);
    if (watched == GridMailView->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragStart = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A drag begins once the pointer has left the pressed point by the system's distance,
            // counted as dx plus dy: with a distance of 10, a move of 6 and 4 is enough. Returning
            // true hides this move from the grid.
            if ((mouse->buttons() & Qt::LeftButton)
                && (mouse->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
                RunGuarded([this] { StartDrag(); });
                return true;
            }
        }
    } else if (watched == TreeListFolder->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Enter and move events derive from QDropEvent, so one cast serves both. The source
            // must be this window's own grid: a second mail window uses the same format, but its
            // mails are not the selection here.
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasFormat(MailDragMimeType()) && drag->source() == GridMailView) {
                drag->acceptProposedAction();
                return true;
            }
            drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // A drop beside the folders finds no node and thus no row, and nothing is moved. The
            // target is taken from the node under the pointer and not from the current folder,
            // which remains the source.
            const QModelIndex node = TreeListFolder->indexAt(drop->position().toPoint());
            const int row = TreeListFolder->TreeModel()->DataSetRow(node);
            if (row >= 0 && drop->source() == GridMailView && iMemFolder) {
                const int identi =
                    iMemFolder->RowValue(row, iMemFolder->FieldByName(QStringLiteral("IDENTI"))->Index()).toInt();
                // Runs while drag->exec in StartDrag is still waiting, so the list is not loaded
                // here; DropMailsOnFolder sets iDragUpdate, and StartDrag reloads afterwards.
                RunGuarded([this, identi] { DropMailsOnFolder(identi); });
                drop->acceptProposedAction();
            }
            return true;
        }
    } else if (watched == GridMailView) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Noted before the grid handles the key and moves the focus, so that MailFocusChanged
            // knows a key caused the move. Releasing the key ends it, and a click with the mouse
            // does not scroll.
            if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Delete) && !key->modifiers())
                iInScrollKey = true;
        } else if (event->type() == QEvent::KeyRelease) {
            iInScrollKey = false;
        }
    }
    return TForm::eventFilter(watched, event);
}

// --- folders ---------------------------------------------------------------------------

void TEM_MailList_Form::CreateFolder()
{
    if (!HasCurrentFolder() || !UN_MailLocal_Form)
        return;
    if (const int emanum = CurrentFolderValue("EMANUM").toInt(); emanum != 0) {
        const QString path = CurrentFolderValue("FOLPAT").toString().trimmed();
        const TFlagGuard loading(iInLoadMail);
        RunDialog(EM_FolderName_Form, this, [&](TEM_FolderName_Form& form) {
            form.LoadFolderName(QString());
        });
        // The dialog leaves its answer in global variables, which have to be read before another
        // dialog runs. For a top folder the parent path is empty; otherwise the new mailbox goes
        // below the current one.
        if (LastDialogResult == DialogResult::OK && UN_MailIMAP_Form)
            UN_MailIMAP_Form->CreateMailBox(emanum, SelectedFolderTop ? QString() : path, SelectedFolderName);
        LoadMailFolder(false, false);
        return;
    }
    const int identi = CurrentFolderValue("IDENTI").toInt();
    // Asked before the dialog opens, so the user does not type a name for nothing.
    if (!FolderAcceptsSubfolders(identi)) {
        ShowMessage(TranslateFormat(QStringLiteral("Der Ordner \"%s\" kann keine Unterordner enthalten."),
                                    {CurrentFolderValue("FOLCAP").toString()}));
        return;
    }
    const TFlagGuard loading(iInLoadMail);
    RunDialog(EM_FolderName_Form, this, [&](TEM_FolderName_Form& form) {
        form.LoadFolderName(QString());
    });
    if (LastDialogResult != DialogResult::OK)
        return;
    // The new folder gets the next free user number and hangs below the current folder, or below
    // "Lokal" if the dialog asked for a top folder. The database is saved right away, so the
    // folder is not lost if the window does not get to close in the usual way.
    UN_MailLocal_Form->InsertFolder(0, UN_MailLocal_Form->GetNextUserIDENTI(),
                                    SelectedFolderTop ? MailFolderNo::Local : identi, SelectedFolderName, 7,
                                    QString(), 0);
    UN_MailLocal_Form->SaveMailDatabase();
    LoadMailFolder(true, true);
}

void TEM_MailList_Form::EditFolder()
{
    if (!HasCurrentFolder() || !UN_MailLocal_Form)
        return;
    if (const int emanum = CurrentFolderValue("EMANUM").toInt(); emanum != 0) {
        // Only the last part of the path changes (the caption is that part;
        // the inbox and an account's node are not renamed).
        const QString path = CurrentFolderValue("FOLPAT").toString();
        const QString last = CurrentFolderValue("FOLCAP").toString();
        if (path.isEmpty() || !path.endsWith(last))
            return;
        RunDialog(EM_FolderName_Form, this, [&](TEM_FolderName_Form& form) {
            form.LoadFolderName(last);
        });
        // Swaps the last part of the path: "INBOX/Alt/Rechnung" with the caption "Rechnung" is cut
        // by 8 characters to "INBOX/Alt/", and the new name is put behind it. An unchanged name
        // sends nothing to the server.
        if (LastDialogResult == DialogResult::OK && UN_MailIMAP_Form && SelectedFolderName != last)
            UN_MailIMAP_Form->EditMailBox(emanum, path, path.chopped(last.size()) + SelectedFolderName);
        LoadMailFolder(false, false);
        return;
    }
    const QString caption = CurrentFolderValue("FOLCAP").toString();
    if (!IsUserFolder(CurrentFolderValue("IDENTI").toInt())) {
        ShowMessage(TranslateFormat(QStringLiteral("\"%s\" kann nicht geändert werden."), {caption}));
        return;
    }
    RunDialog(EM_FolderName_Form, this, [&](TEM_FolderName_Form& form) {
        form.LoadFolderName(caption);
    });
    if (LastDialogResult != DialogResult::OK)
        return;
    // Only the caption changes. The mails belong to a folder by its IDENTI, so the list needs no
    // reload.
    iMemFolder->Edit();
    iMemFolder->FieldByName(QStringLiteral("FOLCAP"))->SetValue(SelectedFolderName);
    iMemFolder->Post();
    UN_MailLocal_Form->SaveMailDatabase();
}

void TEM_MailList_Form::DeleteFolder()
{
    if (!HasCurrentFolder() || !UN_MailLocal_Form)
        return;
    // Top nodes, such as "Lokal" or an account, cannot be deleted and are passed over without a
    // message.
    if (CurrentFolderValue("PARENT").toInt() == -1)
        return;
    const TFlagGuard loading(iInLoadMail);
    const int identi = CurrentFolderValue("IDENTI").toInt();
    const QString caption = CurrentFolderValue("FOLCAP").toString();
    if (const int emanum = CurrentFolderValue("EMANUM").toInt(); emanum != 0) {
        if (AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung")))
            && UN_MailIMAP_Form)
            UN_MailIMAP_Form->DeleteMailBox(emanum, CurrentFolderValue("FOLPAT").toString());
    } else if (!IsUserFolder(identi)) {
        ShowMessage(TranslateFormat(QStringLiteral("\"%s\" kann nicht gelöscht werden."), {caption}));
    } else if (!UN_MailLocal_Form->CheckFolderEmpty(identi)) {
        ShowMessage(TranslateFormat(QStringLiteral("\"%s\" ist nicht leer."), {caption}));
    } else {
        // CheckFolderEmpty may have moved the current row, and Delete removes whichever row is
        // current. The folder is therefore looked up again just before.
        LocateFolder(identi);
        iMemFolder->Delete();
        LoadMailFolder(true, true);
        UN_MailLocal_Form->SaveMailDatabase();
    }
    // From the test of PARENT on, every way ends here, a refusal or a "no" included: the tree goes
    // to "Lokal", as the folder it stood on may be gone.
    LocateFolder(MailFolderNo::Local);
    m_loadedFolder = MailFolderNo::Local;
    LoadMailFolder(true, true);
}

// --- actions on the selected mails ----------------------------------------------------------

void TEM_MailList_Form::ReloadAfterAction(bool iGotoFirst, bool iLoadMail, int iIndex)
{
    // Repeats whatever filled the list, so that an action on search results leads back to the
    // search and not into a folder.
    if (iInFind)
        FindMails(iGotoFirst, iLoadMail, iIndex);
    else
        LoadMailFolder(iGotoFirst, iLoadMail, iIndex, false);
}

// The counterpart of FocusGridRow: it counts record rows in the grid's order and skips the group
// headings, so the number can be given back as iIndex after a reload. It returns -1 if the current
// mail has no row, which PositionAfterLoad reads as no position.
int TEM_MailList_Form::FocusedGridPosition() const
{
    TGridGroupModel* model = GridMailView->ViewModel();
    const int current = dxMemMail->CurrentRow();
    int seen = 0;
    for (int r = 0; model && r < model->rowCount(); ++r) {
        if (model->IsGroupRow(r))
            continue;
        if (model->DataSetRow(r) == current)
            return seen;
        ++seen;
    }
    return -1;
}

void TEM_MailList_Form::DeleteSelectedMails(bool iAll)
{
    if (dxMemMail->IsEmpty())
        return;
    // Folder and selection are collected before anything is changed, because the reload empties
    // the table they are read from.
    const TMailFolderInfo folder = CurrentMailFolderInfo();
    if (!ConfirmDeleteMails(folder.IDENTI, iInFind, iAll))
        return;
    const TWaitCursor wait;
    const TFlagGuard loading(iInLoadMail);
    iMailList = CollectSelectedMails(GridMailView, iAll);
    iFolderList.clear();
    if (folder.EMANUM != 0) {
        // The mails stay listed, struck out, until the mailbox is purged.
        if (!iInFind && UN_MailIMAP_Form)
            UN_MailIMAP_Form->DeleteMails(folder.EMANUM, folder.FOLPAT, iMailList);
        LoadMailFolder(false, false);
        return;
    }
    // Taken before the deletion, while the focused mail still has a place in the grid; the reload
    // then focuses the mail that moved up into it.
    const int position = FocusedGridPosition();
    DeleteLocalMails(iMailList, folder.IDENTI, iInFind, iFolderList);
    ReloadAfterAction(false, true, position);
}

void TEM_MailList_Form::UndeleteImapMails()
{
    if (dxMemMail->IsEmpty())
        return;
    const TMailFolderInfo folder = CurrentMailFolderInfo();
    if (folder.EMANUM == 0) {
        ShowMessage(TranslateText(QStringLiteral("Kein IMAP Konto ausgewählt.")));
        return;
    }
    {
        const TWaitCursor wait;
        const TFlagGuard loading(iInLoadMail);
        // The false limits the work to the selected mails; with true, as "Alles löschen" passes
        // it, the whole list is taken.
        iMailList = CollectSelectedMails(GridMailView, false);
        if (UN_MailIMAP_Form)
            UN_MailIMAP_Form->UndeleteMails(folder.EMANUM, folder.FOLPAT, iMailList);
    }
    LoadMailFolder(false, false);
}

void TEM_MailList_Form::ExpungeImapFolder()
{
    if (!HasCurrentFolder() || CurrentFolderValue("PARENT").toInt() == -1)
        return;
    const TMailFolderInfo folder = CurrentMailFolderInfo();
    if (folder.EMANUM == 0) {
        ShowMessage(TranslateText(QStringLiteral("Kein IMAP Ordner ausgewählt.")));
        return;
    }
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich aufräumen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    if (UN_MailIMAP_Form)
        UN_MailIMAP_Form->ExpungeMailBox(folder.EMANUM, folder.FOLPAT);
    // The mailbox is purged as a whole, whatever is selected, so the list is read anew.
    // LoadMailFolder clears the preview by itself if the mail shown was among those removed.
    LoadMailFolder(false, false);
    if (!HasFocusedMail())
        ClearPreview();
}

// Marks the selected mails as unread on the server or in the store and reloads the list without
// showing a mail. That matters here: ShowMail would set the focused mail back to read at once. The
// flag protects against the same effect during the work.
void TEM_MailList_Form::SetSelectedUnread()
{
    if (dxMemMail->IsEmpty())
        return;
    const TMailFolderInfo folder = CurrentMailFolderInfo();
    {
        const TWaitCursor wait;
        const TFlagGuard loading(iInLoadMail);
        iMailList = CollectSelectedMails(GridMailView, false);
        if (folder.EMANUM != 0) {
            if (UN_MailIMAP_Form)
                UN_MailIMAP_Form->UnreadMails(folder.EMANUM, folder.FOLPAT, iMailList);
        } else {
            SetLocalMailsUnread(iMailList);
        }
    }
    if (iInFind)
        FindMails(false, false, -1);
    else
        LoadMailFolder(false, false);
    TreeListFolder->viewport()->update();
}

void TEM_MailList_Form::ChangeRating()
{
    const TFlagGuard updating(iInUpdate);
    ChangeSelectedMailsRating(GridMailView);
}

// Called for a drop on the folder tree, with the target folder. The selection and the current
// folder form the source, and the work is done by the free function of the same name, hence the
// leading colons. It does not reload the list, since the drag is still running, but sets
// iDragUpdate for StartDrag.
void TEM_MailList_Form::DropMailsOnFolder(int iIDENTI)
{
    iFolderList.clear();
    iMailList = CollectSelectedMails(GridMailView, false);
    if (iMailList.empty())
        return;
    const TWaitCursor wait;
    // The store walks its folder rows while it works: the tree follows
    // without loading them.
    const TFlagGuard loading(iInLoadMail);
    if (::DropMailsOnFolder(iMailList, CurrentMailFolderInfo(), MailFolderInfo(iIDENTI), iInFind, iFolderList)) {
        iDragUpdate = true;
        // The focused mail may have gone: the preview waits for the list's reload.
        if (m_previewTimer)
            m_previewTimer->stop();
    }
}

void TEM_MailList_Form::StartDrag()
{
    if (dxMemMail->IsEmpty())
        return;
    iDragUpdate = false;
    // Qt disposes of the drag object itself once the drag has ended, and setMimeData hands the
    // mime data over to it, so neither is deleted here.
    auto* drag = new QDrag(GridMailView);
    auto* mime = new QMimeData;
    mime->setData(MailDragMimeType(), QByteArray::number(quintptr(this)));
    drag->setMimeData(mime);
    {
        // The tree's focus may pass over folders meanwhile: nothing is loaded.
        const TFlagGuard updating(iInUpdate);
        const int folder = CurrentFolderValue("IDENTI").toInt();
        drag->exec(Qt::MoveAction);
        // Puts the tree back on the folder the mails came from, still under the flag, so that the
        // reload below shows that folder and not one the pointer passed.
        LocateFolder(folder);
    }
    // Set by DropMailsOnFolder during exec. A drag that was broken off or moved nothing leaves
    // list and preview untouched.
    if (iDragUpdate)
        ReloadAfterAction(true, true, -1);
    iDragUpdate = false;
}

// --- attachments ----------------------------------------------------------------------------

void TEM_MailList_Form::AttachmentAction(int iAction)
{
    // Carries out 0 for open, 1 for save and 2 for save all, the numbers used by the buttons, the
    // menu and the double click. The message is passed as a plain pointer and stays owned by
    // IdMessage; it is null until a first mail has been read.
    RunAttachmentAction(iAction, IdMessage.get(), dxMemAttachment, GridAttachmentView);
}

// --- printing ---------------------------------------------------------------------------------

void TEM_MailList_Form::PrintList()
{
    if (Global_Print_Form)
        Global_Print_Form->PrintGridTitled(GridMail, CurrentFolderValue("FOLCAP").toString());
}

void TEM_MailList_Form::PrintText()
{
    if (!Global_Print_Form || !IdMessage)
        return;
    // A hidden copy of the text is printed, so the view itself, with its selection and scroll
    // position, is not touched.
    auto* memo = new QPlainTextEdit(this);
    memo->hide();
    memo->setPlainText(MemoText->toPlainText());
    TReportLink* link = Global_Print_Form->cpMemo;
    link->SetComponent(memo);
    link->ShowCaption = false;
    Global_Print_Form->LoadPrintLayout(link->PrinterPage);
    // Margin and title are set after LoadPrintLayout, which would otherwise replace them with the
    // kept values. The title lines stand at the top left of the page.
    link->PrinterPage.MarginsTop = 40000;
    link->PrinterPage.LeftTitle = MailTextPrintTitle(
        PageControlMail->tabText(PageControlMail->indexOf(TabText)), MainConnector.User, MessageSubject->text(),
        MessageFrom->text(), MessageTo->text(), MessageCC->text(), IdMessage->Date());
    Global_Print_Form->ComponentPrinter->Print(true, link);
    Global_Print_Form->SavePrintLayout(link->PrinterPage);
    delete memo;
}

void TEM_MailList_Form::PrintHTML()
{
    // Goes by the flag and not by the tab: it is set only while the browser holds the HTML of a
    // mail.
    if (!m_htmlShown)
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        WebBrowser->PrintOn(&printer);
}

void TEM_MailList_Form::PrintAttachments()
{
    if (!Global_Print_Form)
        return;
    // The list without its buttons.
    const bool shown = GridAttachmentViewButtons->Visible;
    GridAttachmentViewButtons->Visible = false;
    GridAttachmentViewButtons->Changed();
    // Puts the buttons back when the method ends, by an exception as well. The former state is
    // kept, so a column that was already hidden stays hidden.
    const auto showAgain = qScopeGuard([this, shown] {
        GridAttachmentViewButtons->Visible = shown;
        GridAttachmentViewButtons->Changed();
    });
    Global_Print_Form->PrintGridTitled(GridAttachment, PageControlMail->tabText(PageControlMail->indexOf(TabAttachment)));
}

// --- closing ------------------------------------------------------------------------------

void TEM_MailList_Form::FormClose()
{
    // Closing is carried out once, even if it is asked for again. The flag also tells the preview
    // timer to load no more mails.
    if (m_closed)
        return;
    m_closed = true;
    // Hidden before the rest, because FolderChanged and MailFocusChanged return for an invisible
    // window and so cannot load anything while the store is saved.
    hide();
    iFolderList.clear();
    if (UN_MailLocal_Form)
        UN_MailLocal_Form->SaveMailDatabase();
    if (Start_Form && Start_Form->TrayIcon)
        Start_Form->TrayIcon->hide();
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    // Needs the panels to exist still, since it reads their sizes, the check boxes and the current
    // folder.
    WriteSettings();
    StoreGridViewLayout(GridMailView, objectName());
    StoreGridViewLayout(GridAttachmentView, objectName());
    TypedMailPassword.clear();
    MailPasswords.clear();
    // Set before the base class closes the form, which reads it there.
    FreeOnClose = true;
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}

void TEM_MailList_Form::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // The list gets the focus so that the arrow keys and Delete work without a click; FormKeyDown
    // lets Delete through only there.
    GridMailView->setFocus();
    m_folderFitTimer->start(0);
}

// Raises the minimum width of the tree's panel to what its widest node needs. It runs by timer
// after changes in the tree and after the window is shown, and sets just a minimum, so the user
// can still make the panel wider.
void TEM_MailList_Form::FitFolderPanel()
{
    const int column = TreeListFolder->TreeModel()->TreeColumn();
    if (column < 0)
        return;
    // The widest shown node: its text, margins and indentation.
    const QAbstractItemView* view = TreeListFolder;
    // Called through the base class, because QTreeView makes sizeHintForColumn protected. With a
    // hint of 180, a frame of 1 and a scroll bar of 17 the result is 199. In a window 1000 wide
    // that stays 199, while 700 would be cut to 500. For a window under 200 the inner max lifts
    // the upper limit to 100, since clamp needs a lower limit that does not exceed the upper one.
    int needed = view->sizeHintForColumn(column) + 2 * TreeListFolder->frameWidth();
    QScrollBar* bar = TreeListFolder->verticalScrollBar();
    if (bar->isVisibleTo(TreeListFolder))
        needed += bar->sizeHint().width();
    // The mail list keeps the other half of the window at least.
    PanelLeft->setMinimumWidth(std::clamp(needed, 100, std::max(100, width() / 2)));
}
