/*
 * Computes the value of a compiled formula. Evaluate runs the postfix code over a stack of
 * operands: constants are pushed as values, references only as ranges whose cells are read through
 * the TEvalContext when something needs them. A call sees its arguments as a TArgs laid over the
 * top of the stack, converts them with the ToNumber, ToText and ToBool helpers or walks them with
 * ForValues, and returns a TValue. Errors are ordinary values and travel the same way. The table
 * kFunctions ties names, argument limits and code together, and positions in it serve as the
 * function numbers in compiled code.
 */
#include "archive/spreadsheet/SheetFunctions.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>

namespace Sheet {

namespace {

// One entry of the evaluation stack. Value uses V, Ref and Range use R, and Missing uses neither:
// it stands for an argument left out, as in IF(A1;;5). References stay unread here, so that
// COUNTBLANK still sees the whole range and ISBLANK can tell a cell from a constant.
struct TOperand {
    enum class TKind : quint8 { Value, Ref, Range, Missing };
    TKind Kind = TKind::Value;
    TValue V;
    TRange R;
};

const TValue& EmptyValue()
{
    static const TValue empty;
    return empty;
}

// The arguments of one call.
struct TArgs {
    const TEvalContext& Ctx;
    // Points into the evaluation stack at the first argument. It holds only while nothing is
    // pushed, since a growing stack may move its entries.
    TOperand* Op;
    int Count;

    // True both for an argument beyond the given ones and for one left out between separators, so
    // an optional argument gets its default in either case.
    bool Missing(int i) const { return i >= Count || Op[i].Kind == TOperand::TKind::Missing; }
    bool IsRange(int i) const { return i < Count && (Op[i].Kind == TOperand::TKind::Range || Op[i].Kind == TOperand::TKind::Ref); }
    TValue Scalar(int i) const;
};

// Reduces an operand to one value, for operators and for functions that expect a single value. A
// column range gives the cell in the formula's own row: a formula in row 5 that uses B2:B9 as a
// number gets B5, one in row 12 gets #VALUE!.
TValue ScalarOf(const TEvalContext& ctx, const TOperand& o)
{
    switch (o.Kind) {
    case TOperand::TKind::Value: return o.V;
    case TOperand::TKind::Missing: return {};
    case TOperand::TKind::Ref: return ctx.CellValue(o.R.Sheet, o.R.Top, o.R.Left);
    case TOperand::TKind::Range: {
        const TRange& r = o.R;
        if (r.Top == r.Bottom && r.Left == r.Right)
            return ctx.CellValue(r.Sheet, r.Top, r.Left);
        // Implicit intersection with the formula's row or column.
        if (r.Left == r.Right && ctx.Row >= r.Top && ctx.Row <= r.Bottom)
            return ctx.CellValue(r.Sheet, ctx.Row, r.Left);
        if (r.Top == r.Bottom && ctx.Col >= r.Left && ctx.Col <= r.Right)
            return ctx.CellValue(r.Sheet, r.Top, ctx.Col);
        // A block several rows high and several columns wide ends here too, as it has no single
        // cell to pick.
        return TValue::FromError(TErrorCode::Value);
    }
    }
    return {};
}

TValue TArgs::Scalar(int i) const
{
    // An index beyond the given arguments yields an empty value, which ToNumber reads as 0 and
    // ToBool as false. Functions whose default differs have to ask Missing first.
    return i < Count ? ScalarOf(Ctx, Op[i]) : TValue();
}

// A value as a number: empty 0, TRUE 1, a text in number form; otherwise
// the error.
TErrorCode ToNumber(const TValue& v, double& out)
{
    switch (v.Kind) {
    case TValue::TKind::Empty: out = 0; return TErrorCode::None;
    case TValue::TKind::Number:
    case TValue::TKind::Bool: out = v.Number; return TErrorCode::None;
    case TValue::TKind::Error: return v.Error;
    case TValue::TKind::Text:
        if (TextToNumber(v.Text, out, true))
            return TErrorCode::None;
        return TErrorCode::Value;
    }
    return TErrorCode::Value;
}

// Fails only for an error value, whose code is passed on; out then keeps its former content.
TErrorCode ToText(const TValue& v, QString& out)
{
    if (v.IsError())
        return v.Error;
    out = ValueToText(v);
    return TErrorCode::None;
}

// Every number but 0 is true, so 0.5 is true as well. A text has to be one that TextToBool
// accepts; other texts give #VALUE!.
TErrorCode ToBool(const TValue& v, bool& out)
{
    switch (v.Kind) {
    case TValue::TKind::Empty: out = false; return TErrorCode::None;
    case TValue::TKind::Number:
    case TValue::TKind::Bool: out = v.Number != 0; return TErrorCode::None;
    case TValue::TKind::Error: return v.Error;
    case TValue::TKind::Text: return TextToBool(v.Text, out) ? TErrorCode::None : TErrorCode::Value;
    }
    return TErrorCode::Value;
}

TValue Err(TErrorCode e) { return TValue::FromError(e); }
TValue Num(double v) { return TValue::FromNumber(v); }

// Declares `var` in the calling function and returns from that function when the argument is an
// error or no number. It needs the arguments under the name `a`, and it expands to several
// statements, so it cannot be the body of an if without braces. With several of these in a row,
// the first bad argument decides the error.
#define KC_NUM_ARG(var, i)                                   \
    double var = 0;                                          \
    if (TErrorCode e_ = ToNumber(a.Scalar(i), var); e_ != TErrorCode::None) \
        return Err(e_);

#define KC_TEXT_ARG(var, i)                                  \
    QString var;                                             \
    if (TErrorCode e_ = ToText(a.Scalar(i), var); e_ != TErrorCode::None) \
        return Err(e_);

// Visits the values of all arguments: fn(value, fromRange). Stops at the
// first error fn returns.
template <class F>
TErrorCode ForValues(const TArgs& a, F fn)
{
    for (int i = 0; i < a.Count; ++i) {
        const TOperand& o = a.Op[i];
        if (o.Kind == TOperand::TKind::Range || o.Kind == TOperand::TKind::Ref) {
            TErrorCode result = TErrorCode::None;
            // The callback returns nothing, so the walk goes on after an error. The test keeps the
            // first error and spares fn the remaining cells.
            a.Ctx.ForEachCell(o.R, [&](int, int, const TValue& v) {
                if (result == TErrorCode::None)
                    result = fn(v, true);
            });
            if (result != TErrorCode::None)
                return result;
        } else if (o.Kind == TOperand::TKind::Value) {
            if (TErrorCode e = fn(o.V, false); e != TErrorCode::None)
                return e;
        } else {
            // An argument left out counts as a directly given 0: AVERAGE(4;;2) is (4 + 0 + 2) / 3
            // = 2, and COUNT(4;;2) is 3.
            if (TErrorCode e = fn(TValue::FromNumber(0), false); e != TErrorCode::None)
                return e;
        }
    }
    return TErrorCode::None;
}

// The numbers of the arguments as SUM sees them: numbers, and from direct
// arguments also logical values and number texts; texts and logical values
// in ranges are skipped; errors propagate. With `all` (the A functions)
// texts in ranges count as 0 and logical values as 0 or 1.
template <class F>
TErrorCode ForNumbers(const TArgs& a, bool all, F fn)
{
    return ForValues(a, [&](const TValue& v, bool fromRange) -> TErrorCode {
        if (v.IsError())
            return v.Error;
        // A single reference counts as a range too. SUM(B1) therefore skips the text "abc" in B1,
        // while B1+0 gives #VALUE!.
        if (fromRange) {
            if (v.IsNumber())
                fn(v.Number);
            else if (all && v.IsBool())
                fn(v.Number);
            else if (all && v.IsText())
                fn(0.0);
            // Empty cells get here without a call of fn, so they do not enter the count of
            // AVERAGEA either.
            return TErrorCode::None;
        }
        double d = 0;
        if (TErrorCode e = ToNumber(v, d); e != TErrorCode::None)
            return e;
        fn(d);
        return TErrorCode::None;
    });
}

// Adds argument by argument rather than with one ForNumbers call, so that a column range can use a
// total the context may already have. When ColumnTotal returns false, the cells are added one by
// one.
TValue Sum(TArgs& a)
{
    double s = 0;
    for (int i = 0; i < a.Count; ++i) {
        const TOperand& o = a.Op[i];
        // A column range at the start of the sum: its total from the top down
        // is what adding its cells here gives.
        TColumnTotal column;
        // The total is taken only while s is 0, because floating-point addition depends on the
        // order. With 1E16 in s, adding 1 twice leaves 1E16 each time, but adding the total 2
        // gives 1E16 + 2.
        if (s == 0 && o.Kind == TOperand::TKind::Range && o.R.Left == o.R.Right && a.Ctx.ColumnTotal(o.R, column)) {
            if (column.Error != TErrorCode::None)
                return Err(column.Error);
            s += column.Sum;
            continue;
        }
        // A view of this one argument, so that the rules of ForNumbers apply to it alone. As the
        // arguments are finished from left to right, the first error met is the result.
        const TArgs one{a.Ctx, a.Op + i, 1};
        if (TErrorCode e = ForNumbers(one, false, [&](double d) { s += d; }); e != TErrorCode::None)
            return Err(e);
    }
    return Num(s);
}

TValue SumSq(TArgs& a)
{
    double s = 0;
    if (TErrorCode e = ForNumbers(a, false, [&](double d) { s += d * d; }); e != TErrorCode::None)
        return Err(e);
    return Num(s);
}

// n counts the numbers ForNumbers passes on, not the cells; with none the result is #DIV/0!. For a
// range holding 2, "x" and TRUE, AVERAGE gives 2 / 1 = 2 and AVERAGEA gives (2 + 0 + 1) / 3 = 1.
TValue AverageOf(TArgs& a, bool all)
{
    double s = 0;
    int n = 0;
    if (TErrorCode e = ForNumbers(a, all, [&](double d) { s += d; ++n; }); e != TErrorCode::None)
        return Err(e);
    return n ? Num(s / n) : Err(TErrorCode::Div0);
}
TValue Average(TArgs& a) { return AverageOf(a, false); }
TValue AverageA(TArgs& a) { return AverageOf(a, true); }

// `any` makes the first number the starting value; without it the maximum of -3 and -5 would be
// the initial 0. When there is no number at all, the result is 0 and not an error.
TValue MinMax(TArgs& a, bool max)
{
    double m = 0;
    bool any = false;
    if (TErrorCode e = ForNumbers(a, false, [&](double d) {
            if (!any || (max ? d > m : d < m))
                m = d;
            any = true;
        });
        e != TErrorCode::None)
        return Err(e);
    return Num(any ? m : 0);
}
TValue Max(TArgs& a) { return MinMax(a, true); }
TValue Min(TArgs& a) { return MinMax(a, false); }

// The callback never reports an error, so error values are passed over instead of ending the
// count. COUNT(TRUE;"7") is 2, but a range holding the same two values counts 0.
TValue Count(TArgs& a)
{
    double n = 0;
    ForValues(a, [&](const TValue& v, bool fromRange) {
        double d;
        if (v.IsNumber() || (!fromRange && (v.IsBool() || (v.IsText() && TextToNumber(v.Text, d, true)))))
            ++n;
        return TErrorCode::None;
    });
    return Num(n);
}

// Only empty values are left out: errors and texts of length 0 count. An argument left out arrives
// from ForValues as the number 0 and counts as well.
TValue CountA(TArgs& a)
{
    double n = 0;
    ForValues(a, [&](const TValue& v, bool) {
        if (!v.IsEmpty())
            ++n;
        return TErrorCode::None;
    });
    return Num(n);
}

// Counts the cells that are not blank and subtracts them from the area, so cells ForEachCell does
// not visit are blank. In a range of 10 cells with 4 visited, one of them holding an empty text,
// filled is 3 and the result 7.
TValue CountBlank(TArgs& a)
{
    if (!a.IsRange(0))
        return Err(TErrorCode::Value);
    const TRange& r = a.Op[0].R;
    double filled = 0;
    a.Ctx.ForEachCell(r, [&](int, int, const TValue& v) {
        if (!(v.IsEmpty() || (v.IsText() && v.Text.isEmpty())))
            ++filled;
    });
    // The product is formed in double, because a whole sheet of 1048576 rows by 16384 columns has
    // more cells than an int can hold.
    return Num(double(r.Bottom - r.Top + 1) * double(r.Right - r.Left + 1) - filled);
}

// Compares two values as the comparison operators do: -1, 0, 1; errors
// are handled before. Numbers < texts < logical values; texts ignore case.
int CompareValues(const TValue& x, const TValue& y)
{
    auto rank = [](const TValue& v) {
        return v.IsText() ? 1 : v.IsBool() ? 2 : 0;
    };
    // An empty side takes the kind of the other side, so an empty cell equals 0, an empty text and
    // FALSE alike. Two empty sides both become 0 and are equal.
    TValue l = x, r = y;
    if (l.IsEmpty())
        l = r.IsText() ? TValue::FromText(QString()) : r.IsBool() ? TValue::FromBool(false) : TValue::FromNumber(0);
    if (r.IsEmpty())
        r = l.IsText() ? TValue::FromText(QString()) : l.IsBool() ? TValue::FromBool(false) : TValue::FromNumber(0);
    // Values of different kinds are ordered by rank alone, whatever they contain: the text "1" is
    // greater than the number 5.
    if (rank(l) != rank(r))
        return rank(l) < rank(r) ? -1 : 1;
    if (l.IsText()) {
        const int c = l.Text.compare(r.Text, Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Both numbers lose their binary noise first, so that 0.1+0.2=0.3 is TRUE although the two
    // doubles differ in their last bits.
    const double a = Significant15(l.Number), b = Significant15(r.Number);
    return a < b ? -1 : a > b ? 1 : 0;
}

// Translates a spreadsheet pattern into a regular expression that has to match the whole text: "*"
// is any run of characters, "?" one character, and "~" makes the next character literal, so "~*"
// finds a star. A "~" at the very end stands for itself. Everything else is escaped, or a "." or
// "(" in the pattern would gain a meaning.
QRegularExpression WildcardPattern(const QString& pattern)
{
    QString rx;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('~') && i + 1 < pattern.size())
            rx += QRegularExpression::escape(QString(pattern[++i]));
        else if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption);
}

// Splits the criterion once into an operator and an operand with a kind of its own, then asks
// `matches` for each visited cell. ">=5" becomes ">=" and the number 5; a criterion without an
// operator means "=".
TValue CountIf(TArgs& a)
{
    if (a.Count != 2 || !a.IsRange(0))
        return Err(TErrorCode::Value);
    const TValue crit = a.Scalar(1);
    if (crit.IsError())
        return Err(crit.Error);
    QString op = QStringLiteral("=");
    TValue operand = crit;
    if (crit.IsText()) {
        QString t = crit.Text;
        // The operators of two characters have to come first; otherwise "<=5" would be read as "<"
        // with the operand "=5".
        for (const char* o : {"<=", ">=", "<>", "<", ">", "="})
            if (t.startsWith(QLatin1String(o))) {
                op = QLatin1String(o);
                t = t.mid(int(qstrlen(o)));
                break;
            }
        double d;
        bool truth = false;
        // The kind found here is the kind a cell must have to be compared at all: the criterion
        // "3" finds the number 3 but not a cell that holds the text "3".
        if (TextToNumber(t, d, true))
            operand = TValue::FromNumber(d);
        else if (TextToBool(t, truth))
            operand = TValue::FromBool(truth);
        else
            operand = TValue::FromText(t);
    }
    // Patterns apply to "=" and "<>" only; after "<" or ">" the characters are compared as they
    // stand. A "~" alone also needs the pattern, since it has to be removed before the comparison.
    const bool wild = operand.IsText() && (op == QLatin1String("=") || op == QLatin1String("<>"))
                      && (operand.Text.contains(QLatin1Char('*')) || operand.Text.contains(QLatin1Char('?')) || operand.Text.contains(QLatin1Char('~')));
    const QRegularExpression rx = wild ? WildcardPattern(operand.Text) : QRegularExpression();
    auto matches = [&](const TValue& v) {
        // An error value matches no criterion, not even "<>".
        if (v.IsError())
            return false;
        // An empty operand asks for blank cells, and a cell with an empty text counts as blank.
        // "=" finds these and "<>" all others without an error; the remaining operators find
        // nothing.
        if (operand.IsText() && operand.Text.isEmpty()) {
            const bool blank = v.IsEmpty() || (v.IsText() && v.Text.isEmpty());
            return op == QLatin1String("=") ? blank : op == QLatin1String("<>") ? !blank : false;
        }
        if (v.IsEmpty())
            return op == QLatin1String("<>");
        // With "<>" every cell that does not fit the pattern matches, numbers and logical values
        // included.
        if (wild) {
            const bool m = v.IsText() && rx.match(v.Text).hasMatch();
            return op == QLatin1String("=") ? m : !m;
        }
        const bool sameKind = (operand.IsNumber() && v.IsNumber()) || (operand.IsText() && v.IsText())
                              || (operand.IsBool() && v.IsBool());
        // Kinds are not ranked here as CompareValues would do, where every text lies above every
        // number. That keeps texts out of the count for ">5".
        if (!sameKind)
            return op == QLatin1String("<>");
        const int c = CompareValues(v, operand);
        if (op == QLatin1String("=")) return c == 0;
        if (op == QLatin1String("<>")) return c != 0;
        if (op == QLatin1String("<")) return c < 0;
        if (op == QLatin1String(">")) return c > 0;
        if (op == QLatin1String("<=")) return c <= 0;
        return c >= 0;
    };
    const TRange& r = a.Op[0].R;
    double n = 0, filled = 0;
    a.Ctx.ForEachCell(r, [&](int, int, const TValue& v) {
        ++filled;
        if (matches(v))
            ++n;
    });
    // The cells that hold nothing.
    const double empties = double(r.Bottom - r.Top + 1) * double(r.Right - r.Left + 1) - filled;
    // One test answers for all cells that were not visited. With "<>5" on 10 cells, 3 of them
    // visited and one of these being 5, n is 2 and 7 empties are added, which gives 9.
    if (empties > 0 && matches(TValue()))
        n += empties;
    return Num(n);
}

// Logical functions over all arguments; ranges skip texts and empty cells.
TValue AndOr(TArgs& a, bool isAnd)
{
    // The start value is the neutral one, TRUE for AND and FALSE for OR. `any` records whether a
    // value took part at all; a range of texts alone has none and gives #VALUE!.
    bool result = isAnd, any = false;
    const TErrorCode e = ForValues(a, [&](const TValue& v, bool fromRange) -> TErrorCode {
        if (v.IsError())
            return v.Error;
        if (fromRange && (v.IsText() || v.IsEmpty()))
            return TErrorCode::None;
        bool b = false;
        if (TErrorCode be = ToBool(v, b); be != TErrorCode::None)
            return be;
        any = true;
        // A settled result does not end the walk, so an error further on still becomes the result
        // of the function.
        result = isAnd ? (result && b) : (result || b);
        return TErrorCode::None;
    });
    if (e != TErrorCode::None)
        return Err(e);
    return any ? TValue::FromBool(result) : Err(TErrorCode::Value);
}
TValue And(TArgs& a) { return AndOr(a, true); }
TValue Or(TArgs& a) { return AndOr(a, false); }
TValue Not(TArgs& a)
{
    bool b = false;
    if (TErrorCode e = ToBool(a.Scalar(0), b); e != TErrorCode::None)
        return Err(e);
    return TValue::FromBool(!b);
}
TValue True(TArgs&) { return TValue::FromBool(true); }
TValue False(TArgs&) { return TValue::FromBool(false); }
// Chooses among operands that are already on the stack: both branches were computed before the
// call, but a reference is read only if it is picked. An absent third argument gives FALSE, one
// left out between separators gives 0.
TValue If(TArgs& a)
{
    bool b = false;
    if (TErrorCode e = ToBool(a.Scalar(0), b); e != TErrorCode::None)
        return Err(e);
    const int pick = b ? 1 : 2;
    if (pick >= a.Count)
        return TValue::FromBool(false);
    if (a.Missing(pick))
        return Num(0);
    return a.Scalar(pick);
}

// Mathematics.
TValue Checked(double v) { return std::isfinite(v) ? Num(v) : Err(TErrorCode::Num); }

TValue Abs(TArgs& a) { KC_NUM_ARG(x, 0); return Num(std::fabs(x)); }
// Outside -1 to 1 std::acos would return NaN, so the range is tested first and gives #NUM!. The
// other functions with a limited domain do the same.
TValue Acos(TArgs& a) { KC_NUM_ARG(x, 0); return x < -1 || x > 1 ? Err(TErrorCode::Num) : Num(std::acos(x)); }
TValue Acosh(TArgs& a) { KC_NUM_ARG(x, 0); return x < 1 ? Err(TErrorCode::Num) : Num(std::acosh(x)); }
TValue Asin(TArgs& a) { KC_NUM_ARG(x, 0); return x < -1 || x > 1 ? Err(TErrorCode::Num) : Num(std::asin(x)); }
TValue Asinh(TArgs& a) { KC_NUM_ARG(x, 0); return Num(std::asinh(x)); }
TValue Atan(TArgs& a) { KC_NUM_ARG(x, 0); return Num(std::atan(x)); }
// The arguments come as x, y, the reverse of std::atan2. The origin has no angle and gives
// #DIV/0!, where std::atan2 would return 0 or a multiple of pi.
TValue Atan2(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    KC_NUM_ARG(y, 1);
    if (x == 0 && y == 0)
        return Err(TErrorCode::Div0);
    return Num(std::atan2(y, x));
}
TValue Atanh(TArgs& a) { KC_NUM_ARG(x, 0); return x <= -1 || x >= 1 ? Err(TErrorCode::Num) : Num(std::atanh(x)); }
TValue Cos(TArgs& a) { KC_NUM_ARG(x, 0); return Checked(std::cos(x)); }
TValue Cosh(TArgs& a) { KC_NUM_ARG(x, 0); return Checked(std::cosh(x)); }
TValue Sin(TArgs& a) { KC_NUM_ARG(x, 0); return Checked(std::sin(x)); }
TValue Sinh(TArgs& a) { KC_NUM_ARG(x, 0); return Checked(std::sinh(x)); }
TValue Tan(TArgs& a) { KC_NUM_ARG(x, 0); return Checked(std::tan(x)); }
TValue Tanh(TArgs& a) { KC_NUM_ARG(x, 0); return Num(std::tanh(x)); }
TValue Degrees(TArgs& a) { KC_NUM_ARG(x, 0); return Num(x * 180.0 / M_PI); }
TValue Radians(TArgs& a) { KC_NUM_ARG(x, 0); return Num(x * M_PI / 180.0); }
// Checked turns an overflow into #NUM!: EXP(1000) is beyond the range of a double.
TValue Exp(TArgs& a) { KC_NUM_ARG(x, 0); return Checked(std::exp(x)); }
TValue Pi(TArgs&) { return Num(M_PI); }
TValue Rand(TArgs&) { return Num(QRandomGenerator::global()->generateDouble()); }
TValue Sqrt(TArgs& a) { KC_NUM_ARG(x, 0); return x < 0 ? Err(TErrorCode::Num) : Num(std::sqrt(x)); }
TValue Ln(TArgs& a) { KC_NUM_ARG(x, 0); return x <= 0 ? Err(TErrorCode::Num) : Num(std::log(x)); }
TValue Log10(TArgs& a) { KC_NUM_ARG(x, 0); return x <= 0 ? Err(TErrorCode::Num) : Num(std::log10(x)); }
TValue Log(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    double base = 10;
    if (!a.Missing(1)) {
        if (TErrorCode e = ToNumber(a.Scalar(1), base); e != TErrorCode::None)
            return Err(e);
    }
    if (x <= 0 || base <= 0)
        return Err(TErrorCode::Num);
    // The logarithm of 1 is 0, so base 1 would divide by zero below.
    if (base == 1)
        return Err(TErrorCode::Div0);
    return Num(std::log(x) / std::log(base));
}
TValue Sign(TArgs& a) { KC_NUM_ARG(x, 0); return Num(x > 0 ? 1 : x < 0 ? -1 : 0); }
// Rounds towards minus infinity, so INT(-2.5) is -3. Removing binary noise first lets
// 2.9999999999999996 count as 3 and not as 2.
TValue Int(TArgs& a) { KC_NUM_ARG(x, 0); return Num(std::floor(Significant15(x))); }
// The fraction is dropped, so FACT(4.9) is 24. Numbers 0 and 1 skip the loop and give 1.
TValue Fact(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    if (x < 0)
        return Err(TErrorCode::Num);
    const double n = std::floor(x);
    // 170! is the largest factorial that fits into a double.
    if (n > 170)
        return Err(TErrorCode::Num);
    double f = 1;
    for (int i = 2; i <= int(n); ++i)
        f *= i;
    return Num(f);
}
// The quotient is rounded down and not towards zero, so the result takes the sign of the divisor:
// for -7 and 3, q is -3 and the result -7 + 9 = 2, where std::fmod would give -1.
TValue Mod(TArgs& a)
{
    KC_NUM_ARG(n, 0);
    KC_NUM_ARG(d, 1);
    if (d == 0)
        return Err(TErrorCode::Div0);
    const double q = std::floor(Significant15(n / d));
    return Num(Significant15(n - d * q));
}
// std::pow gives 1 for 0 to the power 0 and infinity for 0 to a negative power, so both cases are
// sorted out beforehand. The "^" operator in ApplyBinary follows the same rules and has to be
// changed together with this.
TValue Power(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    KC_NUM_ARG(y, 1);
    if (x == 0 && y == 0)
        return Err(TErrorCode::Num);
    if (x == 0 && y < 0)
        return Err(TErrorCode::Div0);
    return Checked(std::pow(x, y)); // a negative base with a fractional power gives NaN: #NUM!
}

// Rounding of v/step to a whole number after removing binary noise.
double Steps(double v, double step) { return Significant15(v / step); }

TValue Ceiling(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    double s = x < 0 ? -1 : 1;
    if (!a.Missing(1)) {
        if (TErrorCode e = ToNumber(a.Scalar(1), s); e != TErrorCode::None)
            return Err(e);
    }
    if (s == 0 || x == 0)
        return Num(0);
    if (x > 0 && s < 0)
        return Err(TErrorCode::Num);
    return Num(Significant15(std::ceil(Steps(x, s)) * s));
}
// The counterpart of Ceiling: -2.5 without a step gives -2, with step 2 it is -1.25 steps, goes
// down to -2 and gives -4. Step 0 is #DIV/0! here unless x is 0, while Ceiling returns 0.
TValue Floor(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    double s = x < 0 ? -1 : 1;
    if (!a.Missing(1)) {
        if (TErrorCode e = ToNumber(a.Scalar(1), s); e != TErrorCode::None)
            return Err(e);
    }
    if (x == 0)
        return Num(0);
    if (s == 0)
        return Err(TErrorCode::Div0);
    if (x > 0 && s < 0)
        return Err(TErrorCode::Num);
    return Num(Significant15(std::floor(Steps(x, s)) * s));
}
// Works on the absolute value and restores the sign, so it rounds away from zero: -1.5 becomes
// 0.75 pairs, goes up to 1 pair and gives -2.
TValue Even(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    const double m = std::ceil(Significant15(std::fabs(x)) / 2) * 2;
    return Num(x < 0 ? -m : m);
}
TValue Odd(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    double m = std::ceil(Significant15(std::fabs(x)));
    // An even whole number moves on to the next odd one: 1.5 goes up to 2 and then to 3, and 0
    // gives 1.
    if (std::fmod(m, 2) == 0)
        m += 1;
    return Num(x < 0 ? -m : m);
}

// All three modes act on the absolute value, so Down means towards zero and Up away from zero, for
// negative numbers too.
enum class TRoundMode { HalfAway, Down, Up };

// The common rounding of ROUND, ROUNDDOWN, ROUNDUP, TRUNC and the number texts. It shifts the
// wanted digit to the units place, rounds there and shifts back; 1250 with -2 digits becomes 12.5,
// then 13, then 1300.
double RoundMode(double v, int digits, TRoundMode mode)
{
    if (digits > 15)
        digits = 15;
    if (digits < -15)
        return 0;
    // Negative digits divide by a whole power of ten instead of multiplying by a fraction such as
    // 0.01, which a double cannot hold exactly.
    const double scale = std::pow(10.0, std::abs(digits));
    double y = digits >= 0 ? v * scale : v / scale;
    // 1.005 * 100 comes out slightly below 100.5. Only after the noise is gone does half-away
    // rounding reach 101 and so 1.01.
    y = Significant15(y);
    const double ay = std::fabs(y);
    double r = mode == TRoundMode::HalfAway ? std::floor(ay + 0.5) : mode == TRoundMode::Down ? std::floor(ay) : std::ceil(ay);
    if (y < 0)
        r = -r;
    return Significant15(digits >= 0 ? r / scale : r * scale);
}

TValue RoundBy(TArgs& a, TRoundMode mode)
{
    KC_NUM_ARG(x, 0);
    KC_NUM_ARG(d, 1);
    return Num(RoundMode(x, int(std::trunc(d)), mode));
}
TValue Round(TArgs& a) { return RoundBy(a, TRoundMode::HalfAway); }
TValue RoundDown(TArgs& a) { return RoundBy(a, TRoundMode::Down); }
TValue RoundUp(TArgs& a) { return RoundBy(a, TRoundMode::Up); }
// Towards zero, unlike Int: TRUNC(-2.5) is -2. The number of digits is optional and defaults to 0.
TValue Trunc(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    double d = 0;
    if (!a.Missing(1)) {
        if (TErrorCode e = ToNumber(a.Scalar(1), d); e != TErrorCode::None)
            return Err(e);
    }
    return Num(RoundMode(x, int(std::trunc(d)), TRoundMode::Down));
}

// A number in German form with thousands points and `decimals` places.
QString GroupedText(double v, int decimals, bool grouping)
{
    // With negative `decimals` the value is rounded to tens, hundreds and so on and written
    // without decimal places: 1234 with -2 gives "1.200".
    const double r = RoundMode(v, decimals, TRoundMode::HalfAway);
    QString s = QString::number(std::fabs(r), 'f', std::max(0, decimals));
    QString whole = s, frac;
    if (const int dot = int(s.indexOf(QLatin1Char('.'))); dot >= 0) {
        whole = s.left(dot);
        frac = s.mid(dot + 1);
    }
    // Runs from right to left, so that points already inserted do not shift the places still to
    // come: "1234567" gets a point at 4, then at 1, and becomes "1.234.567".
    if (grouping)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char('.'));
    // The sign comes from the rounded number, so -0.001 with two places gives "0,00" without a
    // minus.
    QString out = (r < 0 ? QStringLiteral("-") : QString()) + whole;
    if (!frac.isEmpty())
        out += QLatin1Char(',') + frac;
    return out;
}

// The third argument switches the thousands points off when it is true. The decimal comma stays in
// either case.
TValue Fixed(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    double d = 2;
    if (!a.Missing(1)) {
        if (TErrorCode e = ToNumber(a.Scalar(1), d); e != TErrorCode::None)
            return Err(e);
    }
    bool noCommas = false;
    if (!a.Missing(2)) {
        if (TErrorCode e = ToBool(a.Scalar(2), noCommas); e != TErrorCode::None)
            return Err(e);
    }
    if (d > 127)
        return Err(TErrorCode::Value);
    return TValue::FromText(GroupedText(x, int(std::trunc(d)), !noCommas));
}
// Always groups the digits, and a minus stays in front of the number: -1234.5 gives "-1.234,50 €".
TValue Dollar(TArgs& a)
{
    KC_NUM_ARG(x, 0);
    double d = 2;
    if (!a.Missing(1)) {
        if (TErrorCode e = ToNumber(a.Scalar(1), d); e != TErrorCode::None)
            return Err(e);
    }
    if (d > 127)
        return Err(TErrorCode::Value);
    return TValue::FromText(GroupedText(x, int(std::trunc(d)), true) + QStringLiteral(" €"));
}

// Dates and times.
TValue Date(TArgs& a)
{
    KC_NUM_ARG(y, 0);
    KC_NUM_ARG(m, 1);
    KC_NUM_ARG(d, 2);
    int year = int(std::trunc(y));
    // Years 0 to 1899 are offsets from 1900: 99 means 1999, and 1899 means 3799. Years from 1900
    // on are taken as they are.
    if (year >= 0 && year < 1900)
        year += 1900;
    if (year < 0 || year > 9999)
        return Err(TErrorCode::Num);
    const double s = DateToSerial(year, int(std::trunc(m)), int(std::trunc(d)));
    return s < 0 ? Err(TErrorCode::Num) : Num(s);
}
TValue DatePart(TArgs& a, int part)
{
    KC_NUM_ARG(s, 0);
    int y, m, d;
    if (!SerialToDate(s, y, m, d))
        return Err(TErrorCode::Num);
    return Num(part == 0 ? y : part == 1 ? m : d);
}
TValue Year(TArgs& a) { return DatePart(a, 0); }
TValue Month(TArgs& a) { return DatePart(a, 1); }
TValue Day(TArgs& a) { return DatePart(a, 2); }
// Negative serials are refused before the split into hours, minutes and seconds.
TValue TimePart(TArgs& a, int part)
{
    KC_NUM_ARG(s, 0);
    if (s < 0)
        return Err(TErrorCode::Num);
    int h, m, sec;
    SerialToTime(s, h, m, sec);
    return Num(part == 0 ? h : part == 1 ? m : sec);
}
TValue Hour(TArgs& a) { return TimePart(a, 0); }
TValue Minute(TArgs& a) { return TimePart(a, 1); }
TValue Second(TArgs& a) { return TimePart(a, 2); }
TValue Time(TArgs& a)
{
    KC_NUM_ARG(h, 0);
    KC_NUM_ARG(m, 1);
    KC_NUM_ARG(s, 2);
    // Each part loses its fraction, but none is limited to its usual range; only the total must
    // not be negative. TIME(1;-30;0) is 3600 - 1800 = 1800 seconds, half past midnight.
    const double total = std::trunc(h) * 3600 + std::trunc(m) * 60 + std::trunc(s);
    if (total < 0)
        return Err(TErrorCode::Num);
    // Whole days are dropped, so the result stays below 1: TIME(25;0;0) is 3600 / 86400, the same
    // as one o'clock.
    return Num(std::fmod(total, 86400.0) / 86400.0);
}
TValue Weekday(TArgs& a)
{
    KC_NUM_ARG(s, 0);
    double type = 1;
    if (!a.Missing(1)) {
        if (TErrorCode e = ToNumber(a.Scalar(1), type); e != TErrorCode::None)
            return Err(e);
    }
    if (s < 0)
        return Err(TErrorCode::Num);
    // Serial 1 (31 Dec 1899) was a Sunday.
    const int sunday0 = int(std::fmod(std::floor(s) + 6, 7)); // 0 = Sunday
    // A Sunday gives 1, 7 or 6 for types 1, 2 and 3; a Monday gives 2, 1 or 0.
    switch (int(type)) {
    case 1: return Num(sunday0 + 1);
    case 2: return Num((sunday0 + 6) % 7 + 1);
    case 3: return Num((sunday0 + 6) % 7);
    default: return Err(TErrorCode::Num);
    }
}
// Date and time come from one reading of the clock; two readings around midnight could join the
// old day to the new time.
double NowSerial()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // The whole part is the day, the fraction the elapsed part of it: noon adds 43200000 /
    // 86400000 = 0.5.
    return DateToSerial(d.year(), d.month(), d.day()) + t.msecsSinceStartOfDay() / 86400000.0;
}
TValue Now(TArgs&) { return Num(NowSerial()); }
TValue Today(TArgs&) { return Num(std::floor(NowSerial())); }

// Texts.
TValue Concatenate(TArgs& a)
{
    QString s;
    for (int i = 0; i < a.Count; ++i) {
        KC_TEXT_ARG(t, i);
        s += t;
    }
    return TValue::FromText(s);
}
TValue Left(TArgs& a)
{
    KC_TEXT_ARG(t, 0);
    double n = 1;
    if (!a.Missing(1)) {
        if (TErrorCode e = ToNumber(a.Scalar(1), n); e != TErrorCode::None)
            return Err(e);
    }
    if (n < 0)
        return Err(TErrorCode::Value);
    // The length is capped while it is still a double, because a huge number would not fit into
    // qsizetype. The conversion drops a fraction: with n = 1.9 one character is taken.
    return TValue::FromText(t.left(qsizetype(std::min<double>(n, t.size()))));
}
TValue Right(TArgs& a)
{
    KC_TEXT_ARG(t, 0);
    double n = 1;
    if (!a.Missing(1)) {
        if (TErrorCode e = ToNumber(a.Scalar(1), n); e != TErrorCode::None)
            return Err(e);
    }
    if (n < 0)
        return Err(TErrorCode::Value);
    return TValue::FromText(t.right(qsizetype(std::min<double>(n, t.size()))));
}
// start counts from 1, hence the -1 below. A start behind the end is no error but gives an empty
// text, and a length that reaches beyond the end is cut there.
TValue Mid(TArgs& a)
{
    KC_TEXT_ARG(t, 0);
    KC_NUM_ARG(start, 1);
    KC_NUM_ARG(n, 2);
    if (start < 1 || n < 0)
        return Err(TErrorCode::Value);
    if (start > t.size())
        return TValue::FromText(QString());
    return TValue::FromText(t.mid(qsizetype(start) - 1, qsizetype(std::min<double>(n, t.size()))));
}
// Counts the UTF-16 units of the QString, so a character outside the basic plane, such as an
// emoji, counts as 2.
TValue Len(TArgs& a) { KC_TEXT_ARG(t, 0); return Num(double(t.size())); }
TValue Lower(TArgs& a) { KC_TEXT_ARG(t, 0); return TValue::FromText(t.toLower()); }
TValue Upper(TArgs& a) { KC_TEXT_ARG(t, 0); return TValue::FromText(t.toUpper()); }
TValue Trim(TArgs& a)
{
    KC_TEXT_ARG(t, 0);
    // Spaces at both ends go; runs of spaces inside become one.
    QString out;
    bool space = false;
    for (QChar c : t) {
        if (c == QLatin1Char(' ')) {
            // A space is only noted here and written when another character follows, which drops
            // those at the end. While `out` is empty nothing is noted, which drops those at the
            // start.
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out += QLatin1Char(' ');
        space = false;
        out += c;
    }
    return TValue::FromText(out);
}

// Information: the value as it is, errors do not propagate.
TValue InfoValue(TArgs& a) { return a.Scalar(0); }
// True only for a reference to an empty cell. An empty text is not blank, and neither is an
// argument left out.
TValue IsBlank(TArgs& a) { return TValue::FromBool(a.IsRange(0) && InfoValue(a).IsEmpty()); }
// Leaves out #N/A, which marks a gap in the data and has its own test in IsNA.
TValue IsErr(TArgs& a)
{
    const TValue v = InfoValue(a);
    return TValue::FromBool(v.IsError() && v.Error != TErrorCode::NA);
}
TValue IsError(TArgs& a) { return TValue::FromBool(InfoValue(a).IsError()); }
TValue IsLogical(TArgs& a) { return TValue::FromBool(InfoValue(a).IsBool()); }
TValue IsNA(TArgs& a)
{
    const TValue v = InfoValue(a);
    return TValue::FromBool(v.IsError() && v.Error == TErrorCode::NA);
}
// An empty cell is no text, so it gives TRUE.
TValue IsNonText(TArgs& a) { return TValue::FromBool(!InfoValue(a).IsText()); }
TValue IsNumber(TArgs& a) { return TValue::FromBool(InfoValue(a).IsNumber()); }
TValue IsText(TArgs& a) { return TValue::FromBool(InfoValue(a).IsText()); }
// The value "not available", as a table marks a gap on purpose.
TValue NotAvailable(TArgs&) { return Err(TErrorCode::NA); }

#undef KC_NUM_ARG
#undef KC_TEXT_ARG

struct TFunction {
    const char* Name;
    // Arguments left out between separators are on the stack as Missing operands and count towards
    // these limits: IF(A1;;5) has three.
    int MinArgs, MaxArgs;
    // Set for a function whose result can change although no cell has changed.
    bool Volatile;
    TValue (*Fn)(TArgs&);
};

constexpr int kMany = 255;

// The position of an entry is the number FunctionIndex returns and Evaluate uses as TOp::Index, so
// compiled code fits only the order it was made with. The order itself is free, as the lookup goes
// through a hash.
const TFunction kFunctions[] = {
    {"ABS", 1, 1, false, Abs},          {"ACOS", 1, 1, false, Acos},        {"ACOSH", 1, 1, false, Acosh},
    {"ASIN", 1, 1, false, Asin},        {"ASINH", 1, 1, false, Asinh},      {"ATAN", 1, 1, false, Atan},
    {"ATAN2", 2, 2, false, Atan2},      {"ATANH", 1, 1, false, Atanh},      {"CEILING", 1, 2, false, Ceiling},
    {"COS", 1, 1, false, Cos},          {"COSH", 1, 1, false, Cosh},        {"DEGREES", 1, 1, false, Degrees},
    {"EVEN", 1, 1, false, Even},        {"EXP", 1, 1, false, Exp},          {"FACT", 1, 1, false, Fact},
    {"FIXED", 1, 3, false, Fixed},      {"FLOOR", 1, 2, false, Floor},      {"INT", 1, 1, false, Int},
    {"LN", 1, 1, false, Ln},            {"LOG", 1, 2, false, Log},          {"LOG10", 1, 1, false, Log10},
    {"MOD", 2, 2, false, Mod},          {"ODD", 1, 1, false, Odd},          {"PI", 0, 0, false, Pi},
    {"POWER", 2, 2, false, Power},      {"RADIANS", 1, 1, false, Radians},  {"RAND", 0, 0, true, Rand},
    {"ROUND", 2, 2, false, Round},      {"ROUNDDOWN", 2, 2, false, RoundDown}, {"ROUNDUP", 2, 2, false, RoundUp},
    {"SIGN", 1, 1, false, Sign},        {"SIN", 1, 1, false, Sin},          {"SINH", 1, 1, false, Sinh},
    {"SQRT", 1, 1, false, Sqrt},        {"TAN", 1, 1, false, Tan},          {"TANH", 1, 1, false, Tanh},
    {"TRUNC", 1, 2, false, Trunc},
    {"AVERAGE", 1, kMany, false, Average}, {"AVERAGEA", 1, kMany, false, AverageA}, {"COUNT", 1, kMany, false, Count},
    {"COUNTA", 1, kMany, false, CountA}, {"COUNTBLANK", 1, 1, false, CountBlank}, {"COUNTIF", 2, 2, false, CountIf},
    {"MAX", 1, kMany, false, Max},      {"MIN", 1, kMany, false, Min},      {"SUM", 1, kMany, false, Sum},
    {"SUMSQ", 1, kMany, false, SumSq},
    {"AND", 1, kMany, false, And},      {"FALSE", 0, 0, false, False},      {"IF", 2, 3, false, If},
    {"NOT", 1, 1, false, Not},          {"OR", 1, kMany, false, Or},        {"TRUE", 0, 0, false, True},
    {"DATE", 3, 3, false, Date},        {"DAY", 1, 1, false, Day},          {"HOUR", 1, 1, false, Hour},
    {"MONTH", 1, 1, false, Month},      {"MINUTE", 1, 1, false, Minute},    {"NOW", 0, 0, true, Now},
    {"SECOND", 1, 1, false, Second},    {"TIME", 3, 3, false, Time},        {"TODAY", 0, 0, true, Today},
    {"WEEKDAY", 1, 2, false, Weekday},  {"YEAR", 1, 1, false, Year},
    {"CONCATENATE", 1, kMany, false, Concatenate}, {"DOLLAR", 1, 2, false, Dollar}, {"LEFT", 1, 2, false, Left},
    {"LEN", 1, 1, false, Len},          {"LOWER", 1, 1, false, Lower},      {"MID", 3, 3, false, Mid},
    {"RIGHT", 1, 2, false, Right},      {"TRIM", 1, 1, false, Trim},        {"UPPER", 1, 1, false, Upper},
    {"ISBLANK", 1, 1, false, IsBlank},  {"ISERR", 1, 1, false, IsErr},      {"ISERROR", 1, 1, false, IsError},
    {"ISLOGICAL", 1, 1, false, IsLogical}, {"ISNA", 1, 1, false, IsNA},     {"ISNONTEXT", 1, 1, false, IsNonText},
    {"ISNUMBER", 1, 1, false, IsNumber}, {"ISTEXT", 1, 1, false, IsText},
    // Computed beside those of the formula help: the other programs' files use it.
    {"NA", 0, 0, false, NotAvailable},
};

// The functions whose errors in arguments are their result, not a stop.
bool TakesErrors(TValue (*fn)(TArgs&))
{
    // COUNT and COUNTA have to go on past errors, and IF must ignore one in the branch it does not
    // pick. A function missing from this list never gets to see an error that is given directly.
    return fn == IsBlank || fn == IsErr || fn == IsError || fn == IsLogical || fn == IsNA || fn == IsNonText
           || fn == IsNumber || fn == IsText || fn == CountA || fn == Count || fn == If;
}

// Binary operators.
TValue ApplyBinary(quint8 op, const TValue& l, const TValue& r)
{
    // With errors on both sides, the left one is the result.
    if (l.IsError())
        return l;
    if (r.IsError())
        return r;
    // Joining and comparing come before the conversion to numbers, because they accept texts as
    // they are; "a"<"b" would otherwise be #VALUE!.
    switch (op) {
    case OpConcat: return TValue::FromText(ValueToText(l) + ValueToText(r));
    case OpEq: return TValue::FromBool(CompareValues(l, r) == 0);
    case OpNe: return TValue::FromBool(CompareValues(l, r) != 0);
    case OpLt: return TValue::FromBool(CompareValues(l, r) < 0);
    case OpGt: return TValue::FromBool(CompareValues(l, r) > 0);
    case OpLe: return TValue::FromBool(CompareValues(l, r) <= 0);
    case OpGe: return TValue::FromBool(CompareValues(l, r) >= 0);
    default: break;
    }
    double x = 0, y = 0;
    if (TErrorCode e = ToNumber(l, x); e != TErrorCode::None)
        return Err(e);
    if (TErrorCode e = ToNumber(r, y); e != TErrorCode::None)
        return Err(e);
    switch (op) {
    case OpAdd: return Num(x + y);
    case OpSub: return Num(x - y);
    case OpMul: return Num(x * y);
    case OpDiv: return y == 0 ? Err(TErrorCode::Div0) : Num(x / y);
    case OpPow:
        if (x == 0 && y == 0)
            return Err(TErrorCode::Num);
        if (x == 0 && y < 0)
            return Err(TErrorCode::Div0);
        return Checked(std::pow(x, y));
    default: return Err(TErrorCode::Value);
    }
}

} // namespace

// The case of the name is ignored; an unknown name gives -1, which Evaluate answers with #NAME?.
int FunctionIndex(const QString& name)
{
    // Built at the first call and only read afterwards. C++ makes the initialisation of a local
    // static safe between threads.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < int(std::size(kFunctions)); ++i)
            h.insert(QString::fromLatin1(kFunctions[i].Name), i);
        return h;
    }();
    return index.value(name.toUpper(), -1);
}

bool FunctionVolatile(int index)
{
    return index >= 0 && index < int(std::size(kFunctions)) && kFunctions[index].Volatile;
}

// Lets a caller test the argument count beforehand; an unknown function takes no count at all.
// Evaluate applies the same limits again.
bool FunctionTakes(int index, int argc)
{
    return index >= 0 && index < int(std::size(kFunctions)) && argc >= kFunctions[index].MinArgs
           && argc <= kFunctions[index].MaxArgs;
}

QStringList FunctionNames()
{
    QStringList names;
    for (const TFunction& f : kFunctions)
        names << QString::fromLatin1(f.Name);
    return names;
}

// The rounding of ROUND for callers outside, so that they get the same digits as a formula does.
double RoundHalfAway(double v, int digits)
{
    return RoundMode(v, digits, TRoundMode::HalfAway);
}

// Each operation takes its operands from the top of the stack and leaves one result there. 2*(3+4)
// arrives as 2, 3, 4, add, multiply: the stack goes from 2 3 4 to 2 7 to 14. The code must supply
// enough operands for each operation, since the stack is not tested before it is read.
TValue Evaluate(TCodeView code, const TEvalContext& context)
{
    // One stack per thread, kept between formulas (evaluation does not nest).
    thread_local std::vector<TOperand> stack;
    // Drops what the previous formula left but keeps the memory, which is the point of sharing the
    // stack.
    stack.clear();
    for (const TOp& op : code.Code) {
        switch (op.Code) {
        case TOp::TCode::Const: {
            TOperand o;
            o.V = code.Consts[op.Index];
            stack.push_back(std::move(o));
            break;
        }
        case TOp::TCode::Ref:
        case TOp::TCode::Range: {
            TOperand o;
            // Ref and Range both carry their target in R. The kind is kept because Sum tries the
            // column total for ranges only.
            o.Kind = op.Code == TOp::TCode::Ref ? TOperand::TKind::Ref : TOperand::TKind::Range;
            o.R = code.Ranges[op.Index];
            stack.push_back(std::move(o));
            break;
        }
        case TOp::TCode::Missing: {
            TOperand o;
            o.Kind = TOperand::TKind::Missing;
            stack.push_back(std::move(o));
            break;
        }
        case TOp::TCode::Neg:
        case TOp::TCode::Plus:
        case TOp::TCode::Percent: {
            // A range under a sign or "%" is reduced to one cell here, with the formula's row or
            // column deciding which.
            TValue v = ScalarOf(context, stack.back());
            TOperand o;
            if (v.IsError())
                o.V = v;
            else if (op.Code == TOp::TCode::Plus)
                o.V = v;
            else {
                double d = 0;
                const TErrorCode e = ToNumber(v, d);
                o.V = e != TErrorCode::None ? Err(e) : Num(op.Code == TOp::TCode::Neg ? -d : d / 100.0);
            }
            stack.back() = std::move(o);
            break;
        }
        case TOp::TCode::Binary: {
            // The right operand was pushed last and comes off first; taking them the other way
            // round would turn 5-3 into 3-5.
            TValue r = ScalarOf(context, stack.back());
            stack.pop_back();
            TValue l = ScalarOf(context, stack.back());
            TOperand o;
            o.V = ApplyBinary(op.Operator, l, r);
            // Overwrites the left operand's place, so two operands leave one.
            stack.back() = std::move(o);
            break;
        }
        case TOp::TCode::Call: {
            const int argc = op.Argc;
            // The arguments lie in a row at the top of the stack, the first one lowest. They are
            // used in place, so nothing may be pushed until the function has returned.
            TOperand* args = stack.data() + stack.size() - argc;
            TOperand result;
            if (op.Index < 0) {
                result.V = Err(TErrorCode::Name);
            } else {
                const TFunction& f = kFunctions[op.Index];
                if (argc < f.MinArgs || argc > f.MaxArgs) {
                    result.V = Err(TErrorCode::Value);
                } else {
                    TArgs a{context, args, argc};
                    // Errors in direct arguments stop the call, except for the
                    // functions that inspect them.
                    TErrorCode stop = TErrorCode::None;
                    if (!TakesErrors(f.Fn))
                        for (int i = 0; i < argc && stop == TErrorCode::None; ++i)
                            if (args[i].Kind == TOperand::TKind::Value && args[i].V.IsError())
                                stop = args[i].V.Error;
                    // IF is exempt from the test above, so that IF(TRUE;1;1/0) gives 1. An error
                    // in its condition still has to stop it, including one that comes from a cell.
                    if (f.Fn == If && argc > 0) {
                        const TValue c = a.Scalar(0);
                        if (c.IsError())
                            stop = c.Error;
                    }
                    result.V = stop != TErrorCode::None ? Err(stop) : f.Fn(a);
                }
            }
            // The arguments go only now, after the result has been built apart from them. With no
            // arguments nothing is removed and the stack grows by one.
            stack.resize(stack.size() - argc);
            stack.push_back(std::move(result));
            break;
        }
        }
    }
    // Correct code leaves exactly one operand. Empty code leaves none and gives #VALUE!.
    if (stack.size() != 1)
        return Err(TErrorCode::Value);
    // A formula that is only a reference, such as =B3, still has its operand unread at this point;
    // the cell is fetched here.
    TValue v = ScalarOf(context, stack.back());
    return v;
}

} // namespace Sheet
