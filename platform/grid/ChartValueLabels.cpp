#include "platform/grid/ChartValueLabels.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsWidget>
#include <QPalette>

namespace {

constexpr char LabelsProperty[] = "KcValueLabels";
constexpr double Gap = 3;

} // namespace

TChartValueLabels::TChartValueLabels(QAbstractBarSeries* series, const QList<QStringList>& texts, bool visible)
    : QObject(series), m_series(series), m_texts(texts), m_visible(visible)
{
    QChart* chart = series->chart();
    // The texts lie on a layer of their own above the plot: the chart deletes
    // it with its other items, whichever goes first.
    m_layer = new QGraphicsWidget(chart);
    m_layer->setZValue(10);
    m_layer->setVisible(visible);
    connect(chart, &QChart::plotAreaChanged, this, &TChartValueLabels::Place);
    connect(series, &QAbstractBarSeries::barsetsRemoved, this, [this] { SetVisible(false); });
    Place();
}

void TChartValueLabels::MakeItems()
{
    // Made when first shown: a chart of many narrow bars shows none of its
    // values and makes no text for them.
    if (!m_items.isEmpty() || !m_layer)
        return;
    QChart* chart = m_series->chart();
    const QList<QBarSet*> sets = m_series->barSets();
    for (int s = 0; s < m_texts.size() && s < sets.size(); ++s)
        for (const QString& text : m_texts.at(s)) {
            auto* item = new QGraphicsSimpleTextItem(text, m_layer);
            item->setFont(sets.at(s)->labelFont());
            const QColor colour = sets.at(s)->labelColor();
            // (A set's label colour is white in the chart's theme, meant
            // for texts inside the bar: beside it on the white plot, the
            // text colour.)
            item->setBrush(colour.isValid() && colour.lightness() < 230 ? colour
                                                                        : chart->palette().color(QPalette::WindowText));
            m_items << item;
        }
}

TChartValueLabels::~TChartValueLabels() { delete m_layer.data(); }

TChartValueLabels* TChartValueLabels::Attach(QAbstractBarSeries* series, const QList<QStringList>& texts,
                                             bool visible)
{
    if (!series || !series->chart())
        return nullptr;
    delete Of(series);
    auto* labels = new TChartValueLabels(series, texts, visible);
    series->setProperty(LabelsProperty, QVariant::fromValue(static_cast<QObject*>(labels)));
    // Qt's own labels give way.
    series->setLabelsVisible(false);
    return labels;
}

TChartValueLabels* TChartValueLabels::Of(const QAbstractBarSeries* series)
{
    return series ? qobject_cast<TChartValueLabels*>(series->property(LabelsProperty).value<QObject*>()) : nullptr;
}

void TChartValueLabels::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_layer)
        m_layer->setVisible(visible);
    if (visible)
        Place();
}

void TChartValueLabels::Place()
{
    if (!m_series || !m_layer || !m_visible)
        return;
    QChart* chart = m_series->chart();
    if (!chart)
        return;
    MakeItems();
    const QList<QBarSet*> sets = m_series->barSets();
    const bool horizontal = m_series->type() == QAbstractSeries::SeriesTypeHorizontalBar
                            || m_series->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar
                            || m_series->type() == QAbstractSeries::SeriesTypeHorizontalPercentBar;
    const QAbstractSeries::SeriesType type = m_series->type();
    // Stacked bars stand on one place per category, each set beyond the one
    // before it.
    const bool stacked = type == QAbstractSeries::SeriesTypeStackedBar
                         || type == QAbstractSeries::SeriesTypeHorizontalStackedBar;
    const int n = int(sets.size());
    const double width = m_series->barWidth();
    const QRectF bounds(QPointF(0, 0), chart->size());
    QList<QRectF> placed;
    int item = 0;
    for (int s = 0; s < m_texts.size() && s < n; ++s) {
        const QBarSet* set = sets.at(s);
        for (int i = 0; i < m_texts.at(s).size(); ++i, ++item) {
            QGraphicsSimpleTextItem* text = m_items.value(item);
            if (!text || i >= set->count()) {
                if (text)
                    text->setVisible(false);
                continue;
            }
            // The middle of the bar across, its end along the values.
            const double across = stacked ? double(i) : i - width / 2 + (s + 0.5) * width / n;
            double value = set->at(i);
            if (stacked)
                for (int below = 0; below < s; ++below)
                    value += sets.at(below)->at(i);
            const QPointF end = chart->mapToPosition(horizontal ? QPointF(value, across) : QPointF(across, value),
                                                     m_series);
            const QRectF box = text->boundingRect();
            QPointF at;
            if (horizontal)
                at = QPointF(value < 0 ? end.x() - Gap - box.width() : end.x() + Gap, end.y() - box.height() / 2);
            else
                at = QPointF(end.x() - box.width() / 2, value < 0 ? end.y() + Gap : end.y() - Gap - box.height());
            // Beyond the texts placed before that it would cover, in the
            // direction it stands from its bar.
            QRectF r(at, box.size());
            for (bool moved = true; moved;) {
                moved = false;
                for (const QRectF& p : std::as_const(placed)) {
                    if (!r.intersects(p))
                        continue;
                    if (horizontal)
                        value < 0 ? r.moveRight(p.left() - Gap) : r.moveLeft(p.right() + Gap);
                    else
                        value < 0 ? r.moveTop(p.bottom() + Gap) : r.moveBottom(p.top() - Gap);
                    moved = true;
                }
            }
            text->setPos(r.topLeft());
            const bool shown = chart->plotArea().adjusted(-box.width(), -box.height(), box.width(), box.height())
                                   .contains(end)
                               && bounds.contains(r);
            text->setVisible(shown);
            if (shown)
                placed << r;
        }
    }
}

QList<QRectF> TChartValueLabels::PlacedRects() const
{
    QList<QRectF> rects;
    if (!m_layer || !m_visible)
        return rects;
    for (const QGraphicsSimpleTextItem* item : m_items)
        if (item->isVisible())
            rects << QRectF(item->pos(), item->boundingRect().size());
    return rects;
}
