// The spreadsheet commands on a workbook control: reference texts, border
// kinds, font styles, fills, the summary formula, the selection, the sheet
// commands, the custom-formula lock, the export and the copy (a failure
// midway changes nothing), and the function catalogue with the insertion
// of a template into the formula edit.
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "archive/ArchiveRegistration.h"
#include "archive/spreadsheet/SheetValue.h"
#include "archive/spreadsheet/WorkbookFile.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetFormula.h"
#include "core/app/ServiceModules.h"
#include "core/layout/Global_Caption.h"
#include "core/util/Globals.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/MemTable.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>

using Sheet::TRange;

namespace {

// The edges of a cell as "TLBR" with "-" for a missing one.
QString Edges(const TcxSpreadSheetBook& b, int row, int col)
{
    // The indices into Borders run Top, Left, Bottom, Right, so they match the letters in names
    // one to one. With only the top and bottom edges set, the result is "T-B-".
    const Sheet::TCellStyle& st = b.Book()->CellStyle(b.ActivePage(), row, col);
    QString s;
    const char names[] = "TLBR";
    for (int e = 0; e < 4; ++e)
        s += st.Borders[e].Style ? QLatin1Char(names[e]) : QLatin1Char('-');
    return s;
}

// The corners go in as top, left, bottom, right, while SetSelection takes left, top, right,
// bottom; mixing the two up swaps rows and columns without an error. The range carries the Id of
// the active sheet, not its page index.
TRange R(const TcxSpreadSheetBook& b, int top, int left, int bottom, int right)
{
    return TRange{b.Book()->Sheet(b.ActivePage()).Id, top, left, bottom, right};
}

} // namespace

// Each test works on a fresh module and a fresh protected workbook control, both built in init.
// Cells are addressed by zero-based sheet, row and column, so CellText(0, 2, 1) is B3 on the first
// sheet. The commands are called directly on the module. Dialogs and the Ctrl key are replaced
// through its function members, and message boxes are answered by a BoxAnswerer.
class TestSpreadSheetCommands : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<TGlobal_SpreadSheet_Form> module;
    // A plain pointer to the control held by owned, for passing to the commands. It is valid from
    // init until cleanup.
    TcxSpreadSheetBook* book = nullptr;
    std::unique_ptr<TcxSpreadSheetBook> owned;
    // One folder for the whole run, unlike the module and the control. A file or folder left by
    // one test is still there for the next, so names must not get in each other's way.
    QTemporaryDir dir;

private slots:
    // This slot hides the one of the base class, so the base version has to be called by name.
    void init()
    {
        TestBase::init();
        module = std::make_unique<TGlobal_SpreadSheet_Form>();
        // The global pointer is set to the test's own module, so code that goes through it meets
        // the same object as the tests.
        Global_SpreadSheet_Form = module.get();
        owned = std::make_unique<TcxSpreadSheetBook>();
        book = owned.get();
        // The commands have to work on a protected control and leave it protected. Many tests
        // therefore end with a check of Protected().
        book->SetProtected(true);
        // The Ctrl state is fixed to "not pressed", so that a key held at the machine running the
        // tests cannot change a result.
        module->CtrlDown = [] { return false; };
    }

    void cleanup()
    {
        // The control goes before the module, the reverse of the order in which init made them.
        owned.reset();
        module.reset();
    }

    void cellsNameByRef_data()
    {
        QTest::addColumn<TRange>("range");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("r1c1");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("expected");
        // The range is sheet id, top, left, bottom, right, all from zero: row 2 and column 1 give
        // B3, row 3 and column 3 give D4.
        const TRange b3d4{0, 2, 1, 3, 3};
        QTest::newRow("formula") << b3d4 << false << false << false << false << QStringLiteral("B3:D4");
        // The text form joins the corners with " x " instead of the colon a formula needs.
        QTest::newRow("text") << b3d4 << true << false << false << false << QStringLiteral("B3 x D4");
        QTest::newRow("ctrl") << b3d4 << false << true << false << false << QStringLiteral("$B$3:$D$4");
        QTest::newRow("ctrl text") << b3d4 << true << true << false << false << QStringLiteral("$B$3 x $D$4");
        QTest::newRow("r1c1") << b3d4 << false << false << true << false << QStringLiteral("R3C2:R4C4");
        // A defined name replaces the address in the text form. The formula form in the next row
        // keeps the address even though the name exists.
        QTest::newRow("name") << b3d4 << true << false << false << true << QStringLiteral("Posten");
        QTest::newRow("name, formula form") << b3d4 << false << false << false << true << QStringLiteral("B3:D4");
        // The name covers B3:D4 and this range ends at C4. Only an exact match brings the name, so
        // the address is shown.
        QTest::newRow("name on another range") << TRange{0, 2, 1, 3, 2} << true << false << false << true
                                               << QStringLiteral("B3 x C4");
        // Column 27 needs two letters: Z is 25, AA is 26, AB is 27. A single cell is written once,
        // without a second corner.
        QTest::newRow("one cell") << TRange{0, 0, 27, 0, 27} << true << false << false << false << QStringLiteral("AB1");
        // R1C1 references without brackets are absolute already, so Ctrl adds nothing to them. Row
        // 4 and column 2 become R5C3.
        QTest::newRow("one cell r1c1") << TRange{0, 4, 2, 4, 2} << false << true << true << false << QStringLiteral("R5C3");
    }

    void cellsNameByRef()
    {
        QFETCH(TRange, range);
        QFETCH(bool, text);
        QFETCH(bool, ctrl);
        QFETCH(bool, r1c1);
        QFETCH(bool, named);
        QFETCH(QString, expected);
        // The corners have to equal those of b3d4 in the data, otherwise the rows with a name
        // would test nothing.
        if (named)
            book->Book()->DefineName(QStringLiteral("Posten"), R(*book, 2, 1, 3, 3));
        book->R1C1ReferenceStyle = r1c1;
        // The flag is captured by value. The next data row starts with init, which puts the
        // default back.
        module->CtrlDown = [ctrl] { return ctrl; };
        QCOMPARE(module->MyCellsNameByRef(book, 0, range, text), expected);
    }

    void borders_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QStringList>("edges"); // row by row
        // Shortens the table below: name, kinds applied in turn, rows, columns, then one edge
        // string for each cell, row by row from the top left.
        const auto row = [](const char* name, QStringList kinds, int r, int c, QStringList e) {
            QTest::newRow(name) << kinds << r << c << e;
        };
        row("1x1 Rect", {"Rect"}, 1, 1, {"TLBR"});
        // Horz and Vert mean the lines between cells. A single cell has no inner line, so nothing
        // is set.
        row("1x1 Horz", {"Horz"}, 1, 1, {"----"});
        row("1x1 Vert", {"Vert"}, 1, 1, {"----"});
        row("1x1 Top", {"Top"}, 1, 1, {"T---"});
        row("1x1 All", {"All"}, 1, 1, {"TLBR"});
        row("2x2 Top", {"Top"}, 2, 2, {"T---", "T---", "----", "----"});
        row("2x2 Left", {"Left"}, 2, 2, {"-L--", "----", "-L--", "----"});
        row("2x2 Bottom", {"Bottom"}, 2, 2, {"----", "----", "--B-", "--B-"});
        row("2x2 Right", {"Right"}, 2, 2, {"----", "---R", "----", "---R"});
        // Rect draws the outline only: each of the four cells gets the two edges that lie on the
        // outside, and the inner ones stay empty.
        row("2x2 Rect", {"Rect"}, 2, 2, {"TL--", "T--R", "-LB-", "--BR"});
        // An inner line is stored on both sides of it: as the bottom edge of the upper row and as
        // the top edge of the lower row. Vert does the same with right and left.
        row("2x2 Horz", {"Horz"}, 2, 2, {"--B-", "--B-", "T---", "T---"});
        row("2x2 Vert", {"Vert"}, 2, 2, {"---R", "-L--", "---R", "-L--"});
        row("2x2 All", {"All"}, 2, 2, {"TLBR", "TLBR", "TLBR", "TLBR"});
        // None has to take away edges set earlier, so All is applied first to give it something to
        // remove.
        row("2x2 None after All", {"All", "None"}, 2, 2, {"----", "----", "----", "----"});
        row("1x3 Horz", {"Horz"}, 1, 3, {"----", "----", "----"});
        // Kinds add up: Bottom must not remove the top edge set before it.
        row("kept edges", {"Top", "Bottom"}, 1, 1, {"T-B-"});
    }

    void borders()
    {
        QFETCH(QStringList, kinds);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QStringList, edges);
        // Columns come before rows here, since SetSelection takes left, top, right, bottom. The
        // block starts at B2 so that there is a row above it to check for spilled borders.
        book->SetSelection(1, 1, cols, rows);
        for (const QString& kind : kinds)
            module->SetBorder(book, kind);
        QStringList got;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                got << Edges(*book, r, c);
        QCOMPARE(got, edges);
        // B1 lies directly above the block. A top edge belongs to the selected cells and must not
        // appear as a bottom edge on the neighbour.
        QCOMPARE(Edges(*book, 0, 1), QStringLiteral("----"));
        QVERIFY(book->Protected());
        // One kind is one step of the history.
        if (kinds.size() == 1) {
            // A single undo has to clear the whole block. Cases with two kinds are left out,
            // because one undo would still leave the first kind in place. Where a kind set
            // nothing, as Horz on one cell, the cells are empty before and after.
            book->Book()->UndoStack()->undo();
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= cols; ++c)
                    QCOMPARE(Edges(*book, r, c), QStringLiteral("----"));
        }
    }

    // The top-left cell decides: bold there removes bold everywhere, not
    // bold there sets it everywhere; the other styles stay.
    void boldByTopLeft()
    {
        // Reads the first row of the first sheet, so the argument is the column alone.
        auto bold = [this](int col) { return book->Book()->CellStyle(0, 0, col).Bold; };
        book->SetSelection(0, 0, 0, 0);
        // Style 0 is bold and style 1, used further down, is italic. Only A1 is selected, so B1
        // must stay as it is.
        module->SetFontStyle(book, 0);
        QVERIFY(bold(0) && !bold(1));
        book->SetSelection(0, 0, 2, 0);
        // The selection is now A1:C1 with a bold A1, so the call removes bold from all three
        // instead of toggling each cell; toggling would have made B1 and C1 bold.
        module->SetFontStyle(book, 0);
        QVERIFY(!bold(0) && !bold(1) && !bold(2));
        book->SetSelection(2, 0, 2, 0);
        // C1 alone becomes italic. The next call sets bold over the whole row, which shows that
        // one style leaves the other untouched.
        module->SetFontStyle(book, 1);
        book->SetSelection(0, 0, 2, 0);
        module->SetFontStyle(book, 0);
        QVERIFY(bold(0) && bold(1) && bold(2));
        QVERIFY(book->Book()->CellStyle(0, 0, 2).Italic);
        QVERIFY(!book->Book()->CellStyle(0, 0, 1).Italic);
    }

    void fill()
    {
        Sheet::TWorkbook* wb = book->Book();
        // A1 refers to its right neighbour, so a copy shows at once by how many rows or columns
        // the reference was moved.
        wb->SetCellText(0, 0, 0, QStringLiteral("=B1*2"));
        wb->SetCellText(0, 1, 0, QStringLiteral("alt"));
        wb->SetCellText(0, 0, 1, QStringLiteral("3"));
        wb->SetCellText(0, 1, 1, QStringLiteral("4"));
        // One row: nothing.
        book->SetSelection(0, 0, 0, 0);
        module->FillDown(book);
        QCOMPARE(wb->CellText(0, 1, 0), QStringLiteral("alt"));
        // The selection is A1:A3. The first row is the source and the rows below are overwritten,
        // "alt" in A2 included.
        book->SetSelection(0, 0, 0, 2);
        module->FillDown(book);
        QCOMPARE(wb->CellText(0, 1, 0), QStringLiteral("=B2*2"));
        QCOMPARE(wb->CellText(0, 2, 0), QStringLiteral("=B3*2"));
        // A2 now holds =B2*2 and B2 is 4, so the value is 8: the fill also has to calculate the
        // new formulas.
        QCOMPARE(wb->Value(0, 1, 0), Sheet::TValue::FromNumber(8));
        book->SetSelection(0, 0, 2, 0);
        module->FillRight(book);
        // C1 lies two columns right of A1, so B1 becomes D1.
        QCOMPARE(wb->CellText(0, 0, 2), QStringLiteral("=D1*2"));
        QVERIFY(book->Protected());
    }

    // A merged cell in the selection refuses the fill with a message.
    void fillRefusedOnMergedCells_data()
    {
        QTest::addColumn<bool>("down");
        QTest::newRow("down") << true;
        QTest::newRow("right") << false;
    }

    void fillRefusedOnMergedCells()
    {
        QFETCH(bool, down);
        Sheet::TWorkbook* wb = book->Book();
        wb->SetCellText(0, 0, 0, QStringLiteral("1"));
        wb->SetCellText(0, 2, 2, QStringLiteral("bleibt"));
        // B2:C2 is merged, well inside the selection A1:C3 but not at its top-left corner, so the
        // whole selection has to be searched.
        wb->MergeCells(0, R(*book, 1, 1, 1, 2));
        book->SetSelection(0, 0, 2, 2);
        KcTest::BoxAnswerer boxes;
        down ? module->FillDown(book) : module->FillRight(book);
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Im ausgewählten Bereich befinden sich verbundene Zellen.")});
        // C3 would be overwritten by either direction, from the empty C1 or the empty A3, and A2
        // would receive the 1 from A1 when filling down. Both unchanged means that the refusal
        // came before the first cell was written.
        QCOMPARE(wb->CellText(0, 2, 2), QStringLiteral("bleibt"));
        QCOMPARE(wb->CellText(0, 1, 0), QString());
    }

    // Copy, cut, paste, clear and the history through the commands.
    void clipboardAndHistory()
    {
        Sheet::TWorkbook* wb = book->Book();
        wb->SetCellText(0, 0, 0, QStringLiteral("=B1+1"));
        wb->SetCellText(0, 0, 1, QStringLiteral("5"));
        book->SetSelection(0, 0, 0, 0);
        module->DoCopy(book);
        // The target selection is C3:D4 although a single cell was copied; its top-left cell is
        // the one checked. From A1 to C3 is two rows and two columns, so B1 turns into D3.
        book->SetSelection(2, 2, 3, 3);
        module->DoPaste(book);
        QCOMPARE(wb->CellText(0, 2, 2), QStringLiteral("=D3+1"));
        // The paste has to be one step: a single undo empties C3 and a single redo brings the
        // formula back.
        module->DoUndo(book);
        QCOMPARE(wb->CellText(0, 2, 2), QString());
        module->DoRedo(book);
        QCOMPARE(wb->CellText(0, 2, 2), QStringLiteral("=D3+1"));
        // A cut moves the block once.
        book->SetSelection(1, 0, 1, 0);
        // B1 is cut and pasted to B5. Afterwards the source must be empty and the target must hold
        // the 5.
        module->DoCut(book);
        book->SetSelection(1, 4, 1, 4);
        module->DoPaste(book);
        QCOMPARE(wb->CellText(0, 0, 1), QString());
        QCOMPARE(wb->CellText(0, 4, 1), QStringLiteral("5"));
        // Clearing keeps the style.
        book->SetSelection(1, 4, 1, 4);
        // Bold gives the cell a style that can be seen to survive when the content is cleared.
        module->SetFontStyle(book, 0);
        module->DoClear(book);
        QCOMPARE(wb->CellText(0, 4, 1), QString());
        QVERIFY(wb->CellStyle(0, 4, 1).Bold);
        QVERIFY(book->Protected());
    }

    void showAndHide()
    {
        book->SetSelection(1, 2, 2, 3);
        // The two flags stand for columns and rows, in this order. The selection covers columns 1
        // to 2 and rows 2 to 3. In IsHidden the middle argument is true for a row and false for a
        // column.
        module->HideCells(book, true, false);
        QVERIFY(book->Book()->IsHidden(0, false, 1) && book->Book()->IsHidden(0, false, 2));
        // Hiding columns must not touch the selected rows.
        QVERIFY(!book->Book()->IsHidden(0, true, 2));
        module->HideCells(book, false, true);
        QVERIFY(book->Book()->IsHidden(0, true, 3));
        module->ShowCells(book, true, true);
        QVERIFY(!book->Book()->IsHidden(0, false, 1) && !book->Book()->IsHidden(0, true, 3));
        // This stands in for the size dialog and checks what it is handed: the title and the
        // present width of 8.43. If either differs it answers like a cancelled dialog, the width
        // stays, and the comparison with 20 below fails.
        module->SizeDialog = [](const QString& title, double& size) {
            if (title != QLatin1String("Spaltenbreite") || size != 8.43)
                return false;
            size = 20;
            return true;
        };
        module->SetColSize(book);
        QCOMPARE(book->Book()->ColWidth(0, 2), 20.0);
        // Going back to the default needs no dialog and undoes the width of 20.
        module->SetDefaultColSize(book);
        QCOMPARE(book->Book()->ColWidth(0, 2), 8.43);
        QVERIFY(book->Protected());
    }

    void insertFunction()
    {
        Sheet::TWorkbook* wb = book->Book();
        for (int r = 0; r < 5; ++r)
            wb->SetCellText(0, r, 0, QString::number(r + 1));
        // The result goes into the cell below the selection, and this text shows that a filled
        // cell there is overwritten.
        wb->SetCellText(0, 5, 0, QStringLiteral("alt"));
        book->SetSelection(0, 0, 0, 4);
        module->InsertFunction(book, QStringLiteral("SUM"));
        QCOMPARE(wb->CellText(0, 5, 0), QStringLiteral("=SUM(A1:A5)"));
        // 1 + 2 + 3 + 4 + 5 gives 15.
        QCOMPARE(wb->Value(0, 5, 0), Sheet::TValue::FromNumber(15));
    }

    void selectWithShift()
    {
        book->SetSelection(1, 1, 2, 2); // B2:C3
        // The target is given as column, then row. B2 stays fixed and the selection grows to
        // column 3 and row 4.
        module->DoSelectCellsWithShift(book, 3, 4);
        QVERIFY(book->Selection() == (TcxSpreadSheetBook::TSelection{1, 1, 3, 4}));
        book->SetSelection(1, 1, 2, 2);
        // The fixed corner is still B2, so a target above and left of it gives A1:B2. The old
        // right and bottom edges are dropped, not kept as a union.
        module->DoSelectCellsWithShift(book, 0, 0);
        QVERIFY(book->Selection() == (TcxSpreadSheetBook::TSelection{0, 0, 1, 1}));
        // A selection of -1 means that there is none. Without a fixed corner there is nothing to
        // extend, so it stays that way.
        book->SetSelection(-1, -1, -1, -1);
        module->DoSelectCellsWithShift(book, 3, 3);
        QCOMPARE(book->Selection().Left, -1);
        book->VisibleRight = 5;
        book->VisibleBottom = 8;
        // This cell lies in row 20, far below the visible bottom of 8, so selecting everything has
        // to reach beyond the view. To the right the content ends at column 1, and the result goes
        // one past the visible column 5, to 6.
        book->Book()->SetCellText(0, 20, 1, QStringLiteral("x"));
        module->DoSelectAll(book);
        QVERIFY(book->Selection() == (TcxSpreadSheetBook::TSelection{0, 0, 6, 20}));
    }

    void sheets()
    {
        QStringList answers;
        // Hands out the prepared answers one by one. With none left it returns false, which is a
        // cancelled dialog, so an unexpected question cannot rename anything.
        module->CaptionDialog = [&answers](const QString&, QString& io) {
            if (answers.isEmpty())
                return false;
            io = answers.takeFirst();
            return true;
        };
        // The two answers belong to the two confirmed deletions at the end, No first and then Yes.
        KcTest::BoxAnswerer boxes({QMessageBox::No, QMessageBox::Yes});
        // The workbook starts with a single sheet, and the last one cannot be deleted.
        module->DeleteTable(book);
        QCOMPARE(boxes.Texts.last(), QStringLiteral("Es muss min. eine Tabelle vorhanden sein."));
        // The blanks around the name have to be trimmed, as the caption check below shows.
        answers = {QStringLiteral(" Tabelle1 ")};
        module->AddTable(book); // an existing name is accepted
        QCOMPARE(book->PageCount(), 2);
        QCOMPARE(book->Book()->Sheet(1).Caption, QStringLiteral("Tabelle1"));
        answers = {QStringLiteral("Tabelle1")};
        // Renaming works on the active page, so the new sheet has to be made active first.
        book->SetActivePage(1);
        // Adding lets a duplicate name pass, renaming does not: the first sheet is called Tabelle1
        // as well.
        module->EditTable(book); // the other sheet's name: refused
        QCOMPARE(boxes.Texts.last(), QStringLiteral("Tabellenbezeichnung bereits vorhanden."));
        answers = {QStringLiteral("Kosten")};
        module->EditTable(book);
        QCOMPARE(book->Book()->Sheet(1).Caption, QStringLiteral("Kosten"));
        answers = {QStringLiteral("Kosten")};
        module->EditTable(book); // its own name: accepted
        QCOMPARE(book->Book()->Sheet(1).Caption, QStringLiteral("Kosten"));
        module->MoveTableRight(book); // the last sheet: nothing
        QCOMPARE(book->ActivePage(), 1);
        module->MoveTableLeft(book);
        QCOMPARE(book->Book()->Sheet(0).Caption, QStringLiteral("Kosten"));
        // The active page follows the moved sheet from position 1 to 0, so the next command still
        // acts on Kosten.
        QCOMPARE(book->ActivePage(), 0);
        module->MoveTableLeft(book); // the first sheet: nothing
        QCOMPARE(book->Book()->Sheet(0).Caption, QStringLiteral("Kosten"));
        module->DeleteTable(book); // answered No
        QCOMPARE(book->PageCount(), 2);
        module->DeleteTable(book); // answered Yes
        QCOMPARE(book->PageCount(), 1);
        // Kosten was active and is gone; the sheet that is left has moved up to index 0.
        QCOMPARE(book->Book()->Sheet(0).Caption, QStringLiteral("Tabelle1"));
        QCOMPARE(boxes.Titles.last(), QStringLiteral("Bestätigung"));
        QVERIFY(book->Protected());
    }

    void lockCustomFormula()
    {
        Sheet::TWorkbook* wb = book->Book();
        wb->SetCellText(0, 0, 0, QStringLiteral("2"));
        // The lower-case name has to be found too. The formula reads back with SUM in capitals.
        wb->SetCellText(0, 1, 0, QStringLiteral("=sum(A1)+1"));
        wb->SetCellText(0, 2, 0, QStringLiteral("=A1*2"));
        module->LockCustomFormula(book, {QStringLiteral("SUM")});
        // Locking turns the formula into text by putting a marker in front, so the cell is no
        // longer calculated. The formula stays readable behind the marker, which lets unlocking
        // restore it.
        QCOMPARE(wb->CellText(0, 1, 0), QStringLiteral("'<!>=SUM(A1)+1"));
        QVERIFY(wb->Value(0, 1, 0).IsText());
        // This formula uses none of the listed functions and is left alone.
        QCOMPARE(wb->CellText(0, 2, 0), QStringLiteral("=A1*2"));
        // The three entries above had filled the history. Locking empties it, so an undo cannot
        // reach back past the change.
        QCOMPARE(wb->UndoStack()->count(), 0);
        module->UnlockCustomFormula(book, {QStringLiteral("SUM")});
        QCOMPARE(wb->CellText(0, 1, 0), QStringLiteral("=SUM(A1)+1"));
        // The restored formula is calculated again: SUM(A1) is 2, plus 1 gives 3.
        QCOMPARE(wb->Value(0, 1, 0), Sheet::TValue::FromNumber(3));
        // The empty list changes no cell; the history is gone all the same.
        wb->SetCellText(0, 0, 0, QStringLiteral("5"));
        module->LockCustomFormula(book, CustomFormulaNames());
        QCOMPARE(wb->CellText(0, 1, 0), QStringLiteral("=SUM(A1)+1"));
        QCOMPARE(wb->UndoStack()->count(), 0);
    }

    // The export writes the values of custom formulas; the workbook keeps its
    // cells and its history, and a workbook without automatic recalculation
    // is recalculated.
    void exportReplacesCustomFormulas()
    {
        Sheet::TWorkbook* wb = book->Book();
        wb->SetCellText(0, 0, 0, QStringLiteral("2"));
        wb->SetCellText(0, 1, 0, QStringLiteral("=ABS(A1)*3"));
        wb->SetCellText(0, 2, 0, QStringLiteral("=A1+1"));
        // Recalculation is switched off after the formulas were entered with A1 = 2. The change to
        // -4 then leaves old results behind, 6 and 3, which an export without a recalculation
        // would write.
        book->SetAutoRecalc(false);
        wb->SetCellText(0, 0, 0, QStringLiteral("-4"));
        // Taken after the last edit, so that any step added or lost by the export shows up.
        const int steps = wb->UndoStack()->count();
        const QString file = dir.filePath(QStringLiteral("export.xlsx"));
        module->ReplaceFormulaAndExport(book, {QStringLiteral("ABS")}, file);
        Sheet::TWorkbook written;
        Sheet::LoadXlsx(written, file);
        // ABS(-4) * 3 is 12; the old value would have been 6. The result is stored as text, not as
        // a number.
        QCOMPARE(written.CellText(0, 1, 0), QStringLiteral("12"));
        QVERIFY(written.Value(0, 1, 0).IsText());
        QCOMPARE(written.CellText(0, 2, 0), QStringLiteral("=A1+1"));
        QCOMPARE(wb->CellText(0, 1, 0), QStringLiteral("=ABS(A1)*3"));
        // The workbook itself has been recalculated too: -4 + 1 is -3.
        QCOMPARE(wb->Value(0, 2, 0), Sheet::TValue::FromNumber(-3));
        QCOMPARE(wb->UndoStack()->count(), steps);
        QVERIFY(wb->UndoStack()->canUndo());
    }

    // Without custom functions (the program's empty list) nothing is
    // replaced: the workbook is written as it is, without a copy of it, and
    // recalculated first when it does not recalculate itself; it keeps its
    // cells and its history.
    void exportWithoutCustomFormulasWritesTheWorkbook_data()
    {
        QTest::addColumn<bool>("autoRecalc");
        QTest::newRow("automatic recalculation") << true;
        QTest::newRow("automatic recalculation off") << false;
    }

    void exportWithoutCustomFormulasWritesTheWorkbook()
    {
        QFETCH(bool, autoRecalc);
        Sheet::TWorkbook* wb = book->Book();
        wb->SetCellText(0, 0, 0, QStringLiteral("2"));
        wb->SetCellText(0, 1, 0, QStringLiteral("=ABS(A1)*3"));
        // With A1 = 2 this gives 4, with A1 = 7 it gives the error value. The change of A1 below
        // thus also shows whether an error result reaches the file.
        wb->SetCellText(0, 2, 0, QStringLiteral("=IF(A1>5;NA();A1*2)"));
        book->SetAutoRecalc(autoRecalc);
        wb->SetCellText(0, 0, 0, QStringLiteral("7"));
        const int steps = wb->UndoStack()->count();
        // The counter belongs to the class, not to one workbook, so only the difference over the
        // call says something.
        const qint64 copies = Sheet::TWorkbook::Copies();
        const QString file = dir.filePath(QStringLiteral("ohne.xlsx"));
        module->ReplaceFormulaAndExport(book, CustomFormulaNames(), file);
        QCOMPARE(Sheet::TWorkbook::Copies(), copies);
        Sheet::TWorkbook written;
        Sheet::LoadXlsx(written, file);
        QCOMPARE(written.CellText(0, 1, 0), QStringLiteral("=ABS(A1)*3"));
        // ABS(7) * 3 is 21. Without a recalculation the row with the automatic one switched off
        // would still show 6.
        QCOMPARE(written.Value(0, 1, 0), Sheet::TValue::FromNumber(21));
        QCOMPARE(written.Value(0, 2, 0), Sheet::TValue::FromError(Sheet::TErrorCode::NA));
        QCOMPARE(wb->Value(0, 1, 0), Sheet::TValue::FromNumber(21));
        QCOMPARE(wb->UndoStack()->count(), steps);
        QVERIFY(wb->UndoStack()->canUndo());
        // With a custom function the replacement works on a copy.
        module->ReplaceFormulaAndExport(book, {QStringLiteral("ABS")}, file);
        // The copy protects the user's workbook, since the formulas are replaced by values before
        // writing. Exactly one copy is enough.
        QCOMPARE(Sheet::TWorkbook::Copies(), copies + 1);
    }

    // A failure while writing leaves the workbook, and its history, as it was.
    void exportFailureKeepsWorkbook()
    {
        Sheet::TWorkbook* wb = book->Book();
        wb->SetCellText(0, 0, 0, QStringLiteral("=ABS(-2)"));
        const int steps = wb->UndoStack()->count();
        // The folder "fehlt" does not exist, so writing fails. ABS is listed as custom, so the
        // failure hits the path that replaces formulas, where a workbook changed in place would
        // have lost its formula.
        QVERIFY_THROWS_EXCEPTION(Sheet::TWorkbookFileError,
                                 module->ReplaceFormulaAndExport(book, {QStringLiteral("ABS")},
                                                                 dir.filePath(QStringLiteral("fehlt/export.xlsx"))));
        QCOMPARE(wb->CellText(0, 0, 0), QStringLiteral("=ABS(-2)"));
        QCOMPARE(wb->UndoStack()->count(), steps);
        QVERIFY(book->Protected());
    }

    void copyBook_data()
    {
        QTest::addColumn<bool>("file");
        QTest::newRow("memory") << false;
        QTest::newRow("file") << true;
    }

    void copyBook()
    {
        QFETCH(bool, file);
        // The route through a file writes its temporary file into this global folder, so it has to
        // exist before the copy.
        TempFolder = dir.path();
        Sheet::TWorkbook* wb = book->Book();
        wb->SetCellText(0, 0, 0, QStringLiteral("4"));
        wb->SetCellText(0, 1, 0, QStringLiteral("=A1*A1"));
        // A second sheet, the active page and the hidden grid are state beyond the cells of the
        // first sheet, and the copy has to carry them over.
        wb->AddSheet(QStringLiteral("Zwei"));
        book->SetActivePage(1);
        book->ShowGrid = false;
        TcxSpreadSheetBook dest;
        QByteArray stream;
        // This overload also hands back the written workbook as bytes, whichever of the two routes
        // is taken.
        module->CopySpreadSheetBook(book, &dest, &stream, file);
        QCOMPARE(dest.PageCount(), 2);
        QCOMPARE(dest.Book()->CellText(0, 1, 0), QStringLiteral("=A1*A1"));
        QCOMPARE(dest.Book()->Value(0, 1, 0), Sheet::TValue::FromNumber(16));
        QCOMPARE(dest.ActivePage(), 1);
        QVERIFY(!dest.ShowGrid);
        QCOMPARE(dest.Selection().Left, -2);
        QVERIFY(dest.Protected());
        QVERIFY(!stream.isEmpty());
        // The temporary file must be gone after a successful copy. On the memory route it should
        // never have appeared.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("TempCopy.xlsx"))));
        TcxSpreadSheetBook fromStream;
        // The bytes have to be complete on their own: a control that never saw the source loads
        // them and has the value 16.
        fromStream.LoadFromStream(stream);
        QCOMPARE(fromStream.Book()->Value(0, 1, 0), Sheet::TValue::FromNumber(16));
    }

    // Without the temporary folder, or when writing into it fails midway,
    // the destination stays as it was.
    void copyFailureKeepsDestination()
    {
        book->Book()->SetCellText(0, 0, 0, QStringLiteral("neu"));
        TcxSpreadSheetBook dest;
        dest.Book()->SetCellText(0, 0, 0, QStringLiteral("alt"));
        // A folder that was never created. This case is reported in a message box and the call
        // returns normally, while a failed write further down throws.
        TempFolder = dir.filePath(QStringLiteral("gibtsnicht"));
        KcTest::BoxAnswerer boxes;
        module->CopySpreadSheetBook(book, &dest, true);
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Temp-Verzeichnis \"%1\" nicht gefunden.").arg(TempFolder)});
        QCOMPARE(dest.Book()->CellText(0, 0, 0), QStringLiteral("alt"));
        TempFolder = dir.path();
        // A directory with the name of the temporary file blocks writing although the folder
        // itself exists.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("TempCopy.xlsx"))); // the file cannot be written
        QVERIFY_THROWS_EXCEPTION(Sheet::TWorkbookFileError, module->CopySpreadSheetBook(book, &dest, true));
        QCOMPARE(dest.Book()->CellText(0, 0, 0), QStringLiteral("alt"));
        // The folder is shared by the tests, and copyBook expects this name to be free.
        QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("TempCopy.xlsx")));
    }

    // The catalogue: the engine computes every function it names (and NA
    // beside them); the mended templates.
    void catalogue()
    {
        module->InitFormula();
        TMemTable* t = module->dxMemFormula;
        QStringList groups, functions;
        QHash<QString, QString> syntax, info;
        for (t->First(); !t->Eof(); t->Next()) {
            const QString text = t->FieldByName(QStringLiteral("FORTXT"))->AsString();
            // A value of -1 in FORPAR marks a group row. It has a title but no syntax, and it is
            // kept out of the function lists.
            if (t->FieldByName(QStringLiteral("FORPAR"))->AsInteger() == -1) {
                groups << text;
                QVERIFY(t->FieldByName(QStringLiteral("FORSYN"))->AsString().isEmpty());
                continue;
            }
            syntax.insert(text, t->FieldByName(QStringLiteral("FORSYN"))->AsString());
            info.insert(text, t->FieldByName(QStringLiteral("FORINF"))->AsString());
            // Operators such as "+" sit in the table like functions but are not known to the
            // engine by name, so only entries starting with a letter go into the comparison.
            if (text.front().isLetter())
                functions << text;
        }
        QCOMPARE(t->RecordCount(), 100);
        QCOMPARE(groups, (QStringList{"Mathematik", "Statistik", "Logik", "Datum/Zeit", "Text", "Prüfung", "Operatoren"}));
        // The table is ordered by group and the engine has its own order, so both lists are sorted
        // before they are compared.
        functions.sort();
        QStringList engine = Sheet::FunctionNames();
        // NA is computed for the files of other programs; the catalogue
        // does not offer it.
        QVERIFY(engine.removeOne(QStringLiteral("NA")));
        engine.sort();
        QCOMPARE(functions, engine);
        QCOMPARE(syntax.value("LOG"), QStringLiteral("=LOG(Zahl;Basis)"));
        QCOMPARE(syntax.value("PI"), QStringLiteral("=PI()"));
        // An operator is inserted as it stands, so its syntax has no equal sign in front, unlike
        // that of a function.
        QCOMPARE(syntax.value("+"), QStringLiteral("+"));
        QCOMPARE(syntax.value("RIGHT"), QStringLiteral("=RIGHT(Text;Anzahl)"));
        QCOMPARE(syntax.value("COUNTIF"), QStringLiteral("=COUNTIF(Bereich;Kriterien)"));
        QCOMPARE(syntax.value("AND"), QStringLiteral("=AND(Prüfung1;Prüfung2;...)"));
        QCOMPARE(syntax.value("OR"), QStringLiteral("=OR(Prüfung1;Prüfung2;...)"));
        QVERIFY(info.value("EVEN").contains(QStringLiteral("gerade")));
        QVERIFY(info.value("FIXED").contains(QStringLiteral("Text")));
        QVERIFY(info.value("AVERAGEA").contains(QStringLiteral("Texte zählen als 0")));
        QVERIFY(info.value("SIGN").isEmpty());
        // The help names truth values and errors as the cells show them.
        const QString truth = Sheet::ValueToText(Sheet::TValue::FromBool(true));
        const QString notAvailable = Sheet::ValueToText(Sheet::TValue::FromError(Sheet::TErrorCode::NA));
        QVERIFY2(info.value("TRUE").contains(truth), qPrintable(truth));
        QVERIFY(info.value("ISNUMBER").contains(truth));
        QVERIFY(info.value("FALSE").contains(Sheet::ValueToText(Sheet::TValue::FromBool(false))));
        QVERIFY2(info.value("ISNA").contains(notAvailable), qPrintable(notAvailable));
        QVERIFY(info.value("ISERR").contains(notAvailable));
        // Built twice, the catalogue is the same.
        module->InitFormula();
        // Filling again has to replace the old rows; appending would give 200.
        QCOMPARE(t->RecordCount(), 100);
    }

    void addFormulaToEdit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("cursor");
        // The parameters between the brackets end up selected, so typing replaces them. "=LOG(" is
        // 5 characters and "Zahl;Basis" 10, which puts the cursor at 15, before the closing
        // bracket.
        QTest::newRow("empty bar") << QString() << 0 << "=LOG(Zahl;Basis)" << "=LOG(Zahl;Basis)" << "Zahl;Basis" << 15;
        // Behind existing text the template loses its own equal sign. The cursor is at 4 + 4 + 10
        // = 18.
        QTest::newRow("after text") << "=A1+" << 4 << "=LOG(Zahl;Basis)" << "=A1+LOG(Zahl;Basis)" << "Zahl;Basis" << 18;
        // With empty brackets there is nothing to select, and the cursor goes behind the closing
        // one.
        QTest::newRow("no parameters") << QString() << 0 << "=PI()" << "=PI()" << QString() << 5;
        QTest::newRow("operator") << "=A1" << 3 << "+" << "=A1+" << QString() << 4;
        // A template that is nothing but "=" is the comparison operator, so its sign must not be
        // stripped.
        QTest::newRow("equal sign kept") << "=A1" << 3 << "=" << "=A1=" << QString() << 4;
        // The text is inserted at the cursor and "*B1" moves behind it. The selection ends at 3 +
        // 4 + 7 = 14.
        QTest::newRow("middle") << "=A1*B1" << 3 << "=SUM(Bereich)" << "=A1SUM(Bereich)*B1" << "Bereich" << 14;
        // A template of blanks changes neither the text nor the cursor.
        QTest::newRow("blank template") << "=A1" << 3 << "  " << "=A1" << QString() << 3;
    }

    void addFormulaToEdit()
    {
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(QString, formula);
        QFETCH(QString, after);
        QFETCH(QString, selected);
        QFETCH(int, cursor);
        QLineEdit edit;
        edit.setText(before);
        // The position has to be set after setText, which moves the cursor to the end.
        edit.setCursorPosition(caret);
        module->AddFormulaToEdit(&edit, formula, true);
        QCOMPARE(edit.text(), after);
        QCOMPARE(edit.selectedText(), selected);
        QCOMPARE(edit.cursorPosition(), cursor);
    }

    // The tool window: groups sorted; "Einfügen" on a group row inserts nothing.
    void formulaWindow()
    {
        // The window shows the catalogue, so the table has to be filled before the window is made.
        module->InitFormula();
        auto* window = new TGlobal_SpreadSheetFormula_Form;
        QLineEdit edit;
        edit.setText(QStringLiteral("=A1"));
        window->LoadEdit(&edit);
        window->show();
        QAbstractItemModel* model = window->TreeList1->model();
        QStringList groups;
        for (int i = 0; i < model->rowCount(); ++i)
            groups << model->index(i, 0).data().toString();
        // The catalogue itself starts with Mathematik; in the window the groups are in
        // alphabetical order.
        QCOMPARE(groups, (QStringList{"Datum/Zeit", "Logik", "Mathematik", "Operatoren", "Prüfung", "Statistik", "Text"}));
        // Row 0 on the top level is the group Datum/Zeit, which has no template to insert.
        window->TreeList1->setCurrentIndex(model->index(0, 0));
        QTest::mouseClick(window->ButtonInsert, Qt::LeftButton);
        QCOMPARE(edit.text(), QStringLiteral("=A1"));
        const QModelIndex date = model->index(0, 0);
        // The first entry below the group. Choosing it also fills the syntax field, checked in the
        // next line.
        window->TreeList1->setCurrentIndex(model->index(0, 0, date)); // DATE
        QCOMPARE(window->EditFORSYN->text(), QStringLiteral("=DATE(Jahr;Monat;Tag)"));
        // Position 3 is the end of "=A1", so the template follows it and drops its equal sign.
        edit.setCursorPosition(3);
        QTest::mouseClick(window->ButtonInsert, Qt::LeftButton);
        QCOMPARE(edit.text(), QStringLiteral("=A1DATE(Jahr;Monat;Tag)"));
        window->close();
    }

    // The program's registration makes the service module and wires the
    // export service to it.
    void registration()
    {
        RegisterArchiveSubsystem();
        TGlobal_Export_Form exportForm;
        // The export form has to be known before the service modules are created, because their
        // creation sets its ReplaceFormulaAndExport.
        Global_Export_Form = &exportForm;
        // The test's own module is removed first, so that the global pointer checked below comes
        // from the registration.
        module.reset();
        CreateServiceModules();
        QVERIFY(Global_SpreadSheet_Form);
        QVERIFY(exportForm.ReplaceFormulaAndExport);
        book->Book()->SetCellText(0, 0, 0, QStringLiteral("7"));
        // The export service does not take the control directly but through this adapter, which
        // refers to the control of the test.
        TSpreadSheetExportBook adapter(book);
        const QString file = dir.filePath(QStringLiteral("registriert.xlsx"));
        exportForm.ReplaceFormulaAndExport(&adapter, CustomFormulaNames(), file);
        QVERIFY(QFile::exists(file));
        // What the file cannot hold fails with the reason translated.
        book->Book()->SetCellText(0, 1, 0, QString(40000, QLatin1Char('a')));
        // A plain try block is used because the text of the exception matters, not just its type.
        // QFAIL leaves the test if nothing is thrown.
        try {
            exportForm.ReplaceFormulaAndExport(&adapter, CustomFormulaNames(), dir.filePath(QStringLiteral("zulang.xlsx")));
            QFAIL("exported");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Der Text der Zelle Tabelle1!A2 ist länger als 32.767 Zeichen."));
        }
        // The program's caption dialog: confirmed text taken, the dialog freed.
        KcTest::OnNextModal([](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_Caption_Form*>(w);
            QVERIFY(dialog);
            dialog->EditCaption->setText(QStringLiteral("Kosten"));
            dialog->BitBtnOK->click();
        });
        QString caption = QStringLiteral("Tabelle2");
        QVERIFY(Global_SpreadSheet_Form->CaptionDialog(QStringLiteral("Neue Tabelle"), caption));
        QCOMPARE(caption, QStringLiteral("Kosten"));
        // A deferred deletion waits for an event loop, and none is running here. The pending
        // deletions are carried out by hand so that the global pointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Global_Caption_Form);
        FreeServiceModules();
        QVERIFY(!Global_SpreadSheet_Form);
        // exportForm is local and dies at the end of this test, so the global pointer must not
        // keep its address.
        Global_Export_Form = nullptr;
    }
};

// Supplies the main function for the class. The moc file is included after it because a class with
// Q_OBJECT defined in a source file needs its generated code in the same unit.
KC_TEST_MAIN(TestSpreadSheetCommands)
#include "tst_spreadsheetcommands.moc"
