#pragma once
// The names of colours: the captions that colour values show and the list
// that a colour combo box offers.
#include "core/util/LayoutColors.h"

#include <QList>
#include <QString>

namespace Layout {

// The translated name of a known colour, else the colour as numbers
// (ColorToText); a name whose translation is empty also gives the numbers.
QString GetColorCaption(TColor iColor, bool iDoDec, bool iDoHex);

// One entry of a colour list: its caption and its colour.
struct TColorEntry {
    QString Caption;
    TColor Color;
};
// The named colours a colour combo box offers first, with their translated
// names.
QList<TColorEntry> CustomColors();
// The 216 colours whose red, green and blue each run through 0, 51, ... 255
// (red outermost, blue fastest), each captioned as decimal and hexadecimal
// numbers.
QList<TColorEntry> ColorCube();

} // namespace Layout
