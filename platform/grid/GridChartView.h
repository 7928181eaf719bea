#pragma once
// A grid view that shows its records as a chart: the first visible data
// group column gives the categories (its display texts, in the order they
// first occur), every visible series column one series, its values summed
// per category. Without a data group column every record is a category.
//
// The series and the data groups are the view's columns of either kind, each
// kind numbered from 0 in column order (the item's index); the chart draws
// the series in that order and takes its categories from the first visible
// data group.
//
// The chart's own options (title, legend, background gradient, walls, 3D
// view) are those the chart layout store keeps (Global_ViewLayout.h). The
// chart is drawn flat: the 3D values and the colours of the left and bottom
// wall are kept and stored, and the back wall colour fills the plot area
// while the walls are on.
#include "platform/grid/GridView.h"
#include "platform/grid/Global_ViewLayout.h"

#include <QColor>
#include <QWidget>

class QBrush;
class QChartView;
class QColor;

enum class TChartDiagram { Column = 0, Bar = 1, Line = 2, Area = 3, Pie = 4 };

// The background gradient in the chart's numbering of directions (0 top to
// bottom, 1 bottom to top, 2 left to right, 3 right to left, 4 from the
// centre, 5 from top left, 6 from bottom left; others as 0), over the area
// of whatever it fills.
QBrush ChartGradientBrush(int direction, const QColor& start, const QColor& end);
// The chart's title (one line per entry), legend, background and plot area
// as the layout gives them.
class QChart;
void ApplyChartLayout(QChart* chart, const TChartLayout& layout);

class TGridChartView : public QWidget, public TCustomGridView, public TChartLayoutControl {
    Q_OBJECT
public:
    explicit TGridChartView(QWidget* parent = nullptr);
    ~TGridChartView() override;

    TGridViewKind ViewKind() const override { return TGridViewKind::Chart; }
    QWidget* Site() override { return this; }
    QObject* ColumnOwner() override { return this; }

    TChartDiagram Diagram() const { return m_diagram; }
    void SetDiagram(TChartDiagram diagram);
    // Bars carry their values written outside their ends, as the series'
    // fields' display formats write them (exact values rounded once).
    bool ValuesOutside = false;
    // The first series' colour; invalid: the chart's own.
    QColor BarColor;
    // The categories in the ascending order of their texts, not in the
    // order of the records (which stay unsorted: a chart never reads more
    // than it draws).
    bool SortedCategories = false;
    // The title's whole text, its lines separated by line breaks.
    QString Title() const;
    void SetTitle(const QString& title);
    QChartView* ChartView() const { return m_chartView; }

    QString LayoutComponentName() const override { return objectName(); }
    TChartLayout ChartLayout() const override { return m_layout; }
    void SetChartLayout(const TChartLayout& layout) override;

    // The series or the data groups, in index order.
    QList<TGridColumn*> Series() const;
    QList<TGridColumn*> DataGroups() const;
    // The index of a series or data group among the items of its kind; -1
    // for a column of another view.
    int ItemIndex(const TGridColumn* item) const;
    // Moves the item to the index among the items of its kind (clamped);
    // the items between shift by one.
    void SetItemIndex(TGridColumn* item, int index);

    // Reads the records and draws the chart again.
    void Refresh();
    // What was drawn last: the categories and per series its sums.
    const QStringList& Categories() const { return m_categories; }
    const QList<QList<double>>& SeriesValues() const { return m_values; }
    // Per series the texts of its values (as written on the bars).
    const QList<QStringList>& SeriesTexts() const { return m_texts; }

    int FocusedDataSetRow() const override;
    // "DiagramKind".
    QList<QPair<QString, int>> ViewLayoutValues() const override;
    void SetViewLayoutValue(const QString& name, int value) override;

protected:
    void ColumnsChanged() override;
    // A chart placed in a window but hidden (another level of its grid)
    // draws when it is shown: a change of its records only marks it.
    void showEvent(QShowEvent* event) override;
    // Category labels stand upright while they do not fit side by side.
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitCategoryLabels();
    void QueueRefresh();
    void RefreshWhenShown();
    void Draw(const QList<const TGridColumn*>& series);
    void ApplyLayout();
    QList<TGridColumn*> Items(bool dataGroups) const;
    QChartView* m_chartView;
    TChartDiagram m_diagram = TChartDiagram::Column;
    TChartLayout m_layout;
    QStringList m_categories;
    QList<QList<double>> m_values;
    QList<QStringList> m_texts;
    bool m_queued = false;
    bool m_stale = false;
};
