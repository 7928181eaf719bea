/*
 * Builds a small options dialog with two combo boxes, each bound to one field of a TGanttLayout.
 * ShowEditSchedulerGanttDialog runs it with a function that calls LoadSchedulerGantt, which sets
 * the control and then fills the boxes through the bindings.
 */
#include "toolkit/edit/Global_EditSchedulerGantt.h"

#include "platform/grid/Global_ViewLayout.h"

#include <QComboBox>
#include <QFormLayout>

TGlobal_EditSchedulerGantt_Form* Global_EditSchedulerGantt_Form = nullptr;

TGlobal_EditSchedulerGantt_Form::TGlobal_EditSchedulerGantt_Form(QWidget* parent)
    : TViewOptionsDialog(QStringLiteral("Global_EditSchedulerGantt_Form"), QStringLiteral("Diagramm anpassen"), false,
                         parent)
{
    QFormLayout* view = AddPage("TabView", "Darstellung");
    ComboViewPosition = AddCombo(view, "ComboViewPosition", "Position Monate", ViewOptions::MonthPositionItems());
    ComboViewMode = AddCombo(view, "ComboViewMode", "Startansicht", ViewOptions::GanttStartViewItems());
    // Gets the address of the member, which is null until LoadSchedulerGantt runs; a copy of its
    // value would leave the bindings without a control.
    const auto gantt = TLayoutAccess<TGanttLayout>::Of(&iActiveScheduler, &TGanttLayoutControl::GanttLayout,
                                                       &TGanttLayoutControl::SetGanttLayout);
    Bind(ComboViewPosition, gantt, &TGanttLayout::ViewPosition);
    Bind(ComboViewMode, gantt, &TGanttLayout::ViewMode);
    FinishCreation();
}

void ShowEditSchedulerGanttDialog(TGanttLayoutControl* iControl, QWidget* iParent)
{
    RunDialog(Global_EditSchedulerGantt_Form, iParent, [iControl](TGlobal_EditSchedulerGantt_Form& f) { f.LoadSchedulerGantt(iControl); });
}

TGlobal_EditSchedulerGantt_Form::~TGlobal_EditSchedulerGantt_Form()
{
    if (Global_EditSchedulerGantt_Form == this)
        Global_EditSchedulerGantt_Form = nullptr;
}

void TGlobal_EditSchedulerGantt_Form::LoadSchedulerGantt(TGanttLayoutControl* iScheduler)
{
    // Comes before LoadBindings, as the bindings find the control through this member.
    iActiveScheduler = iScheduler;
    LoadBindings();
}
