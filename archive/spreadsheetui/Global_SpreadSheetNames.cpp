/*
 * Lists the defined names of a workbook and lets the user define, delete or jump to one.
 * LoadSpreadSheet must come first: it stores the workbook, page and selection that the button
 * handlers use. LoadNames copies the workbook's names into the memory table behind the grid, and
 * moving through that table fills the name edit. Changes go directly to the workbook, never to the
 * table, which is reloaded after a deletion. Saving and selecting close the dialog, while deleting
 * keeps it open.
 */
#include "archive/spreadsheetui/Global_SpreadSheetNames.h"

#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/DialogButtons.h"
#include "platform/forms/DialogKeys.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Filled through RunDialog and cleared by the form's destructor, so it is null whenever no names
// dialog exists.
TGlobal_SpreadSheetNames_Form* Global_SpreadSheetNames_Form = nullptr;

namespace {

// Field positions in dxMemNames, used with RowValue. The order must equal the order of the
// AddField calls and of the values LoadNames pushes: SelTop is 3 because SELTOP is the fourth
// field. Inserting a field means changing all three places.
enum TNamesField { SelNam, SelDel, SelPag, SelTop, SelLef, SelBot, SelRig };

} // namespace

TGlobal_SpreadSheetNames_Form::TGlobal_SpreadSheetNames_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_SpreadSheetNames_Form"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowTitle(QStringLiteral("Namen festlegen"));
    setMinimumSize(400, 300);

    dxMemNames = new TMemTable(this);
    dxMemNames->setObjectName(QStringLiteral("dxMemNames"));
    dxMemNames->AddField(QStringLiteral("SELNAM"), TFieldType::ftString, 500)->DisplayLabel = QStringLiteral("Bezeichnung");
    dxMemNames->AddField(QStringLiteral("SELDEL"), TFieldType::ftString, 1)->DisplayLabel = QStringLiteral("Löschen");
    for (const char* name : {"SELPAG", "SELTOP", "SELLEF", "SELBOT", "SELRIG"})
        dxMemNames->AddField(QLatin1String(name), TFieldType::ftInteger);
    dxMemNames->KeyFields = QStringList{QStringLiteral("SELNAM")};
    dxMemNames->Open();
    dxMemNames_Data = new TDataSource(dxMemNames, this);
    dxMemNames_Data->setObjectName(QStringLiteral("dxMemNames_Data"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    // Limits typing to unaccented letters and digits. The pattern also accepts an empty text,
    // which is why BitBtnOKClick tests for that itself.
    EditName->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), EditName));
    EditRect = new QLineEdit(this);
    EditRect->setObjectName(QStringLiteral("EditRect"));
    EditRect->setReadOnly(true);
    // The area is fixed when the dialog opens, so the field only displays it and is skipped by the
    // Tab key.
    EditRect->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Bezeichnung"), EditName);
    form->addRow(QStringLiteral("Ausgewählter Bereich"), EditRect);
    layout->addLayout(form);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView(this);
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("SELNAM");
    Grid1View->SetDataSource(dxMemNames_Data);
    TGridViewOptions options = Grid1View->Options();
    options.Editing = false;
    // Several rows can be marked so that ButtonDeleteClick can remove them in one go.
    options.MultiSelect = true;
    options.ColumnAutoWidth = true;
    options.Indicator = true;
    Grid1View->SetOptions(options);
    Grid1View->SetGridMode(true, 100);
    TGridColumn* name = Grid1View->CreateColumn(QStringLiteral("Grid1ViewSELNAM"), QStringLiteral("SELNAM"));
    TGridColumn* deleted = Grid1View->CreateColumn(QStringLiteral("Grid1ViewSELDEL"), QStringLiteral("SELDEL"));
    // The flag is not shown as a column; the style handler below reads it and strikes the name
    // through instead.
    deleted->Visible = false;
    Grid1View->SetSortOrder(name, TGridSortOrder::Ascending);
    Grid1View->OnGetContentStyle = [this](int row, const TGridColumn*, TGridContentStyle& style) {
        // SELDEL holds "T" or "F" as written by LoadNames. Without the layout form the fallback is
        // a plain strike-out, so flagged names stay recognisable.
        if (dxMemNames->RowValue(row, SelDel).toString() == QLatin1String("T"))
            style.StrikeOut = Global_Layout_Form ? Global_Layout_Form->StyleStrikeOut.StrikeOut : true;
    };
    Grid1->AddLevel(Grid1View);
    layout->addWidget(Grid1, 1);

    ButtonSelect = MakeDialogButton(this, "ButtonSelect", QStringLiteral("Auswählen"));
    ButtonDelete = MakeDialogButton(this, "ButtonDelete", QStringLiteral("Löschen"));
    BitBtnOK = MakeDialogButton(this, "BitBtnOK", QStringLiteral("Speichern"));
    BitBtnCancel = MakeDialogButton(this, "BitBtnCancel", QStringLiteral("Abbrechen"));
    AddButtonRow(layout, {ButtonSelect, ButtonDelete, BitBtnOK, BitBtnCancel});
    connect(ButtonSelect, &QPushButton::clicked, this, Guarded(this, &TGlobal_SpreadSheetNames_Form::ButtonSelectClick));
    connect(ButtonDelete, &QPushButton::clicked, this, Guarded(this, &TGlobal_SpreadSheetNames_Form::ButtonDeleteClick));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_SpreadSheetNames_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallDialogKeys(this, nullptr, BitBtnOK, BitBtnCancel);
    connect(dxMemNames, &TDataSet::currentChanged, this, [this] { FocusedRowChanged(); });

    resize(480, 360);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // The stored layout is applied to existing columns, so this has to follow the CreateColumn
    // calls. Its counterpart is StoreGridViewLayout in done, which uses the same object name as
    // key.
    RestoreGridViewLayout(Grid1View, objectName());
    TranslateForm(this);
    SetColumnCaptions(Grid1View);
}

TGlobal_SpreadSheetNames_Form::~TGlobal_SpreadSheetNames_Form()
{
    if (Global_SpreadSheetNames_Form == this)
        Global_SpreadSheetNames_Form = nullptr;
}

// Takes a snapshot: page and selection are read once, and BitBtnOKClick later uses these values
// rather than asking the book again. The book is borrowed, must not be null and must outlive the
// dialog.
void TGlobal_SpreadSheetNames_Form::LoadSpreadSheet(TcxSpreadSheetBook* iBook)
{
    iActiveBook = iBook;
    iActivePage = iBook->ActivePage();
    iActiveRect = iBook->SelectionRange();
    QString rect;
    if (Global_SpreadSheet_Form)
        rect = Global_SpreadSheet_Form->MyCellsNameByRef(iBook, iActivePage, iActiveRect, true);
    // Shows the area in the usual sheet notation. A reference text "A1 x B3" on a sheet captioned
    // Data becomes "Data!A1:B3"; without the editor form only "Data!" is shown.
    EditRect->setText(iBook->Book()->Sheet(iActivePage).Caption + QLatin1Char('!')
                      + rect.replace(QLatin1String(" x "), QLatin1String(":")));
    EditName->clear();
    LoadNames();
}

// Rebuilds the table from the workbook and tries to return to the name that was current before.
// m_loading is set throughout, so the row changes caused by loading and locating do not overwrite
// what the user typed in EditName.
void TGlobal_SpreadSheetNames_Form::LoadNames()
{
    QString current;
    if (dxMemNames->CurrentRow() >= 0)
        current = dxMemNames->RowValue(dxMemNames->CurrentRow(), SelNam).toString();
    m_loading = true;
    std::vector<QVariantList> rows;
    const Sheet::TWorkbook* book = iActiveBook->Book();
    // A name stores its sheet by id, whereas the table needs the page position, hence the
    // conversion. The values must stay in the order of TNamesField. Names flagged as deleted are
    // listed too, with "T".
    for (const Sheet::TDefinedName& n : book->Names())
        rows.push_back({n.Name, n.Deleted ? QStringLiteral("T") : QStringLiteral("F"), book->SheetIndexOfId(n.Range.Sheet),
                        n.Range.Top, n.Range.Left, n.Range.Bottom, n.Range.Right});
    dxMemNames->LoadRows(std::move(rows));
    if (!current.isEmpty())
        dxMemNames->Locate(QStringLiteral("SELNAM"), current);
    m_loading = false;
}

void TGlobal_SpreadSheetNames_Form::FocusedRowChanged()
{
    // Reacts only to moves in the visible dialog. While it is still being opened, the first
    // current row must not fill the edit, which is meant to start empty for a new name.
    if (m_loading || !isVisible() || dxMemNames->CurrentRow() < 0)
        return;
    EditName->setText(dxMemNames->RowValue(dxMemNames->CurrentRow(), SelNam).toString());
}

void TGlobal_SpreadSheetNames_Form::BitBtnOKClick()
{
    const QString name = EditName->text().trimmed();
    if (name.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Bezeichnung darf nicht leer sein.")));
        return;
    }
    Sheet::TWorkbook* book = iActiveBook->Book();
    // The comparison ignores case, so typing "total" finds an existing "Total" and leads to the
    // question below.
    const bool exists = std::any_of(book->Names().cbegin(), book->Names().cend(), [&](const Sheet::TDefinedName& n) {
        return n.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    // The question is asked only for an existing name. Answering no returns without closing, so
    // another name can be typed.
    if (exists
        && !AskYesNo(TranslateFormat(QStringLiteral("Soll der Bereich \"%s\" ersetzt werden?"), {name}),
                     TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // An existing name keeps its spelling and gets the new area.
    Sheet::TRange range = iActiveRect;
    // The range must carry the sheet's id, not the page position kept in iActivePage; LoadNames
    // does the reverse conversion.
    range.Sheet = book->Sheet(iActivePage).Id;
    book->DefineName(name, range);
    accept();
}

void TGlobal_SpreadSheetNames_Form::ButtonDeleteClick()
{
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // Created after the question, so the wait cursor covers only the deletion and the reload; it
    // ends with the function's scope.
    TWaitCursor wait;
    QList<int> rows = Grid1View->SelectedDataSetRows();
    // With no marked rows the current row is deleted; with neither, the list of names stays empty
    // and nothing is removed.
    if (rows.isEmpty() && dxMemNames->CurrentRow() >= 0)
        rows << dxMemNames->CurrentRow();
    QStringList names;
    // Row numbers are turned into names before anything is removed, because the workbook deletes
    // by name and the numbers are valid only until the table is reloaded.
    for (int row : rows)
        names << dxMemNames->RowValue(row, SelNam).toString();
    Sheet::TWorkbook* book = iActiveBook->Book();
    // Several removals are bracketed as one macro. The same size test guards BeginMacro and
    // EndMacro, and the list does not change in between, so the calls stay paired.
    if (names.size() > 1)
        book->BeginMacro(QStringLiteral("RemoveName"));
    for (const QString& n : names)
        book->RemoveName(n);
    if (names.size() > 1)
        book->EndMacro();
    LoadNames();
}

void TGlobal_SpreadSheetNames_Form::ButtonSelectClick()
{
    const int row = dxMemNames->CurrentRow();
    if (row < 0)
        return;
    // SELPAG is the position found when the table was loaded. If it is not a page of the book,
    // nothing happens and the dialog stays open.
    const int page = dxMemNames->RowValue(row, SelPag).toInt();
    if (page < 0 || page >= iActiveBook->PageCount())
        return;
    // The page is activated first because SetSelection takes no page of its own.
    iActiveBook->SetActivePage(page);
    // The arguments go left, top, right, bottom, while the table stores top before left. A row
    // with top 4, left 1, bottom 9 and right 3 becomes SetSelection(1, 4, 3, 9).
    iActiveBook->SetSelection(dxMemNames->RowValue(row, SelLef).toInt(), dxMemNames->RowValue(row, SelTop).toInt(),
                              dxMemNames->RowValue(row, SelRig).toInt(), dxMemNames->RowValue(row, SelBot).toInt());
    accept();
}

// Both accept and reject end up here, so size and grid layout are stored after a cancel as well.
// m_stored is set before the work starts, so a repeated call goes straight to the base class.
void TGlobal_SpreadSheetNames_Form::done(int result)
{
    if (!m_stored) {
        m_stored = true;
        hide();
        RunGuarded([this] {
            TGlobal_Layout_Form::WriteFormSize(this, false);
            StoreGridViewLayout(Grid1View, objectName());
        });
    }
    TDialogForm::done(result);
}

void kc::archive::ExecSpreadSheetNames(TcxSpreadSheetBook* iBook)
{
    RunDialog(Global_SpreadSheetNames_Form, QApplication::activeWindow(), [&](TGlobal_SpreadSheetNames_Form& form) {
        form.LoadSpreadSheet(iBook);
    });
}
