#pragma once
// The one way values enter SQL text where a statement is built as text
// (filters, searches, reorganisation): apostrophes doubled, dates as ISO
// literals that Firebird accepts whatever the user's locale.
#include <QString>

class QDate;
class QDateTime;
class QVariant;

// The longest text the database takes as one literal over the UTF8
// connection, in characters (the doubled apostrophes count).
constexpr int IBMaxLiteralChars = 16383;
// Why a text cannot stand in SQL as a literal: a translated German sentence
// (a null character, or longer than IBMaxLiteralChars once quoted); empty
// when it can.
QString IBTextProblem(const QString& value);

// 'O''Neill'; a text with an IBTextProblem raises EIBError with that
// sentence, so that the user never sees the engine's own text.
QString IBQuotedStr(const QString& value);
// DATE '2026-12-12'; an invalid date gives NULL.
QString IBDateLiteral(const QDate& date);
// TIMESTAMP '2026-12-12 13:45:00'; an invalid one gives NULL.
QString IBTimestampLiteral(const QDateTime& value);
// A value of any kind as an SQL literal: numbers as they are, texts quoted,
// dates and time stamps as literals, an empty variant as NULL.
QString IBLiteral(const QVariant& value);

// A name the program puts into SQL text (table, index, column, procedure):
// a plain identifier, returned in upper case; anything else raises EIBError.
QString IBIdentifier(const QString& name);
// A name of the database as a delimited identifier ("Kunden alt"): exactly
// as written, every double quote doubled, so that any name the database
// holds (another application's table, an account) is taken as a name and
// nothing else. An empty name raises EIBError.
QString IBQuotedIdentifier(const QString& name);
