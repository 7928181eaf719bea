#pragma once
// The IMAP mailboxes of the user's accounts (SENTYP "IMAP"): their folder
// rows in the store's folder table, the message lists of the mail window,
// loading, saving and flagging messages, purging, moving and copying
// between the local store and the mailboxes, the copy of a sent mail, and
// making, renaming and deleting mailboxes. One instance, UN_MailIMAP_Form,
// lives from start-up to the end of the run.
//
// Every operation opens its own connection, logs in, works and closes (a
// listing's connection closes a moment later, see Park);
// failures are told at once in a message box (German, through the
// translation table). A mailbox is always addressed by its name (FOLPAT),
// never by its place in the server's list, so that a list changed on the
// server in the meantime never sends mail into another mailbox.
#include "mail/store/MailList.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class TMemTable;
class TMailMessage;
namespace Mail {
class ImapClient;
class MailSocket;
struct ImapMailbox;
}

// A password typed for an IMAP login while the mail window is open.
struct TMailPass {
    int EMANUM = 0;
    QString EMAPAS;
};
// The passwords typed since the mail window opened (it empties the list when
// it opens and when it closes).
extern QList<TMailPass> MailPasswords;

// One mailbox while the folder rows are built.
struct TIMAPFolder {
    int Identi = 0;
    int Parent = 0;
    QString FolderPath; // the name as the server lists it
    QString ParentPath; // the name up to its last hierarchy delimiter
    QString Caption;    // its last part
    int Level = 1;      // the number of parts
    int Unseen = 0;
};

// The rows of an account's mailboxes (base: account number x 10000). A
// mailbox keeps the number it had (iKnown: name and number of the rows
// before), a new one takes the next number after the highest, from base + 1
// in the server's order. A parent is found by name; one that is not listed
// puts the mailbox directly below the account node.
QList<TIMAPFolder> ImapFolderRows(int iBase, const QList<Mail::ImapMailbox>& iMailboxes,
                                  const QList<QPair<QString, int>>& iKnown = {});

// The sender text of an IMAP list row: the first From entry, else the
// Sender, else the Reply-To entries (decoded).
QString ImapMailFrom(const QStringList& iFrom, const QStringList& iSender, const QStringList& iReplyTo);

// The move-or-copy question of the asking moves: 0 move, 1 copy, nothing on
// "Abbrechen". The mail window installs its dialog; without one, nothing
// moves.
extern std::function<std::optional<int>()> AskMailMoveType;

class TUN_MailIMAP_Form : public QObject {
    Q_OBJECT
public:
    explicit TUN_MailIMAP_Form(QObject* parent = nullptr);
    ~TUN_MailIMAP_Form() override;

    // The account into CurrentMailAccount when the user has it and it is
    // active ("Das Konto wurde nicht gefunden." always, "Das Konto ist nicht
    // aktiv." with iMessage).
    bool LoadMailInfo(int iEMANUM, bool iMessage);
    // Connects and logs in with the password of this window session
    // (MailPasswords), else the saved one (then kept in MailPasswords, so
    // that the secret store is asked once), else the prompt until the login
    // succeeds or is cancelled. Only a refused login asks again: a refused
    // certificate or a failed connection ends the operation after its
    // message. A refused password is told once, tried no second time and
    // forgotten where the prompt's "Passwort speichern" put it
    // (MailRun::ForgetRefusedPassword), and the prompt asks for it. iForRun:
    // the send and receive run, which shares the session's password answers
    // (typed once, or cancelled once) instead of asking again.
    bool LoginServer(int iEMANUM, bool iForRun = false);
    // LoadMailInfo, LoginServer and SELECT of the mailbox.
    bool LoginMailbox(int iEMANUM, const QString& iEMAPAT, bool iRETTYP = false);
    // LoginServer and SELECT of the mailbox (the account loaded).
    bool SelectMailbox(int iEMANUM, const QString& iEMAPAT);
    void Disconnect();

    // Removes the folder rows of all IMAP accounts (-1) or of one.
    void DeleteDatabase(int iEMANUM = -1);
    // Rebuilds the folder rows of all active IMAP accounts (-1) or of one.
    void LoadDatabase(int iEMANUM = -1);

    // Fills the mail window's table with one row per message of the mailbox
    // (replacing its rows); its connection is parked (Park).
    void LoadMailList(int iEMANUM, const QString& iEMAPAT, TMemTable* iMemData);
    // Logs the listing's parked connection out now (else a moment later).
    void DropParked();
    // Sets \Seen and loads the message (over the parked connection of its
    // mailbox when there is one); false on a failure (told).
    bool LoadMail(int iEMANUM, const QString& iEMAPAT, const QString& iEMAFIL, TMailMessage& iMessage);
    // Writes the message as the server holds it to iFile.
    bool SaveMailToFile(int iEMANUM, const QString& iEMAPAT, const QString& iEMAFIL, const QString& iFile);
    void DeleteMails(int iEMANUM, const QString& iEMAPAT, const TMailListArray& iMails);
    void UndeleteMails(int iEMANUM, const QString& iEMAPAT, const TMailListArray& iMails);
    void UnreadMails(int iEMANUM, const QString& iEMAPAT, const TMailListArray& iMails);
    void ExpungeMailBox(int iEMANUM, const QString& iEMAPAT);

    // Local mails into a mailbox: asking, and with the choice (0 move, 1
    // copy). A local mail goes only once the server has taken it.
    void Move_Local_IMAP(int iEMANUM, const QString& iTarget, const TMailListArray& iMails);
    int Move_Local_IMAP(int iMoveType, int iEMANUM, const TMailListArray& iMails, const QString& iTarget);
    // Messages into a local folder, stored as read mails. With "move" only
    // the messages stored locally in full (file and index row) are flagged
    // and expunged on the server; a message fetched before by a move that
    // broke off is recognised and not stored twice.
    void Move_IMAP_Local(int iTargetFolder, int iEMANUM, const TMailListArray& iMails, const QString& iSource);
    int Move_IMAP_Local(int iMoveType, int iTargetFolder, const TMailListArray& iMails, const QString& iSource,
                        int iEMANUM);
    // Messages between two mailboxes of one account (UID MOVE where the
    // server offers it).
    void Move_IMAP_IMAP(int iEMANUM, const TMailListArray& iMails, const QString& iSource, const QString& iTarget);
    bool Move_IMAP_IMAP(int iMoveType, int iEMANUM, const QString& iTarget, const QString& iSource,
                        const TMailListArray& iMails);
    // A sent local mail into the sent mailbox: iEMASEN "Copy" or "Move".
    bool Move_Sent_IMAP(int iEMANUM, const QString& iEMAFIL, const QString& iEMASEN, const QString& iEMAPAT);

    bool CreateMailBox(int iEMANUM, const QString& iBOXPAR, const QString& iBOXNAM);
    bool DeleteMailBox(int iEMANUM, const QString& iBOXNAM);
    bool EditMailBox(int iEMANUM, const QString& iOLDPAT, const QString& iNEWPAT);

    // Refreshes FOLUNR of every IMAP mailbox row. Within a send and receive
    // run, what it and the sent copy (Move_Sent_IMAP) have to tell goes to
    // the run's error log (its status window's page "Fehler"), not into a
    // message box.
    void UpdateUnread();

    // Whether an operation waits for its server.
    bool Busy() const { return m_operations > 0; }

private:
    // Every operation works on a connection of its own: one that starts
    // while another waits for its server (a run's unread counts while the
    // mail window lists a mailbox, a click while the run waits) keeps the
    // waiting one's connection and account aside and gives them back when
    // it ends.
    class TOperation;
    friend class TOperation;
    int m_operations = 0;
    // The operation under way is a step of the send and receive run: it
    // tells into the run's error log.
    bool m_forRun = false;
    enum class TLogin { Done, Refused, Failed };
    // Connects and logs in; a failure is told, a refused password forgotten
    // (MailRun::ForgetPasswordIfRefused).
    TLogin ConnectIMAP(const QString& iPassword);
    void KeepPassword(int iEMANUM, const QString& iPassword);
    void LoadIMAPFolders(int iEMANUM, int iBase, const QList<QPair<QString, int>>& iKnown);
    // Tells the user (a message box) or, in a run, the run's error log.
    void Tell(const QString& iText);
    void ShowAccountError(const QString& iTitle, const QString& iText);
    // Runs iWork on the open connection; a lost connection or a protocol
    // error is told with iError and ends the connection. False then.
    bool Guard(const QString& iError, const std::function<void()>& iWork);
    // Sets (iSet) or removes one flag on each mail, one by one; a mail the
    // server refuses is told with iError (a format with the mail's number).
    void ChangeFlag(int iEMANUM, const QString& iEMAPAT, const TMailListArray& iMails, const QString& iFlag, bool iSet,
                    const QString& iError);

    // The connection of the last listing stays open for a moment (it logs
    // out after the list has been shown): the preview of one of its
    // messages, which the mail window asks for right after, takes it
    // instead of logging in anew.
    void Park(int iEMANUM, const QString& iEMAPAT);
    bool TakeParked(int iEMANUM, const QString& iEMAPAT);

    std::unique_ptr<Mail::MailSocket> m_socket;
    std::unique_ptr<Mail::ImapClient> m_client;
    struct TParked {
        int EMANUM = 0;
        QString EMAPAT;
        std::unique_ptr<Mail::MailSocket> Socket;
        std::unique_ptr<Mail::ImapClient> Client;
    } m_parked;
    QTimer* m_parkTimer = nullptr;
    // The mailboxes that only hold others (\Noselect), as the last
    // building of the folder rows found them.
    QSet<QPair<int, QString>> m_notSelectable;
};

extern TUN_MailIMAP_Form* UN_MailIMAP_Form;
