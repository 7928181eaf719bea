// The appointment exchange with the groupware store: the all-day rule, the
// start date (series always handled), a weekly series with a moved, a
// deleted and a changed occurrence both ways against a local iCalendar
// folder and a CalDAV server (Radicale, started by the test command) read
// back by python3-icalendar, a series across the change to summer time, and
// a failed load that changes nothing.
#include "support/TestMain.h"

#include "platform/ib/IBSQL.h"
#include "platform/scheduler/Recurrence.h"
#include "support/MessageBoxes.h"
#include "sync/exchange/EX_DateMapping.h"
#include "sync/import/EX_HolidayWork.h"
#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimFakeStore.h"
#include "sync/pim/PimFolderStore.h"
#include "sync/support/DavPeer.h"
#include "sync/support/ExchangeFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace Exchange;
using namespace Pim;
using KcTest::ExchangeDb;
using KcTest::ExecCommitted;
using KcTest::ListAnswers;
using KcTest::OpenStore;

namespace {

// The fixed time stamp that AddDate writes into SYSDAT and that allDay() hands to the mapping. It
// is a constant rather than the current time, so rows inserted at different moments of a run still
// compare equal.
const QDateTime Old(QDate(2025, 6, 1), QTime(8, 0));

// Inserts one appointment for tenant 1 and returns its number, which AddWeeklyMeeting needs as
// TERPAR of the occurrence rows. The defaults describe a plain single appointment (TERTYP 0,
// OPTINS 0); what differs comes in through more, whose keys must be column names of T_CL00001
// because they go into the SQL text.
int AddDate(IBTransaction* tr, const QString& caption, const QDateTime& start, const QDateTime& end,
            const QVariantMap& more = {})
{
    const int number = IBSQL::SelectValue(tr, QStringLiteral("select TERNUM from P_CL00001N(1)")).toInt();
    QVariantMap v{{QStringLiteral("MANDAT"), 1}, {QStringLiteral("TERNUM"), number}, {QStringLiteral("CAPTIO"), caption},
                  {QStringLiteral("TERSTR"), start}, {QStringLiteral("TEREND"), end},
                  {QStringLiteral("SYSUSR"), QStringLiteral("<SYSDBA>")}, {QStringLiteral("TERUSR"), QStringLiteral("SYSDBA")},
                  {QStringLiteral("PRIVAT"), QStringLiteral("F")}, {QStringLiteral("TERTYP"), 0},
                  {QStringLiteral("REFTYP"), QStringLiteral("ALL")}, {QStringLiteral("SYSDAT"), Old},
                  {QStringLiteral("OPTINS"), 0}, {QStringLiteral("STATUS"), 2}};
    // QVariantMap::insert replaces the value of a key that is already there, so a TERTYP of 1 in
    // more wins over the default 0, while a new key such as RECINF adds a column to the statement.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        v.insert(it.key(), it.value());
    // Column list and placeholders are both made from the keys of the same map, so they cannot
    // drift apart: CAPTIO gives the column CAPTIO and the parameter :CAPTIO, and the map itself
    // supplies the values by name.
    QStringList names;
    for (const QString& k : v.keys())
        names << QLatin1Char(':') + k;
    ExecCommitted(tr, QStringLiteral("insert into T_CL00001 (%1) values (%2)").arg(v.keys().join(u','), names.join(u',')), v);
    return number;
}

// Encodes the default recurrence for the start and limits it to count occurrences. With a count of
// 0 or less the range of DefaultRecurrence stays as it is; the callers here pass 10, 5 and 4.
QString WeeklyRule(const QDateTime& start, int count)
{
    TRecurrenceInfo info = DefaultRecurrence(start);
    if (count > 0) {
        info.Range = TRecurrenceRange::rrCount;
        info.Count = count;
    }
    return EncodeRecurrenceInfo(info);
}

// A weekly meeting on Mondays at 09:00 from 5 January 2026, ten times: the
// third moved to Tuesday 14:00, the fifth deleted, the seventh renamed.
int AddWeeklyMeeting(IBTransaction* tr)
{
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0));
    const QString rule = WeeklyRule(start, 10);
    // The pattern row (TERTYP 1) has to be inserted first, because the three rows after it refer
    // to its number in TERPAR.
    const int p = AddDate(tr, QStringLiteral("Wochentreffen"), start, start.addSecs(3600),
                          {{QStringLiteral("TERTYP"), 1}, {QStringLiteral("RECINF"), rule},
                           {QStringLiteral("LOCATI"), QStringLiteral("Raum 1")}});
    // Indexes count from 0, so occurrence(4) is the fifth Monday, 5 January plus 28 days = 2
    // February 2026, and occurrence(6) is 16 February. RECINX uses the same count.
    const auto occurrence = [&](int index) { return OccurrenceStart(rule, index); };
    // RECINX 2 stands for the third Monday, 19 January, while TERSTR and TEREND hold the new time
    // on the 20th. The index is what ties the moved row to the date it replaces.
    AddDate(tr, QStringLiteral("Wochentreffen"), QDateTime(QDate(2026, 1, 20), QTime(14, 0)),
            QDateTime(QDate(2026, 1, 20), QTime(15, 0)),
            {{QStringLiteral("TERTYP"), 3}, {QStringLiteral("TERPAR"), p}, {QStringLiteral("RECINX"), 2}});
    // TERTYP 4 marks a deleted occurrence. It is a row of its own and not a gap in the rule, and
    // it must reach the calendar file as the EXDATE 2026-02-02 09:00.
    AddDate(tr, QStringLiteral("Wochentreffen"), occurrence(4), occurrence(4).addSecs(3600),
            {{QStringLiteral("TERTYP"), 4}, {QStringLiteral("TERPAR"), p}, {QStringLiteral("RECINX"), 4}});
    // This row keeps the start the rule gives and differs in its caption alone, so it checks that
    // an occurrence counts as changed even when its time does not.
    AddDate(tr, QStringLiteral("Sondertreffen"), occurrence(6), occurrence(6).addSecs(3600),
            {{QStringLiteral("TERTYP"), 3}, {QStringLiteral("TERPAR"), p}, {QStringLiteral("RECINX"), 6}});
    return p;
}

// The appointments of the tenant as text, keys left out: what a round trip
// must keep.
QStringList DateRows(IBTransaction* tr)
{
    // TERNUM is not selected and TERPAR is replaced by the caption of the parent, since numbers
    // may differ between two databases. Sorting by start and type gives both lists the same order.
    // Line breaks within RECINF become spaces to keep one line per row, and the twelve values need
    // two arg() calls because one call takes at most nine strings.
    QStringList rows;
    const QString f = QStringLiteral("yyyy-MM-dd HH:mm");
    for (const QVariantList& r : IBSQL::SelectRows(
             tr, QStringLiteral("select A.CAPTIO, A.TERSTR, A.TEREND, A.OPTINS, A.TERTYP, A.RECINF, A.LOCATI, A.PRIVAT, "
                                "A.RECINX, (select P.CAPTIO from T_CL00001 P where P.MANDAT = A.MANDAT and P.TERNUM = A.TERPAR), "
                                "A.SYSUSR, A.TERUSR "
                                "from T_CL00001 A where A.MANDAT = 1 order by A.TERSTR, A.TERTYP")))
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12")
                    .arg(r[0].toString(), r[1].toDateTime().toString(f), r[2].toDateTime().toString(f), r[3].toString(),
                         r[4].toString(), r[5].toString().replace(QLatin1String("\r\n"), QLatin1String(" ")),
                         r[6].toString(), r[7].toString(), r[8].toString())
                    .arg(r[9].toString(), r[10].toString(), r[11].toString());
    return rows;
}

int Count(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toInt(); }

// Runs one exchange through the shared form, whose Counts the tests read afterwards and which hold
// the figures of the latest run. Direction 0 works both ways, 1 brings store items into the
// database and 2 sends appointments out. A null start date means that no old appointment is left
// out.
QString Run(IPimStore& store, int direction, const QDate& start = {})
{
    return EX_OutlookDate_Form->ExchangeDate(store, direction, false, start);
}

// Creates an item in the store, fills it and saves it. The returned item can be changed and saved
// again, which is how failedLoadChangesNothing alters the series after its first exchange.
TPimItem AddAppointment(IPimStore& store, const QString& subject, const QDateTime& start, int minutes,
                        const QString& rule = {})
{
    TPimItem item = store.Add(TPimFolder::Calendar, TPimItemKind::Appointment);
    item.Appointment().Subject = subject;
    item.Appointment().Start = start;
    item.Appointment().End = start.addSecs(60 * minutes);
    item.Appointment().RecurrenceRule = rule;
    store.Save(item);
    return item;
}

// Finds the first appointment with this subject, or returns an empty item whose EntryID is empty;
// startDate() relies on that to show that something did not go out. It connects and opens the
// folder itself, so a store fresh from OpenStore can be passed.
TPimItem ItemNamed(IPimStore& store, const QString& subject)
{
    store.Connect();
    store.OpenFolder(TPimFolder::Calendar);
    // Items are numbered from 1 up to and including Count. The kind is tested before Appointment()
    // is read.
    for (int i = 1; i <= store.Count(TPimFolder::Calendar); ++i) {
        const TPimItem item = store.Item(TPimFolder::Calendar, i);
        if (item.Kind() == TPimItemKind::Appointment && item.Appointment().Subject == subject)
            return item;
    }
    return {};
}

// The events of iCalendar files as python3-icalendar reads them: summary,
// start with its zone, the series' first starts in UTC expanded by
// dateutil in the zone of its TZID, the deleted occurrences, and the
// changed ones with their start.
QJsonArray ReadCalendarFiles(const QString& folder)
{
    // The zone that icalendar attached is swapped for the ZoneInfo of the TZID, so that dateutil
    // steps in local time and each start is converted to UTC with the offset of its own day. The
    // rule is expanded without regard to EXDATE, hence a deleted occurrence still counts in utc.
    // list(rule) runs to the end before it is cut to ten, so the series read here must be finite.
    // EXDATE may arrive as one property or as a list.
    const char* script = R"(
import icalendar, json, os, sys
from datetime import timezone
from zoneinfo import ZoneInfo
from dateutil.rrule import rrulestr
out = []
d = sys.argv[1]
for name in sorted(os.listdir(d)):
    if not name.endswith('.ics'):
        continue
    cal = icalendar.Calendar.from_ical(open(os.path.join(d, name), 'rb').read())
    for ev in cal.walk('VEVENT'):
        start = ev.get('DTSTART')
        tzid = start.params.get('TZID', '')
        st = start.dt
        if tzid:
            st = st.replace(tzinfo=None).replace(tzinfo=ZoneInfo(tzid))
        e = {'summary': str(ev.get('SUMMARY')), 'start': st.strftime('%Y-%m-%d %H:%M'), 'tzid': tzid}
        if ev.get('RECURRENCE-ID') is not None:
            e['override'] = ev.get('RECURRENCE-ID').dt.strftime('%Y-%m-%d %H:%M')
        if ev.get('RRULE') is not None:
            rule = rrulestr(ev.get('RRULE').to_ical().decode(), dtstart=st)
            e['utc'] = [x.astimezone(timezone.utc).strftime('%m-%d %H:%M') for x in list(rule)[:10]]
            ex = ev.get('EXDATE')
            exs = ex if isinstance(ex, list) else ([ex] if ex is not None else [])
            e['exdates'] = [x.dt.strftime('%Y-%m-%d %H:%M') for v in exs for x in v.dts]
        out.append(e)
print(json.dumps(out))
)";
    // Output that is not valid JSON gives an empty array, so a reader that fails shows up in the
    // callers as a wrong number of events.
    return QJsonDocument::fromJson(KcTest::RunReader(script, folder)).array();
}

void EmptyCalendar(IPimStore& store)
{
    store.Connect();
    store.OpenFolder(TPimFolder::Calendar);
    // Deleting from the last item down keeps the numbers of the remaining ones valid. Going
    // upwards, item 2 would move to place 1 after the first deletion and be passed over. An empty
    // calendar skips the loop.
    for (int i = store.Count(TPimFolder::Calendar); i >= 1; --i)
        store.Delete(store.Item(TPimFolder::Calendar, i));
}

} // namespace

// Qt Test runs the private slots as tests in the order declared and feeds a test from the slot of
// the same name with _data, if there is one. The class has no members: a test that needs a
// database or a store makes its own, so none depends on what an earlier one left.
class TestDateExchange : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void allDay_data();
    void allDay();
    void startDate();
    void weeklySeriesBothWays_data();
    void weeklySeriesBothWays();
    void summerTime();
    void failedLoadChangesNothing();
    void attendeesStayWhenChangedHere_data();
    void attendeesStayWhenChangedHere();
    void springForwardKeepsTheLength_data();
    void springForwardKeepsTheLength();
    void holidayEndsTheNextDay();
    void reviewShowsTheLastDay();
};

// The rows pin down when the all-day flag of the store is believed: for single, daily and weekly
// items whatever the time, for monthly and yearly ones just when they start at midnight.
void TestDateExchange::allDay_data()
{
    QTest::addColumn<bool>("allDayThere");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("allDayHere");
    // Midnight to midnight without the flag stays a timed appointment, so the times alone do not
    // make an all-day one.
    QTest::newRow("timed") << false << "" << QTime(0, 0) << false;
    QTest::newRow("single") << true << "" << QTime(0, 0) << true;
    // Here the flag wins over the 09:00 start, and allDay() then expects the stored start to be
    // cut back to 00:00.
    QTest::newRow("weekly") << true << "FREQ=WEEKLY;BYDAY=MO" << QTime(9, 0) << true;
    QTest::newRow("daily") << true << "FREQ=DAILY" << QTime(9, 0) << true;
    QTest::newRow("monthly at midnight") << true << "FREQ=MONTHLY;BYMONTHDAY=3" << QTime(0, 0) << true;
    // The same flag and time as in the weekly row, but the monthly rule makes it a timed
    // appointment. The row before it differs in its midnight start alone.
    QTest::newRow("monthly at 09:00") << true << "FREQ=MONTHLY;BYMONTHDAY=3" << QTime(9, 0) << false;
    QTest::newRow("monthly on a weekday at 09:00") << true << "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=1" << QTime(9, 0) << false;
    QTest::newRow("yearly at 09:00") << true << "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=3" << QTime(9, 0) << false;
    QTest::newRow("yearly on a weekday at midnight") << true << "FREQ=YEARLY;BYMONTH=3;BYDAY=MO;BYSETPOS=1" << QTime(0, 0)
                                                     << true;
}

void TestDateExchange::allDay()
{
    QFETCH(bool, allDayThere);
    QFETCH(QString, rule);
    QFETCH(QTime, time);
    QFETCH(bool, allDayHere);
    // The item is built by hand without a store or a database, so just the decision and the
    // mapping are under test.
    TPimItem item(TPimFolder::Calendar, TPimItemKind::Appointment);
    TPimAppointment& a = item.Appointment();
    a.AllDayEvent = allDayThere;
    a.RecurrenceRule = rule;
    a.Start = QDateTime(QDate(2026, 3, 3), time);
    a.End = QDateTime(QDate(2026, 3, 4), time);
    QCOMPARE(GroupwareAllDay(a), allDayHere);
    const TDateRows rows = AppointmentToDate(item, Old);
    // Bit 0 of OPTINS is the all-day mark; masking it leaves other option bits out of the
    // comparison.
    QCOMPARE(rows.Pattern.value(QStringLiteral("OPTINS")).toInt() & 1, allDayHere ? 1 : 0);
    if (allDayHere)
        QCOMPARE(rows.Pattern.value(QStringLiteral("TERSTR")).toDateTime().time(), QTime(0, 0));
    // A rule makes the row a series pattern (TERTYP 1), an empty one a single appointment (0),
    // whether or not it is all-day.
    QCOMPARE(rows.Pattern.value(QStringLiteral("TERTYP")).toInt(), rule.isEmpty() ? 0 : 1);
}

// With a start date old single appointments are left alone on both sides,
// series are handled whatever their end, and a new item comes in whatever
// its date.
void TestDateExchange::startDate()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;
    // With this answer the review at the end of the test deletes nothing, which the final count of
    // four rows confirms.
    answers.Decision = QStringLiteral("F");
    KcTest::BoxAnswerer boxes;
    const QDateTime oldStart(QDate(2025, 1, 6), QTime(9, 0));
    AddDate(tr, QStringLiteral("Alt einzeln"), oldStart, oldStart.addSecs(3600));
    // Five Mondays from 6 January 2025 end on 3 February 2025, well before the start date of 1
    // January 2026. The series still has to go out.
    AddDate(tr, QStringLiteral("Alte Serie"), oldStart, oldStart.addSecs(3600),
            {{QStringLiteral("TERTYP"), 1}, {QStringLiteral("RECINF"), WeeklyRule(oldStart, 5)}});
    const QDateTime newStart(QDate(2026, 2, 2), QTime(9, 0));
    AddDate(tr, QStringLiteral("Neu einzeln"), newStart, newStart.addSecs(3600));
    TPimFakeStore store;
    store.Connect();
    store.OpenFolder(TPimFolder::Calendar);
    // This item is as old as the single appointment above, but it has no partner in the database
    // yet and therefore comes in.
    AddAppointment(store, QStringLiteral("Alt im Store"), oldStart.addDays(1), 30);
    const QDate from(2026, 1, 1);
    Run(store, 0, from);
    // The two that go out are the old series and the new single appointment; the one that comes in
    // is the old store item.
    QCOMPARE(EX_OutlookDate_Form->Counts.OLAdd, 2);
    QCOMPARE(EX_OutlookDate_Form->Counts.DBAdd, 1);
    QVERIFY(ItemNamed(store, QStringLiteral("Alte Serie")).Appointment().IsRecurring());
    QVERIFY(ItemNamed(store, QStringLiteral("Alt einzeln")).EntryID.isEmpty());

    // Changed on the store side, an old single item is not compared.
    TPimItem item = ItemNamed(store, QStringLiteral("Alt im Store"));
    item.Appointment().Location = QStringLiteral("Anderswo");
    store.Save(item);
    // The run with the start date must also leave the change pending. If it noted the item as
    // dealt with, the run without a start date below would no longer find a change to bring in.
    Run(store, 0, from);
    QCOMPARE(EX_OutlookDate_Form->Counts.DBModify, 0);
    Run(store, 0);
    QCOMPARE(EX_OutlookDate_Form->Counts.DBModify, 1);
    QCOMPARE(EX_OutlookDate_Form->Counts.OLAdd, 1); // the old single appointment, without a start date

    // Every partner gone: the review offers the series and the new one,
    // not the old single ones.
    EmptyCalendar(store);
    Run(store, 0, from);
    // Sorted because the order in which the review lists its entries is not part of what is
    // tested.
    answers.Names.sort();
    QCOMPARE(answers.Names, (QStringList{QStringLiteral("Alte Serie"), QStringLiteral("Neu einzeln")}));
    // Three rows were added here and one came in from the store; being offered in the review has
    // removed none of them.
    QCOMPARE(Count(tr, QStringLiteral("select count(*) from T_CL00001")), 4);
    QVERIFY(boxes.Texts.isEmpty());
}

void TestDateExchange::weeklySeriesBothWays_data()
{
    KcTest::AddStoreBackends();
}

// The meeting goes out from one database and comes into a second one equal;
// runs over unchanged data change nothing; a change on the store side
// arrives in both.
void TestDateExchange::weeklySeriesBothWays()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !KcTest::HaveDav())
        QSKIP("no CalDAV peer (run through the test command)");
    QTemporaryDir dir;
    // The CalDAV server does not live in the temporary folder and may still hold events of an
    // earlier test, so the calendar is emptied before anything is counted.
    EmptyCalendar(*OpenStore(backend, dir.path()));
    QStringList original;
    {
        ExchangeDb db;
        ListAnswers answers;
        AddWeeklyMeeting(db.Transaction());
        // Taken before the first exchange, so the later comparisons also show that sending the
        // meeting out leaves its own rows untouched.
        original = DateRows(db.Transaction());
        auto store = OpenStore(backend, dir.path());
        Run(*store, 0);
        // The four rows of the meeting travel as one item: the pattern with its exceptions.
        QCOMPARE(EX_OutlookDate_Form->Counts.OLAdd, 1);
        // A newly opened store has to read back what was really written, so differences lost or
        // added in writing would show up here as a modification.
        Run(*OpenStore(backend, dir.path()), 0);
        QCOMPARE(EX_OutlookDate_Form->Counts.DBModify + EX_OutlookDate_Form->Counts.OLModify, 0);
        QCOMPARE(DateRows(db.Transaction()), original);
    }
    // What another program reads.
    const QJsonArray events = ReadCalendarFiles(KcTest::StoreFiles(backend, dir.path(), QStringLiteral("calendar")));
    QCOMPARE(events.size(), 3); // the series and its two changed occurrences
    for (const QJsonValue& v : events) {
        const QJsonObject e = v.toObject();
        QCOMPARE(e.value(QStringLiteral("tzid")).toString(), QStringLiteral("Europe/Berlin"));
        // The reader sets utc just for an event with an RRULE, which singles out the series itself
        // from its two overrides.
        if (e.contains(QStringLiteral("utc"))) {
            QCOMPARE(e.value(QStringLiteral("start")).toString(), QStringLiteral("2026-01-05 09:00"));
            // All ten starts are there although one occurrence is deleted, because the reader
            // lists the EXDATE separately and does not subtract it.
            QCOMPARE(e.value(QStringLiteral("utc")).toArray().size(), 10);
            QCOMPARE(e.value(QStringLiteral("exdates")).toArray(), QJsonArray{QStringLiteral("2026-02-02 09:00")});
        } else if (e.value(QStringLiteral("summary")).toString() == QLatin1String("Sondertreffen")) {
            // RECURRENCE-ID names the start the rule gives, here index 6: 5 January plus 42 days =
            // 16 February.
            QCOMPARE(e.value(QStringLiteral("override")).toString(), QStringLiteral("2026-02-16 09:00"));
        } else {
            // What remains is the moved occurrence, which still has the subject of the series and
            // is known by its new start.
            QCOMPARE(e.value(QStringLiteral("start")).toString(), QStringLiteral("2026-01-20 14:00"));
        }
    }
    {
        ExchangeDb db;
        ListAnswers answers;
        Run(*OpenStore(backend, dir.path()), 1);
        // Counted by item, not by row: one addition brings in the pattern and its three occurrence
        // rows.
        QCOMPARE(EX_OutlookDate_Form->Counts.DBAdd, 1);
        QCOMPARE(DateRows(db.Transaction()), original);
        // The inbound run must have recorded the pair. Otherwise this run would send the meeting
        // out again, which is why OLAdd is part of the sum.
        Run(*OpenStore(backend, dir.path()), 0);
        QCOMPARE(EX_OutlookDate_Form->Counts.DBModify + EX_OutlookDate_Form->Counts.OLModify
                     + EX_OutlookDate_Form->Counts.OLAdd,
                 0);

        // A changed occurrence here is a change of the series: it goes out.
        QTest::qWait(1100);
        // The wait puts this change in a later second than the previous run, since iCalendar time
        // stamps carry whole seconds. Just the row of the renamed occurrence is touched; the
        // pattern row stays as it was.
        ExecCommitted(db.Transaction(), QStringLiteral("update T_CL00001 set LOCATI = 'Raum 7' where RECINX = 6"));
        Run(*OpenStore(backend, dir.path()), 0);
        QCOMPARE(EX_OutlookDate_Form->Counts.OLModify, 1);
        const TPimItem out = ItemNamed(*OpenStore(backend, dir.path()), QStringLiteral("Wochentreffen"));
        // The new place must arrive as an exception within the series item and not as an
        // appointment of its own.
        QVERIFY(std::any_of(out.Appointment().Exceptions.cbegin(), out.Appointment().Exceptions.cend(),
                            [](const TPimException& e) { return e.Location == QLatin1String("Raum 7"); }));

        // The meeting moves to 10:00 on the server side; its occurrences too.
        QTest::qWait(1100);
        auto store = OpenStore(backend, dir.path());
        TPimItem item = ItemNamed(*store, QStringLiteral("Wochentreffen"));
        // Start and end move together to keep the length of one hour. The rule itself is not
        // edited, so the new time of the series follows from its start.
        item.Appointment().Start = item.Appointment().Start.addSecs(3600);
        item.Appointment().End = item.Appointment().End.addSecs(3600);
        item.Appointment().Location = QStringLiteral("Raum 2");
        store->Save(item);
        // The changed item is saved and this store closed before the exchange opens another one on
        // the same calendar.
        store->Disconnect();
        Run(*OpenStore(backend, dir.path()), 0);
        QCOMPARE(EX_OutlookDate_Form->Counts.DBModify, 1);
        QCOMPARE(IBSQL::SelectValue(db.Transaction(), QStringLiteral("select LOCATI from T_CL00001 where TERTYP = 1")).toString(),
                 QStringLiteral("Raum 2"));
        QCOMPARE(IBSQL::SelectValue(db.Transaction(), QStringLiteral("select TERSTR from T_CL00001 where TERTYP = 1"))
                     .toDateTime(),
                 QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
        // The exceptions stay with their occurrences.
        QCOMPARE(Count(db.Transaction(), QStringLiteral("select count(*) from T_CL00001 where TERPAR is not null")), 3);
    }
}

// A weekly series at 09:00 across the change to summer time stays at 09:00
// there (08:00 UTC before, 07:00 UTC after) and here.
void TestDateExchange::summerTime()
{
    QTemporaryDir dir;
    // Four Mondays, 16, 23 and 30 March and 6 April 2026, with the change on Sunday 29 March
    // between the second and the third.
    const QDateTime start(QDate(2026, 3, 16), QTime(9, 0));
    {
        ExchangeDb db;
        ListAnswers answers;
        AddDate(db.Transaction(), QStringLiteral("Montags"), start, start.addSecs(1800),
                {{QStringLiteral("TERTYP"), 1}, {QStringLiteral("RECINF"), WeeklyRule(start, 4)}});
        TPimFolderStore store(dir.path());
        Run(store, 2);
    }
    const QJsonArray events = ReadCalendarFiles(KcTest::StoreFiles(QStringLiteral("folder"), dir.path(), QStringLiteral("calendar")));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().toObject().value(QStringLiteral("utc")).toArray(),
             (QJsonArray{QStringLiteral("03-16 08:00"), QStringLiteral("03-23 08:00"), QStringLiteral("03-30 07:00"),
                         QStringLiteral("04-06 07:00")}));
    ExchangeDb db;
    ListAnswers answers;
    TPimFolderStore store(dir.path());
    Run(store, 1);
    // The database is new and holds nothing but this series, so the query needs no condition.
    const QString recinf = IBSQL::SelectValue(db.Transaction(), QStringLiteral("select RECINF from T_CL00001")).toString();
    // The start of the first occurrence alone would not reveal a shift; an hour lost or gained
    // would appear at index 2 and 3, after the change.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(OccurrenceStart(recinf, i).time(), QTime(9, 0));
}

// A series whose occurrences cannot be written comes in not at all (a new
// one) or stays as it was (a pair); the message says which and why, the
// run goes on with the next item, and the pair is not offered for deletion.
void TestDateExchange::failedLoadChangesNothing()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;
    KcTest::BoxAnswerer boxes;
    TPimFakeStore store;
    store.Connect();
    store.OpenFolder(TPimFolder::Calendar);
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0));
    TPimItem series = AddAppointment(store, QStringLiteral("Serie"), start, 60, QStringLiteral("FREQ=WEEKLY;COUNT=5;BYDAY=MO"));
    // This first run creates the pair while inserts still succeed, so the later failure meets one
    // known series and one new one.
    Run(store, 0);
    QCOMPARE(EX_OutlookDate_Form->Counts.DBAdd, 1);

    // Committed on its own because the trigger below refers to the exception by name.
    // CommitRetaining makes the definition permanent and keeps the transaction open for the next
    // statement.
    IBSQL::Exec(tr, QStringLiteral("create exception E_TEST_DATE 'Testfehler beim Termin'"));
    tr->CommitRetaining();
    // The trigger rejects just rows for deleted occurrences. The pattern row gets through first,
    // so the failure comes in the middle of a series and the part already written has to be
    // undone.
    IBSQL::Exec(tr, QStringLiteral("create trigger TR_TEST_DATE for T_CL00001 before insert as begin "
                                   "if (new.TERTYP = 4) then exception E_TEST_DATE; end"));
    tr->CommitRetaining();
    // The pair: a deleted occurrence and a new subject on the store side.
    TPimException gone;
    gone.Deleted = true;
    // The exception is named by the start the rule gives, here the second Monday, 12 January at
    // 09:00.
    gone.OriginalDate = start.addDays(7);
    series.Appointment().Exceptions << gone;
    series.Appointment().Subject = QStringLiteral("Serie neu");
    store.Save(series);
    // A new series that fails and a plain item after it.
    TPimItem second = store.Add(TPimFolder::Calendar, TPimItemKind::Appointment);
    // Copying the whole appointment takes the deleted occurrence along, so this new series runs
    // into the same trigger.
    second.Appointment() = series.Appointment();
    second.Appointment().Subject = QStringLiteral("Zweite Serie");
    store.Save(second);
    AddAppointment(store, QStringLiteral("Einzeln"), start.addDays(3), 30);
    Run(store, 0);
    // Just the single appointment gets in. The new series counts as no addition and the pair as no
    // modification.
    QCOMPARE(EX_OutlookDate_Form->Counts.DBAdd, 1);
    QCOMPARE(EX_OutlookDate_Form->Counts.DBModify, 0);
    // One message for the known series and one for the new one. Both start on 5 January, so the
    // same date is expected in each text.
    QCOMPARE(boxes.Texts.size(), 2);
    for (const QString& text : boxes.Texts) {
        QVERIFY2(text.contains(QStringLiteral("Fehler beim Laden aus Groupware.")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Testfehler beim Termin")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Datum:05.01.2026")), qPrintable(text));
    }
    QVERIFY(answers.Hints.isEmpty());
    // Read as committed rows, so a half-written series would be seen if it had been kept. The old
    // subject proves that the pattern was not changed either.
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select CAPTIO from T_CL00001 order by TERSTR")),
             (QStringList{QStringLiteral("Serie"), QStringLiteral("Einzeln")}));
    // Two entries for the two appointments that have a partner; the failed new series must not
    // leave one behind.
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select count(*) from T_EX00010")), QStringList{QStringLiteral("2")});
}

void TestDateExchange::attendeesStayWhenChangedHere_data()
{
    KcTest::AddStoreBackends();
}

// An invitation of another program (organizer, two attendees, an alarm of
// its own) comes in, its subject changes here and it goes back: organizer,
// attendees and alarm are still there, with the new subject.
void TestDateExchange::attendeesStayWhenChangedHere()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !KcTest::HaveDav())
        QSKIP("no CalDAV peer (run through the test command)");
    QTemporaryDir dir;
    EmptyCalendar(*OpenStore(backend, dir.path()));
    // Organizer, attendees and the alarm are properties the test never sets through the store
    // classes, so they can survive just by being carried over from the existing entry. iCalendar
    // ends its lines with CR LF.
    const QByteArray invitation =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes Programm//DE\r\nBEGIN:VEVENT\r\nUID:einladung-1\r\n"
        "DTSTAMP:20260101T000000Z\r\nLAST-MODIFIED:20260101T000000Z\r\nDTSTART;TZID=Europe/Berlin:20260302T090000\r\n"
        "DTEND;TZID=Europe/Berlin:20260302T100000\r\nSUMMARY:Planung\r\nORGANIZER;CN=Chefin:mailto:chefin@example.org\r\n"
        "ATTENDEE;CN=Anna;PARTSTAT=ACCEPTED:mailto:anna@example.org\r\n"
        "ATTENDEE;CN=Bernd;PARTSTAT=NEEDS-ACTION:mailto:bernd@example.org\r\n"
        "BEGIN:VALARM\r\nACTION:EMAIL\r\nTRIGGER;VALUE=DATE-TIME:20260301T080000Z\r\nSUMMARY:Vorab\r\n"
        "DESCRIPTION:Vorab\r\nATTENDEE:mailto:anna@example.org\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // Written past the store classes, as another program would do it. The reader below opens the
    // same file name, so the changed event must also go back to where it came from.
    QVERIFY(KcTest::PutRaw(backend, dir.path(), QStringLiteral("calendar"), QStringLiteral("einladung-1.ics"), invitation));
    ExchangeDb db;
    ListAnswers answers;
    Run(*OpenStore(backend, dir.path()), 0);
    QCOMPARE(EX_OutlookDate_Form->Counts.DBAdd, 1);
    ExecCommitted(db.Transaction(), QStringLiteral("update T_CL00001 set CAPTIO = 'Planung (verschoben)'"));
    Run(*OpenStore(backend, dir.path()), 0);
    QCOMPARE(EX_OutlookDate_Form->Counts.OLModify, 1);
    // A single attendee would come as a plain value, so it is wrapped in a list before sorting.
    // ev.get reads the properties of the event itself, which keeps the attendee inside the alarm
    // out of the result.
    const char* script = R"(
import icalendar, json, os, sys
cal = icalendar.Calendar.from_ical(open(os.path.join(sys.argv[1], 'einladung-1.ics'), 'rb').read())
ev = next(iter(cal.walk('VEVENT')))
att = ev.get('ATTENDEE')
att = att if isinstance(att, list) else [att]
print(json.dumps({'summary': str(ev.get('SUMMARY')), 'organizer': str(ev.get('ORGANIZER')),
  'attendees': sorted(str(a) for a in att), 'alarms': len(ev.walk('VALARM'))}))
)";
    const QJsonObject o =
        QJsonDocument::fromJson(KcTest::RunReader(script, KcTest::StoreFiles(backend, dir.path(), QStringLiteral("calendar"))))
            .object();
    QCOMPARE(o.value(QStringLiteral("summary")).toString(), QStringLiteral("Planung (verschoben)"));
    QCOMPARE(o.value(QStringLiteral("organizer")).toString(), QStringLiteral("mailto:chefin@example.org"));
    QCOMPARE(o.value(QStringLiteral("attendees")).toArray(),
             (QJsonArray{QStringLiteral("mailto:anna@example.org"), QStringLiteral("mailto:bernd@example.org")}));
    // Exactly one, so the alarm was neither dropped nor written a second time.
    QCOMPARE(o.value(QStringLiteral("alarms")).toInt(), 1);
}

void TestDateExchange::springForwardKeepsTheLength_data()
{
    KcTest::AddZones();
}

// An appointment in the hour the change to summer time skips (02:30 to
// 03:30) goes out at the time it stands for, 03:30, and keeps its hour.
void TestDateExchange::springForwardKeepsTheLength()
{
    QFETCH(QByteArray, zone);
    // Needs a name so that it lives to the end of the function; an unnamed temporary would be
    // destroyed at the end of this line.
    const KcTest::ZoneScope inZone(zone);
    // The last Sunday of March for Berlin, the second one for every other zone. A zone that
    // changes on another day would need its own case here.
    const QString day = zone == "Europe/Berlin" ? QStringLiteral("2027-03-28") : QStringLiteral("2027-03-14");
    QTemporaryDir dir;
    {
        ExchangeDb db;
        ListAnswers answers;
        // The times as typed, not through this zone's clock.
        ExecCommitted(db.Transaction(),
                      QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, CAPTIO, TERSTR, TEREND, SYSUSR, TERUSR, PRIVAT, "
                                     "TERTYP, REFTYP, SYSDAT, OPTINS, STATUS) values (1, 1, 'Nachtschicht', '%1 02:30:00', "
                                     "'%1 03:30:00', '<SYSDBA>', 'SYSDBA', 'F', 0, 'ALL', '2025-06-01 08:00:00', 0, 2)")
                          .arg(day));
        TPimFolderStore store(dir.path());
        Run(store, 2);
        QCOMPARE(EX_OutlookDate_Form->Counts.OLAdd, 1);
    }
    // Both ends are turned into UTC before they are subtracted. Python subtracts two times with
    // the same zone object by their clock readings and would ignore the change of offset between
    // them.
    const char* script = R"(
import icalendar, json, os, sys
from datetime import timezone
from zoneinfo import ZoneInfo
out = []
for name in os.listdir(sys.argv[1]):
    ev = next(iter(icalendar.Calendar.from_ical(open(os.path.join(sys.argv[1], name), 'rb').read()).walk('VEVENT')))
    s, e = ev.get('DTSTART'), ev.get('DTEND')
    zone = ZoneInfo(s.params['TZID'])
    start = s.dt.replace(tzinfo=None).replace(tzinfo=zone).astimezone(timezone.utc)
    end = e.dt.replace(tzinfo=None).replace(tzinfo=ZoneInfo(e.params['TZID'])).astimezone(timezone.utc)
    out.append({'start': start.astimezone(zone).strftime('%H:%M'), 'minutes': int((end - start).total_seconds() // 60)})
print(json.dumps(out))
)";
    const QJsonArray events =
        QJsonDocument::fromJson(KcTest::RunReader(script, KcTest::StoreFiles(QStringLiteral("folder"), dir.path(),
                                                                            QStringLiteral("calendar"))))
            .array();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().toObject().value(QStringLiteral("start")).toString(), QStringLiteral("03:30"));
    // Moving the start to 03:30 and leaving the end at 03:30 would give 0 minutes. An hour means
    // that the end has moved along to 04:30.
    QCOMPARE(events.first().toObject().value(QStringLiteral("minutes")).toInt(), 60);
}

// Imported holidays go out as all-day events that end on the next day, as
// iCalendar has it.
void TestDateExchange::holidayEndsTheNextDay()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("feiertage.txt"));
    {
        // The block closes the file, and so flushes it, before the import reads it. Each line
        // holds a date, a tab and a name.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("01.01.2027\tNeujahr\n26.03.2027\tKarfreitag\n");
    }
    ExchangeDb db;
    ListAnswers answers;
    QVERIFY(ImportHolidays(db.Transaction(), 1, QStringLiteral("SYSDBA"), file).Done);
    // The store gets a subfolder of its own, apart from the text file that was imported.
    TPimFolderStore store(dir.filePath(QStringLiteral("store")));
    Run(store, 2);
    QCOMPARE(EX_OutlookDate_Form->Counts.OLAdd, 2);
    // isoformat() of a plain date has no time part, so the expected texts also prove that start
    // and end were written as dates and not as midnight times.
    const char* script = R"(
import icalendar, json, os, sys
out = {}
for name in os.listdir(sys.argv[1]):
    ev = next(iter(icalendar.Calendar.from_ical(open(os.path.join(sys.argv[1], name), 'rb').read()).walk('VEVENT')))
    out[str(ev.get('SUMMARY'))] = ev.get('DTSTART').dt.isoformat() + ' ' + ev.get('DTEND').dt.isoformat()
print(json.dumps(out))
)";
    const QJsonObject o = QJsonDocument::fromJson(KcTest::RunReader(script, dir.filePath(QStringLiteral("store/calendar"))))
                              .object();
    QCOMPARE(o.value(QStringLiteral("Neujahr")).toString(), QStringLiteral("2027-01-01 2027-01-02"));
    QCOMPARE(o.value(QStringLiteral("Karfreitag")).toString(), QStringLiteral("2027-03-26 2027-03-27"));
}

// The review lists an all-day appointment by its first and last day.
void TestDateExchange::reviewShowsTheLastDay()
{
    // An end at midnight belongs to the day before: 16 January 00:00 closes the 15th.
    QCOMPARE(DateRangeText(QDateTime(QDate(2027, 1, 15), QTime(0, 0)), QDateTime(QDate(2027, 1, 16), QTime(0, 0)), true),
             QStringLiteral("15.01.2027 - 15.01.2027"));
    // An end within the day already names the last day, so a whole day must not simply be taken
    // off; that would give 14 January.
    QCOMPARE(DateRangeText(QDateTime(QDate(2027, 1, 15), QTime(0, 0)), QDateTime(QDate(2027, 1, 15), QTime(23, 59)), true),
             QStringLiteral("15.01.2027 - 15.01.2027"));
    // Three days, the 15th to the 17th, with the end on the 18th at 00:00.
    QCOMPARE(DateRangeText(QDateTime(QDate(2027, 1, 15), QTime(0, 0)), QDateTime(QDate(2027, 1, 18), QTime(0, 0)), true),
             QStringLiteral("15.01.2027 - 17.01.2027"));
    QCOMPARE(DateRangeText(QDateTime(QDate(2027, 1, 15), QTime(9, 0)), QDateTime(QDate(2027, 1, 15), QTime(10, 0)), false),
             QStringLiteral("15.01.2027 09:00 - 15.01.2027 10:00"));
    ExchangeDb db;
    ListAnswers answers;
    answers.Decision = QStringLiteral("F");
    // OPTINS 1 sets the all-day bit, so the review must go through the all-day form of the range
    // text.
    AddDate(db.Transaction(), QStringLiteral("Betriebsausflug"), QDateTime(QDate(2027, 1, 15), QTime(0, 0)),
            QDateTime(QDate(2027, 1, 16), QTime(0, 0)), {{QStringLiteral("OPTINS"), 1}});
    TPimFakeStore store;
    // The first run creates the pair. Only after its partner has been removed from the store does
    // the second run have something to put before the user.
    Run(store, 0);
    EmptyCalendar(store);
    Run(store, 0);
    QCOMPARE(answers.Seconds, QStringList{QStringLiteral("15.01.2027 - 15.01.2027")});
}

// The moc output is included after this because the class with Q_OBJECT is defined in this source
// file and not in a header.
KC_TEST_MAIN(TestDateExchange)
#include "tst_dateexchange.moc"
