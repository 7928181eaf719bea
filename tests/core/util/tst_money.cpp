// The amount type: exact sums, products and quotients rounded once half to
// even, the deviation percent of the project windows, and the database's
// scaled numbers read without floating point.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "core/util/Money.h"
#include "platform/ib/IBExact.h"
#include "platform/ib/IBSQL.h"

#include <QLocale>
#include <QtTest>

// Checks Money as an amount of four decimals, counted in whole units of 0.0001. Each slot with a
// _data partner runs once per row of that table, and most numbers stand there as text, so that a
// rounding rule can be checked to the last digit. The arithmetic and percentage slots compute on
// parsed amounts; the others follow a number into the type or out of it, as a scaled integer, as
// typed or shown German text, as a table column or as a loose variant. Only databaseColumns needs
// a database.
class TestMoney : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void arithmetic_data();
    void arithmetic();
    void percentage_data();
    void percentage();
    void fromScaled_data();
    void fromScaled();
    void text_data();
    void text();
    void typed_data();
    void typed();
    void databaseColumns();
    void readValues_data();
    void readValues();
};

namespace {
// Dereferences the optional without a check, so it may be given only text that FromText can read.
Money M(const char* text) { return *Money::FromText(QString::fromLatin1(text)); }
} // namespace

void TestMoney::arithmetic_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("result");
    // 0.1 + 0.2 is exactly 0.3 (not so in floating point).
    QTest::newRow("sum exact") << "+" << "0.1" << "0.2" << "0.3";
    QTest::newRow("difference exact") << "-" << "10" << "12.0001" << "-2.0001";
    QTest::newRow("product rounded once") << "*" << "1.2345" << "1.0005" << "1.2351"; // 1.23511725
    // In units this is 1 * 5000 / 10000 = 0.5, a tie between 0 and 1 that goes to the even 0. The
    // next row gives 1.5 units and goes up to the even 2.
    QTest::newRow("product half to even, down") << "*" << "0.0001" << "0.5" << "0";       // 0.00005
    QTest::newRow("product half to even, up") << "*" << "0.0003" << "0.5" << "0.0002";    // 0.00015
    // Ties below zero mirror those above: -0.5 units become 0 and -1.5 units become -2. Rounding
    // by floor would give -1 in the first case.
    QTest::newRow("product negative half") << "*" << "-0.0001" << "0.5" << "0";
    QTest::newRow("product negative half up") << "*" << "-0.0003" << "0.5" << "-0.0002";
    // 100000 units divided by 3 are 33333.33 units, no tie, so the nearest unit is taken.
    QTest::newRow("quotient") << "/" << "10" << "3" << "3.3333";
    QTest::newRow("quotient half to even") << "/" << "0.0001" << "2" << "0";
    // A zero divisor yields the zero amount instead of an error, so a caller can't tell it from a
    // real zero quotient.
    QTest::newRow("quotient by zero") << "/" << "5" << "0" << "0";
}

void TestMoney::arithmetic()
{
    QFETCH(QString, op);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, result);
    // A row whose text can't be read would dereference an empty optional here, so operands must
    // stay within what FromText accepts.
    const Money x = *Money::FromText(a), y = *Money::FromText(b);
    Money r;
    if (op == "+")
        r = x + y;
    else if (op == "-")
        r = x - y;
    else if (op == "*")
        r = Money::Product(x, y);
    else
        r = Money::Quotient(x, y);
    // Compares amounts and not texts, so the expected value may be written without trailing zeros.
    QCOMPARE(r, *Money::FromText(result));
}

void TestMoney::percentage_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("deviation");
    QTest::addColumn<QString>("percent");
    QTest::newRow("10 planned, 12 actual") << "10" << "12" << "2" << "20";
    // With nothing done the percent is 0, although -10 * 100 / 10 would give -100. This is why
    // Percentage is also given the actual amount.
    QTest::newRow("nothing done yet") << "10" << "0" << "-10" << "0";
    // A plan of zero can't be a divisor; the deviation stays 5 while the percent is 0.
    QTest::newRow("nothing planned") << "0" << "5" << "5" << "0";
    QTest::newRow("all zero") << "0" << "0" << "0" << "0";
    QTest::newRow("on plan") << "7" << "7" << "0" << "0";
    // 1 * 100 / 3 is cut to four decimals by the same rounding as a quotient.
    QTest::newRow("four decimals") << "3" << "4" << "1" << "33.3333";
    // 0.0001 * 100 / 8 = 0.00125 -> 0.0012 (even); 0.0003 * 100 / 8 = 0.00375 -> 0.0038
    QTest::newRow("half to even, down") << "8" << "8.0001" << "0.0001" << "0.0012";
    QTest::newRow("half to even, up") << "8" << "8.0003" << "0.0003" << "0.0038";
    // -0.0001 * 100 / 8 = -0.00125 lies halfway between -0.0012 and -0.0013 and goes to the even
    // last digit.
    QTest::newRow("negative half") << "8" << "7.9999" << "-0.0001" << "-0.0012";
}

void TestMoney::percentage()
{
    QFETCH(QString, plan);
    QFETCH(QString, actual);
    QFETCH(QString, deviation);
    QFETCH(QString, percent);
    const Money p = *Money::FromText(plan), a = *Money::FromText(actual);
    QCOMPARE(a - p, *Money::FromText(deviation));
    // The arguments are the deviation, the actual amount and the plan, in that order. All three
    // are Money, so a swap would still compile.
    QCOMPARE(Money::Percentage(a - p, a, p), *Money::FromText(percent));
}

void TestMoney::fromScaled_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("scale");
    QTest::addColumn<qint64>("money"); // units of Money; -1 with valid false
    QTest::addColumn<bool>("valid");
    // 12345 at scale 2 means 123.45; reaching four decimals takes a factor of 100, hence 1234500
    // units.
    QTest::newRow("numeric(18,2)") << qint64(12345) << 2 << qint64(1234500) << true;
    QTest::newRow("numeric(18,4)") << qint64(12345) << 4 << qint64(12345) << true;
    QTest::newRow("integer") << qint64(7) << 0 << qint64(70000) << true;
    // Six decimals are two too many: 1234550 / 100 = 12345.5, and the tie goes to the even 12346.
    // In the next row 12344.5 stays at 12344.
    QTest::newRow("six decimals, half to even") << qint64(1234550) << 6 << qint64(12346) << true;
    QTest::newRow("six decimals, half down to even") << qint64(1234450) << 6 << qint64(12344) << true;
    // Scale 0 needs a factor of 10000, which the largest 64-bit value can't take, so the result is
    // empty and not a wrapped number.
    QTest::newRow("too large") << std::numeric_limits<qint64>::max() << 0 << qint64(-1) << false;
}

void TestMoney::fromScaled()
{
    QFETCH(qint64, units);
    QFETCH(int, scale);
    QFETCH(qint64, money);
    QFETCH(bool, valid);
    const auto m = Money::FromScaled(units, scale);
    // The optional is checked first; on a refused row the units are not looked at, since there is
    // no value to read.
    QCOMPARE(m.has_value(), valid);
    if (valid)
        QCOMPARE(m->Units(), money);
}

void TestMoney::text_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // 12.5 hundredths are a tie and go to the even 12, whereas the 13.5 of the next row go to 14.
    QTest::newRow("grouped, two decimals") << "1234567.125" << 2 << "1.234.567,12";
    QTest::newRow("half to even up") << "0.135" << 2 << "0,14";
    QTest::newRow("negative") << "-2.5" << 1 << "-2,5";
    QTest::newRow("percent one decimal") << "33.3333" << 1 << "33,3";
    QTest::newRow("no decimals, half to even") << "2.5" << 0 << "2";
}

void TestMoney::text()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // The locale is passed explicitly, so the expected separators don't depend on the machine's
    // settings.
    QCOMPARE(Money::FromText(value)->Text(decimals, QLocale(QLocale::German)), text);
}

// What the user types is read the one way every editor reads numbers: the
// German way, "1.500" is 1500.
void TestMoney::typed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value"); // empty: refused
    QTest::newRow("thousands") << "1.500" << "1500";
    QTest::newRow("grouped with decimals") << " 1.234,56 " << "1234.56";
    QTest::newRow("comma") << "12,5" << "12.5";
    // A grouping point must be followed by three digits, so German reading fails here and the
    // point counts as the decimal sign. "1.500" above does read as German and never gets that far.
    QTest::newRow("point where German refuses") << "1234.5" << "1234.5";
    QTest::newRow("negative") << "-0,0001" << "-0.0001";
    QTest::newRow("rounded half to even") << "0,00005" << "0";
    QTest::newRow("rounded half to even, up") << "2,00015" << "2.0002";
    // As units this is 9223372036854775807, the largest 64-bit integer; one unit more, in the next
    // row, is refused.
    QTest::newRow("largest") << "922.337.203.685.477,5807" << "922337203685477.5807";
    QTest::newRow("too large") << "922.337.203.685.477,5808" << "";
    // All digits taken as one integer exceed 64 bits, yet the amount fits: 922337203685477580.75
    // units round to ...581. A reader that gathers the digits in 64 bits before rounding would
    // fail here.
    QTest::newRow("long tail rounded once") << "92233720368547,758075" << "92233720368547.7581";
    QTest::newRow("words") << "zwölf" << "";
    QTest::newRow("empty") << "" << "";
}

void TestMoney::typed()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    const std::optional<Money> read = Money::FromTyped(typed);
    // An empty expected value stands for refusal, so a typed zero has to be expected as "0".
    QCOMPARE(read.has_value(), !value.isEmpty());
    if (read)
        QCOMPARE(read->PlainText(), value);
}

// Both numeric kinds of the project tables come in and go out exactly.
void TestMoney::databaseColumns()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, PLN_STSINT, PLN_STSEXT) "
                    "values (1, 1, 'x', :A, :B)",
                {{"A", M("92233720368.5477").ToDb()}, {"B", M("0.0001").ToDb()}});
    IBSQL q(tr);
    // Must be set before the query runs: FromDb takes no double, as the last check of this slot
    // shows, so the columns have to arrive as exact numbers.
    q.SetExactValues(true);
    q.SetSQL("select PLN_STSINT, PLN_STSEXT, ERFWAH from T_PJ00001 where MANDAT = 1 and PRJNUM = 1");
    q.ExecQuery();
    QVERIFY(q.Next());
    QCOMPARE(*Money::FromDb(q.Value(0)), M("92233720368.5477"));
    QCOMPARE(*Money::FromDb(q.Value(1)), M("0.0001"));
    // The insert doesn't name ERFWAH, and the column reads as the default amount.
    QCOMPARE(*Money::FromDb(q.Value(2)), Money()); // numeric(18,2)
    // FromDb refuses a floating-point value, while FromValue, tested below, accepts and rounds
    // one.
    QVERIFY(!Money::FromDb(QVariant(1.5)).has_value());
}

// What a dataset or a plain select delivers, read as an amount.
void TestMoney::readValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("units");
    QTest::newRow("null") << QVariant() << qint64(0);
    QTest::newRow("scaled") << QVariant::fromValue(IBScaled{123456, 2}) << qint64(12345600);
    QTest::newRow("whole number") << QVariant(42) << qint64(420000);
    QTest::newRow("double") << QVariant(50000.5) << qint64(500005000);
    // The sum is 0.30000000000000004 as a double; rounding to whole units brings it back to 3000.
    QTest::newRow("double off by a hair") << QVariant(0.1 + 0.2) << qint64(3000);
    QTest::newRow("negative double") << QVariant(-4800.0) << qint64(-48000000);
    QTest::newRow("text") << QVariant(QStringLiteral("12,5")) << qint64(125000);
    // Text that can't be read counts as zero without any sign of failure. Where that matters,
    // FromTyped reports it through an empty optional.
    QTest::newRow("unreadable text") << QVariant(QStringLiteral("abc")) << qint64(0);
}

void TestMoney::readValues()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, units);
    QCOMPARE(Money::FromValue(value).Units(), units);
}

// The Q_OBJECT class is declared in a source file, so the moc output has to be included after it,
// or its meta-object code would be missing at link time.
KC_TEST_MAIN(TestMoney)
#include "tst_money.moc"
