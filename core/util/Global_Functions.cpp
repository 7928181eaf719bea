/*
 * Converts, tests and reshapes small values: dates, numbers, bit flags, SQL fragments, colours and
 * delimited texts. The functions are free and keep no state, but TextToDate and IsFloat follow the
 * default QLocale, so their answers depend on the user's region. The split functions all end in
 * SplitItems and differ just in how they treat empty items and blanks. Tests report bad input as
 * false and TextToDate as an invalid date, so callers have to check the result.
 */
#include "core/util/Global_Functions.h"

#include "platform/richtext/RichText.h"
#include "platform/ib/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QUuid>
#include <QVariant>

#include <cmath>

namespace {

// Trimming as the stored lists know it: every character up to the blank
// (control characters included) goes at both ends.
QString TrimBlanks(const QString& text)
{
    // Differs from QString::trimmed at both edges of the range: control characters such as NUL go,
    // while the no-break space (160) stays. A text of blanks alone ends with both positions equal
    // and gives an empty string.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

// True for an empty text, so callers test for emptiness themselves. Digits of other scripts are
// refused, which QChar::isDigit would accept.
bool AllDigits(QStringView text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Splits at every separator; trimTest decides whether an item counts as
// empty after trimming, trimKept whether the kept item is trimmed.
void SplitItems(const QString& text, QStringList& list, QChar separator, bool skipEmpty, bool trimTest,
                bool trimKept)
{
    // The list is emptied before the text is read, so text must not refer to one of its items.
    list.clear();
    // An empty text gives no items, even when empty items are kept; a lone separator gives two.
    if (text.isEmpty())
        return;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(separator, start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        const QString item = text.mid(start, end - start);
        const QString trimmed = (trimTest || trimKept) ? TrimBlanks(item) : item;
        // The test and the kept form are separate: with trimTest on and trimKept off, "a; ;b "
        // gives "a" and "b ", the last with its blank.
        if (!(skipEmpty && (trimTest ? trimmed : item).isEmpty()))
            list.append(trimKept ? trimmed : item);
        if (last)
            break;
        start = end + 1;
    }
}

} // namespace

// Booleans, dates and SQL ------------------------------------------------------

QString BoolToTF(bool value) { return value ? QStringLiteral("T") : QStringLiteral("F"); }

// Anything but a capital "T" is false, including "t" and an empty text.
bool TFToBool(const QString& value) { return value == QLatin1String("T"); }

QString DateToSQLDate(const QDate& date) { return IBDateLiteral(date); }

QDateTime TruncMilliSeconds(const QDateTime& value)
{
    if (!value.isValid())
        return value;
    QDateTime result = value;
    const QTime t = value.time();
    result.setTime(QTime(t.hour(), t.minute(), t.second()));
    return result;
}

QString SQLCastAsVarchar(const QString& text, int length, const QString& alias)
{
    QString result = QStringLiteral("cast(%1 as varchar(%2))").arg(IBQuotedStr(text)).arg(length);
    // The alias is appended as it stands, without quoting, so it has to be a valid SQL name.
    if (!alias.isEmpty())
        result += QStringLiteral(" as ") + alias;
    return result;
}

// Tests ---------------------------------------------------------------------

QDate TextToDate(const QString& text)
{
    // The order of day, month and year and the separator of the locale's
    // short date form ("dd.MM.yy", "M/d/yy", "yyyy-MM-dd" ...).
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Each letter is noted once, at its first place: "dd.MM.yy" gives the order "dmy" and the
    // separator ".". Blanks and quote signs are passed over when the separator is looked for.
    QString order;
    QChar separator;
    for (QChar c : format) {
        const QChar k = c.toLower();
        if (k == QLatin1Char('d') || k == QLatin1Char('m') || k == QLatin1Char('y')) {
            if (!order.contains(k))
                order += k;
        } else if (separator.isNull() && !order.isEmpty() && c != QLatin1Char('\'') && !c.isSpace()) {
            separator = c;
        }
    }
    if (order.size() != 3 || separator.isNull())
        return QDate();

    const QStringList parts = text.split(separator);
    if (parts.size() != 2 && parts.size() != 3)
        return QDate();
    const QDate today = QDate::currentDate();
    int day = 0, month = 0, year = today.year();
    // Counts the parts used, apart from the place in the order, because a skipped year uses none:
    // with "yyyy-MM-dd", "3-15" gives month 3 and day 15.
    int partIndex = 0;
    for (QChar k : order) {
        if (k == QLatin1Char('y') && parts.size() == 2)
            continue; // no year: the current one
        const QString part = TrimBlanks(parts.at(partIndex++));
        const qsizetype maxDigits = k == QLatin1Char('y') ? 4 : 2;
        if (part.isEmpty() || part.size() > maxDigits || !AllDigits(part))
            return QDate();
        const int n = part.toInt();
        if (k == QLatin1Char('d')) {
            day = n;
        } else if (k == QLatin1Char('m')) {
            month = n;
        } else {
            year = n;
            if (part.size() <= 2) {
                // Places a year of one or two digits in the hundred years that start 50 years
                // before today. In 2024 the base is 1974: 80 becomes 1980, while 30 first becomes
                // 1930, lies below the base and moves to 2030.
                const int centuryBase = today.year() - 50;
                year += centuryBase / 100 * 100;
                if (year < centuryBase)
                    year += 100;
            }
        }
    }
    return QDate(year, month, day); // invalid for a day or month out of range
}

bool IsDate(const QString& text) { return TextToDate(text).isValid(); }

bool IsFloat(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QLocale locale;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    auto is = [](const QString& sign, QChar c) { return sign.size() == 1 && sign.at(0) == c; };
    for (QChar c : text) {
        const bool allowed = c == QLatin1Char(' ') || c == QLatin1Char('-')
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || is(decimal, c) || is(group, c);
        if (!allowed)
            return false;
    }
    bool ok = false;
    locale.toDouble(text.trimmed(), &ok);
    return ok;
}

bool IsNumberText(const QString& text, bool allowMinus)
{
    QStringView digits(text);
    if (allowMinus && digits.startsWith(QLatin1Char('-')))
        digits = digits.mid(1);
    // A lone "-" leaves no digits and fails. The size of the number is not checked, so a long row
    // of digits passes even if it does not fit an int.
    return !digits.isEmpty() && AllDigits(digits);
}

bool IsInteger(const QString& text) { return IsNumberText(text, true); }

bool IsNumeric(const QString& text) { return IsInteger(text); }

bool IsStringIn(const QString& text, const QStringList& values) { return values.contains(text); }

bool ContainsAnyOf(const QString& text, const QStringList& values)
{
    for (const QString& v : values)
        if (!v.isEmpty() && text.contains(v))
            return true;
    return false;
}

bool IsIntegerIn(int value, const QList<int>& values) { return values.contains(value); }

// Bit flags -------------------------------------------------------------------

bool IsBitSet(int value, int position)
{
    // Bit 31 is the sign of an int, so positions stop at 30; others read as not set here and
    // change nothing in SetBit.
    if (position < 0 || position > 30)
        return false;
    return (value >> position) & 1;
}

void SetBit(int& value, int position, bool on)
{
    if (position < 0 || position > 30)
        return;
    if (on)
        value |= 1 << position;
    else
        value &= ~(1 << position);
}

// Texts -------------------------------------------------------------------------

QString TrimLeftChar(const QString& text, QChar c)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == c)
        ++i;
    return text.mid(i);
}

QString PadLeft(const QString& text, QChar fill, int length)
{
    return text.size() < length ? text.rightJustified(length, fill) : text;
}

// QString::left returns the whole text for a negative length, so that case is caught first.
QString CutString(const QString& text, int length) { return length <= 0 ? QString() : text.left(length); }

QString ReplaceControlChars(const QString& text)
{
    QString result = text;
    // One blank replaces one character, so the length and all positions stay the same; CR LF
    // becomes two blanks.
    for (QChar& c : result)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return result;
}

QString RemoveSpaces(const QString& text, bool trim)
{
    QString result;
    result.reserve(text.size());
    // Compares with the end of the result, not of the text, so a run of any length shrinks to one
    // blank. Tabs are not merged.
    for (QChar c : text)
        if (!(c == QLatin1Char(' ') && result.endsWith(QLatin1Char(' '))))
            result += c;
    return trim ? TrimBlanks(result) : result;
}

QString RemoveDoubleSpaces(const QString& text) { return RemoveSpaces(text, true); }

QString ReplaceCharInQuotes(const QString& text, QChar c, QChar replacement)
{
    QString result = text;
    bool inside = false;
    for (QChar& ch : result) {
        // The quote test comes first, so the quotes themselves are not replaced. With ";" and ",",
        // a;"b;c" becomes a;"b,c"; an unclosed quote reaches to the end of the text.
        if (ch == QLatin1Char('"'))
            inside = !inside;
        else if (inside && ch == c)
            ch = replacement;
    }
    return result;
}

// Counts from 1, so 0 means that the character is missing.
int LastCharPos(QChar c, const QString& text) { return int(text.lastIndexOf(c)) + 1; }

bool GetTextAfter(const QString& key, const QString& text, QString& rest, bool trim)
{
    // Cleared before the search, so rest must not be the same variable as text. A key at the very
    // end returns true with an empty rest, which only the result tells apart from a missing key.
    rest.clear();
    if (key.isEmpty())
        return false;
    const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    rest = text.mid(at + key.size());
    if (trim)
        rest = TrimBlanks(rest);
    return true;
}

QString CreateGUIDString() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString ColorToText(int color, bool decimal, bool hex)
{
    const quint32 rgb = quint32(color);
    // Takes the lowest byte first and ignores the highest: 0x0000FF gives "255.000.000" or
    // "FF.00.00", and with both forms "255.000.000 - $FF.00.00".
    const int bytes[3] = {int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)};
    QStringList dec, hx;
    for (int b : bytes) {
        dec << QStringLiteral("%1").arg(b, 3, 10, QLatin1Char('0'));
        hx << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    if (decimal && hex)
        return dec.join(QLatin1Char('.')) + QStringLiteral(" - $") + hx.join(QLatin1Char('.'));
    if (hex)
        return hx.join(QLatin1Char('.'));
    if (decimal)
        return dec.join(QLatin1Char('.'));
    return QString();
}

QVariant VarIfNull(const QVariant& value, const QVariant& defaultValue)
{
    return (!value.isValid() || value.isNull()) ? defaultValue : value;
}

double RoundDecimals(int decimals, double value)
{
    if (value == 0)
        return 0;
    const double p = std::pow(10.0, decimals);
    // 2.345 * 100 is 234.49999999999997 in binary; read it back as the
    // decimal it stands for before looking at the fraction.
    const double scaled = QString::number(value * p, 'g', 15).toDouble();
    const double whole = std::trunc(scaled);
    // Doubling the fraction turns a half or more into 1, so halves go away from zero on both
    // sides: 234.5 gives 234 + 1, or 2.35 with two decimals, and -2.5 gives -3 with none.
    return (whole + std::trunc((scaled - whole) * 2)) / p;
}

double CalcPercentage(double deviation, double actual, double plan)
{
    // The actual value does not enter the formula; it only forces 0 when it is zero. A deviation
    // of 5 on a plan of 50 gives 10.
    if (deviation == 0 || actual == 0 || plan == 0)
        return 0;
    return deviation * 100 / plan;
}

QString RichTextToPlainText(const QString& richText) { return RtfToPlainText(richText); }

QString RtfToPlainText(const QString& rtf) { return RtfPlainText(rtf); }

// Splitting and joining ----------------------------------------------------------

void SplitText(const QString& text, QStringList& list, QChar separator, bool skipEmpty, bool trim)
{
    SplitItems(text, list, separator, skipEmpty, trim, trim);
}

// Nothing is skipped or trimmed, so the items keep their positions and JoinTabString is undone,
// provided no item contains a tab. A list of one empty item is the exception: it comes back empty.
void SplitTabString(const QString& text, QStringList& list) { SplitText(text, list, QLatin1Char('\t'), false, false); }

void SplitString(const QString& text, QStringList& list, QChar separator, bool trim)
{
    SplitText(text, list, separator, false, trim);
}

void SplitStringSkipEmpty(const QString& text, QChar separator, QStringList& list)
{
    SplitItems(text, list, separator, true, true, false);
}

QString JoinStrings(const QStringList& list, const QString& separator) { return list.join(separator); }

QString JoinTabString(const QStringList& list) { return JoinStrings(list, QStringLiteral("\t")); }
