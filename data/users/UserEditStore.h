#pragma once
// The user editor's work without its window: the typing filter of the
// account's edits, the account's row in the users table, and the account's
// mail accounts (T_UR00004) between the database, the editor's memory table
// and the desktop's secret store.
//
// Every value goes into SQL as a parameter; table and procedure names must
// be plain identifiers. Writing is done on the caller's transaction: the
// caller makes the row and the accounts one unit of work (IBUnitOfWork), so
// that an error midway leaves what was stored before.
#include "platform/registry/SecretStore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class IBTransaction;
class TDataSet;
class TMemTable;

namespace kc::data {

// Shown in both password edits of an existing account (cut to the edits'
// length). The editor knows by its own state whether the user changed a
// password, never by this text, which thus never becomes a password.
QString PlaceholderPassword();
// The mail folder a new account starts with (in the documents folder).
QString DefaultMailFolder();

// The typing filter of the edits of the page "Benutzer": only the digits 0
// to 9 and the letters A to Z and a to z stay; the account name (iUserName)
// holds capitals only and begins with a letter.
QString FilterUserEditText(const QString& iText, bool iUserName);

// An account's names and mail settings in the users table.
struct TUserRow {
    QString FirstName;
    QString MiddleName;
    QString LastName;
    QString EMAADR; // mail address
    QString EMADIR; // mail folder
    QString EMASTX; // text signature
    QString EMASHT; // HTML signature
};
// The account's row in the users table iTable ("T_UR00001"); nothing when
// there is none.
std::optional<TUserRow> ReadUserRow(IBTransaction* iTransaction, const QString& iTable, const QString& iUser);
// With iNames: the row gets the names (trimmed) and the mail settings, and
// is made when it is missing. Without: only the mail settings of the row
// that is there; false when there is none.
bool WriteUserRow(IBTransaction* iTransaction, const QString& iTable, const QString& iUser, const TUserRow& iRow,
                  bool iNames);

// Declares the fields of the memory table of mail accounts: every column of
// T_UR00004 except SYSUSR, with its caption. The password is held in plain
// text as an internal column ("(invisible)"), which the column chooser and
// the record viewer do not list.
void DefineMailAccountFields(TMemTable* iTable);
// The default rule: when the current account is the default (ISDEFA not
// 'F'), every other account flagged 'T' loses the flag; the current row
// stays current.
void ApplyDefaultRule(TDataSet* iAccounts);

// The mail accounts of one owner between the table and the memory table.
class TMailAccountStore {
public:
    explicit TMailAccountStore(TDataSet* iAccounts) : m_accounts(iAccounts) {}

    // Fills the open memory table with the owner's stored accounts (after
    // emptying it). An account that keeps its password (SAVPAS 'T') gets it
    // from the secret store; a password that an older version kept
    // scrambled in the table is taken from there and moves to the secret
    // store at the next save.
    void Load(IBTransaction* iTransaction, const QString& iTable, const QString& iUser);
    // Replaces every stored account of the owner by the memory table's rows
    // (one statement each, values as parameters); rows without a number get
    // one from the table's number procedure ("T_" -> "P_", "N" appended).
    // The password column stays empty. Nothing is committed here.
    void Save(IBTransaction* iTransaction, const QString& iTable, const QString& iUser);
    // Once the save is committed: a password typed in the memory table goes
    // to the secret store when the account keeps it (SAVPAS 'T'); the
    // passwords of accounts that do not keep theirs, and of accounts no
    // longer there, leave it. False, with the store's error and why, when
    // a password could not be kept.
    bool KeepPasswords(QString* error = nullptr, SecretStore::TFailure* failure = nullptr);

private:
    struct TSavedAccount {
        int Number;
        bool Keep;     // SAVPAS 'T'
        bool Typed;    // the password differs from the stored one
        QString Password;
    };
    TDataSet* m_accounts;
    QString m_loadedUser;
    // The password each loaded account had in the secret store (empty: none).
    QHash<int, QString> m_stored;
    QString m_savedUser;
    QList<TSavedAccount> m_saved;
};

} // namespace kc::data
