// The send and receive run against the local mail servers (Dovecot and the
// SMTP sink, started by bench_mailrun.sh with scripts/mailpeers.sh):
//   seed <maildir> <count>   writes count messages of mixed size into the
//                            maildir: text, HTML, and attachments from
//                            100 KB up to 5 MB (the same set every time)
//   receive [stored]         one run of a POP3 account (TLS from the first
//                            byte, deleting after loading) into a fresh
//                            mail store, or into one that holds stored
//                            mails already: wall time, messages, peak memory
//   send <count>             count outbox mails (text and HTML, a few with
//                            attachments) through the sink with STARTTLS
//                            and a login: wall time, peak memory
// The account's values come from the KC_MAIL_* variables of mailpeers.sh.
#include "BenchSupport.h"

#include "core/services/LoginService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "mail/run/MailRun.h"
#include "mail/run/MailRunLog.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTextStream>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// One message with bare line feeds, as a maildir keeps it.
QByteArray Message(std::mt19937& rnd, int n, const QByteArray& kind, int bodyBytes)
{
    QByteArray m = "From: Bert Beispiel <bert@example.org>\nTo: Anna <kctest@localhost>\n"
                   "Subject: Nachricht " + QByteArray::number(n) + " (" + kind + ")\n"
                   "Date: Mon, 7 Dec 2026 10:00:00 +0100\nMessage-ID: <bench" + QByteArray::number(n) +
                   "@example.org>\nMIME-Version: 1.0\n";
    if (kind == "text") {
        m += "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n" + BenchWords(rnd, bodyBytes);
    } else if (kind == "html") {
        m += "Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n<html><body><p>" +
             BenchWords(rnd, bodyBytes).replace("\n", "</p>\n<p>") + "</p></body></html>\n";
    } else {
        m += "Content-Type: multipart/mixed; boundary=\"bb\"\n\n--bb\nContent-Type: text/plain; charset=utf-8\n"
             "Content-Transfer-Encoding: 8bit\n\n" + BenchWords(rnd, 2000) +
             "--bb\nContent-Type: application/octet-stream; name=\"anlage.bin\"\n"
             "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"anlage.bin\"\n\n";
        QByteArray blob(bodyBytes * 3 / 4, Qt::Uninitialized);
        for (char& c : blob)
            c = char(rnd());
        const QByteArray b64 = blob.toBase64();
        for (qsizetype i = 0; i < b64.size(); i += 76)
            m += b64.mid(i, 76) + '\n';
        m += "--bb--\n";
    }
    return m;
}

// The mixed set: 60 % text (2-20 KB), 25 % HTML (10-60 KB), 15 % with an
// attachment (100 KB - 1 MB, every tenth of them 5 MB).
QByteArray MixedMessage(std::mt19937& rnd, int n)
{
    const int kind = n % 20;
    if (kind < 12)
        return Message(rnd, n, "text", 2000 + int(rnd() % 18000));
    if (kind < 17)
        return Message(rnd, n, "html", 10000 + int(rnd() % 50000));
    const int attachments = n / 20 * 3 + (kind - 17);
    return Message(rnd, n, "attachment", attachments % 10 == 0 ? 5 * 1024 * 1024 : 100000 + int(rnd() % 900000));
}

int Seed(const QString& maildir, int count)
{
    std::mt19937 rnd(4711);
    qint64 total = 0;
    // New names at every seeding: the server remembers the names it has
    // seen deleted.
    const qint64 stamp = QDateTime::currentSecsSinceEpoch();
    for (int n = 1; n <= count; ++n) {
        const QByteArray m = MixedMessage(rnd, n);
        total += m.size();
        QFile f(QDir(maildir).filePath(QStringLiteral("new/%1.bench%2.localhost").arg(stamp).arg(n)));
        if (!f.open(QIODevice::WriteOnly) || f.write(m) != m.size())
            return 1;
    }
    QTextStream(stdout) << "seeded " << count << " messages, " << total / (1024 * 1024) << " MB\n";
    return 0;
}

class BenchLogin : public LoginStandIn {
public:
    IBTransaction* Transaction = nullptr;
    IBTransaction* MainTransaction() override { return Transaction; }
    QString UserName() override { return QStringLiteral("SYSDBA"); }
};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<IBDatabase> db;
    std::unique_ptr<IBTransaction> tr;

    bool Open(const QString& sentyp)
    {
        const QString file = dir.filePath(QStringLiteral("bench.FB"));
        if (!QFile::copy(QStringLiteral(KC_TEMPLATE_DB), file))
            return false;
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        db = BenchConnect(file);
        tr = std::make_unique<IBTransaction>();
        tr->SetDefaultDatabase(db.get());
        tr->StartTransaction();
        auto login = std::make_unique<BenchLogin>();
        login->Transaction = tr.get();
        Services::Install(std::move(login));
        IBSQL q(tr.get());
        q.SetSQL(QStringLiteral(
            "insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, USRNAM, SAVPAS, NEDPAS, SENTYP, POPSER, "
            "POPPOR, POPTLS, SMTSER, SMTPOR, SMTTLS) values (1, 'SYSDBA', 'T', 'Bench', 'kctest@localhost', :U, 'F', "
            "'T', :T, :H, :PP, 'Implicit', :H, :SP, 'Require')"));
        q.SetParam(QStringLiteral("U"), qEnvironmentVariable("KC_MAIL_USER"));
        q.SetParam(QStringLiteral("T"), sentyp);
        q.SetParam(QStringLiteral("H"), qEnvironmentVariable("KC_MAIL_HOST"));
        q.SetParam(QStringLiteral("PP"), qEnvironmentVariableIntValue("KC_MAIL_POP3S_PORT"));
        q.SetParam(QStringLiteral("SP"), qEnvironmentVariableIntValue("KC_MAIL_SMTP_PORT"));
        q.ExecQuery();
        tr->CommitRetaining();
        const QString password = qEnvironmentVariable("KC_MAIL_PASSWORD");
        MailRun::SetPasswordSource([password](const TMailAccount&) { return std::optional<QString>(password); });
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(qEnvironmentVariable("KC_MAIL_CA"));
        QSslConfiguration::setDefaultConfiguration(conf);
        MailFolder = dir.filePath(QStringLiteral("Mail"));
        CreateMailFolders(MailFolder);
        // An empty index file, so that the store does not ask.
        UN_MailLocal_Form = new TUN_MailLocal_Form();
        UN_MailLocal_Form->ValidateMails(QStringLiteral("T"));
        UN_MailLocal_Form->LoadMailDatabase();
        SettingMailDeleteAfterLoad = true;
        return true;
    }
};

int CountRows(int folder)
{
    int n = 0;
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    for (index->First(); !index->Eof(); index->Next())
        n += index->FieldByName(QStringLiteral("EMAFOL"))->AsInteger() == folder;
    return n;
}

// One run, timed; prints the mails that landed in iFolder and the peak
// memory; 0 when the run logged no error.
int TimedRun(const char* iWhat, int iFolder)
{
    QElapsedTimer clock;
    clock.start();
    MailRun::ReceiveAndSendMails();
    const double seconds = clock.elapsed() / 1000.0;
    for (const QString& e : MailErrorLines)
        QTextStream(stderr) << e << "\n";
    QTextStream(stdout) << iWhat << ": " << CountRows(iFolder) << " messages in " << QString::number(seconds, 'f', 2)
                        << " s, peak memory " << BenchPeakKB() / 1024 << " MB\n";
    return MailErrorLines.isEmpty() ? 0 : 1;
}

// Fills the store with iCount small mails in the inbox (read) and writes
// its index, then loads it as the program does.
bool FillStore(int iCount)
{
    for (int n = 0; n < iCount; ++n) {
        TMailIndexRow row;
        row.EMAFIL = QStringLiteral("stored%1.eml").arg(n);
        row.EMASUB = QStringLiteral("Gespeichert %1").arg(n);
        row.EMAFRO = QStringLiteral("Bert Beispiel <bert@example.org>");
        row.EMAREC = QStringLiteral("Anna <kctest@localhost>");
        row.EMADAT = QDateTime(QDate(2026, 1, 1), QTime(10, 0)).addSecs(n * 60);
        QFile file(TUN_MailLocal_Form::MailFilePath(row.EMAFIL));
        const QByteArray m = "From: Bert Beispiel <bert@example.org>\r\nSubject: Gespeichert\r\n\r\nText\r\n";
        if (!file.open(QIODevice::WriteOnly) || file.write(m) != m.size())
            return false;
        UN_MailLocal_Form->AppendMailIndexRow(row);
    }
    UN_MailLocal_Form->SaveMailDatabase();
    UN_MailLocal_Form->LoadMailDatabase();
    // A store of many mails was written long before a receive: its files
    // are on the disk, not in the cache waiting to be written while the
    // receive makes its own mails durable.
    ::sync();
    return true;
}

int Receive(int iStored)
{
    Fixture f;
    if (!f.Open(QStringLiteral("POP3")) || !FillStore(iStored))
        return 1;
    const int before = CountRows(MailFolderNo::Inbox);
    const int rc = TimedRun("receive", MailFolderNo::Inbox);
    if (iStored > 0)
        QTextStream(stdout) << "  (" << before << " of them stored before)\n";
    return rc;
}

int Send(int count)
{
    Fixture f;
    if (!f.Open(QStringLiteral("IMAP"))) // sends only: IMAP accounts receive nothing in the run
        return 1;
    std::mt19937 rnd(815);
    for (int n = 1; n <= count; ++n) {
        QByteArray m = n % 10 == 0 ? Message(rnd, n, "attachment", 200000) : Message(rnd, n, n % 3 ? "text" : "html", 8000);
        m.replace("From: Bert Beispiel <bert@example.org>\nTo: Anna <kctest@localhost>",
                  "From: Anna <kctest@localhost>\nTo: Bert Beispiel <bert@example.org>");
        m.replace("\n", "\r\n");
        TMailIndexRow row;
        row.EMAFIL = QStringLiteral("out%1.eml").arg(n);
        row.EMAFOL = MailFolderNo::Outbox;
        row.EMAFRO = QStringLiteral("Anna <kctest@localhost>");
        QFile file(TUN_MailLocal_Form::MailFilePath(row.EMAFIL));
        if (!file.open(QIODevice::WriteOnly) || file.write(m) != m.size())
            return 1;
        UN_MailLocal_Form->AppendMailIndexRow(row);
    }
    UN_MailLocal_Form->SaveMailDatabase();
    return TimedRun("send", MailFolderNo::Sent);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("seed"))
        return Seed(args.at(2), args.at(3).toInt());
    if (args.size() >= 2 && args.at(1) == QLatin1String("receive"))
        return Receive(args.value(2).toInt());
    if (args.size() >= 3 && args.at(1) == QLatin1String("send"))
        return Send(args.at(2).toInt());
    QTextStream(stderr) << "usage: bench_mailrun seed <maildir> <count> | receive [stored] | send <count>\n";
    return 2;
}
