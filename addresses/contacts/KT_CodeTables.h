#pragma once
// The code-table dialogs of the contact topics (T_ST00202) and results
// (T_ST00200) as the contact windows open them. The caller has put the
// table's current row into insert or edit state.
#include <functional>

class QDialog;
class QString;
class QWidget;

// The dialog for the table's current row, made with the parent; null for a
// table without one.
QDialog* CreateContactCodeDialog(const QString& iTable, QWidget* iParent);

// The same as the selection dialog's "Einfügen" takes it: for a table
// without one nothing opens and nothing is stored (LastDialogResult 1).
std::function<QDialog*(QWidget*)> ContactCodeDialogClass(const QString& iTable);
