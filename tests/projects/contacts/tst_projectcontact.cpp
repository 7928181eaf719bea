// The contacts of a project against a real database: the statement with the
// filter items' fragments, only the contacts that refer to the project (and
// whose address exists), and a new contact only for a project with an
// address.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "platform/ib/IBQuery.h"
#include "projects/contacts/PJ_ProjectContact.h"
#include "projects/ProjectsRegistration.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QApplication>
#include <QtTest>

namespace {

// Project 7 has contacts 1 (address 10, two appointments) and 2 (address
// 11, no result); 3 refers to project 8, 4 to nothing, 5 to project 7 with
// an address that is gone.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM) values (1, 10, -1, 'Kelm AG')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 11, 10, 'Abel')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ADRNUM) values (1, 7, 'Umbau', 10)",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 8, 'Dach')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT, ERGEBN) values (1, 1, 'PRJ', 7, 10, '2024-03-01', 1)",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 2, 'PRJ', 7, 11, '2024-04-01')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 3, 'PRJ', 8, 10, '2024-04-01')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 4, 'ALL', 7, 10, '2024-04-01')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 5, 'PRJ', 7, 99, '2024-04-01')",
};

QList<int> Keys(TDataSet* iDataSet)
{
    QList<int> keys;
    for (iDataSet->First(); !iDataSet->Eof(); iDataSet->Next())
        keys << iDataSet->FieldByName(QStringLiteral("KONNUM"))->AsInteger();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

class TestProjectContact : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void statementOfTheList_data();
    void statementOfTheList();
    void contactsOfTheProject();
    void newContactNeedsTheProjectsAddress();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestProjectContact::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        IBSQL::Exec(m_db->Transaction(), QString::fromUtf8(row));
    IBSQL::Exec(m_db->Transaction(), "update T_KT00001 set ANZTER = 2 where MANDAT = 1 and KONNUM = 1");
    m_db->Transaction()->Commit();
    m_db->Transaction()->StartTransaction();
    m_host = std::make_unique<KcTest::WorkingWindowHost>(RegisterProjectsSubsystem,
                                                         QStringList{QStringLiteral("PJ_ProjectList")});
}

void TestProjectContact::cleanup()
{
    m_host.reset();
    m_db.reset();
}

void TestProjectContact::statementOfTheList_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::newRow("no filter value") << QString();
    QTest::newRow("a rating") << QStringLiteral(" and (A.BEWERT = 3)");
}

// The tenant, the project's reference, the items' fragments in their
// order, the join with the address.
void TestProjectContact::statementOfTheList()
{
    QFETCH(QString, fragment);
    QList<TFilterItem*> items = ProjectContactQueryItems();
    QCOMPARE(items, (QList<TFilterItem*>{FilterKONDAT_1, FilterKONEBN_1, FilterERGWEG_1, FilterERGTHE_1,
                                         FilterBEWERT_1, FilterATRKON_1}));
    FilterBEWERT_1->QueryA = fragment;
    const QStringList lines = ProjectContactSelect(1, 7, items).split('\n');
    QVERIFY(lines.first().startsWith("select distinct A.MANDAT, A.KONNUM"));
    QVERIFY(lines.first().endsWith("from T_KT00001 A, T_AD00001 B"));
    QCOMPARE(lines.mid(1, 3), (QStringList{"where A.MANDAT = 1", "and   A.REFTYP = 'PRJ'", "and   A.REFNUM = 7"}));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"and   A.MANDAT = B.MANDAT", "and   A.ADRNUM = B.ADRNUM"}));
    QCOMPARE(lines.join('\n').contains(" and (A.BEWERT = 3)"), !fragment.isEmpty());
    // The statement runs.
    IBQuery q;
    q.Database = m_db->Database();
    q.Transaction = m_db->Transaction();
    q.SetSQL(lines.join('\n'));
    q.Open();
    QCOMPARE(Keys(&q), fragment.isEmpty() ? QList<int>({1, 2}) : QList<int>());
    FilterBEWERT_1->QueryA.clear();
}

// Contacts of other projects, of other references and of an address that
// is gone are not listed; the counters and the empty result show.
void TestProjectContact::contactsOfTheProject()
{
    TPJ_ProjectContact_Form form;
    form.LoadPRJNUM("Umbau", 7, 10);
    QCOMPARE(form.windowTitle(), QString("Kontakte: Umbau"));
    QCOMPARE(Keys(form.T_KT00001), (QList<int>{1, 2}));
    QVERIFY(form.T_KT00001->Locate("KONNUM", 1));
    QCOMPARE(form.T_KT00001->FieldByName("CALC_ANZTER")->AsString(), QString("2x"));
    QCOMPARE(form.T_KT00001->FieldByName("CALC_ANZAUF")->AsString(), QString());
    QVERIFY(form.T_KT00001->Locate("KONNUM", 2));
    QCOMPARE(form.T_KT00001->FieldByName("CALC_PARNUM")->AsString(), QString("T"));
    QCOMPARE(form.T_KT00001->FieldByName("CALC_Name")->AsString(), QString("Abel"));
}

void TestProjectContact::newContactNeedsTheProjectsAddress()
{
    TPJ_ProjectContact_Form form;
    form.LoadPRJNUM(QString(), 8, -1);
    KcTest::BoxAnswerer boxes;
    form.AdvFunctionPanelAnchorClick("New");
    QCOMPARE(boxes.Texts, QStringList{"Keine Adresse im Projekt eingetragen."});
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_KT00001 where MANDAT = 1"), QStringList{"5"});
}

KC_TEST_MAIN(TestProjectContact)
#include "tst_projectcontact.moc"
