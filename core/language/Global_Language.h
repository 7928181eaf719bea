#pragma once
// The translation table and the lookup that every visible text passes
// through. The German text of the program is the key; the table holds the
// text of the chosen language. Without a table every text stands as it is.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/util/Globals.h"

// One translation: the German text exactly as the program passes it (case,
// blanks, accelerator ampersands, placeholders, tabs and line breaks
// included) and the text to show instead.
struct TLanguageData {
    QString Text;
    QString Translation;
};

// Sorted ascending by Text in the ordinal order of UTF-16 code units. Filled
// once at start-up through SetLanguageTable and not changed afterwards.
extern QList<TLanguageData> LanguageTable;
// False at start and while the table is filled; while it is false every text
// passes unchanged.
extern bool LanguageLoaded;
// Texts looked up and not found in debug mode, each once, in the order of
// their first miss; tabs written "<#9>", CRs "<#13>", LFs "<#10>". Only the
// maintenance tool empties it.
extern QStringList UntranslatedTexts;

// The two translation alerts of "Debugger.txt" (LanguageAlertNotFound,
// LanguageAlertWrongChar) live with DebugMode in core/util/Globals.h.

// The maker's web site under its two country endings, as the help menu and
// the about box show them; never translated.
inline constexpr const char* MakerWebAddress = "www.kelmar.de";
inline constexpr const char* MakerWebAddressCH = "www.kelmar.ch";

// Starts filling the table: LanguageLoaded off, table empty.
void ClearLanguageTable();
// Takes the entries as the table, sorts it and switches LanguageLoaded on;
// an empty list gives an empty table (every text shows German).
void SetLanguageTable(QList<TLanguageData> entries);
// Lets the texts of the platform layers pass through the same table. Called
// once by the start-up.
void InstallTranslation();

// The translation of the text, or the text itself.
QString TranslateText(const QString& text);
// The translated format text with the values put in (see FormatText).
QString TranslateFormat(const QString& format, const QVariantList& args);
// TranslateFormat with one value.
QString TranslateFormatValue(const QString& format, const QVariant& value);
// TranslateText as a null-terminated UTF-16 sequence for calls that take one.
// It stays valid until 16 more of these sequences have been made.
const char16_t* TranslatePChar(const QString& text);
// TranslateFormat as a null-terminated UTF-16 sequence, as TranslatePChar.
const char16_t* TranslateFormatPChar(const QString& format, const QVariantList& args);

// Puts the values into a format text. Placeholders:
//   %[index:][-][width][.precision]type
// with the types s (text), d (whole number), u (whole number), x (hex),
// f (fixed), n (fixed with thousands separators), e (scientific), g (general)
// and m (money); numbers in the locale's form; "%%" is a percent sign. The
// values are taken in order (an index sets the position from which to go on).
// A placeholder without a fitting value, or with a type the formatter does
// not know, stays in the text as it is; values left over are ignored. A
// format text from the translation table can therefore never make the
// formatter read past its values.
QString FormatText(const QString& format, const QVariantList& args);
