// The to-do reminders: the snooze arithmetic, the reminder pass that
// survives an error of its own, and against a real database which to-dos a
// pass shows, what it stores and what the reminder window writes.
#include "addresses/support/AddressTestSupport.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/services/SchedulerService.h"
#include "core/services/ToDoEditorService.h"
#include "data/connection/Global_DBFunctions.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/todo/TD_Reminder.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <stdexcept>

namespace {
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }

// A database in which ANNA writes the to-dos and DORA may only read them;
// the main connection is bound as the user given, tenant 1 open.
struct ToDoDb : KcTest::TestDatabase {
    explicit ToDoDb(const QString& iUser)
    {
        for (const char* sql : {"grant all on T_TD00001 to ANNA", "grant all on T_TD00002 to ANNA",
                                "grant select on T_TD00001 to DORA"})
            IBSQL::Exec(Transaction(), QLatin1String(sql));
        Transaction()->CommitRetaining();
        m_user = Connect(iUser);
        m_userTr = std::make_unique<IBTransaction>();
        m_userTr->SetDefaultDatabase(m_user.get());
        KcTest::BindMainConnection(m_user.get(), m_userTr.get(), iUser);
    }
    ~ToDoDb()
    {
        KcTest::UnbindMainConnection();
        if (m_userTr->InTransaction())
            m_userTr->Commit();
    }
    IBTransaction* UserTransaction() const { return m_userTr.get(); }
    // A to-do due iDueMinutes from now (none: no due date), with a lead of
    // 15 minutes; committed.
    void Insert(int iMANDAT, int iAUFNUM, const QString& iSYSUSR, std::optional<int> iDueMinutes,
                const QString& iISERLE = QStringLiteral("F"), const QString& iREMACT = QStringLiteral("T"))
    {
        IBSQL::Exec(Transaction(),
                    QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, ISERLE, ERLDAT, "
                                   "REMACT, REMMIN) values (:M, :N, :T, :U, current_timestamp, :E, :D, :R, 15)"),
                    {{"M", iMANDAT},
                     {"N", iAUFNUM},
                     {"T", QStringLiteral("Aufgabe %1").arg(iAUFNUM)},
                     {"U", iSYSUSR},
                     {"E", iISERLE},
                     {"D", iDueMinutes ? QVariant(Now().addSecs(60 * *iDueMinutes)) : QVariant()},
                     {"R", iREMACT}});
        Transaction()->CommitRetaining();
    }
    // REMACT and REMMIN of a to-do as another connection reads them.
    QString Reminder(int iAUFNUM) const
    {
        auto db = Connect();
        IBTransaction t;
        t.SetDefaultDatabase(db.get());
        const QVariantList r = IBSQL::SelectRows(&t, QStringLiteral("select REMACT, REMMIN from T_TD00001 where "
                                                                    "MANDAT = 1 and AUFNUM = :N"),
                                                 {{"N", iAUFNUM}})
                                   .value(0);
        t.Commit();
        return r.value(0).toString() + QLatin1Char('/') + r.value(1).toString();
    }
    static QDateTime Now()
    {
        const QDateTime now = QDateTime::currentDateTime();
        return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    }

private:
    std::unique_ptr<IBDatabase> m_user;
    std::unique_ptr<IBTransaction> m_userTr;
};

// The editor the reminder window opens: which to-do it was asked for.
struct RecordingToDoEditor : ToDoEditorService {
    int EditToDo(QWidget*, const TToDoEditRequest& iRequest) override
    {
        Opened << iRequest.AUFNUM;
        return 0;
    }
    QList<int> Opened;
};

QList<int> Numbers(const QList<TDueToDo>& iToDos)
{
    QList<int> numbers;
    for (const TDueToDo& t : iToDos)
        numbers << t.AUFNUM;
    return numbers;
}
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

    // Only ANNA's open to-dos of tenant 1 whose reminder is on and due are
    // shown, in due order; each is set to reminded and committed before it
    // is shown, so the next pass shows none of them again.
    void thePassShowsTheDueToDosOfTheUser()
    {
        ToDoDb db(QStringLiteral("ANNA"));
        const struct {
            int AUFNUM;
            const char* What;
            int MANDAT;
            const char* SYSUSR;
            std::optional<int> Due; // minutes from now
            const char* ISERLE;
            const char* REMACT;
        } todos[] = {
            {1, "due an hour ago", 1, "ANNA", -60, "F", "T"},
            {2, "due in 10 minutes (lead 15)", 1, "ANNA", 10, "F", "T"},
            {3, "due tomorrow", 1, "ANNA", 24 * 60, "F", "T"},
            {4, "done", 1, "ANNA", -60, "T", "T"},
            {5, "reminded already", 1, "ANNA", -60, "F", "F"},
            {6, "another user's", 1, "BERT", -60, "F", "T"},
            {7, "another tenant's", 2, "ANNA", -60, "F", "T"},
            {8, "no due date", 1, "ANNA", std::nullopt, "F", "T"},
            {9, "due yesterday", 1, "ANNA", -24 * 60, "F", "T"},
        };
        for (const auto& t : todos)
            db.Insert(t.MANDAT, t.AUFNUM, QLatin1String(t.SYSUSR), t.Due, QLatin1String(t.ISERLE),
                      QLatin1String(t.REMACT));
        TShownToDos shown;
        QList<int> seen;
        QStringList stateWhenShown;
        RunToDoReminders(db.UserTransaction(), 1, QStringLiteral("ANNA"), ReminderNow(), false, shown, [&](const TDueToDo& t) {
            seen << t.AUFNUM;
            stateWhenShown << db.Reminder(t.AUFNUM);
        });
        QCOMPARE(seen, QList<int>({9, 1, 2}));
        QCOMPARE(stateWhenShown, QStringList({"F/15", "F/15", "F/15"})); // committed before its window
        QCOMPARE(db.Reminder(3), QStringLiteral("T/15"));
        QCOMPARE(Numbers(DueToDos(db.UserTransaction(), 1, QStringLiteral("ANNA"), ReminderNow())), QList<int>());
    }

    // A user who may only read the table: REMACT stays 'T', and each due
    // to-do is shown once per due time rather than at every tick.
    void aReadOnlyUserSeesEachReminderOncePerDueTime()
    {
        ToDoDb db(QStringLiteral("DORA"));
        QVERIFY(Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_TD00001")));
        db.Insert(1, 1, QStringLiteral("DORA"), -30);
        TShownToDos shown;
        QList<int> seen;
        const auto pass = [&] {
            RunToDoReminders(db.UserTransaction(), 1, QStringLiteral("DORA"), ReminderNow(), true, shown,
                             [&](const TDueToDo& t) { seen << t.AUFNUM; });
        };
        pass();
        pass();
        QCOMPARE(seen, QList<int>{1});
        QCOMPARE(db.Reminder(1), QStringLiteral("T/15"));
        KcTest::ExecCommitted(db.Transaction(),
                              QStringLiteral("update T_TD00001 set ERLDAT = ERLDAT - 1 where AUFNUM = 1"));
        pass();
        QCOMPARE(seen, QList<int>({1, 1}));
    }

    // The timer's pass through the organizer's scheduler service: the due
    // to-do comes in the modal window "Aufgaben Erinnerung" and is reminded.
    void theTimersPassOpensTheReminderWindow()
    {
        ToDoDb db(QStringLiteral("ANNA"));
        db.Insert(1, 1, QStringLiteral("ANNA"), -5);
        RegisterOrganizerSubsystem();
        QStringList windows;
        KcTest::OnNextModal([&windows](QWidget* w) {
            auto* form = qobject_cast<TTD_Reminder_Form*>(w);
            QVERIFY(form);
            windows << form->windowTitle() + "|" + form->Grid->topLevelItem(0)->text(0);
        });
        Services::Scheduler().CheckReminder();
        Services::ResetServices();
        QCOMPARE(windows, QStringList{"Aufgaben Erinnerung|Aufgabe 1"});
        QCOMPARE(db.Reminder(1), QStringLiteral("F/15"));
    }

    // The snooze and the check read one clock: snoozed by 10 minutes on a
    // workstation whose clock is three hours ahead of the database's, the
    // to-do is due again 10 minutes later by that clock, not before.
    void aSnoozedReminderComesBackByTheSameClock()
    {
        ToDoDb db(QStringLiteral("ANNA"));
        db.Insert(1, 4, QStringLiteral("ANNA"), -20, QStringLiteral("F"), QStringLiteral("F"));
        const QDateTime erldat = ToDoDb::Now().addSecs(-20 * 60);
        KcTest::ExecCommitted(db.Transaction(), QStringLiteral("update T_TD00001 set ERLDAT = :D where AUFNUM = 4"),
                              {{QStringLiteral("D"), erldat}});
        const QDateTime snoozedAt = erldat.addSecs(3 * 3600 + 20 * 60);
        {
            KcTest::SelfClosing<TTD_Reminder_Form> window;
            window->Now = [snoozedAt] { return snoozedAt; };
            window->show();
            window->LoadReminder(4, QStringLiteral("Aufgabe 4"), QDate(), erldat);
            window->EditREMMIN->setCurrentIndex(window->EditREMMIN->findData(10));
            window->ButtonSnooze->click();
        }
        const auto due = [&](int minutes) {
            return Numbers(DueToDos(db.UserTransaction(), 1, QStringLiteral("ANNA"), snoozedAt.addSecs(60 * minutes)));
        };
        QCOMPARE(due(9), QList<int>());
        QCOMPARE(due(10), QList<int>{4});
    }

    // "Erneuter Hinweis" by 10 minutes at 10:20 of a to-do due 10:00 stores
    // the lead -30 and switches the reminder on again; the choice is kept
    // for the next window. "Bestätigen und Aufgabe zeigen" opens the to-do.
    void snoozeWritesTheLeadAndTheWindowKeepsItsChoice()
    {
        ToDoDb db(QStringLiteral("ANNA"));
        db.Insert(1, 4, QStringLiteral("ANNA"), -20, QStringLiteral("F"), QStringLiteral("F"));
        const QDateTime due = ToDoDb::Now().addSecs(-20 * 60);
        {
            KcTest::SelfClosing<TTD_Reminder_Form> window;
            window->Now = [due] { return due.addSecs(20 * 60); };
            window->show();
            window->LoadReminder(4, QStringLiteral("Aufgabe 4"), QDate(), due);
            QCOMPARE(window->Grid->topLevelItem(0)->text(0), QStringLiteral("Aufgabe 4"));
            QCOMPARE(window->EditREMMIN->currentData().toInt(), 10); // the design value
            window->EditREMMIN->setCurrentIndex(window->EditREMMIN->findData(10));
            window->ButtonSnooze->click();
            QVERIFY(!window.get() || !window->isVisible());
        }
        QCOMPARE(db.Reminder(4), QStringLiteral("T/-30"));
        auto recording = std::make_unique<RecordingToDoEditor>();
        RecordingToDoEditor& editor = *recording;
        Services::Install(std::unique_ptr<ToDoEditorService>(std::move(recording)));
        {
            KcTest::SelfClosing<TTD_Reminder_Form> window;
            window->show();
            window->LoadReminder(4, QStringLiteral("Aufgabe 4"), QDate(), due);
            QCOMPARE(window->EditREMMIN->currentData().toInt(), 10);
            window->EditREMMIN->setCurrentIndex(window->EditREMMIN->findData(60));
            window->ButtonShow->click();
        }
        QCOMPARE(editor.Opened, QList<int>{4});
        Services::ResetServices();
        KcTest::SelfClosing<TTD_Reminder_Form> again;
        QCOMPARE(again->EditREMMIN->currentData().toInt(), 60);
    }
};

KC_TEST_MAIN(TestToDoReminder)
#include "tst_todoreminder.moc"
