// The values of fields without a database: German input read into each
// field type, out-of-range and malformed input refused, empty input as null,
// and values shown in their formats.
#include "support/TestMain.h"

#include "platform/ib/FieldValues.h"

#include <QDateTime>
#include <limits>

// Checks the conversion between input, typed field values and displayed text, with no database
// involved. Tables of rows feed three of the test slots: a _data slot fills columns, Qt Test runs
// its partner once per row, and the partner fetches the columns by name and compares. Reading goes
// from a QVariant through FieldValueOf or from text through ParseGermanDateTime, showing goes
// through FieldValueText. The field type is itself a table column, so it is declared to Qt's
// metatype system here. The comparison of two values has no table and is checked directly.
Q_DECLARE_METATYPE(TFieldType)

class TestFieldValues : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void readsTypedInput_data();
    void readsTypedInput();
    void parsesGermanDateTimes_data();
    void parsesGermanDateTimes();
    void showsValues_data();
    void showsValues();
    void comparesValues();
};

void TestFieldValues::readsTypedInput_data()
{
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expected");
    using T = TFieldType;
    // An invalid QVariant is the expected value both for refused input and for input accepted as
    // null; the ok column tells the two apart.
    const QVariant null;
    QTest::newRow("German decimal") << T::ftFloat << QVariant("1.234,5") << true << QVariant(1234.5);
    // An exact amount is a whole number of units with four decimal places, so 1234.56 is written
    // as 12345600 units.
    const auto exact = [](qint64 units) { return QVariant::fromValue(IBScaled{units, 4}); };
    QTest::newRow("decimal point") << T::ftBCD << QVariant("1234.56") << true << exact(12345600);
    // A lone full stop is grouping here, giving 1500 or 15000000 units, while in 1234.56 one row
    // above it is the decimal point.
    QTest::newRow("amount grouped") << T::ftBCD << QVariant("1.500") << true << exact(15000000);
    // 0,12345 is 1234.5 units, a tie. The even neighbour 1234 wins, where rounding half up would
    // give 1235.
    QTest::newRow("amount rounded half to even") << T::ftBCD << QVariant("0,12345") << true << exact(1234);
    // The largest qint64, 9223372036854775807, read as units of a ten-thousandth. The next row is
    // one unit more and must be refused, not wrapped to a negative amount.
    QTest::newRow("largest amount") << T::ftBCD << QVariant("922.337.203.685.477,5807") << true
                                    << exact(std::numeric_limits<qint64>::max());
    QTest::newRow("amount too large") << T::ftBCD << QVariant("922.337.203.685.477,5808") << false << null;
    // A double holds 0.1 only approximately, so the conversion has to round to four places to
    // arrive at exactly 1000 units.
    QTest::newRow("amount from a double") << T::ftBCD << QVariant(0.1) << true << exact(1000);
    QTest::newRow("negative comma") << T::ftFloat << QVariant(" -1,5 ") << true << QVariant(-1.5);
    QTest::newRow("float refused") << T::ftFloat << QVariant("1,2,3x") << false << null;
    QTest::newRow("infinity refused") << T::ftBCD << QVariant("inf") << false << null;
    QTest::newRow("not a number refused") << T::ftFloat << QVariant("nan") << false << null;
    QTest::newRow("integer grouped") << T::ftInteger << QVariant("1.234") << true << QVariant(1234);
    // A fraction is rounded to the nearest integer, not cut off: 2.6 gives 3, not 2.
    QTest::newRow("integer from a fraction") << T::ftInteger << QVariant(2.6) << true << QVariant(3);
    // Three billion lies above 2147483647, the largest 32-bit integer. The same text is accepted
    // in the next row, where the field has 64 bits.
    QTest::newRow("integer out of range") << T::ftInteger << QVariant("3.000.000.000") << false << null;
    QTest::newRow("large integer") << T::ftLargeint << QVariant("3.000.000.000") << true << QVariant(3000000000LL);
    QTest::newRow("integer refused") << T::ftInteger << QVariant("zwölf") << false << null;
    QTest::newRow("date") << T::ftDate << QVariant("1.2.2026") << true << QVariant(QDate(2026, 2, 1));
    // Two-digit years fall into two centuries: 26 becomes 2026 and 70 becomes 1970. The exact
    // border, between 49 and 50, is tested in parsesGermanDateTimes_data.
    QTest::newRow("short year this century") << T::ftDate << QVariant("01.02.26") << true << QVariant(QDate(2026, 2, 1));
    QTest::newRow("short year last century") << T::ftDate << QVariant("01.02.70") << true << QVariant(QDate(1970, 2, 1));
    QTest::newRow("ISO date") << T::ftDate << QVariant("2026-02-01") << true << QVariant(QDate(2026, 2, 1));
    // A day the month does not have is refused, not carried over into March.
    QTest::newRow("day out of range") << T::ftDate << QVariant("31.02.2026") << false << null;
    QTest::newRow("month out of range") << T::ftDate << QVariant("01.13.2026") << false << null;
    QTest::newRow("time") << T::ftTime << QVariant("8:30") << true << QVariant(QTime(8, 30));
    QTest::newRow("time out of range") << T::ftTime << QVariant("25:00") << false << null;
    QTest::newRow("timestamp") << T::ftDateTime << QVariant("01.02.2026 08:30") << true
                               << QVariant(QDateTime(QDate(2026, 2, 1), QTime(8, 30)));
    // A plain date in a timestamp field gets midnight as its time.
    QTest::newRow("timestamp from a date") << T::ftDateTime << QVariant(QDate(2026, 2, 1)) << true
                                           << QVariant(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    // Four digits without a separator are hours and minutes, so 0900 is 9:00. The timestamp row
    // below expects the same after a date.
    QTest::newRow("time as typed") << T::ftTime << QVariant("0900") << true << QVariant(QTime(9, 0));
    QTest::newRow("time with a full stop") << T::ftTime << QVariant("9.30") << true << QVariant(QTime(9, 30));
    QTest::newRow("timestamp with a typed time") << T::ftDateTime << QVariant("24.12.2026 0930") << true
                                                 << QVariant(QDateTime(QDate(2026, 12, 24), QTime(9, 30)));
    // A time part that cannot be read refuses the whole input; the valid date before it is not
    // kept on its own.
    QTest::newRow("timestamp refused") << T::ftDateTime << QVariant("01.02.2026 8 Uhr") << false << null;
    QTest::newRow("boolean yes") << T::ftBoolean << QVariant("Ja") << true << QVariant(true);
    QTest::newRow("boolean no") << T::ftBoolean << QVariant("falsch") << true << QVariant(false);
    QTest::newRow("boolean refused") << T::ftBoolean << QVariant("vielleicht") << false << null;
    QTest::newRow("fixed char trimmed") << T::ftFixedChar << QVariant("ab  ") << true << QVariant("ab");
    // Empty input counts as success with a null value, so ok is true here although nothing is
    // expected.
    QTest::newRow("empty text is null") << T::ftString << QVariant("") << true << null;
    QTest::newRow("blank number is null") << T::ftInteger << QVariant("   ") << true << null;
    QTest::newRow("blank date is null") << T::ftDate << QVariant(" ") << true << null;
    // Blanks are content in a memo, whereas in the number and date rows above they mean null.
    QTest::newRow("memo keeps blanks") << T::ftMemo << QVariant("  ") << true << QVariant("  ");
    QTest::newRow("null stays null") << T::ftFloat << null << true << null;
}

void TestFieldValues::readsTypedInput()
{
    QFETCH(TFieldType, type);
    QFETCH(QVariant, input);
    QFETCH(bool, ok);
    QFETCH(QVariant, expected);
    // The flag starts as the opposite of what is expected, so a conversion that forgets to set it
    // fails the comparison below.
    bool converted = !ok;
    const QVariant value = FieldValueOf(type, input, &converted);
    QCOMPARE(converted, ok);
    QCOMPARE(value, expected);
    // Refused input must come back as null too, not as a half-converted value.
    QCOMPARE(IsNullFieldValue(value), !expected.isValid());
    // The variant without a flag has to return the same value, which means null for refused input.
    QCOMPARE(ConvertedFieldValue(type, input), expected);
}

void TestFieldValues::parsesGermanDateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: refused
    QTest::newRow("date") << " 1.2.1970 " << QDateTime(QDate(1970, 2, 1), QTime(0, 0));
    // Border of the two-digit years: 49 is the last one read as 20xx, 50 the first one read as
    // 19xx.
    QTest::newRow("year 49") << "01.02.49" << QDateTime(QDate(2049, 2, 1), QTime(0, 0));
    QTest::newRow("year 50") << "01.02.50" << QDateTime(QDate(1950, 2, 1), QTime(0, 0));
    QTest::newRow("with time") << "1.2.2026 13:45" << QDateTime(QDate(2026, 2, 1), QTime(13, 45));
    QTest::newRow("with seconds") << "1.2.2026 13:45:10" << QDateTime(QDate(2026, 2, 1), QTime(13, 45, 10));
    QTest::newRow("ISO") << "2026-02-01T08:30:00" << QDateTime(QDate(2026, 2, 1), QTime(8, 30));
    QTest::newRow("time out of range") << "1.2.2026 25:00" << QDateTime();
    QTest::newRow("day out of range") << "30.02.2026" << QDateTime();
    // There is no success flag here, so empty text gives an invalid QDateTime just as refused text
    // does.
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("words") << "morgen" << QDateTime();
}

void TestFieldValues::parsesGermanDateTimes()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(ParseGermanDateTime(text), expected);
}

void TestFieldValues::showsValues_data()
{
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    using T = TFieldType;
    QTest::newRow("float plain, no grouping") << T::ftFloat << "" << QVariant(1234567.25) << "1234567,25";
    // The format is written with a comma for grouping and a point for decimals, yet the result
    // carries the German separators.
    QTest::newRow("float grouped") << T::ftBCD << "#,##0.00" << QVariant(-1234.5) << "-1.234,50";
    const auto exact = [](qint64 units) { return QVariant::fromValue(IBScaled{units, 4}); };
    // Rounded once, half to even, from the exact value, as the editors show it.
    QTest::newRow("amount half to even") << T::ftBCD << "#,##0.00" << exact(1250) << "0,12";
    // The amount ends in .5750, a tie that goes to the even ,58. Doubles of this size lie 1/512
    // apart, so a detour through one would give .57421875 and show ,57.
    QTest::newRow("amount beyond a double") << T::ftBCD << "#,##0.00" << exact(123456789012345750) << "12.345.678.901.234,58";
    QTest::newRow("largest amount") << T::ftBCD << "#,##0.00" << exact(std::numeric_limits<qint64>::max())
                                    << "922.337.203.685.477,58";
    // Without a format the trailing zero of 1059.9550 is dropped and no grouping is added.
    QTest::newRow("amount plain") << T::ftBCD << "" << exact(10599550) << "1059,955";
    // 700.015 lies midway between 700,01 and 700,02 as written, though a double holds it only
    // approximately; the result must follow the written digits.
    QTest::newRow("double as written") << T::ftFloat << "#,##0.00" << QVariant(700.015) << "700,02";
    QTest::newRow("literal prefix") << T::ftInteger << "Anzahl: #,###,##0" << QVariant(1234567) << "Anzahl: 1.234.567";
    QTest::newRow("large integer plain") << T::ftLargeint << "" << QVariant(3000000000LL) << "3000000000";
    QTest::newRow("date") << T::ftDate << "" << QVariant(QDate(2026, 3, 1)) << "01.03.2026";
    QTest::newRow("time") << T::ftTime << "" << QVariant(QTime(8, 5)) << "08:05:00";
    // A time of exactly midnight is left out, so the timestamp reads like a date.
    QTest::newRow("timestamp at midnight") << T::ftDateTime << "" << QVariant(QDateTime(QDate(2026, 3, 1), QTime(0, 0)))
                                           << "01.03.2026";
    QTest::newRow("boolean default") << T::ftBoolean << "" << QVariant(true) << "Wahr";
    // The format of a boolean holds the word for true, a semicolon, then the word for false.
    QTest::newRow("boolean words") << T::ftBoolean << "Ja;Nein" << QVariant(false) << "Nein";
    QTest::newRow("blob") << T::ftBlob << "" << QVariant(QByteArray("\x01\x02", 2)) << "(BLOB)";
    QTest::newRow("null number") << T::ftFloat << "#,##0.00" << QVariant() << "";
    // A variant that has a type but no value is null as well and shows as empty text.
    QTest::newRow("null date") << T::ftDate << "" << QVariant(QMetaType(QMetaType::QDate)) << "";
}

void TestFieldValues::showsValues()
{
    QFETCH(TFieldType, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(FieldValueText(type, value, format), expected);
    // Formatting the number directly must give the same text as going through the field type. Rows
    // without a format or without a value are left to FieldValueText alone.
    if (IsNumericFieldType(type) && !format.isEmpty() && !IsNullFieldValue(value))
        QCOMPARE(FormatNumberValue(value, format), expected);
}

void TestFieldValues::comparesValues()
{
    // Nulls are equal whatever type their variants carry, but null differs from zero and from an
    // empty text.
    QVERIFY(SameFieldValue(QVariant(), QVariant(QMetaType(QMetaType::QString))));
    QVERIFY(!SameFieldValue(QVariant(), QVariant(0)));
    QVERIFY(!SameFieldValue(QVariant(""), QVariant()));
    QVERIFY(SameFieldValue(QVariant(QDate(2026, 1, 2)), QVariant(QDate(2026, 1, 2))));
}

KC_TEST_MAIN(TestFieldValues)
#include "tst_fieldvalues.moc"
