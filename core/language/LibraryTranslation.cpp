/*
 * Looks up each library text in the translation table and hands the result to SetLibraryText, so
 * the table must be loaded and still hold its "@" keys.
 */
#include "core/language/LibraryTranslation.h"

#include "core/language/Global_Language.h"
#include "platform/state/LibraryTexts.h"

void TranslateLibraryTexts()
{
    for (const TLibraryText& t : LibraryTexts())
        TranslateResourceString(t.Context, t.Text, QString::fromUtf8(t.German));
}

void TranslateResourceString(const char* iContext, const char* iText, const QString& iGerman)
{
    QString shown = TranslateText(QLatin1Char('@') + iGerman);
    // An untranslated key becomes the German text again.
    if (shown.startsWith(QLatin1Char('@')))
        shown.remove(0, 1);
    shown.remove(QLatin1Char('&'));
    // Here iText, the library's own text, replaces the German one.
    if (shown.toLower() == QLatin1String("<english>"))
        shown = QString::fromUtf8(iText);
    SetLibraryText(iContext, iText, shown);
}
