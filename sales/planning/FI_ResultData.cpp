/*
 * Reads the monthly sums of three plans and derives the result and two ratios from them.
 * ReadPlanResult runs one query per plan, and ComputePlanResult does the arithmetic without the
 * database, so it also serves empty inputs. All arrays share one layout: 0 to 11 the months, 12 to
 * 23 the cumulative values.
 */
#include "sales/planning/FI_ResultData.h"

#include "platform/ib/IBSQL.h"
#include "sales/planning/FI_PlanModel.h"

#include <QStringList>

namespace Planning {

namespace {

// Multiplies before dividing, so the quotient is already a percentage: 30 of 120 gives 3000 / 120
// = 25.
Money ResultRatio(Money iPart, Money iWhole)
{
    return Money::Quotient(Money::Product(iPart, Money::FromInt(100)), iWhole);
}

// The order of the sums fixes the index: MON_01 lands at 0, KUM_01 at 12. iFrom must name its
// source A.
TResultData ReadResultSums(IBTransaction* iTransaction, const QString& iFrom, const QVariantMap& iParams)
{
    QStringList sums;
    for (const char* prefix : {"MON", "KUM"})
        for (int m = 1; m <= 12; ++m)
            sums << QStringLiteral("sum(A.%1_%2)").arg(QLatin1String(prefix)).arg(m, 2, 10, QLatin1Char('0'));
    const QList<QVariantList> rows = IBSQL::SelectRows(
        iTransaction, QStringLiteral("select ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" from ") + iFrom
                          + QStringLiteral(" where A.MANDAT = :MANDAT and A.ZUSTAN = :ZUSTAN and A.GSJAHR = :GSJAHR"),
        iParams);
    TResultData data{};
    // A sum without grouping returns one row even if no record matches, with NULL in every column.
    if (!rows.isEmpty())
        for (int i = 0; i < 24; ++i)
            data[i] = PlanValueOf(rows.first().value(i));
    return data;
}

} // namespace

// Turnover 1000, pay 300 and cost 500 give result 200, 20 % of turnover, and pay at 37.5 % of 800.
// Cumulative ratios come from cumulative amounts, not from averaged months.
TPlanResult ComputePlanResult(const TResultData& iTurnover, const TResultData& iPay, const TResultData& iCost)
{
    TPlanResult result{iTurnover, iPay, iCost, {}, {}, {}};
    for (int i = 0; i < 24; ++i) {
        result.Result[i] = iTurnover[i] - iPay[i] - iCost[i];
        result.CalcResult[i] = ResultRatio(result.Result[i], iTurnover[i]);
        result.CalcPay[i] = ResultRatio(iPay[i], iPay[i] + iCost[i]);
    }
    return result;
}

TPlanResult ReadPlanResult(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR)
{
    const QVariantMap params = {{QStringLiteral("MANDAT"), iMANDAT},
                                {QStringLiteral("ZUSTAN"), iZUSTAN},
                                {QStringLiteral("GSJAHR"), iGSJAHR}};
    // The costs count only accounts listed in T_FI00040 for the same tenant and year; exists keeps
    // several matches from multiplying a sum.
    return ComputePlanResult(
        ReadResultSums(iTransaction, QStringLiteral("T_FI00010 A"), params),
        ReadResultSums(iTransaction, QStringLiteral("T_FI00020 A"), params),
        ReadResultSums(iTransaction,
                       QStringLiteral("(select X.* from T_FI00030 X where exists (select 1 from T_FI00040 B "
                                      "where B.MANDAT = X.MANDAT and B.GSJAHR = X.GSJAHR "
                                      "and B.REFTYP = 'KON' and B.REFNUM = X.KONTEN)) A"),
                       params));
}

} // namespace Planning
