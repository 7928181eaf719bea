#pragma once
// The mapping between a to-do (T_TD00001) and a groupware task, both ways:
// subject, percent complete, notes, sensitivity, due date with its bounds,
// done and status, the priority (all five levels through the iCalendar
// priority) and the reminder with its minutes. Plain functions over column
// values.
#include "sync/pim/PimStore.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace Exchange {

// The iCalendar priority of a to-do's priority (-2 .. 2) and back; 0
// (undefined) and 5 are normal.
int ToDoPriorityToIcal(int iPRIORI);
int IcalPriorityToToDo(int iPriority);

// The columns of a to-do that a task writes: INSYNC "T", SYSDAT =
// iModified, AUFTXT (cut to 100), ERLPZT, NOTTXT, PRIVAT, ERLDAT (the due
// date when its year lies after 1900 and before 2200, else iToday), ISERLE,
// PRIORI, REMACT and, with the reminder on, REMMIN = the whole minutes from
// the reminder to the due date's midnight, as the database reads it (the
// reminder at ERLDAT - REMMIN; negative for a reminder on the due day).
QVariantMap TaskToToDo(const Pim::TPimItem& iItem, const QDateTime& iModified, const QDate& iToday);

// The task of a to-do's columns (AUFTXT, ERLDAT, ERLPZT, NOTTXT, PRIVAT,
// ISERLE, PRIORI, REMACT, REMDAT); the notes as plain text.
void ToDoToTask(const QVariantMap& iToDo, Pim::TPimTask& oTask, int& oSensitivity);

// The columns ToDoToTask reads.
const QStringList& ToDoColumns();

} // namespace Exchange
