#pragma once
// The values written at the ends of the bars of a bar series, as the program
// writes them: one text per bar, given by the caller in the series' number
// format and the users' locale ("#,##0" gives "2.978.608"), rounded once from
// the exact value. Qt's own bar labels write "@value" with a precision and a
// decimal sign of their own and cannot take a number format.
//
// The texts stand beyond the bars' ends (above a column, right of a bar; a
// negative value's below it or left of it), in the bar set's label font and
// colour, and follow the plot as it is resized or its axes change. A text
// that would cover one placed before it (the values of neighbouring bars
// of about the same height, wider than their bars) moves on beyond that
// one; one that then leaves the chart is not shown.
#include <QGraphicsWidget>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>

class QAbstractBarSeries;
class QGraphicsSimpleTextItem;

class TChartValueLabels : public QObject {
    Q_OBJECT
public:
    // Writes texts[set][bar] at the bars of the series, which stands in its
    // chart with its axes attached; replaces the texts written there before.
    // The object belongs to the series. Hidden (visible false), the texts
    // are made only when first shown.
    static TChartValueLabels* Attach(QAbstractBarSeries* series, const QList<QStringList>& texts,
                                     bool visible = true);
    // The texts the series' bars carry; null when none were attached.
    static TChartValueLabels* Of(const QAbstractBarSeries* series);

    const QList<QStringList>& Texts() const { return m_texts; }
    void SetVisible(bool visible);
    bool Visible() const { return m_visible; }
    // Places the texts again (the plot or the axes changed).
    void Place();
    // Where the texts shown stand, in the chart's coordinates (none while
    // hidden).
    QList<QRectF> PlacedRects() const;

private:
    TChartValueLabels(QAbstractBarSeries* series, const QList<QStringList>& texts, bool visible);
    void MakeItems();
    ~TChartValueLabels() override;

    QAbstractBarSeries* m_series;
    QPointer<QGraphicsWidget> m_layer;
    QList<QStringList> m_texts;
    QList<QGraphicsSimpleTextItem*> m_items;
    bool m_visible = true;
};
