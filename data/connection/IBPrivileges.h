#pragma once
// The privileges of a connection's user as the database keeps them.
#include <QString>

class IBTransaction;

// Whether the connection's user holds the insert privilege on the table
// (the user's own rows of RDB$USER_PRIVILEGES; roles and PUBLIC do not
// count), asked on the transaction's database: the main one or another the
// program is connected to.
bool IBHasInsertPrivilege(IBTransaction* iTransaction, const QString& iIBTable);
