// The formula engine: every function of the catalogue with ordinary,
// boundary and error arguments, the operators with their precedence, the
// reference forms of the typed language, and the recalculation through the
// dependency graph (only dependents, circular references).
#include "support/GermanNumbers.h"
#include "support/TestMain.h"

#include "archive/spreadsheet/SheetModel.h"
#include "archive/spreadsheet/Workbook.h"
#include "archive/spreadsheet/WorkbookFile.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <bit>
#include <cmath>
#include <functional>

using namespace Sheet;

// Drives a TWorkbook the way a user does, typing texts into cells and comparing values, shown
// texts and formula texts with what is expected. The table tests take one formula per row, put it
// into a freshly filled workbook and compare the result by kind and content. The later tests edit,
// undo, insert, delete, save and load, then check that the dependents followed. Where the amount
// of work matters, the workbook's counters are reset just before a step and read just after it.
// Sheets, rows and columns are counted from 0 in the calls, from 1 in the formulas.
Q_DECLARE_METATYPE(Sheet::TValue)

namespace {

// Short builders for the expected values of the tables. Each fixes the kind as well as the
// content, so a number 5 and a text "5" are different expectations.
TValue N(double v) { return TValue::FromNumber(v); }
// Reads the literal as UTF-8, which the umlauts and the euro sign in the expected texts need.
TValue T(const char* t) { return TValue::FromText(QString::fromUtf8(t)); }
TValue B(bool b) { return TValue::FromBool(b); }
TValue E(TErrorCode e) { return TValue::FromError(e); }

// A1..A3 1, 2, 3; A4 "Text"; A5 empty; A6 TRUE; A7 =1/0; B1 -2,5; B2 the
// text "5"; B3 "  ab  cd "; C1 14.12.2026 18:30:15; Tabelle2!B3 42; the name
// Werte for A1:A3.
void Fill(TWorkbook& book)
{
    // The arguments are sheet, row, column and text: (0, 0, 0) is A1 of the first sheet and (0, 2,
    // 1) is B3. The tables below rely on these exact contents, so a changed cell here changes the
    // expected results of many rows.
    book.SetCellText(0, 0, 0, QStringLiteral("1"));
    book.SetCellText(0, 1, 0, QStringLiteral("2"));
    book.SetCellText(0, 2, 0, QStringLiteral("3"));
    book.SetCellText(0, 3, 0, QStringLiteral("Text"));
    book.SetCellText(0, 5, 0, QStringLiteral("TRUE"));
    book.SetCellText(0, 6, 0, QStringLiteral("=1/0"));
    book.SetCellText(0, 0, 1, QStringLiteral("-2,5"));
    // With false as the last argument the entry stays a text although it looks like a number. The
    // rows about B2 need that: ISTEXT(B2) is true, while ABS(B2) still converts it to 5.
    book.SetCellText(0, 1, 1, QStringLiteral("5"), false);
    book.SetCellText(0, 2, 1, QStringLiteral("  ab  cd "), false);
    // Day number plus the share of the day that has passed: 18:30:15 is 66615 seconds, divided by
    // 86400 about 0,771, so C1 holds roughly 46370,771. The date and time functions take this one
    // number apart again.
    book.SetCellValue(0, 0, 2, TValue::FromNumber(DateToSerial(2026, 12, 14) + (18 * 3600 + 30 * 60 + 15) / 86400.0));
    // The sheet must exist before the next line writes to index 1.
    book.AddSheet(QStringLiteral("Tabelle2"));
    book.SetCellText(1, 2, 1, QStringLiteral("42"));
    // The range is given as sheet, top, left, bottom, right, and names the sheet by its Id, not by
    // its index.
    book.DefineName(QStringLiteral("Werte"), TRange{book.Sheet(0).Id, 0, 0, 2, 0});
}

// Numbers may differ by a billionth of the expected value, and by 1e-9 where that value is below
// 1: for 46370 that allows about 0,00005, for 0,5 just 1e-9. Values of different kinds fall
// through to ==, so the tolerance cannot hide a number that came back as text.
bool Same(const TValue& a, const TValue& b)
{
    if (a.IsNumber() && b.IsNumber())
        return std::fabs(a.Number - b.Number) <= 1e-9 * std::max(1.0, std::fabs(b.Number));
    return a == b;
}

// Puts the kind in front of the content for the failure messages; without it "text 5" and "number
// 5" would look alike. 17 significant digits are enough to tell any two doubles apart.
QString Show(const TValue& v)
{
    // Indexed with the numeric value of Kind, so the order of these names has to follow the order
    // of the kinds in TValue.
    const char* kinds[] = {"empty", "number", "text", "bool", "error"};
    return QString::fromLatin1(kinds[int(v.Kind)]) + QLatin1Char(' ')
           + (v.IsNumber() ? QString::number(v.Number, 'g', 17) : ValueToText(v));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs first and fills
// the table, then the slot without the ending runs once per row. Calc stands outside the slots
// section and so is a plain helper.
class TestFormulas : public KcTest::TestBase {
    Q_OBJECT

    // Types the formula into D10 and returns its value.
    TValue Calc(TWorkbook& book, const QString& formula)
    {
        // D10 lies outside the filled cells and outside the ranges the tables use, such as A1:C3
        // or D1:E2, so a formula does not meet itself. Relative R1C1 references count from here:
        // R[-8]C[-3] is A2.
        QString error;
        // A refused formula comes back as a text with the parser's message. It then differs from
        // the expected value, and the message appears in the failure output.
        if (!book.SetCellText(0, 9, 3, formula, true, &error))
            return TValue::FromText(QStringLiteral("syntax error: ") + error);
        return book.Value(0, 9, 3);
    }

private slots:
    // The table for functions(). Errors expected here are values of the cell; formulas that cannot
    // be parsed at all belong to syntaxErrors_data().
    void functions_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<TValue>("expected");
        // The formula serves as the name of its row too, so a failure names the formula without
        // further text.
        const auto row = [](const char* f, const TValue& v) { QTest::newRow(f) << QString::fromUtf8(f) << v; };
        // Mathematics.
        row("=ABS(-2,5)", N(2.5));
        // An empty cell counts as 0 where one number is asked for, the text in A4 is an error, and
        // the text "5" in B2 is converted. Ranges follow other rules, see the statistics below.
        row("=ABS(A5)", N(0));
        row("=ABS(A4)", E(TErrorCode::Value));
        row("=ABS(B2)", N(5));
        row("=ACOS(1)", N(0));
        row("=ACOS(-1)", N(M_PI));
        row("=ACOS(2)", E(TErrorCode::Num));
        row("=ACOSH(1)", N(0));
        row("=ACOSH(0,5)", E(TErrorCode::Num));
        row("=ASIN(1)", N(M_PI / 2));
        row("=ASIN(-1,01)", E(TErrorCode::Num));
        row("=ASINH(0)", N(0));
        row("=ASINH(1)", N(std::asinh(1.0)));
        row("=ATAN(1)", N(M_PI / 4));
        row("=ATAN2(1;1)", N(M_PI / 4));
        // The first argument is x and the second y, the reverse of the C function: the point (-1,
        // 0) lies at the angle pi.
        row("=ATAN2(-1;0)", N(M_PI));
        row("=ATAN2(0;0)", E(TErrorCode::Div0));
        row("=ATANH(0,5)", N(std::atanh(0.5)));
        row("=ATANH(1)", E(TErrorCode::Num));
        row("=CEILING(2,5;1)", N(3));
        // The sign of the step decides the direction for negative numbers: with -2 the result
        // moves away from zero to -4, with 2 it moves up to -2. FLOOR below is the mirror image,
        // -2 and -4.
        row("=CEILING(-2,5;-2)", N(-4));
        row("=CEILING(-2,5;2)", N(-2));
        // 0,3 is already a multiple of 0,1 and has to stay, although neither is exact in binary;
        // one step too many would give 0,4.
        row("=CEILING(0,3;0,1)", N(0.3));
        row("=CEILING(2,5;-1)", E(TErrorCode::Num));
        row("=COS(0)", N(1));
        row("=COS(A4)", E(TErrorCode::Value));
        row("=COSH(0)", N(1));
        row("=DEGREES(PI())", N(180));
        row("=EVEN(1,5)", N(2));
        row("=EVEN(3)", N(4));
        // EVEN and ODD move away from zero, so -1 becomes -2. Zero counts as even and stays, while
        // ODD(0) becomes 1.
        row("=EVEN(-1)", N(-2));
        row("=EVEN(0)", N(0));
        row("=EXP(1)", N(std::exp(1.0)));
        // The result is too large for a double; the cell gets an error instead of an infinity.
        row("=EXP(1000)", E(TErrorCode::Num));
        row("=FACT(5)", N(120));
        row("=FACT(0)", N(1));
        // The fraction is cut, not rounded: 5,9 counts as 5, and 5! is 120.
        row("=FACT(5,9)", N(120));
        row("=FACT(-1)", E(TErrorCode::Num));
        row("=FIXED(1234,567;2)", T("1.234,57"));
        // Negative places round in front of the comma: -2 rounds 1234,567 to hundreds, shown with
        // the German thousands dot as 1.200. A third argument of TRUE leaves that dot out, as two
        // rows below.
        row("=FIXED(1234,567;-2)", T("1.200"));
        row("=FIXED(-0,5;0)", T("-1"));
        row("=FIXED(1234,5;1;TRUE)", T("1234,5"));
        row("=FLOOR(2,5;1)", N(2));
        row("=FLOOR(-2,5;-2)", N(-2));
        row("=FLOOR(-2,5;2)", N(-4));
        row("=FLOOR(2,5;0)", E(TErrorCode::Div0));
        row("=FLOOR(2,5;-1)", E(TErrorCode::Num));
        row("=INT(2,7)", N(2));
        // INT goes down to the next whole number, so -2,3 gives -3. TRUNC further down cuts
        // towards zero, so -2,7 gives -2.
        row("=INT(-2,3)", N(-3));
        row("=LN(1)", N(0));
        row("=LN(0)", E(TErrorCode::Num));
        row("=LOG(100;10)", N(2));
        row("=LOG(8;2)", N(3));
        row("=LOG(1000)", N(3));
        // The logarithm is divided by the logarithm of the base, and that is 0 for base 1.
        row("=LOG(10;1)", E(TErrorCode::Div0));
        row("=LOG(-1;10)", E(TErrorCode::Num));
        row("=LOG10(0,001)", N(-3));
        row("=LOG10(0)", E(TErrorCode::Num));
        row("=MOD(7;3)", N(1));
        // The result takes the sign of the divisor: -7 - 3 * (-3) = 2, and in the next row 7 -
        // (-3) * (-3) = -2. The % of C++ would give -1 and 1.
        row("=MOD(-7;3)", N(2));
        row("=MOD(7;-3)", N(-2));
        row("=MOD(7;0)", E(TErrorCode::Div0));
        row("=ODD(1,5)", N(3));
        row("=ODD(2)", N(3));
        row("=ODD(0)", N(1));
        row("=ODD(-2)", N(-3));
        row("=PI()", N(M_PI));
        row("=POWER(2;10)", N(1024));
        row("=POWER(4;0,5)", N(2));
        row("=POWER(0;0)", E(TErrorCode::Num));
        row("=POWER(0;-1)", E(TErrorCode::Div0));
        // A negative base with a fractional exponent has no real power here, even though the cube
        // root of -8 exists.
        row("=POWER(-8;1/3)", E(TErrorCode::Num));
        row("=RADIANS(180)", N(M_PI));
        // A random value cannot be compared with a fixed one, so the row checks its bounds: 0
        // included, 1 excluded.
        row("=AND(RAND()>=0;RAND()<1)", B(true));
        row("=ROUND(2,5;0)", N(3));
        row("=ROUND(-2,5;0)", N(-3));
        // The double nearest to 2,675 lies slightly below it, so rounding its exact binary value
        // would give 2,67. The expected 2,68 is what the written decimal number gives.
        row("=ROUND(2,675;2)", N(2.68));
        row("=ROUND(1234,5;-2)", N(1200));
        row("=ROUND(A4;1)", E(TErrorCode::Value));
        row("=ROUNDDOWN(2,99;1)", N(2.9));
        row("=ROUNDDOWN(-2,99;0)", N(-2));
        row("=ROUNDUP(2,01;1)", N(2.1));
        row("=ROUNDUP(-2,01;0)", N(-3));
        row("=SIGN(-4)", N(-1));
        row("=SIGN(0)", N(0));
        row("=SIGN(A7)", E(TErrorCode::Div0));
        row("=SIN(PI()/2)", N(1));
        row("=SINH(0)", N(0));
        row("=SQRT(16)", N(4));
        row("=SQRT(-1)", E(TErrorCode::Num));
        row("=TAN(0)", N(0));
        row("=TANH(0)", N(0));
        row("=TRUNC(-2,7)", N(-2));
        row("=TRUNC(2,789;2)", N(2.78));
        // Statistics.
        row("=AVERAGE(A1:A3)", N(2));
        // Inside a range AVERAGE passes over the text, the empty cell and the TRUE: 6 / 3 = 2.
        // With no number left it divides by zero, as the next row shows.
        row("=AVERAGE(A1:A6)", N(2));
        row("=AVERAGE(A4:A5)", E(TErrorCode::Div0));
        row("=AVERAGE(A1:A7)", E(TErrorCode::Div0));
        // AVERAGEA counts the text as 0 and TRUE as 1 but still leaves out the empty cell: (1 + 2
        // + 3 + 0 + 1) / 5.
        row("=AVERAGEA(A1:A6)", N(7.0 / 5));
        row("=AVERAGEA(A5)", E(TErrorCode::Div0));
        row("=COUNT(A1:A7)", N(3));
        // Values written directly into the call are converted, so 1, "2" and TRUE count and "x"
        // does not. In a range, as one row above, the numbers alone count and the error in A7 is
        // passed over.
        row("=COUNT(1;\"2\";\"x\";TRUE)", N(3));
        row("=COUNT(A5)", N(0));
        row("=COUNTA(A1:A7)", N(6));
        row("=COUNTA(A5)", N(0));
        row("=COUNTBLANK(A1:A7)", N(1));
        row("=COUNTBLANK(D1:E2)", N(4));
        row("=COUNTBLANK(1)", E(TErrorCode::Value));
        row("=COUNTIF(A1:A4;\">1\")", N(2));
        row("=COUNTIF(A1:A4;2)", N(1));
        // The pattern ignores case and * stands for any rest, so "t*" finds "Text".
        row("=COUNTIF(A1:A4;\"t*\")", N(1));
        // An empty criterion finds the empty cell A5.
        row("=COUNTIF(A1:A5;\"\")", N(1));
        // "Different from 2" includes the text: 1, 3 and "Text" make 3.
        row("=COUNTIF(A1:A4;\"<>2\")", N(3));
        row("=COUNTIF(A1:A4)", E(TErrorCode::Value));
        row("=MAX(A1:A7)", E(TErrorCode::Div0));
        row("=MAX(A1:A6;-1)", N(3));
        row("=MAX(A4:A5)", N(0));
        row("=MIN(A1:A3;B1)", N(-2.5));
        // A text reached through a reference is not a number for MIN, even if it reads "5"; with
        // nothing to compare the result is 0.
        row("=MIN(B2)", N(0));
        row("=SUM(A1:A3)", N(6));
        row("=SUM(A1:A6)", N(6));
        // 6 + 1 + 2: TRUE and "2" count because they are arguments of their own. The TRUE in A6 of
        // the row above is part of a range and adds nothing.
        row("=SUM(A1:A3;TRUE;\"2\")", N(9));
        row("=SUM(\"x\")", E(TErrorCode::Value));
        row("=SUM(A1:A7)", E(TErrorCode::Div0));
        row("=SUM(Werte)", N(6));
        // Overlapping arguments are not merged: B3 is 42 by itself and once more within A1:C3, 84
        // in all.
        row("=SUM(Tabelle2!B3;Tabelle2!A1:C3)", N(84));
        // Added as doubles, 0,1 and 0,2 give 0,30000000000000004. The equality has to hold all the
        // same, so a comparison of the bare bits would not do.
        row("=SUM(0,1;0,2)=0,3", B(true));
        row("=SUMSQ(A1:A3)", N(14));
        row("=SUMSQ(A4)", N(0));
        // Logic.
        row("=AND(TRUE;1)", B(true));
        // The text and the empty cell in the range are ignored; 1, 2, 3 and TRUE decide. If no
        // truth value is left, as with A4 alone, the result is an error.
        row("=AND(A1:A6)", B(true));
        row("=AND(TRUE;0)", B(false));
        row("=AND(A4)", E(TErrorCode::Value));
        row("=AND(\"x\")", E(TErrorCode::Value));
        row("=FALSE()", B(false));
        row("=IF(A1>0;\"ja\";\"nein\")", T("ja"));
        row("=IF(A1>5;\"ja\")", B(false));
        // An argument left empty is 0, while a missing last argument, as one row above, gives
        // FALSE.
        row("=IF(A1>0;;1)", N(0));
        // The error sits in the branch that is not chosen and must not reach the result.
        row("=IF(TRUE;1;1/0)", N(1));
        row("=IF(A7;1;2)", E(TErrorCode::Div0));
        row("=IF(\"x\";1;2)", E(TErrorCode::Value));
        row("=NOT(FALSE)", B(true));
        row("=NOT(0)", B(true));
        row("=NOT(A4)", E(TErrorCode::Value));
        row("=OR(FALSE;0;A1)", B(true));
        row("=OR(FALSE;0)", B(false));
        row("=OR(A4:A5)", E(TErrorCode::Value));
        row("=TRUE()", B(true));
        // Dates and times.
        row("=DATE(2026;12;14)", N(46370));
        // Years below 1900 are counted from 1900: 1899 + 1900 = 3799.
        row("=DATE(1899;12;31)", N(DateToSerial(3799, 12, 31)));
        // Months and days beyond their range carry over: month 13 is January of the next year, and
        // day 0 of March is the last day of February.
        row("=DATE(2026;13;1)", N(DateToSerial(2027, 1, 1)));
        row("=DATE(2026;3;0)", N(DateToSerial(2026, 2, 28)));
        row("=DATE(10000;1;1)", E(TErrorCode::Num));
        row("=DAY(C1)", N(14));
        row("=DAY(-1)", E(TErrorCode::Num));
        row("=HOUR(C1)", N(18));
        row("=HOUR(0,75)", N(18));
        row("=HOUR(-1)", E(TErrorCode::Num));
        row("=MONTH(C1)", N(12));
        row("=MONTH(A4)", E(TErrorCode::Value));
        row("=MINUTE(C1)", N(30));
        row("=NOW()>=TODAY()", B(true));
        row("=SECOND(C1)", N(15));
        row("=TIME(12;0;0)", N(0.5));
        // Whole days are dropped, so 25 hours leave 1 hour, a 24th of a day.
        row("=TIME(25;0;0)", N(1.0 / 24));
        row("=TIME(-1;0;0)", E(TErrorCode::Num));
        row("=TODAY()=INT(NOW())", B(true));
        // 14.12.2026 is a Monday: day 2 when the week starts on Sunday, day 1 in the next row,
        // where it starts on Monday.
        row("=WEEKDAY(C1)", N(2));
        row("=WEEKDAY(C1;2)", N(1));
        row("=WEEKDAY(C1;9)", E(TErrorCode::Num));
        row("=YEAR(C1)", N(2026));
        // Day 1 is 31.12.1899, because the count starts with 0 on 30.12.1899.
        row("=YEAR(1)", N(1899));
        // Texts.
        row("=CONCATENATE(\"a\";1,5;TRUE)", T("a1,5WAHR"));
        row("=CONCATENATE(A5;\"x\")", T("x"));
        row("=CONCATENATE(A7;\"x\")", E(TErrorCode::Div0));
        row("=DOLLAR(1234,567)", T("1.234,57 €"));
        row("=DOLLAR(-1;0)", T("-1 €"));
        row("=LEFT(\"Kelmar\";3)", T("Kel"));
        row("=LEFT(\"Kelmar\")", T("K"));
        row("=LEFT(\"Kelmar\";10)", T("Kelmar"));
        row("=LEFT(\"Kelmar\";-1)", E(TErrorCode::Value));
        // Counts characters, not the 7 bytes the word takes in UTF-8.
        row("=LEN(\"Grüße\")", N(5));
        row("=LEN(A5)", N(0));
        row("=LOWER(\"ÄBC\")", T("äbc"));
        row("=MID(\"Kelmar\";2;3)", T("elm"));
        // A start behind the end gives an empty text, but a start of 0 is an error, since
        // positions count from 1.
        row("=MID(\"Kelmar\";10;3)", T(""));
        row("=MID(\"Kelmar\";0;3)", E(TErrorCode::Value));
        row("=RIGHT(\"Kelmar\";3)", T("mar"));
        row("=RIGHT(\"Kelmar\")", T("r"));
        row("=RIGHT(\"Kelmar\";-1)", E(TErrorCode::Value));
        // Blanks at both ends go, and a run of blanks inside shrinks to one.
        row("=TRIM(B3)", T("ab cd"));
        // The capital form of ß is SS, so the result is one character longer than the argument.
        row("=UPPER(\"straße\")", T("STRASSE"));
        // Information: errors are their answer, not their stop.
        row("=ISBLANK(A5)", B(true));
        row("=ISBLANK(A4)", B(false));
        // An empty text is still a text; blank means that the cell holds nothing.
        row("=ISBLANK(\"\")", B(false));
        row("=ISERR(A7)", B(true));
        // ISERR leaves #N/A out, ISERROR in the next row includes it.
        row("=ISERR(#N/A)", B(false));
        row("=ISERROR(#N/A)", B(true));
        row("=ISERROR(A1)", B(false));
        row("=ISLOGICAL(A6)", B(true));
        row("=ISLOGICAL(A1)", B(false));
        row("=ISNA(#N/A)", B(true));
        row("=ISNA(A7)", B(false));
        row("=ISNONTEXT(A5)", B(true));
        row("=ISNONTEXT(A4)", B(false));
        row("=ISNUMBER(A1)", B(true));
        row("=ISNUMBER(B2)", B(false));
        row("=ISTEXT(B2)", B(true));
        row("=ISTEXT(A5)", B(false));
        // NA: the gap marked on purpose, seen by the IS functions and
        // passed on by what reads it.
        row("=NA()", E(TErrorCode::NA));
        row("=NA()+1", E(TErrorCode::NA));
        row("=SUM(A1:A3;NA())", E(TErrorCode::NA));
        // NA takes no argument; a superfluous one gives the value error instead.
        row("=NA(1)", E(TErrorCode::Value));
        row("=IF(A1>5;NA();A1*2)", N(2));
        row("=IF(A3>2;NA();A3*2)", E(TErrorCode::NA));
        row("=ISNA(NA())", B(true));
        row("=ISERR(NA())", B(false));
        row("=ISERROR(NA())", B(true));
        row("=ISBLANK(NA())", B(false));
        row("=ISLOGICAL(NA())", B(false));
        row("=ISNONTEXT(NA())", B(true));
        row("=ISNUMBER(NA())", B(false));
        row("=ISTEXT(NA())", B(false));
        // Names, unknown names and functions, references.
        row("=NOSUCHNAME+1", E(TErrorCode::Name));
        row("=NOSUCHFUNCTION(1)", E(TErrorCode::Name));
        row("=Nichda!A1", E(TErrorCode::Ref));
        // R1C1 is the absolute A1, and R[-8]C[-3] seen from D10 is A2: 1 + 2 = 3. Both forms may
        // stand in the same formula.
        row("=R1C1+R[-8]C[-3]", N(3));
        row("=$A$2+A$3", N(5));
        row("='Tabelle2'!B3", N(42));
        // The name stands for three cells where one value is needed. SUM(Werte) above accepts the
        // same name because SUM takes ranges.
        row("=Werte", E(TErrorCode::Value));
        row("=ABS()", E(TErrorCode::Value));
    }

    // Builds and fills a new workbook for each row, so no row sees what another left in D10.
    // operators() runs this body too, with its own table.
    void functions()
    {
        QFETCH(QString, formula);
        QFETCH(TValue, expected);
        TWorkbook book;
        Fill(book);
        const TValue v = Calc(book, formula);
        QVERIFY2(Same(v, expected), qPrintable(Show(v) + QStringLiteral(" != ") + Show(expected)));
    }

    // Every function of the engine has rows above.
    void functionsCovered()
    {
        // The number of functions is pinned: adding one to the catalogue or taking one out fails
        // here and calls for a look at the rows of functions_data().
        const QStringList names = FunctionNames();
        QCOMPARE(names.size(), 82);
    }

    // The columns must carry the names and types used in functions_data(), because functions()
    // fetches them for this table as well.
    void operators_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<TValue>("expected");
        const auto row = [](const char* f, const TValue& v) { QTest::newRow(f) << QString::fromUtf8(f) << v; };
        row("=1+2*3", N(7));
        row("=(1+2)*3", N(9));
        // Powers group from the left: (2^3)^2 = 64, not 2^9 = 512.
        row("=2^3^2", N(64));
        // The leading minus binds tighter than the power: (-2)^2 = 4, not -4.
        row("=-2^2", N(4));
        row("=2^-1", N(0.5));
        row("=10-4-3", N(3));
        row("=12/4/3", N(1));
        row("=50%", N(0.5));
        row("=200*10%", N(20));
        row("=-50%", N(-0.5));
        // The percent sign is applied before the power: 0,1^2 = 0,01.
        row("=10%^2", N(0.01));
        // & comes after +, so 1+2 is computed first and its text "3" joined with "3". The
        // comparisons come last, as 1+2=3 shows.
        row("=1+2&3", T("33"));
        row("=\"a\"&1,5&TRUE", T("a1,5WAHR"));
        row("=1+2=3", B(true));
        row("=1<2", B(true));
        // Case is ignored when texts are ordered; by character code "a" would come after "B".
        row("=\"a\"<\"B\"", B(true));
        row("=\"A\"=\"a\"", B(true));
        // Between kinds a fixed order holds: numbers before texts, texts before truth values,
        // whatever they contain.
        row("=1<\"a\"", B(true));
        row("=\"z\"<TRUE", B(true));
        // An empty cell equals both 0 and the empty text, taking the kind of what it is compared
        // with.
        row("=A5=0", B(true));
        row("=A5=\"\"", B(true));
        row("=2<>2", B(false));
        row("=2<=2", B(true));
        row("=3>=4", B(false));
        row("=3>2", B(true));
        row("=1/0", E(TErrorCode::Div0));
        row("=\"3\"+1", N(4));
        row("=\"x\"+1", E(TErrorCode::Value));
        row("=A7+1", E(TErrorCode::Div0));
        // Both sides are in error; the left one is reported.
        row("=1/0+\"x\"", E(TErrorCode::Div0));
        row("=0^0", E(TErrorCode::Num));
        row("=A1:A3", E(TErrorCode::Value));
        row("=1,5+1", N(2.5));
        row("=2,5E2", N(250));
    }

    // QFETCH reads the table of the test that is running, so the shared body gets the rows of
    // operators_data().
    void operators() { functions(); }

    void syntaxErrors_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::newRow("open") << QStringLiteral("=SUM(1;2");
        QTest::newRow("operator") << QStringLiteral("=1+");
        QTest::newRow("text") << QStringLiteral("=\"abc");
        QTest::newRow("two values") << QStringLiteral("=1 2");
        // The typed language takes the comma as its decimal sign. A number with a dot is a syntax
        // error in a formula, not a text as it is when typed alone into a cell.
        QTest::newRow("dot decimal") << QStringLiteral("=1.5");
    }

    // A formula with a syntax error is refused and the cell keeps what it had.
    void syntaxErrors()
    {
        QFETCH(QString, formula);
        TWorkbook book;
        book.SetCellText(0, 0, 0, QStringLiteral("7"));
        QString error;
        QVERIFY(!book.SetCellText(0, 0, 0, formula, true, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(book.CellText(0, 0, 0), QStringLiteral("7"));
    }

    // The formula bar shows the formula as typed (A1 form, ";" and decimal comma).
    void formulaText()
    {
        TWorkbook book;
        book.AddSheet(QStringLiteral("Tabelle 2"));
        // Typed with stray blanks, small letters, an R1C1 reference and the sheet name in the
        // wrong case. The text is rebuilt from the parsed formula, so all of this comes back in
        // its regular form: r2c1 as $A$2, the sheet with its real name.
        QVERIFY(book.SetCellText(0, 0, 0, QStringLiteral("= sum( r2c1:$B$3 ; 'tabelle 2'!c4 ) * 1,5%")));
        QCOMPARE(book.CellText(0, 0, 0), QStringLiteral("=SUM($A$2:$B$3;'Tabelle 2'!C4)*1,5%"));
        // The file form has no leading "=", separates arguments with a comma and writes the
        // decimal point.
        QCOMPARE(book.FormulaText(0, 0, 0, TDialect::File), QStringLiteral("SUM($A$2:$B$3,'Tabelle 2'!C4)*1.5%"));
        // The formula follows the renamed sheet without being typed again. The quotes go because
        // the new name contains no blank.
        book.RenameSheet(1, QStringLiteral("Neu"));
        QCOMPARE(book.CellText(0, 0, 0), QStringLiteral("=SUM($A$2:$B$3;Neu!C4)*1,5%"));
        // The reference into the deleted sheet is lost for good, sheet name included, and the
        // cell's value turns into the reference error.
        book.DeleteSheet(1);
        QCOMPARE(book.CellText(0, 0, 0), QStringLiteral("=SUM($A$2:$B$3;#REF!)*1,5%"));
        QCOMPARE(book.Value(0, 0, 0), E(TErrorCode::Ref));
    }

    // A cell keeps its formula's tokens packed: unpacked they are the same,
    // field by field, whatever their kind.
    void packedTokens_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::newRow("reference and number") << QStringLiteral("A1+1");
        QTest::newRow("ranges, sheets, percent")
            << QStringLiteral("SUM($A$2:B$3;'Tabelle 2'!C4;Tabelle2!$D7:$E$1048576)*1,5%");
        QTest::newRow("texts and logical values") << QStringLiteral("IF(A1>=2;\"groß \"\"x\"\"\";\"\")&TRUE<>FALSE");
        QTest::newRow("unknown function, name, error")
            << QStringLiteral("nosuch(Werte;#DIV/0!;-3,25E+300;0,1;;XFD1048576)");
        QTest::newRow("every operator") << QStringLiteral("-1+2-3*4/5^6&7=8<9>10<>11<=12>=13%");
        QTest::newRow("R1C1") << QStringLiteral("R[-1]C[2]+R1C1+RC");
        // 2147483647 is the largest signed 32-bit number and 4294967296 is 2^32, so a whole number
        // squeezed into 32 bits would come back changed.
        QTest::newRow("whole numbers beyond 32 bits") << QStringLiteral("2147483647+2147483648+4294967296+0,5");
    }
    // Takes a formula through packing and unpacking, then through a cell and its text, and
    // compares the tokens each time.
    void packedTokens()
    {
        QFETCH(QString, formula);
        TWorkbook book;
        Fill(book);
        // One table row refers to "Tabelle 2" and "Tabelle2" side by side; Fill creates just the
        // latter.
        book.AddSheet(QStringLiteral("Tabelle 2"));
        TTokens tokens;
        QString error;
        // Row 4, column 2 is C5, the place that relative R1C1 references are read from: R[-1]C[2]
        // means E4. The cell used further down has to be the same one, or those references would
        // differ.
        QVERIFY2(Tokenize(formula, 4, 2, TDialect::Ui, book, tokens, &error), qPrintable(error));
        // Fields no formula gives a token of its kind.
        TToken odd;
        // Set by hand to show that the packing drops no field merely because the kind does not use
        // it: a number token here carries a sheet, a second reference and a text.
        odd.Kind = TToken::TKind::Number;
        odd.Number = -0.0;
        odd.Sheet = 7;
        odd.B = {-3, 16383, true, false};
        odd.Text = QString(QLatin1String(""));
        tokens << odd;
        QByteArray packed;
        PackTokens(tokens, packed);
        // The packed form must take less than a third of the memory of the token list, or it would
        // not be worth having.
        QVERIFY(packed.size() < tokens.size() * qsizetype(sizeof(TToken)) / 3);
        // Just a pointer is handed over, so the packed bytes themselves must tell where the tokens
        // end.
        const TTokens back = UnpackTokens(packed.constData());
        QCOMPARE(back.size(), tokens.size());
        for (int i = 0; i < tokens.size(); ++i) {
            const TToken &a = tokens[i], &b = back[i];
            // Lists let one comparison cover the row, the column and both absolute marks of a
            // reference.
            const auto refs = [](const TRef& r) { return QList<int>{r.Row, r.Col, r.RowAbs, r.ColAbs}; };
            QCOMPARE(b.Kind, a.Kind);
            QCOMPARE(b.Error, a.Error);
            QCOMPARE(b.SheetGiven, a.SheetGiven);
            QCOMPARE(b.Sheet, a.Sheet);
            // Compared by their bits, since -0.0 == 0.0 is true and a lost sign would go
            // unnoticed.
            QCOMPARE(std::bit_cast<quint64>(b.Number), std::bit_cast<quint64>(a.Number));
            QCOMPARE(b.Text, a.Text);
            // Qt treats a null and an empty string as equal, so the line above cannot tell them
            // apart.
            QCOMPARE(b.Text.isNull(), a.Text.isNull());
            QCOMPARE(refs(b.A), refs(a.A));
            QCOMPARE(refs(b.B), refs(a.B));
        }
        // And the cell shows the formula as typed.
        QVERIFY(book.SetCellText(0, 4, 2, QLatin1Char('=') + formula));
        // mid(1) takes off the "=" of the cell text before it is tokenized again.
        TTokens again;
        QVERIFY(Tokenize(book.CellText(0, 4, 2).mid(1), 4, 2, TDialect::Ui, book, again));
        // The token added by hand is left out, because the cell never had it.
        QCOMPARE(TokensToText(again, TDialect::Ui, book), TokensToText(tokens.mid(0, tokens.size() - 1), TDialect::Ui, book));
    }

    // An edit recalculates its dependents, through ranges and sheets.
    void recalculation()
    {
        TWorkbook book;
        book.AddSheet(QStringLiteral("Tabelle2"));
        book.SetCellText(0, 0, 0, QStringLiteral("1"));
        book.SetCellText(0, 1, 0, QStringLiteral("=A1*2"));
        book.SetCellText(0, 2, 0, QStringLiteral("=SUM(A1:A2)"));
        book.SetCellText(1, 0, 0, QStringLiteral("=Tabelle1!A3+1"));
        // A2 is 2, A3 is 1 + 2 = 3, and the formula on the second sheet adds 1. With 10 in A1 the
        // same chain gives 20, 30 and 31.
        QCOMPARE(book.Value(1, 0, 0), N(4));
        book.SetCellText(0, 0, 0, QStringLiteral("10"));
        QCOMPARE(book.Value(0, 1, 0), N(20));
        QCOMPARE(book.Value(0, 2, 0), N(30));
        QCOMPARE(book.Value(1, 0, 0), N(31));
        book.UndoStack()->undo();
        QCOMPARE(book.Value(1, 0, 0), N(4));
        book.UndoStack()->redo();
        QCOMPARE(book.Value(1, 0, 0), N(31));
        // A cell written later into a range already referenced.
        book.SetCellText(0, 5, 0, QStringLiteral("=SUM(A7:A200)"));
        // A151 was empty when the SUM was typed, so the dependency must hang on the range and not
        // on the cells filled at that time.
        book.SetCellText(0, 150, 0, QStringLiteral("5"));
        QCOMPARE(book.Value(0, 5, 0), N(5));
        // Off: nothing moves until the recalculation.
        book.SetAutoRecalc(false);
        book.SetCellText(0, 0, 0, QStringLiteral("2"));
        // Still the value for A1 = 10. Recalculate() then catches up with the 2.
        QCOMPARE(book.Value(0, 1, 0), N(20));
        book.Recalculate();
        QCOMPARE(book.Value(0, 1, 0), N(4));
    }

    // An edit names the cells it changed: the edited cell, and per column
    // the rows of the dependents it computed (on every sheet they lie on),
    // never the whole sheet; a full recalculation names every sheet whole.
    void recalculationNamesTheCellsItComputed()
    {
        TWorkbook book;
        book.AddSheet(QStringLiteral("Tabelle2"));
        book.SetCellText(0, 0, 0, QStringLiteral("1"));
        book.SetCellText(0, 0, 2, QStringLiteral("=A1*2"));
        // Fills K5 to K40 with formulas on A1, enough of them to show that one column is reported
        // as a single range of rows.
        for (int row = 4; row < 40; ++row)
            book.SetCellText(0, row, 10, QStringLiteral("=$A$1*%1").arg(row));
        book.SetCellText(1, 7, 1, QStringLiteral("=Tabelle1!A1+1"));
        // Depends on nothing and must not turn up among the reported cells.
        book.SetCellText(0, 20, 3, QStringLiteral("nichts davon"));
        // Connected after the sheets are filled, so the signals of the set-up are not recorded.
        QSignalSpy changed(&book, &TWorkbook::CellsChanged);
        book.SetCellText(0, 0, 0, QStringLiteral("5"));
        QStringList named;
        for (const QList<QVariant>& args : changed) {
            const TRange r = args.at(1).value<TRange>();
            // The signal carries the sheet's index and a range with the sheet's Id; both must mean
            // the same sheet.
            QCOMPARE(book.SheetIndexOfId(r.Sheet), args.at(0).toInt());
            named << QStringLiteral("%1:%2:%3").arg(args.at(0).toInt()).arg(CellName(r.Top, r.Left), CellName(r.Bottom, r.Right));
        }
        // Sorted because the order in which the ranges are reported is not part of what is tested.
        named.sort();
        QCOMPARE(named, QStringList({"0:A1:A1", "0:C1:C1", "0:K5:K40", "1:B8:B8"}));
        // K40 holds $A$1*39, and 5 * 39 = 195.
        QCOMPARE(book.Value(0, 39, 10), N(195));
        changed.clear();
        book.Recalculate();
        // One signal for each of the two sheets.
        QCOMPARE(changed.size(), 2);
        for (const QList<QVariant>& args : changed) {
            const TRange r = args.at(1).value<TRange>();
            QCOMPARE(QList<int>({r.Top, r.Left, r.Bottom, r.Right}), QList<int>({0, 0, kMaxRows - 1, kMaxCols - 1}));
        }
    }

    // A circle shows an error on its cells and ends; breaking it heals them.
    void circularReference()
    {
        TWorkbook book;
        book.SetCellText(0, 0, 0, QStringLiteral("=B1+1"));
        book.SetCellText(0, 0, 1, QStringLiteral("=C1+1"));
        book.SetCellText(0, 0, 2, QStringLiteral("=A1+1"));
        // D1 is not part of the circle but reads its cells, so it takes over an error.
        book.SetCellText(0, 0, 3, QStringLiteral("=SUM(A1:C1)"));
        QCOMPARE(book.Value(0, 0, 0), E(TErrorCode::Circular));
        QCOMPARE(book.Value(0, 0, 2), E(TErrorCode::Circular));
        QCOMPARE(book.DisplayText(0, 0, 1), QStringLiteral("#ZIRKEL!"));
        QVERIFY(book.Value(0, 0, 3).IsError());
        // The circle is cut at C1: B1 becomes 6, A1 becomes 7, and D1 sums 7 + 6 + 5 = 18.
        book.SetCellText(0, 0, 2, QStringLiteral("5"));
        QCOMPARE(book.Value(0, 0, 0), N(7));
        QCOMPARE(book.Value(0, 0, 3), N(18));
        // A cell that refers to itself.
        book.SetCellText(0, 1, 0, QStringLiteral("=A2+1"));
        QCOMPARE(book.Value(0, 1, 0), E(TErrorCode::Circular));
    }

    // Inserting and deleting rows moves the references that point past them.
    void rowsAndReferences()
    {
        TWorkbook book;
        book.SetCellText(0, 0, 0, QStringLiteral("1"));
        book.SetCellText(0, 1, 0, QStringLiteral("2"));
        book.SetCellText(0, 2, 0, QStringLiteral("3"));
        book.SetCellText(0, 3, 0, QStringLiteral("=SUM(A1:A3)+A3"));
        // Two rows go in before row 2. The formula moves from A4 to A6, A3 becomes A5, and the
        // range that spans the gap grows to A1:A5; the sum stays 6 + 3.
        book.InsertRows(0, 1, 2);
        QCOMPARE(book.CellText(0, 5, 0), QStringLiteral("=SUM(A1:A5)+A5"));
        QCOMPARE(book.Value(0, 5, 0), N(9));
        // Deletes row 5, which holds the 3. The range merely shrinks to A1:A4, but the single
        // reference has lost its cell.
        book.DeleteRows(0, 4, 1);
        QCOMPARE(book.CellText(0, 4, 0), QStringLiteral("=SUM(A1:A4)+#REF!"));
        QCOMPARE(book.Value(0, 4, 0), E(TErrorCode::Ref));
        // One undo for the deletion and one for the insertion; the original formula must return,
        // including the reference that had become #REF!.
        book.UndoStack()->undo();
        book.UndoStack()->undo();
        QCOMPARE(book.CellText(0, 3, 0), QStringLiteral("=SUM(A1:A3)+A3"));
        QCOMPARE(book.Value(0, 3, 0), N(9));
    }

    // Typed values: German numbers, percents, dates, logical values, text.
    void typedValues_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<TValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal comma") << QStringLiteral("1,5") << N(1.5) << QStringLiteral("1,5");
        // The thousands dot is understood but not kept in the display.
        QTest::newRow("thousands") << QStringLiteral("-1.234,5") << N(-1234.5) << QStringLiteral("-1234,5");
        // The cell holds 0,05 and is shown as a percentage, so typing sets the format along with
        // the value.
        QTest::newRow("percent") << QStringLiteral("5%") << N(0.05) << QStringLiteral("5%");
        QTest::newRow("date") << QStringLiteral("14.12.2026") << N(46370) << QStringLiteral("14.12.2026");
        QTest::newRow("logical as the formulas write it") << QStringLiteral("true") << B(true) << QStringLiteral("WAHR");
        QTest::newRow("WAHR") << QStringLiteral("WAHR") << B(true) << QStringLiteral("WAHR");
        // A leading blank and small letters do not matter for truth values.
        QTest::newRow("falsch") << QStringLiteral(" falsch") << B(false) << QStringLiteral("FALSCH");
        QTest::newRow("a longer word is text") << QStringLiteral("WAHRE") << T("WAHRE") << QStringLiteral("WAHRE");
        QTest::newRow("dot is text") << QStringLiteral("1.5") << T("1.5") << QStringLiteral("1.5");
        QTest::newRow("text") << QStringLiteral("abc") << T("abc") << QStringLiteral("abc");
    }

    void typedValues()
    {
        QFETCH(QString, typed);
        QFETCH(TValue, value);
        QFETCH(QString, shown);
        // Whatever the C library's numbers are.
        const KcTest::TGermanNumbers german;
        // Checked before anything is typed; german stays in scope to the end, so both entries and
        // the display run under it.
        QVERIFY(german.Set);
        TWorkbook book;
        book.SetCellText(0, 0, 0, typed);
        QVERIFY2(Same(book.Value(0, 0, 0), value), qPrintable(Show(book.Value(0, 0, 0))));
        QCOMPARE(book.DisplayText(0, 0, 0), shown);
        // What the formula bar shows, typed back, gives the same value.
        book.SetCellText(0, 1, 0, book.CellText(0, 0, 0));
        QVERIFY2(Same(book.Value(0, 1, 0), value), qPrintable(Show(book.Value(0, 1, 0))));
    }

    // Truth values and errors show as a German spreadsheet shows them
    // (WAHR, FALSCH, #WERT!, #N/V as the function help names them), in the
    // middle of the cell; the formulas keep the English names of their
    // functions, truth values and errors. A text WAHR counts as true where a
    // truth value is asked for.
    void shownInGerman_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<TValue>("value");
        QTest::addColumn<QString>("shown");
        // The row has a name of its own here, since the table compares the shown text as well as
        // the value.
        const auto row = [](const char* name, const char* formula, const TValue& value, const char* shown) {
            QTest::newRow(name) << QString::fromUtf8(formula) << value << QString::fromUtf8(shown);
        };
        row("typed WAHR", "=A1", B(true), "WAHR");
        row("comparison", "=A2>1", B(false), "FALSCH");
        row("function TRUE", "=TRUE()", B(true), "WAHR");
        row("literal FALSE", "=NOT(FALSE)", B(true), "WAHR");
        // Each TRUE counts as 1 in a sum.
        row("truth value counted", "=A1+A1", N(2), "2");
        row("IF on typed WAHR", "=IF(A1;\"ja\";\"nein\")", T("ja"), "ja");
        row("text WAHR as a truth value", "=AND(\"wahr\";A1)", B(true), "WAHR");
        // A1 and A3 count, typed as WAHR and wahr; the number 1 in A2 is not taken for a truth
        // value.
        row("COUNTIF of WAHR", "=COUNTIF(A1:A3;\"WAHR\")", N(2), "2");
        row("truth value as text", "=\"ist \"&A3", T("ist WAHR"), "ist WAHR");
        row("ISLOGICAL", "=ISLOGICAL(A3)", B(true), "WAHR");
        row("division by zero", "=1/0", E(TErrorCode::Div0), "#DIV/0!");
        row("value", "=A2+\"x\"", E(TErrorCode::Value), "#WERT!");
        row("not available", "=#N/A", E(TErrorCode::NA), "#N/V");
        row("reference", "=#REF!+1", E(TErrorCode::Ref), "#BEZUG!");
        row("name", "=NOSUCH(1)", E(TErrorCode::Name), "#NAME?");
        row("number", "=SQRT(-1)", E(TErrorCode::Num), "#ZAHL!");
        row("ISNA", "=ISNA(#N/A)", B(true), "WAHR");
    }

    void shownInGerman()
    {
        QFETCH(QString, formula);
        QFETCH(TValue, value);
        QFETCH(QString, shown);
        TWorkbook book;
        // The cells the table refers to: A1 is true, A2 is 1, and A3 is true, typed in small
        // letters. The formula goes into B1.
        book.SetCellText(0, 0, 0, QStringLiteral("WAHR"));
        book.SetCellText(0, 1, 0, QStringLiteral("1"));
        book.SetCellText(0, 2, 0, QStringLiteral("wahr"));
        QVERIFY(book.SetCellText(0, 0, 1, formula));
        // Value and display must be the same after a full recalculation as after typing.
        book.Recalculate();
        QVERIFY2(Same(book.Value(0, 0, 1), value), qPrintable(Show(book.Value(0, 0, 1))));
        QCOMPARE(book.DisplayText(0, 0, 1), shown);
        QCOMPARE(book.CellText(0, 0, 1), formula);
        TSheetModel model(&book, 0);
        // Row 0, column 1 of the model is B1. The mask removes the vertical part of the alignment
        // before the comparison.
        const int align = model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
        QCOMPARE(Qt::Alignment(align), value.IsNumber() ? Qt::AlignRight
                                       : value.IsText() ? Qt::AlignLeft
                                                        : Qt::AlignHCenter);
    }

    // The formulas over ranges of every shape and size are recalculated when
    // a cell under them changes, and only then: ranges added, replaced and
    // taken back by undo, checked against sums counted by hand.
    void rangesOfEveryShape()
    {
        TWorkbook book;
        book.AddSheet(QStringLiteral("Summen"));
        // A fixed seed gives the same ranges and steps in every run, so a failure can be repeated.
        QRandomGenerator random(83);
        auto randomRange = [&] {
            int top = random.bounded(1100), bottom = random.bounded(1100);
            int left = random.bounded(20), right = random.bounded(20);
            // About one range in eight covers whole columns, far beyond the 1100 rows that are
            // filled.
            if (random.bounded(8) == 0) { // whole columns
                top = 0;
                bottom = kMaxRows - 1;
            }
            // The corners are drawn independently, so they are put in order first.
            return TRange{book.Sheet(0).Id, std::min(top, bottom), std::min(left, right), std::max(top, bottom),
                          std::max(left, right)};
        };
        QVector<TRange> ranges;
        // Writes formula i into the second sheet and notes its range in ranges[i], the list the
        // check works from. The ranges lie on the first sheet, so no formula can sum itself.
        auto setFormula = [&](int i, const TRange& r) {
            ranges.resize(std::max(ranges.size(), qsizetype(i + 1)));
            ranges[i] = r;
            const QString text = QStringLiteral("=SUM(Tabelle1!%1:%2)").arg(CellName(r.Top, r.Left), CellName(r.Bottom, r.Right));
            QVERIFY(book.SetCellText(1, i, 0, text));
        };
        for (int i = 0; i < 200; ++i)
            setFormula(i, randomRange());
        // Adds up every stored cell inside each range without using the engine's dependencies, so
        // a formula that was not recalculated shows up as a wrong sum.
        auto check = [&] {
            for (int i = 0; i < ranges.size(); ++i) {
                double sum = 0;
                const TSheet& values = book.Sheet(0);
                for (auto it = values.Cells.constBegin(); it != values.Cells.constEnd(); ++it)
                    if (ranges[i].Contains(ranges[i].Sheet, TSheet::RowOf(it.key()), TSheet::ColOf(it.key())))
                        sum += it->Value.Number;
                // Compared without tolerance: the cells hold whole numbers below 1000, whose sums
                // are exact in any order.
                QVERIFY2(book.Value(1, i, 0) == N(sum), qPrintable(QStringLiteral("formula %1").arg(i)));
            }
        };
        // Of ten steps about seven change a number, two replace a formula and one undoes the
        // latest change.
        for (int step = 0; step < 400; ++step) {
            const int kind = random.bounded(10);
            if (kind < 7)
                book.SetCellValue(0, random.bounded(1100), random.bounded(20), N(random.bounded(1000)));
            else if (kind < 9)
                setFormula(random.bounded(200), randomRange());
            else {
                book.UndoStack()->undo();
                // The undone step may have been a number or a formula, so all ranges are read back
                // instead of keeping a history here.
                for (int i = 0; i < ranges.size(); ++i) {
                    // What undo gave back is read from the formula.
                    const TCell* c = book.Cell(1, i, 0);
                    const TCodeView code = c->Formula->Code();
                    ranges[i] = code.Ranges.empty() ? TRange() : code.Ranges[0];
                }
            }
            // A check goes through all cells for each of the 200 formulas, so it runs after every
            // twentieth step.
            if (step % 20 == 19)
                check();
        }
        check();
    }

    // Running totals (=SUM($C$1:Cn)) are stored and loaded with their
    // values; an edit that none of them reads computes nothing, one under the
    // last total that total alone.
    void runningTotals()
    {
        const int rows = 5000;
        TWorkbook book;
        book.BeginLoad();
        double total = 0;
        for (int r = 0; r < rows; ++r) {
            total += r % 10;
            book.SetCellValue(0, r, 2, N(r % 10));
            // The value is handed over with the formula, as a file stores it. r + 1 turns the
            // index into the row number of the formula.
            book.SetCellFormula(0, r, 3, QStringLiteral("SUM($C$1:C%1)").arg(r + 1), TDialect::File, N(total));
        }
        book.EndLoad(true);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("summen.xlsx"));
        SaveXlsx(book, file);
        TWorkbook loaded;
        LoadXlsx(loaded, file);
        QCOMPARE(loaded.Value(0, rows - 1, 3), N(total));
        // Sets the counters to zero, so what loading did is not counted.
        loaded.ResetWork();
        // A1 is in none of the ranges, which all lie in column C.
        loaded.SetCellText(0, 0, 0, QStringLiteral("1"));
        QCOMPARE(loaded.Work().Evaluated, 0);
        // The last number is read by the last total alone; the totals above end before it.
        loaded.SetCellText(0, rows - 1, 2, QStringLiteral("100"));
        QCOMPARE(loaded.Work().Evaluated, 1);
        // The last number was 4999 % 10 = 9. The total of 22500 becomes 22591, while the total one
        // row higher stays at 22491.
        QCOMPARE(loaded.Value(0, rows - 1, 3), N(total - (rows - 1) % 10 + 100));
        QCOMPARE(loaded.Value(0, rows - 2, 3), N(total - (rows - 1) % 10));
    }

    // The work of a recalculation grows with the formulas it computes, not
    // with the cells their ranges cover: running totals down a column and a
    // chain (Bn = B(n-1) + An), loaded without values, after an edit of the
    // first value that every formula depends on, and recalculated in full,
    // compute each formula once and read about one cell per row each time.
    void workGrowsWithTheFormulas_data()
    {
        QTest::addColumn<QString>("formula"); // of row n (from 2), %1 n, %2 n - 1
        QTest::addColumn<QString>("first");   // of row 1
        QTest::addColumn<int>("column");      // of the numbers
        QTest::newRow("running totals") << QStringLiteral("SUM($A$1:A%1)") << QStringLiteral("SUM($A$1:A1)") << 0;
        // The numbers stand in column C, to the right of the formulas in column B. The +0 makes
        // the formula more than a bare SUM.
        QTest::newRow("running totals of another column, mixed references")
            << QStringLiteral("SUM(C$1:C%1)+0") << QStringLiteral("SUM(C$1:C1)+0") << 2;
        QTest::newRow("chain") << QStringLiteral("B%2+A%1") << QStringLiteral("A1") << 0;
    }

    void workGrowsWithTheFormulas()
    {
        QFETCH(QString, formula);
        QFETCH(QString, first);
        QFETCH(int, column);
        // If each total read its whole range, 20000 rows would mean about 200 million cells read;
        // the limit below is 60000.
        const int rows = 20000;
        TWorkbook book;
        book.BeginLoad();
        for (int r = 0; r < rows; ++r) {
            book.SetCellValue(0, r, column, N(0.1 * (r % 7)));
            // replace() leaves a formula without %2 alone, where arg() would complain. It works on
            // a copy because it changes the string in place. The empty TValue means that no result
            // is stored, so the formulas must be computed at the end of loading.
            book.SetCellFormula(0, r, 1, r == 0 ? first
                                                      : QString(formula)
                                                            .replace(QLatin1String("%1"), QString::number(r + 1))
                                                            .replace(QLatin1String("%2"), QString::number(r)), TDialect::File, TValue());
        }
        // The totals as adding the column from the top gives them.
        auto check = [&](const char* when) {
            double total = 0;
            for (int r = 0; r < rows; ++r) {
                total += book.Value(0, r, column).Number;
                // Compared with != and not with Same, so no tolerance of the test's own hides a
                // total that was added up in another order.
                if (book.Value(0, r, 1) != N(total))
                    QFAIL(qPrintable(QStringLiteral("%1: row %2: %3, expected %4")
                                         .arg(QLatin1String(when))
                                         .arg(r + 1)
                                         .arg(Show(book.Value(0, r, 1)), Show(N(total)))));
            }
        };
        // Runs one step between resetting and reading the counters: every formula computed exactly
        // once, and at most three cells read per row.
        auto counted = [&](const char* when, const std::function<void()>& step) {
            book.ResetWork();
            step();
            QVERIFY2(book.Work().Evaluated == rows, qPrintable(QStringLiteral("%1: %2 computed")
                                                                   .arg(QLatin1String(when))
                                                                   .arg(book.Work().Evaluated)));
            QVERIFY2(book.Work().CellsRead <= 3 * rows, qPrintable(QStringLiteral("%1: %2 cells read")
                                                                       .arg(QLatin1String(when))
                                                                       .arg(book.Work().CellsRead)));
        };
        // Ending the load is itself the measured step, since the formulas came without values.
        counted("loaded without values", [&] { book.EndLoad(true); });
        check("loaded");
        // The first number changes from 0 to 2,7, which reaches every formula in the column.
        counted("first value changed", [&] { book.SetCellValue(0, 0, column, N(2.7)); });
        check("edited");
        counted("full recalculation", [&] { book.Recalculate(); });
        check("recalculated");
    }

    // Formulas that read the rows below them (an upward chain An = A(n+1) + 1
    // and beside it Bn = A(n+1) * 2) are computed after the cells they read,
    // each once and reading each reference once: in full and after an edit of
    // the chain's last cell. A circle at the bottom gives every formula
    // above it the circle's error.
    void formulasReadingRowsBelow()
    {
        const int rows = 2000;
        TWorkbook book;
        book.BeginLoad();
        for (int r = 0; r < rows; ++r) {
            // r + 2 is the number of the row below, counted from 1. The last row holds the number
            // on which the chain rests.
            book.SetCellText(0, r, 0, r == rows - 1 ? QStringLiteral("1") : QStringLiteral("=A%1+1").arg(r + 2));
            // The last row has nothing below it, so its formula reads A of its own row.
            book.SetCellText(0, r, 1, QStringLiteral("=A%1*2").arg(std::min(r + 2, rows)));
        }
        book.EndLoad();
        auto check = [&](const char* when, double last) {
            // Column A counts upwards from the last cell: with 1 at the bottom, A1 is 1999 + 1 =
            // 2000, and B1 is twice A2, 2 * 1999 = 3998.
            for (int r = 0; r < rows; ++r)
                if (book.Value(0, r, 0) != N(rows - 1 - r + last)
                    || book.Value(0, r, 1) != N(2 * (rows - 1 - std::min(r + 1, rows - 1) + last)))
                    QFAIL(qPrintable(QStringLiteral("%1: row %2: %3 and %4").arg(QLatin1String(when)).arg(r + 1)
                                         .arg(Show(book.Value(0, r, 0)), Show(book.Value(0, r, 1)))));
        };
        auto counted = [&](const char* when, const std::function<void()>& step) {
            book.ResetWork();
            step();
            // 1999 formulas in column A and 2000 in column B, each with one reference: 3999
            // computed and 3999 cells read, with no room for a second pass.
            QVERIFY2(book.Work().Evaluated == 2 * rows - 1 && book.Work().CellsRead == 2 * rows - 1,
                     qPrintable(QStringLiteral("%1: %2 computed, %3 cells read").arg(QLatin1String(when))
                                    .arg(book.Work().Evaluated).arg(book.Work().CellsRead)));
        };
        check("loaded", 1);
        counted("full recalculation", [&] { book.Recalculate(); });
        check("recalculated", 1);
        counted("last cell changed", [&] { book.SetCellText(0, rows - 1, 0, QStringLiteral("5")); });
        check("edited", 5);
        // Closes the chain into a circle through all of column A. The formulas in column B are not
        // part of it but read it, so they show the same error.
        book.SetCellText(0, rows - 1, 0, QStringLiteral("=A1"));
        for (int r = 0; r < rows; ++r) {
            QCOMPARE(book.Value(0, r, 0), E(TErrorCode::Circular));
            QCOMPARE(book.Value(0, r, 1), E(TErrorCode::Circular));
        }
    }

    // A running total counts what SUM counts, from the top down: numbers,
    // not texts, logical values or empty cells; the first error from the top
    // is the total from its row on, until the error is gone.
    void runningTotalsCountAsSum()
    {
        const int rows = 300;
        TWorkbook book;
        // Mixes the kinds at intervals of 5, 7 and 11 rows, so that they fall in changing order.
        // The first condition that fits wins.
        for (int r = 0; r < rows; ++r) {
            if (r % 5 == 4)
                continue; // empty
            if (r % 7 == 3)
                book.SetCellText(0, r, 0, QStringLiteral("12"), false);
            else if (r % 11 == 6)
                book.SetCellText(0, r, 0, QStringLiteral("TRUE"));
            else
                book.SetCellValue(0, r, 0, N(0.1 * r - 3.3));
        }
        // Rows 150 and 200 were left empty by the loop (149 % 5 and 199 % 5 are 4), so the two
        // errors displace nothing.
        book.SetCellText(0, 149, 0, QStringLiteral("=1/0"));
        book.SetCellText(0, 199, 0, QStringLiteral("=SQRT(-1)"));
        for (int r = 0; r < rows; ++r)
            book.SetCellText(0, r, 1, QStringLiteral("=SUM($A$1:A%1)").arg(r + 1));
        auto check = [&](const char* when) {
            double total = 0;
            // Empty as long as no error has been met; the first one is kept and later ones do not
            // replace it.
            TValue error;
            for (int r = 0; r < rows; ++r) {
                const TValue& v = book.Value(0, r, 0);
                if (v.IsError() && error.IsEmpty())
                    error = v;
                else if (v.IsNumber())
                    total += v.Number;
                const TValue expected = error.IsEmpty() ? N(total) : error;
                if (book.Value(0, r, 1) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1: row %2: %3, expected %4")
                                         .arg(QLatin1String(when))
                                         .arg(r + 1)
                                         .arg(Show(book.Value(0, r, 1)), Show(expected))));
            }
        };
        check("typed");
        // Row 161 lies below the first error and above the second.
        QCOMPARE(book.Value(0, 160, 1), E(TErrorCode::Div0));
        book.SetCellText(0, 0, 0, QStringLiteral("0,7"));
        check("first value changed");
        book.SetCellText(0, 149, 0, QStringLiteral("1,25"));
        check("first error gone");
        // With the first error gone, the one in row 200 comes to light in the totals below it.
        QCOMPARE(book.Value(0, 210, 1), E(TErrorCode::Num));
        // An empty text clears the cell.
        book.SetCellText(0, 199, 0, QString());
        check("second error gone");
        QVERIFY(book.Value(0, rows - 1, 1).IsNumber());
        book.Recalculate();
        check("recalculated");
    }

    // Copying a formula moves its relative references only.
    void copyMovesRelativeReferences()
    {
        TWorkbook book;
        book.SetCellText(0, 0, 1, QStringLiteral("=A1+$A$1+A$1+$A1"));
        // From B1 to C3 is two rows down and one column right. A1 becomes B3, A$1 moves by its
        // column alone to B$1, $A1 by its row alone to $A3, and $A$1 stays.
        book.Paste(0, 2, 2, book.Copy(0, TRange{book.Sheet(0).Id, 0, 1, 0, 1}, false));
        QCOMPARE(book.CellText(0, 2, 2), QStringLiteral("=B3+$A$1+B$1+$A3"));
        // One column to the left there is nothing before column A, so both references with a
        // relative column are lost. Those with $A are not affected.
        book.Paste(0, 0, 0, book.Copy(0, TRange{book.Sheet(0).Id, 0, 1, 0, 1}, false));
        QCOMPARE(book.CellText(0, 0, 0), QStringLiteral("=#REF!+$A$1+#REF!+$A1"));
    }
};

// The moc output is included below because a class with Q_OBJECT is declared in this source and
// not in a header; without it the class would not link.
KC_TEST_MAIN(TestFormulas)
#include "tst_formulas.moc"
