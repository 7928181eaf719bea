// Who may open a project (the creator, the responsible user, a member,
// SYSDBA and the holders of the right to see confidential records; everyone
// else is told once), and the shift of an operation, which commits even
// when it moves nothing.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "data/rights/DB_UserRights.h"
#include "projects/project/UN_Project.h"

#include <QtTest>

class TestProjectAccess : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void access_data();
    void access();
    void shiftCommitsEvenWithoutOffset();
    void failedShiftCommitsNothing();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestProjectAccess::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    UN_Project_Form = new TUN_Project_Form();
}

void TestProjectAccess::cleanup()
{
    delete UN_Project_Form;
    m_db.reset();
}

void TestProjectAccess::access_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("confidential"); // holds RIGVER
    QTest::addColumn<int>("project");
    QTest::addColumn<bool>("allowed");
    // Project 1: created by SYSDBA (the connection), responsible BERT,
    // member CARL; project 3 created by EMIL alone.
    QTest::newRow("SYSDBA") << "SYSDBA" << false << 1 << true;
    QTest::newRow("SYSDBA, a project that does not exist") << "SYSDBA" << false << 99 << true;
    QTest::newRow("right to see confidential records") << "DORA" << true << 1 << true;
    QTest::newRow("creator") << "EMIL" << false << 3 << true;
    QTest::newRow("responsible") << "BERT" << false << 1 << true;
    QTest::newRow("member") << "CARL" << false << 1 << true;
    QTest::newRow("member of another project only") << "CARL" << false << 2 << false;
    QTest::newRow("none of these") << "DORA" << false << 1 << false;
    QTest::newRow("a project that does not exist") << "BERT" << false << 99 << false;
}

void TestProjectAccess::access()
{
    QFETCH(QString, user);
    QFETCH(bool, confidential);
    QFETCH(int, project);
    QFETCH(bool, allowed);
    IBTransaction* tr = m_db->Transaction();
    KcTest::ExecCommitted(tr, "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, SYSUSR) values (1, 1, 'Umbau', 'BERT')");
    KcTest::ExecCommitted(tr, "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, SYSUSR) values (1, 2, 'Anderes', 'ANNA')");
    KcTest::ExecCommitted(tr, "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 1, 'CARL')");
    // A creator other than the connection's user, written as an import does.
    IBSQL::SelectValue(tr, "select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database");
    IBSQL::Exec(tr, "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, CREUSR) values (1, 3, 'Eigenes', 'EMIL')");
    tr->Commit();
    tr->StartTransaction();
    MainConnector.User = user;
    UserRIGVER = confidential;
    KcTest::BoxAnswerer boxes;
    QCOMPARE(UN_Project_Form->CheckProjectReadOnly(project), allowed);
    QCOMPARE(boxes.Texts, allowed ? QStringList{}
                                  : QStringList{QString::fromUtf8("Sie haben keine Berechtigung für dieses Projekt.")});
}

void TestProjectAccess::shiftCommitsEvenWithoutOffset()
{
    IBTransaction* tr = m_db->Transaction();
    IBSQL::Exec(tr, "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'Umbau')");
    IBSQL::Exec(tr, "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT) "
                    "values (1, 1, 1, 1, 'Planung', -1, 1, date '2026-12-18')");
    // Not committed yet: the shift commits what the caller stored before it.
    QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_PJ00003"), QStringList{"0"});
    UN_Project_Form->MoveVORGAN(1, 1, 0);
    QCOMPARE(KcTest::CommittedRows(*m_db, "select ERLDAT from T_PJ00003 where PITNUM = 1"),
             QStringList{"2026-12-18"});
}

// A shift the database refuses commits nothing and reaches the caller.
void TestProjectAccess::failedShiftCommitsNothing()
{
    IBTransaction* tr = m_db->Transaction();
    IBSQL::Exec(tr, "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'Umbau')");
    IBSQL::Exec(tr, "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT, TAEVER) "
                    "values (1, 1, 1, 1, 'Planung', -1, 1, date '2026-12-18', 'T')");
    IBSQL::Exec(tr, "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT) "
                    "values (1, 2, 1, 2, 'Konzept', 1, 2, date '9999-12-30')");
    bool failed = false;
    try {
        UN_Project_Form->MoveVORGAN(1, 1, 5);
    } catch (const std::exception& e) {
        failed = true;
        QVERIFY2(QString::fromUtf8(e.what()).contains("date", Qt::CaseInsensitive), e.what());
    }
    QVERIFY(failed);
    QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_PJ00003"), QStringList{"0"});
}

KC_TEST_MAIN(TestProjectAccess)
#include "tst_projectaccess.moc"
