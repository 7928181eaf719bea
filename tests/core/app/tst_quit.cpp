// Quitting: the checks before the main window closes (open composers, the
// outbox) and QuitApplication, which stores what survives the run, empties
// the temp folder, releases the windows and ends the program even when one
// of its steps fails.
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/app/Start.h"
#include "core/services/LoginService.h"
#include "core/services/Services.h"
#include "core/app/WorkingWindows.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"

#include <QAction>
#include <QProcess>
#include <QSettings>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <stdexcept>

namespace {
const QString OpenWindowsText = "Vor dem Beenden müssen die offenen Fenster geschlossen werden.";
const QString OutboxText = "Der E-Mail Ausgangsordner ist nicht leer. Trotzdem beenden?";

// A working window that notes when it closes.
class TLogWindow : public TForm {
public:
    explicit TLogWindow(QStringList& log) : m_log(log) { SetMaximized(true); }
    void FormClose() override { m_log << "FormClose"; }

private:
    QStringList& m_log;
};

// Runs the call inside the application's message loop; the result of the
// loop, or -1 when it did not end within ten seconds.
int RunInMessageLoop(const std::function<void()>& call)
{
    QTimer::singleShot(0, qApp, call);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    watchdog.start(10000);
    return QApplication::exec();
}
}

class TestQuit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void anOpenComposerRefuses_data();
    void anOpenComposerRefuses();
    void outboxQuestion_data();
    void outboxQuestion();
    void quitRunsItsStepsInOrderAndEnds();
    void aFailingStepStillEndsTheProgram();
    void aQuitSignalEndsTheProgramAsBeendenDoes_data();
    void aQuitSignalEndsTheProgramAsBeendenDoes();

private:
    TStart_Form* m_form = nullptr;
    QStringList m_log;
    std::unique_ptr<QTemporaryDir> m_temp;
};

void TestQuit::initTestCase()
{
    // The end of the program must come from QuitApplication, not from the
    // last window going.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestQuit::init()
{
    TestBase::init();
    m_log.clear();
    QFile::remove(RegistryFileName());
    m_temp = std::make_unique<QTemporaryDir>();
    TempFolder = m_temp->path();
    m_form = new TStart_Form;
    Start_Form = m_form;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestQuit::cleanup()
{
    RegisterWorkingWindow("AD_AddressList", nullptr);
    delete m_form;
    m_form = nullptr;
    m_temp.reset();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestQuit::anOpenComposerRefuses_data()
{
    QTest::addColumn<bool>("viaMenu");
    QTest::newRow("closing the main window") << false;
    QTest::newRow("Beenden") << true;
}

void TestQuit::anOpenComposerRefuses()
{
    QFETCH(bool, viaMenu);
    TForm composer;
    auto& mail = KcTest::InstallService<KcTest::TestMail>();
    mail.Composers = {&composer};
    mail.OutboxHasMails = true;
    const bool& outboxAsked = mail.OutboxAsked;
    KcTest::BoxAnswerer boxes;
    if (viaMenu)
        m_form->FileQuit->trigger();
    else
        QVERIFY(!m_form->close());
    QCOMPARE(boxes.Texts, QStringList{OpenWindowsText});
    QVERIFY(!outboxAsked);
    QVERIFY(!QuitRequested);
    QVERIFY(m_form->isVisible());
    QVERIFY(!QFile::exists(RegistryFileName()));
}

void TestQuit::outboxQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the program running") << false;
    QTest::newRow("Yes quits") << true;
}

void TestQuit::outboxQuestion()
{
    QFETCH(bool, yes);
    KcTest::InstallService<KcTest::TestMail>().OutboxHasMails = true;
    m_form->TimerMail->start();
    KcTest::BoxAnswerer boxes({yes ? QMessageBox::Yes : QMessageBox::No});
    m_form->close();
    QCOMPARE(boxes.Texts, QStringList{OutboxText});
    QCOMPARE(boxes.Titles, QStringList{"Frage"});
    QCOMPARE(QuitRequested, yes);
    QCOMPARE(m_form->isVisible(), !yes);
    QCOMPARE(m_form->TimerMail->isActive(), !yes);
    QCOMPARE(QFile::exists(RegistryFileName()), yes);
}

void TestQuit::quitRunsItsStepsInOrderAndEnds()
{
    KcTest::TestDatabase db;
    const int commits = db.Transaction()->CommitCount();
    RegisterWorkingWindow("AD_AddressList", [this] { return new TLogWindow(m_log); });
    m_form->OpenNavBarItem("AD_AddressList");
    m_form->TimerReminder->start();
    m_form->TimerMail->start();
    auto* composer = new TForm;
    composer->SetCaption("Mail");
    composer->show();
    QPointer<TForm> composerAlive(composer);
    KcTest::InstallService<KcTest::TestMail>().Composers = {composer};
    m_form->UpdateStatusBar();
    QCOMPARE(m_form->OpenMailEditors.size(), 1);

    const QString file = QDir(TempFolder).filePath("Anhang.pdf");
    const QString hidden = QDir(TempFolder).filePath(".lock");
    QDir(TempFolder).mkdir("Ordner");
    for (const QString& f : {file, hidden}) {
        QFile out(f);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    // Notes what the quit has done when it commits and when it saves the
    // connection settings.
    struct NotingLogin : LoginStandIn {
        NotingLogin(TestQuit& test, IBTransaction* transaction, QString file)
            : Test(test), Transaction(transaction), File(std::move(file))
        {
        }
        IBTransaction* MainTransaction() override
        {
            Test.m_log << QString("Commit timers:%1 quit:%2")
                              .arg(int(Test.m_form->TimerReminder->isActive() || Test.m_form->TimerMail->isActive()))
                              .arg(int(QuitRequested));
            return Transaction;
        }
        void SaveMainConnectionSettings() override
        {
            Test.m_log << QString("SaveMainConnectionSettings temp:%1 settings:%2 composers:%3")
                              .arg(int(QFile::exists(File)))
                              .arg(int(QFile::exists(RegistryFileName())))
                              .arg(Test.m_form->OpenMailEditors.size());
        }
        TestQuit& Test;
        IBTransaction* Transaction;
        QString File;
    };
    Services::Install(std::make_unique<NotingLogin>(*this, db.Transaction(), file));

    QCOMPARE(RunInMessageLoop([this] { m_form->QuitApplication(true); }), 0);
    QCOMPARE(m_log, QStringList({"Commit timers:0 quit:1", "FormClose",
                                 "SaveMainConnectionSettings temp:0 settings:1 composers:1"}));
    QCOMPARE(db.Transaction()->CommitCount(), commits + 1);
    QVERIFY(!m_form->GetChildForm());
    QVERIFY(m_form->OpenMailEditors.isEmpty());
    // Plain files go; hidden files and folders stay.
    QVERIFY(QFile::exists(hidden));
    QVERIFY(QFileInfo(QDir(TempFolder).filePath("Ordner")).isDir());
    // Every window is released, without being asked.
    QVERIFY(!m_form->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!composerAlive);
    QVERIFY(!QApplication::overrideCursor());
}

void TestQuit::aFailingStepStillEndsTheProgram()
{
    // The connection is gone when the quit commits.
    struct LostLogin : LoginStandIn {
        explicit LostLogin(QStringList& log) : Log(log) {}
        IBTransaction* MainTransaction() override { throw std::runtime_error("Verbindung verloren"); }
        void SaveMainConnectionSettings() override { Log << "SaveMainConnectionSettings"; }
        QStringList& Log;
    };
    Services::Install(std::make_unique<LostLogin>(m_log));
    KcTest::BoxAnswerer boxes;
    QCOMPARE(RunInMessageLoop([this] { m_form->QuitApplication(true); }), 0);
    QCOMPARE(boxes.Texts, QStringList{"Verbindung verloren"});
    QVERIFY(QuitRequested);
    QCOMPARE(m_log, QStringList{"SaveMainConnectionSettings"});
    QVERIFY(QFile::exists(RegistryFileName()));
    QVERIFY(!m_form->isVisible());
}

void TestQuit::aQuitSignalEndsTheProgramAsBeendenDoes_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("stage"); // empty: the main window runs
    QTest::newRow("SIGTERM (logout, shutdown)") << int(SIGTERM) << "";
    QTest::newRow("SIGINT") << int(SIGINT) << "";
    QTest::newRow("SIGHUP") << int(SIGHUP) << "";
    // Before the main window shows, the start-up ends as a cancelled choice,
    // also after the database client of a multi-user login took the signals.
    QTest::newRow("SIGTERM at the tenant choice") << int(SIGTERM) << "tenant-dialog";
    QTest::newRow("SIGTERM at the multi-user login") << int(SIGTERM) << "server-login";
    QTest::newRow("SIGINT at the multi-user login") << int(SIGINT) << "server-login";
    // No signal: the window system closes the main window while a working
    // window counts its rows for minutes and the mail timer runs.
    QTest::newRow("closing the main window") << 0 << "close-event";
}

void TestQuit::aQuitSignalEndsTheProgramAsBeendenDoes()
{
    QFETCH(int, signal);
    QFETCH(QString, stage);
    const QTemporaryDir folder;
    const QString file = folder.filePath("kelmar_cm.FB");
    QVERIFY(QFile::copy(KcTest::TemplateDatabase(), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    QProcess program;
    QStringList arguments{file};
    if (!stage.isEmpty())
        arguments << stage;
    if (stage == "server-login") {
        if (!KcTest::ServerDatabase::Available())
            QSKIP("no Firebird server (run through the test command)");
        arguments << KcTest::ServerDatabase::Host() + ":" + folder.filePath("fehlt.fdb");
    }
    program.start(QCoreApplication::applicationDirPath() + "/kc_quit_harness", arguments);
    QVERIFY(program.waitForStarted());
    QByteArray output;
    const auto read = [&] {
        program.waitForReadyRead(100);
        output += program.readAllStandardOutput();
        return output;
    };
    QTRY_VERIFY_WITH_TIMEOUT(read().contains("ready"), 60000);
    if (signal)
        QVERIFY(::kill(pid_t(program.processId()), signal) == 0);
    else
        QTRY_VERIFY_WITH_TIMEOUT(read().contains("closing"), 30000);
    // waitForFinished() answers false for a program that already ended while
    // its output was read, so ask for the state first. Nothing the program
    // no longer needs holds its end (the count it runs would take many
    // minutes): a minute is a hang guard.
    const bool ended = program.state() == QProcess::NotRunning || program.waitForFinished(60000);
    if (!ended)
        program.kill();
    output += program.readAllStandardOutput();
    QVERIFY2(ended, "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The database let go and, once the program ran, the settings written as
    // by "Beenden".
    QVERIFY2(output.contains("detached"), output.constData());
    QSettings reg(RegistryFileName(), QSettings::IniFormat);
    QCOMPARE(reg.contains("Database/MANDAT"), stage.isEmpty() || stage == "close-event");
}

KC_TEST_MAIN(TestQuit)
#include "tst_quit.moc"
