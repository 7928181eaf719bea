/*
 * Converts between typed text, raw values and the form a field holds, and turns held values back
 * into German display text. On the way in, FieldValueOf picks a reader by field type, and each
 * reader tries the German spelling before or beside a neutral one. On the way out, FieldValueText
 * sends numbers through DecimalDigits, a string of decimal digits with a scale, so that rounding
 * works on decimal digits and not on a binary fraction. RoundDigits is the shared half-to-even
 * step for both directions. Apart from constant locales, patterns and word lists, the functions
 * keep no state between calls.
 */
#include "platform/ib/FieldValues.h"
#include "platform/ib/IBExact.h"
#include "platform/ib/LocalTime.h"
#include "platform/state/LibraryTexts.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Numbers and dates are shown and read the German way.
const QLocale& German()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

double ParseDouble(const QString& text, bool* ok)
{
    // German first ("1.234,5"); a text the German rules refuse ("1.5",
    // "1234.56") is read with the decimal point.
    double v = German().toDouble(text, ok);
    // The order decides the meaning: "1.234" passes the German rules as 1234 and so never gets
    // here, while "1.5" is refused there and is read as one and a half.
    if (!*ok)
        v = QLocale::c().toDouble(text, ok);
    // "inf" and "nan" are no numbers a field can hold.
    *ok = *ok && std::isfinite(v);
    // The number means something only when ok is true; after an "inf" it is still infinite here.
    return v;
}

QDate ParseDate(const QString& text)
{
    // "1.2.2026", "01.02.26" (two-digit years up to 49 in this century), ISO.
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = german.match(text);
    // Text in neither form comes back as an invalid QDate, which is how callers learn of the
    // failure.
    if (!m.hasMatch())
        return QDate::fromString(text, Qt::ISODate);
    int year = m.captured(3).toInt();
    // The number of digits typed decides, not the value: "26" becomes 2026 and "50" becomes 1950,
    // but "0026" stays the year 26.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    // QDate checks the calendar: "31.2.2026" fits the pattern and still gives an invalid date.
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

QTime ParseTime(const QString& text)
{
    static const char* const formats[] = {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"};
    // The first format that gives a valid time wins; the looser forms below are tried when none of
    // these fits.
    for (const char* f : formats) {
        const QTime t = QTime::fromString(text, QLatin1String(f));
        if (t.isValid())
            return t;
    }
    // As typed: "9.30", "9,30", "0930", "930", "9".
    static const QRegularExpression parted(QStringLiteral("^(\\d{1,2})[.,](\\d{2})$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    // Hours of -1 mean that neither loose pattern has matched.
    int hours = -1, minutes = 0;
    if (const QRegularExpressionMatch m = parted.match(text); m.hasMatch()) {
        hours = m.captured(1).toInt();
        minutes = m.captured(2).toInt();
    } else if (digits.match(text).hasMatch()) {
        const int n = text.toInt();
        // One or two digits are hours alone, otherwise the last two are minutes: "930" gives 930 /
        // 100 = 9 and 930 % 100 = 30, so 09:30, and "9" gives 09:00.
        hours = text.size() <= 2 ? n : n / 100;
        minutes = text.size() <= 2 ? 0 : n % 100;
    }
    // The patterns check the shape, QTime the range: "2575" arrives as hour 25, minute 75 and
    // yields an invalid time.
    return hours >= 0 ? QTime(hours, minutes) : QTime();
}

QDateTime ParseDateTime(const QString& text)
{
    // ISO goes first because the split below looks for a blank, which the ISO form with "T" does
    // not have.
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    // The first blank parts date from time: "1.2.2026 9.30" gives "1.2.2026" and "9.30", so each
    // half may use the loose forms of its own reader.
    const int space = int(text.indexOf(QLatin1Char(' ')));
    const QDate d = ParseDate(space < 0 ? text : text.left(space));
    if (!d.isValid())
        return {};
    // A date typed alone stands for midnight of that day.
    if (space < 0)
        return LocalDateTime(d, QTime(0, 0));
    const QTime t = ParseTime(text.mid(space + 1).trimmed());
    return LocalDateTime(d, t);
}

// An unknown word returns false just as "nein" does, so the caller must look at ok to tell them
// apart. The text is compared whole and is expected to be trimmed.
bool ParseBoolean(const QString& text, bool* ok)
{
    static const QStringList yes = {"t", "true", "j", "ja", "y", "yes", "1", "wahr"};
    static const QStringList no = {"f", "false", "n", "nein", "no", "0", "falsch"};
    const QString s = text.toLower();
    *ok = yes.contains(s) || no.contains(s);
    return yes.contains(s);
}

// Splits a number format into its sections (positive;negative;zero); quoted
// texts may hold a semicolon.
QStringList FormatSections(const QString& format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (quote.isNull() && c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        // The quote marks stay in the section, since FormatDigits needs them to tell literal text
        // from placeholders. A quote is closed by the same mark that opened it, so the other kind
        // can stand inside it.
        if (quote.isNull() && (c == QLatin1Char('\'') || c == QLatin1Char('"')))
            quote = c;
        else if (c == quote)
            quote = QChar();
        current += c;
    }
    // The last section is added even when empty, so the list has at least one entry and
    // FormatDigits can take first() unchecked.
    sections << current;
    return sections;
}

// A number as its decimal digits: Digits / 10^Scale, without a sign;
// Digits hold at least Scale + 1 characters.
struct DecimalDigits {
    bool Negative = false;
    QString Digits;
    int Scale = 0;
};

DecimalDigits DigitsOf(__int128 units, int scale)
{
    DecimalDigits d;
    d.Negative = units < 0;
    // Negated as unsigned, because the smallest __int128 has no positive counterpart and negating
    // it as signed would overflow.
    unsigned __int128 magnitude = d.Negative ? (unsigned __int128)0 - (unsigned __int128)units : (unsigned __int128)units;
    // The body runs once even for zero, which gives "0" and not an empty string.
    do {
        d.Digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    d.Scale = scale;
    // Keeps a digit in front of the fraction: 5 units at scale 2 start as "5" and are padded with
    // two zeros to "005", meaning 0.05.
    if (d.Digits.size() <= scale)
        d.Digits.prepend(QString(scale - d.Digits.size() + 1, QLatin1Char('0')));
    return d;
}

// A double as the shortest decimal text that reads back as it: the number
// as written, so that it is rounded once, like an exact one.
DecimalDigits DigitsOf(double value)
{
    DecimalDigits d;
    // A negative zero carries a sign bit but counts as unsigned here.
    d.Negative = std::signbit(value) && value != 0;
    // The 'f' form has no exponent, so taking out the point leaves pure digits: 0.05 becomes "005"
    // with scale 2.
    QString text = QLocale::c().toString(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        d.Scale = int(text.size() - dot - 1);
        text.remove(dot, 1);
    }
    d.Digits = text;
    if (d.Digits.size() <= d.Scale)
        d.Digits.prepend(QString(d.Scale - d.Digits.size() + 1, QLatin1Char('0')));
    return d;
}

// Rounds to so many decimals, half to even, at most once.
void RoundDigits(DecimalDigits& d, int decimals)
{
    // A shorter fraction is left as it is, not padded; callers that need a fixed number of
    // decimals fill up themselves.
    if (d.Scale <= decimals)
        return;
    const int cut = d.Scale - decimals;
    const QString dropped = d.Digits.right(cut);
    // At least one digit is kept, because Digits is longer than Scale; kept.back() below relies on
    // that.
    QString kept = d.Digits.left(d.Digits.size() - cut);
    const QChar first = dropped.at(0);
    const bool restZero = std::all_of(dropped.begin() + 1, dropped.end(), [](QChar c) { return c == QLatin1Char('0'); });
    const bool odd = (kept.back().unicode() - u'0') % 2 != 0;
    // Exactly half goes to the even neighbour: at two decimals 1.235 becomes 1.24 and 1.245 also
    // 1.24, while 1.2451 is above half and becomes 1.25.
    const bool up = first > QLatin1Char('5') || (first == QLatin1Char('5') && (!restZero || odd));
    if (up) {
        int i = int(kept.size()) - 1;
        // Carries through the nines: 9.99 at one decimal keeps "99", turns it into "00" and gets a
        // new leading 1, giving "100" at scale 1, which is 10.0.
        while (i >= 0 && kept[i] == QLatin1Char('9'))
            kept[i--] = QLatin1Char('0');
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
        else
            kept[i] = QChar(kept[i].unicode() + 1);
    }
    d.Digits = kept;
    d.Scale = decimals;
    if (d.Digits.size() <= d.Scale)
        d.Digits.prepend(QString(d.Scale - d.Digits.size() + 1, QLatin1Char('0')));
}

bool IsZeroDigits(const DecimalDigits& d)
{
    return std::all_of(d.Digits.begin(), d.Digits.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

// A number in a format of the classic kind: "0" a digit, "#" a digit when
// needed, "." the decimal separator, "," thousands separators, anything
// else (or quoted) literal text. Shown with German separators, rounded
// once, half to even, to the format's decimals.
QString FormatDigits(DecimalDigits value, const QString& format, const QString& beforeNumber = {})
{
    const QStringList sections = FormatSections(format);
    QString section = sections.first();
    const bool zero = IsZeroDigits(value);
    bool sign = value.Negative && !zero;
    // The negative section brings its own marking, so the minus is dropped: -1234.5 with
    // "0.00;(0.00)" gives "(1234,50)". An empty section falls back to the first one and keeps the
    // minus.
    if (sign && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        sign = false;
    } else if (zero && sections.size() > 2 && !sections[2].isEmpty()) {
        // Zero is judged before rounding: 0.004 with "0.00;;-" still uses the first section and
        // shows "0,00", while a true zero shows "-".
        section = sections[2];
    }

    QString prefix, suffix;
    int minInt = 0, minDec = 0, maxDec = 0;
    bool grouping = false, afterPoint = false, seenDigit = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? suffix : prefix) += c;
            // Inside quotes placeholders and separators lose their meaning and are copied as text.
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            if (!afterPoint) {
                if (c == QLatin1Char('0'))
                    ++minInt;
            } else {
                ++maxDec;
                // The last "0" after the point sets the minimum: "0.0##" asks for at least one
                // decimal and at most three.
                if (c == QLatin1Char('0'))
                    minDec = maxDec;
            }
        } else if (c == QLatin1Char('.') && !afterPoint && suffix.isEmpty()) {
            // A second point, or one after trailing text as in "0 Std.", falls through to the
            // literal branch. A point in leading text has to be quoted, or it is taken as the
            // decimal separator.
            afterPoint = seenDigit = true;
        } else if (c == QLatin1Char(',') && !afterPoint && suffix.isEmpty()) {
            grouping = true;
        } else {
            (seenDigit ? suffix : prefix) += c;
        }
    }
    // A section without placeholders shows its text alone, with neither digits nor minus.
    if (!seenDigit)
        return prefix + beforeNumber;

    // Rounding must come before the sign is settled: -0.004 with "0.00" leaves the digits "000",
    // which are shown without a minus.
    RoundDigits(value, maxDec);
    if (sign && IsZeroDigits(value))
        sign = false; // rounded to zero
    QString intPart = value.Digits.left(value.Digits.size() - value.Scale);
    QString frac = value.Digits.right(value.Scale);
    // Filled up to the maximum first, then trimmed back to the minimum: with "0.0##" the fraction
    // of 1.5 goes from "5" to "500" and back to "5", and that of 1 goes from "" to "000" to "0".
    while (frac.size() < maxDec)
        frac += QLatin1Char('0');
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Without a "0" before the point a zero integer part is left out: 0.5 with "#.##" gives ",5".
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));
    if (grouping) {
        // Goes from right to left so that an insertion does not shift the places still to come:
        // "1234567" becomes "1234.567", then "1.234.567".
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, German().groupSeparator());
    }
    QString number = intPart;
    if (!frac.isEmpty())
        number += German().decimalPoint() + frac;
    // The minus stands before the literal prefix, not directly before the digits.
    return (sign ? QStringLiteral("-") : QString()) + prefix + beforeNumber + number + suffix;
}

// The German standard form of an exact number: no grouping, no trailing
// zeros of the fraction.
QString PlainDigits(DecimalDigits value)
{
    QString text = value.Digits;
    // Whole numbers skip this, or 100 would lose its zeros. With a scale, "1500" at 3 becomes
    // "1,500" and then "1,5", and "200" at 2 ends as "2" once the bare separator is gone.
    if (value.Scale > 0) {
        text.insert(text.size() - value.Scale, German().decimalPoint());
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(German().decimalPoint()))
            text.chop(1);
    }
    // Stops at the zero before the separator, so "0,5" keeps it.
    while (text.size() > 1 && text.startsWith(QLatin1Char('0')) && text.at(1) != German().decimalPoint().at(0))
        text.remove(0, 1);
    if (value.Negative && !IsZeroDigits(value))
        text.prepend(QLatin1Char('-'));
    return text;
}

bool IsScaledValue(const QVariant& v) { return v.metaType() == QMetaType::fromType<IBScaled>(); }

// Scaled and integer values reach their digits without passing through a double, which could not
// hold every 64-bit number exactly.
DecimalDigits DigitsOfValue(const QVariant& v)
{
    if (IsScaledValue(v)) {
        const IBScaled s = v.value<IBScaled>();
        return DigitsOf(s.Units, s.Scale);
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return DigitsOf(__int128(v.toLongLong()), 0);
    // Kept apart from the signed types, because values above the qlonglong range would not survive
    // toLongLong.
    case QMetaType::ULongLong:
        return DigitsOf(__int128(v.toULongLong()), 0);
    default:
        return DigitsOf(v.toDouble());
    }
}

} // namespace

// The table model also uses this to right-align columns.
bool IsNumericFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

bool IsTextFieldType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftFixedChar || type == TFieldType::ftMemo;
}

bool IsNullFieldValue(const QVariant& value) { return !value.isValid() || value.isNull(); }

bool SameFieldValue(const QVariant& a, const QVariant& b)
{
    // Two nulls are the same value, and a null differs from every value that is not null.
    if (IsNullFieldValue(a) || IsNullFieldValue(b))
        return IsNullFieldValue(a) && IsNullFieldValue(b);
    if (IsScaledValue(a) && IsScaledValue(b))
        return IBScaledCompare(a.value<IBScaled>(), b.value<IBScaled>()) == 0;
    return a == b;
}

std::optional<IBScaled> ReadScaledNumber(const QString& typed, int scale)
{
    const QString text = typed.trimmed();
    bool ok = false;
    QString plain;
    // German first ("1.234,5", "1.500" is 1500); a text the German rules
    // refuse ("1.5", "1234.56") is read with the decimal point.
    German().toDouble(text, &ok);
    if (ok) {
        plain = text;
        // The grouping points must go before the comma becomes a point, or the new decimal point
        // would be removed too: "1.234,5" becomes "1234,5", then "1234.5".
        plain.remove(German().groupSeparator());
        plain.replace(German().decimalPoint(), QStringLiteral("."));
    } else {
        QLocale::c().toDouble(text, &ok);
        if (!ok)
            return std::nullopt;
        plain = text;
        plain.remove(QLocale::c().groupSeparator());
    }
    // The digits as typed, rounded once to the scale.
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = decimal.match(plain);
    // The pattern also fits an empty text or a lone point, so at least one digit is asked for.
    if (m.hasMatch() && !(m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        DecimalDigits d;
        d.Negative = m.captured(1) == QLatin1String("-");
        // For "-1234.565" this gives the digits "1234565" at scale 3; rounding to scale 2 then
        // yields 1234.56, as the 6 before the dropped 5 is even.
        d.Digits = m.captured(2) + m.captured(3);
        d.Scale = int(m.captured(3).size());
        if (d.Digits.size() <= d.Scale)
            d.Digits.prepend(QString(d.Scale - d.Digits.size() + 1, QLatin1Char('0')));
        RoundDigits(d, scale);
        QString rounded = d.Digits;
        if (d.Scale > 0)
            rounded.insert(rounded.size() - d.Scale, QLatin1Char('.'));
        if (d.Negative)
            rounded.prepend(QLatin1Char('-'));
        // After rounding d.Scale is at most the wanted scale, so "1.5" is read at scale 1 and then
        // brought to the column's scale. If either step gives no value, neither does this
        // function.
        if (const std::optional<IBScaled> exact = IBScaledFromText(rounded, d.Scale))
            return IBScaledRescaled(*exact, scale);
        return std::nullopt;
    }
    // Exponents: as the double they read as.
    bool number = false;
    // Both branches above have left plain in decimal-point notation, so the C locale fits here
    // whichever way the text was typed.
    const double d = QLocale::c().toDouble(plain, &number);
    return number ? IBScaledFromDouble(d, scale) : std::nullopt;
}

// The result has three outcomes: a value with ok true, an invalid QVariant with ok true for null,
// and an invalid QVariant with ok false for a refused input. Callers that must tell null from
// refusal have to check ok.
QVariant FieldValueOf(TFieldType type, const QVariant& value, bool* ok, int scale)
{
    *ok = true;
    if (IsNullFieldValue(value))
        return {};
    const bool isText = value.metaType().id() == QMetaType::QString;
    const QString text = isText ? value.toString().trimmed() : QString();
    // Blank input clears the field. A memo is exempt, so blanks alone are kept there as its text.
    if (isText && text.isEmpty() && type != TFieldType::ftMemo)
        return {};
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo: {
        QString s = value.toString();
        if (type == TFieldType::ftFixedChar) {
            // Trailing blanks are padding in a fixed-length column; leading ones are kept.
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
        }
        // Text fields hold no empty string: it becomes null. The untrimmed value is used, so
        // blanks around other text survive.
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        qlonglong n = 0;
        if (isText) {
            n = German().toLongLong(text, ok);
            if (!*ok)
                n = QLocale::c().toLongLong(text, ok);
        } else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
            // qRound64 takes 2.5 to 3, unlike the half-to-even rounding of the BCD case.
            n = qRound64(value.toDouble());
        } else {
            n = value.toLongLong(ok);
        }
        if (!*ok)
            return {};
        // Large integers stay qlonglong; the others are held as int, so 3000000000 is refused for
        // them.
        if (type == TFieldType::ftLargeint)
            return n;
        *ok = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
        return *ok ? QVariant(int(n)) : QVariant();
    }
    case TFieldType::ftFloat: {
        const double d = isText ? ParseDouble(text, ok) : value.toDouble(ok);
        *ok = *ok && std::isfinite(d);
        return *ok ? QVariant(d) : QVariant();
    }
    case TFieldType::ftBCD: {
        // Exactly, at the column's scale: rounded once, half to even.
        std::optional<IBScaled> exact;
        // The source type picks the path. An integer enters at scale 0, so 7 is IBScaled{7, 0}
        // before it is rescaled; a value that fits no path leaves exact empty and is refused.
        if (isText)
            exact = ReadScaledNumber(text, scale);
        else if (IsScaledValue(value))
            exact = IBScaledRescaled(value.value<IBScaled>(), scale);
        else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
            exact = IBScaledFromDouble(value.toDouble(), scale);
        else if (const qlonglong n = value.toLongLong(ok); *ok)
            exact = IBScaledRescaled(IBScaled{n, 0}, scale);
        *ok = exact.has_value();
        return *ok ? QVariant::fromValue(*exact) : QVariant();
    }
    case TFieldType::ftDate: {
        const QDate d = isText ? ParseDate(text) : value.toDate();
        *ok = d.isValid();
        return *ok ? QVariant(d) : QVariant();
    }
    case TFieldType::ftTime: {
        const QTime t = isText ? ParseTime(text) : value.toTime();
        *ok = t.isValid();
        return *ok ? QVariant(t) : QVariant();
    }
    case TFieldType::ftDateTime: {
        QDateTime dt;
        if (isText)
            dt = ParseDateTime(text);
        else if (value.metaType().id() == QMetaType::QDate)
            dt = LocalDateTime(value.toDate(), QTime(0, 0));
        else
            dt = value.toDateTime();
        // A time in the hour that the clock skips: the time after the gap.
        if (!dt.isValid() && !isText)
            dt = LocalDateTime(dt.date(), dt.time());
        *ok = dt.isValid();
        return *ok ? QVariant(dt) : QVariant();
    }
    case TFieldType::ftBoolean: {
        // toBool reports no failure, so for anything but text ok keeps the true set at the start.
        const bool b = isText ? ParseBoolean(text, ok) : value.toBool();
        return *ok ? QVariant(b) : QVariant();
    }
    case TFieldType::ftBlob: {
        // Text is stored as its UTF-8 bytes, and an empty block becomes null.
        const QByteArray bytes = isText ? value.toString().toUtf8() : value.toByteArray();
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    // Values of an unknown type pass through unchanged, with ok still true.
    case TFieldType::ftUnknown:
        break;
    }
    return value;
}

// A refused value and a null look alike in the result; use FieldValueOf where the difference
// matters.
QVariant ConvertedFieldValue(TFieldType type, const QVariant& value, int scale)
{
    // Needs no starting value, since FieldValueOf writes it before doing anything else.
    bool ok;
    const QVariant v = FieldValueOf(type, value, &ok, scale);
    return ok ? v : QVariant();
}

// Returns an invalid QDateTime when the date part cannot be read.
QDateTime ParseGermanDateTime(const QString& text) { return ParseDateTime(text.trimmed()); }

QString FormatFloat(double value, const QString& format, const QString& beforeNumber)
{
    return FormatDigits(DigitsOf(value), format, beforeNumber);
}

QString FormatScaled(__int128 units, int scale, const QString& format, const QString& beforeNumber)
{
    return FormatDigits(DigitsOf(units, scale), format, beforeNumber);
}

QString FormatNumberValue(const QVariant& value, const QString& format, const QString& beforeNumber)
{
    // A null gives an empty text; it does not fall into the format's zero section.
    if (IsNullFieldValue(value))
        return {};
    return FormatDigits(DigitsOfValue(value), format, beforeNumber);
}

QString FieldValueText(TFieldType type, const QVariant& v, const QString& format)
{
    if (IsNullFieldValue(v))
        return {};
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        // An integer field may also carry an IBScaled, whose scale has to be respected, so it goes
        // through its digits.
        if (IsScaledValue(v))
            return format.isEmpty() ? PlainDigits(DigitsOfValue(v)) : FormatDigits(DigitsOfValue(v), format);
        return format.isEmpty() ? QString::number(v.toLongLong()) : FormatDigits(DigitsOfValue(v), format);
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        // Exact values as they are; a double as the shortest text it reads
        // back as (no binary tail), rounded once by the format.
        if (!format.isEmpty())
            return FormatDigits(DigitsOfValue(v), format);
        if (IsScaledValue(v))
            return PlainDigits(DigitsOfValue(v));
        // Fifteen significant digits hide the binary tail: 0.1 + 0.2 shows as "0,3". The grouping
        // is removed to match the plain form of exact numbers.
        return German().toString(v.toDouble(), 'g', 15).remove(German().groupSeparator());
    case TFieldType::ftDate:
        return German().toString(v.toDate(), format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format);
    case TFieldType::ftTime:
        return German().toString(v.toTime(), format.isEmpty() ? QStringLiteral("HH:mm:ss") : format);
    case TFieldType::ftDateTime: {
        const QDateTime dt = v.toDateTime();
        QString f = format;
        // Midnight is shown as a date alone, matching ParseDateTime, which reads a date alone as
        // midnight.
        if (f.isEmpty())
            f = dt.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy HH:mm:ss");
        return German().toString(dt, f);
    }
    case TFieldType::ftBoolean: {
        const QStringList words = format.isEmpty()
                                      ? QStringList{LibraryText("TField", "True"), LibraryText("TField", "False")}
                                      : format.split(QLatin1Char(';'));
        // The format holds the word for true first, as in "ja;nein". value() gives an empty text
        // when the second word is left out.
        return v.toBool() ? words.value(0) : words.value(1);
    }
    case TFieldType::ftBlob:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}
