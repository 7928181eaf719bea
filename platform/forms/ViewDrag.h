#pragma once
// Where a drag out of a view begins.
class QEvent;
class QPoint;

// For the mouse events of a view's viewport: a press remembers its place in
// ioPressPos; a move with the left button held at least the application's
// start distance away from there starts a drag (true).
bool IsDragStart(const QEvent* iEvent, QPoint& ioPressPos);
