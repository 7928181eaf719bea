/*
 * Draws a horizontal grid header with up to two strips above the column captions: a box with a
 * chip for each grouped column, or a hint when there is none, and under it a row of band captions.
 * BoxHeight and BandHeight measure the strips from the view's current state, sizeHint makes room
 * for them, paintSection moves the captions down by Extra() and paintEvent fills the space above.
 * The mouse handlers split at that same height, so a press above it stays out of the base class's
 * sorting and resizing.
 */
#include "platform/grid/GridHeaderView.h"

#include "platform/state/LibraryTexts.h"
#include "platform/grid/GridBandedTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <climits>

TGridHeaderView::TGridHeaderView(TGridTableView* view) : QHeaderView(Qt::Horizontal, view), m_view(view) {}

QString TGridHeaderView::Hint()
{
    return LibraryText("TGridHeaderView", "Right-click a column header to group by that column");
}

QRect TGridHeaderView::HintRect() const
{
    // At least 40 pixels, so a very narrow view still gets a usable wrap width. paintEvent must
    // wrap at this same width, or the text would not fit the height measured here.
    const int width = std::max(40, m_view->viewport()->width() - 16);
    return fontMetrics().boundingRect(QRect(8, 8, width, 100000), Qt::AlignLeft | Qt::TextWordWrap, Hint());
}

int TGridHeaderView::BoxHeight() const
{
    if (!m_view->Options().GroupByBox)
        return 0;
    const int line = fontMetrics().height() + 16;
    // The box grows only for the hint: with a font height of 16 a line needs 32, while a hint
    // wrapped to 48 pixels makes it 64.
    return m_view->GroupedColumns().isEmpty() ? std::max(line, HintRect().height() + 16) : line;
}

int TGridHeaderView::BandHeight() const
{
    // Bands without captions only hold columns fixed at the left: no row.
    const auto* banded = qobject_cast<const TGridBandedTableView*>(m_view);
    if (!banded)
        return 0;
    // One visible band with a caption is enough for the row, which is a single line high however
    // many bands there are.
    for (const TGridBand& band : banded->Bands)
        if (band.Visible && !band.Caption.isEmpty())
            return fontMetrics().height() + 8;
    return 0;
}

QSize TGridHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.rheight() += Extra();
    return s;
}

QList<QPair<QRect, TGridColumn*>> TGridHeaderView::Chips() const
{
    QList<QPair<QRect, TGridColumn*>> out;
    int x = 6;
    const int h = BoxHeight() - 8;
    for (TGridColumn* c : m_view->GroupedColumns()) {
        // Text widths of 30 and 50 give chips at x 6 and 66, 50 and 70 wide. Painting and hit
        // testing both use these rectangles.
        const int w = fontMetrics().horizontalAdvance(c->ShownCaption()) + 20;
        out.append({QRect(x, 4, w, h), c});
        x += w + 10;
    }
    return out;
}

void TGridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // Only the top edge moves, so the caption keeps the bottom of its section.
    QHeaderView::paintSection(painter, rect.adjusted(0, Extra(), 0, 0), logicalIndex);
}

QSize TGridHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    // Asked for every section whenever the rows are read anew (the width of
    // a column of the default width, the header's height), while a caption's
    // size depends only on its text, its font and the room for the sort
    // indicator: the style lays each caption out once. (Captions with an
    // icon are measured each time.)
    const QAbstractItemModel* m = model();
    if (!m || m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QVariant font = m->headerData(logicalIndex, orientation(), Qt::FontRole);
    // A shown indicator, no font and the caption "Ort" give "1 ", a line break and "Ort". Anything
    // else that comes to affect the size must join the key or clear the cache.
    const QString key = (isSortIndicatorShown() ? QStringLiteral("1 ") : QStringLiteral("0 "))
                        + (font.isValid() ? qvariant_cast<QFont>(font).key() : QString()) + QLatin1Char('\n')
                        + m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const auto it = m_sectionSizes.constFind(key);
    if (it != m_sectionSizes.cend())
        return *it;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    m_sectionSizes.insert(key, size);
    return size;
}

void TGridHeaderView::changeEvent(QEvent* event)
{
    // The header's own font and style are not in the key, so sizes measured with the old ones must
    // go before the base class reacts.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sectionSizes.clear();
    QHeaderView::changeEvent(event);
}

void TGridHeaderView::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (Extra() == 0)
        return;
    QPainter p(viewport());
    const int box = BoxHeight();
    if (box > 0) {
        const QRect area(0, 0, viewport()->width(), box);
        p.fillRect(area, palette().color(QPalette::Mid));
        const auto chips = Chips();
        if (chips.isEmpty()) {
            // Wrapped to the main view's width: the header of the fixed
            // columns paints the same lines over it, so the two meet.
            const QRect hint = HintRect();
            p.setPen(palette().color(QPalette::BrightText));
            p.drawText(QRect(hint.left(), 0, std::max(40, m_view->viewport()->width() - 16), box),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, Hint());
        }
        for (const auto& chip : chips) {
            QStyleOptionHeader opt;
            opt.initFrom(this);
            opt.rect = chip.first;
            opt.text = chip.second->ShownCaption();
            opt.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }
    const int bandHeight = BandHeight();
    const auto* banded = qobject_cast<const TGridBandedTableView*>(m_view);
    if (bandHeight > 0 && banded) {
        for (int b = 0; b < banded->Bands.size(); ++b) {
            if (!banded->Bands[b].Visible)
                continue;
            int left = INT_MAX, right = INT_MIN;
            for (const TGridColumn* c : m_view->Columns()) {
                const int i = c->Index();
                if (c->BandIndex != b || isSectionHidden(i))
                    continue;
                left = std::min(left, sectionViewportPosition(i));
                right = std::max(right, sectionViewportPosition(i) + sectionSize(i));
            }
            // A band without shown columns still has the INT_MAX and INT_MIN start values; leaving
            // here also keeps right - left from overflowing.
            if (left >= right)
                continue;
            QStyleOptionHeader opt;
            opt.initFrom(this);
            opt.rect = QRect(left, box, right - left, bandHeight);
            opt.text = banded->Bands[b].Caption;
            opt.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }
}

void TGridHeaderView::mousePressEvent(QMouseEvent* event)
{
    if (event->position().y() >= Extra()) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    // Set for every button, so the moves and the release that follow are swallowed too.
    m_topPress = true;
    if (event->button() == Qt::LeftButton)
        for (const auto& chip : Chips())
            if (chip.first.contains(event->position().toPoint())) {
                TGridColumn* c = chip.second;
                // Ungrouping waits until this handler has returned to the event loop, and is
                // dropped if the view is destroyed first.
                QTimer::singleShot(0, m_view, [view = m_view, c] { view->SetGroupIndex(c, -1); });
                break;
            }
    event->accept();
}

void TGridHeaderView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag begun on a section still reaches the base class when it strays above the captions,
    // because a button is down.
    if (m_topPress || (event->position().y() < Extra() && event->buttons() == Qt::NoButton)) {
        unsetCursor();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void TGridHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    // Decided by where the press began, not by the release position, so a resize that ends above
    // the captions is still finished by the base class.
    if (m_topPress) {
        m_topPress = false;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void TGridHeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->position().y() >= Extra())
        QHeaderView::mouseDoubleClickEvent(event);
}
