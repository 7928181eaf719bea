#pragma once
// The built-in texts of the component library: those of Qt itself (the
// standard buttons of its dialogs and message boxes, the context menu of text
// fields, the file, colour, input and print preview dialogs) and those of our
// own layers in place of the platform's components (the grid's header menu
// and grouping box, the date editor's message, the words of yes/no fields).
//
// Each library text is known by its context (Qt's translation context, or the
// class of our layer that shows it) and the library's own text, and comes
// with a German text. The components show the German text without its
// accelerator ampersands until the application sets another text for it (at
// start-up, from the translation table); SetLibraryText with the library's own
// text brings that back. Qt's texts that the list does not hold come from Qt's
// German translations.
#include <QString>

#include <span>

struct TLibraryText {
    const char* Context;
    // The library's own text (for Qt's texts the source text Qt asks for).
    const char* Text;
    // The German text, accelerator ampersands included.
    const char* German;
};

// Every library text, in the fixed order in which the start-up replaces them.
// A text may stand twice; the later pair wins.
std::span<const TLibraryText> LibraryTexts();

// The text the components show for one library text from now on; a text the
// list does not hold is ignored.
void SetLibraryText(const char* iContext, const char* iText, const QString& iShown);
// The text the components show for a library text; a text that the list does
// not hold stands as it is.
QString LibraryText(const char* iContext, const char* iText);

// Installs, once, the translator through which Qt's own dialogs ask for their
// texts: the library texts first, then Qt's German translations.
void InstallLibraryTexts();
