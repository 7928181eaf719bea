/*
 * Holds the rules and SQL of time recording: daily attendance in T_TI00001, project bookings in
 * T_PJ00030, and the lock date that closes earlier days. The SQL builders supply the select,
 * refresh and modify statements for the month grid and the project tree, and the Check functions
 * reject rows outside the hour limits. For the take-over from the calendar, TakeEvent judges a
 * single appointment, AttendanceFromEvents and BookingsFromEvents combine a day's results, and
 * TakeOver counts or writes them. Writes of attendance and bookings go through the stored
 * procedures named in AttendanceModifySQL and BookingModifySQL. Most functions work on the
 * caller's transaction.
 */
#include "organizer/time/TI_Time.h"

#include "core/language/Global_Language.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBUnitOfWork.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kc::organizer {

namespace {

// Stands in for a missing lock date, so that IsDayLocked can compare without a special case; days
// before 2000 count as locked then.
const QDate NoFixDate(2000, 1, 1);
// The last millisecond of a day, used where a time span runs to midnight, since QTime has no
// 24:00.
const QTime DayEnd(23, 59, 59, 999);
// Notes are cut to this many characters before they are written to NOTICE or ZEIINF.
constexpr int NoteLength = 300;

QString P(const char* name) { return QString::fromUtf8(name); }

QString ShortDate(const QDate& iDay) { return QLocale().toString(iDay, QLocale::ShortFormat); }

bool RowExists(IBTransaction* iTr, const QString& iSql, const QVariantMap& iParams)
{
    // Expects a count(*) query; a null value converts to 0 and so means "no row".
    return IBSQL::SelectValue(iTr, iSql, iParams).toInt() > 0;
}

} // namespace

// --- the lock date ------------------------------------------------------------

QDate ReadTimeFixDate(IBTransaction* iTr, int iMANDAT)
{
    const QVariant value =
        IBSQL::SelectValue(iTr, P("select SYSDAT from T_TI00010 where MANDAT = :MANDAT"), {{P("MANDAT"), iMANDAT}});
    // A missing row and an empty SYSDAT both give an invalid date here and end in the fallback.
    const QDate day = value.toDate();
    return day.isValid() ? day : NoFixDate;
}

// The lock date itself stays open: with 1 March as the lock date, the last day of February is
// locked and 1 March can be edited.
bool IsDayLocked(const QDate& iDay, const QDate& iFixDate) { return iDay < iFixDate; }

QString TimeFixText(const QDate& iFixDate)
{
    return TranslateFormatValue(P("Fixierung aktiv. Vor dem: %s"), ShortDate(iFixDate));
}

bool EnsureTimeFixRow(IBTransaction* iTr, int iMANDAT)
{
    // Returns true only when the row was inserted. Nothing is committed here; that is left to the
    // caller.
    if (RowExists(iTr, P("select count(*) from T_TI00010 where MANDAT = :MANDAT"), {{P("MANDAT"), iMANDAT}}))
        return false;
    IBSQL::Exec(iTr, P("insert into T_TI00010 (MANDAT, SYSDAT) values (:MANDAT, :SYSDAT)"),
                {{P("MANDAT"), iMANDAT}, {P("SYSDAT"), NoFixDate}});
    return true;
}

// --- the day calendar and the month -------------------------------------------

int MonthKey(const QDate& iDay) { return iDay.year() * 100 + iDay.month(); }

// addMonths falls back to the last day of a shorter month: 31 January plus 1 is 28 or 29 February,
// and one month back from there is 28 or 29 January, not the 31st.
QDate StepMonth(const QDate& iDay, int iMonths) { return iDay.addMonths(iMonths); }

void ExtendDayCalendar(IBTransaction* iTr, const QDate& iFirst, const QDate& iLast)
{
    // Refuses invalid or reversed periods, and years beyond the four digits of a date.
    if (!iFirst.isValid() || !iLast.isValid() || iLast < iFirst || iLast.year() > 9999)
        return;
    // The calendar's first day, and how many days of the period it holds.
    const QList<QVariantList> rows =
        IBSQL::SelectRows(iTr,
                          P("select (select min(SYSDAT) from T_SY00001), "
                            "(select count(*) from T_SY00001 where SYSDAT between :F and :L) from RDB$DATABASE"),
                          {{P("F"), iFirst}, {P("L"), iLast}});
    const QDate start = rows.value(0).value(0).toDate();
    // A complete period needs no work: for 1 to 31 March daysTo gives 30, so 31 held days are
    // enough. An empty calendar has no first day and is left alone as well.
    const qint64 held = rows.value(0).value(1).toLongLong();
    // Months before the calendar's first day stay empty.
    if (!start.isValid() || iLast < start || held >= iFirst.daysTo(iLast) + 1)
        return;
    // The procedure is given years, not days, so a single missing day asks for its whole year.
    IBSQL::Exec(iTr, P("execute procedure P_SY00001A(:F, :T)"), {{P("F"), iFirst.year()}, {P("T"), iLast.year()}});
    // Makes the new days permanent while the transaction stays usable. Other changes pending on
    // the same transaction are committed with them.
    iTr->CommitRetaining();
}

void ExtendDayCalendar(IBTransaction* iTr, const QDate& iDay)
{
    // Widens the day to its whole month. An invalid day gives an invalid first date, and the other
    // overload then returns at once.
    const QDate first(iDay.year(), iDay.month(), 1);
    ExtendDayCalendar(iTr, first, first.addDays(first.daysInMonth() - 1));
}

namespace {

// Starts from the calendar table so that days without attendance appear too, with empty values.
// The conditions on B belong to the join; in the where clause they would drop just those days.
// MANDAT and SYSUSR come from the parameters, because B has none to offer on an empty day. The
// text ends before the where clause, which the callers add.
QString MonthColumns()
{
    return P("select\n"
             "  cast(:MANDAT as integer) as MANDAT ,\n"
             "  cast(:SYSUSR as varchar(93)) as SYSUSR ,\n"
             "  A.SYSDAT ,\n"
             "  B.TAGSTR ,\n"
             "  B.TAGEND ,\n"
             "  B.ANWSTD ,\n"
             "  B.ABZSTD ,\n"
             "  B.URLSTD ,\n"
             "  B.KRASTD ,\n"
             "  B.WEISTD ,\n"
             "  B.SONSTD ,\n"
             "  B.GESSTD ,\n"
             "  B.NOTICE  \n"
             "from  T_SY00001 A left outer join T_TI00001 B\n"
             "on    B.MANDAT = :MANDAT\n"
             "and   B.SYSUSR = :SYSUSR\n"
             "and   B.SYSDAT = A.SYSDAT\n");
}

// Lists the items of a project with the booking of one user on one day, if there is one. As in
// MonthColumns the conditions on B stay in the join, so unbooked items remain in the tree. SYSUSR
// is the user who books, whereas the item's own A.SYSUSR is returned as MITARB. The where clause
// is already open, so callers may add "and" or "order by".
QString TreeColumns()
{
    return P("select\n"
             "  A.MANDAT ,\n"
             "  A.PITNUM ,\n"
             "  A.SYSUSR as MITARB ,\n"
             "  A.PRJNUM ,\n"
             "  A.REFNUM ,\n"
             "  A.REFTXT ,\n"
             "  A.REFPAR ,\n"
             "  A.REFSOR ,\n"
             "  A.ISERLE ,\n"
             "  cast(:SYSUSR as varchar(93)) as SYSUSR ,\n"
             "  cast(:SYSDAT as date) as SYSDAT ,\n"
             "  B.ZEISTD ,\n"
             "  B.LFDKOS ,\n"
             "  B.ZEIINF\n"
             "from  T_PJ00003 A left outer join T_PJ00030 B\n"
             "on    B.MANDAT = A.MANDAT\n"
             "and   B.PRJNUM = A.PRJNUM\n"
             "and   B.PITNUM = A.PITNUM\n"
             "and   B.SYSUSR = :SYSUSR\n"
             "and   B.SYSDAT = :SYSDAT\n"
             "where A.MANDAT = :MANDAT\n"
             "and   A.PRJNUM = :PRJNUM\n");
}

} // namespace

QString MonthSelectSQL() { return MonthColumns() + P("where A.SYSMON = :SYSMON\norder by\n  A.SYSDAT"); }

// Rereads a single day with the same columns as MonthSelectSQL, which is why both share
// MonthColumns: a refreshed row must fit the rows already loaded.
QString MonthRefreshSQL() { return MonthColumns() + P("where A.SYSDAT = :SYSDAT"); }

// Sums over the user's projects for each day. Days without bookings yield no row, unlike in
// MonthSelectSQL, so the results must be matched by SYSDAT and not by position.
QString MonthProjectSumsSQL()
{
    return P("select\n"
             "  A.SYSDAT                ,\n"
             "  sum(A.ZEISTD) as ZEISTD ,\n"
             "  sum(A.LFDKOS) as LFDKOS  \n"
             "from  T_PJ00030 A\n"
             "where A.MANDAT = :MANDAT\n"
             "and   A.SYSUSR = :SYSUSR\n"
             "and   A.SYSMON = :SYSMON\n"
             "group by\n"
             "  A.SYSDAT\n"
             "order by\n"
             "  A.SYSDAT");
}

// The parameter names equal the column names of MonthColumns. ANWSTD and GESSTD are read there but
// not passed here.
QString AttendanceModifySQL()
{
    return P("execute procedure P_TI00001A(:MANDAT,:SYSUSR,:SYSDAT,:TAGSTR,:TAGEND,:ABZSTD,:URLSTD,:KRASTD,:WEISTD,"
             ":SONSTD,:NOTICE)");
}

// The join limits the list to projects that have a row for the user in T_PJ00020; distinct keeps a
// project single if several such rows match.
QString ActiveProjectsSQL()
{
    return P("select distinct\n"
             "  A.PRJNUM ,\n"
             "  A.PRJTXT ,\n"
             "  A.ADRNUM ,\n"
             "  A.ANRTXT ,\n"
             "  A.FIRNAM ,\n"
             "  A.VORNAM ,\n"
             "  A.NACNAM ,\n"
             "  A.NAMTIT\n"
             "from  T_PJ00001 A, T_PJ00020 B\n"
             "where A.MANDAT = :MANDAT\n"
             "and   A.ISACTI = 'T'\n"
             "and   A.MANDAT = B.MANDAT\n"
             "and   A.PRJNUM = B.PRJNUM\n"
             "and   B.SYSUSR = :SYSUSR\n"
             "order by\n"
             "  A.PRJTXT");
}

QString ProjectTreeSQL() { return TreeColumns() + P("order by\n  A.REFSOR"); }

// Narrows the tree query to one item, with the same columns as ProjectTreeSQL so that the row fits
// in place.
QString ProjectTreeRefreshSQL() { return TreeColumns() + P("and   A.PITNUM = :PITNUM"); }

QString BookingModifySQL()
{
    return P("execute procedure P_PJ00030A(:MANDAT,:PRJNUM,:PITNUM,:SYSUSR,:SYSDAT,:ZEISTD,:LFDKOS,:ZEIINF)");
}

// --- the bounds of a booking -------------------------------------------------------

QString BookingRefusal(IBTransaction* iTr, int iMANDAT, int iPITNUM, const QString& iSYSUSR, const QDate& iDay,
                       const QVariant& iHours, const QVariant& iCosts)
{
    // An empty duration counts as 0. The function returns the message for the user, or an empty
    // text when the booking is accepted.
    const double hours = iHours.isNull() ? 0 : iHours.toDouble();
    if (hours < 0 || hours > 24)
        return TranslateText(P("Die Dauer muss zwischen 0 und 24 Stunden liegen."));
    if (!iCosts.isNull() && iCosts.toDouble() < 0)
        return TranslateText(P("Die Lfd. Kosten dürfen nicht negativ sein."));
    // A booking without hours cannot raise the day's sum, so it passes without the query.
    if (hours > 0) {
        // The item's own stored hours are left out because the new value replaces them. With 20
        // hours on other items, 4 more are accepted as exactly 24, while 5 more give 25 and are
        // refused.
        const QVariant other = IBSQL::SelectValue(
            iTr,
            P("select coalesce(sum(ZEISTD), 0) from T_PJ00030 where MANDAT = :MANDAT and SYSUSR = :SYSUSR "
              "and SYSDAT = :SYSDAT and PITNUM <> :PITNUM"),
            {{P("MANDAT"), iMANDAT}, {P("SYSUSR"), iSYSUSR}, {P("SYSDAT"), iDay}, {P("PITNUM"), iPITNUM}});
        const double day = other.toDouble() + hours;
        if (day > 24)
            return TranslateFormatValue(P("Ein Tag hat höchstens 24 Stunden über alle Tätigkeiten; mit dieser Dauer "
                                          "wären es %s Stunden."),
                                        QLocale().toString(day, 'f', 2));
    }
    return {};
}

void CheckBookingRow(IBTransaction* iTr, const TDataSet* iRow)
{
    // A column missing from the row yields an invalid QVariant, which BookingRefusal treats like
    // an empty value.
    const auto value = [iRow](const char* name) {
        const TField* f = iRow->FindField(P(name));
        return f ? f->Value() : QVariant();
    };
    const QString refusal = BookingRefusal(iTr, value("MANDAT").toInt(), value("PITNUM").toInt(),
                                           value("SYSUSR").toString().trimmed(), value("SYSDAT").toDate(),
                                           value("ZEISTD"), value("LFDKOS"));
    // The refusal is raised as a database error, so the caller leaves before the row is written.
    if (!refusal.isEmpty())
        throw EIBError(refusal);
}

// Pairs each hours column with the caption used in the error message. The size is fixed at 5, so
// another column means changing the declaration too.
const TAttendanceHours AttendanceHours[5] = {{"ABZSTD", "Abzug"},
                                             {"URLSTD", "Urlaub"},
                                             {"KRASTD", "Krankheit"},
                                             {"WEISTD", "Weiterbildung"},
                                             {"SONSTD", "Sonstiges"}};

void CheckAttendanceRow(const TDataSet* iRow)
{
    // Each value is checked on its own and the first one out of range is reported; the sum of the
    // five is not looked at. Missing and empty columns pass.
    for (const TAttendanceHours& h : AttendanceHours) {
        const TField* f = iRow->FindField(QLatin1String(h.Field));
        if (!f || f->IsNull())
            continue;
        const double hours = f->AsFloat();
        if (hours < 0 || hours > 24)
            throw EIBError(TranslateFormat(P("\"%s\" muss zwischen 0 und 24 Stunden liegen."),
                                           {TranslateText(QString::fromUtf8(h.Caption))}));
    }
}

// --- the totals of a project ------------------------------------------------------

TProjectTotal ReadProjectTotal(IBTransaction* iTr, int iMANDAT, int iPRJNUM, const QString& iSYSUSR)
{
    // Without a group by the query returns one row even when nothing is booked: the count is 0 and
    // the other three values are null, which leaves both dates invalid and the hours at 0.
    const QList<QVariantList> rows = IBSQL::SelectRows(iTr,
                                                       P("select\n"
                                                         "  count(*)      as CNTDAT ,\n"
                                                         "  min(A.SYSDAT) as MINDAT ,\n"
                                                         "  max(A.SYSDAT) as MAXDAT ,\n"
                                                         "  sum(A.ZEISTD) as ZEISTD  \n"
                                                         "from  T_PJ00030 A\n"
                                                         "where A.MANDAT = :MANDAT\n"
                                                         "and   A.PRJNUM = :PRJNUM\n"
                                                         "and   A.SYSUSR = :SYSUSR"),
                                                       {{P("MANDAT"), iMANDAT}, {P("PRJNUM"), iPRJNUM}, {P("SYSUSR"), iSYSUSR}});
    TProjectTotal total;
    if (rows.isEmpty())
        return total;
    const QVariantList& row = rows.first();
    total.Count = row.value(0).toInt();
    total.First = row.value(1).toDate();
    total.Last = row.value(2).toDate();
    total.Hours = row.value(3).isNull() ? 0 : row.value(3).toDouble();
    return total;
}

QString ShortHours(double iHours)
{
    // Writes as many digits as the value needs, with the decimal sign of the locale: 8 stays "8",
    // and 7.5 becomes "7,5" in German.
    return QLocale().toString(iHours, 'g', QLocale::FloatingPointShortest);
}

QString ProjectTotalText(const TProjectTotal& iTotal)
{
    // Shared by the last two forms, for example "1 Eintrag am", the date and " = 7,5 Std."; a
    // count of 0 returns without it and without dates, as there are none.
    const QString hours = QStringLiteral(" = ") + ShortHours(iTotal.Hours) + QLatin1Char(' ') + TranslateText(P("Std")) + QLatin1Char('.');
    if (iTotal.Count <= 0)
        return TranslateText(P("Kein Eintrag"));
    if (iTotal.Count == 1)
        return TranslateText(P("1 Eintrag am")) + QLatin1Char(' ') + ShortDate(iTotal.First) + hours;
    return QString::number(iTotal.Count) + QLatin1Char(' ') + TranslateText(P("Einträge vom")) + QLatin1Char(' ')
        + ShortDate(iTotal.First) + QLatin1Char(' ') + TranslateText(P("bis")) + QLatin1Char(' ') + ShortDate(iTotal.Last)
        + hours;
}

// --- who may edit what --------------------------------------------------------------

TTimeEditRights TimeEditRights(bool iWriteRight, bool iGridModifiable, bool iTreeModifiable)
{
    // Both rights need the general write right; the first result is for the grid, the second for
    // the tree.
    return {iWriteRight && iGridModifiable, iWriteRight && iTreeModifiable};
}

bool MayEditDay(const QDate& iDay, const QDate& iFixDate) { return iDay.isValid() && !IsDayLocked(iDay, iFixDate); }

bool MayEditBooking(int iREFPAR, const QDate& iDay, const QDate& iFixDate)
{
    // An item with REFPAR -1 takes no bookings on any day. TakeOver applies the same rule in its
    // query on T_PJ00003.
    return iREFPAR != -1 && MayEditDay(iDay, iFixDate);
}

// --- the period dialog ----------------------------------------------------------------

QList<QDate> PeriodDays(const TPeriodValues& iValues)
{
    // The two dates may come in either order. An invalid date sorts before a valid one, becomes
    // first and ends the loop before it starts.
    const QDate first = std::min(iValues.From, iValues.To);
    const QDate last = std::max(iValues.From, iValues.To);
    QList<QDate> days;
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1))
        if (iValues.Weekdays[d.dayOfWeek() - 1])
            days << d;
    return days;
}

// Writes the same attendance to each chosen day and returns the number of days written. The choice
// of days must stay the same as in PeriodDays.
int WritePeriod(IBTransaction* iTr, int iMANDAT, const QString& iSYSUSR, const TPeriodValues& iValues,
                const std::function<void()>& iProgress)
{
    const QDate first = std::min(iValues.From, iValues.To);
    const QDate last = std::max(iValues.From, iValues.To);
    int written = 0;
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        if (iValues.Weekdays[d.dayOfWeek() - 1]) {
            IBSQL::Exec(iTr, AttendanceModifySQL(),
                        {{P("MANDAT"), iMANDAT}, {P("SYSUSR"), iSYSUSR}, {P("SYSDAT"), d},
                         {P("TAGSTR"), iValues.Start}, {P("TAGEND"), iValues.End}, {P("ABZSTD"), iValues.ABZSTD},
                         {P("URLSTD"), iValues.URLSTD}, {P("KRASTD"), iValues.KRASTD}, {P("WEISTD"), iValues.WEISTD},
                         {P("SONSTD"), iValues.SONSTD}, {P("NOTICE"), iValues.NOTICE.left(NoteLength)}});
            // Commits day by day: when a later day fails, the days before it stay written.
            iTr->CommitRetaining();
            ++written;
        }
        // Called for skipped weekdays as well, so a progress display needs as many steps as the
        // period has calendar days, not as many as PeriodDays returns.
        if (iProgress)
            iProgress();
    }
    return written;
}

// --- the take-over from the calendar ----------------------------------------------------

std::optional<TTakenEvent> TakeEvent(const TSchedulerEvent& iEvent, const QDate& iDay, const TTakeOverOptions& iOptions,
                                     bool iForProjects)
{
    // Holidays, birthdays and appointments made from to-dos carry a kind.
    const QVariant kind = iEvent.CustomField(P("SPZTER"));
    if (!kind.isNull() && !kind.toString().isEmpty())
        return std::nullopt;
    const QDateTime start = iEvent.Start;
    QDateTime finish = iEvent.Finish;
    // An end at midnight is moved back to the previous day: 10 March 00:00 becomes 9 March
    // 23:59:59.999. Without this an appointment from 20:00 to 24:00 would count as lasting several
    // days.
    if (finish.time() == QTime(0, 0))
        finish = QDateTime(finish.date().addDays(-1), DayEnd);
    // An appointment that starts and ends at the same midnight would now end before it starts; it
    // is kept as one of zero length.
    if (finish < start)
        finish = start;
    // Only what lies on the day (an appointment that ends at midnight
    // belongs to the day before).
    if (start.date() > iDay || finish.date() < iDay)
        return std::nullopt;
    const bool multiDay = start.date() != finish.date();
    // Appointments over several days are governed by the same option as all-day ones.
    if (!iOptions.AllDay && (iEvent.AllDay() || multiDay))
        return std::nullopt;
    if (iForProjects && iEvent.CustomField(P("REFTYP")).toString() != QLatin1String("PRJ"))
        return std::nullopt;

    TTakenEvent taken;
    if (iEvent.AllDay()) {
        taken.Start = iOptions.WorkStart;
        taken.End = iOptions.WorkEnd;
    } else if (multiDay) {
        // Days in the middle get the working hours; the first and last day replace one end with
        // the real time.
        taken.Start = iOptions.WorkStart;
        taken.End = iOptions.WorkEnd;
        if (start.date() == iDay) {
            taken.Start = start.time();
            // A start after working hours would turn the span round. Starting at 20:00 with a
            // working day until 17:00 gives 20:00 to the end of the day.
            if (taken.Start > taken.End)
                taken.End = DayEnd;
        }
        if (finish.date() == iDay) {
            taken.End = finish.time();
            // The counterpart for the last day: an end at 06:00 before a working day from 08:00
            // gives 00:00 to 06:00.
            if (taken.End < taken.Start)
                taken.Start = QTime(0, 0);
        }
    } else {
        taken.Start = start.time();
        taken.End = finish.time();
    }
    // Rounded to four decimals, which also absorbs the millisecond missing from DayEnd: 20:00 to
    // 23:59:59.999 is 14399999 ms and gives 4 hours. 08:00 to 16:20 gives 8.3333. The absolute
    // value keeps the hours positive when the working hours are set the wrong way round.
    taken.Hours = std::round(std::abs(taken.Start.msecsTo(taken.End)) / 3600000.0 * 10000.0) / 10000.0;
    taken.Caption = taken.Start.toString(P("HH:mm:ss")) + QStringLiteral(" - ") + taken.End.toString(P("HH:mm:ss")) + QLatin1Char(' ');
    if (iForProjects) {
        // Two decimals serve the caption only, 8.3333 showing as 8.33; taken.Hours keeps its four.
        const double rounded = std::floor(taken.Hours * 100.0 + 0.5) / 100.0;
        taken.Caption += QLatin1Char('[') + TranslateFormatValue(P("%s Std."), ShortHours(rounded)) + QLatin1Char(']');
        taken.ProjectItem = iEvent.CustomField(P("REFNUM")).toInt();
    }
    // The line break at the end lets the callers join the captions of several appointments into
    // one note.
    taken.Caption += QLatin1Char(' ') + iEvent.Caption + QStringLiteral("\r\n");
    return taken;
}

std::optional<TDayAttendance> AttendanceFromEvents(const std::vector<const TSchedulerEvent*>& iEvents, const QDate& iDay,
                                                   const TTakeOverOptions& iOptions)
{
    // Start and end begin at the opposite ends of the day, so the first appointment taken replaces
    // both through min and max.
    TDayAttendance day{DayEnd, QTime(0, 0), QString()};
    bool found = false;
    for (const TSchedulerEvent* event : iEvents) {
        const std::optional<TTakenEvent> taken = TakeEvent(*event, iDay, iOptions, false);
        if (!taken)
            continue;
        // The attendance spans from the earliest start to the latest end, gaps included: 09:00 to
        // 10:00 and 14:00 to 15:00 give 09:00 to 15:00.
        day.Start = std::min(day.Start, taken->Start);
        day.End = std::max(day.End, taken->End);
        day.Note += taken->Caption;
        found = true;
    }
    if (!found)
        return std::nullopt;
    // Cut after joining, so the limit applies to the whole note and later appointments may fall
    // away.
    day.Note = iOptions.Info ? day.Note.left(NoteLength) : QString();
    return day;
}

std::vector<TDayBooking> BookingsFromEvents(const std::vector<const TSchedulerEvent*>& iEvents, const QDate& iDay,
                                            const TTakeOverOptions& iOptions)
{
    std::vector<TDayBooking> bookings;
    for (const TSchedulerEvent* event : iEvents) {
        const std::optional<TTakenEvent> taken = TakeEvent(*event, iDay, iOptions, true);
        if (!taken)
            continue;
        // Appointments for the same item become one booking, with hours added and captions joined;
        // the bookings keep the order in which their items first appear.
        auto it = std::find_if(bookings.begin(), bookings.end(),
                               [&](const TDayBooking& b) { return b.PITNUM == taken->ProjectItem; });
        if (it == bookings.end()) {
            bookings.push_back({taken->ProjectItem, taken->Hours, taken->Caption});
        } else {
            it->Hours += taken->Hours;
            it->Note += taken->Caption;
        }
    }
    for (TDayBooking& b : bookings) {
        // Overlapping appointments are added in full and can exceed a day: 20 and 8 hours make 28,
        // which is booked as 24. The cap applies per item, not to the day's sum.
        b.Hours = std::min(b.Hours, 24.0);
        b.Note = iOptions.Info ? b.Note.left(NoteLength) : QString();
    }
    return bookings;
}

namespace {

// One pass over the days; with iWrite the rows are written.
TTakeOverCounts TakeOver(IBTransaction* iTr, int iMANDAT, const QString& iSYSUSR, const QDate& iFirst, const QDate& iLast,
                         const TDayEvents& iEvents, const TTakeOverOptions& iOptions, bool iWrite)
{
    // Counting and writing share this pass, so the numbers shown beforehand follow the same
    // decisions as the run itself.
    TTakeOverCounts counts;
    const QDate first = std::min(iFirst, iLast);
    const QDate last = std::max(iFirst, iLast);
    for (QDate day = first; day.isValid() && day <= last; day = day.addDays(1)) {
        // The events are only pointed to, so what iEvents returns must stay valid until the day is
        // finished.
        const std::vector<const TSchedulerEvent*> events = iEvents(day);
        if (iOptions.Time) {
            if (const std::optional<TDayAttendance> a = AttendanceFromEvents(events, day, iOptions)) {
                const bool exists = RowExists(iTr,
                                              P("select count(*) from T_TI00001 where MANDAT = :MANDAT and SYSUSR = "
                                                ":SYSUSR and SYSDAT = :SYSDAT"),
                                              {{P("MANDAT"), iMANDAT}, {P("SYSUSR"), iSYSUSR}, {P("SYSDAT"), day}});
                // Existing rows are kept unless Delete is set. The replaced ones are part of the
                // total: with 5 matching days of which 2 have rows, the counts are 3 and 0 without
                // Delete, 5 and 2 with it.
                if (!exists || iOptions.Delete) {
                    counts.Attendance++;
                    counts.AttendanceReplaced += exists ? 1 : 0;
                    // The other hours are passed as 0, so replacing a day does not carry over its
                    // earlier deduction, holiday or sickness hours.
                    if (iWrite)
                        IBSQL::Exec(iTr, AttendanceModifySQL(),
                                    {{P("MANDAT"), iMANDAT}, {P("SYSUSR"), iSYSUSR}, {P("SYSDAT"), day},
                                     {P("TAGSTR"), a->Start}, {P("TAGEND"), a->End}, {P("ABZSTD"), 0}, {P("URLSTD"), 0},
                                     {P("KRASTD"), 0}, {P("WEISTD"), 0}, {P("SONSTD"), 0}, {P("NOTICE"), a->Note}});
                }
            }
        }
        if (iOptions.Project) {
            for (const TDayBooking& b : BookingsFromEvents(events, day, iOptions)) {
                // Only an activity takes bookings.
                const QVariant project = IBSQL::SelectValue(iTr,
                                                            P("select PRJNUM from T_PJ00003 where MANDAT = :MANDAT "
                                                              "and PITNUM = :PITNUM and REFPAR <> -1"),
                                                            {{P("MANDAT"), iMANDAT}, {P("PITNUM"), b.PITNUM}});
                if (project.isNull())
                    continue; // the item is gone, or it is an operation
                const bool exists = RowExists(iTr,
                                              P("select count(*) from T_PJ00030 where MANDAT = :MANDAT and PITNUM = "
                                                ":PITNUM and SYSUSR = :SYSUSR and SYSDAT = :SYSDAT"),
                                              {{P("MANDAT"), iMANDAT}, {P("PITNUM"), b.PITNUM}, {P("SYSUSR"), iSYSUSR},
                                               {P("SYSDAT"), day}});
                if (exists && !iOptions.Delete)
                    continue;
                // Counted on the same terms as the attendance above.
                counts.Bookings++;
                counts.BookingsReplaced += exists ? 1 : 0;
                if (iWrite)
                    IBSQL::Exec(iTr, BookingModifySQL(),
                                {{P("MANDAT"), iMANDAT}, {P("PRJNUM"), project}, {P("PITNUM"), b.PITNUM},
                                 {P("SYSUSR"), iSYSUSR}, {P("SYSDAT"), day}, {P("ZEISTD"), b.Hours}, {P("LFDKOS"), 0},
                                 {P("ZEIINF"), b.Note}});
            }
        }
    }
    return counts;
}

} // namespace

TTakeOverCounts CountTakeOver(IBTransaction* iTr, int iMANDAT, const QString& iSYSUSR, const QDate& iFirst,
                              const QDate& iLast, const TDayEvents& iEvents, const TTakeOverOptions& iOptions)
{
    // With iWrite false the pass reads and counts without writing a row.
    return TakeOver(iTr, iMANDAT, iSYSUSR, iFirst, iLast, iEvents, iOptions, false);
}

TTakeOverCounts RunTakeOver(IBTransaction* iTr, int iMANDAT, const QString& iSYSUSR, const QDate& iFirst,
                            const QDate& iLast, const TDayEvents& iEvents, const TTakeOverOptions& iOptions)
{
    // The days are written as one unit, unlike in WritePeriod: Commit is reached only after the
    // whole period has gone through without an exception.
    IBUnitOfWork unit(iTr);
    const TTakeOverCounts counts = TakeOver(iTr, iMANDAT, iSYSUSR, iFirst, iLast, iEvents, iOptions, true);
    unit.Commit();
    return counts;
}

// --- the time overview per user ----------------------------------------------------------

QString AttendanceSumsSQL(const QString& iDateCondition)
{
    // iDateCondition follows the where clause directly, so it must be empty or begin with "and",
    // and name its columns through the alias A.
    return P("select\n"
             "  A.SYSUSR ,\n"
             "  sum(A.ANWSTD) as ANWSTD ,\n"
             "  sum(A.ABZSTD) as ABZSTD ,\n"
             "  sum(A.URLSTD) as URLSTD ,\n"
             "  sum(A.KRASTD) as KRASTD ,\n"
             "  sum(A.WEISTD) as WEISTD ,\n"
             "  sum(A.SONSTD) as SONSTD ,\n"
             "  sum(A.GESSTD) as GESSTD  \n"
             "from  T_TI00001 A\n"
             "where A.MANDAT = :MANDAT\n")
        + iDateCondition + P("\ngroup by  \n  A.SYSUSR");
}

// Uses the alias A as AttendanceSumsSQL does, because TimeListSQL puts the same date condition
// into both.
QString ProjectSumsSQL(const QString& iDateCondition)
{
    return P("select\n"
             "  A.SYSUSR ,\n"
             "  sum(A.ZEISTD) as ZEISTD ,\n"
             "  sum(A.LFDKOS) as LFDKOS  \n"
             "from  T_PJ00030 A\n"
             "where A.MANDAT = :MANDAT\n")
        + iDateCondition + P("\ngroup by  \n  A.SYSUSR");
}

double ProjectQuota(double iHours, double iTotal)
{
    // The share in percent: 30 of 120 hours give 25. A total of 0 gives 0 instead of a division by
    // zero.
    return iHours != 0 && iTotal != 0 ? iHours * 100.0 / iTotal : 0.0;
}

QString VisibleTimeUsersCondition(int iMANDAT)
{
    // The text starts with " and" and refers to A.SYSUSR, so it fits behind a where clause such as
    // that of TimeListSQL. SYSDBA sees all users; others see those for whom the procedure reports
    // a read right.
    return QStringLiteral(" and ((current_user = 'SYSDBA') or (A.SYSUSR in (select DESUSR from P_UR00002A(%1) "
                          "where RIGHTO in ('Read', 'ReadWrite'))))")
        .arg(iMANDAT);
}

QString TimeListSQL(const QString& iDateCondition, const QString& iUserCondition)
{
    // Each table is summed per user before it is joined. Joining the raw rows would multiply them:
    // 20 attendance days and 50 bookings would make 1000 rows and inflate both sums. The outer
    // joins keep users without any times. "A.SYSUSR is not null" opens the where clause so that
    // iUserCondition can begin with "and" or be empty.
    return P("select\n"
             "  A.SYSUSR ,\n"
             "  A.FIRNAM ,\n"
             "  A.MIDNAM ,\n"
             "  A.LASNAM ,\n"
             "  A.ISACTI ,\n"
             "  T.ANWSTD ,\n"
             "  T.ABZSTD ,\n"
             "  T.URLSTD ,\n"
             "  T.KRASTD ,\n"
             "  T.WEISTD ,\n"
             "  T.SONSTD ,\n"
             "  T.GESSTD ,\n"
             "  P.ZEISTD ,\n"
             "  P.LFDKOS\n"
             "from  T_UR00001 A\n"
             "left outer join (")
        + AttendanceSumsSQL(iDateCondition) + P(") T on T.SYSUSR = A.SYSUSR\nleft outer join (")
        + ProjectSumsSQL(iDateCondition) + P(") P on P.SYSUSR = A.SYSUSR\nwhere A.SYSUSR is not null ") + iUserCondition
        + P("\norder by\n  A.SYSUSR");
}

} // namespace kc::organizer
