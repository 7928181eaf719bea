#pragma once
// The code tables as their dialogs edit them: one description per dialog
// (unit, caption, table, key and text columns, the further columns and
// their editors, defaults of a new code, the rows that use a code), and the
// rules that do not need a window: the number of a new code, the key filter
// of the domain dialog, and how many rows still use codes about to go.
//
// A code-table row is MANDAT, the key (a number, proposed as the highest of
// the tenant plus 1; the fiscal year's key is a text the user types) and a
// text unique within the tenant, with further columns in some tables. The
// hour-rate dialog is one of the same make over the users table: the
// account is shown only, the two rates stored without checks.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class IBTable;

namespace CodeTables {

// How a dialog treats the key.
enum class TKey {
    Proposed, // a number proposed for a new code; an existing code keeps its number
    Typed,    // a text the user types (fiscal years); nothing proposed
    Shown     // shown, never editable (hour rates: the account)
};

// The key filter on every text editor of a dialog.
enum class TKeyFilter {
    SQL,    // the double quote cannot be typed
    Domain, // letters (made upper case) and the full stop only
    None
};

// The editor of a further column.
enum class TEditor {
    Text,       // a line edit (numbers in the field's edit format)
    Check,      // a check box, 'T' / 'F'
    ResultType, // the assessment: "Neutral", "Positiv", "Negativ" with their pictures
    WaySymbol,  // one item per way picture, no descriptions
    ColorCombo, // the program's colour list, "Standard" white, and the colour picker
    ColorField, // a label "Klicken Sie hier" in the colour; a click opens the picker
    Lookup,     // the country groups of the tenant
    StartMonth  // the twelve months, "01 - " and the month's name
};

struct TColumn {
    const char* Field;
    const char* Label;
    TEditor Editor = TEditor::Text;
    const char* Suffix = nullptr; // beside the editor ("Std.")
    bool Preset = false;          // below the heading "Vorgaben"
};

// A column of another table that holds codes of the table.
struct TUse {
    const char* Table;
    const char* Column;
};

struct TDialog {
    const char* Unit;    // "ST_GESBER": the class is "T" + Unit + "_Form"
    const char* Caption; // the window caption
    const char* Table;
    const char* KeyField;
    const char* KeyLabel;  // the key editor's label
    const char* TextField; // null: none (fiscal years, hour rates)
    const char* TextLabel; // the text editor's label
    QList<TColumn> Columns = {};
    // Values of a new code, set when the dialog opens.
    QList<QPair<const char*, QVariant>> Defaults = {};
    QList<TUse> UsedBy = {};
    TKey Key = TKey::Proposed;
    TKeyFilter Filter = TKeyFilter::SQL;
    // The "Vorgaben" block sits under a line (project operations).
    bool PresetLine = false;
    // Key and text are checked for emptiness and uniqueness.
    bool Checked = true;

    QString ClassName() const;
    QString FormName() const;
};

// The 35 dialogs, in the order of their description.
const QList<TDialog>& Dialogs();
// The dialog of a unit ("ST_GESBER") or class ("TST_GESBER_Form"); null
// for none.
const TDialog* FindDialog(const QString& unitOrClass);

// The main data module's table that a dialog edits.
IBTable* TableOf(const TDialog& dialog);

// The number for a new code of the table: the highest key of the current
// tenant plus 1, 1 when it has none.
int NextCode(const TDialog& dialog);

// The domain dialog's key filter: Backspace (not a typed character), the
// full stop and the letters A to Z pass, a to z become upper case, every
// other character becomes the null character.
void CheckDomainKey(QChar& iKey);

// How many rows of the current tenant use one of the codes (counted once
// per row and table); tables and columns that the database does not hold
// yet count nothing.
qlonglong CountUses(const TDialog& dialog, const QVariantList& codes);
// The question before codes go that rows still use (uses above 0), or
// "Wirklich löschen?"; translated.
QString DeleteQuestion(qlonglong uses);

} // namespace CodeTables
