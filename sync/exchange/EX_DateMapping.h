#pragma once
// The mapping between an appointment of the calendar (T_CL00001: a single
// appointment, or a series' pattern with its changed and deleted
// occurrences as rows of their own) and a groupware appointment (its series
// rule, changed occurrences, deleted ones), both ways, with the all-day
// rule and the cut lengths. Plain functions over column values.
#include "sync/pim/PimStore.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace Exchange {

// The rows of one appointment: the single appointment or the pattern, and
// the changed (TERTYP 3) and deleted (TERTYP 4) occurrences of a series,
// each with TERTYP, RECINX, TERSTR, TEREND, CAPTIO, NOTICE, LOCATI.
struct TDateRows {
    QVariantMap Pattern;
    QList<QVariantMap> Exceptions;
};

// The columns of the pattern row the groupware side reads and writes.
const QStringList& DateColumns();
// The length of an appointment in seconds from its times as written, as a
// column of a select ("... as TERLEN"): rows that carry it keep their length
// even where a time lies in the hour the zone skips.
QString DateLengthColumn();

// "start - finish" of a list: an all-day appointment by its first and its
// last day (a finish at midnight after the last day, as the calendar keeps
// it, shows that last day), a timed one with its times.
QString DateRangeText(const QDateTime& iStart, const QDateTime& iFinish, bool iAllDay);

// Whether an appointment of the groupware is all-day here: not when it is
// not all-day there; always when it is no series; a monthly or yearly
// series only when its pattern starts and ends at midnight.
bool GroupwareAllDay(const Pim::TPimAppointment& iAppointment);

// The rows of an appointment of the groupware: the values of the mapping
// (caption and location cut to 100, the reminder minutes only with the
// reminder on, INSYNC "T", SYSDAT = iModified
// and its moment SYSUTC, PRIVAT by the sensitivity),
// the series' rule in the calendar's form and its occurrences. A rule that
// the calendar cannot keep gives a single appointment and oProblem true.
TDateRows AppointmentToDate(const Pim::TPimItem& iItem, const QDateTime& iModified, bool* oProblem = nullptr);

// The appointment of the rows (the notes as plain text); the sensitivity
// by PRIVAT.
void DateToAppointment(const TDateRows& iRows, Pim::TPimAppointment& oAppointment, int& oSensitivity);

} // namespace Exchange
