#pragma once
// The rules and statements of the time records: the lock date, the month of
// the time recording window, the bookings on project items, the totals
// text, the attendance written for a period and the take-over from the
// calendar. Plain functions a test calls without a window; the windows in
// TI_TimeEdit.h, TI_TimeDialogs.h, TI_TimeDay.h and TI_TimeList.h bind them.
//
// Attendance goes only through P_TI00001A, bookings only through
// P_PJ00030A; both refuse a day before the tenant's lock date. Values reach
// SQL as parameters, days as dates.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class IBTransaction;
class TDataSet;
class TSchedulerEvent;

namespace kc::organizer {

// --- the lock date

// The lock date of the tenant: its row in T_TI00010, 1 January 2000 when
// there is none or it is empty.
QDate ReadTimeFixDate(IBTransaction* iTr, int iMANDAT);
// Days before the lock date are locked; the lock date itself is open.
bool IsDayLocked(const QDate& iDay, const QDate& iFixDate);
// "Fixierung aktiv. Vor dem: %s" with the lock date (translated).
QString TimeFixText(const QDate& iFixDate);
// The tenant's lock date row; made with 1 January 2000 when missing
// (not committed here). Returns whether it was made.
bool EnsureTimeFixRow(IBTransaction* iTr, int iMANDAT);

// --- the day calendar and the month

// Year x 100 + month.
int MonthKey(const QDate& iDay);
// The day one month before or after (same day number, clipped to the
// month's length).
QDate StepMonth(const QDate& iDay, int iMonths);
// Adds the days of the period iFirst..iLast (at most 365 days) that the
// day calendar lacks: the database adds those of its years (nothing when it
// holds every day of the period, or for a period before its first day).
void ExtendDayCalendar(IBTransaction* iTr, const QDate& iFirst, const QDate& iLast);
// The same for the month of iDay.
void ExtendDayCalendar(IBTransaction* iTr, const QDate& iDay);

// The month of a user: one row per day of T_SY00001 of the month, with the
// attendance (empty where there is none); tenant, user and month are the
// parameters MANDAT, SYSUSR and SYSMON.
QString MonthSelectSQL();
// One row of that month by the parameter SYSDAT (re-read after a post).
QString MonthRefreshSQL();
// The month's booked hours and costs of the user per day (MANDAT, SYSUSR, SYSMON).
QString MonthProjectSumsSQL();
// "execute procedure P_TI00001A(...)" with the row's columns as parameters.
QString AttendanceModifySQL();

// The active projects in which the user is a member (MANDAT, SYSUSR).
QString ActiveProjectsSQL();
// Every item of a project with the user's booking of the day (MANDAT,
// PRJNUM, SYSUSR, SYSDAT), ordered by REFSOR.
QString ProjectTreeSQL();
// One item of it by the parameter PITNUM.
QString ProjectTreeRefreshSQL();
// "execute procedure P_PJ00030A(...)" with the row's columns as parameters.
QString BookingModifySQL();

// --- the bounds of a booking (the database keeps the same)

// Why a booking of these hours and costs cannot be stored, naming the field
// (translated); empty when it can: the hours lie between 0 and 24 and, with
// the user's other bookings of the day (as stored), within 24; the costs
// are not negative. Null values count as 0.
QString BookingRefusal(IBTransaction* iTr, int iMANDAT, int iPITNUM, const QString& iSYSUSR, const QDate& iDay,
                       const QVariant& iHours, const QVariant& iCosts);
// The same for the current row of a booking dataset about to be posted (its
// columns MANDAT, PITNUM, SYSUSR, SYSDAT, ZEISTD, LFDKOS): throws EIBError
// with the text, so that the row keeps what was typed.
void CheckBookingRow(IBTransaction* iTr, const TDataSet* iRow);

// --- the bounds of a day's attendance (the database keeps the same)

// The hours of a day's attendance besides its presence, with their
// captions, in the order the windows show them.
struct TAttendanceHours {
    const char* Field;
    const char* Caption;
};
extern const TAttendanceHours AttendanceHours[5];

// The current row of an attendance dataset about to be posted: each of its
// hours lies between 0 and 24, or EIBError names the first that does not by
// its caption ("Urlaub"), so that the row keeps what was typed.
void CheckAttendanceRow(const TDataSet* iRow);

// --- the totals of a project

struct TProjectTotal {
    int Count = 0;
    QDate First, Last;
    double Hours = 0;
};
// All bookings of the user on the project, whatever the day.
TProjectTotal ReadProjectTotal(IBTransaction* iTr, int iMANDAT, int iPRJNUM, const QString& iSYSUSR);
// "Kein Eintrag", "1 Eintrag am <day> = <hours> Std." or
// "<n> Einträge vom <first> bis <last> = <hours> Std." (translated).
QString ProjectTotalText(const TProjectTotal& iTotal);
// The hours in their shortest decimal form ("7,5", "12", "0,25").
QString ShortHours(double iHours);

// --- who may edit what

struct TTimeEditRights {
    bool GridEditable = false;
    bool TreeEditable = false;
};
// The grid (tree) is editable when the user may write TimeUser's data and
// the logged-in user may insert into T_TI00001 (T_PJ00003).
TTimeEditRights TimeEditRights(bool iWriteRight, bool iGridModifiable, bool iTreeModifiable);
// A grid cell: only on an open day.
bool MayEditDay(const QDate& iDay, const QDate& iFixDate);
// A tree cell: only an activity (second level) on an open day.
bool MayEditBooking(int iREFPAR, const QDate& iDay, const QDate& iFixDate);

// --- the period dialog

struct TPeriodValues {
    QDate From, To;
    QTime Start = QTime(9, 0), End = QTime(17, 0);
    double ABZSTD = 0, URLSTD = 0, KRASTD = 0, WEISTD = 0, SONSTD = 0;
    QString NOTICE;
    // Monday (index 0) to Sunday (index 6).
    bool Weekdays[7] = {true, true, true, true, true, false, false};
};
// The days of the period (in either order) whose weekday is ticked.
QList<QDate> PeriodDays(const TPeriodValues& iValues);
// Writes the attendance of each of those days through P_TI00001A, committing
// each at once; calls iProgress for every day of the period. Returns the
// number of days written.
int WritePeriod(IBTransaction* iTr, int iMANDAT, const QString& iSYSUSR, const TPeriodValues& iValues,
                const std::function<void()>& iProgress = {});

// --- the take-over from the calendar

struct TTakeOverOptions {
    bool AllDay = true;             // "Übernehmen" of all-day and multi-day appointments
    QTime WorkStart = QTime(9, 0);  // the earlier of the two working-day times
    QTime WorkEnd = QTime(17, 0);   // the later one
    bool Time = true;               // "Arbeitszeit füllen"
    bool Project = true;            // "Projekte füllen"
    bool Info = true;               // "Termine in Notiz eintragen"
    bool Delete = true;             // "Alte Einträge löschen"
};

// What an appointment counts on a day.
struct TTakenEvent {
    QTime Start, End;
    double Hours = 0;   // rounded to four places
    QString Caption;    // "09:00:00 - 10:00:00 [1 Std.] subject\r\n"
    int ProjectItem = -1;
};
// Whether the appointment counts on the day (forProjects: only those on a
// project item), and what it counts.
std::optional<TTakenEvent> TakeEvent(const TSchedulerEvent& iEvent, const QDate& iDay, const TTakeOverOptions& iOptions,
                                     bool iForProjects);

// The attendance a day's appointments give; none without one that counts.
struct TDayAttendance {
    QTime Start, End;
    QString Note;
};
std::optional<TDayAttendance> AttendanceFromEvents(const std::vector<const TSchedulerEvent*>& iEvents, const QDate& iDay,
                                                   const TTakeOverOptions& iOptions);

// The hours a day's project appointments give per item, capped at 24.
struct TDayBooking {
    int PITNUM = -1;
    double Hours = 0;
    QString Note;
};
std::vector<TDayBooking> BookingsFromEvents(const std::vector<const TSchedulerEvent*>& iEvents, const QDate& iDay,
                                            const TTakeOverOptions& iOptions);

// The rows the take-over of a period would replace (existing attendance of
// the days it fills, existing bookings of the items and days it books).
struct TTakeOverCounts {
    int Attendance = 0;
    int Bookings = 0;
    int AttendanceReplaced = 0;
    int BookingsReplaced = 0;
};
// The appointments of a day (the logged-in user's, series expanded).
using TDayEvents = std::function<std::vector<const TSchedulerEvent*>(const QDate& iDay)>;
TTakeOverCounts CountTakeOver(IBTransaction* iTr, int iMANDAT, const QString& iSYSUSR, const QDate& iFirst,
                              const QDate& iLast, const TDayEvents& iEvents, const TTakeOverOptions& iOptions);
// Writes attendance and bookings of the days from first to last in one
// transaction: with Delete the written rows replace those of the same day
// (item and day), without it a day (item and day) that has a row keeps it.
// Nothing else is deleted. Returns what was written.
TTakeOverCounts RunTakeOver(IBTransaction* iTr, int iMANDAT, const QString& iSYSUSR, const QDate& iFirst,
                            const QDate& iLast, const TDayEvents& iEvents, const TTakeOverOptions& iOptions);

// --- the time overview per user

// The attendance sums per user (MANDAT) under a condition on SYSDAT.
QString AttendanceSumsSQL(const QString& iDateCondition);
// The booked hours and costs per user (MANDAT) under the same condition.
QString ProjectSumsSQL(const QString& iDateCondition);
// "Projektquote": hours x 100 / total when both are not 0, else 0.
double ProjectQuota(double iHours, double iTotal);
// The users whose times the logged-in user may see, as a condition on
// A.SYSUSR appended to a filter: all for SYSDBA, else himself and the users
// of the rights list (P_UR00002A) with "Read" or "ReadWrite".
QString VisibleTimeUsersCondition(int iMANDAT);
// The rows of the time overview: every user of T_UR00001 (alias A) that
// the conditions let through, with the sums of his attendance and bookings
// (MANDAT) in the period; iDateCondition and iUserCondition are conditions
// beginning with " and " (on A.SYSDAT of the sums, on the users' columns).
QString TimeListSQL(const QString& iDateCondition, const QString& iUserCondition);

} // namespace kc::organizer
