#pragma once
// The user's style numbers: 0 plain, 1 the Office 2003 look, 2..29 one skin
// each, and what a number gives a window: its base colour, its palette, its
// style sheet and the layout colours of its skin.
//
// The program runs on Qt's Fusion style. The plain look, the Office 2003
// look and the 28 skins are approximations: each style number is a palette
// (built from the style's base colour and the layout colours) plus a small
// style sheet for header sections and tool bars. The skin names are kept so
// that the settings dialog and stored values stay as they are.
#include "core/util/LayoutColors.h"

class QPalette;
class QString;

// One style number: the skin name the components receive (empty for 0 and 1),
// the caption of the settings dialog, and, for a skin, the two colours that
// its painter gives: the header-background text colour and the content colour.
struct TLayoutStyle {
    const char* SkinName;
    const char* Caption;
    TColor HeaderTextColor;
    TColor ContentColor;
};
inline constexpr int LayoutStyleCount = 30;
// The entry of a style number 0..29 (other numbers give style 0's).
const TLayoutStyle& LayoutStyleOf(int style);
// The caption that the settings dialog shows, translated; styles 0 and 1
// preceded by "> ".
QString LayoutStyleCaption(int style);
// The style in force on an operating system: the skins need at least Windows
// XP, older systems fall back to style 1.
int LayoutStyleOnSystem(int style, const QString& operatingSystemName);
// The base colour of a style: clSilver (0), the Office 2003 background (1),
// ColorMed (skins).
TColor LayoutBaseColor(int style);
// The palette of a style number with the current layout colours, built on
// the standard palette of the application's style.
QPalette LayoutPalette(int style, const QPalette& standard);
// The style sheet of a style number with the current layout colours: header
// sections and tool bars; empty for the plain look.
QString LayoutStyleSheet(int style);

namespace Layout {

// A skin's number: 2..29.
bool IsSkin(int style);

// Style 0, style 1 or a skin: one of three values.
template <class T> T ByStyle(int style, T plain, T office, T skin)
{
    return style == 0 ? plain : style == 1 ? office : skin;
}

// The layout colours of a style in force: styles 0 and 1 take the start
// values (ColorMedDark as ColorMed), a skin the colours its painter gives;
// other numbers change nothing.
void SetStyleColors(int style);

} // namespace Layout
