#pragma once
// The planning result without a window: the sums of the three plans of one
// plan state and fiscal year, month by month and as running totals, and
// what the program computes from them (the result and two ratios).
#include "core/util/Money.h"

#include <QString>
#include <array>

class IBTransaction;

namespace Planning {

// Entries 0..11 the fiscal months, 12..23 the running totals up to them.
using TResultData = std::array<Money, 24>;

struct TPlanResult {
    TResultData Turnover, Pay, Cost;
    TResultData Result;     // turnover - personnel costs - other costs
    TResultData CalcResult; // result × 100 / turnover; 0 without turnover
    TResultData CalcPay;    // personnel costs × 100 / all costs; 0 without costs
};

// The result and the ratios of each entry, the running totals' ratios
// from the running totals (not sums of the months' ratios); rounded once to
// four decimals.
TPlanResult ComputePlanResult(const TResultData& iTurnover, const TResultData& iPay, const TResultData& iCost);

// The sums of the turnover plan, the personnel-cost plan and the cost plan
// of the state and year (an empty plan counts 0). A cost row counts once
// when its account stands in the year's cost tree (also when it stands
// there twice), not at all otherwise.
TPlanResult ReadPlanResult(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR);

} // namespace Planning
