// The appointments and to-dos of a reference against a real database, as
// ANNA, who reads and writes BERT's calendar and may change what BERT
// created, reads CARL's calendar only and may not see DORA's: which rows the
// window lists, the tab it opens on, and deleting (for every participant,
// under the creator rule).
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/PreparedDatabase.h"
#include "support/TestMain.h"

#include "addresses/history/AD_History.h"
#include "addresses/history/KT_ContactReference.h"
#include "core/util/Tenant.h"
#include "data/rights/CreatorRights.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Grid.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

namespace {

// Base order matters: TemplateSwitch is listed first, so it is constructed before TestDatabase and
// destroyed after it, and the switch to the prepared database is made before the test database is
// built. Beside the transaction of TestDatabase, which sets up and checks rows, the struct holds a
// second connection as ANNA, so that the code under test runs under her login.
struct ReferenceDb : private KcTest::TemplateSwitch, KcTest::TestDatabase {
    ReferenceDb()
        : TemplateSwitch(KcTest::PreparedDatabase(&AddUsers))
    {
        Restore();
        m_user = Connect(QStringLiteral("ANNA"));
        m_userTr = std::make_unique<IBTransaction>();
        m_userTr->SetDefaultDatabase(m_user.get());
        // From here on, code that uses the main connection works as ANNA. The destructor has to
        // undo this before the two objects go.
        KcTest::BindMainConnection(m_user.get(), m_userTr.get(), QStringLiteral("ANNA"));
        // Mirrors the rights rows written by AddUsers: ReadWrite on BERT, Read on CARL. DORA is
        // left out, which is what keeps her entries from being listed.
        SetVisibilityFilters({{QStringLiteral("ANNA"), QStringLiteral("ReadWrite")},
                              {QStringLiteral("BERT"), QStringLiteral("ReadWrite")},
                              {QStringLiteral("CARL"), QStringLiteral("Read")}});
    }
    // The users, their rights and their grants (once per test process).
    static void AddUsers(KcTest::TestDatabase& ioDb)
    {
        IBTransaction* admin = ioDb.Transaction();
        for (const char* sql :
             {"insert into T_UR00001 (SYSUSR) values ('ANNA')", "insert into T_UR00001 (SYSUSR) values ('BERT')",
              "insert into T_UR00001 (SYSUSR) values ('CARL')", "insert into T_UR00001 (SYSUSR) values ('DORA')",
              "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'ANNA', 'ReadWrite')",
              "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'BERT', 'ReadWrite')",
              "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'CARL', 'ReadWrite')",
              "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (1, 'ANNA', 'BERT', 'ReadWrite', "
              "'ReadWrite')",
              "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (1, 'ANNA', 'CARL', 'Read', 'Read')"})
            IBSQL::Exec(admin, QString::fromUtf8(sql));
        // Makes the user and rights rows permanent but keeps the transaction open, because the
        // grants below run on it too.
        admin->CommitRetaining();
        const auto grant = [admin](const char* what, const char* on, const char* user) {
            KcTest::ExecCommitted(admin, QStringLiteral("grant %1 on %2 to %3").arg(QLatin1String(what), QLatin1String(on),
                                                                                    QLatin1String(user)));
        };
        // All four users get the full table rights, DORA included, so the database itself refuses
        // nothing on appointments and to-dos. What the tests see refused therefore comes from the
        // program's own rules.
        for (const char* user : {"ANNA", "BERT", "CARL", "DORA"}) {
            for (const char* table : {"T_CL00001", "T_CL00002", "T_TD00001", "T_TD00002", "T_KT00001"})
                grant("all", table, user);
            for (const char* table : {"T_UR00001", "T_UR00002", "T_UR00005"})
                grant("select", table, user);
            grant("execute", "procedure P_UR00002A", user);
        }
    }
    ~ReferenceDb()
    {
        // Teardown runs against the order of setup: first the binding, then an open transaction,
        // then the transaction object, and the connection last. Dropping m_user earlier would
        // leave the transaction or the main connection pointing at a destroyed database object.
        KcTest::UnbindMainConnection();
        if (m_userTr->InTransaction())
            m_userTr->Commit();
        m_userTr.reset();
        m_user.reset();
    }
    // As the creator's own connection, so that the database records him.
    void Insert(const QString& iCreator, const QString& iSql)
    {
        // The transaction is declared after the connection and is therefore destroyed before it.
        // The commit is needed for ANNA's connection to see the row.
        auto db = Connect(iCreator);
        IBTransaction t;
        t.SetDefaultDatabase(db.get());
        IBSQL::Exec(&t, iSql);
        t.Commit();
    }
    // iCreator is the login that inserts, iSYSUSR the text stored in the row; the tests pass the
    // latter in angle brackets, as in <BERT>. REFNUM defaults to 5, the number the window is
    // loaded with.
    void Date(const QString& iCreator, int iTERNUM, const QString& iSYSUSR, const char* iPRIVAT, int iREFNUM = 5)
    {
        Insert(iCreator, QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, "
                                        "PRIVAT, TERTYP, REFTYP, REFNUM) values (1, %1, '%2', current_timestamp, "
                                        "current_timestamp, current_timestamp, '%3', 0, 'KON', %4)")
                             .arg(iTERNUM)
                             .arg(iSYSUSR, QLatin1String(iPRIVAT))
                             .arg(iREFNUM));
    }
    // Unlike an appointment, a to-do gets the plain user name in SYSUSR, and REFNUM is fixed at 5.
    void ToDo(const QString& iCreator, int iAUFNUM, const QString& iSYSUSR, const char* iPRIVAT)
    {
        Insert(iCreator, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, SYSUSR, SYSDAT, PRIVAT, REFTYP, "
                                        "REFNUM) values (1, %1, '%2', current_timestamp, '%3', 'KON', 5)")
                             .arg(iAUFNUM)
                             .arg(iSYSUSR, QLatin1String(iPRIVAT)));
    }
    // Declared before the transaction that refers to it, so that it also outlives it in automatic
    // destruction.
    std::unique_ptr<IBDatabase> m_user;
    std::unique_ptr<IBTransaction> m_userTr;
};

// Sorting makes the comparison independent of the dataset's order. Duplicates are kept, so a row
// listed twice would fail the test.
QList<int> Keys(TDataSet* ds, const char* key)
{
    QList<int> keys;
    for (ds->First(); !ds->Eof(); ds->Next())
        keys << ds->FieldByName(QLatin1String(key))->AsInteger();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

// QtTest calls init and cleanup around each data row as well, so each row starts with its own
// database and may delete from it freely.
class TestContactReference : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rightsDecideWhatIsListed();
    void kindAndNumberGoInAsValues();
    void opensOnTheTabAsked_data();
    void opensOnTheTabAsked();
    void deleteFollowsTheCreatorRule_data();
    void deleteFollowsTheCreatorRule();

private:
    std::unique_ptr<ReferenceDb> m_db;
};

void TestContactReference::init()
{
    TestBase::init();
    m_db = std::make_unique<ReferenceDb>();
    // Appointments: BERT's private (70) and open (71) ones, CARL's open one
    // (72), DORA's (73), ANNA's private one (74), one of another contact (75).
    m_db->Date(QStringLiteral("BERT"), 70, QStringLiteral("<BERT>"), "T");
    m_db->Date(QStringLiteral("BERT"), 71, QStringLiteral("<BERT>"), "F");
    m_db->Date(QStringLiteral("CARL"), 72, QStringLiteral("<CARL>"), "F");
    m_db->Date(QStringLiteral("DORA"), 73, QStringLiteral("<DORA>"), "F");
    m_db->Date(QStringLiteral("ANNA"), 74, QStringLiteral("<ANNA>"), "T");
    // Reference 6 instead of 5: visible to ANNA by right, so its absence from the list shows that
    // the reference filter works.
    m_db->Date(QStringLiteral("ANNA"), 75, QStringLiteral("<ANNA>"), "F", 6);
    // To-dos in the same pattern.
    m_db->ToDo(QStringLiteral("BERT"), 80, QStringLiteral("BERT"), "T");
    m_db->ToDo(QStringLiteral("BERT"), 81, QStringLiteral("BERT"), "F");
    m_db->ToDo(QStringLiteral("CARL"), 82, QStringLiteral("CARL"), "F");
    m_db->ToDo(QStringLiteral("DORA"), 83, QStringLiteral("DORA"), "F");
    m_db->ToDo(QStringLiteral("ANNA"), 84, QStringLiteral("ANNA"), "T");
    // The single participant row, tied to appointment 71. The delete test counts this table: 0
    // rows once 71 is gone, still 1 when just 72 was tried.
    IBSQL::Exec(m_db->Transaction(), QStringLiteral("insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 71, 10)"));
    m_db->Transaction()->CommitRetaining();
}

void TestContactReference::cleanup() { m_db.reset(); }

void TestContactReference::rightsDecideWhatIsListed()
{
    TKT_ContactReference_Form form;
    form.LoadREFNUM(QStringLiteral("KON"), 5, 10, QStringLiteral("TERNUM"));
    // 70 is missing as BERT's private one, 73 as DORA's and 75 for its reference. 74 is private
    // too, but it is ANNA's own.
    QCOMPARE(Keys(form.T_CL00001, "TERNUM"), (QList<int>{71, 72, 74}));
    // By the same rules 80 and 83 drop out; the Read right on CARL is enough to list 82.
    QCOMPARE(Keys(form.T_TD00001, "AUFNUM"), (QList<int>{81, 82, 84}));
}

void TestContactReference::kindAndNumberGoInAsValues()
{
    // The quote inside the kind must come out doubled, or it would end the literal early and the
    // rest would be read as SQL.
    const QString filter = ReferenceFilter(QStringLiteral("MANDAT = 1"), QString(), QStringLiteral("KO'N"), 5);
    QCOMPARE(filter, QStringLiteral("MANDAT = 1 and REFTYP = 'KO''N' and REFNUM = 5"));
    // Running the condition shows that the database accepts it. The count is 0 because all
    // appointments of the fixture have the kind KON.
    QCOMPARE(IBSQL::SelectValue(m_db->Transaction(), QStringLiteral("select count(*) from T_CL00001 where ") + filter)
                 .toInt(),
             0);
}

void TestContactReference::opensOnTheTabAsked_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("level");
    QTest::newRow("appointments") << "TERNUM" << 0;
    QTest::newRow("to-dos") << "AUFNUM" << 1;
    // Expects the level on which the first form of the test was closed.
    QTest::newRow("stored") << "" << 1;
}

void TestContactReference::opensOnTheTabAsked()
{
    QFETCH(QString, tab);
    QFETCH(int, level);
    {
        // The tab last shown is stored: the to-dos.
        TKT_ContactReference_Form form;
        // Level 1 is stored before each row, so the appointments row also shows that a tab asked
        // for wins over the stored one.
        form.Grid1->SetActiveLevel(1);
        form.reject();
    }
    TKT_ContactReference_Form form;
    form.LoadREFNUM(QStringLiteral("KON"), 5, 10, tab);
    QCOMPARE(form.Grid1->ActiveLevel(), level);
}

// "numbers" are the keys to delete, "skipped" those the call must hand back because the user may
// not delete them.
void TestContactReference::deleteFollowsTheCreatorRule_data()
{
    QTest::addColumn<bool>("toDos");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<int>>("skipped");
    // 71 was created by BERT, whose entries ANNA may change; 74 is her own. Nothing is skipped.
    QTest::newRow("own and BERT's appointments") << false << QList<int>{71, 74} << QList<int>{};
    QTest::newRow("CARL's appointment") << false << QList<int>{72} << QList<int>{72};
    // The refused 82 stands between two permitted ones, so 84 must still be deleted after it.
    QTest::newRow("to-dos") << true << QList<int>{81, 82, 84} << QList<int>{82};
}

void TestContactReference::deleteFollowsTheCreatorRule()
{
    QFETCH(bool, toDos);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, skipped);
    // Rights are read and rows deleted in ANNA's transaction, not in the one that set up the data.
    IBTransaction* tr = m_db->m_userTr.get();
    const QList<TDateUserRight> rights = ReadDateRights(tr, 1);
    QCOMPARE(DeleteDatesOrToDos(tr, 1, toDos, numbers, QStringLiteral("ANNA"), rights), skipped);
    const QString table = toDos ? QStringLiteral("T_TD00001") : QStringLiteral("T_CL00001");
    const QString key = toDos ? QStringLiteral("AUFNUM") : QStringLiteral("TERNUM");
    for (int number : numbers) {
        // Counted in the other transaction, where a delete that ANNA's side had not committed
        // would still show the row.
        const int left = IBSQL::SelectValue(m_db->Transaction(),
                                            QStringLiteral("select count(*) from %1 where %2 = %3").arg(table, key).arg(number))
                             .toInt();
        QCOMPARE(left, skipped.contains(number) ? 1 : 0);
    }
    // The appointment goes for every participant: its address rows too.
    if (!toDos)
        QCOMPARE(IBSQL::SelectValue(m_db->Transaction(), QStringLiteral("select count(*) from T_CL00002")).toInt(),
                 numbers.contains(71) ? 0 : 1);
}

KC_TEST_MAIN(TestContactReference)
#include "tst_contactreference.moc"
