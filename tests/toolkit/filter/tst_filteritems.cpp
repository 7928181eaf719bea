// The filter catalogue: the 71 items with their kinds, names, captions,
// columns and options as the start-up makes them through the toolkit's
// registration, their value lists found by name in the data modules, and
// the fragments that follow from the options.
#include "support/TestMain.h"

#include "core/app/ServiceModules.h"
#include "core/services/FilterService.h"
#include "core/language/Translation.h"
#include "platform/ib/MemTable.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/ToolkitRegistration.h"

#include <QMenu>

// Lets the data table carry the address of a global item pointer in a QVariant. The macro must
// stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(TTableFilter**)

namespace {

// A data module holding the value lists of the names as "<name>_Data".
QObject* ModuleWithLists(const QStringList& names)
{
    // The module has no parent here and belongs to whoever asked for it. Its tables and sources
    // are created under it and go when it is deleted.
    auto* module = new QObject;
    for (const QString& name : names) {
        auto* table = new TMemTable(module);
        table->setObjectName(name);
        auto* source = new TDataSource(table, module);
        source->setObjectName(name + "_Data");
    }
    return module;
}

// Gives the value list that an item is expected to hold, or null if the module has no data set of
// that name.
TDataSet* List(const char* module, const QString& name)
{
    return ServiceModule(module)->findChild<TDataSet*>(name);
}

} // namespace

// The data modules are registered once as functions that build them, while init() creates the
// modules and the catalogue again for each test and each data row. The tests then reach the items
// through the global Filter pointers. The registry member is used only to work out a table item's
// query and output from its values and options.
class TestFilterItems : public KcTest::TestBase {
    Q_OBJECT
    TGlobal_FilterRegistry_Form registry;

private slots:
    void initTestCase()
    {
        // Modules are registered under a name with a leading T and asked for without it, as in
        // List("DB_Interbase_Form", ...). The lists named in these three calls are the only ones
        // available, so an item that wants another has to do without.
        RegisterServiceModule("TDB_Interbase_Form", [] { return ModuleWithLists({"T_ST00100", "P_UR00002Ar"}); });
        RegisterServiceModule("TDB_InterbaseLocal_Form", [] { return ModuleWithLists({"T_YESNO", "T_ACTTYP"}); });
        RegisterServiceModule("TDB_InterbaseAttribute_Form", [] { return ModuleWithLists({"T_AT00002ADR"}); });
    }
    void init()
    {
        TestBase::init();
        // The services go back to their stand-ins before each test.
        RegisterToolkitSubsystem();
        // Comes before the items are made, since these look up their value lists in the modules by
        // name.
        CreateServiceModules();
        // A second run of the set-up makes the catalogue afresh.
        Services::Filters().CreateFilterItems();
        // Items left over from the first run would push the count in catalogue() above 71 and add
        // repeated names.
        Services::Filters().CreateFilterItems();
    }
    void cleanupTestCase() { FreeServiceModules(); }

    void modules()
    {
        QVERIFY(Global_Filter_Form);
        // The cast gives both sides of the comparison the same pointer type; what is checked is
        // that the global and the registered module are one object.
        QCOMPARE(ServiceModule("Global_Filter_Form"), static_cast<QObject*>(Global_Filter_Form));
        QCOMPARE(ServiceModule("Global_FilterRegistry_Form"), static_cast<QObject*>(Global_FilterRegistry_Form));
        QVERIFY(SharedPopupComponents().contains(Global_Filter_Form->PopupFilter));
        QCOMPARE(Global_Filter_Form->PopupFilter->actions().size(), 2);
    }

    void catalogue()
    {
        const QList<TFilterItem*>& items = FilterItemCatalogue();
        // A new item has to be added here and to the count of its kind below, where 53 + 2 + 7 + 4
        // + 2 + 1 + 2 makes 71.
        QCOMPARE(items.size(), 71);
        QMap<QString, int> kinds;
        QStringList names;
        for (TFilterItem* item : items) {
            ++kinds[item->ClassName()];
            names << item->Name;
            QVERIFY(!item->Caption.isEmpty());
        }
        const QMap<QString, int> expected{{"TTableFilter", 53},    {"TAttributeFilter", 2}, {"TDateFilter", 7},
                                          {"TDateArrayFilter", 4}, {"TNumberFilter", 2},    {"TTextFilter", 1},
                                          {"TYesNoFilter", 2}};
        // Comparing the whole map also catches a kind that is not expected at all, not just a
        // wrong count.
        QCOMPARE(kinds, expected);
        // removeDuplicates returns how many entries it took out, so 1 means 70 different names
        // with one used twice. That one is FOLACT_1.
        QCOMPARE(names.removeDuplicates(), 1);
        QVERIFY(items.contains(FilterANREDE_1) && items.contains(FilterInternetActive) && items.contains(FilterAUFWEI_1));
        QCOMPARE(FilterANREDE_1->Name, QString("ANREDE_1"));
        QCOMPARE(FilterfiSHWFIR_1->Name, QString("fiSHWFIR_1"));
        // The two "FOLACT_1" items share their stored values.
        QVERIFY(FilterInternetActive != FilterFOLACT_1);
        QCOMPARE(FilterInternetActive->Name, QString("FOLACT_1"));
        QCOMPARE(FilterInternetActive->Caption, QString("Internet Seite aktiv"));
        // The two are separate objects with captions of their own, but the section depends on the
        // name, so a value saved for one is also found by the other.
        QCOMPARE(TGlobal_FilterRegistry_Form::FilterSection(FilterInternetActive),
                 TGlobal_FilterRegistry_Form::FilterSection(FilterFOLACT_1));
    }

    void valueLists()
    {
        QCOMPARE(FilterANREDE_1->DataSet.data(), List("DB_Interbase_Form", "T_ST00100"));
        QCOMPARE(FilterUSRGRP_1->DataSet.data(), List("DB_Interbase_Form", "P_UR00002Ar"));
        QCOMPARE(FilterPRIVAT_1->DataSet.data(), List("DB_InterbaseLocal_Form", "T_YESNO"));
        // The list that supplies the codes of this item supplies their texts as well.
        QCOMPARE(FilterPRIVAT_1->TextDataSet.data(), FilterPRIVAT_1->DataSet.data());
        QCOMPARE(FilterfiATRADR_2->DataSet.data(), List("DB_InterbaseAttribute_Form", "T_AT00002ADR"));
        // Rules out that the comparisons above hold merely because both sides are null.
        QVERIFY(FilterANREDE_1->DataSet);
        // A list the data modules do not hold leaves the item without one.
        QVERIFY(!FilterKATEGO_1->DataSet && !FilterKATEGO_1->TextDataSet);
    }

    void tableItems_data()
    {
        // the global, whose item each test function's set-up makes afresh
        QTest::addColumn<TTableFilter**>("global");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("options"); // multi, int, null, code, update, check as 0/1
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("output");
        // The digits read: multi, integer and null are on, code, update and check are off. As
        // integers the values go into the SQL without quotes, and two of them make an "in" list.
        QTest::newRow("ANREDE_1") << &FilterANREDE_1 << "Anrede" << "111000" << QStringList{"1", "3"}
                                  << " and (ANREDE in (1,3))" << "1; 3";
        // The column comes from the item's own setting and not from its name. A single value is
        // compared with "=" instead of "in".
        QTest::newRow("LNDGES_1: other column") << &FilterLNDGES_1 << "Land geschäftlich" << "111000"
                                                << QStringList{"3"} << " and (LND_01 = 3)" << "3";
        // Without the integer option the code is quoted.
        QTest::newRow("PRIVAT_1: text codes") << &FilterPRIVAT_1 << "Privat" << "100000" << QStringList{"T"}
                                              << " and (PRIVAT = 'T')" << "T";
        // "<null>" cannot be part of the "in" list, so it becomes an "is null" test joined by "or"
        // inside the same brackets. The user sees it as "<Ohne Eintrag>".
        QTest::newRow("GSJAHR_1: the year as text") << &FilterGSJAHR_1 << "Geschäftsjahr" << "101100"
                                                    << QStringList{"2009", "<null>"}
                                                    << " and (GSJAHR in ('2009') or (GSJAHR is null))"
                                                    << "2009; <Ohne Eintrag>";
        // With nothing chosen, a single choice item shows "--", where one with multiple choice
        // shows "(Alle)".
        QTest::newRow("GSJAHR_2: single") << &FilterGSJAHR_2 << "Geschäftsjahr" << "000100" << QStringList{} << ""
                                          << "--";
        QTest::newRow("GESBER_2: single") << &FilterGESBER_2 << "Geschäftsbereich" << "010000" << QStringList{}
                                          << "" << "--";
        QTest::newRow("ZUSTAN_1: single") << &FilterZUSTAN_1 << "Zustand" << "010000" << QStringList{} << "" << "--";
        // The negative code is an ordinary value here and does not stand for an empty selection.
        QTest::newRow("INTDOM_1: single") << &FilterINTDOM_1 << "Internet Domain" << "010000" << QStringList{"-1"}
                                          << " and (INTDOM = -1)" << "-1";
        // Update and check are the last two digits; they leave the fragment as it would be for any
        // other text code.
        QTest::newRow("AUFUSR_1: single user") << &FilterAUFUSR_1 << "Benutzer" << "000011" << QStringList{"MEIER"}
                                               << " and (SYSUSR = 'MEIER')" << "MEIER";
        QTest::newRow("USRGRP_2") << &FilterUSRGRP_2 << "Benutzer (Termine und Aufgaben)" << "100011"
                                  << QStringList{} << "" << "(Alle)";
        // This item brings its own text for an empty selection, "(Ohne)", in place of "(Alle)".
        QTest::newRow("fiATRADR_2: own all caption") << &FilterfiATRADR_2 << "Attribute in Liste" << "100000"
                                                     << QStringList{} << "" << "(Ohne)";
        // Each code is quoted on its own and parted by a comma in the SQL, but by a semicolon and
        // a space in the output.
        QTest::newRow("ACTTYP_1: text codes") << &FilterACTTYP_1 << "Typ" << "100000" << QStringList{"PRJ_VOR", "TER"}
                                              << " and (ACTTYP in ('PRJ_VOR','TER'))" << "PRJ_VOR; TER";
        QTest::newRow("BEWERT_1") << &FilterBEWERT_1 << "Bewertung" << "110000" << QStringList{"5"}
                                  << " and (BEWERT = 5)" << "5";
    }
    void tableItems()
    {
        QFETCH(TTableFilter**, global);
        // The pointer is read only now, because init() has run since the data table was built and
        // has replaced the items.
        TTableFilter* item = *global;
        QFETCH(QString, caption);
        QCOMPARE(item->Caption, caption);
        QFETCH(QString, options);
        // A bool becomes "0" or "1", joined in the order given at the options column, so a
        // difference shows at once which option is off.
        const QString actual = QString::number(item->IsMulti) + QString::number(item->NumIsInteger)
            + QString::number(item->HasNull) + QString::number(item->NumIsVisible) + QString::number(item->DoUpdate)
            + QString::number(item->DoCheck);
        QCOMPARE(actual, options);
        QVERIFY(!item->DoFormat);
        QFETCH(QStringList, values);
        item->Values = values;
        // Works out Query and LongOutput from the values just set. The lists of this test have no
        // records, so the output shows the codes themselves, such as "1; 3".
        registry.SetTableFilterProperties(item);
        QFETCH(QString, query);
        QCOMPARE(item->Query, query);
        QFETCH(QString, output);
        QCOMPARE(item->LongOutput, output);
    }

    void otherItems()
    {
        // Attributes of contacts have a value table and a key of their own; RefType is what picks
        // their definitions.
        QCOMPARE(FilterATRKON_1->ValueTable, QString("T_AT00020"));
        QCOMPARE(FilterATRKON_1->KeyField, QString("KONNUM"));
        QCOMPARE(FilterATRKON_1->RefType, QString("KON"));
        QCOMPARE(FilterATRADR_1->FieldTable, QString("T_AT00002"));

        QCOMPARE(FilterCAMSTR_1->DateField, QString("KAMSTR"));
        QCOMPARE(FilterCAMSTR_1->Operator, QString(">="));
        // Here the operator is fixed and the user does not get to choose it, but the date may be
        // cleared. The next item is its opposite: no operator and no way to clear it.
        QVERIFY(FilterCAMSTR_1->AllowNull && FilterCAMSTR_1->ShowClear && !FilterCAMSTR_1->ShowOperator);
        QVERIFY(FilterTIMSTR_1->Operator.isEmpty() && !FilterTIMSTR_1->AllowNull && !FilterTIMSTR_1->ShowClear);

        QCOMPARE(FilterGRADAT_1->DateField, QString("STRDAT"));
        QCOMPARE(FilterGRADAT_1->Caption, QString("Start-/Enddatum"));
        // These are the four date array items of the catalogue, and none of them accepts an empty
        // date.
        for (TDateArrayFilter* f : {FilterKONDAT_2, FilterSYSDAT_1, FilterFAKDAT_1, FilterGRADAT_1})
            QVERIFY(!f->AllowNull);

        // Read in order: the default 7 lies between the limits 1 and 365, and the value moves in
        // small steps of 1 and large ones of 7.
        QCOMPARE(QList<int>({FilterACTDAY_1->DefaultValue, FilterACTDAY_1->MinValue, FilterACTDAY_1->MaxValue,
                             FilterACTDAY_1->SmallInc, FilterACTDAY_1->LargeInc}),
                 QList<int>({7, 1, 365, 1, 7}));
        QCOMPARE(FilterTIMDAY_1->DefaultValue, 14);
        QVERIFY(FilterTIMDAY_1->Operator.isEmpty());

        QCOMPARE(FilterPLZGES_1->Caption, QString("Postleitzahl geschäftlich"));
        QCOMPARE(FilterPLZGES_1->TextField, QString("PLZ_01"));

        // The default is the same as the value for no, so this item starts out as "F".
        QCOMPARE(QStringList({FilterAUFWEI_1->KeyField, FilterAUFWEI_1->YesValue, FilterAUFWEI_1->NoValue,
                              FilterAUFWEI_1->DefaultValue}),
                 QStringList({"", "T", "F", "F"}));
    }
};

KC_TEST_MAIN(TestFilterItems)
#include "tst_filteritems.moc"
