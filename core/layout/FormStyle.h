#pragma once
// The user's style applied to windows and their parts, and the layout
// colours recomputed from the style.
#include <QList>

class QObject;

namespace Layout {

// The style global after the operating-system fallback (older systems take
// style 1 for the rest of the run).
int StyleInForce();
// The layout colours from the style in force, unless the user's own colours
// are on.
void SetMyColor();
// SetStyle for the object, then for every object below it (not those of
// other windows inside it, which style themselves) except the listed ones.
void SetFormStyle(QObject* iObject, const QList<const QObject*>& iExcept);
// The style for one object by its class.
void SetStyle(QObject* iObject);

} // namespace Layout
