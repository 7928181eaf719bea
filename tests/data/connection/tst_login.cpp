// Login and connect: the single-user file, the server login with the
// installation's password convention, the error message, the protocols this
// system cannot speak, and the saved password kept in the secret store.
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Installation.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "data/connection/Global_IBServer.h"
#include "data/connection/Global_IBSettings.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// Cancels the login window when it is shown.
class LoginCanceller : public QObject {
public:
    // The interval of 0 makes the timer fire on every pass of an event loop. This includes the
    // nested loop of a modal window, the only place where code can still act while the test
    // function waits inside LoadLogin.
    LoginCanceller()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* f = qobject_cast<TGlobal_IBLoginCrypt_Form*>(QApplication::activeModalWidget())) {
                ++Shown;
                f->BitBtnCancel->click();
            }
        });
        m_timer.start(0);
    }
    // Counts the cancel clicks. A test compares it with 0 where no login window may come, and with
    // 1 where the window must come once.
    int Shown = 0;

private:
    QTimer m_timer;
};

// Acts as the user in the modal windows as they come: each step waits for
// the window it names and does there what the user does (a click is posted,
// so that a window it opens is met by the next step).
class TUser : public QObject {
public:
    // One move of the user: Meets decides whether the window in front is the expected one, and Act
    // then works on that same window.
    struct TStep {
        std::function<bool(QWidget*)> Meets;
        std::function<void(QWidget*)> Act;
    };
    // The steps run strictly in order. A window that the first step does not meet leaves the list
    // as it is, and the same step is tried again at the next tick.
    explicit TUser(QList<TStep> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window || !window->isVisible() || m_steps.isEmpty() || !m_steps.first().Meets(window))
                return;
            // The step leaves the list before it acts, so it acts once. Done() is therefore true
            // as soon as the last step has begun, not when its posted click has taken effect.
            m_steps.takeFirst().Act(window);
        });
        m_timer.start(0);
    }
    bool Done() const { return m_steps.isEmpty(); }
    static void Click(QAbstractButton* button) { QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection); }

private:
    QList<TStep> m_steps;
    QTimer m_timer;
};

// The login window once its server dialog is gone: what it names as the
// database, then OK with the password typed.
TUser::TStep LoginWith(const QString& password, QStringList* shown)
{
    // The server dialog is looked for among the children of the login window, at any depth. While
    // one still exists the step waits, so the label is read after the dialog's values have
    // arrived.
    return {[](QWidget* w) {
                return qobject_cast<TGlobal_IBLoginCrypt_Form*>(w) && !w->findChild<TGlobal_IBServer_Form*>();
            },
            [password, shown](QWidget* w) {
                // Only the pointer to the list is captured, so the caller's list must live longer
                // than the TUser that holds this step.
                auto* login = qobject_cast<TGlobal_IBLoginCrypt_Form*>(w);
                // The label is found by its object name. If it is missing, "(nichts)" goes into
                // the list, and the comparison in the test fails with a readable value instead of
                // a null access here.
                const auto* name = login->findChild<QLabel*>("LabelDatabaseName");
                *shown << (name ? name->text() : QString("(nichts)"));
                login->EditPass->setText(password);
                TUser::Click(login->BitBtnOK);
            }};
}

// Makes an empty file and the folders above it. QVERIFY leaves only this function on failure; the
// test is marked as failed but its caller runs on.
void Touch(const QString& file)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// The tests work on the program's globals (MainConnector, ConnectionMode, ProgramFolder,
// DataFolder, LastDialogResult), so the order matters: initTestCase builds the database module
// once, and init points MainConnector at it again before each row. Tests that need a server or a
// secret store skip themselves when there is none.
class TestLogin : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void singleUserFile_data();
    void singleUserFile();
    void singleUserLoginOpensTheEmbeddedDatabase_data();
    void singleUserLoginOpensTheEmbeddedDatabase();
    void theStartRemovesUnconfirmedRecords();
    void singleUserFailureSaysWhyInGerman_data();
    void singleUserFailureSaysWhyInGerman();
    void serverPassword_data();
    void serverPassword();
    void serverLogin();
    void refusedLoginSaysWhatToDo_data();
    void refusedLoginSaysWhatToDo();
    void unavailableProtocols();
    void savedPasswordLivesInTheSecretStore();
    void untickingForgetsThePasswordOfTheOldConnection_data();
    void untickingForgetsThePasswordOfTheOldConnection();
    void scrambling();
    void serverDialogChangesOnlyWhenConfirmed_data();
    void serverDialogChangesOnlyWhenConfirmed();
    void dialogsTakeTheProgramsStyle();
    void singleUserRunLeavesTheServerOfTheLogin();
    void storedSingleUserFileOpensOnlyWhenChosen();

private:
    // A single-user installation in a folder of its own (ProgramFolder) whose
    // file holds one address more than the server's database.
    void SingleUserInstallation(const QTemporaryDir& program);
    // The connection of the login as a start stores it (SYSDBA, no password).
    void StoreLogin(const QString& protocol, const QString& server, const QString& file);
    // Owns the database and transaction that MainConnector refers to by plain pointers, so it has
    // to live as long as the tests use the connector.
    std::unique_ptr<TDB_Interbase_Form> m_module;
    // Stands in as the installation folder for all tests; serverPassword writes its
    // Connection.conf here.
    QTemporaryDir m_dir;
};

void TestLogin::initTestCase()
{
    m_module = std::make_unique<TDB_Interbase_Form>();
    SetInstallationFolder(m_dir.path());
}

// Qt Test calls this before every test function and before every data row. The module is shared,
// so a connection left open by the row before is closed here, and the mode goes back to
// "MultiUser"; single-user tests set theirs afterwards.
void TestLogin::init()
{
    TestBase::init();
    MainConnector.Database = m_module->IBDatabase_;
    MainConnector.Transaction = m_module->IBTransaction_;
    MainConnector.RegistrySection = QStringLiteral("Database\\Interbase");
    MainConnector.Database->Close();
    ConnectionMode = QStringLiteral("MultiUser");
}

void TestLogin::singleUserFile_data()
{
    QTest::addColumn<QStringList>("existing"); // d: data folder, p: program folder's Data
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << "p/kelmar_cm.IB";
    QTest::newRow("both in the data folder") << QStringList{"d/kelmar_cm.FB", "d/kelmar_cm.IB"} << "d/kelmar_cm.IB";
    QTest::newRow("program folder wins") << QStringList{"d/kelmar_cm.FB", "p/kelmar_cm.FB"} << "p/kelmar_cm.FB";
    QTest::newRow("data folder only") << QStringList{"d/kelmar_cm.FB"} << "d/kelmar_cm.FB";
}

void TestLogin::singleUserFile()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    DataFolder = dir.filePath("docs/kelmar_cm/Data");
    ProgramFolder = dir.filePath("program");
    // Turns the short names of the rows into full paths: "p/kelmar_cm.IB" becomes
    // <dir>/program/Data/kelmar_cm.IB, while "d/" stands for DataFolder itself, without a further
    // "Data". The patterns are anchored, so a "d/" or "p/" later in the path stays untouched.
    auto expand = [&](QString s) {
        return s.replace(QRegularExpression("^d/"), DataFolder + "/").replace(QRegularExpression("^p/"), ProgramFolder + "/Data/");
    };
    for (const QString& f : existing)
        Touch(expand(f));
    QCOMPARE(SingleUserDatabaseName(), expand(expected));
}

void TestLogin::singleUserLoginOpensTheEmbeddedDatabase_data()
{
    QTest::addColumn<bool>("ahead");
    QTest::newRow("at the login") << false;
    // The start-up's attach made ahead is the login's connection: taken
    // over, not made a second time.
    QTest::newRow("opened ahead") << true;
}

void TestLogin::singleUserLoginOpensTheEmbeddedDatabase()
{
    QFETCH(bool, ahead);
    KcTest::TestDatabase copy; // a file of our own in the program folder's place
    QTemporaryDir dir;
    ProgramFolder = dir.path();
    // A folder that does not exist, so the file in the program folder is the only one the search
    // can find.
    DataFolder = dir.filePath("nothing");
    QDir().mkpath(ProgramFolder + "/Data");
    QVERIFY(QFile::copy(copy.FileName(), ProgramFolder + "/Data/kelmar_cm.FB"));
    ConnectionMode = QStringLiteral("SingleUser");
    // The counter is static and runs on through all tests, so only the difference from this point
    // says how many attaches this login made.
    const quint64 attaches = IBDatabase::AttachCalls();
    if (ahead)
        OpenSingleUserDatabaseAhead();
    TGlobal_IBLoginCrypt_Form form;
    form.LoadLogin();
    QCOMPARE(LastDialogResult, 0);
    QVERIFY(MainConnector.Database->Connected());
    // One attach in both rows: without "ahead" LoadLogin makes it, with "ahead"
    // OpenSingleUserDatabaseAhead has made it and LoadLogin must add none. A second attach would
    // give 2 here.
    QCOMPARE(IBDatabase::AttachCalls() - attaches, quint64(1));
    // The database itself lists its users. A single SYSDBA entry shows that no further connection
    // stayed open beside the login's.
    QCOMPARE(MainConnector.Database->AttachedUsers(), QStringList{"SYSDBA"});
    QCOMPARE(MainConnector.User, QString("SYSDBA"));
    QCOMPARE(MainConnector.DatabaseName, ProgramFolder + "/Data/kelmar_cm.FB");
    QVERIFY(!form.isVisible());
    QCOMPARE(IBSQL::SelectValue(MainConnector.Transaction, "select count(*) from T_ST00001").toInt(), 1);
}

// Prepares a file in which a record and its mark as unconfirmed were both committed, as after a
// run that ended too early, and then starts on it. The record and the mark must both be gone.
void TestLogin::theStartRemovesUnconfirmedRecords()
{
    QTemporaryDir dir;
    ProgramFolder = dir.path();
    DataFolder = dir.filePath("nothing");
    QDir().mkpath(ProgramFolder + "/Data");
    {
        // The last run ended with a new to-do in its editor.
        KcTest::TestDatabase copy;
        IBSQL::Exec(copy.Transaction(), "insert into T_TD00001 (MANDAT, AUFNUM, SYSUSR, SYSDAT) "
                                        "values (1, 5, 'SYSDBA', current_timestamp)");
        // The mark names the table, the key column and the key: 1 is the MANDAT and 5 the AUFNUM
        // of the row inserted above. It shares the row's transaction, so both reach the file with
        // one commit.
        MarkUnconfirmed(copy.Transaction(), "T_TD00001", "AUFNUM", 1, 5);
        copy.Transaction()->Commit();
        // The database is closed before its file is copied, so that the copy does not miss pages
        // the engine still holds.
        copy.Database()->Close();
        QVERIFY(QFile::copy(copy.FileName(), ProgramFolder + "/Data/kelmar_cm.FB"));
    }
    ConnectionMode = QStringLiteral("SingleUser");
    // The free function is called here, not the method of the form, because the clean-up is
    // expected of the whole start.
    LoadLogin();
    QVERIFY(MainConnector.Database->Connected());
    QCOMPARE(IBSQL::SelectValue(MainConnector.Transaction, "select count(*) from T_TD00001").toInt(), 0);
    QCOMPARE(IBSQL::SelectValue(MainConnector.Transaction, "select count(*) from T_SY00020").toInt(), 0);
    // The connection belongs to the shared module and outlives this function, so it is ended
    // before the temporary folder is deleted with the file in it.
    MainConnector.Transaction->Commit();
    MainConnector.Database->Close();
}

// A user other than SYSDBA gets his password wrapped in a prefix and a suffix. With the values of
// the third row, "geheim" becomes ab1 + geheim + zz9. An empty file leaves the built-in pair in
// force.
void TestLogin::serverPassword_data()
{
    QTest::addColumn<QString>("conf");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    QTest::newRow("SYSDBA unchanged") << "" << "SYSDBA" << "geheim";
    QTest::newRow("other user") << "" << "MAIER" << "Qz4geheimHx2";
    QTest::newRow("installation values") << "PasswordPrefix=ab1\nPasswordSuffix=zz9\n" << "MAIER" << "ab1geheimzz9";
    // Values survive as written, whatever characters they hold.
    QTest::newRow("comma and semicolon") << "[General]\r\n; comment\r\nPasswordPrefix=abc,def\r\nPasswordSuffix=x;y\r\n"
                                         << "MAIER" << "abc,defgeheimx;y";
    // Only the first "=" separates name and value: the suffix is " a=b " with its second "=" and
    // both outer blanks. Quotes, "%1" and the backslash at the line end have no special meaning
    // either.
    QTest::newRow("quotes, percent, backslash") << "PasswordPrefix=\"q\"%1\\\nPasswordSuffix= a=b \n" << "MAIER"
                                                << "\"q\"%1\\geheim a=b ";
}

void TestLogin::serverPassword()
{
    QFETCH(QString, conf);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QFile f(m_dir.filePath("Connection.conf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conf.toUtf8());
    // Closing writes out the buffer; ServerPassword would otherwise read a file that is still
    // empty.
    f.close();
    QCOMPARE(ServerPassword(user, "geheim"), expected);
    // The file goes away again so that later tests get the built-in prefix and suffix. serverLogin
    // depends on this, as its account is created with the password that they produce.
    QFile::remove(f.fileName());
}

void TestLogin::serverLogin()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    {
        auto admin = server.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(admin.get());
        // The account gets the finished form of the password, as the server sees it. The login
        // below is given only "geheim" and has to arrive at the same string through the password
        // convention.
        IBSQL::Exec(&tr, "create or alter user KCLOGIN password 'Qz4geheimHx2'");
        tr.Commit();
    }
    const QString host = KcTest::ServerDatabase::Host();
    MainConnector.Protocol = QStringLiteral("tcp/ip"); // any letter case
    MainConnector.Server = host;
    MainConnector.DatabaseName = server.FileName();

    TGlobal_IBLoginCrypt_Form form;
    form.EditUser->setText("kclogin");
    form.EditPass->setText("geheim");
    // With true the login tries the values already in the fields at once. Nothing in this test
    // would answer a window, so a shown one would block it.
    form.LoadLogin(true);
    QCOMPARE(LastDialogResult, 0);
    QVERIFY(MainConnector.Database->Connected());
    QCOMPARE(MainConnector.User, QString("KCLOGIN"));
    // Asks the server who is logged in, so the upper-case name is checked at the far end and not
    // only in MainConnector.
    QCOMPARE(IBSQL::SelectValue(MainConnector.Transaction, "select current_user from RDB$DATABASE").toString(),
             QString("KCLOGIN"));
    // The first connection is closed so that the second form has to log in anew with its own user.
    MainConnector.Database->Close();

    // "sysdba" becomes SYSDBA and its password goes to the server unchanged.
    TGlobal_IBLoginCrypt_Form admin;
    admin.EditUser->setText("sysdba");
    admin.EditPass->setText(KcTest::ServerDatabase::Password());
    admin.LoadLogin(true);
    QCOMPARE(LastDialogResult, 0);
    QCOMPARE(MainConnector.User, QString("SYSDBA"));
    IBSQL::Exec(MainConnector.Transaction, "drop user KCLOGIN");
    // Firebird carries out user management at commit, so without this the account would stay on
    // the server. The retaining form keeps the transaction open for whoever uses it next.
    MainConnector.Transaction->CommitRetaining();
}

// The "%1" in a reason is filled with the full file name. The "in use" text has none, so arg()
// returns it unchanged.
void TestLogin::singleUserFailureSaysWhyInGerman_data()
{
    QTest::addColumn<QString>("file"); // "cut", "missing" or "in use"
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut short") << "cut" << "Die Datenbankdatei \"%1\" ist beschädigt oder unvollständig.";
    QTest::newRow("missing") << "missing" << "Die Datenbankdatei \"%1\" wurde nicht gefunden.";
    QTest::newRow("in use by another program")
        << "in use"
        << "Die Datenbank wird gerade von einem anderen Programm benutzt. "
           "Bitte beenden Sie das andere Programm und versuchen Sie es erneut.";
}

// The single-user start that cannot open its file says why and ends; there is
// no login window to correct anything in.
void TestLogin::singleUserFailureSaysWhyInGerman()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    KcTest::TestDatabase copy;
    QTemporaryDir dir;
    ProgramFolder = dir.path();
    DataFolder = dir.filePath("nothing");
    QDir().mkpath(ProgramFolder + "/Data");
    // With no file present the search falls back to the .IB name, as the "none" row of
    // singleUserFile shows, so that is the name the message has to give. The other rows create a
    // .FB file.
    const QString name = ProgramFolder + (file == "missing" ? "/Data/kelmar_cm.IB" : "/Data/kelmar_cm.FB");
    QProcess other;
    if (file != "missing") {
        QFile source(copy.FileName());
        QVERIFY(source.open(QIODevice::ReadOnly));
        QFile target(name);
        QVERIFY(target.open(QIODevice::WriteOnly));
        // "cut" writes the first third of the bytes: the file starts like a real database but ends
        // far too early.
        target.write(file == "cut" ? source.read(source.size() / 3) : source.readAll());
    }
    if (file == "in use") {
        // Another program holds the file through its own engine.
        other.start("isql-fb", {"-u", "SYSDBA", "-q", name});
        QVERIFY(other.waitForStarted());
        other.write("select 'offen' from rdb$database;\n");
        // isql answers the query only after it has opened the file, so the first output proves
        // that the file is in use. Going on after the start alone would be a race between the two
        // programs.
        QVERIFY(other.waitForReadyRead(20000));
    }
    ConnectionMode = QStringLiteral("SingleUser");
    KcTest::BoxAnswerer boxes;
    // No login window is expected here. If one came, this would close it and count it, so the test
    // would fail instead of waiting without end.
    LoginCanceller canceller;
    TGlobal_IBLoginCrypt_Form form;
    form.LoadLogin();
    // The end of its input makes isql finish. This happens before the comparisons, because a
    // failing one leaves the function at once.
    if (file == "in use") {
        other.closeWriteChannel();
        other.waitForFinished(10000);
    }
    QCOMPARE(boxes.Texts, QStringList{"Bei der Verbindung zur Datenbank ist ein Fehler aufgetreten.\r\n\r\n"
                                      + reason.arg(name)});
    QCOMPARE(canceller.Shown, 0);
    // As these tests use it, LastDialogResult is 0 after a successful login and 1 after one that
    // ended without a connection.
    QCOMPARE(LastDialogResult, 1);
    QVERIFY(!MainConnector.Database->Connected());
}

// An empty server stands for the real test server. SYSDBA's password is sent as typed and MAIER's
// with prefix and suffix, yet both must lead to the same message.
void TestLogin::refusedLoginSaysWhatToDo_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("reason");
    const QString refused = "Der Datenbankserver hat die Anmeldung abgelehnt: Benutzername oder Passwort sind falsch. "
                            "Bitte prüfen Sie beides (auch Groß- und Kleinschreibung) und melden Sie sich erneut an.";
    QTest::newRow("wrong password") << "SYSDBA" << "falsch" << QString() << refused;
    // A user of the multi-user mode: the program's own form of his password.
    QTest::newRow("wrong multi-user password") << "MAIER" << "falsch" << QString() << refused;
    // Firebird reads "host/port", so this means port 1 of the local machine, where no database
    // server is expected to listen. User and password play no part in this row.
    QTest::newRow("server not reachable")
        << "SYSDBA" << "falsch" << "127.0.0.1/1"
        << "Der Datenbankserver ist nicht erreichbar. Bitte prüfen Sie den Servernamen, die Netzwerkverbindung und ob "
           "der Firebird-Server läuft, und versuchen Sie es erneut.";
}

void TestLogin::refusedLoginSaysWhatToDo()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, server);
    QFETCH(QString, reason);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase database;
    MainConnector.Protocol = QStringLiteral("TCP/IP");
    MainConnector.Server = server.isEmpty() ? KcTest::ServerDatabase::Host() : server;
    MainConnector.DatabaseName = database.FileName();
    KcTest::BoxAnswerer boxes;
    // After the error message the login window opens modally and would hold the test for ever; the
    // canceller closes it.
    LoginCanceller canceller;
    TGlobal_IBLoginCrypt_Form form;
    form.EditUser->setText(user);
    form.EditPass->setText(password);
    form.LoadLogin(true);
    QCOMPARE(boxes.Texts, QStringList{"Bei der Verbindung zur Datenbank ist ein Fehler aufgetreten.\r\n\r\n" + reason});
    QCOMPARE(canceller.Shown, 1); // the window is shown to correct the values
    QCOMPARE(LastDialogResult, 1);
    // Cancelling the login also asks the program to end, as there is nothing to work with without
    // a connection.
    QVERIFY(QuitRequested);
    QVERIFY(!MainConnector.Database->Connected());
}

// ConnectDatabase must refuse these protocols by itself, with false and a text that names the
// protocol. The password "x" therefore never matters.
void TestLogin::unavailableProtocols()
{
    for (const char* protocol : {"NetBEUI", "SPX"}) {
        MainConnector.Protocol = protocol;
        QString error;
        QVERIFY(!ConnectDatabase("x", &error));
        QVERIFY2(error.contains(protocol) && error.contains("nicht verfügbar"), qPrintable(error));
    }
}

void TestLogin::savedPasswordLivesInTheSecretStore()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no desktop session with a secret store (run through the test command)");
    MainConnector.User = "MAIER";
    MainConnector.Server = "server";
    MainConnector.DatabaseName = "/data/kelmar_cm.FB";
    MainConnector.Protocol = "TCP/IP";
    MainConnector.Pass = "ge'heim";
    MainConnector.SavePass = true;
    QString error;
    QVERIFY2(SaveConnectionSettings(MainConnector, &error), qPrintable(error));
    QFile ini(RegistryFileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY(text.contains("SavePass=1"));
    // Only the part after the apostrophe is searched for, so the password would also be found if
    // the apostrophe had been written in an escaped form.
    QVERIFY(!text.contains("heim"));
    ini.close();

    // Emptied first, so that the value compared below can only have come from the load.
    MainConnector.Pass.clear();
    LoadConnectionSettings(MainConnector);
    QCOMPARE(MainConnector.Pass, QString("ge'heim"));
    QCOMPARE(MainConnector.User, QString("MAIER"));

    // Not saving any more forgets it.
    MainConnector.SavePass = false;
    QVERIFY(SaveConnectionSettings(MainConnector));
    MainConnector.SavePass = true;
    TIBConnector probe = MainConnector;
    probe.Pass = "stale";
    probe.SavePass = true;
    {
        auto reg = OpenRegistry();
        // The tick is set in the registry directly, past SaveConnectionSettings, so the load does
        // look for a password although its entry was removed. The "stale" value must then give way
        // to an empty one instead of surviving.
        WriteRegBool(*reg, probe.RegistrySection, "SavePass", true);
        CloseRegistry(*reg);
    }
    LoadConnectionSettings(probe);
    QVERIFY(probe.Pass.isEmpty());
}

// Server, database and user each belong to what a saved password is filed under, so a change of
// any one of them must clear the old entry. The last row checks that saving a new password does
// not keep the old one alive.
void TestLogin::untickingForgetsThePasswordOfTheOldConnection_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("savePass"); // the new connection's password saved
    QTest::newRow("server changed") << "Server" << false;
    QTest::newRow("database changed") << "Database" << false;
    QTest::newRow("user changed") << "User" << false;
    QTest::newRow("database changed, new password saved") << "Database" << true;
}

// The password saved for one server and database must not stay in the secret
// store once the login moved elsewhere.
void TestLogin::untickingForgetsThePasswordOfTheOldConnection()
{
    QFETCH(QString, field);
    QFETCH(bool, savePass);
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no desktop session with a secret store (run through the test command)");
    // Copied from MainConnector so that the registry section set in init comes along; without it
    // the settings would have no place to go.
    TIBConnector old = MainConnector;
    old.User = "MAIER";
    old.Server = "alt";
    old.DatabaseName = "/data/alt.FB";
    old.Protocol = "TCP/IP";
    old.Pass = "altes";
    old.SavePass = true;
    QVERIFY(SaveConnectionSettings(old));

    TIBConnector changed = old;
    if (field == "Server")
        changed.Server = "neu";
    else if (field == "Database")
        changed.DatabaseName = "/data/neu.FB";
    else
        changed.User = "MUELLER";
    changed.Pass = "neues";
    changed.SavePass = savePass;
    QVERIFY(SaveConnectionSettings(changed));

    TIBConnector probe = old;
    probe.Pass = "stale";
    // Puts the old connection's values back, tick included, but not its password. The load below
    // thus asks the store for exactly the old entry, and an empty result shows that it is gone; a
    // left-over entry would return "altes".
    WriteConnectionValues(old);
    LoadConnectionSettings(probe);
    QCOMPARE(probe.Pass, QString());
    // With the new password saved, the same way of asking must still find "neues": only the old
    // entry may be removed.
    if (savePass) {
        TIBConnector current = changed;
        current.Pass.clear();
        WriteConnectionValues(changed);
        LoadConnectionSettings(current);
        QCOMPARE(current.Pass, QString("neues"));
    }
    // Saving without the tick removes the new entry too, so nothing stays in the store for the
    // next row.
    changed.SavePass = false;
    QVERIFY(SaveConnectionSettings(changed));
}

// Each character is shifted by a key character, modulo 256. With 'a' = 97 and a key character of
// 200 the result is 297 % 256 = 41. The password of 45 characters is longer than the key of 40 so
// that both cases are met.
void TestLogin::scrambling()
{
    const QString key = InstallationPasswordKey();
    QCOMPARE(key.size(), 40);
    const QString password = QString(45, QLatin1Char('a'));
    const QString encoded = EncodePassword(password);
    QCOMPARE(encoded.size(), 45);
    QCOMPARE(encoded[0].unicode(), ushort(('a' + key[0].unicode()) % 256));
    QCOMPARE(encoded[39].unicode(), ushort(('a' + key[39].unicode()) % 256));
    // The key does not start over: position 44 uses key[0], not key[4] as a plain modulo 40 would
    // give. Decoding has to follow the same rule.
    QCOMPARE(encoded[44].unicode(), ushort(('a' + key[0].unicode()) % 256)); // beyond the key: its first character
    QCOMPARE(DecodePassword(encoded), password);
    // ÿ is 255, the highest character that comes back unchanged from arithmetic modulo 256.
    QCOMPARE(DecodePassword(EncodePassword(QString::fromUtf8("Äpfel~ÿ"))), QString::fromUtf8("Äpfel~ÿ"));
    QCOMPARE(EncodePassword(QString()), QString());
}

// A known protocol is shown in its standard spelling whatever its letter case, and an unknown one
// appears as "Local". The correction is stored only with OK, so a cancelled "IPX" remains "IPX".
void TestLogin::serverDialogChangesOnlyWhenConfirmed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("lower case, cancelled") << "tcp/ip" << "TCP/IP" << false;
    QTest::newRow("lower case, confirmed") << "tcp/ip" << "TCP/IP" << true;
    QTest::newRow("mixed case, cancelled") << "Tcp/Ip" << "TCP/IP" << false;
    QTest::newRow("unknown, cancelled") << "IPX" << "Local" << false;
    QTest::newRow("unknown, confirmed") << "IPX" << "Local" << true;
}

void TestLogin::serverDialogChangesOnlyWhenConfirmed()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, confirm);
    MainConnector.Protocol = stored;
    MainConnector.Server = "dbhost";
    MainConnector.DatabaseName = "/srv/kelmar_cm.FB";
    TGlobal_IBServer_Form dialog;
    QCOMPARE(dialog.IBEditProtocol->currentText(), shown);
    QCOMPARE(dialog.IBEditServer->isEnabled(), shown != "Local");
    QCOMPARE(MainConnector.Protocol, stored); // showing changes nothing
    // setText also works on a disabled field, so the "Local" rows change the server name as well
    // and can check whether it is taken over.
    dialog.IBEditServer->setText("anderer");
    dialog.IBCheckSavePass->setChecked(true);
    if (confirm)
        dialog.BitBtnOK->click();
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(MainConnector.Protocol, confirm ? shown : stored);
    QCOMPARE(MainConnector.Server, QString(confirm ? "anderer" : "dbhost"));
    // A cancelled row expects false here, so the flag has to be off when the row starts.
    QCOMPARE(MainConnector.SavePass, confirm);
    // The next login reaches the server, not a local file.
    if (shown == "TCP/IP")
        QCOMPARE(ConnectionString(MainConnector), MainConnector.Server + ":/srv/kelmar_cm.FB");
}

void TestLogin::dialogsTakeTheProgramsStyle()
{
    // Set before the dialogs are built, since they take on the style while being constructed; no
    // later call here styles them.
    SettingLayoutStyle = 7;
    QDialog reference;
    TGlobal_Layout_Form::SetFormStyle(&reference);
    // If the reference had no style sheet, the comparisons below would also pass for dialogs
    // without any style.
    QVERIFY(!reference.styleSheet().isEmpty());
    TGlobal_IBLoginCrypt_Form login;
    TGlobal_IBServer_Form server;
    for (QDialog* dialog : {static_cast<QDialog*>(&login), static_cast<QDialog*>(&server)}) {
        QCOMPARE(dialog->styleSheet(), reference.styleSheet());
        QCOMPARE(dialog->palette().color(QPalette::Window), reference.palette().color(QPalette::Window));
    }
}

void TestLogin::StoreLogin(const QString& protocol, const QString& server, const QString& file)
{
    MainConnector.Security = nullptr;
    MainConnector.Protocol = protocol;
    MainConnector.Server = server;
    MainConnector.DatabaseName = file;
    MainConnector.User = "SYSDBA";
    MainConnector.SavePass = false;
    QVERIFY(SaveConnectionSettings(MainConnector));
}

void TestLogin::SingleUserInstallation(const QTemporaryDir& program)
{
    ProgramFolder = program.path();
    DataFolder = program.filePath("nichts");
    QVERIFY(QDir().mkpath(ProgramFolder + "/Data"));
    KcTest::TestDatabase copy;
    // This row tells the two databases apart later: a count of 1 in T_AD00001 means the local file
    // is open, 0 means the server's database.
    IBSQL::Exec(copy.Transaction(), "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 1, 'Nur lokal')");
    copy.Transaction()->Commit();
    copy.Database()->Close();
    QVERIFY(QFile::copy(copy.FileName(), ProgramFolder + "/Data/kelmar_cm.FB"));
}

// A workplace whose login was set to the server, then used single-user under
// the same account: the next start set to several users logs in to the
// server again, and its login says so.
void TestLogin::singleUserRunLeavesTheServerOfTheLogin()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    QTemporaryDir program;
    SingleUserInstallation(program);
    // A QVERIFY that fails in the helper returns only from the helper. Without this check the test
    // would go on with a half-made installation.
    if (QTest::currentTestFailed())
        return;
    // The login chose the server.
    StoreLogin("TCP/IP", KcTest::ServerDatabase::Host(), server.FileName());

    // A single-user run: its login and the settings stored after it and at
    // its end.
    ConnectionMode = "SingleUser";
    LoadConnectionSettings(MainConnector);
    {
        TGlobal_IBLoginCrypt_Form form;
        form.LoadLogin();
    }
    QVERIFY(MainConnector.Database->Connected());
    QCOMPARE(IBSQL::SelectValue(MainConnector.Transaction, "select count(*) from T_AD00001").toInt(), 1);
    // Stored once while the local file is open and once more after it is closed. Neither call may
    // put the local file in place of the stored server.
    SaveMainConnectionSettings();
    MainConnector.Transaction->Commit();
    MainConnector.Database->Close();
    SaveMainConnectionSettings();

    // The next start, set to several users.
    ConnectionMode = "MultiUser";
    LoadConnectionSettings(MainConnector);
    QStringList shown;
    // The user only types the password; the account SYSDBA has to come from the stored settings.
    // This object must exist before LoadLogin, which does not return until the window is answered.
    TUser user({LoginWith(KcTest::ServerDatabase::Password(), &shown)});
    KcTest::BoxAnswerer boxes;
    LoadLogin();
    QVERIFY2(boxes.Texts.isEmpty(), qPrintable(boxes.Texts.join("\n")));
    // An empty list proves that the login window really came; a silent login would have left the
    // step waiting.
    QVERIFY(user.Done());
    QVERIFY(MainConnector.Database->Connected());
    QCOMPARE(MainConnector.Protocol, QString("TCP/IP"));
    QCOMPARE(IBSQL::SelectValue(MainConnector.Transaction, "select count(*) from T_AD00001").toInt(), 0);
    QCOMPARE(shown, QStringList{server.FileName() + " auf dem Server " + KcTest::ServerDatabase::Host()});
    // The connection ends while the server database still exists; the local objects are destroyed
    // when the function returns.
    MainConnector.Transaction->Commit();
    MainConnector.Database->Close();
}

// What an earlier single-user run stored (the file of this workplace,
// "Local"): set to several users, the login opens it only once the user
// chose it; OK says so, and "Server" leads to the server's database.
void TestLogin::storedSingleUserFileOpensOnlyWhenChosen()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    QTemporaryDir program;
    SingleUserInstallation(program);
    if (QTest::currentTestFailed())
        return;
    // At this point the name resolves to the .FB file that SingleUserInstallation has just copied,
    // so the stored login points at an existing database.
    StoreLogin("Local", QString(), SingleUserDatabaseName());

    ConnectionMode = "MultiUser";
    LoadConnectionSettings(MainConnector);
    QStringList shown;
    QStringList told;
    const QString password = KcTest::ServerDatabase::Password();
    // The whole course in five steps: OK on the stored local file, the notice, "Server", the new
    // values in the server dialog, and OK again. No BoxAnswerer is used, because it would take the
    // notice away from the second step.
    TUser user({LoginWith(password, &shown),
                {[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                 [&told](QWidget* w) {
                     auto* box = qobject_cast<QMessageBox*>(w);
                     told << box->text();
                     TUser::Click(box->button(QMessageBox::Ok));
                 }},
                {[](QWidget* w) { return qobject_cast<TGlobal_IBLoginCrypt_Form*>(w) != nullptr; },
                 [](QWidget* w) { TUser::Click(qobject_cast<TGlobal_IBLoginCrypt_Form*>(w)->ButtonServer); }},
                {[](QWidget* w) { return qobject_cast<TGlobal_IBServer_Form*>(w) != nullptr; },
                 [&server](QWidget* w) {
                     auto* dialog = qobject_cast<TGlobal_IBServer_Form*>(w);
                     dialog->IBEditProtocol->setCurrentText("TCP/IP");
                     dialog->IBEditServer->setText(KcTest::ServerDatabase::Host());
                     dialog->IBEditDatabase->setText(server.FileName());
                     TUser::Click(dialog->BitBtnOK);
                 }},
                LoginWith(password, &shown)});
    LoadLogin();
    QVERIFY(user.Done());
    // The label is read at each of the two OK clicks: first it names the file at this workplace,
    // then the server's database, so the window must follow the change made in the server dialog.
    QCOMPARE(shown, QStringList({SingleUserDatabaseName() + " auf diesem Arbeitsplatz",
                                 server.FileName() + " auf dem Server " + KcTest::ServerDatabase::Host()}));
    // The notice comes once, for the local file; the second OK, with the server chosen, must not
    // bring it again.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains("für mehrere Benutzer eingerichtet") && told.first().contains("\"Server\""),
             qPrintable(told.first()));
    QVERIFY(MainConnector.Database->Connected());
    // The local file would give 1 here, so 0 shows that the login ended up in the server's
    // database.
    QCOMPARE(IBSQL::SelectValue(MainConnector.Transaction, "select count(*) from T_AD00001").toInt(), 0);
    MainConnector.Transaction->Commit();
    MainConnector.Database->Close();
}

// The test class with its Q_OBJECT lives in this .cpp, so the moc output has to be included below
// it; without that the meta-object code would be missing when linking.
KC_TEST_MAIN(TestLogin)
#include "tst_login.moc"
