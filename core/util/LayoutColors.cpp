/*
 * Translates between stored colour numbers and Qt colours and builds the window style's shading on
 * top of that. ColorDarker and ColorBrighter resolve a system colour through the palette first, so
 * their result is a plain RGB number that no longer follows later palette changes.
 * DrawBorderShadow derives its edge colours from these two.
 */
#include "core/util/LayoutColors.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

TColor ColorDark = 0x962D00;
TColor ColorMedDark = 0xA56E3B;
TColor ColorMed = 0xF5BE9E;
TColor ColorLight = 0xF9DAC3;
TColor DefaultColorDark = 0xC56A31;
TColor DefaultColorMed = 0xE69B6F;
TColor DefaultColorLight = 0xF8E4D8;

QColor ColorToQColor(TColor color)
{
    // The whole high byte has to be 0xFF. clNone has 0x1F there, so it is not taken for a system
    // colour and comes out as white below.
    if ((color & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (color) {
        case clWindow: return palette.color(QPalette::Base);
        case clWindowText: return palette.color(QPalette::Text);
        case clHighlight: return palette.color(QPalette::Highlight);
        case clBtnFace: return palette.color(QPalette::Button);
        case clBtnShadow: return palette.color(QPalette::Dark);
        case clInactiveCaptionText: return palette.color(QPalette::Inactive, QPalette::AlternateBase);
        // The platform's default of the inactive caption's gradient end.
        case clGradientInactiveCaption: return QColor(215, 228, 242);
        // A system colour without a case of its own gets the window background.
        default: return palette.color(QPalette::Window);
        }
    }
    // Red sits in the low byte: 0x962D00 becomes red 0, green 45, blue 150.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor ColorFromQColor(const QColor& color)
{
    const QColor c = color.toRgb();
    return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

namespace Layout {

TColor ColorDarker(TColor iColor, int iValue)
{
    const QColor c = ColorToQColor(iColor);
    return Rgb(qMax(c.red() - iValue, 0), qMax(c.green() - iValue, 0), qMax(c.blue() - iValue, 0));
}

TColor ColorBrighter(TColor iColor, int iValue)
{
    const QColor c = ColorToQColor(iColor);
    return Rgb(qMin(c.red() + iValue, 255), qMin(c.green() + iValue, 255), qMin(c.blue() + iValue, 255));
}

bool IsDark(const QColor& color) { return qGray(color.rgb()) < 128; }

void DrawBorderShadow(QPainter* iCanvas, TColor iColor, int iWidth, int iHeight, int iLines)
{
    if (!iCanvas || iLines < 1)
        return;
    const QPen saved = iCanvas->pen();
    // The shading falls by equal steps from the outer frame inwards: three lines give a step of 10
    // and amounts of 30, 20 and 10.
    const int step = 40 / (iLines + 1);
    for (int i = 0; i < iLines; ++i) {
        const int amount = 40 - (i + 1) * step;
        iCanvas->setPen(ColorToQColor(ColorBrighter(iColor, amount)));
        iCanvas->drawLine(i, i, iWidth - i, i);
        iCanvas->drawLine(i, i, i, iHeight - i);
        // Drawn after the bright edges, so the dark colour wins in the corners that both touch.
        iCanvas->setPen(ColorToQColor(ColorDarker(iColor, amount)));
        iCanvas->drawLine(i, iHeight - i - 1, iWidth - i, iHeight - i - 1);
        iCanvas->drawLine(iWidth - i - 1, i, iWidth - i - 1, iHeight - i);
    }
    iCanvas->setPen(saved);
}

} // namespace Layout
