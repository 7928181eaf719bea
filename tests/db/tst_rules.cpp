// Rules the delivered database keeps against any client: the lock date and
// the rights on time records (plain SQL of a read-write user on the server),
// what goes with a deleted contact or address, and the employees of a deleted
// company.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

namespace {

QString Scalar(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toString().trimmed(); }

} // namespace

class TestRules : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void timeRecordsKeepLockDateAndRights_data();
    void timeRecordsKeepLockDateAndRights();
    void deletedRecordTakesItsRows_data();
    void deletedRecordTakesItsRows();
    void employeesOfADeletedCompanyStay();

private:
    std::unique_ptr<KcTest::ServerDatabase> m_server;
};

void TestRules::initTestCase()
{
    if (!KcTest::ServerDatabase::Available())
        return;
    m_server = std::make_unique<KcTest::ServerDatabase>();
    auto admin = m_server->Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    tr.StartTransaction();
    for (const char* sql : {
             "create or alter user KCZEIT password 'Qz4geheimHx2'",
             "create or alter user KCANDERS password 'Qz4geheimHx2'",
         })
        IBSQL::Exec(&tr, sql);
    tr.Commit();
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
             "insert into T_PJ00030 (MANDAT, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 5, 'KCZEIT', date '2030-05-31', 2)",
             "insert into T_PJ00030 (MANDAT, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 5, 'KCZEIT', date '2030-06-02', 2)",
             "insert into T_TI00010 (MANDAT, SYSDAT) values (1, date '2030-06-01')",
         })
        IBSQL::Exec(&tr, sql);
    tr.Commit();
}

void TestRules::cleanupTestCase() { m_server.reset(); }

void TestRules::timeRecordsKeepLockDateAndRights_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("refusal"); // empty: allowed
    const QString lock = "Fixierung aktiv";
    const QString right = "Schreibrechte";
    const QString admin = "Administrator";
    QTest::newRow("attendance on a locked day")
        << QStringList{"insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT) values (1, 'KCZEIT', date '2030-05-30')"} << lock;
    QTest::newRow("changing a locked day")
        << QStringList{"update T_TI00001 set ABZSTD = 2 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-05-31'"} << lock;
    QTest::newRow("deleting a locked day")
        << QStringList{"delete from T_TI00001 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-05-31'"} << lock;
    QTest::newRow("moving an open day into the locked ones")
        << QStringList{"update T_TI00001 set SYSDAT = date '2030-05-20' where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'"}
        << lock;
    QTest::newRow("booking on a locked day")
        << QStringList{"insert into T_PJ00030 (MANDAT, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 5, 'KCZEIT', date '2030-05-30', 1)"}
        << lock;
    QTest::newRow("deleting a locked booking")
        << QStringList{"delete from T_PJ00030 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-05-31'"} << lock;
    QTest::newRow("moving a booking into the locked days")
        << QStringList{"update T_PJ00030 set SYSDAT = date '2030-05-01' where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'"}
        << lock;
    QTest::newRow("the procedure refuses as before")
        << QStringList{"execute procedure P_TI00001A(1, 'KCZEIT', date '2030-05-30', null, null, 1, null, null, null, null, null)"}
        << lock;
    QTest::newRow("another user's day with a read right")
        << QStringList{"insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT) values (1, 'KCANDERS', date '2030-06-03')"} << right;
    QTest::newRow("another user's day deleted")
        << QStringList{"delete from T_TI00001 where SYSUSR = 'KCANDERS'"} << right;
    QTest::newRow("own day handed to another user")
        << QStringList{"update T_TI00001 set SYSUSR = 'KCANDERS' where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'"}
        << right;
    QTest::newRow("moving the lock date")
        << QStringList{"update T_TI00010 set SYSDAT = date '2000-01-01' where MANDAT = 1"} << admin;
    QTest::newRow("removing the lock date") << QStringList{"delete from T_TI00010"} << admin;
    QTest::newRow("the import mark does not help a user")
        << QStringList{"select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database",
                       "delete from T_TI00001 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-05-31'"}
        << lock;
    QTest::newRow("own open day")
        << QStringList{"insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, ABZSTD) values (1, 'KCZEIT', date '2030-06-01', 1)",
                       "update T_TI00001 set ABZSTD = 3 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'",
                       "delete from T_PJ00030 where SYSUSR = 'KCZEIT' and SYSDAT = date '2030-06-02'"}
        << QString();
}

void TestRules::timeRecordsKeepLockDateAndRights()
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
    tr.Rollback();
    if (refusal.isEmpty())
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY2(error.contains(refusal), qPrintable(error));
}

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
    QTest::newRow("address") << QStringList{"insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 900, 'Weg')",
                                            "insert into T_AD00002 (MANDAT, ADRNUM, PICNUM) values (1, 900, 1)",
                                            "insert into T_AD00003 (MANDAT, ADRNUM, MEMNUM) values (1, 900, 1)",
                                            "insert into T_AT00001 (MANDAT, ADRNUM) values (1, 900)"}
                             << "delete from T_AD00001 where MANDAT = 1 and ADRNUM = 900"
                             << QStringList{"T_AD00002 where ADRNUM = 900", "T_AD00003 where ADRNUM = 900",
                                            "T_AT00001 where ADRNUM = 900"};
}

void TestRules::deletedRecordTakesItsRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, deletion);
    QFETCH(QStringList, gone);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    for (const QString& sql : rows)
        IBSQL::Exec(tr, sql);
    // A row of another record with the same number in another tenant stays.
    QString other = rows.at(1);
    IBSQL::Exec(tr, other.replace("(1, 900", "(2, 900"));
    IBSQL::Exec(tr, deletion);
    tr->Commit();
    tr->StartTransaction();
    for (const QString& where : gone) {
        QCOMPARE(Scalar(tr, "select count(*) from " + where + " and MANDAT = 1"), QString("0"));
    }
    QCOMPARE(Scalar(tr, "select count(*) from " + gone.first() + " and MANDAT = 2"), QString("1"));
}

void TestRules::employeesOfADeletedCompanyStay()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 800, 'Muster GmbH')");
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, NACNAM) values (1, 801, 800, 'Muster GmbH', 'Maier')");
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, NACNAM) values (1, 802, 800, 'Muster GmbH', 'Huber')");
    QCOMPARE(Scalar(tr, "select HASPAR from T_AD00001 where ADRNUM = 801"), QString("T"));
    IBSQL::Exec(tr, "delete from T_AD00001 where MANDAT = 1 and ADRNUM = 800");
    tr->Commit();
    tr->StartTransaction();
    const QList<QVariantList> rows = IBSQL::SelectRows(
        tr, "select ADRNUM, PARNUM, HASPAR, FIRNAM, NACNAM from T_AD00001 where ADRNUM in (801, 802) order by ADRNUM");
    QCOMPARE(rows.size(), 2);
    for (const QVariantList& r : rows) {
        QCOMPARE(r.at(1).toInt(), -1);
        QCOMPARE(r.at(2).toString(), QString("F"));
        QCOMPARE(r.at(3).toString(), QString("Muster GmbH"));
    }
    QCOMPARE(rows.at(0).at(4).toString(), QString("Maier"));
}

KC_TEST_MAIN(TestRules)
#include "tst_rules.moc"
