// The attribute runtime against the delivered database: the card layout
// format read back as written, kind by kind, in the designer (snapped to the
// grid) and in the value editing dialog (as stored); the choice entries and
// states strings; the attribute overview; and a value typed in the value
// editing dialog that the address list's attribute filter then finds.
#include "addresses/support/AttributeTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"
#include "toolkit/support/FilterTestSupport.h"

#include "addresses/attributes/Global_AttributeEdit.h"
#include "core/util/Globals.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QLocale>
#include <QPushButton>
#include <QTabWidget>

using namespace KcTest;
using namespace Attributes;

namespace {

// The designer as the runtime sees it.
class TestDesigner : public QWidget, public TAttributeDesigner {
public:
    // The list is handed out by reference, so LoadObjects fills it directly and the tests read the
    // loaded objects from here.
    QList<TAttributeObject*> Objects;
    QList<TAttributeObject*>& DesignerObjects() override { return Objects; }
    // The designer itself serves as the event filter. QWidget's default filter lets every event
    // through, so the objects behave as if nothing were watching them.
    QObject* DesignerEventFilter() override { return this; }
};

// A card of tenant 1 and the kind, current in the card table.
int MakeCard(AttributeDb& db, const QString& reftyp, int fornum, const QString& text, bool active = true)
{
    ExecCommitted(db.Transaction(),
                  "insert into T_AT00003 (MANDAT, REFTYP, FORNUM, FORTXT, FORHIG, FORWID, FORCOL, GRACTI, ISACTI) "
                  "values (1, :R, :F, :T, 300, 500, -16777201, 'T', :A)",
                  {{"R", reftyp}, {"F", fornum}, {"T", text}, {"A", active ? "T" : "F"}});
    // The card was inserted past the form's tables, so they are refreshed before the new row can
    // be located.
    DB_InterbaseAttribute_Form->UpdateAttribute();
    ActiveAttribute.TabForms->Locate("FORNUM", fornum);
    return fornum;
}

} // namespace

// The tests store definitions, cards and values in the database, let Global_Attribute_Form build
// the objects and compare what these show or write back. The active kind must be set before the
// form is used, since ActiveAttribute supplies its tables and its data source. Values are checked
// both in the object and in the stored row.
class TestAttributeRuntime : public TestBase {
    Q_OBJECT
private slots:
    // Numbers with a decimal comma and dates as day, month and year are expected below, and both
    // depend on the locale.
    void initTestCase() { UseGermanLocale(); }
    void statesStringsChooseItemsByPosition_data();
    void statesStringsChooseItemsByPosition();
    void aCheckListShowsTheFirstHundredItems();
    void singleChoicesStoreTheItemOrMinusOne_data();
    void singleChoicesStoreTheItemOrMinusOne();
    void savedObjectsLoadAsTheyWereSaved_data();
    void savedObjectsLoadAsTheyWereSaved();
    void overviewListsTheFieldsByDescription();
    void aValueTypedInTheDialogIsFoundByTheAttributeFilter();
    void aRefusedValueIsNotStored_data();
    void aRefusedValueIsNotStored();
    void theDialogStoresOnlyOnOk_data();
    void theDialogStoresOnlyOnOk();
};

// The item numbers are not the positions, so a mix-up of the two would show: 101 over 7, 9 and 12
// ticks positions 1 and 3 and so chooses 7 and 12. A string shorter than the list leaves the
// remaining items unticked, so 01 over the same three chooses only 9.
void TestAttributeRuntime::statesStringsChooseItemsByPosition_data()
{
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QString>("overview");
    QTest::newRow("101 over 7, 9, 12") << QList<int>{7, 9, 12} << "101" << QList<int>{7, 12} << "I7; I12";
    QTest::newRow("0110 over four") << QList<int>{3, 4, 5, 6} << "0110" << QList<int>{4, 5} << "I4; I5";
    QTest::newRow("shorter than the list") << QList<int>{7, 9, 12} << "01" << QList<int>{9} << "I9";
    QTest::newRow("nothing chosen") << QList<int>{7, 9} << "00" << QList<int>{} << "";
}

void TestAttributeRuntime::statesStringsChooseItemsByPosition()
{
    QFETCH(QList<int>, items);
    QFETCH(QString, states);
    QFETCH(QList<int>, chosen);
    QFETCH(QString, overview);
    AttributeDb db;
    ExecCommitted(db.Transaction(), "insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT) "
                                    "values (1, 'ADR', 1, -1, 'SE_001', 'SelMulti', 'Interessen')");
    // The items are inserted with fixed numbers, because db.Items hands out numbers of its own.
    for (int identi : items)
        ExecCommitted(db.Transaction(), "insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT) "
                                        "values (1, 'ADR', :I, 1, 'SE_001', 'Item', :T)",
                      {{"I", identi}, {"T", QString("I%1").arg(identi)}});
    const QList<TChoiceItem> read = ReadChoiceItems(db.Transaction(), 1, "ADR", "SE_001");
    QList<int> numbers;
    for (const TChoiceItem& item : ChosenItems(states, read))
        numbers << item.IDENTI;
    QCOMPARE(numbers, chosen);
    // The way back writes one character per item, so 01 over three items comes back as 010.
    QCOMPARE(StatesOf(chosen, read), states.leftJustified(items.size(), '0'));
    ExecCommitted(db.Transaction(), "insert into T_AT00001 (MANDAT, ADRNUM, SE_001) values (1, 5, :S)", {{"S", states}});
    SetAttributeContextAddress();
    // The call fills the global AttributeOverview for address 5. With false, a field without a
    // value is listed too, which the row with nothing chosen needs.
    Global_Attribute_Form->GetAttributeInfo(5, false);
    QCOMPARE(AttributeOverview.size(), 1);
    QCOMPARE(AttributeOverview[0].Value, overview);
    // A check list of the field shows the same ticks.
    QWidget card;
    TAttributeObject* list = Global_Attribute_Form->CreateObject(ObjectType::otCheck, &card, &card, 0, 0, 110, 70, false,
                                                                 ActiveAttribute.SrcData, "SE_001");
    // The check list is created while the table is still closed and gets its value when the table
    // opens. Filter, database and transaction have to be set before that, and the filter leaves
    // only the row of address 5.
    ActiveAttribute.TabData->Filter = "MANDAT = 1 and ADRNUM = 5";
    ActiveAttribute.TabData->Filtered = true;
    ActiveAttribute.TabData->Database = db.Database();
    ActiveAttribute.TabData->Transaction = db.Transaction();
    ActiveAttribute.TabData->Open();
    // The check list also gives back a full string: a stored 01 reads as 010 here.
    QCOMPARE(list->Value(), states.leftJustified(items.size(), '0'));
}

void TestAttributeRuntime::aCheckListShowsTheFirstHundredItems()
{
    AttributeDb db;
    ExecCommitted(db.Transaction(), "insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT) "
                                    "values (1, 'ADR', 1, -1, 'SE_001', 'SelMulti', 'Viele')");
    // Stored by an older import: more items than a states string holds.
    for (int identi = 200; identi > 80; --identi)
        ExecCommitted(db.Transaction(), "insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT) "
                                        "values (1, 'ADR', :I, 1, 'SE_001', 'Item', :T)",
                      {{"I", identi}, {"T", QString("I%1").arg(identi)}});
    SetAttributeContextAddress();
    QWidget card;
    // No data source is given, as the test needs only the captions and no value.
    TAttributeObject* list = Global_Attribute_Form->CreateObject(ObjectType::otCheck, &card, &card, 0, 0, 110, 70, true,
                                                                 nullptr, "SE_001");
    const QStringList captions = list->ItemCaptions();
    QCOMPARE(captions.size(), MaxCheckItems);
    // The order is by item number. Sorted by text, I100 would come before I81. The hundredth item
    // from 81 on is 180.
    QCOMPARE(captions.first(), QString("I81"));
    QCOMPARE(captions.last(), QString("I180"));
}

// The number of an item is known only once it is stored, so the word second stands in for it and
// is replaced in the test.
void TestAttributeRuntime::singleChoicesStoreTheItemOrMinusOne_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("chosen"); // index of the entry, 0 "<Ohne>"
    QTest::addColumn<QString>("stored");
    QTest::newRow("option group, an item") << int(ObjectType::otRadio) << 2 << "second";
    QTest::newRow("option group, none") << int(ObjectType::otRadio) << 0 << "-1";
    QTest::newRow("drop-down list, an item") << int(ObjectType::otCombo) << 2 << "second";
    QTest::newRow("drop-down list, none") << int(ObjectType::otCombo) << 0 << "-1";
}

void TestAttributeRuntime::singleChoicesStoreTheItemOrMinusOne()
{
    QFETCH(int, kind);
    QFETCH(int, chosen);
    QFETCH(QString, stored);
    AttributeDb db;
    QString se;
    const int field = db.Field("ADR", "SelSingle", "Größe", &se);
    const QList<int> items = db.Items("ADR", se, field, {"klein", "groß"});
    if (stored == "second")
        stored = QString::number(items[1]);
    // The address starts on the first item, so both an item and the none entry are a real change.
    ExecCommitted(db.Transaction(), "insert into T_AT00001 (MANDAT, ADRNUM, SE_001) values (1, 3, :V)",
                  {{"V", QString::number(items[0])}});
    // The value table is opened on address 3 before the object is created, so the object shows the
    // stored item at once.
    SetAttributeContextAddress();
    IBTable* values = ActiveAttribute.TabData;
    values->Database = db.Database();
    values->Transaction = db.Transaction();
    values->Filter = "MANDAT = 1 and ADRNUM = 3";
    values->Filtered = true;
    values->Open();
    QWidget card;
    TAttributeObject* o = Global_Attribute_Form->CreateObject(ObjectType(kind), &card, &card, 0, 0, 150, 100, false,
                                                              ActiveAttribute.SrcData, se);
    // The none entry comes first in both kinds of control, which shifts the items by one: entry 2
    // is items[1].
    QCOMPARE(o->ItemCaptions(), (QStringList{"<Ohne>", "klein", "groß"}));
    QCOMPARE(o->Value(), QString::number(items[0]));
    // The object takes the value to be stored, not the index of the entry. Entry 0 therefore
    // becomes -1 and entry 2 the number of the second item.
    o->SetValueByUser(chosen == 0 ? "-1" : QString::number(items[chosen - 1]));
    // The choice has to arrive in the current row of the data set, and the object must then show
    // the same value.
    QCOMPARE(values->FieldByName(se)->AsString(), stored);
    QCOMPARE(o->Value(), stored);
}

void TestAttributeRuntime::savedObjectsLoadAsTheyWereSaved_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    // These are the columns that the kind does not use. They must be null in the stored row
    // although the test sets every property on every kind.
    QTest::addColumn<QString>("nullColumns"); // of the stored row
    QTest::newRow("label") << int(ObjectType::otLabel) << "" << "FLDNAM PICNUM";
    QTest::newRow("line") << int(ObjectType::otLine) << "" << "FLDNAM CAPTIO FNTNAM FNTSIZ FNTBLD FNTUNL FNTCOL PICNUM";
    QTest::newRow("picture") << int(ObjectType::otPict) << "" << "FLDNAM CAPTIO OBJCOL FNTNAM FNTSIZ FNTBLD FNTUNL FNTCOL";
    QTest::newRow("text") << int(ObjectType::otText) << "DC_001" << "CAPTIO PICNUM";
    QTest::newRow("date") << int(ObjectType::otDate) << "DA_001" << "CAPTIO PICNUM";
    // The option group is the only kind with a field that also keeps a caption.
    QTest::newRow("option group") << int(ObjectType::otRadio) << "SE_001" << "PICNUM";
    QTest::newRow("drop-down list") << int(ObjectType::otCombo) << "SE_001" << "CAPTIO PICNUM";
    QTest::newRow("check list") << int(ObjectType::otCheck) << "SE_002" << "CAPTIO PICNUM";
}

void TestAttributeRuntime::savedObjectsLoadAsTheyWereSaved()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, nullColumns);
    AttributeDb db;
    SetAttributeContextAddress();
    MakeCard(db, "ADR", 3, "Karte");
    MakeCard(db, "KON", 3, "Kontaktkarte");
    // The contact card has the same number 3 and one row of its own, so saving the address card by
    // number alone would destroy it.
    WriteLayoutRows(db.Transaction(), 1, "KON", 3, {TLayoutRow{"Label", "", "bleibt"}});
    // Making the cards has moved the tables, so the address card is made current again.
    // SaveObjects is given no card number, so the current card decides where the objects go.
    SetAttributeContextAddress();
    DB_InterbaseAttribute_Form->UpdateAttribute();
    ActiveAttribute.TabForms->Locate("FORNUM", 3);

    TestDesigner designer;
    // The new card has no rows yet, so loading it must leave the designer's list empty.
    Global_Attribute_Form->LoadObjects("ADR", 3, &designer, &designer, nullptr);
    QVERIFY(designer.Objects.isEmpty());
    TAttributeObject* o = Global_Attribute_Form->CreateObject(ObjectType(kind), &designer, &designer, 57, -3, 80, 40,
                                                              true, nullptr, field);
    // In the designer the position snaps: 57 becomes 50 and -3 becomes 0.
    QCOMPARE(o->pos(), QPoint(50, 0));
    // The inner control lets the mouse through, so in the designer clicks reach the object instead
    // of changing a value.
    QVERIFY(o->Control()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Everything is set whatever the kind, so that properties a kind has no use for have a value
    // that must not be saved.
    o->SetCaption("Überschrift");
    o->SetColor(0x00FF00);
    o->SetFontName("Sans");
    o->SetFontSize(12);
    o->SetFontColor(0x0000FF);
    o->SetFontBold(true);
    o->SetFontUnderline(true);
    o->SetPicNum(4);
    // A second object keeps its place after the first.
    TAttributeObject* line = Global_Attribute_Form->CreateObject(ObjectType::otLine, &designer, &designer, 0, 100, 50,
                                                                 10, true, nullptr, QString());
    // The place in this list becomes the stored order, so the line has to come back as the second
    // object.
    designer.Objects = {o, line};
    Global_Attribute_Form->SaveObjects(designer.Objects);

    const TLayoutRow saved = o->ToRow();
    QCOMPARE(saved.FLDNAM, field);
    QCOMPARE(saved.OBJLFT, 50);
    // The column names are joined into the select, so FLDNAM PICNUM is read as two columns after
    // the type. Only the first of the two stored rows is compared with them.
    const QStringList stored = CommittedRows(
        db, "select FLDTYP, " + nullColumns.split(' ').join(", ") + " from T_AT00004 where MANDAT = 1 and REFTYP = 'ADR' "
            "and FORNUM = 3 order by OBJORD");
    QCOMPARE(stored.size(), 2);
    // The expected text is the type's name followed by one null per listed column, so two of them
    // for the label.
    QCOMPARE(stored[0], ObjectTypeName(ObjectType(kind)) + QString("|null").repeated(nullColumns.split(' ').size()));

    TestDesigner again;
    Global_Attribute_Form->LoadObjects("ADR", 3, &again, &again, nullptr);
    QCOMPARE(again.Objects.size(), 2);
    QCOMPARE(again.Objects[0]->Type(), ObjectType(kind));
    QCOMPARE(again.Objects[1]->Type(), ObjectType::otLine);
    // The whole row is compared, so every property that the kind keeps has to survive saving and
    // loading.
    QCOMPARE(again.Objects[0]->ToRow(), saved);
    // The contact card of the same number is untouched.
    QCOMPARE(ReadLayoutRows(db.Transaction(), 1, "KON", 3).size(), 1);

    // Outside the designer an object stays where it is stored.
    ExecCommitted(db.Transaction(), "update T_AT00004 set OBJLFT = 57, OBJTOP = -3 where FORNUM = 3 and OBJORD = 1 "
                                    "and REFTYP = 'ADR'");
    QWidget dialog;
    // A plain widget with a data source stands in for the value editing dialog. It has no list of
    // its own, so the objects are looked up among its direct children.
    Global_Attribute_Form->LoadObjects("ADR", 3, &dialog, &dialog, ActiveAttribute.SrcData);
    const auto shown = dialog.findChildren<TAttributeObject*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(shown.size(), 2);
    bool found = false;
    // The object is searched by kind and position, so the check does not depend on the order of
    // the children. In the line's own case the second line cannot match, as it lies elsewhere.
    for (TAttributeObject* s : shown)
        found |= s->Type() == ObjectType(kind) && s->pos() == QPoint(57, -3);
    QVERIFY(found);
}

void TestAttributeRuntime::overviewListsTheFieldsByDescription()
{
    AttributeDb db;
    QString se;
    db.Field("ADR", "Decimal", "Umsatz");
    db.Field("ADR", "Date", "Besuch");
    const int size = db.Field("ADR", "SelSingle", "Größe", &se);
    const QList<int> items = db.Items("ADR", se, size, {"klein", "groß"});
    db.Field("ADR", "Text", "Anmerkung");
    SetAttributeContextAddress();
    // With true, fields without a value are left out. Address 8 has no row yet, so nothing
    // remains.
    Global_Attribute_Form->GetAttributeInfo(8, true);
    QVERIFY(AttributeOverview.isEmpty());
    Global_Attribute_Form->GetAttributeInfo(8, false);
    QStringList captions;
    for (const TAttributeInfo& info : AttributeOverview)
        captions << info.Caption + '=' + info.Value;
    // The fields were defined in another order, so this one comes from sorting by description.
    // Without a row all four are listed with empty values.
    QCOMPARE(captions, (QStringList{"Anmerkung=", "Besuch=", "Größe=", "Umsatz="}));

    ExecCommitted(db.Transaction(), "insert into T_AT00001 (MANDAT, ADRNUM, DC_001, DA_001, SE_001) "
                                    "values (1, 8, 1234.5, '2026-03-04', :S)",
                  {{"S", QString::number(items[1])}});
    Global_Attribute_Form->GetAttributeInfo(8, true);
    captions.clear();
    for (const TAttributeInfo& info : AttributeOverview)
        captions << info.Caption + '=' + info.Value;
    // The text field is missing because it has no value. Dates and numbers appear in the German
    // form, and the single choice as its item's text instead of the stored number.
    QCOMPARE(captions, (QStringList{"Besuch=04.03.2026", "Größe=groß", "Umsatz=1234,5"}));
    ExecCommitted(db.Transaction(), "update T_AT00001 set SE_001 = '-1' where ADRNUM = 8");
    Global_Attribute_Form->GetAttributeInfo(8, false);
    // With false all four fields are listed again, which puts this one at index 2. A stored -1 is
    // shown as an empty value.
    QCOMPARE(AttributeOverview[2].Caption, QString("Größe"));
    QCOMPARE(AttributeOverview[2].Value, QString());
}

void TestAttributeRuntime::aValueTypedInTheDialogIsFoundByTheAttributeFilter()
{
    AttributeDb db;
    // Address 10 never gets a value, so the filter at the end has something to leave out.
    for (int adrnum : {10, 11})
        ExecCommitted(db.Transaction(), "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, :A, -1, 'X')",
                      {{"A", adrnum}});
    QString se;
    const int field = db.Field("ADR", "SelSingle", "Branche (Zusatz)", &se);
    const QList<int> items = db.Items("ADR", se, field, {"Handel", "Handwerk", "Industrie"});
    db.Field("ADR", "Decimal", "Umsatz");
    SetAttributeContextAddress();
    // Numbers and names of the cards run in opposite order, so the tabs show which of them sorts.
    // The third card is not active and must not get a tab.
    MakeCard(db, "ADR", 1, "Zweite");
    MakeCard(db, "ADR", 2, "Erste");
    MakeCard(db, "ADR", 3, "Aus", false);
    // The choice field is placed on both active cards, once as a drop-down list and once as an
    // option group, so two controls edit the same column.
    WriteLayoutRows(db.Transaction(), 1, "ADR", 2,
                    {TLayoutRow{"Combo", se, "", 10, 10, 20, 120}, TLayoutRow{"Text", "DC_001", "", 40, 10, 20, 120}});
    WriteLayoutRows(db.Transaction(), 1, "ADR", 1, {TLayoutRow{"Radio", se, "Branche", 10, 10, 100, 150}});

    QStringList tabs;
    // The handler runs inside EditAttributeValues, while the dialog is open. The tab names are
    // only collected here and compared after the call.
    OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TGlobal_AttributeEdit_Form*>(w);
        QVERIFY(dialog);
        for (int i = 0; i < dialog->PageControl->count(); ++i)
            tabs << dialog->PageControl->tabText(i);
        const auto objects = dialog->PageControl->widget(0)->findChildren<TAttributeObject*>();
        QCOMPARE(objects.size(), 2);
        for (TAttributeObject* o : objects) {
            QVERIFY(o->isEnabled());
            if (o->Type() == ObjectType::otCombo) {
                QCOMPARE(o->ItemCaptions(), (QStringList{"<Ohne>", "Handel", "Handwerk", "Industrie"}));
                o->SetValueByUser(QString::number(items[1]));
            } else {
                // The number is typed with a decimal comma and arrives in the database as 1234.5.
                o->SetValueByUser("1234,5");
            }
        }
        // The other tab's option group edits the same row.
        const auto group = dialog->PageControl->widget(1)->findChildren<TAttributeObject*>();
        QCOMPARE(group.size(), 1);
        // The option group already shows the new item before OK is clicked, since both tabs work
        // on one row.
        QCOMPARE(group[0]->Value(), QString::number(items[1]));
        dialog->BitBtnOK->click();
    });
    QVERIFY(EditAttributeValues(nullptr, false, 11));
    QCOMPARE(tabs, (QStringList{"Erste", "Zweite"}));
    // Address 11 had no row of values, so the dialog has to create it. The select has no
    // condition, so it also shows that no other row was stored.
    QCOMPARE(CommittedRows(db, "select ADRNUM, " + se + ", DC_001 from T_AT00001"),
             QStringList{QString("11|%1|1234.5").arg(items[1])});

    TGlobal_FilterRegistry_Form registry;
    TAttributeFilter filter;
    filter.Name = "ATRADR_1";
    filter.ValueTable = "T_AT00001";
    filter.FieldTable = "T_AT00002";
    filter.KeyField = "ADRNUM";
    filter.RefType = "ADR";
    filter.Values = {{se, "=", ";1"}};
    // This call writes the filter's Query, so it has to come before the list is read.
    registry.SetAttributeFilterProperties(&filter);
    // Query is appended without a connecting word, so it has to bring its own.
    QCOMPARE(ListedAddresses(db.Transaction(), "MANDAT = 1" + filter.Query), QList<int>{11});
}

// The first text has the form of a date, but February has no day 31. The second is text that
// number parsers may accept as infinite, and the third is a finite number too large for the
// column. The number messages also name the field, the date message quotes only the text.
void TestAttributeRuntime::aRefusedValueIsNotStored_data()
{
    QTest::addColumn<QString>("fieldType");
    QTest::addColumn<QString>("objectType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no day of the month") << "Date" << "Date" << "31.02.2024" << "'31.02.2024' ist kein gültiges Datum.";
    QTest::newRow("infinity") << "Decimal" << "Text" << "inf" << "'inf' ist kein gültiger Wert für das Feld 'Umsatz'.";
    QTest::newRow("beyond the column") << "Decimal" << "Text" << "1e20"
                                       << "'1e20' ist kein gültiger Wert für das Feld 'Umsatz'.";
}

// A value the field cannot hold is refused with a message that names the
// field by its description, and the row keeps what it held.
void TestAttributeRuntime::aRefusedValueIsNotStored()
{
    QFETCH(QString, fieldType);
    QFETCH(QString, objectType);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    AttributeDb db;
    QString column;
    db.Field("ADR", fieldType, "Umsatz", &column);
    SetAttributeContextAddress();
    MakeCard(db, "ADR", 1, "Karte");
    WriteLayoutRows(db.Transaction(), 1, "ADR", 1, {TLayoutRow{objectType, column, "", 10, 10, 20, 120}});
    // The row exists beforehand with an empty column, so a stored value would show as something
    // other than null.
    ExecCommitted(db.Transaction(), "insert into T_AT00001 (MANDAT, ADRNUM) values (1, 4)");
    BoxAnswerer boxes;
    OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TGlobal_AttributeEdit_Form*>(w);
        QWidget* control = dialog->PageControl->widget(0)->findChild<TAttributeObject*>()->Control();
        control->setFocus();
        // Selecting everything first makes the typed text replace the content instead of being
        // added to it.
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, typed);
        // Return finishes the entry and brings up the notice before OK is clicked. Only one
        // message is expected in all, so OK must not raise it again.
        QTest::keyClick(control, Qt::Key_Return);
        dialog->BitBtnOK->click();
    });
    // The dialog still counts as confirmed: the refused value is dropped, but OK is not blocked.
    QVERIFY(EditAttributeValues(nullptr, false, 4));
    QCOMPARE(boxes.Texts, QStringList{message});
    QCOMPARE(CommittedRows(db, "select ADRNUM, " + column + " from T_AT00001"), QStringList{"4|null"});
}

void TestAttributeRuntime::theDialogStoresOnlyOnOk_data()
{
    QTest::addColumn<bool>("card");
    QTest::addColumn<int>("adrnum");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("stored");
    // Address 4 has a stored row and address 5 has none. Cancelling must neither change the first
    // nor leave an empty row for the second, while OK creates the row even if there was nothing to
    // edit.
    QTest::newRow("cancel on a stored row") << true << 4 << false << QStringList{"4|alt"};
    QTest::newRow("cancel without a row") << true << 5 << false << QStringList{"4|alt"};
    QTest::newRow("ok without any card") << false << 5 << true << QStringList{"4|alt", "5|null"};
}

void TestAttributeRuntime::theDialogStoresOnlyOnOk()
{
    QFETCH(bool, card);
    QFETCH(int, adrnum);
    QFETCH(bool, ok);
    QFETCH(QStringList, stored);
    AttributeDb db;
    db.Field("ADR", "Text", "Notiz");
    SetAttributeContextAddress();
    // The flag becomes the card's active state. With false the card and its layout are stored all
    // the same, but the dialog has no tab.
    MakeCard(db, "ADR", 1, "Karte", card);
    WriteLayoutRows(db.Transaction(), 1, "ADR", 1, {TLayoutRow{"Text", "TX_001", "", 10, 10, 20, 120}});
    ExecCommitted(db.Transaction(), "insert into T_AT00001 (MANDAT, ADRNUM, TX_001) values (1, 4, 'alt')");
    OnNextModal([card, ok](QWidget* w) {
        auto* dialog = qobject_cast<TGlobal_AttributeEdit_Form*>(w);
        QCOMPARE(dialog->PageControl->count(), card ? 1 : 0);
        // A new text is entered before cancelling, so the unchanged rows show that Cancel really
        // discards it.
        if (card)
            dialog->PageControl->widget(0)->findChild<TAttributeObject*>()->SetValueByUser("neu");
        (ok ? dialog->BitBtnOK : dialog->BitBtnCancel)->click();
    });
    // The result tells which button closed the dialog: true for OK, false for Cancel.
    QCOMPARE(EditAttributeValues(nullptr, false, adrnum), ok);
    QCOMPARE(CommittedRows(db, "select ADRNUM, TX_001 from T_AT00001 order by ADRNUM"), stored);
}

KC_TEST_MAIN(TestAttributeRuntime)
#include "tst_attributeruntime.moc"
