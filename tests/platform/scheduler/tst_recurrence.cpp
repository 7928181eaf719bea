// Series: the rule's text form, expansion (local times across daylight-saving
// changes, index = position in the series, no end), and changed and deleted
// occurrences in a storage.
#include "support/TestMain.h"

#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <ctime>

Q_DECLARE_METATYPE(TRecurrenceInfo)

namespace {
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }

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
    auto pattern = storage.CreateEvent();
    pattern->Caption = QString::fromUtf8(caption);
    pattern->Start = rule.Start;
    pattern->Finish = rule.Start.addSecs(60 * minutes);
    pattern->EventType = TEventType::etPattern;
    pattern->RecurrenceInfo = EncodeRecurrenceInfo(rule);
    pattern->ResourceID = QStringLiteral("ANNA");
    storage.PostEvent(pattern);
    return pattern;
}

QStringList Listed(const std::vector<TOccurrenceTime>& list)
{
    QStringList out;
    for (const TOccurrenceTime& o : list)
        out << QStringLiteral("%1#%2").arg(o.Start.toString(QStringLiteral("yyyy-MM-dd HH:mm"))).arg(o.Index);
    return out;
}
} // namespace

class TestRecurrence : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void textRoundTrip_data();
    void textRoundTrip();
    void expansion_data();
    void expansion();
    void localTimeStaysAcrossDaylightSaving();
    void exceptionsReplaceTheirOccurrences();
};

void TestRecurrence::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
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
    weekly.Until = QDate(2026, 3, 31);
    QTest::newRow("weekly, until") << weekly << "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE,FR;UNTIL=20260331T235959";
    TRecurrenceInfo monthly = Rule("2026-01-30 14:00", TRecurrenceKind::rkMonthly, 3);
    monthly.WeekDays = wdFriday;
    monthly.WeekOfMonth = -1;
    QTest::newRow("monthly, last Friday") << monthly << "RRULE:FREQ=MONTHLY;INTERVAL=3;BYDAY=FR;BYSETPOS=-1";
    TRecurrenceInfo monthDay = Rule("2026-01-15 08:00", TRecurrenceKind::rkMonthly);
    monthDay.DayNumber = 15;
    QTest::newRow("monthly, day 15") << monthDay << "RRULE:FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=15";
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
    QCOMPARE(text.split(QStringLiteral("\r\n")),
             QStringList({QStringLiteral("DTSTART:") + info.Start.toString(QStringLiteral("yyyyMMdd'T'HHmmss")), rrule}));
    TRecurrenceInfo back;
    QVERIFY(DecodeRecurrenceInfo(text, back));
    QCOMPARE(EncodeRecurrenceInfo(back), text);
    QCOMPARE(back.Kind, info.Kind);
    QCOMPARE(back.Range, info.Range);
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
    QTest::newRow("a window keeps the series' indexes")
        << weekly << "2026-01-10 00:00" << "2026-01-16 00:00" << QStringList{"2026-01-12 09:00#2", "2026-01-15 09:00#3"};
    TRecurrenceInfo daily = Rule("2026-02-26 07:30", TRecurrenceKind::rkDaily, 2);
    daily.Range = TRecurrenceRange::rrUntil;
    daily.Until = QDate(2026, 3, 4);
    QTest::newRow("every other day until a date, over the month's end")
        << daily << "2026-01-01 00:00" << "2027-01-01 00:00"
        << QStringList{"2026-02-26 07:30#0", "2026-02-28 07:30#1", "2026-03-02 07:30#2", "2026-03-04 07:30#3"};
    TRecurrenceInfo lastFriday = Rule("2026-01-30 14:00", TRecurrenceKind::rkMonthly);
    lastFriday.WeekDays = wdFriday;
    lastFriday.WeekOfMonth = -1;
    QTest::newRow("last Friday of the month")
        << lastFriday << "2026-02-01 00:00" << "2026-05-01 00:00"
        << QStringList{"2026-02-27 14:00#1", "2026-03-27 14:00#2", "2026-04-24 14:00#3"};
    TRecurrenceInfo day31 = Rule("2026-01-31 10:00", TRecurrenceKind::rkMonthly);
    day31.DayNumber = 31;
    QTest::newRow("day 31 only in long months")
        << day31 << "2026-01-01 00:00" << "2026-06-01 00:00"
        << QStringList{"2026-01-31 10:00#0", "2026-03-31 10:00#1", "2026-05-31 10:00#2"};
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
    QCOMPARE(OccurrenceStart(text, ExpandRecurrence(text, 3600, At(from.toLatin1()), At(to.toLatin1())).front().Index),
             ExpandRecurrence(text, 3600, At(from.toLatin1()), At(to.toLatin1())).front().Start);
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
    QCOMPARE(seen, QStringList({"23.03. 09:00-10:30 UTC08:00", "30.03. 09:00-10:30 UTC07:00", "06.04. 09:00-10:30 UTC07:00"}));
    seen.clear();
    for (const auto& e : storage.GetEvents(At("2026-10-19 00:00"), At("2026-10-27 00:00")))
        seen << e->Start.toString(QStringLiteral("dd.MM. HH:mm")) + QStringLiteral(" UTC")
                    + e->Start.toUTC().toString(QStringLiteral("HH:mm"));
    QCOMPARE(seen, QStringList({"19.10. 09:00 UTC07:00", "26.10. 09:00 UTC08:00"}));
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
    QCOMPARE(pattern->ActualStart.toLongLong(), QDate(2026, 1, 5).toJulianDay());
    QCOMPARE(pattern->ActualFinish.toLongLong(), QDate(2026, 1, 26).toJulianDay());
    const QDateTime from = At("2026-01-01 00:00"), to = At("2026-02-01 00:00");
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
    QCOMPARE(second->RowID(), pattern->ID);
    second->Start = At("2026-01-13 11:00");
    second->Finish = At("2026-01-13 12:00");
    changed.clear();
    storage.PostEvent(second);
    QCOMPARE(changed.count(), 1);
    QVERIFY(second->IsException());
    QVERIFY(second->ID != pattern->ID);
    QCOMPARE(second->ParentID, pattern->ID);
    QCOMPARE(storage.EventCount(), 2);
    QCOMPARE(listed(), QStringList({"05.01. 09:00 2 #0", "13.01. 11:00 3 #1", "19.01. 09:00 2 #2", "26.01. 09:00 2 #3"}));

    // The third deleted: a deleted-occurrence row; the exception deleted too.
    storage.DeleteEvent(storage.GetEvents(At("2026-01-19 00:00"), At("2026-01-20 00:00")).front());
    QCOMPARE(listed(), QStringList({"05.01. 09:00 2 #0", "13.01. 11:00 3 #1", "26.01. 09:00 2 #3"}));
    storage.DeleteEvent(second);
    QCOMPARE(listed(), QStringList({"05.01. 09:00 2 #0", "26.01. 09:00 2 #3"}));
    QCOMPARE(storage.Exceptions(pattern->ID).size(), size_t(2));
    QCOMPARE(storage.DaysWithEvents(QDate(2026, 1, 1), QDate(2026, 1, 31)),
             std::vector<QDate>({QDate(2026, 1, 5), QDate(2026, 1, 26)}));

    // Removing the recurrence leaves the pattern as a single appointment;
    // deleting a series takes its rows with it.
    auto copy = storage.CreateEvent();
    *copy = *pattern;
    copy->ID = QVariant();
    storage.PostEvent(copy);
    storage.RemoveRecurrence(pattern);
    QCOMPARE(storage.Exceptions(pattern->ID).size(), size_t(0));
    QCOMPARE(pattern->EventType, TEventType::etNone);
    storage.DeleteEvent(copy);
    QCOMPARE(storage.EventCount(), 1);
    QCOMPARE(listed(), QStringList({"05.01. 09:00 0 #-1"}));
}

KC_TEST_MAIN(TestRecurrence)
#include "tst_recurrence.moc"
