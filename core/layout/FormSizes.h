#pragma once
// Window sizes kept in the settings: a window's position, size, state,
// visibility and function panel flag below "Forms\" + its object name (or a
// section the caller gives), and a floating dock site's below "DockSite\" +
// its object name.
#include <QSize>

class QDockWidget;
class QString;
class QTabWidget;
class QWidget;

namespace Layout {

// "Forms\" + the window's object name.
QString FormSection(const QWidget* iForm);
// The size of a window that remembers none: the one its class gave it;
// else, when it holds a scrolling control (a grid, a tree, an editor, a
// calendar), at least FirstWorkingSize; else what its layout asks for (never
// less than the window's size so far).
inline constexpr QSize FirstWorkingSize(960, 560);
QSize FirstFormSize(const QWidget* iForm);
// Restores the window from the section; reads "Visible" only when asked.
// The result is the stored "FunctionPanel" flag (default true).
bool ReadFormSize(QWidget* iForm, const QString& iSection, bool iCenterForm, bool iCheckVisible);
void WriteFormSize(QWidget* iForm, const QString& iSection, bool iFunctionPanel);
// "Visible", the floating "Top", "Left", "Height", "Width" and, with a page
// control, "ActivePage".
void ReadDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl);
void WriteDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl);

} // namespace Layout
