#pragma once
// The statements and rules of the booking window of an activity, without a
// window: the day grid over the day calendar, the summary of a user's
// entries on the activity and who may change which day. Every entry is
// written through P_PJ00030A (the same statement as the time recording),
// which refuses a day before the tenant's lock date.
#include <QDate>
#include <QString>

class IBTransaction;

namespace kc::projects {

// The last day of a period of iDays days from iStart (1 to 365).
QDate BookingPeriodEnd(const QDate& iStart, int iDays);

// The days from FIRST to LAST of the day calendar, each with the entry of
// the user on the activity (empty where there is none); parameters MANDAT,
// PITNUM, PRJNUM, SYSUSR, FIRST, LAST.
QString BookingDaysSQL();
// One day of it by SYSDAT (re-read after a post), with the same parameters
// but FIRST and LAST.
QString BookingDayRefreshSQL();

// All entries of a user on an activity, whatever the day.
struct TBookingSummary {
    int Count = 0;
    QDate First, Last;
    double Hours = 0;
    double Costs = 0;
};
TBookingSummary ReadBookingSummary(IBTransaction* iTr, int iMANDAT, int iPITNUM, const QString& iSYSUSR);
// "Kein Eintrag", "1 Eintrag am <day> = <hours> Std.; <costs> Lfd. Kosten"
// or "<n> Einträge vom <first> bis <last> = <hours> Std.; <costs> Lfd.
// Kosten" (translated; numbers in their shortest form).
QString BookingSummaryText(const TBookingSummary& iSummary);

// The caption of the window: "Zeiterfassung", or "Zeiterfassung von <user>"
// when the user booked for is not the logged-in one (compared as written).
QString BookingCaption(const QString& iTimeUser, const QString& iLoginUser);

} // namespace kc::projects
