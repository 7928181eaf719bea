#pragma once
// The values of dataset fields: text to value and value to text the German
// way, for every field type. Fields (DataSet.h) read what is typed and show
// what they hold through these; nothing here needs a database.
#include "platform/ib/IBExact.h"

#include <QString>
#include <QVariant>
#include <optional>

class QDateTime;

enum class TFieldType {
    ftUnknown,
    ftString,
    ftFixedChar,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftBCD, // fixed-point numbers (NUMERIC/DECIMAL), held exactly as IBScaled
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob,
    ftBoolean
};

// Whether values of the type are numbers (views align them to the right).
bool IsNumericFieldType(TFieldType type);
// Whether values of the type are texts (string, fixed char, memo).
bool IsTextFieldType(TFieldType type);

// A missing value: an empty variant or a null one.
bool IsNullFieldValue(const QVariant& value);
// Whether two field values are the same; null values equal only each other.
bool SameFieldValue(const QVariant& a, const QVariant& b);

// The value in the form a field of the type holds: texts are read the
// German way ("1.234,5", "1.2.2026", "Ja"); an empty text becomes null
// (a memo keeps blanks), trailing blanks of a fixed char go. ok is false
// (and the result null) when the value does not convert or is out of range.
// A fixed-point number (ftBCD) becomes an IBScaled of the scale, rounded
// once, half to even (a double as the shortest text it reads back as).
QVariant FieldValueOf(TFieldType type, const QVariant& value, bool* ok, int scale = 4);
// The same for the typed getters: null when the value does not convert.
QVariant ConvertedFieldValue(TFieldType type, const QVariant& value, int scale = 4);
// A number as the user types it, the one reading of every editor: the
// German way ("1.234,56", "-12,5", "1.500" is 1500), else with a decimal
// point where the German rules refuse the text ("1234.56"); blanks around
// it ignored; at the scale, rounded once, half to even. Nothing when the
// text is no number or the number does not fit.
std::optional<IBScaled> ReadScaledNumber(const QString& text, int scale);

// A date (and time) as typed: "1.2.1970", "01.02.70" (two-digit years up to
// 49 in this century), ISO, each optionally followed by a time "13:45";
// invalid when the text is none of these.
QDateTime ParseGermanDateTime(const QString& text);

// A number in a number format ("#,##0.00", "Anzahl: #,###,##0"): "0" a
// digit, "#" a digit when needed, "," thousands separators, other text
// literal; German separators. beforeNumber goes between the format's text
// and the number ("Anzahl: > 10.000" with "> ").
// Rounded once, half to even, to the format's decimals; a double as the
// shortest text it reads back as (0,125 with two decimals is "0,12").
QString FormatFloat(double value, const QString& format, const QString& beforeNumber = {});
// The same for an exact number units / 10^scale (a sum may pass 64 bits).
QString FormatScaled(__int128 units, int scale, const QString& format, const QString& beforeNumber = {});
// The same for a number value of any kind (IBScaled exactly, whole
// numbers, doubles); empty for null.
QString FormatNumberValue(const QVariant& value, const QString& format, const QString& beforeNumber = {});
// The text of a value as a field of the type shows it: the format (a number
// format, a date format such as "dd.MM.yyyy", or "yes;no" for a boolean)
// when given, else the German standard form; null as empty text.
QString FieldValueText(TFieldType type, const QVariant& value, const QString& format);
