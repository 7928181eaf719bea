#pragma once
// The calendar data module: the appointments of the tenant (T_CL00001)
// bound to the scheduler's database storage, the shown users as its
// resources, the condition that loads their appointments, the defaults of
// every post, the reminder hooks, and the display helpers that the calendar
// window, the participants' view and the time recording share. Created once
// at start-up into UN_Scheduler_Form; every window reaches the storage
// through it.
//
// Private appointments of other users never reach the storage: the table's
// condition holds the rights over the readable users and the privacy
// condition (see CL_Date.h).
#include "organizer/calendar/CL_Date.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QStringList>

class IBTable;
class TDataSource;
class TDataSet;
class TMemTable;
class TSchedulerDBStorage;
class TSchedulerView;
struct TSchedulerReminder;

class TUN_Scheduler_Form : public QObject {
    Q_OBJECT
public:
    explicit TUN_Scheduler_Form(QObject* parent = nullptr);
    ~TUN_Scheduler_Form() override;

    // The calendar of the logged-in user alone (every tenant opening).
    void OpenScheduler();
    // The calendars of the users (at least one), in their order.
    void OpenScheduler(const QStringList& iUsers);
    // Re-reads the rows under the current condition.
    void UpdateScheduler();

    bool GetResourceID(const QVariant& iSource, QVariant& iDest) const;
    // Appends the eleven participant colours and white (twelve squares of
    // the size, framed in C0C0C0).
    void AddColorImages(QList<QPixmap>& iImageList, int iSize = 16) const;
    // False (with the message when iMessage) in the merged display and in
    // the year view.
    bool CheckSchedulerView(const TSchedulerView* iScheduler, bool iMessage) const;
    // The image of an event in the merged display: iOffset + the position of
    // its user among the visible resources (below 10), else iOffset + 11;
    // -1 when it gets none (grouped display, holidays).
    int SetEventColorIcon(const TSchedulerView* iScheduler, const TSchedulerEvent& iEvent, int iOffset) const;
    // Red (255) when the column's user has not accepted.
    void SetEventTextColor(const TSchedulerView* iScheduler, const TSchedulerEvent& iEvent, const QVariant& iResource,
                           QColor& iColor) const;
    // "user: " before the text of one user's event in the merged display;
    // "Privat" for a private appointment the user does not take part in.
    void SetEventText(const TSchedulerView* iScheduler, const TSchedulerEvent& iEvent, QString& iText) const;
    // Refills the legend (SYSNUM, SYSUSR, SYSCOL) unless the display is
    // grouped; returns whether the legend is shown.
    bool SetColorLegend(const TSchedulerView* iScheduler, TMemTable* iMemData) const;

    // The users currently shown.
    const QStringList& ActiveUsers() const { return iActiveUser; }
    // The rights rows read at the last opening.
    const QList<TDateUserRight>& Rights() const { return m_rights; }

    // Reminder hooks.
    void SchedulerDBStorageRemindersAlertReminder(const TSchedulerReminder& iReminder, bool& iShow);
    void SchedulerDBStorageRemindersShowReminderWindow();
    // Switches the storage's reminders on or off.
    void SetRemindersActive(bool iActive);

    IBTable* T_CL00001 = nullptr;
    TDataSource* T_CL00001_Data = nullptr;
    TSchedulerDBStorage* SchedulerDBStorage = nullptr;
    IBTable* T_CL00001_TimeEdit = nullptr;
    TDataSource* T_CL00001_TimeEdit_Data = nullptr;
    TSchedulerDBStorage* SchedulerDBStorage_TimeEdit = nullptr;

private:
    void T_CL00001BeforePost(TDataSet* iDataSet);
    void T_CL00001AfterInsert(TDataSet* iDataSet);
    void T_CL00001AfterPost(TDataSet* iDataSet);
    void T_CL00001AfterDelete(TDataSet* iDataSet);
    bool IsHoliday(const TSchedulerEvent& iEvent) const;

    QStringList iActiveUser;
    bool iAfterInsert = false;
    QList<TDateUserRight> m_rights;
};

extern TUN_Scheduler_Form* UN_Scheduler_Form;

// The sound of a reminder (appointments and to-dos): the wave file of
// Reminder\SoundFile, the system beep without one or when it is missing.
void PlayReminderSound();

// Gives every resource of the calendar's storage the scheduler's start and
// end of the working day.
void SetResourceWorkTime(const TSchedulerView* iScheduler);

// The field map of the calendar's storages.
void SetDateFieldMap(TSchedulerDBStorage* iStorage);
// The columns of T_CL00001 the calendar's storage carries as custom fields.
const QStringList& DateCustomFields();
