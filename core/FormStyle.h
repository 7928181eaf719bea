#pragma once
// The program's window style: the layout colours and the style applied to
// every window when it is created.
#include <QColor>

class QWidget;

extern QColor ColorDark;
extern QColor ColorMedDark;
extern QColor ColorMed;
extern QColor ColorLight;

// Applies the style and colours to a window and its components; with
// keepDataPanel the main window's PanelData and LabelHeader are left alone.
void SetFormStyle(QWidget* form, bool keepDataPanel = false);
