/*
 * Runs the mail round of the logged-in user: the active accounts are loaded from the database,
 * given a password, and worked through one after the other, with outbox mail sent by SMTP and new
 * POP3 mail fetched into the local store. ReceiveAndSendMails and DeleteFromServer share
 * RunOverAccounts, which puts the account in hand into CurrentMailAccount, where the steps read
 * it. MailRunActive keeps a second run out, and MailRunStop is polled between steps. An error
 * inside an account's step is logged and the next account follows.
 */
#include "mail/run/MailRun.h"

#include "core/app/Start.h"
#include "core/layout/Icons.h"
#include "core/layout/WindowHelpers.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/services/LoginService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "data/connection/Global_IBSettings.h"
#include "mail/run/EM_MailLog.h"
#include "mail/run/EM_MailPass.h"
#include "mail/run/MailRunLog.h"
#include "mail/run/MailSerial.h"
#include "mail/run/UN_MailIMAP.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/transport/Pop3Client.h"
#include "mail/transport/Pop3Receive.h"
#include "mail/transport/SmtpClient.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/MemTable.h"
#include "platform/shell/Sound.h"
#include "platform/state/GlobalsReset.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QIcon>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cstring>

// A copy of the account in hand, including a password typed for this session. It keeps the last
// account's values after a run, until the next run or the reset overwrites them.
TMailAccount CurrentMailAccount;

namespace MailRun {

namespace {

// While this is empty, PromptMailPassword opens the password dialog.
TPasswordSource PasswordSource;
TSocketFactory SocketFactory;
// The answers to the password question of the accounts without a saved
// password, by user and account number, for the rest of the session: the
// question comes once, not at every run of the mail timer ("Abbrechen"
// skips the account for the session).
QHash<QPair<QString, int>, std::optional<QString>> SessionPasswords;

// Ten seconds, used for the SMTP and the POP3 connection alike.
constexpr int ConnectTimeoutMs = 10000;


// Flags are stored as the text "T". Padding blanks are ignored; an empty value or a small "t"
// counts as false.
bool IsT(const QString& v) { return v.trimmed() == QLatin1String("T"); }

void LogLine(const QString& line) { AddMailLogLine(line); }
void LogError(const QString& line) { AddMailLogLine(line, true); }

QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

// The run's guard: set for the whole run, cleared whatever happens.
class TRunGuard {
public:
    // The guard does not test for a run under way, so callers look at MailRunActive before they
    // make one. A stop request left from an earlier run is dropped here; otherwise the new run
    // would end after its first account.
    TRunGuard()
    {
        MailRunActive = true;
        MailRunStop = false;
    }
    ~TRunGuard() { MailRunActive = false; }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;
};

void LogStartLine()
{
    LogLine(QStringLiteral("*** ") + TranslateFormat(QStringLiteral("Start: %s"), {NowText()}) + QStringLiteral(" ***"));
}

// The wording depends on MailRunStop at this moment, so a stop requested during the last account's
// step is also logged as "Abgebrochen".
void LogEndLine()
{
    AddMailLogLines({QString(), QStringLiteral("*** ")
                                    + TranslateFormat(MailRunStop ? QStringLiteral("Abgebrochen: %s") : QStringLiteral("Ende: %s"),
                                                      {NowText()})
                                    + QStringLiteral(" ***")});
}

void LogAccountLines(const TMailAccount& a)
{
    AddMailLogLines({QString(), a.CAPTIO + QStringLiteral(" <") + a.ADDRES + QStringLiteral(">")});
}

// The RFC 5322 date of a moment, in English as the header wants it.
QString MailDateText(const QDateTime& iTime)
{
    // The offset is turned from seconds into minutes, and the sign is written apart from the
    // digits, because division and remainder of a negative number would both carry it. 19800
    // seconds are 330 minutes and give "+0530"; -12600 seconds are -210 minutes and give "-0330".
    const int offset = iTime.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return QLocale::c().toString(iTime, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone;
}

// The order To, Cc, Bcc matters, since SendOneMail applies the outgoing rules to the first entry.
// An address named in two lists appears twice. Entries without "@" are dropped silently; when
// nothing is left, the caller logs the missing address.
QStringList EnvelopeRecipients(const TMailMessage& iMessage)
{
    QStringList result;
    for (const char* list : {"To", "Cc", "Bcc"})
        for (const QString& entry : iMessage.AddressList(QString::fromLatin1(list))) {
            const QString address = Mail::EnvelopeAddress(entry);
            if (address.contains(QLatin1Char('@')))
                result << address;
        }
    return result;
}

// Name and password are filled in even when NEDPAS is not "T"; the Login flag tells whether a
// login is wanted. The port must lie between 0 and 65535, as the cast keeps just the low 16 bits.
Mail::SmtpAccount SmtpOf(const TMailAccount& a)
{
    Mail::SmtpAccount s;
    s.Host = a.SMTSER;
    s.Port = quint16(a.SMTPOR);
    s.Tls = Mail::TlsModeFromText(a.SMTTLS);
    s.Login = IsT(a.NEDPAS);
    s.User = a.USRNAM;
    s.Password = a.PASWRD;
    s.ConnectTimeoutMs = ConnectTimeoutMs;
    return s;
}

// Unlike SmtpOf there is no Login flag here: NEDPAS concerns sending alone.
Mail::Pop3Account Pop3Of(const TMailAccount& a)
{
    Mail::Pop3Account p;
    p.Host = a.POPSER;
    p.Port = quint16(a.POPPOR);
    p.Tls = Mail::TlsModeFromText(a.POPTLS);
    p.User = a.USRNAM;
    p.Password = a.PASWRD;
    p.ConnectTimeoutMs = ConnectTimeoutMs;
    return p;
}

// The index rows of the outbox whose sender is the account's address.
QStringList OutboxFilesOf(const QString& iAddress)
{
    QStringList files;
    TMemTable* index = UN_MailLocal_Form ? UN_MailLocal_Form->dxMemFile : nullptr;
    // Without an open index there is nothing to send, and SendOutbox then makes no connection.
    if (!index || !index->Active())
        return files;
    // The names are collected before the first mail is sent, because SendOneMail moves the index
    // to other rows and changes their folder, which would upset a loop still running over it.
    // SenderAddress yields lower case, so iAddress must be in lower case too.
    for (index->First(); !index->Eof(); index->Next())
        if (index->FieldByName(QStringLiteral("EMAFOL"))->AsInteger() == MailFolderNo::Outbox &&
            SenderAddress(index->FieldByName(QStringLiteral("EMAFRO"))->AsString()) == iAddress)
            files << index->FieldByName(QStringLiteral("EMAFIL"))->AsString();
    return files;
}

// A message file as it goes out: its header block without the blind-copy
// list, then the rest of the file as it lies, read in blocks.
class TOutgoingMail : public QIODevice {
public:
    // The file is not opened yet: Open must have succeeded before the device is handed to a
    // reader.
    explicit TOutgoingMail(const QString& iPath) : m_file(iPath) {}
    bool Open()
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            setErrorString(m_file.errorString());
            return false;
        }
        QByteArray head;
        // Reads up to and including the empty line that ends the header, so that the file then
        // stands on the first byte of the body. Both line endings are accepted. The loop gathers
        // lines while the header is below 1 MiB and takes at most 64 KiB at a time, so a file
        // without an empty line is not read into memory whole.
        while (!m_file.atEnd() && head.size() < (1 << 20)) {
            const QByteArray line = m_file.readLine(1 << 16);
            head += line;
            if (line == "\r\n" || line == "\n")
                break;
        }
        // The field is cut from the copy in memory; the file is open for reading only and keeps
        // its blind-copy list for the user's own records.
        m_head = RemoveRawHeaderField(head, "Bcc");
        // Opens the device itself. It comes last, so that nobody can read before the header is
        // ready.
        return QIODevice::open(QIODevice::ReadOnly);
    }
    // What goes out can be shorter than the file by the removed field, so no position or size of
    // the file is offered; a reader takes the data in order until it ends.
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        // With a header of 500 bytes of which 200 are read, and 3000 bytes of body, this is 300 +
        // 3000 plus what QIODevice holds in its own buffer.
        return m_head.size() - m_headPos + m_file.bytesAvailable() + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* oData, qint64 iMax) override
    {
        // Header and body are never mixed in one call. With 200 header bytes left and room for
        // 4096, the call returns 200, and the next one begins with the body.
        if (m_headPos < m_head.size()) {
            const qint64 n = std::min<qint64>(iMax, m_head.size() - m_headPos);
            memcpy(oData, m_head.constData() + m_headPos, size_t(n));
            m_headPos += n;
            return n;
        }
        return m_file.read(oData, iMax);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile m_file;
    QByteArray m_head;
    qint64 m_headPos = 0;
};

// Sends one outbox mail; false when it was skipped.
bool SendOneMail(Mail::SmtpClient& iClient, const QString& iEMAFIL, QStringList& ioFolderList)
{
    const QString path = TUN_MailLocal_Form::MailFilePath(iEMAFIL);
    if (!UN_MailLocal_Form->CanSendMailFile(path))
        return false;
    TMailMessage message;
    // This first load serves just the sender check; the mail is loaded again with the default
    // arguments once it is known to belong to the account.
    message.LoadFromFile(path, true);
    const QStringList from = message.AddressList(QStringLiteral("From"));
    // The file decides, not the index row that preselected it: the two may name different senders.
    if (from.isEmpty() || SenderAddress(from.first()) != CurrentMailAccount.ADDRES.toLower())
        return false; // the mail of another account
    message.LoadFromFile(path);
    const QStringList recipients = EnvelopeRecipients(message);
    if (recipients.isEmpty()) {
        LogError(TranslateText(QStringLiteral("Fehler beim Postausgang: Keine Zieladresse")));
        // The index row is untouched, so the mail stays in the outbox and is met, and logged,
        // again at the next run.
        return false;
    }
    StripContentTypeParameters(message);
    // The date becomes the moment of sending, not of writing. The file is saved before it is sent,
    // because both ways of sending below read it from the path and not from this object.
    message.SetRawHeader(QStringLiteral("Date"), MailDateText(QDateTime::currentDateTime()));
    message.SaveToFile(path);
    if (IsSerialMail(message)) {
        SendSerialMail(iClient, path);
    } else {
        // The stored bytes go out without their blind-copy list.
        TOutgoingMail outgoing(path);
        if (!outgoing.Open())
            throw Mail::MailError(outgoing.errorString());
        // If this throws, the lines below are skipped and the row stays in the outbox, so the mail
        // is tried again at the next run.
        iClient.Send(CurrentMailAccount.ADDRES, recipients, outgoing);
    }

    // The outgoing rules look at the first recipient (To, else CC, else BCC).
    const int folder = UN_MailLocal_Form->ApplyMailRules(TMailDirection::Outgoing, recipients.first(),
                                                         DecodeMailHeader(message.Subject()), MailFolderNo::Sent);
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    // The row is looked up again by file name, since the index may stand anywhere by now. Without
    // a matching row the mail has still gone out and the steps after this block go on.
    if (index->Locate(QStringLiteral("EMAFIL"), iEMAFIL)) {
        index->Edit();
        index->FieldByName(QStringLiteral("EMAFOL"))->SetAsInteger(folder);
        index->FieldByName(QStringLiteral("EMASUB"))->SetAsString(DecodeMailHeader(message.Subject()));
        index->FieldByName(QStringLiteral("EMAFRO"))->SetAsString(GetMailFrom(message));
        index->FieldByName(QStringLiteral("EMAREC"))->SetAsString(DecodeMailHeader(message.AddressListText(QStringLiteral("To"))));
        index->FieldByName(QStringLiteral("EMACC"))->SetAsString(DecodeMailHeader(message.AddressListText(QStringLiteral("Cc"))));
        index->FieldByName(QStringLiteral("EMABCC"))->SetAsString(DecodeMailHeader(message.AddressListText(QStringLiteral("Bcc"))));
        index->FieldByName(QStringLiteral("EMADAT"))->SetAsDateTime(message.Date());
        index->Post();
        // Comes after Post, while the index still stands on the changed row.
        UN_MailLocal_Form->JournalCurrentMailIndexRow();
    }
    // Both folders have changed, the one the mail left and the one it went to; the caller updates
    // the unread counts from this list.
    TUN_MailLocal_Form::AddFolderToList(ioFolderList, MailFolderNo::Outbox);
    TUN_MailLocal_Form::AddFolderToList(ioFolderList, folder);
    // The sent mail also goes into the sent mailbox of an IMAP account.
    const TMailAccount& a = CurrentMailAccount;
    // The value "Local", in any case, or an empty IMASEN means that the sent mail is kept in the
    // local store alone.
    if (a.SENTYP.compare(QLatin1String("IMAP"), Qt::CaseInsensitive) == 0
        && a.IMASEN.compare(QLatin1String("Local"), Qt::CaseInsensitive) != 0 && !a.IMASEN.isEmpty() && UN_MailIMAP_Form)
        UN_MailIMAP_Form->Move_Sent_IMAP(a.EMANUM, iEMAFIL, a.IMASEN, a.IMAPAT);
    return true;
}

// The error lines of a message the server would not give: heading, dashes,
// account, the mail by sender and subject where the server gave its header
// block (else by its number in the session), the server's reply, an empty
// line.
QStringList SkippedMessageLines(const QString& iCAPTIO, const Mail::TPop3Skipped& iSkipped)
{
    const QString heading = TranslateText(iSkipped.Deleted
                                              ? QStringLiteral("E-Mail vom Server als gelöscht gemeldet (Posteingang)")
                                              : QStringLiteral("E-Mail bleibt auf dem Server (Posteingang)"));
    // The label is translated without its colon, so the bare word is the key of the translation.
    const auto line = [](const char* iLabel, const QString& iValue) {
        return TranslateText(QString::fromUtf8(iLabel)) + QStringLiteral(": ") + iValue;
    };
    // The dashes are counted on the translated heading, so they fit it in any language.
    QStringList lines{heading, QString(heading.size(), QLatin1Char('-')), line("Konto", iCAPTIO)};
    QString from, subject;
    // Without a header block both texts stay empty, and a line such as "Nr. 7 auf dem Server"
    // names the mail instead. simplified() folds line breaks and runs of blanks into single
    // blanks, so that a long subject stays on one log line.
    if (!iSkipped.Header.isEmpty()) {
        TMailMessage message;
        message.LoadFromBytes(iSkipped.Header);
        from = GetMailFrom(message).simplified();
        subject = DecodeMailHeader(message.Subject()).simplified();
    }
    if (!from.isEmpty())
        lines << line("Von", from);
    if (!subject.isEmpty())
        lines << line("Betreff", subject);
    if (from.isEmpty() && subject.isEmpty())
        lines << line("Nachricht", TranslateFormat(QStringLiteral("Nr. %s auf dem Server"), {iSkipped.Number}));
    lines << line("Text", iSkipped.Reason) << QString();
    return lines;
}

// What a receive that was broken off (the program ended in the middle of a
// message) left in the mail folder goes when the next run starts.
void RemoveUnfinishedReceives()
{
    // Without a mail folder there is no place to clear.
    if (!MailFolder.isEmpty())
        TUN_MailLocal_Form::RemoveUnfinishedMailFiles();
}

// A run on the account list with its guard, log start and end.
void RunOverAccounts(bool iPOP3Only, const std::function<void(TMailAccount&)>& iStep,
                     const std::function<void()>& iAfterAccounts)
{
    LogStartLine();
    IBTransaction* tr = Services::Login().MainTransaction();
    std::vector<TMailAccount> accounts;
    // Without a transaction the list stays empty, yet the log still gets its start and end lines
    // and iAfterAccounts is still called.
    if (tr)
        accounts = LoadMailAccounts(tr, Services::Login().UserName(), iPOP3Only);
    for (TMailAccount& account : accounts) {
        // The step works on this copy, so a password typed below does not reach the list.
        CurrentMailAccount = account;
        LogAccountLines(account);
        // The question is needed when no password is saved, and also when one is marked as saved
        // but none could be read. LoadMailAccounts sets SAVPAS to "T" for a password found in the
        // secret store, so such an account passes without a question.
        if (!IsT(account.SAVPAS) || account.PASWRD.isEmpty()) {
            // Two levels of optional: the outer one is empty when the user was not asked yet, the
            // inner one when the answer was "Abbrechen". An empty text in the inner one is a real
            // answer.
            std::optional<std::optional<QString>> known = SessionPassword(account);
            if (!known) {
                known = PromptMailPassword(account);
                // A cancelled question is remembered as well, or the next run would ask again.
                RememberSessionPassword(account, *known);
            }
            const std::optional<QString> typed = *known;
            if (!typed) {
                // "Abbrechen", now or earlier in this session: the account
                // is skipped, and the log says so.
                LogLine(QStringLiteral("- ")
                        + TranslateText(QStringLiteral("Übersprungen: die Abfrage des Passworts wurde abgebrochen; "
                                                       "bis zum nächsten Start des Programms wird nicht mehr gefragt")));
                continue;
            }
            // SAVPAS is left as it is, by which ForgetRefusedPassword can tell a typed password
            // from a saved one.
            CurrentMailAccount.PASWRD = *typed;
        }
        try {
            iStep(CurrentMailAccount);
        } catch (const std::exception& e) {
            // What the steps did not handle themselves: logged, next account.
            LogError(TranslateFormat(QStringLiteral("Fehler: %s"), {QString::fromUtf8(e.what())}));
        }
        // Looked at after the step, so the account in hand can still end its connection. The final
        // step and the end line follow even after a stop.
        if (MailRunStop)
            break;
    }
    if (iAfterAccounts)
        iAfterAccounts();
    LogEndLine();
}

} // namespace

// Gives lower case for comparisons; the other side must be lowered by the caller, as SendOutbox
// and SendOneMail do.
QString SenderAddress(const QString& iText) { return Mail::EnvelopeAddress(iText).toLower(); }

std::vector<TMailAccount> LoadMailAccounts(IBTransaction* iTransaction, const QString& iUser, bool iPOP3Only,
                                           bool iReadPasswords)
{
    // Returns the user's active accounts ordered by EMANUM, so that runs take them in a steady
    // order. With iReadPasswords false, PASWRD stays empty and the secret store is not touched.
    std::vector<TMailAccount> result;
    IBSQL q(iTransaction);
    q.SetSQL(QStringLiteral("select EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, USRNAM, PASWRD, SAVPAS, NEDPAS, SENTYP, "
                            "POPSER, POPPOR, POPTLS, IMASER, IMAPOR, IMATLS, IMASEN, IMAPAT, SMTSER, SMTPOR, SMTTLS "
                            "from T_UR00004 where SYSUSR = :SYSUSR and ISACTI = 'T'")
             + (iPOP3Only ? QStringLiteral(" and SENTYP = 'POP3'") : QString()) + QStringLiteral(" order by EMANUM"));
    q.SetParam(QStringLiteral("SYSUSR"), IBAccountName(iUser));
    q.ExecQuery();
    while (q.Next()) {
        TMailAccount a;
        a.EMANUM = q.ByName(QStringLiteral("EMANUM")).toInt();
        a.SYSUSR = Trimmed(q.ByName(QStringLiteral("SYSUSR")));
        a.ISACTI = q.ByName(QStringLiteral("ISACTI")).toString();
        a.CAPTIO = q.ByName(QStringLiteral("CAPTIO")).toString();
        a.ADDRES = Trimmed(q.ByName(QStringLiteral("ADDRES")));
        a.USRNAM = Trimmed(q.ByName(QStringLiteral("USRNAM")));
        // SAVPAS and NEDPAS are taken untrimmed, since IsT trims them itself.
        a.SAVPAS = q.ByName(QStringLiteral("SAVPAS")).toString();
        a.NEDPAS = q.ByName(QStringLiteral("NEDPAS")).toString();
        a.SENTYP = Trimmed(q.ByName(QStringLiteral("SENTYP")));
        a.POPSER = Trimmed(q.ByName(QStringLiteral("POPSER")));
        a.POPPOR = q.ByName(QStringLiteral("POPPOR")).toInt();
        a.POPTLS = Trimmed(q.ByName(QStringLiteral("POPTLS")));
        a.IMASER = Trimmed(q.ByName(QStringLiteral("IMASER")));
        a.IMAPOR = q.ByName(QStringLiteral("IMAPOR")).toInt();
        a.IMATLS = Trimmed(q.ByName(QStringLiteral("IMATLS")));
        a.IMASEN = Trimmed(q.ByName(QStringLiteral("IMASEN")));
        a.IMAPAT = Trimmed(q.ByName(QStringLiteral("IMAPAT")));
        a.SMTSER = Trimmed(q.ByName(QStringLiteral("SMTSER")));
        a.SMTPOR = q.ByName(QStringLiteral("SMTPOR")).toInt();
        a.SMTTLS = Trimmed(q.ByName(QStringLiteral("SMTTLS")));
        if (!iReadPasswords) {
            // Read when a login needs it (SavedMailPassword).
        } else if (IsT(a.SAVPAS)) {
            // The secret store comes before the database column, which is read just when the store
            // has no entry. If neither has a password, PASWRD stays empty and the run asks for it.
            if (const std::optional<QString> secret = ReadMailAccountPassword(a.SYSUSR, a.EMANUM))
                a.PASWRD = *secret;
            else if (!q.ByName(QStringLiteral("PASWRD")).toString().isEmpty())
                a.PASWRD = DecodePassword(q.ByName(QStringLiteral("PASWRD")).toString());
        } else if (const std::optional<QString> secret = ReadMailAccountPassword(a.SYSUSR, a.EMANUM)) {
            // Saved from the prompt of an earlier run.
            a.PASWRD = *secret;
            // Changed in this copy, not in the database: it keeps RunOverAccounts from asking.
            // SavedFromPrompt records where the password came from, so that ForgetRefusedPassword
            // may remove it from the store.
            a.SAVPAS = QStringLiteral("T");
            a.SavedFromPrompt = true;
        }
        result.push_back(a);
    }
    q.Close();
    return result;
}

// Looks in the same order as LoadMailAccounts: the secret store first, whatever SAVPAS says, then
// the database column if SAVPAS is "T". No value means that nothing is saved and the caller has to
// get the password another way.
std::optional<QString> SavedMailPassword(const TMailAccount& iAccount)
{
    if (const std::optional<QString> secret = ReadMailAccountPassword(iAccount.SYSUSR, iAccount.EMANUM))
        return secret;
    IBTransaction* tr = Services::Login().MainTransaction();
    if (!tr || !IsT(iAccount.SAVPAS))
        return std::nullopt;
    const QString scrambled =
        IBSQL::SelectValue(tr, QStringLiteral("select PASWRD from T_UR00004 where SYSUSR = :SYSUSR and EMANUM = :EMANUM"),
                           {{QStringLiteral("SYSUSR"), IBAccountName(iAccount.SYSUSR)},
                            {QStringLiteral("EMANUM"), iAccount.EMANUM}})
            .toString();
    if (scrambled.isEmpty())
        return std::nullopt;
    return DecodePassword(scrambled);
}

std::optional<QString> AskMailPassword(const TMailAccount& iAccount)
{
    TEM_MailPass_Form form(QApplication::activeWindow());
    form.LoadAccount(iAccount.CAPTIO);
    form.SetSecretAccount(iAccount.SYSUSR, iAccount.EMANUM);
    // Cleared first, so that no password of another account is left in the global while this
    // prompt is open.
    TypedMailPassword.clear();
    form.exec();
    // 0 stands for OK. An empty text is then returned as an answer, while cancelling returns no
    // value at all.
    if (LastDialogResult == 0)
        return TypedMailPassword;
    return std::nullopt;
}

void SetPasswordSource(TPasswordSource iSource) { PasswordSource = std::move(iSource); }

// Accounts whose question was cancelled are also asked about again after this.
void ForgetSessionPasswords() { SessionPasswords.clear(); }

std::optional<std::optional<QString>> SessionPassword(const TMailAccount& iAccount)
{
    // User and number together form the key, as in the database query. No entry means not asked
    // yet; an entry without a value means cancelled.
    const auto known = SessionPasswords.constFind(qMakePair(iAccount.SYSUSR, iAccount.EMANUM));
    if (known == SessionPasswords.constEnd())
        return std::nullopt;
    return *known;
}

void RememberSessionPassword(const TMailAccount& iAccount, const std::optional<QString>& iPassword)
{
    // insert replaces an earlier answer for the same account.
    SessionPasswords.insert(qMakePair(iAccount.SYSUSR, iAccount.EMANUM), iPassword);
}

// iAccount must carry the password that was just tried, as CurrentMailAccount does. A password
// typed without saving goes from the session alone, one saved from the prompt also goes from the
// secret store, and one kept by the account itself stays.
void ForgetRefusedPassword(const TMailAccount& iAccount)
{
    // This session's answer goes when it is the refused password (another
    // refused one, saved in the account, leaves the typed answer alone).
    const auto key = qMakePair(iAccount.SYSUSR, iAccount.EMANUM);
    const auto known = SessionPasswords.constFind(key);
    // A remembered "Abbrechen" holds no value and so equals no password: it is kept.
    if (known != SessionPasswords.constEnd() && *known == iAccount.PASWRD)
        SessionPasswords.remove(key);
    // Typed with "Passwort speichern" (now or in an earlier session): the
    // secret store would hand the refused password to every later run. A
    // password the account itself keeps stays (the account dialog sets it).
    if ((iAccount.SavedFromPrompt || !IsT(iAccount.SAVPAS)) && !iAccount.PASWRD.isEmpty()
        && ReadMailAccountPassword(iAccount.SYSUSR, iAccount.EMANUM) == iAccount.PASWRD)
        RemoveMailAccountPassword(iAccount.SYSUSR, iAccount.EMANUM);
}

bool ForgetPasswordIfRefused(const TMailAccount& iAccount, const Mail::MailError& iError)
{
    // Other errors, such as a connection that could not be made, say nothing about the password,
    // so it is kept.
    if (!dynamic_cast<const Mail::MailLoginRefused*>(&iError))
        return false;
    ForgetRefusedPassword(iAccount);
    return true;
}

void SetSocketFactory(TSocketFactory iFactory) { SocketFactory = std::move(iFactory); }
// Each call makes a new socket that belongs to the caller.
std::unique_ptr<Mail::MailSocket> NewMailSocket() { return SocketFactory ? SocketFactory() : Mail::MakeNetworkSocket(); }

// Does not look at the session's answers; RunOverAccounts does that before it calls here.
std::optional<QString> PromptMailPassword(const TMailAccount& iAccount)
{
    return PasswordSource ? PasswordSource(iAccount) : AskMailPassword(iAccount);
}

// One file per account number: account 3 uses "Database/Pop3_3.txt" below the mail folder.
QString Pop3SeenFileName(int iEMANUM)
{
    return QDir(MailFolder).filePath(QStringLiteral("Database/Pop3_%1.txt").arg(iEMANUM));
}

void SendOutbox(QStringList& ioFolderList)
{
    if (MailRunStop || !UN_MailLocal_Form)
        return;
    // A reference to the global, not a copy, so CurrentMailAccount must not change while the mails
    // go out.
    const TMailAccount& a = CurrentMailAccount;
    const QStringList files = OutboxFilesOf(a.ADDRES.toLower());
    if (files.isEmpty())
        return; // no connection is made
    LogLine(QStringLiteral("- ") + TranslateText(QStringLiteral("Postausgang")));
    // The client works on this socket by reference. Declared first, the socket is destroyed last.
    std::unique_ptr<Mail::MailSocket> socket = NewMailSocket();
    Mail::SmtpClient client(*socket);
    try {
        client.Open(SmtpOf(a));
    } catch (const Mail::MailError& e) {
        ForgetPasswordIfRefused(a, e);
        AddMailLogLines(ConnectionErrorLines(QStringLiteral("Fehler bei der Anmeldung (Postausgang)"), 38, a.CAPTIO, e.Text()),
                        true);
        // Just the sending ends here; ReceiveAndSendMails still goes on to fetch this account's
        // mail.
        return;
    }
    for (const QString& file : files) {
        // Caught for each mail, so that one refused mail does not hold up those behind it.
        try {
            SendOneMail(client, file, ioFolderList);
        } catch (const std::exception& e) {
            QString text = QString::fromUtf8(e.what());
            while (text.startsWith(QLatin1Char(' ')))
                text.remove(0, 1);
            LogError(TranslateFormat(QStringLiteral("Fehler beim Postausgang: %s"), {text}));
            if (!socket->IsConnected())
                break; // the connection is gone: the rest waits for the next run
        }
    }
    client.Quit();
}

// Fetches the new mail of a POP3 account and returns true when messages were fetched, which later
// triggers the tray icon and the sound. Accounts of another type return false without a
// connection.
bool ReceivePOP3(QStringList& ioFolderList)
{
    const TMailAccount& a = CurrentMailAccount;
    if (a.SENTYP.compare(QLatin1String("POP3"), Qt::CaseInsensitive) != 0 || MailRunStop || !UN_MailLocal_Form)
        return false;
    std::unique_ptr<Mail::MailSocket> socket = NewMailSocket();
    Mail::Pop3Client client(*socket);
    try {
        client.Open(Pop3Of(a));
    } catch (const Mail::MailError& e) {
        ForgetPasswordIfRefused(a, e);
        AddMailLogLines(ConnectionErrorLines(QStringLiteral("Fehler bei der Anmeldung (Posteingang)"), 38, a.CAPTIO, e.Text()),
                        true);
        return false;
    }
    Mail::TPop3SeenList seen(Pop3SeenFileName(a.EMANUM));
    // Declared outside the try block, so that the counts reached before an error can still be
    // logged and returned.
    Mail::TPop3ReceiveResult received;
    try {
        Mail::ReceiveNewMessages(
            client, seen, SettingMailDeleteAfterLoad,
            [&](const QString& key, const std::function<void(QIODevice&)>& retrieve,
                const std::function<bool(const QString&)>& storedBefore) {
                // The text names the source of the mail by account and key: account 3 with the key
                // "abc" gives "POP3 3 abc". The two callbacks are passed through, so the store
                // fetches the bytes itself and can ask whether it has met the message before.
                const TStoredMail stored = UN_MailLocal_Form->ReceiveMailToFile(
                    QStringLiteral("POP3 %1 %2").arg(a.EMANUM).arg(key), retrieve, storedBefore);
                // A message that is not new leaves its folder's unread count as it was.
                if (stored.New)
                    TUN_MailLocal_Form::AddFolderToList(ioFolderList, stored.EMAFOL);
                return Mail::TPop3Saved{stored.Digest, stored.New};
            },
            received, [] { return MailRunStop; });
        client.Quit();
    } catch (const std::exception& e) {
        // Takes the place of Quit after an error: a POP3 server carries out deletions when the
        // session ends with QUIT, and this one did not end in order.
        client.Abort();
        LogError(TranslateFormat(QStringLiteral("Fehler beim Posteingang: %s"), {QString::fromUtf8(e.what())}));
    }
    // What this run stored (also when an error ended the fetch); messages
    // stored by an earlier run are not stored again.
    if (received.Fetched > 0)
        LogLine(QStringLiteral("- ")
                + TranslateFormat(QStringLiteral("Posteingang, %s E-Mail(s) abrufen"), {received.Fetched}));
    else if (received.Known > 0)
        LogLine(QStringLiteral("- ")
                + TranslateFormat(QStringLiteral("Posteingang, keine neuen E-Mails (%s bereits abgerufen)"),
                                  {received.Known}));
    // A message the server refuses stays there (or the server says it is
    // deleted): told where errors are told, so that the status window stays
    // open on it.
    for (const Mail::TPop3Skipped& skipped : received.Skipped)
        AddMailLogLines(SkippedMessageLines(a.CAPTIO, skipped), true);
    return received.Fetched > 0;
}

// May be empty. It is called at the very end of ReceiveAndSendMails, while the guard still holds,
// so a new run started directly from it would return at once.
std::function<void()> AfterMailRun;

void ReceiveAndSendMails()
{
    // A modal password prompt runs its own event loop, so a timer or a button can call in here
    // while a run is still waiting. Such a call does nothing.
    if (MailRunActive)
        return;
    TRunGuard guard;
    QStringList folderList;
    bool newMail = false;
    StartMailLog();
    RemoveUnfinishedReceives();
    RunOverAccounts(
        false,
        [&](TMailAccount&) {
            // Sending comes first, so trouble with fetching does not keep the outbox waiting.
            SendOutbox(folderList);
            if (ReceivePOP3(folderList))
                newMail = true;
        },
        [] {
            // IMAP mailboxes keep their mail on the server: their unread counts.
            AddMailLogLines({QString(), TranslateText(QStringLiteral("Ungelesene IMAP Mails"))});
            if (UN_MailIMAP_Form)
                UN_MailIMAP_Form->UpdateUnread();
        });
    // The user may have closed the window during the run, so it is looked up again.
    if (MailLogWindowOpen && EM_MailLog_Form && !MailErrorLines.isEmpty())
        EM_MailLog_Form->ShowErrorPage();
    if (newMail) {
        if (Start_Form && Start_Form->TrayIcon)
            Start_Form->TrayIcon->show();
        if (!SettingMailSoundFile.isEmpty() && QFileInfo::exists(SettingMailSoundFile))
            PlayWaveFile(SettingMailSoundFile);
    }
    if (UN_MailLocal_Form) {
        // The list holds the folders that sending and fetching touched in this run.
        UN_MailLocal_Form->UpdateFolderUnread(folderList);
        try {
            UN_MailLocal_Form->CompactMailIndexJournal();
        } catch (const std::exception& e) {
            // The journal keeps the run's rows; the next save takes them in.
            LogError(QString::fromUtf8(e.what()));
        }
    }
    if (AfterMailRun)
        AfterMailRun();
}

namespace {
// iCondition is joined to the SQL text as it stands, so it must be a fixed piece beginning with "
// and", or empty, as in the two calls below; values go in as parameters. Without a transaction the
// answer is false.
bool HasActiveAccount(const QString& iCondition)
{
    IBTransaction* tr = Services::Login().MainTransaction();
    if (!tr)
        return false;
    return IBSQL::SelectValue(tr,
                              QStringLiteral("select count(*) from T_UR00004 where SYSUSR = :SYSUSR and ISACTI = 'T'")
                                  + iCondition,
                              {{QStringLiteral("SYSUSR"), IBAccountName(Services::Login().UserName())}})
               .toInt()
           > 0;
}

QString MailAccountSetupText()
{
    return TranslateText(QStringLiteral("E-Mail Konten werden im Arbeitsblatt \"System/Benutzer\" mit der Funktion "
                                        "\"Ändern\" auf der Seite \"E-Mail Konten\" eingerichtet."));
}
} // namespace

bool HasMailAccount() { return HasActiveAccount(QString()); }

bool HasImapAccount() { return HasActiveAccount(QStringLiteral(" and SENTYP = 'IMAP'")); }

QString NoMailAccountText()
{
    return TranslateText(QStringLiteral("Es ist kein E-Mail Konto eingerichtet.")) + QStringLiteral("\r\n")
           + MailAccountSetupText();
}

QString NoImapAccountText()
{
    return TranslateText(QStringLiteral("Es ist kein aktives IMAP Konto eingerichtet.")) + QStringLiteral("\r\n")
           + MailAccountSetupText();
}

void ReceiveAndSendMailsForm()
{
    if (!MailRunActive && !HasMailAccount()) {
        ShowMessage(NoMailAccountText());
        return;
    }
    if (!MailLogWindowOpen) {
        // No pointer is kept: the window registers itself in its constructor and frees itself when
        // it closes.
        auto* form = new TEM_MailLog_Form(Start_Form);
        Layout::CentreOnScreen(form);
        form->show();
    }
    // Returns when the run is over, so the error page can be judged right after it.
    ReceiveAndSendMails();
    // Without error lines the window closes by itself; with some it stays open to be read.
    if (MailLogWindowOpen && EM_MailLog_Form && EM_MailLog_Form->MemoError->document()->isEmpty())
        EM_MailLog_Form->close();
}

// Empties the POP3 mailboxes of the active accounts on their servers, without fetching anything
// first. The local store's mails are not touched.
void DeleteFromServer()
{
    if (MailRunActive)
        return;
    TRunGuard guard;
    StartMailLog();
    RemoveUnfinishedReceives();
    RunOverAccounts(
        true,
        [](TMailAccount& a) {
            // Tested again, because the password prompt may have stood open since the last test.
            if (MailRunStop)
                return;
            LogLine(QStringLiteral("- ") + TranslateText(QStringLiteral("Anmelden")));
            std::unique_ptr<Mail::MailSocket> socket = NewMailSocket();
            Mail::Pop3Client client(*socket);
            try {
                // The account's own TLS mode and the usual time-out.
                client.Open(Pop3Of(a));
                const int count = client.Stat();
                LogLine(QStringLiteral("- ") + TranslateFormat(QStringLiteral("%s E-Mail(s) löschen"), {count}));
                // POP3 keeps message numbers fixed during a session, so counting upwards skips
                // nothing although messages are being marked. After a stop, Quit still follows:
                // with 5 messages and a stop after the second, 1 and 2 are deleted and 3 to 5
                // stay.
                for (int n = 1; n <= count && !MailRunStop; ++n)
                    client.Delete(n);
                client.Quit();
            } catch (const Mail::MailError& e) {
                client.Abort();
                ForgetPasswordIfRefused(a, e);
                AddMailLogLines(ConnectionErrorLines(QStringLiteral("Fehler beim Löschen"), 19, a.CAPTIO, e.Text()), true);
            }
        },
        {});
}

void StartReceiveAndSendMailsForm()
{
    // The run starts from the event loop, after the caller has returned, so that the caller's own
    // window or menu is finished first.
    QTimer::singleShot(0, qApp, [] { ReceiveAndSendMailsForm(); });
}

void StartDeleteFromServerForm()
{
    QTimer::singleShot(0, qApp, [] {
        // Tested when the timer fires, not when it was set, since a run may have begun in between.
        // Without the test a status window would open although DeleteFromServer then does nothing.
        if (MailRunActive)
            return;
        if (!MailLogWindowOpen) {
            auto* form = new TEM_MailLog_Form(Start_Form);
            Layout::CentreOnScreen(form);
            form->show();
        }
        // The status window is left open afterwards, so that the user can read how many mails were
        // deleted.
        DeleteFromServer();
    });
}

// Applies the current settings to the mail timer. Stopping first makes a new interval count from
// now, and it also leaves the timer off when the alarm is switched off.
void InitMailAlarm()
{
    if (!Start_Form || !Start_Form->TimerMail)
        return;
    Start_Form->TimerMail->stop();
    // The setting is in seconds and the timer wants milliseconds: 300 becomes 300000.
    Start_Form->TimerMail->setInterval(SettingMailInterval * 1000);
    if (SettingMailAlarmActive)
        Start_Form->TimerMail->start();
}

// Prepares the tray icon without showing it; ReceiveAndSendMails shows it when new mail has come.
void InitMailIcon()
{
    if (!Start_Form || !Start_Form->TrayIcon)
        return;
    // The program's icon; without one the tray would show an empty square.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = ProgramIcon(QStringLiteral("mail-message"));
    Start_Form->TrayIcon->setIcon(icon);
    Start_Form->TrayIcon->setToolTip(QApplication::applicationDisplayName());
}

} // namespace MailRun

namespace {
// Stands below CurrentMailAccount in the same file, so it is built after that account and not from
// an unready one.
const kc::platform::TStartValues MailRunStartValues(CurrentMailAccount);
// Empty functions bring back the password dialog and the network socket, and without the session's
// answers the next run asks again.
void ResetMailRunGlobals()
{
    MailRunStartValues.Restore();
    MailRun::SetPasswordSource({});
    MailRun::SetSocketFactory({});
    MailRun::ForgetSessionPasswords();
}
// The constant exists so that the reset is registered while the program's static objects are
// built.
const bool MailRunResetAdded = kc::platform::AddGlobalsReset("mail", &ResetMailRunGlobals);
}
