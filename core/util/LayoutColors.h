#pragma once
// Colours as the settings and layouts store them, the four layout colours of
// every window and the colour arithmetic of the window style, with the bevel
// that it draws.
//
// A TColor keeps red in the low byte and blue in the high byte; system colours
// are 0xFF000000 + the colour's number. They become Qt colours only when
// painting.
#include <cstdint>

class QColor;
class QPainter;

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
// No colour set.
inline constexpr TColor clNone = 0x1FFFFFFF;
// System colours: the high byte 0xFF and the colour's number.
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clHighlight = 0xFF00000D;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clBtnShadow = 0xFF000010;
inline constexpr TColor clInactiveCaptionText = 0xFF000013;
inline constexpr TColor clGradientInactiveCaption = 0xFF00001C;

// The background of the Office 2003 look (style 1).
inline constexpr TColor Office2003Background = 0xF9DAC3;

// The Qt colour of a TColor; system colours come from the application's palette.
QColor ColorToQColor(TColor color);
// The TColor of a Qt colour (the alpha channel is dropped).
TColor ColorFromQColor(const QColor& color);

// --- layout colours
extern TColor ColorDark;    // headers and lines of the side function panels, accents
extern TColor ColorMedDark; // equals ColorMed except under a skin
extern TColor ColorMed;     // background of windows, panels, scroll boxes and splitters under a skin
extern TColor ColorLight;   // background of the side function panels, memo gutters, spreadsheet headers
// The start values of the three colours, kept by the start-up set-up.
extern TColor DefaultColorDark;
extern TColor DefaultColorMed;
extern TColor DefaultColorLight;

namespace Layout {

// The TColor of red, green and blue.
constexpr TColor Rgb(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }

// The colour in RGB (system colours resolved) with iValue taken from each of
// red, green and blue, each floored at 0.
TColor ColorDarker(TColor iColor, int iValue);
// The same with iValue added, each capped at 255.
TColor ColorBrighter(TColor iColor, int iValue);
// Whether light text reads better on the colour than dark text.
bool IsDark(const QColor& color);
// A bevel of iLines nested frames: top and left edges brighter, bottom and
// right edges darker, fading inwards; nothing for fewer than one line.
void DrawBorderShadow(QPainter* iCanvas, TColor iColor, int iWidth, int iHeight, int iLines);

} // namespace Layout
