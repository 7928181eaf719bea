#include "addresses/contacts/KT_CodeTables.h"

#include "addresses/masterdata/ST_CodeTable.h"
#include "addresses/masterdata/ST_CodeTables.h"
#include "platform/forms/Forms.h"

#include <QString>

QDialog* CreateContactCodeDialog(const QString& iTable, QWidget* iParent)
{
    for (const CodeTables::TDialog& dialog : CodeTables::Dialogs()) {
        if (iTable.compare(QLatin1String(dialog.Table), Qt::CaseInsensitive) != 0)
            continue;
        auto* form = new TST_CodeTable_Form(dialog, iParent);
        // The caller runs it once; it goes when it closes.
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    }
    return nullptr;
}

std::function<QDialog*(QWidget*)> ContactCodeDialogClass(const QString& iTable)
{
    return [iTable](QWidget* iParent) -> QDialog* {
        QDialog* dialog = CreateContactCodeDialog(iTable, iParent);
        if (!dialog)
            LastDialogResult = DialogResult::Cancelled;
        return dialog;
    };
}
