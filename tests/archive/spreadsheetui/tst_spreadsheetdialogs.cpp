// The dialogs of the spreadsheet commands driven as a user would: find and
// replace (values and text constants only, never references or function
// names; a cell whose new text does not parse keeps its content), defined
// names, the size dialog with its fall-back, the cells dialog, the cell
// format dialog (one step of the history), and the header painter.
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "archive/spreadsheet/WorkbookFile.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetModify.h"
#include "archive/spreadsheetui/Global_SpreadSheetNames.h"
#include "archive/spreadsheetui/Global_SpreadSheetPainter.h"
#include "archive/spreadsheetui/Global_SpreadSheetReplace.h"
#include "archive/spreadsheetui/Global_SpreadSheetSize.h"
#include "archive/spreadsheetui/Global_SpreadSheetStyleDesigner.h"
#include "archive/spreadsheet/SheetModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QUndoStack>

namespace {

// The texts of column A, rows 1 to n.
QStringList ColumnA(const TcxSpreadSheetBook& b, int rows)
{
    // CellText takes sheet, row and column in that order, all counted from 0, so column A is the
    // last argument 0.
    QStringList texts;
    for (int r = 0; r < rows; ++r)
        texts << b.Book()->CellText(0, r, 0);
    return texts;
}

// "Name=Sheet!top,left:bottom,right" of every defined name.
QStringList Names(const TcxSpreadSheetBook& b)
{
    // A defined name holds the sheet's id, not its position. The id is turned into an index here
    // so that the expected strings can say 0 for the first sheet.
    QStringList out;
    for (const Sheet::TDefinedName& n : b.Book()->Names())
        out << QStringLiteral("%1=%2!%3,%4:%5,%6")
                   .arg(n.Name)
                   .arg(b.Book()->SheetIndexOfId(n.Range.Sheet))
                   .arg(n.Range.Top)
                   .arg(n.Range.Left)
                   .arg(n.Range.Bottom)
                   .arg(n.Range.Right);
    return out;
}

} // namespace

// QTest calls init() and cleanup() around each data row, so no row sees the cells, names or
// selection of another. The dialogs are modal and block the command that opens them, so a test
// first hands its user actions to KcTest::OnNextModal, then calls the command on the module, and
// checks the workbook once that call has returned.
class TestSpreadSheetDialogs : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<TGlobal_SpreadSheet_Form> module;
    // Declared after the module, so it is also destroyed before it if cleanup() has not released
    // both.
    std::unique_ptr<TcxSpreadSheetBook> book;

    // Fills column A and selects its first `selected` rows.
    void Fill(const QStringList& texts, int selected)
    {
        // SetCellText reports whether the text was accepted, so test data has to consist of texts
        // that parse, formulas included.
        for (int r = 0; r < texts.size(); ++r)
            QVERIFY(book->Book()->SetCellText(0, r, 0, texts[r]));
        // Filling leaves steps in the history. They are dropped so that replace() can count
        // exactly one step for the replacement itself.
        book->Book()->UndoStack()->clear();
        // The arguments are left, top, right, bottom, so the last one is the bottom row: 4
        // selected rows give 0 to 3.
        book->SetSelection(0, 0, 0, selected - 1);
    }

private slots:
    void init()
    {
        // This init() hides the one of the base class, which therefore has to be called by name.
        TestBase::init();
        module = std::make_unique<TGlobal_SpreadSheet_Form>();
        // The global pointer has to follow the module, which is made anew for each data row.
        Global_SpreadSheet_Form = module.get();
        book = std::make_unique<TcxSpreadSheetBook>();
        // The book starts protected so that the tests can tell whether a command that lifts the
        // protection puts it back.
        book->SetProtected(true);
        // A fixed answer keeps the result independent of the real keyboard state while the tests
        // run.
        module->CtrlDown = [] { return false; };
    }

    void cleanup()
    {
        // The book goes first and the module after it, the reverse of the order in which init()
        // made them.
        book.reset();
        module.reset();
    }

    void replace_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("selectionOnly");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        // One cell of each kind: a hit in plain text, a text without a hit, a bare reference, and
        // a formula with both a text constant and a reference.
        const QStringList mixed{QStringLiteral("Abc"), QStringLiteral("xyz"), QStringLiteral("=A1"),
                                QStringLiteral("=\"Anna\"&A1")};
        // The message counts changed cells, not hits: "Anna" holds two hits and becomes "bnnb",
        // yet with "Abc" the count is 2. The A in =A1 matches the search text too but is a
        // reference.
        QTest::newRow("whole sheet, case ignored, references kept")
            << mixed << 1 << false << "a" << "b"
            << QStringList{"bbc", "xyz", "=A1", "=\"bnnb\"&A1"} << "2 Zelle(n) bearbeitet.";
        // Only A1 is selected, so the constant in row 4 keeps its "Anna" although it would match.
        QTest::newRow("selection only") << mixed << 1 << true << "A" << "b"
                                        << QStringList{"bbc", "xyz", "=A1", "=\"Anna\"&A1"} << "1 Zelle(n) bearbeitet.";
        // The search text occurs in both formulas, once as the function SUM and once inside
        // quotes. Only the quoted one changes, which gives a count of 1.
        QTest::newRow("function names kept")
            << QStringList{"=SUM(A2:A3)", "1", "2", "=\"sum\""} << 4 << true << "sum" << "Summe"
            << QStringList{"=SUM(A2:A3)", "1", "2", "=\"Summe\""} << "1 Zelle(n) bearbeitet.";
        // The new text is entered like typed input: "12" becomes "32" and is a number again, while
        // "x32" stays text.
        QTest::newRow("numbers parsed") << QStringList{"12", "x12"} << 2 << true << "1" << "3"
                                        << QStringList{"32", "x32"} << "2 Zelle(n) bearbeitet.";
        // Abc would become "=(", which is no valid formula, so the cell is left as it was and not
        // counted. Abd has no hit at all.
        QTest::newRow("a text that does not parse keeps the cell")
            << QStringList{"Abc", "Abd"} << 2 << true << "Abc" << "=(" << QStringList{"Abc", "Abd"}
            << "0 Zelle(n) bearbeitet.";
        // Here the message is a refusal instead of a count, and the cells have to stay untouched.
        QTest::newRow("empty search text") << mixed << 4 << false << "" << "b" << mixed << "Kein Suchtext eingetragten.";
    }

    void replace()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, selected);
        QFETCH(bool, selectionOnly);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        Fill(cells, selected);
        KcTest::BoxAnswerer boxes;
        // The replacement runs inside this callback, while FindAndReplace below is still waiting
        // for the dialog.
        KcTest::OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_SpreadSheetReplace_Form*>(w);
            QVERIFY(dialog);
            dialog->EditFind->setText(find);
            dialog->EditReplace->setText(replace);
            dialog->CheckSelectionOnly->setChecked(selectionOnly);
            dialog->ButtonReplace->click();
            // The dialog stays open for the next replacement.
            QVERIFY(dialog->isVisible());
        });
        module->FindAndReplace(book.get());
        QCOMPARE(boxes.Texts, QStringList{message});
        QCOMPARE(ColumnA(*book, cells.size()), expected);
        // Only the row "numbers parsed" starts with 32. Comparing texts could not tell the number
        // 32 from the text "32", so the type of the value is checked as well.
        if (expected[0] == QLatin1String("32"))
            QVERIFY(book->Book()->Value(0, 0, 0).IsNumber());
        QVERIFY(book->Protected());
        // One step of the history takes the whole replacement back.
        if (expected != cells) {
            // Fill() emptied the history, so a count of 1 means that the changes to several cells
            // were joined into one step. Rows that change nothing skip this part, as there is
            // nothing to undo.
            QCOMPARE(book->Book()->UndoStack()->count(), 1);
            book->Book()->UndoStack()->undo();
            QCOMPARE(ColumnA(*book, cells.size()), cells);
        }
        // The texts and the option of this use come back with the next one.
        KcTest::OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_SpreadSheetReplace_Form*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->EditFind->text(), find);
            QCOMPARE(dialog->EditReplace->text(), replace);
            QCOMPARE(dialog->CheckSelectionOnly->isChecked(), selectionOnly);
        });
        module->FindAndReplace(book.get());
        // Objects released with deleteLater() go away only when their DeferredDelete events are
        // handled. The test does not return to the event loop here, so they are sent by hand
        // before the form's global pointer is checked for null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Global_SpreadSheetReplace_Form);
    }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("closed");
        // The placeholder takes the name as typed, not the spelling already stored, as the
        // expected messages below show.
        const QString question = QStringLiteral("Soll der Bereich \"%1\" ersetzt werden?");
        // The new name gets the selection B2:C3, written as 1,1:2,2 because rows and columns count
        // from 0. No question is asked.
        QTest::newRow("new name") << "Kosten" << QList<QMessageBox::StandardButton>{}
                                  << QStringList{"Umsatz=0!0,0:0,0", "Kosten=0!1,1:2,2"} << QStringList{} << true;
        // Names are compared without regard to case, so "umsatz" hits the existing Umsatz. After
        // Yes only the range moves from A1 to B2:C3.
        QTest::newRow("other case, replaced, spelling kept")
            << "umsatz" << QList<QMessageBox::StandardButton>{QMessageBox::Yes} << QStringList{"Umsatz=0!1,1:2,2"}
            << QStringList{question.arg("umsatz")} << true;
        // After No the old range stays and the dialog remains open, so that another name can be
        // entered.
        QTest::newRow("other case, kept") << "UMSATZ" << QList<QMessageBox::StandardButton>{QMessageBox::No}
                                          << QStringList{"Umsatz=0!0,0:0,0"} << QStringList{question.arg("UMSATZ")}
                                          << false;
        // Dropping the blank, the underscore and the exclamation mark leaves "Umsatz2". That
        // differs from Umsatz, so a second name is added without a question.
        QTest::newRow("blank, underscore and other keys dropped")
            << "Um satz_2!" << QList<QMessageBox::StandardButton>{} << QStringList{"Umsatz=0!0,0:0,0", "Umsatz2=0!1,1:2,2"}
            << QStringList{} << true;
        // The blank is dropped on typing, so the field is still empty when the name is saved. The
        // message appears and the dialog stays open.
        QTest::newRow("empty") << " " << QList<QMessageBox::StandardButton>{} << QStringList{"Umsatz=0!0,0:0,0"}
                               << QStringList{"Bezeichnung darf nicht leer sein."} << false;
    }

    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, messages);
        QFETCH(bool, closed);
        // Each row starts with Umsatz on A1 alone, the name that the typed texts either meet or
        // miss.
        book->Book()->DefineName(QStringLiteral("Umsatz"), Sheet::TRange{book->Book()->Sheet(0).Id, 0, 0, 0, 0});
        book->SetSelection(1, 1, 2, 2); // B2:C3
        KcTest::BoxAnswerer boxes(answers);
        bool stillOpen = false;
        KcTest::OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_SpreadSheetNames_Form*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->EditRect->text(), QStringLiteral("Tabelle1!B2:C3"));
            // Row 0, column 0 of the dialog's table holds the name that was defined before the
            // dialog opened.
            QCOMPARE(dialog->dxMemNames->RowValue(0, 0).toString(), QStringLiteral("Umsatz"));
            QVERIFY(book->Protected() == false); // the command lifts the protection while it is open
            // The text is typed key by key instead of set with setText(), because the field drops
            // unwanted characters as keys arrive. The focus has to be there first.
            dialog->EditName->setFocus();
            QTest::keyClicks(dialog->EditName, typed);
            QTest::keyClick(dialog->EditName, Qt::Key_F8); // "Speichern"
            // Noted while the callback still has the dialog at hand; after EditNames has returned,
            // its visibility would say nothing about the effect of saving.
            stillOpen = dialog->isVisible();
        });
        module->EditNames(book.get());
        QCOMPARE(Names(*book), expected);
        QCOMPARE(boxes.Texts, messages);
        QCOMPARE(!stillOpen, closed);
        QVERIFY(book->Protected());
    }

    void namesDeleteAndSelect()
    {
        const int id = book->Book()->Sheet(0).Id;
        // The range is given as top, left, bottom, right: 4,3 to 6,5 is D5:F7. Four different
        // numbers reveal any mix-up of rows and columns when the name is selected later.
        book->Book()->DefineName(QStringLiteral("Umsatz"), Sheet::TRange{id, 4, 3, 6, 5});
        book->Book()->DefineName(QStringLiteral("Kosten"), Sheet::TRange{id, 0, 0, 0, 0});
        book->SetSelection(0, 0, 0, 0);
        KcTest::BoxAnswerer boxes;
        KcTest::OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_SpreadSheetNames_Form*>(w);
            QVERIFY(dialog);
            // Locate() moves the table's current record, and the name field has to follow it.
            QVERIFY(dialog->dxMemNames->Locate(QStringLiteral("SELNAM"), QStringLiteral("Kosten")));
            QCOMPARE(dialog->EditName->text(), QStringLiteral("Kosten")); // the focused row's name
            // With no row selected in the grid, deleting has to fall back on the focused row,
            // which is Kosten.
            dialog->Grid1View->clearSelection();
            dialog->ButtonDelete->click();
            QCOMPARE(dialog->dxMemNames->RecordCount(), 1);
            // Once Kosten is deleted the record is placed on Umsatz explicitly, so the jump does
            // not depend on where the deletion left it.
            QVERIFY(dialog->dxMemNames->Locate(QStringLiteral("SELNAM"), QStringLiteral("Umsatz")));
            dialog->ButtonSelect->click();
        });
        module->EditNames(book.get());
        // Deleting asks once; selecting a name asks nothing.
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Wirklich löschen?")});
        QCOMPARE(Names(*book), QStringList{QStringLiteral("Umsatz=0!4,3:6,5")});
        // A selection lists left, top, right, bottom, whereas a range lists top and left first.
        // The range 4,3:6,5 therefore appears as 3,4,5,6.
        QVERIFY((book->Selection() == TcxSpreadSheetBook::TSelection{3, 4, 5, 6}));
    }

    // With no names defined there is no record to jump to: the button must neither close the
    // dialog nor move the selection from B2.
    void namesSelectWithEmptyList()
    {
        book->SetSelection(1, 1, 1, 1);
        bool stillOpen = false;
        KcTest::OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_SpreadSheetNames_Form*>(w);
            QVERIFY(dialog);
            dialog->ButtonSelect->click();
            stillOpen = dialog->isVisible();
        });
        module->EditNames(book.get());
        QVERIFY(stillOpen);
        QVERIFY((book->Selection() == TcxSpreadSheetBook::TSelection{1, 1, 1, 1}));
        QVERIFY(Names(*book).isEmpty());
    }

    void size_data()
    {
        // The typed and shown numbers are in the dialog's unit, the expected ones in the
        // workbook's. Both column pairs fit 7 per character plus 5: 20 * 7 + 5 = 145 and 13 * 7 +
        // 5 = 96. Rows fit a factor of 3/4: 20 gives 15 and 40 gives 30.
        QTest::addColumn<bool>("cols");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("shown");
        // The selected column is 20 characters wide (145 points), the row 15 points high (20 points).
        QTest::newRow("column width") << true << "96" << 13.0 << 145;
        // Falling back means that the size shown on opening is used again, not that the input is
        // cut to the maximum: 20000 ends as 20 characters.
        QTest::newRow("column width beyond the maximum falls back") << true << "20000" << 20.0 << 145;
        QTest::newRow("row height") << false << "40" << 30.0 << 20;
        QTest::newRow("row height beyond the maximum falls back") << false << "10001" << 15.0 << 20;
        // An empty field counts as no input and is not read as a height of 0.
        QTest::newRow("nothing typed falls back") << false << "" << 15.0 << 20;
    }

    void size()
    {
        QFETCH(bool, cols);
        QFETCH(QString, typed);
        QFETCH(double, expected);
        QFETCH(int, shown);
        // Only the first of the two selected columns and rows gets a size here. The loop at the
        // end expects the same result for both, also when the input falls back.
        book->Book()->SetColWidth(0, 1, 1, 20);
        book->Book()->SetRowHeight(0, 1, 1, 15);
        book->SetSelection(1, 1, 2, 2);
        // An arbitrary mark. The size commands must leave the global result as they found it,
        // which is checked at the end.
        LastDialogResult = 7;
        KcTest::OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_SpreadSheetSize_Form*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), cols ? QStringLiteral("Spaltenbreite") : QStringLiteral("Zeilenhöhe"));
            QCOMPARE(dialog->EditSize->value(), shown);
            dialog->EditSize->setFocus();
            // The old number is removed first, otherwise the typed digits would be added to it.
            // For the row with no input this leaves the field empty.
            dialog->EditSize->selectAll();
            QTest::keyClick(dialog->EditSize, Qt::Key_Delete);
            QTest::keyClicks(dialog->EditSize, typed);
            QTest::keyClick(dialog->EditSize, Qt::Key_Return);
        });
        cols ? module->SetColSize(book.get()) : module->SetRowSize(book.get());
        for (int i = 1; i <= 2; ++i)
            QCOMPARE(cols ? book->Book()->ColWidth(0, i) : book->Book()->RowHeight(0, i), expected);
        QCOMPARE(LastDialogResult, 7);
        QVERIFY(book->Protected());
    }

    void cells_data()
    {
        // The choice is the object name of a radio button, by which cells() finds it in the
        // dialog.
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("expected"); // A1, B1, A2 after the change
        // a1 moves down to A2 and pushes a2 on to A3, which is not compared. B1 lies outside the
        // selected column and stays.
        QTest::newRow("insert, rows shifted") << true << "CheckMoveRows" << "Zeilen nach unten verschieben"
                                              << QStringList{"", "b1", "a1"};
        // a1 moves to B1 and b1 on to C1, while row 2 keeps a2.
        QTest::newRow("insert, columns shifted") << true << "CheckMoveCols" << "Spalten nach rechts verschieben"
                                                 << QStringList{"", "a1", "a2"};
        // Unlike the shift of single cells, this also moves b1 down, so B1 is empty too.
        QTest::newRow("insert, whole rows") << true << "CheckAllRows" << "Ganze Zeilen einfügen"
                                            << QStringList{"", "", "a1"};
        // Column A disappears with a1 and a2, and b1 takes the place of A1.
        QTest::newRow("delete, whole columns") << false << "CheckAllCols" << "Ganze Spalten löschen"
                                               << QStringList{"b1", "", ""};
        // Only column A closes up: a2 moves to A1 and b1 stays in B1.
        QTest::newRow("delete, rows shifted") << false << "CheckMoveRows" << "Zeilen nach oben verschieben"
                                              << QStringList{"a2", "b1", ""};
    }

    void cells()
    {
        QFETCH(bool, insert);
        QFETCH(QString, choice);
        QFETCH(QString, caption);
        QFETCH(QStringList, expected);
        Sheet::TWorkbook* wb = book->Book();
        wb->SetCellText(0, 0, 0, QStringLiteral("a1"));
        wb->SetCellText(0, 0, 1, QStringLiteral("b1"));
        wb->SetCellText(0, 1, 0, QStringLiteral("a2"));
        book->SetSelection(0, 0, 0, 0);
        KcTest::OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_SpreadSheetModify_Form*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), insert ? QStringLiteral("Zellen einfügen") : QStringLiteral("Zellen löschen"));
            auto* radio = dialog->findChild<QRadioButton*>(choice);
            // Inserting and deleting share one dialog, so the captions have to change with the
            // command: the same button says "nach unten" for one and "nach oben" for the other.
            QCOMPARE(radio->text(), caption);
            radio->setChecked(true);
            dialog->BitBtnOK->click();
        });
        insert ? module->InsertCells(book.get()) : module->DeleteCells(book.get());
        QCOMPARE((QStringList{wb->CellText(0, 0, 0), wb->CellText(0, 0, 1), wb->CellText(0, 1, 0)}), expected);
        // Cancelled: nothing changes.
        KcTest::OnNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_F8); });
        // Counted after the first change, so that the cancelled command can be compared with it.
        // F8 cancels in this dialog, whereas it saves in the one for names.
        const int steps = wb->UndoStack()->count();
        module->InsertCells(book.get());
        QCOMPARE(wb->UndoStack()->count(), steps);
    }

    void format()
    {
        Sheet::TWorkbook* wb = book->Book();
        // B2 italic in Tahoma; C3 with a border on its left; the rest plain.
        Sheet::TCellStyle italic;
        // Two cells get different attributes so that the test can tell setting only the touched
        // attributes from copying the whole style of the top-left cell over the selection.
        italic.Italic = true;
        italic.FontName = QStringLiteral("Tahoma");
        wb->SetCellStyle(0, 1, 1, italic);
        Sheet::TCellStyle left;
        left.Borders[Sheet::EdgeLeft] = Sheet::TBorder{2, 10};
        wb->SetCellStyle(0, 2, 2, left);
        // Entered with a decimal comma, so it is stored as a number to which the new number format
        // can apply.
        wb->SetCellText(0, 2, 2, QStringLiteral("1,5"));
        wb->UndoStack()->clear();
        book->SetSelection(1, 1, 2, 2); // B2:C3
        KcTest::OnNextModal([](QWidget* w) {
            auto* dialog = qobject_cast<TSpreadSheetStyleDesigner*>(w);
            QVERIFY(dialog);
            QVERIFY(dialog->CheckItalic->isChecked()); // opened on the top-left cell
            dialog->ComboNumberFormat->setEditText(QStringLiteral("0.00"));
            // The position in this list is the stored value itself: index 3 is expected as
            // HorzAlign 3 below.
            dialog->ComboHorzAlign->setCurrentIndex(3);
            dialog->CheckBold->setChecked(true);
            // Colours are picked by their item data, the palette index, because an item's position
            // in the list need not equal that index.
            dialog->ComboFontColor->setCurrentIndex(dialog->ComboFontColor->findData(2));
            dialog->ComboBorderStyle[Sheet::EdgeTop]->setCurrentIndex(1);
            // The position is looked up in the colour list of edge 0 and used for the top edge,
            // which requires both lists to have the same order.
            dialog->ComboBorderColor[Sheet::EdgeTop]->setCurrentIndex(dialog->ComboBorderColor[0]->findData(4));
            dialog->ComboFillColor->setCurrentIndex(dialog->ComboFillColor->findData(5));
            dialog->CheckLocked->setChecked(false);
            dialog->CheckHidden->setChecked(true);
            dialog->BitBtnOK->click();
        });
        module->FormatCells(book.get());
        QVERIFY(book->Protected());
        for (int row = 1; row <= 2; ++row)
            for (int col = 1; col <= 2; ++col) {
                const Sheet::TCellStyle& st = wb->CellStyle(0, row, col);
                QCOMPARE(st.NumberFormat, QStringLiteral("0.00"));
                QCOMPARE(st.HorzAlign, quint8(3));
                QVERIFY(st.Bold);
                QCOMPARE(st.FontColor, quint8(2));
                QVERIFY((st.Borders[Sheet::EdgeTop] == Sheet::TBorder{1, 4}));
                QCOMPARE(st.FillColor, quint8(5));
                QVERIFY(!st.Locked && st.FormulaHidden);
                // What the dialog left alone stays as each cell had it.
                const bool first = row == 1 && col == 1;
                // Italic and Tahoma belong to B2 only and must not spread to the other three
                // cells, although the dialog opened with the values of B2.
                QCOMPARE(st.Italic, first);
                QCOMPARE(st.FontName, first ? QStringLiteral("Tahoma") : QStringLiteral("Arial"));
                // Only C3 had a left border, of style 2. Setting the top edge must not disturb the
                // other edges.
                QCOMPARE(st.Borders[Sheet::EdgeLeft].Style, quint8(row == 2 && col == 2 ? 2 : 0));
            }
        QCOMPARE(wb->DisplayText(0, 2, 2), QStringLiteral("1,50"));
        // The fill shows in the sheet's grid and survives the stored form.
        Sheet::TSheetModel model(wb, 0);
        // The model has to turn the stored palette index 5 into the real colour of that entry.
        QCOMPARE(model.data(model.index(1, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(Sheet::Palette()[5]));
        TcxSpreadSheetBook copy;
        // Loading into a second book shows that fill, lock and hidden formula are really written
        // to the stream, not just held in memory.
        copy.LoadFromStream(book->SaveToStream());
        const Sheet::TCellStyle& stored = copy.Book()->CellStyle(0, 1, 1);
        QCOMPARE(stored.FillColor, quint8(5));
        QVERIFY(!stored.Locked && stored.FormulaHidden);
        // A1 lay outside the selection, so it must come back with the value for no fill and not
        // with some palette colour.
        QCOMPARE(copy.Book()->CellStyle(0, 0, 0).FillColor, Sheet::TCellStyle::kNoFill);
        // One step of the history takes it all back.
        QCOMPARE(wb->UndoStack()->count(), 1);
        wb->UndoStack()->undo();
        // Whole styles are compared, so an attribute that the undo forgets is noticed as well. C2,
        // which never had a style of its own, has to equal the default again.
        QVERIFY(wb->CellStyle(0, 1, 1) == italic);
        QVERIFY(wb->CellStyle(0, 2, 2) == left);
        QVERIFY(wb->CellStyle(0, 1, 2) == Sheet::TCellStyle());
        // Cancelled: no step.
        KcTest::OnNextModal([](QWidget* w) {
            qobject_cast<TSpreadSheetStyleDesigner*>(w)->CheckBold->setChecked(true);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        module->FormatCells(book.get());
        // The undone step still waits for a redo, so count() would remain 1. The index stays 0
        // only if the cancelled dialog neither pushed nor redid anything.
        QCOMPARE(wb->UndoStack()->index(), 0);
        QVERIFY(!wb->CellStyle(0, 1, 2).Bold);
    }

    void painter_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("gradient");
        QTest::newRow("column header") << 2 << false << true;
        QTest::newRow("selected column header") << 2 << true << false;
        // The first column is the exception: it keeps the gradient even when it is selected, while
        // section 2 changes to a flat colour.
        QTest::newRow("selected first column header") << 0 << true << true;
    }

    void painter()
    {
        QFETCH(int, section);
        QFETCH(bool, selected);
        QFETCH(bool, gradient);
        QStandardItemModel model(5, 5);
        QTableView view;
        view.setModel(&model);
        // Installing replaces both headers of the view; the returned one is used for the columns,
        // and the next line checks the one for the rows.
        TGlobalSpreadSheetPainter* header = TGlobalSpreadSheetPainter::Install(&view);
        QVERIFY(qobject_cast<TGlobalSpreadSheetPainter*>(view.verticalHeader()));
        const QColor base(100, 120, 240);
        header->SetHeaderColors(base, Qt::black);
        view.resize(400, 300);
        view.show();
        // Selected before the wait, so the header is grabbed in its final state.
        if (selected)
            view.selectColumn(section);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = header->grab().toImage();
        // The middle of the section keeps clear of the lines between columns.
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        // One pixel inside the upper and lower edge, where a border line cannot disturb the
        // sample.
        const QColor top = image.pixelColor(x, 1), bottom = image.pixelColor(x, image.height() - 2);
        // The samples lie slightly inside the ends of the gradient, so each channel may differ by
        // up to 3.
        auto near = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
        };
        if (gradient) {
            // From the header colour brightened by 30 (blue capped at 255) down to the header colour.
            QVERIFY2(near(top, QColor(130, 150, 255)), qPrintable(top.name()));
            QVERIFY2(near(bottom, base), qPrintable(bottom.name()));
        } else {
            // A selected header is painted in one colour, so top and bottom must match exactly,
            // without the tolerance.
            QCOMPARE(top, QApplication::palette().color(QPalette::Highlight));
            QCOMPARE(bottom, top);
        }
    }

    void gradientBands()
    {
        // 512 rows for 256 colour steps give bands of exactly 2 rows, so no rounding enters the
        // expected values.
        QImage image(4, 512, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&image);
            PaintSpreadSheetGradient(&p, QRect(0, 0, 4, 512), QColor(0, 0, 0), QColor(255, 255, 255));
            // If the rectangle of height 0 were painted all the same, red would show in row 0,
            // which is checked below as black.
            PaintSpreadSheetGradient(&p, QRect(0, 0, 4, 0), Qt::red, Qt::red); // empty: nothing drawn
        }
        // Band i covers rows 2i and 2i + 1 with the value i.
        for (int i : {0, 1, 100, 255}) {
            // For i = 100, rows 200 and 201 must both be (100, 100, 100). The values 0 and 255
            // check that both end colours are reached in full.
            QCOMPARE(image.pixelColor(1, 2 * i), QColor(i, i, i));
            QCOMPARE(image.pixelColor(1, 2 * i + 1), QColor(i, i, i));
        }
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code that moc
// generates for it has to be included after the class.
KC_TEST_MAIN(TestSpreadSheetDialogs)
#include "tst_spreadsheetdialogs.moc"
