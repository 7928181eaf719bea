/*
 * Lets the user create or edit one keyed record of the cost plan, an account or a consolidation,
 * through one dialog whose table, columns and captions come from a TKeyRecordKind. Load must
 * succeed before the dialog is shown: it opens the record by number, or inserts and commits a
 * numbered row first, then binds the edits and puts the table into edit mode. On OK, CheckInput
 * asks KeyRecordProblem for the first objection and PostRow stores the row. done ends both ways
 * out and deletes a row that Load inserted if the dialog was not accepted, so m_number and iNew
 * must match the database until then.
 */
#include "sales/planning/FI_AccountEdit.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "sales/planning/FI_PlanModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace Planning {

const TKeyRecordKind AccountKind = {"T_FI00003", "KONTEN", "KONTXT", "Konto", "Neues Konto", "Konto ändern",
                                    "FI_AccountEdit_Form"};
const TKeyRecordKind SumKind = {"T_FI00004", "KONVER", "VERTXT", "Verdichtung", "Neue Verdichtung",
                                "Verdichtung ändern", "FI_SumEdit_Form"};

// The procedure name is built from the table name: mid(4) cuts "T_FI" off "T_FI00003", and the
// remaining "00003" gives "P_FI00003N". A new kind therefore needs a table name with a prefix of
// four characters and a procedure named to match.
int NextKeyRecordNumber(IBTransaction* iTransaction, const TKeyRecordKind& iKind, int iMANDAT)
{
    return NextPlanNumber(iTransaction, QStringLiteral("P_FI%1N").arg(QString::fromLatin1(iKind.Table).mid(4)),
                          QString::fromLatin1(iKind.Number), iMANDAT);
}

// Tests in a fixed order and returns at the first hit, so the database is asked only when both
// texts hold more than blanks. The message stays untranslated; CheckInput translates it.
QString KeyRecordProblem(IBTransaction* iTransaction, const TKeyRecordKind& iKind, int iMANDAT, int iNumber,
                         const QString& iZUONUM, const QString& iText)
{
    const QString name = QString::fromUtf8(iKind.Name);
    if (iZUONUM.trimmed().isEmpty())
        return name + QStringLiteral(" leer.");
    if (iText.trimmed().isEmpty())
        return QStringLiteral("Text leer.");
    // The record's own number is left out of the count, otherwise saving an existing record with
    // an unchanged ZUONUM would report itself as the duplicate. Table and number column are put
    // into the text because SQL parameters can carry values but no identifiers.
    const int taken = IBSQL::SelectValue(iTransaction,
                                         QStringLiteral("select count(*) from %1 A where A.MANDAT = :MANDAT "
                                                        "and A.ZUONUM = :ZUONUM and A.%2 <> :NUMMER")
                                             .arg(QLatin1String(iKind.Table), QLatin1String(iKind.Number)),
                                         {{QStringLiteral("MANDAT"), iMANDAT},
                                          {QStringLiteral("ZUONUM"), iZUONUM},
                                          {QStringLiteral("NUMMER"), iNumber}})
                          .toInt();
    return taken > 0 ? name + QStringLiteral(" bereits vorhanden.") : QString();
}

} // namespace Planning

TFI_KeyRecordEdit::TFI_KeyRecordEdit(const Planning::TKeyRecordKind& iKind, QWidget* parent)
    : TRecordDialog(parent), m_kind(iKind)
{
    setObjectName(QString::fromLatin1(iKind.FormName));
    setWindowTitle(QString::fromUtf8(iKind.Name));
    Table = new IBTable(this);
    Table->setObjectName(QString::fromLatin1(iKind.Table));
    Table->TableName = QString::fromLatin1(iKind.Table);
    // The filter text itself is set in OpenNumber, before each opening.
    Table->Filtered = true;
    DataSource = new TDataSource(Table, this);
    SetRecord(DataSource);

    const QString number = QString::fromLatin1(iKind.Number);
    const QString text = QString::fromLatin1(iKind.TextColumn);
    // The object name is "Edit" plus the column name, so it differs between the kinds, as in
    // "EditKONTEN" and "EditKONVER". A length of 0 leaves the field's own limit alone.
    const auto edit = [this](const QString& column, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit") + column);
        if (length > 0)
            e->setMaxLength(length);
        return e;
    };
    EditNumber = edit(number, 0);
    EditZUONUM = edit(QStringLiteral("ZUONUM"), 20);
    EditText = edit(text, 50);
    // Shown only: grey, never reached by the tab key.
    EditNumber->setReadOnly(true);
    EditNumber->setEnabled(false);
    for (QLineEdit* e : {EditZUONUM, EditText})
        InstallCheckSQLKey(e);

    auto* grid = new QGridLayout(this);
    const auto row = [this, grid](int line, const QString& labelName, const QString& caption, QLineEdit* e) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(labelName);
        label->setBuddy(e);
        grid->addWidget(label, line, 0);
        grid->addWidget(e, line, 1);
    };
    row(0, QStringLiteral("Label") + number, QStringLiteral("Lfd. Nummer"), EditNumber);
    row(1, QStringLiteral("LabelZUONUM"), QString::fromUtf8(iKind.Name), EditZUONUM);
    row(2, QStringLiteral("Label") + text, QStringLiteral("Text"), EditText);
    grid->addLayout(ButtonRow(), 3, 0, 1, 2);
    setTabOrder(EditZUONUM, EditText);

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    FixSize(288);
}

TFI_KeyRecordEdit::~TFI_KeyRecordEdit() = default;

// Closes the table first, since Load calls this a second time for the row it has just inserted and
// the new filter has to be read afresh. The filter names tenant and number together, because a
// number is counted per tenant.
void TFI_KeyRecordEdit::OpenNumber(int iNumber)
{
    Table->Close();
    Table->Database = MainConnector.Database;
    Table->Transaction = MainConnector.Transaction;
    Table->Filter = MANDATFilter + QStringLiteral(" and ") + QString::fromLatin1(m_kind.Number) + QStringLiteral(" = ")
                    + QString::number(iNumber);
    Global_DBFunctions_Form->IBOpenTable(Table);
}

// Returns false before m_number is set when a new record would be needed on a read-only table. The
// number then stays -1 and done has nothing to delete.
bool TFI_KeyRecordEdit::Load(int iNumber)
{
    const QString number = QString::fromLatin1(m_kind.Number);
    OpenNumber(iNumber);
    if (Table->IsEmpty()) {
        // ReadOnly can be asked here because OpenNumber has already opened the table, even though
        // no row was found.
        if (Table->ReadOnly)
            return false;
        setWindowTitle(TranslateText(QString::fromUtf8(m_kind.NewCaption)));
        iNew = true;
        iNumber = Planning::NextKeyRecordNumber(MainConnector.Transaction, m_kind, CurrentMANDAT);
        Table->Append();
        Table->FieldByName(QStringLiteral("MANDAT"))->SetValue(CurrentMANDAT);
        Table->FieldByName(number)->SetValue(iNumber);
        Table->Post();
        // Unconfirmed until the editor ends.
        MarkUnconfirmed(MainConnector.Transaction, QLatin1String(m_kind.Table), number, CurrentMANDAT, iNumber);
        // The commit makes the bare row and its mark permanent before the user types anything, so
        // cancelling cannot rely on a rollback and done has to delete the row.
        MainConnector.Transaction->CommitRetaining();
        // Opened again with the number just assigned: the first filter held the number asked for,
        // for example -1, and would not match the new row.
        OpenNumber(iNumber);
    } else {
        setWindowTitle(TranslateText(QString::fromUtf8(m_kind.EditCaption)));
        iNew = false;
    }
    // From here on done treats the record as loaded; for a new one this is the assigned number,
    // not the one passed in.
    m_number = iNumber;
    BindEditor(EditNumber, number);
    BindEditor(EditZUONUM, QStringLiteral("ZUONUM"));
    BindEditor(EditText, QString::fromLatin1(m_kind.TextColumn));
    if (Table->ReadOnly) {
        EditZUONUM->setEnabled(false);
        EditText->setEnabled(false);
        BitBtnOK->setEnabled(false);
    } else {
        // Edit mode starts at loading, which is why done has to cancel before it closes the table.
        Table->Edit();
    }
    EditZUONUM->setFocus();
    return true;
}

// Reads the values from the table's fields, not from the line edits, so it judges what PostRow
// would store. False keeps the dialog open with the input intact.
bool TFI_KeyRecordEdit::CheckInput()
{
    const QString problem =
        Planning::KeyRecordProblem(MainConnector.Transaction, m_kind, CurrentMANDAT, m_number,
                                   Table->FieldByName(QStringLiteral("ZUONUM"))->AsString(),
                                   Table->FieldByName(QString::fromLatin1(m_kind.TextColumn))->AsString());
    if (problem.isEmpty())
        return true;
    ShowMessage(TranslateText(problem));
    return false;
}

bool TFI_KeyRecordEdit::PostRow()
{
    // Another workplace may have taken the number since the check: the
    // database's index refuses it.
    const QString taken = QString::fromUtf8(m_kind.Name) + QStringLiteral(" bereits vorhanden.");
    // Only a unique violation gets a message of its own; for other database errors the handler
    // returns an empty string.
    return Global_DBFunctions_Form->DBCheckTableState(Table, [&taken](const EIBError& e) {
        return e.IsUniqueViolation() ? TranslateText(taken) : QString();
    });
}

// The unconfirmed mark is dropped on OK as well as on cancel, since the editor ends either way.
// The row is deleted only if this dialog made it and was not accepted; an existing record merely
// loses its unsaved changes.
void TFI_KeyRecordEdit::done(int result)
{
    if (iNew && m_number >= 0)
        ForgetUnconfirmed(MainConnector.Transaction, QLatin1String(m_kind.Table), CurrentMANDAT, m_number);
    if (result != QDialog::Accepted && iNew && m_number >= 0) {
        // The pending edit is dropped and the table closed before the row is deleted by a separate
        // statement, so that the dataset no longer holds the row.
        if (Table->Editing())
            Table->Cancel();
        Table->Close();
        IBSQL::Exec(MainConnector.Transaction,
                    QStringLiteral("delete from %1 where MANDAT = :MANDAT and %2 = :NUMMER")
                        .arg(QLatin1String(m_kind.Table), QLatin1String(m_kind.Number)),
                    {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("NUMMER"), m_number}});
        MainConnector.Transaction->CommitRetaining();
        // Keeps a second call of done from deleting again. After OK the flag stays set, so the
        // caller can still ask IsNew.
        iNew = false;
    }
    TRecordDialog::done(result);
}

// The base keeps only a reference to the kind, so it must be an object that outlives the dialog,
// as this namespace constant does.
TFI_AccountEdit_Form::TFI_AccountEdit_Form(QWidget* parent) : TFI_KeyRecordEdit(Planning::AccountKind, parent) {}

TFI_AccountEdit_Form::~TFI_AccountEdit_Form() = default;
