#pragma once
// "Diagramm anpassen": the month navigator's position and the start view
// (the tag) of a scheduler used as Gantt view. A change goes to the view at
// once while the dialog is shown.
//
// Calling protocol: ShowEditSchedulerGanttDialog with the control;
// Global_EditSchedulerGantt_Form points at the dialog while it runs.
#include "toolkit/edit/ViewOptionsDialog.h"

class TGanttLayoutControl;

class TGlobal_EditSchedulerGantt_Form : public TViewOptionsDialog {
    Q_OBJECT
public:
    explicit TGlobal_EditSchedulerGantt_Form(QWidget* parent = nullptr);
    ~TGlobal_EditSchedulerGantt_Form() override;

    void LoadSchedulerGantt(TGanttLayoutControl* iScheduler);

    QComboBox* ComboViewPosition;
    QComboBox* ComboViewMode;

private:
    TGanttLayoutControl* iActiveScheduler = nullptr;
};

extern TGlobal_EditSchedulerGantt_Form* Global_EditSchedulerGantt_Form;

// The dialog over the Gantt view, run modally over iParent (made on the
// stack, into Global_EditSchedulerGantt_Form).
void ShowEditSchedulerGanttDialog(TGanttLayoutControl* iControl, QWidget* iParent);
