#pragma once
// "Kalender anpassen": the display options of a scheduler (month
// navigator, time scale, working time, start view in the tag, weekend,
// times, grouping of several users' calendars) and its working days. A
// change goes to the scheduler at once while the dialog is shown; new
// working times also go to every resource of the scheduler's storage.
//
// Calling protocol: ShowEditSchedulerDialog with the control;
// Global_EditScheduler_Form points at the dialog while it runs.
#include "toolkit/edit/ViewOptionsDialog.h"

#include <array>

class TSchedulerLayoutControl;

class TGlobal_EditScheduler_Form : public TViewOptionsDialog {
    Q_OBJECT
public:
    explicit TGlobal_EditScheduler_Form(QWidget* parent = nullptr);
    ~TGlobal_EditScheduler_Form() override;

    void LoadScheduler(TSchedulerLayoutControl* iScheduler);

    QComboBox* ComboViewPosition;
    QComboBox* ComboTimeScale;
    QTimeEdit* EditWorkStart;
    QTimeEdit* EditWorkEnd;
    QComboBox* ComboViewMode;
    QCheckBox* CheckCompress;
    QCheckBox* CheckAlwaysShowEventTime;
    QCheckBox* CheckShowTimeAsClock;
    QComboBox* ComboGroupingKind;
    // Monday to Sunday.
    std::array<QCheckBox*, 7> CheckWorkDays;

private:
    TSchedulerLayoutControl* iActiveScheduler = nullptr;
};

extern TGlobal_EditScheduler_Form* Global_EditScheduler_Form;

// The dialog over the scheduler, run modally over iParent (made on the stack,
// into Global_EditScheduler_Form).
void ShowEditSchedulerDialog(TSchedulerLayoutControl* iControl, QWidget* iParent);
