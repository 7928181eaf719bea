#pragma once
// Enabling and disabling the edit controls of a window and the items of its
// bars and menus.
#include <QList>

class QObject;
class QWidget;

namespace Layout {

// The edit controls lying directly in the container, less the listed ones.
void SetFieldsEnabled(QWidget* iWinControl, const QList<const QObject*>& iExcept, bool iOn);
// The same for the form and every container below it.
void SetAllFieldsEnabled(QWidget* iForm, const QList<const QObject*>& iExcept, bool iOn);
// Every item of a bar; when enabling, also those of its sub-menus. Nothing
// for null.
void SetBarEnabled(QWidget* iBar, bool iOn);
// Every item of every bar and menu of a window; nothing for null.
void SetBarManagerEnabled(QWidget* iBar, bool iOn);

} // namespace Layout
