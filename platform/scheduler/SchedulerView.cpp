/*
 * Draws the scheduler and turns mouse and keyboard input into selections, moves, resizes and calls
 * to the owner's hooks. Rebuild fetches the events of the shown days from the storage, and
 * Relayout then has BuildFrame compute the rectangles of cells and event pieces into a frame.
 * PaintFrame and HitTest read that frame, so they agree on where things are, and it must be built
 * again after a change of mode, size, scroll position or events. Edits go through PostChanged to
 * the storage, whose changed signal leads back to Rebuild. RenderPage builds a frame of its own,
 * so a printed page leaves the screen's state alone.
 */
#include "platform/scheduler/SchedulerView.h"

#include "platform/forms/Guard.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/state/Translate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

// The first of the texts, longest first, that fits the width; else the last
// one cut.
QString FittingText(const QFontMetrics& fm, int width, const QStringList& texts)
{
    // The order of the texts decides: the first that fits wins, even if a later one would fit as
    // well. An empty list gives an empty text.
    for (const QString& t : texts)
        if (fm.horizontalAdvance(t) <= width)
            return t;
    return fm.elidedText(texts.isEmpty() ? QString() : texts.last(), Qt::ElideRight, width);
}

// A day's heading in the width it has.
QString DayHeading(const QLocale& de, const QDate& day, const QFontMetrics& fm, int width, bool longForm)
{
    // The forms run from the longest to the shortest because FittingText takes the first that
    // fits. For the fourth of March the last two are "04.03." and "4.", so a very narrow column
    // still shows the day's number.
    QStringList forms;
    if (longForm)
        forms << de.toString(day, QStringLiteral("dddd, d. MMMM"));
    forms << de.toString(day, QStringLiteral("ddd dd.MM.")) << de.toString(day, QStringLiteral("dd.MM."))
          << de.toString(day, QStringLiteral("d."));
    return FittingText(fm, width, forms);
}

const int kRulerWidth = 52;
const int kDayHeader = 20;
const int kResourceHeader = 20;
const int kAllDayRow = 18;
const int kRowHeight = 20;
const int kEdge = 4; // pixels of a resize edge
// Height of one line in a month cell, the first of which holds the day's number. Timeline rows are
// spaced by it too, and the bars are drawn two pixels lower than the line to leave a gap.
const int kMonthLine = 16;
const int kHourLabelGap = 24; // pixels at least between two marks of the timeline's hour scale

QColor WindowsColor(const QVariant& v, const QColor& fallback)
{
    // The colour number holds red in its lowest byte, then green, then blue: 255 gives pure red
    // and 16711680 (0xFF0000) pure blue. Bits above the third byte are ignored, and a missing
    // value gives the fallback.
    if (!v.isValid() || v.isNull())
        return fallback;
    const qlonglong c = v.toLongLong();
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QString EventKey(const TSchedulerEvent& e)
{
    // Identifies an event by text instead of by pointer, so the selection can be matched against
    // the new list after Rebuild. Occurrences computed from one row differ by their recurrence
    // index; anything else gets -1, as in "17/-1" against "17/3".
    return e.RowID().toString() + QLatin1Char('/') + QString::number(e.IsOccurrence() ? e.RecurrenceIndex : -1);
}

bool IsWholeDayEvent(const TSchedulerEvent& e)
{
    // Length decides as well as the flag: 22:00 to 22:00 on the next day is 86400 seconds and goes
    // to the band, while 22:00 to 21:00 stays in the grid as two pieces.
    if (e.AllDay())
        return true;
    // Events of a day or more go to the all-day band.
    return WallSecsTo(e.Start, e.Finish) >= 86400;
}

// The last day an event covers (an end at midnight belongs to the day before).
QDate LastDay(const TSchedulerEvent& e)
{
    // The test for a finish after the start keeps an event of no length at midnight on its own
    // day; without it, its last day would lie before its first. An event from 10:00 to midnight
    // covers just the day it starts on.
    if (e.Finish > e.Start && e.Finish.time() == QTime(0, 0))
        return e.Finish.date().addDays(-1);
    return std::max(e.Finish.date(), e.Start.date());
}

// The in-place editor: Enter and Esc end it and go no further.
class TInplaceEditor : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // The line edit handles the key first, so returnPressed has run its slot before the code
    // below. That slot may already have called deleteLater on this editor, which is fine here
    // because the deletion waits for the event loop.
    void keyPressEvent(QKeyEvent* e) override
    {
        QLineEdit::keyPressEvent(e);
        if (e->key() == Qt::Key_Escape) {
            hide();
            deleteLater();
        }
        // A key that is not accepted travels on to the parent widgets, and the view would take the
        // same Enter as a request to open or create an event.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)
            e->accept();
    }
};

} // namespace

// A column of a day grid (or of a month/timeline block): a day and a resource.
struct TColumn {
    QDate Day;
    int Resource = -1; // storage index; -1 merged
    // In a scrolled day grid the rectangle begins above the frame's Top, so a time is found by its
    // distance from this rectangle's top and not from Top.
    QRect Rect;        // the cells (day grid: the whole time range)
    int Slot = 0;      // position of the resource among those shown
    int DayIndex = 0;  // position of the day among those shown
    int Hidden = 0;    // month: events of the day that do not fit
};

// One drawn piece of an event. An event has several when it crosses days or weeks or is shared
// with several shown resources. The order in the list matters: later pieces are painted over
// earlier ones, and HitTest searches from the end.
struct TPlaced {
    TSchedulerEventPtr Event;
    QRect Rect;
    int Resource = -1;
    // Set for horizontal bars: the band of the day grid and the pieces of month, year and
    // timeline. Within a grid it tells PaintFrame and HitTest which pieces are not laid out by the
    // time scale.
    bool AllDay = false;
    bool First = true; // first piece of the event (drawn with its text and edges)
};

// Everything needed to draw and hit-test one view at one size.
struct TFrame {
    // Mode, Area, Days, Resources, Scale, RowHeight, FirstMinute, ByDate and Compress are input
    // that the caller sets before BuildFrame; the rest is computed there. Days must ascend, since
    // positions are derived from the first and last entry.
    TSchedulerViewMode Mode = TSchedulerViewMode::vmDay;
    QRect Area;
    std::vector<QDate> Days;
    QList<int> Resources; // shown resources; empty = merged
    bool Grid = false;    // a day grid with a time scale
    int Scale = 30;
    int RowHeight = kRowHeight;
    int FirstMinute = 0;  // of the grid's top row (scrolling)
    int HeaderHeight = 0;
    int AllDayHeight = 0;
    int Top = 0;          // where the time cells start
    // Stored by resource and then by day whatever the order on screen, so the column of resource
    // slot r and day i is at r * days + i. BuildFrame and PaintFrame both index it this way.
    std::vector<TColumn> Columns;
    // month: rows of weeks; year: rows of months; timeline: rows of resources
    int RowsCount = 0;
    bool ByDate = false;  // day grid and month: columns by day, then resource
    bool Compress = false; // month: Saturday and Sunday share one column
    int HourStep = 24;     // timeline: hours between the marks of the hour scale
    std::vector<TPlaced> Placed;
};

// The state between events: what was last fetched and laid out, the selection as keys, and the
// drag in progress. A drag is set up by the mouse press, gets its preview while moving and ends
// with the release.
struct TSchedulerView::TImpl {
    std::vector<TSchedulerEventPtr> Events;
    TFrame Frame;
    // Keys from EventKey, not pointers, since Rebuild replaces the list of events. Rebuild also
    // drops keys whose event is no longer among the shown ones.
    QStringList SelectedKeys;
    // The event chosen last, which Enter and Delete act on. It is empty when no event has the
    // focus.
    QString FocusKey;
    // drag
    enum class TDrag { None, Cells, Move, ResizeStart, ResizeFinish } Drag = TDrag::None;
    QPoint PressPos;
    // Set once the pointer has moved far enough from PressPos and kept until the next press, so
    // moving back to the start does not turn the drag into a click again.
    bool DragStarted = false;
    TSchedulerEventPtr DragEvent;
    // Start of the cell under the pointer at the press, not the start of the event. A move is the
    // distance from here to the drop cell, so an event grabbed in its middle does not jump to the
    // pointer.
    QDateTime DragGrab;
    // Resource of the column the drag began in. An event shared with several resources leaves this
    // one when it is moved to another.
    QVariant DragResource;
    QDateTime AnchorStart; // cell selection anchor
    TEventTimes Preview;
    QVariant PreviewResource;
    bool HasPreview = false;
    // A guarded pointer: Esc makes the editor delete itself, and this becomes null without further
    // code.
    QPointer<QLineEdit> Editor;
};

TSchedulerView::TSchedulerView(QWidget* parent) : QAbstractScrollArea(parent), d(std::make_unique<TImpl>())
{
    setObjectName(QStringLiteral("Scheduler"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive just while a button is down, and the resize cursor
    // could not appear when the pointer merely passes over an edge.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_date = QDate::currentDate();
    // The selection begins as one cell at the start of work today, so Enter or typing has a time
    // to work with before the first click.
    m_selStart = QDateTime(m_date, m_layout.WorkStart);
    m_selFinish = m_selStart.addSecs(60 * m_layout.TimeScale);
}

TSchedulerView::~TSchedulerView() = default;

TSchedulerStorage* TSchedulerView::Storage() const { return m_storage; }

void TSchedulerView::SetStorage(TSchedulerStorage* iStorage)
{
    // The old storage is disconnected first; otherwise its changes would go on triggering Rebuild
    // for a storage that is no longer shown. A null storage is allowed and leaves the view without
    // events.
    disconnect(m_storageConnection);
    m_storage = iStorage;
    if (iStorage)
        m_storageConnection = connect(iStorage, &TSchedulerStorage::changed, this, [this] { Rebuild(); });
    Rebuild();
}

// --- what is shown

void TSchedulerView::SetViewMode(TSchedulerViewMode iMode)
{
    // Setting the mode already in use does nothing, so listeners of viewChanged that set the mode
    // in turn do not start a loop.
    if (m_mode == iMode)
        return;
    m_mode = iMode;
    m_layout.ViewMode = int(iMode);
    Rebuild();
    emit viewChanged();
}

void TSchedulerView::GoToDate(const QDate& iDate) { GoToDate(iDate, m_mode); }

void TSchedulerView::GoToDate(const QDate& iDate, TSchedulerViewMode iMode)
{
    // An invalid date leaves mode, date and selection as they are, and no signal is sent.
    if (!iDate.isValid())
        return;
    // Mode and date are set here directly instead of through SetViewMode, so a change of both
    // costs one Rebuild and one viewChanged. They must be in place before the test below, because
    // VisibleDays is computed from them.
    m_mode = iMode;
    m_layout.ViewMode = int(iMode);
    m_date = iDate;
    // The selected cells move along just when they would be out of sight; a selection within the
    // new days is kept.
    if (!VisibleDays().empty() && (m_selStart.date() < FirstVisibleDay() || m_selStart.date() > LastVisibleDay())) {
        // The selection goes to the date itself, or to the nearest end of the shown days when the
        // date lies outside them.
        const QDate day = std::clamp(iDate, FirstVisibleDay(), LastVisibleDay());
        const bool grid = iMode == TSchedulerViewMode::vmDay || iMode == TSchedulerViewMode::vmWorkWeek
                          || iMode == TSchedulerViewMode::vmWeek;
        // A day grid selects one cell at the start of work, the other views a whole day from
        // midnight. With a scale of 30 and work from 8:00 that is 8:00 to 8:30.
        m_selStart = QDateTime(day, grid ? m_layout.WorkStart : QTime(0, 0));
        m_selFinish = grid ? m_selStart.addSecs(60 * m_layout.TimeScale) : m_selStart.addDays(1);
    }
    Rebuild();
    emit viewChanged();
}

void TSchedulerView::GoToToday() { GoToDate(QDate::currentDate()); }

void TSchedulerView::Next() { GoToDate(StepViewDate(m_mode, m_date, m_dayCount, 1)); }

void TSchedulerView::Previous() { GoToDate(StepViewDate(m_mode, m_date, m_dayCount, -1)); }

void TSchedulerView::SetDayCount(int iDays)
{
    // Keeps the count between 1 and 62: 0 becomes 1 and 100 becomes 62.
    m_dayCount = qBound(1, iDays, 62);
    Rebuild();
    emit viewChanged();
}

std::vector<QDate> TSchedulerView::VisibleDays() const
{
    // The timeline shows at least a week: a day count of 1 becomes 7 there, while 14 stays 14. The
    // stored count is untouched, so other modes still see the 1.
    int count = m_dayCount;
    if (m_mode == TSchedulerViewMode::vmTimeGrid)
        count = qMax(m_dayCount, 7);
    return ViewDays(m_mode, m_date, count, m_layout.WorkDays);
}

QDate TSchedulerView::FirstVisibleDay() const
{
    // Falls back to the view's date when there are no shown days, so that callers can compare with
    // it without a test.
    const std::vector<QDate> days = VisibleDays();
    return days.empty() ? m_date : days.front();
}

QDate TSchedulerView::LastVisibleDay() const
{
    const std::vector<QDate> days = VisibleDays();
    return days.empty() ? m_date : days.back();
}

void TSchedulerView::SetGrouping(TSchedulerGrouping iGrouping)
{
    m_grouping = iGrouping;
    m_layout.GroupingKind = int(iGrouping);
    Rebuild();
    emit viewChanged();
}

void TSchedulerView::SetResourcesPerPage(int iCount)
{
    // Zero means no paging, and negative counts become zero. Relayout is enough, because the
    // events are fetched for all resources and divided up by BuildFrame.
    m_resourcesPerPage = qMax(0, iCount);
    Relayout();
}

QList<int> TSchedulerView::ShownResources() const
{
    // An empty list stands for the merged view: BuildFrame then makes a single block with resource
    // -1 that takes every event passed to it.
    if (!m_storage || IsMerged())
        return {};
    const QList<int> visible = m_storage->VisibleResources();
    if (m_resourcesPerPage <= 0 || visible.size() <= m_resourcesPerPage)
        return visible;
    // The first index is held so that the last page stays full: with 5 visible resources, 2 per
    // page and a first index of 4, it becomes 3 and the last two are shown. This also covers
    // resources that were hidden after scrolling.
    const int first = qBound(0, m_firstResource, int(visible.size()) - m_resourcesPerPage);
    return visible.mid(first, m_resourcesPerPage);
}

void TSchedulerView::SetTimeScale(int iMinutes)
{
    // The lower limit matters beyond looks: the layout divides by the scale to get its rows. 5
    // minutes give 288 rows a day, 60 give 24.
    m_layout.TimeScale = qBound(5, iMinutes, 60);
    Relayout();
    emit viewChanged();
}

void TSchedulerView::SetWorkTime(const QTime& iStart, const QTime& iFinish)
{
    m_layout.WorkStart = iStart;
    m_layout.WorkEnd = iFinish;
    // Working hours change just the colour of cells on screen, not their place, so a repaint is
    // enough.
    viewport()->update();
}

// --- selection

void TSchedulerView::SetSelection(const QDateTime& iStart, const QDateTime& iFinish, const QVariant& iResource)
{
    // The ends may come in either order; the earlier one becomes the start. The signal is sent
    // even if nothing changed.
    m_selStart = std::min(iStart, iFinish);
    m_selFinish = std::max(iStart, iFinish);
    m_selResource = iResource;
    viewport()->update();
    emit selectionChanged();
}

TSchedulerEventPtr TSchedulerView::SelectedEvent() const
{
    if (d->FocusKey.isEmpty())
        return nullptr;
    // The event is looked up in the current list, so callers get the object fetched last and not
    // the one that was clicked before a Rebuild.
    for (const TSchedulerEventPtr& e : d->Events)
        if (EventKey(*e) == d->FocusKey)
            return e;
    return nullptr;
}

std::vector<TSchedulerEventPtr> TSchedulerView::SelectedEvents() const
{
    std::vector<TSchedulerEventPtr> list;
    for (const TSchedulerEventPtr& e : d->Events)
        if (d->SelectedKeys.contains(EventKey(*e)))
            list.push_back(e);
    return list;
}

void TSchedulerView::SelectEvent(const TSchedulerEventPtr& iEvent, bool iAdd)
{
    // Without iAdd the event replaces the selection. With it the event is added, and one already
    // selected stays selected and just gets the focus. A null event clears the focus, and without
    // iAdd the whole selection.
    if (!iAdd)
        d->SelectedKeys.clear();
    if (iEvent) {
        const QString key = EventKey(*iEvent);
        if (!d->SelectedKeys.contains(key))
            d->SelectedKeys << key;
        d->FocusKey = key;
    } else {
        d->FocusKey.clear();
    }
    viewport()->update();
    emit selectionChanged();
}

void TSchedulerView::ClearEventSelection() { SelectEvent(nullptr); }

TSchedulerEventPtr TSchedulerView::ResolveEvent(const TSchedulerEventPtr& iEvent) const
{
    if (!iEvent)
        return nullptr;
    // Finds the counterpart of an event from an earlier list by its key. When it is no longer
    // among the shown events, the object passed in is returned, so the result is null just for a
    // null argument.
    const QString key = EventKey(*iEvent);
    for (const TSchedulerEventPtr& e : d->Events)
        if (EventKey(*e) == key)
            return e;
    return iEvent;
}

// --- layout

namespace {

// The rectangle of a day's cell of the month view (see MonthCell) for the
// resource at a slot; the weeks fill the area below the headers.
QRect MonthCellRect(const TFrame& f, int iDayIndex, int iSlot)
{
    // The column and row come from MonthCell; here they are turned into pixels. Painting, hit
    // testing and the month's headings share this result, which keeps the headings in line with
    // the cells.
    const int slotCount = qMax(1, int(f.Resources.size()));
    const TMonthCell cell = MonthCell(iDayIndex, iSlot, slotCount, f.ByDate, f.Compress);
    const int weeks = qMax(1, int(f.Days.size()) / 7);
    const QRect a = f.Area;
    const double width = double(a.width()) / cell.Columns, height = double(a.bottom() - f.Top) / weeks;
    // Both edges are rounded from the exact width instead of adding up rounded widths, so
    // neighbours share an edge and no gap builds up. With 100 pixels for 7 columns the edges are
    // 0, 14, 28, 42 and so on.
    const int x0 = a.left() + int(cell.Column * width), x1 = a.left() + int((cell.Column + 1) * width);
    int y0 = f.Top + int(cell.Row * height), y1 = f.Top + int((cell.Row + 1) * height);
    // Halves share their middle line: a cell from 100 to 161 is split into 100 to 130 and 130 to
    // 161. Any other value of Half leaves the full height.
    if (cell.Half == 1)
        y1 = (y0 + y1) / 2;
    else if (cell.Half == 2)
        y0 = (y0 + y1) / 2;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Builds the frame of a view: columns, rows and the events' rectangles.
void BuildFrame(TFrame& f, const std::vector<TSchedulerEventPtr>& events, const TSchedulerStorage* storage,
                const std::function<bool(const TSchedulerEvent&, int)>& inResource)
{
    // Starts from empty lists, so a frame can be built again in place; the drag preview relies on
    // this when it reuses a copy of the current frame.
    f.Columns.clear();
    f.Placed.clear();
    const QRect a = f.Area;
    // At least one block is laid out even without resources; its slot is 0 and resourceAt gives -1
    // for it.
    const int resourceCount = qMax(1, int(f.Resources.size()));
    const auto resourceAt = [&](int i) { return f.Resources.isEmpty() ? -1 : f.Resources[i]; };
    f.Grid = f.Mode == TSchedulerViewMode::vmDay || f.Mode == TSchedulerViewMode::vmWorkWeek
             || f.Mode == TSchedulerViewMode::vmWeek;
    // The events of each shown resource, and of each resource and day (in order).
    std::vector<std::vector<TSchedulerEventPtr>> byResource(static_cast<size_t>(resourceCount));
    // An event shared with several shown resources enters each of their lists and is laid out once
    // per resource. The order of the input is kept, which the timeline below depends on.
    for (const TSchedulerEventPtr& e : events)
        for (int r = 0; r < resourceCount; ++r)
            if (inResource(*e, resourceAt(r)))
                byResource[size_t(r)].push_back(e);
    const int dayTotal = int(f.Days.size());
    std::vector<std::vector<TSchedulerEventPtr>> byCell(static_cast<size_t>(resourceCount * qMax(1, dayTotal)));
    if (dayTotal > 0) {
        const qint64 firstJulian = f.Days.front().toJulianDay();
        // Maps a date's distance from the first day to its position among the shown days, with -1
        // for days left out between them. If just Monday and Wednesday are shown, the table is 0,
        // -1, 1.
        std::vector<int> dayIndex(static_cast<size_t>(f.Days.back().toJulianDay() - firstJulian + 1), -1);
        for (int i = 0; i < dayTotal; ++i)
            dayIndex[size_t(f.Days[size_t(i)].toJulianDay() - firstJulian)] = i;
        for (int r = 0; r < resourceCount; ++r)
            for (const TSchedulerEventPtr& e : byResource[size_t(r)]) {
                // Clipping to the shown days keeps the index within the table. An event outside
                // them gets a start after its end, and the loop does not run.
                const qint64 from = std::max(e->Start.date().toJulianDay(), firstJulian);
                const qint64 to = std::min(LastDay(*e).toJulianDay(), f.Days.back().toJulianDay());
                for (qint64 j = from; j <= to; ++j)
                    if (const int i = dayIndex[size_t(j - firstJulian)]; i >= 0)
                        byCell[size_t(r * dayTotal + i)].push_back(e);
            }
    }
    if (f.Grid) {
        // Columns: by resource, then day (or by day, then resource).
        const int dayCount = int(f.Days.size());
        const int count = dayCount * resourceCount;
        // Kept as a fraction and rounded per column edge further down. 800 pixels with five
        // columns give (800 - 52) / 5 = 149.6.
        const double width = double(a.width() - kRulerWidth) / qMax(1, count);
        f.HeaderHeight = kDayHeader + (f.Resources.isEmpty() ? 0 : kResourceHeader);
        // All-day band: rows for the events of a day or more.
        std::vector<std::vector<int>> rowsUsed(static_cast<size_t>(count)); // per column: occupied band rows
        // FirstCol and LastCol are positions among the shown days, not columns on screen; with
        // grouping by date the two differ.
        struct TBand {
            TSchedulerEventPtr E;
            int Resource;
            int FirstCol, LastCol;
            int Row;
        };
        std::vector<TBand> band;
        for (int r = 0; r < resourceCount; ++r)
            for (const TSchedulerEventPtr& e : byResource[size_t(r)]) {
                if (!IsWholeDayEvent(*e))
                    continue;
                const QDate from = std::max(e->Start.date(), f.Days.front()), to = std::min(LastDay(*e), f.Days.back());
                // Searching the shown days instead of subtracting dates copes with days left out
                // between them. An event that touches just such a missing day finds none and is
                // skipped.
                int first = -1, last = -1;
                for (int i = 0; i < dayCount; ++i)
                    if (f.Days[size_t(i)] >= from && f.Days[size_t(i)] <= to) {
                        if (first < 0)
                            first = i;
                        last = i;
                    }
                if (first < 0)
                    continue;
                // Takes the lowest row that is free on all days of the event, so its bar stays at
                // one height. With A on Monday to Wednesday in row 0, B on Tuesday to Thursday
                // gets row 1, and C on Thursday alone gets row 0 again.
                int row = 0;
                for (;; ++row) {
                    bool free = true;
                    for (int i = first; i <= last && free; ++i) {
                        const std::vector<int>& used = rowsUsed[size_t(r * dayCount + i)];
                        free = std::find(used.begin(), used.end(), row) == used.end();
                    }
                    if (free)
                        break;
                }
                for (int i = first; i <= last; ++i)
                    rowsUsed[size_t(r * dayCount + i)].push_back(row);
                band.push_back({e, resourceAt(r), first, last, row});
            }
        int bandRows = 1;
        // The band is one row taller than its events need, so an empty strip is left where the
        // band itself can be clicked: no events give 1 row, one event gives 2.
        for (const TBand& b : band)
            bandRows = std::max(bandRows, b.Row + 2);
        f.AllDayHeight = bandRows * kAllDayRow;
        f.Top = a.top() + f.HeaderHeight + f.AllDayHeight;
        const int rows = 24 * 60 / f.Scale;
        const int gridHeight = rows * f.RowHeight;
        // The division comes first, so the grid scrolls by whole rows: minute 420 at a scale of 30
        // is 14 rows, or 280 pixels at a row height of 20.
        const int yShift = f.FirstMinute / f.Scale * f.RowHeight;
        // The position of a column from the left.
        const auto columnIndex = [&](int r, int day) {
            return f.ByDate ? day * resourceCount + r : r * dayCount + day;
        };
        // The loops fix the order in the list, by resource and then day, while columnIndex decides
        // just where the column stands on screen. Swapping the loops for grouping by date would
        // break the indexing of Columns elsewhere.
        for (int r = 0; r < resourceCount; ++r)
            for (int i = 0; i < dayCount; ++i) {
                const int c = columnIndex(r, i);
                TColumn col;
                col.Day = f.Days[size_t(i)];
                col.Resource = resourceAt(r);
                col.Slot = r;
                col.DayIndex = i;
                const int x0 = a.left() + kRulerWidth + int(c * width), x1 = a.left() + kRulerWidth + int((c + 1) * width);
                // The full day's height is kept, moved up by the scrolled part. Painting clips
                // what lies above Top, and HitTest gets the right row by measuring from this top.
                col.Rect = QRect(x0, f.Top - yShift, x1 - x0, gridHeight);
                f.Columns.push_back(col);
            }
        // Band pieces.
        for (const TBand& b : band) {
            const int r = f.Resources.isEmpty() ? 0 : int(f.Resources.indexOf(b.Resource));
            // One piece across the days (by date: one per day, the columns are apart).
            for (int first = b.FirstCol; first <= b.LastCol;) {
                // Grouped by resource, the days of an event are neighbours and one bar covers
                // them. Grouped by date, other resources stand between them, so each day gets its
                // own piece in the same row.
                const int last = f.ByDate ? first : b.LastCol;
                const TColumn& c0 = f.Columns[size_t(r * dayCount + first)];
                const TColumn& c1 = f.Columns[size_t(r * dayCount + last)];
                TPlaced p;
                p.Event = b.E;
                p.Resource = b.Resource;
                p.AllDay = true;
                p.First = first == b.FirstCol;
                p.Rect = QRect(c0.Rect.left() + 2, a.top() + f.HeaderHeight + b.Row * kAllDayRow + 1,
                               c1.Rect.right() - c0.Rect.left() - 3, kAllDayRow - 2);
                f.Placed.push_back(p);
                first = last + 1;
            }
        }
        // Timed events per column, side by side.
        for (const TColumn& col : f.Columns) {
            const QDateTime dayStart(col.Day, QTime(0, 0));
            std::vector<TSchedulerEventPtr> list;
            std::vector<std::pair<qint64, qint64>> spans;
            for (const TSchedulerEventPtr& e : byCell[size_t(col.Slot * dayTotal + col.DayIndex)]) {
                if (IsWholeDayEvent(*e))
                    continue;
                // Times are seconds from the column's midnight, cut to the day. An event from
                // 22:00 to 2:00 becomes 79200 to 86400 in the first column and 0 to 7200 in the
                // second.
                const qint64 s = std::max<qint64>(0, WallSecsTo(dayStart, e->Start));
                const qint64 t = std::min<qint64>(86400, WallSecsTo(dayStart, e->Finish));
                list.push_back(e);
                // Gives short events the length of at least half a row, here 15 minutes at a scale
                // of 30. The longer span also goes into LayoutSideBySide, so overlaps are judged
                // by what is drawn and not by the bare times.
                spans.emplace_back(s, std::max(t, s + 60LL * f.Scale / 2));
            }
            const std::vector<TEventSlot> eventSlots = LayoutSideBySide(spans);
            for (size_t k = 0; k < list.size(); ++k) {
                // The width is shared by the columns the layout reports for this event; the six
                // pixels taken off leave part of the cell uncovered on the right.
                const double w = double(col.Rect.width() - 6) / eventSlots[k].Columns;
                // Seconds become minutes, rows and then pixels: 9:00 is 32400 seconds, 540
                // minutes, 18 rows at a scale of 30 and 360 pixels at a row height of 20.
                const int y0 = col.Rect.top() + int(double(spans[k].first) / 60 / f.Scale * f.RowHeight);
                const int y1 = col.Rect.top() + int(double(spans[k].second) / 60 / f.Scale * f.RowHeight);
                TPlaced p;
                p.Event = list[k];
                p.Resource = col.Resource;
                // False on the later days of an event that runs past midnight, which keeps HitTest
                // from offering its start edge there.
                p.First = list[k]->Start.date() == col.Day;
                p.Rect = QRect(col.Rect.left() + 1 + int(eventSlots[k].Column * w), y0, int(w) - 1, std::max(y1 - y0, 6) - 1);
                f.Placed.push_back(p);
            }
        }
        return;
    }
    f.HeaderHeight = kDayHeader + (f.Resources.isEmpty() ? 0 : kResourceHeader);
    f.AllDayHeight = 0;
    f.Top = a.top() + f.HeaderHeight;
    if (f.Mode == TSchedulerViewMode::vmMonth) {
        // Assumes whole weeks that begin on Monday: the week's first day is read from index w * 7
        // below. RenderPage fills up its days for this reason.
        const int weeks = int(f.Days.size()) / 7;
        f.RowsCount = weeks;
        for (int r = 0; r < resourceCount; ++r)
            for (int i = 0; i < int(f.Days.size()); ++i) {
                TColumn col;
                col.Day = f.Days[size_t(i)];
                col.Resource = resourceAt(r);
                col.Slot = r;
                col.DayIndex = i;
                col.Rect = MonthCellRect(f, i, r);
                f.Columns.push_back(col);
            }
        // Per resource and week: each event a bar across its days of the
        // week, in the lowest lane free on them (earlier and longer first).
        for (int r = 0; r < resourceCount; ++r) {
            std::vector<TSchedulerEventPtr> list = byResource[size_t(r)];
            // The order decides who gets the low lanes. Within a starting day the event reaching
            // further comes first, then the earlier time; the stable sort leaves equal ones in the
            // order they were fetched.
            std::stable_sort(list.begin(), list.end(), [](const TSchedulerEventPtr& x, const TSchedulerEventPtr& y) {
                if (x->Start.date() != y->Start.date())
                    return x->Start.date() < y->Start.date();
                const qint64 lx = LastDay(*x).toJulianDay(), ly = LastDay(*y).toJulianDay();
                if (lx != ly)
                    return lx > ly;
                return x->Start < y->Start;
            });
            for (int w = 0; w < weeks; ++w) {
                const QDate monday = f.Days[size_t(w * 7)], sunday = monday.addDays(6);
                std::vector<TSchedulerEventPtr> week;
                std::vector<std::pair<int, int>> runs;
                for (const TSchedulerEventPtr& e : list) {
                    // Cuts the event to this week. One from Saturday to Tuesday becomes the run 5
                    // to 6 in the first week and 0 to 1 in the next, and each week assigns its
                    // lanes afresh.
                    const QDate from = std::max(e->Start.date(), monday), to = std::min(LastDay(*e), sunday);
                    if (from > to)
                        continue;
                    week.push_back(e);
                    runs.emplace_back(int(monday.daysTo(from)), int(monday.daysTo(to)));
                }
                const std::vector<int> lanes = StackInLanes(runs);
                // A run may come apart into pieces where its cells are not neighbours on screen.
                // The pieces of one run share a lane, since the lane was found for the whole run.
                for (size_t k = 0; k < week.size(); ++k)
                    for (const auto& [first, last] : MonthBarPieces(runs[k].first, runs[k].second, f.ByDate, f.Compress)) {
                        TColumn& c0 = f.Columns[size_t(r * dayTotal + w * 7 + first)];
                        const TColumn& c1 = f.Columns[size_t(r * dayTotal + w * 7 + last)];
                        // One line is added because the cell's first line belongs to the day's
                        // number. In a cell 80 pixels high, lanes 0 to 3 fit at offsets 16 to 64,
                        // and lane 4 is counted as hidden.
                        const int top = c0.Rect.top() + kMonthLine * (lanes[k] + 1);
                        if (top + kMonthLine > c0.Rect.bottom() + 1) {
                            // No room left: counted in each day's cell.
                            for (int day = first; day <= last; ++day)
                                ++f.Columns[size_t(r * dayTotal + w * 7 + day)].Hidden;
                            continue;
                        }
                        TPlaced p;
                        p.Event = week[k];
                        p.Resource = c0.Resource;
                        p.AllDay = true;
                        p.First = week[k]->Start.date() == c0.Day;
                        p.Rect = QRect(c0.Rect.left() + 2, top, c1.Rect.right() - c0.Rect.left() - 3, kMonthLine - 2);
                        f.Placed.push_back(p);
                    }
            }
        }
        return;
    }
    if (f.Mode == TSchedulerViewMode::vmYear) {
        // Twelve rows of months, 37 day eventSlots aligned by week day.
        f.HeaderHeight = kDayHeader;
        f.Top = a.top() + f.HeaderHeight;
        f.RowsCount = 12;
        // The 70 pixels on the left hold the months' names; PaintFrame uses the same number for
        // its labels and headings, so both must change together.
        const int left = a.left() + 70;
        const double w = double(a.right() - left) / 37, h = double(a.bottom() - f.Top) / 12;
        for (const QDate& day : f.Days) {
            const QDate first(day.year(), day.month(), 1);
            // The position counts from the Monday on or before the first of the month, which puts
            // equal week days under each other. The furthest case is a month of 31 days that
            // begins on a Sunday: 6 + 30 = 36, the last of the 37 positions.
            const int slot = first.dayOfWeek() - 1 + day.day() - 1;
            TColumn col;
            col.Day = day;
            const int x0 = left + int(slot * w), x1 = left + int((slot + 1) * w);
            const int y0 = f.Top + int((day.month() - 1) * h), y1 = f.Top + int(day.month() * h);
            col.Rect = QRect(x0, y0, x1 - x0, y1 - y0);
            f.Columns.push_back(col);
        }
        // Events as bars under the day numbers, per month in the lowest
        // lane free on their days; what does not fit is left out.
        if (f.Days.empty())
            return;
        // Divides the height of a month's row between the number and the bars. A height of 50
        // gives 14 for the number, bars of 35 / 3 = 11 pixels and room for 3 lanes; a height of 20
        // gives 10, 3 and again 3.
        const int numberHeight = qMin(14, int(h) / 2);
        const int barHeight = qBound(3, (int(h) - numberHeight - 1) / 3, kMonthLine - 2);
        const int lanesFit = qMax(0, (int(h) - numberHeight - 1) / barHeight);
        const QDate yearFirst = f.Days.front();
        for (int m = 1; m <= 12; ++m) {
            const QDate monthFirst(yearFirst.year(), m, 1), monthLast = monthFirst.addMonths(1).addDays(-1);
            // A month just partly within the frame's days gets no bars, because the lookup of its
            // columns below counts on all of its days being there.
            if (monthFirst < f.Days.front() || monthLast > f.Days.back())
                continue;
            std::vector<TSchedulerEventPtr> month;
            std::vector<std::pair<int, int>> runs;
            // The first list holds all the events, since both callers leave the resources empty
            // for the year.
            std::vector<TSchedulerEventPtr> list = byResource[0];
            std::stable_sort(list.begin(), list.end(), [](const TSchedulerEventPtr& x, const TSchedulerEventPtr& y) {
                return x->Start < y->Start;
            });
            for (const TSchedulerEventPtr& e : list) {
                const QDate from = std::max(e->Start.date(), monthFirst), to = std::min(LastDay(*e), monthLast);
                if (from > to)
                    continue;
                month.push_back(e);
                runs.emplace_back(from.day() - 1, to.day() - 1);
            }
            const std::vector<int> lanes = StackInLanes(runs);
            // Index of the month's first day in Columns, which holds here because the year's days
            // follow each other without gaps. The first of March is at 59 in a year of 365 days.
            const int offset = int(yearFirst.daysTo(monthFirst));
            for (size_t k = 0; k < month.size(); ++k) {
                if (lanes[k] >= lanesFit)
                    continue;
                const TColumn& c0 = f.Columns[size_t(offset + runs[k].first)];
                const TColumn& c1 = f.Columns[size_t(offset + runs[k].second)];
                TPlaced p;
                p.Event = month[k];
                p.AllDay = true;
                p.First = month[k]->Start.date() == c0.Day;
                p.Rect = QRect(c0.Rect.left() + 1, c0.Rect.top() + numberHeight + lanes[k] * barHeight,
                               c1.Rect.right() - c0.Rect.left() - 1, barHeight - 1);
                f.Placed.push_back(p);
            }
        }
        return;
    }
    // Timeline: a row per resource, a column per day with its hour scale;
    // events as bars at their times.
    f.RowsCount = resourceCount;
    const int left = a.left() + (f.Resources.isEmpty() ? 0 : 100);
    const double w = double(a.right() - left) / qMax<size_t>(1, f.Days.size());
    // The step depends on the width of a day, so narrow days get fewer marks. A step of 24 means
    // there is no scale, and the second header line is then left out.
    f.HourStep = TimelineHourStep(w, kHourLabelGap);
    f.HeaderHeight = kDayHeader + (f.HourStep < 24 ? kDayHeader : 0);
    f.Top = a.top() + f.HeaderHeight;
    const double h = double(a.bottom() - f.Top) / resourceCount;
    for (int r = 0; r < resourceCount; ++r)
        for (int i = 0; i < int(f.Days.size()); ++i) {
            TColumn col;
            col.Day = f.Days[size_t(i)];
            col.Resource = resourceAt(r);
            const int x0 = left + int(i * w), x1 = left + int((i + 1) * w);
            // The height is the difference of two rounded edges, so the rows meet exactly although
            // the exact height is a fraction.
            col.Rect = QRect(x0, f.Top + int(r * h), x1 - x0, int((r + 1) * h) - int(r * h));
            f.Columns.push_back(col);
        }
    const QDateTime from(f.Days.front(), QTime(0, 0));
    const qint64 total = qint64(f.Days.size()) * 86400;
    for (int r = 0; r < resourceCount; ++r) {
        // Finish of the last bar in each line of this resource. A bar takes the first line whose
        // last bar has ended; this depends on the events coming sorted by start, as GetEvents
        // returns them. With 9 to 11, 10 to 12 and 11 to 13, the third goes back into the first
        // line.
        std::vector<qint64> rowEnds;
        for (const TSchedulerEventPtr& e : byResource[size_t(r)]) {
            const qint64 s = std::max<qint64>(0, WallSecsTo(from, e->Start));
            // A bar lasts at least 1800 seconds, so an event of no length can be seen and clicked,
            // but it never runs past the last shown day.
            const qint64 t = std::min<qint64>(total, std::max(WallSecsTo(from, e->Finish), s + 1800));
            size_t row = 0;
            while (row < rowEnds.size() && rowEnds[row] > s)
                ++row;
            if (row == rowEnds.size())
                rowEnds.push_back(0);
            // The line is taken before the test for room, so a bar that is left out still holds
            // its place and later ones do not move up into a line that does not exist.
            rowEnds[row] = t;
            const int top = f.Top + int(r * h) + 2 + int(row) * kMonthLine;
            if (top + kMonthLine > f.Top + int((r + 1) * h))
                continue;
            TPlaced p;
            p.Event = e;
            p.Resource = resourceAt(r);
            p.AllDay = true;
            // Time becomes pixels by the width of a day: at 96 pixels a day, an event from 6:00 to
            // 12:00 starts 24 pixels in and is 23 wide, the last pixel being the gap to the next
            // bar.
            p.Rect = QRect(left + int(double(s) / 86400 * w), top,
                           std::max(4, int(double(t - s) / 86400 * w) - 1), kMonthLine - 2);
            f.Placed.push_back(p);
        }
    }
}

} // namespace

void TSchedulerView::Rebuild()
{
    // Fetches the events anew; needed when the storage, the mode or the days have changed. For a
    // new size, scale or scroll position Relayout alone is enough.
    d->Events.clear();
    if (m_storage) {
        const std::vector<QDate> days = VisibleDays();
        // The end is midnight after the last shown day, because GetEvents takes events that start
        // before it. Ending at the last day itself would lose that day.
        if (!days.empty())
            d->Events = m_storage->GetEvents(QDateTime(days.front(), QTime(0, 0)),
                                             QDateTime(days.back().addDays(1), QTime(0, 0)));
    }
    // A selected event that is gone is no longer selected.
    QStringList keys;
    for (const TSchedulerEventPtr& e : d->Events)
        keys << EventKey(*e);
    // Compared by key, so a selected event stays selected although the object behind it may be a
    // new one.
    d->SelectedKeys.erase(std::remove_if(d->SelectedKeys.begin(), d->SelectedKeys.end(),
                                         [&](const QString& k) { return !keys.contains(k); }),
                          d->SelectedKeys.end());
    if (!keys.contains(d->FocusKey))
        d->FocusKey.clear();
    Relayout();
}

void TSchedulerView::Relayout()
{
    // Lays out the events already fetched, without asking the storage for them again. The frame is
    // filled with the view's current settings, the scroll bars are adjusted, and BuildFrame does
    // the rest.
    TFrame& f = d->Frame;
    f.Mode = m_mode;
    f.Area = viewport()->rect();
    f.Days = VisibleDays();
    // The year has no room for a block per resource, so it is laid out as merged whatever the
    // grouping.
    f.Resources = m_mode == TSchedulerViewMode::vmYear ? QList<int>() : ShownResources();
    f.Scale = m_layout.TimeScale;
    f.ByDate = m_grouping == TSchedulerGrouping::sgDate;
    f.Compress = m_layout.Compress;
    // Scroll bars: minutes in the day grid, resource pages across.
    const bool grid = m_mode == TSchedulerViewMode::vmDay || m_mode == TSchedulerViewMode::vmWorkWeek
                      || m_mode == TSchedulerViewMode::vmWeek;
    const int rows = 24 * 60 / f.Scale;
    if (grid) {
        // Two rows of band are assumed here, since the real height is known after BuildFrame. At a
        // height of 600 that leaves (600 - 76) / 20 = 26 rows, and 48 rows in all give a range of
        // 0 to 22.
        const int visibleRows = qMax(1, (f.Area.height() - kDayHeader - kResourceHeader - 2 * kAllDayRow) / kRowHeight);
        verticalScrollBar()->setRange(0, qMax(0, rows - visibleRows));
        verticalScrollBar()->setPageStep(visibleRows);
        // The bar counts rows, not pixels. It is read after setRange because Qt may have lowered
        // the value to the new maximum, in which case scrollContentsBy has already run a Relayout
        // from within.
        f.FirstMinute = verticalScrollBar()->value() * f.Scale;
    } else {
        verticalScrollBar()->setRange(0, 0);
        f.FirstMinute = 0;
    }
    const int visibleCount = m_storage && !IsMerged() ? int(m_storage->VisibleResources().size()) : 0;
    if (m_resourcesPerPage > 0 && visibleCount > m_resourcesPerPage) {
        // One step of the horizontal bar is one resource: with 5 visible and 2 per page its values
        // run from 0 to 3, the same limit that ShownResources applies.
        horizontalScrollBar()->setRange(0, visibleCount - m_resourcesPerPage);
        horizontalScrollBar()->setPageStep(m_resourcesPerPage);
    } else {
        horizontalScrollBar()->setRange(0, 0);
    }
    const bool merged = f.Resources.isEmpty();
    TSchedulerStorage* storage = m_storage;
    // Decides which events belong to a resource. In the merged view the index is -1 and must not
    // reach Resource, so that case is answered first.
    BuildFrame(f, d->Events, storage, [merged, storage](const TSchedulerEvent& e, int resource) {
        return merged || !storage || e.IsSharedWithResource(storage->Resource(resource).ID);
    });
    viewport()->update();
}

void TSchedulerView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    Relayout();
}

void TSchedulerView::scrollContentsBy(int, int)
{
    // The pixels are not shifted, because headers, ruler and band must stay in place; the frame is
    // computed again for the new values. The vertical value is read in Relayout.
    m_firstResource = horizontalScrollBar()->value();
    Relayout();
}

// --- hit testing

TSchedulerView::THit TSchedulerView::HitTest(const QPoint& iPos) const
{
    THit hit;
    const TFrame& f = d->Frame;
    // Goes backwards so that the piece painted last, the one on top, is found first. The rectangle
    // is taken one pixel taller at top and bottom to make thin bars easier to hit.
    for (auto it = f.Placed.rbegin(); it != f.Placed.rend(); ++it)
        if (it->Rect.adjusted(0, -1, 0, 1).contains(iPos)) {
            hit.Event = it->Event;
            if (f.Grid && !it->AllDay) {
                // Timed events in the grid are resized at top and bottom, bars at left and right.
                // The top edge counts just on the event's first piece, since later ones begin at
                // midnight for reasons of layout.
                hit.StartEdge = iPos.y() <= it->Rect.top() + kEdge && it->First;
                hit.FinishEdge = iPos.y() >= it->Rect.bottom() - kEdge;
            } else {
                hit.StartEdge = iPos.x() <= it->Rect.left() + kEdge;
                hit.FinishEdge = iPos.x() >= it->Rect.right() - kEdge;
            }
            break;
        }
    // The cell is looked up even when an event was hit: a drag needs the time under the pointer as
    // well as the event. Valid speaks of the cell alone, so Event can be set without it.
    for (const TColumn& col : f.Columns) {
        const bool inX = iPos.x() >= col.Rect.left() && iPos.x() <= col.Rect.right();
        if (!inX)
            continue;
        if (f.Grid) {
            // The band stands for the whole day of its column, from midnight to midnight, which is
            // how a new event over full days can be begun there.
            if (iPos.y() < f.Top && iPos.y() >= f.Area.top() + f.HeaderHeight) {
                hit.AllDayBand = true;
                hit.Start = QDateTime(col.Day, QTime(0, 0));
                hit.Finish = hit.Start.addDays(1);
            } else if (iPos.y() >= f.Top) {
                // Measured from the column's own top, which already includes the scrolling. 365
                // pixels down is row 18 at a height of 20, so minute 540 and the cell 9:00 to 9:30
                // at a scale of 30.
                const int row = (iPos.y() - col.Rect.top()) / f.RowHeight;
                // Points below the last row count as the last row, so the hour stays valid;
                // without the limit the time could become 24:00.
                const int minute = qBound(0, row * f.Scale, 24 * 60 - f.Scale);
                hit.Start = QDateTime(col.Day, QTime(minute / 60, minute % 60));
                hit.Finish = WallAddSecs(hit.Start, 60 * f.Scale);
            } else {
                continue;
            }
        } else {
            if (!col.Rect.contains(iPos))
                continue;
            hit.Start = QDateTime(col.Day, QTime(0, 0));
            hit.Finish = hit.Start.addDays(1);
        }
        // Null in the merged view, where a cell belongs to no particular resource; moves and
        // selections then leave the resource out.
        hit.Resource = col.Resource >= 0 && m_storage ? m_storage->Resource(col.Resource).ID : QVariant();
        hit.Valid = true;
        break;
    }
    return hit;
}

QRect TSchedulerView::EventRect(const TSchedulerEventPtr& iEvent) const
{
    if (!iEvent)
        return {};
    const QString key = EventKey(*iEvent);
    // Gives the first piece of an event that has several, and an empty rectangle when it was not
    // placed, for instance for lack of room.
    for (const TPlaced& p : d->Frame.Placed)
        if (EventKey(*p.Event) == key)
            return p.Rect;
    return {};
}

// --- moving and resizing

namespace {
bool WholeDayMode(TSchedulerViewMode mode)
{
    return mode == TSchedulerViewMode::vmMonth || mode == TSchedulerViewMode::vmYear
           || mode == TSchedulerViewMode::vmTimeGrid;
}

// Posts changed times (and resources); the old values come back when the post fails.
void PostChanged(TSchedulerStorage* storage, const TSchedulerEventPtr& e, const TEventTimes& t,
                 const QVariant& from, const QVariant& to)
{
    // The event is changed in place, because PostEvent stores the object it is given. The copy is
    // what the catch block puts back, so a failed post does not leave the view showing times that
    // were not stored.
    const TSchedulerEvent old = *e;
    e->Start = t.Start;
    e->Finish = t.Finish;
    // The resources change just for a real target that differs from the source. Without a source
    // the target is added and the present ones stay, so null for both, as in ResizeEvent, leaves
    // the sharing alone.
    if (to.isValid() && !to.isNull() && from.toString() != to.toString()) {
        if (!from.isNull())
            e->UnshareWithResource(from);
        e->ShareWithResource(to);
    }
    try {
        storage->PostEvent(e);
    } catch (...) {
        *e = old;
        throw;
    }
}
} // namespace

bool TSchedulerView::MoveEvent(const TSchedulerEventPtr& iEvent, const QDateTime& iGrab, const QDateTime& iDrop,
                               const QVariant& iTargetResource)
{
    if (!m_storage || !iEvent || ReadOnly || !AllowMoving)
        return false;
    // With moves between resources switched off the target is null, and the drag changes the time
    // alone.
    const QVariant target = AllowMoveBetweenResources ? iTargetResource : QVariant();
    // The hook can refuse the move. It is asked before anything in the event has changed and also
    // learns the resource under the pointer.
    if (OnBeforeMove && !OnBeforeMove(iEvent, iTargetResource))
        return false;
    // In views without a time scale, and for events in the band, the shift is made in whole days;
    // elsewhere it follows the grid's scale.
    const bool wholeDays = WholeDayMode(m_mode) || IsWholeDayEvent(*iEvent);
    const TEventTimes t = MovedTimes({iEvent->Start, iEvent->Finish}, iGrab, iDrop, m_layout.TimeScale, wholeDays);
    // An event dropped where it was is not posted. A new resource alone counts as a change, even
    // if the time is the same.
    if (t.Start == iEvent->Start && (!target.isValid() || iEvent->IsSharedWithResource(target)))
        return false;
    // The column it leaves: where the drag began, else its one resource.
    QVariant from = d->DragResource;
    // The resource stored by the last drag may not belong to this event, for instance when the
    // move is called from outside. Then its one resource is taken; with several or none there is
    // no clear source, and null keeps the existing sharing.
    if (!iEvent->IsSharedWithResource(from))
        from = iEvent->ResourceIDs().size() == 1 ? QVariant(iEvent->ResourceIDs().first()) : QVariant();
    PostChanged(m_storage, iEvent, t, from, target);
    // Selected again after the post, since the changed signal may have rebuilt the list and
    // dropped the old key. An exception from the post leaves before this point, so the hook below
    // hears of stored changes alone.
    SelectEvent(iEvent);
    if (OnEventChanged)
        OnEventChanged(iEvent);
    return true;
}

bool TSchedulerView::ResizeEvent(const TSchedulerEventPtr& iEvent, TResizeEdge iEdge, const QDateTime& iTo)
{
    if (!m_storage || !iEvent || ReadOnly || !AllowResizing)
        return false;
    if (OnBeforeResize && !OnBeforeResize(iEvent))
        return false;
    const bool wholeDays = WholeDayMode(m_mode) || IsWholeDayEvent(*iEvent);
    const TEventTimes t = ResizedTimes({iEvent->Start, iEvent->Finish}, iEdge, iTo, m_layout.TimeScale, wholeDays);
    // Dropping the edge back in its old place stores nothing and does not call OnEventChanged.
    if (t == TEventTimes{iEvent->Start, iEvent->Finish})
        return false;
    PostChanged(m_storage, iEvent, t, QVariant(), QVariant());
    SelectEvent(iEvent);
    if (OnEventChanged)
        OnEventChanged(iEvent);
    return true;
}

// --- mouse and keys

void TSchedulerView::mousePressEvent(QMouseEvent* e)
{
    // A press in the view drops an open editor without creating its event. It is deleted later,
    // and the pointer is cleared at once so that nothing uses it in the meantime.
    if (d->Editor) {
        d->Editor->deleteLater();
        d->Editor = nullptr;
    }
    const THit hit = HitTest(e->position().toPoint());
    d->PressPos = e->position().toPoint();
    // The state of the last drag is cleared before any of the returns below; a stale preview would
    // otherwise be posted at the next release.
    d->DragStarted = false;
    d->HasPreview = false;
    d->Drag = TImpl::TDrag::None;
    if (!hit.Valid && !hit.Event)
        return;
    if (hit.Event) {
        const bool add = e->modifiers() & Qt::ControlModifier;
        const bool wasSelected = d->SelectedKeys.contains(EventKey(*hit.Event));
        // A right click on a selected event keeps the whole selection, so a context menu can act
        // on several events. On an unselected one it selects that event first.
        if (!(e->button() == Qt::RightButton && wasSelected))
            SelectEvent(hit.Event, add);
        if (e->button() == Qt::LeftButton && !ReadOnly) {
            d->DragEvent = hit.Event;
            d->DragGrab = hit.Start;
            d->DragResource = hit.Resource;
            // The edges come before the body, and the start before the finish, which matters on
            // bars so narrow that both edges lie under the pointer. If resizing is not allowed,
            // the edges move the event like the rest of it.
            d->Drag = hit.StartEdge && AllowResizing    ? TImpl::TDrag::ResizeStart
                      : hit.FinishEdge && AllowResizing ? TImpl::TDrag::ResizeFinish
                      : AllowMoving                     ? TImpl::TDrag::Move
                                                        : TImpl::TDrag::None;
        }
        return;
    }
    if (e->button() == Qt::RightButton && m_selStart <= hit.Start && hit.Finish <= m_selFinish)
        return; // a right click inside the selection keeps it
    ClearEventSelection();
    if (e->modifiers() & Qt::ShiftModifier && d->AnchorStart.isValid()) {
        SetSelection(std::min(d->AnchorStart, hit.Start), std::max(d->AnchorStart.addSecs(1), hit.Finish), hit.Resource);
    } else {
        // A plain press makes its cell the anchor; a drag, or a later press with Shift, extends
        // the selection from there.
        d->AnchorStart = hit.Start;
        SetSelection(hit.Start, hit.Finish, hit.Resource);
    }
    if (e->button() == Qt::LeftButton)
        d->Drag = TImpl::TDrag::Cells;
}

void TSchedulerView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // No button action is under way, so just the cursor is set: vertical arrows for timed events
    // in the grid, horizontal ones for bars.
    if (d->Drag == TImpl::TDrag::None) {
        const THit hit = HitTest(pos);
        const bool grid = d->Frame.Grid;
        if (hit.Event && !ReadOnly && AllowResizing && (hit.StartEdge || hit.FinishEdge))
            viewport()->setCursor(grid && !IsWholeDayEvent(*hit.Event) ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    // A hand that shakes during a click must not move an event. Once the drag has begun the
    // distance is no longer tested, so it can be brought back to where it started.
    if (!d->DragStarted && (pos - d->PressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    d->DragStarted = true;
    const THit hit = HitTest(pos);
    // Outside the cells the last preview stays as it was.
    if (!hit.Valid)
        return;
    if (d->Drag == TImpl::TDrag::Cells) {
        // The cell of the anchor stays selected in both directions: with the anchor at 10:00 and a
        // scale of 30, dragging up to 9:00 selects 9:00 to 10:30. The resource stays that of the
        // press even if the pointer crosses into another column.
        SetSelection(std::min(d->AnchorStart, hit.Start),
                     std::max(hit.Finish, d->AnchorStart.addSecs(60 * m_layout.TimeScale)), m_selResource);
        return;
    }
    const TSchedulerEventPtr& ev = d->DragEvent;
    const bool wholeDays = WholeDayMode(m_mode) || IsWholeDayEvent(*ev);
    // Uses the same function and arguments as MoveEvent, so the dashed outline shows where the
    // event will go. The event itself is not changed until the button is released.
    if (d->Drag == TImpl::TDrag::Move)
        d->Preview = MovedTimes({ev->Start, ev->Finish}, d->DragGrab, hit.Start, m_layout.TimeScale, wholeDays);
    else
        d->Preview = ResizedTimes({ev->Start, ev->Finish},
                                  d->Drag == TImpl::TDrag::ResizeStart ? TResizeEdge::reStart : TResizeEdge::reFinish,
                                  d->Drag == TImpl::TDrag::ResizeFinish && wholeDays ? hit.Start : hit.Start,
                                  m_layout.TimeScale, wholeDays);
    d->PreviewResource = hit.Resource;
    d->HasPreview = true;
    viewport()->update();
}

void TSchedulerView::mouseReleaseEvent(QMouseEvent* e)
{
    // The drag is ended before any hook runs, since a hook may open a dialog and mouse events
    // could arrive meanwhile.
    const TImpl::TDrag drag = d->Drag;
    d->Drag = TImpl::TDrag::None;
    const bool preview = d->HasPreview;
    d->HasPreview = false;
    viewport()->update();
    // A click without movement stops here, as does a drag over cells, which has no preview. The
    // selection was already made by press and move.
    if (!d->DragStarted || !preview || !d->DragEvent)
        return;
    const THit hit = HitTest(e->position().toPoint());
    // Holds the event through the post, which can make the storage announce a change and the view
    // rebuild its list.
    const TSchedulerEventPtr ev = d->DragEvent;
    d->DragEvent.reset();
    RunGuarded([&] {
        // Dropped outside the cells, the event gets its grab time as the drop time and no
        // resource, so there is nothing to shift.
        if (drag == TImpl::TDrag::Move)
            MoveEvent(ev, d->DragGrab, hit.Valid ? hit.Start : d->DragGrab, hit.Resource);
        else if (drag == TImpl::TDrag::ResizeStart || drag == TImpl::TDrag::ResizeFinish) {
            const bool wholeDays = WholeDayMode(m_mode) || IsWholeDayEvent(*ev);
            const TResizeEdge edge = drag == TImpl::TDrag::ResizeStart ? TResizeEdge::reStart : TResizeEdge::reFinish;
            QDateTime to = hit.Valid ? hit.Start : (edge == TResizeEdge::reStart ? ev->Start : ev->Finish);
            // The finish edge takes the end of the cell it is dropped on: on the cell 10:00 to
            // 10:30 the event then ends at 10:30. The start edge, and events of whole days, use
            // the cell's start.
            if (!wholeDays && edge == TResizeEdge::reFinish && hit.Valid)
                to = hit.Finish;
            ResizeEvent(ev, edge, to);
        }
    });
}

void TSchedulerView::mouseDoubleClickEvent(QMouseEvent* e)
{
    const THit hit = HitTest(e->position().toPoint());
    RunGuarded([&] {
        // In the year a double click on a free day opens that day, by the hook if one is set and
        // else by switching to the day view.
        if (m_mode == TSchedulerViewMode::vmYear && hit.Valid && !hit.Event) {
            if (OnYearDayDoubleClick)
                OnYearDayDoubleClick(hit.Start.date());
            else
                GoToDate(hit.Start.date(), TSchedulerViewMode::vmDay);
            return;
        }
        if (hit.Event) {
            if (OnOpenEvent)
                OnOpenEvent(ResolveEvent(hit.Event));
        } else if (hit.Valid && OnNewEvent && !ReadOnly) {
            // The first press of the double click has already selected the cell, or the selection
            // made there, so the selection is what counts and not the cell hit now.
            OnNewEvent(m_selStart, m_selFinish, m_selResource);
        }
    });
}

void TSchedulerView::keyPressEvent(QKeyEvent* e)
{
    const int step = 60 * m_layout.TimeScale;
    const bool grid = d->Frame.Grid;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Moves the selected cells. Without Shift the selection becomes one cell at the new place;
    // with Shift its start stays and its end moves. From 9:00 to 9:30, Down gives 9:30 to 10:00
    // and Shift with Down 9:00 to 10:00.
    const auto moveCells = [&](qint64 secs) {
        ClearEventSelection();
        if (!d->AnchorStart.isValid() || !shift)
            d->AnchorStart = m_selStart;
        const qint64 cell = grid ? step : 86400;
        QDateTime start = shift ? m_selStart : WallAddSecs(m_selStart, secs);
        QDateTime finish = shift ? WallAddSecs(m_selFinish, secs) : WallAddSecs(start, cell);
        // Shrinking with Shift stops at one cell, so the end never reaches or passes the start.
        if (finish <= start)
            finish = WallAddSecs(start, cell);
        SetSelection(start, finish, m_selResource);
        // Follows the selection out of the shown days. GoToDate leaves the new selection in place
        // if the days then shown contain it.
        if (start.date() < FirstVisibleDay() || start.date() > LastVisibleDay())
            GoToDate(start.date());
    };
    switch (e->key()) {
    case Qt::Key_Up:
        // Up and Down go by one row of the time grid and elsewhere by a week, which is one row of
        // the month. Left and Right go by a day in all modes.
        moveCells(grid ? -step : -7 * 86400);
        return;
    case Qt::Key_Down:
        moveCells(grid ? step : 7 * 86400);
        return;
    case Qt::Key_Left:
        moveCells(-86400);
        return;
    case Qt::Key_Right:
        moveCells(86400);
        return;
    case Qt::Key_PageDown:
        Next();
        return;
    case Qt::Key_PageUp:
        Previous();
        return;
    case Qt::Key_Delete:
        // The view does not delete by itself: the key just passes the focused event to the hook,
        // and without a hook nothing happens.
        if (TSchedulerEventPtr ev = SelectedEvent(); ev && OnDeleteEvent && !ReadOnly)
            RunGuarded([&] { OnDeleteEvent(ev); });
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunGuarded([&] {
            // Opening works in a read-only view as well; creating does not.
            if (TSchedulerEventPtr ev = SelectedEvent()) {
                if (OnOpenEvent)
                    OnOpenEvent(ev);
            } else if (OnNewEvent && !ReadOnly) {
                OnNewEvent(m_selStart, m_selFinish, m_selResource);
            }
        });
        return;
    default:
        break;
    }
    const QString text = e->text();
    // A printable character typed while no event has the focus starts a new event with that
    // character. Ctrl and Alt are left out so that shortcuts do not open an editor.
    if (AllowInplaceCreate && !ReadOnly && OnInplaceCreate && !SelectedEvent() && !text.isEmpty()
        && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // An editor over the selected cells; Enter creates the event.
        auto* editor = new TInplaceEditor(viewport());
        d->Editor = editor;
        QRect r;
        // Looks for the column of the selected day and resource. In the merged view, where columns
        // have resource -1, the day alone decides.
        for (const TColumn& col : d->Frame.Columns)
            if (col.Day == m_selStart.date()
                && (col.Resource < 0 || !m_storage || m_storage->Resource(col.Resource).ID == m_selResource)) {
                r = QRect(col.Rect.left() + 1, 0, col.Rect.width() - 2, 22);
                if (d->Frame.Grid) {
                    const int minutes = m_selStart.time().hour() * 60 + m_selStart.time().minute();
                    // The editor sits on the row that holds the start: 9:40 at a scale of 30 is
                    // 580 / 30 = 19 rows, so 380 pixels below the column's top.
                    r.moveTop(col.Rect.top() + minutes / d->Frame.Scale * d->Frame.RowHeight);
                } else {
                    r.moveTop(col.Rect.top() + kMonthLine);
                }
                break;
            }
        // If the selected day has no column on screen, the editor appears at the left edge under
        // the headers, so typing is not lost.
        editor->setGeometry(r.isValid() ? r : QRect(kRulerWidth, d->Frame.Top, 160, 22));
        editor->setText(text);
        editor->show();
        editor->setFocus();
        // Copied for the slot, because the selection may change while the editor is open and the
        // event belongs to the cells it was opened on.
        const QDateTime start = m_selStart, finish = m_selFinish;
        const QVariant resource = m_selResource;
        // The editor is put away and the focus returned before the hook runs, so a message or
        // dialog from it does not appear over an open editor. Deletion must wait, as this runs
        // inside the editor's own signal. A blank text creates nothing.
        connect(editor, &QLineEdit::returnPressed, this, Guarded([this, editor, start, finish, resource] {
                    const QString caption = editor->text();
                    editor->hide();
                    editor->deleteLater();
                    d->Editor = nullptr;
                    setFocus();
                    if (!caption.trimmed().isEmpty())
                        OnInplaceCreate(start, finish, resource, caption);
                }));
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void TSchedulerView::contextMenuEvent(QContextMenuEvent* e)
{
    if (OnContextMenu)
        RunGuarded([&] { OnContextMenu(e->globalPos()); });
}

bool TSchedulerView::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const THit hit = HitTest(help->pos());
        // Over free cells a hint still on screen is removed, and the event counts as handled so
        // that no other tooltip takes its place.
        if (!hit.Event) {
            QToolTip::hideText();
            return true;
        }
        const QLocale de(QLocale::German, QLocale::Germany);
        QString hint = DisplayText(hit.Event);
        // An event flagged as all-day shows its start date alone; any other shows date and time of
        // the start and the time of the finish.
        hint += QLatin1Char('\n')
                + (hit.Event->AllDay() ? de.toString(hit.Event->Start.date(), QStringLiteral("dd.MM.yyyy"))
                                       : de.toString(hit.Event->Start, QStringLiteral("dd.MM.yyyy HH:mm")) + QStringLiteral(" - ")
                                             + de.toString(hit.Event->Finish, QStringLiteral("HH:mm")));
        if (!hit.Event->Location.isEmpty())
            hint += QLatin1Char('\n') + hit.Event->Location;
        // The hook gets the finished text by reference and may extend or replace it.
        if (OnHintText)
            OnHintText(hit.Event, hint);
        QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// --- painting

QString TSchedulerView::DisplayText(const TSchedulerEventPtr& iEvent) const
{
    QString text = iEvent->Caption;
    // The hook can change the caption for display; the event keeps its own.
    if (OnEventText)
        OnEventText(iEvent, text);
    return text;
}

namespace {

// What PaintFrame needs to know beyond the frame. Passing it as functions lets the same painting
// serve the screen and a printed page. Apart from Bold, which is tested before use, the functions
// are called untested and must be set.
struct TPaintHooks {
    std::function<QString(const TSchedulerEventPtr&)> Text;
    std::function<QString(const TSchedulerEventPtr&)> Message;
    std::function<QList<QPixmap>(const TSchedulerEventPtr&)> Images;
    std::function<QColor(const TSchedulerEventPtr&, int)> TextColor;
    std::function<bool(const TSchedulerEventPtr&)> Selected;
    std::function<QString(int)> ResourceName;
    QTime WorkStart, WorkFinish;
    QDateTime SelStart, SelFinish;
    QVariant SelResource;
    std::function<QVariant(int)> ResourceID;
    std::function<bool(const QDate&)> Bold;
    bool ShowTimes = false;
};

void PaintFrame(QPainter& p, const TFrame& f, const TPaintHooks& h)
{
    // Names of days and months are German whatever the locale of the system.
    const QLocale de(QLocale::German, QLocale::Germany);
    const QColor line(200, 200, 200), header(235, 235, 240), work(255, 255, 255), free(242, 242, 236),
        selection(170, 200, 240);
    p.fillRect(f.Area, free);
    p.setPen(line);
    const QFont base = p.font();
    QFont bold = base;
    bold.setBold(true);
    // A cell counts as selected when it overlaps the selected time; touching ends do not count, so
    // 9:00 to 9:30 does not mark the cell at 9:30. Merged columns and a selection without a
    // resource match any column.
    const auto selected = [&](const TColumn& col, const QDateTime& s, const QDateTime& t) {
        const bool sameResource = col.Resource < 0 || h.ResourceID(col.Resource).toString() == h.SelResource.toString()
                                  || h.SelResource.isNull();
        return sameResource && s < h.SelFinish && t > h.SelStart;
    };
    // A whole day's cell: the weekend darker, the selection marked.
    const auto dayCell = [&](const TColumn& col) {
        const QDateTime s(col.Day, QTime(0, 0));
        QColor fill = col.Day.dayOfWeek() >= 6 ? free : work;
        if (selected(col, s, s.addDays(1)))
            fill = selection;
        p.fillRect(col.Rect, fill);
        p.setPen(line);
        p.drawRect(col.Rect);
    };
    if (f.Grid) {
        const int rows = 24 * 60 / f.Scale;
        p.save();
        // Scrolled columns begin above Top, and without the clip their upper rows would be painted
        // into the area of headers and band.
        p.setClipRect(QRect(f.Area.left(), f.Top, f.Area.width(), f.Area.bottom() - f.Top + 1));
        for (const TColumn& col : f.Columns)
            for (int r = 0; r < rows; ++r) {
                const QRect cell(col.Rect.left(), col.Rect.top() + r * f.RowHeight, col.Rect.width(), f.RowHeight);
                // Rows out of sight are skipped, which saves most of the work at a fine scale,
                // where a day has up to 288 rows in each column.
                if (cell.bottom() < f.Top || cell.top() > f.Area.bottom())
                    continue;
                const QDateTime s(col.Day, QTime(r * f.Scale / 60, r * f.Scale % 60));
                const QDateTime t = s.addSecs(60 * f.Scale);
                // The day's last row ends at 0:00, which would count as before the end of work;
                // the test for midnight keeps it from being shown as working time.
                const bool isWork = s.time() >= h.WorkStart && t.time() <= h.WorkFinish && t.time() != QTime(0, 0)
                                    && col.Day.dayOfWeek() <= 5;
                p.fillRect(cell, selected(col, s, t) ? selection : isWork ? work : free);
                p.setPen(line);
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
                p.drawLine(cell.topLeft(), cell.bottomLeft());
            }
        // The time ruler.
        for (int r = 0; r < rows; ++r) {
            // The ruler takes its top from the first column, so it scrolls with the cells.
            const int y = f.Columns.empty() ? f.Top : f.Columns.front().Rect.top() + r * f.RowHeight;
            if (y + f.RowHeight < f.Top || y > f.Area.bottom())
                continue;
            const QRect cell(f.Area.left(), y, kRulerWidth, f.RowHeight);
            p.fillRect(cell, header);
            p.setPen(Qt::darkGray);
            const int minute = r * f.Scale;
            // Just full hours get a label, except at a scale of an hour, where each row has one.
            if (minute % 60 == 0 || f.Scale >= 60)
                p.drawText(cell.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignTop,
                           QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0')));
            p.setPen(line);
            p.drawLine(cell.bottomLeft(), cell.bottomRight());
        }
        p.restore();
        // All-day band and headers.
        for (const TColumn& col : f.Columns) {
            const QRect band(col.Rect.left(), f.Area.top() + f.HeaderHeight, col.Rect.width(), f.AllDayHeight);
            // The band is marked for a selection of whole days, known by both ends being at
            // midnight. Without that test, selecting 9:00 to 10:00 would also colour the band
            // above.
            p.fillRect(band, selected(col, QDateTime(col.Day, QTime(0, 0)), QDateTime(col.Day.addDays(1), QTime(0, 0)))
                                     && h.SelFinish.time() == QTime(0, 0) && h.SelStart.time() == QTime(0, 0)
                                 ? selection
                                 : QColor(225, 228, 235));
            p.setPen(line);
            p.drawRect(band);
            const QRect dayHead(col.Rect.left(), f.Area.top() + (f.Resources.isEmpty() ? 0 : kResourceHeader),
                                col.Rect.width(), kDayHeader);
            p.fillRect(dayHead, col.Day == QDate::currentDate() ? QColor(250, 225, 150) : header);
            p.drawRect(dayHead);
            p.setPen(Qt::black);
            p.drawText(dayHead, Qt::AlignCenter,
                       DayHeading(de, col.Day, p.fontMetrics(), dayHead.width() - 4, col.Rect.width() > 110));
        }
        // Grouped by date, the resources alternate from column to column, so the name stands over
        // each column; grouped otherwise, one heading spans the resource's block of days.
        if (!f.Resources.isEmpty() && f.ByDate) {
            const int dayCount = int(f.Days.size());
            for (int r = 0; r < f.Resources.size(); ++r)
                for (int i = 0; i < dayCount; ++i) {
                    const QRect a = f.Columns[size_t(r * dayCount + i)].Rect;
                    const QRect head(a.left(), f.Area.top(), a.width(), kResourceHeader);
                    p.fillRect(head, header.darker(105));
                    p.setPen(line);
                    p.drawRect(head);
                    p.setPen(Qt::black);
                    p.drawText(head, Qt::AlignCenter, h.ResourceName(f.Resources[r]));
                }
        } else if (!f.Resources.isEmpty()) {
            const int dayCount = int(f.Days.size());
            for (int r = 0; r < f.Resources.size(); ++r) {
                const QRect a = f.Columns[size_t(r * dayCount)].Rect, b = f.Columns[size_t(r * dayCount + dayCount - 1)].Rect;
                const QRect head(a.left(), f.Area.top(), b.right() - a.left() + 1, kResourceHeader);
                p.fillRect(head, header.darker(105));
                p.setPen(line);
                p.drawRect(head);
                p.setPen(Qt::black);
                p.drawText(head, Qt::AlignCenter, h.ResourceName(f.Resources[r]));
            }
        }
        // The corner above the ruler is filled last, over anything painted there before.
        p.fillRect(QRect(f.Area.left(), f.Area.top(), kRulerWidth, f.Top - f.Area.top()), header);
    } else if (f.Mode == TSchedulerViewMode::vmYear) {
        // Must match the left margin that BuildFrame gives the year.
        const int left = f.Area.left() + 70;
        for (int m = 1; m <= 12; ++m) {
            const QRect label(f.Area.left(), f.Top + (f.Columns.empty() ? 0 : (f.Area.bottom() - f.Top) * (m - 1) / 12), 70,
                              (f.Area.bottom() - f.Top) / 12);
            p.fillRect(label, header);
            p.setPen(Qt::black);
            p.drawText(label, Qt::AlignCenter, de.standaloneMonthName(m));
        }
        for (int s = 0; s < 37; ++s) {
            const int x0 = left + (f.Area.right() - left) * s / 37, x1 = left + (f.Area.right() - left) * (s + 1) / 37;
            const QRect head(x0, f.Area.top(), x1 - x0, kDayHeader);
            p.fillRect(head, header);
            p.setPen(Qt::black);
            // Position 0 is a Monday and the names repeat every seven: position 36 gives 36 % 7 +
            // 1 = 2, a Tuesday, which is where the 31st of a month beginning on Sunday falls.
            p.drawText(head, Qt::AlignCenter, de.dayName(s % 7 + 1, QLocale::NarrowFormat));
        }
        for (const TColumn& col : f.Columns) {
            dayCell(col);
            // Days with events have bold numbers, which still marks them when their bars found no
            // room. The base font is set again after the loop.
            p.setFont(h.Bold && h.Bold(col.Day) ? bold : base);
            p.setPen(Qt::black);
            // The number at the top, the events' bars below it.
            p.drawText(QRect(col.Rect.left(), col.Rect.top(), col.Rect.width(), qMin(14, col.Rect.height() / 2)),
                       Qt::AlignCenter, QString::number(col.Day.day()));
        }
        p.setFont(base);
    } else {
        // Month cells or timeline columns.
        for (const TColumn& col : f.Columns) {
            dayCell(col);
            if (f.Mode == TSchedulerViewMode::vmMonth && col.Hidden > 0) {
                // How many more the day holds than it shows.
                p.setPen(Qt::darkGray);
                p.drawText(col.Rect.adjusted(2, 0, -3, 0), Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("+%1").arg(col.Hidden));
            }
            // Today's number is red. The first of a month also carries the month's name as long as
            // the cell is wide enough, and else just "1".
            if (f.Mode == TSchedulerViewMode::vmMonth) {
                p.setPen(col.Day == QDate::currentDate() ? Qt::red : Qt::black);
                const QRect label = col.Rect.adjusted(2, 0, -3, 0);
                p.drawText(label, Qt::AlignRight | Qt::AlignTop,
                           col.Day.day() == 1 ? FittingText(p.fontMetrics(), label.width(),
                                                            {de.toString(col.Day, QStringLiteral("d. MMM")), QStringLiteral("1")})
                                              : QString::number(col.Day.day()));
            }
        }
        // Column headers.
        if (f.Mode == TSchedulerViewMode::vmMonth) {
            // The week days' names over their columns and the resources'
            // names: grouped by resource a resource over its block of days,
            // by date a day over its resources' columns.
            const int slotCount = qMax(1, int(f.Resources.size()));
            const bool named = !f.Resources.isEmpty();
            const int days = f.Compress ? 6 : 7;
            // Left and right edge of a heading, from the first slot's cell to the last one's.
            // Reading them from MonthCellRect keeps headings over their cells for either grouping
            // and for a shared weekend column.
            const auto span = [&](int day, int firstSlot, int lastSlot) {
                const QRect l = MonthCellRect(f, day, firstSlot), r = MonthCellRect(f, day, lastSlot);
                return std::pair<int, int>(l.left(), r.right());
            };
            const auto headCell = [&](const QRect& head, const QString& text, const QColor& fill) {
                p.fillRect(head, fill);
                p.setPen(line);
                p.drawRect(head);
                p.setPen(Qt::black);
                // The text without its dots is the shorter second choice when an abbreviated name
                // does not fit.
                QString shortText = text;
                shortText.remove(QLatin1Char('.'));
                p.drawText(head, Qt::AlignCenter, FittingText(p.fontMetrics(), head.width() - 2, {text, shortText}));
            };
            const auto dayName = [&](int day) {
                // With Saturday and Sunday in one column there are six headings, and the sixth
                // carries both names.
                return f.Compress && day == 5 ? de.dayName(6, QLocale::ShortFormat) + QLatin1Char('/')
                                                    + de.dayName(7, QLocale::ShortFormat)
                                              : de.dayName(day + 1, QLocale::ShortFormat);
            };
            const int upper = f.Area.top(), lower = f.Area.top() + (named ? kResourceHeader : 0);
            for (int day = 0; day < days; ++day)
                for (int b = 0; b < slotCount; ++b) {
                    if (f.ByDate) {
                        // The day's heading spans the columns of all its resources, so it is
                        // painted once, with the first of them.
                        if (b == 0) {
                            const auto [x0, x1] = span(day, 0, slotCount - 1);
                            headCell(QRect(x0, upper, x1 - x0 + 1, kDayHeader), dayName(day), header);
                        }
                        if (named) {
                            const auto [x0, x1] = span(day, b, b);
                            headCell(QRect(x0, upper + kDayHeader, x1 - x0 + 1, kResourceHeader),
                                     h.ResourceName(f.Resources[b]), header.darker(105));
                        }
                    } else {
                        const auto [x0, x1] = span(day, b, b);
                        headCell(QRect(x0, lower, x1 - x0 + 1, kDayHeader), dayName(day), header);
                        // The resource's name is painted once per block, with its first day, and
                        // reaches to the block's last day.
                        if (named && day == 0) {
                            const int right = span(days - 1, b, b).second;
                            headCell(QRect(x0, upper, right - x0 + 1, kResourceHeader), h.ResourceName(f.Resources[b]),
                                     header.darker(105));
                        }
                    }
                }
        } else {
            // The first row of columns is enough for the headings, as the rows of the other
            // resources have the same days and edges.
            const int perRow = int(f.Days.size());
            for (int i = 0; i < perRow && i < int(f.Columns.size()); ++i) {
                const QRect c = f.Columns[size_t(i)].Rect;
                const QRect head(c.left(), f.Area.top(), c.width(), kDayHeader);
                p.fillRect(head, header);
                p.setPen(line);
                p.drawRect(head);
                p.setPen(Qt::black);
                p.drawText(head, Qt::AlignCenter, DayHeading(de, f.Days[size_t(i)], p.fontMetrics(), head.width() - 4, false));
                if (f.HourStep >= 24)
                    continue;
                // The hour scale under the day, its marks through the rows.
                const QRect hours(c.left(), f.Area.top() + kDayHeader, c.width(), kDayHeader);
                p.fillRect(hours, header.lighter(103));
                p.setPen(line);
                p.drawRect(hours);
                for (int hour = 0; hour < 24; hour += f.HourStep) {
                    // Each mark is computed from the full width, so rounding does not add up: 240
                    // pixels with a step of 6 hours give marks at 0, 60, 120 and 180. At hour 0 no
                    // line is needed, the day's own border being there.
                    const int x = c.left() + c.width() * hour / 24;
                    const int next = c.left() + c.width() * (hour + f.HourStep) / 24;
                    if (hour > 0) {
                        p.setPen(QColor(225, 225, 225));
                        p.drawLine(x, f.Top, x, f.Area.bottom());
                        p.setPen(line);
                        p.drawLine(x, hours.top() + kDayHeader / 2, x, hours.bottom());
                    }
                    p.setPen(Qt::darkGray);
                    p.drawText(QRect(x + 1, hours.top(), next - x - 1, kDayHeader), Qt::AlignLeft | Qt::AlignVCenter,
                               QString::number(hour));
                }
            }
            for (int r = 0; r < f.Resources.size(); ++r) {
                const QRect c = f.Columns[size_t(r * perRow)].Rect;
                // The width of 100 is the same margin that BuildFrame leaves for the names in the
                // timeline.
                const QRect head(f.Area.left(), c.top(), 100, c.height());
                p.fillRect(head, header);
                p.setPen(Qt::black);
                p.drawText(head.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, h.ResourceName(f.Resources[r]));
            }
        }
    }
    // Events.
    p.save();
    // Keeps events off the ruler and the headers, but lets the band's bars through, which lie just
    // below the headers.
    if (f.Grid)
        p.setClipRect(QRect(f.Area.left() + kRulerWidth, f.Area.top() + f.HeaderHeight, f.Area.width(),
                            f.Area.height() - f.HeaderHeight));
    for (const TPlaced& pl : f.Placed) {
        const TSchedulerEventPtr& e = pl.Event;
        if (f.Grid && !pl.AllDay && pl.Rect.bottom() < f.Top)
            continue;
        const QColor back = WindowsColor(e->LabelColor, QColor(255, 255, 255));
        // White events get a faint tint, because they would otherwise not stand out from the white
        // of the working hours.
        p.fillRect(pl.Rect, back == Qt::white ? QColor(250, 250, 255) : back);
        const bool isSelected = h.Selected(e);
        p.setPen(isSelected ? QPen(Qt::black, 2) : QPen(QColor(90, 90, 140)));
        p.drawRect(pl.Rect.adjusted(0, 0, -1, -1));
        // A bar too low for a line of text (the year view) stays a bar.
        if (pl.Rect.height() < p.fontMetrics().height() - 4)
            continue;
        QRect r = pl.Rect.adjusted(3, 1, -2, -1);
        // Each picture is at most 16 pixels high and moves the left edge of the text to the right,
        // so text and pictures do not overlap.
        for (const QPixmap& px : h.Images(e)) {
            const int size = qMin(r.height(), 16);
            p.drawPixmap(QRect(r.left(), r.top() + 1, size, size), px);
            r.setLeft(r.left() + size + 2);
        }
        p.setPen(h.TextColor(e, pl.Resource));
        QString text = h.Text(e);
        // Times are added to timed events in the grid if asked for; the month puts the start
        // before events that are not all-day, as its cells have no time scale to read it from.
        if (h.ShowTimes && !pl.AllDay && f.Grid)
            text = e->Start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + e->Finish.toString(QStringLiteral("HH:mm"))
                   + QLatin1Char(' ') + text;
        if (!f.Grid && !e->AllDay() && f.Mode == TSchedulerViewMode::vmMonth)
            text = e->Start.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + text;
        if (!e->Location.isEmpty() && f.Grid && !pl.AllDay)
            text += QStringLiteral(" (") + e->Location + QLatin1Char(')');
        // With a height of more than two lines the text wraps and the message follows on a new
        // line; lower events get a single line cut to the width.
        if (f.Grid && !pl.AllDay && r.height() > 2 * p.fontMetrics().height()) {
            const QString message = h.Message(e);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       message.isEmpty() ? text : text + QLatin1Char('\n') + message);
        } else {
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        }
    }
    p.restore();
}

} // namespace

namespace {
// What every drawing of a view asks the view's hooks.
TPaintHooks HooksOf(const TSchedulerView* v)
{
    // The functions keep the bare pointer to the view, so the result is meant for the drawing at
    // hand and must not outlive the view.
    TPaintHooks h;
    h.Text = [v](const TSchedulerEventPtr& e) {
        QString text = e->Caption;
        if (v->OnEventText)
            v->OnEventText(e, text);
        return text;
    };
    h.Message = [v](const TSchedulerEventPtr& e) {
        QString m = e->Message;
        // Rich text would show its control words if painted as it is, so it is emptied first; the
        // event keeps it.
        if (m.startsWith(QLatin1String("{\\rtf")))
            m.clear(); // rich text: the hook gives the plain text
        if (v->OnEventMessage)
            v->OnEventMessage(e, m);
        return m;
    };
    h.Images = [v](const TSchedulerEventPtr& e) {
        QList<QPixmap> images;
        if (v->OnEventImages)
            v->OnEventImages(e, images);
        return images;
    };
    h.TextColor = [v](const TSchedulerEventPtr& e, int resource) {
        QColor c = Qt::black;
        if (v->OnEventTextColor)
            v->OnEventTextColor(e, resource >= 0 && v->Storage() ? v->Storage()->Resource(resource).ID : QVariant(), c);
        return c;
    };
    // By default no event is shown as selected, which suits the printed page; paintEvent puts in
    // its own test.
    h.Selected = [](const TSchedulerEventPtr&) { return false; };
    h.ResourceName = [v](int i) { return v->Storage() ? v->Storage()->Resource(i).Name : QString(); };
    h.ResourceID = [v](int i) { return v->Storage() ? v->Storage()->Resource(i).ID : QVariant(); };
    h.WorkStart = v->WorkStart();
    h.WorkFinish = v->WorkFinish();
    return h;
}
} // namespace

void TSchedulerView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    TPaintHooks h = HooksOf(this);
    h.Selected = [this](const TSchedulerEventPtr& e) { return d->SelectedKeys.contains(EventKey(*e)); };
    // While events are selected the cells are not marked: the empty times overlap no cell.
    h.SelStart = d->SelectedKeys.isEmpty() ? m_selStart : QDateTime();
    h.SelFinish = d->SelectedKeys.isEmpty() ? m_selFinish : QDateTime();
    h.SelResource = m_selResource;
    h.ShowTimes = m_layout.AlwaysShowEventTime;
    std::vector<QDate> bold;
    if (m_mode == TSchedulerViewMode::vmYear && m_storage && !d->Frame.Days.empty()) {
        bold = m_storage->DaysWithEvents(d->Frame.Days.front(), d->Frame.Days.back());
        // The binary search needs the days in ascending order. The function refers to the local
        // list, which lives until the end of this paint, longer than h is used.
        h.Bold = [&bold](const QDate& day) { return std::binary_search(bold.begin(), bold.end(), day); };
    }
    PaintFrame(p, d->Frame, h);
    if (d->HasPreview && d->DragEvent) {
        // Where the event would go.
        TFrame ghost = d->Frame;
        // The preview changes a copy, so the event keeps its stored times until the drop.
        auto copy = std::make_shared<TSchedulerEvent>(*d->DragEvent);
        copy->Start = d->Preview.Start;
        copy->Finish = d->Preview.Finish;
        const QVariant target = AllowMoveBetweenResources ? d->PreviewResource : QVariant();
        TSchedulerStorage* storage = m_storage;
        const bool merged = ghost.Resources.isEmpty();
        const QVariant source = d->DragResource;
        // The copied frame is built again with this one event, so the outline follows the same
        // rules as real events, pieces across days included. As it is alone in the frame, it gets
        // the full width of its column.
        BuildFrame(ghost, {copy}, storage, [&](const TSchedulerEvent& e, int resource) {
            if (merged || !storage)
                return true;
            const QVariant id = storage->Resource(resource).ID;
            // Dragged to another resource, the outline appears under the target and no longer
            // under the source, but still under any other resource the event is shared with, as
            // PostChanged will leave it.
            if (target.isValid() && !target.isNull() && source.toString() != target.toString())
                return id.toString() == target.toString()
                       || (e.IsSharedWithResource(id) && id.toString() != source.toString());
            return e.IsSharedWithResource(id);
        });
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(QColor(100, 100, 200, 60));
        for (const TPlaced& pl : ghost.Placed)
            p.drawRect(pl.Rect);
    }
}

void TSchedulerView::RenderPage(QPainter* iPainter, const QRect& iPage, TSchedulerViewMode iMode, const QDate& iFrom,
                                const QDate& iTo) const
{
    TFrame f;
    f.Mode = iMode;
    f.Area = iPage;
    f.Days.clear();
    // The days come from the arguments and not from the view's date. If iFrom lies after iTo there
    // are none, and nothing is drawn.
    for (QDate day = iFrom; day <= iTo; day = day.addDays(1))
        f.Days.push_back(day);
    if (f.Days.empty())
        return;
    // BuildFrame expects weeks from Monday to Sunday: a month beginning on a Friday gets the four
    // days before it.
    if (iMode == TSchedulerViewMode::vmMonth) {
        // Whole weeks.
        while (f.Days.front().dayOfWeek() != 1)
            f.Days.insert(f.Days.begin(), f.Days.front().addDays(-1));
        while (f.Days.back().dayOfWeek() != 7)
            f.Days.push_back(f.Days.back().addDays(1));
    }
    f.Resources = iMode == TSchedulerViewMode::vmYear ? QList<int>() : ShownResources();
    f.ByDate = m_grouping == TSchedulerGrouping::sgDate;
    f.Compress = m_layout.Compress;
    // The page shows the working hours, an hour more on either side, in rows that fit.
    f.Scale = m_layout.TimeScale;
    // Work from 8:00 to 17:00 gives minutes 420 to 1140, so 24 rows at a scale of 30. The limits
    // of 0 and 24 hours hold the range within the day.
    const int fromMinute = qMax(0, m_layout.WorkStart.hour() - 1) * 60;
    const int toMinute = qMin(24, m_layout.WorkEnd.hour() + 2) * 60;
    const int rows = qMax(1, (toMinute - fromMinute) / f.Scale);
    // The rows are stretched or squeezed to the page instead of scrolled: a height of 800 leaves
    // 706 pixels after headers and three band rows, so 29 for each of the 24 rows. Below 4 pixels
    // they do not shrink further.
    f.RowHeight = qMax(4, (iPage.height() - kDayHeader - kResourceHeader - 3 * kAllDayRow) / rows);
    f.FirstMinute = fromMinute;
    std::vector<TSchedulerEventPtr> events;
    // Fetched for the page's own days, which can differ from those on screen.
    if (m_storage)
        events = m_storage->GetEvents(QDateTime(f.Days.front(), QTime(0, 0)), QDateTime(f.Days.back().addDays(1), QTime(0, 0)));
    const bool merged = f.Resources.isEmpty();
    TSchedulerStorage* storage = m_storage;
    BuildFrame(f, events, storage, [merged, storage](const TSchedulerEvent& e, int resource) {
        return merged || !storage || e.IsSharedWithResource(storage->Resource(resource).ID);
    });
    TPaintHooks h = HooksOf(this);
    h.ShowTimes = true;
    iPainter->save();
    // The grid's columns are a whole day high and run past the page; the clip cuts them off. Save
    // and restore give the painter back to the caller as it was.
    iPainter->setClipRect(iPage);
    PaintFrame(*iPainter, f, h);
    iPainter->restore();
}

// --- layout control

QString TSchedulerView::LayoutComponentName() const { return objectName(); }

TSchedulerLayout TSchedulerView::SchedulerLayout() const
{
    // Mode and grouping are written from the view's own members, which are the ones in force; the
    // rest is already in m_layout.
    TSchedulerLayout l = m_layout;
    l.ViewMode = int(m_mode);
    l.GroupingKind = int(m_grouping);
    return l;
}

void TSchedulerView::SetSchedulerLayout(const TSchedulerLayout& iLayout)
{
    // A layout may come from outside, so the values the code depends on are limited: the scale
    // because it is a divisor, mode and grouping because they become enum values. A mode outside 0
    // to 5 becomes the day view.
    m_layout = iLayout;
    m_layout.TimeScale = qBound(5, iLayout.TimeScale, 60);
    m_grouping = TSchedulerGrouping(qBound(0, iLayout.GroupingKind, 2));
    const int mode = iLayout.ViewMode;
    m_mode = mode >= 0 && mode <= 5 ? TSchedulerViewMode(mode) : TSchedulerViewMode::vmDay;
    // Must come before the scrolling below: it sets the bar's range for the new scale, and a value
    // set earlier would be cut to the old range. Work from 8:00 at a scale of 30 scrolls to row
    // 16.
    Rebuild();
    // Show the working hours.
    verticalScrollBar()->setValue(m_layout.WorkStart.hour() * 60 / m_layout.TimeScale);
    emit viewChanged();
}
