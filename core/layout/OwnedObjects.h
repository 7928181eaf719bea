#pragma once
// The objects a window owns, as the window style and the enabling of fields
// walk them: other windows inside a window style and translate themselves,
// and the inner parts of an editor are not the window's.
#include <functional>

class QObject;

namespace Layout {

// A window of its own: a form or a dialog.
bool IsOwnWindow(const QObject* o);
// Every object below the root, in child order, not entering other windows
// and the inner parts of editors.
void ForEachOwned(QObject* root, const std::function<void(QObject*)>& action);

} // namespace Layout
