#include "organizer/calendar/CL_DateAccept.h"

TCL_DateAccept_Form::TCL_DateAccept_Form(QWidget* parent) : TDialogForm(parent) {}
TCL_DateAccept_Form::~TCL_DateAccept_Form() = default;
void TCL_DateAccept_Form::LoadScheduler(TSchedulerView* iScheduler) { iActiveScheduler = iScheduler; }
void TCL_DateAccept_Form::LoadDates() {}
void TCL_DateAccept_Form::AcceptClick() {}
void TCL_DateAccept_Form::ShowDayClick() {}
