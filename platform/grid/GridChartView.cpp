#include "platform/grid/GridChartView.h"

#include "platform/grid/GridDataController.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

TGridChartView::TGridChartView(QWidget* parent) : QWidget(parent), m_chartView(new QChartView(new QChart(), this))
{
    m_controller = new TGridDataController(this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chartView);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    const TDataSetModel* data = m_controller->DataModel();
    connect(data, &QAbstractItemModel::modelReset, this, &TGridChartView::QueueRefresh);
    connect(data, &QAbstractItemModel::rowsInserted, this, &TGridChartView::QueueRefresh);
    connect(data, &QAbstractItemModel::rowsRemoved, this, &TGridChartView::QueueRefresh);
    connect(data, &QAbstractItemModel::dataChanged, this, &TGridChartView::QueueRefresh);
}

TGridChartView::~TGridChartView() = default;

void TGridChartView::SetDiagram(TChartDiagram diagram)
{
    m_diagram = diagram;
    Refresh();
}

void TGridChartView::SetTitle(const QString& title)
{
    m_title = title;
    m_chartView->chart()->setTitle(title);
}

int TGridChartView::FocusedDataSetRow() const
{
    const TDataSet* ds = m_controller->DataSet();
    return ds && ds->Active() ? ds->CurrentRow() : -1;
}

void TGridChartView::ColumnsChanged()
{
    m_controller->ColumnsChanged();
    Refresh();
}

void TGridChartView::QueueRefresh()
{
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_queued)
            Refresh();
    });
}

void TGridChartView::Refresh()
{
    m_queued = false;
    m_categories.clear();
    m_values.clear();
    QList<const TGridColumn*> series;
    const TGridColumn* group = nullptr;
    for (const TGridColumn* c : Columns()) {
        if (!c->Visible || !c->Field())
            continue;
        if (c->ChartDataGroup) {
            if (!group)
                group = c;
        } else {
            series << c;
        }
    }
    TDataSet* ds = m_controller->DataSet();
    if (ds && ds->Active()) {
        ds->FetchAll();
        QHash<QString, int> categoryOf;
        for (int s = 0; s < series.size(); ++s)
            m_values << QList<double>();
        for (int r = 0; r < ds->RecordCount(); ++r) {
            const QString category =
                group ? group->DisplayTextOf(ds->RowValue(r, group->Field()->Index())) : QString::number(r + 1);
            auto it = categoryOf.find(category);
            if (it == categoryOf.end()) {
                it = categoryOf.insert(category, int(m_categories.size()));
                m_categories << category;
                for (QList<double>& v : m_values)
                    v << 0.0;
            }
            for (int s = 0; s < series.size(); ++s)
                m_values[s][*it] += ds->RowValue(r, series[s]->Field()->Index()).toDouble();
        }
    }
    Draw(series);
}

void TGridChartView::Draw(const QList<const TGridColumn*>& series)
{
    QChart* chart = m_chartView->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(m_title);
    chart->legend()->setVisible(true);
    if (series.isEmpty() || m_categories.isEmpty())
        return;

    if (m_diagram == TChartDiagram::Pie) {
        auto* pie = new QPieSeries();
        pie->setName(series.first()->ShownCaption());
        for (int i = 0; i < m_categories.size(); ++i)
            pie->append(m_categories[i], m_values.first()[i]);
        chart->addSeries(pie);
        return;
    }

    auto* categories = new QBarCategoryAxis();
    categories->append(m_categories);
    auto* values = new QValueAxis();
    const bool horizontal = m_diagram == TChartDiagram::Bar;
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);

    if (m_diagram == TChartDiagram::Column || horizontal) {
        QAbstractBarSeries* bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries())
                                              : static_cast<QAbstractBarSeries*>(new QBarSeries());
        for (int s = 0; s < series.size(); ++s) {
            auto* set = new QBarSet(series[s]->ShownCaption());
            for (double v : m_values[s])
                *set << v;
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(values);
        return;
    }
    for (int s = 0; s < series.size(); ++s) {
        auto* line = new QLineSeries();
        for (int i = 0; i < m_values[s].size(); ++i)
            line->append(i, m_values[s][i]);
        QAbstractSeries* shown = line;
        if (m_diagram == TChartDiagram::Area) {
            shown = new QAreaSeries(line);
            line->setParent(shown);
        }
        shown->setName(series[s]->ShownCaption());
        chart->addSeries(shown);
        shown->attachAxis(categories);
        shown->attachAxis(values);
    }
}

QList<QPair<QString, int>> TGridChartView::ViewLayoutValues() const
{
    return {{QStringLiteral("DiagramKind"), int(m_diagram)}};
}

void TGridChartView::SetViewLayoutValue(const QString& name, int value)
{
    if (name == QLatin1String("DiagramKind") && value >= 0 && value <= int(TChartDiagram::Pie))
        SetDiagram(TChartDiagram(value));
}
