/*
 * Paints the plan/actual deviation bars and hosts the bar charts of the campaign windows. A bar
 * keeps one percentage and repaints when it is set; its painting goes through the shared bar
 * painter if there is one, else it falls back to plain text. A chart widget wraps one chart view
 * and passes title and legend between the chart and a stored layout. The value axis function is
 * separate and expects a series that already belongs to the chart it is given.
 */
#include "marketing/campaigns/MA_CampaignCharts.h"

#include "platform/grid/ChartAxis.h"
#include "toolkit/edit/Global_CustomDraw.h"

#include <QAbstractBarSeries>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>
#include <QVBoxLayout>


TCampaignBar::TCampaignBar(const QString& iMeasure, bool iNegative, QWidget* parent)
    : QWidget(parent), m_negative(iNegative)
{
    setObjectName(QStringLiteral("PaintBox") + iMeasure);
    setMinimumSize(110, 18);
}

void TCampaignBar::SetPercent(const Money& iPercent)
{
    m_percent = iPercent;
    update();
}

void TCampaignBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    // Without the shared painter the percentage is still written, right-aligned, so the bar's
    // meaning is not lost.
    if (Global_CustomDraw_Form)
        Global_CustomDraw_Form->DrawBarGraph(this, &painter, area, m_percent.Text(1, QLocale()) + QStringLiteral(" %"),
                                             m_percent.ToDouble(), palette().color(QPalette::Base), font(),
                                             palette().color(QPalette::Text),
                                             m_negative ? QStringLiteral("BarGraphNeg") : QStringLiteral("BarGraph"),
                                             1, true);
    else
        painter.drawText(area.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                         m_percent.Text(1, QLocale()) + QStringLiteral(" %"));
    // The frame comes last, on top of the bar. A one-pixel outline reaches one pixel past its
    // rectangle to the right and below, hence the reduced size.
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

TCampaignChart::TCampaignChart(const QString& iName, QWidget* parent) : QWidget(parent)
{
    setObjectName(iName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view takes ownership of the chart, and the view itself belongs to this widget.
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->chart()->legend()->setAlignment(Qt::AlignBottom);
    layout->addWidget(m_view);
}

TCampaignChart::~TCampaignChart() = default;

void SetBarValueAxis(QChart* iChart, QAbstractBarSeries* iSeries, double iLow, double iHigh,
                     Qt::Alignment iAlignment, bool iShown)
{
    for (QAbstractAxis* axis : iChart->axes(iAlignment & (Qt::AlignLeft | Qt::AlignRight) ? Qt::Vertical
                                                                                         : Qt::Horizontal)) {
        // Removing an axis hands its ownership back to the caller, so it has to be deleted here.
        // Axes of the other orientation stay.
        iChart->removeAxis(axis);
        delete axis;
    }
    auto* axis = new QValueAxis;
    // Zero stays inside the range whatever the values are: -50 and 200 give about -57.5 to 230
    // before rounding. If both values are 0 the range would be empty, so it becomes 0 to 1.
    const double low = qMin(0.0, iLow) * 1.15;
    const double high = qMax(0.0, iHigh) * 1.15;
    axis->setRange(low, high > low ? high : low + 1);
    axis->applyNiceNumbers();
    // Whole steps (0, 1, 2 and not 0, 0,5, 1, ... written as 0, 1, 1).
    SetWholeNumberTicks(axis);
    axis->setVisible(iShown);
    iChart->setLocale(QLocale());
    iChart->setLocalizeNumbers(true);
    // The axis must belong to the chart before a series can be attached to it.
    iChart->addAxis(axis, iAlignment);
    iSeries->attachAxis(axis);
}

QChart* TCampaignChart::Chart() const { return m_view->chart(); }

void TCampaignChart::SetTitle(const QString& iTitle)
{
    m_layout.Title = QStringList{iTitle};
    // The same title again lays nothing out anew.
    if (Chart()->title() != iTitle)
        Chart()->setTitle(iTitle);
}

TChartLayout TCampaignChart::ChartLayout() const
{
    // Starts from the stored layout and overwrites title and legend with what the chart shows now,
    // so the remaining settings survive.
    TChartLayout layout = m_layout;
    layout.Title = QStringList{Chart()->title()};
    layout.Legend = Chart()->legend()->isVisible();
    return layout;
}

void TCampaignChart::SetChartLayout(const TChartLayout& layout)
{
    m_layout = layout;
    // A layout without a title leaves the chart's present title standing.
    if (!layout.Title.isEmpty())
        Chart()->setTitle(layout.Title.join(QLatin1Char('\n')));
    Chart()->legend()->setVisible(layout.Legend);
}
