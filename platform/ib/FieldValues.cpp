#include "platform/ib/FieldValues.h"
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
    if (!*ok)
        v = QLocale::c().toDouble(text, ok);
    // "inf" and "nan" are no numbers a field can hold.
    *ok = *ok && std::isfinite(v);
    return v;
}

QDate ParseDate(const QString& text)
{
    // "1.2.2026", "01.02.26" (two-digit years up to 49 in this century), ISO.
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = german.match(text);
    if (!m.hasMatch())
        return QDate::fromString(text, Qt::ISODate);
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

QTime ParseTime(const QString& text)
{
    static const char* const formats[] = {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"};
    for (const char* f : formats) {
        const QTime t = QTime::fromString(text, QLatin1String(f));
        if (t.isValid())
            return t;
    }
    // As typed: "9.30", "9,30", "0930", "930", "9".
    static const QRegularExpression parted(QStringLiteral("^(\\d{1,2})[.,](\\d{2})$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    int hours = -1, minutes = 0;
    if (const QRegularExpressionMatch m = parted.match(text); m.hasMatch()) {
        hours = m.captured(1).toInt();
        minutes = m.captured(2).toInt();
    } else if (digits.match(text).hasMatch()) {
        const int n = text.toInt();
        hours = text.size() <= 2 ? n : n / 100;
        minutes = text.size() <= 2 ? 0 : n % 100;
    }
    return hours >= 0 ? QTime(hours, minutes) : QTime();
}

QDateTime ParseDateTime(const QString& text)
{
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    const int space = int(text.indexOf(QLatin1Char(' ')));
    const QDate d = ParseDate(space < 0 ? text : text.left(space));
    if (!d.isValid())
        return {};
    if (space < 0)
        return LocalDateTime(d, QTime(0, 0));
    const QTime t = ParseTime(text.mid(space + 1).trimmed());
    return LocalDateTime(d, t);
}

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
        if (quote.isNull() && (c == QLatin1Char('\'') || c == QLatin1Char('"')))
            quote = c;
        else if (c == quote)
            quote = QChar();
        current += c;
    }
    sections << current;
    return sections;
}

// A number in a format of the classic kind: "0" a digit, "#" a digit when
// needed, "." the decimal separator, "," thousands separators, anything
// else (or quoted) literal text. Shown with German separators.
QString FormatNumber(double value, const QString& format, const QString& beforeNumber = {})
{
    const QStringList sections = FormatSections(format);
    QString section = sections.first();
    bool sign = value < 0;
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        sign = false;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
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
                if (c == QLatin1Char('0'))
                    minDec = maxDec;
            }
        } else if (c == QLatin1Char('.') && !afterPoint && suffix.isEmpty()) {
            afterPoint = seenDigit = true;
        } else if (c == QLatin1Char(',') && !afterPoint && suffix.isEmpty()) {
            grouping = true;
        } else {
            (seenDigit ? suffix : prefix) += c;
        }
    }
    if (!seenDigit)
        return prefix + beforeNumber;

    const QString digits = QString::number(std::fabs(value), 'f', maxDec);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString frac = maxDec > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    if (sign && std::none_of(digits.begin(), digits.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); }))
        sign = false; // rounded to zero
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));
    if (grouping) {
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, German().groupSeparator());
    }
    QString number = intPart;
    if (!frac.isEmpty())
        number += German().decimalPoint() + frac;
    return (sign ? QStringLiteral("-") : QString()) + prefix + beforeNumber + number + suffix;
}

} // namespace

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
    if (IsNullFieldValue(a) || IsNullFieldValue(b))
        return IsNullFieldValue(a) && IsNullFieldValue(b);
    return a == b;
}

QVariant FieldValueOf(TFieldType type, const QVariant& value, bool* ok)
{
    *ok = true;
    if (IsNullFieldValue(value))
        return {};
    const bool isText = value.metaType().id() == QMetaType::QString;
    const QString text = isText ? value.toString().trimmed() : QString();
    if (isText && text.isEmpty() && type != TFieldType::ftMemo)
        return {};
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo: {
        QString s = value.toString();
        if (type == TFieldType::ftFixedChar) {
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
        }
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
            n = qRound64(value.toDouble());
        } else {
            n = value.toLongLong(ok);
        }
        if (!*ok)
            return {};
        if (type == TFieldType::ftLargeint)
            return n;
        *ok = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
        return *ok ? QVariant(int(n)) : QVariant();
    }
    case TFieldType::ftFloat:
    case TFieldType::ftBCD: {
        const double d = isText ? ParseDouble(text, ok) : value.toDouble(ok);
        *ok = *ok && std::isfinite(d);
        return *ok ? QVariant(d) : QVariant();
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
        const bool b = isText ? ParseBoolean(text, ok) : value.toBool();
        return *ok ? QVariant(b) : QVariant();
    }
    case TFieldType::ftBlob: {
        const QByteArray bytes = isText ? value.toString().toUtf8() : value.toByteArray();
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    case TFieldType::ftUnknown:
        break;
    }
    return value;
}

QVariant ConvertedFieldValue(TFieldType type, const QVariant& value)
{
    bool ok;
    const QVariant v = FieldValueOf(type, value, &ok);
    return ok ? v : QVariant();
}

QDateTime ParseGermanDateTime(const QString& text) { return ParseDateTime(text.trimmed()); }

QString FormatFloat(double value, const QString& format, const QString& beforeNumber)
{
    return FormatNumber(value, format, beforeNumber);
}

QString FieldValueText(TFieldType type, const QVariant& v, const QString& format)
{
    if (IsNullFieldValue(v))
        return {};
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return format.isEmpty() ? QString::number(v.toLongLong()) : FormatNumber(v.toDouble(), format);
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        if (!format.isEmpty())
            return FormatNumber(v.toDouble(), format);
        return German().toString(v.toDouble(), 'g', 15).remove(German().groupSeparator());
    case TFieldType::ftDate:
        return German().toString(v.toDate(), format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format);
    case TFieldType::ftTime:
        return German().toString(v.toTime(), format.isEmpty() ? QStringLiteral("HH:mm:ss") : format);
    case TFieldType::ftDateTime: {
        const QDateTime dt = v.toDateTime();
        QString f = format;
        if (f.isEmpty())
            f = dt.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy HH:mm:ss");
        return German().toString(dt, f);
    }
    case TFieldType::ftBoolean: {
        const QStringList words = format.isEmpty()
                                      ? QStringList{LibraryText("TField", "True"), LibraryText("TField", "False")}
                                      : format.split(QLatin1Char(';'));
        return v.toBool() ? words.value(0) : words.value(1);
    }
    case TFieldType::ftBlob:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}
