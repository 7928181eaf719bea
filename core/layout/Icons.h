#pragma once
// The program's own pictures (resources/kc_icons.qrc), so that the look does
// not depend on the desktop's icon theme.
class QIcon;
class QString;

// The picture of that name at 16 and 32 pixels; a null icon for an unknown
// name.
QIcon ProgramIcon(const QString& name);
