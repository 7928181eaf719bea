#pragma once
// Texts of the platform layers pass through the program's translation table:
// the application core installs its lookup at start-up; until then a text
// stands as it is.
#include <QString>

using TranslateHook = QString (*)(const QString&);

void SetPlatformTranslateHook(TranslateHook hook);
QString PlatformTr(const QString& text);

// Puts the German texts on the standard buttons of Qt's own dialogs and
// message boxes ("&Ja", "&Nein", "Abbrechen", ...), each through the
// translation table, and Qt's German translations on every other text of
// Qt's dialogs; the application installs it once.
void InstallStandardButtonTexts();
// The German text of one of Qt's standard button texts ("&Yes" -> "&Ja"),
// through the translation table; empty for any other text.
QString StandardButtonText(const QString& iQtText);
