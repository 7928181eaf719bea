#pragma once
// "Diagramm anpassen": the month navigator's position and the start view
// (the tag) of a scheduler used as Gantt view. A change goes to the view at
// once while the dialog is shown.
//
// Calling protocol: create into Global_EditSchedulerGantt_Form, call
// LoadSchedulerGantt with the view, show modally.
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
