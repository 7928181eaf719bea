// Counting a dataset's rows on a worker thread over a connection of its own:
// the answer, the rows the dataset's transaction has not committed, a commit
// while counting, cancelling and a connection that cannot be made; the
// connections kept for the next reading, and closed with the program's.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBBackgroundConnections.h"
#include "platform/ib/IBBackgroundCount.h"
#include "platform/ib/IBConnectionCopy.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

void AppendRow(IBTable& t, int id)
{
    t.Append();
    t.FieldByName("ID")->SetAsInteger(id);
    t.Post();
}

// A database with the open table T_NUM of that many numbered rows.
struct NumberedTable {
    explicit NumberedTable(int rows)
    {
        KcTest::CreateNumberedTable(db.Transaction(), rows);
        t.Database = db.Database();
        t.TableName = "T_NUM";
        t.Open();
    }
    KcTest::TestDatabase db;
    IBTable t;
};

} // namespace

class TestBackgroundCount : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void countsOnAConnectionOfItsOwn();
    void commitWhileCountingCountsAgain();
    void cancelStopsTheStatement();
    void noSecondConnectionNoCount();
    void limitStopsTheCount_data();
    void limitStopsTheCount();
    void readingsKeepTheirConnection();
    void closingLeavesNoConnectionBehind();
    void closingWaitsForAConnectionBeingMade();
    void idleConnectionsClose();
};

void TestBackgroundCount::countsOnAConnectionOfItsOwn()
{
    NumberedTable fixture(3000);
    KcTest::TestDatabase& db = fixture.db;
    IBTable& t = fixture.t;
    // Posted and not committed: the other connection does not see it.
    AppendRow(t, 3001);

    IBBackgroundCount counter;
    QSignalSpy counted(&counter, &IBBackgroundCount::Counted);
    QVERIFY(counter.Request(&t));
    QVERIFY(counter.Running());
    QCOMPARE(counter.Count(&t), -1);
    QVERIFY(counted.wait(30000)); // a loaded machine may be slow
    QCOMPARE(counted.takeFirst().at(0).toInt(), 3001);
    QCOMPARE(counter.Count(&t), 3001);
    QVERIFY(!counter.Running());
    QVERIFY(!t.AllFetched());

    // Deleted here: counts at once; asked again for the same opening: no new count.
    t.First();
    t.Delete();
    t.Delete();
    QCOMPARE(counter.Count(&t), 2999);
    QVERIFY(counter.Request(&t));
    QVERIFY(!counter.Running());

    // Reopened: nothing known until counted anew.
    t.Refresh();
    QCOMPARE(counter.Count(&t), -1);
    QVERIFY(counter.Request(&t));
    QVERIFY(counted.wait(30000));
    QCOMPARE(counter.Count(&t), 2999);
    t.Close();
    QCOMPARE(counter.Count(&t), -1);
    QVERIFY(!counter.Request(&t));
}

void TestBackgroundCount::commitWhileCountingCountsAgain()
{
    NumberedTable fixture(2000);
    KcTest::TestDatabase& db = fixture.db;
    IBTable& t = fixture.t;
    IBBackgroundCount counter;
    QSignalSpy counted(&counter, &IBBackgroundCount::Counted);
    QVERIFY(counter.Request(&t));
    // The worker has counted; its answer waits for the event loop while a
    // row is posted and committed.
    QThreadPool::globalInstance()->waitForDone();
    AppendRow(t, 2001);
    db.Transaction()->CommitRetaining();
    QVERIFY(counter.Running());
    QVERIFY(counted.wait(30000));
    QCOMPARE(counted.size(), 1);
    QCOMPARE(counter.Count(&t), 2001);
}

void TestBackgroundCount::cancelStopsTheStatement()
{
    KcTest::TestDatabase db;
    IBQuery q;
    q.Database = db.Database();
    // Counting it runs for minutes unless stopped; its first rows come at once.
    q.SetSQL("select a.RDB$TYPE from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d");
    q.Open();
    QElapsedTimer clock;
    clock.start();
    IBBackgroundCount counter;
    QSignalSpy counted(&counter, &IBBackgroundCount::Counted);
    const int open = IBBackgroundStats().Open;
    QVERIFY(counter.Request(&q));
    QTest::qWait(300);
    QVERIFY(counter.Running());
    counter.Cancel();
    QVERIFY(!counter.Running());
    QThreadPool::globalInstance()->waitForDone();
    // A cancelled connection is not kept: the cancel could stop its next
    // statement.
    QCOMPARE(IBBackgroundStats().Open, open);
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    QCoreApplication::processEvents();
    QVERIFY(counted.isEmpty());
    QCOMPARE(counter.Count(&q), -1);
    // The dataset's own connection goes on.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select 1 from RDB$DATABASE").toInt(), 1);
    QVERIFY(q.RecordCount() > 0);
}

void TestBackgroundCount::noSecondConnectionNoCount()
{
    NumberedTable fixture(10);
    KcTest::TestDatabase& db = fixture.db;
    IBTable& t = fixture.t;
    // Connected already; a second connection finds no file.
    db.Database()->DatabaseName += QStringLiteral(".fehlt");
    IBBackgroundCount counter;
    QSignalSpy counted(&counter, &IBBackgroundCount::Counted);
    QVERIFY(counter.Request(&t));
    QVERIFY(counted.wait(30000));
    QCOMPARE(counted.takeFirst().at(0).toInt(), -1);
    QCOMPARE(counter.Count(&t), -1);
    // Not tried again for the same opening.
    QVERIFY(counter.Request(&t));
    QVERIFY(!counter.Running());
}

void TestBackgroundCount::limitStopsTheCount_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("atLimit");
    QTest::newRow("more rows than the limit") << 1001 << 1001 << true;
    QTest::newRow("as many rows as the limit") << 3000 << 3000 << true;
    QTest::newRow("fewer rows than the limit") << 3001 << 3000 << false;
    QTest::newRow("no limit") << -1 << 3000 << false;
}

void TestBackgroundCount::limitStopsTheCount()
{
    QFETCH(int, limit);
    QFETCH(int, count);
    QFETCH(bool, atLimit);
    NumberedTable fixture(3000);
    IBBackgroundCount counter;
    QSignalSpy counted(&counter, &IBBackgroundCount::Counted);
    counter.SetLimit(limit);
    QVERIFY(counter.Request(&fixture.t));
    QVERIFY(counted.wait(30000));
    QCOMPARE(counted.takeFirst().at(0).toInt(), count);
    QCOMPARE(counter.AtLimit(), atLimit);
    QVERIFY(!fixture.t.AllFetched());
}

// Readings one after another (a count, the row of a statement, a count
// again) take the connection the first one opened, each in a transaction of
// its own that sees what was committed before it began.
void TestBackgroundCount::readingsKeepTheirConnection()
{
    NumberedTable fixture(100);
    IBTable& t = fixture.t;
    IBBackgroundCount counter;
    IBBackgroundRow row;
    QSignalSpy counted(&counter, &IBBackgroundCount::Counted);
    QSignalSpy done(&row, &IBBackgroundRow::Done);
    const TIBBackgroundStats before = IBBackgroundStats();
    QVERIFY(counter.Request(&t));
    QVERIFY(counted.wait(30000));
    QCOMPARE(counter.Count(&t), 100);

    AppendRow(t, 101);
    fixture.db.Transaction()->CommitRetaining();
    const QString sql = "select count(*), max(ID) from T_NUM";
    QVERIFY(row.Request(&t, sql));
    QVERIFY(done.wait(30000));
    const QVariantList values = row.Row(&t, sql);
    QCOMPARE(values.size(), 2);
    QCOMPARE(values.at(0).toInt(), 101);
    QCOMPARE(values.at(1).toInt(), 101);

    AppendRow(t, 102);
    fixture.db.Transaction()->CommitRetaining();
    t.Refresh();
    QVERIFY(counter.Request(&t));
    QVERIFY(counted.wait(30000));
    QCOMPARE(counter.Count(&t), 102);

    const TIBBackgroundStats after = IBBackgroundStats();
    QCOMPARE(after.Readings - before.Readings, 3);
    QCOMPARE(after.Opened - before.Opened, 1);
    QCOMPARE(after.Reused - before.Reused, 2);
}

// The program's connection closes while a reading runs beside and after
// one left its connection idle: the reading is cancelled, and no connection
// of the program stays on the database; the idle one never counted as a
// user.
void TestBackgroundCount::closingLeavesNoConnectionBehind()
{
    KcTest::TestDatabase db;
    IBQuery q;
    q.Database = db.Database();
    q.SetSQL("select RDB$RELATION_ID from RDB$RELATIONS");
    q.Open();
    IBBackgroundCount counter;
    QSignalSpy counted(&counter, &IBBackgroundCount::Counted);
    QVERIFY(counter.Request(&q));
    QVERIFY(counted.wait(30000));
    QVERIFY(counter.Count(&q) > 0);
    QCOMPARE(db.Database()->AttachedUsers().size(), 1);

    // Counting it runs for minutes unless stopped.
    q.Close();
    q.SetSQL("select a.RDB$TYPE from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d");
    q.Open();
    const int open = IBBackgroundStats().Open;
    QVERIFY(counter.Request(&q));
    QTRY_VERIFY_WITH_TIMEOUT(IBBackgroundStats().Open > open, 30000);
    QTest::qWait(100);
    QVERIFY(counter.Running());
    q.Close(); // the reading beside goes on
    QElapsedTimer clock;
    clock.start();
    db.Database()->Close();
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(IBBackgroundStats().Open, open);
    // Alone with the database: it can be dropped.
    const auto other = db.Connect();
    other->DropDatabase();
    QVERIFY(!QFile::exists(db.FileName()));
}

// A reading that began to make its connection as the program's connection
// closed (a count started anew by the closing commit): closing waits until
// that connection is made and closed again, so that nothing holds the
// database afterwards.
void TestBackgroundCount::closingWaitsForAConnectionBeingMade()
{
    KcTest::TestDatabase db;
    const std::shared_ptr<TIBBackgroundConnections> set = IBBackgroundConnectionsOf(db.Database());
    QVERIFY(set);
    const TIBConnectionCopy copy = TIBConnectionCopy::Of(*db.Database());
    const int open = IBBackgroundStats().Open;
    // The attach waits while the gate is held (as while a setting changes).
    std::unique_lock gate(IBAttachGate());
    bool taken = true;
    std::thread reading([&] {
        bool reused = false;
        taken = bool(set->Take(copy, true, &reused));
    });
    QTRY_COMPARE_WITH_TIMEOUT(IBBackgroundStats().Opening, 1, 60000);
    std::atomic<bool> closed{false};
    std::thread closing([&] {
        set->Close();
        closed = true;
    });
    QTest::qWait(200);
    QVERIFY(!closed);
    gate.unlock();
    reading.join();
    closing.join();
    QVERIFY(!taken);
    QCOMPARE(IBBackgroundStats().Opening, 0);
    QCOMPARE(IBBackgroundStats().Open, open);
}

// A connection left idle closes after the idle time without a reading.
void TestBackgroundCount::idleConnectionsClose()
{
    struct IdleTime {
        int kept = TIBBackgroundConnections::IdleTime();
        ~IdleTime() { TIBBackgroundConnections::SetIdleTime(kept); }
    } restore;
    TIBBackgroundConnections::SetIdleTime(0);
    NumberedTable fixture(10);
    const int open = IBBackgroundStats().Open;
    IBBackgroundCount counter;
    QSignalSpy counted(&counter, &IBBackgroundCount::Counted);
    QVERIFY(counter.Request(&fixture.t));
    QVERIFY(counted.wait(30000));
    QTRY_COMPARE_WITH_TIMEOUT(IBBackgroundStats().Open, open, 30000);
}

KC_TEST_MAIN(TestBackgroundCount)
#include "tst_backgroundcount.moc"
