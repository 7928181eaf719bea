/*
 * Lets the user decide row by row in one editable grid column, with a list above the grid that
 * sets the same decision for every row. The decisions live in the caller's dataset: they are
 * posted there, and the dialog hands back no list of its own. LoadGrid must run after construction
 * and before the dialog is shown, since it binds the columns, fills the list and fits the widths.
 * EditAllChange and done both settle a pending edit of the current row before they go on.
 */
#include "toolkit/edit/Global_SelectRange.h"
#include "platform/forms/Guard.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ViewToolsService.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TGlobal_SelectRange_Form* Global_SelectRange_Form = nullptr;

namespace {
// LoadGrid compares iSelectType with these texts exactly, case included. With any other type the
// list for all stays empty and the decision column keeps the kind it was created with.
const QString CheckBoxType = QStringLiteral("CheckBox");
const QString ComboBoxType = QStringLiteral("ComboBox");
} // namespace

TGlobal_SelectRange_Form::TGlobal_SelectRange_Form(QWidget* parent)
    : TValueDialog(QStringLiteral("Global_SelectRange_Form"), parent)
{
    setWindowTitle(QStringLiteral("Auswahl"));
    setWindowIcon(QApplication::windowIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(400, 200);

    LabelHint = new QLabel(this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);
    LabelAll = new QLabel(QStringLiteral("Auswahl für alle"), this);
    LabelAll->setObjectName(QStringLiteral("LabelAll"));
    EditAll = new QComboBox(this);
    EditAll->setObjectName(QStringLiteral("EditAll"));
    EditAll->setMinimumWidth(160);
    LabelAll->setBuddy(EditAll);
    // This signal also fires when code changes the index, which is why LoadGrid blocks it while
    // filling and EditAllChange ignores it while the dialog is hidden.
    connect(EditAll, &QComboBox::currentIndexChanged, this, Guarded(this, &TGlobal_SelectRange_Form::EditAllChange));

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView(Grid1);
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1->AddLevel(Grid1View);
    Grid1View->BeginUpdate();
    Grid1ViewText1 = Grid1View->CreateColumn(QStringLiteral("Grid1ViewText1"));
    Grid1ViewText1->Width = 200;
    Grid1ViewText2 = Grid1View->CreateColumn(QStringLiteral("Grid1ViewText2"));
    Grid1ViewText2->Width = 200;
    Grid1ViewCheck = Grid1View->CreateColumn(QStringLiteral("Grid1ViewCheck"));
    Grid1ViewCheck->Width = 60;
    // Only painted as a tick: the column shows a state of the row, and the loop below bars it from
    // editing.
    Grid1ViewCheck->Painting = int(TCellPainting::CheckBox);
    Grid1ViewSelect = Grid1View->CreateColumn(QStringLiteral("Grid1ViewSelect"));
    Grid1ViewSelect->Width = 60;
    // Only the decision is edited.
    for (TGridColumn* c : {Grid1ViewText1, Grid1ViewText2, Grid1ViewCheck})
        c->Editing = false;
    Grid1View->EndUpdate();
    TGridViewOptions options = Grid1View->Options();
    options.Editing = true;
    options.Grouping = false;
    options.Header = true;
    Grid1View->SetOptions(options);

    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    ButtonExtras->setAutoDefault(false);
    // Position 0 puts "Extras" to the left of the buttons that the base dialog already placed in
    // the row.
    ButtonRow()->insertWidget(0, ButtonExtras);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    MenuPrint = PopupMenu->addAction(QStringLiteral("Drucken"), this, Guarded([this] {
        Services::ViewTools().PrintDialogGrid(Grid1View, windowTitle(), false);
    }));
    MenuPrint->setObjectName(QStringLiteral("MenuPrint"));
    PopupMenu->addSeparator();
    MenuFind = PopupMenu->addAction(QStringLiteral("Suchen"), this, Guarded(this, &TGlobal_SelectRange_Form::FindClick));
    MenuFind->setObjectName(QStringLiteral("MenuFind"));
    MenuFind->setShortcut(QKeySequence(Qt::Key_F10));
    connect(ButtonExtras, &QPushButton::clicked, this, Guarded([this] { PopupMenu->popup(QCursor::pos()); }));

    auto* all = new QHBoxLayout;
    all->addWidget(LabelAll);
    all->addWidget(EditAll);
    all->addStretch(1);
    Body()->addWidget(LabelHint);
    Body()->addLayout(all);
    Body()->addWidget(Grid1, 1);
    resize(560, 400);

    // The hint is the caller's text, translated by the caller.
    FinishCreation({LabelHint});
    TGlobal_Layout_Form::ReadFormSize(this, true);
}

TGlobal_SelectRange_Form::~TGlobal_SelectRange_Form()
{
    // Another instance may have become the global one in the meantime, so the pointer is cleared
    // only when it is this form's.
    if (Global_SelectRange_Form == this)
        Global_SelectRange_Form = nullptr;
}

void TGlobal_SelectRange_Form::LoadGrid(TDataSource* iDataSource, const QString& iKeyField,
                                        const QString& iTextField1, const QString& iTextField2,
                                        const QString& iCheckField, const QString& iSelectField,
                                        const QString& iSelectType, const TSelectRangeValues& iSelectValues,
                                        const QString& iHint)
{
    LabelHint->setText(iHint);
    LabelHint->setVisible(!iHint.isEmpty());

    // Filling the list for all changes no row.
    const QSignalBlocker blocker(EditAll);
    EditAll->clear();
    Grid1View->BeginUpdate();
    if (iSelectType == CheckBoxType) {
        Grid1ViewSelect->Kind = TGridColumnKind::CheckBox;
        // The second argument is the item's data, the text EditAllChange writes into the decision
        // field of each row: "T" for ticked, "F" for not ticked.
        EditAll->addItem(TranslateText(QStringLiteral("Alles auswählen")), QStringLiteral("T"));
        EditAll->addItem(TranslateText(QStringLiteral("Auswahl löschen")), QStringLiteral("F"));
        EditAll->setCurrentIndex(0);
    } else if (iSelectType == ComboBoxType) {
        Grid1ViewSelect->Kind = TGridColumnKind::ImageComboBox;
        Grid1ViewSelect->Items.clear();
        for (const TSelectRangeValue& v : iSelectValues) {
            // The same values feed the cell's choices and the list for all, so both write the same
            // stored value for a description.
            Grid1ViewSelect->Items.append({v.Value, v.Description});
            EditAll->addItem(v.Description, v.Value);
        }
        Grid1ViewSelect->Width = 100;
        // Index -1 means no entry; EditAllChange then returns without touching a row.
        EditAll->setCurrentIndex(iSelectValues.isEmpty() ? -1 : 0);
    }

    Grid1View->SetDataSource(iDataSource);
    Grid1View->KeyFieldNames = iKeyField;
    // Without a second text the first column takes over its room, 200 + 200 = 400. This has to
    // come before bind, which deletes the second column and sets its pointer to null.
    if (iTextField2.isEmpty())
        Grid1ViewText1->Width += Grid1ViewText2->Width;
    m_selectField = iSelectField;
    Grid1ViewSelect->FieldName = iSelectField;
    // Takes the pointer by reference so that the member itself becomes null with the deleted
    // column; FitColumns relies on that to skip a missing tick column.
    const auto bind = [this](TGridColumn*& column, const QString& field) {
        if (!column)
            return;
        if (field.isEmpty()) {
            Grid1View->DeleteColumn(column);
            column = nullptr;
        } else {
            column->FieldName = field;
        }
    };
    bind(Grid1ViewText1, iTextField1);
    bind(Grid1ViewText2, iTextField2);
    bind(Grid1ViewCheck, iCheckField);
    Grid1View->NotifyColumnsChanged();
    Grid1View->EndUpdate();
    SetColumnCaptions(Grid1View);
    TranslateComponent(Grid1View);
    // Comes last because it measures the captions as shown, so they must be set and translated by
    // then. Only a combo box has descriptions to measure; a check box passes an empty list.
    FitColumns(iSelectType == ComboBoxType ? iSelectValues : TSelectRangeValues{});
}

void TGlobal_SelectRange_Form::FitColumns(const TSelectRangeValues& iSelectValues)
{
    // The tick and the decision as wide as their captions and the longest
    // value need (a decision cut to "Nicht überne..." tells nothing), never
    // narrower than designed.
    const QFontMetrics cells(Grid1View->font());
    const QFontMetrics captions(Grid1View->horizontalHeader()->font());
    constexpr int CaptionRoom = 16; // margins and the sort sign
    constexpr int ValueRoom = 16;   // the cell's margins
    Grid1View->BeginUpdate();
    for (TGridColumn* c : {Grid1ViewCheck, Grid1ViewSelect}) {
        if (!c)
            continue;
        // A tick column of 60 with a caption 70 pixels wide becomes 70 + 16 = 86; a decision
        // column of 100 with a longest description of 120 becomes 136. A column already wide
        // enough keeps its width.
        int width = std::max(c->Width, captions.horizontalAdvance(c->ShownCaption()) + CaptionRoom);
        if (c == Grid1ViewSelect)
            for (const TSelectRangeValue& v : iSelectValues)
                width = std::max(width, cells.horizontalAdvance(v.Description) + ValueRoom);
        c->Width = width;
    }
    Grid1View->NotifyColumnsChanged();
    Grid1View->EndUpdate();
    // The dialog as wide as its columns, where the screen has the room.
    int columns = 0;
    // Hidden columns take no room in the grid and are left out of the sum.
    for (const TGridColumn* c : Grid1View->Columns())
        if (c->Visible)
            columns += c->Width;
    // The dialog is not shown yet, so the layout is made to run now; otherwise the grid's width
    // read below would not be its real one.
    if (QLayout* l = layout())
        l->activate();
    // Everything in the dialog's width that is not column: the margins beside the grid, its frame
    // on both sides and a vertical scroll bar. With a dialog of 560, a grid of 540, a frame of 1
    // and a scroll bar of 17 this is 20 + 2 + 17 + 4 = 43.
    const int around = width() - Grid1->width() + 2 * Grid1View->frameWidth()
                       + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid1View) + 4;
    const QScreen* screen = this->screen();
    // Without a screen the limit is the present width, so the resize below changes nothing.
    const int room = screen ? screen->availableGeometry().width() : width();
    // Columns of 600 and 43 around them need 643, so a dialog of 560 grows to 643, or to 620 where
    // the screen offers only that. A dialog with enough room, perhaps from a stored size, is left
    // alone.
    if (columns + around > width())
        resize(std::min(columns + around, room), height());
}

// Writes the chosen value into the decision field of every row of the dataset, one post for each
// row. Does nothing while the dialog is hidden, without an open dataset, without a decision field
// or without an entry in the list.
void TGlobal_SelectRange_Form::EditAllChange()
{
    TDataSet* ds = Grid1View->ColumnDataSet();
    if (!isVisible() || !ds || !ds->Active() || m_selectField.isEmpty() || EditAll->currentIndex() < 0)
        return;
    const QString value = EditAll->currentData().toString();
    // Settles an edit still open in the current row before the loop moves away from it, and before
    // the position is noted.
    ds->CheckBrowseMode();
    const int remembered = ds->CurrentRow();
    {
        // The block limits how long the controls stay off. The old row is restored inside it, so
        // the grid follows neither the walk through the rows nor the jump back.
        TControlsOff off(ds);
        TField* field = ds->FieldByName(m_selectField);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            field->SetAsString(value);
            ds->Post();
        }
        // A negative position means there was no current row, and none is set.
        if (remembered >= 0)
            ds->SetCurrentRow(remembered);
    }
}

void TGlobal_SelectRange_Form::FindClick()
{
    // Before a data source is bound there is no dataset to search, and the key or menu entry does
    // nothing.
    if (TDataSet* ds = Grid1View->ColumnDataSet())
        ShowFindDialog(ds, {TGlobal_Find_Form::AllFields}, TGlobal_Find_Form::AllFields, this);
}

void TGlobal_SelectRange_Form::ShowRecord()
{
    ShowRecordDialog(Grid1View, this);
}

// True reports the key as handled here; false hands it back to the caller.
bool TGlobal_SelectRange_Form::DialogKey(int key)
{
    if (key == Qt::Key_F9) {
        ShowRecord();
        return true;
    }
    if (key == Qt::Key_F10) {
        FindClick();
        return true;
    }
    return false;
}

void TGlobal_SelectRange_Form::done(int result)
{
    // A decision still in its cell editor (Enter there also presses OK) is
    // taken over, and one the grid took over but whose save-on-change
    // message is not handled yet is posted, before the dialog goes with its
    // messages.
    const QModelIndex current = Grid1View->currentIndex();
    // indexWidget gives null when no cell editor is open. The commitData signal makes the view
    // write the editor's content into the model.
    if (QWidget* editor = current.isValid() ? Grid1View->indexWidget(current) : nullptr)
        emit Grid1View->itemDelegateForIndex(current)->commitData(editor);
    // Runs after the commit above, because the value just taken over can itself leave the row in
    // edit mode. The result is not looked at, so an open decision is posted however the dialog
    // closes.
    if (TDataSet* ds = Grid1View->ColumnDataSet(); ds && ds->Active())
        ds->CheckBrowseMode();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    TValueDialog::done(result);
}
