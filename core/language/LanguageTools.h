#pragma once
// The checks of the translation maintenance tools, without their windows.
#include "core/language/Global_Language.h"

#include <QStringList>

// The source texts that the table holds more than once, in table order, as
// the lines of a list: a text is added once, and not when the list already
// holds a line or text equal to it without regard to case; a text holding a
// line break fills more than one line.
QStringList DoubledLanguageTexts(const QList<TLanguageData>& iTable);

// The first field of every line of a translation file that has one, in file
// order: the header line counts like any line, escapes stay as they are and
// repeated keys stay repeated. Read with the file's encoding; a file that
// cannot be read throws a std::runtime_error with a German message.
QStringList LanguageFileKeys(const QString& iFileName);

// The keys of iKeys that equal no key of iOther (exact comparison), in their
// order, once per occurrence.
QStringList MissingLanguageKeys(const QStringList& iKeys, const QStringList& iOther);
