#pragma once
// The to-do reminders: the snooze choices and their arithmetic, and one
// reminder pass of the main window's timer.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <exception>
#include <functional>

class QTimer;

// A snooze choice of the reminder window: minutes and their (German) text.
struct TSnoozeChoice {
    int Minutes;
    const char* Text;
};
const QList<TSnoozeChoice>& SnoozeChoices();

// The new lead (REMMIN) of a to-do due at iERLDAT snoozed at iNow by
// iMinutes: the database keeps REMDAT = ERLDAT - REMMIN, so the reminder
// comes again iMinutes after iNow (a negative lead lies after the due time).
// Rounded to whole minutes; 0 becomes 1.
int SnoozeLead(const QDateTime& iNow, const QDateTime& iERLDAT, int iMinutes);

// One pass of the reminder timer: the timer is stopped while the pass runs
// and started again afterwards when the reminders are on, also after the
// pass threw: the error is reported once (the same message not again until
// a pass succeeded) and the next tick tries again.
class TReminderPass {
public:
    using TErrorReport = std::function<void(const std::exception&)>;
    // Without a report the application's standard error message shows it.
    explicit TReminderPass(TErrorReport iReport = {});
    void Run(QTimer* iTimer, bool iActive, const std::function<void()>& iPass);

private:
    TErrorReport fReport;
    QString fLastError;
};

// The to-dos shown by the passes of a user who may not write the to-do
// table (their REMACT stays 'T'): each is shown once per due time, not again
// at every tick; a changed due time shows it again.
class TShownToDos {
public:
    // True the first time for this to-do and due time.
    bool FirstTime(int iAUFNUM, const QDateTime& iERLDAT);

private:
    QHash<int, QDateTime> fShown;
};
