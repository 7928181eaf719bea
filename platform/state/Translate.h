#pragma once
// Texts of the platform layers pass through the program's translation table:
// the application core installs its lookup at start-up; until then a text
// stands as it is. The built-in texts of the components (menus, dialogs,
// standard buttons) are library texts instead (platform/state/LibraryTexts.h).
#include <QString>

using TranslateHook = QString (*)(const QString&);

void SetPlatformTranslateHook(TranslateHook hook);
QString PlatformTr(const QString& text);
