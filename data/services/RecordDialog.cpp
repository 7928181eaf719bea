/*
 * Edits one row of a data set through bound editors and decides whether the changes are posted or
 * cancelled. A derived dialog calls SetRecord() first, since BindEditor() needs the source stored
 * there. OK runs the hand-over, CheckInput() and PostRow() in that order and closes once the last
 * has succeeded; done() cancels a row that is still in edit state.
 */
#include "data/services/RecordDialog.h"
#include "platform/forms/Guard.h"

#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/binding/DBBinding.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // FormKeyDown() handles Enter, so the button must not become the dialog's automatic default
    // and take that key as well.
    b->setAutoDefault(false);
    return b;
}

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

} // namespace

TRecordDialog::TRecordDialog(QWidget* parent) : TDialogForm(parent)
{
    BitBtnOK = MakeButton(this, "BitBtnOK", QStringLiteral("OK"));
    BitBtnCancel = MakeButton(this, "BitBtnCancel", QStringLiteral("Abbrechen"));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TRecordDialog::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded(this, &TRecordDialog::BitBtnCancelClick));
    // At a quit nobody presses OK: what the user typed is stored as OK
    // stores it; a row the dialog or the database refuses is given up.
    SetQuitOK([this] { BitBtnOKClick(); });
}

TRecordDialog::~TRecordDialog() = default;

void TRecordDialog::SetRecord(TDataSource* source)
{
    m_source = source;
    m_record = source->DataSet();
}

void TRecordDialog::BindEditor(QWidget* editor, const QString& field)
{
    TDBBinding::Bind(editor, m_source, field)->PostChangeMessage = false;
}

QHBoxLayout* TRecordDialog::ButtonRow()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    return buttons;
}

// Call it once the layout is complete, because sizeHint() comes from there: a hint of 300 x 200
// with a minimum of 400 gives 400 x 200.
void TRecordDialog::FixSize(int minimumWidth) { setFixedSize(sizeHint().expandedTo(QSize(minimumWidth, 0))); }

void TRecordDialog::BitBtnOKClick()
{
    // The value still being typed counts (a value the field refuses is
    // reported here, and the dialog stays open).
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (TDBBinding* binding = TDBBinding::Of(edit))
            binding->HandOver();
    if (!CheckInput() || !PostRow())
        return;
    ModalOK();
}

bool TRecordDialog::PostRow() { return Global_DBFunctions_Form->DBCheckTableState(m_record); }

void TRecordDialog::BitBtnCancelClick() { reject(); }

void TRecordDialog::done(int result)
{
    // reject() ends here too. The pointer is null as long as SetRecord() has not been called.
    if (m_record && m_record->Editing())
        m_record->Cancel();
    TDialogForm::done(result);
}

void TRecordDialog::FormKeyDown(QKeyEvent* event)
{
    if (IsEnter(event) || event->key() == Qt::Key_F8) {
        // Moving the focus leaves the current editor, which is when its value goes to the row.
        BitBtnOK->setFocus();
        BitBtnOK->click();
    } else if (event->key() == Qt::Key_Escape) {
        // Escape is accepted even while the button is hidden; otherwise keyPressEvent() would pass
        // it on and the dialog would close after all.
        if (!BitBtnCancel->isHidden())
            BitBtnCancel->click();
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void TRecordDialog::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
    if (!event->isAccepted())
        TDialogForm::keyPressEvent(event);
}
