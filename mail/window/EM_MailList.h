#pragma once
// The mail window "E-Mail": the folder tree of the local mail store, the mail
// grid over the current folder (or the hits of a search), the preview of the
// focused mail and the side panel of links. The window is thin: filling the
// grid's table, the age groups, the row styles, the search and the composer
// mode are plain functions below that the tests call directly.
#include "mail/window/EM_MailActions.h"
#include "mail/window/EM_MailListData.h"
#include "platform/forms/Forms.h"

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QKeyEvent;
class QUrl;
class QColor;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QVariant;
class QWidget;
class TDataSet;
class TDataSource;
class TGrid;
class TGridColumn;
class TGridTableView;
class TMailMessage;
class THTMLBrowser;
class TMemTable;
class TTreeList;
class TtrFunctionPanel;
struct TGridContentStyle;

// Opens a stored mail (its message file) in a new composer in the mode
// given; the mail subsystem's registration installs it.
extern std::function<void(TMailType iMode, const QString& iFileName)> OpenStoredMailInComposer;
// The same for a message of an IMAP mailbox (UID, account, mailbox).
extern std::function<void(TMailType iMode, const QString& iEMAFIL, int iEMANUM, const QString& iEMAPAT)>
    OpenImapMailInComposer;

// The page header of a printed text mail: the tab's caption, "Benutzer: ..",
// an empty line, subject, sender, recipients, copy and the date.
QStringList MailTextPrintTitle(const QString& iTabCaption, const QString& iUser, const QString& iSubject,
                               const QString& iFrom, const QString& iTo, const QString& iCC, const QDateTime& iDate);
// Whether a clicked link goes to the desktop's browser or mail program
// (http, https, mailto).
bool OpensInDesktopBrowser(const QUrl& iUrl);

class TEM_MailList_Form : public TForm {
    Q_OBJECT
public:
    explicit TEM_MailList_Form(QWidget* parent = nullptr);
    ~TEM_MailList_Form() override;

    // --- the folder tree
    QWidget* PanelLeft = nullptr;
    TTreeList* TreeListFolder = nullptr;
    QSplitter* SplitterLeft = nullptr;
    // --- the find panel and the grid
    QWidget* PanelData = nullptr;
    QWidget* PanelFind = nullptr;
    QLineEdit* EditFind = nullptr;
    QCheckBox* CheckFindEMASUB = nullptr;
    QCheckBox* CheckFindEMAREC = nullptr;
    QCheckBox* CheckFindEMAFRO = nullptr;
    QCheckBox* CheckFindEMACC = nullptr;
    QCheckBox* CheckFindEMABCC = nullptr;
    QCheckBox* CheckFindEMAFOL = nullptr;
    QPushButton* ButtonFindShow = nullptr;  // "E-Mail zeigen"
    QPushButton* ButtonFind = nullptr;      // "Suchen"
    QPushButton* ButtonFindClose = nullptr; // "Schliessen"
    TGrid* GridMail = nullptr;
    TGridTableView* GridMailView = nullptr;
    TMemTable* dxMemMail = nullptr;
    TDataSource* dxMemMail_Data = nullptr;
    QSplitter* Splitter = nullptr;
    // --- the preview
    QWidget* PanelPreview = nullptr;
    QWidget* PanelInfo = nullptr;
    QLabel* MessageSubject = nullptr;
    QLabel* MessageFrom = nullptr;
    QLabel* MessageTo = nullptr;
    QLabel* MessageCC = nullptr;
    QLabel* MessageAttachment = nullptr;
    QTabWidget* PageControlMail = nullptr;
    QWidget* TabHTML = nullptr;
    QWidget* TabText = nullptr;
    QWidget* TabAttachment = nullptr;
    QWidget* TabEmpty = nullptr;
    THTMLBrowser* WebBrowser = nullptr;
    QPlainTextEdit* MemoText = nullptr;
    TGrid* GridAttachment = nullptr;
    TGridTableView* GridAttachmentView = nullptr;
    TGridColumn* GridAttachmentViewButtons = nullptr; // "Öffnen", "Speichern"
    TMemTable* dxMemAttachment = nullptr;
    TDataSource* dxMemAttachment_Data = nullptr;
    // --- the side panel
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    // --- the mail shown in the preview (null before the first)
    std::unique_ptr<TMailMessage> IdMessage;

    // --- menus
    QMenu* PopupPrint = nullptr;
    QMenu* PopupReport = nullptr;
    QMenu* PopupExpandCollapse = nullptr;
    QMenu* PopupGroup = nullptr;
    QMenu* PopupPreview = nullptr;
    QMenu* PopupFolder = nullptr;
    QMenu* PopupAttachment = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupPreviewNone = nullptr;
    QAction* PopupPreviewBottom = nullptr;
    QAction* PopupPreviewRight = nullptr;
    QAction* PopupExtrasAnswer = nullptr;
    QAction* PopupExtrasAnswerAll = nullptr;
    QAction* PopupExtrasRelay = nullptr;
    QAction* PopupExtrasCopy = nullptr;
    QAction* PopupExtrasDelete = nullptr;
    QAction* PopupExtrasSeparator = nullptr;
    QAction* PopupPrintHTML = nullptr;
    QAction* PopupPrintText = nullptr;
    QAction* PopupPrintAttachment = nullptr;

    // --- state (shared with the actions on selected mails)
    bool iInLoadMail = false;
    bool iInUpdate = false;
    bool iInFind = false;
    bool iInScrollKey = false;
    bool iDragUpdate = false;
    TMemTable* iMemFolder = nullptr; // the store's folder table; current row = current folder
    TMemTable* iMemFile = nullptr;   // the store's mail index
    TMailListArray iMailList;
    QStringList iFolderList;
    int iPreviewHeight = 0;
    int iPreviewWidth = 0;

    // --- the grid, the preview and the search
    void LoadMailFolder(bool iGotoFirst, bool iLoadMail);
    void LoadMailFolder(bool iGotoFirst, bool iLoadMail, int iIndex, bool iInSendReceive);
    // "IMAP Konten laden": the folder rows of every IMAP account, opened.
    void LoadImapAccounts();
    // "IMAP Löschkennzeichen zurücknehmen", "IMAP Ordner aufräumen".
    void UndeleteImapMails();
    void ExpungeImapFolder();
    void ExpandFolderWithUnread();
    void ClearPreview();
    void ShowMail();
    // Whether the preview waits for the first mail of a mailbox just listed.
    bool PreviewPending() const;
    void FindMails(bool iGotoFirst, bool iLoadMail, int iIndex);
    void GoToMailFolder(int iFolder, const QString& iEMAFIL);
    void SyncFolderToMail();
    // Whether the preview is shown (at the bottom or on the right).
    bool PreviewVisible() const;

    // --- links, composer and folders
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    // Opens the focused mail in the composer in the mode of its folder.
    void EditMail();
    // Opens the focused mail in the composer in the mode given (answer, ...).
    void OpenMailInComposer(TMailType iMode);
    void CreateFolder();
    void EditFolder();
    void DeleteFolder();

    // --- actions on the selected mails
    void DeleteSelectedMails(bool iAll);
    void SetSelectedUnread();
    // Drops the grid's selected mails onto the folder (the tree's drop).
    void DropMailsOnFolder(int iIDENTI);
    void ChangeRating();

    // --- preview position
    enum class TPreviewPosition { None, Bottom, Right };
    TPreviewPosition PreviewPosition() const { return m_preview; }
    void SetPreview(TPreviewPosition iPosition);
    void GroupByAge(bool iOn);
    void ToggleFindPanel();
    // The attachment list's actions: 0 open, 1 save, 2 save all.
    void AttachmentAction(int iAction);
    void PrintList();
    void PrintText();
    void PrintHTML();
    void PrintAttachments();
    // The current folder row's value (null without one).
    QVariant CurrentFolderValue(const char* iField) const;
    bool LocateFolder(int iIDENTI);
    // The focused mail's value (null without one).
    QVariant MailValue(const char* iField) const;
    bool HasFocusedMail() const;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets a flag for its lifetime and gives back the value it had.
    class TFlagGuard {
    public:
        explicit TFlagGuard(bool& iFlag) : m_flag(iFlag), m_old(iFlag) { m_flag = true; }
        ~TFlagGuard() { m_flag = m_old; }
        TFlagGuard(const TFlagGuard&) = delete;
        TFlagGuard& operator=(const TFlagGuard&) = delete;

    private:
        bool& m_flag;
        bool m_old;
    };

    void BuildControls();
    void BuildFindPanel();
    void BuildPreview();
    void BuildMenus();
    void BuildColumns();
    void BuildFunctionPanel();
    void ReadSettings();
    void WriteSettings();
    bool HasCurrentFolder() const;
    TMailFindOptions FindOptions() const;
    bool FocusGridRow(int iPosition);
    int MailRowCount() const;
    void PositionAfterLoad(const QString& iFocused, bool iGotoFirst, int iIndex);
    void FolderChanged();
    void MailFocusChanged();
    void MailCellStyle(int iRow, TGridContentStyle& oStyle) const;
    void SetTabShown(QWidget* iTab, bool iShown);
    void ScrollPreview(QKeyEvent* event);
    void ReloadAfterAction(bool iGotoFirst, bool iLoadMail, int iIndex);
    // The focused mail's position among the grid's record rows (-1 none).
    int FocusedGridPosition() const;
    void StartDrag();
    // Whether the grid still lists the mail the preview shows.
    bool ListHoldsPreviewedMail() const;
    // The focused mail into the preview once the list has been painted:
    // a mailbox's message comes from its server, which the list should not
    // wait for. Any other preview or clearing of it drops the request.
    void ShowMailLater();
    // The folder tree as wide as its widest shown caption needs (a folder's
    // name with its unread count, bold), up to half the window; asked for
    // whenever the tree's captions or open nodes change.
    void FitFolderPanel();

    // The mail the preview shows (empty file: none): account, mailbox, file or UID.
    struct TPreviewedMail {
        int EMANUM = 0;
        QString EMAPAT;
        QString EMAFIL;
    } m_previewed;
    TPreviewPosition m_preview = TPreviewPosition::Bottom;
    int m_lastFolder = 2;
    int m_loadedFolder = -2;
    bool m_htmlShown = false;
    bool m_closed = false;
    QPoint m_dragStart;
    QPlainTextEdit* m_printMemo = nullptr;
    QTimer* m_previewTimer = nullptr;
    QTimer* m_folderFitTimer = nullptr;
};
