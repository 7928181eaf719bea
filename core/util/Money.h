#pragma once
// The one type of every amount, hour count and percent of the program: a
// 64-bit integer of ten-thousandths. Sums and differences are exact; a
// product or quotient is computed in full and rounded once, half to even,
// to four decimals. The database's NUMERIC(18,4) and NUMERIC(18,2) columns
// map to it without passing through floating point (read them with
// IBSQL::SetExactValues, see FromDb).
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <optional>

class QLocale;
class QString;
class QVariant;

class Money {
public:
    static constexpr int Scale = 4;
    static constexpr qint64 One = 10000;

    constexpr Money() = default;
    // The amount of so many ten-thousandths.
    static constexpr Money FromUnits(qint64 units) { return Money(units); }
    static constexpr Money FromInt(qint64 whole) { return Money(whole * One); }
    // units / 10^scale, rounded half to even when it has more than four
    // decimals; nothing when it does not fit.
    static std::optional<Money> FromScaled(qint64 units, int scale);
    // A database value: a scaled number as IBScaled (exact reading), a whole
    // number, or Null (0). Anything else (a floating-point value) is refused:
    // nothing.
    static std::optional<Money> FromDb(const QVariant& value);
    // "-1234.5678" or "12,5" ("." or "," as the decimal separator, no
    // grouping); more than four decimals are rounded half to even. For texts
    // the program writes; what the user types is read by FromTyped.
    static std::optional<Money> FromText(QStringView text);
    // An amount as the user types it, read as every editor reads numbers
    // (ReadScaledNumber): the German way ("1.234,56", "1.500" is 1500), else
    // with a decimal point where the German rules refuse the text
    // ("1234.56"); more than four decimals rounded half to even. Nothing
    // when it is no number or does not fit.
    static std::optional<Money> FromTyped(const QString& text);
    // What a value field of a window holds, as every editor of amounts,
    // quantities, hours and rates reads it: empty (or blanks) is 0,
    // anything else as FromTyped.
    static std::optional<Money> FromTypedField(const QString& text);
    // A value as a dataset or a plain select delivers it: exact where it is
    // exact (see FromDb), a floating-point number rounded to four decimals
    // (exact for every amount a double holds to the unit), a text as FromText;
    // Null and anything unreadable count as 0. For showing and summing what
    // was read; a value to store comes exact from FromDb or FromText.
    static Money FromValue(const QVariant& value);

    constexpr qint64 Units() const { return m_units; }
    // As a parameter of a NUMERIC column (an IBScaled of scale 4).
    QVariant ToDb() const;
    // For painting only (bars, charts): never computed with.
    double ToDouble() const { return double(m_units) / One; }
    constexpr bool IsZero() const { return m_units == 0; }

    // Rounded half to even to so many decimals (0 to 4).
    Money Rounded(int decimals) const;
    // "1.234,50" in the locale, rounded half to even to the decimals, with
    // the locale's group separators.
    QString Text(int decimals, const QLocale& locale) const;
    // "1234.5": "." as the separator, no trailing zeros.
    QString PlainText() const;

    friend constexpr Money operator+(Money a, Money b) { return Money(a.m_units + b.m_units); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.m_units - b.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money& operator+=(Money b) { m_units += b.m_units; return *this; }
    Money& operator-=(Money b) { m_units -= b.m_units; return *this; }
    friend constexpr auto operator<=>(Money, Money) = default;
    friend constexpr bool operator==(Money, Money) = default;

    // a × b, rounded once.
    static Money Product(Money a, Money b);
    // a / b, rounded once; 0 when b is 0.
    static Money Quotient(Money a, Money b);
    // The deviation in percent of the plan: deviation × 100 / plan, rounded
    // once; 0 when the plan, the actual value or the deviation is 0.
    static Money Percentage(Money deviation, Money actual, Money plan);

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};
