/*
 * Implements the fixed-point amounts: values from the database, from texts and from typed input
 * are turned into whole ten-thousandths, and results are turned back for columns and display.
 * Scaling, rounding, products and quotients go through MoneyDivideEven, which works in 128 bits so
 * that intermediate results have room and rounding happens in one place. The readers that return
 * an optional give nothing for input they cannot take, while FromValue turns that into 0.
 */
#include "core/util/Money.h"

#include "platform/ib/FieldValues.h"
#include "platform/ib/IBExact.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <limits>

namespace {

using Wide = __int128;

constexpr qint64 MoneyPow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// n / d rounded half to even (d > 0).
Wide MoneyDivideEven(Wide n, Wide d)
{
    // Quotient and Percentage can pass a negative divisor; moving its sign to n lets the code
    // below rely on d > 0.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide q = n / d;
    Wide r = n % d;
    // Division truncates towards zero, so the remainder carries the sign of n and a negative
    // result is rounded by going down. On a tie the odd quotient moves: -7 / 2 gives -3, remainder
    // -1, and becomes -4, while -5 / 2 stays -2.
    if (r < 0) {
        r = -r;
        const Wide twice = 2 * r;
        if (twice > d || (twice == d && (q % 2 != 0)))
            --q;
        return q;
    }
    const Wide twice = 2 * r;
    if (twice > d || (twice == d && (q % 2 != 0)))
        ++q;
    return q;
}

std::optional<Money> MoneyFromWide(Wide units)
{
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Money::FromUnits(qint64(units));
}

} // namespace

std::optional<Money> Money::FromScaled(qint64 units, int scale)
{
    // The limit keeps the powers of ten used below at 10^14 or less, well within 64 bits.
    if (scale < 0 || scale > 18)
        return std::nullopt;
    // 0.12345 arrives as 12345 with scale 5: divided by 10 it is a tie at 1234, which is even and
    // stays, giving 0.1234.
    if (scale >= Scale)
        return MoneyFromWide(MoneyDivideEven(units, MoneyPow10(scale - Scale)));
    // Widened before multiplying, so that a value too large is seen by MoneyFromWide and refused
    // instead of wrapping round.
    return MoneyFromWide(Wide(units) * MoneyPow10(Scale - scale));
}

std::optional<Money> Money::FromDb(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    if (value.metaType() == QMetaType::fromType<IBScaled>()) {
        const IBScaled s = value.value<IBScaled>();
        return FromScaled(s.Units, s.Scale);
    }
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return FromScaled(value.toLongLong(), 0);
    default:
        return std::nullopt;
    }
}

Money Money::FromValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    // The exact reading goes first; floating-point numbers and texts are refused there and handled
    // below. A whole number too large for Money is refused as well and ends as 0.
    if (const std::optional<Money> exact = FromDb(value))
        return *exact;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FromUnits(qRound64(value.toDouble() * One));
    case QMetaType::QString:
        return FromText(value.toString()).value_or(Money());
    default:
        return Money();
    }
}

std::optional<Money> Money::FromText(QStringView text)
{
    QString t = text.trimmed().toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // The digits after the separator set the scale, so "12,5" is read as 125 with one decimal and
    // becomes 125000 units.
    const int decimals = dot < 0 ? 0 : int(t.size() - dot - 1);
    if (decimals > 18)
        return std::nullopt;
    const auto exact = IBScaledFromText(t, decimals);
    if (!exact)
        return std::nullopt;
    return FromScaled(exact->Units, decimals);
}

std::optional<Money> Money::FromTyped(const QString& text)
{
    const std::optional<IBScaled> exact = ReadScaledNumber(text, Scale);
    if (!exact)
        return std::nullopt;
    return FromUnits(exact->Units);
}

std::optional<Money> Money::FromTypedField(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Money();
    return FromTyped(text);
}

QVariant Money::ToDb() const { return QVariant::fromValue(IBScaled{m_units, Scale}); }

Money Money::Rounded(int decimals) const
{
    decimals = qBound(0, decimals, Scale);
    // Rounds to a multiple of the step: for two decimals it is 100, so 12.3450 (123450 units) is a
    // tie at 1234 and becomes 12.34.
    const qint64 step = MoneyPow10(Scale - decimals);
    return Money(qint64(MoneyDivideEven(m_units, step) * step));
}

QString Money::Text(int decimals, const QLocale& locale) const
{
    decimals = qBound(0, decimals, Scale);
    // Rounding comes before splitting so that a carry reaches the whole part: 1.996 with two
    // decimals becomes 2.00.
    const Money r = Rounded(decimals);
    const qint64 whole = r.m_units / One;
    const qint64 fraction = (r.m_units < 0 ? -r.m_units : r.m_units) % One;
    QString text = locale.toString(whole < 0 ? -whole : whole);
    // The sign comes from the rounded amount, because the whole part of -0.50 is 0 and has none.
    // An amount that rounds to 0 shows no minus.
    if (r.m_units < 0)
        text.prepend(locale.negativeSign());
    // The padding keeps leading zeros of the fraction: 1.05 has 500 units there, which become 5
    // and then "05".
    if (decimals > 0)
        text += locale.decimalPoint()
                + QString::number(fraction / MoneyPow10(Scale - decimals)).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

QString Money::PlainText() const { return IBScaledText(IBScaled{m_units, Scale}); }

Money Money::Product(Money a, Money b)
{
    // Both factors carry the scale, so one of the two is divided out: 1.5 × 2 is 15000 × 20000 /
    // 10000 = 30000 units.
    return Money(qint64(MoneyDivideEven(Wide(a.m_units) * b.m_units, One)));
}

Money Money::Quotient(Money a, Money b)
{
    if (b.m_units == 0)
        return Money();
    // The dividend is scaled up before dividing to keep four decimals: 1 / 3 gives 3333 units.
    return Money(qint64(MoneyDivideEven(Wide(a.m_units) * One, b.m_units)));
}

Money Money::Percentage(Money deviation, Money actual, Money plan)
{
    if (plan.IsZero() || actual.IsZero() || deviation.IsZero())
        return Money();
    // The actual value only decides whether there is a result and does not enter it. A deviation
    // of 5 on a plan of 40 gives 125000 units, 12.5 percent.
    return Money(qint64(MoneyDivideEven(Wide(deviation.m_units) * 100 * One, plan.m_units)));
}
