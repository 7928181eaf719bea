#pragma once
// "Projektstatus": the operations of one project in three horizontal bar
// charts on three tabs: the success probability of each operation (green
// when done, red when open), plan against actual hours, and the hour
// deviation (red over plan, green otherwise). The hour charts show all
// hours or only those of activities set done, chosen by two tab strips that
// move together. Nothing is written. A modal window.
#include "platform/forms/Forms.h"

#include <QList>
#include <QString>

#include "platform/grid/Global_ViewLayout.h"

#include <QColor>
#include <QWidget>

class QChartView;
class QGraphicsSimpleTextItem;
class QCheckBox;
class QMenu;
class QTabBar;
class QTabWidget;
struct TStateBar;

// One chart of the window: horizontal bars with gradient fills, the value
// labels shown or not, its options those of the chart layout store.
class TStateChart : public QWidget, public TChartLayoutControl {
    Q_OBJECT
public:
    explicit TStateChart(const QString& iName, QWidget* parent = nullptr);
    ~TStateChart() override;

    // The series (each with its name, shown in the legend), bars in order.
    void SetSeries(const QList<QString>& iNames, const QList<QList<TStateBar>>& iSeries);
    void SetMarksVisible(bool iVisible);
    // What follows a value label (" %" for percentages).
    void SetValueSuffix(const QString& iSuffix) { m_suffix = iSuffix; }
    QChartView* ChartView() const { return m_view; }

    // What it shows: the categories bottom to top, and per series its
    // values and the colours of its bars.
    QStringList Categories() const;
    QList<double> Values(int iSeries) const;
    QList<QColor> Colors(int iSeries) const;
    // The value labels of a series as shown beside the bar ends: one
    // decimal ("80,0 %", "-2,0"), the suffix after it.
    QStringList ValueLabels(int iSeries) const;

    QString LayoutComponentName() const override { return objectName(); }
    TChartLayout ChartLayout() const override { return m_layout; }
    void SetChartLayout(const TChartLayout& iLayout) override;

private:
    // The value labels placed beside their bars' ends (after every change of
    // the plot area).
    void PlaceValueLabels();

    QChartView* m_view = nullptr;
    TChartLayout m_layout;
    QList<QList<TStateBar>> m_series;
    // Per series its labels, in the order of its bars.
    QList<QList<QGraphicsSimpleTextItem*>> m_labels;
    bool m_marks = true;
    QString m_suffix;
};

class TPJ_ProjectState_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TPJ_ProjectState_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectState_Form() override;

    // The operations of project iPRJNUM; a text not empty is added to the
    // caption (": " + text).
    void LoadPRJNUM(int iPRJNUM, const QString& iCaption);
    // The charts filled again: all three, or only the hour charts.
    void FillCharts(bool iAll);

    QTabWidget* PageControl = nullptr;
    TStateChart* Chart1 = nullptr;
    TStateChart* Chart2 = nullptr;
    TStateChart* Chart3 = nullptr;
    QTabBar* TabControl2 = nullptr;
    QTabBar* TabControl3 = nullptr;
    QCheckBox* CheckShowMarks = nullptr;
    QMenu* PopupExtras = nullptr;

    // The chart of the active tab.
    TStateChart* ActiveChart() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    // One strip chose a tab: the other follows, the hour charts refill.
    void TabChanged(QTabBar* iFrom, int iIndex);

    int iActivePRJNUM = -1;
    bool m_loaded = false;
    bool m_syncing = false;
    bool m_closed = false;
};

// The window shown modally (the caller's protocol in one).
void ShowProjectState(QWidget* iParent, int iPRJNUM, const QString& iCaption);
