/*
 * Computes where events and days go in the scheduler's views and what times a drag produces, using
 * only the values passed in. LayoutSideBySide places overlapping events in columns, while
 * MonthCell, MonthBarPieces and StackInLanes deal with the cells and bars of the month view.
 * MovedTimes and ResizedTimes snap mouse times through SnapToScale and calculate in wall-clock
 * seconds, so a daylight-saving change does not alter an event's length as written. ViewDays and
 * StepViewDate give the days a view shows and the date to page to.
 */
#include "platform/scheduler/SchedulerGeometry.h"

#include "platform/scheduler/SchedulerEvent.h"

#include <algorithm>
#include <numeric>

// Intervals are half-open: one that ends where another starts does not overlap it. Example: 0-60,
// 30-90 and 60-120 form one cluster with columns 0, 1 and 0, and each gets Columns = 2. The result
// has the order of the input, not of the sorting.
std::vector<TEventSlot> LayoutSideBySide(const std::vector<std::pair<qint64, qint64>>& iIntervals)
{
    const size_t n = iIntervals.size();
    std::vector<TEventSlot> placed(n);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    const auto finishOf = [&](size_t i) {
        // An interval without length counts as one unit long, so that it still takes a column
        // beside others starting at the same time.
        return std::max(iIntervals[i].second, iIntervals[i].first + 1);
    };
    // Sorting by start lets one forward pass find the clusters. With equal starts the longer one
    // comes first and gets the column further left; full ties keep the input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (iIntervals[a].first != iIntervals[b].first)
            return iIntervals[a].first < iIntervals[b].first;
        return finishOf(a) > finishOf(b);
    });
    // Clusters of overlapping intervals; inside, each takes the first free column.
    size_t k = 0;
    while (k < n) {
        std::vector<qint64> columnEnds; // per column: where its last interval ends
        std::vector<size_t> cluster;
        qint64 clusterEnd = std::numeric_limits<qint64>::min();
        // The first interval always enters; later ones must start before the latest end so far,
        // even if they do not overlap every member directly.
        while (k < n && (cluster.empty() || iIntervals[order[k]].first < clusterEnd)) {
            const size_t i = order[k++];
            int column = -1;
            for (size_t c = 0; c < columnEnds.size(); ++c)
                if (columnEnds[c] <= iIntervals[i].first) {
                    column = int(c);
                    break;
                }
            if (column < 0) {
                column = int(columnEnds.size());
                columnEnds.push_back(0);
            }
            columnEnds[size_t(column)] = finishOf(i);
            placed[i].Column = column;
            clusterEnd = std::max(clusterEnd, finishOf(i));
            cluster.push_back(i);
        }
        // The column count is known only when the cluster is complete, so it is filled in
        // afterwards.
        for (size_t i : cluster)
            placed[i].Columns = int(columnEnds.size());
    }
    return placed;
}

// Rounds down, counting from midnight, and drops the seconds: 10:44 with a scale of 30 is minute
// 644, which becomes 630, or 10:30. A scale below 1 is taken as 1.
QDateTime SnapToScale(const QDateTime& iTime, int iScaleMinutes)
{
    const int scale = qMax(1, iScaleMinutes);
    const int minutes = iTime.time().hour() * 60 + iTime.time().minute();
    const int snapped = minutes / scale * scale;
    return QDateTime(iTime.date(), QTime(snapped / 60, snapped % 60));
}

// Both mouse times are snapped, not the event, so an event off the grid keeps its offset. With a
// scale of 30, grabbing at 10:10 and dropping at 11:50 moves by 10:00 to 11:30; an event at 09:15
// then starts at 10:45. In whole days only the dates count and the time of day stays.
TEventTimes MovedTimes(const TEventTimes& iEvent, const QDateTime& iGrab, const QDateTime& iDrop, int iScaleMinutes,
                       bool iWholeDays)
{
    qint64 delta;
    if (iWholeDays)
        delta = qint64(iGrab.date().daysTo(iDrop.date())) * 86400;
    else
        delta = WallSecsTo(SnapToScale(iGrab, iScaleMinutes), SnapToScale(iDrop, iScaleMinutes));
    const qint64 length = WallSecsTo(iEvent.Start, iEvent.Finish);
    const QDateTime start = WallAddSecs(iEvent.Start, delta);
    return {start, WallAddSecs(start, length)};
}

TEventTimes ResizedTimes(const TEventTimes& iEvent, TResizeEdge iEdge, const QDateTime& iTo, int iScaleMinutes,
                         bool iWholeDays)
{
    const int scale = qMax(1, iScaleMinutes);
    TEventTimes t = iEvent;
    if (iWholeDays) {
        if (iEdge == TResizeEdge::reStart) {
            // One second less makes a finish at midnight belong to the day before, so the start
            // cannot be dragged past the last day covered.
            t.Start = QDateTime(std::min(iTo.date(), iEvent.Finish.addSecs(-1).date()), iEvent.Start.time());
        } else {
            // The finish goes to the end of the day dropped on (midnight after it).
            QDate last = std::max(iTo.date(), iEvent.Start.date());
            t.Finish = iEvent.Finish.time() == QTime(0, 0) ? QDateTime(last.addDays(1), QTime(0, 0))
                                                           : QDateTime(last, iEvent.Finish.time());
            // Happens when the finish is dragged back to the start's day but its time of day is
            // earlier. An event from 18:00 to 10:00 the next day then ends at the midnight after
            // its start.
            if (t.Finish <= t.Start)
                t.Finish = QDateTime(t.Start.date().addDays(1), QTime(0, 0));
        }
        return t;
    }
    // Adding half a scale before rounding down gives the nearest line: with a scale of 30, 10:14
    // goes to 10:00 and 10:16 to 10:30.
    const QDateTime to = SnapToScale(iTo.addSecs(scale * 30), scale); // to the nearest line
    // The dragged edge stops one scale step from the other edge, so the event can neither vanish
    // nor turn around.
    if (iEdge == TResizeEdge::reStart)
        t.Start = std::min(to, WallAddSecs(iEvent.Finish, -60 * scale));
    else
        t.Finish = std::max(to, WallAddSecs(iEvent.Start, 60 * scale));
    return t;
}

std::vector<QDate> ViewDays(TSchedulerViewMode iMode, const QDate& iDate, int iDayCount,
                            const std::array<bool, 7>& iWorkDays)
{
    std::vector<QDate> days;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so iWorkDays[0] is Monday.
    const QDate monday = iDate.addDays(1 - iDate.dayOfWeek());
    switch (iMode) {
    case TSchedulerViewMode::vmDay:
    case TSchedulerViewMode::vmTimeGrid:
        for (int i = 0; i < qMax(1, iDayCount); ++i)
            days.push_back(iDate.addDays(i));
        break;
    case TSchedulerViewMode::vmWorkWeek:
        for (int i = 0; i < 7; ++i)
            if (iWorkDays[size_t(i)])
                days.push_back(monday.addDays(i));
        // With no work day set the view still needs a day to show.
        if (days.empty())
            days.push_back(iDate);
        break;
    case TSchedulerViewMode::vmWeek:
        for (int i = 0; i < 7; ++i)
            days.push_back(monday.addDays(i));
        break;
    // The month is filled up to whole weeks from Monday to Sunday, as MonthCell's division by 7
    // requires. May 2024 runs from 29 April to 2 June, which is 35 days.
    case TSchedulerViewMode::vmMonth: {
        const QDate first(iDate.year(), iDate.month(), 1);
        const QDate start = first.addDays(1 - first.dayOfWeek());
        const QDate last = first.addMonths(1).addDays(-1);
        const QDate end = last.addDays(7 - last.dayOfWeek());
        for (QDate d = start; d <= end; d = d.addDays(1))
            days.push_back(d);
        break;
    }
    case TSchedulerViewMode::vmYear:
        for (QDate d(iDate.year(), 1, 1); d.year() == iDate.year(); d = d.addDays(1))
            days.push_back(d);
        break;
    }
    return days;
}

QDate StepViewDate(TSchedulerViewMode iMode, const QDate& iDate, int iDayCount, int iStep)
{
    switch (iMode) {
    case TSchedulerViewMode::vmDay:
        return iDate.addDays(qint64(qMax(1, iDayCount)) * iStep);
    case TSchedulerViewMode::vmTimeGrid:
        return iDate.addDays(qint64(qMax(1, iDayCount)) * iStep);
    case TSchedulerViewMode::vmWorkWeek:
    case TSchedulerViewMode::vmWeek:
        return iDate.addDays(7 * iStep);
    case TSchedulerViewMode::vmMonth:
        // Starting from the first keeps a step from 31 January from being clamped to the end of
        // February.
        return QDate(iDate.year(), iDate.month(), 1).addMonths(iStep);
    case TSchedulerViewMode::vmYear:
        return QDate(iDate.year() + iStep, 1, 1);
    }
    return iDate;
}

// iDayIndex counts from the first Monday shown. Day 9 with 3 slots, slot 1 and a full weekend is
// row 1, weekday 2, of 21 columns: grouped by date it lies in column 2 * 3 + 1 = 7, otherwise in 1
// * 7 + 2 = 9.
TMonthCell MonthCell(int iDayIndex, int iSlot, int iSlots, bool iByDate, bool iCompressWeekend)
{
    const int slotCount = qMax(1, iSlots);
    const int weekday = iDayIndex % 7;
    const int perWeek = iCompressWeekend ? 6 : 7;
    TMonthCell cell;
    cell.Row = iDayIndex / 7;
    const int dayColumn = iCompressWeekend ? qMin(weekday, 5) : weekday;
    // Saturday gets 1 and Sunday 2, since they share column 5 when compressed; all other days get
    // 0.
    cell.Half = iCompressWeekend && weekday >= 5 ? weekday - 4 : 0;
    cell.Columns = perWeek * slotCount;
    cell.Column = iByDate ? dayColumn * slotCount + iSlot : iSlot * perWeek + dayColumn;
    return cell;
}

// Both ends are inclusive weekday indexes from 0 to 6; a larger index would keep the uncompressed
// loop from advancing. Days 2 to 6 give one piece without compression, and 2-4, 5-5 and 6-6 with
// it. By date each day is its own piece, because its slots lie between neighbouring days.
std::vector<std::pair<int, int>> MonthBarPieces(int iFirst, int iLast, bool iByDate, bool iCompressWeekend)
{
    std::vector<std::pair<int, int>> pieces;
    for (int day = iFirst; day <= iLast;) {
        int last = day;
        if (!iByDate) {
            // Side by side up to Friday with the weekend compressed, else to the run's end.
            const int lineEnd = iCompressWeekend && day <= 4 ? 4 : iCompressWeekend ? day : 6;
            last = qMin(iLast, lineEnd);
        }
        pieces.emplace_back(day, last);
        day = last + 1;
    }
    return pieces;
}

// Each run takes the lowest lane with all its cells free, in input order. Unlike in
// LayoutSideBySide both ends are inclusive: 0-2, 2-4 and 3-5 get lanes 0, 1 and 0, as the first
// two share cell 2.
std::vector<int> StackInLanes(const std::vector<std::pair<int, int>>& iRuns)
{
    std::vector<int> lanes;
    std::vector<std::vector<int>> used; // per lane: the cells taken
    for (const auto& [first, last] : iRuns) {
        int lane = 0;
        for (;; ++lane) {
            // A new lane is empty and fits any run, so the search ends here at the latest.
            if (lane == int(used.size()))
                used.emplace_back();
            const std::vector<int>& cells = used[size_t(lane)];
            const bool free = std::none_of(cells.begin(), cells.end(), [&](int c) { return c >= first && c <= last; });
            if (free)
                break;
        }
        for (int c = first; c <= last; ++c)
            used[size_t(lane)].push_back(c);
        lanes.push_back(lane);
    }
    return lanes;
}

int TimelineHourStep(double iDayWidth, int iMinGap)
{
    // The steps divide 24, so the lines fall on the same hours every day. A day 240 wide with a
    // gap of 25 gives 10, 20, then 30, so the step is 3. If even 12 hours are too narrow, 24
    // leaves one line per day.
    for (int step : {1, 2, 3, 4, 6, 12})
        if (iDayWidth * step / 24 >= iMinGap)
            return step;
    return 24;
}
