// Rules the delivered database keeps against any client: the lock date and
// the rights on time records, who may change or delete the to-dos and
// appointments another user created (plain SQL of a read-write user on the
// server), what goes with a deleted contact or address, and the employees of
// a deleted company.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBRule.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

namespace {

// Delivers one value as trimmed text, so counts and flags compare with strings such as "0" or "T".
// The trim drops the blanks with which Firebird pads CHAR values.
QString Scalar(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toString().trimmed(); }

} // namespace

// Runs its rules on two kinds of database. The time record and creator tests share m_server, log
// in as KCZEIT and roll back after each data row, so the records made once in initTestCase serve
// them all. The other tests build a TestDatabase of their own, commit in it and need no server. A
// refusal is recognised by the text or the name of the database error, so a changed message in the
// database also needs a change here.
class TestRules : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void timeRecordsKeepLockDateAndRights_data();
    void timeRecordsKeepLockDateAndRights();
    void creatorRulesHoldAgainstPlainSQL_data();
    void creatorRulesHoldAgainstPlainSQL();
    void deletedRecordTakesItsRows_data();
    void deletedRecordTakesItsRows();
    void employeesOfADeletedCompanyStay();
    void unconfirmedAddressStaysWithWhatWasConfirmed_data();
    void unconfirmedAddressStaysWithWhatWasConfirmed();

private:
    // Stays null when no server is available. The two tests that log in as KCZEIT check this first
    // and skip.
    std::unique_ptr<KcTest::ServerDatabase> m_server;
};

// Qt Test calls this once before the first test. The steps depend on each other: the users come
// first, then their rights, then the records from the creators' own connections, and last the time
// records with the lock date.
void TestRules::initTestCase()
{
    // Leaving early is no failure: the tests on a TestDatabase still run.
    if (!KcTest::ServerDatabase::Available())
        return;
    m_server = std::make_unique<KcTest::ServerDatabase>();
    // Declared before the transaction that uses it, so it is destroyed after it.
    auto admin = m_server->Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    tr.StartTransaction();
    // Users belong to the server and can outlive a test database. "create or alter" therefore also
    // works when an earlier run has left them behind.
    for (const char* sql : {
             "create or alter user KCZEIT password 'Qz4geheimHx2'",
             "create or alter user KCANDERS password 'Qz4geheimHx2'",
             "create or alter user KCDRITT password 'Qz4geheimHx2'",
         })
        IBSQL::Exec(&tr, sql);
    // Firebird carries out user statements at commit, so the logins further down depend on this
    // one.
    tr.Commit();
    tr.StartTransaction();
    // What "Lesen und schreiben" gives on the to-dos and appointments; the
    // three users work in tenant 1. KCZEIT reads KCANDERS's calendar and what
    // he created; he reads and writes KCDRITT's.
    for (const char* user : {"KCZEIT", "KCANDERS", "KCDRITT"}) {
        // Table rights are granted in full, 15 grants for three users and five tables. A refusal
        // in the tests then comes from the rules inside the database and not from a missing grant.
        for (const char* table : {"T_TD00001", "T_TD00002", "T_CL00001", "T_CL00002", "T_ST00400"})
            IBSQL::Exec(&tr, QString("grant all on %1 to %2").arg(table, user));
        // The row is for tenant 1, the tenant of the records below.
        IBSQL::Exec(&tr, QString("insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, '%1', 'ReadWrite')").arg(user));
    }
    // The rows of KCZEIT and KCANDERS for this table follow in the last transaction.
    IBSQL::Exec(&tr, "insert into T_UR00001 (SYSUSR) values ('KCDRITT')");
    // SYSUSR holds the right and DESUSR is the user whose records it covers. To-do 903 and
    // appointment 904 may be changed because of this row; towards KCANDERS the later row grants
    // 'Read' alone.
    IBSQL::Exec(&tr, "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) "
                     "values (1, 'KCZEIT', 'KCDRITT', 'ReadWrite', 'ReadWrite')");
    // The to-dos below carry this topic in AUFTHE, and one row of the creator test changes its
    // text.
    IBSQL::Exec(&tr, "insert into T_ST00400 (MANDAT, AUFTHE, AUTTXT) values (1, 1, 'Thema')");
    // The creators log in through other connections, which see the rights and the topic only once
    // they are committed.
    tr.Commit();
    // The records, each made by its creator's own connection.
    const auto as = [this](const char* user, const QStringList& statements) {
        // The login matters, not just the SYSUSR value. To-do 902 names KCZEIT in SYSUSR, yet the
        // tests expect it to count as created by KCANDERS, whose connection inserted it.
        auto db = m_server->Connect(user, "Qz4geheimHx2");
        IBTransaction t;
        t.SetDefaultDatabase(db.get());
        t.StartTransaction();
        for (const QString& sql : statements)
            IBSQL::Exec(&t, sql);
        // Without the commit the records would vanish with this connection, and KCZEIT's later
        // logins would find nothing to change.
        t.Commit();
    };
    // Chained arg calls fill the lowest free place first: arg(902) goes to %1, then arg("KCZEIT")
    // to %2, the user the to-do is given to.
    const QString toDo = "insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, AUFTHE) "
                         "values (1, %1, 'Aufgabe', '%2', current_timestamp, 1)";
    // %2 takes the participants in angle brackets and %3 the private flag. OPTINS starts at 4,
    // from which the tests go to 0 and to 5.
    const QString date = "insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, ACCUSR, SYSDAT, TERSTR, TEREND, CAPTIO, PRIVAT, "
                         "TERTYP, REFTYP, OPTINS) values (1, %1, '%2', '', current_timestamp, timestamp '2030-06-03 10:00', "
                         "timestamp '2030-06-03 11:00', 'Termin', '%3', 0, 'ALL', 4)";
    // To-do 901 is KCANDERS's own and 902 is given to KCZEIT. KCZEIT also takes part in
    // appointment 901, so its refusals show that taking part does not give the right to change it.
    as("KCANDERS", {toDo.arg(901).arg("KCANDERS"), toDo.arg(902).arg("KCZEIT"),
                    date.arg(901).arg("<KCANDERS>;<KCZEIT>", "F")});
    // Appointments 903 and 904 differ in the private flag alone, which isolates the rule on
    // private appointments from the right on KCDRITT.
    as("KCDRITT", {toDo.arg(903).arg("KCDRITT"), date.arg(903).arg("<KCDRITT>", "T"), date.arg(904).arg("<KCDRITT>", "F")});
    // To-do 904 is KCZEIT's own. Appointment 904 is in another table and belongs to KCDRITT, so
    // the equal number means nothing.
    as("KCZEIT", {toDo.arg(904).arg("KCZEIT")});
    // The order of this list counts. The time records and bookings of 2030-05-31 are written
    // before the lock date 2030-06-01 exists, and project 1 and its items before the bookings on
    // item 5.
    tr.StartTransaction();
    // What "Lesen und schreiben" gives on these tables.
    for (const char* sql : {
             "grant all on T_TI00001 to KCZEIT", "grant all on T_PJ00030 to KCZEIT", "grant all on T_TI00010 to KCZEIT",
             "grant select on T_ST00001 to KCZEIT", "grant execute on procedure P_TI00001A to KCZEIT",
             "insert into T_UR00001 (SYSUSR) values ('KCZEIT')", "insert into T_UR00001 (SYSUSR) values ('KCANDERS')",
             "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (1, 'KCZEIT', 'KCANDERS', 'Read', 'Read')",
             "insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, ABZSTD) values (1, 'KCZEIT', date '2030-05-31', 1)",
             "insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, ABZSTD) values (1, 'KCZEIT', date '2030-06-02', 1)",
             "insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, ABZSTD) values (1, 'KCANDERS', date '2030-06-02', 1)",
             // Activity 5 of project 1 takes the bookings.
             "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'Umbau')",
             "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) values (1, 4, 1, 1, -1, 1)",
             "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) values (1, 5, 1, 2, 4, 2)",
             "insert into T_PJ00030 (MANDAT, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 5, 'KCZEIT', date '2030-05-31', 2)",
             "insert into T_PJ00030 (MANDAT, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 5, 'KCZEIT', date '2030-06-02', 2)",
             "insert into T_TI00010 (MANDAT, SYSDAT) values (1, date '2030-06-01')",
         })
        IBSQL::Exec(&tr, sql);
    // KCZEIT's connections in the tests see the lock date and the records from here on.
    tr.Commit();
}

// Gives up the server database while the test program is still running. On a null pointer this
// does nothing.
void TestRules::cleanupTestCase() { m_server.reset(); }

// The statements run as KCZEIT. With the lock date 2030-06-01, days before it are closed and the
// date itself is open: 2030-05-31 is refused, 2030-06-01 accepted.
void TestRules::timeRecordsKeepLockDateAndRights_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("refusal"); // empty: allowed
    // A fragment of the message is enough, since the test looks for it with contains. The three
    // fragments tell apart which rule refused.
    const QString lock = "Fixierung aktiv";
    const QString right = "Schreibrechte";
    const QString admin = "Administrator";
    QTest::newRow("attendance on a locked day")
        << QStringList{"insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT) values (1, 'KCZEIT', date '2030-05-30')"} << lock;
    // The record exists with ABZSTD 1, so the update really reaches a row; an update that met no
    // row would raise no error.
    QTest::newRow("changing a locked day")
        << QStringList{"update T_TI00001 set ABZSTD = 2 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-05-31'"} << lock;
    QTest::newRow("deleting a locked day")
        << QStringList{"delete from T_TI00001 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-05-31'"} << lock;
    // The old day, 2030-06-02, is open and the new one, 2030-05-20, is locked. The rule has to
    // look at the new date as well as the old one.
    QTest::newRow("moving an open day into the locked ones")
        << QStringList{"update T_TI00001 set SYSDAT = date '2030-05-20' where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'"}
        << lock;
    // Bookings in T_PJ00030 follow the same lock date as the attendance in T_TI00001.
    QTest::newRow("booking on a locked day")
        << QStringList{"insert into T_PJ00030 (MANDAT, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 5, 'KCZEIT', date '2030-05-30', 1)"}
        << lock;
    QTest::newRow("deleting a locked booking")
        << QStringList{"delete from T_PJ00030 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-05-31'"} << lock;
    // As with the attendance above, the booking starts on an open day and its new date is what
    // meets the lock.
    QTest::newRow("moving a booking into the locked days")
        << QStringList{"update T_PJ00030 set SYSDAT = date '2030-05-01' where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'"}
        << lock;
    // This is the locked day of the first row, reached through the procedure that KCZEIT was
    // granted. The message must be the same as for plain SQL.
    QTest::newRow("the procedure refuses as before")
        << QStringList{"execute procedure P_TI00001A(1, 'KCZEIT', date '2030-05-30', null, null, 1, null, null, null, null, null)"}
        << lock;
    // 2030-06-03 is an open day, so the lock cannot be the cause. KCZEIT has 'Read' on KCANDERS,
    // which does not cover writing.
    QTest::newRow("another user's day with a read right")
        << QStringList{"insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT) values (1, 'KCANDERS', date '2030-06-03')"} << right;
    // KCANDERS's one record is of 2030-06-02, an open day, so the refusal must come from the
    // right.
    QTest::newRow("another user's day deleted")
        << QStringList{"delete from T_TI00001 where SYSUSR = 'KCANDERS'"} << right;
    // The record is KCZEIT's own before the update. The refusal shows that the right is also
    // checked for the user named afterwards.
    QTest::newRow("own day handed to another user")
        << QStringList{"update T_TI00001 set SYSUSR = 'KCANDERS' where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'"}
        << right;
    // KCZEIT holds every table right on T_TI00010, so a grant does not stop him. The database
    // itself keeps the lock date for an administrator.
    QTest::newRow("moving the lock date")
        << QStringList{"update T_TI00010 set SYSDAT = date '2000-01-01' where MANDAT = 1"} << admin;
    QTest::newRow("removing the lock date") << QStringList{"delete from T_TI00010"} << admin;
    // Any client can set a variable of its own transaction, and both statements run in the same
    // one. The mark must not open a locked day for an ordinary user.
    QTest::newRow("the import mark does not help a user")
        << QStringList{"select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database",
                       "delete from T_TI00001 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-05-31'"}
        << lock;
    // The counterpart to the refusals: the lock date itself, a later day and a later booking are
    // free to insert, update and delete.
    QTest::newRow("own open day")
        << QStringList{"insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, ABZSTD) values (1, 'KCZEIT', date '2030-06-01', 1)",
                       "update T_TI00001 set ABZSTD = 3 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'",
                       "delete from T_PJ00030 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'"}
        << QString();
}

// Runs the statements of a row in one transaction, keeps the first database error as text and
// compares it with the expected fragment.
void TestRules::timeRecordsKeepLockDateAndRights()
{
    if (!m_server)
        QSKIP("no Firebird server (run through the test command)");
    QFETCH(QStringList, statements);
    QFETCH(QString, refusal);
    // A login as KCZEIT, since the connection used for the setup would not show what an ordinary
    // user is refused.
    auto user = m_server->Connect("KCZEIT", "Qz4geheimHx2");
    IBTransaction tr;
    tr.SetDefaultDatabase(user.get());
    tr.StartTransaction();
    QString error;
    try {
        // The first refusal leaves the loop, so the remaining statements do not run.
        for (const QString& sql : statements) {
            IBSQL q(&tr);
            q.SetSQL(sql);
            q.ExecQuery();
            q.Close();
        }
    } catch (const EIBError& e) {
        error = e.Message();
    }
    // Comes before the checks because a failed QVERIFY2 returns from the function at once. It also
    // undoes what the row changed, so the rows do not depend on their order.
    tr.Rollback();
    // An allowed row needs its own check: contains with an empty fragment is true for any message
    // and would let an unexpected refusal pass.
    if (refusal.isEmpty())
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY2(error.contains(refusal), qPrintable(error));
}

// Records 901 and to-do 902 were made by KCANDERS, on whom KCZEIT has 'Read'; to-do 903 and
// appointments 903 and 904 by KCDRITT, on whom he has 'ReadWrite'. To-do 904 is his own.
void TestRules::creatorRulesHoldAgainstPlainSQL_data()
{
    // KCZEIT's statements; the refusal they meet (empty: allowed).
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("refusal");
    // The four messages differ, so a row fails if the statement is refused by another rule than
    // the one it is about.
    const QString toDo = "Diese Aufgabe wurde von einem Benutzer angelegt, für den Sie keine Schreibrechte haben.";
    const QString assignee = "Sie haben keine Schreibrechte für diesen Benutzer.";
    const QString date = "Dieser Termin wurde von einem Benutzer angelegt, für den Sie keine Schreibrechte haben.";
    const QString privat = "Dieser Termin ist privat";
    QTest::newRow("another user's to-do deleted") << QStringList{"delete from T_TD00001 where AUFNUM = 901"} << toDo;
    // Without a condition the statement also meets KCZEIT's own to-do 904. One record he may not
    // delete is enough to refuse the whole statement.
    QTest::newRow("all to-dos deleted") << QStringList{"delete from T_TD00001"} << toDo;
    QTest::newRow("the import mark does not help a user")
        << QStringList{"select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database",
                       "delete from T_TD00001 where AUFNUM = 902"}
        << toDo;
    // Being given a to-do does not allow a change of its text, although SYSUSR of 902 is KCZEIT.
    QTest::newRow("a to-do given to him changed") << QStringList{"update T_TD00001 set AUFTXT = 'Anders' where AUFNUM = 902"}
                                                  << toDo;
    QTest::newRow("a to-do given to him handed on")
        << QStringList{"update T_TD00001 set SYSUSR = 'KCDRITT' where AUFNUM = 902"} << toDo;
    // These columns are open to the user a to-do is given to, unlike the text and SYSUSR in the
    // two rows above.
    QTest::newRow("a to-do given to him done, accepted, reminded")
        << QStringList{"update T_TD00001 set ISERLE = 'T', ACCEPT = 'T' where AUFNUM = 902",
                       "update T_TD00001 set REMACT = 'T', REMMIN = -30 where AUFNUM = 902"}
        << QString();
    // The columns for done and reminder ask for the right on the user the to-do is given to. To-do
    // 901 is given to KCANDERS, hence the other message.
    QTest::newRow("another user's to-do done without the right on him")
        << QStringList{"update T_TD00001 set ISERLE = 'T' where AUFNUM = 901"} << assignee;
    // The update and the delete follow each other in one transaction, so both must pass on the
    // same record.
    QTest::newRow("a to-do of a user whose records he may change")
        << QStringList{"update T_TD00001 set AUFTXT = 'Anders' where AUFNUM = 903", "delete from T_TD00001 where AUFNUM = 903"}
        << QString();
    QTest::newRow("own to-do") << QStringList{"update T_TD00001 set AUFTXT = 'Anders' where AUFNUM = 904",
                                              "delete from T_TD00001 where AUFNUM = 904"}
                               << QString();
    // To-dos 901 and 902 carry topic 1 too, and KCZEIT may not change their text. The change of
    // the topic must still go through.
    QTest::newRow("a topic's new text reaches every to-do of it")
        << QStringList{"update T_ST00400 set AUTTXT = 'Neues Thema' where MANDAT = 1 and AUFTHE = 1"} << QString();
    QTest::newRow("another user's appointment deleted") << QStringList{"delete from T_CL00001 where TERNUM = 901"} << date;
    // Adding 1 to a Firebird timestamp moves it by one day, so the length of the appointment stays
    // the same.
    QTest::newRow("another user's appointment moved")
        << QStringList{"update T_CL00001 set TERSTR = TERSTR + 1, TEREND = TEREND + 1 where TERNUM = 901"} << date;
    // A participant may record his acceptance and dismiss the reminder without any right on the
    // creator's records.
    QTest::newRow("another user's appointment accepted, its reminder dismissed")
        << QStringList{"update T_CL00001 set ACCUSR = '<KCZEIT>' where TERNUM = 901",
                       "update T_CL00001 set OPTINS = 0, REMDAT = null where TERNUM = 901"}
        << QString();
    // OPTINS is not free as a whole: going from 4 to 0 passes in the row above, going from 4 to 5
    // is a change to the appointment itself.
    QTest::newRow("another user's appointment made all-day")
        << QStringList{"update T_CL00001 set OPTINS = 5 where TERNUM = 901"} << date;
    // KCZEIT has 'ReadWrite' on KCDRITT, so the private flag and the missing participation are
    // what refuse him. The next row does the same on an appointment that is not private.
    QTest::newRow("a private appointment he does not take part in")
        << QStringList{"update T_CL00001 set CAPTIO = 'Anders' where TERNUM = 903"} << privat;
    QTest::newRow("an appointment of a user whose records he may change")
        << QStringList{"update T_CL00001 set CAPTIO = 'Anders' where TERNUM = 904", "delete from T_CL00001 where TERNUM = 904"}
        << QString();
}

// Works like timeRecordsKeepLockDateAndRights, on the to-dos and appointments prepared by their
// creators.
void TestRules::creatorRulesHoldAgainstPlainSQL()
{
    if (!m_server)
        QSKIP("no Firebird server (run through the test command)");
    QFETCH(QStringList, statements);
    QFETCH(QString, refusal);
    auto user = m_server->Connect("KCZEIT", "Qz4geheimHx2");
    IBTransaction tr;
    tr.SetDefaultDatabase(user.get());
    tr.StartTransaction();
    QString error;
    try {
        for (const QString& sql : statements) {
            IBSQL q(&tr);
            q.SetSQL(sql);
            q.ExecQuery();
            q.Close();
        }
    } catch (const EIBError& e) {
        error = e.Message();
    }
    // To-do 904 and others are deleted by some rows; the rollback brings them back for the next,
    // also when the check below fails.
    tr.Rollback();
    if (refusal.isEmpty())
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY2(error.contains(refusal), qPrintable(error));
}

// The second entry of rows and the first of gone must concern the same table, and the second entry
// must write its values as "(1, 900". The test derives the row of tenant 2 from them.
void TestRules::deletedRecordTakesItsRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("deletion");
    QTest::addColumn<QStringList>("gone");
    QTest::newRow("contact") << QStringList{"insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                                            "values (1, 900, 'ALL', 0, 0, current_date)",
                                            "insert into T_KT00002 (MANDAT, KONNUM, PICNUM) values (1, 900, 1)",
                                            "insert into T_KT00003 (MANDAT, KONNUM, MEMNUM) values (1, 900, 1)",
                                            "insert into T_AT00020 (MANDAT, KONNUM) values (1, 900)"}
                             << "delete from T_KT00001 where MANDAT = 1 and KONNUM = 900"
                             << QStringList{"T_KT00002 where KONNUM = 900", "T_KT00003 where KONNUM = 900",
                                            "T_AT00020 where KONNUM = 900"};
    // An address also has its places among the participants of appointments and to-dos, in
    // T_CL00002 and T_TD00002. Those rows go; they need no appointment 31 or to-do 32 to exist
    // here.
    QTest::newRow("address") << QStringList{"insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 900, 'Weg')",
                                            "insert into T_AD00002 (MANDAT, ADRNUM, PICNUM) values (1, 900, 1)",
                                            "insert into T_AD00003 (MANDAT, ADRNUM, MEMNUM) values (1, 900, 1)",
                                            "insert into T_AT00001 (MANDAT, ADRNUM) values (1, 900)",
                                            "insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 31, 900)",
                                            "insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) "
                                            "values (1, 32, 900, 'SYSDBA')"}
                             << "delete from T_AD00001 where MANDAT = 1 and ADRNUM = 900"
                             << QStringList{"T_AD00002 where ADRNUM = 900", "T_AD00003 where ADRNUM = 900",
                                            "T_AT00001 where ADRNUM = 900", "T_CL00002 where ADRNUM = 900",
                                            "T_TD00002 where ADRNUM = 900"};
}

void TestRules::deletedRecordTakesItsRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, deletion);
    QFETCH(QStringList, gone);
    // A fresh database for each data row, so number 900 is free and the commit below disturbs no
    // other row.
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    for (const QString& sql : rows)
        IBSQL::Exec(tr, sql);
    // A row of another record with the same number in another tenant stays.
    QString other = rows.at(1);
    // Turns "values (1, 900, 1)" into "values (2, 900, 1)". The row is inserted before the
    // deletion, so a cascade that compared the number without the tenant would take it along.
    IBSQL::Exec(tr, other.replace("(1, 900", "(2, 900"));
    IBSQL::Exec(tr, deletion);
    // The counts are taken in a new transaction and so show what the commit left behind.
    tr->Commit();
    tr->StartTransaction();
    for (const QString& where : gone) {
        // The fragment already contains its "where", so the tenant is appended: "T_KT00002 where
        // KONNUM = 900 and MANDAT = 1".
        QCOMPARE(Scalar(tr, "select count(*) from " + where + " and MANDAT = 1"), QString("0"));
    }
    QCOMPARE(Scalar(tr, "select count(*) from " + gone.first() + " and MANDAT = 2"), QString("1"));
}

// Both persons point to company 800 through PARNUM. Deleting the company must cut this link but
// leave the persons and the company name they carry.
void TestRules::employeesOfADeletedCompanyStay()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 800, 'Muster GmbH')");
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, NACNAM) values (1, 801, 800, 'Muster GmbH', 'Maier')");
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, NACNAM) values (1, 802, 800, 'Muster GmbH', 'Huber')");
    // The insert did not give HASPAR, so the database derives it from PARNUM. The check also
    // proves that the "F" expected later is a change.
    QCOMPARE(Scalar(tr, "select HASPAR from T_AD00001 where ADRNUM = 801"), QString("T"));
    IBSQL::Exec(tr, "delete from T_AD00001 where MANDAT = 1 and ADRNUM = 800");
    tr->Commit();
    tr->StartTransaction();
    // The order by makes row 0 the person 801, on which the last check relies.
    const QList<QVariantList> rows = IBSQL::SelectRows(
        tr, "select ADRNUM, PARNUM, HASPAR, FIRNAM, NACNAM from T_AD00001 where ADRNUM in (801, 802) order by ADRNUM");
    // A failed QCOMPARE returns, so the access to row 0 below is never reached with an empty list.
    QCOMPARE(rows.size(), 2);
    for (const QVariantList& r : rows) {
        // A null would read as 0 here, so the check demands a stored -1.
        QCOMPARE(r.at(1).toInt(), -1);
        QCOMPARE(r.at(2).toString(), QString("F"));
        QCOMPARE(r.at(3).toString(), QString("Muster GmbH"));
    }
    QCOMPARE(rows.at(0).at(4).toString(), QString("Maier"));
}

// Pairs of rows use the same record with and without a mark of its own, and the expected outcome
// flips with it: confirmed keeps the address, unconfirmed does not.
void TestRules::unconfirmedAddressStaysWithWhatWasConfirmed_data()
{
    // A record made from the new address 900 (a new record of its own, or
    // its place among the participants), and the table and number of the
    // new record that its editor still holds unconfirmed, if it does.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("openTable");
    QTest::addColumn<int>("openNumber");
    QTest::addColumn<bool>("kept");
    QTest::newRow("nothing") << QStringList{} << QString() << 0 << false;
    const QString contact = "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                            "values (1, 910, 'ALL', 0, 900, current_date)";
    QTest::newRow("contact") << QStringList{contact} << QString() << 0 << true;
    QTest::newRow("contact still in its editor") << QStringList{contact} << "T_KT00001" << 910 << false;
    // The appointment refers to the address through T_CL00002, while its mark names T_CL00001. The
    // rule has to go from the participant's row to the appointment it belongs to.
    const QStringList date{"insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, PRIVAT, "
                           "TERTYP, REFTYP, CAPTIO) values (1, 911, '<SYSDBA>', current_timestamp, "
                           "current_timestamp, current_timestamp, 'F', 0, 'ALL', 'Bad')",
                           "insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 911, 900)"};
    QTest::newRow("appointment") << date << QString() << 0 << true;
    QTest::newRow("appointment still in its editor") << date << "T_CL00001" << 911 << false;
    // Built like the appointment: T_TD00002 holds the address and the mark is on T_TD00001.
    const QStringList todo{"insert into T_TD00001 (MANDAT, AUFNUM, SYSUSR, SYSDAT, AUFTXT) "
                           "values (1, 912, 'SYSDBA', current_timestamp, 'Anruf')",
                           "insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) values (1, 912, 900, 'SYSDBA')"};
    QTest::newRow("to-do") << todo << QString() << 0 << true;
    QTest::newRow("to-do still in its editor") << todo << "T_TD00001" << 912 << false;
    // The person points to the address through PARNUM, and its mark is in the same table T_AD00001
    // as that of address 900. The number tells the two marks apart.
    const QString person = "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 913, 900, 'Kind')";
    QTest::newRow("person") << QStringList{person} << QString() << 0 << true;
    QTest::newRow("person still in its editor") << QStringList{person} << "T_AD00001" << 913 << false;
    // A document names the address by REFTYP 'ADR' and REFNUM 900 instead of an ADRNUM column, as
    // does the place in a collection below.
    QTest::newRow("document") << QStringList{"insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, REFTYP, REFNUM) "
                                             "values (1, 914, 'INF', 'Notiz', 'ADR', 900)"}
                              << QString() << 0 << true;
    QTest::newRow("offer") << QStringList{"insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, "
                                          "ADRNUM, PRJNUM) values (1, 915, 'ANG', 'VER', 'ANG_OFF', current_date, "
                                          "900, -1)"}
                           << QString() << 0 << true;
    QTest::newRow("project") << QStringList{"insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ADRNUM) "
                                            "values (1, 916, 'Umbau', 900)"}
                             << QString() << 0 << true;
    QTest::newRow("place in a collection")
        << QStringList{"insert into T_FL00003 (MANDAT, FITNUM, FOLNUM, REFTYP, REFNUM) values (1, 917, 1, 'ADR', 900)"}
        << QString() << 0 << true;
}

// A new address its editor has not confirmed yet (its mark) is not removed
// while a record the user confirmed from it refers to it: the database
// refuses, whoever asks, and the address stays with what refers to it. A
// record still unconfirmed itself does not keep it, and an address without
// the mark is deleted as always.
void TestRules::unconfirmedAddressStaysWithWhatWasConfirmed()
{
    QFETCH(QStringList, made);
    QFETCH(QString, openTable);
    QFETCH(int, openNumber);
    QFETCH(bool, kept);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 900, 'Neu')");
    IBSQL::Exec(tr, "insert into T_SY00020 (TABNAM, KEYCOL, MANDAT, RECNUM) values ('T_AD00001', 'ADRNUM', 1, 900)");
    for (const QString& sql : made)
        IBSQL::Exec(tr, sql);
    // KEYCOL gets 'X' and the outcome must be the same, so the rule may not depend on the key
    // column named in the mark.
    if (!openTable.isEmpty())
        IBSQL::Exec(tr, QString("insert into T_SY00020 (TABNAM, KEYCOL, MANDAT, RECNUM) values ('%1', 'X', 1, %2)")
                            .arg(openTable)
                            .arg(openNumber));
    // The same numbers in another tenant keep nothing here.
    IBSQL::Exec(tr, "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                    "values (2, 910, 'ALL', 0, 900, current_date)");
    // Commits the setup but keeps the transaction in use, so the refused deletion below cannot
    // undo the records.
    tr->CommitRetaining();
    const QString deletion = "delete from T_AD00001 where MANDAT = 1 and ADRNUM = 900";
    // Noted in the catch and compared afterwards. A deletion that passes although a refusal was
    // expected therefore fails the test as well.
    bool refused = false;
    try {
        IBSQL::Exec(tr, deletion);
    } catch (const EIBError& e) {
        refused = true;
        // The rule is identified by its name, the user's wording is checked apart from it.
        QCOMPARE(IBRule::Name(e), QString("E_AD00001"));
        QCOMPARE(e.UserMessage(), QString::fromUtf8("Die Adresse bleibt erhalten: Zu ihr wurden Kontakte, Termine, "
                                                    "Aufgaben oder andere Einträge gespeichert."));
    }
    QCOMPARE(refused, kept);
    tr->CommitRetaining();
    // Asks the table itself, since the absence of an error alone does not prove that the address
    // is gone.
    QCOMPARE(Scalar(tr, "select count(*) from T_AD00001 where MANDAT = 1 and ADRNUM = 900"), QString(kept ? "1" : "0"));
    if (!kept)
        return;
    // Confirmed at last (its mark gone), it is deleted as any address.
    IBSQL::Exec(tr, "delete from T_SY00020 where TABNAM = 'T_AD00001' and RECNUM = 900");
    // The referring record is still there and the statement is the one refused above. What has
    // changed is the missing mark.
    IBSQL::Exec(tr, deletion);
    tr->CommitRetaining();
    QCOMPARE(Scalar(tr, "select count(*) from T_AD00001 where MANDAT = 1 and ADRNUM = 900"), QString("0"));
}

// Supplies the main function. The moc file is included after it because the class with Q_OBJECT is
// defined in this source file and its meta code needs the full definition.
KC_TEST_MAIN(TestRules)
#include "tst_rules.moc"
