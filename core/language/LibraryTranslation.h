#pragma once
// The component library's texts in the program's language. At start-up, once
// the translation table is loaded, every library text (platform/state/
// LibraryTexts.h) is looked up under a key of its own, "@" followed by its
// German text as the list holds it (ampersands included): a translation file
// can give it in another language, or "<english>" (any case) to keep the
// library's own text; without an entry the German text is shown. Ampersands
// are never shown. LoadLanguage removes the "@" keys from the table afterwards.
class QString;

// Runs over the whole list of library texts in its order.
void TranslateLibraryTexts();
// Sets the shown text of one library text from the translation of
// "@" + iGerman.
void TranslateResourceString(const char* iContext, const char* iText, const QString& iGerman);
