/*
 * Builds and compares cell values and converts them to and from text: German numbers, truth
 * values, error codes, serial dates and cell names. The functions keep no results between calls,
 * and the error functions share one table that lists each code with its file text and its German
 * text. ValueToText picks the conversion by the value's kind; typed text goes the other way
 * through TextToNumber and TextToBool. Input that cannot be read is reported by false, -1 or
 * TErrorCode::None, not by an exception.
 */
#include "archive/spreadsheet/SheetValue.h"

#include <QDate>
#include <cmath>
#include <charconv>

namespace Sheet {

TValue TValue::FromNumber(double v)
{
    TValue r;
    // An overflow or an undefined result (infinity, NaN) turns into the error Num, so a number
    // made here is finite.
    if (!std::isfinite(v)) {
        r.Kind = TKind::Error;
        r.Error = TErrorCode::Num;
        return r;
    }
    r.Kind = TKind::Number;
    r.Number = v == 0 ? 0.0 : v; // no negative zero
    return r;
}

TValue TValue::FromText(const QString& t)
{
    TValue r;
    r.Kind = TKind::Text;
    r.Text = t;
    return r;
}

TValue TValue::FromBool(bool b)
{
    TValue r;
    r.Kind = TKind::Bool;
    // The truth value is kept in Number as 1 or 0; operator== and ValueToText read it from there.
    r.Number = b ? 1 : 0;
    return r;
}

TValue TValue::FromError(TErrorCode e)
{
    TValue r;
    r.Kind = TKind::Error;
    r.Error = e;
    return r;
}

bool TValue::operator==(const TValue& o) const
{
    // The kinds are compared first, so the number 1 and WAHR differ although both hold 1 in
    // Number. Texts are compared with regard to case.
    if (Kind != o.Kind)
        return false;
    switch (Kind) {
    case TKind::Empty: return true;
    case TKind::Number:
    case TKind::Bool: return Number == o.Number;
    case TKind::Text: return Text == o.Text;
    case TKind::Error: return Error == o.Error;
    }
    return false;
}

namespace {
struct ErrorName {
    TErrorCode Code;
    const char* Text;  // the code of the files and formulas
    const char* Shown; // the German text of the cells
};
constexpr ErrorName kErrorNames[] = {
    {TErrorCode::Null, "#NULL!", "#NULL!"},     {TErrorCode::Div0, "#DIV/0!", "#DIV/0!"},
    {TErrorCode::Value, "#VALUE!", "#WERT!"},   {TErrorCode::Ref, "#REF!", "#BEZUG!"},
    {TErrorCode::Name, "#NAME?", "#NAME?"},     {TErrorCode::Num, "#NUM!", "#ZAHL!"},
    {TErrorCode::NA, "#N/A", "#N/V"},           {TErrorCode::Circular, "#ZIRKEL!", "#ZIRKEL!"},
};

// None has no entry in the table, so it gives nullptr, which the text functions turn into an empty
// text.
const ErrorName* NameOf(TErrorCode e)
{
    for (const ErrorName& n : kErrorNames)
        if (n.Code == e)
            return &n;
    return nullptr;
}
} // namespace

QString ErrorText(TErrorCode e)
{
    const ErrorName* n = NameOf(e);
    return n ? QString::fromLatin1(n->Text) : QString();
}

TErrorCode ErrorFromText(const QString& text)
{
    for (const ErrorName& n : kErrorNames)
        if (text.compare(QLatin1String(n.Text), Qt::CaseInsensitive) == 0)
            return n.Code;
    return TErrorCode::None;
}

QString ErrorDisplayText(TErrorCode e)
{
    const ErrorName* n = NameOf(e);
    return n ? QString::fromLatin1(n->Shown) : QString();
}

TErrorCode ErrorFromDisplayText(const QString& text)
{
    // The German form is tried first, then "#NV", then the file form: "#WERT!" and "#VALUE!" both
    // give Value. Blanks around the text are ignored here, while ErrorFromText takes the text as
    // it is.
    const QString t = text.trimmed();
    for (const ErrorName& n : kErrorNames)
        if (t.compare(QLatin1String(n.Shown), Qt::CaseInsensitive) == 0)
            return n.Code;
    if (t.compare(QLatin1String("#NV"), Qt::CaseInsensitive) == 0)
        return TErrorCode::NA;
    return ErrorFromText(t);
}

QString BoolDisplayText(bool b)
{
    return b ? QStringLiteral("WAHR") : QStringLiteral("FALSCH");
}

// The whole word must match, and blanks are not trimmed; the caller does that. On false, out is
// left unchanged.
bool TextToBool(const QString& text, bool& out)
{
    for (const char* word : {"WAHR", "TRUE"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            out = true;
            return true;
        }
    for (const char* word : {"FALSCH", "FALSE"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            out = false;
            return true;
        }
    return false;
}

double SignificantDigits(double v, int digits)
{
    if (v == 0 || !std::isfinite(v))
        return v;
    // Through the shortest decimal text of that many digits and back, without
    // the C library's locale (its decimal comma would cut the number).
    char buf[40];
    // With 15 digits 0.1 + 0.2 is written as "0.3", and reading that gives the double nearest to
    // 0.3 instead of 0.30000000000000004.
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    // Starts as v because from_chars leaves it alone when the rounded text is out of range: the
    // largest double, rounded up to 15 digits, would exceed the range and is returned unrounded.
    double out = v;
    std::from_chars(buf, written.ptr, out);
    return out;
}

double Significant15(double v)
{
    return SignificantDigits(v, 15);
}

QString NumberToText(double v, QChar decimal)
{
    // A negative zero also compares equal to 0 and so loses its sign.
    if (v == 0)
        return QStringLiteral("0");
    // 1234567.5 becomes "1234567,5", and 1e20 becomes "1E+20".
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    if (decimal != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), decimal);
    return s;
}

bool TextToNumber(const QString& text, double& out, bool percent)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    double factor = 1;
    if (percent && t.endsWith(QLatin1Char('%'))) {
        factor = 0.01;
        t.chop(1);
        // A blank before the sign is allowed: "5 %" reads like "5%".
        t = t.trimmed();
    }
    int i = 0;
    QString plain;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        plain += t[i++];
    // groupDigits counts the digits since the last group point and is -1 before the first.
    // "1.234.567" passes; "1234.567" fails because four digits stand before the first point.
    int digits = 0, groupDigits = -1;
    bool grouped = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) {
            plain += c;
            ++digits;
            if (groupDigits >= 0)
                ++groupDigits;
        } else if (c == QLatin1Char('.') && digits > 0 && i + 1 < t.size() && t[i + 1].isDigit()) {
            // Thousands separator: groups of three digits only.
            if (groupDigits >= 0 && groupDigits != 3)
                return false;
            if (groupDigits < 0 && digits > 3)
                return false;
            groupDigits = 0;
            grouped = true;
        } else
            break;
    }
    // The last group is checked here, since no further point follows it: "1.5" is refused and not
    // read as 15 or 1,5.
    if (grouped && groupDigits != 3)
        return false;
    if (i < t.size() && t[i] == QLatin1Char(',')) {
        plain += QLatin1Char('.');
        ++i;
        // Decimals count as digits too, so ",5" passes the check below and a lone comma does not.
        for (; i < t.size() && t[i].isDigit(); ++i, ++digits)
            plain += t[i];
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e'))) {
        QString exp = QStringLiteral("e");
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            exp += t[i++];
        int expDigits = 0;
        for (; i < t.size() && t[i].isDigit(); ++i, ++expDigits)
            exp += t[i];
        if (expDigits == 0)
            return false;
        plain += exp;
    }
    // Anything left over refuses the whole text, such as "12 kg" or a second comma in "1,2,3".
    if (i != t.size())
        return false;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // An exponent too large for a double, as in "1E999", ends here.
    if (!ok || !std::isfinite(v))
        return false;
    out = v * factor;
    return true;
}

namespace {
const QDate& Epoch()
{
    // Day 0 of the serials: 31 December 1899 is 1 and 1 March 1900 is 61.
    static const QDate epoch(1899, 12, 30);
    return epoch;
}
} // namespace

double DateToSerial(int year, int month, int day)
{
    // Months and days out of range roll over, as in the spreadsheet programs.
    int y = year + (month - 1) / 12;
    int m = (month - 1) % 12;
    // C++ division rounds towards zero, so months below 1 leave a negative remainder. Month 0 of
    // 2024 gives m = -1, corrected to 11 in 2023, which is December 2023; month 14 gives February
    // 2025.
    if (m < 0) {
        m += 12;
        --y;
    }
    // Only the first of the month goes through QDate; the day is added as a plain count. Day 0 is
    // therefore the last day of the month before.
    const QDate first(y, m + 1, 1);
    return double(Epoch().daysTo(first) + day - 1);
}

bool SerialToDate(double serial, int& year, int& month, int& day)
{
    // Checked before the cast below, because converting NaN or a huge double to qint64 is
    // undefined. The outputs stay unchanged on false.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return false;
    const QDate d = Epoch().addDays(qint64(std::floor(serial)));
    year = d.year();
    month = d.month();
    day = d.day();
    return true;
}

void SerialToTime(double serial, int& hour, int& minute, int& second)
{
    double frac = serial - std::floor(serial);
    // The remainder catches rounding up to a full day: a fraction of 0.999999 gives 86400 seconds
    // and becomes 00:00:00, without moving the date. 0.5 gives 43200, which is 12:00:00.
    qint64 secs = qint64(std::llround(frac * 86400.0)) % 86400;
    hour = int(secs / 3600);
    minute = int(secs / 60 % 60);
    second = int(secs % 60);
}

QString ValueToText(const TValue& v)
{
    switch (v.Kind) {
    case TValue::TKind::Empty: return {};
    case TValue::TKind::Number: return NumberToText(v.Number);
    case TValue::TKind::Text: return v.Text;
    case TValue::TKind::Bool: return BoolDisplayText(v.Number != 0);
    case TValue::TKind::Error: return ErrorDisplayText(v.Error);
    }
    return {};
}

QString ColumnName(int col)
{
    QString s;
    // The letters count from 1 to 26 without a zero, hence the minus one in each step. Column 27:
    // c = 28 gives "B", then c = 1 gives "A" before it, so "AB".
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

int ColumnFromName(const QString& letters)
{
    // Three letters reach at most "ZZZ", index 18277, so c cannot overflow. That lies beyond the
    // sheet's last column; the bound is not checked here.
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int c = 0;
    for (QChar ch : letters) {
        const char u = ch.toUpper().toLatin1();
        if (u < 'A' || u > 'Z')
            return -1;
        c = c * 26 + (u - 'A' + 1);
    }
    return c - 1;
}

namespace {

// Reads an optional "$", the letters, an optional "$" and digits up to the end, in one pass for
// both string kinds. "$B$3" gives column 2, row 3, both absolute. The outputs are written on the
// way, so after false they hold partial results.
template <class S>
bool ScanName(const S& name, qint64& row, qint64& col, bool& rowAbs, bool& colAbs)
{
    const qsizetype n = name.size();
    qsizetype i = 0;
    colAbs = i < n && name[i].unicode() == '$';
    if (colAbs)
        ++i;
    col = 0;
    int letters = 0;
    // Takes up to four letters, so that a fourth is noticed and refused below.
    for (; i < n && letters <= 3; ++i, ++letters) {
        const char16_t c = char16_t(name[i].unicode());
        if (c >= 'a' && c <= 'z')
            col = col * 26 + (c - 'a' + 1);
        else if (c >= 'A' && c <= 'Z')
            col = col * 26 + (c - 'A' + 1);
        else
            break;
    }
    if (letters == 0 || letters > 3)
        return false;
    rowAbs = i < n && name[i].unicode() == '$';
    if (rowAbs)
        ++i;
    // Twelve digits tell a row beyond the sheet from one that is no number.
    row = 0;
    int digits = 0;
    for (; i < n; ++i, ++digits) {
        const char16_t c = char16_t(name[i].unicode());
        // The limit of twelve digits also keeps row within qint64.
        if (c < '0' || c > '9' || digits >= 12)
            return false;
        row = row * 10 + (c - '0');
    }
    return digits > 0;
}

} // namespace

bool ScanCellName(const QString& name, qint64& row, qint64& col, bool& rowAbs, bool& colAbs)
{
    return ScanName(name, row, col, rowAbs, colAbs);
}

bool ScanCellName(QLatin1String name, qint64& row, qint64& col, bool& rowAbs, bool& colAbs)
{
    return ScanName(name, row, col, rowAbs, colAbs);
}

// The quotes stay in the parts, and a doubled quote switches twice and so leaves the state as it
// was. There is at least one part: an empty text gives one empty part, and a separator at the end
// adds another.
QStringList SplitOutsideQuotes(const QString& text, QChar separator, QChar quote)
{
    QStringList parts;
    QString cur;
    bool quoted = false;
    for (QChar c : text) {
        if (c == quote)
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts << cur;
            cur.clear();
        } else
            cur += c;
    }
    parts << cur;
    return parts;
}

} // namespace Sheet
