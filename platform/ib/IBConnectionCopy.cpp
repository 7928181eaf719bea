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
    db.Open();
}
