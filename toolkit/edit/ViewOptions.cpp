/*
 * Holds the fixed lists and small conversions behind the view option dialogs, free of any widget.
 * Each list is built on the first call and lives until the program ends, so callers may keep the
 * reference.
 */
#include "toolkit/edit/ViewOptions.h"

#include "core/language/Global_Language.h"
#include "platform/grid/Global_ViewLayout.h"

namespace ViewOptions {

const QList<TOptionItem>& MonthPositionItems()
{
    static const QList<TOptionItem> items{{"Links", 0}, {"Rechts", 1}, {"Unten", 2}, {"Oben", 3}};
    return items;
}

const QList<TOptionItem>& TimeScaleItems()
{
    static const QList<TOptionItem> items{{"60 Minuten", 60}, {"30 Minuten", 30}, {"15 Minuten", 15},
                                          {"10 Minuten", 10}, {"6 Minuten", 6},   {"5 Minuten", 5}};
    return items;
}

const QList<TOptionItem>& SchedulerStartViewItems()
{
    static const QList<TOptionItem> items{{"Tage", 0},  {"Arbeitswoche", 1}, {"Woche", 2},
                                          {"Monat", 3}, {"Jahr", 4},         {"Zeitraster", 5}};
    return items;
}

const QList<TOptionItem>& UserGroupingItems()
{
    // Place and value differ: the second item stands for 2 and the third for 1, so an option has
    // to be matched by Value, not by its index.
    static const QList<TOptionItem> items{{"Nebeneinander", 0}, {"Nach Datum", 2}, {"Zusammen", 1}};
    return items;
}

const QList<TOptionItem>& GanttStartViewItems()
{
    static const QList<TOptionItem> items{{"Woche", 0}, {"Monat", 1}, {"Quartal", 2}, {"Jahr", 3}};
    return items;
}

const QList<TOptionItem>& GradientDirectionItems()
{
    // Here too the fifth item stands for 5 and the last for 4.
    static const QList<TOptionItem> items{{"Von oben", 0},       {"Von unten", 1},       {"Von links", 2},
                                          {"Von rechts", 3},     {"Von oben/links", 5}, {"Von unten/links", 6},
                                          {"Zur Mitte", 4}};
    return items;
}

// 0 to 2 pass unchanged; 3 or -1 gives 0, which the list above offers as its first item.
int ShownUserGrouping(int groupingKind) { return groupingKind >= 0 && groupingKind <= 2 ? groupingKind : 0; }

TChart3DSwitches Chart3DSwitches(const TChartLayout& layout)
{
    TChart3DSwitches s;
    s.View3D = layout.View3D;
    // Independent of View3D: a flat chart that is not orthogonal keeps the tick, though
    // RotationEnabled is false.
    s.TrueView3D = !layout.Orthogonal;
    s.DepthEnabled = layout.View3D;
    s.RotationEnabled = layout.View3D && !layout.Orthogonal;
    return s;
}

QString PercentText(int value) { return QString::number(value) + QStringLiteral(" %"); }

QString DegreeText(int value) { return TranslateFormatValue(QStringLiteral("%s Grad"), QString::number(value)); }

QStringList ReplaceFirstTitleLine(const QStringList& title, const QString& text)
{
    // Works on a copy: "A", "B" with the text "X" gives "X", "B", and an empty text leaves an
    // empty first line.
    QStringList out = title;
    if (out.isEmpty())
        out << text;
    else
        out[0] = text;
    return out;
}

} // namespace ViewOptions
