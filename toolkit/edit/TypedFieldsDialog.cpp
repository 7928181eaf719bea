/*
 * Decides on each way out of the dialog whether the text still being typed is stored, dropped or
 * keeps the window open. HandOverTyped does the storing by emitting editingFinished, which the
 * fields' own handlers answer.
 */
#include "toolkit/edit/TypedFieldsDialog.h"

#include "platform/forms/Guard.h"
#include "platform/forms/ModalEnd.h"
#include "toolkit/edit/EditorTyping.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

TTypedFieldsDialog::TTypedFieldsDialog(QWidget* parent) : TDialogForm(parent) { InstallEnterGoesOn(this); }

bool TTypedFieldsDialog::HandOverTyped()
{
    // A field left earlier has stored its text already, so only the focused one and those holding
    // a refused text emit again.
    for (const QPointer<QLineEdit> e : TypedFields())
        if (e && e->isModified() && e->isEnabled() && !e->isReadOnly() && (e == focusWidget() || HoldsRefusedText(e)))
            emit e->editingFinished();
    return !EditorHoldsRefusedText(this);
}

void TTypedFieldsDialog::OKClick()
{
    if (HandOverTyped())
        ModalOK();
}

void TTypedFieldsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        event->accept();
        RunGuarded([this] { OKClick(); });
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TTypedFieldsDialog::reject()
{
    TellNoMoreRefusals(this);
    if (ModalWindowsEnding())
        HandOverTyped();
    else
        DropFocusQuietly(this);
    TDialogForm::reject();
}

void TTypedFieldsDialog::closeEvent(QCloseEvent* event)
{
    // Read before the hand-over: a text refused for the first time keeps the window open, while
    // one refused earlier no longer stops the closing.
    const bool refused = EditorHoldsRefusedText(this);
    if (refused)
        TellNoMoreRefusals(this);
    bool handedOver = false;
    RunGuarded([&] { handedOver = HandOverTyped(); });
    if (!handedOver && !refused) {
        event->ignore();
        return;
    }
    DropFocusQuietly(this);
    TDialogForm::reject();
    event->accept();
}
