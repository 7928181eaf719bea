// The program's start over an installation whose database it cannot
// upgrade, as the program runs it: its own binary, on a screen of its own,
// typed at by the user while the upgrade works. The message of the failure
// stands over the upgrade's window until the user closes it, whatever he
// typed before; only then does the program end.
#include "support/DbFixture.h"
#include "support/SmallFileSystem.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/prctl.h>

namespace {

// A screen of the test's own (Xvfb) with a window manager, which gives a
// window the keys as it comes up (as a desktop does), and the user's tools
// on it.
class TScreen {
public:
    bool Start(QString* why)
    {
        m_x.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_x.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!m_x.waitForStarted() || !m_x.waitForReadyRead(60000)) {
            *why = "Xvfb does not start";
            return false;
        }
        Display = ':' + QString::fromLatin1(m_x.readLine()).trimmed();
        m_manager.setProcessEnvironment(Environment());
        m_manager.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_manager.start("openbox", {});
        if (!m_manager.waitForStarted()) {
            *why = "no window manager (openbox)";
            return false;
        }
        for (const char* tool : {"xdotool", "xprop"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                *why = QString("no %1").arg(tool);
                return false;
            }
        // The manager is up once it names itself on the screen.
        for (int i = 0; i < 600 && Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).indexOf("window id") < 0; ++i)
            QTest::qWait(100);
        return true;
    }
    ~TScreen()
    {
        for (QProcess* p : {&m_manager, &m_x}) {
            p->terminate();
            p->waitForFinished(10000);
        }
    }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", Display);
        return env;
    }
    QByteArray Tool(const QString& program, const QStringList& arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start(program, arguments);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return p.readAllStandardOutput().trimmed();
    }
    // The first window shown whose title the pattern matches, empty if none.
    QByteArray Window(const QString& title) const
    {
        return Tool("xdotool", {"search", "--onlyvisible", "--name", title}).split('\n').value(0).trimmed();
    }
    QString Display;

private:
    QProcess m_x;
    QProcess m_manager;
};

} // namespace

class TestUpgradeStart : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void failedUpgradeToldUntilClosed_data();
    void failedUpgradeToldUntilClosed();
};

void TestUpgradeStart::failedUpgradeToldUntilClosed_data()
{
    // "copy": a disk without room for the copy, which fails midway (the
    // keys typed while it is made); "end": the version row refuses to be
    // written, after the definitions and the data (the copy then goes back).
    QTest::addColumn<QString>("failing");
    QTest::newRow("no room for the copy") << "copy";
    QTest::newRow("refused at the end") << "end";
}

// A database of 1.17.0 whose upgrade fails. The user presses keys at the
// upgrade's window meanwhile (he finds it slow); the message comes over
// that window and stands until he closes it; then the program ends, the
// database as it was.
void TestUpgradeStart::failedUpgradeToldUntilClosed()
{
    QFETCH(QString, failing);
    const QString program = qEnvironmentVariable("KC_PROGRAM");
    QVERIFY2(QFile::exists(program), qPrintable("the program is missing: " + program));
    TScreen screen;
    QString why;
    if (!screen.Start(&why))
        QSKIP(qPrintable(why));

    // 2000 addresses; for a copy that takes a while, with long notes.
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, QString("execute block as declare i integer = 1; begin while (i <= 2000) do begin "
                            "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, NOTICE) values (1, :i, 'Quappe ' || :i, "
                            "lpad('', %1, 'Zwirbel und Söhne ')); i = i + 1; end end")
                        .arg(failing == "copy" ? 8000 : 10));
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.17.0'");
    tr->Commit();
    if (failing == "end") {
        tr->StartTransaction();
        IBSQL::Exec(tr, "create exception E_ZZ00001 'refused'");
        IBSQL::Exec(tr, "create trigger TR_ZZ00001 for T_SY10000 active before insert position 0 as "
                        "begin exception E_ZZ00001; end");
        tr->Commit();
    }
    copy.Database()->Close();
    const qint64 size = QFileInfo(copy.FileName()).size();

    // The installation: on a small disk with room for half a copy, or in a
    // folder of its own.
    std::optional<KcTest::SmallFileSystem> disk;
    QTemporaryDir folder;
    QString installation = folder.path();
    if (failing == "copy") {
        disk.emplace(size + size / 2 + (16 << 20));
        if (disk->Path().isEmpty())
            QSKIP(qPrintable(disk->Reason()));
        installation = disk->Path();
    }
    QVERIFY(QDir().mkpath(installation + "/Data"));
    const QString file = installation + "/Data/kelmar_cm.FB";
    QVERIFY(QFile::copy(copy.FileName(), file));
    QVERIFY(QFile::copy(program, installation + "/kelmar_cm"));
    QVERIFY(QFile::setPermissions(installation + "/kelmar_cm", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (disk) {
        QFile ballast(installation + "/Ballast");
        QVERIFY(ballast.open(QIODevice::WriteOnly));
        const qint64 free = QStorageInfo(installation).bytesAvailable();
        QVERIFY2(free > size / 2 && ::posix_fallocate(ballast.handle(), 0, free - size / 2) == 0,
                 qPrintable(QString("%1 free beside %2").arg(free).arg(size)));
    }

    QTemporaryDir home;
    QProcessEnvironment env = screen.Environment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    run.start(installation + "/kelmar_cm", {});
    QVERIFY(run.waitForStarted());

    // The user types at the upgrade's window while it works.
    QByteArray status;
    QByteArray box;
    int typed = 0;
    QElapsedTimer hang;
    hang.start();
    while (box.isEmpty() && !run.waitForFinished(20) && hang.elapsed() < 240000) {
        if (const QByteArray shown = screen.Window("^ Datenbank aktualisieren$"); !shown.isEmpty()) {
            status = shown;
            screen.Tool("xdotool", {"windowfocus", QString::fromLatin1(status), "key", "space", "Return", "Escape"});
            ++typed;
        }
        box = screen.Window("^kelmar_cm$");
    }
    QVERIFY2(!box.isEmpty(), "the program ended without its message");
    QVERIFY2(typed > 0, "the upgrade's window never showed");

    // The box stands over the upgrade's window, which stays; what the user
    // typed before does not close it.
    QVERIFY2(screen.Tool("xprop", {"-id", QString::fromLatin1(box), "WM_TRANSIENT_FOR"})
                 .endsWith(QByteArray::number(status.toULongLong(), 16)),
             screen.Tool("xprop", {"-id", QString::fromLatin1(box), "WM_TRANSIENT_FOR"}).constData());
    QVERIFY(!run.waitForFinished(1500));
    QCOMPARE(screen.Window("^kelmar_cm$"), box);
    QCOMPARE(screen.Window("^ Datenbank aktualisieren$"), status);

    // The user closes it: the program ends.
    screen.Tool("xdotool", {"windowfocus", QString::fromLatin1(box), "key", "Return"});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    const std::unique_ptr<IBDatabase> db = KcTest::OpenDatabaseFile(file);
    IBTransaction read;
    read.SetDefaultDatabase(db.get());
    read.StartTransaction();
    QCOMPARE(IBSQL::SelectValue(&read, "select VERSIO from T_SY10000").toString().trimmed(), QString("1.17.0"));
    QCOMPARE(IBSQL::SelectValue(&read, "select count(*) from T_AD00001").toInt(), 2000);
    read.Commit();
    db->Close();
    // The copy stays where it was made whole; nothing else is left.
    QCOMPARE(QFile::exists(file + ".1.17.0.bak"), failing == "end");
    QCOMPARE(QDir(installation + "/Data").entryList(QDir::Files).filter("kelmar_cm.FB.").size(), failing == "end" ? 1 : 0);
}

KC_TEST_MAIN(TestUpgradeStart)
#include "tst_upgradestart.moc"
