/*
 * Reads and writes a user's name and mail row and the list of that user's mail accounts, with the
 * SQL running in the caller's transaction and no commit here. Load fills the memory table and
 * remembers which passwords the secret store held. Save replaces the user's rows, leaves the
 * password column empty and notes what has to happen to each password. KeepPasswords then carries
 * those notes out in the secret store. It takes no transaction, so a rollback does not undo its
 * work, and it needs a preceding Save to have anything to do.
 */
#include "data/users/UserEditStore.h"

#include "core/util/IBConnector.h"
#include "platform/ib/IBSecurityService.h"

#include "data/connection/Global_IBSettings.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/SqlText.h"
#include "platform/state/Translate.h"

namespace kc::data {

namespace {

// The columns of T_UR00004 the memory table holds (all but SYSUSR), in the
// table's order, with their captions.
struct TAccountColumn {
    const char* Name;
    TFieldType Type;
    // Length of a text column; the integer columns pass 0.
    int Size;
    const char* Label;
};

// This one list drives the memory table's fields, the select in Load and the insert in Save, so a
// column added here must also exist in the database table.
const QList<TAccountColumn>& AccountColumns()
{
    static const QList<TAccountColumn> columns = {
        {"EMANUM", TFieldType::ftInteger, 0, "Nummer"},
        {"ISACTI", TFieldType::ftString, 1, "Aktiv"},
        {"ISDEFA", TFieldType::ftString, 1, "Standard"},
        {"CAPTIO", TFieldType::ftString, 100, "Bezeichnung"},
        {"ADDRES", TFieldType::ftString, 250, "E-Mail Adresse"},
        {"USRNAM", TFieldType::ftString, 250, "Benutzer"},
        {"PASWRD", TFieldType::ftString, 50, "Passwort (invisible)"},
        {"SAVPAS", TFieldType::ftString, 1, "Passwort speichern"},
        {"NEDPAS", TFieldType::ftString, 1, "Anmeldung notwendig"},
        {"SENTYP", TFieldType::ftString, 10, "Typ"},
        {"POPSER", TFieldType::ftString, 250, "Pop3 Server"},
        {"POPPOR", TFieldType::ftInteger, 0, "Pop3 Port"},
        {"POPTLS", TFieldType::ftString, 10, "Pop3 TLS/SSL"},
        {"IMASER", TFieldType::ftString, 250, "IMAP Server"},
        {"IMAPOR", TFieldType::ftInteger, 0, "IMAP Port"},
        {"IMATLS", TFieldType::ftString, 10, "IMAP TLS/SSL"},
        {"IMASEN", TFieldType::ftString, 10, "Nach senden"},
        {"IMAPAT", TFieldType::ftString, 1000, "Gesendet Ordner"},
        {"SMTSER", TFieldType::ftString, 250, "SMTP Server"},
        {"SMTPOR", TFieldType::ftInteger, 0, "SMTP Port"},
        {"SMTTLS", TFieldType::ftString, 10, "SMTP TLS/SSL"},
    };
    return columns;
}

const QString EMANUM = QStringLiteral("EMANUM");
const QString PASWRD = QStringLiteral("PASWRD");
const QString SAVPAS = QStringLiteral("SAVPAS");
const QString ISDEFA = QStringLiteral("ISDEFA");
const QString SYSUSR = QStringLiteral("SYSUSR");

// Flags are stored as text and only a capital "T" counts as set; null, empty and "F" are all
// false.
bool IsTrue(const QVariant& v) { return v.toString() == QLatin1String("T"); }

// The table's number procedure: "T_UR00004" -> "P_UR00004N".
QString NumberProcedure(const QString& table)
{
    QString name = IBIdentifier(table);
    // Only a leading "T_" is swapped; a name without it merely gets the "N" appended.
    if (name.startsWith(QLatin1String("T_")))
        name.replace(0, 2, QStringLiteral("P_"));
    return name + QLatin1Char('N');
}

} // namespace

QString PlaceholderPassword() { return QStringLiteral("wibwobwibwob5728164930"); }

QString DefaultMailFolder() { return QStringLiteral("<<Personal>>/kelmar_cm/EMail"); }

// Keeps ASCII letters and digits and drops everything else, umlauts and blanks included. A user
// name is also put in capitals and may not start with a digit: "1a-b2" becomes "AB2" as a user
// name and "1ab2" otherwise.
QString FilterUserEditText(const QString& iText, bool iUserName)
{
    QString result;
    result.reserve(iText.size());
    for (QChar c : iText) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        const bool small = u >= u'a' && u <= u'z';
        const bool capital = u >= u'A' && u <= u'Z';
        if (!digit && !small && !capital)
            continue;
        // Tests the result, not the position in the input, so several leading digits go, as do
        // digits after dropped characters: "-12x" gives "X".
        if (iUserName && result.isEmpty() && digit)
            continue;
        result += iUserName && small ? QChar(u - u'a' + u'A') : c;
    }
    return result;
}

// ------------------------------------------------------------ the users table

std::optional<TUserRow> ReadUserRow(IBTransaction* iTransaction, const QString& iTable, const QString& iUser)
{
    IBSQL q(iTransaction);
    // A table name cannot be bound as a parameter, so it goes through IBIdentifier into the text,
    // while the user is bound.
    q.SetSQL(QStringLiteral("select FIRNAM, MIDNAM, LASNAM, EMAADR, EMADIR, EMASTX, EMASHT from ") + IBIdentifier(iTable)
             + QStringLiteral(" where SYSUSR = :SYSUSR"));
    q.SetParam(SYSUSR, iUser);
    q.ExecQuery();
    // No row gives nullopt, which the caller can tell from a row whose columns are empty; null
    // columns come back as empty strings.
    if (!q.Next())
        return std::nullopt;
    TUserRow row;
    row.FirstName = q.Value(0).toString();
    row.MiddleName = q.Value(1).toString();
    row.LastName = q.Value(2).toString();
    row.EMAADR = q.Value(3).toString();
    row.EMADIR = q.Value(4).toString();
    row.EMASTX = q.Value(5).toString();
    row.EMASHT = q.Value(6).toString();
    q.Close();
    return row;
}

// With iNames the row is created when it is absent and the names are stored trimmed. Without it
// only the four mail columns of an existing row change, the names stay as they are, and false
// means that the user has no row.
bool WriteUserRow(IBTransaction* iTransaction, const QString& iTable, const QString& iUser, const TUserRow& iRow,
                  bool iNames)
{
    const QString table = IBIdentifier(iTable);
    IBSQL q(iTransaction);
    if (iNames) {
        q.SetSQL(QStringLiteral("update or insert into ") + table
                 + QStringLiteral(" (SYSUSR, FIRNAM, MIDNAM, LASNAM, EMAADR, EMADIR, EMASTX, EMASHT)"
                                  " values (:SYSUSR, :FIRNAM, :MIDNAM, :LASNAM, :EMAADR, :EMADIR, :EMASTX, :EMASHT)"
                                  " matching (SYSUSR)"));
        q.SetParam(QStringLiteral("FIRNAM"), iRow.FirstName.trimmed());
        q.SetParam(QStringLiteral("MIDNAM"), iRow.MiddleName.trimmed());
        q.SetParam(QStringLiteral("LASNAM"), iRow.LastName.trimmed());
    } else {
        q.SetSQL(QStringLiteral("update ") + table
                 + QStringLiteral(" set EMAADR = :EMAADR, EMADIR = :EMADIR, EMASTX = :EMASTX, EMASHT = :EMASHT"
                                  " where SYSUSR = :SYSUSR"));
    }
    q.SetParam(SYSUSR, iUser);
    q.SetParam(QStringLiteral("EMAADR"), iRow.EMAADR);
    q.SetParam(QStringLiteral("EMADIR"), iRow.EMADIR);
    q.SetParam(QStringLiteral("EMASTX"), iRow.EMASTX);
    q.SetParam(QStringLiteral("EMASHT"), iRow.EMASHT);
    q.ExecQuery();
    return iNames || q.RowsAffected() > 0;
}

// ------------------------------------------------------------ mail accounts

void DefineMailAccountFields(TMemTable* iTable)
{
    for (const TAccountColumn& c : AccountColumns())
        iTable->AddField(QLatin1String(c.Name), c.Type, c.Size)->DisplayLabel = QString::fromUtf8(c.Label);
}

// Keeps at most one default account: if the current row is the default, the flag is cleared in the
// others. With "T" in rows 0 and 2 and the cursor on row 2, row 0 is set to "F" and the cursor
// returns to row 2. If the current row holds "F", nothing changes, so there may be no default at
// all.
void ApplyDefaultRule(TDataSet* iAccounts)
{
    if (!iAccounts->Active() || iAccounts->IsEmpty())
        return;
    iAccounts->CheckBrowseMode();
    TField* flag = iAccounts->FieldByName(ISDEFA);
    if (flag->AsString() == QLatin1String("F"))
        return;
    // The loop runs up to RecordCount, so all rows have to be there before it starts.
    iAccounts->FetchAll();
    const int current = iAccounts->CurrentRow();
    TControlsOff off(iAccounts);
    for (int row = 0; row < iAccounts->RecordCount(); ++row) {
        // RowValue reads without moving the cursor; it moves only to rows that need a change.
        if (row == current || !IsTrue(iAccounts->RowValue(row, flag->Index())))
            continue;
        iAccounts->SetCurrentRow(row);
        iAccounts->Edit();
        flag->SetAsString(QStringLiteral("F"));
        iAccounts->Post();
    }
    iAccounts->SetCurrentRow(current);
}

void TMailAccountStore::Load(IBTransaction* iTransaction, const QString& iTable, const QString& iUser)
{
    // The normalized name is kept because Save and KeepPasswords compare it to decide whether the
    // remembered passwords belong to the user being saved.
    m_loadedUser = IBAccountName(iUser);
    m_stored.clear();
    QStringList names;
    for (const TAccountColumn& c : AccountColumns())
        names << QLatin1String(c.Name);
    IBSQL q(iTransaction);
    q.SetSQL(QStringLiteral("select ") + names.join(QStringLiteral(", ")) + QStringLiteral(" from ")
             + IBIdentifier(iTable) + QStringLiteral(" where SYSUSR = :SYSUSR order by EMANUM"));
    q.SetParam(SYSUSR, m_loadedUser);
    q.ExecQuery();
    auto* mem = qobject_cast<TMemTable*>(m_accounts);
    TControlsOff off(m_accounts);
    if (mem)
        mem->EmptyTable();
    while (q.Next()) {
        m_accounts->Append();
        // Values are taken by position, which works because the select was built from the same
        // list. The raw password column is left out and the field is filled below.
        for (int i = 0; i < names.size(); ++i)
            if (names[i] != PASWRD)
                m_accounts->FieldByName(names[i])->SetValue(q.Value(i));
        const int number = q.ByName(EMANUM).toInt();
        QString password;
        // Holds only what the secret store returned. A password decoded from the column leaves it
        // empty, so Save sees a difference and marks the password as typed, which makes
        // KeepPasswords store it.
        QString stored;
        if (IsTrue(q.ByName(SAVPAS))) {
            if (const std::optional<QString> secret = ReadMailAccountPassword(m_loadedUser, number)) {
                password = *secret;
                stored = *secret;
            } else if (!q.ByName(PASWRD).toString().isEmpty()) {
                // Kept scrambled by an older version: it moves to the
                // secret store with the next save.
                password = DecodePassword(q.ByName(PASWRD).toString());
            }
        }
        // Without the save flag neither source is asked and the field stays empty.
        m_accounts->FieldByName(PASWRD)->SetValue(password);
        m_stored.insert(number, stored);
        m_accounts->Post();
    }
    q.Close();
    m_accounts->First();
}

void TMailAccountStore::Save(IBTransaction* iTransaction, const QString& iTable, const QString& iUser)
{
    const QString user = IBAccountName(iUser);
    const QString table = IBIdentifier(iTable);
    // Cleared before any SQL, so a Save that throws halfway leaves KeepPasswords nothing to carry
    // out.
    m_saved.clear();
    m_savedUser.clear();
    // Deleting all rows and inserting them again also removes accounts that were taken out of the
    // memory table. Existing accounts keep their EMANUM, under which their passwords are filed.
    IBSQL::Exec(iTransaction, QStringLiteral("delete from ") + table + QStringLiteral(" A\nwhere A.SYSUSR = :SYSUSR"),
                {{SYSUSR, user}});

    QStringList names{SYSUSR};
    for (const TAccountColumn& c : AccountColumns())
        names << QLatin1String(c.Name);
    QStringList params;
    for (const QString& n : names)
        params << QLatin1Char(':') + n;
    IBSQL insert(iTransaction);
    insert.SetSQL(QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                  + QStringLiteral(") values (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    const QString numbers = QStringLiteral("select EMANUM from ") + NumberProcedure(iTable);

    m_accounts->CheckBrowseMode();
    m_accounts->FetchAll();
    TControlsOff off(m_accounts);
    QList<TSavedAccount> saved;
    for (int row = 0; row < m_accounts->RecordCount(); ++row) {
        const auto value = [&](const QString& field) {
            return m_accounts->RowValue(row, m_accounts->FieldByName(field)->Index());
        };
        QVariant number = value(EMANUM);
        // An account added since the load has no number yet and draws one from the procedure; the
        // throw below ends the save before its row is inserted.
        if (number.isNull() || !number.isValid()) {
            number = IBSQL::SelectValue(iTransaction, numbers);
            if (number.isNull() || !number.isValid())
                throw EIBError(PlatformTr(QStringLiteral("Es konnte keine neue Nummer vergeben werden.")));
        }
        // The one statement serves every row, so the values of the previous account are cleared
        // first.
        insert.ClearParams();
        insert.SetParam(SYSUSR, user);
        for (const TAccountColumn& c : AccountColumns()) {
            const QString name = QLatin1String(c.Name);
            if (name == EMANUM)
                insert.SetParam(name, number);
            else if (name == PASWRD)
                insert.SetParam(name, QString()); // kept in the secret store, never here
            else
                insert.SetParam(name, value(name));
        }
        insert.ExecQuery();
        const QString password = value(PASWRD).toString();
        const int n = number.toInt();
        // The remembered password counts only for the same user and a loaded number; otherwise the
        // comparison is with an empty string. If account 3 was loaded with "abc", leaving it gives
        // Typed false and clearing it gives Typed true with an empty password. A new account
        // without a password is not typed.
        const bool known = m_loadedUser == user && m_stored.contains(n);
        saved << TSavedAccount{n, IsTrue(value(SAVPAS)), password != (known ? m_stored.value(n) : QString()), password};
    }
    // Handed over only after every insert has succeeded.
    m_saved = saved;
    m_savedUser = user;
}

bool TMailAccountStore::KeepPasswords(QString* error)
{
    // A password lives in the secret store of the account's owner only: the
    // administrator who sets up another user's accounts keeps none of them
    // on his desktop; the owner types it at his first mail run.
    if (IBAccountName(m_savedUser) != IBAccountName(MainConnector.User)) {
        // Nothing is kept for another owner, and this counts as success.
        m_saved.clear();
        return true;
    }
    // Also decides who may write the error text: only the first failure gets the pointer, while
    // the remaining accounts are still tried.
    bool kept = true;
    const bool sameOwner = m_loadedUser == m_savedUser;
    // What the secret store holds afterwards: the base of a further save.
    QHash<int, QString> now;
    for (const TSavedAccount& a : std::as_const(m_saved)) {
        const QString before = sameOwner ? m_stored.value(a.Number) : QString();
        // Removes the password when it is not to be saved or was deliberately emptied. An
        // untouched empty one is not typed and falls to the next branch.
        if (!a.Keep || (a.Typed && a.Password.isEmpty())) {
            RemoveMailAccountPassword(m_savedUser, a.Number);
            now.insert(a.Number, QString());
        } else if (!a.Typed) {
            now.insert(a.Number, before);
        } else if (StoreMailAccountPassword(m_savedUser, a.Number, a.Password, kept ? error : nullptr)) {
            now.insert(a.Number, a.Password);
        } else {
            kept = false;
            // The old value stays the base after a failure. If "abc" was held and storing "xyz"
            // failed, the next Save compares "xyz" with "abc" and marks it as typed again.
            now.insert(a.Number, before);
        }
    }
    // Accounts that were loaded and are gone now take their passwords along.
    if (sameOwner)
        for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
            if (!now.contains(it.key()))
                RemoveMailAccountPassword(m_savedUser, it.key());
    // The saved state becomes the new base, so a further Save without a Load compares with what
    // the secret store now holds.
    m_loadedUser = m_savedUser;
    m_stored = now;
    m_saved.clear();
    return kept;
}

} // namespace kc::data
