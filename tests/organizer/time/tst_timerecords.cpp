// The time records against a real database: the lock date as the two
// writing procedures and the windows' rules apply it, the derived hours of
// attendance, bookings and what follows from them, the day calendar, the
// totals text, the month step, the period, and the take-over of appointments
// (which appointment counts for how long, the sums per activity and their
// cap, what is replaced and what is kept).
#include "organizer/support/CalendarTestSupport.h"
#include "support/TestMain.h"

#include "organizer/time/TI_Time.h"
#include "organizer/time/TI_TimeDay.h"
#include "platform/ib/IBError.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QLocale>
#include <QtTest>

using namespace kc::organizer;

// Lets an appointment travel in a QVariant, which is how takeEvent_data() hands its rows to
// takeEvent(). The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TSchedulerEvent)

namespace {

QVariant Value(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql); }

// An appointment as the calendar's storage holds it.
TSchedulerEvent Event(const QDateTime& start, const QDateTime& finish, bool allDay = false,
                      const QVariant& kind = QVariant(), const QString& refType = QStringLiteral("ALL"),
                      int refNumber = -1, const QString& caption = QStringLiteral("Termin"))
{
    // REFTYP and REFNUM say what the appointment belongs to: "PRJ" with an item's number makes it
    // count for project hours, while the defaults "ALL" and -1 tie it to nothing. SPZTER holds the
    // kind, empty for an ordinary appointment and "FEI" for a holiday.
    TSchedulerEvent e;
    e.Start = start;
    e.Finish = finish;
    e.Caption = caption;
    e.SetAllDay(allDay);
    e.SetCustomField(QStringLiteral("SPZTER"), kind);
    e.SetCustomField(QStringLiteral("REFTYP"), refType);
    e.SetCustomField(QStringLiteral("REFNUM"), refNumber);
    return e;
}

// A time in May 2026, the month most tests here use; its 4th is a Monday, so 4 to 10 is one week
// from Monday to Sunday.
QDateTime At(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 5, day), QTime(hour, minute)); }

} // namespace

class TestTimeRecords : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    IBTransaction* Tr() const { return m_db->Transaction(); }

    void Exec(const QString& sql, const QVariantMap& params = {}) { KcTest::ExecCommitted(Tr(), sql, params); }
    void SetLock(const QDate& day)
    {
        // Matching on MANDAT keeps one lock row per tenant: a second call moves the date instead
        // of adding a row.
        Exec(QStringLiteral("update or insert into T_TI00010 (MANDAT, SYSDAT) values (1, :D) matching (MANDAT)"),
             {{QStringLiteral("D"), day}});
    }
    // Project 7 with operation 70 and its activities 71 (ANNA's) and 72;
    // ANNA is a member.
    void MakeProject()
    {
        // REFPAR builds the tree: operation 70 has the parent -1, and the activities 71 and 72
        // name its PITNUM 70. The sums in bookingsRollUp() and dayOverview() climb along these
        // links.
        Exec(QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 7, 'Umbau', 'T')"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                            "values (1, 70, 7, 1, 'Planung', -1, 1)"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR) "
                            "values (1, 71, 7, 2, 'Entwurf', 70, 2, 'ANNA')"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                            "values (1, 72, 7, 3, 'Abnahme', 70, 3)"));
        // The 50 in STSINT is ANNA's rate per hour in this project; bookingsRollUp() relies on it
        // when 5 hours must come to 250.
        Exec(QStringLiteral("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR, STSINT) values (1, 7, 'ANNA', 50)"));
    }
    // Posts through the same statement as the program, so a second call for the same activity,
    // user and day replaces the first. The project is fixed to 7, hence MakeProject() has to run
    // before. Hours and costs of 0 without a note take the booking out again.
    void Book(int item, const QDate& day, const QVariant& hours, const QVariant& costs = 0,
              const QVariant& note = QVariant(), const QString& user = QStringLiteral("ANNA"))
    {
        Exec(BookingModifySQL(), {{QStringLiteral("MANDAT"), 1}, {QStringLiteral("PRJNUM"), 7},
                                  {QStringLiteral("PITNUM"), item}, {QStringLiteral("SYSUSR"), user},
                                  {QStringLiteral("SYSDAT"), day}, {QStringLiteral("ZEISTD"), hours},
                                  {QStringLiteral("LFDKOS"), costs}, {QStringLiteral("ZEIINF"), note}});
    }
    // The list gives ABZSTD, URLSTD, KRASTD, WEISTD and SONSTD in this order. It may be shorter:
    // value() returns an empty QVariant past the end, which goes to the procedure as null, so
    // {0.5} sets the first and leaves four open.
    void Attend(const QDate& day, const QVariant& start, const QVariant& end, const QVariantList& hours = {},
                const QString& user = QStringLiteral("ANNA"))
    {
        Exec(AttendanceModifySQL(),
             {{QStringLiteral("MANDAT"), 1}, {QStringLiteral("SYSUSR"), user}, {QStringLiteral("SYSDAT"), day},
              {QStringLiteral("TAGSTR"), start}, {QStringLiteral("TAGEND"), end},
              {QStringLiteral("ABZSTD"), hours.value(0)}, {QStringLiteral("URLSTD"), hours.value(1)},
              {QStringLiteral("KRASTD"), hours.value(2)}, {QStringLiteral("WEISTD"), hours.value(3)},
              {QStringLiteral("SONSTD"), hours.value(4)}, {QStringLiteral("NOTICE"), QVariant()}});
    }
    // One row as text, its columns joined by "|" and a missing value written as null. Without a
    // row for ANNA on that day the result is an empty string, not a failure.
    QString Attendance(const QDate& day, const QString& columns = QStringLiteral("TAGSTR, TAGEND, ANWSTD, GESSTD"))
    {
        return KcTest::CommittedRows(*m_db, QStringLiteral("select %1 from T_TI00001 where MANDAT = 1 and SYSUSR = "
                                                           "'ANNA' and SYSDAT = '%2'")
                                                .arg(columns, day.toString(Qt::ISODate)))
            .value(0);
    }

private slots:
    void init()
    {
        TestBase::init();
        // The expected texts have a decimal comma, as in "7,5 Std."; without a fixed locale they
        // would depend on the machine the test runs on.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_db = std::make_unique<KcTest::AddressDb>();
    }
    void cleanup() { m_db.reset(); }

    // Days before the lock date are refused by both procedures, with the
    // lock date named; the lock date itself and later days are open. The
    // windows' rules draw the line at the same day.
    void lockBoundary_data()
    {
        QTest::addColumn<QDate>("lock");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("open");
        QTest::newRow("the day before") << QDate(2026, 3, 10) << QDate(2026, 3, 9) << false;
        QTest::newRow("the lock date") << QDate(2026, 3, 10) << QDate(2026, 3, 10) << true;
        QTest::newRow("the day after") << QDate(2026, 3, 10) << QDate(2026, 3, 11) << true;
        // An invalid QDate stands for a tenant without a lock row. The lock date is then 1.1.2000,
        // so the last day of 1999 is closed and the next day open.
        QTest::newRow("no lock row: 31.12.1999") << QDate() << QDate(1999, 12, 31) << false;
        QTest::newRow("no lock row: 1.1.2000") << QDate() << QDate(2000, 1, 1) << true;
    }
    void lockBoundary()
    {
        QFETCH(QDate, lock);
        QFETCH(QDate, day);
        QFETCH(bool, open);
        MakeProject();
        if (lock.isValid())
            SetLock(lock);
        // The date is read back from the database and not taken from the row, so the rules below
        // are tested with what the windows would get.
        const QDate fix = ReadTimeFixDate(Tr(), 1);
        QCOMPARE(fix, lock.isValid() ? lock : QDate(2000, 1, 1));
        QCOMPARE(MayEditDay(day, fix), open);
        QCOMPARE(MayEditBooking(71, day, fix), open);
        QVERIFY(!MayEditBooking(-1, day, fix)); // an operation never
        // The procedures name the lock date with a four-digit year, the windows' text with two
        // digits; that is why the two strings are built apart.
        const QString refusal = QStringLiteral("Fixierung aktiv. Vor dem: ") + fix.toString(QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(TimeFixText(fix), QStringLiteral("Fixierung aktiv. Vor dem: ") + fix.toString(QStringLiteral("dd.MM.yy")));
        // Attendance and booking are posted in turn, each with its own error text, so a refusal of
        // the first can't hide what happens to the second.
        for (const bool booking : {false, true}) {
            QString error;
            try {
                if (booking)
                    Book(71, day, 2.5);
                else
                    Attend(day, QTime(8, 0), QTime(16, 0));
            } catch (const EIBError& e) {
                error = e.Message();
                // The refused statement is undone and a new transaction started, since the next
                // round and the count below go on using the same one.
                Tr()->Rollback();
                Tr()->StartTransaction();
            }
            QCOMPARE(error.isEmpty(), open);
            if (!open)
                QVERIFY2(error.contains(refusal), qPrintable(error));
        }
        // An open day leaves one row in each table, together 2; a locked day must leave none, so a
        // refusal with a half-written row would show here.
        const int rows = Value(Tr(), QStringLiteral("select count(*) from T_TI00001")).toInt()
            + Value(Tr(), QStringLiteral("select count(*) from T_PJ00030")).toInt();
        QCOMPARE(rows, open ? 2 : 0);
    }

    // An empty day posted through the procedure becomes a row with the
    // derived presence and total hours; a second post replaces it.
    void attendanceDerived_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("end");
        QTest::addColumn<QVariantList>("hours");
        QTest::addColumn<QString>("row");
        // Without an end there is no span to measure, so presence and total are 0 and not null.
        QTest::newRow("start only") << QVariant(QTime(8, 0)) << QVariant() << QVariantList()
                                    << "08:00:00.000|null|0|0";
        // 08:00 to 16:30 is 8.5 hours of presence; the break of 0.5 is taken off the total alone,
        // which gives 8.
        QTest::newRow("a working day") << QVariant(QTime(8, 0)) << QVariant(QTime(16, 30)) << QVariantList{0.5}
                                       << "08:00:00.000|16:30:00.000|8.5|8";
        // The values are 8 in URLSTD and 1.5 in SONSTD. They add up to a total of 9.5 while the
        // presence stays 0, as there is neither start nor end.
        QTest::newRow("absences count") << QVariant() << QVariant() << QVariantList{0, 8, 0, 0, 1.5}
                                        << "null|null|0|9.5";
        // 17:00 to 09:00 would be -8 hours; the procedure makes it 0 and keeps both times as they
        // were entered.
        QTest::newRow("end before start") << QVariant(QTime(17, 0)) << QVariant(QTime(9, 0)) << QVariantList()
                                          << "17:00:00.000|09:00:00.000|0|0";
    }
    void attendanceDerived()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, end);
        QFETCH(QVariantList, hours);
        QFETCH(QString, row);
        const QDate day(2026, 5, 4);
        // A first post with other times and a break of 1 hour, so that anything left over from it
        // would show in the row compared below. The count of 1 then shows that the second post did
        // not add a row.
        Attend(day, QTime(1, 0), QTime(2, 0), {1});
        Attend(day, start, end, hours);
        QCOMPARE(Attendance(day), row);
        QCOMPARE(Value(Tr(), QStringLiteral("select count(*) from T_TI00001")).toInt(), 1);
    }

    // A booking goes in, is replaced, and goes out when emptied; the
    // activity, its operation, the project and the member follow; the month
    // is kept; an unknown item is refused.
    void bookingsRollUp()
    {
        MakeProject();
        const QDate day(2026, 5, 4);
        Book(71, day, 2.5, 10);
        Book(72, day, 1);
        // The second post on 71 replaces 2.5 hours and costs of 10 by 4 and 20. Added up instead,
        // activity 71 would show 6.5 and 30.
        Book(71, day, 4, 20, QStringLiteral("Skizzen"));
        const auto sums = [this] {
            return KcTest::CommittedRows(*m_db, QStringLiteral("select (select IST_ZEISTD from T_PJ00003 where PITNUM = 71), "
                                                               "(select IST_LFDKOS from T_PJ00003 where PITNUM = 71), "
                                                               "(select IST_ZEISTD from T_PJ00003 where PITNUM = 70), "
                                                               "(select IST_ZEISTD from T_PJ00001 where PRJNUM = 7), "
                                                               "(select IST_ZEISTD || '/' || IST_STSINT from T_PJ00020 "
                                                               "where PRJNUM = 7 and SYSUSR = 'ANNA') from RDB$DATABASE"))
                .value(0);
        };
        // Activity 71 has 4 hours and costs of 20; with the 1 hour on 72 the operation and the
        // project come to 5. ANNA's own 5 hours at 50 each make 250.
        QCOMPARE(sums(), QStringLiteral("4|20|5|5|5.00/250.0000"));
        // SYSMON is the year times 100 plus the month, 2026 * 100 + 5, a form the month queries
        // compare with directly.
        QCOMPARE(KcTest::CommittedRows(*m_db, QStringLiteral("select PRJNUM, SYSMON, SYSYEA, ZEIINF from T_PJ00030 "
                                                             "where PITNUM = 71")),
                 QStringList{"7|202605|2026|Skizzen"});
        // Emptying the booking deletes its row, and the sums must come down with it: 72's single
        // hour is left, 1 * 50 = 50 for ANNA.
        Book(71, day, 0, 0);
        QCOMPARE(Value(Tr(), QStringLiteral("select count(*) from T_PJ00030 where PITNUM = 71")).toInt(), 0);
        QCOMPARE(sums(), QStringLiteral("0|0|1|1|1.00/50.0000"));
        // No item 99 exists, so the procedure has to raise an error rather than store a booking
        // that belongs to nothing.
        QVERIFY_THROWS_EXCEPTION(EIBError, Book(99, day, 1));
    }

    // The day calendar covers 2000 to 2040 and grows by the year of a later
    // month when it is shown (the years between stay as they are until
    // they are shown); earlier months stay empty.
    void dayCalendar()
    {
        const auto days = [this](int month) {
            return Value(Tr(), QStringLiteral("select count(*) from T_SY00001 where SYSMON = %1").arg(month)).toInt();
        };
        // 2000 was a leap year, so its February must have 29 days; the December of 2040 checks the
        // other end of the range.
        QCOMPARE(days(200002), 29);
        QCOMPARE(days(204012), 31);
        QCOMPARE(days(199001), 0);
        // Asked for one day in February, the calendar gains the whole of 2042. The year 2041 is
        // left out, so the days in the table need not be without gaps.
        ExtendDayCalendar(Tr(), QDate(2042, 2, 1));
        QCOMPARE(days(204202), 28);
        QCOMPARE(days(204112), 0);
        // From 2000 to 2040 there are 41 years with 11 leap days, 41 * 365 + 11 = 14976 days; 2042
        // adds 365, together 15341. The exact count also shows that no day was entered twice.
        QCOMPARE(Value(Tr(), QStringLiteral("select count(*) from T_SY00001")).toInt(),
                 int(QDate(2000, 1, 1).daysTo(QDate(2041, 1, 1))) + 365);
        ExtendDayCalendar(Tr(), QDate(1990, 1, 1));
        QCOMPARE(days(199001), 0);
    }

    // The month grid's rows: every day of the month with the attendance.
    void monthRows()
    {
        Attend(QDate(2026, 2, 3), QTime(8, 0), QTime(12, 0));
        IBSQL q(Tr());
        q.SetSQL(MonthSelectSQL());
        q.SetParam(QStringLiteral("MANDAT"), 1);
        q.SetParam(QStringLiteral("SYSUSR"), QStringLiteral("ANNA"));
        // The month is passed as year times 100 plus month, the same form as in SYSMON.
        q.SetParam(QStringLiteral("SYSMON"), 202602);
        q.ExecQuery();
        QList<double> presence;
        while (q.Next())
            presence << q.ByName(QStringLiteral("ANWSTD")).toDouble();
        // One attendance was written, yet 28 rows come back: the rows come from the days of the
        // month, and the attendance is joined to them where there is one.
        QCOMPARE(presence.size(), 28);
        // The list counts from 0, so index 2 is the 3rd of February with 08:00 to 12:00. The 4th
        // has no attendance and reads as 0.
        QCOMPARE(presence.value(2), 4.0);
        QCOMPARE(presence.value(3), 0.0);
    }

    void totalsText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        // With a count of 0 the dates are invalid and must not get into the text.
        QTest::newRow("none") << 0 << QDate() << QDate() << 0.0 << "Kein Eintrag";
        // A single entry takes the singular and one date; the next row takes the plural and both
        // dates, and whole hours appear there without decimals, 12 and not 12,0.
        QTest::newRow("one") << 1 << QDate(2026, 3, 2) << QDate(2026, 3, 2) << 7.5 << "1 Eintrag am 02.03.26 = 7,5 Std.";
        QTest::newRow("several") << 3 << QDate(2026, 1, 2) << QDate(2026, 3, 15) << 12.0
                                 << "3 Einträge vom 02.01.26 bis 15.03.26 = 12 Std.";
    }
    void totalsText()
    {
        QFETCH(int, count);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(ProjectTotalText({count, first, last, hours}), text);
    }

    // The totals count the user's bookings of the project on every day.
    void totalsRead()
    {
        MakeProject();
        // Booked out of order on purpose of the check: the last post is from 1 March, but the
        // period has to end on 15 March. ANNA's hours are 2 + 0.25 + 3 = 5.25; BERT's 9 on the
        // same activity must stay out.
        Book(71, QDate(2026, 1, 2), 2);
        Book(72, QDate(2026, 3, 15), 0.25);
        Book(71, QDate(2026, 3, 1), 3);
        Book(71, QDate(2026, 3, 1), 9, 0, QVariant(), QStringLiteral("BERT"));
        QCOMPARE(ProjectTotalText(ReadProjectTotal(Tr(), 1, 7, QStringLiteral("ANNA"))),
                 QStringLiteral("3 Einträge vom 02.01.26 bis 15.03.26 = 5,25 Std."));
        // A project without bookings, here one that doesn't even exist, reads as no entry and not
        // as an error.
        QCOMPARE(ProjectTotalText(ReadProjectTotal(Tr(), 1, 8, QStringLiteral("ANNA"))), QStringLiteral("Kein Eintrag"));
    }

    void stepMonth_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("result");
        // There is no 31 February, so the step ends on the last day of the month it leads to: the
        // 28th in 2027, the 29th in the leap year 2028.
        QTest::newRow("Folgemonat from 31 January") << QDate(2027, 1, 31) << 1 << QDate(2027, 2, 28);
        QTest::newRow("into a leap February") << QDate(2028, 1, 31) << 1 << QDate(2028, 2, 29);
        QTest::newRow("Vormonat from 31 March") << QDate(2027, 3, 31) << -1 << QDate(2027, 2, 28);
        QTest::newRow("over the year") << QDate(2026, 12, 15) << 1 << QDate(2027, 1, 15);
    }
    void stepMonth()
    {
        QFETCH(QDate, day);
        QFETCH(int, months);
        QFETCH(QDate, result);
        QCOMPARE(StepMonth(day, months), result);
    }

    // "Datum bis" before "Datum von" fills the same days; only the ticked
    // weekdays are written, each through the procedure.
    void period()
    {
        TPeriodValues v;
        v.From = QDate(2026, 5, 10); // a Sunday
        v.To = QDate(2026, 5, 4);    // a Monday
        // The weekdays count from 0 for Monday, so 2 is Wednesday and 6 Sunday. Saturday isn't
        // touched here and is off by default, as the missing 9th below shows.
        v.Weekdays[2] = false;       // no Wednesday
        v.Weekdays[6] = true;        // but Sunday
        v.ABZSTD = 0.5;
        int steps = 0;
        // The result counts the days written. The 4th to the 10th are seven days; without
        // Wednesday the 6th and Saturday the 9th, five are left.
        QCOMPARE(WritePeriod(Tr(), 1, QStringLiteral("ANNA"), v, [&steps] { ++steps; }), 5);
        // The callback runs for each day of the period, the skipped ones included, so a progress
        // display reaches its end whatever days are ticked.
        QCOMPARE(steps, 7);
        QCOMPARE(KcTest::CommittedRows(*m_db, QStringLiteral("select extract(day from SYSDAT) from T_TI00001 order by SYSDAT")),
                 (QStringList{"4", "5", "7", "8", "10"}));
        // The times were not set above, so these are the defaults of TPeriodValues: 09:00 to 17:00
        // is 8 hours, less the break of 0.5 gives 7.5.
        QCOMPARE(Attendance(QDate(2026, 5, 4)), QStringLiteral("09:00:00.000|17:00:00.000|8|7.5"));
    }

    // What an appointment counts on a day.
    void takeEvent_data()
    {
        // The event goes in as a QVariant and is unpacked again in takeEvent(); the expected text
        // holds start, end and hours together, so one comparison covers all three.
        QTest::addColumn<QVariant>("event");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("allDayOption");
        QTest::addColumn<QString>("taken"); // "start-end hours" or "-"
        const auto e = [](const TSchedulerEvent& ev) { return QVariant::fromValue(ev); };
        const QDate mon(2026, 5, 4), tue(2026, 5, 5);
        QTest::newRow("09:00-10:30") << e(Event(At(4, 9), At(4, 10, 30))) << mon << true << "09:00-10:30 1.5";
        // Midnight belongs to the next day, so the end is shown as 23:59 while the hours still
        // come to 2. Measured to 23:59 sharp it would be 119 minutes, or 1.98.
        QTest::newRow("22:00-00:00 counts to the end of its day")
            << e(Event(At(4, 22), At(5, 0))) << mon << true << "22:00-23:59 2";
        QTest::newRow("22:00-00:00 not on the next day") << e(Event(At(4, 22), At(5, 0))) << tue << true << "-";
        // An all-day appointment has no times of its own to count, so it takes the working time
        // from the options, 08:00 to 16:30.
        QTest::newRow("all-day with Übernehmen") << e(Event(At(4, 0), At(5, 0), true)) << mon << true << "08:00-16:30 8.5";
        QTest::newRow("all-day without") << e(Event(At(4, 0), At(5, 0), true)) << mon << false << "-";
        // On its first day a longer appointment runs from its own start to the end of work: 09:00
        // to 16:30 is 7.5 hours. On its last day it runs from the start of work to its own end,
        // 08:00 to 12:00.
        QTest::newRow("Monday 09:00 to Tuesday 12:00, Monday")
            << e(Event(At(4, 9), At(5, 12))) << mon << true << "09:00-16:30 7.5";
        QTest::newRow("Monday 09:00 to Tuesday 12:00, Tuesday")
            << e(Event(At(4, 9), At(5, 12))) << tue << true << "08:00-12:00 4";
        // An appointment over several days falls under the same option as an all-day one: with the
        // option off it counts for nothing, even on its first day.
        QTest::newRow("Monday 09:00 to Tuesday 12:00, without") << e(Event(At(4, 9), At(5, 12))) << mon << false << "-";
        // It starts after work ends at 16:30, so that end can't be used, as it would give less
        // than no time. It counts to the end of the day instead: 18:00 to midnight is 6 hours.
        QTest::newRow("Monday 18:00 to Wednesday, Monday")
            << e(Event(At(4, 18), At(6, 10))) << mon << true << "18:00-23:59 6";
        // A day that is neither the first nor the last counts as a full working day.
        QTest::newRow("Monday 18:00 to Wednesday, Tuesday inside")
            << e(Event(At(4, 18), At(6, 10))) << tue << true << "08:00-16:30 8.5";
        // Start and end both fall on a 4th, in April and in May. Comparing the day numbers alone
        // would make this one day of 09:00 to 12:00; compared by date it lasts several days and is
        // left out without the option.
        QTest::newRow("a whole month apart on the same day number")
            << e(Event(QDateTime(QDate(2026, 4, 4), QTime(9, 0)), At(4, 12))) << mon << false << "-";
        // The kind is decisive here: the same appointment without "FEI" would count 8.5 hours with
        // this option.
        QTest::newRow("a holiday never") << e(Event(At(4, 0), At(5, 0), true, QStringLiteral("FEI"))) << mon << true << "-";
    }
    void takeEvent()
    {
        QFETCH(QVariant, event);
        QFETCH(QDate, day);
        QFETCH(bool, allDayOption);
        QFETCH(QString, taken);
        TTakeOverOptions options;
        options.AllDay = allDayOption;
        options.WorkStart = QTime(8, 0);
        options.WorkEnd = QTime(16, 30);
        // The last argument asks for project hours; false means attendance, for which an
        // appointment on anything counts.
        const std::optional<TTakenEvent> t = TakeEvent(event.value<TSchedulerEvent>(), day, options, false);
        // The hours are rounded to two decimals before they are compared as text, so a tiny
        // remainder from seconds or from floating point doesn't matter.
        const QString got = t ? t->Start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-')
                                    + t->End.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ')
                                    + QString::number(std::round(t->Hours * 100) / 100)
                              : QStringLiteral("-");
        QCOMPARE(got, taken);
        // For the project hours only appointments on a project item count.
        QVERIFY(!TakeEvent(event.value<TSchedulerEvent>(), day, options, true));
    }

    // Two appointments give the day from the first start to the last end
    // with a note of two lines; two on one activity add up to one booking,
    // capped at 24 hours.
    void dayFromEvents()
    {
        const TSchedulerEvent a = Event(At(4, 8, 30), At(4, 10), false, {}, QStringLiteral("PRJ"), 71, QStringLiteral("Entwurf"));
        const TSchedulerEvent b = Event(At(4, 14), At(4, 17, 15), false, {}, QStringLiteral("PRJ"), 71, QStringLiteral("Skizze"));
        const TSchedulerEvent c = Event(At(4, 11), At(4, 12), false, {}, QStringLiteral("ALL"), -1, QStringLiteral("Post"));
        TTakeOverOptions options;
        const std::optional<TDayAttendance> day = AttendanceFromEvents({&a, &b, &c}, QDate(2026, 5, 4), options);
        QVERIFY(day);
        // The day runs from 08:30 to 17:15 with the gaps between the appointments included; c at
        // 11:00 lies inside and moves neither end.
        QCOMPARE(day->Start, QTime(8, 30));
        QCOMPARE(day->End, QTime(17, 15));
        // The lines follow the order in which the appointments were passed in, not their times: c
        // at 11:00 was given last and stands last.
        QCOMPARE(day->Note, QStringLiteral("08:30:00 - 10:00:00  Entwurf\r\n14:00:00 - 17:15:00  Skizze\r\n"
                                           "11:00:00 - 12:00:00  Post\r\n"));
        // Only a and b are on a project item. Both are on 71, so there is one booking of 1.5 +
        // 3.25 = 4.75 hours, and c is missing from its note.
        const std::vector<TDayBooking> bookings = BookingsFromEvents({&a, &b, &c}, QDate(2026, 5, 4), options);
        QCOMPARE(int(bookings.size()), 1);
        QCOMPARE(bookings[0].PITNUM, 71);
        QCOMPARE(bookings[0].Hours, 4.75);
        QCOMPARE(bookings[0].Note, QStringLiteral("08:30:00 - 10:00:00 [1,5 Std.] Entwurf\r\n"
                                                  "14:00:00 - 17:15:00 [3,25 Std.] Skizze\r\n"));
        options.Info = false;
        // With Info off the attendance is still made, just without its note.
        QVERIFY(AttendanceFromEvents({&a}, QDate(2026, 5, 4), options)->Note.isEmpty());
        // A long day on one activity: 13 + 13 hours over two days' appointments.
        const TSchedulerEvent d = Event(At(3, 11), At(4, 13), false, {}, QStringLiteral("PRJ"), 71);
        const TSchedulerEvent e2 = Event(At(4, 11), At(5, 0), false, {}, QStringLiteral("PRJ"), 71);
        TTakeOverOptions early;
        // Work starting at 00:00 makes d count from midnight to 13:00 on the 4th, its last day: 13
        // hours. e2 adds 11:00 to midnight, another 13. The sum of 26 is more than a day has and
        // is cut to 24.
        early.WorkStart = QTime(0, 0);
        QCOMPARE(BookingsFromEvents({&d, &e2}, QDate(2026, 5, 4), early)[0].Hours, 24.0);
        // Without appointments there is no attendance at all, rather than an empty one that would
        // overwrite a day's row.
        QVERIFY(!AttendanceFromEvents({}, QDate(2026, 5, 4), options));
    }

    // The run: with "Alte Einträge löschen" the days it fills are replaced,
    // without it they keep their rows; days without appointments and other
    // bookings are never touched; the counts name what is replaced.
    void takeOverRun_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Alte Einträge löschen") << true;
        QTest::newRow("keep old rows") << false;
    }
    void takeOverRun()
    {
        QFETCH(bool, replace);
        MakeProject();
        const QDate mon(2026, 5, 4), tue(2026, 5, 5), wed(2026, 5, 6);
        Attend(mon, QTime(7, 0), QTime(9, 0));
        Attend(wed, QTime(7, 0), QTime(9, 0)); // no appointment on Wednesday
        Book(71, mon, 1);
        Book(72, mon, 2); // not in the calendar
        const TSchedulerEvent a = Event(At(4, 10), At(4, 12), false, {}, QStringLiteral("PRJ"), 71);
        const TSchedulerEvent b = Event(At(5, 13), At(5, 14), false, {}, QStringLiteral("ALL"), -1);
        // An appointment on an operation books nothing: only activities
        // take bookings.
        const TSchedulerEvent c = Event(At(5, 13), At(5, 14), false, {}, QStringLiteral("PRJ"), 70);
        // Hands out pointers to the local appointments a, b and c, which therefore have to live
        // until both the count and the run are through. Days other than Monday and Tuesday give an
        // empty list.
        const TDayEvents events = [&](const QDate& d) {
            std::vector<const TSchedulerEvent*> list;
            if (d == mon)
                list.push_back(&a);
            if (d == tue) {
                list.push_back(&b);
                list.push_back(&c);
            }
            return list;
        };
        TTakeOverOptions options;
        options.Delete = replace;
        // The period is given backwards, Wednesday to Monday, and must cover the same three days
        // either way round.
        const TTakeOverCounts counts = CountTakeOver(Tr(), 1, QStringLiteral("ANNA"), wed, mon, events, options);
        // With replacing, Monday and Tuesday are filled. Without it Monday keeps its row, so
        // Tuesday alone is left.
        QCOMPARE(counts.Attendance, replace ? 2 : 1);
        QCOMPARE(counts.AttendanceReplaced, replace ? 1 : 0);
        QCOMPARE(counts.Bookings, replace ? 1 : 0);
        // Monday has bookings on 71 and 72, but the calendar holds time for 71 alone; 72 isn't
        // replaced and must not be counted as if it were.
        QCOMPARE(counts.BookingsReplaced, replace ? 1 : 0);
        const TTakeOverCounts done = RunTakeOver(Tr(), 1, QStringLiteral("ANNA"), wed, mon, events, options);
        // Equal numbers also show that counting writes nothing: had the count without replacing
        // already filled Tuesday, the run would find a row there and report 0 instead of 1.
        QCOMPARE(done.Attendance, counts.Attendance);
        QCOMPARE(Attendance(mon, QStringLiteral("TAGSTR, TAGEND")),
                 replace ? QStringLiteral("10:00:00.000|12:00:00.000") : QStringLiteral("07:00:00.000|09:00:00.000"));
        QCOMPARE(Attendance(tue, QStringLiteral("TAGSTR, TAGEND")), QStringLiteral("13:00:00.000|14:00:00.000"));
        QCOMPARE(Attendance(wed, QStringLiteral("TAGSTR, TAGEND")), QStringLiteral("07:00:00.000|09:00:00.000"));
        // With replacing, the hour on 71 becomes the 2 hours from 10:00 to 12:00; 72 keeps its 2
        // hours in both cases. No line for 70 may appear, although an appointment names it.
        QCOMPARE(KcTest::CommittedRows(*m_db, QStringLiteral("select PITNUM, ZEISTD from T_PJ00030 order by PITNUM")),
                 (QStringList{replace ? "71|2" : "71|1", "72|2"}));
    }

    // The day overview: the activities under their operation, the
    // operations under their project, sums on each level.
    void dayOverview()
    {
        MakeProject();
        const QDate mon(2026, 5, 4);
        Book(71, mon, 2, 5, QStringLiteral("a"));
        Book(72, mon, 1.5);
        // A booking on the following day; if the day weren't applied, the sums below would hold 8
        // hours more.
        Book(71, mon.addDays(1), 8);
        QStringList rows;
        // The fields read are the row's own key, its parent's key, the text, the hours and the
        // user. A level without a user leaves the blank at the end of the line.
        for (const QVariantList& r : DayOverviewRows(Tr(), 1, QStringLiteral("ANNA"), mon))
            rows << QStringLiteral("%1<%2 %3 %4 %5").arg(r[0].toString(), r[1].toString(), r[4].toString(),
                                                          QString::number(r[5].toDouble()), r[2].toString());
        // The prefixes keep the keys of the three levels apart, as a project and an item could
        // have the same number. The project hangs on -1, the root. The activities' 2 and 1.5 hours
        // make 3.5 on both levels above, and parents come before their children.
        QCOMPARE(rows, (QStringList{"PRJ_7<-1 Umbau 3.5 ", "VOR_70<PRJ_7 Planung 3.5 ", "TAE_71<VOR_70 Entwurf 2 ANNA",
                                    "TAE_72<VOR_70 Abnahme 1.5 "}));
        // A day without bookings gives no rows at all, not a project with a sum of 0.
        QVERIFY(DayOverviewRows(Tr(), 1, QStringLiteral("ANNA"), mon.addDays(2)).empty());
    }

    // The overview per user: every user, empty sums and a quota of 0 without
    // times, the period and the users' condition applied.
    void timeList()
    {
        MakeProject();
        Exec(QStringLiteral("insert into T_UR00001 (SYSUSR, ISACTI) values ('ANNA', 'T')"));
        Exec(QStringLiteral("insert into T_UR00001 (SYSUSR, ISACTI) values ('BERT', 'F')"));
        Attend(QDate(2026, 5, 4), QTime(8, 0), QTime(16, 0));
        Book(71, QDate(2026, 5, 4), 6);
        // Lies in June, outside the period asked for below; included, it would raise ANNA's hours
        // from 6 to 8 and her quota from 75 to 100.
        Book(71, QDate(2026, 6, 4), 2);
        // Both conditions are put into the SQL as text, so they begin with " and " and use the
        // alias A. An empty sum comes out as an empty string, which is why "BERT   0" has three
        // blanks.
        const auto list = [this](const QString& period, const QString& users) {
            IBSQL q(Tr());
            q.SetSQL(TimeListSQL(period, users));
            q.SetParam(QStringLiteral("MANDAT"), 1);
            q.ExecQuery();
            QStringList rows;
            while (q.Next())
                rows << q.ByName(QStringLiteral("SYSUSR")).toString() + QLatin1Char(' ')
                            + q.ByName(QStringLiteral("GESSTD")).toString() + QLatin1Char(' ')
                            + q.ByName(QStringLiteral("ZEISTD")).toString() + QLatin1Char(' ')
                            + QString::number(ProjectQuota(q.ByName(QStringLiteral("ZEISTD")).toDouble(),
                                                           q.ByName(QStringLiteral("GESSTD")).toDouble()));
            return rows;
        };
        const QString may = QStringLiteral(" and A.SYSDAT between '2026-05-01' and '2026-05-31'");
        // 6 booked hours out of 8 in attendance are 75 percent. BERT has no times and is inactive,
        // but he is listed all the same.
        QCOMPARE(list(may, QString()), (QStringList{"ANNA 8 6 75", "BERT   0"}));
        // A period without any times empties the sums and keeps both users, so the period must
        // limit the times and not the users.
        QCOMPARE(list(QStringLiteral(" and A.SYSDAT < '2000-01-01'"), QString()),
                 (QStringList{"ANNA   0", "BERT   0"}));
        QCOMPARE(list(may, QStringLiteral(" and (A.ISACTI = 'F')")), QStringList{"BERT   0"});
        // Without attendance the quota would be a division by zero; it is defined as 0 instead.
        QCOMPARE(ProjectQuota(6, 0), 0.0);
        QCOMPARE(ProjectQuota(0, 8), 0.0);
        // SYSDBA sees every user.
        QCOMPARE(list(may, VisibleTimeUsersCondition(1)).size(), 2);
    }

    // A user sees in the overview himself and the users whose times the
    // rights list lets him read, nobody else.
    void timeListByRights()
    {
        // This test works on the calendar's database instead, so the one made by init() is given
        // up first. cleanup() then resets a pointer that is already empty.
        m_db.reset();
        KcTest::CalendarDb db; // logged in as ANNA: BERT read/write, CARL read, DORA none
        // ANNA's connection is that of an ordinary user and not SYSDBA, so it needs the database's
        // own permission to read these tables, apart from the rights list that the condition looks
        // at.
        for (const char* user : {"ANNA", "BERT", "CARL"})
            for (const char* table : {"T_TI00001", "T_PJ00030"})
                db.Grant(QStringLiteral("grant select on %1 to %2").arg(QLatin1String(table), QLatin1String(user)));
        IBSQL q(db.UserTransaction());
        q.SetSQL(TimeListSQL(QString(), VisibleTimeUsersCondition(1)));
        q.SetParam(QStringLiteral("MANDAT"), 1);
        q.ExecQuery();
        QStringList users;
        while (q.Next())
            users << q.ByName(QStringLiteral("SYSUSR")).toString();
        // DORA exists in this database but has given ANNA no right, so she is missing altogether
        // rather than listed with empty sums. CARL's right to read is enough; writing isn't needed
        // to be seen.
        QCOMPARE(users, (QStringList{"ANNA", "BERT", "CARL"}));
    }
};

KC_TEST_MAIN(TestTimeRecords)
#include "tst_timerecords.moc"
