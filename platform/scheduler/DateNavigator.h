#pragma once
// A small month calendar (RowCount x ColCount months) beside a scheduler
// view: days with events in bold, the view's days marked; a click (or a
// dragged range) moves the view there.
#include <QDate>
#include <QPointer>
#include <QWidget>

class TSchedulerView;

class TDateNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDateNavigator(QWidget* parent = nullptr);

    void SetView(TSchedulerView* iView);
    TSchedulerView* View() const;
    int RowCount = 1;
    int ColCount = 1;
    void SetMonthCount(int iRows, int iCols);
    // The first month shown.
    QDate FirstMonth() const { return m_first; }
    void SetFirstMonth(const QDate& iMonth);
    // The day at a point (invalid outside the days).
    QDate DayAt(const QPoint& iPos) const;
    bool IsBold(const QDate& iDay) const;

    QSize sizeHint() const override;

signals:
    // A day or a range of days was chosen.
    void daysChosen(const QDate& iFrom, const QDate& iTo);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Refresh();
    QRect MonthRect(int iIndex) const;
    QPointer<TSchedulerView> m_view;
    QDate m_first;
    QDate m_pressDay, m_hoverDay;
    std::vector<QDate> m_bold;
};
