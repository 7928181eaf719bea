/*
 * Replaces a search text in the filled cells of the active sheet and runs the modal dialog that
 * asks for it. ReplaceInSpreadSheet collects the keys of the cells in range, gets each new text
 * from ReplacedCellText and hands it to the workbook, with one update and one complex action
 * around the whole run. The dialog holds a pointer to the workbook, which LoadSpreadSheet has to
 * set before the button does anything. Its fields are filled from the settings in the constructor
 * and written back in done.
 */
#include "archive/spreadsheetui/Global_SpreadSheetReplace.h"

#include "archive/spreadsheet/SpreadSheetBook.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/DialogButtons.h"
#include "platform/forms/DialogKeys.h"
#include "platform/forms/Guard.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>

TGlobal_SpreadSheetReplace_Form* Global_SpreadSheetReplace_Form = nullptr;

namespace {

// The constructor reads and done writes through this one key, so both use the same place in the
// settings.
const QString& ReplaceSection()
{
    static const QString section = QStringLiteral("SpreadSheet\\FindReplace");
    return section;
}

// The new text of one cell, or a null text when nothing in it is replaced:
// the value's text, or the formula with only its text constants changed.
QString ReplacedCellText(const Sheet::TWorkbook& book, int page, int row, int col, const Sheet::TCell& cell,
                         const QString& find, const QString& replace)
{
    // A cell without a formula is matched on its text as a whole: finding "ab" and replacing it by
    // "x" turns "ABcab" into "xcx". A null result means no match, which the caller keeps apart
    // from a text that the replacement has emptied.
    if (!cell.Formula) {
        QString text = book.CellText(page, row, col);
        if (text.isEmpty() || !text.contains(find, Qt::CaseInsensitive))
            return {};
        return text.replace(find, replace, Qt::CaseInsensitive);
    }
    // The tokens are edited in a local copy, so the cell's own formula stays intact until the
    // rebuilt text is accepted.
    Sheet::TTokens tokens = cell.Formula->Tokens();
    bool changed = false;
    for (Sheet::TToken& t : tokens)
        if (t.Kind == Sheet::TToken::TKind::Text && t.Text.contains(find, Qt::CaseInsensitive)) {
            // Replacing "a1" by "b2" turns =A1&"a1" into =A1&"b2": the reference is a token of
            // another kind and is passed over.
            t.Text.replace(find, replace, Qt::CaseInsensitive);
            changed = true;
        }
    if (!changed)
        return {};
    return QLatin1Char('=') + Sheet::TokensToText(tokens, Sheet::TDialect::Ui, book);
}

} // namespace

int kc::archive::ReplaceInSpreadSheet(TcxSpreadSheetBook* iBook, const QString& iFind, const QString& iReplace,
                                      bool iSelectionOnly)
{
    // Qt finds an empty text in every string, so an empty search text has to stop here or it would
    // match each cell.
    if (!iBook || iBook->PageCount() == 0 || iFind.isEmpty())
        return 0;
    Sheet::TWorkbook* book = iBook->Book();
    const int page = iBook->ActivePage();
    const Sheet::TSheet& sheet = book->Sheet(page);
    // Rows and columns count from 0 and the range includes its last row and column, hence the -1.
    Sheet::TRange range{sheet.Id, 0, 0, Sheet::kMaxRows - 1, Sheet::kMaxCols - 1};
    if (iSelectionOnly) {
        // A negative left or top means that there is no selection; nothing is replaced then,
        // rather than falling back to the whole sheet.
        const auto s = iBook->Selection();
        if (s.Left < 0 || s.Top < 0)
            return 0;
        // TRange takes row before column, so top comes before left and bottom before right.
        range = Sheet::TRange{sheet.Id, s.Top, s.Left, s.Bottom, s.Right};
    }
    // The cells that hold something, column by column.
    QVector<quint64> keys;
    // The keys are gathered before the first write because writing a cell may change the container
    // that is walked here.
    for (auto it = sheet.Cells.constBegin(); it != sheet.Cells.constEnd(); ++it)
        if (range.Contains(sheet.Id, Sheet::TSheet::RowOf(it.key()), Sheet::TSheet::ColOf(it.key())))
            keys.append(it.key());
    // Sorts by column first, then by row: A1, A2, A3, B1.
    std::sort(keys.begin(), keys.end(), [](quint64 a, quint64 b) {
        const int ca = Sheet::TSheet::ColOf(a), cb = Sheet::TSheet::ColOf(b);
        return ca != cb ? ca < cb : Sheet::TSheet::RowOf(a) < Sheet::TSheet::RowOf(b);
    });

    int count = 0;
    // These three calls are undone in reverse order after the loop. The try block sits inside the
    // loop so that an error in one cell still lets the run reach those closing calls.
    iBook->BeginUpdate();
    iBook->StartComplexAction(QStringLiteral("Replace"));
    iBook->SetProtected(false);
    for (const quint64 key : keys) {
        const int row = Sheet::TSheet::RowOf(key), col = Sheet::TSheet::ColOf(key);
        try {
            // The cell is looked up again by its position, since an earlier write in this loop may
            // have removed it.
            const Sheet::TCell* cell = book->Cell(page, row, col);
            if (!cell)
                continue;
            const QString text = ReplacedCellText(*book, page, row, col, *cell, iFind, iReplace);
            // SetCellText leaves the cell as it was when the new text does not parse.
            if (!text.isNull() && book->SetCellText(page, row, col, text, true))
                ++count;
        } catch (const std::exception&) {
            // An error of one cell leaves that cell out.
        }
    }
    iBook->SetProtected(true);
    iBook->StopComplexAction();
    iBook->EndUpdate();
    iBook->UpdateControl();
    return count;
}

TGlobal_SpreadSheetReplace_Form::TGlobal_SpreadSheetReplace_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_SpreadSheetReplace_Form"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Ersetzen"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    EditFind = new QLineEdit(this);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditReplace = new QLineEdit(this);
    EditReplace->setObjectName(QStringLiteral("EditReplace"));
    form->addRow(QStringLiteral("Suchen nach"), EditFind);
    form->addRow(QStringLiteral("Ersetzen durch"), EditReplace);
    layout->addLayout(form);
    CheckSelectionOnly = new QCheckBox(QStringLiteral("Nur in Auswahl"), this);
    CheckSelectionOnly->setObjectName(QStringLiteral("CheckSelectionOnly"));
    // This is also the default for the stored option: ReadRegBool below gets the box's present
    // state as its fallback.
    CheckSelectionOnly->setChecked(true);
    layout->addWidget(CheckSelectionOnly);
    ButtonReplace = MakeDialogButton(this, "ButtonReplace", QStringLiteral("Ersetzen"));
    BitBtnCancel = MakeDialogButton(this, "BitBtnCancel", QStringLiteral("Schliessen"));
    AddButtonRow(layout, {ButtonReplace, BitBtnCancel});
    connect(ButtonReplace, &QPushButton::clicked, this, Guarded(this, &TGlobal_SpreadSheetReplace_Form::ButtonReplaceClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallDialogKeys(this, nullptr, BitBtnCancel, BitBtnCancel);

    // Fixed to its designed size.
    adjustSize();
    // The height is what the layout needs and the width at least 360: a layout 300 wide becomes
    // 360, one 420 wide stays.
    setFixedSize(std::max(width(), 360), height());
    TGlobal_Layout_Form::ReadFormSize(this, false);
    {
        auto reg = OpenRegistry();
        EditFind->setText(ReadRegString(*reg, ReplaceSection(), QStringLiteral("Find")));
        EditReplace->setText(ReadRegString(*reg, ReplaceSection(), QStringLiteral("Replace")));
        CheckSelectionOnly->setChecked(
            ReadRegBool(*reg, ReplaceSection(), QStringLiteral("SelectionOnly"), CheckSelectionOnly->isChecked()));
    }
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

TGlobal_SpreadSheetReplace_Form::~TGlobal_SpreadSheetReplace_Form()
{
    // The global is cleared only if it still points to this form, so another form stored there
    // meanwhile is kept.
    if (Global_SpreadSheetReplace_Form == this)
        Global_SpreadSheetReplace_Form = nullptr;
}

void TGlobal_SpreadSheetReplace_Form::LoadSpreadSheet(TcxSpreadSheetBook* iBook)
{
    // The form only borrows the workbook and never deletes it, so the workbook must outlive the
    // dialog.
    iActiveBook = iBook;
}

void TGlobal_SpreadSheetReplace_Form::ButtonReplaceClick()
{
    // Checked here to tell the user; ReplaceInSpreadSheet would just return 0 for an empty search
    // text.
    if (EditFind->text().isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Suchtext eingetragten.")));
        return;
    }
    if (!iActiveBook || iActiveBook->PageCount() == 0)
        return;
    int count = 0;
    {
        // The inner block ends the wait cursor before the message appears. The dialog stays open
        // afterwards, so another replacement can follow.
        TWaitCursor wait;
        count = kc::archive::ReplaceInSpreadSheet(iActiveBook, EditFind->text(), EditReplace->text(),
                                                  CheckSelectionOnly->isChecked());
    }
    ShowMessage(TranslateFormat(QStringLiteral("%s Zelle(n) bearbeitet."), {count}));
}

// Qt leads accept, reject and the window's close button through done, so the settings are stored
// whichever way the dialog is closed.
void TGlobal_SpreadSheetReplace_Form::done(int result)
{
    if (!m_stored) {
        // Set before the writing starts, so a failed write is not tried again if done is called a
        // second time.
        m_stored = true;
        // A settings file that cannot be written is reported; the dialog closes all the same.
        RunGuarded([this] {
            TGlobal_Layout_Form::WriteFormSize(this, false);
            auto reg = OpenRegistry();
            WriteRegString(*reg, ReplaceSection(), QStringLiteral("Find"), EditFind->text());
            WriteRegString(*reg, ReplaceSection(), QStringLiteral("Replace"), EditReplace->text());
            WriteRegBool(*reg, ReplaceSection(), QStringLiteral("SelectionOnly"), CheckSelectionOnly->isChecked());
            CloseRegistry(*reg);
        });
    }
    TDialogForm::done(result);
}

void kc::archive::ExecSpreadSheetReplace(TcxSpreadSheetBook* iBook)
{
    // The dialog's result is not looked at, because the replacing has already happened in
    // ButtonReplaceClick.
    RunDialog(Global_SpreadSheetReplace_Form, QApplication::activeWindow(), [&](TGlobal_SpreadSheetReplace_Form& form) {
        form.LoadSpreadSheet(iBook);
    });
}
