/*
 * Converts scaled decimals and clock times between integers, text and doubles without binary
 * rounding getting into the result. Scale changes go through 128-bit arithmetic, so a 64-bit
 * number shifted by up to 18 places keeps its digits, and one helper does the half-to-even
 * rounding. Text is the bridge to and from double: a double is written as its shortest text,
 * parsed exactly, then rescaled. Input that is malformed or does not fit comes back as an empty
 * optional. Static initialisation registers the QVariant conversions, which call the same
 * functions.
 */
#include "platform/ib/IBExact.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

// Gives 1 for n of 0 or less. Callers multiply a 64-bit number by at most 10^18, about 9.2e36,
// which stays below the 128-bit limit of about 1.7e38.
Wide Pow10Wide(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// n / d rounded half to even (d > 0).
Wide DivideEven(Wide n, Wide d)
{
    Wide q = n / d;
    Wide r = n % d;
    const Wide twice = 2 * (r < 0 ? -r : r);
    // The direction comes from n, not q, because q loses the sign when it is 0: -7 / 10 gives q 0
    // and must become -1. On a tie only an odd q moves: 25 / 10 stays 2, 35 / 10 becomes 4.
    if (twice > d || (twice == d && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return q;
}

// Registered once, before any value is read: QVariant::toDouble and its
// kin then read an IBScaled as the number it is.
[[maybe_unused]] const bool ConversionsRegistered = [] {
    QMetaType::registerConverter<IBScaled, double>(&IBScaledToDouble);
    QMetaType::registerConverter<IBScaled, float>([](const IBScaled& v) { return float(IBScaledToDouble(v)); });
    QMetaType::registerConverter<IBScaled, QString>(&IBScaledText);
    QMetaType::registerConverter<IBScaled, qlonglong>([](const IBScaled& v) {
        const std::optional<IBScaled> whole = IBScaledRescaled(v, 0);
        return whole ? qlonglong(whole->Units) : qlonglong(std::llround(IBScaledToDouble(v)));
    });
    QMetaType::registerConverter<IBScaled, int>([](const IBScaled& v) {
        const std::optional<IBScaled> whole = IBScaledRescaled(v, 0);
        return whole ? int(whole->Units) : 0;
    });
    QMetaType::registerConverter<IBScaled, bool>([](const IBScaled& v) { return v.Units != 0; });
    return true;
}();

constexpr int TicksPerSecond = 10000;

// The digits of a text at a place: the number, or -1 when they are not all digits.
int Digits(QStringView text, qsizetype from, qsizetype count)
{
    // A field reaching past the end gives -1 too, so the time parser needs no length check before
    // it asks for minutes or seconds.
    if (count <= 0 || from + count > text.size())
        return -1;
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

int IBScaledCompare(const IBScaled& a, const IBScaled& b)
{
    // Both sides are raised to the finer scale, so nothing is rounded: 1.5 (15, scale 1) and 1.50
    // (150, scale 2) compare as equal here, while operator== tells them apart.
    const int scale = std::max(a.Scale, b.Scale);
    const Wide x = Wide(a.Units) * Pow10Wide(scale - a.Scale);
    const Wide y = Wide(b.Units) * Pow10Wide(scale - b.Scale);
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::optional<IBScaled> IBScaledRescaled(const IBScaled& value, int scale)
{
    if (scale < 0 || scale > 18)
        return std::nullopt;
    const Wide units = scale >= value.Scale ? Wide(value.Units) * Pow10Wide(scale - value.Scale)
                                            : DivideEven(value.Units, Pow10Wide(value.Scale - scale));
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return IBScaled{qint64(units), scale};
}

std::optional<IBScaled> IBScaledFromDouble(double value, int scale)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The shortest text that reads back as the number: what it was written
    // as, not the binary neighbour's long tail.
    const QString text = QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(text.size() - dot - 1);
    // A text this long would be refused by IBScaledFromText, whose scale ends at 18, so these
    // values are scaled in floating point.
    if (decimals > 18) {
        // Smaller than the finest scale holds: rounds to 0 or past it.
        const double scaled = value * std::pow(10.0, scale);
        // The bound lies just under 2^63 (about 9.223e18), so the cast to qint64 below stays
        // defined.
        if (std::fabs(scaled) >= 9.2e18)
            return std::nullopt;
        return IBScaled{qint64(std::nearbyint(scaled)), scale};
    }
    // Parsed at its own number of decimals, the text loses nothing, and rounding happens once, in
    // the rescale: 2.675 at scale 2 becomes 2675, then 268, although the double itself lies
    // slightly below 2.675.
    const std::optional<IBScaled> exact = IBScaledFromText(text, decimals);
    if (!exact)
        return std::nullopt;
    return IBScaledRescaled(*exact, scale);
}

double IBScaledToDouble(const IBScaled& value)
{
    // Through the text: the nearest double, where units / 10^scale would
    // round twice.
    return QLocale::c().toDouble(IBScaledText(value));
}

QString IBWideSumColumns(const QString& column)
{
    // trunc cuts towards zero, so both parts keep the sign of the value: -123456.78 splits into -1
    // and -23456.78.
    const QString high = QStringLiteral("cast(trunc(%1 / 100000) as bigint)").arg(column);
    return QStringLiteral("sum(%1), sum(%2 - %1 * 100000)").arg(high, column);
}

IBWideScaled IBWideSumOf(const QVariant& high, const QVariant& low, int scale)
{
    IBWideScaled sum;
    sum.Scale = scale;
    // The high sum counts hundred-thousands. With high 3, low 45.67 and scale 2 this gives
    // 30000000 units, and the low part adds 4567: 300045.67.
    sum.Units = Wide(high.toLongLong()) * 100000 * Pow10Wide(scale);
    if (low.metaType() == QMetaType::fromType<IBScaled>()) {
        const IBScaled l = low.value<IBScaled>();
        sum.Units += l.Scale <= scale ? Wide(l.Units) * Pow10Wide(scale - l.Scale)
                                      : DivideEven(l.Units, Pow10Wide(l.Scale - scale));
    } else {
        // A low sum that is not an IBScaled is read as a whole number and raised to the scale; an
        // invalid variant counts as 0.
        sum.Units += Wide(low.toLongLong()) * Pow10Wide(scale);
    }
    return sum;
}

QString IBScaledText(const IBScaled& value)
{
    const bool negative = value.Units < 0;
    // The magnitude as unsigned, so that the smallest value has one too.
    quint64 magnitude = negative ? quint64(0) - quint64(value.Units) : quint64(value.Units);
    QString digits = QString::number(magnitude);
    if (value.Scale > 0) {
        // Pads so that a digit stands before the point: 5 at scale 3 becomes "0005", then "0.005".
        if (digits.size() <= value.Scale)
            digits.prepend(QString(value.Scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - value.Scale, QLatin1Char('.'));
        // The point is already in place and stops this loop, so zeros of the whole part survive:
        // "100.00" ends as "100".
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    if (negative && digits != QLatin1String("0"))
        digits.prepend(QLatin1Char('-'));
    return digits;
}

std::optional<IBScaled> IBScaledFromText(QStringView text, int scale)
{
    if (scale < 0 || scale > 18)
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    quint64 units = 0;
    int decimals = -1; // -1: no separator yet
    bool any = false;
    // 2^63, the magnitude of the smallest qint64, is one more than a positive value may have; the
    // sign is weighed at the end.
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) + 1;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Trailing zeros count as decimals too: "1.50" at scale 1 is refused, not shortened.
        if (decimals >= 0 && ++decimals > scale)
            return std::nullopt;
        // Tested before multiplying, so units * 10 plus the digit never passes the limit.
        if (units > (limit - (c - u'0')) / 10)
            return std::nullopt;
        units = units * 10 + (c - u'0');
        any = true;
    }
    // Refuses an empty text, a lone sign and a lone point.
    if (!any)
        return std::nullopt;
    // Fills up the missing decimals: "1.5" at scale 3 runs twice, from 15 to 1500.
    for (int d = std::max(decimals, 0); d < scale; ++d) {
        if (units > limit / 10)
            return std::nullopt;
        units *= 10;
    }
    if (units == limit && !negative)
        return std::nullopt;
    if (units > limit)
        return std::nullopt;
    return IBScaled{negative ? qint64(quint64(0) - units) : qint64(units), scale};
}

QString IBClockTimeText(int ticks)
{
    const int seconds = ticks / TicksPerSecond;
    const int fraction = ticks % TicksPerSecond;
    QString s = QStringLiteral("%1:%2:%3")
                    .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // A fraction of 1250 ticks prints as ".125", 1255 as ".1255" and 50 as ".005".
    if (fraction % 10 != 0)
        s += QStringLiteral(".%1").arg(fraction, 4, 10, QLatin1Char('0'));
    else if (fraction != 0)
        s += QStringLiteral(".%1").arg(fraction / 10, 3, 10, QLatin1Char('0'));
    return s;
}

std::optional<int> IBClockTicksFromText(QStringView text)
{
    const qsizetype hourDigits = text.size() > 1 && text[1] == QLatin1Char(':') ? 1 : 2;
    const int h = Digits(text, 0, hourDigits);
    qsizetype at = hourDigits;
    if (h < 0 || at >= text.size() || text[at] != QLatin1Char(':'))
        return std::nullopt;
    const int mi = Digits(text, at + 1, 2);
    at += 3;
    int sec = 0, fraction = 0;
    if (at < text.size()) {
        if (text[at] != QLatin1Char(':'))
            return std::nullopt;
        sec = Digits(text, at + 1, 2);
        at += 3;
        if (at < text.size()) {
            const qsizetype digits = text.size() - at - 1;
            if (text[at] != QLatin1Char('.') || digits < 1 || digits > 4)
                return std::nullopt;
            fraction = Digits(text, at + 1, digits);
            // Fills the fraction up to four places: ".5" becomes 5000 ticks. A failed parse stays
            // negative for the range check below.
            for (qsizetype i = digits; i < 4 && fraction >= 0; ++i)
                fraction *= 10;
        }
    }
    // Minutes cut short or not numeric arrive here as -1. The largest time accepted,
    // 23:59:59.9999, is 863999999 ticks and fits an int.
    if (h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59 || fraction < 0)
        return std::nullopt;
    return (h * 3600 + mi * 60 + sec) * TicksPerSecond + fraction;
}
