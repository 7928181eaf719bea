/*
 * Paints a grid of month calendars and turns clicks and drags on it into day ranges. Painting and
 * hit testing lay out their cells from the same constants and MonthRect, so a change to the layout
 * has to be made in both. Changes in the view or its storage lead to Refresh, which refills the
 * list of bold days for the months shown and repaints. The other way, a mouse press and release
 * end in daysChosen, whose handler moves the view.
 */
#include "platform/scheduler/DateNavigator.h"

#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {
// A month is 7 * 24 + 8 = 176 wide, with a margin of 4 on either side, and 20 + 18 * 7 + 6 = 152
// high: the title, the row of week day names and six weeks.
const int kCellW = 24, kCellH = 18, kTitle = 20, kMonthW = 7 * kCellW + 8, kMonthH = kTitle + kCellH * 7 + 6;
}

TDateNavigator::TDateNavigator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DateNavigator"));
    const QDate today = QDate::currentDate();
    m_first = QDate(today.year(), today.month(), 1);
}

TSchedulerView* TDateNavigator::View() const { return m_view; }

void TDateNavigator::SetView(TSchedulerView* iView)
{
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = iView;
    if (iView) {
        const QDate d = iView->FirstVisibleDay();
        m_first = QDate(d.year(), d.month(), 1);
        // The months shown stay put while the view's first day lies within them. With January to
        // March shown, a move to 31 March keeps them, while 1 April makes April the first month.
        connect(iView, &TSchedulerView::viewChanged, this, [this] {
            const QDate d = m_view->FirstVisibleDay();
            const int months = RowCount * ColCount;
            const QDate last = m_first.addMonths(months).addDays(-1);
            if (d < m_first || d > last)
                m_first = QDate(d.year(), d.month(), 1);
            Refresh();
        });
        if (iView->Storage())
            connect(iView->Storage(), &TSchedulerStorage::changed, this, [this] { Refresh(); });
        // Both ends count, so the 5th to the 7th gives 2 + 1 = 3 days. A single day leaves the
        // view's day count alone, and only the day and time grid modes take a new one.
        connect(this, &TDateNavigator::daysChosen, iView, [this](const QDate& from, const QDate& to) {
            if (!m_view)
                return;
            const int days = int(from.daysTo(to)) + 1;
            const TSchedulerViewMode mode = m_view->ViewMode();
            if (days > 1 && (mode == TSchedulerViewMode::vmDay || mode == TSchedulerViewMode::vmTimeGrid))
                m_view->SetDayCount(days);
            m_view->GoToDate(from);
        });
    }
    Refresh();
}

void TDateNavigator::SetMonthCount(int iRows, int iCols)
{
    // MonthRect divides by ColCount, and at least one month has to be shown.
    RowCount = qMax(1, iRows);
    ColCount = qMax(1, iCols);
    updateGeometry();
    Refresh();
}

void TDateNavigator::SetFirstMonth(const QDate& iMonth)
{
    // Any day of the month may be passed. The other methods add whole months to m_first and count
    // on it being the 1st.
    m_first = QDate(iMonth.year(), iMonth.month(), 1);
    Refresh();
}

void TDateNavigator::Refresh()
{
    // Cleared first, so that without a view or a storage no day stays bold.
    m_bold.clear();
    if (m_view && m_view->Storage())
        m_bold = m_view->Storage()->DaysWithEvents(m_first, m_first.addMonths(RowCount * ColCount).addDays(-1));
    update();
}

// The binary search needs m_bold in ascending order, so DaysWithEvents has to deliver the days
// sorted.
bool TDateNavigator::IsBold(const QDate& iDay) const { return std::binary_search(m_bold.begin(), m_bold.end(), iDay); }

QSize TDateNavigator::sizeHint() const { return QSize(ColCount * kMonthW, RowCount * kMonthH); }

QRect TDateNavigator::MonthRect(int iIndex) const
{
    // Months run row by row: with 3 columns, index 4 is the second month of the second row.
    return QRect((iIndex % ColCount) * kMonthW, (iIndex / ColCount) * kMonthH, kMonthW, kMonthH);
}

QDate TDateNavigator::DayAt(const QPoint& iPos) const
{
    for (int m = 0; m < RowCount * ColCount; ++m) {
        const QRect r = MonthRect(m);
        if (!r.contains(iPos))
            continue;
        // Relative to the first day cell, past the margin, the title and the week day names; a
        // point on those gives a negative value and no day.
        const int x = iPos.x() - r.left() - 4, y = iPos.y() - r.top() - kTitle - kCellH;
        if (x < 0 || y < 0 || x >= 7 * kCellW)
            return {};
        const QDate first = m_first.addMonths(m);
        // The Monday on or before the 1st. For January 2026, which starts on a Thursday, that is
        // 29 December; row 2, column 2 is then 16 days later, 14 January.
        const QDate start = first.addDays(1 - first.dayOfWeek());
        const QDate day = start.addDays((y / kCellH) * 7 + x / kCellW);
        // Days of the neighbouring months are refused. This also covers the 6 pixels below the
        // sixth week, which count as a seventh row whose days lie in the next month.
        return day.month() == first.month() ? day : QDate();
    }
    return {};
}

void TDateNavigator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QLocale de(QLocale::German, QLocale::Germany);
    p.fillRect(rect(), palette().base());
    const QFont base = font();
    QFont bold = base;
    bold.setBold(true);
    // Without a view both dates are invalid, and the checks of from.isValid() below leave all days
    // unmarked.
    const QDate from = m_view ? m_view->FirstVisibleDay() : QDate();
    const QDate to = m_view ? m_view->LastVisibleDay() : QDate();
    for (int m = 0; m < RowCount * ColCount; ++m) {
        const QRect r = MonthRect(m);
        const QDate first = m_first.addMonths(m);
        p.setFont(bold);
        p.setPen(palette().buttonText().color());
        p.fillRect(QRect(r.left() + 2, r.top(), r.width() - 4, kTitle), palette().button());
        p.drawText(QRect(r.left(), r.top(), r.width(), kTitle), Qt::AlignCenter,
                   de.standaloneMonthName(first.month()) + QLatin1Char(' ') + QString::number(first.year()));
        p.setFont(base);
        p.setPen(palette().text().color());
        for (int i = 0; i < 7; ++i)
            p.drawText(QRect(r.left() + 4 + i * kCellW, r.top() + kTitle, kCellW, kCellH), Qt::AlignCenter,
                       de.dayName(i + 1, QLocale::NarrowFormat));
        const QDate start = first.addDays(1 - first.dayOfWeek());
        // Six weeks are enough for any month: 31 days starting on a Sunday take 6 + 31 = 37 cells.
        for (int k = 0; k < 42; ++k) {
            const QDate day = start.addDays(k);
            if (day.month() != first.month())
                continue;
            const QRect cell(r.left() + 4 + (k % 7) * kCellW, r.top() + kTitle + kCellH * (1 + k / 7), kCellW, kCellH);
            // Background, frame and number are drawn in this order, as the fill would cover the
            // other two.
            if (from.isValid() && day >= from && day <= to)
                p.fillRect(cell, palette().highlight());
            if (day == QDate::currentDate()) {
                p.setPen(Qt::red);
                // A rectangle drawn with a thin pen reaches one pixel beyond its width and height,
                // so it is shrunk to stay within the cell.
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
            // Set anew for each day, as the frame of today leaves the pen red.
            p.setPen(from.isValid() && day >= from && day <= to ? palette().highlightedText().color()
                                                                 : palette().text().color());
            p.setFont(IsBold(day) ? bold : base);
            p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
        }
        p.setFont(base);
    }
}

void TDateNavigator::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // The month titles page back (left half) and forward (right half).
    for (int m = 0; m < RowCount * ColCount; ++m) {
        const QRect r = MonthRect(m);
        if (QRect(r.left(), r.top(), r.width(), kTitle).contains(pos)) {
            // Pages by one month, however many are shown.
            SetFirstMonth(m_first.addMonths(pos.x() < r.center().x() ? -1 : 1));
            return;
        }
    }
    // A press outside the days gives an invalid date, and the release then emits nothing.
    m_pressDay = DayAt(pos);
    m_hoverDay = m_pressDay;
}

void TDateNavigator::mouseMoveEvent(QMouseEvent* e)
{
    // Over a gap or a title the last day reached is kept, so a drag that ends there still has a
    // valid end.
    if (m_pressDay.isValid())
        if (const QDate day = DayAt(e->position().toPoint()); day.isValid())
            m_hoverDay = day;
}

void TDateNavigator::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_pressDay.isValid())
        return;
    // A drag may run backwards: from the 9th to the 4th gives 4th to 9th.
    const QDate a = std::min(m_pressDay, m_hoverDay), b = std::max(m_pressDay, m_hoverDay);
    // Reset before the signal, so that the slots it calls find no drag under way.
    m_pressDay = m_hoverDay = QDate();
    emit daysChosen(a, b);
}
