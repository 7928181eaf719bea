/*
 * Reads a project's operations from the database and turns them into the bars of the charts. The
 * second step needs no database: it works on the list alone and fills four lists that run in
 * parallel, one bar per operation in each.
 */
#include "projects/charts/PJ_ProjectStateData.h"

#include "platform/ib/IBSQL.h"

#include <cmath>

namespace {

const QColor StateGreen(0, 255, 0);
const QColor StateRed(255, 0, 0);

} // namespace

QList<TStateOperation> ReadStateOperations(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM)
{
    QList<TStateOperation> operations;
    const QList<QVariantList> rows = IBSQL::SelectRows(
        iTransaction,
        QStringLiteral("select A.REFTXT, A.ISERLE, A.ERFWAH, A.PLN_ZEISTD, A.IST_ZEISTD, A.PLN_ZEIERL, A.IST_ZEIERL "
                       "from T_PJ00003 A where A.MANDAT = :M and A.PRJNUM = :P and A.REFPAR = -1 "
                       "order by A.REFSOR, A.PITNUM"),
        {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("P"), iPRJNUM}});
    // The positions follow the column order of the select, so the two must change together. Only
    // "T" in ISERLE counts as done.
    for (const QVariantList& r : rows)
        operations.append({r.value(0).toString(), r.value(1).toString() == QLatin1String("T"), r.value(2).toDouble(),
                           r.value(3).toDouble(), r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).toDouble()});
    return operations;
}

QColor StateActualColor() { return QColor(128, 255, 0); }

QColor StatePlanColor() { return QColor(0, 128, 255); }

TProjectStateBars ProjectStateBars(const QList<TStateOperation>& iOperations, bool iDoneOnly)
{
    TProjectStateBars bars;
    // Goes backwards because the chart lists its categories from bottom to top; the first
    // operation read thus ends up on top.
    for (auto it = iOperations.crbegin(); it != iOperations.crend(); ++it) {
        const TStateOperation& op = *it;
        bars.Success.append({op.Text, op.ERFWAH, op.Done ? StateGreen : StateRed});
        const double actual = iDoneOnly ? op.IST_ZEIERL : op.IST_ZEISTD;
        const double plan = iDoneOnly ? op.PLN_ZEIERL : op.PLN_ZEISTD;
        bars.Actual.append({op.Text, actual, StateActualColor()});
        bars.Plan.append({op.Text, plan, StatePlanColor()});
        // The hours have two decimals: the deviation too, so that on plan is 0.
        const double deviation = std::round((actual - plan) * 100) / 100;
        // 10.25 hours against 8 planned give 2.25 and red; exactly on plan gives 0 and green.
        bars.Deviation.append({op.Text, deviation, deviation > 0 ? StateRed : StateGreen});
    }
    return bars;
}
