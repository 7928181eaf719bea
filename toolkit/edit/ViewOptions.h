#pragma once
// What the view option dialogs offer, without their windows: the items of
// their lists with the option value each stands for, and the rules that
// turn a control's options into what a dialog shows and back. The options
// themselves are the layouts the layout store keeps (Global_ViewLayout.h);
// every organisation chart, chart, scheduler and Gantt view shows them
// through its layout interface, and the dialogs change them there.
#include <QList>
#include <QString>
#include <QStringList>

struct TChartLayout;

namespace ViewOptions {

// One item of a list: its German text and the value it stands for.
struct TOptionItem {
    const char* Text;
    int Value;
};

// "Position Monate" of the scheduler and the Gantt view.
const QList<TOptionItem>& MonthPositionItems();
// "Zeiteinteilung": minutes per row of the day view.
const QList<TOptionItem>& TimeScaleItems();
// "Startansicht" of the scheduler (its tag).
const QList<TOptionItem>& SchedulerStartViewItems();
// "Benutzerdarstellung": how several users' calendars are grouped.
const QList<TOptionItem>& UserGroupingItems();
// "Startansicht" of the Gantt view (its tag).
const QList<TOptionItem>& GanttStartViewItems();
// "Richtung": the gradient directions in the order the dialog lists them,
// each with the chart's own number of the direction.
const QList<TOptionItem>& GradientDirectionItems();

// The grouping the scheduler dialog shows: side by side, together and by
// date as they are, any other grouping (by resource) as side by side.
int ShownUserGrouping(int groupingKind);

// The 3D switches of the chart dialog for a chart's options: which of the
// other 3D controls can be used and whether "Echtes 3D" is ticked.
struct TChart3DSwitches {
    bool View3D = false;      // "3D Grafik"
    bool TrueView3D = false;  // "Echtes 3D": the chart is not orthogonal
    bool DepthEnabled = false;    // "Tiefe", "Zoom", both offsets, "Echtes 3D"
    bool RotationEnabled = false; // "Rotation", "Neigung", "Perspektive"
};
TChart3DSwitches Chart3DSwitches(const TChartLayout& layout);

// The texts beside the chart dialog's scroll bars: a number + " %" ("Tiefe",
// "Zoom"), "%s Grad" ("Rotation", "Neigung"), the plain number (offsets,
// "Perspektive").
QString PercentText(int value);
QString DegreeText(int value);

// The title with its first line replaced by the text; a title without a
// line gets the text as its only line.
QStringList ReplaceFirstTitleLine(const QStringList& title, const QString& text);

} // namespace ViewOptions
