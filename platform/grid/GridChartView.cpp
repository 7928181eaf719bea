/*
 * Sums the data set's records per category and series and draws the result with Qt Charts. Changes
 * of the data model are gathered into one queued refresh, while changes of columns or diagram kind
 * refresh directly; either way a hidden chart is only marked stale and catches up in showEvent.
 * Refresh fills the category, value and text lists, which run parallel by position, and then hands
 * the series to Draw, which rebuilds series and axes from scratch. Title, legend and colours take
 * a separate path through ApplyLayout and need no new reading of records.
 */
#include "platform/grid/GridChartView.h"

#include "platform/grid/ChartValueLabels.h"
#include "platform/grid/GridDataController.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QFontMetrics>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QRadialGradient>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <numeric>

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
    ApplyLayout();
}

TGridChartView::~TGridChartView() = default;

void TGridChartView::SetDiagram(TChartDiagram diagram)
{
    m_diagram = diagram;
    RefreshWhenShown();
}

QString TGridChartView::Title() const { return m_layout.Title.join(QLatin1Char('\n')); }

void TGridChartView::SetTitle(const QString& title)
{
    // Splitting an empty string would give a list with one empty line; an empty title is kept as
    // no lines at all.
    m_layout.Title = title.isEmpty() ? QStringList() : title.split(QLatin1Char('\n'));
    ApplyLayout();
}

void TGridChartView::SetChartLayout(const TChartLayout& layout)
{
    m_layout = layout;
    ApplyLayout();
}

namespace {

// A colour word of the layout store: red in the low byte, blue in the high.
QColor ColorOfWord(int color)
{
    // For example 0xFF8000 gives red 0, green 128 and blue 255. Bits above the lowest 24 are
    // dropped.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

} // namespace

QBrush ChartGradientBrush(int direction, const QColor& start, const QColor& end)
{
    if (direction == 4) {
        QRadialGradient g(0.5, 0.5, 0.5);
        // In object mode the coordinates run from 0 to 1 over the filled shape, so the gradient
        // follows the chart when it is resized.
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, start);
        g.setColorAt(1, end);
        return QBrush(g);
    }
    // Start and end of the linear ones (4, the radial one, has none of its own).
    static const QLineF lines[] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0},
                                   {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}};
    const QLineF line = lines[direction >= 0 && direction <= 6 ? direction : 0];
    QLinearGradient g(line.p1(), line.p2());
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    return QBrush(g);
}

// The title's lines as text of their own (the chart reads its title as
// markup), the legend, the background and the back wall.
void ApplyChartLayout(QChart* chart, const TChartLayout& layout)
{
    QStringList lines;
    for (const QString& line : layout.Title)
        lines << line.toHtmlEscaped();
    chart->setTitle(lines.join(QStringLiteral("<br>")));
    chart->legend()->setVisible(layout.Legend);
    chart->setBackgroundBrush(layout.GradientVisible ? ChartGradientBrush(layout.GradientDirection,
                                                                       ColorOfWord(layout.GradientStartColor),
                                                                       ColorOfWord(layout.GradientEndColor))
                                                  : QBrush(Qt::white));
    chart->setPlotAreaBackgroundVisible(layout.View3DWalls);
    chart->setPlotAreaBackgroundBrush(ColorOfWord(layout.BackColor));
}

void TGridChartView::ApplyLayout() { ApplyChartLayout(m_chartView->chart(), m_layout); }

QList<TGridColumn*> TGridChartView::Items(bool dataGroups) const
{
    QList<TGridColumn*> out;
    for (TGridColumn* c : Columns())
        if (c->ChartDataGroup == dataGroups)
            out << c;
    return out;
}

QList<TGridColumn*> TGridChartView::Series() const { return Items(false); }

QList<TGridColumn*> TGridChartView::DataGroups() const { return Items(true); }

int TGridChartView::ItemIndex(const TGridColumn* item) const
{
    return item ? int(Items(item->ChartDataGroup).indexOf(item)) : -1;
}

void TGridChartView::SetItemIndex(TGridColumn* item, int index)
{
    const QList<TGridColumn*> items = Items(item->ChartDataGroup);
    if (!items.contains(item) || items.isEmpty())
        return;
    // An index among the items of one kind is turned into a column index through the item now
    // standing there. With series in columns 0, 2 and 3 and a data group in column 1, moving the
    // first series to index 1 moves it to column 2. The item must not be null.
    MoveColumn(item, items[std::clamp(index, 0, int(items.size()) - 1)]->Index());
}

int TGridChartView::FocusedDataSetRow() const
{
    const TDataSet* ds = m_controller->DataSet();
    // The chart has no selection of its own, so the data set's current record stands for the
    // focused one.
    return ds && ds->Active() ? ds->CurrentRow() : -1;
}

void TGridChartView::ColumnsChanged()
{
    m_controller->ColumnsChanged();
    RefreshWhenShown();
}

void TGridChartView::QueueRefresh()
{
    if (m_queued)
        return;
    m_queued = true;
    // The zero timer fires once control is back in the event loop, so a burst of model signals
    // costs one reading of the records. If Refresh has run in the meantime it has cleared
    // m_queued, and the timer then does nothing.
    QTimer::singleShot(0, this, [this] {
        if (!m_queued)
            return;
        RefreshWhenShown();
    });
}

void TGridChartView::RefreshWhenShown()
{
    // Reading every record for a chart nobody sees would make a long list
    // slow to open.
    if (parentWidget() && !isVisible()) {
        // The queued flag is cleared here too; left set, it would make QueueRefresh turn down
        // every later change. A chart without a parent widget does not come this way and is read
        // even while unseen.
        m_queued = false;
        m_stale = true;
        return;
    }
    Refresh();
}

void TGridChartView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        Refresh();
}

void TGridChartView::Refresh()
{
    m_queued = false;
    m_stale = false;
    // Cleared before the data set is checked, so that without an active data set the lists stay
    // empty and Draw leaves an empty chart.
    m_categories.clear();
    m_values.clear();
    m_texts.clear();
    QList<const TGridColumn*> series;
    const TGridColumn* group = nullptr;
    for (const TGridColumn* c : Columns()) {
        // A column without a field has no values to read. Of the visible data groups only the
        // first is kept; the others do not become series.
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
        // Fetched before RecordCount is used as the loop's limit, so that the sums cover the whole
        // result and not just the records read so far.
        ds->FetchAll();
        // Maps a category's text to its position in m_categories, which is also its position in
        // each series' values and sums. Records A 2, B 5, A 4 give the categories A, B and the
        // values 6, 5. Records with the same display text fall together even if their stored
        // values differ.
        QHash<QString, int> categoryOf;
        // The heights in floating point; the values written on the bars
        // summed exactly and rounded once by the series' format.
        std::vector<std::vector<TGridSummary>> sums(size_t(series.size()));
        for (int s = 0; s < series.size(); ++s)
            m_values << QList<double>();
        for (int r = 0; r < ds->RecordCount(); ++r) {
            // Without a data group the record's number, counted from 1, is the category, so no two
            // records are summed together.
            const QString category =
                group ? group->DisplayTextOf(ds->RowValue(r, group->Field()->Index())) : QString::number(r + 1);
            auto it = categoryOf.find(category);
            if (it == categoryOf.end()) {
                // The position is taken before the category is appended, so the first one gets 0.
                // Each series then gets a zero entry for it, which keeps all lists equally long.
                it = categoryOf.insert(category, int(m_categories.size()));
                m_categories << category;
                for (QList<double>& v : m_values)
                    v << 0.0;
                for (std::vector<TGridSummary>& v : sums)
                    v.emplace_back(TGridSummaryKind::Sum);
            }
            for (int s = 0; s < series.size(); ++s) {
                const QVariant value = ds->RowValue(r, series[s]->Field()->Index());
                // A null or non-numeric value adds 0 to the height.
                m_values[s][*it] += value.toDouble();
                sums[size_t(s)][size_t(*it)].Add(value);
            }
        }
        for (int s = 0; s < series.size(); ++s) {
            const TField* f = series[s]->Field();
            const TGridSummaryItem item{f->FieldName, TGridSummaryKind::Sum, f->DisplayFormat};
            QStringList texts;
            for (const TGridSummary& sum : sums[size_t(s)])
                texts << sum.Text(item);
            m_texts << texts;
        }
        if (SortedCategories) {
            QList<int> order(m_categories.size());
            std::iota(order.begin(), order.end(), 0);
            // Positions are sorted rather than texts, so that one order can rearrange categories,
            // values and texts together. Categories "Mai", "April" give the order 1, 0.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return QString::localeAwareCompare(m_categories[a], m_categories[b]) < 0;
            });
            QStringList categories;
            QList<QList<double>> values(m_values.size());
            QList<QStringList> texts(m_texts.size());
            for (int i : order) {
                categories << m_categories[i];
                for (int s = 0; s < m_values.size(); ++s) {
                    values[s] << m_values[s][i];
                    texts[s] << m_texts[s][i];
                }
            }
            m_categories = categories;
            m_values = values;
            m_texts = texts;
        }
    }
    // Also called when nothing was read, so that the previous drawing is removed.
    Draw(series);
}

void TGridChartView::Draw(const QList<const TGridColumn*>& series)
{
    QChart* chart = m_chartView->chart();
    // The series go first and are deleted by the chart. An axis taken out with removeAxis belongs
    // to the caller again and has to be deleted here, or each redraw would leak its axes.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // The code below relies on this: the pie takes the first series without asking.
    if (series.isEmpty() || m_categories.isEmpty())
        return;

    // A pie has room for one series, so the first is drawn and the others are left out. It needs
    // no axes.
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
    // Numbers as the user's language writes them.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    const bool horizontal = m_diagram == TChartDiagram::Bar;
    // Both axes must belong to the chart before a series can be attached to them. Horizontal bars
    // swap the two sides.
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);

    if (m_diagram == TChartDiagram::Column || horizontal) {
        QAbstractBarSeries* bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries())
                                              : static_cast<QAbstractBarSeries*>(new QBarSeries());
        for (int s = 0; s < series.size(); ++s) {
            auto* set = new QBarSet(series[s]->ShownCaption());
            if (s == 0 && BarColor.isValid())
                set->setColor(BarColor);
            // Written beside the bar, the value takes the text colour.
            if (ValuesOutside)
                set->setLabelColor(palette().color(QPalette::WindowText));
            // Bars find their category by position alone, so each set gets one value per category,
            // in the same order.
            for (double v : m_values[s])
                *set << v;
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(values);
        // Round steps, and room behind the longest bar for its value. Bars
        // all at zero (a plan without figures) give no range to round: they
        // stand on one of their own.
        if (!(values->max() > values->min())) {
            // Bars all at zero leave low and high at 0, and the axis then runs from 0 to 1.
            const double low = values->min() < 0 ? values->min() : 0;
            const double high = values->max() > 0 ? values->max() : 0;
            values->setRange(low, high > low ? high : low + 1);
        }
        values->applyNiceNumbers();
        // The values as the series' format writes them.
        if (ValuesOutside)
            TChartValueLabels::Attach(bars, m_texts);
        FitCategoryLabels();
        return;
    }
    for (int s = 0; s < series.size(); ++s) {
        auto* line = new QLineSeries();
        // The category axis centres its categories on 0, 1, 2 and so on, so the position serves as
        // the x value.
        for (int i = 0; i < m_values[s].size(); ++i)
            line->append(i, m_values[s][i]);
        QAbstractSeries* shown = line;
        if (m_diagram == TChartDiagram::Area) {
            shown = new QAreaSeries(line);
            // The area series does not own its upper line. As its child the line is deleted with
            // it when the chart is next cleared.
            line->setParent(shown);
        }
        shown->setName(series[s]->ShownCaption());
        chart->addSeries(shown);
        shown->attachAxis(categories);
        shown->attachAxis(values);
    }
    // The value axis spans every series, negative values too, from 0 on.
    double low = 0, high = 0;
    for (const QList<double>& values : std::as_const(m_values))
        for (double v : values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    // Values of 3 and -2 give an axis from -2 to 3, values of 3 and 5 one from 0 to 5. If all are
    // zero, it runs to 1, since an empty range could not be divided into steps.
    values->setRange(low, high > low ? high : low + 1);
    values->applyNiceNumbers();
    FitCategoryLabels();
}

void TGridChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitCategoryLabels();
}

void TGridChartView::FitCategoryLabels()
{
    // Horizontal bars have their categories on the vertical axis, where the labels stand below one
    // another, and a pie has no axes.
    if (m_diagram == TChartDiagram::Bar || m_diagram == TChartDiagram::Pie)
        return;
    for (QAbstractAxis* axis : m_chartView->chart()->axes(Qt::Horizontal)) {
        auto* categories = qobject_cast<QBarCategoryAxis*>(axis);
        if (!categories || categories->count() == 0)
            continue;
        const QFontMetrics metrics(categories->labelsFont());
        int widest = 0;
        for (const QString& c : categories->categories())
            widest = std::max(widest, metrics.horizontalAdvance(c) + metrics.averageCharWidth());
        // Four fifths of the widget's width is an estimate of the plot's share. At a width of 500
        // there is room for 400: eight labels of 45 need 360 and lie flat, ten need 450 and are
        // turned. The angle is set in both cases, so widening the window lays them flat again.
        const int room = width() * 8 / 10;
        categories->setLabelsAngle(widest * categories->count() > room ? -90 : 0);
    }
}

QList<QPair<QString, int>> TGridChartView::ViewLayoutValues() const
{
    return {{QStringLiteral("DiagramKind"), int(m_diagram)}};
}

void TGridChartView::SetViewLayoutValue(const QString& name, int value)
{
    // A number outside the enumeration is ignored and the present diagram stays. The check relies
    // on Pie being the highest value.
    if (name == QLatin1String("DiagramKind") && value >= 0 && value <= int(TChartDiagram::Pie))
        SetDiagram(TChartDiagram(value));
}
