#pragma once
// Values exactly as the database keeps them, for the work that must carry
// them unchanged (the database export and import): a scaled number as its
// 64-bit integer, a time to the database's ten-thousandth of a second.
// IBSQL hands them out with SetExactValues and takes them as parameters.
#include <QDate>
#include <QMetaType>
#include <QString>
#include <optional>

// Units / 10^Scale (Scale from 0 to 18). The datasets read the database's
// scaled numbers (NUMERIC and DECIMAL columns) as these (IBSQL's exact
// numerics), so that amounts reach the screen, sums and files without
// passing through floating point.
// QVariant converts it to double, text ("-1234.5"), whole numbers (rounded
// half to even) and bool, for the code that paints or compares
// with such values; anything that shows or adds amounts reads it exactly.
struct IBScaled {
    qint64 Units = 0;
    int Scale = 0;
    bool operator==(const IBScaled&) const = default;
};

// An exact number that a sum may carry past 64 bits: Units / 10^Scale.
struct IBWideScaled {
    __int128 Units = 0;
    int Scale = 0;
};

// The two select columns that add up a NUMERIC column of 64 bits without
// overflow ("sum(X)" overflows where the sum passes 64 bits): the sum of
// the whole hundred-thousands and the sum of the rest, each far inside 64
// bits for any number of rows a table holds.
QString IBWideSumColumns(const QString& column);
// Their two values (as read) joined into the sum, at the scale of the column.
IBWideScaled IBWideSumOf(const QVariant& high, const QVariant& low, int scale);

// A TIME (Date invalid) or TIMESTAMP: Ticks are ten-thousandths of a second
// since midnight.
struct IBClock {
    QDate Date;
    int Ticks = 0;
    bool operator==(const IBClock&) const = default;
};

Q_DECLARE_METATYPE(IBScaled)
Q_DECLARE_METATYPE(IBClock)

// Value order of two scaled numbers of any scales: -1, 0 or 1.
int IBScaledCompare(const IBScaled& a, const IBScaled& b);
// The value at another scale (0 to 18), rounded half to even; nothing when
// it does not fit.
std::optional<IBScaled> IBScaledRescaled(const IBScaled& value, int scale);
// A floating-point number as the shortest decimal text that reads back as
// it, at the scale, rounded half to even; nothing for infinities, NaN and
// numbers that do not fit.
std::optional<IBScaled> IBScaledFromDouble(double value, int scale);
// The nearest double (for painting and for code that computes in double).
double IBScaledToDouble(const IBScaled& value);

// "-1234.5": "." as separator, trailing zeros of the fraction and a lone "."
// left out.
QString IBScaledText(const IBScaled& value);
// The text ("-12.3", "7", ".5") as a number of the scale; nothing when it is
// not a plain decimal number, has more decimals than the scale or does not fit.
std::optional<IBScaled> IBScaledFromText(QStringView text, int scale);

// "HH:mm:ss", with ".zzz" when there are milliseconds and ".zzzz" when the
// ten-thousandths are not a whole millisecond.
QString IBClockTimeText(int ticks);
// "HH:mm:ss", "HH:mm:ss.f" (1 to 4 decimals) or "HH:mm" (a one-digit hour
// too): the ticks, or nothing.
std::optional<int> IBClockTicksFromText(QStringView text);
