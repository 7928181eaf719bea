/*
 * Copies a database's connection settings and opens another database object with them.
 */
#include "platform/ib/IBConnectionCopy.h"
#include "platform/ib/IBDatabase.h"

TIBConnectionCopy TIBConnectionCopy::Of(const IBDatabase& iDatabase)
{
    return TIBConnectionCopy{iDatabase.DatabaseName, iDatabase.Params, iDatabase.SQLDialect};
}

void TIBConnectionCopy::Open(IBDatabase& db) const
{
    db.DatabaseName = DatabaseName;
    db.Params = Params;
    db.SQLDialect = SQLDialect;
    // Shared, so workers can attach side by side; held only until Open returns.
    const std::shared_lock gate(IBAttachGate());
    db.Open();
}

std::shared_mutex& IBAttachGate()
{
    static std::shared_mutex gate;
    return gate;
}
