/*
 * Dialogs record user input from construction on; exec passes an accepted result on to the owning
 * dialog, and reject lets a quit store changes first.
 */
#include "platform/forms/DialogBase.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ModalEnd.h"
#include "platform/forms/SaveQuestion.h"

#include <QApplication>
#include <QPointer>
#include <QtGlobal>

const char* const SelfDeletingExecWarning = "exec() of a dialog that deletes itself on close";

TDialogBase::TDialogBase(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // What the user changes in it counts at a quit.
    WatchUserInput(this);
}

int TDialogBase::exec()
{
    if (testAttribute(Qt::WA_DeleteOnClose)) {
        qWarning("%s: %s (%s)", SelfDeletingExecWarning, metaObject()->className(), qPrintable(objectName()));
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // The modal dialog it is opened from (none over a plain window).
    const QPointer<QWidget> owner = QApplication::activeModalWidget();
    const int result = QDialog::exec();
    if (result == QDialog::Accepted && owner && owner != this)
        NoteUserChange(owner);
    return result;
}

void TDialogBase::SetQuitOK(std::function<void()> iOK) { m_quitOK = std::move(iOK); }

bool TDialogBase::StoreAtQuit()
{
    if (!m_quitOK || m_quitOKTried || !ModalWindowsEnding() || !UserChangedInput(this))
        return false;
    // Set before the call, so a reject from within the OK, or after its refusal, cancels normally
    // instead of running it again.
    m_quitOKTried = true;
    RunGuarded(m_quitOK);
    return !isVisible();
}

void TDialogBase::reject()
{
    if (StoreAtQuit())
        return;
    QDialog::reject();
}
