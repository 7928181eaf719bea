#pragma once
// The user editor (TGlobal_UserEdit_Form): creates an account on the
// database server or changes one, and keeps the account's row in the users
// table (names, mail address and folder, text and HTML signature) and its
// mail accounts. A modal dialog: the caller creates it, calls
// AddOrModifyUser, shows it and tests LastDialogResult; afterwards
// MainConnector.EditUser names the account that was added or changed.
//
// The checks and the saving run when OK is pressed and keep the dialog open
// when they fail. In embedded mode (no server user administration) only the
// mail settings of SYSDBA are edited. What the editor does on the database
// lives in UserEditStore.h.
#include "platform/forms/Forms.h"

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class IBSecurityService;
class TDataSource;
class TGridTableView;
class THTMLBrowser;
class TMemTable;

namespace kc::data {
class TMailAccountStore;
}

enum class TUserAction { uaAdd, uaModify };

class TGlobal_UserEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_UserEdit_Form(QWidget* parent = nullptr);
    ~TGlobal_UserEdit_Form() override;

    QTabWidget* PageControl = nullptr;
    QWidget* TabUser = nullptr;     // "Benutzer"
    QWidget* TabEMail = nullptr;    // "E-Mail"
    QWidget* TabAccounts = nullptr; // "E-Mail Konten"

    QLineEdit* EditUserName = nullptr;
    QLineEdit* EditFirstName = nullptr;
    QLineEdit* EditMiddleName = nullptr;
    QLineEdit* EditLastName = nullptr;
    QLineEdit* EditPass1 = nullptr;
    QLineEdit* EditPass2 = nullptr;

    QLineEdit* EditEMAADR = nullptr;
    QLineEdit* EditEMADIR = nullptr;
    QToolButton* ButtonEMADIR = nullptr;       // the folder choice
    QPushButton* ButtonDefaultEMADIR = nullptr; // "Standard Verzeichnis"
    QTabWidget* PageControlSignature = nullptr;
    QWidget* TabSignatureText = nullptr;
    QWidget* TabSignatureHTML = nullptr;
    QPlainTextEdit* EditEMASTX = nullptr;
    // The HTML signature: a browser in design mode; null where the program
    // has no browser control (then the stored signature stays as it is).
    THTMLBrowser* WebBrowser = nullptr;
    QToolBar* ToolBarHTML = nullptr;
    QComboBox* HTMLFont = nullptr;
    QComboBox* HTMLSize = nullptr;

    TMemTable* dxMemAccount = nullptr;
    TDataSource* dxMemAccountSource = nullptr;
    TGridTableView* GridAccountView = nullptr;
    QToolBar* ToolBarAccounts = nullptr;
    QAction* AccountInsert = nullptr; // "Einfügen"
    QAction* AccountEdit = nullptr;   // "Ändern"
    QAction* AccountDelete = nullptr; // "Löschen"

    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // Prepares the dialog for the account; an empty name: a new account.
    void AddOrModifyUser(const QString& iUserName);

    TUserAction UserAction() const { return iUserAction; }
    // An item of the tool bar "HTML" or "Konten" (or of their menus) by its
    // caption ("Fett", "HTML Editor", "Anpassen" ...).
    QAction* ToolAction(const QString& iCaption) const;

    void BitBtnOKClick();
    void BitBtnCancelClick();
    void ButtonEMADIRClick();
    void ButtonDefaultEMADIRClick();
    void AccountInsertClick();
    void AccountEditClick();
    void AccountDeleteClick();
    void HTMLEditorClick();
    void HTMLFromTextClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void BuildUserPage();
    void BuildMailPage();
    void BuildAccountsPage();
    void BuildHTMLToolBar(QWidget* page);
    QAction* AddTool(QMenu* menu, QToolBar* bar, const QString& caption, const std::function<void()>& run);
    IBSecurityService* Security() const;
    void LoadUserRow(const QString& iUserName);
    // The close query of OK: the creation or the change; false keeps the
    // dialog open.
    bool FormCloseQuery();
    bool CreateUser();
    bool ModifyUser();
    // A refused check: the notice, and the dialog stays open.
    bool Refuse(const QString& iText);
    // The account's row and mail accounts as one unit of work; then the
    // mail accounts' passwords.
    void SaveMailSettings(const QString& iUserName, bool iNames, const QString& iHTML);
    // Tells the user when a mail account's password could not be kept.
    void KeepMailAccountPasswords();
    QString SignatureHTML();
    // The typing filter of the edits of the page "Benutzer".
    void FilterTyped(QLineEdit* iEdit, bool iUserName);
    void RunAccountDialog(bool iInsert);

    TUserAction iUserAction = TUserAction::uaAdd;
    // The user changed neither password edit since the placeholder went in.
    bool m_passwordUntouched = false;
    // The HTML signature as loaded (kept where there is no browser).
    QString m_loadedHTML;
    std::unique_ptr<kc::data::TMailAccountStore> m_accounts;
    QList<QAction*> m_tools;
    QLabel* m_noBrowser = nullptr;
};

extern TGlobal_UserEdit_Form* Global_UserEdit_Form;

// The user editor for the account (empty: a new one), modal; the program's
// UserEditorService.
void ShowUserEdit(const QString& iUserName);
