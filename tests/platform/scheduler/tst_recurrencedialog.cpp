// The series dialog: every kind of rule shown and read back, the event made a
// series starting on the rule's first day, and "Serie entfernen".
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "platform/scheduler/RecurrenceDialog.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

Q_DECLARE_METATYPE(TRecurrenceInfo)

namespace {
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }
}

class TestRecurrenceDialog : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void rulesShownAndReadBack_data();
    void rulesShownAndReadBack();
    void eventBecomesSeriesAndBack();
};

void TestRecurrenceDialog::rulesShownAndReadBack_data()
{
    QTest::addColumn<TRecurrenceInfo>("info");
    TRecurrenceInfo r;
    r.Start = At("2026-03-04 09:00");
    r.Kind = TRecurrenceKind::rkDaily;
    r.Periodicity = 3;
    r.Range = TRecurrenceRange::rrCount;
    r.Count = 7;
    QTest::newRow("every third day, seven times") << r;
    r = TRecurrenceInfo();
    r.Start = At("2026-03-04 09:00");
    r.Kind = TRecurrenceKind::rkWeekly;
    r.WeekDays = wdWorkDays;
    QTest::newRow("every work day") << r;
    r.Periodicity = 2;
    r.WeekDays = wdTuesday | wdSaturday;
    r.Range = TRecurrenceRange::rrUntil;
    r.Until = QDate(2026, 6, 30);
    QTest::newRow("every other week, two days, until") << r;
    r = TRecurrenceInfo();
    r.Start = At("2026-03-04 09:00");
    r.Kind = TRecurrenceKind::rkMonthly;
    r.DayNumber = 12;
    r.Periodicity = 2;
    QTest::newRow("monthly on day 12") << r;
    r.DayNumber = 0;
    r.WeekOfMonth = -1;
    r.WeekDays = wdThursday;
    QTest::newRow("monthly on the last Thursday") << r;
    r = YearlyRecurrence(At("1980-11-23 00:00"));
    QTest::newRow("yearly birthday") << r;
    r.DayNumber = 0;
    r.WeekOfMonth = 4;
    r.WeekDays = wdThursday;
    QTest::newRow("yearly on the fourth Thursday of November") << r;
}

void TestRecurrenceDialog::rulesShownAndReadBack()
{
    QFETCH(TRecurrenceInfo, info);
    TRecurrenceDialog dialog;
    dialog.SetRecurrence(info, true);
    QCOMPARE(EncodeRecurrenceInfo(dialog.Recurrence()), EncodeRecurrenceInfo(info));
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("ButtonRemove"))->isEnabled());
    dialog.SetRecurrence(info, false);
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("ButtonRemove"))->isEnabled());
}

void TestRecurrenceDialog::eventBecomesSeriesAndBack()
{
    // A Wednesday appointment made weekly on Mondays and Fridays, four times:
    // the series starts on Friday, same time and length.
    TSchedulerEvent e;
    e.Start = At("2026-03-04 14:00");
    e.Finish = At("2026-03-04 15:30");
    KcTest::OnNextModal([](QWidget* w) {
        w->findChild<QRadioButton*>(QStringLiteral("RadioWeekly"))->setChecked(true);
        w->findChild<QCheckBox*>(QStringLiteral("CheckDay1"))->setChecked(true);
        w->findChild<QCheckBox*>(QStringLiteral("CheckDay3"))->setChecked(false);
        w->findChild<QCheckBox*>(QStringLiteral("CheckDay5"))->setChecked(true);
        w->findChild<QRadioButton*>(QStringLiteral("RadioEndAfter"))->setChecked(true);
        w->findChild<QSpinBox*>(QStringLiteral("EditCount"))->setValue(4);
        static_cast<QDialog*>(w)->accept();
    });
    QVERIFY(EditEventRecurrence(e));
    QVERIFY(e.IsPattern());
    QCOMPARE(e.Start, At("2026-03-06 14:00"));
    QCOMPARE(e.Finish, At("2026-03-06 15:30"));
    QCOMPARE(e.RecurrenceInfo, QStringLiteral("DTSTART:20260306T140000\r\nRRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,FR;COUNT=4"));
    // Cancel changes nothing; "Serie entfernen" makes it single again.
    KcTest::OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QVERIFY(!EditEventRecurrence(e));
    QVERIFY(e.IsPattern());
    KcTest::OnNextModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("ButtonRemove"))->click(); });
    QVERIFY(EditEventRecurrence(e));
    QCOMPARE(e.EventType, TEventType::etNone);
    QVERIFY(e.RecurrenceInfo.isEmpty());
}

KC_TEST_MAIN(TestRecurrenceDialog)
#include "tst_recurrencedialog.moc"
