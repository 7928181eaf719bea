#pragma once
// The evaluator of compiled formulas and the functions of the formula
// language, with their spreadsheet semantics: errors propagate, empty
// cells count as 0 or empty text, ranges skip texts where the function
// does.
#include "archive/spreadsheet/SheetFormula.h"

#include <functional>

namespace Sheet {

// SUM over one column: its numbers added from the top down; or the first
// error from the top.
struct TColumnTotal {
    double Sum = 0;
    TErrorCode Error = TErrorCode::None;
};

// What the evaluator reads from the workbook.
class TEvalContext {
public:
    virtual ~TEvalContext() = default;
    // The value of a cell (an empty value for a cell that holds nothing).
    virtual const TValue& CellValue(int sheet, int row, int col) const = 0;
    // Calls fn for every cell of the range that holds something.
    virtual void ForEachCell(const TRange& range, const std::function<void(int row, int col, const TValue&)>& fn) const = 0;
    // The total of a range of one column (Left == Right), where the context
    // keeps the totals it has given (a range that grows from the same top
    // then reads only its new rows); false: the evaluator reads the cells.
    virtual bool ColumnTotal(const TRange& range, TColumnTotal& out) const
    {
        Q_UNUSED(range);
        Q_UNUSED(out);
        return false;
    }
    // Where the formula stands.
    int Sheet = -1, Row = 0, Col = 0;
};

// The value of a formula.
TValue Evaluate(TCodeView code, const TEvalContext& context);

// Index of a function by its (upper-case) name, -1 when unknown.
int FunctionIndex(const QString& name);
bool FunctionVolatile(int index);
// Whether the function takes this many arguments.
bool FunctionTakes(int index, int argc);
// The names of the functions the engine computes.
QStringList FunctionNames();

// Rounding half away from zero to `digits` decimals (negative: tens, ...).
double RoundHalfAway(double v, int digits);

} // namespace Sheet
