#pragma once
// A grid view that shows its records as a chart: the first visible data
// group column gives the categories (its display texts, in the order they
// first occur), every visible series column one series, its values summed
// per category. Without a data group column every record is a category.
#include "platform/grid/GridView.h"

#include <QWidget>

class QChartView;

enum class TChartDiagram { Column = 0, Bar = 1, Line = 2, Area = 3, Pie = 4 };

class TGridChartView : public QWidget, public TCustomGridView {
    Q_OBJECT
public:
    explicit TGridChartView(QWidget* parent = nullptr);
    ~TGridChartView() override;

    TGridViewKind ViewKind() const override { return TGridViewKind::Chart; }
    QWidget* Site() override { return this; }
    QObject* ColumnOwner() override { return this; }

    TChartDiagram Diagram() const { return m_diagram; }
    void SetDiagram(TChartDiagram diagram);
    QString Title() const { return m_title; }
    void SetTitle(const QString& title);
    QChartView* ChartView() const { return m_chartView; }

    // Reads the records and draws the chart again.
    void Refresh();
    // What was drawn last: the categories and per series its sums.
    const QStringList& Categories() const { return m_categories; }
    const QList<QList<double>>& SeriesValues() const { return m_values; }

    int FocusedDataSetRow() const override;
    // "DiagramKind".
    QList<QPair<QString, int>> ViewLayoutValues() const override;
    void SetViewLayoutValue(const QString& name, int value) override;

protected:
    void ColumnsChanged() override;

private:
    void QueueRefresh();
    void Draw(const QList<const TGridColumn*>& series);
    QChartView* m_chartView;
    TChartDiagram m_diagram = TChartDiagram::Column;
    QString m_title;
    QStringList m_categories;
    QList<QList<double>> m_values;
    bool m_queued = false;
};
