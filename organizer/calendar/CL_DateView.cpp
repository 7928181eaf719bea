#include "organizer/calendar/CL_DateView.h"

QDateTime DateViewStart;
QDateTime DateViewFinish;

TCL_DateView_Form::TCL_DateView_Form(QWidget* parent) : TDialogForm(parent) {}
TCL_DateView_Form::~TCL_DateView_Form() = default;
void TCL_DateView_Form::LoadDate(const QStringList&, bool, const QDate&) {}
void TCL_DateView_Form::TakeOverClick() {}
