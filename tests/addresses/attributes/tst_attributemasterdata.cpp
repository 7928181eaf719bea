// The attribute master data window as the program registers it: a field
// with three items defined through its dialogs, the keys that choose the
// dialog, the notices of the new-item command, the rename check and
// deleting with the question.
#include "addresses/support/AttributeTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/AddressesRegistration.h"
#include "addresses/attributes/AT_MasterData.h"
#include "addresses/attributes/Global_AttributeField.h"
#include "core/app/WorkingWindows.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"

#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

using namespace KcTest;

namespace {

// Focuses the tree's node of the definition row.
void Focus(TAT_MasterData_Form* w, int identi)
{
    // Pending events are handled first so that work the window has queued is done before an index
    // is looked up in the tree.
    QCoreApplication::processEvents();
    IBTable* fields = ActiveAttribute.TabFields;
    // The data set is moved to the row first, because the tree index is then derived from the
    // current row. A failed check here leaves only this helper: the failure is recorded, but the
    // calling test goes on.
    QVERIFY(fields->Locate("IDENTI", identi));
    const QModelIndex index = w->TreeList->TreeModel()->IndexOfDataSetRow(fields->CurrentRow());
    QVERIFY(index.isValid());
    w->TreeList->setCurrentIndex(index);
}

void Press(TAT_MasterData_Form* w, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // The handler is called directly, so the key works without the window having the keyboard
    // focus.
    w->FormKeyDown(&event);
}

// Gives one string per definition, fields and items alike, in the order of their numbers, with the
// five columns joined by bars.
QStringList Definitions(AttributeDb& db)
{
    return CommittedRows(db, "select REFTYP, PARENT, FLDNAM, FLDTYP, FLDTXT from T_AT00002 order by IDENTI");
}

} // namespace

// The tests act on the window as a user would, through its command names, keys and dialogs, and
// compare the stored definitions afterwards. A handler for a modal dialog is set before the
// command that opens it, because the command does not return until the dialog is closed.
class TestAttributeMasterData : public TestBase {
    Q_OBJECT
private slots:
    void init()
    {
        // This init takes the place of the base class's one, so the base has to be called here or
        // its preparation for each test would be skipped.
        TestBase::init();
        // The window opens on the tab it was closed on.
        OpenRegistry()->clear();
    }
    void aChoiceFieldWithItsItemsIsDefinedThroughTheDialogs();
    void f5ChoosesTheDialogByTheFocusedRow_data();
    void f5ChoosesTheDialogByTheFocusedRow();
    void newItemNeedsAChoiceField();
    void renamingRefusesOnlyAnotherRowsDescription();
    void deletingAsksAndTakesTheItemsWithTheField();
};

void TestAttributeMasterData::aChoiceFieldWithItsItemsIsDefinedThroughTheDialogs()
{
    AttributeDb db;
    // Registering comes first, since the window is created by its registered name.
    RegisterAddressesSubsystem();
    // The guarded pointer turns null when the window is destroyed, which the last check of this
    // test relies on.
    QPointer<TAT_MasterData_Form> w = qobject_cast<TAT_MasterData_Form*>(CreateWorkingWindow("AT_MasterData"));
    QVERIFY(w);
    QCOMPARE(w->objectName(), QString("AT_MasterData_Form"));
    QCOMPARE(w->Caption(), QString("Attribute Stammdaten"));
    QCOMPARE(w->PageControl->tabText(0), QString("Adressen"));
    QCOMPARE(ActiveAttribute.RefType, QString("ADR"));

    OnNextModal([](QWidget* m) {
        auto* dialog = qobject_cast<TGlobal_AttributeFieldAdd_Form*>(m);
        QVERIFY(dialog);
        // A new field is preset to the number type, so the test has to pick the single choice
        // itself.
        QVERIFY(dialog->CheckDecimal->isChecked());
        dialog->EditFLDTXT->setText("Branche (Zusatz)");
        dialog->CheckSelectSingle->setChecked(true);
        dialog->BitBtnOK->click();
    });
    w->AdvFunctionPanelAnchorClick("New");
    // A parent of -1 marks a field. Only one has been defined, so the select gives its number.
    const int field = IBSQL::SelectValue(db.Transaction(), "select IDENTI from T_AT00002 where PARENT = -1").toInt();
    for (const char* item : {"Handel", "Handwerk", "Industrie"}) {
        // The field is focused again for each item, because adding an item makes the new item the
        // current row.
        Focus(w, field);
        OnNextModal([item](QWidget* m) {
            auto* dialog = qobject_cast<TGlobal_AttributeFieldAddItem_Form*>(m);
            QVERIFY(dialog);
            dialog->EditFLDTXT->setText(item);
            dialog->BitBtnOK->click();
        });
        w->AdvFunctionPanelAnchorClick("NewItem");
    }
    // Each item stores the field's number as its parent and shares its column SE_001. Its type is
    // Item, whatever kind of choice the field is.
    QCOMPARE(Definitions(db), (QStringList{"ADR|-1|SE_001|SelSingle|Branche (Zusatz)",
                                           QString("ADR|%1|SE_001|Item|Handel").arg(field),
                                           QString("ADR|%1|SE_001|Item|Handwerk").arg(field),
                                           QString("ADR|%1|SE_001|Item|Industrie").arg(field)}));
    QCOMPARE(ActiveAttribute.TabFields->FieldByName("FLDTXT")->AsString(), QString("Industrie"));

    // The contacts' tab shows the contacts' fields.
    w->PageControl->setCurrentIndex(1);
    QCOMPARE(ActiveAttribute.RefType, QString("KON"));
    QVERIFY(ActiveAttribute.TabFields->IsEmpty());
    w->close();
    // The closed window is deleted by a deferred event, which would otherwise wait for an event
    // loop. Sending it here destroys the window before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
}

void TestAttributeMasterData::f5ChoosesTheDialogByTheFocusedRow_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("item") << "item" << "Global_AttributeFieldAddItem_Form";
    QTest::newRow("number field") << "number" << "Global_AttributeFieldAdd_Form";
}

void TestAttributeMasterData::f5ChoosesTheDialogByTheFocusedRow()
{
    QFETCH(QString, focused);
    QFETCH(QString, dialog);
    AttributeDb db;
    QString se;
    const int number = db.Field("ADR", "Decimal", "Umsatz");
    const int choice = db.Field("ADR", "SelMulti", "Interessen", &se);
    const int item = db.Items("ADR", se, choice, {"Golf"}).first();
    SelfClosing<TAT_MasterData_Form> w;
    // The row's word is turned into a number only here, because the numbers are known only after
    // the fields are stored.
    Focus(w.get(), focused == "item" ? item : number);
    QString opened;
    // Only the name of the dialog is noted. If no dialog opens, the string stays empty and the
    // comparison fails.
    OnNextModal([&opened](QWidget* m) { opened = m->objectName(); });
    Press(w.get(), Qt::Key_F5);
    QCOMPARE(opened, dialog);
}

void TestAttributeMasterData::newItemNeedsAChoiceField()
{
    AttributeDb db;
    BoxAnswerer boxes;
    {
        // The first window has no definitions at all, so there is no row to focus and the command
        // reports that no field is selected. The block closes it before the text field is added.
        SelfClosing<TAT_MasterData_Form> w;
        w->AdvFunctionPanelAnchorClick("NewItem");
    }
    const int text = db.Field("ADR", "Text", "Notiz");
    // The field was stored after the first window had used the tables, so they are refreshed for
    // Focus to find the row.
    DB_InterbaseAttribute_Form->UpdateAttribute();
    SelfClosing<TAT_MasterData_Form> w;
    Focus(w.get(), text);
    w->AdvFunctionPanelAnchorClick("NewItem");
    // One notice per attempt, in order: first without a row, then on a text field, which cannot
    // have items.
    QCOMPARE(boxes.Texts, (QStringList{"Kein Feld ausgewählt.", "Nur bei Auswahlfeldern möglich."}));
}

void TestAttributeMasterData::renamingRefusesOnlyAnotherRowsDescription()
{
    AttributeDb db;
    const int umsatz = db.Field("ADR", "Decimal", "Umsatz");
    db.Field("ADR", "Decimal", "Gewinn");
    SelfClosing<TAT_MasterData_Form> w;
    BoxAnswerer boxes;
    // Each call focuses the row again and prepares a handler for one dialog, so the calls can
    // follow each other whether or not the rename was accepted.
    const auto rename = [&](const QString& text) {
        Focus(w.get(), umsatz);
        OnNextModal([text](QWidget* m) {
            auto* dialog = qobject_cast<TGlobal_AttributeFieldEdit_Form*>(m);
            // The dialog has to open with the present description filled in.
            QCOMPARE(dialog->EditFLDTXT->text().isEmpty(), false);
            dialog->EditFLDTXT->setText(text);
            dialog->EditFLDGRP->setText("Zahlen");
            dialog->BitBtnOK->click();
        });
        Press(w.get(), Qt::Key_F6);
    };
    rename("Gewinn");
    rename("");
    QCOMPARE(boxes.Texts, (QStringList{"Bezeichnung bereits vorhanden.", "Bezeichnung darf nicht leer sein."}));
    // Keeping the own description is accepted, so only the group changes. The count below stays at
    // 2, which shows that neither this nor the next rename raised a notice.
    rename("Umsatz");
    rename("Umsatz netto");
    QCOMPARE(boxes.Texts.size(), 2);
    // The second field's group was never set and reads back as an empty text, not as null.
    QCOMPARE(CommittedRows(db, "select FLDTXT, FLDGRP from T_AT00002 order by IDENTI"),
             (QStringList{"Umsatz netto|Zahlen", "Gewinn|"}));
}

void TestAttributeMasterData::deletingAsksAndTakesTheItemsWithTheField()
{
    AttributeDb db;
    QString se;
    const int field = db.Field("ADR", "SelSingle", "Größe", &se);
    const QList<int> items = db.Items("ADR", se, field, {"klein", "groß"});
    // The address holds the second item, so deleting the field has a stored value to clear.
    ExecCommitted(db.Transaction(), "insert into T_AT00001 (MANDAT, ADRNUM, SE_001) values (1, 1, :V)",
                  {{"V", QString::number(items[1])}});
    SelfClosing<TAT_MasterData_Form> w;
    {
        // The block ends this answerer before the one that says yes is set up, so each question
        // meets only the intended answer.
        BoxAnswerer no({QMessageBox::No});
        Focus(w.get(), field);
        Press(w.get(), Qt::Key_Delete);
        QCOMPARE(no.Texts, QStringList{"Wirklich löschen?"});
    }
    // The field and its two items are all still there after the answer No.
    QCOMPARE(Definitions(db).size(), 3);
    BoxAnswerer yes({QMessageBox::Yes});
    Focus(w.get(), field);
    // F7 deletes just as the Delete key does, and one confirmed question removes the field
    // together with its items.
    Press(w.get(), Qt::Key_F7);
    QVERIFY(Definitions(db).isEmpty());
    QVERIFY(ActiveAttribute.TabFields->IsEmpty());
    // The address keeps its row in the value table and only the column is emptied.
    QCOMPARE(CommittedRows(db, "select SE_001 from T_AT00001"), QStringList{"null"});
}

KC_TEST_MAIN(TestAttributeMasterData)
#include "tst_attributemasterdata.moc"
