/*
 * Translates one calendar entry between the column values of its rows and a groupware appointment,
 * in both directions. A series travels as one pattern row carrying the rule text plus one row for
 * each changed or deleted occurrence, and the two are tied together by the index of the occurrence
 * within the rule. Towards the calendar, the times are put in order first, then the rule is built
 * from them, and only then are the occurrences looked up in that rule. On the way back the index
 * is turned into the original start again, so both directions depend on the same rule text.
 */
#include "sync/exchange/EX_DateMapping.h"

#include "core/util/Global_Functions.h"
#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerEvent.h"

using namespace Pim;

namespace Exchange {

namespace {

// Bits of OPTINS: an all-day appointment with a reminder gives 1 + 4 = 5. AppointmentToDate builds
// the value from these two alone.
constexpr int DateAllDayBit = 1;
constexpr int DateReminderBit = 4;

// Counts UTF-16 units; a shorter text comes back unchanged.
QString Cut(const QString& text, int length) { return text.left(length); }

// The text after "RRULE:" in the first such line, or an empty string when there is none.
QString RuleLine(const QString& recinf)
{
    for (const QString& line : recinf.split(QLatin1Char('\n'))) {
        // The rule text is written with CR LF and split at LF, so trimming also removes the CR
        // that would otherwise end up in the rule.
        const QString l = line.trimmed();
        if (l.startsWith(QLatin1String("RRULE:"), Qt::CaseInsensitive))
            return l.mid(6);
    }
    return {};
}

// The index of the occurrence of the series that starts at iOriginal, else
// of the one on its day (a series moved within the day keeps its changed
// occurrences); -1 when the rule has none then.
int OccurrenceIndexAt(const QString& recinf, qint64 duration, const QDateTime& original)
{
    // The search covers the whole day of the original start, not just its moment, so that an
    // occurrence at another time of that day can be found as well.
    const QDateTime day(original.date(), QTime(0, 0));
    int sameDay = -1;
    // A series of zero length is expanded with one second.
    for (const TOccurrenceTime& o : ExpandRecurrence(recinf, qMax<qint64>(1, duration), day, day.addDays(1))) {
        if (o.Start == original)
            return o.Index;
        // Kept only as a fallback, because an exact start may still follow. With a series moved
        // from 09:00 to 10:00, an original of 09:00 gets the index of that day's 10:00 occurrence.
        if (o.Start.date() == original.date() && sameDay < 0)
            sameDay = o.Index;
    }
    return sameDay;
}

// Lets the scheduler event compute ACTSTR and ACTFIN. TERSTR, TEREND and, for a pattern, RECINF
// must already be in the row, since later changes to them are not carried over.
void SetActualDates(QVariantMap& row, bool pattern)
{
    TSchedulerEvent e;
    e.Start = row.value(QStringLiteral("TERSTR")).toDateTime();
    e.Finish = row.value(QStringLiteral("TEREND")).toDateTime();
    e.EventType = pattern ? TEventType::etPattern : TEventType::etNone;
    e.RecurrenceInfo = row.value(QStringLiteral("RECINF")).toString();
    e.UpdateActualDates();
    row.insert(QStringLiteral("ACTSTR"), e.ActualStart);
    row.insert(QStringLiteral("ACTFIN"), e.ActualFinish);
}

} // namespace

const QStringList& DateColumns()
{
    // AppointmentToDate fills further columns, such as REMDAT, ACTSTR and ACTFIN, that are not in
    // this list.
    static const QStringList columns{
        QStringLiteral("TERSTR"), QStringLiteral("TEREND"), QStringLiteral("OPTINS"), QStringLiteral("CAPTIO"),
        QStringLiteral("NOTICE"), QStringLiteral("LOCATI"), QStringLiteral("STATUS"), QStringLiteral("REMMIN"),
        QStringLiteral("PRIVAT"), QStringLiteral("TERTYP"), QStringLiteral("RECINF"), QStringLiteral("TERUSR"),
        QStringLiteral("SYSUSR"), QStringLiteral("SYSDAT")};
    return columns;
}

// The alias TERLEN is the key RowEnd looks for, so both must change together.
QString DateLengthColumn() { return QStringLiteral("datediff(second from TERSTR to TEREND) as TERLEN"); }

namespace {
// The end of a row by its start and its length (TERLEN) where it has one.
QDateTime RowEnd(const QVariantMap& row, const QDateTime& start)
{
    // A start of 09:00 with 5400 seconds ends at 10:30. Without a length or a valid start, the
    // stored TEREND is taken.
    const QVariant length = row.value(QStringLiteral("TERLEN"));
    if (length.isNull() || !length.isValid() || !start.isValid())
        return row.value(QStringLiteral("TEREND")).toDateTime();
    return WallAddSecs(start, length.toLongLong());
}
} // namespace

QString DateRangeText(const QDateTime& iStart, const QDateTime& iFinish, bool iAllDay)
{
    if (!iAllDay) {
        const QString format = QStringLiteral("dd.MM.yyyy hh:mm");
        return iStart.toString(format) + QStringLiteral(" - ") + iFinish.toString(format);
    }
    // An all-day entry from 1 May 00:00 to 3 May 00:00 shows 1 May to 2 May; a finish at 12:00 on
    // 3 May would show 3 May.
    QDate last = iFinish.time() == QTime(0, 0) && iFinish.date() > iStart.date() ? iFinish.date().addDays(-1)
                                                                                : iFinish.date();
    // A missing finish, or one before the start, shows the first day twice.
    if (!last.isValid() || last < iStart.date())
        last = iStart.date();
    const QString format = QStringLiteral("dd.MM.yyyy");
    return iStart.date().toString(format) + QStringLiteral(" - ") + last.toString(format);
}

bool GroupwareAllDay(const TPimAppointment& iAppointment)
{
    if (!iAppointment.AllDayEvent)
        return false;
    if (!iAppointment.IsRecurring())
        return true;
    // Daily and weekly series fall through to true whatever their pattern times are.
    switch (iAppointment.RecurrenceType()) {
    case olRecursMonthly:
    case olRecursMonthNth:
    case olRecursYearly:
    case olRecursYearNth:
        return iAppointment.PatternStartTime().time() == QTime(0, 0) && iAppointment.PatternEndTime().time() == QTime(0, 0);
    default:
        break;
    }
    return true;
}

TDateRows AppointmentToDate(const TPimItem& iItem, const QDateTime& iModified, bool* oProblem)
{
    const TPimAppointment& a = iItem.Appointment();
    if (oProblem)
        *oProblem = false;
    TDateRows rows;
    QVariantMap& p = rows.Pattern;
    const bool allDay = GroupwareAllDay(a);
    // An appointment without a valid end is given its start as the end.
    QDateTime start = a.Start, end = a.End.isValid() ? a.End : a.Start;
    if (allDay) {
        // From midnight of the first day to midnight after the last.
        start = QDateTime(start.date(), QTime(0, 0));
        // An end at midnight already closes the last day; any other time moves on to the next
        // midnight. So 3 May 09:00 to 4 May 15:00 becomes 3 May 00:00 to 5 May 00:00.
        end = QDateTime(end.time() == QTime(0, 0) ? end.date() : end.date().addDays(1), QTime(0, 0));
        // Start and end on the same midnight would be an empty span, so it becomes one full day.
        if (end <= start)
            end = start.addDays(1);
    }
    if (end < start)
        end = start;
    p.insert(QStringLiteral("TERSTR"), start);
    p.insert(QStringLiteral("TEREND"), end);
    p.insert(QStringLiteral("OPTINS"), (allDay ? DateAllDayBit : 0) | (a.ReminderSet ? DateReminderBit : 0));
    p.insert(QStringLiteral("CAPTIO"), Cut(a.Subject, 100));
    p.insert(QStringLiteral("NOTICE"), a.Body);
    p.insert(QStringLiteral("STATUS"), qBound(0, a.BusyStatus, 3));
    p.insert(QStringLiteral("LOCATI"), Cut(a.Location, 100));
    // With 15 minutes, a start at 09:00 gives a REMDAT of 08:45. Without a reminder, REMDAT is set
    // to null and REMMIN is left out.
    if (a.ReminderSet) {
        p.insert(QStringLiteral("REMMIN"), a.ReminderMinutesBeforeStart);
        p.insert(QStringLiteral("REMDAT"), start.addSecs(-60LL * a.ReminderMinutesBeforeStart));
    } else {
        p.insert(QStringLiteral("REMDAT"), QVariant());
    }
    p.insert(QStringLiteral("INSYNC"), QStringLiteral("T"));
    p.insert(QStringLiteral("SYSDAT"), iModified);
    p.insert(QStringLiteral("SYSUTC"), iModified.toUTC());
    p.insert(QStringLiteral("PRIVAT"), iItem.Sensitivity == SensitivityPrivate ? QStringLiteral("T") : QStringLiteral("F"));
    // The row starts as a single appointment with null series columns; only a rule that decodes
    // changes TERTYP and RECINF below.
    p.insert(QStringLiteral("TERTYP"), int(TEventType::etNone));
    p.insert(QStringLiteral("RECINF"), QVariant());
    p.insert(QStringLiteral("TERPAR"), QVariant());
    p.insert(QStringLiteral("RECINX"), QVariant());

    TRecurrenceInfo info;
    if (a.IsRecurring()) {
        // Uses the adjusted start, so the rule of an all-day series begins at midnight like its
        // row.
        const QString text = QStringLiteral("DTSTART:") + start.toString(QStringLiteral("yyyyMMdd'T'HHmmss"))
                             + QStringLiteral("\r\nRRULE:") + a.RecurrenceRule;
        if (!DecodeRecurrenceInfo(text, info)) {
            if (oProblem)
                *oProblem = true;
        } else {
            p.insert(QStringLiteral("TERTYP"), int(TEventType::etPattern));
            p.insert(QStringLiteral("RECINF"), EncodeRecurrenceInfo(info));
        }
    }
    // Asks the row rather than the appointment, because a recurring one whose rule failed to
    // decode is a single appointment here.
    const bool series = p.value(QStringLiteral("TERTYP")).toInt() == int(TEventType::etPattern);
    SetActualDates(p, series);
    if (!series)
        return rows;
    const QString recinf = p.value(QStringLiteral("RECINF")).toString();
    const qint64 duration = WallSecsTo(start, end);
    for (const TPimException& e : a.Exceptions) {
        // The occurrences of an all-day series start at midnight, so the original date must lose
        // its time to match one exactly.
        const QDateTime original = allDay ? QDateTime(e.OriginalDate.date(), QTime(0, 0)) : e.OriginalDate;
        // An exception on a day where the rule has no occurrence is dropped, as it has no index to
        // be stored under.
        const int index = OccurrenceIndexAt(recinf, duration, original);
        if (index < 0)
            continue;
        QVariantMap x;
        x.insert(QStringLiteral("RECINX"), index);
        if (e.Deleted) {
            x.insert(QStringLiteral("TERTYP"), int(TEventType::etDeletedOccurrence));
            x.insert(QStringLiteral("TERSTR"), original);
            x.insert(QStringLiteral("TEREND"), WallAddSecs(original, duration));
            x.insert(QStringLiteral("CAPTIO"), p.value(QStringLiteral("CAPTIO")));
        } else {
            x.insert(QStringLiteral("TERTYP"), int(TEventType::etException));
            x.insert(QStringLiteral("TERSTR"), e.Start.isValid() ? e.Start : original);
            x.insert(QStringLiteral("TEREND"), e.End.isValid() ? e.End : WallAddSecs(original, duration));
            // An empty subject takes over that of the series; body and location are written as
            // they are, even when empty.
            x.insert(QStringLiteral("CAPTIO"), Cut(e.Subject.isEmpty() ? a.Subject : e.Subject, 100));
            x.insert(QStringLiteral("NOTICE"), e.Body);
            x.insert(QStringLiteral("LOCATI"), Cut(e.Location, 100));
        }
        SetActualDates(x, false);
        rows.Exceptions << x;
    }
    return rows;
}

void DateToAppointment(const TDateRows& iRows, TPimAppointment& oAppointment, int& oSensitivity)
{
    const QVariantMap& p = iRows.Pattern;
    const auto text = [&p](const char* c) { return p.value(QLatin1String(c)).toString(); };
    TPimAppointment& a = oAppointment;
    const int options = p.value(QStringLiteral("OPTINS")).toInt();
    a.AllDayEvent = (options & DateAllDayBit) != 0;
    a.Start = p.value(QStringLiteral("TERSTR")).toDateTime();
    a.End = RowEnd(p, a.Start);
    a.Subject = text("CAPTIO");
    a.Body = RichTextToPlainText(text("NOTICE"));
    a.Location = text("LOCATI");
    a.BusyStatus = qBound(0, p.value(QStringLiteral("STATUS")).toInt(), 3);
    a.ReminderSet = (options & DateReminderBit) != 0;
    a.ReminderMinutesBeforeStart = a.ReminderSet ? p.value(QStringLiteral("REMMIN")).toInt() : 0;
    oSensitivity = text("PRIVAT") == QLatin1String("T") ? SensitivityPrivate : SensitivityNormal;
    // The caller's object may still hold an earlier rule and exceptions, which must not survive
    // when the rows are a single appointment.
    a.RecurrenceRule.clear();
    a.Exceptions.clear();
    const QString recinf = text("RECINF");
    TRecurrenceInfo info;
    if (p.value(QStringLiteral("TERTYP")).toInt() != int(TEventType::etPattern) || !DecodeRecurrenceInfo(recinf, info))
        return;
    a.RecurrenceRule = RuleLine(recinf);
    // The rule's own start wins over TERSTR, and the length of the row is kept: 09:00 to 10:30
    // with a rule start of 11:00 becomes 11:00 to 12:30.
    if (info.Start.isValid()) {
        const qint64 duration = WallSecsTo(a.Start, a.End);
        a.Start = info.Start;
        a.End = WallAddSecs(info.Start, duration);
    }
    for (const QVariantMap& x : iRows.Exceptions) {
        TPimException e;
        // Turns the stored index back into the start the rule gives it; a row whose index yields
        // no valid start is skipped.
        e.OriginalDate = OccurrenceStart(recinf, x.value(QStringLiteral("RECINX")).toInt());
        if (!e.OriginalDate.isValid())
            continue;
        e.Deleted = x.value(QStringLiteral("TERTYP")).toInt() == int(TEventType::etDeletedOccurrence);
        if (!e.Deleted) {
            e.Start = x.value(QStringLiteral("TERSTR")).toDateTime();
            e.End = RowEnd(x, e.Start);
            e.Subject = x.value(QStringLiteral("CAPTIO")).toString();
            e.Body = RichTextToPlainText(x.value(QStringLiteral("NOTICE")).toString());
            e.Location = x.value(QStringLiteral("LOCATI")).toString();
        }
        a.Exceptions << e;
    }
}

} // namespace Exchange
