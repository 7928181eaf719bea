// Name, address and reference texts: the short name, the person name in the
// user's name layout, the postal address, the clipboard block from the
// user's template, and the text of a referenced record in the database.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "core/layout/Global_Address.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QClipboard>
#include <QDate>
#include <QLocale>

namespace {
// "NAME|position|prefix|suffix" entries joined by ";"; the columns not
// listed are invisible.
std::array<TNameLayout, 5> Layouts(const QString& entries)
{
    // Listed entries fill the slots from the front and the remaining columns follow, so
    // "NACNAM|0||,;VORNAM|1" takes slots 0 and 1 and leaves ANREDE, FIRNAM and NAMTIT for 2 to 4.
    // The five slots suffice only while the entries name different columns out of these five,
    // because next is not checked against the array size.
    std::array<TNameLayout, 5> layouts;
    QStringList unlisted = {"ANREDE", "FIRNAM", "VORNAM", "NACNAM", "NAMTIT"};
    size_t next = 0;
    for (const QString& entry : entries.split(';', Qt::SkipEmptyParts)) {
        const QStringList f = entry.split('|');
        TNameLayout& l = layouts[next++];
        l.Name = f[0];
        // The position is required in an entry, while prefix and suffix may be missing: value()
        // returns an empty string past the end of the list, where f[1] would fail.
        l.Position = f[1].toInt();
        l.Prefix = f.value(2);
        l.Suffix = f.value(3);
        l.Visible = true;
        unlisted.removeAll(f[0]);
    }
    for (const QString& name : unlisted)
        layouts[next++].Name = name;
    return layouts;
}

// The address addition and the region are left unset on purpose of the block tests: they supply
// the empty line and the empty field whose handling is checked there.
TAddressData MeierAtMuster()
{
    TAddressData a;
    a.SalutationText = "Herr";
    a.SalutationCode = "H";
    a.Company = "Muster AG";
    a.FirstName = "Hans";
    a.LastName = "Meier";
    a.Title = "Dr.";
    a.Street = "Hauptstr. 1";
    a.Postcode = "8000";
    a.City = "Zürich";
    a.Country = "Schweiz";
    a.CustomerNumber = "K-100";
    return a;
}

// The salutation code table with two codes.
class TSalutations : public TMemTable {
public:
    // The fields have to exist before Open, and their order is the order in which Add receives its
    // values: code, text, then the letter salutations ANF_01 to ANF_04.
    TSalutations()
    {
        AddField("ANREDE", TFieldType::ftString, 10);
        AddField("ANRTXT", TFieldType::ftString, 40);
        for (int i = 1; i <= 4; ++i)
            AddField(QString("ANF_0%1").arg(i), TFieldType::ftString, 80);
        Open();
        Add({"F", "Frau", "Sehr geehrte Frau", "Liebe", "", ""});
        Add({"H", "Herr", "Sehr geehrter Herr", "Lieber", "Hallo", "Servus"});
        // Leaves the table on "F", so that looking up "H" has to move away from the current row.
        First();
    }
    // Takes the values by field index, so a list may be shorter than the field list but not
    // longer. Append and Post enclose the assignments to make them one new record.
    void Add(const QStringList& values)
    {
        Append();
        for (int i = 0; i < values.size(); ++i)
            Fields()[i]->SetAsString(values[i]);
        Post();
    }
};
}

// Qt Test runs initTestCase once before the tests and cleanupTestCase once after them. A slot
// ending in _data supplies the rows for the test of the same name, which then runs once per row.
class TestAddress : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void addressName_data();
    void addressName();
    void personName_data();
    void personName();
    void addressText_data();
    void addressText();
    void addressBlock_data();
    void addressBlock();
    void clipboardKeepsTheValues();
    void referenceText_data();
    void referenceText();

private:
    // Owns the database and its transaction for the whole run. MainConnector only borrows the
    // transaction pointer in referenceText.
    std::unique_ptr<KcTest::TestDatabase> m_db;
};

void TestAddress::initTestCase()
{
    m_db = std::make_unique<KcTest::TestDatabase>();
    IBTransaction* tr = m_db->Transaction();
    // The two tables as far as the texts read them, where the database does
    // not hold them yet.
    const QStringList tables = m_db->Database()->GetTableNames();
    if (!tables.contains("T_AD00001"))
        IBSQL::Exec(tr, "create table T_AD00001 (ADRNUM integer not null primary key, MANDAT integer, "
                        "ANRTXT varchar(40), FIRNAM varchar(80), VORNAM varchar(40), NACNAM varchar(40), "
                        "NAMTIT varchar(20))");
    if (!tables.contains("T_FK00010"))
        IBSQL::Exec(tr, "create table T_FK00010 (FAKNUM integer not null primary key, MANDAT integer, "
                        "FAKDAT date, FAKTYP varchar(3), FAKART varchar(3), ZUONUM varchar(20))");
    // The new tables have to be committed before the inserts below, since InterBase does not let a
    // transaction fill a table it has just created.
    tr->Commit();
    const QString address = "insert into T_AD00001 (ADRNUM, MANDAT, ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT) "
                            "values (:N, :M, 'Herr', 'Muster AG', 'Hans', 'Meier', '')";
    // Both addresses have the same content and differ only in number and tenant. With tenant 1
    // current, number 7 is found and number 8 must look as if it did not exist.
    IBSQL::Exec(tr, address, {{"N", 7}, {"M", 1}});
    IBSQL::Exec(tr, address, {{"N", 8}, {"M", 2}});
    const QString document = "insert into T_FK00010 (FAKNUM, MANDAT, FAKDAT, FAKTYP, FAKART, ZUONUM) "
                             "values (:N, 1, :D, :T, :A, :Z)";
    const QDate day(2024, 3, 5);
    // The three documents cover the two known type and direction pairs, ANG with VER and REC with
    // EIN, and then a type without a caption of its own together with an empty direction.
    IBSQL::Exec(tr, document, {{"N", 1}, {"D", day}, {"T", "ANG"}, {"A", "VER"}, {"Z", "A-17"}});
    IBSQL::Exec(tr, document, {{"N", 2}, {"D", day}, {"T", "REC"}, {"A", "EIN"}, {"Z", "R-3"}});
    IBSQL::Exec(tr, document, {{"N", 3}, {"D", day}, {"T", "XXX"}, {"A", ""}, {"Z", "X-1"}});
    tr->Commit();
}

void TestAddress::cleanupTestCase()
{
    // The borrowed pointer is cleared first, because resetting m_db destroys the transaction it
    // points to.
    MainConnector.Transaction = nullptr;
    m_db.reset();
}

void TestAddress::addressName_data()
{
    QTest::addColumn<QStringList>("parts"); // salutation, company, first, last, title
    QTest::addColumn<QString>("name");
    // The company goes into brackets only behind a person. Without a first or last name it stands
    // bare, as in "Firma Muster AG" below, and the title "Dr." given in that row is dropped.
    QTest::newRow("person of a company") << QStringList{"Herr", "Muster AG", "Hans", "Meier", "Dr."}
                                         << "Herr Dr. Hans Meier (Muster AG)";
    QTest::newRow("company only") << QStringList{"", "Muster AG", "", "", ""} << "Muster AG";
    QTest::newRow("last name only") << QStringList{"", "", "", "Meier", ""} << "Meier";
    QTest::newRow("first name and company") << QStringList{"", "Muster AG", "Hans", "", ""} << "Hans (Muster AG)";
    QTest::newRow("salutation only") << QStringList{"Herr", "", "", "", ""} << "Herr";
    QTest::newRow("salutation and company") << QStringList{"Firma", "Muster AG", "", "", "Dr."} << "Firma Muster AG";
    QTest::newRow("nothing") << QStringList{"", "", "", "", ""} << "";
}

void TestAddress::addressName()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, name);
    QCOMPARE(CalcAddressName(parts[0], parts[1], parts[2], parts[3], parts[4]), name);
}

void TestAddress::personName_data()
{
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<QStringList>("parts"); // salutation, company, first, last, title
    QTest::addColumn<QString>("name");
    // The last name is at position 0 with an empty prefix and a comma as suffix, the first name at
    // position 1. The parts are joined by a blank, which gives "Meier, Hans".
    const QString lastFirst = "NACNAM|0||,;VORNAM|1";
    const QStringList hans = {"Herr", "Muster AG", "Hans", "Meier", ""};
    QTest::newRow("last, first") << lastFirst << hans << "Meier, Hans";
    QTest::newRow("no first name: trailing comma goes")
        << lastFirst << QStringList{"Herr", "", "", "Meier", ""} << "Meier";
    QTest::newRow("all parts with prefix and suffix")
        << "ANREDE|0;NAMTIT|1;VORNAM|2;NACNAM|3;FIRNAM|4|(|)" << QStringList{"Herr", "Muster AG", "Hans", "Meier", "Dr."}
        << "Herr Dr. Hans Meier (Muster AG)";
    // The empty title sits between two filled parts, so joining without skipping it would give two
    // blanks.
    QTest::newRow("empty name leaves no blank") << "VORNAM|0;NAMTIT|1;NACNAM|2" << hans << "Hans Meier";
    QTest::newRow("order by position, not by entry") << "VORNAM|3;NACNAM|1" << hans << "Meier Hans";
    QTest::newRow("later entry at the same position wins") << "VORNAM|0;NACNAM|0" << hans << "Meier";
    // Five columns allow positions 0 to 4, so 5 is the first one outside the range.
    QTest::newRow("position out of range is skipped") << "VORNAM|5;NACNAM|0" << hans << "Meier";
    QTest::newRow("leading comma goes") << "VORNAM|0|,;NACNAM|1" << hans << "Hans Meier";
    // A layout without visible columns gives an empty text although names exist. The marks in the
    // next two rows are for records without names: the salutation in angle brackets if there is a
    // company, otherwise "--", even with a salutation and a title.
    QTest::newRow("nothing visible") << "" << hans << "";
    QTest::newRow("company without names") << lastFirst << QStringList{"Firma", "Muster AG", "", "", ""} << "<Firma>";
    QTest::newRow("no name and no company") << lastFirst << QStringList{"Herr", "", "", "", "Dr."} << "--";
}

void TestAddress::personName()
{
    QFETCH(QString, layouts);
    QFETCH(QStringList, parts);
    QFETCH(QString, name);
    // CalcPersonName takes the layout from this global, so it has to be set before the call. The
    // whole array is replaced, so no row inherits columns from the row before.
    NameLayouts = Layouts(layouts);
    QCOMPARE(CalcPersonName(parts[0], parts[1], parts[2], parts[3], parts[4]), name);
}

void TestAddress::addressText_data()
{
    QTest::addColumn<QStringList>("parts"); // street, addition, postcode, city, region, country
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    // The region is passed in but appears in none of the expected texts, and alone it gives an
    // empty text.
    const QStringList full = {"Hauptstr. 1", "Hinterhaus", "8000", "Zürich", "ZH", "Schweiz"};
    // Mode 0 joins the parts with a comma and a blank, mode 1 with CR LF. Postcode and city count
    // as one part in both modes, and an empty part leaves no separator behind.
    QTest::newRow("one line") << full << 0 << "Hauptstr. 1, Hinterhaus, 8000 Zürich, Schweiz";
    QTest::newRow("lines") << full << 1 << "Hauptstr. 1\r\nHinterhaus\r\n8000 Zürich\r\nSchweiz";
    QTest::newRow("no street and addition") << QStringList{"", "", "8000", "Zürich", "ZH", "Schweiz"} << 0
                                            << "8000 Zürich, Schweiz";
    QTest::newRow("addition without street") << QStringList{"", "Hinterhaus", "8000", "", "", ""} << 1
                                             << "Hinterhaus\r\n8000";
    QTest::newRow("city without postcode") << QStringList{"", "", "", "Zürich", "ZH", ""} << 0 << "Zürich";
    QTest::newRow("region alone") << QStringList{"", "", "", "", "ZH", ""} << 0 << "";
}

void TestAddress::addressText()
{
    QFETCH(QStringList, parts);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QCOMPARE(CalcAddressText(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], mode), text);
}

void TestAddress::addressBlock_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("deleteEmpty");
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("block");
    const QString street = "Hauptstr. 1";
    // A format of nothing but blanks and breaks counts as empty and selects the standard block,
    // just like "" in the next row. The country is set in the address but is not part of that
    // block.
    QTest::newRow("standard block, empty lines removed")
        << " #13#10 " << true << street << "Muster AG\r\nHerr Dr. Hans Meier\r\nHauptstr. 1\r\n8000 Zürich";
    // The gap before the postcode is the line of the empty address addition, which stays because
    // deleteEmpty is false.
    QTest::newRow("standard block, empty lines kept")
        << "" << false << street << "Muster AG\r\nHerr Dr. Hans Meier\r\nHauptstr. 1\r\n\r\n8000 Zürich";
    // The codes #13#10 in a template become a real line break, and placeholders are matched
    // without regard to case.
    QTest::newRow("letter salutation and any letter case")
        << "<<Anredeformel 1>> <<NACHNAME>>,#13#10<<kundennummer>>" << true << street
        << "Sehr geehrter Herr Meier,\r\nK-100";
    // Break codes count only in the template. The same characters inside an inserted value have to
    // come out unchanged.
    QTest::newRow("a value with #10 stays one line")
        << "<<Strasse/Postfach>>#13#10<<Ort>>" << true << "Weg 3#13#10Haus #10" << "Weg 3#13#10Haus #10\r\nZürich";
    // The empty region leaves four blanks between the names, which shrink to one. The blank after
    // the break disappears as well.
    QTest::newRow("double blanks and blanks after a break")
        << "<<Vorname>>  <<Region>>  <<Nachname>>#13#10 <<Name 3>>" << true << street << "Hans Meier\r\nDr. Meier";
    // Even with deleteEmpty off, the break at the start and the empty addition line are removed,
    // while the two breaks after the company remain.
    QTest::newRow("leading empty lines go, trailing ones stay")
        << "#13#10<<Adresszusatz>>#13#10<<Firma>>#13#10#13#10" << false << street << "Muster AG\r\n\r\n";
    // Both the protected line and the addition are empty here, but only the addition's line is
    // removed, so exactly one blank line is left before the city.
    QTest::newRow("protected line stays empty")
        << "<<Firma>>#13#10<<Geschützte Zeile>>#13#10<<Adresszusatz>>#13#10<<Ort>>" << true << street
        << "Muster AG\r\n\r\nZürich";
    QTest::newRow("today") << "<<Datum>>" << true << street
                           << QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
}

void TestAddress::addressBlock()
{
    QFETCH(QString, format);
    QFETCH(bool, deleteEmpty);
    QFETCH(QString, street);
    QFETCH(QString, block);
    TSalutations salutations;
    TAddressData address = MeierAtMuster();
    address.Street = street;
    QCOMPARE(BuildAddressBlock(format, deleteEmpty, address, &salutations), block);
}

void TestAddress::clipboardKeepsTheValues()
{
    TSalutations salutations;
    salutations.First(); // on "F"; the block looks "H" up
    // The salutation table may be shared with a caller that is positioned on a row, so the lookup
    // of "H" has to return to the row remembered here.
    const int row = salutations.RecNo();
    CopyAddressToClipboard("<<Anrede>> <<Name 1>>#13#10<<Anredeformel 4>>", true, MeierAtMuster(), &salutations);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Herr Dr. Hans Meier\r\nServus"));
    QCOMPARE(salutations.RecNo(), row);
    // The template named only three fields, yet values it did not use can be read afterwards too.
    // The date is an exception and stays empty.
    QCOMPARE(LastAddressValue("Anredeformel 1"), QString("Sehr geehrter Herr"));
    QCOMPARE(LastAddressValue("Name 1"), QString("Dr. Hans Meier"));
    QCOMPARE(LastAddressValue("Name 2"), QString("Hans Meier"));
    QCOMPARE(LastAddressValue("Name 3"), QString("Dr. Meier"));
    QCOMPARE(LastAddressValue("Ort"), QString("Zürich"));
    QCOMPARE(LastAddressValue("Kundennummer"), QString("K-100"));
    QCOMPARE(LastAddressValue("Datum"), QString());

    // A code the table does not know leaves the letter salutations empty.
    TAddressData unknown = MeierAtMuster();
    // Only the salutation code changes, so the last name must still be filled in. The "|" in the
    // template is plain text and shows where the empty salutation stood.
    unknown.SalutationCode = "X";
    CopyAddressToClipboard("<<Anredeformel 1>>|<<Nachname>>", true, unknown, &salutations);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("|Meier"));
    // The earlier copy stored "Sehr geehrter Herr" under this name, so an empty result proves that
    // the new copy replaced it.
    QCOMPARE(LastAddressValue("Anredeformel 1"), QString());
}

void TestAddress::referenceText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // Formatted with the locale of the machine, as the expected texts must match whatever short
    // date format is set there.
    const QString day = QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    QTest::newRow("address") << "ADR" << 7 << "Adresse" << "Herr Hans Meier (Muster AG)";
    QTest::newRow("address of another tenant") << "ADR" << 8 << "Bezug" << "--";
    QTest::newRow("address that does not exist") << "ADR" << 99 << "Bezug" << "--";
    QTest::newRow("offer of a sale") << "FAK" << 1 << "Angebot" << "Verkauf:A-17 (" + day + ")";
    QTest::newRow("invoice of a purchase") << "FAK" << 2 << "Rechnung" << "Einkauf:R-3 (" + day + ")";
    QTest::newRow("other document") << "FAK" << 3 << "Bezug" << ":X-1 (" + day + ")";
    QTest::newRow("missing or empty table") << "PRJ" << 1 << "Bezug" << "--";
    QTest::newRow("unknown kind") << "XYZ" << 1 << "Bezug" << "--";
    // The empty kind is a marker for the test itself: referenceText then removes the transaction
    // and asks for address 7, which exists, so that only the missing connection can cause "--".
    QTest::newRow("not connected") << "" << 7 << "Bezug" << "--";
}

void TestAddress::referenceText()
{
    QFETCH(QString, kind);
    QFETCH(int, number);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    MainConnector.Transaction = kind.isEmpty() ? nullptr : m_db->Transaction();
    // Matches the tenant of address 7 and of the three documents. The query result depends on it,
    // so it is set before the call.
    CurrentMANDAT = 1;
    // Both outputs start with a text that no row expects, so a path that leaves one of them
    // untouched fails.
    QString gotCaption = "x";
    QString gotText = "x";
    GetReferenceText(kind.isEmpty() ? "ADR" : kind, number, gotCaption, gotText);
    QCOMPARE(gotCaption, caption);
    QCOMPARE(gotText, text);
}

KC_TEST_MAIN(TestAddress)
#include "tst_address.moc"
