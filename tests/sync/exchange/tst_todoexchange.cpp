// The to-do exchange with the groupware store: the mapping both ways (the
// due date's bounds, the reminder's minutes, done and status, every
// priority), the same through a local iCalendar folder and a CalDAV server
// (Radicale, started by the test command) read back by python3-icalendar,
// and a new to-do that comes in only together with its pair.
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "support/MessageBoxes.h"
#include "sync/exchange/EX_ToDoMapping.h"
#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimFakeStore.h"
#include "sync/pim/PimFolderStore.h"
#include "sync/pim/PimFormat.h"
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

// A fixed time of change well in the past, so that a change made while a test runs is newer than
// the stamp that AddToDo stores in SYSDAT.
const QDateTime Old(QDate(2025, 6, 1), QTime(8, 0));

// Inserts one to-do of client 1 from a map of column values and returns its number, which
// P_TD00001N hands out. The defaults make an open to-do, not private and due on 2026-04-20, the
// date the tests later look for in the stores.
int AddToDo(IBTransaction* tr, const QString& text, int priority, const QVariantMap& more = {})
{
    const int number = IBSQL::SelectValue(tr, QStringLiteral("select AUFNUM from P_TD00001N(1)")).toInt();
    QVariantMap v{{QStringLiteral("MANDAT"), 1}, {QStringLiteral("AUFNUM"), number}, {QStringLiteral("AUFTXT"), text},
                  {QStringLiteral("SYSUSR"), QStringLiteral("SYSDBA")}, {QStringLiteral("SYSDAT"), Old},
                  {QStringLiteral("PRIORI"), priority}, {QStringLiteral("ERLDAT"), QDateTime(QDate(2026, 4, 20), QTime(0, 0))},
                  {QStringLiteral("PRIVAT"), QStringLiteral("F")}};
    // Inserting into the map replaces a default of the same name, so a caller can override a
    // column as well as add one. An empty QVariant under PRIORI thus turns the given priority into
    // none.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        v.insert(it.key(), it.value());
    // Column names and placeholders both come from v.keys(), whose order is fixed by the map, so
    // each column meets its own value. The values themselves are bound and are not part of the
    // statement text.
    QStringList names;
    for (const QString& k : v.keys())
        names << QLatin1Char(':') + k;
    ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (%1) values (%2)").arg(v.keys().join(u','), names.join(u',')), v);
    return number;
}

// The to-dos as text: what the exchange carries.
QStringList ToDoRows(IBTransaction* tr)
{
    // The to-do's number and its SYSDAT are left out, since both may differ between two databases
    // that hold the same to-dos. Sorting by text instead of number makes the lists comparable, and
    // ERLPZT goes through a double so that its column format does not matter.
    QStringList rows;
    for (const QVariantList& r : IBSQL::SelectRows(
             tr, QStringLiteral("select AUFTXT, PRIORI, ISERLE, ERLDAT, ERLPZT, REMACT, REMMIN, PRIVAT from T_TD00001 "
                                "where MANDAT = 1 order by AUFTXT")))
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                    .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toDate().toString(Qt::ISODate),
                         QString::number(r[4].toDouble()), r[5].toString(), r[6].toString(), r[7].toString());
    return rows;
}

// SUMMARY -> "PRIORITY STATUS DUE" of the VTODOs as python3-icalendar reads them.
QJsonObject ReadTaskFiles(const QString& folder)
{
    // The result is keyed by SUMMARY, so the tests need distinct subjects. A missing PRIORITY or
    // STATUS prints as Python's "None", while a VTODO without DUE would stop the script, because
    // .dt is read from it.
    const char* script = R"(
import icalendar, json, os, sys
out = {}
d = sys.argv[1]
for name in os.listdir(d):
    if not name.endswith('.ics'):
        continue
    cal = icalendar.Calendar.from_ical(open(os.path.join(d, name), 'rb').read())
    for t in cal.walk('VTODO'):
        out[str(t.get('SUMMARY'))] = '%s %s %s' % (t.get('PRIORITY'), t.get('STATUS'), t.get('DUE').dt.isoformat())
print(json.dumps(out))
)";
    // Output that is not JSON gives an empty object here. The lookups in it then return empty
    // strings, and the comparisons of the callers fail instead of passing unnoticed.
    return QJsonDocument::fromJson(KcTest::RunReader(script, folder)).object();
}

// "text priority" of each to-do ("keine": without one), by text.
QStringList Priorities(const KcTest::TestDatabase& db)
{
    // Joining a text with NULL gives NULL in SQL, so without the coalesce a to-do without a
    // priority would lose its text in the result too.
    return KcTest::CommittedRows(db, QStringLiteral("select AUFTXT || ' ' || coalesce(cast(PRIORI as varchar(5)), 'keine') "
                                                    "from T_TD00001 order by AUFTXT"));
}

// Brings a store to a known empty state before a test counts what was added. A server may still
// hold tasks from an earlier test, whereas a new temporary folder starts without them.
void EmptyTasks(IPimStore& store)
{
    store.Connect();
    store.OpenFolder(TPimFolder::Tasks);
    // Items are numbered from 1. Deleting from the last one down leaves the numbers of those still
    // to be deleted as they are.
    for (int i = store.Count(TPimFolder::Tasks); i >= 1; --i)
        store.Delete(store.Item(TPimFolder::Tasks, i));
}

// Puts a task with a subject and a fixed due date into a store whose folder is already open. The
// fields are filled before Save, which hands them to the store.
TPimItem AddTask(IPimStore& store, const QString& subject)
{
    TPimItem item = store.Add(TPimFolder::Tasks, TPimItemKind::Task);
    item.Task().Subject = subject;
    item.Task().DueDate = QDate(2026, 4, 20);
    store.Save(item);
    return item;
}

} // namespace

// Qt Test runs each slot once per row of the slot of the same name with _data, or once if there is
// none. The exchanging tests build their own ExchangeDb but share EX_OutlookToDo_Form, whose
// Counts are read straight after a run, as they describe that run alone.
class TestToDoExchange : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void taskToToDo_data();
    void taskToToDo();
    void everyPriority();
    void storesBothWays_data();
    void storesBothWays();
    void withoutPriority_data();
    void withoutPriority();
    void noPriorityFromAStoreStaysNone_data();
    void noPriorityFromAStoreStaysNone();
    void newToDoAndPairTogether();
    void reminderKeepsItsTime_data();
    void reminderKeepsItsTime();
    void otherProgramsPriorityStays();
};

// Each row gives a task's due date, reminder and status together with the to-do columns expected
// from them. The rows on either side of a bound show where a due date stops being kept: 1900-12-31
// becomes today, 1901-01-01 stays, and 2200-01-01 becomes today again.
void TestToDoExchange::taskToToDo_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QDateTime>("reminder");
    QTest::addColumn<int>("status"); // 0 open, 2 complete
    QTest::addColumn<QDate>("ERLDAT");
    QTest::addColumn<QVariant>("REMMIN");
    QTest::addColumn<QString>("ISERLE");
    const QDate today = QDate::currentDate();
    const QDate due(2026, 4, 20);
    QTest::newRow("due date kept") << due << QDateTime() << 0 << due << QVariant() << "F";
    QTest::newRow("no due date: today") << QDate() << QDateTime() << 0 << today << QVariant() << "F";
    QTest::newRow("due in 1900: today") << QDate(1900, 12, 31) << QDateTime() << 0 << today << QVariant() << "F";
    QTest::newRow("due in 1901 kept") << QDate(1901, 1, 1) << QDateTime() << 0 << QDate(1901, 1, 1) << QVariant() << "F";
    QTest::newRow("due in 2200: today") << QDate(2200, 1, 1) << QDateTime() << 0 << today << QVariant() << "F";
    // The minutes before the due day's midnight, as the database reads them.
    QTest::newRow("reminder at 08:00 on the due day") << due << QDateTime(due, QTime(8, 0)) << 0 << due << QVariant(-480)
                                                      << "F";
    // The seconds are dropped from the time before the minutes are counted: 16:00:30 becomes
    // 16:00, which is 480 minutes before midnight. Cutting the difference of 479.5 minutes instead
    // would give 479.
    QTest::newRow("reminder the day before, minutes cut") << due << QDateTime(due.addDays(-1), QTime(16, 0, 30)) << 0
                                                          << due << QVariant(480) << "F";
    QTest::newRow("complete") << due << QDateTime() << 2 << due << QVariant() << "T";
}

void TestToDoExchange::taskToToDo()
{
    QFETCH(QDate, due);
    QFETCH(QDateTime, reminder);
    QFETCH(int, status);
    QFETCH(QDate, ERLDAT);
    QFETCH(QVariant, REMMIN);
    QFETCH(QString, ISERLE);
    TPimItem item(TPimFolder::Tasks, TPimItemKind::Task);
    TPimTask& t = item.Task();
    // Longer than the text column takes: the 120 characters must arrive as 100.
    t.Subject = QString(120, u'A');
    t.DueDate = due;
    t.ReminderSet = reminder.isValid();
    t.ReminderTime = reminder;
    t.Status = status;
    t.Complete = status == 2;
    // The same 40 is expected back in the row with status 2 as well, so being done is carried by
    // ISERLE and not derived from the percentage.
    t.PercentComplete = 40;
    // Through the file form: what the store gives.
    const TPimItem read = ItemFromText(TPimFolder::Tasks, ItemToText(item, QStringLiteral("u")));
    // The second argument ends up in SYSDAT as the time of change, and the third is the date that
    // replaces a missing or out-of-range due date.
    const QVariantMap v = TaskToToDo(read, Old, QDate::currentDate());
    QCOMPARE(v.value(QStringLiteral("ERLDAT")).toDateTime(), QDateTime(ERLDAT, QTime(0, 0)));
    // Without a reminder the value must be empty and not 0, because 0 minutes would mean a
    // reminder exactly at the due day's midnight.
    QCOMPARE(v.value(QStringLiteral("REMMIN")), REMMIN);
    QCOMPARE(v.value(QStringLiteral("REMACT")).toString(), reminder.isValid() ? QStringLiteral("T") : QStringLiteral("F"));
    QCOMPARE(v.value(QStringLiteral("ISERLE")).toString(), ISERLE);
    QCOMPARE(v.value(QStringLiteral("AUFTXT")).toString().size(), 100);
    QCOMPARE(v.value(QStringLiteral("ERLPZT")).toInt(), 40);
    QCOMPARE(v.value(QStringLiteral("SYSDAT")).toDateTime(), Old);

    // And back: done gives complete with its status, open not started.
    TPimTask back;
    int sensitivity = -1;
    QVariantMap row = v;
    row.insert(QStringLiteral("REMDAT"), reminder);
    ToDoToTask(row, back, sensitivity);
    QCOMPARE(back.Complete, status == 2);
    QCOMPARE(back.Status, status == 2 ? 2 : 0);
    QCOMPARE(back.ReminderTime, reminder);
    QCOMPARE(sensitivity, SensitivityNormal);
}

// Each of the five levels goes out as its own iCalendar priority and comes
// back unchanged.
void TestToDoExchange::everyPriority()
{
    for (int priori = -2; priori <= 2; ++priori) {
        TPimItem item(TPimFolder::Tasks, TPimItemKind::Task);
        int sensitivity = 0;
        ToDoToTask({{QStringLiteral("PRIORI"), priori}, {QStringLiteral("ERLDAT"), Old}}, item.Task(), sensitivity);
        // The levels run opposite to the iCalendar scale, in steps of two: 2 gives 1, 1 gives 3, 0
        // gives 5, -1 gives 7 and -2 gives 9.
        QCOMPARE(item.Task().Priority, 5 - 2 * priori);
        const TPimItem read = ItemFromText(TPimFolder::Tasks, ItemToText(item, QStringLiteral("u")));
        QCOMPARE(TaskToToDo(read, Old, QDate::currentDate()).value(QStringLiteral("PRIORI")).toInt(), priori);
    }
    // Priorities of other programs: 1 to 9 onto the five levels, none normal.
    const int expected[] = {0, 2, 2, 1, 1, 0, -1, -1, -2, -2};
    // The index is the iCalendar priority, so 3 and 4 both give level 1, and 6 and 7 both give -1.
    // The function itself turns 0 into level 0; that a task with PRIORITY:0 comes in without any
    // priority is checked in noPriorityFromAStoreStaysNone.
    for (int p = 0; p <= 9; ++p)
        QCOMPARE(IcalPriorityToToDo(p), expected[p]);
}

void TestToDoExchange::storesBothWays_data()
{
    KcTest::AddStoreBackends();
}

// To-dos of every priority, a done one and one with a reminder go out from
// one database and come into a second one equal; a task completed on the
// store side comes back done.
void TestToDoExchange::storesBothWays()
{
    QFETCH(QString, backend);
    // Only the server's row is skipped when no server is running; the other rows of the test still
    // run.
    if (backend == QLatin1String("dav") && !KcTest::HaveDav())
        QSKIP("no CalDAV peer (run through the test command)");
    QTemporaryDir dir;
    EmptyTasks(*OpenStore(backend, dir.path()));
    // Declared outside the block because the first database is gone by the time the second one is
    // compared with it.
    QStringList original;
    {
        ExchangeDb db;
        ListAnswers answers;
        for (int p = -2; p <= 2; ++p)
            AddToDo(db.Transaction(), QStringLiteral("Priorität %1").arg(p), p);
        AddToDo(db.Transaction(), QStringLiteral("Erledigt"), 0, {{QStringLiteral("ISERLE"), QStringLiteral("T")}});
        // 30 minutes before the due day's midnight is 23:30 on 2026-04-19. With the five
        // priorities and the done to-do this makes the seven that the counts below expect.
        AddToDo(db.Transaction(), QStringLiteral("Erinnerung"), 0,
                {{QStringLiteral("REMACT"), QStringLiteral("T")}, {QStringLiteral("REMMIN"), 30}});
        original = ToDoRows(db.Transaction());
        // The second argument sets the direction: 1 brings the store into the database, 2 sends
        // the database to the store and 0 does both. OpenStore's result lives only until the end
        // of the statement, so each run starts with a new store object and must find everything in
        // the stored data.
        EX_OutlookToDo_Form->ExchangeToDo(*OpenStore(backend, dir.path()), 0, false);
        QCOMPARE(EX_OutlookToDo_Form->Counts.OLAdd, 7);
        // A second run with nothing changed must write nothing on either side. It would if the
        // pairs or times of change recorded by the first run did not match what the store gives
        // back.
        EX_OutlookToDo_Form->ExchangeToDo(*OpenStore(backend, dir.path()), 0, false);
        QCOMPARE(EX_OutlookToDo_Form->Counts.OLModify + EX_OutlookToDo_Form->Counts.DBModify, 0);
    }
    const QJsonObject files = ReadTaskFiles(KcTest::StoreFiles(backend, dir.path(), QStringLiteral("tasks")));
    // Level 2 goes out as 5 - 2 * 2 = 1 and level -2 as 9. The due date shows no time of day, so
    // it was written as a plain date.
    QCOMPARE(files.value(QStringLiteral("Priorität 2")).toString(), QStringLiteral("1 NEEDS-ACTION 2026-04-20"));
    QCOMPARE(files.value(QStringLiteral("Priorität -2")).toString(), QStringLiteral("9 NEEDS-ACTION 2026-04-20"));
    QCOMPARE(files.value(QStringLiteral("Erledigt")).toString(), QStringLiteral("5 COMPLETED 2026-04-20"));
    {
        ExchangeDb db;
        ListAnswers answers;
        // This database knows no pairs yet, so all seven tasks in the store count as new.
        EX_OutlookToDo_Form->ExchangeToDo(*OpenStore(backend, dir.path()), 1, false);
        QCOMPARE(EX_OutlookToDo_Form->Counts.DBAdd, 7);
        // The reminder keeps its time: 30 minutes before the due day.
        QCOMPARE(ToDoRows(db.Transaction()), original);

        // The times of change in iCalendar files have whole seconds. Waiting a little over one
        // second puts the next change into a later second than the exchange before it, otherwise
        // the change could not be told from the old state.
        QTest::qWait(1100);
        auto store = OpenStore(backend, dir.path());
        store->Connect();
        store->OpenFolder(TPimFolder::Tasks);
        // The numbers run from 1 up to and including Count. Only one task is altered, so the
        // exchange that follows must report exactly one change in the database.
        for (int i = 1; i <= store->Count(TPimFolder::Tasks); ++i) {
            TPimItem item = store->Item(TPimFolder::Tasks, i);
            if (item.Task().Subject != QStringLiteral("Priorität 1"))
                continue;
            // Status, percentage and the complete flag are set together so that the saved task
            // does not contradict itself.
            item.Task().Complete = true;
            item.Task().Status = 2;
            item.Task().PercentComplete = 100;
            store->Save(item);
        }
        // The next exchange opens its own store on the same data, so this one is closed first.
        store->Disconnect();
        EX_OutlookToDo_Form->ExchangeToDo(*OpenStore(backend, dir.path()), 0, false);
        QCOMPARE(EX_OutlookToDo_Form->Counts.DBModify, 1);
        QCOMPARE(IBSQL::SelectValue(db.Transaction(), QStringLiteral("select ISERLE from T_TD00001 where AUFTXT = 'Priorität 1'"))
                     .toString(),
                 QStringLiteral("T"));

        // A change here as the windows make it, without a time of its own:
        // the database stamps it and it goes out, once.
        QTest::qWait(1100);
        KcTest::ExecCommitted(db.Transaction(),
                              QStringLiteral("update T_TD00001 set AUFTXT = 'Priorität 2 neu' where AUFTXT = 'Priorität 2'"));
        EX_OutlookToDo_Form->ExchangeToDo(*OpenStore(backend, dir.path()), 0, false);
        QCOMPARE(EX_OutlookToDo_Form->Counts.OLModify, 1);
        // The run before wrote to the store, which gives the task a new time there. This run
        // checks that the exchange does not take its own writing for a change made on the store
        // side and bring it back.
        EX_OutlookToDo_Form->ExchangeToDo(*OpenStore(backend, dir.path()), 0, false);
        QCOMPARE(EX_OutlookToDo_Form->Counts.OLModify + EX_OutlookToDo_Form->Counts.DBModify, 0);
    }
}

void TestToDoExchange::withoutPriority_data()
{
    KcTest::AddStoreBackends();
}

// A to-do without a priority goes to a new store without one (no PRIORITY:
// other programs show none, not "medium"), and stays so when it changes here.
void TestToDoExchange::withoutPriority()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !KcTest::HaveDav())
        QSKIP("no CalDAV peer (run through the test command)");
    QTemporaryDir dir;
    EmptyTasks(*OpenStore(backend, dir.path()));
    ExchangeDb db;
    ListAnswers answers;
    // The empty value replaces the 0 passed as priority, so PRIORI is stored as NULL. The second
    // to-do keeps a real 0, and the two must stay distinct in the store.
    AddToDo(db.Transaction(), QStringLiteral("Ohne Priorität"), 0, {{QStringLiteral("PRIORI"), QVariant()}});
    AddToDo(db.Transaction(), QStringLiteral("Normal"), 0);
    const QString files = KcTest::StoreFiles(backend, dir.path(), QStringLiteral("tasks"));
    EX_OutlookToDo_Form->ExchangeToDo(*OpenStore(backend, dir.path()), 2, false);
    QCOMPARE(EX_OutlookToDo_Form->Counts.OLAdd, 2);
    // "None" is what the reader prints for a missing PRIORITY property, while a normal to-do has
    // an explicit 5.
    QCOMPARE(ReadTaskFiles(files).value(QStringLiteral("Ohne Priorität")).toString(),
             QStringLiteral("None NEEDS-ACTION 2026-04-20"));
    QCOMPARE(ReadTaskFiles(files).value(QStringLiteral("Normal")).toString(), QStringLiteral("5 NEEDS-ACTION 2026-04-20"));

    // Moves the update into a later second than the first exchange, so that both to-dos count as
    // changed.
    QTest::qWait(1100);
    // Only the text is touched. Both to-dos go out again, and the one without a priority must not
    // pick up a 5 while its existing task is rewritten.
    ExecCommitted(db.Transaction(), QStringLiteral("update T_TD00001 set AUFTXT = AUFTXT || ' neu'"));
    EX_OutlookToDo_Form->ExchangeToDo(*OpenStore(backend, dir.path()), 0, false);
    QCOMPARE(EX_OutlookToDo_Form->Counts.OLModify, 2);
    QCOMPARE(ReadTaskFiles(files).value(QStringLiteral("Ohne Priorität neu")).toString(),
             QStringLiteral("None NEEDS-ACTION 2026-04-20"));
}

void TestToDoExchange::noPriorityFromAStoreStaysNone_data()
{
    KcTest::AddStoreBackends();
}

// Tasks of one store without a priority (no PRIORITY, or the undefined
// PRIORITY:0) come in without one and go to a new store without one, not
// as "medium" (5); a task with a priority keeps it.
void TestToDoExchange::noPriorityFromAStoreStaysNone()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !KcTest::HaveDav())
        QSKIP("no CalDAV peer (run through the test command)");
    // The first store is a folder written by hand, and only the second one varies with the
    // backend.
    QTemporaryDir first, second;
    const QString tasks = first.filePath(QStringLiteral("tasks"));
    QVERIFY(QDir().mkpath(tasks));
    // Writes one small task file whose UID, SUMMARY and file name are the same word. The priority
    // is passed as a complete line with its line end, so an empty text leaves the property out
    // altogether. A QVERIFY that fails in here leaves the lambda only, not the test.
    const auto put = [&tasks](const char* iUid, const char* iPriority) {
        QFile file(QDir(tasks).filePath(QLatin1String(iUid) + QStringLiteral(".ics")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nBEGIN:VTODO\r\nUID:") + iUid
                   + "\r\nLAST-MODIFIED:20260101T000000Z\r\nDTSTAMP:20260101T000000Z\r\nDUE;VALUE=DATE:20260420\r\n"
                   + iPriority + "SUMMARY:" + iUid + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    };
    put("Ohne", "");
    put("Null", "PRIORITY:0\r\n");
    put("Hoch", "PRIORITY:3\r\n");
    EmptyTasks(*OpenStore(backend, second.path()));
    ExchangeDb db;
    ListAnswers answers;
    {
        // The block ends the life of the first store before the exchange with the second one
        // begins.
        TPimFolderStore store(first.path());
        EX_OutlookToDo_Form->ExchangeToDo(store, 1, false);
    }
    QCOMPARE(EX_OutlookToDo_Form->Counts.DBAdd, 3);
    QCOMPARE(Priorities(db), (QStringList{QStringLiteral("Hoch 1"), QStringLiteral("Null keine"), QStringLiteral("Ohne keine")}));
    // The to-dos already have pairs from the first store, yet the second store holds none of them,
    // so all three must be added there.
    EX_OutlookToDo_Form->ExchangeToDo(*OpenStore(backend, second.path()), 2, false);
    QCOMPARE(EX_OutlookToDo_Form->Counts.OLAdd, 3);
    const QJsonObject files = ReadTaskFiles(KcTest::StoreFiles(backend, second.path(), QStringLiteral("tasks")));
    QCOMPARE(files.value(QStringLiteral("Ohne")).toString(), QStringLiteral("None NEEDS-ACTION 2026-04-20"));
    // The explicit 0 of the first store is not handed on: in the database it became no priority,
    // and a new task is written without the property.
    QCOMPARE(files.value(QStringLiteral("Null")).toString(), QStringLiteral("None NEEDS-ACTION 2026-04-20"));
    // 3 comes in as level 1, and level 1 goes out as 5 - 2 * 1 = 3.
    QCOMPARE(files.value(QStringLiteral("Hoch")).toString(), QStringLiteral("3 NEEDS-ACTION 2026-04-20"));
}

// A failure between a new to-do and its pair: the to-do does not stay, the
// to-dos before it stay with their pairs, the error says why.
void TestToDoExchange::newToDoAndPairTogether()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;
    KcTest::BoxAnswerer boxes;
    IBSQL::Exec(tr, QStringLiteral("create exception E_TEST_TODO 'Testfehler beim Aufgabenpaar'"));
    // The exception has to be committed before the trigger that names it is created, since
    // Firebird carries out such definitions at commit.
    tr->CommitRetaining();
    // Makes the insert of exactly one pair fail. The fake store numbers its tasks in the order
    // they are added, so fake-000002 is "Zweite", with one task before it and one after it.
    IBSQL::Exec(tr, QStringLiteral("create trigger TR_TEST_TODO for T_EX00020 before insert as begin "
                                   "if (new.SYNNUM = 'fake-000002') then exception E_TEST_TODO; end"));
    tr->CommitRetaining();
    TPimFakeStore store;
    store.Connect();
    store.OpenFolder(TPimFolder::Tasks);
    for (const char* name : {"Erste", "Zweite", "Dritte"})
        AddTask(store, QString::fromUtf8(name));
    EX_OutlookToDo_Form->ExchangeToDo(store, 1, false);
    // The failed to-do is not counted. That the third one is there shows that the exchange goes on
    // after undoing the second, and the single message box shows that the error is reported once.
    QCOMPARE(EX_OutlookToDo_Form->Counts.DBAdd, 2);
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().contains(QStringLiteral("Testfehler beim Aufgabenpaar")), qPrintable(boxes.Texts.first()));
    QVERIFY2(boxes.Texts.first().contains(QStringLiteral("Betreff:Zweite")), qPrintable(boxes.Texts.first()));
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select AUFTXT from T_TD00001 order by AUFNUM")),
             (QStringList{QStringLiteral("Erste"), QStringLiteral("Dritte")}));
    // The pairs left must belong to the same two tasks as the to-dos above. A row on one side only
    // would mean that a to-do and its pair were not undone together.
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select SYNNUM from T_EX00020 order by SYNNUM")),
             (QStringList{QStringLiteral("fake-000001"), QStringLiteral("fake-000003")}));
}

void TestToDoExchange::reminderKeepsItsTime_data()
{
    KcTest::AddZones();
}

// A reminder at 08:00 on the due day goes out at that moment and comes
// back at it, as the database keeps it (minutes before the due day's
// midnight, negative after it), in either zone.
void TestToDoExchange::reminderKeepsItsTime()
{
    QFETCH(QByteArray, zone);
    // Must come before the times below, because a QDateTime without a zone of its own is local
    // time and takes its meaning from the zone in force.
    const KcTest::ZoneScope inZone(zone);
    const QDateTime at(QDate(2026, 4, 20), QTime(8, 0));
    QTemporaryDir dir;
    {
        ExchangeDb db;
        ListAnswers answers;
        AddToDo(db.Transaction(), QStringLiteral("Anrufen"), 0,
                {{QStringLiteral("REMACT"), QStringLiteral("T")}, {QStringLiteral("REMMIN"), -480}});
        // The database turns -480 minutes into the moment itself: midnight of 2026-04-20 plus 8
        // hours is 08:00.
        QCOMPARE(IBSQL::SelectValue(db.Transaction(), QStringLiteral("select REMDAT from T_TD00001")).toDateTime(), at);
        TPimFolderStore store(dir.path());
        EX_OutlookToDo_Form->ExchangeToDo(store, 2, false);
        QCOMPARE(EX_OutlookToDo_Form->Counts.OLAdd, 1);
    }
    // Reads the TRIGGER of the first alarm in each task. It has to be an absolute time: a relative
    // trigger is a time span in Python, which has no isoformat, and the script would fail.
    const char* script = R"(
import icalendar, json, os, sys
out = []
for name in os.listdir(sys.argv[1]):
    for t in icalendar.Calendar.from_ical(open(os.path.join(sys.argv[1], name), 'rb').read()).walk('VTODO'):
        out.append(t.walk('VALARM')[0].get('TRIGGER').dt.isoformat())
print(json.dumps(out))
)";
    const QJsonArray triggers =
        QJsonDocument::fromJson(KcTest::RunReader(script, KcTest::StoreFiles(QStringLiteral("folder"), dir.path(),
                                                                            QStringLiteral("tasks"))))
            .array();
    // In April Berlin is two hours ahead of UTC, so 08:00 there is 06:00 UTC. The other zone is
    // four hours behind, which gives 12:00 UTC.
    QCOMPARE(triggers, QJsonArray{zone == "Europe/Berlin" ? QStringLiteral("2026-04-20T06:00:00+00:00")
                                                          : QStringLiteral("2026-04-20T12:00:00+00:00")});
    // A second, empty database reads the same folder, so both the minutes and the moment have to
    // be worked out again from the UTC trigger in the file.
    ExchangeDb db;
    ListAnswers answers;
    TPimFolderStore store(dir.path());
    EX_OutlookToDo_Form->ExchangeToDo(store, 1, false);
    QCOMPARE(EX_OutlookToDo_Form->Counts.DBAdd, 1);
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), QStringLiteral("select REMMIN from T_TD00001")).toInt(), -480);
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), QStringLiteral("select REMDAT from T_TD00001")).toDateTime(), at);
}

// todoman's priorities (its "high" is 4, "none" writes no PRIORITY) and an
// explicit undefined PRIORITY:0 land on the nearest level and go back as
// they were when the to-dos change here in other respects; todoman reads
// them back unchanged.
void TestToDoExchange::otherProgramsPriorityStays()
{
    QTemporaryDir dir, home;
    const QString tasks = dir.filePath(QStringLiteral("tasks"));
    QVERIFY(QDir().mkpath(tasks));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("todoman"))));
    {
        QFile config(home.filePath(QStringLiteral("todoman/config.py")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("path = \"%1\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                                    "default_list = \"tasks\"\ncache_path = \"%2\"\n")
                         .arg(tasks, home.filePath(QStringLiteral("cache.sqlite3")))
                         .toUtf8());
    }
    const auto todoman = [&](const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("todoman"), QStringList{QStringLiteral("--porcelain")} + arguments);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return p.readAllStandardOutput();
    };
    QVERIFY(!todoman({QStringLiteral("new"), QStringLiteral("--priority"), QStringLiteral("4"), QStringLiteral("Hoch")}).isEmpty());
    QVERIFY(!todoman({QStringLiteral("new"), QStringLiteral("--priority"), QStringLiteral("0"), QStringLiteral("Ohne")}).isEmpty());
    QFile undefined(QDir(tasks).filePath(QStringLiteral("null.ics")));
    QVERIFY(undefined.open(QIODevice::WriteOnly));
    undefined.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nBEGIN:VTODO\r\nUID:null\r\n"
                    "LAST-MODIFIED:20260101T000000Z\r\nDTSTAMP:20260101T000000Z\r\nPRIORITY:0\r\n"
                    "SUMMARY:Null\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    // Closing writes the text out for the exchange to read. The same QFile object is opened again
    // at the end of the test to look at the result.
    undefined.close();

    ExchangeDb db;
    ListAnswers answers;
    {
        TPimFolderStore store(dir.path());
        EX_OutlookToDo_Form->ExchangeToDo(store, 0, false);
    }
    QCOMPARE(EX_OutlookToDo_Form->Counts.DBAdd, 3);
    QCOMPARE(Priorities(db), (QStringList{QStringLiteral("Hoch 1"), QStringLiteral("Null keine"), QStringLiteral("Ohne keine")}));
    // Changed here a second later, the priority left as it is.
    QTest::qWait(1100);
    ExecCommitted(db.Transaction(), QStringLiteral("update T_TD00001 set AUFTXT = AUFTXT || ' erledigt'"));
    {
        TPimFolderStore store(dir.path());
        EX_OutlookToDo_Form->ExchangeToDo(store, 0, false);
    }
    // Level 1 on its own would go out as 3. The 4 expected below therefore shows that the priority
    // in the store stays when it still stands for the level in the database.
    QCOMPARE(EX_OutlookToDo_Form->Counts.OLModify, 3);
    QMap<QString, int> priorities;
    for (const QJsonValue& t : QJsonDocument::fromJson(todoman({QStringLiteral("list"), QStringLiteral("--status"),
                                                                 QStringLiteral("ANY")}))
                                   .array())
        priorities.insert(t[QStringLiteral("summary")].toString(), t[QStringLiteral("priority")].toInt(-1));
    QCOMPARE(priorities, (QMap<QString, int>{{QStringLiteral("Hoch erledigt"), 4},
                                             {QStringLiteral("Null erledigt"), 0},
                                             {QStringLiteral("Ohne erledigt"), 0}}));
    QVERIFY(undefined.open(QIODevice::ReadOnly));
    const QByteArray text = undefined.readAll();
    QVERIFY2(text.contains("PRIORITY:0\r\n") && text.contains("SUMMARY:Null erledigt"), text.constData());
}

KC_TEST_MAIN(TestToDoExchange)
#include "tst_todoexchange.moc"
