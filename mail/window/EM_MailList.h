#pragma once
// The mail window "E-Mail": the folder tree of the local mail store, the mail
// grid over the current folder (or the hits of a search), the preview of the
// focused mail and the side panel of links. The window is thin: filling the
// grid's table, the age groups, the row styles, the search and the composer
// mode are plain functions below that the tests call directly.
#include "platform/forms/Forms.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QColor;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QVariant;
class QWidget;
class TDataSet;
class TDataSource;
class TGrid;
class TGridTableView;
class TMailMessage;
class TWebBrowser;
class TMemTable;
class TTreeList;
class TtrFunctionPanel;
struct TMailList; // mail/window/EM_MailActions.h

// The modes a composer opens a mail in.
enum class TMailType { mtNew, mtView, mtEditOut, mtEditDraft, mtAnswer, mtAnswerAll, mtRelay, mtCopy, mtOpen, mtConfirm };

// The mode "Anzeigen/ändern" opens a mail in: by the top-level folder above
// the mail's folder (GetParentFolder) for a local mail ("Ausgang" edits the
// outgoing mail, "Entwürfe" the draft, anything else views); an IMAP mail
// (iEMANUM above 0) is always viewed.
TMailType MailEditMode(int iTopFolder, int iEMANUM = 0);

// The age group of a mail dated iMailDate seen on iToday: the two-digit group
// code, a blank and the translated name ("01 Heute" .. "07 Älter"). Only the
// days count; a date in the future is grouped by its distance.
QString MailAgeGroup(const QDateTime& iMailDate, const QDate& iToday);
// The text shown for an age value: without the code and its blank.
QString MailAgeDisplayText(const QString& iValue);

// How a grid row is drawn.
enum class TMailRowStyle { Default, Bold, StrikeOut, BoldStrikeOut };
// Unread = EMAUNR "T"; deleted = for an IMAP row (iEMANUM not 0) EMADEL "T",
// for a local row EMAFOL 6.
TMailRowStyle MailRowStyle(const QString& iEMAUNR, int iEMANUM, const QString& iEMADEL, int iEMAFOL);
// The font colour a row's EMACOL gives; invalid (the default colour) for
// null, 0 and white.
QColor MailRowColor(const QVariant& iEMACOL);

// The grid's table (fields of the mail list) and its filling.
void CreateMailListFields(TMemTable* iTable);
// Copies the current row of the mail index into the grid's table (appended
// and posted); the computed values follow.
void CopyIndexRowToMailList(TDataSet* iIndex, TMemTable* iTable);
// Fills iTable with every index row of folder iIDENTI (the table is emptied
// first); one pass over the index.
void FillLocalMailFolder(TDataSet* iIndex, TMemTable* iTable, int iIDENTI);

// What to search in and where.
struct TMailFindOptions {
    bool EMASUB = true;
    bool EMAREC = false;
    bool EMAFRO = false;
    bool EMACC = false;
    bool EMABCC = false;
    bool EMAFOL = false; // only in the current folder
};
// The rows of the local index that match the find text (case-insensitive
// substring in any chosen field), each once, in index order, appended to
// iTable (emptied first). iCurrentFolder/iCurrentEMANUM: the current folder.
void FindLocalMails(TDataSet* iIndex, TMemTable* iTable, const QString& iText, const TMailFindOptions& iOptions,
                    int iCurrentFolder, int iCurrentEMANUM);

// Folder rules of the folder tree.
// Whether a local folder may hold subfolders ("Ausgang", "Gelöscht" and
// "Archiv" may not).
bool FolderAcceptsSubfolders(int iIDENTI);
// A user folder (number from 101 on, below the IMAP numbers).
bool IsUserFolder(int iIDENTI);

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
    TWebBrowser* WebBrowser = nullptr;
    QPlainTextEdit* MemoText = nullptr;
    TGrid* GridAttachment = nullptr;
    TGridTableView* GridAttachmentView = nullptr;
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

    // --- state (shared with the actions on selected mails)
    bool iInLoadMail = false;
    bool iInUpdate = false;
    bool iInFind = false;
    bool iInScrollKey = false;
    bool iDragUpdate = false;
    TMemTable* iMemFolder = nullptr; // the store's folder table; current row = current folder
    TMemTable* iMemFile = nullptr;   // the store's mail index
    std::vector<TMailList> iMailList;
    QStringList iFolderList;
    int iPreviewHeight = 0;
    int iPreviewWidth = 0;

    // --- the grid, the preview and the search
    void LoadMailFolder(bool iGotoFirst, bool iLoadMail);
    void LoadMailFolder(bool iGotoFirst, bool iLoadMail, int iIndex, bool iInSendReceive);
    void ExpandFolderWithUnread();
    void ClearPreview();
    void ShowMail();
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

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;
};
