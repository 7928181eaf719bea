#pragma once
// The scheduler view over a storage: day, working week, week (the three as
// columns of days on a time scale), month, year and time-grid (timeline: a row
// per resource, a column per day) views; a time scale with the working hours shaded and
// an all-day band; one column per visible resource (grouped) or one column
// for all (merged); overlapping events side by side; a selection of cells and
// events; navigation; in-place creation; moving and resizing by mouse with
// vetoes; keyboard; hooks for texts, images, colours, hints, opening,
// deleting and the context menu. Implements TSchedulerLayoutControl, so the
// scheduler options dialog and the layout store work on it.
//
// The view writes through the storage: a moved or resized event is posted
// (an occurrence becomes an exception of its series). It never asks the user
// anything itself; business rules come in through the hooks.
#include "platform/grid/Global_ViewLayout.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/scheduler/SchedulerGeometry.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>

class QPainter;
class TSchedulerStorage;

class TSchedulerView : public QAbstractScrollArea, public TSchedulerLayoutControl {
    Q_OBJECT
public:
    explicit TSchedulerView(QWidget* parent = nullptr);
    ~TSchedulerView() override;

    void SetStorage(TSchedulerStorage* iStorage);
    TSchedulerStorage* Storage() const;

    // --- what is shown
    TSchedulerViewMode ViewMode() const { return m_mode; }
    void SetViewMode(TSchedulerViewMode iMode);
    // The first day shown (the date of the day view, the month's first day
    // in the month view ...).
    QDate Date() const { return m_date; }
    // Shows the date in the mode (the current mode when not given).
    void GoToDate(const QDate& iDate);
    void GoToDate(const QDate& iDate, TSchedulerViewMode iMode);
    void GoToToday();
    void Next();
    void Previous();
    // Days of the day and time-grid views (1 by default).
    int DayCount() const { return m_dayCount; }
    void SetDayCount(int iDays);
    // The days shown, in order.
    std::vector<QDate> VisibleDays() const;
    QDate FirstVisibleDay() const;
    QDate LastVisibleDay() const;

    TSchedulerGrouping Grouping() const { return m_grouping; }
    void SetGrouping(TSchedulerGrouping iGrouping);
    // Merged display: the active view shows all resources in one column.
    bool IsMerged() const { return m_grouping == TSchedulerGrouping::sgNone; }
    int ResourcesPerPage() const { return m_resourcesPerPage; }
    void SetResourcesPerPage(int iCount); // 0: all
    // The resource columns shown (indexes into the storage), on the current page.
    QList<int> ShownResources() const;

    // --- options (also through SchedulerLayout)
    int TimeScale() const { return m_layout.TimeScale; }
    void SetTimeScale(int iMinutes);
    QTime WorkStart() const { return m_layout.WorkStart; }
    QTime WorkFinish() const { return m_layout.WorkEnd; }
    void SetWorkTime(const QTime& iStart, const QTime& iFinish);
    bool AllowMoving = true;
    bool AllowResizing = true;
    // Moving an event into another resource's column changes its resources.
    bool AllowMoveBetweenResources = false;
    // Typing on a selected cell range creates an event through OnInplaceCreate.
    bool AllowInplaceCreate = false;
    // Events are only looked at: no moving, resizing, creating, deleting.
    bool ReadOnly = false;

    // --- selection
    QDateTime SelStart() const { return m_selStart; }
    QDateTime SelFinish() const { return m_selFinish; }
    QVariant SelResource() const { return m_selResource; }
    void SetSelection(const QDateTime& iStart, const QDateTime& iFinish, const QVariant& iResource = QVariant());
    // The focused event (null when none) and all selected events.
    TSchedulerEventPtr SelectedEvent() const;
    std::vector<TSchedulerEventPtr> SelectedEvents() const;
    void SelectEvent(const TSchedulerEventPtr& iEvent, bool iAdd = false);
    void ClearEventSelection();

    // --- hooks (all optional)
    // Refuse moving (to the target resource) or resizing: return false.
    std::function<bool(const TSchedulerEventPtr& iEvent, const QVariant& iTargetResource)> OnBeforeMove;
    std::function<bool(const TSchedulerEventPtr& iEvent)> OnBeforeResize;
    // After a move or resize was posted.
    std::function<void(const TSchedulerEventPtr& iEvent)> OnEventChanged;
    // Display texts: the caption shown, the hint, the notes shown under it
    // (empty: none).
    std::function<void(const TSchedulerEventPtr& iEvent, QString& iText)> OnEventText;
    std::function<void(const TSchedulerEventPtr& iEvent, QString& iHint)> OnHintText;
    std::function<void(const TSchedulerEventPtr& iEvent, QString& iMessage)> OnEventMessage;
    // Pictures drawn before the text (colour squares, stars, symbols).
    std::function<void(const TSchedulerEventPtr& iEvent, QList<QPixmap>& iImages)> OnEventImages;
    // The text colour of an event in the column of a resource (null resource
    // in the merged display).
    std::function<void(const TSchedulerEventPtr& iEvent, const QVariant& iResource, QColor& iColor)>
        OnEventTextColor;
    // Double click on an event, or Enter.
    std::function<void(const TSchedulerEventPtr& iEvent)> OnOpenEvent;
    // Double click on empty cells: the selected range and its resource.
    std::function<void(const QDateTime& iStart, const QDateTime& iFinish, const QVariant& iResource)> OnNewEvent;
    // Typing on cells with AllowInplaceCreate: the range, resource, text typed.
    std::function<void(const QDateTime& iStart, const QDateTime& iFinish, const QVariant& iResource,
                       const QString& iCaption)>
        OnInplaceCreate;
    // The Delete key on a selected event.
    std::function<void(const TSchedulerEventPtr& iEvent)> OnDeleteEvent;
    // Right click (after the selection moved there), global position.
    std::function<void(const QPoint& iGlobalPos)> OnContextMenu;
    // A day of the year view double clicked (default: the day view of it).
    std::function<void(const QDate& iDay)> OnYearDayDoubleClick;

    // --- hit testing (also for tests)
    struct THit {
        QDateTime Start, Finish;     // the cell
        QVariant Resource;           // the column's resource (null when merged)
        TSchedulerEventPtr Event;    // the event under the point
        bool AllDayBand = false;
        bool StartEdge = false, FinishEdge = false; // on a resize edge of the event
        bool Valid = false;
    };
    THit HitTest(const QPoint& iViewportPos) const;
    // Where an event is drawn (viewport coordinates; the first piece); empty when not shown.
    QRect EventRect(const TSchedulerEventPtr& iEvent) const;

    // Moves or resizes an event as a drag would (vetoes asked, posted).
    bool MoveEvent(const TSchedulerEventPtr& iEvent, const QDateTime& iGrab, const QDateTime& iDrop,
                   const QVariant& iTargetResource = QVariant());
    bool ResizeEvent(const TSchedulerEventPtr& iEvent, TResizeEdge iEdge, const QDateTime& iTo);

    // --- printing: draws the days iFrom..iTo in a mode into a page rectangle.
    void RenderPage(QPainter* iPainter, const QRect& iPage, TSchedulerViewMode iMode, const QDate& iFrom,
                    const QDate& iTo) const;

    // --- TSchedulerLayoutControl
    QString LayoutComponentName() const override;
    TSchedulerLayout SchedulerLayout() const override;
    void SetSchedulerLayout(const TSchedulerLayout& iLayout) override;

signals:
    void viewChanged();       // mode, date, grouping or options
    void selectionChanged();  // cells or events

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct TImpl;
    void Rebuild();
    void Relayout();
    TSchedulerEventPtr ResolveEvent(const TSchedulerEventPtr& iEvent) const;
    QString DisplayText(const TSchedulerEventPtr& iEvent) const;

    QPointer<TSchedulerStorage> m_storage;
    QMetaObject::Connection m_storageConnection;
    TSchedulerViewMode m_mode = TSchedulerViewMode::vmDay;
    QDate m_date;
    int m_dayCount = 1;
    TSchedulerGrouping m_grouping = TSchedulerGrouping::sgResource;
    int m_resourcesPerPage = 0;
    int m_firstResource = 0;
    TSchedulerLayout m_layout;
    QDateTime m_selStart, m_selFinish;
    QVariant m_selResource;
    std::unique_ptr<TImpl> d;
};
