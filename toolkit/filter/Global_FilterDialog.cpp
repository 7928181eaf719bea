/*
 * Holds the frame shared by the filter value dialogs, their date edits and the table that assigns
 * a dialog to each registered item kind. A registered function runs the form and loads the item;
 * the form's TakeOver later writes the values back. When that happens depends on m_grid: a plain
 * dialog takes over in OKClick, a grid dialog in done, where closing without OK can still save
 * changes. A subclass builds its widgets first and calls FinishCreation last.
 */
#include "toolkit/filter/Global_FilterDialog.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/language/Translation.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterAttribute.h"
#include "toolkit/filter/Global_FilterDate.h"
#include "toolkit/filter/Global_FilterDateArray.h"
#include "toolkit/filter/Global_FilterMarker.h"
#include "toolkit/filter/Global_FilterNumber.h"
#include "toolkit/filter/Global_FilterTable.h"
#include "toolkit/filter/Global_FilterText.h"
#include "toolkit/filter/Global_FilterYesNo.h"
#include "core/services/ViewToolsService.h"

#include <QCursor>
#include <QDateEdit>
#include <QAbstractItemView>
#include <QDateTime>
#include <QHBoxLayout>
#include <QToolButton>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

TGlobal_FilterValue_Form::TGlobal_FilterValue_Form(const QString& name, bool grid, QWidget* parent)
    : TValueDialog(name, parent), m_grid(grid)
{
}

void TGlobal_FilterValue_Form::PrintGrid(QAbstractItemView* grid)
{
    Services::ViewTools().PrintDialogGrid(grid, windowTitle(), true);
}

void TGlobal_FilterValue_Form::EditGridFields(QAbstractItemView* grid)
{
    ShowItemViewFieldsDialog(grid, this);
}

void TGlobal_FilterValue_Form::ShowGridRecord(QAbstractItemView* grid)
{
    ShowItemViewRecordDialog(grid, this);
}

// Creates the extra buttons and menu entries of the grid dialogs. Apart from opening the menu
// nothing is connected here, so ButtonNoSelection, PopupPrint and PopupFind still need their
// handlers.
void TGlobal_FilterValue_Form::CreateGridButtons()
{
    ButtonNoSelection = new QPushButton(QStringLiteral("Auswahl löschen"), this);
    ButtonNoSelection->setObjectName(QStringLiteral("ButtonNoSelection"));
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    // Push buttons in a dialog are auto-default in Qt; without this, Enter could trigger one of
    // them instead of OK.
    for (QPushButton* b : {ButtonNoSelection, BitBtnExtras})
        b->setAutoDefault(false);
    ButtonRow()->insertWidget(0, ButtonNoSelection);
    ButtonRow()->insertWidget(1, BitBtnExtras);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupPrint = PopupMenu->addAction(QStringLiteral("Drucken"));
    PopupPrint->setObjectName(QStringLiteral("PopupPrint"));
    PopupFind = PopupMenu->addAction(QStringLiteral("Suchen"));
    PopupFind->setObjectName(QStringLiteral("PopupFind"));
    PopupFind->setShortcut(Qt::Key_F10);
    connect(BitBtnExtras, &QPushButton::clicked, this, Guarded([this] { PopupMenu->popup(QCursor::pos()); }));
}

void TGlobal_FilterValue_Form::FinishCreation(const QList<const QObject*>& notTranslated)
{
    TValueDialog::FinishCreation(notTranslated);
    if (m_grid) {
        // The default size is set first, so that a stored size can replace it.
        setMinimumSize(440, 200);
        resize(520, 420);
        TGlobal_Layout_Form::ReadFormSize(this, true);
    } else {
        FixSize(260);
    }
}

void TGlobal_FilterValue_Form::OKClick()
{
    // The grid dialogs take their values over when they close.
    if (!m_grid)
        TakeOver();
    ModalOK();
}

// Decides by LastDialogResult, not by the argument, whether a grid dialog's values are taken over.
// A plain dialog skips that part, as OKClick has already done it.
void TGlobal_FilterValue_Form::done(int result)
{
    // Keeps a repeated call from taking over or asking again. The flag is set after the question,
    // so a Cancel there leaves it false and the dialog can be closed later.
    if (m_closing)
        return;
    if (m_grid) {
        if (LastDialogResult == DialogResult::OK) {
            TakeOver();
        } else if (iRecordChanged) {
            const auto answer = QMessageBox::question(this, TranslateText(QStringLiteral("Frage")),
                                                      TranslateText(QStringLiteral("Änderungen speichern?")),
                                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer == QMessageBox::Cancel)
                return; // the dialog stays open
            if (answer == QMessageBox::Yes) {
                TakeOver();
                // Callers test LastDialogResult, so answering Yes has to look the same to them as
                // pressing OK. After No it keeps its value and the changes are dropped.
                LastDialogResult = DialogResult::OK;
            }
        }
        TGlobal_Layout_Form::WriteFormSize(this, false);
    }
    m_closing = true;
    TDialogForm::done(result);
}

// --- date edits ------------------------------------------------------------------

QWidget* NewFilterDateEdit(QWidget* parent, const QString& name, bool clearButton, bool todayButton, bool nowButton)
{
    // The row is the Qt parent of the edit and its buttons, so they are deleted with it.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* edit = new QDateEdit(row);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    // QDateEdit shows its special text when the date equals the minimum. Making the empty date the
    // minimum therefore displays it as blank. The text is a space because an empty one would
    // switch this feature off.
    edit->setMinimumDate(EmptyFilterDate());
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(EmptyFilterDate());
    layout->addWidget(edit, 1);
    // The suffix makes the button findable: "EditDate" with "Clear" gives "EditDateClear", the
    // name that TGlobal_FilterDate_Form::LoadDate looks up. The slot captures edit and value by
    // copy, since it runs long after this function has returned.
    auto button = [&](const QString& suffix, const QString& text, QDate (*value)()) {
        auto* b = new QToolButton(row);
        b->setObjectName(name + suffix);
        b->setText(text);
        // A click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, edit, Guarded([edit, value] { edit->setDate(value()); }));
        layout->addWidget(b);
    };
    if (clearButton)
        button(QStringLiteral("Clear"), QStringLiteral("Löschen"), &EmptyFilterDate);
    // Only the date part of the current time is kept, so this sets the same day as Heute.
    if (nowButton)
        button(QStringLiteral("Now"), QStringLiteral("Jetzt"), [] { return QDateTime::currentDateTime().date(); });
    if (todayButton)
        button(QStringLiteral("Today"), QStringLiteral("Heute"), &QDate::currentDate);
    return row;
}

QDateEdit* FilterDateEditOf(QWidget* row) { return row->findChild<QDateEdit*>(); }

void SetFilterEditDate(QDateEdit* edit, const QDate& date)
{
    // QDateEdit ignores an invalid date and would go on showing the previous item's value, so
    // every empty date is first turned into the one that shows as blank.
    edit->setDate(IsEmptyFilterDate(date) ? EmptyFilterDate() : date);
}

// The reverse of SetFilterEditDate: the blank field's date becomes an invalid QDate, so the
// placeholder does not reach the item.
QDate FilterEditDate(const QDateEdit* edit)
{
    const QDate date = edit->date();
    return IsEmptyFilterDate(date) ? QDate() : date;
}

// --- registration ------------------------------------------------------------------

namespace {
// Runs the dialog on the stack, into its global instance, with the item loaded.
template <class Form, class Item>
TFilterValueDialog ValueDialog(Form*& instance, void (Form::*load)(Item*))
{
    // The instance is captured by reference, which stays valid because the callers pass global
    // pointers. The load method is a plain value and is copied.
    return [&instance, load](TFilterItem* item) {
        RunDialog(instance, QApplication::activeWindow(), [&](Form& form) { (form.*load)(FilterAs<Item>(item)); });
    };
}
} // namespace

// Has to run before an item's dialog is requested by kind. Each kind must be paired with the form
// whose load method takes that kind's item class, since FilterAs converts to it. Address gets no
// dialog here.
void RegisterFilterValueDialogs()
{
    RegisterFilterValueDialog(TFilterKind::Table,
                              ValueDialog(Global_FilterTable_Form, &TGlobal_FilterTable_Form::LoadGrid));
    RegisterFilterValueDialog(TFilterKind::Attribute, ValueDialog(Global_FilterAttribute_Form,
                                                                  &TGlobal_FilterAttribute_Form::LoadGrid));
    RegisterFilterValueDialog(TFilterKind::Marker,
                              ValueDialog(Global_FilterMarker_Form, &TGlobal_FilterMarker_Form::LoadGrid));
    RegisterFilterValueDialog(TFilterKind::Date, ValueDialog(Global_FilterDate_Form, &TGlobal_FilterDate_Form::LoadDate));
    RegisterFilterValueDialog(TFilterKind::DateArray, ValueDialog(Global_FilterDateArray_Form,
                                                                  &TGlobal_FilterDateArray_Form::LoadDateArray));
    RegisterFilterValueDialog(TFilterKind::Number,
                              ValueDialog(Global_FilterNumber_Form, &TGlobal_FilterNumber_Form::LoadNumber));
    RegisterFilterValueDialog(TFilterKind::Text, ValueDialog(Global_FilterText_Form, &TGlobal_FilterText_Form::LoadText));
    RegisterFilterValueDialog(TFilterKind::YesNo,
                              ValueDialog(Global_FilterYesNo_Form, &TGlobal_FilterYesNo_Form::LoadYesNo));
}
