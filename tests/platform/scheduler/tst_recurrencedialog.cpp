// The series dialog: every kind of rule shown and read back, the event made a
// series starting on the rule's first day, and "Serie entfernen"; deleting
// from a series after the question: one occurrence or the whole series.
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "platform/scheduler/RecurrenceDialog.h"
#include "platform/scheduler/SchedulerDialogs.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// Lets a rule travel in a QVariant, the form in which QTest holds the cells of a data table. Qt
// wants the macro at global scope, so it stands before the unnamed namespace.
Q_DECLARE_METATYPE(TRecurrenceInfo)

namespace {
// Text that doesn't fit the pattern gives an invalid QDateTime, not an error, so literals need
// two-digit parts and no seconds.
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }
}

// QTest runs the private slots in the order of their declaration. A slot ending in _data fills a
// table, and the slot of the same name without the ending runs once for each row of it.
class TestRecurrenceDialog : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void rulesShownAndReadBack_data();
    void rulesShownAndReadBack();
    void eventBecomesSeriesAndBack();
    void datesThatMonthsLack_data();
    void datesThatMonthsLack();
    void deleteFromSeriesAsks_data();
    void deleteFromSeriesAsks();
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
    // A fresh value drops the count range and the interval of 3; what the next row doesn't set
    // comes from the type's defaults.
    r = TRecurrenceInfo();
    r.Start = At("2026-03-04 09:00");
    r.Kind = TRecurrenceKind::rkWeekly;
    r.WeekDays = wdWorkDays;
    QTest::newRow("every work day") << r;
    // Builds on the row above: start and weekly kind stay, the day mask is replaced. The earlier
    // row holds its own copy and is not touched.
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
    // Day 0 together with a week number selects the rule by weekday; -1 means the last week of the
    // month. The interval of 2 is carried over from the row above.
    r.DayNumber = 0;
    r.WeekOfMonth = -1;
    r.WeekDays = wdThursday;
    QTest::newRow("monthly on the last Thursday") << r;
    // The helper takes everything from the date. The row after this one keeps the November it
    // found and swaps day 23 for the fourth Thursday.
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
    // The flag tells the dialog whether the event already is a series; the test sees it in the
    // state of the remove button.
    dialog.SetRecurrence(info, true);
    // Both rules are compared as encoded text, so what counts is what the encoder writes, not each
    // field of the struct.
    QCOMPARE(EncodeRecurrenceInfo(dialog.Recurrence()), EncodeRecurrenceInfo(info));
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("ButtonRemove"))->isEnabled());
    // Loading the same dialog a second time shows that the button is switched off again, not
    // merely disabled at the start.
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
    // The modal dialog blocks inside EditEventRecurrence, so its handling has to be queued before
    // the call.
    KcTest::OnNextModal([](QWidget* w) {
        w->findChild<QRadioButton*>(QStringLiteral("RadioWeekly"))->setChecked(true);
        w->findChild<QCheckBox*>(QStringLiteral("CheckDay1"))->setChecked(true);
        // CheckDay3 is Wednesday, the event's own weekday. Were it ticked, BYDAY would list three
        // days and the series would start on 4 March.
        w->findChild<QCheckBox*>(QStringLiteral("CheckDay3"))->setChecked(false);
        w->findChild<QCheckBox*>(QStringLiteral("CheckDay5"))->setChecked(true);
        w->findChild<QRadioButton*>(QStringLiteral("RadioEndAfter"))->setChecked(true);
        w->findChild<QSpinBox*>(QStringLiteral("EditCount"))->setValue(4);
        static_cast<QDialog*>(w)->accept();
    });
    QVERIFY(EditEventRecurrence(e));
    QVERIFY(e.IsPattern());
    // The first Monday or Friday on or after Wednesday 4 March is Friday 6 March. Both ends move
    // by two days, so the 90 minutes stay.
    QCOMPARE(e.Start, At("2026-03-06 14:00"));
    QCOMPARE(e.Finish, At("2026-03-06 15:30"));
    // DTSTART carries the moved start, not the one the event had before. BYDAY goes by weekday, so
    // MO comes first although the series starts on a Friday.
    QCOMPARE(e.RecurrenceInfo, QStringLiteral("DTSTART:20260306T140000\r\nRRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,FR;COUNT=4"));
    // Cancel changes nothing; "Serie entfernen" makes it single again.
    KcTest::OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // The result tells whether the event was changed: false after a cancel, true after the removal
    // below.
    QVERIFY(!EditEventRecurrence(e));
    QVERIFY(e.IsPattern());
    KcTest::OnNextModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("ButtonRemove"))->click(); });
    QVERIFY(EditEventRecurrence(e));
    QCOMPARE(e.EventType, TEventType::etNone);
    QVERIFY(e.RecurrenceInfo.isEmpty());
}

void TestRecurrenceDialog::datesThatMonthsLack_data()
{
    // Typed into the dialog: yearly on a day of a month, or monthly on a day.
    QTest::addColumn<bool>("yearly");
    QTest::addColumn<int>("day");
    // 0 in the monthly row, where no month is chosen and the value is not used.
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("refusal");
    // A day that no year has: the note stays empty and the message comes when OK is pressed.
    QTest::newRow("31 April refused") << true << 31 << 4 << "" << "Den 31. April gibt es nicht.";
    QTest::newRow("29 February explained") << true << 29 << 2
                                           << "In Jahren ohne 29. Februar liegt der Termin am 28. Februar." << "";
    QTest::newRow("monthly on the 31st explained")
        << false << 31 << 0 << "In Monaten mit weniger als 31 Tagen liegt der Termin am letzten Tag des Monats." << "";
}

void TestRecurrenceDialog::datesThatMonthsLack()
{
    QFETCH(bool, yearly);
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(QString, note);
    QFETCH(QString, refusal);
    TRecurrenceDialog dialog;
    // Shown without a modal loop, so the test keeps control and can tell from the visibility
    // whether OK closed the dialog.
    dialog.show();
    dialog.findChild<QRadioButton*>(yearly ? "RadioYearly" : "RadioMonthly")->setChecked(true);
    dialog.findChild<QRadioButton*>(yearly ? "RadioYearlyByDay" : "RadioMonthlyByDay")->setChecked(true);
    if (yearly)
        dialog.findChild<QComboBox*>("ComboYearlyMonth")->setCurrentIndex(month - 1);
    // The spin box has to take 31 although April is chosen; cut to 30, the refusal naming the 31st
    // would not appear.
    dialog.findChild<QSpinBox*>(yearly ? "EditYearlyDay" : "EditMonthlyDay")->setValue(day);
    // Checked before OK, so the note must follow the input at once.
    QCOMPARE(dialog.findChild<QLabel*>("LabelNote")->text(), note);
    // Has to exist before the click, because the refusal's message box opens during it; the text
    // lands in Texts.
    KcTest::BoxAnswerer boxes;
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(boxes.Texts, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(dialog.isVisible(), !refusal.isEmpty());
}

void TestRecurrenceDialog::deleteFromSeriesAsks_data()
{
    QTest::addColumn<QString>("button"); // empty: a single appointment, nothing asked
    QTest::addColumn<int>("occurrencesLeft");
    QTest::addColumn<int>("seriesRows"); // pattern, exception and deleted-occurrence rows
    // Two rows for three occurrences: the pattern and the moved first one. The other two are
    // worked out from the rule and have no row.
    QTest::newRow("single") << QString() << 3 << 2;
    // One occurrence goes but the row count stays: a deleted-occurrence row takes the exception's
    // place. Without it the rule would bring the occurrence back.
    QTest::newRow("one occurrence") << QStringLiteral("Dieses Vorkommen löschen") << 2 << 2;
    QTest::newRow("the series") << QStringLiteral("Die ganze Serie löschen") << 0 << 0;
    QTest::newRow("cancelled") << QStringLiteral("Abbrechen") << 3 << 2;
}

void TestRecurrenceDialog::deleteFromSeriesAsks()
{
    QFETCH(QString, button);
    QFETCH(int, occurrencesLeft);
    QFETCH(int, seriesRows);
    TSchedulerStorage storage;
    TRecurrenceInfo daily;
    daily.Start = At("2026-03-02 09:00");
    daily.Kind = TRecurrenceKind::rkDaily;
    daily.Range = TRecurrenceRange::rrCount;
    daily.Count = 3;
    auto pattern = storage.CreateEvent();
    pattern->Caption = QStringLiteral("Serie");
    pattern->Start = daily.Start;
    pattern->Finish = daily.Start.addSecs(3600);
    pattern->EventType = TEventType::etPattern;
    pattern->RecurrenceInfo = EncodeRecurrenceInfo(daily);
    storage.PostEvent(pattern);
    auto single = storage.CreateEvent();
    single->Caption = QStringLiteral("Einzeln");
    single->Start = At("2026-03-05 09:00");
    single->Finish = At("2026-03-05 10:00");
    storage.PostEvent(single);
    // An exception of the series (its first occurrence moved).
    auto first = storage.GetEvents(At("2026-03-02 00:00"), At("2026-03-03 00:00")).front();
    first->Start = At("2026-03-02 11:00");
    first->Finish = At("2026-03-02 12:00");
    // Posting the changed occurrence gives it a row of its own, so the storage now holds three
    // events: pattern, single and exception.
    storage.PostEvent(first);
    QString asked;
    if (!button.isEmpty())
        KcTest::OnNextModal([&](QWidget* w) {
            // Read before the click, which ends the window.
            asked = w->windowTitle();
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == button)
                    b->click();
        });
    // The exception is passed, not the pattern, so deleting the whole series has to find the
    // pattern from one of its occurrences.
    const bool deleted = DeleteEventAsked(&storage, button.isEmpty() ? single : first);
    QCOMPARE(deleted, button != QLatin1String("Abbrechen"));
    QCOMPARE(asked, button.isEmpty() ? QString() : QStringLiteral("Bestätigung"));
    int occurrences = 0;
    // The range covers all of March. IsRecurring() is true for computed occurrences and for the
    // moved one, and false for the single appointment, so only the series is counted.
    for (const auto& e : storage.GetEvents(At("2026-03-01 00:00"), At("2026-04-01 00:00")))
        occurrences += e->IsRecurring();
    QCOMPARE(occurrences, occurrencesLeft);
    const bool singleLeft = storage.FindEvent(single->ID) != nullptr;
    QCOMPARE(singleLeft, !button.isEmpty());
    // EventCount() includes rows that show no occurrence. After "Abbrechen" it is 3, less the
    // single appointment makes 2.
    QCOMPARE(storage.EventCount() - (singleLeft ? 1 : 0), seriesRows);
}

KC_TEST_MAIN(TestRecurrenceDialog)
#include "tst_recurrencedialog.moc"
