// Database events arrive on the user-interface thread once the posting
// transaction commits, with the count since the last delivery.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBEvents.h"
#include "platform/ib/IBSQL.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <atomic>
#include <thread>

class TestIBEvents : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void deliveredAfterCommit_data();
    void deliveredAfterCommit();
    void manyNamesAcrossGroups();
    void endedWhileAnswersCome();
};

namespace {
void Post(IBTransaction* tr, const QString& name)
{
    IBSQL::Exec(tr, QStringLiteral("execute block as begin post_event '%1'; end").arg(name));
}

void Check(IBDatabase* listenDb, IBDatabase* postDb)
{
    IBEvents events;
    events.Database = listenDb;
    events.Events = QStringList{"T_ST00100:1", "T_ST00100:2"};
    events.RegisterEvents();
    QSignalSpy spy(&events, &IBEvents::EventAlert);
    // The first answer of the server only sets the counts.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);

    IBTransaction tr;
    tr.SetDefaultDatabase(postDb);
    Post(&tr, "T_ST00100:1");
    Post(&tr, "T_ST00100:1");
    Post(&tr, "T_ST00100:3"); // not registered
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0); // not before the commit
    tr.CommitRetaining();
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("T_ST00100:1"));
    QCOMPARE(spy.at(0).at(1).toInt(), 2); // one delivery per commit, counting both posts

    Post(&tr, "T_ST00100:2");
    tr.Commit();
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QString("T_ST00100:2"));

    events.UnRegisterEvents();
    QVERIFY(!events.Registered());
    Post(&tr, "T_ST00100:2");
    tr.Commit();
    QTest::qWait(200);
    QCOMPARE(spy.count(), 2);
}
}

void TestIBEvents::deliveredAfterCommit_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

void TestIBEvents::deliveredAfterCommit()
{
    QFETCH(bool, server);
    if (server) {
        if (!KcTest::ServerDatabase::Available())
            QSKIP("no Firebird server (run through the test command)");
        KcTest::ServerDatabase sdb;
        auto a = sdb.Connect();
        auto b = sdb.Connect();
        Check(a.get(), b.get());
    } else {
        KcTest::TestDatabase db;
        auto other = db.Connect();
        Check(db.Database(), other.get());
    }
}

void TestIBEvents::manyNamesAcrossGroups()
{
    KcTest::TestDatabase db;
    IBEvents events;
    events.Database = db.Database();
    for (int i = 0; i < 40; ++i)
        events.Events << QStringLiteral("E%1:1").arg(i);
    events.RegisterEvents();
    QSignalSpy spy(&events, &IBEvents::EventAlert);
    QTest::qWait(200);
    auto other = db.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(other.get());
    Post(&tr, "E3:1");
    Post(&tr, "E37:1");
    tr.Commit();
    QTRY_COMPARE(spy.count(), 2);
    QStringList got{spy.at(0).at(0).toString(), spy.at(1).at(0).toString()};
    got.sort();
    QCOMPARE(got, QStringList({"E37:1", "E3:1"}));
}

// The engine answers on a thread of its own, the first time at once: a
// registration ended while an answer is on its way (the import ends them
// right after they were made, while others post) must not leave that thread
// calling into freed memory.
void TestIBEvents::endedWhileAnswersCome()
{
    KcTest::TestDatabase db;
    std::atomic<bool> done = false;
    std::thread poster([&db, &done] {
        auto other = db.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(other.get());
        while (!done) {
            Post(&tr, "T_ST00100:1");
            tr.Commit();
        }
    });
    IBEvents events;
    events.Database = db.Database();
    events.Events = QStringList{"T_ST00100:1", "T_ST00100:2"};
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        events.RegisterEvents();
        if (timer.elapsed() % 3 == 0)
            QCoreApplication::processEvents();
        events.UnRegisterEvents();
    }
    done = true;
    poster.join();
    events.RegisterEvents();
    QSignalSpy spy(&events, &IBEvents::EventAlert);
    QTest::qWait(200);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.Database());
    Post(&tr, "T_ST00100:2");
    tr.Commit();
    QTRY_COMPARE(spy.count(), 1);
}

KC_TEST_MAIN(TestIBEvents)
#include "tst_ibevents.moc"
