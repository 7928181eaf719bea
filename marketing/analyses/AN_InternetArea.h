#pragma once
// The area of the web page calls, filled beside its series. A day without
// calls between days with calls is a notch from the top of the chart to its
// bottom; three years of one page hold hundreds of them, and Qt's
// antialiasing rasteriser takes seconds for one outline of that many long
// edges (its cell memory overflows and it starts again with more, line band
// by line band). Here the area is filled in strips of a few days each, cut
// at pixel borders so that no seam shows, and days that fall into one pixel
// column give one point at their highest value. The series keeps every
// day's point (the axes and the values are its) and is drawn without a
// brush.
#include <QColor>
#include <QGraphicsItem>
#include <QPointer>

class QAreaSeries;
class QChart;

class TInternetAreaItem : public QGraphicsItem {
public:
    // Fills the area under iSeries' upper line (down to the value 0) in
    // iColor, in iChart's plot area; a child item of the chart.
    TInternetAreaItem(QChart* iChart, QAreaSeries* iSeries, const QColor& iColor);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The plot area moved or changed its size.
    void PlotAreaChanged();

    // The days of a strip: each strip is one fill.
    static constexpr int StripDays = 8;
    // What the last paint filled: the points of the outline (without the
    // corners on the base line and the cuts between strips), the strips,
    // and the most points one strip held.
    int PaintedPoints() const { return m_points; }
    int PaintedStrips() const { return m_strips; }
    int MostPointsInAStrip() const { return m_mostInStrip; }

private:
    QChart* m_chart;
    QPointer<QAreaSeries> m_series;
    QColor m_color;
    QRectF m_rect;
    int m_points = 0;
    int m_strips = 0;
    int m_mostInStrip = 0;
};
