/*
 * Paints one line of summary texts below a table view, reading columns, summary items and texts
 * from the view at each paint and storing no layout of its own. A first pass works out where each
 * visible summary's cell stands and which area, fixed or scrolling, clips it. A second pass draws
 * the texts, since a text may widen its cell only when the places of all the others are known.
 */
#include "platform/grid/GridFooterView.h"

#include "platform/grid/GridTableView.h"

#include <QHeaderView>
#include <QPainter>
#include <algorithm>

TGridFooterView::TGridFooterView(TGridTableView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setFixedHeight(fontMetrics().height() + 10);
}

void TGridFooterView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QHeaderView* header = m_view->horizontalHeader();
    const QWidget* viewport = m_view->viewport();
    // Both widgets are mapped to their common window, which gives the viewport's left edge in this
    // strip's coordinates even though neither is the other's parent.
    const int left = viewport->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    // The cells of fixed columns stay where the fixed view shows them,
    // the others scroll beside it.
    const QTableView* fixed = m_view->FixedView();
    const bool hasFixed = fixed && !fixed->isHidden();
    const int fixedWidth = hasFixed ? fixed->width() : 0;
    // The summaries shown: their column's place and the area they are
    // drawn in.
    struct TCell {
        QString FieldName;
        QRect Cell;
        QRect Clip;
    };
    QList<TCell> cells;
    QStringList done;
    for (const TGridSummaryItem& item : m_view->FooterSummaryItems) {
        const TGridColumn* c = m_view->ColumnByFieldName(item.FieldName);
        // FooterText is asked by field, so a second item for the same field adds no second cell.
        if (!c || m_view->isColumnHidden(c->Index()) || done.contains(item.FieldName, Qt::CaseInsensitive))
            continue;
        done << item.FieldName;
        const int i = c->Index();
        const bool inFixed = hasFixed && !fixed->isColumnHidden(i);
        const int x = inFixed ? fixed->horizontalHeader()->sectionViewportPosition(i)
                              : header->sectionViewportPosition(i);
        const QRect clip = inFixed ? QRect(left, 0, std::min(fixedWidth, viewport->width()), height())
                                   : QRect(left + fixedWidth, 0, viewport->width() - fixedWidth, height());
        cells.append({item.FieldName, QRect(left + x, 2, header->sectionSize(i), height() - 4), clip});
    }
    for (const TCell& cell : std::as_const(cells)) {
        const QString text = m_view->FooterText(cell.FieldName);
        // Room up to the next summary to the right in the same area, or
        // the area's edge.
        int right = cell.Clip.right() + 1;
        for (const TCell& other : std::as_const(cells))
            if (other.Clip == cell.Clip && other.Cell.left() > cell.Cell.left())
                right = std::min(right, other.Cell.left());
        const int needed = fontMetrics().horizontalAdvance(text) + 8;
        QRect box = cell.Cell;
        // A text too wide for its column grows to the right only. With a cell from 100 to 149, 80
        // pixels needed and the next summary at 160, the box ends at 159; what still does not fit
        // is elided.
        if (needed > box.width())
            box.setRight(std::max(cell.Cell.right(), std::min(right, cell.Cell.left() + needed) - 1));
        p.setClipRect(cell.Clip);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        const QRect room = box.adjusted(4, 0, -4, 0);
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
    }
}
