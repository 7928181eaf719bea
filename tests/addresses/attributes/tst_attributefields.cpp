// The attribute field definitions against the delivered database: every
// field takes a free value column of its family (capacity per family and
// kind), deleting a field or an item clears or rewrites the values that used
// it and frees the column, and the active attribute set follows the kind and
// the tenant.
#include "addresses/support/AttributeTestSupport.h"
#include "support/TestMain.h"

#include "platform/ib/IBQuery.h"

using namespace KcTest;
using namespace Attributes;

// Every test builds its own AttributeDb, defines fields and items through it and reads the result
// back from the database with selects. The deleting tests go through DeleteAttributeEntry and then
// look at the value tables. The last two tests work on the form's shared tables and on
// ActiveAttribute, which the SetAttributeContext calls repoint.
class TestAttributeFields : public TestBase {
    Q_OBJECT
private slots:
    void capacityPerFamilyAndKind_data();
    void capacityPerFamilyAndKind();
    void columnsAreTakenInCatalogueOrderAndFreedByDeleting();
    void deletingAMultipleChoiceItemRewritesTheStates_data();
    void deletingAMultipleChoiceItemRewritesTheStates();
    void deletingASingleChoiceItemClearsExactlyItsValues();
    void deletingAFieldClearsItsColumnOfItsKindOnly();
    void aMultipleChoiceFieldTakesAtMostOneHundredItems();
    void aDescriptionIsRefusedOnlyWhenAnotherRowCarriesIt();
    void switchingTheKindReopensOnlyOnAChange();
    void openingATenantReloadsTheDefinitionsOfTheActiveKind();
};

// Each row names a field type, how many fields of it fit and the column the last of them must get.
// Single and multiple choices both end at SE_050 because they draw on the same columns.
void TestAttributeFields::capacityPerFamilyAndKind_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("last");
    QTest::newRow("numbers") << "Decimal" << 50 << "DC_050";
    QTest::newRow("single choices") << "SelSingle" << 50 << "SE_050";
    QTest::newRow("multiple choices") << "SelMulti" << 50 << "SE_050";
    QTest::newRow("texts") << "Text" << 5 << "TX_005";
    QTest::newRow("dates") << "Date" << 5 << "DA_005";
}

void TestAttributeFields::capacityPerFamilyAndKind()
{
    QFETCH(QString, type);
    QFETCH(int, capacity);
    QFETCH(QString, last);
    AttributeDb db;
    QString column;
    // The column name is overwritten on each pass, so after the loop it belongs to the last field
    // that fits, for numbers DC_050 after 50 passes.
    for (int i = 1; i <= capacity; ++i)
        QVERIFY(db.Field("ADR", type, QString("Feld %1").arg(i), &column) > 0);
    QCOMPARE(column, last);
    // The family is full for addresses: nothing is stored.
    const int before = IBSQL::SelectValue(db.Transaction(), "select count(*) from T_AT00002").toInt();
    // A full family is reported as -1 instead of a field number. The row count taken just before
    // shows that the refused field left no definition behind.
    QCOMPARE(db.Field("ADR", type, "Eins zu viel"), -1);
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select count(*) from T_AT00002").toInt(), before);
    // Choices of the other kind of choice share the family.
    if (type.startsWith("Sel"))
        QCOMPARE(db.Field("ADR", type == "SelMulti" ? "SelSingle" : "SelMulti", "Andere Auswahl"), -1);
    // Contacts of the same tenant have columns of their own.
    QVERIFY(db.Field("KON", type, "Kontaktfeld", &column) > 0);
    // The first three characters are the family's prefix, so SE_050 becomes SE_ and the expected
    // column is SE_001. The contact field starts at the front although the address family has just
    // been filled.
    QCOMPARE(column, last.left(3) + "001");
}

void TestAttributeFields::columnsAreTakenInCatalogueOrderAndFreedByDeleting()
{
    AttributeDb db;
    QString first, second, third;
    const int single = db.Field("ADR", "SelSingle", "Einfach", &first);
    db.Items("ADR", first, single, {"a", "b"});
    db.Field("ADR", "SelMulti", "Mehrfach", &second);
    QCOMPARE(first, QString("SE_001"));
    QCOMPARE(second, QString("SE_002"));
    // The field goes with its items (the database's trigger), so its column is offered again.
    DeleteAttributeEntry(db.Transaction(), 1, "ADR", single);
    // Items carry the column of their field in FLDNAM, so this count covers the field and both its
    // items. It only reaches 0 if the items went too.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select count(*) from T_AT00002 where FLDNAM = 'SE_001'").toInt(), 0);
    db.Field("ADR", "SelMulti", "Wieder", &third);
    // The lowest free column is taken, not the next after the highest one in use: SE_002 is still
    // occupied, yet the new field gets SE_001. It also shows that a multiple choice can take over
    // a column that a single choice has left.
    QCOMPARE(third, QString("SE_001"));
}

// A states string has one character per item, in item order, with 1 for a ticked item. Deleting an
// item must cut out its character so that the later ones still line up with their items.
void TestAttributeFields::deletingAMultipleChoiceItemRewritesTheStates_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("deleted"); // position, from 1
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // Without position 2, 101 becomes 11, 10 becomes 1 and 010 becomes 00. The value 1 is too
    // short to reach position 2 and stays as it is.
    QTest::newRow("second of three") << 3 << 2 << QStringList{"101", "10", "1", "010"}
                                     << QStringList{"11", "1", "1", "00"};
    // Cutting the only character of 1 leaves an empty string, not null. CommittedRows would show a
    // null as the word null, so the two cannot be confused.
    QTest::newRow("first of two") << 2 << 1 << QStringList{"1", "10"} << QStringList{"", "0"};
}

void TestAttributeFields::deletingAMultipleChoiceItemRewritesTheStates()
{
    QFETCH(int, items);
    QFETCH(int, deleted);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    AttributeDb db;
    QString column;
    const int field = db.Field("ADR", "SelMulti", "Interessen", &column);
    QStringList texts;
    for (int i = 1; i <= items; ++i)
        texts << QString("Element %1").arg(i);
    const QList<int> numbers = db.Items("ADR", column, field, texts);
    // Row i gets the key i + 1, so reading back ordered by the key gives the values in the order
    // of the before list.
    for (int i = 0; i < before.size(); ++i) {
        ExecCommitted(db.Transaction(), QString("insert into T_AT00001 (MANDAT, ADRNUM, %1) values (1, :A, :V)").arg(column),
                      {{"A", i + 1}, {"V", before.at(i)}});
        // The same column of contacts is another field's.
        ExecCommitted(db.Transaction(), QString("insert into T_AT00020 (MANDAT, KONNUM, %1) values (1, :A, :V)").arg(column),
                      {{"A", i + 1}, {"V", before.at(i)}});
    }
    // The deleted position counts from 1 and the list of item numbers from 0, hence the
    // subtraction.
    DeleteAttributeEntry(db.Transaction(), 1, "ADR", numbers.at(deleted - 1));
    QCOMPARE(CommittedRows(db, QString("select %1 from T_AT00001 order by ADRNUM").arg(column)), after);
    QCOMPARE(CommittedRows(db, QString("select %1 from T_AT00020 order by KONNUM").arg(column)), before);
    QCOMPARE(ReadChoiceItems(db.Transaction(), 1, "ADR", column).size(), items - 1);
}

void TestAttributeFields::deletingASingleChoiceItemClearsExactlyItsValues()
{
    AttributeDb db;
    QString column;
    const int field = db.Field("ADR", "SelSingle", "Größe", &column);
    const QList<int> items = db.Items("ADR", column, field, {"klein", "groß"});
    int adrnum = 0;
    // Addresses 1, 2 and 3 hold the first item, the second item and -1, the value for no choice.
    for (const QString& v : {QString::number(items[0]), QString::number(items[1]), QString("-1")})
        ExecCommitted(db.Transaction(), QString("insert into T_AT00001 (MANDAT, ADRNUM, %1) values (1, :A, :V)").arg(column),
                      {{"A", ++adrnum}, {"V", v}});
    DeleteAttributeEntry(db.Transaction(), 1, "ADR", items[0]);
    // Only the value equal to the deleted item's number turns null. The -1 of the third address
    // has to survive, since a chosen "none" is not the same as no value.
    QCOMPARE(CommittedRows(db, QString("select %1 from T_AT00001 order by ADRNUM").arg(column)),
             (QStringList{"null", QString::number(items[1]), "-1"}));
}

void TestAttributeFields::deletingAFieldClearsItsColumnOfItsKindOnly()
{
    AttributeDb db;
    const int field = db.Field("ADR", "Decimal", "Umsatz");
    db.Field("KON", "Decimal", "Wert");
    // The column can be written out because the first number field of a kind gets DC_001. Tenant 1
    // and tenant 2 both have an address number 1 here, so clearing by key or by column alone would
    // hit the wrong row as well.
    ExecCommitted(db.Transaction(), "insert into T_AT00001 (MANDAT, ADRNUM, DC_001) values (1, 1, 12.5)");
    ExecCommitted(db.Transaction(), "insert into T_AT00001 (MANDAT, ADRNUM, DC_001) values (2, 1, 7)");
    ExecCommitted(db.Transaction(), "insert into T_AT00020 (MANDAT, KONNUM, DC_001) values (1, 1, 3.25)");
    DeleteAttributeEntry(db.Transaction(), 1, "ADR", field);
    // CommittedRows joins the columns of a row with a bar and writes null as a word, so 1|null is
    // tenant 1 with its value cleared.
    QCOMPARE(CommittedRows(db, "select MANDAT, DC_001 from T_AT00001 order by MANDAT"),
             (QStringList{"1|null", "2|7"}));
    QCOMPARE(CommittedRows(db, "select DC_001 from T_AT00020"), QStringList{"3.25"});
}

void TestAttributeFields::aMultipleChoiceFieldTakesAtMostOneHundredItems()
{
    AttributeDb db;
    QString multi, single;
    const int m = db.Field("ADR", "SelMulti", "Viele", &multi);
    const int s = db.Field("ADR", "SelSingle", "Eine", &single);
    QStringList texts;
    // Both fields are given exactly as many items as a multiple choice may have, so the two checks
    // differ only in the type of the field.
    for (int i = 1; i <= MaxMultipleChoiceItems; ++i)
        texts << QString("E%1").arg(i);
    db.Items("ADR", multi, m, texts);
    db.Items("ADR", single, s, texts);
    // ItemFits asks whether one more item may be added. The multiple choice is at its limit and
    // says no, while the single choice with the same number of items says yes.
    QVERIFY(!ItemFits(db.Transaction(), 1, "ADR", m));
    QVERIFY(ItemFits(db.Transaction(), 1, "ADR", s));
}

void TestAttributeFields::aDescriptionIsRefusedOnlyWhenAnotherRowCarriesIt()
{
    AttributeDb db;
    QString column;
    const int umsatz = db.Field("ADR", "Decimal", "Umsatz");
    const int branche = db.Field("ADR", "SelSingle", "Branche", &column);
    const QList<int> items = db.Items("ADR", column, branche, {"Handel", "Bau"});
    db.Field("KON", "Decimal", "Bau");
    // The arguments after the kind are the row's own number, its parent and the wanted text. A
    // parent of -1 stands for a field, and the text is compared only with other rows under the
    // same parent.
    QVERIFY(!DescriptionTaken(db.Transaction(), 1, "ADR", umsatz, -1, "Umsatz"));    // unchanged
    // The stored text is Branche with a capital letter, so the comparison ignores case.
    QVERIFY(DescriptionTaken(db.Transaction(), 1, "ADR", umsatz, -1, "branche"));    // another field's
    QVERIFY(!DescriptionTaken(db.Transaction(), 1, "ADR", umsatz, -1, "Handel"));    // an item's
    QVERIFY(DescriptionTaken(db.Transaction(), 1, "ADR", items[0], branche, "Bau")); // a sibling item's
    // Bau exists as an item and as a contact field, but not as an address field, so an address
    // field may still take it.
    QVERIFY(!DescriptionTaken(db.Transaction(), 1, "ADR", branche, -1, "Bau"));      // of contacts
}

void TestAttributeFields::switchingTheKindReopensOnlyOnAChange()
{
    AttributeDb db;
    db.Field("ADR", "Decimal", "Umsatz");
    db.Field("KON", "Text", "Notiz");
    db.Field("KON", "Date", "Termin");
    IBTable* fields = DB_InterbaseAttribute_Form->T_AT00002;
    int opened = 0;
    // The counter wraps the handler that is already set and calls it first, so the form's own work
    // after opening still happens. Replacing it outright would drop that work for the checks
    // below.
    fields->AfterOpen = [&opened, previous = fields->AfterOpen](TDataSet* ds) {
        previous(ds);
        ++opened;
    };
    SetAttributeContextAddress();
    QCOMPARE(ActiveAttribute.TabData, DB_InterbaseAttribute_Form->T_AT00001);
    QCOMPARE(ActiveAttribute.KeyField, QString("ADRNUM"));
    QCOMPARE(fields->RecordCount(), 1);
    // The address kind is already active, so this call must not open the table again and the
    // counter stays at 1.
    SetAttributeContextAddress();
    QCOMPARE(opened, 1);
    SetAttributeContextContact();
    QCOMPARE(ActiveAttribute.TabData, DB_InterbaseAttribute_Form->T_AT00020);
    QCOMPARE(ActiveAttribute.RefType, QString("KON"));
    QCOMPARE(fields->RecordCount(), 2);
    QCOMPARE(fields->FieldByName("CALC_TYPNAM")->AsString(), QString("Text"));
    SetAttributeContextAddress();
    // Going to contacts and back are two real changes, which brings the counter from 1 to 3.
    QCOMPARE(opened, 3);
    // CALC_TYPNAM holds the name shown for the type, not the stored one: a Decimal field reads
    // Zahl.
    QCOMPARE(fields->FieldByName("CALC_TYPNAM")->AsString(), QString("Zahl"));
}

void TestAttributeFields::openingATenantReloadsTheDefinitionsOfTheActiveKind()
{
    AttributeDb db;
    db.Field("ADR", "Decimal", "Mandant eins");
    // db.Field takes no tenant, so the definition and the card of tenant 2 are inserted directly.
    ExecCommitted(db.Transaction(), "insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT) "
                                    "values (2, 'ADR', 1, -1, 'TX_001', 'Text', 'Mandant zwei')");
    ExecCommitted(db.Transaction(), "insert into T_AT00003 (MANDAT, REFTYP, FORNUM, FORTXT) values (2, 'ADR', 1, 'Karte zwei')");
    SetAttributeContextAddress();
    QCOMPARE(DB_InterbaseAttribute_Form->T_AT00002->FieldByName("FLDTXT")->AsString(), QString("Mandant eins"));
    // Tenant 1 has no card, so the card found after the change of tenant can only come from the
    // reload.
    QVERIFY(DB_InterbaseAttribute_Form->T_AT00003->IsEmpty());
    // OpenAttribute takes no arguments, so the tenant's number and its filter are both set before
    // the call. The kind is not set again and has to stay on addresses.
    CurrentMANDAT = 2;
    MANDATFilter = "MANDAT = 2";
    DB_InterbaseAttribute_Form->OpenAttribute();
    QCOMPARE(DB_InterbaseAttribute_Form->T_AT00002->RecordCount(), 1);
    QCOMPARE(DB_InterbaseAttribute_Form->T_AT00002->FieldByName("FLDTXT")->AsString(), QString("Mandant zwei"));
    QCOMPARE(DB_InterbaseAttribute_Form->T_AT00003->FieldByName("FORTXT")->AsString(), QString("Karte zwei"));
    // The form has a further table with the address definitions, and it must follow the tenant as
    // well as the one of the active kind.
    QCOMPARE(DB_InterbaseAttribute_Form->T_AT00002ADR->FieldByName("FLDTXT")->AsString(), QString("Mandant zwei"));
}

KC_TEST_MAIN(TestAttributeFields)
#include "tst_attributefields.moc"
