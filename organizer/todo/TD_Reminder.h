#pragma once
// The to-do reminders: the snooze choices and their arithmetic, and one
// reminder pass of the main window's timer.
#include "platform/forms/Forms.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <exception>
#include <functional>

class IBTransaction;
class QComboBox;
class QPushButton;
class QTimer;
class QTreeWidget;

// The clock of the reminders: the check of the due to-dos and the snooze
// read the workstation's time, as the appointments' reminders do.
QDateTime ReminderNow();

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

// A to-do whose reminder time has come.
struct TDueToDo {
    int AUFNUM = 0;
    QString AUFTXT;
    QDate AUFDAT;
    QDateTime ERLDAT;
};

// The open to-dos of iUser in the tenant whose reminder is on and whose
// reminder time (REMDAT) has come by iNow, in due order.
QList<TDueToDo> DueToDos(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, const QDateTime& iNow);
// The to-do is reminded (REMACT 'F'); committed.
void MarkToDoReminded(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, int iAUFNUM);
// The to-do reminds again with the lead iREMMIN (REMACT 'T'); committed.
void SnoozeToDo(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, int iAUFNUM, int iREMMIN);

// The to-dos' part of a reminder pass at iNow: each due to-do in turn is
// set to reminded and committed (unless the user may not write the table:
// then it is shown once per due time, iShown remembering it) and handed to
// iShow, which returns when its window has closed.
void RunToDoReminders(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, const QDateTime& iNow,
                      bool iReadOnly, TShownToDos& iShown, const std::function<void(const TDueToDo&)>& iShow);

// The reminder window "Aufgaben Erinnerung" of one due to-do: confirm,
// snooze ("Erneuter Hinweis") or confirm and open the to-do. Made on the
// stack and run modally by the reminder pass.
class TTD_Reminder_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TTD_Reminder_Form(QWidget* parent = nullptr);

    // Fills the window with the to-do and sounds the reminder.
    void LoadReminder(int iAUFNUM, const QString& iAUFTXT, const QDate& iAUFDAT, const QDateTime& iERLDAT);

    // "Erneuter Hinweis": again in the chosen minutes from now; closes.
    void SnoozeClick();
    // "Bestätigen und Aufgabe zeigen": the to-do in its editor, then closes.
    void ShowToDoClick();

    QTreeWidget* Grid = nullptr;
    QComboBox* EditREMMIN = nullptr;
    QPushButton* ButtonSnooze = nullptr;
    QPushButton* ButtonConfirm = nullptr;
    QPushButton* ButtonShow = nullptr;
    // The clock of the snooze (tests set it).
    std::function<QDateTime()> Now = &ReminderNow;

protected:
    void done(int r) override;

private:
    int iActiveAUFNUM = -1;
    QDateTime iActiveERLDAT;
    bool m_closed = false;
};
