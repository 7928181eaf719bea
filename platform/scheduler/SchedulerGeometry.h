#pragma once
// The arithmetic of the scheduler view, as plain functions: events side by
// side where they overlap, the times of an event moved or resized by mouse,
// and the days a view shows.
#include <QDate>
#include <QDateTime>

#include <array>
#include <vector>

enum class TSchedulerViewMode { vmDay = 0, vmWorkWeek = 1, vmWeek = 2, vmMonth = 3, vmYear = 4, vmTimeGrid = 5 };
// As TSchedulerLayout::GroupingKind: 0 one column per resource side by side,
// 1 all resources together in one column (merged), 2 by date, then resource.
enum class TSchedulerGrouping { sgResource = 0, sgNone = 1, sgDate = 2 };

// One event's place among those overlapping it: column Column of Columns.
struct TEventSlot {
    int Column = 0;
    int Columns = 1;
};
// Slots for intervals [start, finish) given in any unit, in input order:
// overlapping intervals go side by side; a cluster of overlapping intervals
// shares one column count. An interval of no length counts as one unit long.
std::vector<TEventSlot> LayoutSideBySide(const std::vector<std::pair<qint64, qint64>>& iIntervals);

struct TEventTimes {
    QDateTime Start;
    QDateTime Finish;
    bool operator==(const TEventTimes&) const = default;
};
// Moving by mouse: the event grabbed at iGrab dropped at iDrop keeps its
// length (wall-clock). In a day grid iDrop and iGrab are snapped to the time
// scale; in a month or timeline (iWholeDays) the move is by whole days.
TEventTimes MovedTimes(const TEventTimes& iEvent, const QDateTime& iGrab, const QDateTime& iDrop, int iScaleMinutes,
                       bool iWholeDays);
enum class TResizeEdge { reStart, reFinish };
// Resizing: the edge goes to iTo, snapped to the time scale (whole days with
// iWholeDays); the event keeps at least one scale step (one day).
TEventTimes ResizedTimes(const TEventTimes& iEvent, TResizeEdge iEdge, const QDateTime& iTo, int iScaleMinutes,
                         bool iWholeDays);
// A time snapped down to a multiple of the scale within its day.
QDateTime SnapToScale(const QDateTime& iTime, int iScaleMinutes);

// The days a view shows for a date: the day (iDayCount days), the working
// week (the work days of its week), the week (Monday to Sunday), the month
// (whole weeks from the Monday before the 1st), the year (1 Jan to 31 Dec),
// the time grid (iDayCount days from the date).
std::vector<QDate> ViewDays(TSchedulerViewMode iMode, const QDate& iDate, int iDayCount,
                            const std::array<bool, 7>& iWorkDays);
// The date the view moves to for "next" (iStep 1) or "previous" (-1).
QDate StepViewDate(TSchedulerViewMode iMode, const QDate& iDate, int iDayCount, int iStep);
