/*
 * Connects the organiser to the rest of the program. RegisterOrganizerSubsystem registers
 * factories for the windows and the scheduler module, sets two hooks and installs three services,
 * through which other subsystems reach the calendar and the editors. The scheduler service drives
 * two separate reminder paths: appointments through UN_Scheduler_Form, to-dos through the main
 * window's timer and CheckReminder. Both forms are global pointers that may still be null, so the
 * service tests them before use.
 */
#include "organizer/OrganizerRegistration.h"

#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/app/WorkingWindows.h"
#include "core/services/DateEditorService.h"
#include "core/services/SchedulerService.h"
#include "core/services/ToDoEditorService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "organizer/agenda/AC_ActualList.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/calendar/CL_DateList.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "organizer/memos/ME_MemoList.h"
#include "organizer/telephony/UN_TAPI.h"
#include "organizer/time/TI_TimeEdit.h"
#include "organizer/time/TI_TimeList.h"
#include "organizer/todo/CL_DateToDo.h"
#include "organizer/todo/TD_MasterData.h"
#include "organizer/todo/TD_Reminder.h"
#include "organizer/todo/TD_ToDoEdit.h"
#include "organizer/todo/TD_ToDoList.h"
#include "platform/scheduler/ReminderWindow.h"
#include "platform/scheduler/SchedulerReminders.h"
#include "platform/scheduler/SchedulerView.h"

#include <QApplication>
#include <QTimer>

namespace {

class CalendarScheduler : public SchedulerService {
public:
    // The appointments' reminders and the main window's to-do reminder
    // timer follow Reminder\Active; the timer ticks every Reminder\Interval
    // seconds.
    void InitReminder() override
    {
        if (UN_Scheduler_Form)
            UN_Scheduler_Form->SetRemindersActive(SettingReminderActive);
        if (QTimer* timer = ReminderTimer()) {
            timer->stop();
            // The setting is in seconds, the timer in milliseconds: 60 gives 60000. The lower
            // bound turns 0 or a negative setting into 1000, since a QTimer with interval 0 would
            // fire on every pass of the event loop.
            timer->setInterval(qMax(1, SettingReminderInterval) * 1000);
            if (SettingReminderActive)
                timer->start();
        }
    }
    // One pass of the to-do reminders; the appointments' reminders run on
    // the storage's own timer.
    void CheckReminder() override
    {
        // Without an open tenant or a transaction there is nothing to query.
        if (MANDATFilter.isEmpty() || !MainConnector.Transaction)
            return;
        // The record of shown to-dos belongs to one tenant and starts empty after each change,
        // also when the user returns to an earlier tenant. fShownMANDAT starts at -1, so the first
        // pass under a tenant normally takes this branch too.
        if (fShownMANDAT != CurrentMANDAT) {
            fShown = TShownToDos();
            fShownMANDAT = CurrentMANDAT;
        }
        fPass.Run(ReminderTimer(), SettingReminderActive, [this] {
            // Asked anew on each pass, so a change of the table's rights takes effect at the next
            // one.
            const bool readOnly = Global_DBFunctions_Form
                                  && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_TD00001"));
            RunToDoReminders(MainConnector.Transaction, CurrentMANDAT, MainConnector.User, ReminderNow(), readOnly,
                             fShown, [](const TDueToDo& iToDo) { ShowToDoReminder(iToDo); });
        });
    }

private:
    static QTimer* ReminderTimer() { return Start_Form ? Start_Form->TimerReminder : nullptr; }
    // The application comes to the front; the window shows modally.
    static void ShowToDoReminder(const TDueToDo& iToDo)
    {
        if (Start_Form) {
            if (Start_Form->isMinimized())
                Start_Form->showNormal();
            Start_Form->raise();
            Start_Form->activateWindow();
        }
        // exec blocks until the user closes the window, so RunToDoReminders goes on with its work
        // only then.
        TTD_Reminder_Form window(Start_Form);
        window.LoadReminder(iToDo.AUFNUM, iToDo.AUFTXT, iToDo.AUFDAT, iToDo.ERLDAT);
        window.exec();
    }
    TReminderPass fPass;
    TShownToDos fShown;
    int fShownMANDAT = -1;
    void OpenScheduler() override
    {
        if (UN_Scheduler_Form)
            UN_Scheduler_Form->OpenScheduler();
    }
    // The leading "::" selects the free function; without it the name would resolve to this
    // member. The cast yields null for a control that is not a TSchedulerView.
    void SetResourceWorkTime(TSchedulerLayoutControl* iScheduler) override
    {
        ::SetResourceWorkTime(dynamic_cast<TSchedulerView*>(iScheduler));
    }
};

class CalendarDateEditor : public DateEditorService {
public:
    int EditDate(QWidget* iParent, const TDateEditRequest& iRequest) override
    {
        return ShowDateEditor(iParent, iRequest);
    }
};

class CalendarToDoEditor : public ToDoEditorService {
public:
    int EditToDo(QWidget* iParent, const TToDoEditRequest& iRequest) override
    {
        // The agenda is told to update its to-do group, "AUF", whatever the editor returned, and
        // only if an agenda is open.
        const int result = ShowToDoEditor(iParent, iRequest);
        if (TAC_ActualList_Form* agenda = OpenAgenda())
            agenda->ScheduleUpdate(QStringLiteral("AUF"));
        return result;
    }
};

} // namespace

void RegisterOrganizerSubsystem()
{
    RegisterWorkingWindow(QStringLiteral("AC_ActualList"), [] { return new TAC_ActualList_Form; });
    RegisterWorkingWindow(QStringLiteral("CL_DateList"), [] { return new TCL_DateList_Form; });
    RegisterServiceModule(QStringLiteral("TUN_Scheduler_Form"), [] {
        // Keeps the module in the global that CalendarScheduler tests; until this factory has run,
        // its OpenScheduler does nothing and InitReminder sets only the to-do timer.
        UN_Scheduler_Form = new TUN_Scheduler_Form();
        return UN_Scheduler_Form;
    });
    // "Öffnen" in the reminder window: the appointment (a series' pattern).
    SetReminderOpenHook([](const TSchedulerReminder& iReminder) {
        // A reminder whose event is gone or has no row id has no stored appointment to open.
        if (!iReminder.Event || iReminder.Event->RowID().isNull())
            return;
        TDateEditRequest request;
        request.TERNUM = iReminder.Event->RowID().toInt();
        ShowDateEditor(QApplication::activeWindow(), request);
    });
    RegisterWorkingWindow(QStringLiteral("TD_ToDoList"), [] { return new TTD_ToDoList_Form; });
    RegisterWorkingWindow(QStringLiteral("TD_MasterData"), [] { return new TTD_MasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("TI_TimeEdit"), [] { return new TTI_TimeEdit_Form; });
    RegisterWorkingWindow(QStringLiteral("TI_TimeList"), [] { return new TTI_TimeList_Form; });
    // Only SYSDBA gets the lock-date window; for anyone else nothing opens.
    RegisterWorkingWindow(QStringLiteral("TI_TimeFix"), [] { return TTI_TimeFix_Form::Create(); });
    // Fills the hook through which code elsewhere shows the to-dos of a span of days, without
    // depending on this dialog.
    ShowToDoDay = [](QWidget* iParent, const QDate& iFirst, const QDate& iLast) {
        TCL_DateToDo_Form dialog(iParent);
        dialog.LoadToDo(iFirst, iLast);
        dialog.exec();
    };
    // The service container takes ownership of the three objects.
    Services::Install(std::make_unique<CalendarScheduler>());
    Services::Install(std::make_unique<CalendarDateEditor>());
    Services::Install(std::make_unique<CalendarToDoEditor>());
    RegisterWorkingWindow(QStringLiteral("ME_MemoList"), [] { return new TME_MemoList_Form; });
    RegisterTelephony();
}
