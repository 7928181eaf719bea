// The to-do reminders: the snooze arithmetic and the reminder pass that
// survives an error of its own.
#include "support/TestMain.h"

#include "organizer/todo/TD_Reminder.h"

#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }
} // namespace

class TestToDoReminder : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void snoozeLead_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("lead");
        // due 10:00, snoozed at 10:20 by 10 minutes: again at 10:30
        QTest::newRow("after due") << "2026-03-02 10:20" << "2026-03-02 10:00" << 10 << -30;
        QTest::newRow("before due") << "2026-03-02 09:45" << "2026-03-02 10:00" << 5 << 10;
        QTest::newRow("lead 0 becomes 1") << "2026-03-02 09:50" << "2026-03-02 10:00" << 10 << 1;
        QTest::newRow("a day") << "2026-03-02 10:00" << "2026-03-02 10:00" << 1440 << -1440;
    }
    void snoozeLead()
    {
        QFETCH(QString, now);
        QFETCH(QString, due);
        QFETCH(int, minutes);
        QFETCH(int, lead);
        const QDateTime erldat = At(due.toLatin1());
        QCOMPARE(SnoozeLead(At(now.toLatin1()), erldat, minutes), lead);
        // the reminder time the database derives: now + minutes (but for the 0 -> 1 case)
        if (lead != 1)
            QCOMPARE(erldat.addSecs(-60 * lead), At(now.toLatin1()).addSecs(60 * minutes));
    }
    void snoozeChoicesAreTheWindowsList()
    {
        QCOMPARE(SnoozeChoices().size(), 15);
        QCOMPARE(SnoozeChoices().first().Minutes, 5);
        QCOMPARE(SnoozeChoices().last().Minutes, 20160);
    }

    // A pass that throws: the timer runs again, the error is shown once while
    // it repeats and again after a pass succeeded in between.
    void aFailingPassRunsAgainAtTheNextTick()
    {
        QStringList shown;
        TReminderPass pass([&shown](const std::exception& e) { shown << QString::fromLatin1(e.what()); });
        QTimer timer;
        timer.setInterval(60000);
        timer.start();
        int runs = 0;
        bool fail = true;
        const auto tick = [&] {
            pass.Run(&timer, true, [&] {
                ++runs;
                QVERIFY(!timer.isActive()); // stopped while the pass runs
                if (fail)
                    throw std::runtime_error("Tabelle gesperrt");
            });
        };
        tick();
        QVERIFY(timer.isActive());
        tick();
        QCOMPARE(runs, 2);
        QCOMPARE(shown, QStringList{"Tabelle gesperrt"});
        fail = false;
        tick();
        fail = true;
        tick();
        QCOMPARE(shown, QStringList({"Tabelle gesperrt", "Tabelle gesperrt"}));
        QVERIFY(timer.isActive());
        // reminders off: the pass runs once, the timer stays off
        pass.Run(&timer, false, [&] { ++runs; });
        QCOMPARE(runs, 5);
        QVERIFY(!timer.isActive());
    }

    // Without the right to write the table a due to-do is shown once per due
    // time, not at every tick.
    void aReadOnlyTableShowsEachReminderOnce()
    {
        TShownToDos shown;
        const QDateTime due = At("2026-03-02 10:00");
        QVERIFY(shown.FirstTime(7, due));
        QVERIFY(!shown.FirstTime(7, due));
        QVERIFY(shown.FirstTime(8, due));
        QVERIFY(shown.FirstTime(7, due.addSecs(3600))); // moved by the user: shown again
    }
};

KC_TEST_MAIN(TestToDoReminder)
#include "tst_todoreminder.moc"
