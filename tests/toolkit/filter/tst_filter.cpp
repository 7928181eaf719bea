// The rebuild of each filter kind: the fragments and display texts for
// representative values, each fragment run against a real table to show the
// rows it selects; values with apostrophes and stored values crafted to
// break out of their quotes stay data.
#include "toolkit/support/FilterTestSupport.h"
#include "support/TestMain.h"

#include "platform/ib/MemTable.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

namespace {

// Put raw between quotes in a list such as NAM_01 in ('...'), this text would close the quote and
// the bracket, add a condition true for all rows and comment out the rest. It serves both as a
// filter value and as a stored name, so a fragment that treats it as data finds exactly the row
// holding it.
const QString Hostile = QStringLiteral("x') or 1=1 --");
using Rows = QList<int>;

// The expected alias variant: every occurrence of the column with "A.".
QString WithAlias(QString query, const QString& column) { return query.replace(column, QStringLiteral("A.") + column); }

// The suffix is appended to the bare year, so "-01-01" gives an ISO date for the SQL text and ""
// gives just the year for the German display text.
QString ThisYear(const char* monthDay) { return QString::number(QDate::currentDate().year()) + monthDay; }

} // namespace

// QtTest pairs each slot with its _data function and runs it once per row. A row holds the filter
// settings, the expected texts and the expected NUMMER values. The slots share the database and
// the registry but only read the table, so they do not depend on each other's order; each builds
// its own filter item.
class TestFilter : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<KcTest::FilterDb> db;
    // Null until initTestCase creates it; the test slots then hand their filter items to this one
    // instance.
    TGlobal_FilterRegistry_Form* registry = nullptr;

    // The item's fragments: Query as expected, QueryA with the alias before
    // the column, QueryB and QueryC like QueryA, and each selecting the rows.
    void Check(const TFilterItem& item, const QString& column, const QString& query, const Rows& rows)
    {
        // The text is compared before anything is run, so a wrong fragment shows up as text and
        // not just as wrong rows. A failing QCOMPARE leaves only this helper; the calling slot
        // goes on after it.
        QCOMPARE(item.Query, query);
        // The alias is put before each occurrence of the column name, also inside a quoted value.
        // A new data row must therefore not use a value that contains its own column name.
        QCOMPARE(item.QueryA, WithAlias(query, column));
        // The expectation comes from the item's own QueryA, which the line above has just checked.
        // The copy is needed because replace changes the string in place. Values containing "A."
        // would be changed too, so data rows have to avoid them.
        QCOMPARE(item.QueryB, QString(item.QueryA).replace(QStringLiteral("A."), QStringLiteral("B.")));
        QCOMPARE(item.QueryC, QString(item.QueryA).replace(QStringLiteral("A."), QStringLiteral("C.")));
        // The list comparison includes the order, so expected rows are written in ascending
        // NUMMER. An empty fragment is expected to give 1, 2, 3 and not the other tenant's row 4.
        QCOMPARE(db->Select(QStringLiteral("T_FLT"), QStringLiteral("NUMMER"), item.Query), rows);
        // Running QueryA with the table under the alias A proves that the prefixed columns
        // resolve. QueryB and QueryC are compared as text only.
        QCOMPARE(db->Select(QStringLiteral("T_FLT"), QStringLiteral("NUMMER"), item.QueryA, QStringLiteral("A")), rows);
    }

private slots:
    void init()
    {
        // QtTest runs this before each data row, but after initTestCase, so db already exists when
        // Bind is called.
        TestBase::init();
        db->Bind();
    }
    void initTestCase()
    {
        // The expected display texts are German, such as 01.03.2009, ja and (Alle), so the locale
        // is set before any filter is rebuilt.
        KcTest::UseGermanLocale();
        db = std::make_unique<KcTest::FilterDb>();
        registry = new TGlobal_FilterRegistry_Form(this);
        // The columns give each filter kind something to select on: number and text codes, a name,
        // a date, a number of days, a postcode and a flag. ANREDE and KUNLIF allow null, which the
        // entry for empty values needs. NUMMER is the value by which Check recognises a row.
        db->Exec("create table T_FLT (MANDAT integer not null, NUMMER integer not null, ANREDE integer, "
                 "KUNLIF varchar(5), NAM_01 varchar(40), KUNNUM varchar(10), DATUM date, TAGE integer, "
                 "PLZ_01 varchar(10), ISACTI char(1), primary key (MANDAT, NUMMER))");
        // The values go in as named parameters, so O'Neill and Hostile are stored as they stand,
        // without doubled apostrophes.
        const QString insert = "insert into T_FLT values (:M, :N, :ANREDE, :KUNLIF, :NAM, :KUNNUM, :DATUM, :TAGE, "
                               ":PLZ, :ISACTI)";
        // The date lies one day before 1 March 2009, the limit used in the date tests, so this row
        // drops out of ">=" and stays in "<=".
        db->Exec(insert, {{"M", 1}, {"N", 1}, {"ANREDE", 1}, {"KUNLIF", "KUN"}, {"NAM", "O'Neill"},
                          {"KUNNUM", "K1"}, {"DATUM", QDate(2009, 2, 28)}, {"TAGE", 5}, {"PLZ", "80331"},
                          {"ISACTI", "T"}});
        // The date is exactly the limit of the date tests, which shows that both comparisons
        // include it. KUNLIF is null for the empty entry, and the customer number carries an
        // apostrophe.
        db->Exec(insert, {{"M", 1}, {"N", 2}, {"ANREDE", 3}, {"KUNLIF", QVariant()}, {"NAM", "Meier"},
                          {"KUNNUM", "K'2"}, {"DATUM", QDate(2009, 3, 1)}, {"TAGE", 10}, {"PLZ", "80999"},
                          {"ISACTI", "F"}});
        // The name equals Hostile, and ANREDE is null. The date is the last day of the range tests
        // and shows that the upper end is included.
        db->Exec(insert, {{"M", 1}, {"N", 3}, {"ANREDE", QVariant()}, {"KUNLIF", "LIF"}, {"NAM", Hostile},
                          {"KUNNUM", QVariant()}, {"DATUM", QDate(2009, 12, 31)}, {"TAGE", 20}, {"PLZ", "90402"},
                          {"ISACTI", "T"}});
        // Another tenant's row that no fragment may bring in.
        db->Exec(insert, {{"M", 2}, {"N", 4}, {"ANREDE", 1}, {"KUNLIF", "KUN"}, {"NAM", Hostile}, {"KUNNUM", "K1"},
                          {"DATUM", QDate(2009, 3, 1)}, {"TAGE", 10}, {"PLZ", "80331"}, {"ISACTI", "T"}});
    }
    void cleanupTestCase() { db.reset(); }

    // The column values is what goes into the filter, valuesAfter what the rebuild must leave in
    // it; the two differ where number codes are dropped.
    void tableFilter_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("allCaption");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("valuesAfter");
        QTest::addColumn<Rows>("rows");
        const QStringList none;
        QTest::newRow("multi, nothing chosen") << "ANREDE" << true << true << "" << none << "" << "(Alle)" << none
                                               << Rows{1, 2, 3};
        QTest::newRow("own all caption") << "ANREDE" << true << true << "Ohne" << none << "" << "(Ohne)" << none
                                         << Rows{1, 2, 3};
        // A single choice shows "--" when nothing is chosen, even though an own caption is set;
        // the caption counts only for a multiple choice.
        QTest::newRow("single, nothing chosen") << "ANREDE" << true << false << "Ohne" << none << "" << "--" << none
                                                << Rows{1, 2, 3};
        // One code is written as a plain comparison, two or more as an "in" list.
        QTest::newRow("one code") << "ANREDE" << true << true << "" << QStringList{"3"} << " and (ANREDE = 3)"
                                  << "3" << QStringList{"3"} << Rows{2};
        QTest::newRow("two codes") << "ANREDE" << true << true << "" << QStringList{"1", "3"}
                                   << " and (ANREDE in (1,3))" << "1; 3" << QStringList{"1", "3"} << Rows{1, 2};
        // In SQL a null never matches an "in" list, so the marker <null> becomes a separate "is
        // null" joined by "or". KUN then brings row 1 and the null test row 2. The outer brackets
        // keep the "or" inside this fragment.
        QTest::newRow("text code and empty")
            << "KUNLIF" << false << true << "" << QStringList{"KUN", "<null>"}
            << " and (KUNLIF in ('KUN') or (KUNLIF is null))" << "KUN; <Ohne Eintrag>"
            << QStringList{"KUN", "<null>"} << Rows{1, 2};
        QTest::newRow("empty only") << "KUNLIF" << false << true << "" << QStringList{"<null>"}
                                    << " and (KUNLIF is null)" << "<Ohne Eintrag>" << QStringList{"<null>"}
                                    << Rows{2};
        // The apostrophe is doubled in the SQL text only; the display text and the stored value
        // keep the single one.
        QTest::newRow("apostrophe") << "NAM_01" << false << true << "" << QStringList{"O'Neill"}
                                    << " and (NAM_01 = 'O''Neill')" << "O'Neill" << QStringList{"O'Neill"}
                                    << Rows{1};
        // Row 1 is the telltale: if the text broke out of its quotes, 1=1 would bring it in beside
        // rows 2 and 3.
        QTest::newRow("hostile text code stays data")
            << "NAM_01" << false << true << "" << QStringList{Hostile, "Meier"}
            << " and (NAM_01 in ('x'') or 1=1 --','Meier'))" << Hostile + "; Meier" << QStringList{Hostile, "Meier"}
            << Rows{2, 3};
        // Number codes are written without quotes, so doubling apostrophes cannot help here. A
        // code that is not a number is removed from Values, and the remaining 3 is handled like a
        // single choice.
        QTest::newRow("hostile number code dropped")
            << "ANREDE" << true << true << "" << QStringList{"1) or (1=1", "3"} << " and (ANREDE = 3)" << "3"
            << QStringList{"3"} << Rows{2};
        // Once its only code is dropped the filter counts as not set: empty fragment, "(Alle)" and
        // an empty Values list.
        QTest::newRow("only hostile number codes")
            << "ANREDE" << true << true << "" << QStringList{"1 or 1=1"} << "" << "(Alle)" << none << Rows{1, 2, 3};
    }
    void tableFilter()
    {
        QFETCH(QString, column);
        QFETCH(QStringList, values);
        QFETCH(QStringList, valuesAfter);
        TTableFilter f;
        // QueryField and TextDataSet stay unset here, so the code column itself is filtered and
        // the codes serve as display texts.
        f.NumberField = column;
        QFETCH(bool, integer);
        f.NumIsInteger = integer;
        QFETCH(bool, multi);
        f.IsMulti = multi;
        QFETCH(QString, allCaption);
        f.AllCaption = allCaption;
        f.Values = values;
        // The rebuild works on the item in place: it reads the settings above and writes the
        // texts, the fragments and the reduced Values. The settings must therefore be complete
        // before this call.
        registry->SetTableFilterProperties(&f);
        QFETCH(QString, output);
        QCOMPARE(f.LongOutput, output);
        QCOMPARE(f.Values, valuesAfter);
        QCOMPARE(f.ValuesCount, valuesAfter.size());
        QFETCH(QString, query);
        QFETCH(Rows, rows);
        Check(f, column, query, rows);
    }

    // More codes than the database compares in one list still select the
    // rows of all of them.
    void tableFilterManyCodes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<Rows>("rows");
        QStringList numbers;
        // Counting down puts the codes that exist in the table at the end: 3 is entry 1598 and 1
        // is entry 1600. A list cut off too early would lose rows 1 and 2.
        for (int i = 1600; i >= 1; --i)
            numbers << QString::number(i);
        QStringList texts;
        // C0 to C2999 match no stored KUNLIF, so only the codes added in the rows below can select
        // anything. The longest, C2999, just fits the column's five characters.
        for (int i = 0; i < 3000; ++i)
            texts << QStringLiteral("C%1").arg(i);
        QTest::newRow("1600 numbers") << "ANREDE" << numbers << Rows{1, 2};
        // LIF is entry 3001, so row 3 appears only if the last part of the codes is searched too.
        QTest::newRow("3000 texts, one code last") << "KUNLIF" << (texts + QStringList{"LIF"}) << Rows{3};
        // The two matches stand at opposite ends, KUN first and <null> last, so splitting the
        // codes must keep both the first part and the null test.
        QTest::newRow("3000 texts and the empty entry")
            << "KUNLIF" << (QStringList{"KUN"} + texts + QStringList{"<null>"}) << Rows{1, 2};
    }
    void tableFilterManyCodes()
    {
        QFETCH(QString, column);
        QFETCH(QStringList, values);
        QFETCH(Rows, rows);
        TTableFilter f;
        f.NumberField = column;
        f.NumIsInteger = column == QLatin1String("ANREDE");
        f.IsMulti = true;
        f.Values = values;
        registry->SetTableFilterProperties(&f);
        // However the codes are split up in the SQL, the item's own list must keep its number and
        // order of entries.
        QCOMPARE(f.Values, values);
        // Only the rows are compared, not the SQL text, which leaves the way of splitting open.
        // The run with the alias shows that the prefix reaches the column in a form the database
        // accepts.
        QCOMPARE(db->Select(QStringLiteral("T_FLT"), QStringLiteral("NUMMER"), f.Query), rows);
        QCOMPARE(db->Select(QStringLiteral("T_FLT"), QStringLiteral("NUMMER"), f.QueryA, QStringLiteral("A")), rows);
    }

    // A filtered column other than the code column, and texts from the list.
    void tableFilterTexts()
    {
        TMemTable list;
        list.AddField("LNDNUM", TFieldType::ftInteger);
        list.AddField("LNDTXT", TFieldType::ftString, 40);
        list.Open();
        // The list knows the codes 1 and 3 but not 9, which the filter below also contains.
        for (const auto& [code, text] : {std::pair{1, "Deutschland"}, std::pair{3, "Schweiz"}}) {
            list.Append();
            list.FieldByName("LNDNUM")->SetValue(code);
            list.FieldByName("LNDTXT")->SetValue(text);
            list.Post();
        }
        // Places the cursor on the first record, so the RecNo check below can tell whether the
        // lookup of texts moved it.
        list.First();
        TTableFilter f;
        f.NumberField = "LNDNUM";
        f.TextField = "LNDTXT";
        // LNDNUM is used to find the text in the list, while the SQL condition is put on ANREDE;
        // T_FLT has no LNDNUM.
        f.QueryField = "ANREDE";
        f.TextDataSet = &list;
        f.IsMulti = true;
        f.Values = QStringList{"3", "9", "<null>"};
        registry->SetTableFilterProperties(&f);
        // A code without a record in the list, here 9, shows as the code itself, and <null> gets
        // its fixed caption.
        QCOMPARE(f.ValuesFormat, (QStringList{"Schweiz", "9", "<Ohne Eintrag>"}));
        QCOMPARE(f.LongOutput, QString("Schweiz; 9; <Ohne Eintrag>"));
        // Schweiz stands in the second record, yet the caller's position must be the same after
        // the rebuild.
        QCOMPARE(list.RecNo(), 1);
        Check(f, "ANREDE", " and (ANREDE in (3,9) or (ANREDE is null))", Rows{2, 3});
        // The same item is rebuilt from its unchanged Values; with DoFormat the code follows the
        // text in brackets.
        f.DoFormat = true;
        registry->SetTableFilterProperties(&f);
        QCOMPARE(f.ValuesFormat.first(), QString("Schweiz (3)"));
    }

    void dateFilter_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("allowNull");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("output");
        QTest::addColumn<Rows>("rows");
        // Taken once while the rows are built, so the SQL text and the display text of a row speak
        // of the same day.
        const QDate today = QDate::currentDate();
        const QString todayText = today.toString("dd.MM.yyyy");
        QTest::newRow("from") << ">=" << true << QDate(2009, 3, 1) << " and (DATUM >= DATE '2009-03-01')"
                              << ">= 01.03.2009" << Rows{2, 3};
        // Without an operator the SQL compares with "=", while the display text shows the bare
        // date.
        QTest::newRow("no operator") << "" << false << QDate(2009, 3, 1) << " and (DATUM = DATE '2009-03-01')"
                                     << "01.03.2009" << Rows{2};
        QTest::newRow("empty allowed") << ">=" << true << QDate() << "" << "(Alle)" << Rows{1, 2, 3};
        // 1 January 1900 is treated like a missing date, so with AllowNull it sets no condition.
        QTest::newRow("1900 is empty") << ">=" << true << QDate(1900, 1, 1) << "" << "(Alle)" << Rows{1, 2, 3};
        // Without AllowNull a missing date is replaced by today. The stored dates are all from
        // 2009, so "<" selects the three rows.
        QTest::newRow("empty not allowed is today")
            << "<" << false << QDate() << " and (DATUM < DATE '" + today.toString("yyyy-MM-dd") + "')"
            << "< " + todayText << Rows{1, 2, 3};
    }
    void dateFilter()
    {
        QFETCH(QString, op);
        QFETCH(bool, allowNull);
        QFETCH(QDate, date);
        TDateFilter f;
        f.DateField = "DATUM";
        f.Operator = op;
        f.AllowNull = allowNull;
        f.ValueDate = date;
        registry->SetDateFilterProperties(&f);
        QFETCH(QString, output);
        QCOMPARE(f.Output, output);
        QFETCH(QString, query);
        QFETCH(Rows, rows);
        Check(f, "DATUM", query, rows);
    }

    void dateRangeFilter_data()
    {
        QTest::addColumn<bool>("allowNull");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QDate>("startAfter");
        QTest::addColumn<QDate>("endAfter");
        QTest::addColumn<Rows>("rows");
        const QDate mar1(2009, 3, 1), dec31(2009, 12, 31), today = QDate::currentDate();
        QTest::newRow("range") << true << mar1 << dec31
                               << " and (DATUM between DATE '2009-03-01' and DATE '2009-12-31')"
                               << "01.03.2009 - 31.12.2009" << mar1 << dec31 << Rows{2, 3};
        // The ends are swapped not only in the SQL but also in the item, as startAfter and
        // endAfter show.
        QTest::newRow("reversed range") << true << dec31 << mar1
                                        << " and (DATUM between DATE '2009-03-01' and DATE '2009-12-31')"
                                        << "01.03.2009 - 31.12.2009" << mar1 << dec31 << Rows{2, 3};
        QTest::newRow("start only") << true << mar1 << QDate() << " and (DATUM >= DATE '2009-03-01')"
                                    << ">= 01.03.2009" << mar1 << QDate() << Rows{2, 3};
        // The 1900 start counts as open, so only the upper limit remains in the SQL. The value
        // itself is not cleared: ValueStart still holds 1900 afterwards.
        QTest::newRow("end only, 1900 start") << true << QDate(1900, 1, 1) << mar1
                                              << " and (DATUM <= DATE '2009-03-01')" << "<= 01.03.2009"
                                              << QDate(1900, 1, 1) << mar1 << Rows{1, 2};
        QTest::newRow("open") << true << QDate() << QDate() << "" << "(Alle)" << QDate() << QDate() << Rows{1, 2, 3};
        // With both ends missing and none allowed, the current year is filled in and written back
        // to the item. The rows are from 2009, so none is selected.
        QTest::newRow("not allowed: the current year")
            << false << QDate() << QDate()
            << " and (DATUM between DATE '" + ThisYear("-01-01") + "' and DATE '" + ThisYear("-12-31") + "')"
            << "01.01." + ThisYear("") + " - 31.12." + ThisYear("") << QDate(today.year(), 1, 1)
            << QDate(today.year(), 12, 31) << Rows{};
        // Only the missing end is filled, with today and not with the end of the year; the given
        // start stays.
        QTest::newRow("not allowed: end becomes today")
            << false << mar1 << QDate()
            << " and (DATUM between DATE '2009-03-01' and DATE '" + today.toString("yyyy-MM-dd") + "')"
            << "01.03.2009 - " + today.toString("dd.MM.yyyy") << mar1 << today << Rows{2, 3};
    }
    void dateRangeFilter()
    {
        QFETCH(bool, allowNull);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        TDateArrayFilter f;
        f.DateField = "DATUM";
        f.AllowNull = allowNull;
        f.ValueStart = start;
        f.ValueEnd = end;
        registry->SetDateArrayFilterProperties(&f);
        QFETCH(QString, output);
        QCOMPARE(f.Output, output);
        QFETCH(QDate, startAfter);
        QFETCH(QDate, endAfter);
        // The corrected ends are part of the result, since the rebuild may swap them or fill them
        // in.
        QCOMPARE(f.ValueStart, startAfter);
        QCOMPARE(f.ValueEnd, endAfter);
        QFETCH(QString, query);
        QFETCH(Rows, rows);
        Check(f, "DATUM", query, rows);
    }

    void numberFilter_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("minValue");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("valueAfter");
        QTest::addColumn<Rows>("rows");
        // A value of 0 means that no number is set, so even ">=" gives no condition.
        QTest::newRow("zero") << ">=" << 0 << 0 << 0 << "" << "(Alle)" << 0 << Rows{1, 2, 3};
        QTest::newRow("from") << ">=" << 0 << 0 << 10 << " and (TAGE >= 10)" << ">= 10" << 10 << Rows{2, 3};
        QTest::newRow("no operator") << "" << 0 << 0 << 5 << " and (TAGE = 5)" << "5" << 5 << Rows{1};
        // The 3 is raised to the minimum of 10. The maximum of 0 means no upper limit; otherwise
        // 10 could not stand.
        QTest::newRow("raised to the minimum") << "" << 10 << 0 << 3 << " and (TAGE = 10)" << "10" << 10 << Rows{2};
        // The 365 is lowered to 20 and the item keeps the 20, so SQL, display text and value
        // agree.
        QTest::newRow("lowered to the maximum") << "" << 1 << 20 << 365 << " and (TAGE = 20)" << "20" << 20
                                                << Rows{3};
    }
    void numberFilter()
    {
        TNumberFilter f;
        f.NumberField = "TAGE";
        QFETCH(QString, op);
        f.Operator = op;
        QFETCH(int, minValue);
        f.MinValue = minValue;
        QFETCH(int, maxValue);
        f.MaxValue = maxValue;
        QFETCH(int, value);
        f.ValueNumber = value;
        registry->SetNumberFilterProperties(&f);
        QFETCH(QString, output);
        QCOMPARE(f.Output, output);
        QFETCH(int, valueAfter);
        QCOMPARE(f.ValueNumber, valueAfter);
        QFETCH(QString, query);
        QFETCH(Rows, rows);
        Check(f, "TAGE", query, rows);
    }

    void textFilter_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("empty") << "PLZ_01" << "" << "" << Rows{1, 2, 3};
        // A percent sign in the text switches from "=" to "like". Row 3 has 90402 and drops out.
        QTest::newRow("pattern") << "PLZ_01" << "80%" << " and upper(PLZ_01) like upper('80%')" << Rows{1, 2};
        QTest::newRow("exact") << "PLZ_01" << "80331" << " and upper(PLZ_01) = upper('80331')" << Rows{1};
        // Both sides go through upper, so o'neill finds the stored O'Neill; the apostrophe is
        // doubled before that.
        QTest::newRow("apostrophe, any case") << "NAM_01" << "o'neill" << " and upper(NAM_01) = upper('o''neill')"
                                              << Rows{1};
        QTest::newRow("hostile") << "NAM_01" << Hostile << " and upper(NAM_01) = upper('x'') or 1=1 --')"
                                 << Rows{3};
    }
    void textFilter()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        TTextFilter f;
        f.TextField = column;
        f.ValueText = text;
        registry->SetTextFilterProperties(&f);
        // The display text is the entered text itself, without doubled apostrophes or upper case.
        QCOMPARE(f.Output, text.isEmpty() ? QString("(Alle)") : text);
        QFETCH(QString, query);
        QFETCH(Rows, rows);
        Check(f, column, query, rows);
    }

    void yesNoFilter_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("output");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("yes") << "ISACTI" << "T" << " and (ISACTI = 'T')" << "ja" << Rows{1, 3};
        QTest::newRow("no") << "ISACTI" << "F" << " and (ISACTI = 'F')" << "nein" << Rows{2};
        // A value that is neither YesValue nor NoValue is still compared as quoted text and shows
        // as "nein". No stored one-character flag equals it, so no row comes back.
        QTest::newRow("hostile") << "ISACTI" << "T') or (1=1" << " and (ISACTI = 'T'') or (1=1')" << "nein"
                                 << Rows{};
        // Without a column the item only holds a choice: the display text follows the value, but
        // there is no SQL condition.
        QTest::newRow("no column: a setting") << "" << "T" << "" << "ja" << Rows{1, 2, 3};
    }
    void yesNoFilter()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        TYesNoFilter f;
        f.KeyField = column;
        f.YesValue = "T";
        f.NoValue = "F";
        f.Value = value;
        registry->SetYesNoFilterProperties(&f);
        QFETCH(QString, output);
        QCOMPARE(f.Output, output);
        QFETCH(QString, query);
        QFETCH(Rows, rows);
        // The item has no column in the "setting" row, and an empty search text in WithAlias would
        // match without any column being there. A real column name keeps the expected fragment
        // empty.
        Check(f, column.isEmpty() ? QString("ISACTI") : column, query, rows);
    }

    // The field named by active decides alone; the value of the other field is filled in some rows
    // to show that it has no effect.
    void addressFilter_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("output");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("number") << "Number" << "K'2" << "Neil" << "KUNNUM" << " and (KUNNUM = 'K''2')"
                                << "Kundennummer = \"K'2\"" << Rows{2};
        // An empty number does not fall back to the name: Neil alone would select row 1, but the
        // filter counts as not set.
        QTest::newRow("number empty, name ignored") << "Number" << "" << "Neil" << "KUNNUM" << "" << "(Alle)"
                                                    << Rows{1, 2, 3};
        // The name is searched as a part of the stored text, unlike the number, which has to be
        // equal. There is no upper here, so the letters are compared as written.
        QTest::newRow("name") << "Name" << "K1" << "Neil" << "NAM_01" << " and (NAM_01 like '%Neil%')"
                              << "Name enthält \"Neil\"" << Rows{1};
        // The search text is the tail of the name stored in row 3, so as data it finds that row
        // alone.
        QTest::newRow("hostile name") << "Name" << "" << "') or 1=1 --" << "NAM_01"
                                      << " and (NAM_01 like '%'') or 1=1 --%')" << "Name enthält \"') or 1=1 --\""
                                      << Rows{3};
    }
    void addressFilter()
    {
        TAddressFilter f;
        QFETCH(QString, active);
        f.ActiveField = active;
        QFETCH(QString, number);
        f.ValueNumber = number;
        QFETCH(QString, name);
        f.ValueName = name;
        // The item is given no column names here; the expected KUNNUM and NAM_01 come from the
        // filter kind itself. The column in the data row serves only Check.
        registry->SetAddressFilterProperties(&f);
        QFETCH(QString, output);
        QCOMPARE(f.Output, output);
        QFETCH(QString, column);
        QFETCH(QString, query);
        QFETCH(Rows, rows);
        Check(f, column, query, rows);
    }
};

// The class with Q_OBJECT is defined in a source file, so the code moc generates for it has to be
// included here, after the class.
KC_TEST_MAIN(TestFilter)
#include "tst_filter.moc"
