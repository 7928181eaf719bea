// Series: the rule's text form, expansion (local times across daylight-saving
// changes, index = position in the series, no end), and changed and deleted
// occurrences in a storage.
#include "support/TestMain.h"

#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerReminders.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <ctime>

// Tests recurrence rules at two levels: first as plain text that is encoded, decoded, expanded and
// remapped, then as a series posted to a storage and read back through its event queries.
// Table-driven tests get their rules and expected results from a data slot, while the others build
// one scenario and follow it step by step. Expected values are mostly formatted strings, so a
// failed comparison shows dates and indexes in readable form. The tests share no objects, but they
// do share the process time zone, which has to be set before any local time is worked out. These
// declarations let the rule and index types travel through test data columns.
Q_DECLARE_METATYPE(TRecurrenceInfo)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {
// The result is in local time, so its UTC value follows the zone set in initTestCase. Text that
// doesn't fit the pattern gives an invalid QDateTime, not an error.
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }

// Fills only what every rule needs. Weekdays, month, day number and range keep their defaults
// until the caller sets them, and a rule whose range is left alone is expected to encode without
// COUNT or UNTIL.
TRecurrenceInfo Rule(const char* start, TRecurrenceKind kind, int period = 1)
{
    TRecurrenceInfo r;
    r.Start = At(start);
    r.Kind = kind;
    r.Periodicity = period;
    return r;
}

// A series stored in the storage: the rule's start, the given length.
TSchedulerEventPtr PostSeries(TSchedulerStorage& storage, const char* caption, const TRecurrenceInfo& rule, int minutes)
{
    // The posted object is also the one returned, so callers can read what posting filled in, such
    // as ID and ActualStart.
    auto pattern = storage.CreateEvent();
    pattern->Caption = QString::fromUtf8(caption);
    pattern->Start = rule.Start;
    pattern->Finish = rule.Start.addSecs(60 * minutes);
    pattern->EventType = TEventType::etPattern;
    // The storage gets the rule as text, so every storage test also runs through the encoder and
    // its reader.
    pattern->RecurrenceInfo = EncodeRecurrenceInfo(rule);
    // exceptionsReplaceTheirOccurrences queries by this resource, so the two names must stay
    // equal.
    pattern->ResourceID = QStringLiteral("ANNA");
    storage.PostEvent(pattern);
    return pattern;
}

// Joins start and index as in "2026-01-12 09:00#2", so one list comparison checks times, order and
// positions together.
QStringList Listed(const std::vector<TOccurrenceTime>& list)
{
    QStringList out;
    for (const TOccurrenceTime& o : list)
        out << QStringLiteral("%1#%2").arg(o.Start.toString(QStringLiteral("yyyy-MM-dd HH:mm"))).arg(o.Index);
    return out;
}
} // namespace

// Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row. The
// pairing goes by name alone, so renaming one without the other leaves the test without its rows.
class TestRecurrence : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void textRoundTrip_data();
    void textRoundTrip();
    void expansion_data();
    void expansion();
    void localTimeStaysAcrossDaylightSaving();
    void theSkippedAndTheRepeatedHour_data();
    void theSkippedAndTheRepeatedHour();
    void aChangedRuleKeepsTheOccurrencesItHas_data();
    void aChangedRuleKeepsTheOccurrencesItHas();
    void datesThatMonthsLack_data();
    void datesThatMonthsLack();
    void exceptionsReplaceTheirOccurrences();
};

// Qt Test calls this once before the other slots. Without a fixed zone, the UTC values and the
// skipped hour expected below would depend on the machine.
void TestRecurrence::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the changed TZ variable again.
    tzset();
}

void TestRecurrence::textRoundTrip_data()
{
    QTest::addColumn<TRecurrenceInfo>("info");
    QTest::addColumn<QString>("rrule");
    TRecurrenceInfo daily = Rule("2026-01-05 09:00", TRecurrenceKind::rkDaily, 2);
    daily.Range = TRecurrenceRange::rrCount;
    daily.Count = 10;
    QTest::newRow("daily, count") << daily << "RRULE:FREQ=DAILY;INTERVAL=2;COUNT=10";
    TRecurrenceInfo weekly = Rule("2026-01-05 09:00", TRecurrenceKind::rkWeekly);
    weekly.WeekDays = wdMonday | wdWednesday | wdFriday;
    weekly.Range = TRecurrenceRange::rrUntil;
    // The end is a date, yet the text carries 23:59:59 of that day, so an occurrence at any time
    // on 31 March still belongs to the series.
    weekly.Until = QDate(2026, 3, 31);
    QTest::newRow("weekly, until") << weekly << "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE,FR;UNTIL=20260331T235959";
    TRecurrenceInfo monthly = Rule("2026-01-30 14:00", TRecurrenceKind::rkMonthly, 3);
    monthly.WeekDays = wdFriday;
    // Counts from the month's end: -1 with Friday is the last Friday and is written as BYSETPOS=-1
    // beside BYDAY.
    monthly.WeekOfMonth = -1;
    QTest::newRow("monthly, last Friday") << monthly << "RRULE:FREQ=MONTHLY;INTERVAL=3;BYDAY=FR;BYSETPOS=-1";
    TRecurrenceInfo monthDay = Rule("2026-01-15 08:00", TRecurrenceKind::rkMonthly);
    monthDay.DayNumber = 15;
    QTest::newRow("monthly, day 15") << monthDay << "RRULE:FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=15";
    // Month and day are taken from the date given: 3 May becomes BYMONTH=5 and BYMONTHDAY=3.
    QTest::newRow("yearly birthday") << YearlyRecurrence(At("1970-05-03 00:00"))
                                     << "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTH=5;BYMONTHDAY=3";
    TRecurrenceInfo yearlyWeekDay = Rule("2026-05-10 10:00", TRecurrenceKind::rkYearly);
    yearlyWeekDay.Month = 5;
    yearlyWeekDay.WeekDays = wdSunday;
    yearlyWeekDay.WeekOfMonth = 2;
    QTest::newRow("yearly, 2nd Sunday of May") << yearlyWeekDay
                                               << "RRULE:FREQ=YEARLY;INTERVAL=1;BYMONTH=5;BYDAY=SU;BYSETPOS=2";
}

void TestRecurrence::textRoundTrip()
{
    QFETCH(TRecurrenceInfo, info);
    QFETCH(QString, rrule);
    const QString text = EncodeRecurrenceInfo(info);
    // Splitting must give exactly two parts, so the lines are joined by CR LF and no line break
    // follows the last one.
    QCOMPARE(text.split(QStringLiteral("\r\n")),
             QStringList({QStringLiteral("DTSTART:") + info.Start.toString(QStringLiteral("yyyyMMdd'T'HHmmss")), rrule}));
    TRecurrenceInfo back;
    QVERIFY(DecodeRecurrenceInfo(text, back));
    // Encoding the decoded rule again compares all fields that reach the text, without naming each
    // of them.
    QCOMPARE(EncodeRecurrenceInfo(back), text);
    QCOMPARE(back.Kind, info.Kind);
    QCOMPARE(back.Range, info.Range);
    // Text that is no rule has to be reported through the return value.
    QVERIFY(!DecodeRecurrenceInfo(QStringLiteral("kein Muster"), back));
}

void TestRecurrence::expansion_data()
{
    QTest::addColumn<TRecurrenceInfo>("info");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("expected");
    TRecurrenceInfo weekly = Rule("2026-01-05 09:00", TRecurrenceKind::rkWeekly);
    weekly.WeekDays = wdMonday | wdThursday;
    weekly.Range = TRecurrenceRange::rrCount;
    weekly.Count = 5;
    QTest::newRow("two days a week, five times")
        << weekly << "2026-01-01 00:00" << "2026-12-31 00:00"
        << QStringList{"2026-01-05 09:00#0", "2026-01-08 09:00#1", "2026-01-12 09:00#2", "2026-01-15 09:00#3",
                       "2026-01-19 09:00#4"};
    // Indexes count from the start of the series, not of the window: 5 and 8 January take 0 and 1,
    // so the first hit here is 2.
    QTest::newRow("a window keeps the series' indexes")
        << weekly << "2026-01-10 00:00" << "2026-01-16 00:00" << QStringList{"2026-01-12 09:00#2", "2026-01-15 09:00#3"};
    TRecurrenceInfo daily = Rule("2026-02-26 07:30", TRecurrenceKind::rkDaily, 2);
    daily.Range = TRecurrenceRange::rrUntil;
    // The end date itself counts. From 26 February in steps of two days come 28 February, 2 March
    // and 4 March, the last one on the end date.
    daily.Until = QDate(2026, 3, 4);
    QTest::newRow("every other day until a date, over the month's end")
        << daily << "2026-01-01 00:00" << "2027-01-01 00:00"
        << QStringList{"2026-02-26 07:30#0", "2026-02-28 07:30#1", "2026-03-02 07:30#2", "2026-03-04 07:30#3"};
    // The start, 30 January, is itself the last Friday and takes index 0, so the window from
    // February begins at 1.
    TRecurrenceInfo lastFriday = Rule("2026-01-30 14:00", TRecurrenceKind::rkMonthly);
    lastFriday.WeekDays = wdFriday;
    lastFriday.WeekOfMonth = -1;
    QTest::newRow("last Friday of the month")
        << lastFriday << "2026-02-01 00:00" << "2026-05-01 00:00"
        << QStringList{"2026-02-27 14:00#1", "2026-03-27 14:00#2", "2026-04-24 14:00#3"};
    TRecurrenceInfo day31 = Rule("2026-01-31 10:00", TRecurrenceKind::rkMonthly);
    // Each month starts again from day 31. After 28 February the series returns to 31 March
    // instead of staying on the 28th.
    day31.DayNumber = 31;
    QTest::newRow("day 31 on the last day of shorter months")
        << day31 << "2026-01-01 00:00" << "2026-05-01 00:00"
        << QStringList{"2026-01-31 10:00#0", "2026-02-28 10:00#1", "2026-03-31 10:00#2", "2026-04-30 10:00#3"};
    // One occurrence a year gives 2026 - 1980 = 46. The leap year 2028 goes back to the 29th.
    QTest::newRow("birthday on 29 February: the 28th in other years")
        << YearlyRecurrence(At("1980-02-29 00:00")) << "2026-01-01 00:00" << "2029-01-01 00:00"
        << QStringList{"2026-02-28 00:00#46", "2027-02-28 00:00#47", "2028-02-29 00:00#48"};
    // On this day clocks go from 02:00 to 03:00, so 02:30 doesn't exist and the occurrence is
    // expected at 03:30. The same holds for 28 March 2027.
    TRecurrenceInfo lastSundayOfMarch = Rule("2026-03-29 02:30", TRecurrenceKind::rkYearly);
    lastSundayOfMarch.Month = 3;
    lastSundayOfMarch.WeekDays = wdSunday;
    lastSundayOfMarch.WeekOfMonth = -1;
    QTest::newRow("02:30 on the last Sunday of March: after the skipped hour")
        << lastSundayOfMarch << "2026-01-01 00:00" << "2028-01-01 00:00"
        << QStringList{"2026-03-29 03:30#0", "2027-03-28 03:30#1"};
    // With no end and a start decades back, the index is still the distance from the first year:
    // 2026 - 1970 = 56.
    QTest::newRow("birthday without end, decades on")
        << YearlyRecurrence(At("1970-05-03 00:00")) << "2026-05-01 00:00" << "2026-06-01 00:00"
        << QStringList{"2026-05-03 00:00#56"};
}

void TestRecurrence::expansion()
{
    QFETCH(TRecurrenceInfo, info);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, expected);
    const QString text = EncodeRecurrenceInfo(info);
    QCOMPARE(Listed(ExpandRecurrence(text, 3600, At(from.toLatin1()), At(to.toLatin1()))), expected);
    // OccurrenceStart must lead from an index back to the start that the expansion gave for it.
    // front() needs a non-empty list, so each row has to expect at least one occurrence; a failed
    // comparison above leaves the function before this point.
    QCOMPARE(OccurrenceStart(text, ExpandRecurrence(text, 3600, At(from.toLatin1()), At(to.toLatin1())).front().Index),
             ExpandRecurrence(text, 3600, At(from.toLatin1()), At(to.toLatin1())).front().Start);
    // A series without end has no last occurrence, which shows as an invalid date.
    QCOMPARE(LastOccurrenceStart(text).isValid(), info.Range != TRecurrenceRange::rrNoEnd);
}

void TestRecurrence::localTimeStaysAcrossDaylightSaving()
{
    // Summer time begins on 29 March and ends on 25 October 2026.
    TRecurrenceInfo weekly = Rule("2026-03-16 09:00", TRecurrenceKind::rkWeekly);
    weekly.WeekDays = wdMonday;
    TSchedulerStorage storage;
    PostSeries(storage, "Wochenbesprechung", weekly, 90);
    QStringList seen;
    for (const auto& e : storage.GetEvents(At("2026-03-20 00:00"), At("2026-04-07 00:00")))
        seen << e->Start.toString(QStringLiteral("dd.MM. HH:mm-")) + e->Finish.toString(QStringLiteral("HH:mm"))
                    + QStringLiteral(" UTC") + e->Start.toUTC().toString(QStringLiteral("HH:mm"));
    // The wall clock stays at 09:00 while UTC moves from 08:00 to 07:00. Adding seven times 24
    // hours to the 23 March start would give 10:00 on the 30th.
    QCOMPARE(seen, QStringList({"23.03. 09:00-10:30 UTC08:00", "30.03. 09:00-10:30 UTC07:00", "06.04. 09:00-10:30 UTC07:00"}));
    seen.clear();
    for (const auto& e : storage.GetEvents(At("2026-10-19 00:00"), At("2026-10-27 00:00")))
        seen << e->Start.toString(QStringLiteral("dd.MM. HH:mm")) + QStringLiteral(" UTC")
                    + e->Start.toUTC().toString(QStringLiteral("HH:mm"));
    // The reverse change: 09:00 is 07:00 UTC in summer time and 08:00 UTC a week later.
    QCOMPARE(seen, QStringList({"19.10. 09:00 UTC07:00", "26.10. 09:00 UTC08:00"}));
}

void TestRecurrence::theSkippedAndTheRepeatedHour_data()
{
    // A weekly series on Sundays at 02:30 for an hour, and where one of its
    // occurrences lies on the day summer time begins or ends.
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("utc");
    QTest::newRow("an ordinary Sunday") << "2026-03-22" << "02:30-03:30" << "01:30";
    // 02:30 moves on to 03:30 summer time, which is 01:30 UTC, and the finish moves along so that
    // the hour's length stays.
    QTest::newRow("summer time begins: after the gap") << "2026-03-29" << "03:30-04:30" << "01:30";
    // 02:30 comes twice on this day. The first is still summer time, two hours ahead of UTC, hence
    // 00:30. The finish follows the wall clock to 03:30, which is two elapsed hours later.
    QTest::newRow("summer time ends: the first 02:30") << "2026-10-25" << "02:30-03:30" << "00:30";
}

void TestRecurrence::theSkippedAndTheRepeatedHour()
{
    QFETCH(QString, day);
    QFETCH(QString, shown);
    QFETCH(QString, utc);
    TRecurrenceInfo sundays = Rule("2026-03-01 02:30", TRecurrenceKind::rkWeekly);
    sundays.WeekDays = wdSunday;
    TSchedulerStorage storage;
    const TSchedulerEventPtr pattern = PostSeries(storage, "Nachtschicht", sundays, 60);
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // The window runs from midnight to midnight by calendar date, because the days of the change
    // last 23 or 25 hours.
    const auto events = storage.GetEvents(QDateTime(date, QTime(0, 0)), QDateTime(date.addDays(1), QTime(0, 0)));
    QCOMPARE(events.size(), size_t(1));
    const TSchedulerEventPtr& e = events.front();
    QVERIFY(e->Start.isValid() && e->Finish.isValid());
    QCOMPARE(e->Start.toString("HH:mm-") + e->Finish.toString("HH:mm"), shown);
    QCOMPARE(e->Start.toUTC().toString("HH:mm"), utc);
    // Its reminder comes a quarter of an hour before the start.
    pattern->SetReminderOn(true);
    const QDateTime remindAt = e->Start.addSecs(-15 * 60);
    // The replaced clock makes the result independent of the real time. It holds remindAt by
    // reference, so it may only be called while this function is running.
    storage.Reminders()->Clock = [&] { return remindAt; };
    const auto due = storage.Reminders()->DueReminders();
    // A reminder is due at the very moment of its time, and the Sundays already past add none of
    // their own.
    QCOMPARE(due.size(), size_t(1));
    QCOMPARE(due.front().Start, e->Start);
    QCOMPARE(due.front().RemindAt, remindAt);
}

// The expected numbers are the positions of the same two dates in the new series, in the order
// asked, with -1 where the new series has no such occurrence.
void TestRecurrence::aChangedRuleKeepsTheOccurrencesItHas_data()
{
    // Old rule: Mondays from 5 January 2026, 09:00. Indexes 1 (12 January)
    // and 2 (19 January) are moved or deleted.
    QTest::addColumn<TRecurrenceInfo>("rule");
    QTest::addColumn<std::vector<int>>("indexes");
    TRecurrenceInfo twoDays = Rule("2026-01-05 09:00", TRecurrenceKind::rkWeekly);
    twoDays.WeekDays = wdMonday | wdThursday;
    // The series now runs 5, 8, 12, 15, 19 January, so 12 January is at 2 and 19 January at 4.
    QTest::newRow("Mondays and Thursdays") << twoDays << std::vector<int>{2, 4};
    TRecurrenceInfo daily = Rule("2026-01-05 09:00", TRecurrenceKind::rkDaily);
    // One occurrence a day makes the index the number of days since 5 January: 7 and 14.
    QTest::newRow("daily") << daily << std::vector<int>{7, 14};
    TRecurrenceInfo later = Rule("2026-01-05 10:00", TRecurrenceKind::rkWeekly);
    later.WeekDays = wdMonday;
    // The days agree but the times don't, and an occurrence is matched by its full start, so
    // neither is found.
    QTest::newRow("an hour later: other times") << later << std::vector<int>{-1, -1};
    TRecurrenceInfo twice = Rule("2026-01-05 09:00", TRecurrenceKind::rkWeekly);
    twice.WeekDays = wdMonday;
    twice.Range = TRecurrenceRange::rrCount;
    twice.Count = 2;
    // Only 5 and 12 January are left; 19 January falls beyond the count.
    QTest::newRow("ends after two") << twice << std::vector<int>{1, -1};
    QTest::newRow("no series any more") << TRecurrenceInfo() << std::vector<int>{-1, -1};
}

void TestRecurrence::aChangedRuleKeepsTheOccurrencesItHas()
{
    QFETCH(TRecurrenceInfo, rule);
    QFETCH(std::vector<int>, indexes);
    TRecurrenceInfo mondays = Rule("2026-01-05 09:00", TRecurrenceKind::rkWeekly);
    mondays.WeekDays = wdMonday;
    // A default rule has no valid start and stands for a removed recurrence, so no rule text is
    // encoded for it.
    const QString newRule = rule.Start.isValid() ? EncodeRecurrenceInfo(rule) : QString();
    QCOMPARE(RemapOccurrenceIndexes(EncodeRecurrenceInfo(mondays), newRule, {1, 2}), indexes);
}

// A refusal is for a rule that can't give a sensible series, a note for one that works but shifts
// some dates. No row expects both.
void TestRecurrence::datesThatMonthsLack_data()
{
    QTest::addColumn<TRecurrenceInfo>("info");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("note");
    TRecurrenceInfo april31 = Rule("2026-04-01 10:00", TRecurrenceKind::rkYearly);
    april31.Month = 4;
    april31.DayNumber = 31;
    QTest::newRow("31 April") << april31 << "Den 31. April gibt es nicht." << "";
    // Start and kind are kept from the April rule. Month and DayNumber decide the message, not the
    // month of the start.
    TRecurrenceInfo february30 = april31;
    february30.Month = 2;
    february30.DayNumber = 30;
    QTest::newRow("30 February") << february30 << "Den 30. Februar gibt es nicht." << "";
    // Accepted, since other years fall back to the 28th; the note tells the user about it.
    QTest::newRow("29 February") << YearlyRecurrence(At("1980-02-29 00:00")) << ""
                                 << "In Jahren ohne 29. Februar liegt der Termin am 28. Februar.";
    TRecurrenceInfo day30 = Rule("2026-01-30 10:00", TRecurrenceKind::rkMonthly);
    day30.DayNumber = 30;
    QTest::newRow("monthly on the 30th")
        << day30 << "" << "In Monaten mit weniger als 30 Tagen liegt der Termin am letzten Tag des Monats.";
    TRecurrenceInfo ended = Rule("2026-01-05 10:00", TRecurrenceKind::rkWeekly);
    ended.WeekDays = wdMonday;
    ended.Range = TRecurrenceRange::rrUntil;
    // The end lies one day before the start on 5 January, so the rule is well formed but yields
    // nothing.
    ended.Until = QDate(2026, 1, 4);
    QTest::newRow("ends before it begins") << ended << "Die Serie hat keinen Termin." << "";
}

void TestRecurrence::datesThatMonthsLack()
{
    QFETCH(TRecurrenceInfo, info);
    QFETCH(QString, refusal);
    QFETCH(QString, note);
    // Both texts are compared for every row, so a refused rule must not give a note as well, nor
    // the reverse.
    QCOMPARE(RecurrenceRefusal(info), refusal);
    QCOMPARE(RecurrenceNote(info), note);
}

void TestRecurrence::exceptionsReplaceTheirOccurrences()
{
    TRecurrenceInfo weekly = Rule("2026-01-05 09:00", TRecurrenceKind::rkWeekly);
    weekly.WeekDays = wdMonday;
    weekly.Range = TRecurrenceRange::rrCount;
    weekly.Count = 4;
    TSchedulerStorage storage;
    QSignalSpy changed(&storage, &TSchedulerStorage::changed);
    auto pattern = PostSeries(storage, "Jour fixe", weekly, 60);
    // Posting stores the first and last occurrence days as Julian day numbers. Four Mondays from 5
    // January end on the 26th.
    QCOMPARE(pattern->ActualStart.toLongLong(), QDate(2026, 1, 5).toJulianDay());
    QCOMPARE(pattern->ActualFinish.toLongLong(), QDate(2026, 1, 26).toJulianDay());
    const QDateTime from = At("2026-01-01 00:00"), to = At("2026-02-01 00:00");
    // Queries the storage anew on each call and prints start, event type number and index. In the
    // lists below, type 2 is an occurrence, 3 an exception and 0 a single appointment.
    const auto listed = [&] {
        QStringList out;
        for (const auto& e : storage.GetEvents(from, to, QStringLiteral("ANNA")))
            out << QStringLiteral("%1 %2 #%3").arg(e->Start.toString(QStringLiteral("dd.MM. HH:mm"))).arg(int(e->EventType)).arg(e->RecurrenceIndex);
        return out;
    };
    QCOMPARE(listed(), QStringList({"05.01. 09:00 2 #0", "12.01. 09:00 2 #1", "19.01. 09:00 2 #2", "26.01. 09:00 2 #3"}));

    // The second occurrence moved to Tuesday 11:00 becomes an exception row.
    auto second = storage.GetEvents(At("2026-01-12 00:00"), At("2026-01-13 00:00")).front();
    QVERIFY(second->IsOccurrence());
    // An occurrence has no row of its own yet, so its row is the pattern's.
    QCOMPARE(second->RowID(), pattern->ID);
    second->Start = At("2026-01-13 11:00");
    second->Finish = At("2026-01-13 12:00");
    // Posting the series may already have been counted by the spy; clearing leaves just the
    // signals of the next post.
    changed.clear();
    storage.PostEvent(second);
    QCOMPARE(changed.count(), 1);
    QVERIFY(second->IsException());
    // Posting gives the same object an ID of its own, while ParentID keeps the link to the series.
    // Its index stays 1, which is how it takes the place of 12 January.
    QVERIFY(second->ID != pattern->ID);
    QCOMPARE(second->ParentID, pattern->ID);
    // Only stored rows count, here the pattern and the exception, not the occurrences worked out
    // from the rule.
    QCOMPARE(storage.EventCount(), 2);
    QCOMPARE(listed(), QStringList({"05.01. 09:00 2 #0", "13.01. 11:00 3 #1", "19.01. 09:00 2 #2", "26.01. 09:00 2 #3"}));

    // The third deleted: a deleted-occurrence row; the exception deleted too.
    storage.DeleteEvent(storage.GetEvents(At("2026-01-19 00:00"), At("2026-01-20 00:00")).front());
    // The index 2 is left as a gap. Later occurrences aren't renumbered, as exceptions refer to
    // them by index.
    QCOMPARE(listed(), QStringList({"05.01. 09:00 2 #0", "13.01. 11:00 3 #1", "26.01. 09:00 2 #3"}));
    storage.DeleteEvent(second);
    // Deleting the moved occurrence must not bring back the original one on 12 January at 09:00.
    QCOMPARE(listed(), QStringList({"05.01. 09:00 2 #0", "26.01. 09:00 2 #3"}));
    // Both rows are still there, since they are what keeps indexes 1 and 2 out of the series.
    QCOMPARE(storage.Exceptions(pattern->ID).size(), size_t(2));
    QCOMPARE(storage.DaysWithEvents(QDate(2026, 1, 1), QDate(2026, 1, 31)),
             std::vector<QDate>({QDate(2026, 1, 5), QDate(2026, 1, 26)}));

    // Removing the recurrence leaves the pattern as a single appointment;
    // deleting a series takes its rows with it.
    auto copy = storage.CreateEvent();
    *copy = *pattern;
    // Without its own ID the copy is posted as a new row; with the pattern's ID it would stand for
    // the same one.
    copy->ID = QVariant();
    storage.PostEvent(copy);
    storage.RemoveRecurrence(pattern);
    // The rows for indexes 1 and 2 go along with the rule, as they have no series left to refer
    // to.
    QCOMPARE(storage.Exceptions(pattern->ID).size(), size_t(0));
    QCOMPARE(pattern->EventType, TEventType::etNone);
    storage.DeleteEvent(copy);
    // Only the former pattern remains. It keeps its first start and has index -1, as it is no
    // longer part of a series.
    QCOMPARE(storage.EventCount(), 1);
    QCOMPARE(listed(), QStringList({"05.01. 09:00 0 #-1"}));
}

// The test class is declared in a source file, so the moc output for it has to be included here,
// after the class.
KC_TEST_MAIN(TestRecurrence)
#include "tst_recurrence.moc"
