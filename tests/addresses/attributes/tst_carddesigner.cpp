// The card designer, its dialogs and the card list against the delivered
// database: a card designed with the tools, the mouse and the dialogs, saved
// and loaded again equal; the close question; the fields an object may be
// bound to; the card properties' size and colour; the library pictures; and
// the card list's new and deleted cards.
#include "addresses/support/AttributeTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/attributes/AT_Cards.h"
#include "addresses/attributes/AttributeCards.h"
#include "addresses/attributes/Global_AttributeCardAdd.h"
#include "addresses/attributes/Global_AttributeCardEdit.h"
#include "addresses/attributes/Global_AttributeCardObject.h"
#include "addresses/attributes/Global_AttributeCardPicture.h"
#include "addresses/attributes/Global_AttributeCardProperties.h"
#include "addresses/attributes/Global_AttributeEdit.h"
#include "addresses/attributes/Global_PictureEdit.h"
#include "platform/design/DesignSurface.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace KcTest;
using namespace Attributes;

// QTest keeps column values in QVariants, so the enum must be known to the meta-type system before
// it can be a data column.
Q_DECLARE_METATYPE(ObjectType)

namespace {

// A new card of the active kind, current in the card table.
int NewCard(const QString& text)
{
    // Tenant and kind come from global state, so a test must set the attribute context before it
    // calls this. The result is the card's number, which the tests use to find its rows.
    return AddAttributeCard(ActiveAttribute.TabForms, CurrentMANDAT, ActiveAttribute.RefType, text);
}

// The stored objects of a card, one line each (kind, place, size, field,
// caption, picture), as another connection reads them.
QStringList StoredObjects(const TestDatabase& db, const QString& reftyp, int fornum)
{
    // Sorting by OBJORD gives the rows in the order of the designer's object list, so a test can
    // compare them as a plain list. A database null is shown as the word null.
    return CommittedRows(db, QStringLiteral("select FLDTYP, OBJLFT, OBJTOP, OBJWID, OBJHEI, FLDNAM, CAPTIO, PICNUM "
                                            "from T_AT00004 where MANDAT = 1 and REFTYP = '%1' and FORNUM = %2 "
                                            "order by OBJORD")
                                 .arg(reftyp)
                                 .arg(fornum));
}

QList<TLayoutRow> RowsOf(const QList<TAttributeObject*>& objects)
{
    // The rows are copies of the objects' data and so stay valid after the designer and its
    // objects are gone.
    QList<TLayoutRow> rows;
    for (const TAttributeObject* o : objects)
        rows << o->ToRow();
    return rows;
}

TAttributeObject* Place(TGlobal_AttributeCardEdit_Form* designer, ObjectType type, const QPoint& at)
{
    // The tool must be triggered before each click, because placing an object switches back to the
    // selection tool. The new object is taken to be the last in the list; null comes back only
    // when the list is empty.
    designer->ToolFor(type)->trigger();
    QTest::mouseClick(designer->PanelCard, Qt::LeftButton, {}, at);
    return designer->iObjects.isEmpty() ? nullptr : designer->iObjects.last();
}

QByteArray Jpeg(const QColor& colour)
{
    // The picture is made in memory, so no test file is needed. The buffer writes straight into
    // the byte array, which is complete once the image has been saved.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return data;
}

} // namespace

// The tests drive real dialogs. A modal dialog blocks the call that opens it, so its handler is
// registered with OnNextModal before the click or trigger. Results are mostly checked twice, on
// the widgets and in the committed rows, so that a change held only in memory does not pass.
class TestCardDesigner : public TestBase {
    Q_OBJECT
private slots:
    void designedCardIsLoadedAgainAsSaved();
    void designedChoiceEditsTheAddressValue();
    void closingAfterAChangeAsks_data();
    void closingAfterAChangeAsks();
    void objectsOfferOnlyFieldsOfTheirKind_data();
    void objectsOfferOnlyFieldsOfTheirKind();
    void cardPropertiesFitTheSizeAndResetTheColour_data();
    void cardPropertiesFitTheSizeAndResetTheColour();
    void deletedLibraryPictureEmptiesItsObjects();
    void newLibraryPictureWithoutAFileKeepsItsDescription();
    void pictureEditorLoadsAFileUnlessReadOnly_data();
    void pictureEditorLoadsAFileUnlessReadOnly();
    void newCardIsListedOnTheTabsKind_data();
    void newCardIsListedOnTheTabsKind();
    void deletingACardRemovesItsObjectsOnly();
    void listToolsWorkOnTheKindShown();
};

void TestCardDesigner::designedCardIsLoadedAgainAsSaved()
{
    AttributeDb db;
    BoxAnswerer boxes;
    SetAttributeContextAddress();
    QString branch;
    // The call returns the field's number and writes its column name to the last argument. Both
    // are needed afterwards: the number for the choice items, the name for binding objects and for
    // SQL.
    const int field = db.Field("ADR", "SelSingle", "Branche (Zusatz)", &branch);
    db.Items("ADR", branch, field, {"Handel", "Handwerk", "Industrie"});
    QString note;
    db.Field("ADR", "Text", "Notiz", &note);
    // The new card stays current in the card table, which is why LoadCard below needs no argument.
    const int fornum = NewCard("Vertrieb");

    QList<TLayoutRow> saved;
    {
        // The inner scope ends the first designer before the card is loaded again, so the second
        // one cannot share any objects with it.
        SelfClosing<TGlobal_AttributeCardEdit_Form> designer;
        designer->LoadCard();
        designer->show();
        QCOMPARE(designer->windowTitle(), QString("Vertrieb"));
        QCOMPARE(designer->PanelCard->size(), QSize(500, 300));
        QVERIFY(!designer->iRecordChanged);

        // The line tool at (57, 43) places a 50 by 10 line at (50, 40) and
        // hands back to the selection tool.
        TAttributeObject* line = Place(designer.get(), ObjectType::otLine, {57, 43});
        QCOMPARE(line->geometry(), QRect(50, 40, 50, 10));
        QVERIFY(designer->ToolSelect->isChecked());
        QVERIFY(designer->iRecordChanged);
        QCOMPARE(designer->SelectedObjects(), QList<TAttributeObject*>{line});
        // Dragged by 14 pixels on the grid: moved by 10.
        QTest::mousePress(designer->PanelCard, Qt::LeftButton, {}, {60, 45});
        // The press at (60, 45) hits the line, which covers x 50 to 99 and y 40 to 49. The mouse
        // moves only sideways, so the top stays at 40.
        QTest::mouseMove(designer->PanelCard, {74, 45});
        QTest::mouseRelease(designer->PanelCard, Qt::LeftButton, {}, {74, 45});
        QCOMPARE(line->pos(), QPoint(60, 40));

        // An option group bound in the properties dialog shows the field's
        // items at once, headed by "<Ohne>".
        TAttributeObject* group = Place(designer.get(), ObjectType::otRadio, {203, 118});
        // The grid cuts off and does not round: 118 becomes 110, not 120. The size of 110 by 70 is
        // what an option group gets when it is placed by a click.
        QCOMPARE(group->geometry(), QRect(200, 110, 110, 70));
        // Placing objects has already set the flag. It is cleared here so that the check after the
        // double click proves that the properties dialog sets it.
        designer->iRecordChanged = false;
        OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_AttributeCardObject_Form*>(w);
            QVERIFY(dialog);
            QVERIFY(dialog->EditCAPTIO->isEnabled());
            // The list entries carry the column name as user data and show the field's description
            // as text, so a field can be found by either one.
            dialog->EditFLDNAM->setCurrentIndex(dialog->EditFLDNAM->findData(branch, Qt::UserRole));
            dialog->EditCAPTIO->setText("Branche");
            dialog->CheckFNTBLD->setChecked(true);
            QTest::keyClick(dialog, Qt::Key_F8);
        });
        // The point (250, 150) lies inside the group, which covers x 200 to 309 and y 110 to 179.
        // The call returns only after the handler above has closed the dialog with F8.
        QTest::mouseDClick(designer->PanelCard, Qt::LeftButton, {}, {250, 150});
        QVERIFY(designer->iRecordChanged);
        QCOMPARE(group->Field(), branch);
        QCOMPARE(group->Caption(), QString("Branche"));
        QVERIFY(group->FontBold());
        QCOMPARE(group->ItemCaptions(), (QStringList{"<Ohne>", "Handel", "Handwerk", "Industrie"}));

        TAttributeObject* text = Place(designer.get(), ObjectType::otText, {20, 200});
        // The field is set directly here, without the dialog, so this object gets no caption and
        // its CAPTIO is stored as null.
        text->SetField(note);

        OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_AttributeCardProperties_Form*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->EditFORTXT->text(), QString("Vertrieb"));
            dialog->EditFORTXT->setText("Vertrieb Nord");
            // The new card starts at 500 by 300. Both values are changed, and to different
            // numbers, so that mixing up width and height would show.
            dialog->EditHeight->setValue(400);
            dialog->EditWidth->setValue(600);
            dialog->CheckISACTI->setChecked(false);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        designer->ActionProperties->trigger();
        QCOMPARE(designer->PanelCard->size(), QSize(600, 400));

        // Ctrl+A selects all; Del deletes the selection, here a fourth object.
        QTest::keyClick(designer->PanelCard, Qt::Key_A, Qt::ControlModifier);
        // The selection must also have the order of the object list, since the two lists are
        // compared element by element.
        QCOMPARE(designer->SelectedObjects(), designer->iObjects);
        // All three objects are still selected at this point. Placing the fourth must replace that
        // selection, otherwise Del would clear the whole card. The point (400, 250) lies clear of
        // the other objects.
        TAttributeObject* extra = Place(designer.get(), ObjectType::otCheck, {400, 250});
        QCOMPARE(designer->iObjects.size(), 4);
        QCOMPARE(designer->SelectedObjects(), QList<TAttributeObject*>{extra});
        QTest::keyClick(designer->PanelCard, Qt::Key_Delete);
        QCOMPARE(designer->iObjects, (QList<TAttributeObject*>{line, group, text}));

        designer->ActionSave->trigger();
        QVERIFY(!designer->iRecordChanged);
        // The copy has to be taken inside this scope, while the objects still exist.
        saved = RowsOf(designer->iObjects);
    }
    // Neither saving nor closing after the save may ask anything. An unexpected question would
    // have left its text here.
    QVERIFY(boxes.Texts.isEmpty());
    // The line is stored at its dragged place, 60 and 40, not where it was first put. The deleted
    // fourth object must leave no row.
    QCOMPARE(StoredObjects(db, "ADR", fornum),
             (QStringList{"Line|60|40|50|10|null|null|null", "Radio|200|110|110|70|" + branch + "|Branche|null",
                          "Text|20|200|70|20|" + note + "|null|null"}));
    // Height comes before width in this query, so 400 and 600 mean a card 600 wide and 400 high.
    // Colour and grid were not touched in the dialog and keep the values of a new card.
    QCOMPARE(CommittedRows(db, QString("select FORTXT, FORHIG, FORWID, FORCOL, GRACTI, ISACTI from T_AT00003 "
                                       "where MANDAT = 1 and REFTYP = 'ADR' and FORNUM = %1")
                                   .arg(fornum)),
             QStringList{"Vertrieb Nord|400|600|-16777201|T|F"});

    SelfClosing<TGlobal_AttributeCardEdit_Form> again;
    again->LoadCard();
    QCOMPARE(RowsOf(again->iObjects), saved);
    QCOMPARE(again->iFORTXT, QString("Vertrieb Nord"));
    QVERIFY(!again->iISACTI);
    QVERIFY(again->iGRACTI);
    QCOMPARE(again->PanelCard->size(), QSize(600, 400));
    // The designer's list and the card panel's own list are filled separately from the test's
    // view, so the panel is counted too.
    QCOMPARE(again->PanelCard->Objects().size(), 3);
}

void TestCardDesigner::designedChoiceEditsTheAddressValue()
{
    AttributeDb db;
    // The address exists but the test writes no attribute row for it. The row found at the end
    // must therefore come from the value dialog.
    ExecCommitted(db.Transaction(), "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 21, -1, 'X')");
    SetAttributeContextAddress();
    QString branch;
    const int field = db.Field("ADR", "SelSingle", "Branche (Zusatz)", &branch);
    // The item numbers come back in the order of the captions, so items[2] belongs to "Industrie".
    const QList<int> items = db.Items("ADR", branch, field, {"Handel", "Handwerk", "Industrie"});
    NewCard("Branchen");
    {
        SelfClosing<TGlobal_AttributeCardEdit_Form> designer;
        designer->LoadCard();
        designer->show();
        Place(designer.get(), ObjectType::otCombo, {10, 10});
        OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_AttributeCardObject_Form*>(w);
            QVERIFY(dialog);
            // A drop-down list has no caption of its own, unlike the option group, so the caption
            // input must be disabled.
            QVERIFY(!dialog->EditCAPTIO->isEnabled());
            dialog->EditFLDNAM->setCurrentIndex(dialog->EditFLDNAM->findText("Branche (Zusatz)"));
            QTest::keyClick(dialog, Qt::Key_F8);
        });
        QTest::mouseDClick(designer->PanelCard, Qt::LeftButton, {}, {20, 15});
        // The drop-down list stays empty in the designer.
        QCOMPARE(designer->iObjects.value(0)->ItemCaptions(), QStringList{});
        designer->SaveCard();
    }
    // This handler serves the dialog for entering values, not the designer. The same card is now
    // shown in use, and its drop-down list is filled, with "<Ohne>" in front of the items.
    OnNextModal([&](QWidget* w) {
        const auto objects = w->findChildren<TAttributeObject*>();
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects[0]->ItemCaptions(), (QStringList{"<Ohne>", "Handel", "Handwerk", "Industrie"}));
        // The value is the item's number as text, not its caption. That number is also what the
        // address row must hold after F8.
        objects[0]->SetValueByUser(QString::number(items[2]));
        QTest::keyClick(w, Qt::Key_F8);
    });
    EditAttributeValues(nullptr, false, 21);
    QCOMPARE(CommittedRows(db, "select ADRNUM, " + branch + " from T_AT00001"),
             QStringList{QString("21|%1").arg(items[2])});
}

void TestCardDesigner::closingAfterAChangeAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stays");
    // The last column is the number of object rows expected in the database. The test places one
    // label, so only a save gives 1.
    QTest::addColumn<int>("stored");
    QTest::newRow("Cancel keeps the designer open") << int(QMessageBox::Cancel) << true << 0;
    QTest::newRow("No discards") << int(QMessageBox::No) << false << 0;
    QTest::newRow("Yes saves") << int(QMessageBox::Yes) << false << 1;
}

void TestCardDesigner::closingAfterAChangeAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, stays);
    QFETCH(int, stored);
    AttributeDb db;
    SetAttributeContextAddress();
    const int fornum = NewCard("Karte");
    // The given answer is returned for the question that closing raises. The texts and titles are
    // recorded for the checks below.
    BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
    SelfClosing<TGlobal_AttributeCardEdit_Form> designer;
    designer->LoadCard();
    designer->show();
    TAttributeObject* label = Place(designer.get(), ObjectType::otLabel, {30, 30});
    // Ctrl+Right moves by one pixel although the card follows the grid.
    QTest::keyClick(designer->PanelCard, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(label->pos(), QPoint(31, 30));
    // F8 closes the designer even when the card panel has the focus. The placed label counts as a
    // change, so the question must appear.
    QTest::keyClick(designer->PanelCard, Qt::Key_F8);
    QCOMPARE(boxes.Texts, QStringList{"Änderungen speichern?"});
    QCOMPARE(boxes.Titles, QStringList{"Frage"});
    QCOMPARE(designer->isVisible(), stays);
    if (stays)
        QCOMPARE(designer->iObjects.size(), 1);
    QCOMPARE(StoredObjects(db, "ADR", fornum).size(), stored);
    // After Cancel the designer is still open with its change pending. The flag is cleared first
    // so that this second close does not ask again.
    if (stays) {
        designer->iRecordChanged = false;
        designer->close();
    }
}

void TestCardDesigner::objectsOfferOnlyFieldsOfTheirKind_data()
{
    QTest::addColumn<ObjectType>("type");
    QTest::addColumn<QStringList>("offered");
    // A text input takes both text and number fields. They are listed by description, "A Zahl"
    // before "B Text", although the test creates them the other way round.
    QTest::newRow("text input") << ObjectType::otText << QStringList{"A Zahl", "B Text"};
    QTest::newRow("date input") << ObjectType::otDate << QStringList{"C Datum"};
    QTest::newRow("option group") << ObjectType::otRadio << QStringList{"D Einfach"};
    QTest::newRow("drop-down list") << ObjectType::otCombo << QStringList{"D Einfach"};
    QTest::newRow("check list") << ObjectType::otCheck << QStringList{"E Mehrfach"};
    // A label shows fixed text and is bound to no field, so its list is empty and disabled.
    QTest::newRow("label") << ObjectType::otLabel << QStringList{};
}

void TestCardDesigner::objectsOfferOnlyFieldsOfTheirKind()
{
    QFETCH(ObjectType, type);
    QFETCH(QStringList, offered);
    AttributeDb db;
    SetAttributeContextAddress();
    QString single, multi;
    db.Field("ADR", "Text", "B Text");
    db.Field("ADR", "Decimal", "A Zahl");
    db.Field("ADR", "Date", "C Datum");
    db.Items("ADR", single, db.Field("ADR", "SelSingle", "D Einfach", &single), {"Eins"});
    db.Items("ADR", multi, db.Field("ADR", "SelMulti", "E Mehrfach", &multi), {"Zwei"});
    // This number field belongs to the contacts. It would suit a text input by type, so its
    // absence from the list shows that the kind of card is respected as well.
    db.Field("KON", "Decimal", "F Kontakt");

    SelfClosing<TGlobal_AttributeCardEdit_Form> designer;
    // The object is created directly on the panel and not with a tool, so one test body can serve
    // all object types without depending on the mouse.
    auto* object = Global_Attribute_Form->CreateObject(type, designer.get(), designer->PanelCard, 0, 0, 70, 20, true,
                                                       nullptr, QString());
    auto* dialog = new TGlobal_AttributeCardObject_Form(designer.get());
    dialog->LoadObject(object);
    QStringList shown;
    for (int i = 0; i < dialog->EditFLDNAM->count(); ++i)
        shown << dialog->EditFLDNAM->itemText(i);
    QCOMPARE(shown, offered);
    QCOMPARE(dialog->EditFLDNAM->isEnabled(), IsDataObjectType(type));
    // Only labels and option groups have a caption that can be edited; for the other types in the
    // table the input is disabled.
    QCOMPARE(dialog->EditCAPTIO->isEnabled(), type == ObjectType::otLabel || type == ObjectType::otRadio);
    dialog->close();
}

void TestCardDesigner::cardPropertiesFitTheSizeAndResetTheColour_data()
{
    QTest::addColumn<QList<QRect>>("objects");
    QTest::addColumn<QSize>("size");
    // The object ends at 70 across and 50 down. With the margin of 10 that would be 80 by 60, so
    // the expected size shows a minimum of 100 each way.
    QTest::newRow("one small object") << QList<QRect>{{20, 30, 50, 20}} << QSize(100, 100);
    // The second object decides both directions: 250 + 50 + 10 gives 310 and 300 + 100 + 10 gives
    // 410.
    QTest::newRow("right edge 300, bottom 400") << QList<QRect>{{20, 30, 50, 20}, {250, 300, 50, 100}}
                                                << QSize(310, 410);
    QTest::newRow("no objects: as it was") << QList<QRect>{} << QSize(500, 300);
}

void TestCardDesigner::cardPropertiesFitTheSizeAndResetTheColour()
{
    QFETCH(QList<QRect>, objects);
    QFETCH(QSize, size);
    SelfClosing<TGlobal_AttributeCardEdit_Form> designer;
    // The card gets a colour other than the default, otherwise the reset further down could not be
    // seen.
    designer->SetCardColor(0x00FF00);
    // Plain widgets are enough here, because fitting the size needs only the geometry of what lies
    // on the panel.
    for (const QRect& r : objects) {
        auto* w = new QWidget;
        w->setGeometry(r);
        designer->PanelCard->AddObject(w);
    }
    auto* dialog = new TGlobal_AttributeCardProperties_Form(designer.get());
    QCOMPARE(dialog->Color(), 0x00FF00);
    dialog->OptimizeSize();
    dialog->ResetColor();
    // The fitted size and the reset colour are checked on the designer after OK, when the dialog
    // has handed them over.
    dialog->BitBtnOK->click();
    QCOMPARE(LastDialogResult, 0);
    QCOMPARE(designer->PanelCard->size(), size);
    QCOMPARE(designer->iFORCOL, -16777201);
}

void TestCardDesigner::deletedLibraryPictureEmptiesItsObjects()
{
    AttributeDb db;
    BoxAnswerer boxes;
    SetAttributeContextAddress();
    // The picture is binary data and is therefore passed as a parameter instead of being written
    // into the SQL text.
    ExecCommitted(db.Transaction(), "insert into T_AT00010 (MANDAT, PICNUM, PICTXT, PICTUR) values (1, 4, 'Logo', :P)",
                  {{"P", Jpeg(Qt::red)}});
    const int fornum = NewCard("Bilder");
    const TLayoutRow pict{.FLDTYP = "Pict", .OBJHEI = 50, .OBJWID = 50, .PICNUM = 4};
    // Two objects share picture 4, so that one can be emptied through the chooser and the other by
    // deleting the picture itself.
    WriteLayoutRows(db.Transaction(), 1, "ADR", fornum, {pict, pict});
    // The rows were written past the open tables, so these are brought up to date, and the card is
    // then located again before the designer loads it.
    DB_InterbaseAttribute_Form->UpdateAttribute();
    ActiveAttribute.TabForms->Locate("FORNUM", fornum);

    SelfClosing<TGlobal_AttributeCardEdit_Form> designer;
    designer->LoadCard();
    QCOMPARE(designer->iObjects.size(), 2);
    TAttributeObject* chosen = designer->iObjects.at(0);
    TAttributeObject* shown = designer->iObjects.at(1);
    QVERIFY(chosen->HasPicture() && shown->HasPicture());
    // The chooser: "Bild löschen" and OK leave the object without a picture.
    auto* chooser = new TGlobal_AttributeCardPicture_Form(designer.get());
    chooser->LoadPict(chosen);
    QCOMPARE(chooser->ListPICTUR->currentItem()->text(), QString("Logo"));
    chooser->ClearPicture();
    QTest::keyClick(chooser, Qt::Key_F8);
    QCOMPARE(LastDialogResult, 0);
    QCOMPARE(chosen->PicNum(), -1);
    QVERIFY(!chosen->HasPicture());
    // Deleting the library picture empties the object that showed it.
    ActiveAttribute.TabPict->Locate("PICNUM", 4);
    designer->DeletePictures();
    // Exactly one question is expected: clearing an object's picture in the chooser asks nothing,
    // deleting from the library does.
    QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    QCOMPARE(shown->PicNum(), -1);
    QVERIFY(!shown->HasPicture());
    designer->SaveCard();
    // An emptied picture object stays on the card with its place and size. It stores -1 as picture
    // number, whereas objects without any picture store null.
    QCOMPARE(StoredObjects(db, "ADR", fornum),
             (QStringList{"Pict|0|0|50|50|null|null|-1", "Pict|0|0|50|50|null|null|-1"}));
}

void TestCardDesigner::newLibraryPictureWithoutAFileKeepsItsDescription()
{
    AttributeDb db;
    SetAttributeContextAddress();
    // The existing number 6 fixes what comes next: the new picture gets 7, and its description
    // "Bild 7" is made from that number.
    ExecCommitted(db.Transaction(), "insert into T_AT00010 (MANDAT, PICNUM, PICTXT) values (1, 6, 'Alt')");
    ActiveAttribute.TabPict->Refresh();
    NewCard("Karte");
    SelfClosing<TGlobal_AttributeCardEdit_Form> designer;
    designer->LoadCard();
    // The file dialog opens first and is cancelled; then the editor, on the new row.
    bool editorSeen = false;
    // The two dialogs open one after the other, so the handler for the editor is registered from
    // within the handler of the file dialog. Registered side by side, it could not be tied to the
    // second one.
    OnNextModal([&](QWidget*) {
        OnNextModal([&](QWidget* w) {
            auto* editor = qobject_cast<TGlobal_PictureEdit_Form*>(w);
            QVERIFY(editor);
            editorSeen = true;
            QCOMPARE(editor->EditPICTXT->text(), QString("Bild 7"));
            QTest::keyClick(editor, Qt::Key_Return);
        });
    });
    designer->ActionPictNew->trigger();
    // A failed check inside a handler leaves only the handler, and a handler that never runs
    // checks nothing. The flag makes sure that the editor really opened.
    QVERIFY(editorSeen);
    QCOMPARE(CommittedRows(db, "select PICNUM, PICTXT, PICTUR from T_AT00010 where MANDAT = 1 order by PICNUM"),
             (QStringList{"6|Alt|null", "7|Bild 7|null"}));
}

void TestCardDesigner::pictureEditorLoadsAFileUnlessReadOnly_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("writable") << false
                              << QStringList{"Laden", "Speichern", "", "Ausschneiden", "Kopieren", "Einfügen", "Löschen"};
    // A read-only picture keeps only the commands that leave it unchanged, saving to a file and
    // copying.
    QTest::newRow("read-only") << true << QStringList{"Speichern", "", "Kopieren"};
}

void TestCardDesigner::pictureEditorLoadsAFileUnlessReadOnly()
{
    QFETCH(bool, readOnly);
    QFETCH(QStringList, offered);
    AttributeDb db;
    SetAttributeContextAddress();
    ExecCommitted(db.Transaction(), "insert into T_AT00010 (MANDAT, PICNUM, PICTXT) values (1, 3, 'Leer')");
    ActiveAttribute.TabPict->Refresh();
    // The table is made read-only before the editor loads it, as the editor takes its menu and its
    // enabled inputs from that state.
    ActiveAttribute.TabPict->ReadOnly = readOnly;
    QTemporaryDir dir;
    const QString file = dir.filePath("bild.png");
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(file));

    auto* editor = new TGlobal_PictureEdit_Form;
    // The file choice is replaced by a function that returns the prepared file, so no file dialog
    // opens during the test.
    editor->ChooseLoadFile = [&] { return file; };
    editor->LoadPict(ActiveAttribute.SrcPict, true);
    QStringList texts;
    for (QAction* action : editor->PopupExtras->actions())
        texts << action->text();
    QCOMPARE(texts, offered);
    QCOMPARE(editor->EditPICTXT->isEnabled(), !readOnly);
    QCOMPARE(editor->EditPICNUM->text(), QString("3"));
    QTest::keyClick(editor, Qt::Key_F8);
    const QStringList stored = CommittedRows(db, "select PICNUM, PICTUR from T_AT00010");
    QCOMPARE(stored.size(), 1);
    // The source is a PNG file, but the stored bytes are read strictly as JPG. A size of 16 by 12
    // thus proves that the picture was converted on its way into the database.
    const QImage storedImage = QImage::fromData(
        IBSQL::SelectValue(db.Transaction(), "select PICTUR from T_AT00010 where PICNUM = 3").toByteArray(), "JPG");
    // In the read-only case the column is still empty, and an image made from no data has the size
    // 0 by 0.
    QCOMPARE(storedImage.size(), readOnly ? QSize(0, 0) : QSize(16, 12));
}

void TestCardDesigner::newCardIsListedOnTheTabsKind_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("reftyp");
    QTest::newRow("Karten Adressen") << 0 << "ADR";
    QTest::newRow("Karten Kontakte") << 1 << "KON";
}

void TestCardDesigner::newCardIsListedOnTheTabsKind()
{
    QFETCH(int, tab);
    QFETCH(QString, reftyp);
    AttributeDb db;
    BoxAnswerer boxes;
    SelfClosing<TAT_Cards_Form> list;
    // No attribute context is set beforehand here: choosing the tab must itself switch the active
    // kind, which the next check confirms.
    list->Grid1->SetActiveLevel(tab);
    QCOMPARE(ActiveAttribute.RefType, reftyp);
    OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TGlobal_AttributeCardAdd_Form*>(w);
        QVERIFY(dialog);
        // An empty description is refused; the dialog stays.
        QTest::keyClick(dialog->EditFORTXT, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        dialog->EditFORTXT->setText("Neue Karte");
        // The second Return goes to the same dialog, now with a description, and is accepted. The
        // single recorded message therefore belongs to the first, empty attempt.
        QTest::keyClick(dialog->EditFORTXT, Qt::Key_Return);
    });
    list->AdvFunctionPanelAnchorClick("New");
    QCOMPARE(boxes.Texts, QStringList{"Bezeichnung darf nicht leer sein."});
    QCOMPARE(CommittedRows(db, "select REFTYP, FORNUM, FORTXT, FORHIG, FORWID, FORCOL, GRACTI, ISACTI from T_AT00003"),
             QStringList{reftyp + "|1|Neue Karte|300|500|-16777201|T|T"});
    // The list must stand on the new card without a manual refresh, because "Edit" works on the
    // current row.
    QCOMPARE(ActiveAttribute.TabForms->RecordCount(), 1);
    QCOMPARE(ActiveAttribute.TabForms->FieldByName("FORTXT")->AsString(), QString("Neue Karte"));
    // "Ändern" opens the designer on it.
    QString caption;
    QSize size;
    // The handler only copies what it sees, and the comparison follows after the call has
    // returned. The designer may be gone by then, so no pointer to it is kept.
    OnNextModal([&](QWidget* w) {
        auto* designer = qobject_cast<TGlobal_AttributeCardEdit_Form*>(w);
        QVERIFY(designer);
        caption = designer->windowTitle();
        size = designer->PanelCard->size();
    });
    list->AdvFunctionPanelAnchorClick("Edit");
    QCOMPARE(caption, QString("Neue Karte"));
    QCOMPARE(size, QSize(500, 300));
}

void TestCardDesigner::deletingACardRemovesItsObjectsOnly()
{
    AttributeDb db;
    BoxAnswerer boxes;
    const TLayoutRow label{.FLDTYP = "Label", .CAPTIO = "Text", .OBJHEI = 20, .OBJWID = 50};
    // Both kinds get a card with the same number 1 and two objects each. A deletion that looked
    // only at the number would also remove those of the contacts.
    for (const char* kind : {"ADR", "KON"}) {
        ExecCommitted(db.Transaction(),
                      "insert into T_AT00003 (MANDAT, REFTYP, FORNUM, FORTXT) values (1, :R, 1, 'Karte')",
                      {{"R", kind}});
        WriteLayoutRows(db.Transaction(), 1, kind, 1, {label, label});
    }
    SelfClosing<TAT_Cards_Form> list;
    list->Grid1->SetActiveLevel(0);
    list->AdvFunctionPanelAnchorClick("Delete");
    QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    QCOMPARE(CommittedRows(db, "select REFTYP from T_AT00003"), QStringList{"KON"});
    QCOMPARE(CommittedRows(db, "select REFTYP, FORNUM from T_AT00004"), (QStringList{"KON|1", "KON|1"}));
    // "Ändern" on the empty list does nothing.
    list->AdvFunctionPanelAnchorClick("Edit");
    // The designer would be a top-level window, so a search through all of them shows whether one
    // was created.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget* w) {
        return qobject_cast<TGlobal_AttributeCardEdit_Form*>(w) != nullptr;
    }));
}

void TestCardDesigner::listToolsWorkOnTheKindShown()
{
    AttributeDb db;
    // The recording service has to be in place before the list is created, because the constructor
    // already asks for the page layout.
    auto& tools = InstallService<TestViewTools>();
    SelfClosing<TAT_Cards_Form> list;
    // Landscape.
    QCOMPARE(tools.Calls, QStringList{"Layout 1"});
    // The layout call is dropped so that the next comparison covers just the five tools. It also
    // shows that changing the tab calls no view tool.
    tools.Calls.clear();
    list->Grid1->SetActiveLevel(1);
    QCOMPARE(ActiveAttribute.RefType, QString("KON"));
    for (const char* anchor : {"Print", "Export", "EditFields", "ShowRecord", "Find"})
        list->AdvFunctionPanelAnchorClick(anchor);
    // Each anchor must produce one call, in the order clicked. The print title names the tab
    // shown, while the export name is plain "Karten".
    QCOMPARE(tools.Calls, QStringList({"Print Grid1 Karten Kontakte", "Export Grid1 Karten", "EditFields Grid1View",
                                       "ShowRecord Grid1View", "Find T_AT00003 <<all>> <<all>>"}));
    list->Grid1->SetActiveLevel(0);
    QCOMPARE(ActiveAttribute.RefType, QString("ADR"));
}

// The test class is declared in a source file and not in a header, so the generated meta-object
// code has to be included below it.
KC_TEST_MAIN(TestCardDesigner)
#include "tst_carddesigner.moc"
