#pragma once
// Values exactly as the database keeps them, for the work that must carry
// them unchanged (the database export and import): a scaled number as its
// 64-bit integer, a time to the database's ten-thousandth of a second.
// IBSQL hands them out with SetExactValues and takes them as parameters.
#include <QDate>
#include <QMetaType>
#include <QString>
#include <optional>

// Units / 10^Scale (Scale from 0 to 18).
struct IBScaled {
    qint64 Units = 0;
    int Scale = 0;
    bool operator==(const IBScaled&) const = default;
};

// A TIME (Date invalid) or TIMESTAMP: Ticks are ten-thousandths of a second
// since midnight.
struct IBClock {
    QDate Date;
    int Ticks = 0;
    bool operator==(const IBClock&) const = default;
};

Q_DECLARE_METATYPE(IBScaled)
Q_DECLARE_METATYPE(IBClock)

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
