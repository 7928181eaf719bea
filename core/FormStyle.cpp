#include "core/FormStyle.h"

#include <QWidget>

QColor ColorDark(0x00, 0x2D, 0x96);
QColor ColorMedDark(0x3B, 0x6E, 0xA5);
QColor ColorMed(0x9E, 0xBE, 0xF5);
QColor ColorLight(0xC3, 0xDA, 0xF9);

void SetFormStyle(QWidget* form, bool keepDataPanel)
{
    // The plain platform look until the style module's skins are in place.
    Q_UNUSED(form);
    Q_UNUSED(keepDataPanel);
}
