#include "archive/spreadsheet/SheetFormat.h"

#include "archive/spreadsheet/Workbook.h"

#include <QVector>
#include <cmath>

namespace Sheet {

namespace {

// The section of the format for the value (positive;negative;zero;text).
QString SectionFor(const QString& format, double v, bool& negativeSection)
{
    const QStringList sections = SplitOutsideQuotes(format, QLatin1Char(';'), QLatin1Char('"'));
    negativeSection = false;
    if (v < 0 && sections.size() >= 2) {
        negativeSection = true;
        return sections[1];
    }
    if (v == 0 && sections.size() >= 3)
        return sections[2];
    return sections[0];
}

// The characters of a format section with a flag for each: literal (quoted,
// escaped with a backslash, or the space that "_x" leaves) or a code.
// Brackets (colours, conditions, locales) and fill characters ("*x") drop out.
struct TFormatChars {
    QString Chars;
    QVector<bool> Literal;
    void Add(QChar c, bool literal)
    {
        Chars += c;
        Literal << literal;
    }
};

TFormatChars SplitFormat(const QString& s)
{
    TFormatChars out;
    bool quoted = false, bracket = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            out.Add(c, true);
            continue;
        }
        if (c == QLatin1Char('[')) {
            bracket = true;
            // A currency in brackets ("[$€-407]") shows its symbol.
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('$'))
                for (i += 2; i < s.size() && s[i] != QLatin1Char('-') && s[i] != QLatin1Char(']'); ++i)
                    out.Add(s[i], true);
            if (i < s.size() && s[i] == QLatin1Char(']'))
                bracket = false;
            continue;
        }
        if (c == QLatin1Char(']')) {
            bracket = false;
            continue;
        }
        if (bracket)
            continue;
        if (c == QLatin1Char('\\')) {
            if (i + 1 < s.size())
                out.Add(s[++i], true);
            continue;
        }
        if (c == QLatin1Char('_')) {
            ++i;
            out.Add(QLatin1Char(' '), true);
            continue;
        }
        if (c == QLatin1Char('*')) {
            ++i;
            continue;
        }
        // Signs, brackets, the blank and a few more stand for themselves
        // without quotes ("-#,##0.00", "(#,##0)", "#,##0 €"); a sign right
        // after the "E" of an exponent belongs to the exponent.
        static const QString plain = QStringLiteral("$-+/():!^&'~{}<>= ");
        const bool exponentSign = (c == QLatin1Char('+') || c == QLatin1Char('-')) && !out.Chars.isEmpty()
                                  && !out.Literal.constLast()
                                  && (out.Chars.back() == QLatin1Char('E') || out.Chars.back() == QLatin1Char('e'));
        out.Add(c, plain.contains(c) && !exponentSign);
    }
    return out;
}

// The codes of a format section: colours and conditions in brackets,
// escapes and quoted literals stay out of the number pattern.
QString StripDecorations(const QString& s)
{
    const TFormatChars split = SplitFormat(s);
    QString out;
    for (int i = 0; i < split.Chars.size(); ++i)
        if (!split.Literal[i])
            out += split.Chars[i];
    return out;
}

QString Literals(const QString& s, bool prefix)
{
    // The literals before (prefix) or after the number pattern, with the
    // per cent sign where it stands: quoted and escaped characters, the
    // currency of a bracket.
    const TFormatChars split = SplitFormat(s);
    QString out;
    bool seenDigit = false;
    for (int i = 0; i < split.Chars.size(); ++i) {
        const QChar c = split.Chars[i];
        if (!split.Literal[i] && (c == QLatin1Char('0') || c == QLatin1Char('#')))
            seenDigit = true;
        if (seenDigit != prefix && (split.Literal[i] || c == QLatin1Char('%')))
            out += c;
    }
    return out;
}

QString DateText(double v, const QString& format)
{
    int y, mo, d, h, mi, s;
    if (!SerialToDate(v, y, mo, d))
        return NumberToText(v);
    SerialToTime(v, h, mi, s);
    if (s == 0 && mi == 0 && h == 0 && v - std::floor(v) > 0.99999)
        SerialToDate(v + 0.5, y, mo, d);
    const TFormatChars split = SplitFormat(format);
    const QString& f = split.Chars;
    auto isCode = [&](int i, QChar lower) { return !split.Literal[i] && f[i].toLower() == lower; };
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < f.size();) {
        if (split.Literal[i]) {
            out += f[i++];
            continue;
        }
        const QChar c = f[i].toLower();
        int n = 1;
        while (i + n < f.size() && isCode(i + n, c))
            ++n;
        auto pad = [](int x, int w) { return QString::number(x).rightJustified(w, QLatin1Char('0')); };
        if (c == QLatin1Char('y'))
            out += n <= 2 ? pad(y % 100, 2) : pad(y, 4);
        else if (c == QLatin1Char('d'))
            out += n == 1 ? QString::number(d) : pad(d, 2);
        else if (c == QLatin1Char('m')) {
            // Minutes after hours or before seconds, months otherwise.
            bool minutes = lastWasHour;
            if (!minutes) {
                int j = i + n;
                while (j < f.size() && (split.Literal[j] || !f[j].isLetter()))
                    ++j;
                minutes = j < f.size() && f[j].toLower() == QLatin1Char('s');
            }
            out += minutes ? (n == 1 ? QString::number(mi) : pad(mi, 2)) : (n == 1 ? QString::number(mo) : pad(mo, 2));
        } else if (c == QLatin1Char('h'))
            out += n == 1 ? QString::number(h) : pad(h, 2);
        else if (c == QLatin1Char('s'))
            out += n == 1 ? QString::number(s) : pad(s, 2);
        else
            out += f.mid(i, n);
        if (c.isLetter())
            lastWasHour = c == QLatin1Char('h');
        i += n;
    }
    return out;
}

// General: up to 10 significant digits.
QString GeneralText(double v)
{
    if (v != 0 && (std::fabs(v) >= 1e11 || std::fabs(v) < 1e-9)) {
        QString s = QString::number(v, 'E', 5);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    return NumberToText(SignificantDigits(v, 10));
}

// A number (not negative) rounded to that many decimals, half away from
// zero on its decimal digits (as Calc rounds: 0,125 to 0,13).
double RoundDecimals(double a, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::floor(Significant15(a * scale) + 0.5) / scale;
}

// A number's text (with a decimal point) without trailing zeros of its
// decimals, and without the point when none is left.
QString WithoutTrailingZeros(QString s)
{
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// A number rounded to that many decimals in the general format's form:
// decimal comma, no trailing zeros, no sign on a zero ("-0,0004" to three
// decimals is "0").
QString FixedDecimals(double v, int decimals)
{
    const double r = RoundDecimals(std::fabs(v), decimals);
    QString s = WithoutTrailingZeros(QString::number(r, 'f', decimals));
    if (v < 0 && r != 0)
        s.prepend(QLatin1Char('-'));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// The mantissa (1 to below 10) of a number above 0 rounded to that many
// decimals as above, and its exponent (rounding may carry into it).
double Mantissa(double a, int decimals, int& exponent)
{
    a = Significant15(a);
    const QString e15 = QString::number(a, 'e', 14);
    exponent = e15.mid(e15.indexOf(QLatin1Char('e')) + 1).toInt();
    // In two steps: 10 to the power of a large exponent is beyond a double.
    double m = a / std::pow(10.0, exponent / 2) / std::pow(10.0, exponent - exponent / 2);
    m = RoundDecimals(Significant15(m), decimals);
    if (m >= 10) {
        m /= 10;
        ++exponent;
    }
    return m;
}

// A number in scientific form with up to that many decimals of its
// mantissa, without trailing zeros, the exponent with at least two digits
// ("1,2E+07", "1E+05", "2E-10").
QString ScientificDecimals(double v, int decimals)
{
    const double a = std::fabs(v);
    if (a == 0 || !std::isfinite(a))
        return NumberToText(v);
    int exponent = 0;
    QString s = WithoutTrailingZeros(QString::number(Mantissa(a, decimals, exponent), 'f', decimals));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    if (v < 0)
        s.prepend(QLatin1Char('-'));
    return s + QLatin1Char('E') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
}

// The digits of a number above 0 rounded to that many significant digits,
// and the exponent of its first digit.
void DecimalDigits(double r, int digits, QString& mantissa, int& exponent)
{
    const int decimals = std::max(0, digits - 1);
    mantissa = QString::number(Mantissa(r, decimals, exponent), 'f', decimals);
    mantissa.remove(QLatin1Char('.'));
}

// A number (not negative) in a scientific pattern ("0.00E+00", "##0.0E+0"):
// the mantissa with the pattern's decimals and the exponent with at least
// as many digits as the pattern has after "E+" or "E-" ("E+" shows the sign
// of every exponent, "E-" only a minus). The mantissa has one digit before
// its comma, padded with zeros to the pattern's "0" places there
// ("00.0E+0": 01,2E+4); with "#" places among them the exponent is a
// multiple of their count and the mantissa has the digits that leaves
// ("##0.0E+0": 123,5E+3 and 12,3E+3), as Calc shows them.
QString ScientificText(double r, const QString& pattern, qsizetype ePos)
{
    int decimals = 0, places = 0, zeros = 0;
    bool hash = false, afterPoint = false;
    for (qsizetype i = 0; i < ePos; ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('.'))
            afterPoint = true;
        else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            if (afterPoint)
                ++decimals;
            else {
                ++places;
                zeros += c == QLatin1Char('0');
                hash = hash || c == QLatin1Char('#');
            }
        }
    }
    int expDigits = 0;
    for (qsizetype i = ePos + 2; i < pattern.size(); ++i)
        expDigits += pattern[i] == QLatin1Char('0') || pattern[i] == QLatin1Char('#');
    const int step = hash && places > 1 ? places : 1;
    QString digits;
    int exponent = 0;
    if (r == 0 || !std::isfinite(r)) {
        digits = QString(1 + decimals, QLatin1Char('0'));
    } else {
        // The exponent of the number's first digit, then the digits the
        // mantissa shows; rounding may carry into a new first digit, and the
        // exponent is found once more.
        r = Significant15(r);
        int first = 0;
        DecimalDigits(r, 15, digits, first);
        for (;;) {
            exponent = step > 1 ? int(std::floor(double(first) / step)) * step : first;
            int rounded = 0;
            DecimalDigits(r, first - exponent + 1 + decimals, digits, rounded);
            if (rounded == first)
                break;
            first = rounded;
        }
    }
    const int before = int(digits.size()) - decimals;
    QString out = digits.left(before).rightJustified(zeros, QLatin1Char('0'));
    if (decimals > 0)
        out += QLatin1Char(',') + digits.mid(before);
    out += pattern[ePos];
    if (exponent < 0)
        out += QLatin1Char('-');
    else if (pattern[ePos + 1] == QLatin1Char('+'))
        out += QLatin1Char('+');
    out += QString::number(std::abs(exponent)).rightJustified(std::max(1, expDigits), QLatin1Char('0'));
    return out;
}

// The place of a scientific pattern's exponent ("E+", "E-", "e+", "e-");
// -1 for a pattern without one.
qsizetype ExponentPos(const QString& pattern)
{
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i)
        if ((pattern[i] == QLatin1Char('E') || pattern[i] == QLatin1Char('e'))
            && (pattern[i + 1] == QLatin1Char('+') || pattern[i + 1] == QLatin1Char('-')))
            return i;
    return -1;
}

// A section in the general format with the texts before and after it.
QString GeneralSectionText(const QString& section, double v)
{
    const TFormatChars split = SplitFormat(section);
    QString before, after;
    bool seen = false;
    for (int i = 0; i < split.Chars.size(); ++i) {
        if (split.Literal[i])
            (seen ? after : before) += split.Chars[i];
        else
            seen = true;
    }
    return before + GeneralText(v) + after;
}

// The colour names of format codes: the palette's first eight entries.
const char* const ColorNames[] = {"Black", "White", "Red", "Green", "Blue", "Yellow", "Magenta", "Cyan"};

// The colour a bracket of a format section names: one of the eight names
// or "ColorN" (entry N - 1 of the palette).
bool BracketColor(const QString& text, QRgb& color)
{
    for (int i = 0; i < 8; ++i)
        if (text.compare(QLatin1String(ColorNames[i]), Qt::CaseInsensitive) == 0) {
            color = Palette()[i];
            return true;
        }
    if (!text.startsWith(QLatin1String("Color"), Qt::CaseInsensitive))
        return false;
    bool ok = false;
    const int n = text.mid(5).toInt(&ok);
    if (!ok || n < 1 || n > kPaletteSize)
        return false;
    color = Palette()[n - 1];
    return true;
}

} // namespace

QString FormatColorCode(QRgb color)
{
    const int exact = PaletteIndexOf(color);
    if (exact >= 0 && exact < 8)
        return QLatin1Char('[') + QLatin1String(ColorNames[exact]) + QLatin1Char(']');
    return QStringLiteral("[Color%1]").arg(NearestPaletteIndex(color) + 1);
}

bool FormatColor(const TValue& value, const QString& format, QRgb& color)
{
    if (!value.IsNumber() || format.isEmpty())
        return false;
    bool negSection = false;
    const QString section = SectionFor(format, value.Number, negSection);
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('[')) {
            const qsizetype end = section.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                return false;
            if (BracketColor(section.mid(i + 1, end - i - 1), color))
                return true;
            i = end;
        }
    }
    return false;
}

bool IsDateFormat(const QString& format)
{
    const QString f = StripDecorations(format).toLower();
    if (f == QLatin1String("general"))
        return false;
    for (QChar c : f)
        if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('h') || c == QLatin1Char('s')
            || c == QLatin1Char('m'))
            return true;
    return false;
}

QString EditText(const TValue& value, const QString& format)
{
    if (!value.IsNumber() || !IsDateFormat(format))
        return ValueToText(value);
    const QString f = StripDecorations(format).toLower();
    if (!f.contains(QLatin1Char('d')) && !f.contains(QLatin1Char('y'))) {
        // A time of day alone; a duration of a day or more keeps its number.
        if (value.Number < 0 || value.Number >= 1)
            return ValueToText(value);
        return DateText(value.Number, QStringLiteral("hh:mm:ss"));
    }
    int y, mo, d, h, mi, s;
    if (!SerialToDate(value.Number, y, mo, d))
        return ValueToText(value);
    SerialToTime(value.Number, h, mi, s);
    const bool timeOfDay = h != 0 || mi != 0 || s != 0;
    return DateText(value.Number, timeOfDay ? QStringLiteral("DD.MM.YYYY hh:mm:ss") : QStringLiteral("DD.MM.YYYY"));
}

bool IsGeneralFormat(const QString& format)
{
    return format.isEmpty() || format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
           || format.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0;
}

QString FitGeneralText(double v, const std::function<bool(const QString&)>& fits)
{
    const QString full = GeneralText(v);
    if (fits(full))
        return full;
    const qsizetype e = full.indexOf(QLatin1Char('E'));
    int digits = 0;
    for (qsizetype i = 0; i < (e < 0 ? full.size() : e); ++i)
        digits += full[i].isDigit();
    if (e < 0) {
        // Fewer decimals, rounded, down to none.
        const qsizetype comma = full.indexOf(QLatin1Char(','));
        for (int d = comma < 0 ? -1 : int(full.size() - comma - 2); d >= 0; --d)
            if (const QString s = FixedDecimals(v, d); fits(s))
                return s;
    }
    // The whole number does not fit: scientific with fewer digits.
    for (int d = std::max(0, digits - 2); d >= 0; --d)
        if (const QString s = ScientificDecimals(v, d); fits(s))
            return s;
    return {};
}

QString FormatValue(const TValue& value, const QString& format)
{
    if (!value.IsNumber())
        return ValueToText(value);
    const double v = value.Number;
    if (IsGeneralFormat(format))
        return GeneralText(v);
    bool negSection = false;
    const QString section = SectionFor(format, v, negSection);
    if (IsDateFormat(section))
        return DateText(v, section);
    const QString pattern = StripDecorations(section);
    // A section in the general format ("[Red]\-General"), with its texts.
    if (pattern.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return GeneralSectionText(section, negSection ? std::fabs(v) : v);
    const bool percent = pattern.contains(QLatin1Char('%'));
    if (const qsizetype ePos = ExponentPos(pattern); ePos >= 0) {
        const double x = percent ? v * 100 : v;
        QString out = ScientificText(std::fabs(x), pattern, ePos);
        if (x < 0 && !negSection)
            out.prepend(QLatin1Char('-'));
        return Literals(section, true) + out + Literals(section, false);
    }
    const bool grouping = pattern.contains(QLatin1Char(','));
    int decimals = 0;
    if (const int dot = int(pattern.indexOf(QLatin1Char('.'))); dot >= 0)
        for (int i = dot + 1; i < pattern.size() && (pattern[i] == QLatin1Char('0') || pattern[i] == QLatin1Char('#')); ++i)
            ++decimals;
    double x = percent ? v * 100 : v;
    if (negSection)
        x = std::fabs(x);
    const double r = RoundDecimals(std::fabs(x), decimals);
    QString s = QString::number(r, 'f', decimals);
    QString whole = s, frac;
    if (const int dot = int(s.indexOf(QLatin1Char('.'))); dot >= 0) {
        whole = s.left(dot);
        frac = s.mid(dot + 1);
    }
    if (whole == QLatin1String("0") && !pattern.contains(QLatin1Char('0')))
        whole.clear();
    if (grouping)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char('.'));
    QString out = whole;
    if (!frac.isEmpty())
        out += QLatin1Char(',') + frac;
    if (x < 0 && r != 0)
        out.prepend(QLatin1Char('-'));
    return Literals(section, true) + out + Literals(section, false);
}

} // namespace Sheet
