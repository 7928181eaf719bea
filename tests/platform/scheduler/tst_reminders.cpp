// Reminders with an injected clock: when they are due, the alert hook that
// may suppress one, the show-window hook, dismissing and snoozing (per
// resource and for series), the state text, the reminder window's buttons
// and the due-time text.
#include "support/TestMain.h"

#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/ReminderWindow.h"
#include "platform/scheduler/SchedulerReminders.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }

// A storage with ANNA and BERT and a clock the test sets.
struct Fixture {
    TSchedulerStorage storage;
    // Earlier than the due time of any reminder the tests add, so each test starts with nothing
    // due.
    QDateTime now = At("2026-01-05 08:00");
    // Initialised from storage, so it has to be declared after it.
    TSchedulerReminders* reminders = storage.Reminders();
    QStringList alerts;
    int windows = 0;
    Fixture()
    {
        storage.AddResource(QStringLiteral("ANNA"), QStringLiteral("ANNA"));
        storage.AddResource(QStringLiteral("BERT"), QStringLiteral("BERT"));
        // Read anew at each check, so setting now is enough to move time. The lambdas hold this,
        // so a Fixture must not be copied or moved.
        reminders->Clock = [this] { return now; };
        // Keeps a real window from opening; the show-window hook below is still called and
        // counted.
        reminders->ShowWindow = false;
        // The flag is left as it comes, which lets the reminder through to the list.
        reminders->OnAlertReminder = [this](const TSchedulerReminder& r, bool&) {
            alerts << r.Event->Caption + QLatin1Char('/') + r.ResourceID.toString();
        };
        reminders->OnShowReminderWindow = [this] { ++windows; };
        // Comes last, so that no check can run before the test's clock and hooks are in place.
        reminders->SetActive(true);
    }
    // Posts a one-hour appointment with its reminder on. The pointer returned is the event the
    // storage goes on using, so a test may change it later without posting again, as
    // dueDismissSnooze does with "Ohne".
    TSchedulerEventPtr Add(const char* caption, const char* start, int minutes, const QStringList& resources)
    {
        auto e = storage.CreateEvent();
        e->Caption = QString::fromUtf8(caption);
        e->Start = At(start);
        e->Finish = e->Start.addSecs(3600);
        e->ReminderMinutesBeforeStart = minutes;
        // The due time is set along with the minutes: 15 minutes before 09:00 gives 08:45.
        e->ReminderDate = e->Start.addSecs(-60 * minutes);
        e->SetReminderOn(true);
        e->SetResourceIDs(resources);
        storage.PostEvent(e);
        return e;
    }
    // Gives the list as text in its own order. Unless reminders are kept by resource the ID is
    // empty, hence entries such as "Früh/".
    QStringList Items() const
    {
        QStringList out;
        for (const TSchedulerReminder& r : reminders->Items())
            out << r.Event->Caption + QLatin1Char('/') + r.ResourceID.toString();
        return out;
    }
};
} // namespace

// Tests that need a storage build their own Fixture, so clock, list and hooks start afresh. The
// due-time routine is shared by the whole program and has to be put back by the test that changes
// it.
class TestReminders : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void dueDismissSnooze();
    void byResourceAndSuppressed();
    void seriesRemindOfTheCurrentOccurrence();
    void stateText();
    void windowButtons();
    void dueTimeText_data();
    void dueTimeText();
};

void TestReminders::dueDismissSnooze()
{
    Fixture f;
    f.Add("Früh", "2026-01-05 09:00", 15, {"ANNA"});
    auto late = f.Add("Spät", "2026-01-05 10:00", 30, {"ANNA"});
    auto off = f.Add("Ohne", "2026-01-05 09:00", 15, {"ANNA"});
    // Same times as "Früh", but switched off after posting, so it must not turn up beside it
    // below.
    off->SetReminderOn(false);
    f.reminders->CheckReminders();
    QCOMPARE(f.Items(), QStringList());
    QCOMPARE(f.windows, 0);

    // Exactly the due time of "Früh"; the due minute itself counts.
    f.now = At("2026-01-05 08:45");
    f.reminders->CheckReminders();
    QCOMPARE(f.Items(), QStringList({"Früh/"}));
    QCOMPARE(f.alerts, QStringList({"Früh/"}));
    QCOMPARE(f.windows, 1);
    f.reminders->CheckReminders(); // nothing new: no second alert or window
    QCOMPARE(f.alerts.size(), 1);
    QCOMPARE(f.windows, 1);

    // Now "Spät" is due as well. "Früh" stays listed although it began at 09:00, and the one new
    // entry calls the window hook once more.
    f.now = At("2026-01-05 09:30");
    f.reminders->CheckReminders();
    QCOMPARE(f.Items(), QStringList({"Früh/", "Spät/"}));
    QCOMPARE(f.windows, 2);

    // Snoozed ten minutes: off the list until then, then due again.
    f.reminders->Snooze(f.reminders->Items()[1], 10);
    QCOMPARE(f.Items(), QStringList({"Früh/"}));
    // Resource key, time and occurrence index, parted by tabs. The star stands for all resources,
    // 09:30 plus ten minutes gives 09:40, and -1 means no occurrence of a series.
    QCOMPARE(late->ReminderResourcesData, QStringLiteral("*\t2026-01-05T09:40:00\t-1"));
    f.now = At("2026-01-05 09:39");
    f.reminders->CheckReminders();
    QCOMPARE(f.Items(), QStringList({"Früh/"}));
    f.now = At("2026-01-05 09:40");
    f.reminders->CheckReminders();
    QCOMPARE(f.Items(), QStringList({"Früh/", "Spät/"}));

    f.reminders->Dismiss(f.reminders->Items()[0]);
    QCOMPARE(f.Items(), QStringList({"Spät/"}));
    f.reminders->DismissAll();
    // A day later, to show that a dismissal doesn't run out as a snooze does.
    f.now = At("2026-01-06 12:00");
    f.reminders->CheckReminders();
    QCOMPARE(f.Items(), QStringList());
    // The dismissal has replaced the snooze entry instead of adding a second one; a dash takes the
    // place of the time.
    QCOMPARE(late->ReminderResourcesData, QStringLiteral("*\t-\t-1"));

    // The timer checks by itself while active; inactive reminders are not checked.
    f.Add("Neu", "2026-01-06 12:00", 15, {"ANNA"});
    f.reminders->SetCheckInterval(10);
    // Nobody calls CheckReminders() here. The macro keeps the event loop running while it waits,
    // which lets the timer fire.
    QTRY_COMPARE(f.Items(), QStringList({"Neu/"}));
    f.reminders->SetActive(false);
    f.Add("Später", "2026-01-06 12:00", 15, {"ANNA"});
    f.reminders->CheckReminders();
    // Gives a timer that is still running the chance to fire. "Neu" stays listed, as switching off
    // doesn't empty the list.
    QTest::qWait(50);
    QCOMPARE(f.Items(), QStringList({"Neu/"}));
}

void TestReminders::byResourceAndSuppressed()
{
    Fixture f;
    // One event now gives a reminder for each of its resources instead of a single one with an
    // empty ID.
    f.reminders->ReminderByResource = true;
    // The alert of BERT's reminder is suppressed (the calendar does so for
    // other users); it is not asked again.
    f.reminders->OnAlertReminder = [&f](const TSchedulerReminder& r, bool& show) {
        f.alerts << r.Event->Caption + QLatin1Char('/') + r.ResourceID.toString();
        // False keeps the reminder off the list. The call is noted before that, so alerts shows
        // both resources.
        show = r.ResourceID.toString() == QLatin1String("ANNA");
    };
    auto shared = f.Add("Gemeinsam", "2026-01-05 09:00", 15, {"ANNA", "BERT", "CARL"});
    f.now = At("2026-01-05 08:50");
    f.reminders->CheckReminders();
    QCOMPARE(f.alerts, QStringList({"Gemeinsam/ANNA", "Gemeinsam/BERT"})); // CARL is no resource here
    QCOMPARE(f.Items(), QStringList({"Gemeinsam/ANNA"}));
    f.reminders->CheckReminders();
    QCOMPARE(f.alerts.size(), 2);
    // ANNA's dismissal leaves BERT's reminder as it was.
    f.reminders->Dismiss(f.reminders->Items()[0]);
    QCOMPARE(shared->ReminderResourcesData, QStringLiteral("ANNA\t-\t-1"));
    // Goes by time and stored states, not by what the alert hook decided, so BERT's suppressed
    // reminder is here though Items() lacks it.
    const std::vector<TSchedulerReminder> due = f.reminders->DueReminders();
    // QCOMPARE wants the same type on both sides, hence size_t.
    QCOMPARE(due.size(), size_t(1));
    QCOMPARE(due[0].ResourceID.toString(), QStringLiteral("BERT"));
}

void TestReminders::seriesRemindOfTheCurrentOccurrence()
{
    Fixture f;
    TRecurrenceInfo daily;
    daily.Start = At("2026-01-05 09:00");
    daily.Kind = TRecurrenceKind::rkDaily;
    auto series = f.Add("Täglich", "2026-01-05 09:00", 30, {"ANNA"});
    // Posted as a single event first, then turned into a pattern and posted again. ReminderDate
    // stays at 08:30 on the first day, so the later due times must come from the rule.
    series->EventType = TEventType::etPattern;
    series->RecurrenceInfo = EncodeRecurrenceInfo(daily);
    f.storage.PostEvent(series);
    f.now = At("2026-01-07 08:40");
    f.reminders->CheckReminders();
    QCOMPARE(f.reminders->Items().size(), size_t(1));
    // Counted from 0: 5 January is 0, so the 7th is 2. The two occurrences already past bring no
    // reminders of their own.
    QCOMPARE(f.reminders->Items()[0].OccurrenceIndex, 2);
    QCOMPARE(f.reminders->Items()[0].Start, At("2026-01-07 09:00"));
    f.reminders->Dismiss(f.reminders->Items()[0]);
    // Neither the dismissed occurrence nor the missed ones of the 5th and 6th come back, and that
    // of the 8th is due at 08:30 next morning.
    f.now = At("2026-01-07 20:00");
    f.reminders->CheckReminders();
    QCOMPARE(f.reminders->Items().size(), size_t(0));
    // The next day's occurrence reminds again; a changed occurrence does not
    // remind through its series.
    f.now = At("2026-01-08 08:30");
    f.reminders->CheckReminders();
    QCOMPARE(f.reminders->Items().size(), size_t(1));
    QCOMPARE(f.reminders->Items()[0].OccurrenceIndex, 3);
    f.reminders->Dismiss(f.reminders->Items()[0]);
    auto moved = f.storage.GetEvents(At("2026-01-09 00:00"), At("2026-01-10 00:00")).front();
    moved->Start = At("2026-01-09 15:00");
    moved->Finish = At("2026-01-09 16:00");
    // With its own reminder off, anything that appeared on the 9th could come only through the
    // series.
    moved->SetReminderOn(false);
    f.storage.PostEvent(moved);
    // Past 08:30, when the occurrence would have been due at its old time.
    f.now = At("2026-01-09 08:45");
    f.reminders->CheckReminders();
    QCOMPARE(f.reminders->Items().size(), size_t(0));
}

void TestReminders::stateText()
{
    std::vector<TReminderState> states(2);
    states[0].ResourceKey = QStringLiteral("ANNA");
    states[0].Dismissed = true;
    states[0].OccurrenceIndex = 4;
    states[1].ResourceKey = QStringLiteral("BERT");
    states[1].SnoozedUntil = At("2026-02-01 10:15");
    const QString text = EncodeReminderStates(states);
    // One line for each state, with no line break at the end. BERT's index was not set, so -1 is
    // the default.
    QCOMPARE(text, QStringLiteral("ANNA\t-\t4\nBERT\t2026-02-01T10:15:00\t-1"));
    const std::vector<TReminderState> back = DecodeReminderStates(text);
    QCOMPARE(back.size(), size_t(2));
    QVERIFY(back[0].Dismissed);
    QCOMPARE(back[0].OccurrenceIndex, 4);
    QCOMPARE(back[1].SnoozedUntil, At("2026-02-01 10:15"));
    // Text without the tab-parted fields gives no states and no error.
    QVERIFY(DecodeReminderStates(QStringLiteral("Unsinn")).empty());
}

void TestReminders::windowButtons()
{
    Fixture f;
    f.Add("Eins", "2026-01-05 09:00", 15, {"ANNA"});
    f.Add("Zwei", "2026-01-05 09:10", 15, {"ANNA"});
    f.Add("Drei", "2026-01-05 09:20", 15, {"ANNA"});
    // Late enough for all three, due at 08:45, 08:55 and 09:05; the last is due this very minute.
    f.now = At("2026-01-05 09:05");
    f.reminders->CheckReminders();
    // Created after the Fixture and so destroyed before it, while the reminders it was given still
    // exist.
    auto window = std::make_unique<TSchedulerReminderWindow>(f.reminders);
    QStringList opened;
    window->OnOpenReminder = [&](const TSchedulerReminder& r) { opened << r.Event->Caption; };
    window->show();
    QTreeWidget* list = window->List();
    QCOMPARE(list->topLevelItemCount(), 3);
    // Counted from the start, not from the reminder's due time: at 09:05 the 09:00 appointment is
    // five minutes late, the one at 09:10 five minutes ahead.
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("5 Minute(n) überfällig"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("in 5 Minute(n)"));
    // Compares the whole label, because "Schließen" and "Alle schließen" both exist.
    const auto button = [&](const char* text) {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text))
                return b;
        // The cast gives both returns of the lambda one type, without which it would not compile.
        return static_cast<QPushButton*>(nullptr);
    };
    list->setCurrentItem(list->topLevelItem(1));
    button("Öffnen")->click();
    QCOMPARE(opened, QStringList({"Zwei"}));
    // Opening left the entry listed and selected, so this dismisses "Zwei".
    button("Schließen")->click();
    QCOMPARE(f.Items(), QStringList({"Eins/", "Drei/"}));
    QCOMPARE(list->topLevelItemCount(), 2);
    // The choices stand in the order of SnoozeMinutes(), so the index of 60 in that list picks the
    // hour.
    window->SnoozeChoice()->setCurrentIndex(TSchedulerReminderWindow::SnoozeMinutes().indexOf(60));
    list->setCurrentItem(list->topLevelItem(0));
    button("Erinnern")->click();
    QCOMPARE(f.Items(), QStringList({"Drei/"}));
    f.now = At("2026-01-05 10:05");
    f.reminders->CheckReminders();
    // Snoozed at 09:05 for an hour, "Eins" is due again at 10:05. It returns at the end, though it
    // starts before "Drei".
    QCOMPARE(f.Items(), QStringList({"Drei/", "Eins/"}));
    button("Alle schließen")->click();
    QCOMPARE(f.Items(), QStringList());
    // With the last reminder gone the window closes by itself.
    QVERIFY(!window->isVisible());
}

void TestReminders::dueTimeText_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("text");
    QTest::newRow("this minute") << "2026-01-05 12:00" << "Jetzt";
    QTest::newRow("later") << "2026-01-05 14:30" << "in 2 Stunde(n)";
    QTest::newRow("overdue days") << "2026-01-02 12:00" << "3 Tag(e) überfällig";
    // Fifteen days hold two whole weeks; the rest is dropped, as is the half hour of the "later"
    // row.
    QTest::newRow("weeks") << "2026-01-20 12:00" << "in 2 Woche(n)";
}

void TestReminders::dueTimeText()
{
    QFETCH(QString, start);
    QFETCH(QString, text);
    // Twenty seconds past the minute: a start at 12:00 must still read "Jetzt" and not overdue.
    const QDateTime now = At("2026-01-05 12:00").addSecs(20);
    QCOMPARE(ReminderDueTimeText(At(start.toLatin1()), now), text);
    // A routine installed in its place answers instead.
    SetReminderDueTimeText([](const QDateTime&, const QDateTime&) { return QStringLiteral("eigener Text"); });
    QCOMPARE(ReminderDueTimeText(At(start.toLatin1()), now), QStringLiteral("eigener Text"));
    // The routine applies to the whole program. Left in place, it would answer the first
    // comparison of the next row; null brings the built-in text back.
    SetReminderDueTimeText(nullptr);
}

KC_TEST_MAIN(TestReminders)
#include "tst_reminders.moc"
