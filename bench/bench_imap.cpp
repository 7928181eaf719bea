// The IMAP mailboxes against the local Dovecot (started by bench_imap.sh
// with scripts/mailpeers.sh):
//   seed <maildir> <count>   writes count messages (text and HTML, 2 to
//                            60 KB, the same set every time) into the maildir
//   move <count>             lists the inbox as the mail window does (UID,
//                            flags, size and envelope of every message) and
//                            moves its count newest messages (the last of
//                            the list, as the reference client keeps them)
//                            into a local folder (fetched, stored, flagged
//                            and expunged): wall time of each step and peak
//                            memory
//   list <times>             lists the inbox as the mail window does, times
//                            times in one window session, each to its
//                            logout (the first reads the saved password
//                            from the secret store when one is reachable,
//                            the others log in with the session's), then
//                            through the mail window: a click on the
//                            mailbox, three times, to the list painted and
//                            to its first mail in the preview (the first
//                            click of the window session reads the secret
//                            store): wall time of each
// The account's values come from the KC_MAIL_* variables of mailpeers.sh.
#include "BenchSupport.h"

#include "core/services/LoginService.h"
#include "core/util/Globals.h"
#include "data/connection/Global_IBSettings.h"
#include "mail/MailRegistration.h"
#include "mail/run/MailRun.h"
#include "mail/run/UN_MailIMAP.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_MailList.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextStream>
#include <algorithm>
#include <random>
#include <sys/resource.h>

namespace {

int Seed(const QString& maildir, int count)
{
    std::mt19937 rnd(4711);
    const qint64 stamp = QDateTime::currentSecsSinceEpoch();
    qint64 total = 0;
    for (int n = 1; n <= count; ++n) {
        const bool html = n % 4 == 0;
        QByteArray m = "From: Bert Beispiel <bert@example.org>\nTo: Anna <kctest@localhost>\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?= "
                       + QByteArray::number(n) + "\nDate: Mon, 7 Dec 2026 10:00:00 +0100\nMessage-ID: <imap" + QByteArray::number(n)
                       + "@example.org>\nMIME-Version: 1.0\nContent-Type: text/" + (html ? "html" : "plain")
                       + "; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n"
                       + BenchWords(rnd, html ? 10000 + int(rnd() % 50000) : 2000 + int(rnd() % 18000));
        total += m.size();
        QFile f(QDir(maildir).filePath(QStringLiteral("new/%1.imap%2.localhost").arg(stamp).arg(n)));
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

// The benchmark's database, mail store and IMAP account (number 1, the
// inbox of the local Dovecot); its password saved in the secret store when
// one is reachable, else typed (the password source).
struct BenchImap {
    QTemporaryDir Dir;
    std::unique_ptr<IBDatabase> Db;
    IBTransaction Tr;
    bool SecretStore = false;
    bool Open();
    ~BenchImap()
    {
        if (SecretStore)
            RemoveMailAccountPassword(QStringLiteral("SYSDBA"), 1);
        delete UN_MailIMAP_Form;
        delete UN_MailLocal_Form;
        UN_MailIMAP_Form = nullptr;
        UN_MailLocal_Form = nullptr;
    }
};

bool BenchImap::Open()
{
    const QString file = Dir.filePath(QStringLiteral("bench.FB"));
    if (!QFile::copy(QStringLiteral(KC_TEMPLATE_DB), file))
        return false;
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    Db = BenchConnect(file);
    Tr.SetDefaultDatabase(Db.get());
    Tr.StartTransaction();
    auto login = std::make_unique<BenchLogin>();
    login->Transaction = &Tr;
    Services::Install(std::move(login));
    const QString password = qEnvironmentVariable("KC_MAIL_PASSWORD");
    SecretStore = StoreMailAccountPassword(QStringLiteral("SYSDBA"), 1, password);
    IBSQL q(&Tr);
    q.SetSQL(QStringLiteral("insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, USRNAM, SAVPAS, NEDPAS, "
                            "SENTYP, IMASER, IMAPOR, IMATLS) values (1, 'SYSDBA', 'T', 'Bench', 'kctest@localhost', :U, "
                            ":S, 'T', 'IMAP', :H, :P, 'Implicit')"));
    q.SetParam(QStringLiteral("U"), qEnvironmentVariable("KC_MAIL_USER"));
    q.SetParam(QStringLiteral("S"), SecretStore ? QStringLiteral("T") : QStringLiteral("F"));
    q.SetParam(QStringLiteral("H"), qEnvironmentVariable("KC_MAIL_HOST"));
    q.SetParam(QStringLiteral("P"), qEnvironmentVariableIntValue("KC_MAIL_IMAPS_PORT"));
    q.ExecQuery();
    Tr.CommitRetaining();
    MailRun::SetPasswordSource([password](const TMailAccount&) { return std::optional<QString>(password); });
    // The test authority alone, as the reference client trusts it: every
    // connection's handshake would otherwise take in the system's list too.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setCaCertificates(QSslCertificate::fromPath(qEnvironmentVariable("KC_MAIL_CA")));
    QSslConfiguration::setDefaultConfiguration(conf);
    MailFolder = Dir.filePath(QStringLiteral("Mail"));
    CreateMailFolders(MailFolder);
    UN_MailLocal_Form = new TUN_MailLocal_Form();
    UN_MailLocal_Form->ValidateMails(QStringLiteral("T"));
    UN_MailLocal_Form->LoadMailDatabase();
    UN_MailIMAP_Form = new TUN_MailIMAP_Form();
    return true;
}

// The mail window's table.
void MailListFields(TMemTable& list)
{
    for (const char* f : {"EMANUM", "EMAFOL", "EMACOL", "EMASIZ", "EMAATT", "EMAPRI", "EMABEW"})
        list.AddField(QLatin1String(f), TFieldType::ftInteger);
    for (const char* f : {"EMAFIL", "EMAUNR", "EMASUB", "EMAFRO", "EMAREC", "EMACC", "EMABCC", "EMAPAT", "EMAANT",
                          "EMAWEI", "EMADEL"})
        list.AddField(QLatin1String(f), TFieldType::ftString, 300);
    list.AddField(QStringLiteral("EMADAT"), TFieldType::ftDateTime);
    list.Open();
}

// Calls iPainted after each paint of the widget.
class TPaintClock : public QObject {
public:
    TPaintClock(QWidget* iWidget, std::function<void()> iPainted) : m_painted(std::move(iPainted))
    {
        iWidget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    std::function<void()> m_painted;
};

int List(int times)
{
    BenchImap bench;
    if (!bench.Open())
        return 1;
    TMemTable list;
    MailListFields(list);
    QTextStream out(stdout);
    QList<double> seconds;
    for (int i = 0; i < times; ++i) {
        // The listing to its logout, as the reference has it: the
        // connection the listing keeps for the preview logs out at once.
        QElapsedTimer clock;
        clock.start();
        UN_MailIMAP_Form->LoadMailList(1, QStringLiteral("INBOX"), &list);
        UN_MailIMAP_Form->DropParked();
        seconds << clock.nsecsElapsed() / 1e9;
    }
    QList<double> later = seconds.mid(1);
    QStringList each;
    for (const double s : later)
        each << QString::number(s, 'f', 3);
    std::sort(later.begin(), later.end());
    out << "ours: listed " << list.RecordCount() << " messages, each to its logout; first listing "
        << QString::number(seconds.value(0), 'f', 3) << " s ("
        << (bench.SecretStore ? "password from the secret store" : "password typed") << "), then median "
        << QString::number(later.value(later.size() / 2), 'f', 3) << " s (best " << QString::number(later.value(0), 'f', 3)
        << " s) with the session's password; first: " << QString::number(seconds.value(0), 'f', 3)
        << "; each: " << each.join(QLatin1Char(' ')) << "\n";
    out.flush();

    // Through the mail window, as a user clicks: the window open and settled
    // on the local inbox, a click on the mailbox; the time from the click to
    // the list painted in the grid, and to its first mail in the preview.
    // Three clicks (the local inbox in between); the first asks the secret
    // store, as the first click of a window session does.
    RegisterMailSubsystem();
    UN_MailIMAP_Form->LoadDatabase(1);
    auto* window = new TEM_MailList_Form;
    window->resize(1200, 800);
    window->show();
    const auto settle = [window](int ms) {
        QElapsedTimer idle;
        idle.start();
        QTimer wake; // processEvents returns when nothing happens: woken now and then
        wake.start(5);
        while (idle.elapsed() < ms || window->PreviewPending())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    QElapsedTimer clock;
    double painted = -1;
    TPaintClock paints(window->GridMailView->viewport(), [&] {
        if (painted < 0 && window->dxMemMail->RecordCount() > 0)
            painted = clock.nsecsElapsed() / 1e9;
    });
    QList<double> listed, previewed;
    for (int click = 0; click < 3; ++click) {
        window->LocateFolder(MailFolderNo::Inbox);
        settle(click == 0 ? 1000 : 200);
        painted = -1;
        clock.start();
        window->LocateFolder(1 * MailFolderNo::ImapBase + 1); // the click: the window loads the mailbox
        QTimer wake;
        wake.start(5);
        while ((painted < 0 || window->MessageSubject->text().isEmpty()) && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        listed << painted;
        previewed << clock.nsecsElapsed() / 1e9;
    }
    const auto seconds3 = [](const QList<double>& list) {
        QStringList texts;
        for (const double s : list)
            texts << QString::number(s, 'f', 3);
        return texts.join(QLatin1Char(' '));
    };
    const auto laterMedian = [](QList<double> list) {
        list = list.mid(1);
        std::sort(list.begin(), list.end());
        return QString::number(list.value(list.size() / 2), 'f', 3);
    };
    out << "ours, through the mail window: " << window->dxMemMail->RecordCount()
        << " messages; from the click to the list shown in " << laterMedian(listed) << " s, to its first mail in the "
        << "preview in " << laterMedian(previewed) << " s (medians of the clicks after the first; the list per click: "
        << seconds3(listed) << "; the preview per click: " << seconds3(previewed) << ")\n";
    out << "ours, the first click of the window session (" << (bench.SecretStore ? "password from the secret store" : "password typed")
        << "): the list shown in " << QString::number(listed.value(0), 'f', 3) << " s, its first mail in "
        << QString::number(previewed.value(0), 'f', 3) << " s\n";
    window->close();
    delete window;
    return list.RecordCount() > 0 ? 0 : 1;
}

int Move(int count)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.FB"));
    if (!QFile::copy(QStringLiteral(KC_TEMPLATE_DB), file))
        return 1;
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    std::unique_ptr<IBDatabase> db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    auto login = std::make_unique<BenchLogin>();
    login->Transaction = &tr;
    Services::Install(std::move(login));
    IBSQL q(&tr);
    q.SetSQL(QStringLiteral("insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, USRNAM, SAVPAS, NEDPAS, "
                            "SENTYP, IMASER, IMAPOR, IMATLS) values (1, 'SYSDBA', 'T', 'Bench', 'kctest@localhost', :U, "
                            "'F', 'T', 'IMAP', :H, :P, 'Implicit')"));
    q.SetParam(QStringLiteral("U"), qEnvironmentVariable("KC_MAIL_USER"));
    q.SetParam(QStringLiteral("H"), qEnvironmentVariable("KC_MAIL_HOST"));
    q.SetParam(QStringLiteral("P"), qEnvironmentVariableIntValue("KC_MAIL_IMAPS_PORT"));
    q.ExecQuery();
    tr.CommitRetaining();
    const QString password = qEnvironmentVariable("KC_MAIL_PASSWORD");
    MailRun::SetPasswordSource([password](const TMailAccount&) { return std::optional<QString>(password); });
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(qEnvironmentVariable("KC_MAIL_CA"));
    QSslConfiguration::setDefaultConfiguration(conf);
    MailFolder = dir.filePath(QStringLiteral("Mail"));
    CreateMailFolders(MailFolder);
    UN_MailLocal_Form = new TUN_MailLocal_Form();
    UN_MailLocal_Form->ValidateMails(QStringLiteral("T"));
    UN_MailLocal_Form->LoadMailDatabase();
    UN_MailIMAP_Form = new TUN_MailIMAP_Form();
    const int folder = UN_MailLocal_Form->GetNextUserIDENTI();
    UN_MailLocal_Form->InsertFolder(0, folder, MailFolderNo::Local, QStringLiteral("Bench"), 7);

    // The mail window's table.
    TMemTable list;
    for (const char* f : {"EMANUM", "EMAFOL", "EMACOL", "EMASIZ", "EMAATT", "EMAPRI", "EMABEW"})
        list.AddField(QLatin1String(f), TFieldType::ftInteger);
    for (const char* f : {"EMAFIL", "EMAUNR", "EMASUB", "EMAFRO", "EMAREC", "EMACC", "EMABCC", "EMAPAT", "EMAANT",
                          "EMAWEI", "EMADEL"})
        list.AddField(QLatin1String(f), TFieldType::ftString, 300);
    list.AddField(QStringLiteral("EMADAT"), TFieldType::ftDateTime);
    list.Open();

    QElapsedTimer clock;
    clock.start();
    UN_MailIMAP_Form->LoadMailList(1, QStringLiteral("INBOX"), &list);
    const double listed = clock.elapsed() / 1000.0;
    const long listPeak = BenchPeakKB();
    TMailListArray mails;
    for (int row = std::max(0, list.RecordCount() - count); row < list.RecordCount(); ++row) {
        list.SetCurrentRow(row);
        mails.push_back({list.FieldByName(QStringLiteral("EMAFIL"))->AsString(), -1});
    }
    clock.restart();
    const int moved = UN_MailIMAP_Form->Move_IMAP_Local(0, folder, mails, QStringLiteral("INBOX"), 1);
    const double seconds = clock.elapsed() / 1000.0;
    QTextStream(stdout) << "ours: listed " << list.RecordCount() << " messages in " << QString::number(listed, 'f', 2)
                        << " s (peak memory " << listPeak / 1024 << " MB), moved " << moved << " in "
                        << QString::number(seconds, 'f', 2) << " s; together in "
                        << QString::number(listed + seconds, 'f', 2) << " s, peak memory " << BenchPeakKB() / 1024
                        << " MB\n";
    delete UN_MailIMAP_Form;
    delete UN_MailLocal_Form;
    return moved == count ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The mail window's HTML view, as the program has it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("seed") && args.size() >= 4)
        return Seed(args.at(2), args.at(3).toInt());
    if (args.value(1) == QLatin1String("move"))
        return Move(args.value(2, QStringLiteral("1000")).toInt());
    if (args.value(1) == QLatin1String("list"))
        return List(args.value(2, QStringLiteral("5")).toInt());
    QTextStream(stderr) << "usage: bench_imap seed <maildir> <count> | move [count] | list [times]\n";
    return 2;
}
