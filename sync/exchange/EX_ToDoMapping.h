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

// The iCalendar priority of a to-do's priority (-2 .. 2): 1, 3, 5, 7, 9.
// iPresent is the priority the item has (0 .. 9; -1 for a new item): kept
// where it reads as the same level, so that another program's value (its 4,
// an undefined 0) stays as it is until the level is changed here.
int ToDoPriorityToIcal(int iPRIORI, int iPresent = -1);
// The level of an iCalendar priority, the nearest of the five (between two,
// the one farther from normal): 1-2 -> 2, 3-4 -> 1, 5 and 0 (undefined) -> 0,
// 6-7 -> -1, 8-9 -> -2.
int IcalPriorityToToDo(int iPriority);

// The columns of a to-do that a task writes: INSYNC "T", SYSDAT =
// iModified and its moment SYSUTC, AUFTXT (cut to 100), ERLPZT, NOTTXT,
// PRIVAT, ERLDAT (the due date when its year lies after 1900 and before
// 2200, else iToday), ISERLE, PRIORI (null for a task without a priority:
// none in the file, or an undefined 0), REMACT and, with the reminder on,
// REMMIN = the whole minutes from the reminder to the due date's midnight,
// as the database reads it (the reminder at ERLDAT - REMMIN; negative for a
// reminder on the due day).
QVariantMap TaskToToDo(const Pim::TPimItem& iItem, const QDateTime& iModified, const QDate& iToday);

// The task of a to-do's columns (AUFTXT, ERLDAT, ERLPZT, NOTTXT, PRIVAT,
// ISERLE, PRIORI, REMACT, REMDAT); the notes as plain text. ioTask holds the
// values of the item written into (iNew: a new one), whose priority stays
// where the to-do's level is the one it reads as. A to-do without a
// priority (PRIORI null) gives the item none (0, undefined).
void ToDoToTask(const QVariantMap& iToDo, Pim::TPimTask& ioTask, int& oSensitivity, bool iNew = true);

// The columns ToDoToTask reads.
const QStringList& ToDoColumns();

} // namespace Exchange
