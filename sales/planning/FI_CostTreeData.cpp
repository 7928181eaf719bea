/*
 * Keeps the cost tree's database work in free functions that hold no state of their own: the
 * caller brings the transaction, and stored procedures do the filling, clearing, inserting and
 * removing. The work table links the steps. It is filled for one state and year, shown through the
 * user filter, and later read by the fixing as its list of accounts, so filling has to come before
 * fixing.
 */
#include "sales/planning/FI_CostTreeData.h"

#include "core/util/Tenant.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

namespace Planning {

// The server resolves "user" to the login of the connection, so the same filter text gives
// different users their own rows.
QString CostTreeFilter() { return MANDATFilter + QStringLiteral(" and SYSUSR = user"); }

void FillCostTree(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR)
{
    IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_FI00050B(:MANDAT, :ZUSTAN, :GSJAHR)"),
                {{QStringLiteral("MANDAT"), iMANDAT},
                 {QStringLiteral("ZUSTAN"), iZUSTAN},
                 {QStringLiteral("GSJAHR"), iGSJAHR}});
    iTransaction->CommitRetaining();
}

void ClearCostTree(IBTransaction* iTransaction, int iMANDAT)
{
    IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_FI00050A(:MANDAT)"),
                {{QStringLiteral("MANDAT"), iMANDAT}});
    iTransaction->CommitRetaining();
}

// The right is tested first, so a user without it gets that message on an account node too. A null
// REFTYP converts to an empty string and passes as a node that is no account.
QString CostInsertProblem(bool iMayInsert, const QVariant& iREFTYP)
{
    if (!iMayInsert)
        return QStringLiteral("Sie haben keine Berechtigung.");
    if (iREFTYP.toString() == QLatin1String("KON"))
        return QString::fromUtf8("Konten können keine tieferen Ebenen haben.");
    return {};
}

int InsertCostNodes(IBTransaction* iTransaction, int iMANDAT, const QString& iGSJAHR, TCostNode iKind,
                    const QList<int>& iNumbers, int iPARENT)
{
    // Both procedures take the same four parameters and answer in REFCNT, so the kind only decides
    // the statement and one loop serves both.
    const QString sql = iKind == TCostNode::Account
                            ? QStringLiteral("select REFCNT from P_FI00040D(:MANDAT, :GSJAHR, :NUMBER, :PARENT)")
                            : QStringLiteral("select REFCNT from P_FI00040E(:MANDAT, :GSJAHR, :NUMBER, :PARENT)");
    int present = 0;
    for (const int number : iNumbers) {
        const int count = IBSQL::SelectValue(iTransaction, sql,
                                             {{QStringLiteral("MANDAT"), iMANDAT},
                                              {QStringLiteral("GSJAHR"), iGSJAHR},
                                              {QStringLiteral("NUMBER"), number},
                                              {QStringLiteral("PARENT"), iPARENT}})
                              .toInt();
        // Committing inside the loop keeps the numbers already inserted if a later one throws.
        iTransaction->CommitRetaining();
        // A REFCNT of 0 is taken as "stood there already". With the answers 1, 0, 1 for three
        // numbers the result is 1, and CostInsertMessage then gives its text once. An empty list
        // returns 0 and gives no message.
        if (count == 0)
            ++present;
    }
    return present;
}

QString CostInsertMessage(int iPresent)
{
    return iPresent > 0 ? QStringLiteral("Ein oder mehrere Elemente bereits vorhanden.") : QString();
}

void DeleteCostNode(IBTransaction* iTransaction, int iMANDAT, const QString& iGSJAHR, int iIDENTI)
{
    IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_FI00040F(:MANDAT, :GSJAHR, :IDENTI)"),
                {{QStringLiteral("MANDAT"), iMANDAT},
                 {QStringLiteral("GSJAHR"), iGSJAHR},
                 {QStringLiteral("IDENTI"), iIDENTI}});
    iTransaction->CommitRetaining();
}

int SetCostTreeFixing(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR, bool iFix)
{
    const QString from = iFix ? QStringLiteral("F") : QStringLiteral("T");
    // The accounts come from whatever the work table holds now; state and year are not tested
    // here, so it must have been filled for the same iZUSTAN and iGSJAHR. An account standing
    // under several nodes comes up once through "distinct".
    const QList<QVariantList> accounts = IBSQL::SelectRows(
        iTransaction,
        QStringLiteral("select distinct A.REFNUM from T_FI00050 A where A.MANDAT = :MANDAT and A.SYSUSR = user "
                       "and A.REFTYP = 'KON' and coalesce(A.METFIX, 'F') = :METFIX"),
        {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("METFIX"), from}});
    int changed = 0;
    for (const QVariantList& account : accounts) {
        // A null METFIX counts as 'F': with iFix true such a row matches and becomes 'T', with
        // iFix false it is left alone.
        IBSQL::Exec(iTransaction,
                               QStringLiteral("update T_FI00030 set METFIX = :TO where MANDAT = :MANDAT "
                                              "and ZUSTAN = :ZUSTAN and GSJAHR = :GSJAHR and KONTEN = :KONTEN "
                                              "and coalesce(METFIX, 'F') = :METFIX"),
                               {{QStringLiteral("TO"), iFix ? QStringLiteral("T") : QStringLiteral("F")},
                                {QStringLiteral("MANDAT"), iMANDAT},
                                {QStringLiteral("ZUSTAN"), iZUSTAN},
                                {QStringLiteral("GSJAHR"), iGSJAHR},
                                {QStringLiteral("KONTEN"), account.value(0)},
                                {QStringLiteral("METFIX"), from}});
        iTransaction->CommitRetaining();
        // Counts the account whether or not the update met a row.
        ++changed;
    }
    return changed;
}

} // namespace Planning
