#pragma once
// The send and receive run: for each active account of the logged-in user
// the outbox over SMTP, then the new messages over POP3 into the local
// store; the deleting run that empties the POP3 mailboxes; the mail timer
// and the tray notice. Every step reports into the run's log (MailRunLog.h)
// and never in a message box; an error inside a step ends that step, is
// logged, and the run goes on; the run's guard is always cleared.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class IBTransaction;
namespace Mail {
class MailError;
class MailSocket;
}

// One row of T_UR00004 as the run reads it (trimmed as the run needs it).
struct TMailAccount {
    int EMANUM = 0;
    QString SYSUSR;
    QString ISACTI;
    QString CAPTIO;
    QString ADDRES;
    QString USRNAM;
    QString PASWRD; // the password to use (from the secret store or typed)
    QString SAVPAS;
    QString NEDPAS;
    QString SENTYP;
    QString POPSER;
    int POPPOR = 110;
    QString POPTLS;
    QString IMASER;
    int IMAPOR = 143;
    QString IMATLS;
    QString IMASEN;
    QString IMAPAT;
    QString SMTSER;
    int SMTPOR = 25;
    QString SMTTLS;
    // The password comes from the secret store, where the prompt's
    // "Passwort speichern" put it (the account itself keeps none).
    bool SavedFromPrompt = false;
};

// The values of the account the run works on.
extern TMailAccount CurrentMailAccount;

namespace MailRun {

// The active accounts of the user in the table's order (iPOP3Only: only
// those that receive over POP3). A saved password comes from the secret
// store (or, kept by an older version, from the scrambled column); without
// iReadPasswords the passwords are left empty (SavedMailPassword reads one
// when it is needed: the secret store is slow to ask).
std::vector<TMailAccount> LoadMailAccounts(IBTransaction* iTransaction, const QString& iUser, bool iPOP3Only = false,
                                           bool iReadPasswords = true);
// The saved password of an account loaded without passwords: from the
// secret store, else (kept by an older version) the scrambled column;
// nothing when none is saved.
std::optional<QString> SavedMailPassword(const TMailAccount& iAccount);

// The address of a sender text ("Name <a@b>" or "a@b"), lower case: the
// outbox goes to the account whose address equals it.
QString SenderAddress(const QString& iText);

// The password of the account for this run: the saved one, else the prompt
// (nothing on "Abbrechen"). Replaceable for tests of the run.
using TPasswordSource = std::function<std::optional<QString>(const TMailAccount&)>;
std::optional<QString> AskMailPassword(const TMailAccount& iAccount);
void SetPasswordSource(TPasswordSource iSource); // empty: the prompt
// Forgets the answers to the password question of this session (a run asks
// for each account without a saved password once per session).
void ForgetSessionPasswords();
// The answer of this session's password question for the account: nothing when
// it was not asked yet, an empty answer when it was cancelled.
std::optional<std::optional<QString>> SessionPassword(const TMailAccount& iAccount);
void RememberSessionPassword(const TMailAccount& iAccount, const std::optional<QString>& iPassword);
// The server refused the account's password (iAccount.PASWRD): this
// session's answer is forgotten when it is that password, and so is that
// very password where the prompt saved it in the secret store, so that the
// next run asks again.
void ForgetRefusedPassword(const TMailAccount& iAccount);
// A login that failed with iError: when the server refused the password
// (iAccount.PASWRD), it is forgotten as above; true then. A refused
// certificate, a lost connection or a server that cannot log anyone in now
// is no refusal: the password stays.
bool ForgetPasswordIfRefused(const TMailAccount& iAccount, const Mail::MailError& iError);

// Where the run's connections come from (the network by default).
using TSocketFactory = std::function<std::unique_ptr<Mail::MailSocket>()>;
void SetSocketFactory(TSocketFactory iFactory); // empty: the network
std::unique_ptr<Mail::MailSocket> NewMailSocket();
// The password question for the account (the replaceable source above).
std::optional<QString> PromptMailPassword(const TMailAccount& iAccount);

// The steps of one account.
void SendOutbox(QStringList& ioFolderList);
// Returns whether mail was fetched.
bool ReceivePOP3(QStringList& ioFolderList);
// The file of the POP3 ids already fetched for an account.
QString Pop3SeenFileName(int iEMANUM);

// Whether the logged-in user has an active mail account.
bool HasMailAccount();
// That no account is set up, and where to set one up.
QString NoMailAccountText();
// Whether the logged-in user has an active IMAP account; that he has none,
// and where to set one up.
bool HasImapAccount();
QString NoImapAccountText();

void ReceiveAndSendMails();
// Called at the end of every send and receive run (the mail window reloads
// its list); none when empty.
extern std::function<void()> AfterMailRun;
// The run the user starts: without an account only the message says so.
void ReceiveAndSendMailsForm();
void DeleteFromServer();
// The runs the user starts from a window ("Senden/Empfangen", "Mails vom
// Server löschen"), begun from the event loop once the window's handler has
// returned: the run's network waits let the user switch windows, and the
// window that started it may be gone when the run ends.
void StartReceiveAndSendMailsForm();
void StartDeleteFromServerForm();
void InitMailAlarm();
void InitMailIcon();

} // namespace MailRun
