// The login to the server database: the database name per protocol, SYSDBA
// with the password as typed and every other user with the installation's
// framing, the tenants the server grants the user, the stored tenant and
// "none" (-1), the password kept out of the settings, the read-only tables,
// the refused legacy login, and the window's server tab from login to a run.
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/support/AddressTestSupport.h"
#include "core/app/WorkingWindows.h"
#include "data/support/DataTestSupport.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "sync/SyncRegistration.h"
#include "sync/exchange/EX_Exchange.h"
#include "sync/exchange/EX_ServerAddress.h"
#include "sync/exchange/EX_ServerDate.h"
#include "sync/exchange/EX_ServerToDo.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/server/DB_LoginServer.h"
#include "sync/support/ServerPeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>

namespace {

bool HaveServer() { return KcTest::ServerDatabase::Available(); }

int StoredTenant(int def = -99)
{
    const auto reg = OpenRegistry();
    return ReadRegInteger(*reg, QStringLiteral("Database\\Server"), QStringLiteral("MANDAT"), def);
}

void StoreTenant(int tenant)
{
    const auto reg = OpenRegistry();
    WriteRegInteger(*reg, QStringLiteral("Database\\Server"), QStringLiteral("MANDAT"), tenant);
    CloseRegistry(*reg);
}

// The dialog filled as the user fills it.
void Fill(TDB_LoginServer_Form& form, const QString& user, const QString& password, const QString& protocol,
          const QString& server, const QString& database)
{
    form.EditUser->setText(user);
    form.EditPass->setText(password);
    form.EditProtocol->setCurrentText(protocol);
    form.EditServer->setText(server);
    form.EditDatabase->setText(database);
}

QStringList GridTexts(const TDB_LoginServer_Form& form)
{
    QStringList texts;
    for (int r = 0; r < form.Grid1->model()->rowCount(); ++r)
        texts << form.Grid1->model()->index(r, 0).data().toString();
    return texts;
}

// The server connection's data module bound as the program binds it, with no
// server behind it.
struct BoundModule {
    TDB_InterbaseServer_Form Module;
    BoundModule()
    {
        DB_InterbaseServer_Form = &Module;
        ServerConnector.Database = Module.IBDatabaseServer;
        ServerConnector.Transaction = Module.IBTransactionServer;
        ServerConnector.RegistrySection = QStringLiteral("Database\\Server");
    }
    ~BoundModule()
    {
        DB_InterbaseServer_Form = nullptr;
        ServerConnector.Database = nullptr;
        ServerConnector.Transaction = nullptr;
    }
};

} // namespace

class TestServerLogin : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void databaseNamePerProtocol_data();
    void databaseNamePerProtocol();
    void sysdbaAndOtherUsers();
    void storedTenantAndNone();
    void passwordNotKeptInTheSettings();
    void legacyLoginRefused();
    void windowFromLoginToRun();
};

void TestServerLogin::databaseNamePerProtocol_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("expected"); // database name, or the message's end
    QTest::newRow("local: the path alone") << "Local" << "dbhost" << "/nirgends/x.fb";
    QTest::newRow("tcp/ip: server and path") << "TCP/IP" << "localhost" << "localhost:/nirgends/x.fb";
    QTest::newRow("netbeui: not on this system") << "NetBEUI" << "dbhost" << "Das Protokoll NetBEUI ist auf diesem System nicht verfügbar.";
    QTest::newRow("spx: not on this system") << "SPX" << "dbhost" << "Das Protokoll SPX ist auf diesem System nicht verfügbar.";
}

void TestServerLogin::databaseNamePerProtocol()
{
    QFETCH(QString, protocol);
    QFETCH(QString, server);
    QFETCH(QString, expected);
    BoundModule bound;
    TDB_InterbaseServer_Form& module = bound.Module;
    TDB_LoginServer_Form form;
    Fill(form, QStringLiteral("eva"), QStringLiteral("x"), protocol, server, QStringLiteral("/nirgends/x.fb"));
    KcTest::BoxAnswerer boxes;
    QVERIFY(!form.Login());
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY(boxes.Texts.first().startsWith(QStringLiteral("Bei der Verbindung zum Server ist ein Fehler aufgetreten.\r\n\r\n")));
    if (expected.endsWith(u'.'))
        QVERIFY2(boxes.Texts.first().endsWith(expected), qPrintable(boxes.Texts.first()));
    else
        QCOMPARE(module.IBDatabaseServer->DatabaseName, expected);
    QCOMPARE(ServerConnector.User, QStringLiteral("EVA"));
    QVERIFY(!module.IBDatabaseServer->Connected());
    QCOMPARE(form.ButtonLoginLogout->text(), QStringLiteral("Anmelden"));
}

// "sysdba" logs in as SYSDBA with the password as typed and sees every
// tenant; another user sends the framed password and sees the tenants his
// server rights name; a wrong password leaves the dialog not connected.
void TestServerLogin::sysdbaAndOtherUsers()
{
    if (!HaveServer())
        QSKIP("needs the Firebird server of the test command (KC_FB_SERVER)");
    KcTest::ServerPeer peer;
    KcTest::FramedUser user(peer);
    peer.Exec(QStringLiteral("insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, :U, 'None')"), {{"U", user.Name}});
    peer.Exec(QStringLiteral("insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (2, :U, 'ReadWrite')"), {{"U", user.Name}});
    TDB_LoginServer_Form form;
    const QString host = KcTest::ServerDatabase::Host();
    Fill(form, QStringLiteral("sysdba"), KcTest::ServerDatabase::Password(), QStringLiteral("TCP/IP"), host, peer.Db.FileName());
    QVERIFY(form.Login());
    QCOMPARE(ServerConnector.User, QStringLiteral("SYSDBA"));
    QCOMPARE(form.ButtonLoginLogout->text(), QStringLiteral("Anmelden")); // set by the click, not by Login
    QCOMPARE(GridTexts(form), (QStringList{QStringLiteral("Mandant 1"), QStringLiteral("Zentrale")}));
    QVERIFY(!ServerConnector.DatabaseVersion.isEmpty());
    form.ButtonLoginLogout->click(); // "Abmelden"
    QVERIFY(!peer.Module.IBDatabaseServer->Connected());

    Fill(form, user.Name.toLower(), QStringLiteral("geheim"), QStringLiteral("TCP/IP"), host, peer.Db.FileName());
    form.ButtonLoginLogout->click();
    QVERIFY(peer.Module.IBDatabaseServer->Connected());
    QCOMPARE(form.ButtonLoginLogout->text(), QStringLiteral("Abmelden"));
    QCOMPARE(GridTexts(form), QStringList{QStringLiteral("Zentrale")});
    QVERIFY(peer.Module.ServerTenantAllowed(2));
    QVERIFY(!peer.Module.ServerTenantAllowed(1));
    // Only the select privilege: the table opens read-only, and a write is refused.
    IBTable table;
    table.Database = peer.Module.IBDatabaseServer;
    table.Transaction = peer.Module.IBTransactionServer;
    table.TableName = QStringLiteral("T_AD00001");
    peer.Module.IBOpenTableServer(&table);
    QVERIFY(table.ReadOnly);
    KcTest::BoxAnswerer boxes;
    QVERIFY(!peer.Module.IBCheckWrite(&table, true));
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Sie haben keine Berechtigung auf dem Server.")});
    table.Close();
    form.ButtonLoginLogout->click();

    Fill(form, user.Name, QStringLiteral("falsch"), QStringLiteral("TCP/IP"), host, peer.Db.FileName());
    QVERIFY(!form.Login());
    QVERIFY(!peer.Module.IBDatabaseServer->Connected());
    QCOMPARE(boxes.Texts.size(), 2);
    QVERIFY(boxes.Texts.last().startsWith(QStringLiteral("Bei der Verbindung zum Server ist ein Fehler aufgetreten.")));
}

// Closing without a login leaves no tenant and the stored one as it was; the
// stored tenant is chosen again at the next login, a stored one that is gone
// leaves the grid on its first row.
void TestServerLogin::storedTenantAndNone()
{
    if (!HaveServer())
        QSKIP("needs the Firebird server of the test command (KC_FB_SERVER)");
    KcTest::ServerPeer peer;
    const auto fill = [&peer](TDB_LoginServer_Form& form) {
        Fill(form, QStringLiteral("SYSDBA"), KcTest::ServerDatabase::Password(), QStringLiteral("TCP/IP"),
             KcTest::ServerDatabase::Host(), peer.Db.FileName());
    };
    StoreTenant(2);
    ServerMANDAT = 2;
    {
        TDB_LoginServer_Form form;
        form.LoadServer(ServerConnector);
        fill(form);
        form.BitBtnCancel->click();
    }
    QCOMPARE(ServerMANDAT, -1);
    QVERIFY(ServerMANDATFilter.isEmpty());
    QCOMPARE(StoredTenant(), 2);
    {
        TDB_LoginServer_Form form;
        form.LoadServer(ServerConnector);
        fill(form);
        QVERIFY(form.Login());
        QCOMPARE(form.Grid1->currentIndex().data().toString(), QStringLiteral("Zentrale"));
        form.Grid1->setCurrentIndex(form.Grid1->model()->index(0, 0));
        form.BitBtnCancel->click();
    }
    // The connection stays for the exchange; the choice is stored.
    QVERIFY(peer.Module.IBDatabaseServer->Connected());
    QCOMPARE(ServerMANDAT, 1);
    QCOMPARE(ServerMANDATText, QStringLiteral("Mandant 1"));
    QCOMPARE(ServerMANDATFilter, QStringLiteral("MANDAT = 1"));
    QCOMPARE(StoredTenant(), 1);
    peer.Module.DisconnectServer();
    StoreTenant(7);
    {
        TDB_LoginServer_Form form;
        form.LoadServer(ServerConnector);
        fill(form);
        QVERIFY(form.Login());
        QCOMPARE(form.Grid1->currentIndex().data().toString(), QStringLiteral("Mandant 1"));
        form.BitBtnCancel->click();
    }
}

// With "Passwort speichern" off the password is gone at the next opening;
// on or off, it never stands in the settings file.
void TestServerLogin::passwordNotKeptInTheSettings()
{
    BoundModule bound;
    {
        TDB_LoginServer_Form form;
        form.LoadServer(ServerConnector);
        Fill(form, QStringLiteral("eva"), QStringLiteral("geheim"), QStringLiteral("TCP/IP"), QStringLiteral("dbhost"),
             QStringLiteral("/data/x.fb"));
        form.CheckSavePass->setChecked(false);
        form.BitBtnCancel->click();
    }
    {
        TDB_LoginServer_Form form;
        form.LoadServer(ServerConnector);
        QCOMPARE(form.EditUser->text(), QStringLiteral("EVA"));
        QCOMPARE(form.EditServer->text(), QStringLiteral("dbhost"));
        QVERIFY(form.EditPass->text().isEmpty());
        form.BitBtnCancel->click();
    }
    const auto reg = OpenRegistry();
    for (const QString& key : reg->allKeys())
        QVERIFY2(!reg->value(key).toString().contains(QStringLiteral("geheim")), qPrintable(key));
}

void TestServerLogin::legacyLoginRefused()
{
    QVERIFY(ServerSync::AuthMethodRefusal(QStringLiteral("Srp")).isEmpty());
    QVERIFY(ServerSync::AuthMethodRefusal(QStringLiteral("Legacy_Auth")).contains(QStringLiteral("SRP")));
    if (!HaveServer())
        return;
    // The test server speaks SRP: its login goes through.
    KcTest::ServerPeer peer;
    QVERIFY(peer.Login());
    QCOMPARE(IBSQL::SelectValue(peer.Module.IBTransactionServer,
                                QStringLiteral("select MON$AUTH_METHOD from MON$ATTACHMENTS "
                                               "where MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
                 .toString()
                 .trimmed(),
             QStringLiteral("Srp"));
}

// A new user: opens "Synchronisieren", logs in to the server from the tab,
// chooses the server's tenant and exchanges his addresses; the labels show
// the server's state.
void TestServerLogin::windowFromLoginToRun()
{
    if (!HaveServer())
        QSKIP("needs the Firebird server of the test command (KC_FB_SERVER)");
    KcTest::TestDatabase local;
    KcTest::BindMainConnection(local.Database(), local.Transaction(), QStringLiteral("SYSDBA"));
    CurrentMANDATText = QStringLiteral("Mandant 1");
    MainConnector.DatabaseVersion = IBSQL::SelectValue(local.Transaction(), QStringLiteral("select VERSIO from T_SY10000")).toString();
    KcTest::ExecCommitted(local.Transaction(),
                          QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, PRIVAT, SYSUSR, SYSDAT, PARNUM) "
                                         "values (1, 1, 'Meier', 'F', 'SYSDBA', '2025-06-01 08:00:00', -1)"));
    KcTest::ServerPeer peer;
    UN_Exchange_Form = new TUN_Exchange_Form;
    EX_ServerAddress_Form = new TEX_ServerAddress_Form;
    EX_ServerDate_Form = new TEX_ServerDate_Form;
    EX_ServerToDo_Form = new TEX_ServerToDo_Form;
    StoreTenant(2);
    {
        RegisterSyncSubsystem();
        std::unique_ptr<TEX_Exchange_Form> window(
            qobject_cast<TEX_Exchange_Form*>(CreateWorkingWindow(QStringLiteral("EX_Exchange"))));
        QVERIFY(window);
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("LabelServerLater")) == nullptr);
        window->CheckServerDate->setChecked(false);
        window->CheckServerToDo->setChecked(false);
        window->EditServerDirection->setCurrentIndex(0);
        KcTest::BoxAnswerer boxes;
        QCOMPARE(window->ButtonServerExchangeClick(), QString());
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Nicht am Server angemeldet.")});
        KcTest::OnNextModal([&peer](QWidget* w) {
            auto* dialog = qobject_cast<TDB_LoginServer_Form*>(w);
            QVERIFY(dialog);
            dialog->grab().save(QDir::temp().filePath(QStringLiteral("kc_server_login.png")));
            Fill(*dialog, QStringLiteral("sysdba"), KcTest::ServerDatabase::Password(), QStringLiteral("TCP/IP"),
                 KcTest::ServerDatabase::Host(), peer.Db.FileName());
            dialog->ButtonLoginLogout->click();
            QCOMPARE(dialog->ButtonLoginLogout->text(), QStringLiteral("Abmelden"));
        });
        window->ButtonServerLogin->click();
        QCOMPARE(window->LabelServer2->text(), QStringLiteral("Server (angemeldet)"));
        QCOMPARE(window->LabelMandat2->text(), QStringLiteral("Mandant: Zentrale [2]"));
        const QString text = window->ButtonServerExchangeClick();
        QVERIFY2(text.contains(QStringLiteral("1 im Server übernommen")), qPrintable(text + boxes.Texts.join(u'|')));
        QCOMPARE(peer.Value(QStringLiteral("select NACNAM from T_AD00001 where MANDAT = 2")).toString(), QStringLiteral("Meier"));
        window->PageControl->setCurrentIndex(0);
        window->show();
        QTest::qWait(30);
        window->grab().save(QDir::temp().filePath(QStringLiteral("kc_exchange_server_tab.png")));
        window->close();
        // Closing the window logs off the server.
        QVERIFY(!peer.Module.IBDatabaseServer->Connected());
    }
    delete EX_ServerToDo_Form;
    delete EX_ServerDate_Form;
    delete EX_ServerAddress_Form;
    delete UN_Exchange_Form;
    KcTest::UnbindMainConnection();
}

KC_TEST_MAIN(TestServerLogin)
#include "tst_serverlogin.moc"
