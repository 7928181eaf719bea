// The shared helpers: 'T'/'F', SQL literals (checked against Firebird),
// number and date tests, bit flags, texts, colours, rounding, rich text and
// the splitting and joining that stored lists depend on.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "core/util/Global_Functions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QLocale>
#include <QRegularExpression>

// Two kinds of tables are used. Most rows hold input and expected result, and the test slot calls
// the helper. In sqlLiterals, lists and texts the helper already runs while the rows are built,
// and the slot only compares, so one table can cover helpers with different parameters.
class TestFunctions : public KcTest::TestBase {
    Q_OBJECT
private slots:
    // QtTest knows this name and calls the slot once before the tests and their tables, so rows
    // that call helpers see the locale too.
    void initTestCase();

    void tfValues_data();
    void tfValues();
    void sqlLiterals_data();
    void sqlLiterals();
    void sqlLiteralsAreAcceptedByFirebird();
    void truncMilliSeconds();

    void numberTexts_data();
    void numberTexts();
    void isFloat_data();
    void isFloat();
    void isDate_data();
    void isDate();
    void lists_data();
    void lists();
    void bits_data();
    void bits();

    void texts_data();
    void texts();
    void getTextAfter_data();
    void getTextAfter();
    void guidString();
    void colorToText_data();
    void colorToText();
    void varIfNull();
    void roundDecimals_data();
    void roundDecimals();
    void calcPercentage_data();
    void calcPercentage();
    void richTextToPlainText_data();
    void richTextToPlainText();

    void split_data();
    void split();
    void join_data();
    void join();
};

void TestFunctions::initTestCase()
{
    // Number and date tests follow the locale; the users' locale is German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Only the exact text "T" is true. Lower case, a trailing blank and the empty text all count as
// false instead of raising an error.
void TestFunctions::tfValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("value");
    QTest::newRow("T") << "T" << true;
    QTest::newRow("lower-case t") << "t" << false;
    QTest::newRow("F") << "F" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("T with blank") << "T " << false;
}

void TestFunctions::tfValues()
{
    QFETCH(QString, text);
    QFETCH(bool, value);
    QCOMPARE(TFToBool(text), value);
    // Only these two texts survive the way back: "t" gives false, and false is written as "F".
    if (text == "T" || text == "F")
        QCOMPARE(BoolToTF(value), text);
}

// The literals are made here, as the rows are added; sqlLiterals() just compares two strings.
void TestFunctions::sqlLiterals_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Month and day are padded to two digits, 3 to "03" and 5 to "05", and the order is year,
    // month, day whatever the locale.
    QTest::newRow("date") << DateToSQLDate(QDate(2009, 3, 5)) << "DATE '2009-03-05'";
    QTest::newRow("date, two-digit month") << DateToSQLDate(QDate(1999, 12, 31)) << "DATE '1999-12-31'";
    // An invalid date becomes the bare word NULL, without DATE and without apostrophes, so it
    // still fits into a statement as a value.
    QTest::newRow("invalid date") << DateToSQLDate(QDate()) << "NULL";
    QTest::newRow("cast") << SQLCastAsVarchar("abc", 10) << "cast('abc' as varchar(10))";
    QTest::newRow("cast with alias") << SQLCastAsVarchar("abc", 10, "KURTXT")
                                     << "cast('abc' as varchar(10)) as KURTXT";
    // An apostrophe would end the SQL literal early, so it is doubled. Without an alias the "as"
    // part after the cast is left out altogether, as the row "cast" shows.
    QTest::newRow("cast doubles apostrophes")
        << SQLCastAsVarchar("O'Neill", 20, "NACNAM") << "cast('O''Neill' as varchar(20)) as NACNAM";
}

void TestFunctions::sqlLiterals()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// The table above compares spelling; this test sends the literals to the database and expects the
// same values back. RDB$DATABASE is Firebird's system table with exactly one row, so a select from
// it returns one value.
void TestFunctions::sqlLiteralsAreAcceptedByFirebird()
{
    KcTest::TestDatabase db;
    // The transaction comes from db and is not freed here, so it must not be used once db has gone
    // out of scope.
    IBTransaction* tr = db.Transaction();
    for (const QDate& d : {QDate(2009, 3, 5), QDate(1900, 1, 1), QDate(2026, 12, 31)})
        QCOMPARE(IBSQL::SelectValue(tr, "select " + DateToSQLDate(d) + " from RDB$DATABASE").toDate(), d);

    // Apostrophe, semicolon and "--" would end the literal or start a comment if the quoting were
    // wrong, and the umlauts check the character set. The 18 characters fit into varchar(40),
    // which adds no blanks at the end.
    const QString text = QString::fromUtf8("O'Neill ' ; -- äöü");
    QCOMPARE(IBSQL::SelectValue(tr, "select " + SQLCastAsVarchar(text, 40, "X") + " from RDB$DATABASE").toString(),
             text);
    // The database's NULL counts as null for VarIfNull.
    const QVariant null = IBSQL::SelectValue(tr, "select cast(null as integer) from RDB$DATABASE");
    QCOMPARE(VarIfNull(null, 5).toInt(), 5);
}

// The part below a second is cut, not rounded: 13:45:10.999 becomes 13:45:10 and not 13:45:11.
void TestFunctions::truncMilliSeconds()
{
    const QDateTime t(QDate(2026, 12, 12), QTime(13, 45, 10, 999));
    QCOMPARE(TruncMilliSeconds(t), QDateTime(QDate(2026, 12, 12), QTime(13, 45, 10)));
    QCOMPARE(TruncMilliSeconds(t).time().msec(), 0);
}

// The two flags differ only for "-5": a leading minus is fine for IsInteger and IsNumeric but not
// for a text of digits only. A minus needs a digit after it and may not stand twice or at the end.
void TestFunctions::numberTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withMinus"); // IsInteger, IsNumeric
    QTest::addColumn<bool>("digitsOnly"); // IsNumberText without minus
    QTest::newRow("12") << "12" << true << true;
    QTest::newRow("007") << "007" << true << true;
    QTest::newRow("-5") << "-5" << true << false;
    QTest::newRow("12a") << "12a" << false << false;
    QTest::newRow("5-") << "5-" << false << false;
    QTest::newRow("minus alone") << "-" << false << false;
    QTest::newRow("double minus") << "--5" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("1.5") << "1.5" << false << false;
    QTest::newRow("trailing blank") << "12 " << false << false;
    QTest::newRow("leading blank") << " 12" << false << false;
    // These are Arabic-Indic digits, which QChar::isDigit() accepts. The helpers must therefore
    // compare with '0' to '9' themselves.
    QTest::newRow("other digits") << QString::fromUtf8("١٢") << false << false;
}

void TestFunctions::numberTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, withMinus);
    QFETCH(bool, digitsOnly);
    // IsInteger, IsNumeric and IsNumberText with minus share one expected value; a change to one
    // of them has to keep the three in step.
    QCOMPARE(IsInteger(text), withMinus);
    QCOMPARE(IsNumeric(text), withMinus);
    QCOMPARE(IsNumberText(text, true), withMinus);
    QCOMPARE(IsNumberText(text, false), digitsOnly);
}

// These results hold for the German locale set in initTestCase(): the comma is the decimal sign
// and the point groups thousands, so "1.234,5" is 1234.5.
void TestFunctions::isFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::newRow("whole") << "12" << true;
    QTest::newRow("decimal comma") << "1,5" << true;
    QTest::newRow("negative") << "-1,5" << true;
    QTest::newRow("thousands") << "1.234,5" << true;
    // Blanks around the number are ignored here, unlike in the integer tests, where "12 " is
    // refused. A blank inside still makes the text invalid.
    QTest::newRow("blanks around") << " 2,5 " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("minus alone") << "-" << false;
    // Scientific notation is refused, although many number parsers would read this as 100000.
    QTest::newRow("exponent") << "1e5" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("two commas") << "1,2,3" << false;
    QTest::newRow("blank inside") << "1 2" << false;
}

void TestFunctions::isFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QCOMPARE(IsFloat(text), result);
}

// An accepted text has two or three parts separated by points, with or without leading zeros.
// Numbers alone are not enough: the day must exist, so 29.02 passes for 2024 but not for 2023.
void TestFunctions::isDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: not a date
    // A date without a year belongs to the current year, so the expected value has to come from
    // the clock instead of being fixed.
    const int year = QDate::currentDate().year();
    QTest::newRow("full") << "05.03.2009" << QDate(2009, 3, 5);
    QTest::newRow("short parts") << "5.3.2009" << QDate(2009, 3, 5);
    QTest::newRow("two-digit year") << "5.3.09" << QDate(2009, 3, 5);
    QTest::newRow("blanks around") << " 5.3.2009 " << QDate(2009, 3, 5);
    QTest::newRow("no year") << "24.12" << QDate(year, 12, 24);
    QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
    QTest::newRow("no leap day") << "29.02.2023" << QDate();
    QTest::newRow("day 32") << "32.01.2009" << QDate();
    QTest::newRow("month 13") << "01.13.2009" << QDate();
    // Points are the only separator, even though the SQL literals use this form.
    QTest::newRow("ISO form") << "2009-03-05" << QDate();
    QTest::newRow("letters") << "5.März.2009" << QDate();
    QTest::newRow("one part") << "5" << QDate();
    QTest::newRow("four parts") << "5.3.2009.1" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestFunctions::isDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // Both helpers are checked against the same column, so IsDate may accept only what TextToDate
    // can turn into a valid date.
    QCOMPARE(IsDate(text), date.isValid());
    QCOMPARE(TextToDate(text), date);
}

void TestFunctions::lists_data()
{
    QTest::addColumn<bool>("actual");
    QTest::addColumn<bool>("expected");
    const QStringList codes{"ANG", "REC"};
    QTest::newRow("IsStringIn found") << IsStringIn("REC", codes) << true;
    QTest::newRow("IsStringIn case") << IsStringIn("rec", codes) << false;
    // IsStringIn compares whole strings, so the beginning of a code is no match; ContainsAnyOf, in
    // contrast, looks for parts of a text.
    QTest::newRow("IsStringIn part") << IsStringIn("RE", codes) << false;
    QTest::newRow("IsStringIn empty list") << IsStringIn("", {}) << false;
    QTest::newRow("ContainsAnyOf inside") << ContainsAnyOf("Re: Angebot", {"xyz", "Angebot"}) << true;
    QTest::newRow("ContainsAnyOf case") << ContainsAnyOf("Re: Angebot", {"angebot"}) << false;
    // QString::contains() is true for an empty string, so an empty value in the list has to be
    // skipped or it would match any text.
    QTest::newRow("ContainsAnyOf empty value") << ContainsAnyOf("Re: Angebot", {""}) << false;
    QTest::newRow("ContainsAnyOf empty list") << ContainsAnyOf("Re: Angebot", {}) << false;
    QTest::newRow("IsIntegerIn found") << IsIntegerIn(-1, {3, -1, 7}) << true;
    QTest::newRow("IsIntegerIn not found") << IsIntegerIn(2, {3, -1, 7}) << false;
}

void TestFunctions::lists()
{
    QFETCH(bool, actual);
    QFETCH(bool, expected);
    QCOMPARE(actual, expected);
}

// The start value 5 is binary 101. Setting bit 1 gives 111, which is 7; clearing bit 0 gives 100,
// which is 4. Positions count from 0.
void TestFunctions::bits_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("result");
    QTest::newRow("set clear bit") << 5 << 1 << true << 7;
    QTest::newRow("set set bit") << 5 << 2 << true << 5;
    QTest::newRow("clear set bit") << 5 << 0 << false << 4;
    QTest::newRow("clear clear bit") << 5 << 1 << false << 5;
    QTest::newRow("bit 30") << 0 << 30 << true << (1 << 30);
    // Bit 31 is the sign bit of a 32-bit int. Positions from 0 to 30 are valid; any other leaves
    // the value as it was.
    QTest::newRow("bit 31 ignored") << 5 << 31 << true << 5;
    QTest::newRow("negative position ignored") << 5 << -1 << true << 5;
}

void TestFunctions::bits()
{
    QFETCH(int, value);
    QFETCH(int, position);
    QFETCH(bool, on);
    QFETCH(int, result);
    // SetBit changes its argument in place, so the original stays in value for the comparison of
    // the other bits.
    int v = value;
    SetBit(v, position, on);
    QCOMPARE(v, result);
    // IsBitSet is asked only about valid positions. For 31 and -1 the comparison above already
    // shows that nothing changed.
    if (position >= 0 && position <= 30) {
        QCOMPARE(IsBitSet(v, position), on);
        for (int other = 0; other <= 30; ++other)
            if (other != position)
                QCOMPARE(IsBitSet(v, other), IsBitSet(value, other));
    }
}

// As in sqlLiterals, the helpers run while the rows are added. Results that are numbers are turned
// into text to fit the QString column.
void TestFunctions::texts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("TrimLeftChar") << TrimLeftChar("000120", '0') << "120";
    // A text made only of the character ends up empty; no last "0" is kept for a number.
    QTest::newRow("TrimLeftChar all") << TrimLeftChar("000", '0') << "";
    QTest::newRow("TrimLeftChar none") << TrimLeftChar("120", '0') << "120";
    QTest::newRow("PadLeft") << PadLeft("7", '0', 3) << "007";
    QTest::newRow("PadLeft long enough") << PadLeft("1234", '0', 3) << "1234";
    QTest::newRow("CutString") << CutString("abcdef", 3) << "abc";
    QTest::newRow("CutString short") << CutString("ab", 5) << "ab";
    QTest::newRow("CutString zero") << CutString("ab", 0) << "";
    // QString::left() returns the whole text for a negative length, so CutString needs its own
    // handling to give an empty one.
    QTest::newRow("CutString negative") << CutString("ab", -1) << "";
    // Control characters are replaced one by one, so "\r\n" leaves two blanks and the text keeps
    // its length.
    QTest::newRow("ReplaceControlChars") << ReplaceControlChars("a\tb\r\nc\x01") << "a b  c ";
    // Runs of blanks shrink to one, also at the ends, unless trimming is asked for.
    // RemoveDoubleSpaces trims without being asked.
    QTest::newRow("RemoveSpaces") << RemoveSpaces("  a   b  ", false) << " a b ";
    QTest::newRow("RemoveSpaces trim") << RemoveSpaces("  a   b  ", true) << "a b";
    QTest::newRow("RemoveDoubleSpaces") << RemoveDoubleSpaces(" Hans   Meier ") << "Hans Meier";
    // Only the comma inside the quotes changes. The one between the two addresses stays, so the
    // list can then be split at commas without tearing the name apart.
    QTest::newRow("ReplaceCharInQuotes")
        << ReplaceCharInQuotes("\"Meier, Hans\" <meier@example.org>, b@example.org", ',', ';')
        << "\"Meier; Hans\" <meier@example.org>, b@example.org";
    // The second quote must end the quoted part, or the comma between the two items would be
    // replaced as well.
    QTest::newRow("ReplaceCharInQuotes two quoted")
        << ReplaceCharInQuotes("\"a,b\",\"c,d\"", ',', ' ') << "\"a b\",\"c d\"";
    // Positions count from 1 and 0 means not found: the last backslash has index 4 in the string,
    // which gives 5.
    QTest::newRow("LastCharPos") << QString::number(LastCharPos('\\', "C:\\a\\b.txt")) << "5";
    QTest::newRow("LastCharPos first") << QString::number(LastCharPos('C', "C:\\a")) << "1";
    QTest::newRow("LastCharPos none") << QString::number(LastCharPos('/', "C:\\a")) << "0";
}

void TestFunctions::texts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// The key is searched in any case and its first occurrence counts, so "a=b=c" with "=" leaves
// "b=c".
void TestFunctions::getTextAfter_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("rest");
    QTest::newRow("any case, trimmed") << "name=" << "Full NAME= Meier" << true << true << "Meier";
    QTest::newRow("untrimmed") << "name=" << "Full NAME= Meier " << false << true << " Meier ";
    QTest::newRow("first occurrence") << "=" << "a=b=c" << false << true << "b=c";
    // Found with nothing after it: the rest is empty as for "not found", so callers must look at
    // the return value to tell the two apart.
    QTest::newRow("at the end") << "name=" << "NAME=" << true << true << "";
    QTest::newRow("not found") << "vorname=" << "Full NAME= Meier" << true << false << "";
    // A search for an empty string would succeed at position 0, so an empty key has to be refused
    // explicitly.
    QTest::newRow("empty key") << "" << "Full NAME= Meier" << true << false << "";
}

void TestFunctions::getTextAfter()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(bool, found);
    QFETCH(QString, rest);
    // The variable starts with old text to prove that GetTextAfter empties it when the key is not
    // found.
    QString actual = "left over from before";
    QCOMPARE(GetTextAfter(key, text, actual, trim), found);
    QCOMPARE(actual, rest);
}

void TestFunctions::guidString()
{
    const QString a = CreateGUIDString();
    // 38 characters are 32 hex digits, 4 hyphens and 2 braces. The digits must be upper case,
    // while QUuid::toString() writes them in lower case.
    QCOMPARE(a.size(), 38);
    QVERIFY2(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                 .match(a)
                 .hasMatch(),
             qPrintable(a));
    QVERIFY(CreateGUIDString() != a);
}

// Red is in the lowest byte and blue in the highest. 0x30200A therefore reads from the right: 0A
// is 10, 20 is 32 and 30 is 48, written as "010.032.048". The "$" appears only when both forms are
// shown.
void TestFunctions::colorToText_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::newRow("red, both") << 0x0000FF << true << true << "255.000.000 - $FF.00.00";
    QTest::newRow("red, hex") << 0x0000FF << false << true << "FF.00.00";
    QTest::newRow("red, decimal") << 0x0000FF << true << false << "255.000.000";
    QTest::newRow("red, neither") << 0x0000FF << false << false << "";
    QTest::newRow("blue, hex") << 0xFF0000 << false << true << "00.00.FF";
    QTest::newRow("mixed, both") << 0x30200A << true << true << "010.032.048 - $0A.20.30";
}

void TestFunctions::colorToText()
{
    QFETCH(int, color);
    QFETCH(bool, decimal);
    QFETCH(bool, hex);
    QFETCH(QString, text);
    QCOMPARE(ColorToText(color, decimal, hex), text);
}

// Only null is replaced. An empty string and the number 0 are real values and come back unchanged.
void TestFunctions::varIfNull()
{
    QCOMPARE(VarIfNull(QVariant(), "Standard").toString(), QString("Standard"));
    QCOMPARE(VarIfNull(QString(""), "Standard").toString(), QString(""));
    QCOMPARE(VarIfNull(0, 5).toInt(), 0);
}

// Halves are rounded away from zero, so 2.5 gives 3 and -2.5 gives -3; rounding to the even
// neighbour would give 2 and -2.
void TestFunctions::roundDecimals_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("result");
    QTest::newRow("2.345") << 2 << 2.345 << 2.35;
    QTest::newRow("-2.345") << 2 << -2.345 << -2.35;
    // The nearest double to 1.005 is slightly below it, and times 100 it is below 100.5. Plain
    // rounding would give 1.00, so the helper must allow for this tiny error.
    QTest::newRow("1.005") << 2 << 1.005 << 1.01;
    QTest::newRow("2.344") << 2 << 2.344 << 2.34;
    QTest::newRow("0") << 2 << 0.0 << 0.0;
    QTest::newRow("half, no decimals") << 0 << 2.5 << 3.0;
    QTest::newRow("minus half, no decimals") << 0 << -2.5 << -3.0;
    QTest::newRow("below half") << 1 << 0.04 << 0.0;
}

void TestFunctions::roundDecimals()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(double, result);
    // QCOMPARE allows doubles a small relative difference, but that leaves no room at zero: the
    // rows that expect 0.0 need an exact zero.
    QCOMPARE(RoundDecimals(decimals, value), result);
}

// The result is the deviation in percent of the plan: -25 of 200 is -12.5. The caller passes the
// deviation, which in these rows equals actual minus plan.
void TestFunctions::calcPercentage_data()
{
    QTest::addColumn<double>("deviation");
    QTest::addColumn<double>("actual");
    QTest::addColumn<double>("plan");
    QTest::addColumn<double>("result");
    QTest::newRow("10 of 100") << 10.0 << 110.0 << 100.0 << 10.0;
    QTest::newRow("negative") << -25.0 << 175.0 << 200.0 << -12.5;
    QTest::newRow("no deviation") << 0.0 << 100.0 << 100.0 << 0.0;
    // An actual value of 0 gives 0 and not -100, as if there were nothing to compare yet.
    QTest::newRow("no actual value") << -100.0 << 0.0 << 100.0 << 0.0;
    // Without a plan there is nothing to divide by, so the result is 0 instead of infinity.
    QTest::newRow("no plan") << 5.0 << 5.0 << 0.0 << 0.0;
}

void TestFunctions::calcPercentage()
{
    QFETCH(double, deviation);
    QFETCH(double, actual);
    QFETCH(double, plan);
    QFETCH(double, result);
    QCOMPARE(CalcPercentage(deviation, actual, plan), result);
}

void TestFunctions::richTextToPlainText_data()
{
    QTest::addColumn<QString>("rich");
    QTest::addColumn<QString>("plain");
    // The font table, colour table and generator groups must leave no trace in the plain text. The
    // blank at the end belongs to \fs20: it ends the control word and is not text.
    const QString head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
                         "{\\colortbl ;\\red255\\green0\\blue0;}"
                         "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1031\\f0\\fs20 ";
    // Text without the RTF header is returned as it is, with its braces and its final line break.
    QTest::newRow("not RTF") << "Hallo {Welt}\n" << "Hallo {Welt}\n";
    // Only \par makes a line break; the "\r\n" in the RTF source is ignored. The break after the
    // last paragraph is dropped.
    QTest::newRow("paragraphs") << head + "Zeile 1\\par\r\nZeile 2\\par\r\n}" << "Zeile 1\nZeile 2";
    // One blank after a control word ends it and disappears. "\cf1  rot" has two, so the second
    // one stays as the blank between the words.
    QTest::newRow("formatting dropped") << head + "ein {\\b fettes} Wort\\cf1  rot\\cf0\\par}"
                                        << "ein fettes Wort rot";
    // \' is followed by two hex digits for one byte in the document's code page: fc is "ü", 80 the
    // euro sign, 84 and 93 the German quotation marks.
    QTest::newRow("Windows-1252") << head + "M\\'fcller \\'80 \\'84Zitat\\'93\\par}"
                                  << QString::fromUtf8("Müller € „Zitat“");
    QTest::newRow("unicode with stand-in") << head + "\\u8364?uro \\u-3913?\\par}"
                                           << QString::fromUtf8("€uro ") + QChar(0xF0B7);
    QTest::newRow("stand-in as hex escape") << head + "\\uc1\\u252\\'fc!\\par}" << QString::fromUtf8("ü!");
    QTest::newRow("tab, line, escapes")
        << head + "a\\tab b\\line c \\{x\\} \\\\\\par}" << "a\tb\nc {x} \\";
    // \* marks a group that a reader may ignore if it does not know it, so the field's instruction
    // is hidden and only its result is shown.
    QTest::newRow("unknown destination hidden") << head + "{\\*\\fldinst HYPERLINK x}{\\fldrslt Link}\\par}"
                                                << "Link";
    // The picture's bytes are hex digits in the text and would be printed if the group were not
    // skipped.
    QTest::newRow("picture hidden") << head + "Bild:{\\pict\\pngblip 89504e47}\\par}" << "Bild:";
    QTest::newRow("empty document") << "{\\rtf1\\ansi }" << "";
}

void TestFunctions::richTextToPlainText()
{
    QFETCH(QString, rich);
    QFETCH(QString, plain);
    QCOMPARE(RichTextToPlainText(rich), plain);
}

// Selects the helper that split() calls for a row. The rows cast it to int because the column
// holds int.
enum SplitKind { Text, Tab, String, SkipEmpty };

// The two flags count only for the helpers named beside their columns; rows for other kinds pass
// false, and split() does not use it.
void TestFunctions::split_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("skipEmpty"); // SplitText
    QTest::addColumn<bool>("trim");      // SplitText, SplitString
    QTest::addColumn<QStringList>("items");
    QTest::newRow("tabs, empty item kept") << int(Tab) << "a\t\tb" << false << false << QStringList{"a", "", "b"};
    // An empty text gives an empty list, whereas QString::split() would return one empty item.
    QTest::newRow("tabs, empty text") << int(Tab) << "" << false << false << QStringList{};
    QTest::newRow("tabs, trailing separator") << int(Tab) << "a\t" << false << false << QStringList{"a", ""};
    QTest::newRow("tabs, blanks kept") << int(Tab) << " a \tb" << false << false << QStringList{" a ", "b"};
    // The middle item is a single blank and is dropped, although the blanks of the other items
    // stay. SplitStringSkipEmpty thus treats blank items as empty.
    QTest::newRow("skip empty, blanks kept")
        << int(SkipEmpty) << " a ; ; b" << false << false << QStringList{" a ", " b"};
    QTest::newRow("skip empty, trailing separator")
        << int(SkipEmpty) << "a;" << false << false << QStringList{"a"};
    QTest::newRow("text, skip and trim") << int(Text) << " a ; ; b" << true << true << QStringList{"a", "b"};
    QTest::newRow("text, keep and trim") << int(Text) << " a ; ; b" << false << true << QStringList{"a", "", "b"};
    // Without trimming, SplitText keeps the last item because a blank is not empty. With trimming,
    // as two rows above, such an item becomes empty first and is then skipped or kept.
    QTest::newRow("text, skip untrimmed") << int(Text) << "a;;b; " << true << false << QStringList{"a", "b", " "};
    QTest::newRow("string, trim") << int(String) << " a ;b ;" << false << true << QStringList{"a", "b", ""};
    QTest::newRow("string, untrimmed") << int(String) << " a ;b" << false << false << QStringList{" a ", "b"};
    // One separator stands between two items, even if both are empty.
    QTest::newRow("separator only") << int(String) << ";" << false << false << QStringList{"", ""};
}

void TestFunctions::split()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, skipEmpty);
    QFETCH(bool, trim);
    QFETCH(QStringList, items);
    QStringList list{"left over"}; // every split clears the list first
    switch (kind) {
    case Text:
        SplitText(text, list, ';', skipEmpty, trim);
        break;
    case Tab:
        SplitTabString(text, list);
        break;
    case String:
        SplitString(text, list, ';', trim);
        break;
    case SkipEmpty:
        SplitStringSkipEmpty(text, ';', list);
        break;
    }
    QCOMPARE(list, items);
}

void TestFunctions::join_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("comma and blank") << QStringList{"a", "b"} << ", " << "a, b";
    QTest::newRow("one item") << QStringList{"a"} << ", " << "a";
    QTest::newRow("empty list") << QStringList{} << ", " << "";
    // Empty items are written too, also at the end. Otherwise later items would move to another
    // position when the list is read back.
    QTest::newRow("tab, empty item") << QStringList{"a", "", "b"} << "\t" << "a\t\tb";
    QTest::newRow("tab, trailing empty item") << QStringList{"a", ""} << "\t" << "a\t";
}

void TestFunctions::join()
{
    QFETCH(QStringList, items);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QCOMPARE(JoinStrings(items, separator), text);
    // Only the tab rows can be read back this way, since the tab is the separator that
    // SplitTabString expects.
    if (separator == "\t") {
        // Stored tab lists read back as they were written.
        QCOMPARE(JoinTabString(items), text);
        QStringList back;
        SplitTabString(JoinTabString(items), back);
        QCOMPARE(back, items);
    }
}

KC_TEST_MAIN(TestFunctions)
#include "tst_functions.moc"
