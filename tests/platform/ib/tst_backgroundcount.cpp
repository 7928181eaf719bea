// Counting a dataset's rows on a worker thread over a connection of its own:
// the answer, the rows the dataset's transaction has not committed, a commit
// while counting, cancelling and a connection that cannot be made.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBBackgroundCount.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThreadPool>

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
    QVERIFY(counter.Request(&q));
    QTest::qWait(300);
    QVERIFY(counter.Running());
    counter.Cancel();
    QVERIFY(!counter.Running());
    QThreadPool::globalInstance()->waitForDone();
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

KC_TEST_MAIN(TestBackgroundCount)
#include "tst_backgroundcount.moc"
