#include "data/rights/CreatorRights.h"

#include "data/connection/DB_Interbase.h"
#include "platform/ib/IBSQL.h"

#include <algorithm>

const TDateUserRight* DateRightOf(const QList<TDateUserRight>& iRights, const QString& iUser)
{
    const auto found = std::find_if(iRights.begin(), iRights.end(),
                                    [&](const TDateUserRight& row) { return row.DESUSR == iUser; });
    return found == iRights.end() ? nullptr : &*found;
}

bool MayChangeCreatedBy(const QList<TDateUserRight>& iRights, const QString& iUser, const QString& iCreator)
{
    if (iCreator.isEmpty() || iCreator == iUser)
        return true;
    const TDateUserRight* row = DateRightOf(iRights, iCreator);
    return row && row->RIGHFR == QLatin1String("ReadWrite");
}

QList<TDateUserRight> ReadDateRights(IBTransaction* iTransaction, int iMANDAT)
{
    IBSQL q(iTransaction);
    q.SetSQL(QStringLiteral("select distinct A.DESUSR, A.FIRNAM, A.LASNAM, A.RIGHTO, A.RIGHFR from P_UR00002A(:M) A "
                            "where A.RIGHTO in ('Read', 'ReadWrite') or A.RIGHFR = 'ReadWrite' order by A.DESUSR"));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.ExecQuery();
    QList<TDateUserRight> rows;
    while (q.Next())
        rows << TDateUserRight{q.Value(0).toString().trimmed(), q.Value(3).toString().trimmed(),
                               q.Value(4).toString().trimmed(), UserDisplayName(q.Value(0), q.Value(1), q.Value(2))};
    q.Close();
    return rows;
}
