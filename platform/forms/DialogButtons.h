#pragma once
// The row of buttons at the foot of a dialog.
#include <QString>
#include <initializer_list>

class QBoxLayout;
class QPushButton;
class QWidget;

// A button of a dialog's button row: named, never pressed by Enter on its own.
QPushButton* MakeDialogButton(QWidget* parent, const char* name, const QString& caption);
// A new row at the end of the layout with the buttons at its right end.
void AddButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons);
