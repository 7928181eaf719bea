// The memos against a real database: where the editor places a new memo's
// sheet, how a new memo is kept or dropped when the editor closes, the
// colours a sheet is painted in, and the board, which shows the user's
// memos of the tenant, stores a sheet's place as soon as it was moved and
// shows it there again when it reopens; a memo deleted elsewhere is not
// brought back by editing its sheet.
#include "addresses/support/AddressTestSupport.h"
#include "support/ChangeableFields.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/memos/ME_Memo.h"
#include "organizer/memos/ME_MemoEdit.h"
#include "organizer/memos/ME_MemoList.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace kc::organizer;

// Drives the memo editor and the board with key strokes, mouse events and button clicks, then
// reads T_ME00001 back, so that what a window shows and what is stored are checked separately.
// init gives every test function and data row its own database; memos come from InsertMemo or are
// created through the editor. Boxes and editors are modal, so the helpers that answer them have to
// be in place before the action that opens them. The tests for a reader rebind the main connection
// to ANNA, and their windows live in an inner block so that they are gone before her connection
// is.
class TestMemos : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newMemoCascades_data();
    void newMemoCascades();
    void newMemoKeptOrDropped_data();
    void newMemoKeptOrDropped();
    void sheetColours_data();
    void sheetColours();
    void boardShowsTheUsersMemosOfTheTenant();
    void boardPlacesNewSheetsOnTopOfEachOther();
    void movedSheetStaysWhereItWasLeft();
    void editingAMemoDeletedElsewhereCreatesNothing();
    void readOnlyBoardChangesNothing();
    void readerFindsNothingToTypeIntoTheEditor();

private:
    // Each row comes back as one string with its columns joined by "|", in the order of the select
    // list.
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Not restricted to a user or tenant, so an empty result means that no memo is left anywhere
    // in the table.
    QStringList Memos() const { return Committed("select MEMNUM from T_ME00001 order by MANDAT, MEMNUM"); }
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestMemos::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
}

void TestMemos::cleanup() { m_db.reset(); }

void TestMemos::newMemoCascades_data()
{
    QTest::addColumn<int>("sheets"); // sheets on the board besides the first; -1 empty
    QTest::addColumn<int>("place");
    // The place is 40 + 10 * (sheets + 1), used for both top and left: -1 gives 40, 0 gives 50 and
    // 3 gives 80.
    QTest::newRow("empty board") << -1 << 40;
    QTest::newRow("one sheet") << 0 << 50;
    QTest::newRow("four sheets") << 3 << 80;
}

void TestMemos::newMemoCascades()
{
    QFETCH(int, sheets);
    QFETCH(int, place);
    TME_MemoEdit_Form form;
    // The number -1 asks for a new memo, whose row is inserted and committed right here, before
    // the editor is even shown.
    QVERIFY(form.LoadMEMNUM(-1, sheets));
    QVERIFY(form.IsNewMemo());
    QCOMPARE(form.windowTitle(), QStringLiteral("Neue Notiz"));
    QCOMPARE(NewMEMNUM, form.MEMNUM());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // In the database while the editor is open: today, yellow, 100 x 100.
    QCOMPARE(Committed(QString("select MANDAT, SYSUSR, MEMDAT, COLORS, POSTOP, POSLEF, POSHEI, POSWID from "
                               "T_ME00001 where MEMNUM = %1")
                           .arg(NewMEMNUM)),
             QStringList{QString("1|SYSDBA|%1|65535|%2|%2|100|100").arg(today).arg(place)});
}

// An empty list of answers stands for a way of closing that asks nothing; otherwise the list holds
// the buttons pressed in the question, in order.
void TestMemos::newMemoKeptOrDropped_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("kept");
    using B = QMessageBox;
    QTest::newRow("close box") << "CloseBox" << QList<B::StandardButton>{} << true;
    QTest::newRow("OK") << "OK" << QList<B::StandardButton>{} << true;
    QTest::newRow("Abbrechen, Ja") << "Cancel" << QList<B::StandardButton>{B::Yes} << true;
    QTest::newRow("Abbrechen, Nein") << "Cancel" << QList<B::StandardButton>{B::No} << false;
    QTest::newRow("Escape, Nein") << "Escape" << QList<B::StandardButton>{B::No} << false;
    QTest::newRow("Abbrechen, Abbrechen, then the close box")
        << "Cancel" << QList<B::StandardButton>{B::Cancel} << true;
}

void TestMemos::newMemoKeptOrDropped()
{
    QFETCH(QString, close);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, kept);
    TME_MemoEdit_Form form;
    QVERIFY(form.LoadMEMNUM(-1, -1));
    form.show();
    QTest::keyClicks(form.EditCAPTIO, "Einkauf");
    // Created before the editor is closed, because the question is modal and would otherwise wait
    // for a user.
    KcTest::BoxAnswerer boxes(answers);
    if (close == QLatin1String("OK"))
        form.BitBtnOK->click();
    else if (close == QLatin1String("Cancel"))
        form.BitBtnCancel->click();
    else if (close == QLatin1String("Escape"))
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        form.close();
    if (!answers.isEmpty())
        QCOMPARE(boxes.Texts, QStringList{"Notiz speichern?"});
    // This row goes on after the refused close: the close box then ends the editor without a
    // further answer and keeps the memo.
    if (answers == QList<QMessageBox::StandardButton>{QMessageBox::Cancel}) {
        // Cancel keeps the editor open.
        QVERIFY(form.isVisible());
        form.close();
    }
    QVERIFY(form.isHidden());
    QCOMPARE(LastDialogResult, kept ? int(DialogResult::OK) : int(DialogResult::Cancelled));
    // The row has existed since LoadMEMNUM, so dropping the memo means deleting it. The select has
    // no condition and would also reveal a row left behind without a caption.
    QCOMPARE(Committed("select CAPTIO from T_ME00001"), kept ? QStringList{"Einkauf"} : QStringList{});
}

// The dark colour is the given one with 0x28 taken from each byte, stopping at 0. For 0x80FFFF
// that is 0x80 - 0x28 = 0x58 and 0xFF - 0x28 = 0xD7; for 0x102030 the first two bytes fall to 0
// and 0x30 leaves 0x08.
void TestMemos::sheetColours_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("dark");
    // Red in the low byte.
    QTest::newRow("yellow") << 0x00FFFF << 0x00FFFF << 0x00D7D7;
    // Only the base is replaced for white; the dark shade is still derived from white itself,
    // hence D7 in each byte.
    QTest::newRow("white is sky blue") << 0xFFFFFF << 0xF0CAA6 << 0xD7D7D7;
    QTest::newRow("standard") << 0x80FFFF << 0x80FFFF << 0x58D7D7;
    QTest::newRow("dark stays above 0") << 0x102030 << 0x102030 << 0x000008;
}

void TestMemos::sheetColours()
{
    QFETCH(int, color);
    QFETCH(int, base);
    QFETCH(int, dark);
    const TMemoSheetColors colors = MemoSheetColors(TColor(color));
    QCOMPARE(int(colors.Base), base);
    QCOMPARE(int(colors.Dark), dark);
    // As painted: the title bar dark, the frame below it the base colour.
    TME_MemoSheet_Form sheet;
    // A fixed size keeps the two sampled points where they are meant to be, (2, 2) in the title
    // bar and (1, 60) on the left frame.
    sheet.resize(120, 100);
    sheet.ShowMemo("Titel", TColor(color), QString());
    const QImage image = sheet.grab().toImage();
    // The conversion is needed because TColor holds red in the low byte, so the number cannot be
    // handed to QColor as it is.
    QCOMPARE(image.pixelColor(2, 2), ColorToQColor(TColor(dark)));
    QCOMPARE(image.pixelColor(1, 60), ColorToQColor(TColor(base)));
}

void TestMemos::boardShowsTheUsersMemosOfTheTenant()
{
    IBTransaction* tr = m_db->Transaction();
    // Of the three memos only this one matches both the user and the tenant; each of the next two
    // differs in exactly one of them.
    const int own = InsertMemo(tr, 1, "SYSDBA", -1);
    InsertMemo(tr, 1, "BERT", 0);
    InsertMemo(tr, 2, "SYSDBA", 1);
    // 16777215 is 0xFFFFFF, white. The note is stored as RTF, and the sheet is expected to show
    // just its text.
    KcTest::ExecCommitted(tr, QString("update T_ME00001 set CAPTIO = 'Anrufen', COLORS = 16777215, NOTICE = "
                                      "'{\\rtf1 Herr Abel}' where MEMNUM = %1")
                                  .arg(own));
    // The board as the navigation bar opens it.
    RegisterOrganizerSubsystem();
    // The board is created by its registered name, so the registration has to come first.
    QPointer<TME_MemoList_Form> board = qobject_cast<TME_MemoList_Form*>(CreateWorkingWindow("ME_MemoList"));
    QVERIFY(board);
    board->show();
    const QList<TME_MemoSheet_Form*> sheets = board->Sheets();
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first()->iMEMNUM, own);
    QCOMPARE(sheets.first()->Title(), QStringLiteral("Anrufen"));
    // The sheet reports the stored white, although it is painted with the sky blue base.
    QCOMPARE(sheets.first()->Color(), TColor(0xFFFFFF));
    QCOMPARE(sheets.first()->EditNOTICE->toPlainText(), QStringLiteral("Herr Abel"));
    QCOMPARE(sheets.first()->geometry(), QRect(40, 40, 100, 100));
    board->close();
    // The closed board is deleted through a posted event, and no event loop runs here to deliver
    // it; without this call the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!board);
}

void TestMemos::boardPlacesNewSheetsOnTopOfEachOther()
{
    KcTest::SelfClosing<TME_MemoList_Form> board;
    board->show();
    for (int i = 0; i < 2; ++i) {
        // Arranged anew in each pass, as it covers only the next modal window. The empty handler
        // changes nothing in the editor, and a new memo closed by the close box is kept.
        KcTest::OnNextModal([](QWidget*) {}); // the editor closed by its close box
        board->AdvFunctionPanelAnchorClick("New");
    }
    QList<QRect> places;
    for (TME_MemoSheet_Form* sheet : board->Sheets())
        places << sheet->geometry();
    // The first memo finds an empty board and goes to 40, the second finds one sheet and goes to
    // 50.
    QCOMPARE(places, (QList<QRect>{QRect(40, 40, 100, 100), QRect(50, 50, 100, 100)}));
}

void TestMemos::movedSheetStaysWhereItWasLeft()
{
    const int number = InsertMemo(m_db->Transaction(), 1, "SYSDBA", -1);
    // The columns run top, left, height, width, whereas QRect takes left, top, width, height:
    // "60|70|125|115" is QRect(70, 60, 115, 125).
    const QString where = QString("select POSTOP, POSLEF, POSHEI, POSWID from T_ME00001 where MEMNUM = %1").arg(number);
    {
        // Lives in its own block so that this board is gone before the second one opens, which
        // then has to take the place from the database.
        KcTest::SelfClosing<TME_MemoList_Form> board;
        board->show();
        // The window has to be on screen before mouse events are sent to its sheets.
        QVERIFY(QTest::qWaitForWindowExposed(board.get()));
        TME_MemoSheet_Form* sheet = board->SheetOf(number);
        QVERIFY(sheet);
        // Drag the title bar by (30, 20), then the lower right corner by (15, 25).
        QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(20, 8));
        QTest::mouseMove(sheet, QPoint(50, 28));
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(50, 28));
        // The sheet started at (40, 40): 40 + 30 = 70 to the right and 40 + 20 = 60 down, with the
        // size unchanged.
        QCOMPARE(sheet->geometry(), QRect(70, 60, 100, 100));
        // Stored at once, before the board closes.
        QCOMPARE(Committed(where), QStringList{"60|70|100|100"});
        // Widget coordinates start at 0, so the last pixel inside a sheet of 100 x 100 is (99,
        // 99).
        const QPoint corner(sheet->width() - 1, sheet->height() - 1);
        QTest::mousePress(sheet, Qt::LeftButton, {}, corner);
        QTest::mouseMove(sheet, corner + QPoint(15, 25));
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, corner + QPoint(15, 25));
        // Dragging the corner by (15, 25) makes the height 125 and the width 115, while top and
        // left stay at 60 and 70.
        QCOMPARE(Committed(where), QStringList{"60|70|125|115"});
    }
    KcTest::SelfClosing<TME_MemoList_Form> again;
    again->show();
    QVERIFY(again->SheetOf(number));
    QCOMPARE(again->SheetOf(number)->geometry(), QRect(70, 60, 115, 125));
}

void TestMemos::editingAMemoDeletedElsewhereCreatesNothing()
{
    const int number = InsertMemo(m_db->Transaction(), 1, "SYSDBA", -1);
    KcTest::SelfClosing<TME_MemoList_Form> board;
    board->show();
    // A guarded pointer, because the sheet is expected to be deleted during the test and is still
    // examined afterwards.
    QPointer<TME_MemoSheet_Form> sheet = board->SheetOf(number);
    QVERIFY(sheet);
    {
        // The delete runs and commits on a second connection, so the board is not told and keeps
        // showing the sheet.
        auto other = m_db->Connect();
        IBTransaction t;
        t.SetDefaultDatabase(other.get());
        IBSQL::Exec(&t, QString("delete from T_ME00001 where MEMNUM = %1").arg(number));
        t.Commit();
    }
    KcTest::BoxAnswerer boxes;
    sheet->EditClick();
    QCOMPARE(boxes.Texts, QStringList{"Diese Notiz wurde inzwischen gelöscht."});
    // Editing must not insert the row again under its old number or a new one.
    QCOMPARE(Memos(), QStringList{});
    // The sheet too is removed by a deferred delete, which has to be delivered before the pointer
    // can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!sheet);
}

void TestMemos::readOnlyBoardChangesNothing()
{
    // ANNA may read the memos but not write them.
    IBTransaction* admin = m_db->Transaction();
    KcTest::ExecCommitted(admin, "grant select on T_ME00001 to ANNA");
    const int number = InsertMemo(admin, 1, "ANNA", -1);
    const QString where = QString("select POSTOP, POSLEF from T_ME00001 where MEMNUM = %1").arg(number);
    auto anna = m_db->Connect("ANNA");
    IBTransaction tr;
    tr.SetDefaultDatabase(anna.get());
    // The connection bound so far has to be released before ANNA's takes its place; the admin
    // transaction stays usable for the checks at the end.
    KcTest::UnbindMainConnection();
    KcTest::BindMainConnection(anna.get(), &tr, "ANNA");
    {
        KcTest::SelfClosing<TME_MemoList_Form> board;
        board->show();
        TME_MemoSheet_Form* sheet = board->SheetOf(number);
        QVERIFY(sheet);
        KcTest::BoxAnswerer boxes;
        board->AdvFunctionPanelAnchorClick("New");
        QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});
        QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(20, 8));
        QTest::mouseMove(sheet, QPoint(50, 28));
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(50, 28));
        // The sheet does follow the mouse on the screen, from (40, 40) to (70, 60); only storing
        // the new place fails to happen, as the last select shows with "40|40".
        QCOMPARE(sheet->geometry().topLeft(), QPoint(70, 60));
        sheet->DeleteClick();
        // The first entry is from the attempt to create a memo, the other two from the deletion,
        // which asks first and is refused afterwards. The drag adds none, so it is dropped without
        // a message.
        QCOMPARE(boxes.Texts, (QStringList{"Sie haben keine Berechtigung.", "Wirklich löschen?",
                                           "Sie haben keine Berechtigung."}));
        QVERIFY(board->SheetOf(number));
    }
    QCOMPARE(Committed(where), QStringList{"40|40"});
    QCOMPARE(Memos(), QStringList{QString::number(number)});
}

// A user who may only read the memos opens one in the editor and finds no
// field to type into or change, the note and its tool bar included.
void TestMemos::readerFindsNothingToTypeIntoTheEditor()
{
    IBTransaction* admin = m_db->Transaction();
    KcTest::ExecCommitted(admin, "grant select on T_ME00001 to ANNA");
    const int number = InsertMemo(admin, 1, "ANNA", -1);
    // ANNA reads through a connection of her own and sees the memo only once it is committed; the
    // transaction remains usable afterwards.
    admin->CommitRetaining();
    auto anna = m_db->Connect("ANNA");
    IBTransaction tr;
    tr.SetDefaultDatabase(anna.get());
    KcTest::UnbindMainConnection();
    KcTest::BindMainConnection(anna.get(), &tr, "ANNA");
    {
        TME_MemoEdit_Form form;
        // Opening an existing memo has to succeed without any right to write, since the editor
        // also serves for reading.
        QVERIFY(form.LoadMEMNUM(number, 1));
        form.show();
        QCOMPARE(KcTest::ChangeableFields(&form), QStringList());
        form.close();
    }
}

KC_TEST_MAIN(TestMemos)
#include "tst_memos.moc"
