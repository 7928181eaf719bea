#pragma once
// The accounts of the database server as the user window lists them, and
// their rows in the users table T_UR00001 (UserTable).
//
// The list comes from the server's user administration (the main
// connection's security service) with each account's mail address and mail
// folder from T_UR00001. When the server cannot be asked (the embedded
// engine, or any failure), the list holds SYSDBA alone and the window works
// in embedded mode (MainConnector.Embedded) until it is opened again.
//
// The reconciliation keeps T_UR00001 at one row per server account: rows
// for accounts made elsewhere are added with the server's names, rows of
// accounts the server no longer knows are deleted, and the names follow the
// server. It runs for SYSDBA only, who sees every account; anybody else
// sees only his own and would take every other row for a dropped account.
#include <QString>

class IBSecurityService;
class TDataSet;
class TMemTable;

// The fields of the list (all text).
namespace UserListField {
inline const QString UserName = QStringLiteral("UserName");
inline const QString FirstName = QStringLiteral("FirstName");
inline const QString MiddleName = QStringLiteral("MiddleName");
inline const QString LastName = QStringLiteral("LastName");
inline const QString MailAddress = QStringLiteral("MailAddress");
inline const QString MailDirectory = QStringLiteral("MailDirectory");
} // namespace UserListField

// Declares the list's fields with their captions; before the first Open.
void CreateUserListFields(TMemTable* iList);

// The main connection's security service; null when none is bound.
IBSecurityService* MainSecurityService();

// When UserTable is set: closed, made writable, its filter switched off and
// opened again with every row.
void PrepareUserTable();

// Fills the list from the server (opening it when closed) and reconciles
// T_UR00001 without a notice; when the server cannot be asked, the one row
// SYSDBA with its mail settings and embedded mode on. Errors of the
// reconciliation are raised as in SyncUserTable, after the list is filled.
void LoadUserList(TMemTable* iList);

// The reconciliation of T_UR00001 with the server's accounts (see above);
// new rows take the mail address of the list's row of the account. Nothing
// happens in embedded mode, for a user other than SYSDBA, or without
// UserTable. With iNotice "Fertig" is said at the end. A failure is raised
// as a database error with a German text; the table is left browsing.
void SyncUserTable(TDataSet* iList, bool iNotice);

// In embedded mode says "Bei Embedded-Server nicht möglich." and returns
// true.
bool RefusedInEmbeddedMode();

// "Löschen" of the account iName (empty: no row selected), with its checks
// in order: embedded mode, no row, SYSDBA, the logged-in account, then the
// question. Sets MainConnector.EditUser to the account once one is chosen.
// True when the account was dropped on the server (the caller loads the
// list again, whose reconciliation removes its T_UR00001 row). A refusal of
// the server is raised as a database error with a German text.
bool DeleteUserAccount(const QString& iName);
