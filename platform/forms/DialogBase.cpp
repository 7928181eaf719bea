#include "platform/forms/DialogBase.h"

#include <QtGlobal>

const char* const SelfDeletingExecWarning = "exec() of a dialog that deletes itself on close";

TDialogBase::TDialogBase(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

int TDialogBase::exec()
{
    if (testAttribute(Qt::WA_DeleteOnClose)) {
        qWarning("%s: %s (%s)", SelfDeletingExecWarning, metaObject()->className(), qPrintable(objectName()));
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return QDialog::exec();
}
