#pragma once
// The Gantt view: rows of resources, each followed by one line per event of
// it, with bars from the event's start to the end of its finish day drawn
// against a time scale of days (the minor unit, 5 to 100 pixels wide) below
// a major scale of weeks, months, quarters or years. An event without a
// finish is a milestone at its start. An event may show a traffic light
// ("+" green, "*" yellow, "-" red) and links from the finish of its
// predecessors to its start. Saturdays and Sundays are tinted. Events are
// read-only: a click selects one, a double click reports it.
//
// Only the rows and days in sight are painted, so that thousands of rows
// scroll without delay.
#include "platform/grid/Global_ViewLayout.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

class QFontMetrics;
class QImage;
class QPainter;

struct TGanttResource {
    int Id = -1;
    QString Caption;
};

struct TGanttEvent {
    int Id = -1;
    int Resource = -1;
    QString Caption;
    QDate Start;
    QDate Finish; // the last day the bar covers; invalid: a milestone
    QColor Color;
    QString Light;        // "+", "*", "-" or empty
    int Predecessor = -1; // the custom field the links are made from
    QList<int> Links;     // the events this one is linked to (start to finish)
};

// The links of the events rebuilt: each event's are cleared; when its
// predecessor is neither -1 nor missing and an event of that id is among
// them, a link to it is added.
void LoadEventLinks(QList<TGanttEvent>& iEvents);

enum class TGanttScale { Week = 0, Month = 1, Quarter = 2, Year = 3 };

// The major scale unit of a view mode (0 week, 1 month, 2 quarter, 3 year,
// any other value month).
TGanttScale GanttScaleOfMode(int iViewMode);

// The label of the unit of the major scale that begins on iDay, in the
// longest form that fits iWidth pixels ("Oktober 2026", "Okt. 2026",
// "10.26", "10"; "KW 40 (28.09.26)", "KW 40", "40"; "Q4 2026", "Q4";
// "2026", "26"); empty when none does.
QString GanttUnitLabel(const QDate& iDay, TGanttScale iScale, int iWidth, const QFontMetrics& iMetrics);

class TGanttView : public QAbstractScrollArea, public TGanttLayoutControl {
    Q_OBJECT
public:
    explicit TGanttView(QWidget* parent = nullptr);
    ~TGanttView() override;

    static constexpr int MinUnitWidth = 5;
    static constexpr int MaxUnitWidth = 100;

    // The rows: resources in order, each with its events in their order.
    // The selection is kept when its event is still there.
    void SetData(const QList<TGanttResource>& iResources, const QList<TGanttEvent>& iEvents);
    const QList<TGanttEvent>& Events() const { return m_events; }
    // The event of the id; null when there is none.
    const TGanttEvent* EventById(int iId) const;

    TGanttScale MajorScale() const { return m_scale; }
    void SetMajorScale(TGanttScale iScale);
    int MinorUnitWidth() const { return m_unitWidth; }
    // Clamped to 5..100; the day at the left edge stays there.
    void SetMinorUnitWidth(int iWidth);
    // Wider by 5 while narrower than 100; narrower by 5 while wider than 5.
    // A change of width keeps the day at the left edge in its place.
    void ZoomIn();
    void ZoomOut();
    // The day at the left edge of the chart.
    QDate VisibleStart() const;
    // The stored default scale (0 week, 1 month, 2 quarter, 3 year).
    int ViewMode() const { return m_viewMode; }
    void SetViewMode(int iMode) { m_viewMode = iMode; }

    // The selected event's id; -1 for none.
    int SelectedId() const { return m_selected; }
    void SelectId(int iId);
    // The first day of the scale.
    QDate FirstDay() const { return m_first; }
    // Where an event's bar is drawn, in viewport coordinates.
    QRect BarRect(int iId) const;
    // The whole chart (header, captions, every row) as one picture; at most
    // iMaxHeight pixels high.
    QImage Picture(int iMaxHeight = 20000) const;

    QString LayoutComponentName() const override { return objectName(); }
    TGanttLayout GanttLayout() const override;
    void SetGanttLayout(const TGanttLayout& iLayout) override;

    // The weekend's background (the style StyleGanttWeekend).
    static QColor WeekendColor() { return QColor(255, 251, 232); }

signals:
    void SelectionChanged();
    void EventDoubleClicked(int iId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct TRow {
        int Resource = -1; // index into m_resources for a heading row
        int Event = -1;    // index into m_events for an event row
    };
    void Rebuild();
    void UpdateScrollBars();
    int DayX(const QDate& iDay) const; // without the scroll offset
    int EventAt(const QPoint& iPos) const;
    // Paints the rows from iFirstRow into the area, the chart's left edge at
    // iLeft (the captions' column) and iOffsetX/Y the scrolled distance.
    void PaintChart(QPainter& p, const QRect& iArea, int iOffsetX, int iOffsetY) const;

    QList<TGanttResource> m_resources;
    QList<TGanttEvent> m_events;
    QVector<TRow> m_rows;
    QVector<int> m_rowOfEvent;
    QDate m_first;
    int m_days = 0;
    TGanttScale m_scale = TGanttScale::Month;
    int m_unitWidth = 20;
    int m_viewMode = 1;
    int m_selected = -1;
    bool m_positioned = false;
    int m_captionWidth = 220;
    static constexpr int RowHeight = 22;
    static constexpr int HeaderHeight = 40;
};
