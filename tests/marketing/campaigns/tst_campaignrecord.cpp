// The campaign record as the database keeps it and the campaign logic
// reads it, against a real database: the quotients (zero divisor, half to
// even), the totals and the plan figures that follow from the typed one,
// the counts following the campaign contacts, the further costs reaching
// the campaign, the deviations and traffic lights, adding addresses (all or
// nothing, the messages), the campaign addresses' statement and the
// statistics' captions and colours.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "core/language/Global_LanguageList.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

namespace {

// Expected figures are given as text, so that a value such as 6.67 is compared as a decimal and
// not as a double near it.
Money M(const char* iText) { return Money::FromText(QString::fromLatin1(iText)).value(); }

} // namespace

// The figures tested here are mostly worked out by the database: a test changes contacts, costs or
// plan values and then reads the campaign's row again through Figure(). init() gives each test row
// a new database with addresses 1 to 5 and the active campaign 7 without contacts, so the expected
// counts can be worked out from the test body alone.
class TestCampaignRecord : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void quotientsRoundHalfToEven_data();
    void quotientsRoundHalfToEven();
    void planFiguresFollowTheTypedOne_data();
    void planFiguresFollowTheTypedOne();
    void countsFollowTheContacts();
    void furtherCostsReachTheCampaign();
    void deviationAndTrafficLight_data();
    void deviationAndTrafficLight();
    void addingReportsWhatWasThere_data();
    void addingReportsWhatWasThere();
    void addingFailingMidwayChangesNothing();
    void contactsHideOtherUsersPrivateAddresses();
    void deleteListOnlyForSysdba();
    void deletedCampaignTakesItsContacts();
    void statisticsCaptionsAndColours_data();
    void statisticsCaptionsAndColours();

private:
    IBTransaction* Tr() { return m_db->Transaction(); }
    void Exec(const QString& iSql) { KcTest::ExecCommitted(Tr(), iSql); }
    // Reads the figures again on each call and keeps nothing, so it shows what the last statement
    // made of them.
    Money Figure(int iKAMNUM, const char* iColumn)
    {
        return ReadCampaignFigures(Tr(), 1, iKAMNUM).value(QLatin1String(iColumn));
    }
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestCampaignRecord::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // arg() replaces both places marked %1, so address 3 is named "N3". None of the addresses is
    // private until a test changes that.
    for (int a = 1; a <= 5; ++a)
        Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, PRIVAT, SYSUSR) values (1, %1, 'N%1', 'F', 'SYSDBA')")
                 .arg(a));
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 7, 'Messe', 'T')");
}

void TestCampaignRecord::cleanup() { m_db.reset(); }

// The third argument is a factor applied before rounding: 1/3 with 100 gives 33.33, whereas
// rounding first would give 33.00. The exact halves go to the even digit: 1/8 = 0.125 gives 0.12,
// 3/8 = 0.375 gives 0.38, and -5/8 = -0.625 gives -0.62. A zero divisor gives 0 and not an error.
void TestCampaignRecord::quotientsRoundHalfToEven_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("m");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero divisor") << "5" << "0" << 100 << "0";
    QTest::newRow("a third") << "1" << "3" << 1 << "0.33";
    QTest::newRow("two thirds") << "2" << "3" << 1 << "0.67";
    QTest::newRow("half down to even") << "1" << "8" << 1 << "0.12";
    QTest::newRow("half up to even") << "3" << "8" << 1 << "0.38";
    QTest::newRow("negative half to even") << "-5" << "8" << 1 << "-0.62";
    QTest::newRow("percent") << "1" << "3" << 100 << "33.33";
}

void TestCampaignRecord::quotientsRoundHalfToEven()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, m);
    QFETCH(QString, expected);
    IBSQL q(Tr());
    // Asks for the result as an exact decimal; as a double, the last digit of a rounded half could
    // not be judged.
    q.SetExactValues(true);
    // The casts give the two parameters a type with two decimals, as the amounts have.
    // RDB$DATABASE holds exactly one row, so the function is called once.
    q.SetSQL(QStringLiteral("select F_MA00001Q(cast(:A as numeric(18,2)), cast(:B as numeric(18,2)), :M) "
                            "from RDB$DATABASE"));
    q.SetParam(QStringLiteral("A"), a);
    q.SetParam(QStringLiteral("B"), b);
    q.SetParam(QStringLiteral("M"), m);
    q.ExecQuery();
    QVERIFY(q.Next());
    QCOMPARE(Money::FromDb(q.Value(0)).value(), Money::FromText(expected).value());
}

void TestCampaignRecord::planFiguresFollowTheTypedOne_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("poscnt");
    QTest::addColumn<QString>("pospzt");
    QTest::addColumn<QString>("medcpi");
    // 4 addresses, costs 2.50 per address and 10 absolute: 20.00 in all.
    QTest::newRow("percent typed") << "POSPZT" << "PLN_POSPZT" << "25" << "1" << "25" << "20";
    // 3 of 4 is 75 %, and 20.00 / 3 is rounded to 6.67.
    QTest::newRow("count typed") << "POSCNT" << "PLN_POSCNT" << "3" << "3" << "75" << "6.67";
    // Worked backwards: 20.00 / 8 gives 2.5 answers, which is 62.5 % of 4. The count is not
    // rounded to whole answers.
    QTest::newRow("cost per answer typed") << "MEDCPI" << "PLN_MEDCPI" << "8" << "2.5" << "62.5" << "8";
    QTest::newRow("no answers: 0, not a division by zero") << "POSCNT" << "PLN_POSCNT" << "0" << "0" << "0" << "0";
}

void TestCampaignRecord::planFiguresFollowTheTypedOne()
{
    QFETCH(QString, type);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, poscnt);
    QFETCH(QString, pospzt);
    QFETCH(QString, medcpi);
    // The contacts come first, because the costs per address and the percentage both rest on the
    // number of addresses. Each call has to report one address added.
    for (int a = 1; a <= 4; ++a)
        QCOMPARE(AddAddressToCampaign(Tr(), 1, 7, a), 1);
    WriteCampaignFigure(Tr(), 1, 7, QStringLiteral("PLN_HSKADR"), M("2.5"));
    WriteCampaignFigure(Tr(), 1, 7, QStringLiteral("PLN_PORABS"), M("10"));
    // PLN_CALTYP names the figure the user typed; the other two follow from it. It is set before
    // the figure is written, so that the new value is the one kept.
    Exec(QStringLiteral("update T_MA00001 set PLN_CALTYP = '%1' where KAMNUM = 7").arg(type));
    WriteCampaignFigure(Tr(), 1, 7, column, Money::FromText(value).value());
    QCOMPARE(Figure(7, "IST_ADRCNT"), M("4"));
    QCOMPARE(Figure(7, "PLN_HSKGES"), M("10"));
    // 4 x 2.50 plus 10 absolute makes 20, and 20 / 4 makes the 5 per address. These are the same
    // in all rows, whichever figure was typed.
    QCOMPARE(Figure(7, "PLN_MEDGES"), M("20"));
    QCOMPARE(Figure(7, "PLN_MEDADR"), M("5"));
    QCOMPARE(Figure(7, "PLN_POSCNT"), Money::FromText(poscnt).value());
    QCOMPARE(Figure(7, "PLN_POSPZT"), Money::FromText(pospzt).value());
    QCOMPARE(Figure(7, "PLN_MEDCPI"), Money::FromText(medcpi).value());
}

void TestCampaignRecord::countsFollowTheContacts()
{
    // The type of a result decides which count it enters: 1 positive, 2 negative, 0 neutral.
    Exec("insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 1, 'Interesse', 1)");
    Exec("insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 2, 'Absage', 2)");
    for (int a = 1; a <= 4; ++a)
        AddAddressToCampaign(Tr(), 1, 7, a);
    WriteCampaignFigure(Tr(), 1, 7, QStringLiteral("IST_CALABS"), M("30"));
    // Two positive results, one negative, and address 4 without any. That gives 3 results of 4
    // addresses, 75 %, and 2 positive ones, 50 %. The costs of 30 spread over 2 positive answers
    // are 15 each.
    Exec("update T_KT00001 set ERGEBN = 1 where REFNUM = 7 and ADRNUM in (1, 2)");
    Exec("update T_KT00001 set ERGEBN = 2 where REFNUM = 7 and ADRNUM = 3");
    QCOMPARE(Figure(7, "IST_ADRCNT"), M("4"));
    QCOMPARE(Figure(7, "IST_ERGCNT"), M("3"));
    QCOMPARE(Figure(7, "IST_POSCNT"), M("2"));
    QCOMPARE(Figure(7, "IST_NEGCNT"), M("1"));
    QCOMPARE(Figure(7, "IST_ERGPZT"), M("75"));
    QCOMPARE(Figure(7, "IST_POSPZT"), M("50"));
    QCOMPARE(Figure(7, "IST_MEDCPI"), M("15"));
    // A result changing its type, and contacts leaving.
    Exec("update T_ST00200 set ERGTYP = 0 where ERGEBN = 2");
    QCOMPARE(Figure(7, "IST_NEGCNT"), M("0"));
    QCOMPARE(Figure(7, "IST_NEUCNT"), M("1"));
    // Takes one positive contact and the one without a result. Addresses 2 and 3 remain, with one
    // positive answer, so the costs per answer rise to 30 / 1.
    Exec("delete from T_KT00001 where REFNUM = 7 and ADRNUM in (1, 4)");
    QCOMPARE(Figure(7, "IST_ADRCNT"), M("2"));
    QCOMPARE(Figure(7, "IST_POSCNT"), M("1"));
    QCOMPARE(Figure(7, "IST_MEDCPI"), M("30"));
    // The catalogue's recount agrees.
    Exec("execute procedure P_MA00002A(1, 7)");
    QCOMPARE(Figure(7, "IST_ADRCNT"), M("2"));
    QCOMPARE(Figure(7, "IST_ERGCNT"), M("2"));
}

void TestCampaignRecord::furtherCostsReachTheCampaign()
{
    // Two addresses, so each cost per address counts twice in the totals below.
    AddAddressToCampaign(Tr(), 1, 7, 1);
    AddAddressToCampaign(Tr(), 1, 7, 2);
    // Without any lines the numbering starts at 1, and the next call takes the line just stored
    // into account.
    QCOMPARE(NextFurtherCostNumber(Tr(), 1, 7), 1);
    Exec("insert into T_MA00002 (MANDAT, KAMNUM, WEINUM, PLN_WEIADR, PLN_WEIABS, IST_WEIABS) values (1, 7, 1, 1.5, 100, 40)");
    QCOMPARE(NextFurtherCostNumber(Tr(), 1, 7), 2);
    // The columns left out in either line add nothing: PLN_WEIABS stays 100 and IST_WEIABS stays
    // 40.
    Exec("insert into T_MA00002 (MANDAT, KAMNUM, WEINUM, PLN_WEIADR, IST_WEIADR) values (1, 7, 2, 0.5, 3)");
    QCOMPARE(Figure(7, "PLN_WEIADR"), M("2"));
    QCOMPARE(Figure(7, "PLN_WEIABS"), M("100"));
    QCOMPARE(Figure(7, "IST_WEIADR"), M("3"));
    QCOMPARE(Figure(7, "IST_WEIABS"), M("40"));
    // Planned: (1.5 + 0.5) x 2 addresses + 100 = 104. Actual: 3 x 2 + 40 = 46.
    QCOMPARE(Figure(7, "PLN_WEIGES"), M("104"));
    QCOMPARE(Figure(7, "IST_MEDGES"), M("46"));
    // Changing a line and deleting one both have to reach the sums. What remains is 1.5 per
    // address, so the total is 1.5 x 2 = 3.
    Exec("update T_MA00002 set PLN_WEIABS = 0 where WEINUM = 1");
    Exec("delete from T_MA00002 where WEINUM = 2");
    QCOMPARE(Figure(7, "PLN_WEIADR"), M("1.5"));
    QCOMPARE(Figure(7, "PLN_MEDGES"), M("3"));
    // A typed value of the further kind is refused: only the lines make it.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             WriteCampaignFigure(Tr(), 1, 7, QStringLiteral("PLN_WEIADR"), M("1")));
}

void TestCampaignRecord::deviationAndTrafficLight_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<bool>("lowerIsBetter");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("light");
    // With a plan of 0 there is nothing to divide by, so the percentage is 0. The light still
    // turns "-", because it looks at the deviation of 50 and not at the percentage.
    QTest::newRow("plan 0: 0 %, light by the sign") << "0" << "50" << true << "0" << "-";
    QTest::newRow("costs as planned") << "100" << "100" << true << "0" << "*";
    QTest::newRow("costs below plan") << "100" << "80" << true << "-20" << "+";
    QTest::newRow("costs above plan") << "100" << "125" << true << "25" << "-";
    // 1 / 3 as a percentage keeps four decimals. Here more is better, so the same positive sign
    // that is bad for costs gives "+".
    QTest::newRow("more answers than planned") << "3" << "4" << false << "33.3333" << "+";
    QTest::newRow("fewer answers") << "3" << "0" << false << "-100" << "-";
}

void TestCampaignRecord::deviationAndTrafficLight()
{
    QFETCH(QString, plan);
    QFETCH(QString, actual);
    QFETCH(bool, lowerIsBetter);
    QFETCH(QString, percent);
    QFETCH(QString, light);
    const Money p = Money::FromText(plan).value(), a = Money::FromText(actual).value();
    QCOMPARE(CampaignDeviation(p, a), a - p);
    QCOMPARE(CampaignDeviationPercent(p, a), Money::FromText(percent).value());
    // The light takes the amount, not the percentage. lowerIsBetter turns the meaning of the sign
    // round, and a deviation of 0 gives "*" .
    QCOMPARE(CampaignTrafficLight(CampaignDeviation(p, a), lowerIsBetter), light);
}

void TestCampaignRecord::addingReportsWhatWasThere_data()
{
    QTest::addColumn<QList<int>>("there");
    QTest::addColumn<QList<int>>("added");
    QTest::addColumn<QString>("message");
    // A single address gets a short sentence without numbers; several get one line for each count.
    // When everything was new there is no message to show.
    QTest::newRow("one already there") << QList<int>{1} << QList<int>{1} << "Adresse bereits vorhanden.";
    QTest::newRow("three, one there") << QList<int>{2} << QList<int>{1, 2, 3}
                                      << "2 Adresse(n) eingefügt.\r\n1 Adresse(n) bereits vorhanden.";
    QTest::newRow("all new: no message") << QList<int>{} << QList<int>{4, 5} << "";
}

void TestCampaignRecord::addingReportsWhatWasThere()
{
    QFETCH(QList<int>, there);
    QFETCH(QList<int>, added);
    QFETCH(QString, message);
    for (int a : there)
        AddAddressToCampaign(Tr(), 1, 7, a);
    int steps = 0;
    // The callback runs once for each address asked for, including those already there, so it can
    // drive a progress bar whose end is the size of the list.
    const TCampaignAddResult result = AddAddressesToCampaign(Tr(), 1, 7, added, [&steps] { ++steps; });
    QCOMPARE(steps, int(added.size()));
    QCOMPARE(CampaignAddedMessage(result), message);
    // Compared with the size of the union of both lists: an address that was there already must
    // not appear a second time.
    QCOMPARE(CampaignAddressNumbers(Tr(), 1, 7).size(), QSet<int>(there.begin(), there.end()).unite(QSet<int>(added.begin(), added.end())).size());
}

void TestCampaignRecord::addingFailingMidwayChangesNothing()
{
    Exec("create exception E_TEST 'Adresse gesperrt'");
    // Refuses address 3 in the middle of the list, when 1 and 2 have gone in. Exec() commits the
    // exception and the trigger, as such definitions take effect only with the commit.
    Exec("create trigger TR_TEST for T_KT00001 before insert as begin if (new.ADRNUM = 3) then exception E_TEST; end");
    const TCampaignAddResult result = AddAddressesToCampaign(Tr(), 1, 7, {1, 2, 3, 4});
    QVERIFY(result.Failed);
    QVERIFY(CampaignAddedMessage(result).contains(QStringLiteral("Adresse gesperrt")));
    QVERIFY(CampaignAddedMessage(result).startsWith(QStringLiteral("Es wurde keine Adresse eingefügt.")));
    // Addresses 1 and 2 have to be taken back as well, and the campaign's own count with them.
    QVERIFY(CampaignAddressNumbers(Tr(), 1, 7).isEmpty());
    QCOMPARE(Figure(7, "IST_ADRCNT"), M("0"));
}

void TestCampaignRecord::contactsHideOtherUsersPrivateAddresses()
{
    Exec("update T_AD00001 set PRIVAT = 'T', SYSUSR = 'ANNA' where ADRNUM = 2");
    for (int a = 1; a <= 3; ++a)
        AddAddressToCampaign(Tr(), 1, 7, a);
    // Returns the address numbers the list statement yields with a given privacy fragment. They
    // are taken from the sixth column, so a change in the statement's column order has to be
    // followed here. Sorting makes the comparison independent of the statement's order.
    const auto listed = [this](const QString& iPrivateB) {
        QList<int> numbers;
        for (const QVariantList& row : IBSQL::SelectRows(Tr(), CampaignContactsSQL(1, 7, QString(), iPrivateB)))
            numbers << row.value(5).toInt();
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    QCOMPARE(listed(QString()), (QList<int>{1, 2, 3}));
    // The fragment as it looks for the user BERND, with B as the alias of the address. A row
    // passes for SYSDBA, for its owner or when it is not private, so address 2, private and owned
    // by ANNA, drops out.
    const QString otherUser =
        QStringLiteral(" and  (('SYSDBA' = 'BERND') or (B.SYSUSR = 'BERND') or  (B.PRIVAT = 'F')) ");
    QCOMPARE(listed(otherUser), (QList<int>{1, 3}));
    // A filter fragment of alias A narrows the list.
    QCOMPARE(IBSQL::SelectRows(Tr(), CampaignContactsSQL(1, 7, QStringLiteral(" and A.ADRNUM = 3"), QString())).size(), 1);
}

void TestCampaignRecord::deleteListOnlyForSysdba()
{
    QVERIFY(MayDeleteCampaignList(QStringLiteral("SYSDBA")));
    QVERIFY(!MayDeleteCampaignList(QStringLiteral("ANNA")));
    for (int a = 1; a <= 2; ++a)
        AddAddressToCampaign(Tr(), 1, 7, a);
    // The condition is used here in a plain delete without a table alias, so it must not refer to
    // one.
    Exec(QStringLiteral("delete from T_KT00001 where ") + CampaignContactsCondition(1, 7));
    QVERIFY(CampaignAddressNumbers(Tr(), 1, 7).isEmpty());
    // Deleting contacts in one statement has to bring the count down just as single deletions do.
    QCOMPARE(Figure(7, "IST_ADRCNT"), M("0"));
}

// A deleted campaign takes its contacts (and their notes) with it, so that
// they no longer count in the contact analyses; other records' contacts
// stay.
void TestCampaignRecord::deletedCampaignTakesItsContacts()
{
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 8, 'Post', 'T')");
    for (int a = 1; a <= 3; ++a)
        AddAddressToCampaign(Tr(), 1, 7, a);
    AddAddressToCampaign(Tr(), 1, 8, 1);
    // Carries the same number 7 but another REFTYP. It must survive, which shows that the deletion
    // goes by type and number together.
    Exec("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 900, 'ALL', 7, 1, current_date)");
    // Gives each of the three contacts of campaign 7 a note. No other notes exist, so the whole
    // table has to be empty afterwards.
    Exec("insert into T_KT00003 (MANDAT, KONNUM, MEMNUM, MEMBEZ) select MANDAT, KONNUM, 1, 'Notiz' from T_KT00001 "
         "where REFTYP = 'KAM' and REFNUM = 7");
    Tr()->CommitRetaining();
    Exec("delete from T_MA00001 where MANDAT = 1 and KAMNUM = 7");
    QCOMPARE(IBSQL::SelectValue(Tr(), "select count(*) from T_KT00001 where REFTYP = 'KAM' and REFNUM = 7").toInt(), 0);
    QCOMPARE(IBSQL::SelectValue(Tr(), "select count(*) from T_KT00003").toInt(), 0);
    QCOMPARE(IBSQL::SelectValue(Tr(), "select count(*) from T_KT00001 where REFTYP = 'KAM' and REFNUM = 8").toInt(), 1);
    QCOMPARE(IBSQL::SelectValue(Tr(), "select count(*) from T_KT00001 where KONNUM = 900").toInt(), 1);
    QCOMPARE(Figure(8, "IST_ADRCNT"), M("1"));
}

// The tabs 0, 1 and 2 are result, type and channel. Colours are names here, and an empty text
// leaves the choice to the chart. A result colours only its bar, a type both bar and pie, a
// channel neither. The expected caption for empty and unknown values is read from TextNone, so it
// follows whatever that text holds.
void TestCampaignRecord::statisticsCaptionsAndColours_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("pie");
    QTest::newRow("result, positive") << 0 << QVariant(1) << "Interesse" << "lime" << "";
    QTest::newRow("result, negative") << 0 << QVariant(2) << "Absage" << "red" << "";
    QTest::newRow("no result") << 0 << QVariant() << TextNone << "blue" << "";
    QTest::newRow("unknown result") << 0 << QVariant(9) << TextNone << "blue" << "";
    QTest::newRow("type neutral") << 1 << QVariant(0) << "Neutral" << "yellow" << "yellow";
    QTest::newRow("type positive") << 1 << QVariant(1) << "Positiv" << "lime" << "lime";
    QTest::newRow("type negative") << 1 << QVariant(2) << "Negativ" << "red" << "red";
    QTest::newRow("no type") << 1 << QVariant() << TextNone << "blue" << "blue";
    QTest::newRow("channel: the chart's colours") << 2 << QVariant(1) << "Telefon" << "" << "";
}

void TestCampaignRecord::statisticsCaptionsAndColours()
{
    QFETCH(int, tab);
    QFETCH(QVariant, value);
    QFETCH(QString, caption);
    QFETCH(QString, bar);
    QFETCH(QString, pie);
    // Tab 1 receives the result texts too, although its values are types: value 1 must give
    // "Positiv" and not "Interesse".
    const QMap<int, QString> texts =
        tab == 2 ? QMap<int, QString>{{1, "Telefon"}} : QMap<int, QString>{{1, "Interesse"}, {2, "Absage"}};
    const QMap<int, int> types{{1, 1}, {2, 2}};
    const TCampaignResultPoint point = CampaignResultPoint(tab, value, 4, texts, types);
    QCOMPARE(point.Caption, caption);
    QCOMPARE(point.BarColor, bar);
    QCOMPARE(point.PieColor, pie);
    QCOMPARE(point.Count, 4);
    // The statement groups the campaign's contacts, largest group first; an
    // empty campaign has no groups.
    QCOMPARE(CampaignStatisticsColumn(tab), QStringList({"ERGEBN", "ERGTYP", "ERGWEG", "ERGTHE"}).value(tab));
    // Campaign 7 has no contacts in this test. A grouped statement then returns no rows at all,
    // not one row with a count of 0.
    QVERIFY(IBSQL::SelectRows(Tr(), CampaignStatisticsSQL(1, 7, CampaignStatisticsColumn(tab))).isEmpty());
}

KC_TEST_MAIN(TestCampaignRecord)
#include "tst_campaignrecord.moc"
