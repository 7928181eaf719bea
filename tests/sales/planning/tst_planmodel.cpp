// The financial plan model against a real database: fiscal months and their
// captions, the plan arithmetic of the program equal to the database's,
// fixing and unfixing, the protocol of one row's calculation, the prior-
// period setting made with its own state, and the row and bulk procedures
// as tables of method, parameters and fixing.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "data/connection/DB_Interbase.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBError.h"
#include "sales/planning/FI_PlanAssistants.h"
#include "sales/planning/FI_PlanModel.h"

#include <QLocale>
#include <QtTest>

using namespace Planning;

// Drives the plan model's free functions and the stored procedures behind them against a database
// that is built anew for each data row, so no test sees another's plan rows. The usual path is to
// insert rows through Exec, call a planning function on the shared transaction, commit, and
// compare the result with text rows read back through Rows. QtTest calls a slot ending in _data
// first and then runs the slot of the same name once per row. Amounts have four decimals and a
// column limit of 922337203685477.5807, which the last two tests approach from both sides.
class TestPlanModel : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fiscalMonths_data();
    void fiscalMonths();
    void startMonthOfAYear_data();
    void startMonthOfAYear();
    void shareEqualsTheDatabase_data();
    void shareEqualsTheDatabase();
    void fixingSkipsOtherValues_data();
    void fixingSkipsOtherValues();
    void rowCalculationProtocol_data();
    void rowCalculationProtocol();
    void priorPeriodSettingMadeWithItsOwnState();
    void rowProcedures_data();
    void rowProcedures();
    void bulkCalculationLeavesFixedRows();
    void mixTakesMonthsFromTwoStates();
    void invoicesBecomeTurnoverMonths();
    void planningRunsAtTheLargestAmounts();
    void rowsPastTheLargestAmountAreNamed();

private:
    // Returns one string per record with the fields joined by '|' and a null written as "null",
    // which is the form the expected lists use. It reads committed data, so a test that has called
    // a planning function commits before it looks.
    QStringList Rows(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    // Created in init and released in cleanup. Both helpers dereference it, so they work only
    // between those two calls.
    std::unique_ptr<KcTest::AddressDb> m_db;
};

// Lays down the master data the tests refer to by number: two states, three fiscal years, address
// 5 and season profile 1. A test adds its own further addresses, profiles and plan rows, so its
// numbers must not collide with these.
void TestPlanModel::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // The three years cover the ways a start month can be stored: null, a real month (4) and 0.
    // The profile holds running percentages for eleven months. The twelfth has no column, because
    // December takes whatever is left up to the full amount.
    for (const char* sql :
         {"insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 1, 'Plan')",
          "insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 2, 'Ist')",
          "insert into T_ST00010 (MANDAT, GSJAHR, GSJSTA) values (1, '2025', null)",
          "insert into T_ST00010 (MANDAT, GSJAHR, GSJSTA) values (1, '2026', 4)",
          "insert into T_ST00010 (MANDAT, GSJAHR, GSJSTA) values (1, '2027', 0)",
          "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 5, 'Kunde')",
          "insert into T_FI00001 (MANDAT, SAINUM, SAITXT, KUM_01, KUM_02, KUM_03, KUM_04, KUM_05, KUM_06, KUM_07, "
          "KUM_08, KUM_09, KUM_10, KUM_11) values (1, 1, 'Sommer', 3.3333, 6.6667, 10, 20, 30, 50, 70, 80, 85, 90, 95)"})
        Exec(QString::fromUtf8(sql));
}

void TestPlanModel::cleanup() { m_db.reset(); }

// Fiscal months 9, 10 and 12 are picked around the turn of the calendar year. With an April start,
// month 9 is December, month 10 wraps to January and month 12 is March, so a missing wrap shows up
// as 13 or more.
void TestPlanModel::fiscalMonths_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("calendar"); // of fiscal months 1, 9, 10, 12
    QTest::newRow("January") << 1 << QList<int>{1, 9, 10, 12};
    QTest::newRow("April") << 4 << QList<int>{4, 12, 1, 3};
    QTest::newRow("July") << 7 << QList<int>{7, 3, 4, 6};
    QTest::newRow("none counts as January") << 0 << QList<int>{1, 9, 10, 12};
}

void TestPlanModel::fiscalMonths()
{
    QFETCH(int, start);
    QFETCH(QList<int>, calendar);
    const QList<int> fiscal = {1, 9, 10, 12};
    // The expected month names come from the same default locale as the captions, so the
    // comparison does not depend on the language of the machine.
    const QLocale locale;
    for (int i = 0; i < fiscal.size(); ++i) {
        const int c = calendar.at(i);
        QCOMPARE(FiscalCalendarMonth(start, fiscal.at(i)), c);
        // The normal caption puts the calendar month, not the fiscal one, in front as two digits:
        // April start and fiscal month 10 give "01 - " followed by the short name of January.
        QCOMPARE(FiscalMonthCaptionNormal(start, fiscal.at(i)),
                 QString("%1 - %2").arg(c, 2, 10, QChar('0')).arg(locale.monthName(c, QLocale::ShortFormat)));
        QCOMPARE(FiscalMonthCaption(start, fiscal.at(i), "Long"), locale.monthName(c, QLocale::LongFormat));
        QCOMPARE(FiscalMonthCaption(start, fiscal.at(i), "Short"), locale.monthName(c, QLocale::ShortFormat));
    }
}

// A missing start month, a stored 0, an unknown year and an empty code all fall back to 1, so
// callers get a usable month without checking first.
void TestPlanModel::startMonthOfAYear_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("start");
    QTest::newRow("April") << "2026" << 4;
    QTest::newRow("no start month") << "2025" << 1;
    QTest::newRow("start month 0") << "2027" << 1;
    QTest::newRow("unknown year") << "1999" << 1;
    QTest::newRow("empty code") << "" << 1;
}

void TestPlanModel::startMonthOfAYear()
{
    QFETCH(QString, year);
    QFETCH(int, start);
    // The lookup is tested with the global form in place, connected and with its tables open. The
    // pointer is set back to nullptr at the end so that the next data row starts without a stale
    // form.
    DB_Interbase_Form = new TDB_Interbase_Form();
    DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
    DB_Interbase_Form->OpenTables();
    IBTable* years = DB_Interbase_Form->T_ST00010;
    // Moves the cursor to the last record before the lookup. If the search moved the shared table
    // and did not restore it, the year read afterwards would differ for the rows that ask for
    // another year.
    years->Last();
    const QString current = years->FieldByName("GSJAHR")->AsString();
    QCOMPARE(FiscalYearStartMonth(year), start);
    // The code table stays on its row.
    QCOMPARE(years->FieldByName("GSJAHR")->AsString(), current);
    delete DB_Interbase_Form;
    DB_Interbase_Form = nullptr;
}

// The share is amount times percent over 100, rounded to four decimals with ties going to the even
// digit. Half of 0.0001 is 0.00005 and becomes 0, while half of 0.0003 is 0.00015 and becomes
// 0.0002. Half of the largest amount ends in .79035 and becomes .7904 by the same rule.
void TestPlanModel::shareEqualsTheDatabase_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("share");
    QTest::newRow("exact") << "1000" << "12.5" << "125";
    QTest::newRow("half rounds to even, down") << "0.0001" << "50" << "0";
    QTest::newRow("half rounds to even, up") << "0.0003" << "50" << "0.0002";
    QTest::newRow("negative half") << "-0.0003" << "50" << "-0.0002";
    QTest::newRow("above half") << "0.0001" << "70" << "0.0001";
    QTest::newRow("below half") << "1000.01" << "3.3333" << "33.3333";
    QTest::newRow("surcharge") << "100.001" << "110" << "110.0011";
    // Counted in ten-thousandths this is 9000000000000 times 999999, just under the 64-bit limit
    // of about 9.22e18. The next row multiplies to 1e19 and passes it although its result is
    // small, so multiplying first and dividing afterwards would fail there.
    QTest::newRow("large") << "900000000" << "99.9999" << "899999100";
    // At the ends of the columns' range: the steps stay inside 64 bits
    // wherever the share does.
    QTest::newRow("a billion at 100 %") << "1000000000" << "100" << "1000000000";
    QTest::newRow("largest amount") << "922337203685477.5807" << "100" << "922337203685477.5807";
    QTest::newRow("smallest amount") << "-922337203685477.5808" << "100" << "-922337203685477.5808";
    QTest::newRow("largest amount halved") << "922337203685477.5807" << "50" << "461168601842738.7904";
    QTest::newRow("largest amount, odd percent") << "922337203685477.5807" << "99.9999" << "922336281348273.8952";
    QTest::newRow("largest percent") << "100" << "922337203685477.5807" << "922337203685477.5807";
    QTest::newRow("VAT of a large price") << "4850000000.01" << "19" << "921500000.0019";
}

// Compares both implementations with the same literal instead of with each other, so an error
// common to the two would still be noticed.
void TestPlanModel::shareEqualsTheDatabase()
{
    QFETCH(QString, amount);
    QFETCH(QString, percent);
    QFETCH(QString, share);
    const Money a = *Money::FromText(amount);
    const Money p = *Money::FromText(percent);
    QCOMPARE(PlanShare(a, p).PlainText(), share);
    IBSQL q(m_db->Transaction());
    // Exact values are needed here because a double cannot hold the nineteen digits of the largest
    // amounts; a rounded value would spoil the comparison in the last decimals.
    q.SetExactValues(true);
    // RDB$DATABASE has exactly one record, which makes it the usual Firebird source for evaluating
    // a function once. A single Next is therefore enough.
    q.SetSQL("select F_FI00000S(:A, :P) from RDB$DATABASE");
    q.SetParam("A", a.ToDb());
    q.SetParam("P", p.ToDb());
    q.ExecQuery();
    QVERIFY(q.Next());
    QCOMPARE(Money::FromDb(q.Value(0))->PlainText(), share);
    q.Close();
}

// The three rows start as 'T', 'F' and null. Fixing turns the 'F' into 'T', unfixing turns the 'T'
// into 'F', and the null stays null in both directions.
void TestPlanModel::fixingSkipsOtherValues_data()
{
    QTest::addColumn<bool>("fix");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("fix") << true << QStringList{"1|T", "2|T", "3|null"};
    QTest::newRow("unfix") << false << QStringList{"1|F", "2|F", "3|null"};
}

void TestPlanModel::fixingSkipsOtherValues()
{
    QFETCH(bool, fix);
    QFETCH(QStringList, after);
    // Both %1 markers are replaced by the same arg call, so row i gets COSNUM i and KONTEN i.
    for (int i = 1; i <= 3; ++i)
        Exec(QString("insert into T_FI00030 (MANDAT, COSNUM, ZUSTAN, GSJAHR, KONTEN) values (1, %1, 1, '2026', %1)")
                 .arg(i));
    Exec("update T_FI00030 set METFIX = 'T' where COSNUM = 1");
    Exec("update T_FI00030 set METFIX = 'F' where COSNUM = 2");
    // An empty METFIX (as an import may leave it) is neither fixed nor free.
    Exec("execute block as declare r integer; begin r = rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1'); "
         "update T_FI00030 set METFIX = null where COSNUM = 3; "
         "r = rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', null); end");
    IBTable table;
    table.Database = MainConnector.Database;
    table.Transaction = MainConnector.Transaction;
    table.TableName = "T_FI00030";
    table.Filtered = true;
    table.Filter = "MANDAT = 1";
    table.Open();
    // Starts in the middle of the set, so that a pass over the table that ended on the first or
    // last record would be caught by the COSNUM check below.
    table.Locate("COSNUM", 2);
    FixPlanRows(&table, fix);
    QCOMPARE(table.FieldByName("COSNUM")->AsInteger(), 2);
    QCOMPARE(Rows("select COSNUM, METFIX from T_FI00030 order by COSNUM"), after);
}

// The same method number means different things per plan: 2 needs a season profile for turnover
// and cost but a prior period for pay, while turnover uses 3 for the prior period. A null or -1
// SAINUM both count as no profile, and a parameter the method does not use is ignored.
void TestPlanModel::rowCalculationProtocol_data()
{
    QTest::addColumn<int>("plan");
    QTest::addColumn<int>("method");
    QTest::addColumn<QVariant>("sainum");
    QTest::addColumn<bool>("prior");
    QTest::addColumn<QString>("metfix");
    QTest::addColumn<int>("expected");
    const auto T = int(TPlan::Turnover);
    const auto P = int(TPlan::Pay);
    using R = TRowCalculation;
    QTest::newRow("input") << T << 0 << QVariant(1) << true << "F" << int(R::NotNeeded);
    QTest::newRow("fixed value") << T << 1 << QVariant() << false << "F" << int(R::Run);
    QTest::newRow("season without profile") << T << 2 << QVariant(-1) << true << "F" << int(R::MissingParameters);
    QTest::newRow("cost: empty profile like none") << int(TPlan::Cost) << 2 << QVariant() << true << "F"
                                                  << int(R::MissingParameters);
    // With its parameters complete, a fixed row leads to a question instead of a run. The absent
    // prior period does not matter here, since a season row does not use it.
    QTest::newRow("season, fixed row") << T << 2 << QVariant(1) << false << "T" << int(R::AskFixed);
    QTest::newRow("prior period without one") << T << 3 << QVariant(1) << false << "F" << int(R::MissingParameters);
    QTest::newRow("pay: 2 is the prior period") << P << 2 << QVariant() << false << "F" << int(R::MissingParameters);
    QTest::newRow("pay: prior period set") << P << 2 << QVariant() << true << "F" << int(R::Run);
    QTest::newRow("empty METFIX is free") << T << 1 << QVariant() << false << "" << int(R::Run);
}

void TestPlanModel::rowCalculationProtocol()
{
    QFETCH(int, plan);
    QFETCH(int, method);
    QFETCH(QVariant, sainum);
    QFETCH(bool, prior);
    QFETCH(QString, metfix);
    QFETCH(int, expected);
    // The incomplete period still has a state and lacks just the year, which is how a newly made
    // setting looks. A check on the state alone would take it for complete.
    const TPriorPeriod period = prior ? TPriorPeriod{1, "2025"} : TPriorPeriod{1, ""};
    QCOMPARE(int(CheckRowCalculation(TPlan(plan), method, sainum, period, metfix)), expected);
}

// Opening a setting that does not exist creates it with the base state copied as the prior state
// and the prior year left null. It stays incomplete until a year is chosen, so a calculation
// cannot silently use a guessed year.
void TestPlanModel::priorPeriodSettingMadeWithItsOwnState()
{
    IBTable settings;
    OpenPriorPeriodSetting(&settings, 2, "Ist", "2026");
    QCOMPARE(Rows("select BAS_ZUSTAN, BAS_ZUSTXT, BAS_GSJAHR, VOR_ZUSTAN, VOR_ZUSTXT, VOR_GSJAHR from T_FI00002"),
             QStringList{"2|Ist|2026|2|Ist|null"});
    QVERIFY(!PriorPeriodOf(&settings).Complete());
    // Opened again, the same setting.
    OpenPriorPeriodSetting(&settings, 2, "Ist", "2026");
    QCOMPARE(Rows("select count(*) from T_FI00002"), QStringList{"1"});
}

// Each row starts with 7 in all twelve months, so 7|7|7|84 proves the procedure wrote nothing. The
// prior-period row belongs to that group because T_FI00002 is empty in this test.
void TestPlanModel::rowProcedures_data()
{
    QTest::addColumn<QString>("row");      // the columns set on the row
    QTest::addColumn<QString>("calfix");
    QTest::addColumn<QString>("months");   // MON_01, MON_06, MON_12, KUM_12 afterwards
    const QString untouched = "7|7|7|84";
    QTest::newRow("input: nothing computed") << "METHOD = 0" << "T" << untouched;
    QTest::newRow("fixed monthly value") << "METHOD = 1, FIXMON = 250.5" << "T" << "250.5|250.5|250.5|3006";
    QTest::newRow("fixed row without CALFIX") << "METHOD = 1, FIXMON = 1, METFIX = 'T'" << "F" << untouched;
    QTest::newRow("fixed row with CALFIX") << "METHOD = 1, FIXMON = 1, METFIX = 'T'" << "T" << "1|1|1|12";
    // The last month takes what the others leave: the months add up to the
    // annual amount.
    QTest::newRow("season") << "METHOD = 2, SAINUM = 1, SAIKUM = 1000.01" << "T" << "33.3333|200.002|50.0006|1000.01";
    QTest::newRow("season without profile") << "METHOD = 2, SAINUM = -1, SAIKUM = 10" << "T" << untouched;
    QTest::newRow("prior period without setting") << "METHOD = 3, VORPZT = 10" << "T" << untouched;
}

void TestPlanModel::rowProcedures()
{
    QFETCH(QString, row);
    QFETCH(QString, calfix);
    QFETCH(QString, months);
    QString sets;
    for (int m = 1; m <= 12; ++m)
        sets += QString(", MON_%1").arg(m, 2, 10, QChar('0'));
    Exec("insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM) values (1, 1, '2026', null, 5)");
    // The list begins with ", ", which mid(2) drops. Each remaining comma then becomes " = 7," and
    // the last month gets its " = 7" appended, giving "MON_01 = 7, MON_02 = 7" and so on.
    Exec("update T_FI00010 set " + QString(sets).mid(2).replace(",", " = 7,") + " = 7");
    Exec("update T_FI00010 set " + row);
    // The insert gives no TURNUM, so the number the database assigned is read back for the
    // procedure call.
    const int number = Rows("select TURNUM from T_FI00010").value(0).toInt();
    Exec(QString("execute procedure P_FI00010A(1, %1, '%2')").arg(number).arg(calfix));
    const QStringList got = Rows("select MON_01, MON_06, MON_12, KUM_12 from T_FI00010");
    QStringList plain;
    // Passing the values through Money removes differences in trailing zeros, so 250.5000 and
    // 250.5 compare as equal.
    for (const QString& v : got.value(0).split('|'))
        plain << Money::FromText(v)->PlainText();
    QCOMPARE(plain.join('|'), months);
}

// Follows one plan through calculation, copying, prior-period calculation, reset and deletion. The
// steps build on each other: the 2027 figures come from the 2026 months, so the reset of 2026 has
// to come last.
void TestPlanModel::bulkCalculationLeavesFixedRows()
{
    Exec("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 1, 'Handel')");
    Exec("insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM) values (1, 1, '2026', 1, 5)");
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 6, 'Zweiter')");
    Exec("insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM) values (1, 1, '2026', 1, 6)");
    Exec("update T_FI00010 set METHOD = 1, FIXMON = 10");
    Exec("update T_FI00010 set METFIX = 'T' where ADRNUM = 6");
    // Two rows have a method, but the one for address 6 is fixed. The count is therefore 1 and
    // that row keeps its 0, while address 5 gets 12 times 10.
    QCOMPARE(CalculatePlan(m_db->Transaction(), TPlan::Turnover, 1, 1, "2026").Count, 1);
    m_db->Transaction()->CommitRetaining();
    QCOMPARE(Rows("select ADRNUM, ZUSTXT, GESTXT, FIRNAM, KUM_12 from T_FI00010 order by ADRNUM"),
             QStringList({"5|Plan|Handel|Kunde|120", "6|Plan|Handel|Zweiter|0"}));
    // The prior period: a copy in 2027 raised by 10 %.
    CopyPlan(m_db->Transaction(), TPlan::Turnover, 1, 1, "2026", 1, "2027");
    Exec("insert into T_FI00002 (MANDAT, BAS_ZUSTAN, BAS_GSJAHR, VOR_ZUSTAN, VOR_GSJAHR) values (1, 1, '2027', 1, '2026')");
    // METFIX is set to 'F' for both copies, so both count this time. 120 raised by 10 % gives 132,
    // and the copy of the fixed row stays at 0 because its source months are 0.
    Exec("update T_FI00010 set METHOD = 3, VORPZT = 10, METFIX = 'F' where GSJAHR = '2027'");
    QCOMPARE(CalculatePlan(m_db->Transaction(), TPlan::Turnover, 1, 1, "2027").Count, 2);
    m_db->Transaction()->CommitRetaining();
    QCOMPARE(Rows("select ADRNUM, KUM_12 from T_FI00010 where GSJAHR = '2027' order by ADRNUM"),
             QStringList({"5|132", "6|0"}));
    // The reset keeps the rows and clears their values, whereas the deletion removes the rows.
    // That is why two rows for 2026 remain and none for 2027.
    ResetPlan(m_db->Transaction(), TPlan::Turnover, 1, 1, "2026");
    DeletePlan(m_db->Transaction(), TPlan::Turnover, 1, 1, "2027");
    m_db->Transaction()->CommitRetaining();
    QCOMPARE(Rows("select GSJAHR, KUM_12 from T_FI00010 order by ADRNUM"), QStringList({"2026|0", "2026|0"}));
}

// The target is also one of the two sources, so its months 4 to 12 must survive while months 1 to
// 3 are replaced.
void TestPlanModel::mixTakesMonthsFromTwoStates()
{
    Exec("insert into T_FI00020 (MANDAT, ZUSTAN, GSJAHR, SYSUSR, METHOD, FIXPER, FIXNE1) values (1, 1, '2026', 'ANNA', 1, 100, 1)");
    Exec("insert into T_FI00020 (MANDAT, ZUSTAN, GSJAHR, SYSUSR, METHOD, FIXPER) values (1, 2, '2026', 'ANNA', 1, 200)");
    // Both states are calculated first because the mix takes finished months. State 1 has 100 plus
    // 1 per month, state 2 has 200.
    QCOMPARE(CalculatePlan(m_db->Transaction(), TPlan::Pay, 1, 1, "2026").Count, 1);
    QCOMPARE(CalculatePlan(m_db->Transaction(), TPlan::Pay, 1, 2, "2026").Count, 1);
    // State 2 becomes months 1..3 of state 1 and 4..12 of itself.
    MixPlan(m_db->Transaction(), TPlan::Pay, 1, 1, 2, 2, 3, "2026");
    m_db->Transaction()->CommitRetaining();
    // The mixed year is 3 times 101 plus 9 times 200, or 2103. Its METHOD becomes 0, so a later
    // calculation treats the months as input and does not overwrite them with the fixed 200. State
    // 1 is unchanged.
    QCOMPARE(Rows("select ZUSTAN, METHOD, MON_01, MON_03, MON_04, MON_12, KUM_12 from T_FI00020 order by ZUSTAN"),
             QStringList({"1|1|101|101|101|101|1212", "2|0|101|101|200|200|2103"}));
}

// The months run from the 15th to the 14th. The invoices of 15 April and 14 May are the two ends
// of month 1 and give 150, while 15 May opens month 2 with 7. The 'ANG' and 'EIN' rows carry 1000
// so that counting either by mistake would be obvious.
void TestPlanModel::invoicesBecomeTurnoverMonths()
{
    // Fiscal month 1 begins on 15 April.
    for (const char* sql :
         {"insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
          "values (1, 1, 'REC', 'VER', 'REC_OFF', '2026-04-15', 100, 5)",
          "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
          "values (1, 2, 'REC', 'VER', 'REC_OFF', '2026-05-14', 50, 5)",
          "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
          "values (1, 3, 'REC', 'VER', 'REC_OFF', '2026-05-15', 7, 5)",
          "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
          "values (1, 4, 'ANG', 'VER', 'ANG_OFF', '2026-05-15', 1000, 5)",
          "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
          "values (1, 5, 'REC', 'EIN', 'REC_OFF', '2026-05-15', 1000, 5)"})
        Exec(QString::fromUtf8(sql));
    // No plan row exists beforehand; the call makes one for address 5 with METHOD 0, so the copied
    // months stand as entered values.
    CopyInvoicesToPlan(m_db->Transaction(), 1, 1, "2026", QDate(2026, 4, 15), QDate(2027, 4, 14));
    m_db->Transaction()->CommitRetaining();
    QCOMPARE(Rows("select ADRNUM, METHOD, MON_01, MON_02, KUM_12 from T_FI00010"),
             QStringList{"5|0|150|7|157"});
}

// The generated moc code needs just the class declaration above, so the two test functions that
// follow can be defined after it.
KC_TEST_MAIN(TestPlanModel)
#include "tst_planmodel.moc"

// "Planung rechnen" of a state whose rows hold the largest amounts the
// columns take: a season year of the largest amount in January, a fixed
// monthly value whose year is the largest amount, the cost of 100 % of the
// turnover, and the prior period at 100 % and halved.
void TestPlanModel::planningRunsAtTheLargestAmounts()
{
    const QString largest = QStringLiteral("922337203685477.5807");
    // A running share of 100 % from the first month puts the whole year into January; the
    // differences for the later months are zero and December's remainder is zero too.
    Exec("insert into T_FI00001 (MANDAT, SAINUM, SAITXT, KUM_01, KUM_02, KUM_03, KUM_04, KUM_05, KUM_06, KUM_07, "
         "KUM_08, KUM_09, KUM_10, KUM_11) values (1, 2, 'Januar', 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100)");
    Exec("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 1, 'Handel')");
    Exec("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 2, 'Dienst')");
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 6, 'Zweiter')");
    Exec("insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM, METHOD, SAINUM, SAIKUM) "
         "values (1, 1, '2026', 1, 5, 2, 2, " + largest + ")");
    // Twelve times this value is 922337203685477.5800, which is 0.0007 below the limit. One more
    // ten-thousandth per month would already pass it.
    Exec("insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM, METHOD, FIXMON) "
         "values (1, 1, '2026', 2, 6, 1, 76861433640456.4650)");
    Exec("insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 1, '4000', 'Waren')");
    // The cost row shares GESBER 1 with the first turnover row only. Its 100 % therefore refers to
    // that row's January, which just fits, and not to both rows together, which would not.
    Exec("insert into T_FI00030 (MANDAT, ZUSTAN, GSJAHR, GESBER, KONTEN, METHOD, UMSPZT) "
         "values (1, 1, '2026', 1, 1, 4, 100)");
    // Turnover is calculated before cost because the cost share reads the turnover months.
    QCOMPARE(CalculatePlan(m_db->Transaction(), TPlan::Turnover, 1, 1, "2026").Count, 2);
    QCOMPARE(CalculatePlan(m_db->Transaction(), TPlan::Cost, 1, 1, "2026").Count, 1);
    m_db->Transaction()->CommitRetaining();
    // As texts: the database's own digits.
    QCOMPARE(Rows("select ADRNUM, MON_01 || '', MON_02 || '', MON_12 || '', KUM_12 || '' from T_FI00010 "
                  "order by ADRNUM"),
             QStringList({"5|" + largest + "|0.0000|0.0000|" + largest,
                          "6|76861433640456.4650|76861433640456.4650|76861433640456.4650|922337203685477.5800"}));
    QCOMPARE(Rows("select MON_01 || '', KUM_12 || '' from T_FI00030"), QStringList({largest + "|" + largest}));

    // The next year from this one: at 100 % and halved.
    CopyPlan(m_db->Transaction(), TPlan::Turnover, 1, 1, "2026", 1, "2027");
    Exec("insert into T_FI00002 (MANDAT, BAS_ZUSTAN, BAS_GSJAHR, VOR_ZUSTAN, VOR_GSJAHR) values (1, 1, '2027', 1, '2026')");
    // VORPZT is a change relative to the prior period, so 0 copies the amounts and -50 halves
    // them. Half of 76861433640456.4650 is 38430716820228.2325, exact to the fourth decimal.
    Exec("update T_FI00010 set METHOD = 3, VORPZT = 0 where GSJAHR = '2027' and ADRNUM = 5");
    Exec("update T_FI00010 set METHOD = 3, VORPZT = -50 where GSJAHR = '2027' and ADRNUM = 6");
    QCOMPARE(CalculatePlan(m_db->Transaction(), TPlan::Turnover, 1, 1, "2027").Count, 2);
    m_db->Transaction()->CommitRetaining();
    QCOMPARE(Rows("select ADRNUM, MON_01 || '', KUM_12 || '' from T_FI00010 where GSJAHR = '2027' order by ADRNUM"),
             QStringList({"5|" + largest + "|" + largest, "6|38430716820228.2325|461168601842738.7900"}));
}

// A plan with rows whose year cannot be stored: a season row at the largest
// amount spreads it exactly (the last month takes the remainder); a fixed
// monthly value whose twelve months pass the column, a personnel row whose
// parts do and a cost share of a turnover month summed past the column are
// left as they were and named, and every other row is computed. The row
// calculation refuses such a row in German, naming it; the assistant's
// report names it.
void TestPlanModel::rowsPastTheLargestAmountAreNamed()
{
    const QString largest = QStringLiteral("922337203685477.5807");
    // Eleven months of 7,1234 %: their shares of the largest amount round up.
    QStringList kum;
    // The percentages are built from integers to avoid floating-point digits: month 1 gives 7.1234
    // and month 11 gives 78.3574, which leaves 21.6426 % for December.
    for (int m = 1; m <= 11; ++m)
        kum << QString("%1.%2").arg(m * 71234 / 10000).arg(m * 71234 % 10000, 4, 10, QChar('0'));
    Exec("insert into T_FI00001 (MANDAT, SAINUM, SAITXT, KUM_01, KUM_02, KUM_03, KUM_04, KUM_05, KUM_06, KUM_07, "
         "KUM_08, KUM_09, KUM_10, KUM_11) values (1, 3, 'Gleich', " + kum.join(", ") + ")");
    // Row 2 has 0.0001 more per month than the largest value that fits, so its year would be
    // 922337203685477.5812. The pay row for ANNA has two parts of 50000000000000, each of which
    // fits over twelve months, but their sum does not. Each plan also has an ordinary row, to show
    // that a refusal does not stop the others.
    for (const char* sql :
         {"insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 6, 'Zweiter')",
          "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM) values (1, 7, 'Eva', 'Dritte')",
          "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 8, 'Vierter')",
          "insert into T_FI00010 (MANDAT, TURNUM, ZUSTAN, GSJAHR, ADRNUM, METHOD, SAINUM, SAIKUM) "
          "values (1, 1, 1, '2026', 5, 2, 3, 922337203685477.5807)",
          "insert into T_FI00010 (MANDAT, TURNUM, ZUSTAN, GSJAHR, ADRNUM, METHOD, FIXMON) "
          "values (1, 2, 1, '2026', 6, 1, 76861433640456.4651)",
          "insert into T_FI00010 (MANDAT, TURNUM, ZUSTAN, GSJAHR, ADRNUM, METHOD, FIXMON) "
          "values (1, 3, 1, '2026', 7, 1, 100)",
          "insert into T_FI00010 (MANDAT, TURNUM, ZUSTAN, GSJAHR, ADRNUM, MON_01) "
          "values (1, 4, 1, '2026', 8, 900000000000000)",
          "insert into T_FI00020 (MANDAT, PAYNUM, ZUSTAN, GSJAHR, SYSUSR, METHOD, FIXPER, FIXNE1) "
          "values (1, 1, 1, '2026', 'ANNA', 1, 50000000000000, 50000000000000)",
          "insert into T_FI00020 (MANDAT, PAYNUM, ZUSTAN, GSJAHR, SYSUSR, METHOD, FIXPER) "
          "values (1, 2, 1, '2026', 'BERT', 1, 10)",
          "insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 1, '4000', 'Waren')",
          "insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 2, '4100', 'Miete')",
          "insert into T_FI00030 (MANDAT, COSNUM, ZUSTAN, GSJAHR, KONTEN, METHOD, UMSPZT) "
          "values (1, 1, 1, '2026', 1, 4, 10)",
          "insert into T_FI00030 (MANDAT, COSNUM, ZUSTAN, GSJAHR, KONTEN, METHOD, FIXMON) "
          "values (1, 2, 1, '2026', 2, 1, 20)"})
        Exec(QString::fromUtf8(sql));
    const TPlanCalculation turnover = CalculatePlan(m_db->Transaction(), TPlan::Turnover, 1, 1, "2026");
    // Rows 1 and 3 are computed and row 2 is refused. Row 4 has no method given and is neither
    // counted nor named; it is there for its January amount.
    QCOMPARE(turnover.Count, 2);
    QCOMPARE(turnover.Refused, QStringList{"Zeile 2 (Zweiter)"});
    const TPlanCalculation pay = CalculatePlan(m_db->Transaction(), TPlan::Pay, 1, 1, "2026");
    QCOMPARE(pay.Count, 1);
    QCOMPARE(pay.Refused, QStringList{"Zeile 1 (ANNA)"});
    // The first month's turnover passes the column: its share is named.
    const TPlanCalculation cost = CalculatePlan(m_db->Transaction(), TPlan::Cost, 1, 1, "2026");
    QCOMPARE(cost.Count, 1);
    QCOMPARE(cost.Refused, QStringList{"Zeile 1 (4000 Waren)"});
    m_db->Transaction()->CommitRetaining();
    // Each of the eleven shares is 65701768367331.30998 rounded up to .3100. December rounded by
    // itself would be .1709 and the year would pass the limit by 0.0002; as a remainder it is
    // .1707 and the year meets the limit exactly.
    QCOMPARE(Rows("select TURNUM, MON_01 || '', MON_12 || '', KUM_11 || '', KUM_12 || '' from T_FI00010 "
                  "order by TURNUM"),
             QStringList({"1|65701768367331.3100|199617751644833.1707|722719452040644.4100|" + largest,
                          "2|0.0000|0.0000|0.0000|0.0000", "3|100.0000|100.0000|1100.0000|1200.0000",
                          "4|900000000000000.0000|0.0000|900000000000000.0000|900000000000000.0000"}));
    QCOMPARE(Rows("select COSNUM, KUM_12 from T_FI00030 order by COSNUM"), QStringList({"1|0", "2|240"}));
    QCOMPARE(Rows("select PAYNUM, KUM_12 from T_FI00020 order by PAYNUM"), QStringList({"1|0", "2|120"}));

    // The row calculation refuses the row in German.
    QString message;
    try {
        // Row 2 is the one the bulk run refused. Called singly, it raises an error instead of
        // returning a list. Without an exception the message stays empty and the comparison below
        // fails.
        RunRowProcedure(m_db->Transaction(), TPlan::Turnover, 1, 2);
    } catch (const EIBError& e) {
        message = e.UserMessage();
    }
    QCOMPARE(message, QString::fromUtf8("Die Werte der Zeile 2 (Zweiter) passen nicht in die Datenbank (Beträge bis "
                                        "922.337.203.685.477,5807, auch die Jahressumme). Die Zeile wurde nicht "
                                        "gerechnet."));

    // The assistant computes what fits and names the rest.
    TAssistantInput input;
    input.Turnover = input.User = input.Cost = true;
    input.ZUSTAN = 1;
    input.GSJAHR = "2026";
    // Runs over the already calculated plan and must give the same counts and refusals as the
    // separate calls above, since the refused rows kept their method and parameters. The report
    // lists the counts first and then the refused rows under the same headings.
    const TAssistantRun run = RunAssistant(m_db->Transaction(), 1, TAssistant::Calc, input, {});
    QCOMPARE(CalcReport(run), QString::fromUtf8("Berechnet\n\nUmsätze: 2\nMitarbeiter: 1\nKonten: 1\n\n"
                                                "Nicht berechnet, da die Werte nicht in die Datenbank passen (Beträge "
                                                "bis 922.337.203.685.477,5807, auch die Jahressumme):\n"
                                                "Umsätze: Zeile 2 (Zweiter)\nMitarbeiter: Zeile 1 (ANNA)\n"
                                                "Konten: Zeile 1 (4000 Waren)"));
}
