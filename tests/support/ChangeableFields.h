#pragma once
// What a user could still type into or change in a window: its fields that
// are enabled (with every container around them) and not read-only: texts,
// numbers, dates and times, check boxes and radio buttons, combo boxes,
// lists, memos and rich texts, colour fields, the buttons of button fields,
// and the actions of its tool bars. Grids, buttons that open other windows
// and fields hidden on purpose do not count. A read-only record shows none.
#include <QStringList>

class QWidget;

namespace KcTest {

// The names of those fields ("EditPRJTXT", "Notizen: Fett" for a tool bar's
// action), in the order of the window's children.
QStringList ChangeableFields(QWidget* iWindow);

} // namespace KcTest
