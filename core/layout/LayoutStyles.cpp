/*
 * Turns a style number into colours, a palette and a style sheet. A constant table indexed by the
 * number supplies the captions and, for skins, two source colours; SetStyleColors spreads these
 * into the shared layout colours ColorDark, ColorMedDark, ColorMed and ColorLight. For a skin, the
 * base colour, the palette and the style sheet read those shared colours and not the table, so
 * SetStyleColors must run first. Palettes and style sheets built earlier keep the old colours
 * until they are built again.
 */
#include "core/layout/LayoutStyles.h"

#include "core/language/Translation.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

using Layout::Rgb;

namespace {

// The skins stand in for the component library's skins: each keeps its name
// and caption, and the two colours its painter gave are approximated here.
constexpr TLayoutStyle Styles[LayoutStyleCount] = {
    {"", "Standard", clNone, clNone},
    {"", "Office 2003", clNone, clNone},
    {"Caramel", "Karamel", Rgb(200, 160, 110), Rgb(245, 235, 215)},
    {"iMaginary", "Weites Land", Rgb(150, 170, 200), Rgb(250, 250, 250)},
    {"Lilian", "Lilie", Rgb(200, 150, 200), Rgb(250, 240, 250)},
    {"MoneyTwins", "Blauer See", Rgb(120, 160, 210), Rgb(235, 242, 252)},
    {"Black", "Schwarz", Rgb(150, 150, 150), Rgb(90, 90, 90)},
    {"Blue", "Blau", Rgb(120, 160, 220), Rgb(225, 235, 250)},
    {"Silver", "Silber", Rgb(170, 175, 185), Rgb(240, 240, 242)},
    {"Office2007Black", "Office 2007 Schwarz", Rgb(140, 140, 145), Rgb(215, 218, 222)},
    {"Office2007Blue", "Office 2007 Blau", Rgb(120, 160, 215), Rgb(222, 234, 248)},
    {"Office2007Silver", "Office 2007 Silber", Rgb(160, 165, 175), Rgb(235, 237, 240)},
    {"Xmas2008Blue", "Winter", Rgb(110, 150, 200), Rgb(230, 238, 250)},
    {"Coffee", "Kaffee", Rgb(180, 150, 120), Rgb(240, 232, 222)},
    {"GlassOceans", "Ozean", Rgb(90, 160, 200), Rgb(220, 238, 248)},
    {"LiquidSky", "Blauer Himmel", Rgb(110, 170, 230), Rgb(230, 242, 252)},
    {"LondonLiquidSky", "Architektur", Rgb(140, 160, 190), Rgb(236, 240, 246)},
    {"McSkin", "Mc", Rgb(170, 170, 170), Rgb(245, 245, 245)},
    {"Office2007Green", "Office 2007 Grün", Rgb(130, 180, 130), Rgb(228, 242, 228)},
    {"Office2007Pink", "Office 2007 Pink", Rgb(210, 140, 180), Rgb(250, 232, 242)},
    {"Stardust", "SciFi", Rgb(150, 150, 170), Rgb(70, 72, 80)},
    {"Valentine", "Valentin", Rgb(220, 110, 140), Rgb(252, 235, 240)},
    {"Summer2008", "Sommer", Rgb(220, 180, 80), Rgb(252, 246, 225)},
    {"Pumpkin", "Kürbis", Rgb(220, 140, 60), Rgb(250, 236, 215)},
    {"DarkSide", "Mitternacht", Rgb(130, 130, 140), Rgb(60, 60, 66)},
    {"Springtime", "Frühling", Rgb(140, 190, 110), Rgb(240, 248, 232)},
    {"Darkroom", "Dunkler Raum", Rgb(120, 120, 120), Rgb(50, 50, 50)},
    {"Seven", "Sieben", Rgb(130, 170, 210), Rgb(238, 243, 250)},
    {"Sharp", "Rahmen", Rgb(120, 120, 140), Rgb(225, 225, 230)},
    {"Foggy", "Nebel", Rgb(170, 180, 190), Rgb(238, 240, 242)},
};

// The name has the form "#rrggbb", which style sheets accept; an alpha value would be lost.
QString CssColor(TColor color) { return ColorToQColor(color).name(); }

} // namespace

const TLayoutStyle& LayoutStyleOf(int style) { return Styles[style >= 0 && style < LayoutStyleCount ? style : 0]; }

QString LayoutStyleCaption(int style)
{
    // Translated before the mark is added, since the text to look up is the bare caption of the
    // table.
    const QString caption = TranslateText(QString::fromUtf8(LayoutStyleOf(style).Caption));
    return style == 0 || style == 1 ? QStringLiteral("> ") + caption : caption;
}

int LayoutStyleOnSystem(int style, const QString& operatingSystemName)
{
    static const QStringList older = {QStringLiteral("Windows 95"), QStringLiteral("Windows 98"),
                                      QStringLiteral("Windows 98 SE"), QStringLiteral("Windows ME"),
                                      QStringLiteral("Windows NT"), QStringLiteral("Windows 2000")};
    // Only skins fall back: on "Windows 2000" style 5 becomes 1, while 0 and 1 stay. The name must
    // match an entry exactly; a system not listed keeps its style.
    return style >= 2 && older.contains(operatingSystemName) ? 1 : style;
}

TColor LayoutBaseColor(int style) { return Layout::ByStyle<TColor>(style, clSilver, Office2003Background, ColorMed); }

QPalette LayoutPalette(int style, const QPalette& standard)
{
    // Roles not set below keep the standard palette's colours; for style 0 these include Highlight
    // and AlternateBase.
    QPalette palette = standard;
    const QColor base = ColorToQColor(LayoutBaseColor(style));
    const QColor text = Layout::IsDark(base) ? QColor(Qt::white) : QColor(Qt::black);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::Light, base.lighter(150));
    palette.setColor(QPalette::Midlight, base.lighter(125));
    palette.setColor(QPalette::Mid, base.darker(130));
    palette.setColor(QPalette::Dark, base.darker(160));
    palette.setColor(QPalette::Shadow, base.darker(300));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    // Entry fields stay black on white in every style, so a dark skin changes the window around
    // them but not their content.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    if (style == 1) {
        palette.setColor(QPalette::Highlight, QColor(49, 106, 197));
        palette.setColor(QPalette::AlternateBase, base.lighter(110));
    } else if (Layout::IsSkin(style)) {
        const QColor highlight = ColorToQColor(ColorDark);
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(QPalette::HighlightedText, Layout::IsDark(highlight) ? Qt::white : Qt::black);
        palette.setColor(QPalette::AlternateBase, ColorToQColor(ColorLight));
    }
    // The disabled text moves away from the base colour, lighter on a dark base and darker on a
    // light one. This must follow the settings above: setColor without a group writes all groups
    // and would overwrite the disabled colours.
    const QColor disabled = Layout::IsDark(base) ? base.lighter(180) : base.darker(170);
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

QString LayoutStyleSheet(int style)
{
    // Numbers outside 0 to 29 end here as well, like the plain look.
    if (style != 1 && !Layout::IsSkin(style))
        return {};
    const TColor top = style == 1 ? clWhite : ColorLight;
    const TColor bottom = style == 1 ? Office2003Background : ColorMed;
    const TColor line = style == 1 ? Layout::ColorDarker(Office2003Background, 60) : ColorMedDark;
    // The text colour is chosen against the lower colour of the gradient, the same one that fills
    // the tool bars.
    const QString text = Layout::IsDark(ColorToQColor(bottom)) ? QStringLiteral("#ffffff") : QStringLiteral("#000000");
    // The places are %1 the top, %2 the bottom, %3 the lines and %4 the text; a place used twice,
    // such as %2, is replaced everywhere.
    return QStringLiteral("QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                          "stop:1 %2); color: %4; border: none; border-right: 1px solid %3; "
                          "border-bottom: 1px solid %3; padding: 2px 4px; }\n"
                          "QToolBar { background: %2; border: none; }")
        .arg(CssColor(top), CssColor(bottom), CssColor(line), text);
}

namespace Layout {

bool IsSkin(int style) { return style >= 2 && style < LayoutStyleCount; }

void SetStyleColors(int style)
{
    if (style == 0 || style == 1) {
        ColorDark = DefaultColorDark;
        ColorMed = DefaultColorMed;
        ColorLight = DefaultColorLight;
        // Reads ColorMed after it was reset in the lines above; placed earlier, it would take over
        // the medium colour of the previous style.
        ColorMedDark = ColorMed;
    } else if (IsSkin(style)) {
        const TLayoutStyle& skin = LayoutStyleOf(style);
        // The header text colour yields the two dark tones and the content colour the two light
        // ones, each pair with a larger and a smaller amount of darkening.
        ColorDark = ColorDarker(skin.HeaderTextColor, 100);
        ColorMedDark = ColorDarker(skin.HeaderTextColor, 20);
        ColorMed = ColorDarker(skin.ContentColor, 40);
        ColorLight = ColorDarker(skin.ContentColor, 20);
    }
}

} // namespace Layout
