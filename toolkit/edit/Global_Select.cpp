/*
 * Shows the rows of a caller's dataset in a read-only grid and hands back the chosen rows' key
 * values as texts. LoadGrid binds the columns once after construction and notes in iActiveField
 * which field OKClick reads later. The outcome leaves the dialog through two globals,
 * SelectedValues and LastDialogResult, so a caller reads both before another dialog runs.
 * SelectCodeTableValue wraps this sequence for code tables, and the start values at the end let a
 * reset put SelectedValues back.
 */
#include "toolkit/edit/Global_Select.h"
#include "toolkit/ToolkitGlobals.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/language/Translation.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/DataSet.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "core/services/ViewToolsService.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/Grid.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

QStringList SelectedValues;
TGlobal_Select_Form* Global_Select_Form = nullptr;

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    // With auto-default on, Enter would press whichever button has the focus, "Abbrechen"
    // included. Off, the key reaches keyPressEvent, which presses OK.
    b->setAutoDefault(false);
    return b;
}

// LoadGrid sorts a text column of these types descending, so the latest date stands on top.
bool IsDateTimeType(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
}

} // namespace

TGlobal_Select_Form::TGlobal_Select_Form(QWidget* parent) : TDialogForm(parent)
{
    // Emptied on creation because cancelling goes past OKClick; the values of an earlier dialog
    // would otherwise still be there afterwards.
    SelectedValues.clear();
    setObjectName(QStringLiteral("Global_Select_Form"));
    setWindowTitle(QStringLiteral("Auswahl"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(408, 200);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView(Grid1);
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1->AddLevel(Grid1View);
    Grid1View->BeginUpdate();
    Grid1ViewNumber = Grid1View->CreateColumn(QStringLiteral("Grid1ViewNumber"));
    Grid1ViewText = Grid1View->CreateColumn(QStringLiteral("Grid1ViewText"));
    Grid1ViewText->Width = 220;
    Grid1ViewExtra1 = Grid1View->CreateColumn(QStringLiteral("Grid1ViewExtra1"));
    Grid1ViewExtra2 = Grid1View->CreateColumn(QStringLiteral("Grid1ViewExtra2"));
    Grid1View->EndUpdate();
    TGridViewOptions options = Grid1View->Options();
    options.Editing = false;
    options.Indicator = true;
    options.Header = true;
    Grid1View->SetOptions(options);
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded(this, &TGlobal_Select_Form::OKClick));

    BitBtnOK = MakeButton(this, "BitBtnOK", "OK");
    BitBtnCancel = MakeButton(this, "BitBtnCancel", "Abbrechen");
    ButtonExtras = MakeButton(this, "ButtonExtras", "Extras");
    ButtonNoSelection = MakeButton(this, "ButtonNoSelection", "Keine Auswahl");
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_Select_Form::OKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonNoSelection, &QPushButton::clicked, this, Guarded(this, &TGlobal_Select_Form::NoSelectionClick));
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    MenuPrint = PopupMenu->addAction(QStringLiteral("Drucken"), this, [this] {
        Services::ViewTools().PrintDialogGrid(Grid1View, windowTitle(), false);
    });
    MenuFind = PopupMenu->addAction(QStringLiteral("Suchen"), this, &TGlobal_Select_Form::FindClick);
    MenuFind->setShortcut(QKeySequence(Qt::Key_F10));
    PopupMenu->addSeparator();
    MenuInsert = PopupMenu->addAction(QStringLiteral("Einfügen"), this, &TGlobal_Select_Form::InsertClick);
    MenuInsert->setShortcut(QKeySequence(Qt::Key_F5));
    // Both stay hidden until LoadGrid knows whether the caller offers them.
    MenuInsert->setVisible(false);
    ButtonNoSelection->setVisible(false);
    connect(ButtonExtras, &QPushButton::clicked, this, Guarded([this] { PopupMenu->popup(QCursor::pos()); }));

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(ButtonExtras);
    buttons->addWidget(ButtonNoSelection);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid1, 1);
    layout->addLayout(buttons);
    resize(520, 400);

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    TranslateForm(this);
}

TGlobal_Select_Form::~TGlobal_Select_Form()
{
    // Only the form the global points to clears it; destroying another instance must not take the
    // pointer from the one in use.
    if (Global_Select_Form == this)
        Global_Select_Form = nullptr;
}

void TGlobal_Select_Form::LoadGrid(const TSelectAddFormClass& iFormClass, QPointer<QDialog>* iForm,
                                   TDataSource* iDataSource, const QString& iNumberField, const QString& iNumber,
                                   const QString& iTextField, const QString& iText, const QString& iExtraField1,
                                   const QString& iExtraField2, bool iNumIsVisible, bool iNoSelection,
                                   bool iMultiSelect)
{
    Grid1View->BeginUpdate();
    Grid1View->SetDataSource(iDataSource);
    // Without a data source ds is null: the steps below skip it, the grid stays empty and OKClick
    // treats OK as a cancel.
    TDataSet* ds = iDataSource ? iDataSource->DataSet() : nullptr;
    // Every row is loaded: the list is sorted and searched as a whole.
    if (ds && ds->Active())
        ds->FetchAll();
    // Moves the dataset's own cursor. The result of Locate is not looked at, so a preset that no
    // row has brings no message.
    const auto position = [ds](const QString& field, const QString& value) {
        if (!ds || !ds->Active())
            return;
        if (value.isEmpty())
            ds->First();
        else
            ds->Locate(field, value);
    };

    // The text field is handled before the number field on purpose: both set iActiveField, the key
    // field and the position, and the later one wins. With both fields given, iText "Meier" and an
    // empty iNumber, the cursor first goes to Meier and then back to the first row, and OKClick
    // returns numbers.
    if (!iTextField.isEmpty()) {
        iActiveField = iTextField;
        Grid1ViewText->FieldName = iTextField;
        Grid1View->KeyFieldNames = iTextField;
        setWindowTitle(TranslateText(QStringLiteral("Auswahl")));
        // An unknown field gives null here and sorts ascending like any other text.
        const TField* f = ds ? ds->FindField(iTextField) : nullptr;
        Grid1View->SetSortOrder(Grid1ViewText, f && IsDateTimeType(f->DataType) ? TGridSortOrder::Descending
                                                                                : TGridSortOrder::Ascending);
        position(iTextField, iText);
    } else {
        // A deleted column cannot be bound again, so a second LoadGrid on the same form would need
        // the columns that the first one removed.
        Grid1View->DeleteColumn(Grid1ViewText);
        Grid1ViewText = nullptr;
    }
    if (!iNumberField.isEmpty()) {
        iActiveField = iNumberField;
        Grid1ViewNumber->FieldName = iNumberField;
        Grid1ViewNumber->Visible = iNumIsVisible;
        Grid1View->KeyFieldNames = iNumberField;
        setWindowTitle(TranslateText(QStringLiteral("Auswahl")));
        position(iNumberField, iNumber);
    } else {
        Grid1View->DeleteColumn(Grid1ViewNumber);
        Grid1ViewNumber = nullptr;
    }
    // The loop runs over the addresses of the members so that a deleted column also sets the
    // member itself to null.
    for (TGridColumn** column : {&Grid1ViewExtra1, &Grid1ViewExtra2}) {
        const QString& field = column == &Grid1ViewExtra1 ? iExtraField1 : iExtraField2;
        if (field.isEmpty()) {
            Grid1View->DeleteColumn(*column);
            *column = nullptr;
        } else {
            (*column)->FieldName = field;
        }
    }
    Grid1View->SetMultiSelect(iMultiSelect);
    Grid1View->NotifyColumnsChanged();
    Grid1View->EndUpdate();
    SetColumnCaptions(Grid1View);
    TranslateComponent(Grid1View);

    iAddFormClass = iFormClass;
    iAddForm = iForm;
    // F5 relies on this too: InsertClick asks the menu entry's visibility before it inserts.
    MenuInsert->setVisible(iFormClass && ds && !ds->ReadOnly);
    ButtonNoSelection->setVisible(iNoSelection);
}

// Reads the values from the dataset rows and not from grid cells, so a number column hidden by
// iNumIsVisible still delivers its number. An empty or closed dataset has nothing to choose and
// ends as a cancel.
void TGlobal_Select_Form::OKClick()
{
    TDataSet* ds = Grid1View->ColumnDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        reject();
        return;
    }
    SelectedValues.clear();
    const TField* field = ds->FindField(iActiveField);
    if (field && ds->CurrentRow() >= 0) {
        // Dataset row numbers, one value for each selected row: rows 2 and 5 give two texts in
        // that order.
        const QList<int> rows = Grid1View->SelectedDataSetRows();
        for (int row : rows)
            SelectedValues << ds->RowValue(row, field->Index()).toString();
        // Nothing is marked in the grid, so the dataset's current row counts as the choice.
        if (rows.isEmpty())
            SelectedValues << field->AsString();
    }
    ModalOK();
}

void TGlobal_Select_Form::NoSelectionClick()
{
    SelectedValues.clear();
    // The Qt result is Rejected just as for a cancel; LastDialogResult alone tells the two apart.
    LastDialogResult = DialogResult::NoSelection;
    done(QDialog::Rejected);
}

void TGlobal_Select_Form::InsertClick()
{
    TDataSet* ds = Grid1View->ColumnDataSet();
    if (!iAddFormClass || !MenuInsert->isVisible() || !ds || !ds->Active())
        return;
    // The shared form is used when it exists; otherwise a temporary one does the check and is gone
    // after the statement.
    const bool mayWrite = Global_DBFunctions_Form ? Global_DBFunctions_Form->IBCheckWrite(ds, true)
                                                  : TGlobal_DBFunctions_Form().IBCheckWrite(ds, true);
    if (!mayWrite)
        return;
    const int remembered = ds->CurrentRow();
    // The row is inserted before the edit window is made, so that the window already finds the new
    // row as the current one. The old position is taken first because Insert moves the cursor.
    ds->Insert();
    const std::unique_ptr<QDialog> form = iAddFormClass(this);
    // The caller's QPointer follows the window only while it lives; it turns null by itself when
    // the unique_ptr frees the window at the end of this method.
    if (iAddForm)
        *iAddForm = form.get();
    if (form)
        form->exec();
    // On a cancel the row still being edited is dropped and the cursor returns to where it stood;
    // -1 means there was no row to return to. After any other result the cursor stays on the row
    // the window left.
    if (LastDialogResult == DialogResult::Cancelled) {
        if (ds->Editing())
            ds->Cancel();
        if (remembered >= 0)
            ds->SetCurrentRow(remembered);
    }
    // The inner window's OK must not remain standing as the result of this dialog, which is still
    // open.
    LastDialogResult = DialogResult::Cancelled;
}

void TGlobal_Select_Form::FindClick()
{
    if (TDataSet* ds = Grid1View->ColumnDataSet())
        ShowFindDialog(ds, {TGlobal_Find_Form::AllFields}, TGlobal_Find_Form::AllFields, this);
}

void TGlobal_Select_Form::ShowRecord()
{
    ShowRecordDialog(Grid1View, this);
}

// Enter, F8 and Esc click the buttons instead of calling the methods, so a key takes the same path
// as the mouse. Handled keys return before the base class can act on them a second time.
void TGlobal_Select_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F8:
        BitBtnOK->click();
        return;
    case Qt::Key_Escape:
        BitBtnCancel->click();
        return;
    case Qt::Key_F5:
        InsertClick();
        return;
    case Qt::Key_F9:
        ShowRecord();
        return;
    case Qt::Key_F10:
        FindClick();
        return;
    default:
        break;
    }
    TDialogForm::keyPressEvent(event);
}

void TGlobal_Select_Form::done(int result)
{
    // QDialog's accept and reject both end in done, so the size is kept however the dialog is
    // left.
    TGlobal_Layout_Form::WriteFormSize(this, false);
    TDialogForm::done(result);
}

// --- start values ------------------------------------------------------------

namespace {
// Has to stay below the definition of SelectedValues: objects at namespace scope in one file are
// built in the order of their definitions, and the list must exist before it is handed over here.
const kc::platform::TStartValues SelectStartValues(
    SelectedValues);
}

void kc::toolkit::ResetSelectGlobals() { SelectStartValues.Restore(); }

namespace {
// The variable exists for its initialiser, which registers the reset while the program starts;
// nothing reads its value.
const bool SelectResetAdded = kc::platform::AddGlobalsReset("toolkit", &kc::toolkit::ResetSelectGlobals);
}

int SelectCodeTableValue(QWidget* iParent, const QString& iTable, const QString& iNumberField,
                         const QString& iTextField, const QString& iCurrent, bool iNumberShown, QString& oValue,
                         const TSelectAddFormClass& iAddFormClass)
{
    // The main data module's codes (their columns captioned as the code
    // table shows them): a code that "Einfügen" adds through the code
    // table's dialog is among them at once.
    if (!DB_Interbase_Form || !DB_Interbase_Form->OpenCodeTable(iTable))
        throw std::logic_error("no code table " + iTable.toStdString());
    // LoadGrid keeps the address of this variable, so it has to outlive the dialog run below.
    QPointer<QDialog> added;
    RunDialog(Global_Select_Form, iParent, [&](TGlobal_Select_Form& select) {
        // The text preset stays empty and iCurrent goes in as the number, which is positioned
        // last. The closing true and false offer "Keine Auswahl" and allow a single row.
        select.LoadGrid(iAddFormClass, &added, DB_Interbase_Form->DataSourceOf(iTable), iNumberField, iCurrent,
                        iTextField, QString(), QString(), QString(), iNumberShown, true, false);
    });
    // oValue is written only after an OK with a value; on a cancel or "Keine Auswahl" the caller's
    // old text stays. The list can be empty even after OK, when the number field is not found in
    // the dataset, hence the second test.
    if (LastDialogResult == DialogResult::OK && !SelectedValues.isEmpty())
        oValue = SelectedValues.first();
    return LastDialogResult;
}
