/*
 * Turns colour values into captions and builds the entry lists for colour combo boxes. Two
 * separate tables hold the names: one for looking up a single colour, a shorter one for the list
 * offered first. Both keep untranslated names and translate on each call, so no caption is cached.
 */
#include "core/layout/ColorNames.h"

#include "core/language/Translation.h"
#include "core/util/Global_Functions.h"

#include <utility>

namespace Layout {

namespace {
// The colours that have a name, as GetColorCaption knows them.
const QList<std::pair<TColor, const char*>>& NamedColors()
{
    // Red is in the lowest byte and blue in the highest: 0x0000FF is "Rot", 0xFF0000 is "Blau".
    static const QList<std::pair<TColor, const char*>> names = {
        {0x000000, "Schwarz"}, {0x000080, "Kastanienbraun"}, {0x0000FF, "Rot"},      {0x008000, "Grün"},
        {0x008080, "Olive"},   {0x00FF00, "Gelbgrün"},       {0x00FFFF, "Gelb"},     {0x800000, "Marine"},
        {0x800080, "Purpur"},  {0x808000, "Teal"},           {0x808080, "Grau"},     {0xA4A0A0, "Mittelgrau"},
        {0xC0C0C0, "Silber"},  {0xC0DCC0, "Hellgrün"},       {0xDDDDDD, "Hellgrau"}, {0xF0CAA6, "Himmelblau"},
        {0xF0FBFF, "Creme"},   {0xFF0000, "Blau"},           {0xFF00FF, "Fuchsia"},  {0xFFFF00, "Meer"},
        {0xFFFFFF, "Weiss"},
    };
    return names;
}
} // namespace

QString GetColorCaption(TColor iColor, bool iDoDec, bool iDoHex)
{
    for (const auto& [color, name] : NamedColors())
        if (color == iColor) {
            const QString caption = TranslateText(QString::fromUtf8(name));
            if (!caption.isEmpty())
                return caption;
            // A known colour with an empty translation leaves the loop here and gets its numbers
            // below.
            break;
        }
    return ColorToText(int(iColor), iDoDec, iDoHex);
}

QList<TColorEntry> CustomColors()
{
    static const std::pair<const char*, TColor> custom[] = {
        {"Schwarz", 0x000000}, {"Grau", 0x808080},       {"Silber", 0xC0C0C0}, {"Hellgrau", 0xDDDDDD},
        {"Blau", 0xFF0000},    {"Himmelblau", 0xF0CAA6}, {"Grün", 0x008000},   {"Gelbgrün", 0x00FF00},
        {"Rot", 0x0000FF},     {"Gelb", 0x00FFFF},       {"Weiss", 0xFFFFFF},
    };
    QList<TColorEntry> entries;
    for (const auto& [name, color] : custom)
        entries.append({TranslateText(QString::fromUtf8(name)), color});
    return entries;
}

QList<TColorEntry> ColorCube()
{
    QList<TColorEntry> entries;
    // Steps of 51 give six levels per channel, so 6 * 6 * 6 = 216 entries; red 51, green 0, blue
    // 255 lands at index 36 + 0 + 5 = 41.
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51) {
                const TColor color = Rgb(r, g, b);
                entries.append({ColorToText(int(color), true, true), color});
            }
    return entries;
}

} // namespace Layout
