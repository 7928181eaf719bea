#pragma once
// The privileges of a connection's user as the database keeps them.
#include <QString>

class IBSQL;
class IBTransaction;

// Whether the connection's user holds the insert privilege on the table
// (the user's own rows of RDB$USER_PRIVILEGES; roles and PUBLIC do not
// count), asked on the transaction's database: the main one or another the
// program is connected to.
bool IBHasInsertPrivilege(IBTransaction* iTransaction, const QString& iIBTable);
// The same through a statement the caller keeps for this question: it is
// prepared once per connection (a list opened again asks again, with the
// privileges as they stand then).
bool IBHasInsertPrivilege(IBSQL& iKept, IBTransaction* iTransaction, const QString& iIBTable);
