/*
 * Builds an options dialog for a scheduler and ties its controls to the fields of a
 * TSchedulerLayout. Most controls map to one field directly; the working times also update the
 * resources, the grouping kind is translated for display, and the seven day boxes share one array.
 * The constructor only sets this up while iActiveScheduler is still null. LoadScheduler, called
 * through ShowEditSchedulerDialog, then sets the control and loads the values.
 */
#include "toolkit/edit/Global_EditScheduler.h"

#include "core/services/SchedulerService.h"
#include "platform/grid/Global_ViewLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QTimeEdit>

TGlobal_EditScheduler_Form* Global_EditScheduler_Form = nullptr;

TGlobal_EditScheduler_Form::TGlobal_EditScheduler_Form(QWidget* parent)
    : TViewOptionsDialog(QStringLiteral("Global_EditScheduler_Form"), QStringLiteral("Kalender anpassen"), false,
                         parent)
{
    using namespace ViewOptions;
    QFormLayout* view = AddPage("TabView", "Darstellung");
    ComboViewPosition = AddCombo(view, "ComboViewPosition", "Position Monate", MonthPositionItems());
    ComboTimeScale = AddCombo(view, "ComboTimeScale", "Zeiteinteilung", TimeScaleItems());
    QFormLayout* work = AddGroup(view, "GroupWorkTime", "Arbeitszeit", false);
    EditWorkStart = AddTime(work, "EditWorkStart", "Beginnt um");
    EditWorkEnd = AddTime(work, "EditWorkEnd", "Endet um");
    QFormLayout* defaults = AddGroup(view, "GroupDefaults", "Vorgaben", false);
    ComboViewMode = AddCombo(defaults, "ComboViewMode", "Startansicht", SchedulerStartViewItems());
    QFormLayout* weekend = AddGroup(view, "GroupWeekend", "Wochenende in Monatsansicht", true);
    CheckCompress = AddCheck(weekend, "CheckCompress", "Zusammenfassen");
    CheckAlwaysShowEventTime = AddCheck(view, "CheckAlwaysShowEventTime", "Zeit in Tagessicht zeigen");
    CheckShowTimeAsClock = AddCheck(view, "CheckShowTimeAsClock", "Zeit als Symbol zeigen");
    ComboGroupingKind = AddCombo(view, "ComboGroupingKind", "Benutzerdarstellung", UserGroupingItems());

    QFormLayout* week = AddPage("TabWorkWeek", "Arbeitswoche");
    QFormLayout* days = AddGroup(week, "GroupWorkDays", "Tage in Arbeitswoche", true);
    // Each pair is the name and the caption of a check box. The order matters: the position in
    // this table is also the index into CheckWorkDays and the layout's WorkDays, so 0 is Monday
    // and 5 is Saturday.
    const char* const dayNames[7][2] = {{"CheckMonday", "Montag"},   {"CheckTuesday", "Dienstag"},
                                        {"CheckWednesday", "Mittwoch"}, {"CheckThursday", "Donnerstag"},
                                        {"CheckFriday", "Freitag"},   {"CheckSaturday", "Samstag"},
                                        {"CheckSunday", "Sonntag"}};
    for (int d = 0; d < 7; ++d)
        CheckWorkDays[d] = AddCheck(days, dayNames[d][0], dayNames[d][1]);

    // Takes the address of iActiveScheduler, so that the bindings see the scheduler set later by
    // LoadScheduler. The lambdas below copy this access, as it is local to the constructor.
    const auto scheduler = TLayoutAccess<TSchedulerLayout>::Of(
        &iActiveScheduler, &TSchedulerLayoutControl::SchedulerLayout, &TSchedulerLayoutControl::SetSchedulerLayout);
    Bind(ComboViewPosition, scheduler, &TSchedulerLayout::ViewPosition);
    Bind(ComboTimeScale, scheduler, &TSchedulerLayout::TimeScale);
    // New working times go to every resource as well.
    for (auto [edit, member] : {std::pair{EditWorkStart, &TSchedulerLayout::WorkStart},
                                std::pair{EditWorkEnd, &TSchedulerLayout::WorkEnd}})
        BindValue(edit, scheduler.Read(member), [this, write = scheduler.Write(member)](QTime time) {
            // The time is written first: the call after it is given only the scheduler, not the
            // new time.
            write(time);
            Services::Scheduler().SetResourceWorkTime(iActiveScheduler);
        });
    Bind(ComboViewMode, scheduler, &TSchedulerLayout::ViewMode);
    Bind(CheckCompress, scheduler, &TSchedulerLayout::Compress);
    Bind(CheckAlwaysShowEventTime, scheduler, &TSchedulerLayout::AlwaysShowEventTime);
    Bind(CheckShowTimeAsClock, scheduler, &TSchedulerLayout::ShowTimeAsClock);
    // Grouping by resource shows as side by side.
    BindValue(
        ComboGroupingKind, [scheduler] { return ShownUserGrouping(scheduler.Get().GroupingKind); },
        scheduler.Write(&TSchedulerLayout::GroupingKind));
    // Any day rebuilds the whole set of working days from the seven boxes.
    for (int d = 0; d < 7; ++d)
        BindValue(
            CheckWorkDays[d], [scheduler, d] { return scheduler.Get().WorkDays[d]; },
            [this, scheduler](bool) {
                // The layout holds the days as one array, so a single box can't be written alone.
                // Unticking Saturday reads all seven boxes and writes the array with index 5 false
                // and the others as their boxes stand.
                std::array<bool, 7> workDays{};
                for (int i = 0; i < 7; ++i)
                    workDays[i] = CheckWorkDays[i]->isChecked();
                scheduler.Write(&TSchedulerLayout::WorkDays)(workDays);
            });

    FinishCreation();
}

void ShowEditSchedulerDialog(TSchedulerLayoutControl* iControl, QWidget* iParent)
{
    RunDialog(Global_EditScheduler_Form, iParent, [iControl](TGlobal_EditScheduler_Form& f) { f.LoadScheduler(iControl); });
}

TGlobal_EditScheduler_Form::~TGlobal_EditScheduler_Form()
{
    // Another instance that has taken over the pointer keeps it.
    if (Global_EditScheduler_Form == this)
        Global_EditScheduler_Form = nullptr;
}

void TGlobal_EditScheduler_Form::LoadScheduler(TSchedulerLayoutControl* iScheduler)
{
    // The bindings read through this member, so it is set before they are loaded.
    iActiveScheduler = iScheduler;
    LoadBindings();
}
