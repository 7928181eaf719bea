#include "marketing/analyses/AN_StateForm.h"

#include "core/language/Global_Language.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/forms/Guard.h"
#include "platform/grid/ChartAxis.h"
#include "platform/grid/ChartValueLabels.h"
#include "platform/ib/FieldValues.h"
#include "platform/ib/IBQuery.h"
#include "platform/grid/Grid.h"
#include <QSettings>
#include "platform/registry/Registry.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// The values written at the bars ("#,##0" in the users' locale): set i
// holds only bar i.
void WriteStateValues(QAbstractBarSeries* iBars, const QList<TStatePoint>& iPoints)
{
    QList<QStringList> texts;
    for (int i = 0; i < iPoints.size(); ++i) {
        QStringList set(iPoints.size());
        set[i] = FormatFloat(iPoints.at(i).Value, QStringLiteral("#,##0"));
        texts << set;
    }
    TChartValueLabels::Attach(iBars, texts);
}

// The range of the value axis: from 0 to a round step above the longest
// bar, room behind it for its value.
void SetStateRange(QValueAxis* iAxis, const QList<TStatePoint>& iPoints)
{
    double top = 0;
    for (const TStatePoint& p : iPoints)
        top = qMax(top, p.Value);
    iAxis->setRange(0, top > 0 ? top * 1.1 : 5);
    iAxis->applyNiceNumbers();
    // Counts: every tick a whole number of its own.
    SetWholeNumberTicks(iAxis);
}

// The bars of the chart take the new values in place when they show the
// same points (labels and colours) as before: the chart's items stay, only
// lengths, values and the axis change. False when the chart shows others.
bool RefillStateBars(QChart* iChart, const QList<TStatePoint>& iPoints)
{
    const QList<QAbstractSeries*> series = iChart->series();
    auto* bars = series.size() == 1 ? qobject_cast<QHorizontalStackedBarSeries*>(series.first()) : nullptr;
    const QList<QAbstractAxis*> axes = iChart->axes(Qt::Horizontal, bars);
    auto* axis = axes.size() == 1 ? qobject_cast<QValueAxis*>(axes.first()) : nullptr;
    if (!bars || !axis || bars->count() != iPoints.size())
        return false;
    const QList<QBarSet*> sets = bars->barSets();
    for (int i = 0; i < iPoints.size(); ++i) {
        const TStatePoint& p = iPoints.at(i);
        if (sets.at(i)->label() != p.Label.toHtmlEscaped() || sets.at(i)->count() != iPoints.size()
            || (p.BarColor.isValid() && sets.at(i)->color() != p.BarColor))
            return false;
    }
    for (int i = 0; i < iPoints.size(); ++i)
        if (sets.at(i)->at(i) != iPoints.at(i).Value)
            sets.at(i)->replace(i, iPoints.at(i).Value);
    SetStateRange(axis, iPoints);
    WriteStateValues(bars, iPoints);
    return true;
}

// Horizontal bars, each in its own colour (a stack of one set per point,
// each set holding only its own bar), with their values written on them.
void FillStateBars(TCampaignChart* iChart, const QList<TStatePoint>& iPoints)
{
    QChart* chart = iChart->Chart();
    if (RefillStateBars(chart, iPoints))
        return;
    const QString title = chart->title();
    ClearChart(iChart);
    iChart->SetTitle(title);
    auto* series = new QHorizontalStackedBarSeries;
    QStringList categories;
    for (int i = 0; i < iPoints.size(); ++i) {
        auto* set = new QBarSet(iPoints.at(i).Label.toHtmlEscaped());
        for (int j = 0; j < iPoints.size(); ++j)
            set->append(i == j ? iPoints.at(i).Value : 0.0);
        if (iPoints.at(i).BarColor.isValid())
            set->setColor(iPoints.at(i).BarColor);
        set->setLabelColor(Qt::black);
        series->append(set);
        // Category texts are rich text ("<Ohne>" must stay a word) and must
        // differ: equal labels get a blank per repeat.
        QString category = iPoints.at(i).Label.toHtmlEscaped();
        while (categories.contains(category))
            category += QLatin1Char(' ');
        categories << category;
    }
    series->setBarWidth(0.7);
    chart->addSeries(series);
    auto* axisY = new QBarCategoryAxis;
    axisY->append(categories);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    auto* axisX = new QValueAxis;
    SetStateRange(axisX, iPoints);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    chart->legend()->setVisible(false);
    WriteStateValues(series, iPoints);
}

// A pie of the points, each slice labelled with its caption and percentage
// ("##0.0 %"), in the point's slice colour or the chart's palette.
void FillStatePie(TCampaignChart* iChart, const QList<TStatePoint>& iPoints)
{
    QChart* chart = iChart->Chart();
    const QString title = chart->title();
    ClearChart(iChart);
    iChart->SetTitle(title);
    auto* series = new QPieSeries;
    double total = 0;
    for (const TStatePoint& p : iPoints)
        total += p.Value;
    for (const TStatePoint& p : iPoints) {
        QPieSlice* slice = series->append(p.Label, p.Value);
        slice->setLabel(PieSliceLabel(p.Label, p.Value, total, 1));
        slice->setLabelVisible(p.Value != 0);
        if (p.SliceColor.isValid())
            slice->setColor(p.SliceColor);
    }
    chart->addSeries(series);
    chart->legend()->setVisible(false);
}

} // namespace

TAN_StateForm::TAN_StateForm(const QString& iKey, const char* iCaption, const QList<const char*>& iTabs,
                             QWidget* parent)
    : TAN_AnalysisForm(iKey, iCaption, parent)
{
    QVBoxLayout* column = BuildListLayout();
    // No grid: the tab bar and the two chart pages take its place.
    column->removeWidget(Grid1);
    Grid1->hide();
    TabControl = new QTabBar(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    for (const char* tab : iTabs)
        TabControl->addTab(QString::fromUtf8(tab));
    column->addWidget(TabControl);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setTabPosition(QTabWidget::South);
    TabValue = new QWidget;
    TabValue->setObjectName(QStringLiteral("TabValue"));
    auto* valueLayout = new QVBoxLayout(TabValue);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    Chart1 = AddChart(QStringLiteral("Chart1"), TabValue);
    valueLayout->addWidget(Chart1);
    TabPercent = new QWidget;
    TabPercent->setObjectName(QStringLiteral("TabPercent"));
    auto* percentLayout = new QVBoxLayout(TabPercent);
    percentLayout->setContentsMargins(0, 0, 0, 0);
    Chart2 = AddChart(QStringLiteral("Chart2"), TabPercent);
    percentLayout->addWidget(Chart2);
    PageControl->addTab(TabValue, QStringLiteral("Absolut"));
    PageControl->addTab(TabPercent, QStringLiteral("Prozent"));
    column->addWidget(PageControl, 1);
    // Both pages are chart pages: print, export and "Anpassen" act on the
    // chart of the page shown.
    TabGraph = TabValue;
    connect(PageControl, &QTabWidget::currentChanged, this, Guarded([this](int) {
                TabGraph = PageControl->currentWidget();
                FillShownChart();
            }));
    connect(TabControl, &QTabBar::currentChanged, this, Guarded([this](int) {
                if (!m_restoring)
                    TabChanged();
            }));
    CreateFunctionPanel();
}

TAN_StateForm::~TAN_StateForm() = default;

void TAN_StateForm::ShowPoints(const QList<TStatePoint>& iPoints, const QStringList& iTitles)
{
    m_points = iPoints;
    Chart1->SetTitle(iTitles.value(0));
    Chart2->SetTitle(iTitles.value(1));
    // The chart of the page shown now, the other one when its page shows.
    m_barsFilled = m_pieFilled = false;
    FillShownChart();
}

void TAN_StateForm::FillShownChart()
{
    if (PageControl->currentWidget() == TabPercent) {
        if (!m_pieFilled)
            FillStatePie(Chart2, m_points);
        m_pieFilled = true;
    } else {
        if (!m_barsFilled)
            FillStateBars(Chart1, m_points);
        m_barsFilled = true;
    }
}

void TAN_StateForm::CloseReport()
{
    // The queries close and the titles empty; the bars and slices of the
    // last run stay until the next update.
    for (IBQuery* query : Queries())
        query->Close();
    Chart1->SetTitle(QString());
    Chart2->SetTitle(QString());
}

void TAN_StateForm::ReadListSettings()
{
    TAN_AnalysisForm::ReadListSettings();
    const int tab = ReadRegInteger(*OpenRegistry(), ListSection(), QStringLiteral("ActiveTab"), 0);
    m_restoring = true;
    TabControl->setCurrentIndex(tab >= 0 && tab < TabControl->count() ? tab : 0);
    m_restoring = false;
    TabGraph = PageControl->currentWidget();
}

void TAN_StateForm::WriteListSettings()
{
    TAN_AnalysisForm::WriteListSettings();
    WriteRegInteger(*OpenRegistry(), ListSection(), QStringLiteral("ActiveTab"), TabControl->currentIndex());
}
