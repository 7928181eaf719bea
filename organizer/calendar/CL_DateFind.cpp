#include "organizer/calendar/CL_DateFind.h"

TCL_DateFind_Form::TCL_DateFind_Form(QWidget* parent) : TDialogForm(parent) {}
TCL_DateFind_Form::~TCL_DateFind_Form() = default;
void TCL_DateFind_Form::LoadScheduler(TSchedulerView* iScheduler) { iActiveScheduler = iScheduler; }
void TCL_DateFind_Form::SearchClick() {}
void TCL_DateFind_Form::ShowDayClick() {}
