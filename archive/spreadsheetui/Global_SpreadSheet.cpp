/*
 * Carries out the commands of a spreadsheet editor on the book handed to each call: clipboard,
 * selection, fill and sort, formats, rows and columns, sheets, formula locking, copying and
 * export. A command usually reads the selection, gives up when there is none, and then changes the
 * workbook inside a helper that lifts the protection, batches updates or groups undo steps, and
 * restores the state in its destructor. Dialogs are reached through callable members set in the
 * constructor, and they report through the shared LastDialogResult, which callers keep with a
 * guard. Copy and paste share two process-wide values, the cell clipboard and the text last
 * copied, which have to be changed together. Separately, the form fills a table with a two-level
 * catalogue of functions and inserts a chosen template into an edit field or memo.
 */
#include "archive/spreadsheetui/Global_SpreadSheet.h"

#include "archive/spreadsheet/SheetClipText.h"
#include "archive/spreadsheet/WorkbookFile.h"
#include "archive/spreadsheetui/Global_SpreadSheetModify.h"
#include "archive/spreadsheetui/Global_SpreadSheetNames.h"
#include "archive/spreadsheetui/Global_SpreadSheetReplace.h"
#include "archive/spreadsheetui/Global_SpreadSheetSize.h"
#include "archive/spreadsheetui/Global_SpreadSheetStyleDesigner.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Caption.h"
#include "core/util/Globals.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "platform/state/GlobalsReset.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUndoStack>

// Does not own the form. The constructor leaves it alone, so whoever creates the form assigns it;
// the destructor sets it back to null.
TGlobal_SpreadSheet_Form* Global_SpreadSheet_Form = nullptr;

// Both values have to go together. If the remembered text stayed while the cells were gone, a
// paste would take that text for the program's own copy, look into the empty cell clipboard and do
// nothing. With both empty, the same text counts as foreign and is pasted as text.
void ResetSpreadSheetGlobals()
{
    TcxSpreadSheetBook::Clipboard() = Sheet::TClip();
    Sheet::LastClipText().clear();
}

// Returns a reference to a static list, so it stays valid for the run of the program. The list is
// empty, and LockCells() returns at once for such a list, so the lock and unlock calls in
// CopySpreadSheetBook() change no cell.
const QStringList& CustomFormulaNames()
{
    static const QStringList none;
    return none;
}

namespace {

// The wrapping kinds of the commands, each undone in reverse order also
// when the action fails.
class TUnprotect {
public:
    // The destructor sets the protection to true without looking at the former state. Brackets of
    // this kind therefore must not be nested: the inner one would protect the book again while the
    // outer action is still writing.
    explicit TUnprotect(TcxSpreadSheetBook* b) : m_b(b) { m_b->SetProtected(false); }
    ~TUnprotect() { m_b->SetProtected(true); }

private:
    TcxSpreadSheetBook* m_b;
};

class TUpdate {
public:
    // Pairs BeginUpdate() with EndUpdate() also on an early return or an exception. Declared
    // before the other guards it is destroyed last, so the protection is back and the undo group
    // closed before the update ends.
    explicit TUpdate(TcxSpreadSheetBook* b) : m_b(b) { m_b->BeginUpdate(); }
    ~TUpdate() { m_b->EndUpdate(); }

private:
    TcxSpreadSheetBook* m_b;
};

class TComplexAction {
public:
    // The caption names the group that StopComplexAction() closes, so the changes made in between
    // belong to one action.
    TComplexAction(TcxSpreadSheetBook* b, const QString& caption) : m_b(b) { m_b->StartComplexAction(caption); }
    ~TComplexAction() { m_b->StopComplexAction(); }

private:
    TcxSpreadSheetBook* m_b;
};

// P
void Protected(TcxSpreadSheetBook* b, const std::function<void()>& action)
{
    // For commands that need write access but neither a batch nor an undo group. A return inside
    // the action leaves just the lambda; the guard still protects the book again.
    TUnprotect p(b);
    action();
}

// U
void Batched(TcxSpreadSheetBook* b, const std::function<void()>& action)
{
    // The order of the two guards matters: destruction runs backwards, so the book is protected
    // again while the update is still open, and EndUpdate() comes last.
    TUpdate u(b);
    TUnprotect p(b);
    action();
}

// G
void UndoGroup(TcxSpreadSheetBook* b, const QString& caption, const std::function<void()>& action)
{
    {
        // Opened as update, group, unprotect and closed in reverse. The inner block makes sure the
        // three guards are gone before UpdateControl() runs, so the control is refreshed after the
        // batch and not within it.
        TUpdate u(b);
        TComplexAction c(b, caption);
        TUnprotect p(b);
        action();
    }
    b->UpdateControl();
}

// S
void Sizes(TcxSpreadSheetBook* b, const std::function<void()>& action)
{
    {
        // Here the protection comes back after UpdateControl(), unlike in UndoGroup(), so no guard
        // object is used and the failure path needs its own catch. That path protects the book,
        // lets the update end by unwinding and passes the exception on without a refresh.
        TUpdate u(b);
        b->SetProtected(false);
        try {
            action();
        } catch (...) {
            b->SetProtected(true);
            throw;
        }
    }
    b->UpdateControl();
    b->SetProtected(true);
}

// Errors of the control that the clipboard and fill commands swallow.
void Swallow(const std::function<void()>& action)
{
    // Stops exceptions derived from std::exception; anything else passes through. The caller gets
    // no sign of a failure, so code after a Swallow() call must not assume that the action ran to
    // its end.
    try {
        action();
    } catch (const std::exception&) {
    }
}

// A dialog of the editor keeps the dialog result of its caller.
class TKeepDialogResult {
public:
    // Needed because LastDialogResult is one shared variable: a dialog opened by a command
    // overwrites it, and a surrounding dialog that reads it later would see the wrong answer. The
    // guard has to live until the dialog has returned and its own result has been read.
    TKeepDialogResult() : m_saved(LastDialogResult) {}
    ~TKeepDialogResult() { LastDialogResult = m_saved; }

private:
    int m_saved;
};

// A negative Left or Top means that nothing is selected. ClearSpreadSheetBook() sets -1 and
// CopySpreadSheetBook() sets -2 for this; both fail the test here.
bool HasSelection(TcxSpreadSheetBook* b)
{
    const auto s = b->Selection();
    return s.Left >= 0 && s.Top >= 0;
}

// Rows and columns count from 0 inside the program and from 1 in R1C1 text: row 0, column 2 gives
// "R1C3". The absolute flag has an effect just in the other style, where it is passed for the row
// and the column alike.
QString SheetRef(int row, int col, bool r1c1, bool absolute)
{
    if (r1c1)
        return QStringLiteral("R%1C%2").arg(row + 1).arg(col + 1);
    return Sheet::CellName(row, col, absolute, absolute);
}

} // namespace

TGlobal_SpreadSheet_Form::TGlobal_SpreadSheet_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_SpreadSheet_Form"));
    dxMemFormula = new TMemTable(this);
    dxMemFormula->setObjectName(QStringLiteral("dxMemFormula"));
    // The table holds a tree. FORNUM is the number of a row and FORPAR the number of its parent,
    // -1 for a group. FORTXT is the name shown, FORSYN the template to insert and FORINF the
    // description. InsertFormula() fills these fields by name, so a renamed field has to be
    // changed there too.
    dxMemFormula->AddField(QStringLiteral("FORNUM"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Nummer");
    dxMemFormula->AddField(QStringLiteral("FORPAR"), TFieldType::ftInteger);
    dxMemFormula->AddField(QStringLiteral("FORTXT"), TFieldType::ftString, 100)->DisplayLabel = QStringLiteral("Bezeichnung");
    dxMemFormula->AddField(QStringLiteral("FORSYN"), TFieldType::ftString, 200);
    dxMemFormula->AddField(QStringLiteral("FORINF"), TFieldType::ftString, 1000);
    dxMemFormula_Data = new TDataSource(dxMemFormula, this);
    dxMemFormula_Data->setObjectName(QStringLiteral("dxMemFormula_Data"));

    // The dialogs of the commands.
    SizeDialog = [](const QString& iTitle, double& ioSize) {
        // The unit conversion depends on the title: the translated word for column width selects
        // columns, any other title rows. SetSize() has to pass exactly this translated text, or a
        // width would be converted as a row height.
        const bool cols = iTitle == TranslateText(QStringLiteral("Spaltenbreite"));
        int points = kc::archive::SpreadSheetSizeToPoints(cols, ioSize);
        // The dialog works on whole points, so the size is converted on the way in and back on the
        // way out. On cancel ioSize keeps the value it came with.
        if (!kc::archive::ExecSpreadSheetSize(iTitle, points))
            return false;
        ioSize = kc::archive::SpreadSheetSizeFromPoints(cols, points);
        return true;
    };
    CellsDialog = [](const QString& iMode, int& oShift) {
        int mode = 0;
        if (!kc::archive::ExecSpreadSheetModify(iMode, mode))
            return false;
        // The dialog's kinds (0 sideways, 1 up or down, 2 whole columns,
        // 3 whole rows) as the command's shifts.
        static const int shifts[4] = {1, 0, 3, 2};
        // Worked through: the dialog's 2, whole columns, becomes 3, which ChangeCells() handles
        // with InsertCols() or DeleteCols(). A mode outside 0 to 3 falls back to 0, the up or down
        // shift, so the array is not read beyond its end.
        oShift = mode >= 0 && mode < 4 ? shifts[mode] : 0;
        return true;
    };
    NamesDialog = [](TcxSpreadSheetBook* iBook) { kc::archive::ExecSpreadSheetNames(iBook); };
    ReplaceDialog = [](TcxSpreadSheetBook* iBook) { kc::archive::ExecSpreadSheetReplace(iBook); };
    FormatDialog = [](TcxSpreadSheetBook* iBook) { kc::archive::ExecSpreadSheetStyleDesigner(iBook); };
    CaptionDialog = [](const QString& iTitle, QString& ioCaption) {
        // The lambda loads the form before the user sees it. The answer comes back through two
        // shared variables, LastDialogResult and EnteredCaption, which have to be read before
        // another dialog runs.
        RunDialog(Global_Caption_Form, QApplication::activeWindow(), [&](TGlobal_Caption_Form& form) {
            form.LoadCaption(iTitle, ioCaption);
        });
        if (LastDialogResult != DialogResult::OK)
            return false;
        ioCaption = EnteredCaption;
        return true;
    };
    // The font dialog offers no colour, so the second parameter has no name and the caller's
    // colour comes back as it was. The font is written just when the user confirms.
    FontDialog = [](QFont& ioFont, QColor&) {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, ioFont, QApplication::activeWindow());
        if (ok)
            ioFont = f;
        return ok;
    };
    // Held as a callable like the dialogs, so the key state can be supplied from elsewhere.
    // MyCellsNameByRef() also copes with an empty one.
    CtrlDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
}

TGlobal_SpreadSheet_Form::~TGlobal_SpreadSheet_Form()
{
    // The comparison protects a newer form: if the global already points to another instance,
    // destroying this one must not clear it.
    if (Global_SpreadSheet_Form == this)
        Global_SpreadSheet_Form = nullptr;
}

// History and clipboard.

void TGlobal_SpreadSheet_Form::DoUndo(TcxSpreadSheetBook* iBook)
{
    // Undo writes to cells, so it needs the same unprotected batch as a command. With nothing to
    // undo, the stack does nothing.
    Batched(iBook, [&] { iBook->Book()->UndoStack()->undo(); });
}

void TGlobal_SpreadSheet_Form::DoRedo(TcxSpreadSheetBook* iBook)
{
    Batched(iBook, [&] { iBook->Book()->UndoStack()->redo(); });
}

namespace {

// The copied cells also go to the system clipboard as tab-separated text,
// for other programs.
void CopyToSystemClipboard(TcxSpreadSheetBook* iBook, bool iCut)
{
    // The program's own clipboard is filled first, and the text follows just when there is a
    // selection. Without one, the remembered text and the system clipboard keep their former
    // content.
    iBook->CopyToClipboard(iCut);
    if (!HasSelection(iBook))
        return;
    // The text is remembered before it is handed to the system clipboard. ForeignClipboardText()
    // compares against this value, so both must be the same string; otherwise a paste would treat
    // the program's own copy as foreign and bring in plain text instead of cells.
    Sheet::LastClipText() = Sheet::RangeToClipText(*iBook->Book(), iBook->ActivePage(), iBook->SelectionRange());
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setText(Sheet::LastClipText());
}

// Text on the system clipboard that another program put there; empty when
// it holds nothing or the cells this program copied last.
QString ForeignClipboardText()
{
    QClipboard* clip = QGuiApplication::clipboard();
    const QString text = clip ? clip->text() : QString();
    // Origin is judged by the text alone. The same characters placed there by another program
    // count as the program's own copy, and the paste then takes the cell clipboard. An empty
    // result tells DoPaste() to do just that.
    return text == Sheet::LastClipText() ? QString() : text;
}

} // namespace

void TGlobal_SpreadSheet_Form::DoCut(TcxSpreadSheetBook* iBook)
{
    // Swallow() lies inside the batch, so a failing copy or cut still ends with the book protected
    // and the update closed.
    Batched(iBook, [&] { Swallow([&] { CopyToSystemClipboard(iBook, true); }); });
}

void TGlobal_SpreadSheet_Form::DoCopy(TcxSpreadSheetBook* iBook)
{
    Batched(iBook, [&] { Swallow([&] { CopyToSystemClipboard(iBook, false); }); });
}

void TGlobal_SpreadSheet_Form::DoPaste(TcxSpreadSheetBook* iBook)
{
    // Foreign text has precedence over the program's own clipboard, so the latest copy wins,
    // whichever program it came from. With no foreign text and an empty cell clipboard nothing
    // happens, and no undo step is opened.
    Batched(iBook, [&] {
        if (!HasSelection(iBook))
            return;
        if (const QString text = ForeignClipboardText(); !text.isEmpty()) {
            const auto s = iBook->Selection();
            // The macro makes the whole paste one undo step, however many cells the text fills.
            iBook->Book()->BeginMacro(QStringLiteral("Paste"));
            // PasteClipRows() takes the row before the column, while PasteFromClipboard() further
            // down takes the column before the row. Exchanging them would compile and paste at the
            // mirrored position.
            Sheet::PasteClipRows(*iBook->Book(), iBook->ActivePage(), s.Top, s.Left, Sheet::ClipTextToRows(text));
            iBook->Book()->EndMacro();
            return;
        }
        if (TcxSpreadSheetBook::Clipboard().IsEmpty())
            return;
        TWaitCursor wait;
        Swallow([&] {
            const auto s = iBook->Selection();
            iBook->Book()->BeginMacro(QStringLiteral("Paste"));
            // Shrinks the range to its first cell: with B2:D5 selected, just B2 is cleared
            // beforehand. The pasted block starts there and takes its size from the clipboard, not
            // from the selection.
            Sheet::TRange topLeft = iBook->SelectionRange();
            topLeft.Right = topLeft.Left;
            topLeft.Bottom = topLeft.Top;
            iBook->Book()->ClearCells(iBook->ActivePage(), topLeft, false);
            iBook->PasteFromClipboard(s.Left, s.Top);
            iBook->Book()->EndMacro();
        });
    });
}

void TGlobal_SpreadSheet_Form::DoClear(TcxSpreadSheetBook* iBook)
{
    Batched(iBook, [&] {
        if (HasSelection(iBook))
            Swallow([&] { iBook->Book()->ClearCells(iBook->ActivePage(), iBook->SelectionRange(), false); });
    });
}

// Selection.

int TGlobal_SpreadSheet_Form::EndColumn(TcxSpreadSheetBook* iBook) const
{
    // Both values are indexes from 0. With 5 columns of content and column 12 the last visible
    // one, it is max(4, 13) = 13, so the selection reaches one column past the visible area. On an
    // empty page the content gives -1 and the visible part decides. The outer min() keeps the
    // index inside the sheet.
    return std::min(std::max(iBook->Book()->ContentColCount(iBook->ActivePage()) - 1, iBook->VisibleRight + 1),
                    Sheet::kMaxCols - 1);
}

int TGlobal_SpreadSheet_Form::EndRow(TcxSpreadSheetBook* iBook) const
{
    // The same rule as EndColumn(), for rows: the last content row or one past the last visible
    // row, whichever is lower on the sheet, but at most kMaxRows - 1.
    return std::min(std::max(iBook->Book()->ContentRowCount(iBook->ActivePage()) - 1, iBook->VisibleBottom + 1),
                    Sheet::kMaxRows - 1);
}

void TGlobal_SpreadSheet_Form::DoSelectAll(TcxSpreadSheetBook* iBook)
{
    // SetSelection() takes left, top, right, bottom, so columns come before rows in both pairs.
    Protected(iBook, [&] { iBook->SetSelection(0, 0, EndColumn(iBook), EndRow(iBook)); });
}

void TGlobal_SpreadSheet_Form::DoSelectRow(TcxSpreadSheetBook* iBook)
{
    Protected(iBook, [&] {
        // Widens the present selection to full rows and keeps its first and last row, so several
        // selected rows stay selected.
        const auto s = iBook->Selection();
        iBook->SetSelection(0, s.Top, EndColumn(iBook), s.Bottom);
    });
}

void TGlobal_SpreadSheet_Form::DoSelectCol(TcxSpreadSheetBook* iBook)
{
    Protected(iBook, [&] {
        const auto s = iBook->Selection();
        iBook->SetSelection(s.Left, 0, s.Right, EndRow(iBook));
    });
}

void TGlobal_SpreadSheet_Form::DoSelectRows(TcxSpreadSheetBook* iBook, int iStart, int iEnd)
{
    // The two rows may come in either order, as when a header is dragged upwards: 7 and 3 select
    // rows 3 to 7.
    Protected(iBook, [&] { iBook->SetSelection(0, std::min(iStart, iEnd), EndColumn(iBook), std::max(iStart, iEnd)); });
}

void TGlobal_SpreadSheet_Form::DoSelectCols(TcxSpreadSheetBook* iBook, int iStart, int iEnd)
{
    Protected(iBook, [&] { iBook->SetSelection(std::min(iStart, iEnd), 0, std::max(iStart, iEnd), EndRow(iBook)); });
}

void TGlobal_SpreadSheet_Form::DoSelectCellsWithShift(TcxSpreadSheetBook* iBook, int iCol, int iRow)
{
    // The top left cell of the present selection is the fixed corner and the given cell the other
    // one. Its former right and bottom edges are dropped, so the selection can also shrink.
    const auto s = iBook->Selection();
    if (s.Top == -1 || s.Left == -1)
        return;
    TcxSpreadSheetBook::TSelection n;
    // Each axis is ordered by itself, because the new cell may lie left of the corner and still
    // below it. From column 2, row 2 to column 5, row 1 the result is columns 2 to 5 and rows 1 to
    // 2.
    if (iCol < s.Left) {
        n.Left = iCol;
        n.Right = s.Left;
    } else {
        n.Left = s.Left;
        n.Right = iCol;
    }
    if (iRow < s.Top) {
        n.Top = iRow;
        n.Bottom = s.Top;
    } else {
        n.Top = s.Top;
        n.Bottom = iRow;
    }
    Protected(iBook, [&] { iBook->SetSelection(n); });
}

// Fill and sort.

void TGlobal_SpreadSheet_Form::Fill(TcxSpreadSheetBook* iBook, bool iDown)
{
    // Copies the first row downwards or the first column to the right over the rest of the
    // selection. The checks come before any change, so a refused fill leaves the cells and the
    // clipboard as they were.
    if (!HasSelection(iBook))
        return;
    const auto s = iBook->Selection();
    const int page = iBook->ActivePage();
    // One merged cell anywhere in the selection refuses the whole fill, also when it lies in the
    // source row or column.
    for (int row = s.Top; row <= s.Bottom; ++row)
        for (int col = s.Left; col <= s.Right; ++col)
            if (iBook->Book()->MergeAt(page, row, col)) {
                ShowMessage(TranslateText(QStringLiteral("Im ausgewählten Bereich befinden sich verbundene Zellen.")));
                return;
            }
    // A single row cannot be filled downwards, nor a single column to the right: the source would
    // be the whole selection and the target empty.
    if (iDown ? s.Top == s.Bottom : s.Left == s.Right)
        return;
    TWaitCursor wait;
    {
        TUnprotect p(iBook);
        const int sheetId = iBook->Book()->Sheet(page).Id;
        // For B2:D5 filled downwards, counting from 0, the source is row 1 with columns 1 to 3 and
        // the target rows 2 to 4 with the same columns. The ranges carry the id of the sheet,
        // while the workbook calls take its page index.
        const Sheet::TRange source = iDown ? Sheet::TRange{sheetId, s.Top, s.Left, s.Top, s.Right} : Sheet::TRange{sheetId, s.Top, s.Left, s.Bottom, s.Left};
        const Sheet::TRange target = iDown ? Sheet::TRange{sheetId, s.Top + 1, s.Left, s.Bottom, s.Right}
                                    : Sheet::TRange{sheetId, s.Top, s.Left + 1, s.Bottom, s.Right};
        Swallow([&] {
            iBook->Book()->ClearCells(page, target, true);
            // The shared cell clipboard carries the source, so cells the user copied before are no
            // longer in it after a fill.
            TcxSpreadSheetBook::Clipboard() = iBook->Book()->Copy(page, source, false);
        });
        QCoreApplication::processEvents();
        if (iDown) {
            // The source is one row high, so it is pasted once for each target row. Each paste has
            // its own Swallow(), so a row that fails does not stop the rows below it.
            for (int row = s.Top + 1; row <= s.Bottom; ++row)
                Swallow([&] { iBook->PasteFromClipboard(s.Left, row); });
        } else {
            for (int col = s.Left + 1; col <= s.Right; ++col)
                Swallow([&] { iBook->PasteFromClipboard(col, s.Top); });
        }
    }
    // Comes after the inner block, when the guard has already protected the book again.
    iBook->UpdateControl();
}

void TGlobal_SpreadSheet_Form::FillDown(TcxSpreadSheetBook* iBook)
{
    Fill(iBook, true);
}

void TGlobal_SpreadSheet_Form::FillRight(TcxSpreadSheetBook* iBook)
{
    Fill(iBook, false);
}

void TGlobal_SpreadSheet_Form::Sort(TcxSpreadSheetBook* iBook, bool iAscending)
{
    // The selection is tested inside the bracket, so the book ends up protected even when there is
    // nothing to sort.
    Protected(iBook, [&] {
        if (HasSelection(iBook))
            iBook->Book()->Sort(iBook->ActivePage(), iBook->SelectionRange(), iAscending);
    });
}

void TGlobal_SpreadSheet_Form::SortAscending(TcxSpreadSheetBook* iBook)
{
    Sort(iBook, true);
}

void TGlobal_SpreadSheet_Form::SortDescending(TcxSpreadSheetBook* iBook)
{
    Sort(iBook, false);
}

// View.

void TGlobal_SpreadSheet_Form::ShowGrid(TcxSpreadSheetBook* iBook)
{
    // Like the four toggles that follow, this flips a flag of the control and then has it updated.
    // CopySpreadSheetBook() carries these five flags over one by one, so a further view flag has
    // to be added there as well.
    iBook->ShowGrid = !iBook->ShowGrid;
    iBook->UpdateControl();
}

void TGlobal_SpreadSheet_Form::ShowHeader(TcxSpreadSheetBook* iBook)
{
    iBook->ShowHeaders = !iBook->ShowHeaders;
    iBook->UpdateControl();
}

void TGlobal_SpreadSheet_Form::ShowScrollBar(TcxSpreadSheetBook* iBook)
{
    iBook->ShowScrollBars = !iBook->ShowScrollBars;
    iBook->UpdateControl();
}

void TGlobal_SpreadSheet_Form::ShowCaptionBar(TcxSpreadSheetBook* iBook)
{
    iBook->ShowCaptionBar = !iBook->ShowCaptionBar;
    iBook->UpdateControl();
}

void TGlobal_SpreadSheet_Form::ShowFormulas(TcxSpreadSheetBook* iBook)
{
    iBook->ShowFormulas = !iBook->ShowFormulas;
    iBook->UpdateControl();
}

void TGlobal_SpreadSheet_Form::SetAutoRecalc(TcxSpreadSheetBook* iBook)
{
    // Turning this off has consequences elsewhere: ReplaceFormulaAndExport() then recalculates the
    // workbook itself, because the stored values may be out of date.
    iBook->SetAutoRecalc(!iBook->AutoRecalc());
}

void TGlobal_SpreadSheet_Form::DoRecalc(TcxSpreadSheetBook* iBook)
{
    TWaitCursor wait;
    iBook->Book()->Recalculate();
}

// Formats.

void TGlobal_SpreadSheet_Form::FormatCells(TcxSpreadSheetBook* iBook)
{
    Protected(iBook, [&] { FormatDialog(iBook); });
}

void TGlobal_SpreadSheet_Form::ChangeStyles(TcxSpreadSheetBook* iBook, const QString& iCaption,
                                            const std::function<void(int, int, Sheet::TCellStyle&)>& iChange)
{
    // The common path of the format commands: one undo group, the selected range, and a callback
    // that edits the style of one cell. The callback receives the row first and the column second,
    // as the comparisons in SetBorder() show.
    if (!HasSelection(iBook))
        return;
    UndoGroup(iBook, iCaption, [&] { iBook->Book()->ChangeStyles(iBook->ActivePage(), iBook->SelectionRange(), iChange); });
}

void TGlobal_SpreadSheet_Form::SetBorder(TcxSpreadSheetBook* iBook, const QString& iType)
{
    // Needs no selection test of its own, because ChangeStyles() returns before the callback can
    // run. An unknown type matches no condition and leaves the borders as they are.
    const auto s = iBook->Selection();
    const Sheet::TBorder line{1, 0};
    ChangeStyles(iBook, QStringLiteral("SetBorder"), [&](int j, int i, Sheet::TCellStyle& st) {
        // Removing is a case of its own with an early return; the conditions below just add lines
        // and leave the other edges of a cell untouched.
        if (iType == QLatin1String("None")) {
            for (Sheet::TBorder& b : st.Borders)
                b = Sheet::TBorder{0, 0};
            return;
        }
        const bool all = iType == QLatin1String("All");
        const bool rect = iType == QLatin1String("Rect");
        // "Rect" and "Top" draw at the outer edge, "Horz" just between rows. With rows 2 to 4
        // selected, "Horz" sets the top edge of rows 3 and 4 here and the bottom edge of rows 2
        // and 3 below, so both neighbours of an inner line store it. "Vert" does the same with
        // left and right edges.
        if (all || ((rect || iType == QLatin1String("Top")) && j == s.Top) || (iType == QLatin1String("Horz") && j != s.Top))
            st.Borders[Sheet::EdgeTop] = line;
        if (all || ((rect || iType == QLatin1String("Left")) && i == s.Left) || (iType == QLatin1String("Vert") && i != s.Left))
            st.Borders[Sheet::EdgeLeft] = line;
        if (all || ((rect || iType == QLatin1String("Bottom")) && j == s.Bottom)
            || (iType == QLatin1String("Horz") && j != s.Bottom))
            st.Borders[Sheet::EdgeBottom] = line;
        if (all || ((rect || iType == QLatin1String("Right")) && i == s.Right)
            || (iType == QLatin1String("Vert") && i != s.Right))
            st.Borders[Sheet::EdgeRight] = line;
    });
}

void TGlobal_SpreadSheet_Form::SetFont(TcxSpreadSheetBook* iBook)
{
    if (!HasSelection(iBook))
        return;
    const auto s = iBook->Selection();
    // The top left cell stands for the whole selection: its font fills the dialog, and the
    // confirmed font is then written to each selected cell.
    const Sheet::TCellStyle first = iBook->Book()->CellStyle(iBook->ActivePage(), s.Top, s.Left);
    QFont font(first.FontName);
    font.setPointSizeF(first.FontSize);
    font.setBold(first.Bold);
    font.setItalic(first.Italic);
    font.setUnderline(first.Underline);
    // A cell stores its colour as a palette index. An index beyond the palette is replaced by the
    // value 0 instead of reading past the table.
    QColor color(first.FontColor < Sheet::kPaletteSize ? Sheet::Palette()[first.FontColor] : 0);
    {
        // The inner block restores the former dialog result before any cell is changed, and does
        // so on cancel too.
        TKeepDialogResult keep;
        if (!FontDialog(font, color))
            return;
    }
    // The colour has to become an index again. One that the palette lacks is written as 57 when it
    // equals the window background of the application, and as 56 otherwise. The default FontDialog
    // does not change the colour, so the selection then takes the one found for its first cell.
    int entry = Sheet::PaletteIndexOf(color.rgb());
    if (entry < 0)
        entry = color == QGuiApplication::palette().color(QPalette::Window) ? 57 : 56;
    ChangeStyles(iBook, QStringLiteral("SetFont"), [&](int, int, Sheet::TCellStyle& st) {
        st.FontName = font.family();
        // Qt reports a point size of -1 for a font that was sized in pixels. In that case each
        // cell keeps the size it has.
        st.FontSize = font.pointSizeF() > 0 ? font.pointSizeF() : st.FontSize;
        st.Bold = font.bold();
        st.Italic = font.italic();
        st.Underline = font.underline();
        st.FontColor = quint8(entry);
    });
}

void TGlobal_SpreadSheet_Form::SetFontStyle(TcxSpreadSheetBook* iBook, int iFontStyle)
{
    // Accepts 0 for bold, 1 for italic and 2 for underline. Other values are refused here, since
    // the selection of the flag below would take them for underline.
    if (!HasSelection(iBook) || iFontStyle < 0 || iFontStyle > 2)
        return;
    const auto s = iBook->Selection();
    const Sheet::TCellStyle first = iBook->Book()->CellStyle(iBook->ActivePage(), s.Top, s.Left);
    // Returns a reference, so the same lambda reads the flag of the first cell and writes it in
    // the others.
    auto flag = [iFontStyle](Sheet::TCellStyle& st) -> bool& {
        return iFontStyle == 0 ? st.Bold : iFontStyle == 1 ? st.Italic : st.Underline;
    };
    Sheet::TCellStyle probe = first;
    // The first cell decides for the whole selection. If it is bold and its neighbours are not,
    // the command clears bold everywhere; a second call then sets it everywhere. Flipping each
    // cell by itself would keep a mixed selection mixed.
    const bool set = !flag(probe);
    ChangeStyles(iBook, QStringLiteral("SetFontStyle"), [&](int, int, Sheet::TCellStyle& st) { flag(st) = set; });
}

void TGlobal_SpreadSheet_Form::SetFontName(TcxSpreadSheetBook* iBook, const QString& iFontName)
{
    ChangeStyles(iBook, QStringLiteral("SetFontName"), [&](int, int, Sheet::TCellStyle& st) { st.FontName = iFontName; });
}

void TGlobal_SpreadSheet_Form::SetFontSize(TcxSpreadSheetBook* iBook, int iFontSize)
{
    ChangeStyles(iBook, QStringLiteral("SetFontSize"), [&](int, int, Sheet::TCellStyle& st) { st.FontSize = iFontSize; });
}

void TGlobal_SpreadSheet_Form::SetHorzAlign(TcxSpreadSheetBook* iBook, int iAlign)
{
    // The value is narrowed to 8 bits, so it has to lie between 0 and 255 to arrive unchanged.
    ChangeStyles(iBook, QStringLiteral("SetHorzAlign"), [&](int, int, Sheet::TCellStyle& st) { st.HorzAlign = quint8(iAlign); });
}

void TGlobal_SpreadSheet_Form::ReplaceFormat(TcxSpreadSheetBook* iBook, const QString& iOld, const QString& iNew)
{
    ChangeStyles(iBook, QStringLiteral("Replace"), [&](int, int, Sheet::TCellStyle& st) {
        // Compares the whole format string, so selected cells with another format keep theirs
        // although they are part of the same undo group.
        if (st.NumberFormat == iOld)
            st.NumberFormat = iNew;
    });
}

// Rows, columns and cells.

void TGlobal_SpreadSheet_Form::ShowHide(TcxSpreadSheetBook* iBook, bool iCols, bool iRows, bool iHidden)
{
    if (!HasSelection(iBook))
        return;
    const auto s = iBook->Selection();
    Protected(iBook, [&] {
        Sheet::TWorkbook* book = iBook->Book();
        // Columns and rows may be changed in one call; the macro makes both a single undo step.
        // The second argument of SetHidden() tells them apart, false for columns and true for
        // rows, and the bounds have to fit it.
        book->BeginMacro(iHidden ? QStringLiteral("Hide") : QStringLiteral("Show"));
        if (iCols)
            book->SetHidden(iBook->ActivePage(), false, s.Left, s.Right, iHidden);
        if (iRows)
            book->SetHidden(iBook->ActivePage(), true, s.Top, s.Bottom, iHidden);
        book->EndMacro();
    });
}

void TGlobal_SpreadSheet_Form::ShowCells(TcxSpreadSheetBook* iBook, bool iCols, bool iRows)
{
    ShowHide(iBook, iCols, iRows, false);
}

void TGlobal_SpreadSheet_Form::HideCells(TcxSpreadSheetBook* iBook, bool iCols, bool iRows)
{
    ShowHide(iBook, iCols, iRows, true);
}

void TGlobal_SpreadSheet_Form::SetSize(TcxSpreadSheetBook* iBook, bool iCols)
{
    if (!HasSelection(iBook))
        return;
    const auto s = iBook->Selection();
    const int page = iBook->ActivePage();
    Sizes(iBook, [&] {
        // The first selected column or row provides the value shown. After confirmation the new
        // size goes to the whole selection, so differing sizes become equal.
        double size = iCols ? iBook->Book()->ColWidth(page, s.Left) : iBook->Book()->RowHeight(page, s.Top);
        bool ok = false;
        {
            TKeepDialogResult keep;
            // The title does more than label the dialog: the default SizeDialog compares it with
            // the translated word for column width to choose the conversion.
            ok = SizeDialog(TranslateText(iCols ? QStringLiteral("Spaltenbreite") : QStringLiteral("Zeilenhöhe")), size);
        }
        if (!ok)
            return;
        if (iCols)
            iBook->Book()->SetColWidth(page, s.Left, s.Right, size);
        else
            iBook->Book()->SetRowHeight(page, s.Top, s.Bottom, size);
    });
}

void TGlobal_SpreadSheet_Form::SetColSize(TcxSpreadSheetBook* iBook)
{
    SetSize(iBook, true);
}

void TGlobal_SpreadSheet_Form::SetRowSize(TcxSpreadSheetBook* iBook)
{
    SetSize(iBook, false);
}

void TGlobal_SpreadSheet_Form::SetDefaultColSize(TcxSpreadSheetBook* iBook)
{
    if (!HasSelection(iBook))
        return;
    const auto s = iBook->Selection();
    // Passes -1 in place of a width and opens no dialog, so it goes through Sizes() directly and
    // not through SetSize().
    Sizes(iBook, [&] { iBook->Book()->SetColWidth(iBook->ActivePage(), s.Left, s.Right, -1); });
}

void TGlobal_SpreadSheet_Form::SetDefaultRowSize(TcxSpreadSheetBook* iBook)
{
    if (!HasSelection(iBook))
        return;
    const auto s = iBook->Selection();
    Sizes(iBook, [&] { iBook->Book()->SetRowHeight(iBook->ActivePage(), s.Top, s.Bottom, -1); });
}

void TGlobal_SpreadSheet_Form::MergeCells(TcxSpreadSheetBook* iBook)
{
    if (HasSelection(iBook))
        Protected(iBook, [&] { iBook->Book()->MergeCells(iBook->ActivePage(), iBook->SelectionRange()); });
}

void TGlobal_SpreadSheet_Form::SplitCells(TcxSpreadSheetBook* iBook)
{
    if (HasSelection(iBook))
        Protected(iBook, [&] { iBook->Book()->SplitCells(iBook->ActivePage(), iBook->SelectionRange()); });
}

void TGlobal_SpreadSheet_Form::ChangeCells(TcxSpreadSheetBook* iBook, bool iInsert)
{
    if (!HasSelection(iBook))
        return;
    // The bounds are read before the dialog opens, and the whole row and column cases below use
    // these values.
    const auto s = iBook->Selection();
    Protected(iBook, [&] {
        int shift = 0;
        {
            TKeepDialogResult keep;
            // On cancel the lambda returns without a change. Both guards still run: the dialog
            // result is restored first, then the protection.
            if (!CellsDialog(iInsert ? QStringLiteral("Insert") : QStringLiteral("Delete"), shift))
                return;
        }
        Sheet::TWorkbook* book = iBook->Book();
        const int page = iBook->ActivePage();
        // Shifts 0 and 1 move cells within the selected range, and the flag is true for 0, the up
        // or down direction. Shifts 2 and 3 act on whole rows and whole columns. Both ends of the
        // selection count, so rows 3 to 5 give 5 - 3 + 1 = 3.
        switch (shift) {
        case 0:
        case 1:
            iInsert ? book->InsertCells(page, iBook->SelectionRange(), shift == 0)
                    : book->DeleteCells(page, iBook->SelectionRange(), shift == 0);
            break;
        case 2:
            iInsert ? book->InsertRows(page, s.Top, s.Bottom - s.Top + 1) : book->DeleteRows(page, s.Top, s.Bottom - s.Top + 1);
            break;
        case 3:
            iInsert ? book->InsertCols(page, s.Left, s.Right - s.Left + 1) : book->DeleteCols(page, s.Left, s.Right - s.Left + 1);
            break;
        default: break;
        }
    });
}

void TGlobal_SpreadSheet_Form::InsertCells(TcxSpreadSheetBook* iBook)
{
    ChangeCells(iBook, true);
}

void TGlobal_SpreadSheet_Form::DeleteCells(TcxSpreadSheetBook* iBook)
{
    ChangeCells(iBook, false);
}

void TGlobal_SpreadSheet_Form::InsertRows(TcxSpreadSheetBook* iBook)
{
    // Reading the selection before testing it does no harm: the values are used just inside the
    // guarded call. This command skips the dialog of ChangeCells() and inserts as many rows as are
    // selected, starting at the first one.
    const auto s = iBook->Selection();
    if (HasSelection(iBook))
        Protected(iBook, [&] { iBook->Book()->InsertRows(iBook->ActivePage(), s.Top, s.Bottom - s.Top + 1); });
}

void TGlobal_SpreadSheet_Form::InsertCols(TcxSpreadSheetBook* iBook)
{
    const auto s = iBook->Selection();
    if (HasSelection(iBook))
        Protected(iBook, [&] { iBook->Book()->InsertCols(iBook->ActivePage(), s.Left, s.Right - s.Left + 1); });
}

void TGlobal_SpreadSheet_Form::DeleteRows(TcxSpreadSheetBook* iBook)
{
    const auto s = iBook->Selection();
    if (HasSelection(iBook))
        Protected(iBook, [&] { iBook->Book()->DeleteRows(iBook->ActivePage(), s.Top, s.Bottom - s.Top + 1); });
}

void TGlobal_SpreadSheet_Form::DeleteCols(TcxSpreadSheetBook* iBook)
{
    const auto s = iBook->Selection();
    if (HasSelection(iBook))
        Protected(iBook, [&] { iBook->Book()->DeleteCols(iBook->ActivePage(), s.Left, s.Right - s.Left + 1); });
}

void TGlobal_SpreadSheet_Form::EditNames(TcxSpreadSheetBook* iBook)
{
    Protected(iBook, [&] {
        // Declared after the bracket has lifted the protection, so the names dialog can change the
        // workbook, and the caller's dialog result is back before the book is protected again.
        TKeepDialogResult keep;
        NamesDialog(iBook);
    });
}

void TGlobal_SpreadSheet_Form::InsertFunction(TcxSpreadSheetBook* iBook, const QString& iFunction)
{
    if (!HasSelection(iBook))
        return;
    const auto s = iBook->Selection();
    // Writes a formula over the selection into the cell below its bottom right corner. With B2:B5
    // selected, SUM gives "=SUM(B2:B5)" in B6; with B2 alone it gives "=SUM(B2)" in B3. For B2:D5
    // the result goes to D6. iFunction is the bare name, without "=" or parentheses.
    QString reference = Sheet::CellName(s.Top, s.Left);
    if (s.Top != s.Bottom || s.Left != s.Right)
        reference += QLatin1Char(':') + Sheet::CellName(s.Bottom, s.Right);
    Protected(iBook, [&] {
        iBook->Book()->SetCellText(iBook->ActivePage(), s.Bottom + 1, s.Right,
                                   QLatin1Char('=') + iFunction + QLatin1Char('(') + reference + QLatin1Char(')'));
    });
    iBook->UpdateControl();
}

// Sheets.

void TGlobal_SpreadSheet_Form::AddTable(TcxSpreadSheetBook* iBook)
{
    Protected(iBook, [&] {
        // Proposes a name with the next number: a book with 3 sheets offers 4. The number comes
        // from the count and not from the existing names, and the user can change it.
        QString name = TranslateFormat(QStringLiteral("Tabelle%s"), {iBook->PageCount() + 1}).trimmed();
        {
            TKeepDialogResult keep;
            if (!CaptionDialog(TranslateText(QStringLiteral("Neue Tabelle")), name))
                return;
        }
        // AddSheet() returns the page to activate, so the new sheet is shown at once. The trimming
        // happens here because the user may have typed spaces.
        iBook->SetActivePage(iBook->Book()->AddSheet(name.trimmed()));
    });
}

void TGlobal_SpreadSheet_Form::EditTable(TcxSpreadSheetBook* iBook)
{
    Protected(iBook, [&] {
        const int page = iBook->ActivePage();
        QString name = iBook->Book()->Sheet(page).Caption;
        {
            TKeepDialogResult keep;
            if (!CaptionDialog(TranslateText(QStringLiteral("Tabelle ändern")), name))
                return;
        }
        name = name.trimmed();
        // The sheet's own page is left out of the comparison, so confirming an unchanged name is
        // accepted. The comparison follows the trimming, since "Sheet1 " and "Sheet1" would
        // otherwise pass as different names. Upper and lower case count as different.
        for (int i = 0; i < iBook->PageCount(); ++i)
            if (i != page && iBook->Book()->Sheet(i).Caption == name) {
                ShowMessage(TranslateText(QStringLiteral("Tabellenbezeichnung bereits vorhanden.")));
                return;
            }
        iBook->Book()->RenameSheet(page, name);
    });
}

void TGlobal_SpreadSheet_Form::DeleteTable(TcxSpreadSheetBook* iBook)
{
    Protected(iBook, [&] {
        // Tested before the question is asked, so the user does not confirm something that is then
        // refused.
        if (iBook->PageCount() == 1) {
            ShowMessage(TranslateText(QStringLiteral("Es muss min. eine Tabelle vorhanden sein.")));
            return;
        }
        if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
            return;
        const int page = iBook->ActivePage();
        iBook->Book()->DeleteSheet(page);
        // PageCount() is read after the deletion. Deleting page 2 of 3 gives min(2, 1) = 1, the
        // new last page; deleting page 0 stays on 0, where the following sheet now is.
        iBook->SetActivePage(std::min(page, iBook->PageCount() - 1));
    });
}

void TGlobal_SpreadSheet_Form::MoveTableLeft(TcxSpreadSheetBook* iBook)
{
    const int page = iBook->ActivePage();
    // The first sheet has no place to its left, so the command does nothing there.
    // MoveTableRight() has the matching test for the last sheet.
    if (page > 0 && iBook->PageCount() > 1)
        Protected(iBook, [&] { iBook->Book()->MoveSheet(page, page - 1); });
}

void TGlobal_SpreadSheet_Form::MoveTableRight(TcxSpreadSheetBook* iBook)
{
    const int page = iBook->ActivePage();
    if (page < iBook->PageCount() - 1 && iBook->PageCount() > 1)
        Protected(iBook, [&] { iBook->Book()->MoveSheet(page, page + 1); });
}

void TGlobal_SpreadSheet_Form::FindAndReplace(TcxSpreadSheetBook* iBook)
{
    // Unlike EditNames(), this does not lift the protection; the replace dialog receives the book
    // in its present state.
    TKeepDialogResult keep;
    ReplaceDialog(iBook);
}

QString TGlobal_SpreadSheet_Form::MyCellsNameByRef(TcxSpreadSheetBook* iBook, int iSheet, const Sheet::TRange& iCellsRef,
                                                   bool iIsText)
{
    Sheet::TWorkbook* book = iBook->Book();
    // A defined name is looked up just for the text form. It has to be undeleted, belong to the
    // same sheet and match all four bounds; a name that merely contains the cells is passed over.
    // The first match wins. An invalid sheet index skips the search and leaves the plain
    // reference.
    if (iIsText && iSheet >= 0 && iSheet < book->SheetCount()) {
        const int sheetId = book->Sheet(iSheet).Id;
        for (const Sheet::TDefinedName& n : book->Names())
            if (!n.Deleted && n.Range.Sheet == sheetId && n.Range.Top == iCellsRef.Top && n.Range.Left == iCellsRef.Left
                && n.Range.Bottom == iCellsRef.Bottom && n.Range.Right == iCellsRef.Right)
                return n.Name;
    }
    // Holding Ctrl asks for an absolute reference. If no key callable is set, the reference is
    // relative.
    const bool absolute = CtrlDown && CtrlDown();
    QString text = SheetRef(iCellsRef.Top, iCellsRef.Left, iBook->R1C1ReferenceStyle, absolute);
    // A single cell gets no second part. For rows 1 to 4 and columns 1 to 3 the result is "B2:D5"
    // as a formula reference and "B2 x D5" as text, or "R2C2:R5C4" in the other style.
    if (iCellsRef.Top != iCellsRef.Bottom || iCellsRef.Left != iCellsRef.Right) {
        static const char* const separators[2] = {":", " x "};
        text += QLatin1String(separators[iIsText ? 1 : 0])
                + SheetRef(iCellsRef.Bottom, iCellsRef.Right, iBook->R1C1ReferenceStyle, absolute);
    }
    return text;
}

// The custom-formula lock.

namespace {

// Marks a formula that is stored as text. It has four characters, and LockCells() cuts off exactly
// four when unlocking, so a change of the prefix needs a change there.
const QString kLockPrefix = QStringLiteral("'<!>");

// Whether the list names any function.
bool NamesAny(const QStringList& names)
{
    // Empty entries do not count, so a list of empty strings is treated like an empty list.
    return std::any_of(names.begin(), names.end(), [](const QString& n) { return !n.isEmpty(); });
}

bool NamesAny(const QString& text, const QStringList& names, Qt::CaseSensitivity cs)
{
    // Looks for the name anywhere in the text, so "SUM" also matches "=SUMSQ(A1)". Empty names
    // have to be skipped because any text contains the empty string, and then each formula would
    // match.
    for (const QString& n : names)
        if (!n.isEmpty() && text.contains(n, cs))
            return true;
    return false;
}

// Locks or unlocks the cells of every sheet; the caller brackets it.
void LockCells(Sheet::TWorkbook* book, const QStringList& names, bool lock, Qt::CaseSensitivity cs)
{
    // Without a name no cell is locked, and none is unlocked: a cell that
    // holds a locked formula's text is written only by a lock.
    if (!NamesAny(names))
        return;
    for (int s = 0; s < book->SheetCount(); ++s) {
        // The loop runs over a copy of the keys, because SetCellText() writes to the same cells
        // and would disturb an iteration over the container itself. A cell that has vanished in
        // the meantime gives null and is skipped.
        QList<quint64> keys = book->Sheet(s).Cells.keys();
        for (quint64 k : keys) {
            const int row = Sheet::TSheet::RowOf(k), col = Sheet::TSheet::ColOf(k);
            const Sheet::TCell* c = book->Cell(s, row, col);
            if (!c)
                continue;
            const QString text = book->CellText(s, row, col);
            if (text.isEmpty())
                continue;
            // Locking turns "=FOO(A1)" into "'<!>=FOO(A1)", stored with false as the last argument
            // so that it is not taken as a formula. The trimming puts "=" directly behind the
            // prefix, where unlocking looks for it. Text that is already locked is no formula and
            // is not locked twice.
            if (lock && c->Formula && NamesAny(text, names, cs))
                book->SetCellText(s, row, col, kLockPrefix + text.trimmed(), false);
            else if (!lock && c->Value.IsText() && !c->Formula && text.startsWith(kLockPrefix + QLatin1Char('=')))
                book->SetCellText(s, row, col, text.mid(4), true);
        }
    }
}

} // namespace

void TGlobal_SpreadSheet_Form::LockUnlockCustomFormula(TcxSpreadSheetBook* iBook, const QStringList& iFormula, bool iDoLock)
{
    {
        // The inner block closes the group before the history is cleared below. Cleared while the
        // group was still open, the stack would receive or lose the group at the wrong moment.
        TUpdate u(iBook);
        TComplexAction c(iBook, QStringLiteral("LockUnlock"));
        LockCells(iBook->Book(), iFormula, iDoLock, Qt::CaseInsensitive);
    }
    // Drops the whole history, including steps from before the call, so no undo can bring back the
    // other state of the locked cells.
    iBook->Book()->UndoStack()->clear();
}

void TGlobal_SpreadSheet_Form::LockCustomFormula(TcxSpreadSheetBook* iBook, const QStringList& iFormula)
{
    LockUnlockCustomFormula(iBook, iFormula, true);
}

void TGlobal_SpreadSheet_Form::UnlockCustomFormula(TcxSpreadSheetBook* iBook, const QStringList& iFormula)
{
    LockUnlockCustomFormula(iBook, iFormula, false);
}

void TGlobal_SpreadSheet_Form::LockUnlockCustomFormulaOld(TcxSpreadSheetBook* iBook, const QStringList& iFormula,
                                                          bool iDoLock)
{
    // Differs from LockUnlockCustomFormula() in two ways: names are compared with regard to case,
    // and the history is kept, so the change can be undone.
    TUpdate u(iBook);
    TComplexAction c(iBook, QStringLiteral("LockUnlock"));
    LockCells(iBook->Book(), iFormula, iDoLock, Qt::CaseSensitive);
}

void TGlobal_SpreadSheet_Form::LockCustomFormulaOld(TcxSpreadSheetBook* iBook, const QStringList& iFormula)
{
    LockUnlockCustomFormulaOld(iBook, iFormula, true);
}

void TGlobal_SpreadSheet_Form::UnlockCustomFormulaOld(TcxSpreadSheetBook* iBook, const QStringList& iFormula)
{
    LockUnlockCustomFormulaOld(iBook, iFormula, false);
}

void TGlobal_SpreadSheet_Form::ReplaceFormula(TcxSpreadSheetBook* iBook, const QStringList& iFormula)
{
    // The order matters. Automatic recalculation goes off first, then locked text becomes formulas
    // again, then one recalculation gives them their values, and then the loop reads those values.
    // Without the recalculation, freshly unlocked cells would not yet have results to keep. The
    // book is left unprotected and with automatic recalculation off, which suits the temporary
    // copy that ReplaceFormulaAndExport() passes.
    iBook->SetAutoRecalc(false);
    UnlockCustomFormula(iBook, iFormula);
    iBook->Book()->Recalculate();
    TUpdate u(iBook);
    TComplexAction c(iBook, QStringLiteral("Replace"));
    iBook->SetProtected(false);
    Sheet::TWorkbook* book = iBook->Book();
    for (int s = 0; s < book->SheetCount(); ++s) {
        const QList<quint64> keys = book->Sheet(s).Cells.keys();
        for (quint64 k : keys) {
            const int row = Sheet::TSheet::RowOf(k), col = Sheet::TSheet::ColOf(k);
            const Sheet::TCell* cell = book->Cell(s, row, col);
            // Here the names are compared with regard to case, while the unlock above needs no
            // comparison. Formulas that name none of them stay formulas in the result.
            if (!cell || !cell->Formula || !NamesAny(book->CellText(s, row, col), iFormula, Qt::CaseSensitive))
                continue;
            // Copied by value because SetCellText() changes the very cell that the pointer refers
            // to. A formula that ended in an error leaves an empty cell, not the error text.
            const Sheet::TValue v = cell->Value;
            book->SetCellText(s, row, col, v.IsError() ? QString() : Sheet::ValueToText(v), false);
        }
    }
}

void TGlobal_SpreadSheet_Form::ReplaceFormulaAndExport(TcxSpreadSheetBook* iBook, const QStringList& iFormula,
                                                       const QString& iFileName)
{
    TWaitCursor wait;
    if (!NamesAny(iFormula)) {
        // No formula can call a custom function: nothing is locked or
        // replaced, and the workbook is written as it is, without a copy
        // (a workbook of 100 000 rows held twice), recalculated first when
        // it does not recalculate itself.
        if (!iBook->AutoRecalc())
            iBook->Book()->Recalculate();
        // An existing file is removed first, so the save starts from a free name.
        if (QFile::exists(iFileName))
            QFile::remove(iFileName);
        iBook->SaveToFile(iFileName);
        return;
    }
    // The workbook itself stays untouched: the lock and the replacement work
    // on a copy, so that a failure leaves it, and its history, as it was.
    TcxSpreadSheetBook copy;
    // The copy is locked and then handed to ReplaceFormula(), which unlocks it again, recalculates
    // it and puts values in place of the named formulas. Both steps change cells and clear a
    // history, and here they reach just the copy.
    copy.Book()->Assign(*iBook->Book());
    LockCustomFormula(&copy, iFormula);
    ReplaceFormula(&copy, iFormula);
    if (QFile::exists(iFileName))
        QFile::remove(iFileName);
    copy.SaveToFile(iFileName);
    // The copy was recalculated on its own. The open workbook gets its fresh values here, after
    // the export, if it does not recalculate by itself.
    if (!iBook->AutoRecalc())
        iBook->Book()->Recalculate();
}

void TGlobal_SpreadSheet_Form::CopySpreadSheetBook(TcxSpreadSheetBook* iSource, TcxSpreadSheetBook* iDest, bool iFile)
{
    CopySpreadSheetBook(iSource, iDest, nullptr, iFile);
}

void TGlobal_SpreadSheet_Form::CopySpreadSheetBook(TcxSpreadSheetBook* iSource, TcxSpreadSheetBook* iDest,
                                                   QByteArray* iDestStream, bool iFile)
{
    // The copy is made apart and put into the destination when complete;
    // the source is only read.
    TcxSpreadSheetBook copy;
    QByteArray stream;
    // Without iFile the copy is taken in memory. With it, the workbook is saved and loaded again,
    // so the copy holds what the file format preserves. In both cases the stream is made from the
    // source, not from the copy.
    if (!iFile) {
        copy.Book()->Assign(*iSource->Book());
        if (iDestStream)
            stream = iSource->SaveToStream();
    } else {
        // A missing folder ends the call with a message before the destination or the caller's
        // stream has been touched.
        if (!QFileInfo(TempFolder).isDir()) {
            ShowMessage(TranslateFormat(QStringLiteral("Temp-Verzeichnis \"%s\" nicht gefunden."), {TempFolder}));
            return;
        }
        const QString file = QDir(TempFolder).filePath(QStringLiteral("TempCopy.xlsx"));
        // Removes the temporary file at the end of this block, also when saving or loading throws.
        // It is declared before the save, so a partly written file goes too.
        struct TRemove {
            QString File;
            ~TRemove() { QFile::remove(File); }
        } remove{file};
        iSource->SaveToFile(file);
        copy.LoadFromFile(file);
        if (iDestStream)
            stream = iSource->SaveToStream();
    }
    // With the empty list from CustomFormulaNames() neither call changes a cell; their remaining
    // effect is to clear the history of the copy.
    LockCustomFormula(&copy, CustomFormulaNames());
    UnlockCustomFormula(&copy, CustomFormulaNames());

    // From here on the destination changes, and the copy is already complete, so a failure while
    // saving or loading leaves the destination as it was.
    TUpdate u(iDest);
    iDest->Book()->Assign(*copy.Book());
    iDest->ShowGrid = iSource->ShowGrid;
    iDest->ShowHeaders = iSource->ShowHeaders;
    iDest->ShowScrollBars = iSource->ShowScrollBars;
    iDest->ShowCaptionBar = iSource->ShowCaptionBar;
    iDest->ShowFormulas = iSource->ShowFormulas;
    iDest->SetActivePage(iSource->ActivePage());
    // SetSelection() works on the active page, so each page is activated in turn, its selection is
    // set to -2 for none, and the page shown before is activated again.
    for (int i = 0; i < iDest->PageCount(); ++i) {
        const int active = iDest->ActivePage();
        iDest->SetActivePage(i);
        iDest->SetSelection(-2, -2, -2, -2);
        iDest->SetActivePage(active);
    }
    // Both books end up protected, whatever their state was before the call.
    iDest->SetProtected(true);
    iSource->SetProtected(true);
    // Assigned last, so the caller's array keeps its content when the call gives up or fails
    // earlier.
    if (iDestStream)
        *iDestStream = stream;
}

void TGlobal_SpreadSheet_Form::ClearSpreadSheetBook(TcxSpreadSheetBook* iBook)
{
    // The protection is remembered before Clear() and put back on the workbook afterwards, so
    // emptying a book does not change whether it is protected. The first page becomes active, with
    // nothing selected.
    const bool wasProtected = iBook->Protected();
    iBook->Book()->Clear();
    iBook->Book()->SetProtected(wasProtected);
    iBook->SetActivePage(0);
    iBook->SetSelection(-1, -1, -1, -1);
}

// The function catalogue.

namespace {

// Group and description are German source texts that are translated when the table is filled, the
// parameter list as one string with ";" between the parameters. The name stays untranslated
// because it is what a formula contains.
struct TCatalogueEntry {
    const char* Group;
    const char* Name;
    // Null and "" lead to different templates, so an operator must not be entered with null: "+"
    // would become "=+()".
    const char* Parameters; // null: no parameters; "": an operator
    const char* Description;
};

// The functions and operators the engine computes, in the order of the
// catalogue.
constexpr TCatalogueEntry kCatalogue[] = {
    {"Mathematik", "ABS", "Zahl", "Absolutwert einer Zahl."},
    {"Mathematik", "ACOS", "Zahl", "Berechnet den Arkuskosinus einer Zahl."},
    {"Mathematik", "ACOSH", "Zahl", "Berechnet den inversen Hyperbelkosinus einer Zahl."},
    {"Mathematik", "ASIN", "Zahl", "Berechnet den Arkussinus einer Zahl."},
    {"Mathematik", "ASINH", "Zahl", "Berechnet den inversen Hyperbelsinus einer Zahl."},
    {"Mathematik", "ATAN", "Zahl", "Berechnet den Arkustangens einer Zahl."},
    {"Mathematik", "ATAN2", "ZahlX;ZahlY", "Gibt den Arkustangens der angegebenen X- und Y-Koordinaten zurück."},
    {"Mathematik", "ATANH", "Zahl", "Berechnet den Areatangens einer Zahl."},
    {"Mathematik", "CEILING", "Zahl;Schrittweite", "Rundet eine Zahl auf das nächste Vielfache der Schrittweite auf."},
    {"Mathematik", "COS", "Zahl", "Berechnet den Kosinus einer gegebenen Zahl."},
    {"Mathematik", "COSH", "Zahl", "Berechnet den Hyperbelkosinus einer Zahl."},
    {"Mathematik", "DEGREES", "Zahl", "Rechnet ein Bogenmaß in Grad um."},
    {"Mathematik", "EVEN", "Zahl", "Rundet eine Zahl vom Nullpunkt weg auf die nächste gerade Ganzzahl."},
    {"Mathematik", "EXP", "Zahl", "Berechnet den Exponenten einer Zahl."},
    {"Mathematik", "FACT", "Zahl", "Berechnet die Fakultät einer Zahl."},
    {"Mathematik", "FIXED", "Zahl;Stellen",
     "Rundet eine Zahl auf Nachkommastellen und gibt sie als Text mit Tausenderpunkten zurück."},
    {"Mathematik", "FLOOR", "Zahl;Schrittweite", "Rundet eine Zahl auf das nächste Vielfache der Schrittweite ab."},
    {"Mathematik", "INT", "Zahl", "Berechnet den Vorkommateil einer Zahl."},
    {"Mathematik", "LN", "Zahl", "Berechnet den natürliche Logarithmus einer Zahl."},
    {"Mathematik", "LOG", "Zahl;Basis", "Berechnet den Logarithmus zu einer Basis."},
    {"Mathematik", "LOG10", "Zahl", "Berechnet den Logarithmus zur Basis 10 einer Zahl."},
    {"Mathematik", "MOD", "Zahl1;Zahl2", "Ergibt den Rest einer Division von Zahl1 durch Zahl2"},
    {"Mathematik", "ODD", "Zahl", "Rundet eine Zahl zur nächste ungerade Ganzzahl."},
    {"Mathematik", "PI", nullptr, "Liefert den Wert von PI (ca. 3,14159)"},
    {"Mathematik", "POWER", "Zahl1;Zahl2", "Potenziert zwei Zahlen."},
    {"Mathematik", "RADIANS", "Zahl", "Rechnet Grad in Bogenmaß um."},
    {"Mathematik", "RAND", nullptr, "Ergibt eine Zufallszahl zwischen 0 und 1"},
    {"Mathematik", "ROUND", "Zahl;Stellen", "Rundet eine Zahl auf Nachkommastellen."},
    {"Mathematik", "ROUNDDOWN", "Zahl;Stellen", "Rundet eine Zahl auf Nachkommastellen ab."},
    {"Mathematik", "ROUNDUP", "Zahl;Stellen", "Rundet eine Zahl auf Nachkommastellen auf."},
    {"Mathematik", "SIGN", "Zahl", ""},
    {"Mathematik", "SIN", "Zahl", "Berechnet den Sinus einer gegebenen Zahl."},
    {"Mathematik", "SINH", "Zahl", "Berechnet den Hyperbelsinus einer Zahl."},
    {"Mathematik", "SQRT", "Zahl", "Berechnet die Quadratwurzel einer Zahl"},
    {"Mathematik", "TAN", "Zahl", "Berechnet den Tangens einer gegebenen Zahl."},
    {"Mathematik", "TANH", "Zahl", "Berechnet den Hyperbeltangens einer Zahl."},
    {"Mathematik", "TRUNC", "Zahl", "Berechnet den Vorkommateil einer Zahl."},
    {"Statistik", "AVERAGE", "Bereich", "Berechnet das arithmetisches Mittel."},
    {"Statistik", "AVERAGEA", "Bereich",
     "Berechnet das arithmetische Mittel. Texte zählen als 0, Wahrheitswerte als 0 oder 1; leere Zellen werden nicht berücksichtigt."},
    {"Statistik", "COUNT", "Bereich", "Ermittelt die Anzahl der Zellen."},
    {"Statistik", "COUNTA", "Bereich", "Ermittelt die Anzahl der Zellen. Leere Einträge werden nicht berücksichtigt."},
    {"Statistik", "COUNTBLANK", "Bereich", "Ermittelt die Anzahl der leeren Zellen."},
    {"Statistik", "COUNTIF", "Bereich;Kriterien", ""},
    {"Statistik", "MAX", "Bereich", "Berechnet den grössten Wert."},
    {"Statistik", "MIN", "Bereich", "Berechnet den kleinsten Wert."},
    {"Statistik", "SUM", "Bereich", "Berechnet die Summe."},
    {"Statistik", "SUMSQ", "Bereich", "Berechnet die Summe der Quadrate."},
    {"Logik", "AND", "Prüfung1;Prüfung2;...", "Logische UND Operation."},
    {"Logik", "FALSE", nullptr, "Gibt FALSCH zurück."},
    {"Logik", "IF", "Prüfung;Dann;Sonst", "Führt eine Wahrheitsprüfung durch."},
    {"Logik", "NOT", "Prüfung", "Logische NICHT Operation."},
    {"Logik", "OR", "Prüfung1;Prüfung2;...", "Logische ODER Operation."},
    {"Logik", "TRUE", nullptr, "Gibt WAHR zurück."},
    {"Datum/Zeit", "DATE", "Jahr;Monat;Tag", "Wandelt Zahlenwerte für Jahr, Monat und Tag in ein Datum um."},
    {"Datum/Zeit", "DAY", "Datum", "Ermittelt den Tag eines Datums."},
    {"Datum/Zeit", "HOUR", "Zeit", "Ermittelt die Stunde einer Zeit."},
    {"Datum/Zeit", "MONTH", "Datum", "Ermittelt den Monat eines Datums."},
    {"Datum/Zeit", "MINUTE", "Zeit", "Ermittelt die Minute einer Zeit."},
    {"Datum/Zeit", "NOW", nullptr, "Gibt die aktuelle Zeit zurück."},
    {"Datum/Zeit", "SECOND", "Zeit", "Ermittelt die Sekunde einer Zeit."},
    {"Datum/Zeit", "TIME", "Stunde;Minute;Sekunde", "Wandelt Zahlenwerte für Stunde, Minute und Sekunde in eine Zeit um."},
    {"Datum/Zeit", "TODAY", nullptr, "Gibt das aktuelle Tagesdatum zurück"},
    {"Datum/Zeit", "WEEKDAY", "Datum", "Gibt den Wochentag eines Datums als Zahl zurück."},
    {"Datum/Zeit", "YEAR", "Datum", "Ermittelt das Jahr eines Datums."},
    {"Text", "CONCATENATE", "Text1;Text2", "Verknüpft zwei Texte"},
    {"Text", "DOLLAR", "Zahl", "Konvertiert eine Zahl in das Währungsformat."},
    {"Text", "LEFT", "Text;Anzahl", "Liefert eine Anzahl von Zeichen eines Textes. Von links beginnend."},
    {"Text", "LEN", "Text", "Berechnet die Länge eines Textes."},
    {"Text", "LOWER", "Text", "Wandelt einen Text in Kleinbuchstaben um."},
    {"Text", "MID", "Text;Start;Anzahl", "Liefert eine Anzahl von Zeichen eines Textes. Beginnend bei Start."},
    {"Text", "RIGHT", "Text;Anzahl", "Liefert eine Anzahl von Zeichen eines Textes. Von rechts beginnend."},
    {"Text", "TRIM", "Text", "Entfernt Leerzeichen am Anfang und Ende eines Textes."},
    {"Text", "UPPER", "Text", "Wandelt einen Text in Grossbuchstaben um."},
    {"Prüfung", "ISBLANK", "Zelle", "Gibt WAHR zurück, wenn die Zelle leer ist."},
    {"Prüfung", "ISERR", "Zelle", "Gibt WAHR zurück, wenn die Zelle Fehler enthält (Ausnahme #N/V)."},
    {"Prüfung", "ISERROR", "Zelle", "Gibt WAHR zurück, wenn die ZelleFehler enthält."},
    {"Prüfung", "ISLOGICAL", "Zelle", "Gibt WAHR zurück, wenn die Zelle einen logischen Wert enthält."},
    {"Prüfung", "ISNA", "Zelle", "Gibt WAHR zurück, wenn die Zelle #N/V enthält."},
    {"Prüfung", "ISNONTEXT", "Zelle", "Gibt WAHR zurück, wenn die Zelle keinen Text enthält."},
    {"Prüfung", "ISNUMBER", "Zelle", "Gibt WAHR zurück, wenn die Zelle eine Zahl enthält."},
    {"Prüfung", "ISTEXT", "Zelle", "Gibt WAHR zurück, wenn die Zelle einen Text enthält."},
    {"Operatoren", "+", "", "Addition"},
    {"Operatoren", "-", "", "Subtraktion"},
    {"Operatoren", "*", "", "Multiplikation"},
    {"Operatoren", "/", "", "Division"},
    {"Operatoren", "^", "", "Potenzieren"},
    {"Operatoren", "=", "", "Gleich"},
    {"Operatoren", "&", "", "Verknüpft zwei Texte"},
    {"Operatoren", "<>", "", "Ungleich"},
    {"Operatoren", "<", "", "Kleiner"},
    {"Operatoren", ">", "", "Grösser"},
    {"Operatoren", "<=", "", "Kleiner oder gleich"},
    {"Operatoren", ">=", "", "Grösser oder gleich"},
};

} // namespace

void TGlobal_SpreadSheet_Form::InitFormula()
{
    // The controls are detached while the rows are written, so they do not follow each insertion.
    // The table is emptied first, so a second call, for instance after a change of language,
    // builds the catalogue anew and does not double it.
    dxMemFormula->DisableControls();
    dxMemFormula->Close();
    dxMemFormula->Open();
    dxMemFormula->EmptyTable();
    for (const TCatalogueEntry& e : kCatalogue) {
        const QString name = QString::fromUtf8(e.Name);
        QString syntax;
        // Three kinds of template result: PI gives "=PI()", "+" stays "+", and ABS gives
        // "=ABS(Zahl)" with the parameter translated. The null test has to come first, because the
        // second test reads the first character.
        if (!e.Parameters)
            syntax = QLatin1Char('=') + name + QStringLiteral("()");
        else if (!*e.Parameters)
            syntax = name;
        else
            syntax = QLatin1Char('=') + name + QLatin1Char('(') + TranslateText(QString::fromUtf8(e.Parameters)) + QLatin1Char(')');
        InsertFormula(dxMemFormula, QString::fromUtf8(e.Group), name, syntax, QString::fromUtf8(e.Description));
    }
    dxMemFormula->EnableControls();
}

void TGlobal_SpreadSheet_Form::InsertFormula(TMemTable* iDataSet, const QString& iFORGRP, const QString& iFORTXT,
                                             const QString& iFORSYN, const QString& iFORINF)
{
    // The group is translated before the search, since the table holds the translated text. A
    // search for the German word would find nothing in another language and add the group again
    // for each function.
    const QString group = TranslateText(iFORGRP);
    int groupNumber = -1;
    // Group rows are recognised by the parent -1, so a function with the same name as a group is
    // not mistaken for one. Case does not matter.
    for (iDataSet->First(); !iDataSet->Eof(); iDataSet->Next())
        if (iDataSet->FieldByName(QStringLiteral("FORPAR"))->AsInteger() == -1
            && iDataSet->FieldByName(QStringLiteral("FORTXT"))->AsString().compare(group, Qt::CaseInsensitive) == 0) {
            groupNumber = iDataSet->FieldByName(QStringLiteral("FORNUM"))->AsInteger();
            break;
        }
    auto append = [iDataSet](int parent, const QString& text, const QString& syntax, const QString& info) {
        iDataSet->Last();
        // Numbers follow the row count: on an empty table the first group gets 1, its first
        // function 2 and the next function 3. They stay unique as long as rows are added and not
        // removed one at a time.
        const int number = iDataSet->RecordCount() + 1;
        iDataSet->Append();
        iDataSet->FieldByName(QStringLiteral("FORNUM"))->SetAsInteger(number);
        iDataSet->FieldByName(QStringLiteral("FORPAR"))->SetAsInteger(parent);
        iDataSet->FieldByName(QStringLiteral("FORTXT"))->SetAsString(text);
        iDataSet->FieldByName(QStringLiteral("FORSYN"))->SetAsString(syntax);
        iDataSet->FieldByName(QStringLiteral("FORINF"))->SetAsString(info);
        iDataSet->Post();
        return number;
    };
    // A new group row has no template and no description. Its number, whether found or new,
    // becomes the parent of the function row.
    if (groupNumber < 0)
        groupNumber = append(-1, group, QString(), QString());
    append(groupNumber, iFORTXT, iFORSYN, TranslateText(iFORINF));
}

namespace {

// The positions of the first "(" and ")" of a template, counted from 1 (0
// when absent).
void Parentheses(const QString& iFormula, int& open, int& close)
{
    // indexOf() gives -1 when the character is missing, which the added 1 turns into 0. The
    // opening position is at the same time the index from 0 of the character after the "(".
    open = int(iFormula.indexOf(QLatin1Char('('))) + 1;
    close = int(iFormula.indexOf(QLatin1Char(')'))) + 1;
}

} // namespace

void TGlobal_SpreadSheet_Form::AddFormulaToEdit(QLineEdit* iEdit, const QString& iFormula, bool iSpreadSheet)
{
    if (!iEdit || iFormula.trimmed().isEmpty())
        return;
    QString text = iEdit->text();
    // The template replaces selected text, or is inserted at the caret when nothing is selected.
    const int caret = iEdit->hasSelectedText() ? iEdit->selectionStart() : iEdit->cursorPosition();
    const int length = iEdit->hasSelectedText() ? int(iEdit->selectedText().size()) : 0;
    int open = 0, close = 0;
    Parentheses(iFormula, open, close);
    QString formula = iFormula;
    int dropped = 0;
    // A formula begins with one "=", so in spreadsheet use the sign of the template is dropped
    // when the field already has text. The parentheses were located in the full template, and
    // dropped corrects their position later.
    if (iSpreadSheet && formula.startsWith(QLatin1Char('=')) && formula.size() > 1 && !text.isEmpty()) {
        formula.remove(0, 1);
        dropped = 1;
    }
    text.replace(caret, length, formula);
    iEdit->setText(text);
    // Selects what stands between the parentheses, ready to be typed over. For "=ABS(Zahl)" open
    // is 5 and close is 10, so 4 characters are selected from caret + 5, or from caret + 4 without
    // the "=". "=PI()" gives a difference of 1 and an operator 0; for these the caret goes behind
    // the inserted text.
    if (close - open >= 2)
        iEdit->setSelection(caret + open - dropped, close - open - 1);
    else
        iEdit->setCursorPosition(caret + int(formula.size()));
    iEdit->setFocus();
}

void TGlobal_SpreadSheet_Form::AddFormulaToAdvMemo(QPlainTextEdit* iMemo, const QString& iFormula)
{
    if (!iMemo || iFormula.trimmed().isEmpty())
        return;
    int open = 0, close = 0;
    Parentheses(iFormula, open, close);
    QTextCursor cursor = iMemo->textCursor();
    // Does nothing without a selection. Otherwise it leaves the cursor where the selected text
    // began, and the template goes in there. The leading "=" is kept here.
    cursor.removeSelectedText();
    cursor.insertText(iFormula);
    const int after = cursor.position();
    if (close - open >= 2) {
        // Counts back from the end of the inserted text. "=ABS(Zahl)" inserted at 10 ends at 20,
        // so the start is 20 - 10 + 5 = 15 and the end 15 + 10 - 5 - 1 = 19, which covers the 4
        // characters of the parameter.
        const int start = after - int(iFormula.size()) + open;
        cursor.setPosition(start);
        cursor.setPosition(start + close - open - 1, QTextCursor::KeepAnchor);
    }
    // textCursor() hands out a copy, so the memo shows the new position or selection only after it
    // is set back.
    iMemo->setTextCursor(cursor);
    iMemo->setFocus();
}

namespace {
// The variable exists for its initialiser, which registers ResetSpreadSheetGlobals() while the
// static objects are set up, so no other code has to call it for that.
const bool SpreadSheetResetAdded = kc::platform::AddGlobalsReset("archive", &ResetSpreadSheetGlobals);
}
