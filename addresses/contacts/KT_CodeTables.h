#pragma once
// The code-table dialogs of the contact topics (T_ST00202) and results
// (T_ST00200) as the contact windows open them. The caller has put the
// table's current row into insert or edit state.
#include <functional>
#include <memory>

class QDialog;
class QString;
class QWidget;

// The dialog for the table's current row, made with the parent, for the
// caller to run with exec(); null for a table without one.
std::unique_ptr<QDialog> CreateContactCodeDialog(const QString& iTable, QWidget* iParent);

// The same as the selection dialog's "Einfügen" takes it: for a table
// without one nothing opens and nothing is stored (LastDialogResult 1).
std::function<std::unique_ptr<QDialog>(QWidget*)> ContactCodeDialogClass(const QString& iTable);
