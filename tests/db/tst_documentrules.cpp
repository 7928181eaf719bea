// Documents are deleted only by SYSDBA, whatever client deletes them: plain
// SQL of a user with every privilege on the table is refused, except for the
// document that user's session has just made (the editor's new record given
// up at once).
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

// Each row of the data table runs against a database of its own: init() builds it with one
// document of SYSDBA and one of KCDOKU, and cleanup() drops it. The test connects as the row's
// user, runs the row's statements in one transaction, and then reads the remaining numbers over
// the fixture's connection. A row so checks both the error message and what is really left in the
// table.
class TestDocumentRules : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deletingDocuments_data();
    void deletingDocuments();

private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
};

void TestDocumentRules::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    IBTransaction* tr = m_db->Transaction();
    // What "Lesen und schreiben" gives on the table; document 1 is SYSDBA's.
    for (const char* sql : {"grant all on T_DK00001 to KCDOKU", "grant all on T_DK00002 to KCDOKU",
                            "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT) values (1, 1, 'INF', 'Alt')"})
        IBSQL::Exec(tr, sql);
    // The grants and document 1 must be committed before KCDOKU connects, since another
    // connection's transaction does not see uncommitted work.
    tr->Commit();
    tr->StartTransaction();
    // Document 2 is the user's, made in an earlier session.
    auto user = m_db->Connect(QStringLiteral("KCDOKU"));
    // Declared after the connection, so it is destroyed before the connection it uses.
    IBTransaction earlier;
    earlier.SetDefaultDatabase(user.get());
    earlier.StartTransaction();
    IBSQL::Exec(&earlier, "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT) values (1, 2, 'INF', 'Eigen')");
    earlier.Commit();
}

void TestDocumentRules::cleanup() { m_db.reset(); }

void TestDocumentRules::deletingDocuments_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("left"); // the numbers left in tenant 1
    const QString refused = "Löschen nur als";
    QTest::newRow("another user's document") << "KCDOKU" << QStringList{"delete from T_DK00001 where DOKNUM = 1"}
                                             << true << "1,2";
    QTest::newRow("the user's own older document")
        << "KCDOKU" << QStringList{"delete from T_DK00001 where DOKNUM = 2"} << true << "1,2";
    QTest::newRow("every document at once") << "KCDOKU" << QStringList{"delete from T_DK00001"} << true << "1,2";
    // The select is run for its side effect: it sets the session variable by hand before the
    // delete, and the row expects that to gain the user nothing.
    QTest::newRow("the session's mark forged")
        << "KCDOKU"
        << QStringList{"select rdb$set_context('USER_SESSION', 'KC_DK00001_NEW', '1:1') from rdb$database",
                       "delete from T_DK00001 where DOKNUM = 1"}
        << true << "1,2";
    // Insert and delete share one connection and one transaction, so the document is still the
    // session's own new one when it goes.
    QTest::newRow("the document just made, given up")
        << "KCDOKU"
        << QStringList{"insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP) values (1, 3, 'INF')",
                       "delete from T_DK00001 where DOKNUM = 3"}
        << false << "1,2";
    QTest::newRow("SYSDBA deletes") << "SYSDBA" << QStringList{"delete from T_DK00001 where DOKNUM in (1, 2)"}
                                    << false << "";
}

void TestDocumentRules::deletingDocuments()
{
    QFETCH(QString, user);
    QFETCH(QStringList, statements);
    QFETCH(bool, refused);
    QFETCH(QString, left);
    auto db = m_db->Connect(user);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    QString message;
    // The first failing statement ends the loop and the rollback undoes those before it. Without
    // an error the message stays empty.
    try {
        for (const QString& sql : statements)
            IBSQL::Exec(&tr, sql);
        tr.Commit();
    } catch (const EIBError& e) {
        message = e.Message();
        tr.Rollback();
    }
    // Compared in both directions: a refused row must fail with exactly this text, so a missing
    // privilege or a wrong column does not pass as a refusal.
    QCOMPARE(message.contains(QStringLiteral("Löschen nur als \"SYSDBA\" möglich.")), refused);
    if (!refused)
        QVERIFY2(message.isEmpty(), qPrintable(message));
    // Started after the commit or rollback above, so the result does not depend on what the
    // fixture's transaction, open since init(), can see.
    IBTransaction check;
    check.SetDefaultDatabase(m_db->Database());
    check.StartTransaction();
    IBSQL q(&check);
    q.SetSQL(QStringLiteral("select DOKNUM from T_DK00001 where MANDAT = 1 order by 1"));
    q.ExecQuery();
    QStringList numbers;
    while (q.Next())
        numbers << q.Value(0).toString();
    q.Close();
    check.Commit();
    QCOMPARE(numbers.join(','), left);
}

KC_TEST_MAIN(TestDocumentRules)
#include "tst_documentrules.moc"
