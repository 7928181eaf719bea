// Attribute and marker conditions against real definition and value rows:
// the sub-select on the attribute values and the bit tests of the markers,
// their display texts, the corrections of values that do not fit, the
// conditions dropped when their field is gone, and stored operators and
// values that must not reach SQL.
#include "toolkit/support/FilterTestSupport.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QSettings>

namespace {

using Rows = QList<int>;
// Stored conditions are joined with this control character. A saved list also ends with it, as the
// expected strings in the registry tests show.
const QString S = QString(QChar(8));

// "DC_001|>=|100" -> one condition.
QList<TAttributeFilterValues> Conditions(const QStringList& texts)
{
    // A text needs both bars, because at(2) must exist. "SE_001|=|" is valid: split() keeps the
    // empty third part, so the condition has an empty value.
    QList<TAttributeFilterValues> list;
    for (const QString& t : texts) {
        const QStringList p = t.split('|');
        list.append({p.at(0), p.at(1), p.at(2)});
    }
    return list;
}

// Expected text of a whole attribute fragment. The prefix goes on the outer ADRNUM alone, since
// the conditions in where belong to the sub-select on T_AT00001 and take no alias of the list.
QString SubSelect(const QString& prefix, const QString& where)
{
    return " and " + prefix + "ADRNUM in (select distinct ADRNUM from T_AT00001 where (MANDAT = 1)" + where + ")";
}

// Writes the stored string directly instead of going through a save method, so that the loaders
// also meet entries for fields that are gone.
void StoreRaw(const TFilterItem& item, const QString& values)
{
    auto reg = OpenRegistry();
    WriteRegString(*reg, TGlobal_FilterRegistry_Form::FilterSection(&item), "Values", values);
    CloseRegistry(*reg);
}

} // namespace

// Each test builds its own filter item, hands it to the registry form and compares three results:
// the display text, the SQL fragment as text, and the addresses that the fragment selects. The
// text comparison is needed because a wrongly kept condition can still select the same rows. The
// database is filled once in initTestCase() and the test methods just read from it, so they don't
// depend on their order.
class TestFilterConditions : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<KcTest::FilterDb> db;
    // Has this test object as its QObject parent, which deletes it.
    TGlobal_FilterRegistry_Form* registry = nullptr;

    // Name and tables of the address attributes. RefType has to match REFTYP in the definition
    // rows: DC_002 is defined for "KON" and is therefore dropped with this filter.
    static void Attributes(TAttributeFilter& f)
    {
        f.Name = "ATRADR_1";
        f.ValueTable = "T_AT00001";
        f.FieldTable = "T_AT00002";
        f.KeyField = "ADRNUM";
        f.RefType = "ADR";
    }
    static void Markers(TMarkerFilter& f)
    {
        f.Name = "MARKER_1";
        f.MarkerTable = "T_MK00001";
        f.MarkerType = "ADR";
    }
    // Runs a fragment against the list and returns the matching ADRNUM values. The alias must be
    // the one the fragment was built with, "B" for QueryB for instance, or its column prefix would
    // refer to nothing.
    Rows Addresses(const QString& fragment, const QString& alias = QString())
    {
        return db->Select("T_AD", "ADRNUM", fragment, alias);
    }

private slots:
    // Hides the init() of the base class, so that one has to be called here. Qt Test runs
    // initTestCase() first, so db exists by now.
    void init()
    {
        TestBase::init();
        RegistryRoot = "Software\\kelmar_cm";
        // Derived from RegistryRoot and therefore set after it.
        RegistryFilterRoot = RegistryRoot + "\\Filter";
        db->Bind();
    }
    void initTestCase()
    {
        // The expected texts rely on this: "75,5" with a decimal comma and dates such as
        // 01.02.2009.
        KcTest::UseGermanLocale();
        db = std::make_unique<KcTest::FilterDb>();
        registry = new TGlobal_FilterRegistry_Form(this);

        // The attribute tables of the delivered database.
        const QString def = "insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT) "
                            "values (:M, :R, :I, :P, :N, :T, :X)";
        // Values in the order MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT. A field has
        // PARENT -1, a choice item the IDENTI of its field. Stored choices count items from 0 in
        // IDENTI order: for SE_002 that is 0 Golf (8), 1 Tennis (9), 2 Segeln (10), although
        // Segeln is inserted first.
        const QVariantList defs[] = {
            {1, "ADR", 1, -1, "DC_001", "Decimal", "Umsatz"},  {1, "ADR", 2, -1, "DA_001", "Date", "Besuch"},
            {1, "ADR", 3, -1, "SE_001", "SelSingle", "Größe"}, {1, "ADR", 4, 3, "SE_001", "Item", "klein"},
            {1, "ADR", 5, 3, "SE_001", "Item", "mittel"},      {1, "ADR", 6, 3, "SE_001", "Item", "groß"},
            {1, "ADR", 7, -1, "SE_002", "SelMulti", "Interessen"}, {1, "ADR", 10, 7, "SE_002", "Item", "Segeln"},
            {1, "ADR", 8, 7, "SE_002", "Item", "Golf"},        {1, "ADR", 9, 7, "SE_002", "Item", "Tennis"},
            {1, "KON", 11, -1, "DC_002", "Decimal", "Kontaktwert"}, {2, "ADR", 12, -1, "DC_003", "Decimal", "Fremd"},
        };
        for (const QVariantList& d : defs)
            db->Exec(def, {{"M", d[0]}, {"R", d[1]}, {"I", d[2]}, {"P", d[3]}, {"N", d[4]}, {"T", d[5]}, {"X", d[6]}});

        // DC_002 and DC_003 are 1 in all rows, so a condition ">= 1" on them would run and match.
        // That such a condition was dropped shows in the fragment text, not in the selected rows.
        const QString value = "insert into T_AT00001 (MANDAT, ADRNUM, DC_001, DC_002, DC_003, DA_001, SE_001, SE_002) "
                              "values (:M, :A, :D, 1, 1, :DA, :SE, :SM)";
        // SE_001 holds the IDENTI of the chosen item as text, SE_002 one digit per item: "110" is
        // Golf and Tennis without Segeln.
        db->Exec(value, {{"M", 1}, {"A", 1}, {"D", 100}, {"DA", QDate(2009, 3, 1)}, {"SE", "4"}, {"SM", "110"}});
        db->Exec(value, {{"M", 1}, {"A", 2}, {"D", 50}, {"DA", QDate(2009, 1, 1)}, {"SE", "6"}, {"SM", "011"}});
        // No date here, so a comparison on DA_001 never selects address 3.
        db->Exec(value, {{"M", 1}, {"A", 3}, {"D", 150}, {"DA", QVariant()}, {"SE", "5"}, {"SM", "100"}});
        // The same address number under tenant 2. The MANDAT condition of the sub-select has to
        // keep these values out.
        db->Exec(value, {{"M", 2}, {"A", 1}, {"D", 500}, {"DA", QDate(2009, 3, 1)}, {"SE", "4"}, {"SM", "111"}});

        // The list: addresses 1..4 of tenant 1 (4 has no attribute values)
        // with the marker columns MK_001 and MK_002.
        db->Exec("create table T_AD (MANDAT integer not null, ADRNUM integer not null, MK_001 integer, "
                 "MK_002 integer, primary key (MANDAT, ADRNUM))");
        // One bit per flag: address 1 has flag 1, address 2 has flag 3 (value 4), address 3 has
        // flag 2, address 4 none. MK_002 is 7 throughout, so a condition on its first flag would
        // match all four addresses.
        for (const auto& [adrnum, mk1] : {std::pair{1, 1}, {2, 4}, {3, 2}, {4, 0}})
            db->Exec("insert into T_AD values (1, :A, :MK, 7)", {{"A", adrnum}, {"MK", mk1}});

        QString columns, values;
        // Label columns MAR_01 to MAR_31, where label k belongs to the bit with value 2^(k-1). 31
        // flags fit into a signed 32-bit integer without touching its sign. The inserts below name
        // no columns, so both strings must grow in the same order.
        for (int k = 1; k <= 31; ++k) {
            columns += QString(", MAR_%1 varchar(20)").arg(k, 2, 10, QChar('0'));
            values += QString(", 'Flag %1'").arg(k);
        }
        db->Exec("create table T_MK00001 (MANDAT integer not null, MARTYP varchar(5), MARFLD varchar(6), "
                 "MARNUM integer not null, MARCAP varchar(50), ISMULT char(1), ISACTI char(1)" + columns
                 + ", primary key (MANDAT, MARNUM))");
        db->Exec("insert into T_MK00001 values (1, 'ADR', 'MK_001', 1, 'Merkmal', 'T', 'T'" + values + ")");
        // The last fixed value, ISACTI, is 'F', which makes MK_002 an inactive column whose
        // conditions are dropped.
        db->Exec("insert into T_MK00001 values (1, 'ADR', 'MK_002', 2, 'Alt', 'T', 'F'" + values + ")");
    }
    void cleanupTestCase() { db.reset(); }

    // "where" is the part inside the sub-select, and "after" the conditions as the call leaves
    // them in the item, which differ from the input where a value or operator was corrected.
    void attributeConditions_data()
    {
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("decimal") << QStringList{"DC_001|>=|100"} << " and (DC_001 >= 100)" << "Umsatz >= 100"
                                 << QStringList{"DC_001|>=|100"} << Rows{1, 3};
        // The comma stays in the display text and in the condition, while SQL gets a point. Of
        // 100, 50 and 150 just the 50 of address 2 is small enough.
        QTest::newRow("decimal in German form") << QStringList{"DC_001|<=|75,5"} << " and (DC_001 <= 75.5)"
                                                << "Umsatz <= 75,5" << QStringList{"DC_001|<=|75,5"} << Rows{2};
        // The condition and the SQL fall back to 0, but the display text still shows what was
        // entered. All three values are at least 0.
        QTest::newRow("decimal that is no number") << QStringList{"DC_001|>=|abc"} << " and (DC_001 >= 0)"
                                                   << "Umsatz >= abc" << QStringList{"DC_001|>=|0"}
                                                   << Rows{1, 2, 3};
        QTest::newRow("date") << QStringList{"DA_001|>=|01.02.2009"} << " and (DA_001 >= DATE '2009-02-01')"
                              << "Besuch >= 01.02.2009" << QStringList{"DA_001|>=|01.02.2009"} << Rows{1};
        // Positions 0 and 2 are klein and groß, whose IDENTI values 4 and 6 go into the SQL list.
        QTest::newRow("single choice") << QStringList{"SE_001|=|;0,2"} << " and (SE_001 in ('4','6'))"
                                       << "Größe [oder] = klein/groß" << QStringList{"SE_001|=|;0,2"}
                                       << Rows{1, 2};
        // The condition adds no SQL and no text but stays in the item. The sub-select remains, so
        // address 4, which has no value row, is left out.
        QTest::newRow("single choice, none chosen") << QStringList{"SE_001|=|"} << "" << ""
                                                    << QStringList{"SE_001|=|"} << Rows{1, 2, 3};
        // Position n is character n + 1, because SQL substrings count from 1. Only "110" has a 1
        // in both of the first two places.
        QTest::newRow("multiple choice, all of")
            << QStringList{"SE_002|=[AND]=|;0,1"}
            << " and ((substring(SE_002 from 1 for 1)='1') and (substring(SE_002 from 2 for 1)='1'))"
            << "Interessen [und] = Golf/Tennis" << QStringList{"SE_002|=[AND]=|;0,1"} << Rows{1};
        QTest::newRow("multiple choice, any of")
            << QStringList{"SE_002|=[OR]=|;1,2"}
            << " and ((substring(SE_002 from 2 for 1)='1') or (substring(SE_002 from 3 for 1)='1'))"
            << "Interessen [oder] = Tennis/Segeln" << QStringList{"SE_002|=[OR]=|;1,2"} << Rows{1, 2};
        // A plain "=" on a multiple choice is rewritten to "=[OR]=" in the item; SQL and text are
        // those of the row before.
        QTest::newRow("multiple choice, = is any of")
            << QStringList{"SE_002|=|;1,2"}
            << " and ((substring(SE_002 from 2 for 1)='1') or (substring(SE_002 from 3 for 1)='1'))"
            << "Interessen [oder] = Tennis/Segeln" << QStringList{"SE_002|=[OR]=|;1,2"} << Rows{1, 2};
        QTest::newRow("two conditions") << QStringList{"DC_001|>=|100", "SE_001|=|;1"}
                                        << " and (DC_001 >= 100) and (SE_001 in ('5'))"
                                        << "Umsatz >= 100; Größe [oder] = mittel"
                                        << QStringList{"DC_001|>=|100", "SE_001|=|;1"} << Rows{3};
        // Skipped: a field that is gone, one of contacts, one of another
        // tenant, and an operator that is none.
        QTest::newRow("skipped conditions still need a value row")
            << QStringList{"XX_001|>=|1", "DC_002|>=|1", "DC_003|>=|1", "DC_001|>= 0 or 1=1 or DC_001 <|5"} << ""
            << "" << QStringList{"XX_001|>=|1", "DC_002|>=|1", "DC_003|>=|1", "DC_001|>= 0 or 1=1 or DC_001 <|5"}
            << Rows{1, 2, 3};
    }
    // The call changes f.Values in place, so the conditions are read back from the item in the
    // notation of the test data before they are compared.
    void attributeConditions()
    {
        QFETCH(QStringList, conditions);
        TAttributeFilter f;
        Attributes(f);
        f.Values = Conditions(conditions);
        registry->SetAttributeFilterProperties(&f);
        QFETCH(QString, output);
        QCOMPARE(f.LongOutput, output);
        QFETCH(QStringList, after);
        QStringList values;
        for (const TAttributeFilterValues& c : f.Values)
            values << c.Field + '|' + c.Operator + '|' + c.Value;
        QCOMPARE(values, after);
        QFETCH(QString, where);
        QCOMPARE(f.Query, SubSelect("", where));
        QCOMPARE(f.QueryA, SubSelect("A.", where));
        QCOMPARE(f.QueryC, SubSelect("C.", where));
        QFETCH(Rows, rows);
        QCOMPARE(Addresses(f.Query), rows);
        // QueryB is checked by running it under its alias; the other forms are compared as text
        // above.
        QCOMPARE(Addresses(f.QueryB, "B"), rows);
    }

    // With no conditions there is no sub-select at all, unlike a condition without a chosen value,
    // which still demands a value row.
    void attributeNothingStored()
    {
        TAttributeFilter f;
        Attributes(f);
        registry->SetAttributeFilterProperties(&f);
        QCOMPARE(f.LongOutput, QString("(Alle)"));
        QVERIFY(f.Query.isEmpty() && f.QueryA.isEmpty());
    }

    void markerConditions_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("output");
        QTest::addColumn<Rows>("rows");
        // 5 is 1 + 4, flags 1 and 3. One of them is enough, so the values 1 and 4 match and 2 and
        // 0 don't.
        QTest::newRow("flags 1 and 3") << QStringList{"MK_001|5"}
                                       << " and (((bin_and(MK_001,1)>0) or (bin_and(MK_001,4)>0)))"
                                       << "Merkmal = Flag 1/Flag 3" << Rows{1, 2};
        // Flags within one value are joined with "or", the values with "and". Address 2 has just
        // flag 3 and fails the second group.
        QTest::newRow("two values") << QStringList{"MK_001|5", "MK_001|1"}
                                    << " and (((bin_and(MK_001,1)>0) or (bin_and(MK_001,4)>0)) and "
                                       "((bin_and(MK_001,1)>0)))"
                                    << "Merkmal = Flag 1/Flag 3; Merkmal = Flag 1" << Rows{1};
        QTest::newRow("nothing") << QStringList{} << "" << "(Alle)" << Rows{1, 2, 3, 4};
        // None of the three yields a bit test, so the filter ends up as if nothing had been
        // chosen.
        QTest::newRow("zero, inactive column, no number")
            << QStringList{"MK_001|0", "MK_002|1", "MK_001|1) or (1=1"} << "" << "(Alle)" << Rows{1, 2, 3, 4};
    }
    void markerConditions()
    {
        QFETCH(QStringList, values);
        TMarkerFilter f;
        Markers(f);
        for (const QString& v : values)
            f.Values.append({v.section('|', 0, 0), v.section('|', 1)});
        registry->SetMarkerFilterProperties(&f);
        QFETCH(QString, output);
        QCOMPARE(f.LongOutput, output);
        QFETCH(QString, query);
        QCOMPARE(f.Query, query);
        // The expected form with alias comes from the plain one. This works because MK_001 occurs
        // in it solely as a column name; an empty query stays empty.
        QCOMPARE(f.QueryA, QString(query).replace("MK_001", "A.MK_001"));
        QFETCH(Rows, rows);
        QCOMPARE(Addresses(f.Query), rows);
        QCOMPARE(Addresses(f.QueryA, "A"), rows);
    }

    // The loaders drop conditions whose field is gone and read the stored
    // operators; a store writes "=" as "==".
    void attributeRegistry()
    {
        TAttributeFilter f;
        Attributes(f);
        // Six entries, of which four come back: XX_001 has no definition, and the last one, on
        // DA_001, lacks the closing separator that the others have.
        StoreRaw(f, "DC_001==100" + S + "XX_001>=1" + S + "SE_002=[OR]=;0" + S + "DC_001<>50" + S + "SE_001=[AND]=;0"
                     + S + "DA_001>=01.01.2009");
        // A single choice is shown as [oder] even with the stored operator "=[AND]=", and that
        // operator is kept in the item.
        QCOMPARE(registry->LoadAttributeFilterFromRegistry(&f),
                 QString("Umsatz = 100; Interessen [oder] = Golf; Umsatz <> 50; Größe [oder] = klein"));
        QCOMPARE(f.ValuesCount, 4);
        QStringList ops;
        for (const TAttributeFilterValues& c : f.Values)
            ops << c.Operator;
        QCOMPARE(ops, (QStringList{"=", "=[OR]=", "<>", "=[AND]="}));
        QCOMPARE(Addresses(f.Query), Rows{1});

        registry->SaveAttributeFilterToRegistry(&f);
        auto reg = OpenRegistry();
        // The dropped entries are gone from the store after saving, and the count is stored beside
        // the values.
        QCOMPARE(ReadRegString(*reg, TGlobal_FilterRegistry_Form::FilterSection(&f), "Values"),
                 "DC_001==100" + S + "SE_002=[OR]=;0" + S + "DC_001<>50" + S + "SE_001=[AND]=;0" + S);
        QCOMPARE(ReadRegInteger(*reg, TGlobal_FilterRegistry_Form::FilterSection(&f), "ValuesCount", 0), 4);
    }

    void markerRegistry()
    {
        TMarkerFilter f;
        Markers(f);
        // MK_002 is inactive and MK_009 has no marker row, so just the first entry survives
        // loading, and saving then writes that one alone.
        StoreRaw(f, "MK_001=5" + S + "MK_002=1" + S + "MK_009=1" + S);
        QCOMPARE(registry->LoadMarkerFilterFromRegistry(&f), QString("Merkmal = Flag 1/Flag 3"));
        QCOMPARE(f.ValuesCount, 1);
        registry->SaveMarkerFilterToRegistry(&f);
        auto reg = OpenRegistry();
        QCOMPARE(ReadRegString(*reg, TGlobal_FilterRegistry_Form::FilterSection(&f), "Values"), "MK_001=5" + S);
    }
};

KC_TEST_MAIN(TestFilterConditions)
#include "tst_filterconditions.moc"
