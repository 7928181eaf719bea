#include "marketing/analyses/AN_InternetArea.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

TInternetAreaItem::TInternetAreaItem(QChart* iChart, QAreaSeries* iSeries, const QColor& iColor)
    : QGraphicsItem(iChart), m_chart(iChart), m_series(iSeries), m_color(iColor), m_rect(iChart->plotArea())
{
    // Above the grid lines and the axes, below the series' points, as the
    // chart stacks an area series (its items: grid 2, axes 3, series 4).
    setZValue(3.5);
}

QRectF TInternetAreaItem::boundingRect() const { return m_rect; }

void TInternetAreaItem::PlotAreaChanged()
{
    prepareGeometryChange();
    m_rect = m_chart->plotArea();
    update();
}

void TInternetAreaItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    m_points = m_strips = m_mostInStrip = 0;
    if (!m_series || !m_series->upperSeries())
        return;
    const QList<QPointF> values = m_series->upperSeries()->points();
    if (values.size() < 2)
        return;
    // The outline in the chart's coordinates, one point per pixel column
    // (the highest of the days in it).
    QList<QPointF> at;
    at.reserve(values.size());
    for (const QPointF& value : values) {
        const QPointF p = m_chart->mapToPosition(value, m_series);
        if (!at.isEmpty() && std::floor(p.x()) <= std::floor(at.last().x())) {
            at.last().setY(std::min(at.last().y(), p.y()));
            continue;
        }
        at << p;
    }
    m_points = int(at.size());
    if (at.size() < 2)
        return;
    const double base = m_chart->mapToPosition(QPointF(values.first().x(), 0), m_series).y();
    painter->save();
    painter->setClipRect(m_chart->plotArea());
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    // Each strip ends at the pixel border inside the segment after its last
    // point, where the next one starts: the two meet on whole pixels.
    QPointF cut = at.first();
    for (qsizetype first = 0; first < at.size() - 1;) {
        const qsizetype last = std::min<qsizetype>(first + StripDays, at.size() - 1);
        QPainterPath strip;
        strip.moveTo(cut.x(), base);
        strip.lineTo(cut);
        for (qsizetype i = first + 1; i <= last; ++i)
            strip.lineTo(at[i]);
        if (last < at.size() - 1) {
            const QPointF a = at[last], b = at[last + 1];
            const double x = std::floor(b.x());
            cut = QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
            strip.lineTo(cut);
        }
        strip.lineTo(strip.currentPosition().x(), base);
        strip.closeSubpath();
        painter->drawPath(strip);
        ++m_strips;
        m_mostInStrip = std::max(m_mostInStrip, int(strip.elementCount()));
        first = last;
    }
    painter->restore();
}
