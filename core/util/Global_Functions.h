#pragma once
// Small stateless helpers shared by every subsystem: 'T'/'F' columns, SQL
// literals, tests whether a text is a number or a date, bit flags, splitting
// and joining of delimited texts, and a few text and number utilities.
// Stored data (tab-joined lists, SQL fragments, 'T'/'F' values) depends on
// their exact rules; change none of them lightly.
#include <QList>
#include <QString>
#include <QStringList>

class QDate;
class QDateTime;
class QVariant;

// Booleans, dates and SQL --------------------------------------------------

// "T" or "F".
QString BoolToTF(bool value);
// True only for exactly "T" (a lower-case "t" is false).
bool TFToBool(const QString& value);
// A date literal that Firebird accepts whatever the locale: DATE 'yyyy-mm-dd'
// (NULL for an invalid date).
QString DateToSQLDate(const QDate& date);
// The same date and time to the second, milliseconds 0.
QDateTime TruncMilliSeconds(const QDateTime& value);
// cast('text' as varchar(length)) [as alias]; apostrophes in the text are
// doubled. The alias is a column name of the program, never user text.
QString SQLCastAsVarchar(const QString& text, int length, const QString& alias = QString());

// Tests ---------------------------------------------------------------------

// The date the locale's short date form gives for the text (day, month and
// year in the locale's order and with its separator; the year may be left
// out for the current one, two-digit years fall into the window of the 50
// years before and 49 after today); an invalid date when it is not one.
QDate TextToDate(const QString& text);
// True when TextToDate accepts the text.
bool IsDate(const QString& text);
// True when the text consists of blanks, "-", digits and the locale's decimal
// and thousands separators only, and the locale reads it as a number.
bool IsFloat(const QString& text);
// Not empty and digits 0-9 only; with allowMinus a "-" may come first, but a
// "-" alone is no number.
bool IsNumberText(const QString& text, bool allowMinus);
// IsNumberText with a leading minus allowed.
bool IsInteger(const QString& text);
// The same rule as IsInteger.
bool IsNumeric(const QString& text);
// True when the text equals one of the values (case-sensitive).
bool IsStringIn(const QString& text, const QStringList& values);
// True when one of the values occurs inside the text (case-sensitive; an
// empty value never matches).
bool ContainsAnyOf(const QString& text, const QStringList& values);
// True when the value is one of the values.
bool IsIntegerIn(int value, const QList<int>& values);

// Bit flags: positions 0 to 30 of a 32-bit word ---------------------------

bool IsBitSet(int value, int position);
// Sets or clears one bit; positions outside 0 to 30 leave the value alone.
void SetBit(int& value, int position, bool on);

// Texts ----------------------------------------------------------------------

// The text without every leading occurrence of the character.
QString TrimLeftChar(const QString& text, QChar c);
// The fill character put in front until the text has the length.
QString PadLeft(const QString& text, QChar fill, int length);
// At most length characters of the text.
QString CutString(const QString& text, int length);
// Every character below 32 (tab, line breaks ...) becomes a blank.
QString ReplaceControlChars(const QString& text);
// Runs of blanks become one blank; trimmed at both ends when asked.
QString RemoveSpaces(const QString& text, bool trim);
// RemoveSpaces, trimmed.
QString RemoveDoubleSpaces(const QString& text);
// Inside double quotes every c becomes the replacement; the quotes stay.
QString ReplaceCharInQuotes(const QString& text, QChar c, QChar replacement);
// The 1-based position of the last c in the text, 0 when there is none.
int LastCharPos(QChar c, const QString& text);
// Finds the key in the text without regard to letter case; rest := the text
// after it (trimmed when asked). False, and rest empty, when the key does not
// occur (an empty key never occurs).
bool GetTextAfter(const QString& key, const QString& text, QString& rest, bool trim);
// A new GUID as text: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case.
QString CreateGUIDString();
// A colour's red, green and blue bytes (the colour word holds red in its low
// byte, blue in its third): decimal "255.000.000", hex "FF.00.00"; both
// "255.000.000 - $FF.00.00"; neither: empty.
QString ColorToText(int color, bool decimal, bool hex);
// The default when the value is NULL or unassigned, else the value.
QVariant VarIfNull(const QVariant& value, const QVariant& defaultValue);
// The value rounded to the decimals, half away from zero (2.345 -> 2.35);
// it works on the value as written to 15 significant digits, so that binary
// fractions just below a half still round up.
double RoundDecimals(int decimals, double value);
// deviation * 100 / plan; 0 when the deviation, the actual value or the plan
// is 0.
double CalcPercentage(double deviation, double actual, double plan);
// The plain text of a rich text (RTF) memo; a text that is not RTF comes back
// as it is.
QString RichTextToPlainText(const QString& richText);
// The same, through the rich-text reader (platform/richtext/RichText.h): \par and
// \line as line breaks ("\n"), \tab as tab, hidden destinations left out.
QString RtfToPlainText(const QString& rtf);

// Splitting and joining: the list is cleared first; items keep their order -

// An empty text gives no item. Otherwise an item ends at every separator and
// at the end of the text; a text ending in a separator adds a last empty
// item. Each item is trimmed when asked and left out when it is empty and
// skipEmpty is on.
void SplitText(const QString& text, QStringList& list, QChar separator, bool skipEmpty, bool trim);
// SplitText at tabs, empty items kept, nothing trimmed.
void SplitTabString(const QString& text, QStringList& list);
// SplitText with empty items kept.
void SplitString(const QString& text, QStringList& list, QChar separator, bool trim);
// Like SplitText, but an item that is empty after trimming is left out, and a
// kept item is added untrimmed.
void SplitStringSkipEmpty(const QString& text, QChar separator, QStringList& list);
// The items joined by the separator; an empty list gives an empty text.
QString JoinStrings(const QStringList& list, const QString& separator);
// JoinStrings with the tab character.
QString JoinTabString(const QStringList& list);
