/*
 * Runs the mail module's work on IMAP servers: mailbox tree, unread counts, message lists, flags
 * and transfers to and from the local store. An operation loads the account into
 * CurrentMailAccount, logs in with the first password that works, selects a mailbox where needed,
 * runs its commands inside Guard and gives up the connection. The open connection lives in
 * m_client and m_socket; TOperation sets it aside when another operation starts in between. A
 * listing parks its connection briefly so that the next preview can take it over. Errors go to the
 * run's log or to a message box, depending on m_forRun.
 */
#include "mail/run/UN_MailIMAP.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/services/LoginService.h"
#include "core/util/Globals.h"
#include "mail/run/MailRun.h"
#include "mail/run/MailRunLog.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/transport/ImapClient.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/MemTable.h"
#include "platform/state/GlobalsReset.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

// Passwords a server has accepted, one entry per account, added by KeepPassword after a login that
// worked. LoginServer tries them first and removes one the server refuses. TakeParked reads the
// list too: without an entry for the account, a parked connection is not handed on.
QList<TMailPass> MailPasswords;
// Supplies the choice between moving and copying. If nothing is assigned, or the answer is empty,
// the transfer does not start. The number is compared with MoveChoice alone, so any value but 0
// means copy.
std::function<std::optional<int>()> AskMailMoveType;
TUN_MailIMAP_Form* UN_MailIMAP_Form = nullptr;

namespace {

constexpr int ConnectTimeoutMs = 10000;
// How long a listing's connection waits for the preview of one of its messages.
constexpr int ParkedMs = 3000;
constexpr int MoveChoice = 0; // SelectedMoveType: 0 move, 1 copy
// Messages fetched with one command when they are moved to the local store.
constexpr qsizetype FetchBatch = 100;
const QString Seen = QStringLiteral("\\Seen");
const QString Deleted = QStringLiteral("\\Deleted");

QString CRLF() { return QStringLiteral("\r\n"); }

// Strips spaces only; a leading tab or line break stays.
QString WithoutLeadingBlanks(QString iText)
{
    while (iText.startsWith(QLatin1Char(' ')))
        iText.remove(0, 1);
    return iText;
}

// Reads the UIDs from EMAFIL, which holds a UID in the rows of an IMAP listing. Entries that are
// not a positive number are dropped without a message: " 42 " gives 42, while "0" and "abc" give
// nothing. IMAP has no UID 0.
QList<quint32> Uids(const TMailListArray& iMails)
{
    QList<quint32> uids;
    for (const TMailList& m : iMails) {
        bool ok = false;
        const quint32 uid = m.EMAFIL.trimmed().toUInt(&ok);
        if (ok && uid > 0)
            uids << uid;
    }
    return uids;
}

// The folder rows of the accounts (all with -1), by account: name and number.
QHash<int, QList<QPair<QString, int>>> KnownMailboxes(TDataSet* iFolders, int iEMANUM)
{
    QHash<int, QList<QPair<QString, int>>> known;
    const int emanum = iFolders->FieldByName(QStringLiteral("EMANUM"))->Index();
    const int identi = iFolders->FieldByName(QStringLiteral("IDENTI"))->Index();
    const int folpat = iFolders->FieldByName(QStringLiteral("FOLPAT"))->Index();
    for (int r = 0; r < iFolders->RecordCount(); ++r) {
        const int account = iFolders->RowValue(r, emanum).toInt();
        const QString path = iFolders->RowValue(r, folpat).toString();
        // The account's own row carries no path (LoadDatabase inserts it without one), so it does
        // not count as a mailbox here and has no number to keep.
        if (account > 0 && (iEMANUM == -1 || account == iEMANUM) && !path.isEmpty())
            known[account] << qMakePair(path, iFolders->RowValue(r, identi).toInt());
    }
    return known;
}

QString JoinedDecoded(const QStringList& iEntries) { return DecodeMailHeader(iEntries.join(QStringLiteral(", "))); }

// Why a message the list named did not come: another program deleted or
// moved it since the list was read.
QString GoneText(const QString& iUid)
{
    return TranslateFormat(QStringLiteral("Die E-Mail Nr. \"%s\" ist nicht mehr im Ordner."), {iUid});
}

} // namespace

// --- plain rules --------------------------------------------------------------------

QList<TIMAPFolder> ImapFolderRows(int iBase, const QList<Mail::ImapMailbox>& iMailboxes,
                                  const QList<QPair<QString, int>>& iKnown)
{
    // Three passes are needed: new numbers can be given only after the highest known one is found,
    // and a parent may come after its child in the server's list. Example with iBase 100: INBOX is
    // known as 101, "Archive/2023" as 103, "Archive" is new. The first pass finds 103 as the
    // highest, the second gives "Archive" 104, the third sets 104 as the parent of "Archive/2023".
    QHash<QString, int> known;
    for (const auto& [name, number] : iKnown)
        known.insert(name, number);
    QList<TIMAPFolder> rows;
    int highest = iBase;
    for (const Mail::ImapMailbox& box : iMailboxes) {
        TIMAPFolder f;
        f.FolderPath = box.Name;
        const QString& d = box.Delimiter;
        // "Archive/2023" with the delimiter "/" is cut at 7: parent "Archive", caption "2023",
        // level 2. Without a delimiter the names are flat: the whole name is the caption, the
        // parent is empty and the level is 1.
        const qsizetype cut = d.isEmpty() ? -1 : box.Name.lastIndexOf(d);
        f.ParentPath = cut < 0 ? QString() : box.Name.left(cut);
        f.Caption = cut < 0 ? box.Name : box.Name.mid(cut + d.size());
        f.Level = d.isEmpty() ? 1 : int(box.Name.split(d).size());
        f.Identi = known.value(box.Name, 0);
        // Only mailboxes that are still listed raise the mark, so the number of one that has gone
        // can be given out again.
        if (f.Identi > 0)
            highest = std::max(highest, f.Identi);
        rows << f;
    }
    for (TIMAPFolder& f : rows)
        if (f.Identi == 0)
            f.Identi = ++highest;
    for (TIMAPFolder& f : rows) {
        // The account's row is the parent unless a listed mailbox has exactly the parent path. A
        // child whose parent the server does not list therefore still hangs under the account.
        f.Parent = iBase;
        if (f.Level > 1)
            for (const TIMAPFolder& p : rows)
                if (p.FolderPath == f.ParentPath) {
                    f.Parent = p.Identi;
                    break;
                }
    }
    return rows;
}

QString ImapMailFrom(const QStringList& iFrom, const QStringList& iSender, const QStringList& iReplyTo)
{
    // Only the first From entry counts. An "@" is the sign of a usable address: without one, a
    // Sender that is not blank takes its place, and if there is still none, the Reply-To entries
    // do, joined with commas and not decoded.
    QString result = iFrom.isEmpty() ? QString() : DecodeMailHeader(iFrom.first());
    if (!result.contains(QLatin1Char('@'))) {
        const QString sender = JoinedDecoded(iSender);
        if (!sender.trimmed().isEmpty())
            result = sender;
    }
    if (!result.contains(QLatin1Char('@')))
        result = iReplyTo.join(QStringLiteral(", "));
    return result;
}

// --- the module ---------------------------------------------------------------------

class TUN_MailIMAP_Form::TOperation {
public:
    // The account of whatever waits (the run's current account too) comes
    // back in any case.
    // iForRun: a step of the send and receive run.
    explicit TOperation(TUN_MailIMAP_Form& iModule, bool iForRun = false)
        : m_module(iModule), m_nested(iModule.m_operations++ > 0), m_account(CurrentMailAccount),
          m_forRun(std::exchange(iModule.m_forRun, iForRun))
    {
        // The outermost operation has nothing to set aside. Its destructor closes nothing either,
        // so each operation has to disconnect or park its connection itself.
        if (!m_nested)
            return;
        // The waiting operation's connection leaves the module here. Otherwise the Disconnect at
        // the start of ConnectIMAP would log it out while its owner still means to use it.
        m_client = std::move(m_module.m_client);
        m_socket = std::move(m_module.m_socket);
    }
    ~TOperation()
    {
        // Count, log target and account are restored for outermost operations too, so
        // CurrentMailAccount is the caller's again after every operation.
        --m_module.m_operations;
        m_module.m_forRun = m_forRun;
        CurrentMailAccount = m_account;
        if (!m_nested)
            return;
        // The nested operation's own connection is logged out before the waiting one comes back;
        // the assignments alone would drop it without a logout.
        m_module.Disconnect();
        m_module.m_socket = std::move(m_socket);
        m_module.m_client = std::move(m_client);
    }
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

private:
    TUN_MailIMAP_Form& m_module;
    const bool m_nested;
    const TMailAccount m_account;
    const bool m_forRun; // of whatever waits
    // Declared before the client so that it is destroyed after it: the client is built on a
    // reference to this socket.
    std::unique_ptr<Mail::MailSocket> m_socket;
    std::unique_ptr<Mail::ImapClient> m_client;
};

TUN_MailIMAP_Form::TUN_MailIMAP_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("UN_MailIMAP_Form"));
    UN_MailIMAP_Form = this;
}

// Logs out both the parked and the open connection. The global pointer is cleared only if it still
// names this object, since a later instance may have put itself there.
TUN_MailIMAP_Form::~TUN_MailIMAP_Form()
{
    DropParked();
    Disconnect();
    if (UN_MailIMAP_Form == this)
        UN_MailIMAP_Form = nullptr;
}

// Expects text that is already translated. During a step of the run it becomes a log line, because
// a message box would hold the run up until somebody closes it.
void TUN_MailIMAP_Form::Tell(const QString& iText)
{
    if (m_forRun)
        MailRun::AddMailLogLine(iText, true);
    else
        ShowMessage(iText);
}

// Translates the title itself, so callers pass the untranslated text. The account shown comes from
// CurrentMailAccount, which must still be the one whose connection failed.
void TUN_MailIMAP_Form::ShowAccountError(const QString& iTitle, const QString& iText)
{
    if (m_forRun) {
        // As the run's other connections: heading, dashes, account, text.
        MailRun::AddMailLogLines(MailRun::ConnectionErrorLines(iTitle, int(TranslateText(iTitle).size()),
                                                               CurrentMailAccount.CAPTIO, iText),
                                 true);
        return;
    }
    ShowMessage(TranslateText(iTitle) + CRLF() + CRLF() + TranslateText(QStringLiteral("Konto")) + QStringLiteral(": ")
                + CurrentMailAccount.CAPTIO + CRLF() + TranslateText(QStringLiteral("Text")) + QStringLiteral(": ")
                + WithoutLeadingBlanks(iText));
}

// Runs server commands and turns an exception into a closed connection and an error message. The
// result says only that nothing was thrown: a command the server declined still gives true, and
// callers learn of it from the flag their lambda sets. After false, m_client is null and must not
// be used. The connection is closed before the message appears, so it does not stay open while a
// box waits.
bool TUN_MailIMAP_Form::Guard(const QString& iError, const std::function<void()>& iWork)
{
    try {
        iWork();
        return true;
    } catch (const Mail::MailError& e) {
        Disconnect();
        ShowAccountError(iError, e.Text());
    } catch (const std::exception& e) {
        Disconnect();
        ShowAccountError(iError, QString::fromUtf8(e.what()));
    }
    return false;
}

// The client goes before the socket it refers to. With nothing open this does nothing, so callers
// may use it after Guard has already closed the connection.
void TUN_MailIMAP_Form::Disconnect()
{
    if (m_client)
        m_client->Logout();
    m_client.reset();
    m_socket.reset();
}

// Hands the open connection over to m_parked, together with the account and mailbox it has
// selected; m_client and m_socket are empty afterwards. A connection parked earlier is logged out
// first, so at most one is held. One that is no longer connected is closed instead of parked.
void TUN_MailIMAP_Form::Park(int iEMANUM, const QString& iEMAPAT)
{
    DropParked();
    if (!m_client || !m_client->IsConnected()) {
        Disconnect();
        return;
    }
    m_parked.EMANUM = iEMANUM;
    m_parked.EMAPAT = iEMAPAT;
    m_parked.Client = std::move(m_client);
    m_parked.Socket = std::move(m_socket);
    if (!m_parkTimer) {
        m_parkTimer = new QTimer(this);
        m_parkTimer->setSingleShot(true);
        connect(m_parkTimer, &QTimer::timeout, this, [this] { DropParked(); });
    }
    // Starting a running timer begins the wait anew, so each parked connection gets the full time.
    m_parkTimer->start(ParkedMs);
}

// Makes the parked connection the open one if it is still connected and has the wanted account and
// mailbox. A parked connection that does not fit is logged out at once, and the caller then logs
// in anew. On success the mailbox is already selected, so neither login nor select is needed.
bool TUN_MailIMAP_Form::TakeParked(int iEMANUM, const QString& iEMAPAT)
{
    if (!m_parked.Client)
        return false;
    // Only within the window session whose password logged it in.
    const bool sessionPassword = std::any_of(MailPasswords.cbegin(), MailPasswords.cend(),
                                             [iEMANUM](const TMailPass& p) { return p.EMANUM == iEMANUM; });
    if (m_parked.EMANUM != iEMANUM || m_parked.EMAPAT != iEMAPAT || !sessionPassword
        || !m_parked.Client->IsConnected()) {
        DropParked();
        return false;
    }
    if (m_parkTimer)
        m_parkTimer->stop();
    // Closes whatever is still open, so that the assignments below do not drop a connection
    // without a logout.
    Disconnect();
    m_client = std::move(m_parked.Client);
    m_socket = std::move(m_parked.Socket);
    m_parked = {};
    return true;
}

void TUN_MailIMAP_Form::DropParked()
{
    if (m_parkTimer)
        m_parkTimer->stop();
    // Out of the member first: the logout waits for the server, and whatever
    // runs meanwhile finds nothing parked.
    TParked parked = std::exchange(m_parked, {});
    if (parked.Client)
        parked.Client->Logout();
}

// Checks that the account belongs to the logged-in user and is active, then copies it to
// CurrentMailAccount, which login and error messages read. It has to run before LoginServer.
// iMessage silences only the message about an inactive account; one that is not found is reported
// in either case. On false CurrentMailAccount is unchanged.
bool TUN_MailIMAP_Form::LoadMailInfo(int iEMANUM, bool iMessage)
{
    IBTransaction* tr = Services::Login().MainTransaction();
    const QString user = Services::Login().UserName();
    const QVariant active = tr ? IBSQL::SelectValue(tr,
                                                    QStringLiteral("select ISACTI from T_UR00004 where SYSUSR = :SYSUSR "
                                                                   "and EMANUM = :EMANUM"),
                                                    {{QStringLiteral("SYSUSR"), IBAccountName(user)},
                                                     {QStringLiteral("EMANUM"), iEMANUM}})
                               : QVariant();
    // Also reached without a transaction: the value is then invalid and the account counts as not
    // found.
    if (!active.isValid() || active.isNull()) {
        Tell(TranslateText(QStringLiteral("Das Konto wurde nicht gefunden.")));
        return false;
    }
    if (active.toString().trimmed() != QLatin1String("T")) {
        if (iMessage)
            Tell(TranslateText(QStringLiteral("Das Konto ist nicht aktiv.")));
        return false;
    }
    // The password is read when the login needs it (LoginServer).
    for (const TMailAccount& a : MailRun::LoadMailAccounts(tr, user, false, false))
        if (a.EMANUM == iEMANUM) {
            CurrentMailAccount = a;
            return true;
        }
    return false;
}

// Opens a new connection with the data of CurrentMailAccount and this one password. Done leaves it
// open in m_client. Refused means that another password may help; Failed covers the other errors,
// where asking again is pointless. Both have already been shown to the user and leave nothing
// open.
TUN_MailIMAP_Form::TLogin TUN_MailIMAP_Form::ConnectIMAP(const QString& iPassword)
{
    Disconnect();
    m_socket = MailRun::NewMailSocket();
    m_client = std::make_unique<Mail::ImapClient>(*m_socket);
    const TMailAccount& a = CurrentMailAccount;
    Mail::ImapAccount account;
    account.Host = a.IMASER;
    account.Port = quint16(a.IMAPOR);
    account.Tls = Mail::TlsModeFromText(a.IMATLS);
    account.User = a.USRNAM;
    account.Password = iPassword;
    account.ConnectTimeoutMs = ConnectTimeoutMs;
    TLogin result = TLogin::Failed;
    try {
        m_client->Open(account);
        return TLogin::Done;
    } catch (const Mail::MailError& e) {
        // Refused: where the prompt saved it, the secret store would hand
        // it to every later login.
        TMailAccount used = a;
        used.PASWRD = iPassword;
        if (MailRun::ForgetPasswordIfRefused(used, e))
            result = TLogin::Refused;
        ShowAccountError(QStringLiteral("Fehler bei der IMAP Anmeldung"), e.Text());
    }
    m_client.reset();
    m_socket.reset();
    return result;
}

// Replaces the account's entry if there is one, which keeps the list at one password per account.
void TUN_MailIMAP_Form::KeepPassword(int iEMANUM, const QString& iPassword)
{
    for (TMailPass& p : MailPasswords)
        if (p.EMANUM == iEMANUM) {
            p.EMAPAS = iPassword;
            return;
        }
    MailPasswords.append({iEMANUM, iPassword});
}

// Tries passwords in this order: the one kept for the window session, the account's own or saved
// one, the one remembered for the run, and finally the prompt. Only a refusal leads on to the next
// source; any other failure ends the login. It reads host and user from CurrentMailAccount, while
// iEMANUM merely picks the entry in MailPasswords, so both must mean the same account. On true the
// connection is open with no mailbox selected.
bool TUN_MailIMAP_Form::LoginServer(int iEMANUM, bool iForRun)
{
    // Decides whether the passwords remembered for the run are used. Where messages go depends on
    // m_forRun alone.
    const bool forRun = iForRun || m_forRun;
    // A password the server refused is told once and not tried again by
    // this login (the window session's and the saved one are often the same).
    QStringList refused;
    const auto login = [&](const QString& iPassword) {
        // Answers without contacting the server. If the kept and the saved password are both
        // "abc", one refusal gives one message and one attempt.
        if (refused.contains(iPassword))
            return TLogin::Refused;
        const TLogin result = ConnectIMAP(iPassword);
        if (result == TLogin::Refused)
            refused << iPassword;
        return result;
    };
    // The password of this window session first: the secret store is slow
    // to ask, and every operation logs in anew.
    for (qsizetype i = 0; i < MailPasswords.size(); ++i)
        if (MailPasswords.at(i).EMANUM == iEMANUM) {
            const TLogin result = login(MailPasswords.at(i).EMAPAS);
            // Done or Failed both end here; with a lost connection the other passwords would fail
            // the same way.
            if (result != TLogin::Refused)
                return result == TLogin::Done;
            MailPasswords.removeAt(i); // changed meanwhile: asked for anew below
            break;
        }
    // The password the send and receive run holds, or the saved one. "Passwort
    // speichern" without a password (no secret store reachable) asks, as the run does.
    QString saved = CurrentMailAccount.PASWRD;
    if (saved.isEmpty())
        saved = MailRun::SavedMailPassword(CurrentMailAccount).value_or(QString());
    if (!saved.isEmpty()) {
        const TLogin result = login(saved);
        if (result == TLogin::Done) {
            KeepPassword(iEMANUM, saved);
            return true;
        }
        if (result == TLogin::Failed)
            return false;
        // Refused: forgotten where the prompt saved it; asked for below.
    }
    // Two layers: an empty outer value means nothing is remembered and the prompt follows, an
    // empty inner one means the prompt was cancelled, and otherwise the password is there.
    if (forRun)
        if (const std::optional<std::optional<QString>> known = MailRun::SessionPassword(CurrentMailAccount)) {
            if (!*known)
                return false; // cancelled earlier in this session
            const TLogin result = login(**known);
            if (result == TLogin::Done) {
                KeepPassword(iEMANUM, **known);
                return true;
            }
            if (result == TLogin::Failed)
                return false;
        }
    for (;;) {
        const std::optional<QString> typed = MailRun::PromptMailPassword(CurrentMailAccount);
        if (!typed) {
            // Remembers the cancelling, so that later logins of the run to this account return
            // false instead of prompting again.
            if (forRun)
                MailRun::RememberSessionPassword(CurrentMailAccount, std::nullopt);
            return false;
        }
        // Goes to the server directly and not through the list of refused passwords, so a password
        // typed a second time is really tried again. The loop ends with a login, a cancelled
        // prompt or a failure other than a refusal.
        const TLogin result = ConnectIMAP(*typed);
        if (result == TLogin::Done) {
            KeepPassword(iEMANUM, *typed);
            if (forRun)
                MailRun::RememberSessionPassword(CurrentMailAccount, typed);
            return true;
        }
        // A refused certificate or a lost connection does not go away with
        // another password.
        if (result == TLogin::Failed)
            return false;
    }
}

bool TUN_MailIMAP_Form::LoginMailbox(int iEMANUM, const QString& iEMAPAT, bool iRETTYP)
{
    Q_UNUSED(iRETTYP); // selecting never fetches messages here
    // The order matters: SelectMailbox logs in with CurrentMailAccount, which LoadMailInfo fills.
    return LoadMailInfo(iEMANUM, true) && SelectMailbox(iEMANUM, iEMAPAT);
}

// Needs the account in CurrentMailAccount. On true the connection stays open with the mailbox
// selected, and the caller has to close or park it. On false it is closed and the reason has been
// told, unless the password prompt was cancelled.
bool TUN_MailIMAP_Form::SelectMailbox(int iEMANUM, const QString& iEMAPAT)
{
    if (!LoginServer(iEMANUM))
        return false;
    bool selected = false;
    if (!Guard(QStringLiteral("Fehler bei der IMAP Anmeldung"), [&] { selected = m_client->Select(iEMAPAT); }))
        return false;
    if (!selected) {
        Disconnect();
        Tell(TranslateText(QStringLiteral("Der Ordner konnte nicht gefunden werden.")));
        return false;
    }
    return true;
}

// --- folder rows ----------------------------------------------------------------------

void TUN_MailIMAP_Form::DeleteDatabase(int iEMANUM)
{
    if (!UN_MailLocal_Form)
        return;
    TDataSet* folders = UN_MailLocal_Form->dxMemFolder;
    const int emanum = folders->FieldByName(QStringLiteral("EMANUM"))->Index();
    // From the last row up, because a deletion moves the rows behind it forward and a walk
    // downwards would skip one.
    for (int r = folders->RecordCount() - 1; r >= 0; --r) {
        const int account = folders->RowValue(r, emanum).toInt();
        // With -1 the rows of every account go, but those whose account number is 0 or less stay.
        if (iEMANUM == -1 ? account > 0 : account == iEMANUM) {
            folders->SetCurrentRow(r);
            folders->Delete();
        }
    }
}

// Rebuilds the folder rows of one IMAP account, or of all with -1, from the servers, then saves
// them. Each account gets its own row first and its mailboxes below it. The display is held back
// until all rows are in place.
void TUN_MailIMAP_Form::LoadDatabase(int iEMANUM)
{
    const TOperation operation(*this);
    if (!UN_MailLocal_Form)
        return;
    TDataSet* folders = UN_MailLocal_Form->dxMemFolder;
    TWaitCursor wait;
    {
        TControlsOff off(folders);
        // Must be read before the rows are deleted: it carries the folder numbers over, so that a
        // mailbox with an unchanged path keeps its number.
        const QHash<int, QList<QPair<QString, int>>> known = KnownMailboxes(folders, iEMANUM);
        DeleteDatabase(iEMANUM);
        IBTransaction* tr = Services::Login().MainTransaction();
        if (tr)
            for (const TMailAccount& a : MailRun::LoadMailAccounts(tr, Services::Login().UserName(), false, false)) {
                if ((iEMANUM != -1 && a.EMANUM != iEMANUM)
                    || a.SENTYP.compare(QLatin1String("IMAP"), Qt::CaseInsensitive) != 0)
                    continue;
                CurrentMailAccount = a;
                const int base = a.EMANUM * MailFolderNo::ImapBase;
                UN_MailLocal_Form->InsertFolder(a.EMANUM, base, -1, a.CAPTIO + QStringLiteral(" <") + a.ADDRES
                                                + QLatin1Char('>'), 0);
                LoadIMAPFolders(a.EMANUM, base, known.value(a.EMANUM));
            }
        // LoadIMAPFolders leaves its connection open. The next account's login closes it, and this
        // call closes the last one.
        Disconnect();
        if (iEMANUM == -1)
            folders->Locate(QStringLiteral("IDENTI"), MailFolderNo::Local);
    }
    try {
        // The rows are kept with the index, so that the tree shows them
        // after a restart without a connection.
        UN_MailLocal_Form->SaveMailDatabase();
    } catch (const std::exception& e) {
        // The wait cursor goes first, since a message box may follow.
        wait.Release();
        Tell(QString::fromUtf8(e.what()));
    }
}

// Inserts the mailboxes of the account in CurrentMailAccount, asking the server for the unread
// count of each one. If the connection fails on the way, the rows inserted so far stay.
void TUN_MailIMAP_Form::LoadIMAPFolders(int iEMANUM, int iBase, const QList<QPair<QString, int>>& iKnown)
{
    if (!LoginServer(iEMANUM))
        return;
    try {
        const QList<Mail::ImapMailbox> boxes = m_client->List();
        const QList<TIMAPFolder> rows = ImapFolderRows(iBase, boxes, iKnown);
        // ImapFolderRows returns one row per mailbox in the same order, so one index serves both
        // lists.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const TIMAPFolder& f = rows.at(i);
            int unseen = 0;
            // A mailbox that cannot be selected is not asked for its count. It is remembered so
            // that LoadMailList can show it as empty without a login.
            if (!boxes.at(i).Selectable())
                m_notSelectable.insert(qMakePair(iEMANUM, f.FolderPath));
            else
                if (const std::optional<Mail::ImapStatus> status = m_client->Status(f.FolderPath))
                    unseen = status->Unseen;
            // IMAP treats the name INBOX without regard to case, so "Inbox" gets the translated
            // caption too.
            const QString caption = f.FolderPath.compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0
                                        ? TranslateText(QStringLiteral("Eingang (INBOX)"))
                                        : f.Caption;
            UN_MailLocal_Form->InsertFolder(iEMANUM, f.Identi, f.Parent, caption, 7, f.FolderPath, unseen);
        }
    } catch (const Mail::MailError& e) {
        Disconnect();
        ShowAccountError(QStringLiteral("Fehler bei Abruf der IMAP Ordner"), e.Text());
    }
}

// --- messages -------------------------------------------------------------------------

void TUN_MailIMAP_Form::LoadMailList(int iEMANUM, const QString& iEMAPAT, TMemTable* iMemData)
{
    const TOperation operation(*this);
    TWaitCursor wait;
    if (!iMemData)
        return;
    // A mailbox that only holds others lists nothing.
    if (m_notSelectable.contains(qMakePair(iEMANUM, iEMAPAT))) {
        // Empties the list on purpose. After a failed login, by contrast, the list keeps its old
        // rows.
        iMemData->LoadRows({});
        return;
    }
    if (!LoginMailbox(iEMANUM, iEMAPAT))
        return;
    int count = 0;
    for (const TField* f : iMemData->Fields())
        count += f->FieldKind == TFieldKind::fkData;
    // Gives -1 for a field that the table lacks, that is not a data field, or whose position lies
    // beyond the row's width; "set" then skips the value. Tables with fewer fields can therefore
    // use the same code.
    const auto index = [&](const char* name) {
        const TField* f = iMemData->FindField(QLatin1String(name));
        return f && f->FieldKind == TFieldKind::fkData && f->Index() < count ? f->Index() : -1;
    };
    const int emanum = index("EMANUM"), emafil = index("EMAFIL"), emafol = index("EMAFOL"), emasub = index("EMASUB"),
              emacol = index("EMACOL"), emafro = index("EMAFRO"), emarec = index("EMAREC"), emacc = index("EMACC"),
              emabcc = index("EMABCC"), emadat = index("EMADAT"), emasiz = index("EMASIZ"), emapat = index("EMAPAT"),
              emabew = index("EMABEW"), emaant = index("EMAANT"), emawei = index("EMAWEI"), emapri = index("EMAPRI"),
              emaunr = index("EMAUNR"), emadel = index("EMADEL");
    std::vector<QVariantList> rows;
    const auto set = [](QVariantList& row, int i, const QVariant& v) {
        if (i >= 0)
            row[i] = v;
    };
    const bool listed = Guard(QStringLiteral("Fehler beim Laden der E-Mail."), [&] {
        // An empty mailbox still counts as listed, so its connection is parked like any other.
        if (m_client->Exists() == 0)
            return;
        m_client->FetchEnvelopes("1:*", [&](const Mail::ImapEnvelope& e) {
            QVariantList row(count);
            set(row, emanum, iEMANUM);
            set(row, emafil, QString::number(e.Uid));
            set(row, emafol, -1);
            set(row, emasub, DecodeMailHeader(e.Subject));
            set(row, emacol, 0);
            set(row, emafro, ImapMailFrom(e.From, e.Sender, e.ReplyTo));
            set(row, emarec, JoinedDecoded(e.To));
            set(row, emacc, JoinedDecoded(e.Cc));
            set(row, emabcc, JoinedDecoded(e.Bcc));
            // Runs of blanks and line breaks are reduced to single spaces before parsing. A date
            // that cannot be read leaves the field empty, and the message is listed all the same.
            const QDateTime date = QDateTime::fromString(e.Date.simplified(), Qt::RFC2822Date);
            if (date.isValid())
                set(row, emadat, date.toLocalTime());
            set(row, emasiz, int(e.Size / 1024));
            set(row, emapat, iEMAPAT);
            set(row, emabew, 0);
            set(row, emaant, QStringLiteral("F"));
            set(row, emawei, QStringLiteral("F"));
            set(row, emapri, 2);
            set(row, emaunr, e.HasFlag(Seen) ? QStringLiteral("F") : QStringLiteral("T"));
            set(row, emadel, e.HasFlag(Deleted) ? QStringLiteral("T") : QStringLiteral("F"));
            rows.push_back(std::move(row));
        });
    });
    if (listed)
        Park(iEMANUM, iEMAPAT); // logs out once the list has been shown
    else
        Disconnect();
    // Comes after Park, so that a preview set off by the new rows already finds the parked
    // connection. After an error the rows that came before it are shown.
    iMemData->LoadRows(std::move(rows)); // what arrived is shown
}

// Marks the message as read on the server and then fetches it. If the mark fails, nothing is
// fetched. iMessage is changed only after the whole message has arrived.
bool TUN_MailIMAP_Form::LoadMail(int iEMANUM, const QString& iEMAPAT, const QString& iEMAFIL, TMailMessage& iMessage)
{
    const TOperation operation(*this);
    TWaitCursor wait;
    // A matching parked connection saves login and select. LoadMailInfo runs in either case,
    // because the account must be active and error messages name it.
    if (!LoadMailInfo(iEMANUM, true) || (!TakeParked(iEMANUM, iEMAPAT) && !SelectMailbox(iEMANUM, iEMAPAT)))
        return false;
    const QByteArray uid = QByteArray::number(iEMAFIL.trimmed().toUInt());
    bool flagged = false;
    if (!Guard(QStringLiteral("Fehler beim Setzen des gelesen Kennzeichens."),
               [&] { flagged = m_client->AddFlags(uid, {Seen}); }))
        return false;
    if (!flagged) {
        Disconnect();
        Tell(TranslateText(QStringLiteral("Fehler beim Setzen des gelesen Kennzeichens.")));
        return false;
    }
    QByteArray bytes;
    bool found = false;
    const bool ok = Guard(QStringLiteral("Fehler beim Laden der E-Mail."), [&] {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        found = m_client->FetchMessage(uid.toUInt(), buffer);
    });
    Disconnect();
    if (!ok)
        return false;
    if (!found) {
        // Deleted or moved by another program since the list was read.
        ShowAccountError(QStringLiteral("Fehler beim Laden der E-Mail."), GoneText(QString::fromLatin1(uid)));
        return false;
    }
    iMessage.LoadFromBytes(bytes);
    return true;
}

// Writes through QSaveFile: the data goes to a temporary file that replaces iFile only on commit.
// If the fetch, the message or the commit fails, a file already there stays as it was.
bool TUN_MailIMAP_Form::SaveMailToFile(int iEMANUM, const QString& iEMAPAT, const QString& iEMAFIL, const QString& iFile)
{
    const TOperation operation(*this);
    TWaitCursor wait;
    if (!LoginMailbox(iEMANUM, iEMAPAT))
        return false;
    QSaveFile file(iFile);
    bool found = false;
    const bool ok = Guard(QStringLiteral("Fehler beim Speichern der E-Mail."), [&] {
        // Thrown as a mail error so that Guard reports it with the account, like a failed fetch.
        if (!file.open(QIODevice::WriteOnly))
            throw Mail::MailError(file.errorString());
        found = m_client->FetchMessage(iEMAFIL.trimmed().toUInt(), file);
    });
    Disconnect();
    if (ok && found && file.commit())
        return true;
    file.cancelWriting();
    // Three outcomes remain: the message was not there, the commit failed, or Guard has already
    // told the error and nothing is added.
    if (ok && !found)
        ShowAccountError(QStringLiteral("Fehler beim Speichern der E-Mail."),
                         GoneText(QString::number(iEMAFIL.trimmed().toUInt())));
    else if (ok)
        Tell(TranslateText(QStringLiteral("Fehler beim Speichern der E-Mail.")));
    return false;
}

// Only sets the flag. The messages stay in the mailbox, where UndeleteMails can take the flag off
// again, until the mailbox is expunged.
void TUN_MailIMAP_Form::DeleteMails(int iEMANUM, const QString& iEMAPAT, const TMailListArray& iMails)
{
    ChangeFlag(iEMANUM, iEMAPAT, iMails, Deleted, true, QStringLiteral("Fehler beim Löschen der E-Mail Nr. \"%s\"."));
}

void TUN_MailIMAP_Form::UndeleteMails(int iEMANUM, const QString& iEMAPAT, const TMailListArray& iMails)
{
    ChangeFlag(iEMANUM, iEMAPAT, iMails, Deleted, false,
               QStringLiteral("Fehler beim Zurücksetzen der E-Mail Nr. \"%s\"."));
}

void TUN_MailIMAP_Form::UnreadMails(int iEMANUM, const QString& iEMAPAT, const TMailListArray& iMails)
{
    ChangeFlag(iEMANUM, iEMAPAT, iMails, Seen, false,
               QStringLiteral("Fehler beim Zurücksetzen der E-Mail Nr. \"%s\"."));
}

// Sends one command per message, so that an error can name the message's number. If the server
// declines one, that is told and the next follows.
void TUN_MailIMAP_Form::ChangeFlag(int iEMANUM, const QString& iEMAPAT, const TMailListArray& iMails,
                                   const QString& iFlag, bool iSet, const QString& iError)
{
    const TOperation operation(*this);
    TWaitCursor wait;
    if (!LoginMailbox(iEMANUM, iEMAPAT))
        return;
    for (const quint32 uid : Uids(iMails)) {
        bool ok = false;
        const QString error = TranslateFormat(iError, {uid});
        const QByteArray set = QByteArray::number(uid);
        // A lost connection ends the walk (the guard has closed it).
        if (!Guard(error, [&] { ok = iSet ? m_client->AddFlags(set, {iFlag}) : m_client->RemoveFlags(set, {iFlag}); }))
            return;
        if (!ok)
            Tell(error);
    }
    Disconnect();
}

// Under IMAP an expunge removes every message of the mailbox flagged as deleted, including those
// flagged by other programs.
void TUN_MailIMAP_Form::ExpungeMailBox(int iEMANUM, const QString& iEMAPAT)
{
    const TOperation operation(*this);
    TWaitCursor wait;
    if (!LoginMailbox(iEMANUM, iEMAPAT))
        return;
    bool ok = false;
    if (Guard(QStringLiteral("Fehler beim Aufräumen des IMAP Ordners."), [&] { ok = m_client->Expunge(); }) && !ok)
        Tell(TranslateText(QStringLiteral("Fehler beim Aufräumen des IMAP Ordners.")));
    Disconnect();
}

// --- moves ------------------------------------------------------------------------------

void TUN_MailIMAP_Form::Move_Local_IMAP(int iEMANUM, const QString& iTarget, const TMailListArray& iMails)
{
    if (const std::optional<int> choice = AskMailMoveType ? AskMailMoveType() : std::nullopt)
        Move_Local_IMAP(*choice, iEMANUM, iMails, iTarget);
}

// Uploads local mail files to a mailbox and returns how many the server took, copies included.
// Files that are missing or cannot be opened are skipped without a message. A declined upload is
// told and the next file follows.
int TUN_MailIMAP_Form::Move_Local_IMAP(int iMoveType, int iEMANUM, const TMailListArray& iMails, const QString& iTarget)
{
    const TOperation operation(*this);
    // No mailbox is selected, since the append command names its target itself.
    if (!UN_MailLocal_Form || !LoadMailInfo(iEMANUM, true) || !LoginServer(iEMANUM))
        return 0;
    TWaitCursor wait;
    int done = 0;
    QStringList folders;
    for (const TMailList& mail : iMails) {
        const QString path = TUN_MailLocal_Form::MailFilePath(mail.EMAFIL);
        QFile file(path);
        if (!QFileInfo::exists(path) || !file.open(QIODevice::ReadOnly))
            continue;
        bool appended = false;
        // The uploaded copy is marked as read.
        if (!Guard(QStringLiteral("Fehler beim Speichern der E-Mail."),
                   [&] { appended = m_client->Append(iTarget, {Seen}, file, file.size()); }))
            break; // the connection is gone: the rest stays local
        // Closed before the removal below, because Windows does not delete an open file.
        file.close();
        if (!appended) {
            Tell(TranslateText(QStringLiteral("Fehler beim Speichern der E-Mail.")));
            continue;
        }
        ++done;
        if (iMoveType != MoveChoice)
            continue;
        TMemTable* index = UN_MailLocal_Form->dxMemFile;
        // The index row goes first and is saved, the file follows. The row's folder is noted
        // before the deletion, so that its unread count can be updated at the end.
        if (index->Locate(QStringLiteral("EMAFIL"), mail.EMAFIL)) {
            TUN_MailLocal_Form::AddFolderToList(folders, index->FieldByName(QStringLiteral("EMAFOL"))->AsInteger());
            index->Delete();
            try {
                UN_MailLocal_Form->SaveMailDatabase();
            } catch (const std::exception& e) {
                // The file stays: the mail is not lost, at worst it is twice.
                Tell(QString::fromUtf8(e.what()));
                break;
            }
        }
        if (!QFile::remove(path))
            Tell(TranslateText(QStringLiteral("Fehler beim Löschen der Datei.")));
    }
    Disconnect();
    UN_MailLocal_Form->UpdateFolderUnread(folders);
    return done;
}

void TUN_MailIMAP_Form::Move_IMAP_Local(int iTargetFolder, int iEMANUM, const TMailListArray& iMails,
                                        const QString& iSource)
{
    if (const std::optional<int> choice = AskMailMoveType ? AskMailMoveType() : std::nullopt)
        Move_IMAP_Local(*choice, iTargetFolder, iMails, iSource, iEMANUM);
}

// Fetches messages in batches into the local store and, for a move, deletes from the server only
// those the store took in. Returns the number stored, even if the deletion on the server failed
// afterwards.
int TUN_MailIMAP_Form::Move_IMAP_Local(int iMoveType, int iTargetFolder, const TMailListArray& iMails,
                                       const QString& iSource, int iEMANUM)
{
    const TOperation operation(*this);
    if (!UN_MailLocal_Form || !LoginMailbox(iEMANUM, iSource))
        return 0;
    TWaitCursor wait;
    TUN_MailLocal_Form::RemoveUnfinishedMailFiles();
    // A UID identifies a message only together with the mailbox's UIDVALIDITY. If the server
    // numbers the mailbox anew, that value changes, and the keys no longer match those of other
    // messages. Account 3, INBOX, validity 17 and UID 42 give "IMAP 3 INBOX 17 42".
    const quint32 validity = m_client->UidValidity();
    // The same message of the same mailbox gives the same key: a move that
    // broke off after storing it does not store it again.
    const auto key = [&](quint32 iUid) {
        return QStringLiteral("IMAP %1 %2 %3 %4").arg(iEMANUM).arg(iSource).arg(validity).arg(iUid);
    };
    const QList<quint32> uids = Uids(iMails);
    QList<quint32> stored;
    // 250 messages make three commands of 100, 100 and 50. A lost connection ends the loop; what
    // was stored before it still counts.
    for (qsizetype first = 0; first < uids.size() && m_client && m_client->IsConnected(); first += FetchBatch) {
        // One command for a batch of messages, each into its own part file;
        // the store takes in what arrived in full, also when the connection
        // broke off after it.
        const QList<quint32> wanted = uids.mid(first, FetchBatch);
        TMailReceiveBatch batch;
        QHash<QString, quint32> keys;
        // Holds every wanted message the server answered for, also those that could not be stored,
        // so that these are not reported as gone as well.
        QSet<quint32> arrived;
        QStringList errors;
        bool fetched = false;
        try {
            m_client->FetchMessages(
                Mail::ImapUidSet(wanted), [&] { return &batch.NewPart(); },
                [&](quint32 iUid, QIODevice* iPart, bool iComplete) {
                    // Also drops a second answer for the same message, so that it is not handed to
                    // the store twice.
                    if (!iPart || !wanted.contains(iUid) || arrived.contains(iUid))
                        return; // not asked for: its part goes with the batch
                    arrived.insert(iUid);
                    QString error;
                    if (iComplete && batch.Complete(*iPart, key(iUid), &error)) {
                        // StoreReceivedMails reports by source key; this leads back from the key
                        // to the UID that may be deleted on the server.
                        keys.insert(key(iUid), iUid);
                        return;
                    }
                    // Refused while its bytes came or when they were written out.
                    errors << TranslateFormat(QStringLiteral("Die Nachricht konnte nicht gespeichert werden: %s"),
                                              {iComplete ? error : iPart->errorString()});
                });
            fetched = true;
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        }
        for (const TStoredMail& mail : UN_MailLocal_Form->StoreReceivedMails(batch, iTargetFolder, QStringLiteral("F"))) {
            if (mail.EMAFIL.isEmpty())
                errors << mail.Error;
            else
                stored << keys.value(mail.SourceKey);
        }
        // Only a command that ran to its end proves that a message without an answer is gone.
        // After an exception it may just not have been reached.
        if (fetched)
            for (const quint32 uid : wanted)
                if (!arrived.contains(uid))
                    errors << GoneText(QString::number(uid));
        if (!errors.isEmpty()) {
            wait.Release();
            // One message per batch: a hundred files failing for the same reason give one line.
            errors.removeDuplicates();
            ShowAccountError(QStringLiteral("Fehler beim Laden der E-Mail."), errors.join(CRLF()));
        }
    }
    // Works on the stored messages alone, so whatever failed to arrive stays on the server. The
    // expunge is limited to the same UIDs and leaves other messages flagged as deleted where they
    // are.
    if (iMoveType == MoveChoice && !stored.isEmpty() && m_client && m_client->IsConnected()) {
        const QByteArray set = Mail::ImapUidSet(stored);
        bool flagged = false;
        if (Guard(QStringLiteral("Fehler beim Löschen der E-Mails."), [&] {
                flagged = m_client->AddFlags(set, {Deleted});
                if (flagged)
                    m_client->UidExpunge(set);
            })
            && !flagged)
            Tell(TranslateText(QStringLiteral("Fehler beim Löschen der E-Mails.")));
    }
    Disconnect();
    UN_MailLocal_Form->UpdateFolderUnread(iTargetFolder);
    try {
        UN_MailLocal_Form->CompactMailIndexJournal();
    } catch (const std::exception&) {
        // The journal keeps the rows; the next save takes them in.
    }
    return int(stored.size());
}

void TUN_MailIMAP_Form::Move_IMAP_IMAP(int iEMANUM, const TMailListArray& iMails, const QString& iSource,
                                       const QString& iTarget)
{
    if (const std::optional<int> choice = AskMailMoveType ? AskMailMoveType() : std::nullopt)
        Move_IMAP_IMAP(*choice, iEMANUM, iTarget, iSource, iMails);
}

// Moves or copies within one account, on the server alone. True means that the messages are in the
// target, even if removing the originals failed afterwards. No usable UID at all also gives true,
// without a transfer command.
bool TUN_MailIMAP_Form::Move_IMAP_IMAP(int iMoveType, int iEMANUM, const QString& iTarget, const QString& iSource,
                                       const TMailListArray& iMails)
{
    const TOperation operation(*this);
    TWaitCursor wait;
    if (!LoginMailbox(iEMANUM, iSource))
        return false;
    const QByteArray set = Mail::ImapUidSet(Uids(iMails));
    bool done = set.isEmpty();
    // With the MOVE extension one command does the whole work. If the server declines it, the copy
    // below is not tried instead.
    if (!done && iMoveType == MoveChoice && m_client->HasCapability(QStringLiteral("MOVE"))) {
        if (Guard(QStringLiteral("Fehler beim Kopieren der E-Mails."), [&] { done = m_client->Move(set, iTarget); })
            && !done)
            Tell(TranslateText(QStringLiteral("Fehler beim Kopieren der E-Mails.")));
        Disconnect();
        return done;
    }
    if (!done && Guard(QStringLiteral("Fehler beim Kopieren der E-Mails."), [&] { done = m_client->Copy(set, iTarget); })) {
        if (!done)
            Tell(TranslateText(QStringLiteral("Fehler beim Kopieren der E-Mails.")));
        else if (iMoveType == MoveChoice) {
            bool flagged = false;
            // Without MOVE a move is a copy, a flag and an expunge. The originals are flagged only
            // after the server has accepted the copy, so a failure in between leaves a message
            // twice rather than losing it.
            if (Guard(QStringLiteral("Fehler beim Löschen der E-Mails."), [&] {
                    flagged = m_client->AddFlags(set, {Deleted});
                    if (flagged)
                        m_client->UidExpunge(set);
                })
                && !flagged)
                Tell(TranslateText(QStringLiteral("Fehler beim Löschen der E-Mails.")));
        }
    }
    Disconnect();
    return done;
}

// Puts a local message into the mailbox iEMAPAT. With iEMASEN "Move", in any case and with blanks
// around it, the local message is then removed; any other value keeps it. The result tells whether
// the server took the message.
bool TUN_MailIMAP_Form::Move_Sent_IMAP(int iEMANUM, const QString& iEMAFIL, const QString& iEMASEN,
                                       const QString& iEMAPAT)
{
    const TOperation operation(*this, MailRunActive); // the run's sent copy
    // LoadMailInfo is not called here: the caller must already have put the account iEMANUM into
    // CurrentMailAccount.
    if (!UN_MailLocal_Form || !LoginServer(iEMANUM))
        return false;
    const QString error = TranslateFormat(QStringLiteral("Fehler beim Speichern der E-Mail in Ordner \"%s\"."), {iEMAPAT});
    const QString path = TUN_MailLocal_Form::MailFilePath(iEMAFIL);
    QFile file(path);
    bool appended = false;
    if (!file.open(QIODevice::ReadOnly)) {
        Tell(error);
    } else if (Guard(error, [&] { appended = m_client->Append(iEMAPAT, {Seen}, file, file.size()); }) && !appended) {
        Tell(error);
    }
    file.close();
    Disconnect();
    if (!appended || iEMASEN.trimmed().compare(QLatin1String("Move"), Qt::CaseInsensitive) != 0)
        return appended;
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    if (index->Locate(QStringLiteral("EMAFIL"), iEMAFIL)) {
        const int folder = index->FieldByName(QStringLiteral("EMAFOL"))->AsInteger();
        index->Delete();
        // An exception from here reaches the caller before the file is removed, so the message is
        // still on disk then.
        UN_MailLocal_Form->SaveMailDatabase();
        UN_MailLocal_Form->UpdateFolderUnread(folder);
    }
    QFile::remove(path);
    return true;
}

// --- mailboxes ------------------------------------------------------------------------

bool TUN_MailIMAP_Form::CreateMailBox(int iEMANUM, const QString& iBOXPAR, const QString& iBOXNAM)
{
    // Stays in force until the tree has been reloaded; LoadDatabase then runs as a nested
    // operation with its own login.
    const TOperation operation(*this);
    if (!LoadMailInfo(iEMANUM, true) || !LoginServer(iEMANUM))
        return false;
    bool created = false;
    const QString error = QStringLiteral("Fehler beim Anlegen des IMAP Ordners.");
    const bool ok = Guard(error, [&] {
        if (iBOXPAR.isEmpty()) {
            created = m_client->Create(iBOXNAM);
            return;
        }
        // The delimiter the server names for the parent; "/" and "." where
        // it names none.
        QStringList delimiters;
        for (const Mail::ImapMailbox& box : m_client->List())
            if (box.Name == iBOXPAR && !box.Delimiter.isEmpty())
                delimiters << box.Delimiter;
        for (const QString& d : {QStringLiteral("/"), QStringLiteral(".")})
            if (!delimiters.contains(d))
                delimiters << d;
        // The first name the server accepts ends the search. For the parent "Archive" with the
        // delimiter "." and the name "2024" it tries "Archive.2024", then "Archive/2024".
        for (const QString& d : delimiters)
            if ((created = m_client->Create(iBOXPAR + d + iBOXNAM)))
                break;
    });
    Disconnect();
    if (!ok)
        return false;
    if (!created) {
        Tell(TranslateText(error));
        return false;
    }
    // The connection is already closed here. Only this account's rows are rebuilt, and the other
    // mailboxes keep their numbers.
    LoadDatabase(iEMANUM);
    return true;
}

// Deletes the mailbox on the server and, if that worked, reloads the account's folder rows. If the
// server declines, the rows stay as they are.
bool TUN_MailIMAP_Form::DeleteMailBox(int iEMANUM, const QString& iBOXNAM)
{
    const TOperation operation(*this);
    if (!LoadMailInfo(iEMANUM, true) || !LoginServer(iEMANUM))
        return false;
    bool deleted = false;
    const bool ok = Guard(QStringLiteral("Fehler beim Löschen des IMAP Ordners"), [&] { deleted = m_client->Delete(iBOXNAM); });
    Disconnect();
    if (!ok)
        return false;
    if (!deleted) {
        Tell(TranslateText(QStringLiteral("Fehler beim Löschen des IMAP Ordners.")));
        return false;
    }
    LoadDatabase(iEMANUM);
    return true;
}

// Both names are full paths. Folder numbers are kept by path, so the renamed mailbox counts as new
// in the reload and does not carry its old number over.
bool TUN_MailIMAP_Form::EditMailBox(int iEMANUM, const QString& iOLDPAT, const QString& iNEWPAT)
{
    const TOperation operation(*this);
    if (!LoadMailInfo(iEMANUM, true) || !LoginServer(iEMANUM))
        return false;
    bool renamed = false;
    const bool ok = Guard(QStringLiteral("Fehler beim Ändern des IMAP Ordners."),
                          [&] { renamed = m_client->Rename(iOLDPAT, iNEWPAT); });
    Disconnect();
    if (!ok)
        return false;
    if (!renamed) {
        Tell(TranslateText(QStringLiteral("Fehler beim Ändern des IMAP Ordners.")));
        return false;
    }
    LoadDatabase(iEMANUM);
    return true;
}

// Asks the servers for the unread counts and writes them into the existing folder rows, without
// listing mailboxes or changing the tree.
void TUN_MailIMAP_Form::UpdateUnread()
{
    const TOperation operation(*this, MailRunActive); // at the end of each run
    if (!UN_MailLocal_Form)
        return;
    TDataSet* folders = UN_MailLocal_Form->dxMemFolder;
    TControlsOff off(folders);
    const int current = folders->CurrentRow();
    const int emanum = folders->FieldByName(QStringLiteral("EMANUM"))->Index();
    const int parent = folders->FieldByName(QStringLiteral("PARENT"))->Index();
    const int folpat = folders->FieldByName(QStringLiteral("FOLPAT"))->Index();
    // The account rows are those with parent -1 and an account number. The numbers are collected
    // first because the work below moves the current row.
    QList<int> accounts;
    for (int r = 0; r < folders->RecordCount(); ++r)
        if (folders->RowValue(r, parent).toInt() == -1 && folders->RowValue(r, emanum).toInt() != 0)
            accounts << folders->RowValue(r, emanum).toInt();
    for (const int account : accounts) {
        // An inactive account is passed over without a message. The login uses the passwords
        // remembered for the run, so a prompt cancelled there does not come up again.
        if (!LoadMailInfo(account, false) || !LoginServer(account, true))
            continue;
        // An error ends the walk for this account only; counts already written stay, and the next
        // account follows.
        Guard(QStringLiteral("Fehler bei Abruf der IMAP Ordner"), [&] {
            for (int r = 0; r < folders->RecordCount(); ++r) {
                const QString path = folders->RowValue(r, folpat).toString();
                if (folders->RowValue(r, emanum).toInt() != account || path.isEmpty())
                    continue;
                // Without an answer for the mailbox the old count stays.
                if (const std::optional<Mail::ImapStatus> status = m_client->Status(path)) {
                    folders->SetCurrentRow(r);
                    folders->Edit();
                    folders->FieldByName(QStringLiteral("FOLUNR"))->SetAsInteger(status->Unseen);
                    folders->Post();
                }
            }
        });
        Disconnect();
    }
    // Editing moved the current row, so the former one is selected again if it still exists.
    if (current >= 0 && current < folders->RecordCount())
        folders->SetCurrentRow(current);
}

namespace {
void ResetMailImapGlobals()
{
    MailPasswords.clear();
}
// The constant exists for its initializer, which registers the reset when the program starts. Once
// the reset has emptied the passwords, TakeParked no longer hands out a connection parked before
// it.
const bool ResetAdded = kc::platform::AddGlobalsReset("mail", &ResetMailImapGlobals);
} // namespace
