/*
 * Translates recurrence rules to and from iCalendar text and works out their occurrences with
 * libical. The functions that take a text pass it through Parse, then step a libical iterator from
 * the start of the series, counting indexes from 0; a text that does not parse gives an empty,
 * invalid or negative result. Times are compared as wall-clock seconds from WallOf, which know no
 * offsets, so clock changes do not shift a comparison. The checks and descriptions for the user
 * work on the TRecurrenceInfo itself, except that RecurrenceRefusal also encodes it to see whether
 * an occurrence comes out.
 */
#include "platform/scheduler/Recurrence.h"

#include "platform/ib/LocalTime.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/state/Translate.h"

#include <libical/ical.h>

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// Our week day bits in iCalendar's order of names.
const char* const kDayNames[7] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// The local time as written (also one in the hour that the clock skips,
// which a QDateTime holds as written but calls invalid).
QString IcalLocal(const QDateTime& t)
{
    return t.date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + t.time().toString(QStringLiteral("HHmmss"));
}

// A date without a time counts as midnight, as it does in WallOf.
QDateTime FromIcal(const icaltimetype& t)
{
    return LocalDateTime(QDate(t.year, t.month, t.day), t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second));
}

// A local time as written, as seconds on a clock without offsets.
qint64 WallOf(const QDateTime& t)
{
    static const qint64 epoch = QDate(1970, 1, 1).toJulianDay();
    // 5 January 2026 09:00 is day 20458 after the epoch, so 20458 * 86400 + 32400 = 1767603600.
    // Fractions of a second are dropped.
    return (t.date().toJulianDay() - epoch) * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

// ISO day (1 Monday .. 7 Sunday) of a libical week day (1 Sunday .. 7 Saturday).
int IsoDay(icalrecurrencetype_weekday d) { return d == ICAL_SUNDAY_WEEKDAY ? 7 : int(d) - 1; }

// Bit d stands for kDayNames[d], so 5 (1 + 4) gives "MO,WE"; no bits give an empty text.
QString DayList(int bits)
{
    QStringList days;
    for (int d = 0; d < 7; ++d)
        if (bits & (1 << d))
            days << QLatin1String(kDayNames[d]);
    return days.join(QLatin1Char(','));
}

// The rule and start of a text; false when it holds no rule.
struct TParsed {
    icalrecurrencetype Rule;
    icaltimetype Start;
};

// The two lines may come in either order, and lines of other names are passed over. Parameters
// after a semicolon in the name are dropped, and of several lines with the same name the last one
// counts.
bool Parse(const QString& text, TParsed& out)
{
    QString dtstart, rrule;
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = line.left(colon).section(QLatin1Char(';'), 0, 0).toUpper();
        if (name == QLatin1String("DTSTART"))
            dtstart = line.mid(colon + 1).trimmed();
        else if (name == QLatin1String("RRULE"))
            rrule = line.mid(colon + 1).trimmed();
    }
    if (dtstart.isEmpty() || rrule.isEmpty())
        return false;
    // Floating local time: a trailing Z (UTC) is not ours; read the digits.
    if (dtstart.endsWith(QLatin1Char('Z')))
        dtstart.chop(1);
    out.Start = icaltime_from_string(dtstart.toLatin1().constData());
    if (icaltime_is_null_time(out.Start) || !icaltime_is_valid_time(out.Start))
        return false;
    // No zone, so that libical calculates with the digits alone and the time of day stays the same
    // across clock changes.
    out.Start.zone = nullptr;
    out.Rule = icalrecurrencetype_from_string(rrule.toLatin1().constData());
    // libical keeps its last error in a state of its own; a bad rule must not leave one behind for
    // later calls.
    icalerror_clear_errno();
    // A rule that libical cannot read comes back without a frequency.
    return out.Rule.freq != ICAL_NO_RECURRENCE;
}

// Walks the occurrences as libical gives them; the callback returns false to stop.
template <class F> void WalkIcal(const TParsed& p, F&& f)
{
    // Null when libical cannot iterate the rule; the callback is then never called.
    icalrecur_iterator* it = icalrecur_iterator_new(p.Rule, p.Start);
    if (!it)
        return;
    int index = 0;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
        if (!f(index++, t))
            break;
        // The last index handed out is 200000. TRecurrenceWalker::Next keeps the same bound, so
        // both ways of walking see the same occurrences.
        if (index > 200000) // a runaway rule
            break;
    }
    // Reached from each way out of the loop, so a callback should stop by returning false and
    // leave the iterator to this function.
    icalrecur_iterator_free(it);
}

template <class F> void Walk(const TParsed& p, F&& f)
{
    WalkIcal(p, [&](int index, const icaltimetype& t) { return f(index, FromIcal(t)); });
}

// Same epoch and same scale as the QDateTime overload, as ExpandRecurrence compares the results of
// the two.
qint64 WallOf(const icaltimetype& t)
{
    static const qint64 epoch = QDate(1970, 1, 1).toJulianDay();
    const qint64 days = QDate(t.year, t.month, t.day).toJulianDay() - epoch;
    return days * 86400 + (t.is_date ? 0 : t.hour * 3600 + t.minute * 60 + t.second);
}

// The month of a yearly rule.
int RuleMonth(const TRecurrenceInfo& i) { return i.Month > 0 ? i.Month : i.Start.date().month(); }

// The day of a month by its number: in a month that lacks the day, its
// last day (day 31 is the 30th in April, the 29th of February the 28th in
// other years), written as the last of the days 28 up to the day.
QStringList MonthDayParts(const TRecurrenceInfo& i)
{
    // Monthly on day 31 becomes BYMONTHDAY=28,29,30,31 with BYSETPOS=-1, which picks the last of
    // these that the month has: the 30th in April. A yearly rule needs this only for 29 February,
    // as its month is fixed.
    const bool shortMonths = i.DayNumber > 28
                             && (i.Kind == TRecurrenceKind::rkMonthly
                                 || (RuleMonth(i) == 2 && i.DayNumber == 29));
    if (!shortMonths)
        return {QStringLiteral("BYMONTHDAY=%1").arg(i.DayNumber)};
    QStringList days;
    for (int d = 28; d <= i.DayNumber; ++d)
        days << QString::number(d);
    return {QStringLiteral("BYMONTHDAY=") + days.join(QLatin1Char(',')), QStringLiteral("BYSETPOS=-1")};
}

} // namespace

QString EncodeRecurrenceInfo(const TRecurrenceInfo& i)
{
    QStringList parts;
    const int interval = qMax(1, i.Periodicity);
    // A monthly or yearly rule by week day has one day only, so of several bits the lowest counts:
    // 12 (Wednesday and Thursday) gives 4, Wednesday. With no bits, oneDayName falls back to the
    // start's week day.
    const int oneDay = i.WeekDays ? i.WeekDays & -i.WeekDays : 0; // lowest bit
    const auto oneDayName = [&] {
        for (int d = 0; d < 7; ++d)
            if (oneDay == (1 << d))
                return QString::fromLatin1(kDayNames[d]);
        return QString::fromLatin1(kDayNames[i.Start.date().dayOfWeek() - 1]);
    };
    switch (i.Kind) {
    case TRecurrenceKind::rkDaily:
        parts << QStringLiteral("FREQ=DAILY") << QStringLiteral("INTERVAL=%1").arg(interval);
        break;
    case TRecurrenceKind::rkWeekly:
        // Without any days the start's week day stands in, as BYDAY must not be empty.
        parts << QStringLiteral("FREQ=WEEKLY") << QStringLiteral("INTERVAL=%1").arg(interval)
              << QStringLiteral("BYDAY=") + DayList(i.WeekDays ? i.WeekDays : 1 << (i.Start.date().dayOfWeek() - 1));
        break;
    case TRecurrenceKind::rkMonthly:
    case TRecurrenceKind::rkYearly:
        parts << (i.Kind == TRecurrenceKind::rkMonthly ? QStringLiteral("FREQ=MONTHLY") : QStringLiteral("FREQ=YEARLY"))
              << QStringLiteral("INTERVAL=%1").arg(interval);
        if (i.Kind == TRecurrenceKind::rkYearly)
            parts << QStringLiteral("BYMONTH=%1").arg(RuleMonth(i));
        // A day number takes precedence over the week day. For the week day form, BYDAY=MO with
        // BYSETPOS=2 is the second Monday, and a WeekOfMonth of 0 is written as the first.
        if (i.DayNumber > 0)
            parts << MonthDayParts(i);
        else
            parts << QStringLiteral("BYDAY=") + oneDayName()
                  << QStringLiteral("BYSETPOS=%1").arg(i.WeekOfMonth == 0 ? 1 : i.WeekOfMonth);
        break;
    }
    // A count that is not positive or an invalid last day writes no end at all, so the series runs
    // on.
    if (i.Range == TRecurrenceRange::rrCount && i.Count > 0)
        parts << QStringLiteral("COUNT=%1").arg(i.Count);
    else if (i.Range == TRecurrenceRange::rrUntil && i.Until.isValid())
        parts << QStringLiteral("UNTIL=") + IcalLocal(QDateTime(i.Until, QTime(23, 59, 59)));
    return QStringLiteral("DTSTART:") + IcalLocal(i.Start) + QStringLiteral("\r\nRRULE:") + parts.join(QLatin1Char(';'));
}

bool DecodeRecurrenceInfo(const QString& iText, TRecurrenceInfo& iInfo)
{
    TParsed p;
    if (!Parse(iText, p))
        return false;
    // Filled apart and copied only at the end, so that iInfo stays unchanged when the text is
    // refused.
    TRecurrenceInfo r;
    r.Start = FromIcal(p.Start);
    r.Periodicity = qMax(1, int(p.Rule.interval));
    int days = 0, position = 0;
    // libical ends its lists with ICAL_RECURRENCE_ARRAY_MAX and packs a week day and its position
    // into one number. BYDAY=2MO therefore gives Monday and position 2, the same as BYDAY=MO with
    // BYSETPOS=2.
    for (int k = 0; k < ICAL_BY_DAY_SIZE && p.Rule.by_day[k] != ICAL_RECURRENCE_ARRAY_MAX; ++k) {
        days |= 1 << (IsoDay(icalrecurrencetype_day_day_of_week(p.Rule.by_day[k])) - 1);
        if (const int pos = icalrecurrencetype_day_position(p.Rule.by_day[k]))
            position = pos;
    }
    // A BYSETPOS overrides a position given with the week day.
    if (p.Rule.by_set_pos[0] != ICAL_RECURRENCE_ARRAY_MAX)
        position = p.Rule.by_set_pos[0];
    // One day, or the days 28 up to it (its last day in shorter months).
    int monthDay = 0;
    // The highest day undoes the list that MonthDayParts writes: 28,29,30,31 reads back as 31.
    for (int k = 0; k < ICAL_BY_MONTHDAY_SIZE && p.Rule.by_month_day[k] != ICAL_RECURRENCE_ARRAY_MAX; ++k)
        monthDay = qMax(monthDay, int(p.Rule.by_month_day[k]));
    const int month = p.Rule.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX
                          ? icalrecurrencetype_month_month(p.Rule.by_month[0])
                          : 0;
    switch (p.Rule.freq) {
    case ICAL_DAILY_RECURRENCE:
        r.Kind = TRecurrenceKind::rkDaily;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        r.Kind = TRecurrenceKind::rkWeekly;
        r.WeekDays = days ? days : 1 << (r.Start.date().dayOfWeek() - 1);
        break;
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE:
        r.Kind = p.Rule.freq == ICAL_MONTHLY_RECURRENCE ? TRecurrenceKind::rkMonthly : TRecurrenceKind::rkYearly;
        if (r.Kind == TRecurrenceKind::rkYearly)
            r.Month = month ? month : r.Start.date().month();
        // Week days decide for the form by week day; otherwise DayNumber is set above 0, which is
        // how EncodeRecurrenceInfo tells the two forms apart.
        if (days) {
            r.WeekDays = days;
            r.WeekOfMonth = position ? position : 1;
        } else {
            r.DayNumber = monthDay ? monthDay : r.Start.date().day();
        }
        break;
    // Other frequencies, such as hourly, have no TRecurrenceKind.
    default:
        return false;
    }
    if (p.Rule.count > 0) {
        r.Range = TRecurrenceRange::rrCount;
        r.Count = p.Rule.count;
    } else if (!icaltime_is_null_time(p.Rule.until)) {
        r.Range = TRecurrenceRange::rrUntil;
        // Only the date is kept; encoding puts the end of the day back.
        r.Until = QDate(p.Rule.until.year, p.Rule.until.month, p.Rule.until.day);
    }
    iInfo = r;
    return true;
}

TRecurrenceInfo YearlyRecurrence(const QDateTime& iStart)
{
    TRecurrenceInfo r;
    r.Start = iStart;
    r.Kind = TRecurrenceKind::rkYearly;
    r.Month = iStart.date().month();
    // A start on 29 February is kept as day 29; encoding adds the 28th for the other years.
    r.DayNumber = iStart.date().day();
    return r;
}

TRecurrenceInfo DefaultRecurrence(const QDateTime& iStart)
{
    TRecurrenceInfo r;
    r.Start = iStart;
    r.Kind = TRecurrenceKind::rkWeekly;
    // The ISO day counts from 1 and the bits from 0: Wednesday, day 3, gives 1 << 2 = 4.
    r.WeekDays = 1 << (iStart.date().dayOfWeek() - 1);
    return r;
}

// Walks from the start of the series even for a late iFrom, since only counting from there gives
// the right indexes. The time taken thus grows with the distance from the series' start.
std::vector<TOccurrenceTime> ExpandRecurrence(const QString& iRecurrenceInfo, qint64 iDurationSecs,
                                              const QDateTime& iFrom, const QDateTime& iTo)
{
    std::vector<TOccurrenceTime> result;
    TParsed p;
    if (!Parse(iRecurrenceInfo, p))
        return result;
    // Compared as written, so that a bound in the hour that the clock skips counts too.
    const qint64 from = WallOf(iFrom), to = WallOf(iTo);
    WalkIcal(p, [&](int index, const icaltimetype& t) {
        const qint64 start = WallOf(t);
        // Occurrences come in ascending order, so the first one at or past the end stops the walk.
        // The exception lets an event without duration be found when iFrom and iTo are the same
        // moment.
        if (start >= to && !(start == from && iDurationSecs == 0))
            return false;
        // An occurrence that ends exactly at iFrom is left out: for 09:00, one of 30 minutes from
        // 08:30 does not count, one from 08:45 does. An event without duration counts when it
        // starts at iFrom itself.
        if (start + iDurationSecs > from || (iDurationSecs == 0 && start >= from))
            result.push_back({index, FromIcal(t)});
        return true;
    });
    return result;
}

// Takes no lower bound, so the indexes in the result run from 0 without gaps.
std::vector<std::pair<int, qint64>> ExpandRecurrenceWallSecs(const QString& iRecurrenceInfo, qint64 iToWallSecs)
{
    std::vector<std::pair<int, qint64>> result;
    TParsed p;
    if (!Parse(iRecurrenceInfo, p))
        return result;
    WalkIcal(p, [&](int index, const icaltimetype& t) {
        const qint64 wall = WallOf(t);
        if (wall >= iToWallSecs)
            return false;
        result.emplace_back(index, wall);
        return true;
    });
    return result;
}

// Iterator is owned here and is null when there is no rule or the series has ended. Index is the
// one that the next occurrence gets.
struct TRecurrenceWalker::TImpl {
    icalrecur_iterator* Iterator = nullptr;
    int Index = 0;
};

TRecurrenceWalker::TRecurrenceWalker(const QString& iRecurrenceInfo) : d(std::make_unique<TImpl>())
{
    TParsed p;
    if (Parse(iRecurrenceInfo, p))
        d->Iterator = icalrecur_iterator_new(p.Rule, p.Start);
}

TRecurrenceWalker::~TRecurrenceWalker()
{
    if (d->Iterator)
        icalrecur_iterator_free(d->Iterator);
}

bool TRecurrenceWalker::Next(int& iIndex, qint64& iWallSecs)
{
    // After the end or the bound further calls keep returning false and leave the output arguments
    // untouched.
    if (!d->Iterator || d->Index > 200000)
        return false;
    const icaltimetype t = icalrecur_iterator_next(d->Iterator);
    if (icaltime_is_null_time(t)) {
        // Freed and set to null at once, so that neither a later call nor the destructor touches
        // it again.
        icalrecur_iterator_free(d->Iterator);
        d->Iterator = nullptr;
        return false;
    }
    iIndex = d->Index++;
    iWallSecs = WallOf(t);
    return true;
}

QDateTime OccurrenceStart(const QString& iRecurrenceInfo, int iIndex)
{
    QDateTime found;
    TParsed p;
    if (iIndex < 0 || !Parse(iRecurrenceInfo, p))
        return found;
    // libical is stepped from the start up to the index, so asking for many occurrences one by one
    // costs far more than one walk.
    Walk(p, [&](int index, const QDateTime& start) {
        if (index == iIndex) {
            found = start;
            return false;
        }
        return true;
    });
    return found;
}

QDateTime LastOccurrenceStart(const QString& iRecurrenceInfo)
{
    QDateTime last;
    TParsed p;
    // A rule without COUNT and UNTIL has no last occurrence, and walking it would run up to the
    // bound of WalkIcal.
    if (!Parse(iRecurrenceInfo, p) || (p.Rule.count <= 0 && icaltime_is_null_time(p.Rule.until)))
        return last;
    Walk(p, [&](int, const QDateTime& start) {
        // Overwritten at each step, so the last one remains; a series without occurrences leaves
        // it invalid.
        last = start;
        return true;
    });
    return last;
}

std::vector<int> RemapOccurrenceIndexes(const QString& iOldRule, const QString& iNewRule,
                                        const std::vector<int>& iIndexes)
{
    // Starts with -1 throughout, which is already the answer when either rule cannot be read.
    std::vector<int> result(iIndexes.size(), -1);
    TParsed oldRule, newRule;
    if (iIndexes.empty() || !Parse(iOldRule, oldRule) || !Parse(iNewRule, newRule))
        return result;
    // The old occurrences' starts, as written.
    const int lastIndex = *std::max_element(iIndexes.begin(), iIndexes.end());
    QHash<int, qint64> oldStarts;
    WalkIcal(oldRule, [&](int index, const icaltimetype& t) {
        oldStarts.insert(index, WallOf(t));
        // Stores first and then decides, so the highest index asked for is included.
        return index < lastIndex;
    });
    // If the old rule gives no occurrences this stays at the minimum, and the walk of the new rule
    // stops at its first one.
    qint64 latest = std::numeric_limits<qint64>::min();
    for (const qint64 wall : std::as_const(oldStarts))
        latest = std::max(latest, wall);
    // The new rule's occurrences up to the latest of them.
    QHash<qint64, int> newIndexes;
    WalkIcal(newRule, [&](int index, const icaltimetype& t) {
        const qint64 wall = WallOf(t);
        if (wall > latest)
            return false;
        newIndexes.insert(wall, index);
        return true;
    });
    // Matched by start to the second. From daily to Monday and Wednesday, both from Monday 5
    // January 2026 at 09:00, old index 2 (Wednesday) becomes 1 and old index 1 (Tuesday) becomes
    // -1. Moving the series to 10:00 gives -1 wherever no new start falls on an old one.
    for (size_t k = 0; k < iIndexes.size(); ++k) {
        const auto start = oldStarts.constFind(iIndexes[k]);
        if (start != oldStarts.constEnd())
            result[k] = newIndexes.value(*start, -1);
    }
    return result;
}

QString RecurrenceRefusal(const TRecurrenceInfo& iInfo)
{
    // Only yearly rules can name a date that does not exist, such as 31 April (31 > 30). Monthly
    // rules move to the last day of a short month instead.
    if (iInfo.Kind == TRecurrenceKind::rkYearly && iInfo.DayNumber > 0) {
        const int month = RuleMonth(iInfo);
        // February counted in a leap year: its 29th lies on the 28th in other years.
        if (iInfo.DayNumber > QDate(2000, month, 1).daysInMonth())
            return PlatformTr(QStringLiteral("Den %1. %2 gibt es nicht."))
                .arg(iInfo.DayNumber)
                .arg(QLocale(QLocale::German, QLocale::Germany).monthName(month));
    }
    // Catches, for example, a last day before the start. The date is tested rather than the whole
    // QDateTime, which calls itself invalid for a time in the hour that the clock skips.
    if (!OccurrenceStart(EncodeRecurrenceInfo(iInfo), 0).date().isValid())
        return PlatformTr(QStringLiteral("Die Serie hat keinen Termin."));
    return {};
}

QString RecurrenceNote(const TRecurrenceInfo& iInfo)
{
    // Each month has a 28th, so there is nothing to tell; this also covers rules by week day, with
    // day number 0.
    if (iInfo.DayNumber <= 28)
        return {};
    if (iInfo.Kind == TRecurrenceKind::rkMonthly)
        return PlatformTr(QStringLiteral("In Monaten mit weniger als %1 Tagen liegt der Termin am letzten Tag des Monats."))
            .arg(iInfo.DayNumber);
    // Other yearly dates either exist in each year or are refused by RecurrenceRefusal.
    if (iInfo.Kind == TRecurrenceKind::rkYearly && RuleMonth(iInfo) == 2 && iInfo.DayNumber == 29)
        return PlatformTr(QStringLiteral("In Jahren ohne 29. Februar liegt der Termin am 28. Februar."));
    return {};
}

QString RecurrenceDescription(const TRecurrenceInfo& i)
{
    static const char* const dayNames[7] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag",
                                            "Sonntag"};
    static const char* const positions[5] = {"letzten", "ersten", "zweiten", "dritten", "vierten"};
    const QLocale de(QLocale::German, QLocale::Germany);
    QStringList days;
    for (int d = 0; d < 7; ++d)
        if (i.WeekDays & (1 << d))
            days << PlatformTr(QString::fromUtf8(dayNames[d]));
    // Any negative week is the last one, 0 reads as the first, as in EncodeRecurrenceInfo, and
    // values above 4 read as the fourth.
    const QString pos = PlatformTr(QString::fromUtf8(positions[i.WeekOfMonth < 0 ? 0 : qBound(1, i.WeekOfMonth, 4)]));
    QString text;
    switch (i.Kind) {
    case TRecurrenceKind::rkDaily:
        text = i.Periodicity <= 1 ? PlatformTr(QStringLiteral("Täglich"))
                                  : PlatformTr(QStringLiteral("Alle %1 Tage")).arg(i.Periodicity);
        break;
    case TRecurrenceKind::rkWeekly:
        text = i.Periodicity <= 1
                   ? PlatformTr(QStringLiteral("Jede Woche am %1")).arg(days.join(QStringLiteral(", ")))
                   : PlatformTr(QStringLiteral("Alle %1 Wochen am %2")).arg(i.Periodicity).arg(days.join(QStringLiteral(", ")));
        break;
    case TRecurrenceKind::rkMonthly:
        // The first call of arg fills %1 and %2 together, so the number that follows goes to %3.
        // Without a week day, value(0) gives an empty text instead of reading past the list.
        text = i.DayNumber > 0 ? PlatformTr(QStringLiteral("Am %1. Tag jedes %2. Monats")).arg(i.DayNumber).arg(i.Periodicity)
                               : PlatformTr(QStringLiteral("Am %1 %2 jedes %3. Monats"))
                                     .arg(pos, days.value(0)).arg(i.Periodicity);
        break;
    case TRecurrenceKind::rkYearly:
        text = i.DayNumber > 0 ? PlatformTr(QStringLiteral("Jährlich am %1. %2"))
                                     .arg(i.DayNumber)
                                     .arg(de.monthName(qBound(1, i.Month, 12)))
                               : PlatformTr(QStringLiteral("Jährlich am %1 %2 im %3"))
                                     .arg(pos, days.value(0), de.monthName(qBound(1, i.Month, 12)));
        break;
    }
    return text;
}
