#pragma once
// The dialogs of the cost plan's accounts "Konto" (T_FI00003) and
// consolidations "Verdichtung" (T_FI00004): the running number (shown only),
// the account number or consolidation name as the user writes it (unique
// within the tenant, also by the database's index) and the text.
//
// A number that does not exist makes a new record, numbered and committed at
// once; "Abbrechen" (shown for every record), Escape and the close box drop
// what was typed and delete a record the dialog made. OK refuses an empty
// (or blank) number or name, an empty text and one another record of the
// tenant holds, in that order, and stays open with what was typed. A user
// who may not write the table sees the record read-only, without OK; a new
// record then is not made at all.
#include "data/services/RecordDialog.h"

#include <QString>

class IBTable;
class IBTransaction;
class QLabel;
class QLineEdit;
class TDataSource;

namespace Planning {

// What tells the two record kinds apart.
struct TKeyRecordKind {
    const char* Table;        // "T_FI00003"
    const char* Number;       // "KONTEN"
    const char* TextColumn;   // "KONTXT"
    const char* Name;         // "Konto": the label, "Konto leer.", "Konto bereits vorhanden."
    const char* NewCaption;   // "Neues Konto"
    const char* EditCaption;  // "Konto ändern"
    const char* FormName;     // "FI_AccountEdit_Form"
};
extern const TKeyRecordKind AccountKind;
extern const TKeyRecordKind SumKind;

// The next free number of the tenant (P_FI00003N, P_FI00004N).
int NextKeyRecordNumber(IBTransaction* iTransaction, const TKeyRecordKind& iKind, int iMANDAT);
// The first thing that keeps record iNumber from being stored with these
// values, as an untranslated message ("Konto leer.", "Text leer.", "Konto
// bereits vorhanden."); empty when nothing does.
QString KeyRecordProblem(IBTransaction* iTransaction, const TKeyRecordKind& iKind, int iMANDAT, int iNumber,
                         const QString& iZUONUM, const QString& iText);

} // namespace Planning

class TFI_KeyRecordEdit : public TRecordDialog {
    Q_OBJECT
public:
    ~TFI_KeyRecordEdit() override;

    IBTable* Table = nullptr;
    TDataSource* DataSource = nullptr;
    QLineEdit* EditNumber = nullptr; // "EditKONTEN" / "EditKONVER"
    QLineEdit* EditZUONUM = nullptr;
    QLineEdit* EditText = nullptr;   // "EditKONTXT" / "EditVERTXT"

    // Whether this dialog made the record.
    bool IsNew() const { return iNew; }
    // The record's number (after Load), -1 before.
    int Number() const { return m_number; }

protected:
    TFI_KeyRecordEdit(const Planning::TKeyRecordKind& iKind, QWidget* parent);
    // Opens record iNumber of the tenant or makes a new one; false when none
    // was opened (a new record on a read-only table).
    bool Load(int iNumber);

    bool CheckInput() override;
    bool PostRow() override;
    void done(int result) override;

private:
    void OpenNumber(int iNumber);
    const Planning::TKeyRecordKind& m_kind;
    bool iNew = false;
    int m_number = -1;
};

class TFI_AccountEdit_Form : public TFI_KeyRecordEdit {
    Q_OBJECT
public:
    explicit TFI_AccountEdit_Form(QWidget* parent = nullptr);
    ~TFI_AccountEdit_Form() override;

    // Account iKONTEN; -1 (or a number that does not exist) makes a new one.
    // False when nothing was opened: the dialog is not to be shown.
    bool LoadKONTEN(int iKONTEN) { return Load(iKONTEN); }
};
