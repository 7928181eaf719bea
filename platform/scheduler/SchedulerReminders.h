#pragma once
// Reminders of a storage's events: which are due (an injectable clock), the
// alert hook per reminder, the show-window hook, dismiss and snooze, and the
// due-time text of the reminder window.
//
// A reminder is due from the event's ReminderDate (start minus
// ReminderMinutesBeforeStart) when Options has the reminder bit (4). For a
// series it concerns the latest occurrence whose reminder time has passed
// (and that lies at or after the pattern's ReminderDate plus the lead time).
// With ReminderByResource each resource of the event that the storage holds
// has a reminder of its own; otherwise there is one reminder per event.
//
// ReminderResourcesData holds the state of dismissed and snoozed reminders,
// one line per resource ("*" when not by resource), fields separated by tabs:
//   resource ID \t state \t occurrence index
// state is "-" for dismissed, or the local time "yyyy-MM-ddTHH:mm:ss" until
// which it is snoozed; the occurrence index is -1 for a single appointment.
// A dismissed reminder of a series is dismissed up to that occurrence.
#include "platform/scheduler/SchedulerEvent.h"

#include <QObject>

#include <functional>
#include <vector>

class QTimer;
class TSchedulerStorage;

struct TSchedulerReminder {
    TSchedulerEventPtr Event;   // the stored event (the pattern of a series)
    QVariant ResourceID;        // with ReminderByResource; null otherwise
    int OccurrenceIndex = -1;   // series: the occurrence; -1 otherwise
    QDateTime Start;            // of the appointment (the occurrence)
    QDateTime Finish;
    QDateTime RemindAt;         // due since

    bool SameAs(const TSchedulerReminder& iOther) const;
};

// The due-time text of the reminder window: how long until, or since, the
// start. The calendar installs its own.
using TReminderDueTimeTextFunc = std::function<QString(const QDateTime& iStart, const QDateTime& iNow)>;
void SetReminderDueTimeText(TReminderDueTimeTextFunc iFunc);
QString ReminderDueTimeText(const QDateTime& iStart, const QDateTime& iNow);

class TSchedulerReminders : public QObject {
    Q_OBJECT
public:
    explicit TSchedulerReminders(TSchedulerStorage* iStorage);
    ~TSchedulerReminders() override;

    TSchedulerStorage* Storage() const { return m_storage; }

    // Reminders are checked (timer and CheckReminders) only while active.
    bool Active() const { return m_active; }
    void SetActive(bool iActive);
    bool ReminderByResource = false;
    // The timer's interval in milliseconds (default 30 s).
    void SetCheckInterval(int iMsecs);

    // The clock; the current local time when not set (tests inject one).
    std::function<QDateTime()> Clock;
    QDateTime Now() const;

    // The reminders due now, in order of their start.
    std::vector<TSchedulerReminder> DueReminders() const;
    // Checks: newly due reminders go through OnAlertReminder; those shown
    // join the list (Items); when any joined, OnShowReminderWindow runs and
    // the reminder window shows (ShowWindow). Runs from the timer.
    void CheckReminders();
    // The reminders of the window.
    const std::vector<TSchedulerReminder>& Items() const { return m_items; }

    // Stores the state in the event (posted through the storage) and takes
    // the reminder off the list.
    void Dismiss(const TSchedulerReminder& iReminder);
    void DismissAll();
    void Snooze(const TSchedulerReminder& iReminder, int iMinutes);

    // Per newly due reminder; iShow false suppresses it (it is not listed).
    std::function<void(const TSchedulerReminder& iReminder, bool& iShow)> OnAlertReminder;
    // Before the window shows (a sound).
    std::function<void()> OnShowReminderWindow;
    // Whether CheckReminders opens our reminder window (off in tests).
    bool ShowWindow = true;

signals:
    void itemsChanged();

private:
    void Check();
    // Stores a reminder's state in its event, posts it and takes it off the list.
    void SetState(const TSchedulerReminder& iReminder, bool iDismissed, const QDateTime& iSnoozedUntil);
    TSchedulerStorage* m_storage;
    bool m_active = false;
    QTimer* m_timer;
    std::vector<TSchedulerReminder> m_items;
    std::vector<TSchedulerReminder> m_suppressed; // alerted and suppressed: not asked again
};

// --- the state text (exposed for tests)
struct TReminderState {
    QString ResourceKey;   // resource ID, "*" when not by resource
    bool Dismissed = false;
    QDateTime SnoozedUntil;
    int OccurrenceIndex = -1;
};
std::vector<TReminderState> DecodeReminderStates(const QString& iText);
QString EncodeReminderStates(const std::vector<TReminderState>& iStates);
