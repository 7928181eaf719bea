// Filter values in the settings store: what each store writes, what each
// loader makes of stored texts (including ones another version or another
// user wrote), dates with four-digit years and the empty date.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "platform/ib/MemTable.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QLocale>
#include <QSettings>

namespace {

// Separator put after every code in a stored table filter, the last one included, so two codes "3"
// and "7" are stored as "3" + S + "7" + S.
const QString S = QString(QChar(8));

// Takes the path from the form itself, so the tests read and write exactly where its loaders and
// stores look.
QString Section(const TFilterItem& item) { return TGlobal_FilterRegistry_Form::FilterSection(&item); }

QString StoredText(const TFilterItem& item, const QString& value = "Values")
{
    auto reg = OpenRegistry();
    return ReadRegString(*reg, Section(item), value, "<none>");
}

// Goes around the form's own stores, so a test can plant texts those stores would not write. The
// settings are closed again before the loader runs.
void StoreRaw(const TFilterItem& item, const QString& text)
{
    auto reg = OpenRegistry();
    WriteRegString(*reg, Section(item), "Values", text);
    CloseRegistry(*reg);
}

} // namespace

// The form is shared by all tests, while init empties the filter section before every test
// function and data row. Most round trips save from one item and load into a second one of the
// same name, so the values compared can only have come from the settings.
class TestFilterRegistry : public KcTest::TestBase {
    Q_OBJECT
    TGlobal_FilterRegistry_Form* registry = nullptr;

private slots:
    void initTestCase()
    {
        // The expected texts use the German order of day, month and year, for example 01.03.2009,
        // so the default locale is fixed before any filter is built.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        registry = new TGlobal_FilterRegistry_Form(this);
    }
    void init()
    {
        // This slot hides the one of the base class, and QtTest calls the most derived init, so
        // the base must be called by hand.
        TestBase::init();
        RegistryRoot = "Software\\kelmar_cm";
        // The filter root is derived from RegistryRoot and must be set after it, because both are
        // globals that decide which section is erased below.
        RegistryFilterRoot = RegistryRoot + "\\Filter";
        auto reg = OpenRegistry();
        // Without this the "never stored" rows would find the values of the row before them and
        // not get their defaults.
        EraseRegSection(*reg, RegistryFilterRoot);
        CloseRegistry(*reg);
    }

    void sectionPerKindAndName()
    {
        TDateArrayFilter f;
        f.Name = "KONDAT_2";
        // The kind is part of the path, so two filters of the same name but different kinds do not
        // share a section.
        QCOMPARE(Section(f), QString("Software\\kelmar_cm\\Filter\\DateArray\\KONDAT_2"));
        // The group for QSettings loses the leading "Software\kelmar_cm" and has slashes in place
        // of backslashes.
        QCOMPARE(RegistryGroup(Section(f)), QString("Filter/DateArray/KONDAT_2"));
    }

    void tableRoundTrip()
    {
        TTableFilter f;
        f.Name = "KUNLIF_1";
        f.NumberField = "KUNLIF";
        f.NumIsInteger = false;
        f.IsMulti = true;
        // "<null>" is the marker for records without an entry, and the quote in O'Neill tests the
        // escaping in the SQL.
        f.Values = QStringList{"LIF", "<null>", "O'Neill"};
        registry->SaveTableFilterToRegistry(&f);
        QCOMPARE(StoredText(f), "LIF" + S + "<null>" + S + "O'Neill" + S);
        QCOMPARE(StoredText(f, "ValuesCount"), QString("3"));
        // Saving also rebuilds the query. The marker leaves the in list and becomes an "is null"
        // test, because SQL's in does not match null, and the quote in O'Neill is doubled.
        QCOMPARE(f.Query, QString(" and (KUNLIF in ('LIF','O''Neill') or (KUNLIF is null))"));

        TTableFilter g;
        g.Name = "KUNLIF_1";
        // The settings hold the chosen values and not how the filter is set up, so the second item
        // gets the same configuration before it is loaded.
        g.NumIsInteger = false;
        g.IsMulti = true;
        // The loader returns the text for display, where the marker reads "<Ohne Eintrag>", while
        // Values keeps "<null>" as stored.
        QCOMPARE(registry->LoadTableFilterFromRegistry(&g), QString("LIF; <Ohne Eintrag>; O'Neill"));
        QCOMPARE(g.Values, f.Values);
        QCOMPARE(g.ValuesCount, 3);
    }

    void tableLoad_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QStringList>("values");
        // The list built in tableLoad holds the codes 7 and 9. With the check on, 3 is not found
        // there and is dropped, and 7 stays.
        QTest::newRow("checked: a code gone from the list") << "3" + S + "7" + S << true << QStringList{"7"};
        QTest::newRow("not checked") << "3" + S + "7" + S << false << QStringList{"3", "7"};
        // A code counts only when a separator follows it, so the unfinished "7" at the end is lost
        // even without the check.
        QTest::newRow("no final separator") << "3" + S + "7" << false << QStringList{"3"};
        // The marker stands in no record of the list and must survive the check all the same,
        // while 3 is dropped.
        QTest::newRow("checked: empty entry kept") << "<null>" + S + "3" + S << true << QStringList{"<null>"};
        // A null QString tells tableLoad to write nothing at all, which is different from storing
        // an empty text.
        QTest::newRow("never stored") << QString() << true << QStringList{};
        // The check is off here, so it is the form of the text that rules it out: it is not a
        // number, and the valid 9 behind it is still taken.
        QTest::newRow("a stored value that is no code") << "1) or (1=1" + S + "9" + S << false << QStringList{"9"};
    }
    void tableLoad()
    {
        TMemTable list;
        list.AddField("ANREDE", TFieldType::ftInteger);
        list.Open();
        for (int code : {7, 9}) {
            list.Append();
            list.FieldByName("ANREDE")->SetValue(code);
            list.Post();
        }
        // The cursor starts on the first record. Checking the codes has to search the list, and
        // the last comparison demands that the cursor is back on record 1 afterwards.
        list.First();
        TTableFilter f;
        f.Name = "ANREDE_1";
        f.NumberField = "ANREDE";
        f.DataSet = &list;
        QFETCH(bool, check);
        f.DoCheck = check;
        QFETCH(QString, stored);
        if (!stored.isNull())
            StoreRaw(f, stored);
        registry->LoadTableFilterFromRegistry(&f);
        QFETCH(QStringList, values);
        QCOMPARE(f.Values, values);
        // The count must follow the codes that were kept, not the number of entries in the stored
        // text.
        QCOMPARE(f.ValuesCount, values.size());
        QCOMPARE(list.RecNo(), 1);
    }

    void dateRoundTrip_data()
    {
        QTest::addColumn<bool>("showOperator");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("output");
        // The operator goes in front of the date when ShowOperator is set, and it fills two
        // characters: ">=" stands directly before the date, while "=" is followed by a blank.
        QTest::newRow("with a two-letter operator") << true << ">=" << QDate(2009, 3, 1) << ">=01.03.2009"
                                                    << ">= 01.03.2009";
        QTest::newRow("with a one-letter operator") << true << "=" << QDate(2009, 3, 1) << "= 01.03.2009"
                                                    << "= 01.03.2009";
        // Nothing but the date is stored here, so the ">=" in the output comes from the operator
        // the loading item was configured with.
        QTest::newRow("without operator") << false << ">=" << QDate(2009, 3, 1) << "01.03.2009" << ">= 01.03.2009";
        QTest::newRow("four-digit year") << false << "" << QDate(2075, 6, 1) << "01.06.2075" << "01.06.2075";
        // An empty date is stored as 01.01.1900. The loader turns that back into an invalid QDate,
        // shown as "(Alle)", and the operator is left out of the display.
        QTest::newRow("empty date") << false << ">=" << QDate() << "01.01.1900" << "(Alle)";
    }
    void dateRoundTrip()
    {
        TDateFilter f;
        f.Name = "KONDAT_1";
        f.AllowNull = true;
        QFETCH(bool, showOperator);
        f.ShowOperator = showOperator;
        QFETCH(QString, op);
        f.Operator = op;
        QFETCH(QDate, date);
        f.ValueDate = date;
        registry->SaveDateFilterToRegistry(&f);
        QFETCH(QString, stored);
        QCOMPARE(StoredText(f), stored);

        TDateFilter g;
        g.Name = f.Name;
        g.AllowNull = true;
        // The loading item already has the operator, as a configured filter would. How a stored
        // operator replaces a different one is tested in dateLoad.
        g.Operator = op;
        QFETCH(QString, output);
        QCOMPARE(registry->LoadDateFilterFromRegistry(&g), output);
        QCOMPARE(g.ValueDate, date);
        QCOMPARE(g.Operator, op);
    }

    void dateLoad_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QDate>("date");
        QTest::newRow("operator >=") << ">=01.03.2009" << ">=" << QDate(2009, 3, 1);
        QTest::newRow("operator = with blank") << "= 01.03.2009" << "=" << QDate(2009, 3, 1);
        // The item in dateLoad starts with "<=", so a text that begins with the date must leave
        // that operator alone.
        QTest::newRow("no operator keeps the configured one") << "01.03.2009" << "<=" << QDate(2009, 3, 1);
        // Operator and date are judged separately: "<>" is taken over, although "gestern" gives no
        // date.
        QTest::newRow("no date") << "<>gestern" << "<>" << QDate();
        // The text begins with "=", but what follows is neither a blank nor a date. Nothing is
        // taken from it: the operator stays "<=" and the date stays empty.
        QTest::newRow("an operator that is none") << "=1 or 1=1" << "<=" << QDate();
    }
    void dateLoad()
    {
        TDateFilter f;
        f.Name = "DOKDAT_1";
        f.Operator = "<=";
        f.AllowNull = true;
        QFETCH(QString, stored);
        StoreRaw(f, stored);
        registry->LoadDateFilterFromRegistry(&f);
        QFETCH(QString, op);
        QCOMPARE(f.Operator, op);
        QFETCH(QDate, date);
        QCOMPARE(f.ValueDate, date);
        // Whatever the loader makes of the text, its raw characters must not reach the SQL.
        QVERIFY(!f.Query.contains("1=1"));
    }

    void dateRange_data()
    {
        QTest::addColumn<bool>("allowNull");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("output");
        const int year = QDate::currentDate().year();
        QTest::newRow("range") << true << QDate(2009, 3, 1) << QDate(2075, 12, 31) << "01.03.2009;31.12.2075"
                               << "01.03.2009 - 31.12.2075";
        // The missing end is stored as 01.01.1900, and a range with only a start is shown as a
        // ">=" condition.
        QTest::newRow("open end") << true << QDate(2009, 3, 1) << QDate() << "01.03.2009;01.01.1900"
                                  << ">= 01.03.2009";
        QTest::newRow("empty, allowed") << true << QDate() << QDate() << "01.01.1900;01.01.1900" << "(Alle)";
        // The store writes the values as they are; the rebuild after it fills
        // them in, and that correction is written by the next store.
        QTest::newRow("empty, not allowed: the current year")
            << false << QDate() << QDate() << "01.01.1900;01.01.1900"
            << QString("01.01.%1 - 31.12.%1").arg(year);
    }
    void dateRange()
    {
        TDateArrayFilter f;
        f.Name = "SYSDAT_1";
        QFETCH(bool, allowNull);
        f.AllowNull = allowNull;
        QFETCH(QDate, start);
        f.ValueStart = start;
        QFETCH(QDate, end);
        f.ValueEnd = end;
        // Never stored: the loader's default is two empty dates.
        TDateArrayFilter fresh;
        // The fresh item has the name of f and therefore reads the same section, so it must be
        // loaded before f is saved.
        fresh.Name = f.Name;
        fresh.AllowNull = allowNull;
        QCOMPARE(registry->LoadDateArrayFilterFromRegistry(&fresh),
                 allowNull ? QString("(Alle)") : QString("01.01.%1 - 31.12.%1").arg(QDate::currentDate().year()));

        registry->SaveDateArrayFilterToRegistry(&f);
        QFETCH(QString, stored);
        QCOMPARE(StoredText(f), stored);
        TDateArrayFilter g;
        g.Name = f.Name;
        g.AllowNull = allowNull;
        QFETCH(QString, output);
        QCOMPARE(registry->LoadDateArrayFilterFromRegistry(&g), output);
        // Compared with f as it stands after the save, not with the fetched dates. In the row
        // "empty, not allowed" the save has filled f with the first and last day of the year, and
        // loading fills g in the same way.
        QCOMPARE(g.ValueStart, f.ValueStart);
        QCOMPARE(g.ValueEnd, f.ValueEnd);
    }

    void number_data()
    {
        // A QVariant column lets a row store a real number, a text, or nothing when the variant is
        // invalid.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("value");
        QTest::newRow("never stored: the default") << QVariant() << 14;
        QTest::newRow("a number") << QVariant(30) << 30;
        QTest::newRow("a number stored as text") << QVariant("21") << 21;
        // The digits at the start are not used: the text as a whole is no number, so the result is
        // the default 14 and not 21.
        QTest::newRow("a text that is no number") << QVariant("21 or 1=1") << 14;
    }
    void number()
    {
        TNumberFilter f;
        f.Name = "TIMDAY_1";
        f.NumberField = "TIMDAY";
        f.DefaultValue = 14;
        QFETCH(QVariant, stored);
        if (stored.isValid()) {
            auto reg = OpenRegistry();
            // Written through QSettings directly, because WriteRegString would turn the number 30
            // into text and the row would lose its type.
            reg->setValue(RegistryGroup(Section(f)) + "/Values", stored);
            CloseRegistry(*reg);
        }
        QFETCH(int, value);
        QCOMPARE(registry->LoadNumberFilterFromRegistry(&f), QString::number(value));
        QCOMPARE(f.Query, QString(" and (TIMDAY = %1)").arg(value));
        // 99 occurs in none of the rows, so finding it in the settings proves that the store wrote
        // the present value over the old one.
        f.ValueNumber = 99;
        registry->SaveNumberFilterToRegistry(&f);
        QCOMPARE(StoredText(f), QString("99"));
    }

    void textYesNoAddress()
    {
        TTextFilter text;
        text.Name = "PLZGES_1";
        text.TextField = "PLZ_01";
        // With nothing stored the value is empty, and an empty text filter means no restriction.
        QCOMPARE(registry->LoadTextFilterFromRegistry(&text), QString("(Alle)"));
        text.ValueText = "8'0%";
        registry->SaveTextFilterToRegistry(&text);
        TTextFilter text2;
        text2.Name = text.Name;
        text2.TextField = "PLZ_01";
        QCOMPARE(registry->LoadTextFilterFromRegistry(&text2), QString("8'0%"));
        // The quote is doubled for the SQL, the percent sign stays as a wildcard, and upper on
        // both sides makes the comparison ignore case.
        QCOMPARE(text2.Query, QString(" and upper(PLZ_01) like upper('8''0%')"));

        TYesNoFilter yesNo;
        yesNo.Name = "AUFWEI_1";
        yesNo.YesValue = "T";
        yesNo.NoValue = "F";
        yesNo.DefaultValue = "F";
        // Nothing is stored yet, so DefaultValue applies. "F" equals NoValue and is therefore
        // shown as "nein".
        QCOMPARE(registry->LoadYesNoFilterFromRegistry(&yesNo), QString("nein"));
        QCOMPARE(yesNo.Value, QString("F"));
        yesNo.Value = "T";
        registry->SaveYesNoFilterToRegistry(&yesNo);
        // Cleared so that the "ja" of the next load has to come from the settings and not from the
        // item.
        yesNo.Value.clear();
        QCOMPARE(registry->LoadYesNoFilterFromRegistry(&yesNo), QString("ja"));

        TAddressFilter address;
        address.Name = "ADRESS_1";
        registry->LoadAddressFilterFromRegistry(&address);
        QCOMPARE(address.ActiveField, QString("Number"));
        address.ActiveField = "Name";
        address.ValueName = "Meier";
        address.ValueNumber = "K1";
        registry->SaveAddressFilterToRegistry(&address);
        TAddressFilter address2;
        address2.Name = address.Name;
        // The display names just the active field, but the number entered in the other field is
        // kept too, as the next check shows.
        QCOMPARE(registry->LoadAddressFilterFromRegistry(&address2), QString("Name enthält \"Meier\""));
        QCOMPARE(address2.ValueNumber, QString("K1"));
        QCOMPARE(StoredText(address2, "ActiveField"), QString("Name"));
    }

    // A stored value that can never stand in the SQL (pasted far too long,
    // or a null character written into the settings file) is dropped on
    // load with one message; the item loads with its default.
    void unusableStoredValueIsDropped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        const QString longText(20000, QLatin1Char('x'));
        // Built from pieces, because a QString made from a plain C string would end at the null
        // character.
        const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("text too long") << int(TFilterKind::Text) << "Values" << longText;
        QTest::newRow("text with null character") << int(TFilterKind::Text) << "Values" << nul;
        // 11000 euro signs are fewer characters than the 20000 of the long text, but each takes
        // three bytes in UTF-8, 33000 in all. The row covers a limit counted in bytes.
        QTest::newRow("text over the bytes of a literal") << int(TFilterKind::Text) << "Values"
                                                          << QString(11000, QChar(0x20AC));
        // One bad code spoils the whole value: the good "7" before it is dropped as well.
        QTest::newRow("table code with null character") << int(TFilterKind::Table) << "Values" << "7" + S + nul + S;
        QTest::newRow("table code too long") << int(TFilterKind::Table) << "Values" << longText + S;
        QTest::newRow("yes/no too long") << int(TFilterKind::YesNo) << "Values" << longText;
        QTest::newRow("address name with null character") << int(TFilterKind::Address) << "ValueName" << nul;
    }
    void unusableStoredValueIsDropped()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        // An item of every kind is made, though a row loads just one. The others stay untouched
        // and empty, so the checks at the end hold for every row without a switch.
        TTextFilter text;
        text.TextField = "PLZ_01";
        TTableFilter table;
        table.NumberField = "KUNLIF";
        table.IsMulti = true;
        TYesNoFilter yesNo;
        yesNo.KeyField = "PRIVAT";
        yesNo.YesValue = "T";
        yesNo.NoValue = "F";
        yesNo.DefaultValue = "F";
        TAddressFilter address;
        // The casts give all branches the same pointer type, which the conditional operator needs.
        TFilterItem* item = kind == int(TFilterKind::Text)    ? static_cast<TFilterItem*>(&text)
                            : kind == int(TFilterKind::Table) ? static_cast<TFilterItem*>(&table)
                            : kind == int(TFilterKind::YesNo) ? static_cast<TFilterItem*>(&yesNo)
                                                              : static_cast<TFilterItem*>(&address);
        item->Name = "STORED_1";
        item->Caption = "Gespeichert";
        {
            auto reg = OpenRegistry();
            WriteRegString(*reg, Section(*item), name, stored);
            CloseRegistry(*reg);
        }
        // Must exist before the load, since it collects the texts of the message boxes shown while
        // it lives.
        KcTest::BoxAnswerer boxes;
        registry->LoadFilterFromRegistry(item);
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts.first().contains("\"Gespeichert\""), qPrintable(boxes.Texts.first()));
        // The unusable value is removed from the settings and not merely ignored, which is why the
        // second load below has nothing to report.
        QCOMPARE(StoredText(*item, name), QString("<none>"));
        QCOMPARE(text.ValueText, QString());
        QCOMPARE(table.Values, QStringList());
        // The yes/no item falls back to its default "F". For the other kinds this item was not
        // loaded, so its value is still empty.
        QCOMPARE(yesNo.Value, kind == int(TFilterKind::YesNo) ? QString("F") : QString());
        QCOMPARE(address.ValueName, QString());
        // A yes/no filter restricts the list even with its default, so it alone may have a query
        // here.
        QVERIFY(item->Query.isEmpty() || kind == int(TFilterKind::YesNo));
        // Once dropped, the next load is quiet.
        registry->LoadFilterFromRegistry(item);
        // Still one, counted over both loads.
        QCOMPARE(boxes.Texts.size(), 1);
    }
};

KC_TEST_MAIN(TestFilterRegistry)
#include "tst_filterregistry.moc"
