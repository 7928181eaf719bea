// The server's user administration through an open connection: accounts with
// their names are added, changed (with and without a new password) and
// deleted, each user sees what the server shows him, and an embedded
// connection cannot be used.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBSecurityService.h"

class TestSecurityService : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void embeddedConnectionCannotBeUsed();
    void accountsAreAddedChangedAndDeleted();
    void otherUsersSeeOnlyThemselves();

private:
    static bool CanLogIn(const KcTest::ServerDatabase& server, const QString& user, const QString& password);
};

bool TestSecurityService::CanLogIn(const KcTest::ServerDatabase& server, const QString& user, const QString& password)
{
    try {
        server.Connect(user, password);
        return true;
    } catch (const EIBError&) {
        return false;
    }
}

void TestSecurityService::embeddedConnectionCannotBeUsed()
{
    KcTest::TestDatabase db;
    IBSecurityService service;
    service.Database = db.Database();
    // No server named: the embedded engine, whatever the file could tell.
    QVERIFY_THROWS_EXCEPTION(EIBError, service.Activate());
    QVERIFY(!service.Active());
    QVERIFY_THROWS_EXCEPTION(EIBError, service.DisplayUsers());
    // A server name without an open connection is no better.
    IBDatabase closed;
    service.Database = &closed;
    service.ServerName = "localhost";
    QVERIFY_THROWS_EXCEPTION(EIBError, service.Activate());
}

void TestSecurityService::accountsAreAddedChangedAndDeleted()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    auto admin = server.Connect();
    IBSecurityService service;
    service.Database = admin.get();
    service.ServerName = KcTest::ServerDatabase::Host();
    service.Activate();
    QVERIFY(service.Active());
    service.UserName = "kcsecadd";
    try {
        service.DeleteUser(); // left over from an aborted run
    } catch (const EIBError&) {
    }

    // Added with names and a password that holds an apostrophe.
    service.ClearParams();
    service.UserName = "kcsecadd";
    service.FirstName = "Anna";
    service.MiddleName = " ";
    service.LastName = "O'Neill";
    service.SetPassword("Qz4ge'heimHx2");
    service.AddUser();
    auto user = service.DisplayUser("KCSECADD");
    QVERIFY(user);
    QCOMPARE(user->UserName, QString("KCSECADD"));
    QCOMPARE(user->FirstName, QString("Anna"));
    QCOMPARE(user->LastName, QString("O'Neill"));
    bool listed = false;
    for (const TIBUserInfo& u : service.DisplayUsers())
        listed = listed || u.UserName == "KCSECADD";
    QVERIFY(listed);
    QVERIFY(CanLogIn(server, "KCSECADD", "Qz4ge'heimHx2"));
    // A second account of the same name is refused by the server.
    QVERIFY_THROWS_EXCEPTION(EIBError, service.AddUser());

    // Names changed, the password left as it was.
    service.ClearParams();
    service.UserName = "KCSECADD";
    service.FirstName = "Berta";
    service.LastName = "Maier";
    service.ModifyUser();
    QCOMPARE(service.DisplayUser("kcsecadd")->FirstName, QString("Berta"));
    QVERIFY(CanLogIn(server, "KCSECADD", "Qz4ge'heimHx2"));

    // The password changed: exactly the new one logs in.
    service.SetPassword("Qz4neuHx2");
    service.ModifyUser();
    QVERIFY(CanLogIn(server, "KCSECADD", "Qz4neuHx2"));
    QVERIFY(!CanLogIn(server, "KCSECADD", "Qz4ge'heimHx2"));

    // An empty password is never set.
    service.SetPassword("");
    QVERIFY_THROWS_EXCEPTION(EIBError, service.ModifyUser());
    QVERIFY_THROWS_EXCEPTION(EIBError, service.AddUser());

    // A name with quotes is a name and nothing else.
    service.ClearParams();
    service.UserName = "X\" password 'a";
    QVERIFY_THROWS_EXCEPTION(EIBError, service.DeleteUser());
    QVERIFY(service.DisplayUser("KCSECADD"));

    service.UserName = "KCSECADD";
    service.DeleteUser();
    QVERIFY(!service.DisplayUser("KCSECADD"));
    QVERIFY(!CanLogIn(server, "KCSECADD", "Qz4neuHx2"));
    service.Deactivate();
    QVERIFY_THROWS_EXCEPTION(EIBError, service.DisplayUsers());
}

void TestSecurityService::otherUsersSeeOnlyThemselves()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    {
        auto admin = server.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(admin.get());
        IBSQL::Exec(&tr, "create or alter user KCSECOWN password 'Qz4einsHx2' firstname 'Eva'");
        tr.Commit();
    }
    {
        auto own = server.Connect("KCSECOWN", "Qz4einsHx2");
        IBSecurityService service;
        service.Database = own.get();
        service.ServerName = KcTest::ServerDatabase::Host();
        service.Activate();
        const QList<TIBUserInfo> users = service.DisplayUsers();
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().UserName, QString("KCSECOWN"));
        QCOMPARE(users.first().FirstName, QString("Eva"));
        QVERIFY(!service.DisplayUser("SYSDBA"));
        // Deleting another account needs the administrator.
        service.UserName = "SYSDBA";
        QVERIFY_THROWS_EXCEPTION(EIBError, service.DeleteUser());
    }
    auto admin = server.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    IBSQL::Exec(&tr, "drop user KCSECOWN");
    tr.Commit();
}

KC_TEST_MAIN(TestSecurityService)
#include "tst_securityservice.moc"
