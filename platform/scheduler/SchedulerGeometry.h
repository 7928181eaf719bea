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

// --- the month view

// Where a day of the month view sits. iDayIndex counts the shown days from
// the first Monday; iSlot is the resource's place among the iSlots shown.
// Grouped by resource (iByDate false) each resource has a block of the
// week's columns; by date each day's column holds a narrower column per
// resource. With the weekend compressed Saturday and Sunday share the
// sixth column, Saturday in its upper half and Sunday in its lower.
struct TMonthCell {
    int Row = 0;     // the week
    int Column = 0;  // from the left, among Columns
    int Columns = 7;
    int Half = 0;    // 0 the whole cell, 1 the upper half, 2 the lower half
    bool operator==(const TMonthCell&) const = default;
};
TMonthCell MonthCell(int iDayIndex, int iSlot, int iSlots, bool iByDate, bool iCompressWeekend);

// The pieces of a bar over the days iFirst..iLast of one week (0 Monday to
// 6 Sunday): runs of days whose cells lie side by side in one line (by date
// every day is a piece of its own; with the weekend compressed Saturday and
// Sunday are pieces of their own).
std::vector<std::pair<int, int>> MonthBarPieces(int iFirst, int iLast, bool iByDate, bool iCompressWeekend);

// Lanes for runs of cells [first, last] (inclusive), in input order: each
// run takes the lowest lane that is free on all its cells.
std::vector<int> StackInLanes(const std::vector<std::pair<int, int>>& iRuns);

// --- the timeline

// The hours between the marks of the timeline's hour scale on a day
// iDayWidth pixels wide: the smallest of 1, 2, 3, 4, 6 and 12 whose marks
// lie at least iMinGap pixels apart; 24 (no marks inside the day) when even
// 12 hours are closer.
int TimelineHourStep(double iDayWidth, int iMinGap);
