// The appointment editor's series against a real database, logged in as
// ANNA: a changed rule or "Serie entfernen" takes the moved and deleted
// occurrences that no longer belong to the series with it (all or nothing),
// and times in the hour that the clock skips in spring (Europe/Berlin).
#include "organizer/support/CalendarTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "organizer/calendar/CL_DateEdit.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/scheduler/RecurrenceDialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include <ctime>

Q_DECLARE_METATYPE(TRecurrenceInfo)

namespace {
// Weekly on Mondays from Monday 5 January 2026, 09:00 to 10:00.
TRecurrenceInfo Mondays()
{
    TRecurrenceInfo r;
    r.Start = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    r.Kind = TRecurrenceKind::rkWeekly;
    r.WeekDays = wdMonday;
    return r;
}
} // namespace

class TestDateSeries : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::CalendarDb> m_db;
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // The moved and deleted occurrences of series 60: number, kind, index.
    QStringList Exceptions() const
    {
        return Committed(QStringLiteral("select TERNUM, TERTYP, RECINX from T_CL00001 where TERPAR = 60 order by TERNUM"));
    }
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
        // Series 60 on Mondays; its second Monday (12 January) moved to
        // Tuesday (61), its third (19 January) deleted (62).
        for (int ternum : {60, 61, 62})
            m_db->InsertDate(QStringLiteral("ANNA"), ternum, QStringLiteral("<ANNA>"), QStringLiteral("F"));
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("update T_CL00001 set TERTYP = 1, RECINF = :R, TERSTR = timestamp "
                                             "'2026-01-05 09:00', TEREND = timestamp '2026-01-05 10:00' where TERNUM = 60"),
                              {{QStringLiteral("R"), EncodeRecurrenceInfo(Mondays())}});
        Exec(QStringLiteral("update T_CL00001 set TERTYP = 3, TERPAR = 60, RECINX = 1, TERSTR = timestamp "
                            "'2026-01-13 11:00', TEREND = timestamp '2026-01-13 12:00' where TERNUM = 61"));
        Exec(QStringLiteral("update T_CL00001 set TERTYP = 4, TERPAR = 60, RECINX = 2, TERSTR = timestamp "
                            "'2026-01-19 09:00', TEREND = timestamp '2026-01-19 10:00' where TERNUM = 62"));
    }
    void cleanup() { m_db.reset(); }

    void aNewRuleKeepsOnlyTheOccurrencesItHas_data()
    {
        QTest::addColumn<TRecurrenceInfo>("rule"); // none: "Serie entfernen"
        QTest::addColumn<QStringList>("exceptions");
        TRecurrenceInfo mondaysAndWednesdays = Mondays();
        mondaysAndWednesdays.WeekDays = wdMonday | wdWednesday;
        // 12 January is the new rule's third occurrence, 19 January its fifth.
        QTest::newRow("Mondays and Wednesdays") << mondaysAndWednesdays << QStringList{"61|3|2", "62|4|4"};
        TRecurrenceInfo tuesdays = Mondays();
        tuesdays.WeekDays = wdTuesday;
        QTest::newRow("Tuesdays") << tuesdays << QStringList{};
        TRecurrenceInfo fromTheTwelfth = Mondays();
        fromTheTwelfth.Start = QDateTime(QDate(2026, 1, 12), QTime(9, 0));
        QTest::newRow("a week later") << fromTheTwelfth << QStringList{"61|3|0", "62|4|1"};
        QTest::newRow("Serie entfernen") << TRecurrenceInfo() << QStringList{};
    }
    void aNewRuleKeepsOnlyTheOccurrencesItHas()
    {
        QFETCH(TRecurrenceInfo, rule);
        QFETCH(QStringList, exceptions);
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(60));
        form.show();
        KcTest::OnNextModal([rule](QWidget* w) {
            auto* dialog = qobject_cast<TRecurrenceDialog*>(w);
            QVERIFY(dialog);
            if (!rule.Start.isValid()) {
                dialog->findChild<QPushButton*>(QStringLiteral("ButtonRemove"))->click();
                return;
            }
            dialog->SetRecurrence(rule, true);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        form.ButtonSeries->click();
        QCOMPARE(Exceptions(), exceptions);
        QCOMPARE(Committed(QStringLiteral("select TERTYP from T_CL00001 where TERNUM = 60")),
                 QStringList{rule.Start.isValid() ? "1" : "0"});
        form.BitBtnOK->click();
    }

    // The series' row held by another workplace: the new rule fails, and the
    // moved and deleted occurrences stay as they were.
    void aFailedChangeKeepsEverything()
    {
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(60));
        form.show();
        auto other = m_db->Connect();
        IBTransaction otherTr;
        otherTr.SetDefaultDatabase(other.get());
        IBSQL::Exec(&otherTr, QStringLiteral("update T_CL00001 set CAPTIO = 'anderswo' where TERNUM = 60"));
        KcTest::OnNextModal([](QWidget* w) {
            static_cast<TRecurrenceDialog*>(w)->findChild<QPushButton*>(QStringLiteral("ButtonRemove"))->click();
        });
        {
            KcTest::BoxAnswerer boxes;
            form.ButtonSeries->click();
            QCOMPARE(boxes.Texts.size(), 1);
            QVERIFY2(boxes.Texts.first().contains(QStringLiteral("anderen Arbeitsplatz")), qPrintable(boxes.Texts.first()));
        }
        otherTr.Rollback();
        QCOMPARE(Exceptions(), QStringList({"61|3|1", "62|4|2"}));
        QCOMPARE(Committed(QStringLiteral("select TERTYP, RECINF from T_CL00001 where TERNUM = 60")),
                 QStringList{"1|" + EncodeRecurrenceInfo(Mondays())});
        QCOMPARE(form.T_CL00001->FieldByName(QStringLiteral("TERTYP"))->AsInteger(), 1);
    }

    // Typed for 02:30 on the day summer time begins, an appointment starts
    // at 03:30 and keeps the length typed.
    void aTimeInTheSkippedHourMovesOn()
    {
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(-1));
        form.show();
        const int ternum = form.T_CL00001->FieldByName(QStringLiteral("TERNUM"))->AsInteger();
        form.EditTERSTRDate->setDate(QDate(2026, 3, 29));
        form.EditTERSTRTime->setTime(QTime(2, 30));
        form.EditTERENDDate->setDate(QDate(2026, 3, 29));
        form.EditTERENDTime->setTime(QTime(3, 0));
        {
            KcTest::BoxAnswerer boxes;
            form.BitBtnOK->click();
            QCOMPARE(boxes.Texts, QStringList());
        }
        QCOMPARE(Committed(QStringLiteral("select cast(TERSTR as varchar(24)), cast(TEREND as varchar(24)) from T_CL00001 "
                                          "where TERNUM = %1")
                               .arg(ternum)),
                 QStringList{"2026-03-29 03:30:00.0000|2026-03-29 04:00:00.0000"});
    }
};

KC_TEST_MAIN(TestDateSeries)
#include "tst_dateseries.moc"
