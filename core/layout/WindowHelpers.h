#pragma once
// Helpers that windows share for their tab pages, their state and the offset
// of further instances of one window class.
class QMetaObject;
class QTabWidget;
class QWidget;

namespace Layout {

// The first page whose tab is visible (from the last page down when
// fromLast), else defaultPage, else page 0; nothing without pages.
void SelectVisibleTab(QTabWidget* pages, QWidget* defaultPage, bool fromLast);
// Maximized windows become normal, others maximized.
void MaximizedKey(QWidget* iForm);
// Moves the window to the centre of the primary screen.
void CentreOnScreen(QWidget* iForm);
// (open windows of the class - 1) x the caption height; 0 for fewer than 2.
int SetFormOffset(const QMetaObject& iClass);

} // namespace Layout
