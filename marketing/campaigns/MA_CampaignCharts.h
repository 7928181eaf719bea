#pragma once
// The painted parts of the campaign windows: the deviation bar of the
// campaign editor (the shared bar painter, in its negative mode where a value
// above plan is the worse one, with a grey frame) and a chart whose title
// and legend the shared chart options dialog adjusts and whose layout is
// kept below the window's name.
#include "core/util/Money.h"
#include "platform/grid/Global_ViewLayout.h"

#include <QString>
#include <QWidget>

class QAbstractBarSeries;
class QChart;
class QChartView;

// The bars' value axis, from 0 (or below the lowest value) to a round value
// beyond the longest bar, so that the value written beyond it has room;
// shown (on the side iAlignment names) or kept out of sight. The chart's
// earlier axes are removed first.
void SetBarValueAxis(QChart* iChart, QAbstractBarSeries* iSeries, double iLow, double iHigh,
                     Qt::Alignment iAlignment, bool iShown);

class TCampaignBar : public QWidget {
    Q_OBJECT
public:
    // iMeasure ("MEDGES"): the paint box "PaintBox" + measure; iNegative:
    // a value above plan is the worse one.
    TCampaignBar(const QString& iMeasure, bool iNegative, QWidget* parent = nullptr);
    void SetPercent(const Money& iPercent);
    const Money& Percent() const { return m_percent; }
    bool Negative() const { return m_negative; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Money m_percent;
    bool m_negative;
};

class TCampaignChart : public QWidget, public TChartLayoutControl {
    Q_OBJECT
public:
    TCampaignChart(const QString& iName, QWidget* parent = nullptr);
    ~TCampaignChart() override;

    QChart* Chart() const;
    QChartView* View() const { return m_view; }
    // The title's first line.
    void SetTitle(const QString& iTitle);

    QString LayoutComponentName() const override { return objectName(); }
    TChartLayout ChartLayout() const override;
    void SetChartLayout(const TChartLayout& layout) override;

private:
    QChartView* m_view;
    TChartLayout m_layout;
};
