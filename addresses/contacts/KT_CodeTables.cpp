/*
 * Finds the code-table dialog for a table name by searching the shared list of dialog definitions,
 * ignoring case.
 */
#include "addresses/contacts/KT_CodeTables.h"

#include "addresses/masterdata/ST_CodeTable.h"
#include "addresses/masterdata/ST_CodeTables.h"
#include "platform/forms/Forms.h"

#include <QString>

std::unique_ptr<QDialog> CreateContactCodeDialog(const QString& iTable, QWidget* iParent)
{
    for (const CodeTables::TDialog& dialog : CodeTables::Dialogs()) {
        if (iTable.compare(QLatin1String(dialog.Table), Qt::CaseInsensitive) == 0)
            return std::make_unique<TST_CodeTable_Form>(dialog, iParent);
    }
    return nullptr;
}

std::function<std::unique_ptr<QDialog>(QWidget*)> ContactCodeDialogClass(const QString& iTable)
{
    // The table name is captured by value because the returned function can outlive the caller's
    // string.
    return [iTable](QWidget* iParent) {
        std::unique_ptr<QDialog> dialog = CreateContactCodeDialog(iTable, iParent);
        if (!dialog)
            LastDialogResult = DialogResult::Cancelled;
        return dialog;
    };
}
