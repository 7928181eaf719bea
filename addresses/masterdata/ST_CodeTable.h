#pragma once
// The code-table dialogs: one dialog made from the description of each of
// the 35 (ST_CodeTables.h), editing the current row of its table in the main
// data module, which the caller has put into insert or edit state. The
// dialog carries its unit's names: the window "ST_GESBER_Form", the editors
// "Edit" + column ("EditGESTXT") with their labels "Label" + column.
//
// A new code gets the tenant, the member's defaults and a proposed number;
// the number stays editable, and when the user leaves the proposal as it is
// the number is taken again at OK, so that two users adding a code at once
// both get one (a number taken between that and the post is refused with
// "Nummer bereits vorhanden.", and the next OK takes a free one). An
// existing code keeps its number. OK checks key and text (not empty, not
// held by another code of the tenant), posts and commits; every other way
// out leaves the table as it was.
//
// The calling protocol: NewCode and EditCode check the right to write the
// table, put it into insert or edit state and show the dialog;
// ShowCodeTableDialog shows it on a row that the caller prepared. All three
// leave the table in browse state; LastDialogResult tells whether the row
// was stored (0) or not (1).
#include "data/services/RecordDialog.h"

#include <QVariant>
#include <functional>
#include <memory>

class IBTable;
class QAbstractItemView;
class QLabel;

namespace CodeTables {
struct TDialog;
}

class TST_CodeTable_Form : public TRecordDialog {
    Q_OBJECT
public:
    TST_CodeTable_Form(const CodeTables::TDialog& dialog, QWidget* parent = nullptr);
    ~TST_CodeTable_Form() override;

    const CodeTables::TDialog& Dialog() const { return m_dialog; }
    // The editor of a column ("Edit" + column) and its label, or null.
    QWidget* Editor(const QString& field) const;
    QLabel* Label(const QString& field) const;

    void FormCreate();
    // The chart colour of a project operation: the colour picker preset with
    // the field's colour; a chosen colour goes into the row.
    void EditColorClick();

protected:
    bool CheckInput() override;
    // A number another code holds by now is named as such.
    bool PostRow() override;

private:
    void BuildEditors();
    // A labelled row of the grid, with a widget beside the editor when given.
    QWidget* AddRow(const QString& field, const char* label, QWidget* editor, QWidget* beside = nullptr);
    void FillLists();
    void ChooseCustomColor(const QString& field);
    const CodeTables::TDialog& m_dialog;
    IBTable* m_table;
    // The number proposed to a new code (invalid: none).
    QVariant m_proposal;
    int m_row = 0;
};

// Shows the dialog of the unit ("ST_GESBER") on the row its table holds in
// insert or edit state; the row is cancelled unless stored.
void ShowCodeTableDialog(const QString& unit, QWidget* parent = nullptr);
// "Neu": "Sie haben keine Berechtigung." without the right to write the
// table; otherwise a new row and the dialog. True when the code was stored.
bool NewCode(const QString& unit, QWidget* parent = nullptr);
// "Ändern": the same check; then, only when the table has a current row,
// that row in the dialog. True when the code was stored.
bool EditCode(const QString& unit, QWidget* parent = nullptr);
// "Löschen": the selected codes of the view over the unit's table (else its
// current one), after a question that names how many rows still use them
// (they keep the text they stored); each deleted with a commit. True when
// deleted.
bool DeleteCodes(const QString& unit, QAbstractItemView* view);

// The dialog of the code table iTable ("T_ST00011") for the row the caller
// put into insert or edit state, made with the parent, for the caller to run
// with exec(); null for a table without one.
std::unique_ptr<QDialog> CreateCodeTableDialog(const QString& iTable, QWidget* iParent);
// The same as the selection dialog's "Einfügen" takes it (Global_Select.h),
// so that the user adds a code to the list he chooses from; for a table
// without one nothing opens and nothing is stored (LastDialogResult 1).
std::function<std::unique_ptr<QDialog>(QWidget*)> CodeTableDialogClass(const QString& iTable);
