#include "addresses/contacts/KT_CodeTables.h"

#include "core/language/Translation.h"
#include "platform/forms/Forms.h"

#include <QString>

QDialog* CreateContactCodeDialog(const QString&, QWidget*)
{
    // The dialogs of the result topics and results are not linked yet.
    return nullptr;
}

std::function<QDialog*(QWidget*)> ContactCodeDialogClass(const QString& iTable)
{
    return [iTable](QWidget* iParent) -> QDialog* {
        QDialog* dialog = CreateContactCodeDialog(iTable, iParent);
        if (!dialog) {
            LastDialogResult = DialogResult::Cancelled;
            ShowNotAvailable();
        }
        return dialog;
    };
}
