#include "platform/grid/GridFooterView.h"

#include "platform/grid/GridTableView.h"

#include <QHeaderView>
#include <QPainter>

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
    const int left = viewport->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    // The cells of fixed columns stay where the fixed view shows them,
    // the others scroll beside it.
    const QTableView* fixed = m_view->FixedView();
    const bool hasFixed = fixed && !fixed->isHidden();
    const int fixedWidth = hasFixed ? fixed->width() : 0;
    QStringList done;
    for (const TGridSummaryItem& item : m_view->FooterSummaryItems) {
        const TGridColumn* c = m_view->ColumnByFieldName(item.FieldName);
        if (!c || m_view->isColumnHidden(c->Index()) || done.contains(item.FieldName, Qt::CaseInsensitive))
            continue;
        done << item.FieldName;
        const int i = c->Index();
        const bool inFixed = hasFixed && !fixed->isColumnHidden(i);
        const int x = inFixed ? fixed->horizontalHeader()->sectionViewportPosition(i)
                              : header->sectionViewportPosition(i);
        p.setClipRect(inFixed ? QRect(left, 0, std::min(fixedWidth, viewport->width()), height())
                              : QRect(left + fixedWidth, 0, viewport->width() - fixedWidth, height()));
        const QRect cell(left + x, 2, header->sectionSize(i), height() - 4);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        const QRect text = cell.adjusted(4, 0, -4, 0);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(m_view->FooterText(item.FieldName), Qt::ElideRight, text.width()));
    }
}
