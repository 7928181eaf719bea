#pragma once
// The calendar window "Kalender": the appointments of the users chosen in
// the filter item "Benutzer" (none chosen: the logged-in user alone) in a
// day, working-week, week, month, year or time-grid view, one column per
// user or all users merged with a colour per user; beside it the logged-in
// user's open to-dos and, in the merged display, the colour legend. The side
// panel, the keys and the popups create, change, delete, accept and find
// appointments, choose the users, and print and export.
//
// The rules the window applies to an appointment are plain functions below
// (a test calls them without a window); every read and write of appointments
// goes through the calendar data module (UN_Scheduler.h).
#include "organizer/calendar/CL_Date.h"
#include "platform/forms/Forms.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QDateTime>
#include <functional>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

class IBTable;
class QAbstractItemModel;
class QAction;
class QMenu;
class QObject;
class QSplitter;
class QToolBar;
class TDataSource;
class TDateNavigator;
class TGrid;
class TGridColumn;
class TGridTableView;
struct TToDoEditRequest;
class TMemTable;
class TSchedulerStorage;
class TSchedulerView;
class TtrFunctionPanel;

// --- the rules of the window

// The users shown: the chosen ones in their order, or the user alone.
QStringList CalendarUsers(const QStringList& iChosen, const QString& iUser);

// Start and end of a new appointment from the selected cells: a start at
// hour 0 (a whole-day cell) becomes that day at the work start's hour and
// lasts 30 minutes; seconds are dropped.
TDateRange NewDateFromCells(const QDateTime& iSelStart, const QDateTime& iSelFinish, const QTime& iWorkStart);

// The owner of a new appointment: the one resource's ID when the storage
// has exactly one resource, else the selection's column.
QString NewDateOwner(const TSchedulerStorage* iStorage, const QVariant& iSelResource);

// The facts of an event the rules read (its custom fields).
TDateFacts EventFacts(const TSchedulerEvent& iEvent);

// Whether one of the participants has a column in the storage that is not
// read-only (the logged-in user's hidden column counts).
bool HasWritableColumn(const TSchedulerStorage* iStorage, const TDateFacts& iFacts);

// Why the window refuses to change or delete an appointment.
enum class TDateRefusal {
    None,
    NoWriteRight,   // "Sie haben keine Schreibrechte für diesen Benutzer."
    PrivateChange,  // "Sie können private Termine anderer Benutzer nicht ändern."
    PrivateDelete,  // "Sie können private Termine anderer Benutzer nicht löschen."
    CreatorRight    // "Dieser Termin wurde von einem Benutzer angelegt, für den Sie keine Schreibrechte haben."
};
// The translated message of a refusal (empty for None).
QString DateRefusalText(TDateRefusal iRefusal);
// "Ändern": the creator's columns, then a private appointment of others.
TDateRefusal DateEditRefusal(const TSchedulerStorage* iStorage, const QString& iUser, const TDateFacts& iFacts);
// "Löschen": the creator's columns, private appointments of others, the
// right on what the creator made.
TDateRefusal DateDeleteRefusal(const TSchedulerStorage* iStorage, const QList<TDateUserRight>& iRights,
                               const QString& iUser, const TDateFacts& iFacts);

// Whether an appointment may be resized by mouse: never a holiday, birthday
// or to-do appointment, nor a private one of others, nor one whose creator's
// records the user may not change.
bool MayResizeDate(const QList<TDateUserRight>& iRights, const QString& iUser, const TSchedulerEvent& iEvent);
// Moving: the same, and the target column must not be read-only (the view
// test of the window comes first).
bool MayMoveDate(const QList<TDateUserRight>& iRights, const QString& iUser, const TSchedulerEvent& iEvent,
                 bool iTargetReadOnly);

// The Monday of the working week seven days before the earliest selected
// day (iNext: after the latest).
QDate WeekStepStart(const QDate& iEarliest, const QDate& iLatest, bool iNext);

// --- the to-do pane

// The condition of the to-do pane: the user's open to-dos, hidden ones from
// their due day on.
QString ToDoPaneFilter(const QString& iMANDATFilter, const QString& iToDoRightsFilter);
// The due day minus today in days; null without a due date.
QVariant RemainingDays(const QVariant& iDue, const QDate& iToday);
// The traffic light: "+", "*" below the warning days, "-" when due; empty
// without a due date.
QString TrafficLight(const QVariant& iRemaining, const QVariant& iWarningDays);
// What the traffic light of a to-do (or of a project's operation) means, as
// a screen reader reads it, translated: "+" in time (done, no due date, or
// due after the warning days), "*" inside the warning days, "-" due today
// or overdue; empty for no sign.
QString TrafficLightMeaning(const QVariant& iSign);
// A column of such signs: painted as the light's circle, read out by what
// the light means.
void SetTrafficLightColumn(TGridColumn* iColumn);
// "Aufgaben zeigen": the dialog of the to-dos due from the first to the
// last day, shown modally; set by the organizer's registration.
extern std::function<void(QWidget* iParent, const QDate& iFirst, const QDate& iLast)> ShowToDoDay;

// The appointments the view shows (its days, its visible users) as a table
// for the export: subject, start, end, location, participants.
QAbstractItemModel* SchedulerExportModel(const TSchedulerView* iView, QObject* iParent);

// --- the window

class TCL_DateList_Form : public TForm {
    Q_OBJECT
public:
    explicit TCL_DateList_Form(QWidget* parent = nullptr);
    ~TCL_DateList_Form() override;

    TSchedulerView* Scheduler = nullptr;
    TDateNavigator* DateNavigator = nullptr;
    QToolBar* ToolBarScheduler = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View1 = nullptr;
    TGridTableView* Grid1View2 = nullptr;
    IBTable* T_TD00001 = nullptr;
    TDataSource* T_TD00001_Data = nullptr;
    TMemTable* dxMemColors = nullptr;
    TDataSource* dxMemColors_Data = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupScheduler = nullptr;
    QAction* PopupSchedulerAccept = nullptr;
    QMenu* PopupToDo = nullptr;
    // Image 0 the to-do symbol, 1 to 5 the stars, 6 to 17 the colours.
    QList<QPixmap> ImageListScheduler;

    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    // The chosen users into the calendar.
    void LoadUsers();
    // The logged-in user's open to-dos; nothing while the table is missing.
    void LoadToDo();
    // After a change of view or options: the legend level and its rows.
    void SetColorLegend();

    void DateNew();
    void DateEdit();
    void DateDelete();
    void DateAccept();
    // The to-do pane: a new to-do of the logged-in user due today, the
    // focused one in the editor, the selected ones deleted after a question.
    void ToDoNew();
    void ToDoEdit();
    void ToDoDelete();
    // The to-do editor; after its OK the calendar and the pane are read again.
    void RunToDoEditor(const TToDoEditRequest& iRequest);
    void GoTo();

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void BuildScheduler();
    void BuildToolBar();
    void BuildToDoPane();
    void BuildPanel();
    void InstallSchedulerHooks();
    // "Position Monate" of the calendar's options: the month calendar with
    // the pane below it left or right of the calendar, or beside it above
    // or below the calendar.
    void PlaceDateNavigator();
    // The selected appointment, with the write privilege on the calendar
    // (null when either is missing).
    TSchedulerEventPtr WritableSelection();
    void UpdateAll();
    void Print();
    bool m_closed = false;
    QSplitter* m_splitter = nullptr;
    QWidget* m_side = nullptr;
    int m_navigatorPosition = -1;
};
