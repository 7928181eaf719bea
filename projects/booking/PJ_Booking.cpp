/*
 * Builds the SQL for a person's booked days on one project item and sums the bookings up as text.
 * The two day queries share BookingDayColumns and differ in which days they pick, so a refreshed
 * row has the same columns as the listed one. ReadBookingSummary totals all booked days of the
 * item and user, whatever period is listed, and BookingSummaryText puts the result into words.
 */
#include "projects/booking/PJ_Booking.h"

#include "core/language/Global_Language.h"
#include "organizer/time/TI_Time.h"
#include "platform/ib/IBSQL.h"

#include <QLocale>

namespace kc::projects {

namespace {

// T_SY00001 supplies the days and T_PJ00030 the bookings, joined from the left so that a day
// without a booking still gives a row, with null hours. The conditions on B belong in the on
// clause: in the where clause they would drop those days. The casts return the parameters as
// columns, so an empty day carries its key too.
QString BookingDayColumns()
{
    return QStringLiteral("select\n"
                          "  cast(:MANDAT as integer) as MANDAT ,\n"
                          "  cast(:PITNUM as integer) as PITNUM ,\n"
                          "  cast(:PRJNUM as integer) as PRJNUM ,\n"
                          "  cast(:SYSUSR as varchar(93)) as SYSUSR ,\n"
                          "  A.SYSDAT ,\n"
                          "  B.ZEISTD ,\n"
                          "  B.LFDKOS ,\n"
                          "  B.ZEIINF  \n"
                          "from  T_SY00001 A left outer join T_PJ00030 B\n"
                          "on    B.MANDAT = :MANDAT\n"
                          "and   B.PITNUM = :PITNUM\n"
                          "and   B.SYSUSR = :SYSUSR\n"
                          "and   B.SYSDAT = A.SYSDAT\n");
}

QString ShortDay(const QDate& iDay) { return QLocale().toString(iDay, QLocale::ShortFormat); }

} // namespace

// The start day counts: 7 days from 1 March end on 7 March. 0 or less is taken as 1 and gives the
// start itself, 400 is taken as 365.
QDate BookingPeriodEnd(const QDate& iStart, int iDays) { return iStart.addDays(qBound(1, iDays, 365) - 1); }

QString BookingDaysSQL()
{
    return BookingDayColumns() + QStringLiteral("where A.SYSDAT between :FIRST and :LAST\norder by\n  A.SYSDAT");
}

QString BookingDayRefreshSQL() { return BookingDayColumns() + QStringLiteral("where A.SYSDAT = :SYSDAT"); }

TBookingSummary ReadBookingSummary(IBTransaction* iTr, int iMANDAT, int iPITNUM, const QString& iSYSUSR)
{
    const QList<QVariantList> rows = IBSQL::SelectRows(iTr,
                                                       QStringLiteral("select\n"
                                                                      "  count(*)      as CNTDAT ,\n"
                                                                      "  min(A.SYSDAT) as MINDAT ,\n"
                                                                      "  max(A.SYSDAT) as MAXDAT ,\n"
                                                                      "  sum(A.ZEISTD) as ZEISTD ,\n"
                                                                      "  sum(A.LFDKOS) as LFDKOS  \n"
                                                                      "from  T_PJ00030 A\n"
                                                                      "where A.MANDAT = :MANDAT\n"
                                                                      "and   A.PITNUM = :PITNUM\n"
                                                                      "and   A.SYSUSR = :SYSUSR"),
                                                       {{QStringLiteral("MANDAT"), iMANDAT},
                                                        {QStringLiteral("PITNUM"), iPITNUM},
                                                        {QStringLiteral("SYSUSR"), iSYSUSR}});
    TBookingSummary summary;
    if (rows.isEmpty())
        return summary;
    const QVariantList& row = rows.first();
    // Read by position, so the order has to match the select list. Without bookings the aggregates
    // still give one row: count 0, null dates and null sums, which become invalid dates and 0.
    summary.Count = row.value(0).toInt();
    summary.First = row.value(1).toDate();
    summary.Last = row.value(2).toDate();
    summary.Hours = row.value(3).isNull() ? 0 : row.value(3).toDouble();
    summary.Costs = row.value(4).isNull() ? 0 : row.value(4).toDouble();
    return summary;
}

QString BookingSummaryText(const TBookingSummary& iSummary)
{
    using kc::organizer::ShortHours;
    if (iSummary.Count <= 0)
        return TranslateText(QStringLiteral("Kein Eintrag"));
    // With one entry First and Last are the same day, so one date is enough.
    if (iSummary.Count == 1)
        return TranslateFormat(QStringLiteral("1 Eintrag am %s = %s Std.; %s Lfd. Kosten"),
                               {ShortDay(iSummary.First), ShortHours(iSummary.Hours), ShortHours(iSummary.Costs)});
    return TranslateFormat(QStringLiteral("%s Einträge vom %s bis %s = %s Std.; %s Lfd. Kosten"),
                           {QString::number(iSummary.Count), ShortDay(iSummary.First), ShortDay(iSummary.Last),
                            ShortHours(iSummary.Hours), ShortHours(iSummary.Costs)});
}

QString BookingCaption(const QString& iTimeUser, const QString& iLoginUser)
{
    return iTimeUser != iLoginUser ? TranslateFormatValue(QStringLiteral("Zeiterfassung von %s"), iTimeUser)
                                   : TranslateText(QStringLiteral("Zeiterfassung"));
}

} // namespace kc::projects
