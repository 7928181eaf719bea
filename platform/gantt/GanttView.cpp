/*
 * Draws resources and their events as rows against a scale of days, and handles scrolling, zooming
 * and selection. SetData stores the lists; Rebuild derives from them the rows and the range of
 * days, which painting, hit testing and the scroll bars all use. PaintChart works from offsets
 * handed to it, so the same code serves the screen (scroll bar values) and Picture (offsets of
 * zero). Rows refer to resources and events by index, so they hold just until the lists change and
 * Rebuild must run after that. Finish days are inclusive: a bar ends where the following day
 * begins.
 */
#include "platform/gantt/GanttView.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

// Derives Links anew from Predecessor, so a second call adds no duplicates. A predecessor of -1,
// or one that is not in the list, gives no link.
void LoadEventLinks(QList<TGanttEvent>& iEvents)
{
    QHash<int, int> ids;
    for (int i = 0; i < iEvents.size(); ++i)
        ids.insert(iEvents[i].Id, i);
    for (TGanttEvent& e : iEvents) {
        e.Links.clear();
        if (e.Predecessor != -1 && ids.contains(e.Predecessor))
            e.Links.append(e.Predecessor);
    }
}

// Mode 1 and every unknown number fall to the month scale.
TGanttScale GanttScaleOfMode(int iViewMode)
{
    switch (iViewMode) {
    case 0:
        return TGanttScale::Week;
    case 2:
        return TGanttScale::Quarter;
    case 3:
        return TGanttScale::Year;
    default:
        return TGanttScale::Month;
    }
}

namespace {

// Anything but "+" and "-" gives yellow; PaintChart draws no light for an empty text and does not
// call this then.
QColor GanttLightColor(const QString& iLight)
{
    if (iLight == QLatin1String("+"))
        return QColor(0, 176, 0);
    if (iLight == QLatin1String("-"))
        return QColor(220, 0, 0);
    return QColor(240, 200, 0);
}

// Whether a day begins a unit of the major scale, and the unit's label.
bool GanttUnitStart(const QDate& iDay, TGanttScale iScale)
{
    switch (iScale) {
    case TGanttScale::Week:
        return iDay.dayOfWeek() == Qt::Monday;
    case TGanttScale::Month:
        return iDay.day() == 1;
    case TGanttScale::Quarter:
        // The remainder is 0 for months 1, 4, 7 and 10, e.g. April: (4 - 1) % 3 = 0.
        return iDay.day() == 1 && (iDay.month() - 1) % 3 == 0;
    case TGanttScale::Year:
        return iDay.dayOfYear() == 1;
    }
    return false;
}

// The forms of a unit's label, longest first.
QStringList GanttUnitLabels(const QDate& iDay, TGanttScale iScale)
{
    // Dates are written in German whatever locale the system has.
    static const QLocale german(QLocale::German, QLocale::Germany);
    switch (iScale) {
    case TGanttScale::Week:
        return {QStringLiteral("KW %1 (%2)").arg(iDay.weekNumber()).arg(german.toString(iDay, QStringLiteral("dd.MM.yy"))),
                QStringLiteral("KW %1").arg(iDay.weekNumber()), QString::number(iDay.weekNumber())};
    case TGanttScale::Month:
        return {german.toString(iDay, QStringLiteral("MMMM yyyy")), german.toString(iDay, QStringLiteral("MMM yyyy")),
                german.toString(iDay, QStringLiteral("MM.yy")), german.toString(iDay, QStringLiteral("MM"))};
    case TGanttScale::Quarter:
        return {QStringLiteral("Q%1 %2").arg((iDay.month() - 1) / 3 + 1).arg(iDay.year()),
                QStringLiteral("Q%1").arg((iDay.month() - 1) / 3 + 1)};
    case TGanttScale::Year:
        return {QString::number(iDay.year()), german.toString(iDay, QStringLiteral("yy"))};
    }
    return {};
}

// The first day of the unit after the one iDay lies in.
QDate GanttNextUnit(const QDate& iDay, TGanttScale iScale)
{
    switch (iScale) {
    case TGanttScale::Week:
        // Monday is day 1 and goes 7 days on, Sunday is day 7 and goes 1 day on; both land on a
        // Monday.
        return iDay.addDays(8 - iDay.dayOfWeek());
    case TGanttScale::Month:
        return QDate(iDay.year(), iDay.month(), 1).addMonths(1);
    case TGanttScale::Quarter:
        // The integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 =
        // 7, so 1 July, and three months on 1 October.
        return QDate(iDay.year(), (iDay.month() - 1) / 3 * 3 + 1, 1).addMonths(3);
    case TGanttScale::Year:
        return QDate(iDay.year() + 1, 1, 1);
    }
    return iDay.addDays(1);
}

} // namespace

// Returns the first form that fits with 8 pixels to spare, or an empty text when even the shortest
// is too wide. A form 50 pixels wide needs a unit of at least 58.
QString GanttUnitLabel(const QDate& iDay, TGanttScale iScale, int iWidth, const QFontMetrics& iMetrics)
{
    for (const QString& label : GanttUnitLabels(iDay, iScale))
        if (iMetrics.horizontalAdvance(label) + 8 <= iWidth)
            return label;
    return {};
}

TGanttView::TGanttView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("Scheduler"));
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Gives the empty view a valid first day and scroll range before any data arrive.
    Rebuild();
}

TGanttView::~TGanttView() = default;

// Replaces the data and keeps the selection if an event with its id is still there.
// SelectionChanged is emitted even when the id stays the same, since the event behind it may hold
// other data now.
void TGanttView::SetData(const QList<TGanttResource>& iResources, const QList<TGanttEvent>& iEvents)
{
    m_resources = iResources;
    m_events = iEvents;
    const int selected = m_selected;
    m_selected = -1;
    Rebuild();
    if (EventById(selected))
        m_selected = selected;
    // The first data are shown from a few days before the first bar.
    if (!m_positioned && !m_events.isEmpty()) {
        // Runs after Rebuild, because DayX needs the new first day and the scroll bar would clamp
        // the value to its old range. As long as no event has a valid start, m_positioned stays
        // false and the next data get their turn; afterwards the user's scroll position is left
        // alone.
        QDate first;
        for (const TGanttEvent& e : m_events)
            if (e.Start.isValid() && (!first.isValid() || e.Start < first))
                first = e.Start;
        if (first.isValid()) {
            horizontalScrollBar()->setValue(DayX(first.addDays(-3)));
            m_positioned = true;
        }
    }
    viewport()->update();
    emit SelectionChanged();
}

// The pointer leads into m_events and is good until the next SetData. Should an id occur twice,
// the first event is returned.
const TGanttEvent* TGanttView::EventById(int iId) const
{
    for (const TGanttEvent& e : m_events)
        if (e.Id == iId)
            return &e;
    return nullptr;
}

// Must run after each change of m_resources or m_events, as the rows store indices into both
// lists.
void TGanttView::Rebuild()
{
    // The rows: each resource, then its events in their order.
    QHash<int, QList<int>> byResource;
    for (int i = 0; i < m_events.size(); ++i)
        byResource[m_events[i].Resource].append(i);
    m_rows.clear();
    // Sizes the list as well. An event whose resource is not in the list gets no row and keeps -1,
    // which BarRect and the drawing of links check before they use the row.
    m_rowOfEvent.fill(-1, m_events.size());
    for (int r = 0; r < m_resources.size(); ++r) {
        // One index of a row is set and the other is -1; that tells a resource's row from an
        // event's.
        m_rows.append({r, -1});
        for (int e : byResource.value(m_resources[r].Id)) {
            m_rowOfEvent[e] = m_rows.size();
            m_rows.append({-1, e});
        }
    }
    // The scale: a week before the first day to a fortnight after the last.
    QDate low, high;
    for (const TGanttEvent& e : m_events)
        for (const QDate& d : {e.Start, e.Finish})
            if (d.isValid()) {
                low = low.isValid() ? std::min(low, d) : d;
                high = high.isValid() ? std::max(high, d) : d;
            }
    const QDate today = QDate::currentDate();
    // Without any valid date the scale is laid around today.
    if (!low.isValid())
        low = high = today;
    // The margins are then widened to whole months. Dates from 10 March to 25 March give 3 March
    // and 8 April, so the scale runs from 1 March to 30 April: 60 days apart, plus one to count
    // both ends, is 61.
    low = low.addDays(-7);
    m_first = QDate(low.year(), low.month(), 1);
    const QDate last = high.addDays(14);
    m_days = int(m_first.daysTo(QDate(last.year(), last.month(), last.daysInMonth()))) + 1;
    UpdateScrollBars();
}

// Has to follow every change of the viewport's size, the number of days or rows, or the day width.
void TGanttView::UpdateScrollBars()
{
    const QSize area = viewport()->size();
    // The caption column does not scroll but takes up viewport width, so it counts in. With a
    // column of 200, 61 days of 20 pixels and a viewport of 800 the range ends at 200 + 1220 - 800
    // = 620.
    horizontalScrollBar()->setRange(0, std::max(0, m_captionWidth + m_days * m_unitWidth - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(m_unitWidth);
    verticalScrollBar()->setRange(0, std::max(0, HeaderHeight + int(m_rows.size()) * RowHeight - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(RowHeight);
}

// The major scale changes lines and labels but not the width of a day, so the scroll range stays
// as it is.
void TGanttView::SetMajorScale(TGanttScale iScale)
{
    m_scale = iScale;
    viewport()->update();
}

void TGanttView::SetMinorUnitWidth(int iWidth)
{
    // The day at the left edge stays there.
    const int before = m_unitWidth;
    // Read before UpdateScrollBars, which may clamp the value to a smaller range. The 64 bits keep
    // the product below from overflowing.
    const qint64 position = horizontalScrollBar()->value();
    m_unitWidth = std::clamp(iWidth, MinUnitWidth, MaxUnitWidth);
    UpdateScrollBars();
    // The range has to be the new one by now, or a larger value would be cut off. Position 300 at
    // 20 pixels a day is day 15; at 30 pixels it becomes 300 * 30 / 20 = 450, day 15 again.
    if (m_unitWidth != before)
        horizontalScrollBar()->setValue(int(position * m_unitWidth / before));
    viewport()->update();
}

// The division rounds down, so a day partly scrolled out at the left still counts as the visible
// start: 310 / 20 is day 15.
QDate TGanttView::VisibleStart() const { return m_first.addDays(horizontalScrollBar()->value() / m_unitWidth); }

void TGanttView::ZoomIn()
{
    // At the limit nothing is done, which saves a repaint; a step that would pass it is clamped by
    // SetMinorUnitWidth.
    if (m_unitWidth < MaxUnitWidth)
        SetMinorUnitWidth(m_unitWidth + 5);
}

void TGanttView::ZoomOut()
{
    if (m_unitWidth > MinUnitWidth)
        SetMinorUnitWidth(m_unitWidth - 5);
}

// An unknown id clears the selection. Selecting what is selected already emits nothing.
void TGanttView::SelectId(int iId)
{
    const int id = EventById(iId) ? iId : -1;
    if (id == m_selected)
        return;
    m_selected = id;
    viewport()->update();
    emit SelectionChanged();
}

// Counted from the first day of the scale, without the caption column or the scrolling; callers
// add the one and subtract the other.
int TGanttView::DayX(const QDate& iDay) const { return int(m_first.daysTo(iDay)) * m_unitWidth; }

// The rectangle is in viewport coordinates at the current scroll position, and is empty for an
// unknown id or an event without a row.
QRect TGanttView::BarRect(int iId) const
{
    for (int i = 0; i < m_events.size(); ++i) {
        if (m_events[i].Id != iId || m_rowOfEvent[i] < 0)
            continue;
        const TGanttEvent& e = m_events[i];
        const int x0 = m_captionWidth + DayX(e.Start) - horizontalScrollBar()->value();
        const int y = HeaderHeight + m_rowOfEvent[i] * RowHeight - verticalScrollBar()->value();
        if (!e.Finish.isValid())
            return QRect(x0 - RowHeight / 2 + m_unitWidth / 2, y + 3, RowHeight - 6, RowHeight - 6);
        // The day after the finish is the right edge, so an event that starts and ends on the same
        // day is one day wide. The minimum of 2 pixels keeps a bar visible in any case.
        const int x1 = m_captionWidth + DayX(e.Finish.addDays(1)) - horizontalScrollBar()->value();
        return QRect(x0, y + 4, std::max(2, x1 - x0), RowHeight - 8);
    }
    return {};
}

// Returns -1 over the header, a resource's row, the space below the rows and the empty part of an
// event's row.
int TGanttView::EventAt(const QPoint& iPos) const
{
    if (iPos.y() < HeaderHeight)
        return -1;
    const int row = (iPos.y() - HeaderHeight + verticalScrollBar()->value()) / RowHeight;
    if (row < 0 || row >= m_rows.size() || m_rows[row].Event < 0)
        return -1;
    const TGanttEvent& e = m_events[m_rows[row].Event];
    // The whole caption cell stands for its event. The bar is widened by 3 pixels at the sides, so
    // that narrow ones can be hit, and by 4 above and below, which makes it as high as the row.
    if (iPos.x() < m_captionWidth || BarRect(e.Id).adjusted(-3, -4, 3, 4).contains(iPos))
        return e.Id;
    return -1;
}

// Paints from back to front: the grid of days, the rows with bars and links, and last the header.
// The offsets say how far the chart is scrolled; the area is taken to begin at 0, 0.
void TGanttView::PaintChart(QPainter& p, const QRect& iArea, int iOffsetX, int iOffsetY) const
{
    const int w = m_unitWidth;
    const QColor line(225, 225, 225);
    const QColor strong(170, 170, 170);
    p.fillRect(iArea, palette().base());
    const int chartLeft = m_captionWidth;
    // The first day in sight, perhaps cut at the left: offset 130 at 20 pixels a day gives day 6,
    // drawn from 10 pixels left of the chart's edge and clipped there.
    const int d0 = std::max(0, iOffsetX / w);
    // The end is exclusive. The 2 added after the rounding down cover the day cut at the right
    // edge, with one to spare; the rows below are counted the same way.
    const int d1 = std::min(m_days, (iOffsetX + iArea.width() - chartLeft) / w + 2);
    const int r0 = std::max(0, iOffsetY / RowHeight);
    const int r1 = std::min(int(m_rows.size()), (iOffsetY + iArea.height() - HeaderHeight) / RowHeight + 2);
    // Where the rows end above the bottom of the area, the vertical lines end with them.
    const int bodyBottom = std::min(iArea.height(), HeaderHeight + int(m_rows.size()) * RowHeight - iOffsetY);

    // The days: weekends, the lines of days and units.
    p.save();
    p.setClipRect(QRect(chartLeft, 0, iArea.width() - chartLeft, iArea.height()));
    for (int d = d0; d < d1; ++d) {
        const QDate day = m_first.addDays(d);
        const int x = chartLeft + d * w - iOffsetX;
        if (day.dayOfWeek() >= Qt::Saturday)
            p.fillRect(QRect(x, HeaderHeight, w, bodyBottom - HeaderHeight), WeekendColor());
        const bool unit = GanttUnitStart(day, m_scale);
        // Day lines closer than 10 pixels would merge into a grey surface, so then just the units
        // keep theirs.
        if (unit || w >= 10) {
            p.setPen(unit ? strong : line);
            p.drawLine(x, unit ? 0 : HeaderHeight / 2, x, bodyBottom);
        }
    }
    const int todayX = chartLeft + DayX(QDate::currentDate()) - iOffsetX + w / 2;
    p.setPen(QPen(QColor(255, 120, 0), 1, Qt::DashLine));
    p.drawLine(todayX, HeaderHeight, todayX, bodyBottom);
    // Lifts the clip to the chart, since the rows also draw into the caption column.
    p.restore();

    // The rows.
    QFont bold = p.font();
    bold.setBold(true);
    const QFont plain = p.font();
    for (int r = r0; r < r1; ++r) {
        const int y = HeaderHeight + r * RowHeight - iOffsetY;
        const TRow& row = m_rows[r];
        // The row's lower line; the fills that follow are one pixel lower than the row so that
        // they do not cover it.
        p.setPen(line);
        p.drawLine(0, y + RowHeight - 1, iArea.width(), y + RowHeight - 1);
        if (row.Resource >= 0) {
            p.fillRect(QRect(0, y, iArea.width(), RowHeight - 1), QColor(238, 242, 248));
            p.setFont(bold);
            p.setPen(palette().text().color());
            p.drawText(QRect(4, y, iArea.width() - 8, RowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                       m_resources[row.Resource].Caption);
            p.setFont(plain);
            continue;
        }
        const TGanttEvent& e = m_events[row.Event];
        const bool selected = e.Id == m_selected;
        if (selected)
            p.fillRect(QRect(0, y, m_captionWidth, RowHeight - 1), palette().highlight());
        // Smoothing is on for the circle alone; the straight lines of the grid and the bars stay
        // sharp without it.
        if (!e.Light.isEmpty()) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QColor(90, 90, 90));
            p.setBrush(GanttLightColor(e.Light));
            p.drawEllipse(QRect(16, y + 5, RowHeight - 10, RowHeight - 10));
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        p.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        // The room for the light is kept even when there is none, so that all event captions line
        // up. With rows of 20 and a column of 200 the text starts at 32 and is shortened to 156
        // pixels, ending 12 before the column does.
        p.drawText(QRect(20 + RowHeight - 8, y, m_captionWidth - 24 - RowHeight, RowHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(e.Caption, Qt::ElideRight,
                                                                               m_captionWidth - 24 - RowHeight));
        // An event without a valid start shows its caption but gets no bar and no links.
        if (!e.Start.isValid())
            continue;
        p.save();
        // Keeps bars and links that are scrolled to the left out of the caption column.
        p.setClipRect(QRect(chartLeft, HeaderHeight, iArea.width() - chartLeft, iArea.height() - HeaderHeight));
        const QColor color = e.Color.isValid() ? e.Color : QColor(120, 160, 220);
        const int x0 = chartLeft + DayX(e.Start) - iOffsetX;
        p.setPen(selected ? QPen(palette().highlight().color(), 2) : QPen(color.darker(150)));
        p.setBrush(color);
        if (!e.Finish.isValid()) {
            // A milestone at its start.
            const int cx = x0 + w / 2;
            const int cy = y + RowHeight / 2;
            const int h = RowHeight / 2 - 3;
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawPolygon(QPolygon({QPoint(cx, cy - h), QPoint(cx + h, cy), QPoint(cx, cy + h), QPoint(cx - h, cy)}));
            p.setRenderHint(QPainter::Antialiasing, false);
        } else {
            const int x1 = chartLeft + DayX(e.Finish.addDays(1)) - iOffsetX;
            // The outline adds a pixel to the height given, so a bar with a thin pen comes out
            // RowHeight - 8 high, as BarRect reports it.
            p.drawRect(QRect(x0, y + 4, std::max(2, x1 - x0), RowHeight - 9));
            // Lightness runs from 0 to 255; dark bars get white text.
            p.setPen(color.lightness() < 110 ? Qt::white : Qt::black);
            if (x1 - x0 > 30)
                p.drawText(QRect(x0 + 3, y + 4, x1 - x0 - 6, RowHeight - 9), Qt::AlignVCenter | Qt::AlignLeft,
                           e.Caption);
        }
        // The links from the finish of each predecessor to this start.
        p.setPen(QPen(QColor(60, 60, 140), 1));
        // Links are drawn along with the row of their successor. The predecessor's place is
        // computed, not looked up among the painted rows, so its line appears even when that row
        // is scrolled out of sight.
        for (int predecessor : e.Links) {
            for (int i = 0; i < m_events.size(); ++i) {
                if (m_events[i].Id != predecessor)
                    continue;
                // A milestone has no finish to link from.
                const TGanttEvent& pe = m_events[i];
                if (m_rowOfEvent[i] < 0 || !pe.Finish.isValid())
                    break;
                const QDate end = pe.Finish.addDays(1);
                const QPoint from(chartLeft + DayX(end) - iOffsetX, HeaderHeight + m_rowOfEvent[i] * RowHeight
                                                                       - iOffsetY + RowHeight / 2);
                const QPoint to(x0, y + RowHeight / 2);
                // The line first goes 6 pixels to the right of the finish. If the start lies
                // further left, say from 100 to 90, this is max(106, min(84, 106)) = 106, and the
                // line comes back to reach the start.
                const int mid = std::max(from.x() + 6, std::min(to.x() - 6, from.x() + 6));
                QPainterPath path(from);
                path.lineTo(mid, from.y());
                path.lineTo(mid, to.y());
                path.lineTo(to);
                // Without this the path would be filled with the bar's colour, as drawPath uses
                // the current brush.
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
                p.setBrush(QColor(60, 60, 140));
                p.drawPolygon(QPolygon({to, to + QPoint(-5, -3), to + QPoint(-5, 3)}));
                break;
            }
        }
        p.restore();
    }

    // The header over the rows: the major units and the days.
    p.fillRect(QRect(0, 0, iArea.width(), HeaderHeight), palette().button());
    // The header comes after the rows because its background hides those scrolled up beneath it.
    p.setPen(strong);
    p.drawLine(0, HeaderHeight - 1, iArea.width(), HeaderHeight - 1);
    p.drawLine(0, HeaderHeight / 2, iArea.width(), HeaderHeight / 2);
    p.save();
    p.setClipRect(QRect(chartLeft, 0, iArea.width() - chartLeft, HeaderHeight));
    p.setPen(palette().buttonText().color());
    // The unit that began before the first day in sight is labelled too.
    int d = d0;
    // Goes back to the start of that unit, or to day 0 if the unit began before the scale does.
    while (d > 0 && !GanttUnitStart(m_first.addDays(d), m_scale))
        --d;
    for (; d < d1; ++d) {
        const QDate day = m_first.addDays(d);
        const int x = chartLeft + d * w - iOffsetX;
        // Day 0 is the first of a month and need not begin a week, quarter or year, but its unit
        // gets a label all the same.
        if (d == 0 || GanttUnitStart(day, m_scale)) {
            p.setPen(strong);
            p.drawLine(x, 0, x, HeaderHeight);
            p.setPen(palette().buttonText().color());
            // The label in the form that fits its unit (as much of it as is
            // in sight), so that neighbouring labels never run into each
            // other.
            const int left = std::max(x, chartLeft);
            // With the chart's edge at 200, a 31-day month that begins at -100 with 20 pixels a
            // day ends at 520. It has 320 pixels in sight, and the label is chosen for that width;
            // as the month scrolls out, shorter forms take over.
            const int right = chartLeft + DayX(GanttNextUnit(day, m_scale)) - iOffsetX;
            const QRect room(left + 4, 0, std::max(0, right - left - 4), HeaderHeight / 2);
            p.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                       GanttUnitLabel(day, m_scale, right - left, p.fontMetrics()));
        }
        // From 16 pixels a day each day has its number. Below that just the Mondays do, as long as
        // a week has 24 pixels: 4 pixels a day give 28, 3 give 21 and no numbers at all.
        if (w >= 16)
            p.drawText(QRect(x, HeaderHeight / 2, w, HeaderHeight / 2), Qt::AlignCenter, QString::number(day.day()));
        else if (day.dayOfWeek() == Qt::Monday && w * 7 >= 24)
            p.drawText(QRect(x + 2, HeaderHeight / 2, w * 7, HeaderHeight / 2), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::number(day.day()));
    }
    p.restore();
    p.setPen(strong);
    p.drawLine(chartLeft - 1, 0, chartLeft - 1, bodyBottom);
}

void TGanttView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    PaintChart(p, viewport()->rect(), horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The picture covers the full range of days at the current day width, wherever the view is
// scrolled; rows beyond iMaxHeight are cut off.
QImage TGanttView::Picture(int iMaxHeight) const
{
    const QSize size(m_captionWidth + m_days * m_unitWidth,
                     std::min(iMaxHeight, HeaderHeight + int(m_rows.size()) * RowHeight));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    // A painter on an image does not take over the widget's font, and the label widths are
    // measured with the painter's.
    p.setFont(font());
    PaintChart(p, QRect(QPoint(0, 0), size), 0, 0);
    return image;
}

void TGanttView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// Everything is painted anew instead of shifting pixels, because the header and the caption column
// do not move with the chart.
void TGanttView::scrollContentsBy(int, int) { viewport()->update(); }

// A click that hits no event clears the selection.
void TGanttView::mousePressEvent(QMouseEvent* event)
{
    SelectId(EventAt(event->position().toPoint()));
    QAbstractScrollArea::mousePressEvent(event);
}

void TGanttView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int id = EventAt(event->position().toPoint());
    // Selected before the signal goes out, so that its receivers find the event as the current
    // selection.
    SelectId(id);
    if (id >= 0)
        emit EventDoubleClicked(id);
}

TGanttLayout TGanttView::GanttLayout() const
{
    TGanttLayout l;
    l.ViewPosition = horizontalScrollBar()->value();
    l.ViewMode = m_viewMode;
    l.MinorUnitWidth = m_unitWidth;
    return l;
}

// The day width is clamped to the permitted range. ViewMode is just stored for GanttLayout to
// return and does not change the major scale; GanttScaleOfMode translates a mode for
// SetMajorScale.
void TGanttView::SetGanttLayout(const TGanttLayout& iLayout)
{
    m_viewMode = iLayout.ViewMode;
    SetMinorUnitWidth(iLayout.MinorUnitWidth);
}
