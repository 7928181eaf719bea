#pragma once
// The composer "E-Mail": a new mail, an answer or forward, a draft or a
// waiting mail of the outbox, or a stored mail to look at. Made on the heap
// for one LoadMail, shown without modality (the return receipt and a mail
// stored as a document modally) and freed when it closes. The rules it
// applies are the plain functions of EM_MailEditData and EM_ComposedMail.
#include "mail/composer/EM_ComposedMail.h"
#include "mail/window/EM_MailListData.h"
#include "platform/forms/Forms.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDataSource;
class TGrid;
class TGridTableView;
class TMailMessage;
class TMemTable;
class THTMLBrowser;

enum class TMailSend;

class TEM_MailEdit_Form : public TForm {
    Q_OBJECT
    // The mail store's already-open check reads these.
    Q_PROPERTY(QString iActiveFileName MEMBER iActiveFileName)
    Q_PROPERTY(int iActiveNumber MEMBER iActiveNumber)
    Q_PROPERTY(QString iActivePath MEMBER iActivePath)
    Q_PROPERTY(QString iActiveType MEMBER iActiveType)
public:
    explicit TEM_MailEdit_Form(QWidget* parent = nullptr);
    ~TEM_MailEdit_Form() override;

    // --- header rows
    QLabel* LabelFrom = nullptr;
    QLineEdit* EditFrom = nullptr;
    QLineEdit* EditTo = nullptr;
    QLineEdit* EditCC = nullptr;
    QLineEdit* EditBCC = nullptr;
    QLineEdit* EditSubject = nullptr;
    QList<QToolButton*> AddressButtons;
    QMenu* PopupHeader = nullptr;
    // --- pages
    QTabWidget* PageControl = nullptr;
    QWidget* TabHTML = nullptr;
    QWidget* TabText = nullptr;
    QWidget* TabAttachment = nullptr;
    QWidget* TabOption = nullptr;
    QToolBar* DockControlHTML = nullptr;
    QToolBar* DockControlText = nullptr;
    QToolBar* DockControlAttachment = nullptr;
    THTMLBrowser* WebBrowser = nullptr;
    QPlainTextEdit* MemoText = nullptr;
    TGrid* GridAttachment = nullptr;
    TGridTableView* GridAttachmentView = nullptr;
    TMemTable* dxMemAttachment = nullptr;
    TDataSource* dxMemAttachment_Data = nullptr;
    QComboBox* BrowserFont = nullptr;
    QComboBox* BrowserSize = nullptr;
    QMenu* SerialMailText = nullptr; // "Serien E-Mail" of the text toolbar
    QMenu* SerialMailHTML = nullptr;
    QMenu* StandardAttachmentMenu = nullptr;
    // --- options
    QComboBox* EditAccount = nullptr;
    QComboBox* EditFormat = nullptr;
    QComboBox* EditPriority = nullptr;
    QCheckBox* CheckReturnReciept = nullptr;
    QCheckBox* CheckSerialMail = nullptr;
    QList<QWidget*> OptionRowsHidden; // the rows a view hides
    QList<QWidget*> SerialRow;        // the serial-mail box and its hint
    // --- buttons and the menu "Extras"
    QPushButton* BitBtnSave = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QPushButton* BitBtnSend = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QMenu* PopupExtras = nullptr;

    // --- the source and state
    TMailType iActiveMailType = TMailType::mtNew;
    QString iActiveType = QStringLiteral("Local");
    QString iActiveFileName;
    int iActiveNumber = -1;
    QString iActivePath;
    bool iActiveConfirm = false;
    QString iActiveFrom;
    bool iUpdateOnClose = false;
    bool iAddressKey = false;
    QStringList iSerialItems;
    std::unique_ptr<TMailMessage> IdMessage;

    // --- loading
    void LoadMail(TMailType iMailType, const QString& iFileName);
    void LoadMail(TMailType iMailType, const QString& iFileName, int iADRNUM);
    void LoadMail(TMailType iMailType, const QString& iFileName, const QString& iTo, const QString& iCC,
                  const QString& iBCC, const QString& iSubject, const QString& iText);
    void LoadMail(TMailType iMailType, const QString& iFileName, int iNumber, const QString& iPath);
    void LoadMail(const QString& iType, TMailType iMailType, const QString& iFileName, int iNumber,
                  const QString& iPath);
    void LoadMail(const QString& iType, TMailType iMailType, const QString& iFileName, const QString& iTo,
                  const QString& iCC, const QString& iBCC, const QString& iSubject, const QString& iText, int iNumber,
                  const QString& iPath, bool iConfirm, const QString& iFrom);
    // Arranges and shows the window (modal for the return receipt).
    void ShowComposer(bool iModal);

    // --- the entry shown or hidden per mode (captions as in the window)
    QAction* ExtrasAction(const QString& iCaption) const;
    // The entries and buttons the window offers now, as MailEditEntries.
    QStringList PresentEntries() const;
    void SetupMailType(TMailType iMode);
    void SelectMailAccount(const QString& iText);
    // The chosen account's number, -1 none.
    int SelectedAccount() const;

    // --- actions
    void SendClick();
    void SaveClick();
    void SaveDraftClick();
    void DeleteMailClick();
    void ReplyClick(TMailType iMode);
    void PrintClick();
    void CreateAddressClick();
    // Adds the file as an attachment; false when it was refused or missing.
    bool AddAttachment(const QString& iFileName);
    void DeleteAttachment();
    void LoadAttachmentList();
    // The window's values as the store takes them.
    TComposedMail ComposedMail();
    void InsertTextFile(const QString& iFileName);
    void InsertPlaceholder(const QString& iItem);
    // "Rechtschreibprüfung" (F11) of the text tab: lines beginning with ">"
    // are left out; the corrections are one step of the memo's undo.
    void SpellCheckClick();
    // The recipient picker of the ellipsis buttons (opened on iList).
    void AddAddressClick(TMailSend iList);
    // "E-Mail Adressen prüfen" (F12): the names in "An:", "CC:", "BCC:".
    void CheckAddressClick();
    // The check of one edit (enabled and writable only); false when the
    // user cancelled it.
    bool CheckAddressField(QLineEdit* iEdit);
    // "Empfänger Adressen prüfen" of the serial-mail menu.
    void CheckSerialClick();
    void EditHTMLSource();
    void HTMLCommand(const QString& iCommand, const QString& iValue = QString());
    // The body of the visible tab: the memo's text or the body's HTML.
    QString ComposedBody();
    // Typed or changed since the composer was shown: the fields, the text,
    // the attachments, or the HTML body (compared with what it showed).
    bool HasChanges();
    bool TextTabActive() const;
    bool HTMLTabActive() const;
    // What is shown now counts as unchanged (after loading or storing).
    void ForgetChanges();

    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

    // The open composers, oldest first.
    static QList<TForm*> OpenComposers();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildHeader(QWidget* iParent);
    void BuildPages();
    void BuildOptions();
    void BuildButtons();
    void BuildToolbars();
    void FormatChange();
    void ShowMailBody(const QString& iFormat, const QStringList& iLines);
    void SetMemoText(const QString& iText);
    void HideFromRow();
    bool AddressKeyPress(QLineEdit* iEdit, QKeyEvent* iEvent);
    void AddressChange(QLineEdit* iEdit);
    bool MemoKeyPress(QKeyEvent* iEvent);
    void MemoPaste(const QString& iText);
    void StoreAndClose(const std::function<QString()>& iStore);
    void FillAccounts();
    void FillSerialMenu(QMenu* iMenu);
    void FillStandardAttachmentMenu(QMenu* iMenu);
    void MarkChanged() { m_changed = true; }

    QLabel* m_quoteSource = nullptr;
    bool m_changed = false;
    QString m_shownHTML; // the HTML body as shown, for HasChanges
    bool m_loading = false;
    bool m_closing = false;
    bool m_hasAttachments = false;
    bool m_modal = false;
};

// The mail service's composer entries: a new mail with presets (recipient
// lists separated by "," or ";"), a stored message file in a mode.
TEM_MailEdit_Form* OpenNewMail(const QString& iTo, const QString& iCC, const QString& iBCC, const QString& iSubject,
                               const QString& iText, bool iModal);
TEM_MailEdit_Form* OpenMailFile(TMailType iMode, const QString& iFileName);
// A message of an IMAP mailbox (UID, account, mailbox) in a new composer.
TEM_MailEdit_Form* OpenImapMail(TMailType iMode, const QString& iEMAFIL, int iEMANUM, const QString& iEMAPAT);

// Makes an address from a mail's sender: an existing address with that
// e-mail is offered, else a new one is opened. The address editor installs
// the opener (number -1: a new address with name and e-mail preset).
extern std::function<void(int iADRNUM, const QString& iName, const QString& iAddress)> OpenAddressFromMail;
void CreateAddressFromMail(const QString& iName, const QString& iAddress);
