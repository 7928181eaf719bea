/*
 * Keeps prepared statements in a map keyed by transaction pointer and exact SQL text, and runs
 * them again with new parameters.
 */
#include "sync/exchange/EX_Statements.h"

#include "platform/ib/IBSQL.h"

namespace Exchange {

// Defined here because destroying the map needs the complete IBSQL, which the header only
// declares.
TStatements::TStatements() = default;
TStatements::~TStatements() = default;

IBSQL& TStatements::Get(IBTransaction* iTr, const QString& iSQL)
{
    std::unique_ptr<IBSQL>& slot = m_Statements[{iTr, iSQL}];
    if (!slot) {
        slot = std::make_unique<IBSQL>(iTr);
        slot->SetSQL(iSQL);
    }
    return *slot;
}

namespace {
IBSQL& Run(IBSQL& q, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    return q;
}
} // namespace

void TStatements::Exec(IBTransaction* iTr, const QString& iSQL, const QVariantMap& iParams)
{
    Run(Get(iTr, iSQL), iParams).Close();
}

QVariant TStatements::SelectValue(IBTransaction* iTr, const QString& iSQL, const QVariantMap& iParams)
{
    IBSQL& q = Run(Get(iTr, iSQL), iParams);
    const QVariant value = q.Next() ? q.Value(0) : QVariant();
    // The value is taken before the close, and the close leaves the shared statement ready for its
    // next run.
    q.Close();
    return value;
}

void TStatements::Clear() { m_Statements.clear(); }

} // namespace Exchange
