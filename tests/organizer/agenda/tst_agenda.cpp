// The current agenda's rows: day texts, the day range, appointments of the
// user's resource without holidays, and the mail group from a small index.
#include "support/TestMain.h"

#include "core/services/MailService.h"
#include "organizer/agenda/AC_Actual.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QLocale>
#include <QtTest>

namespace {
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }
const QDate Today(2026, 3, 4); // a Wednesday
QString Weekday(const QDate& d) { return QLocale().dayName(d.dayOfWeek(), QLocale::ShortFormat); }
} // namespace

class TestAgenda : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void dayText_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << 0 << "Heute";
        QTest::newRow("tomorrow") << 1 << "Morgen";
        QTest::newRow("in two days") << 2 << QString::fromUtf8("Übermorgen");
        QTest::newRow("in three days") << 3 << "In 3 Tagen";
        QTest::newRow("yesterday") << -1 << "Gestern";
        QTest::newRow("two days ago") << -2 << "Vorgestern";
        QTest::newRow("ten days ago") << -10 << "Vor 10 Tagen";
    }
    void dayText()
    {
        QFETCH(int, offset);
        QFETCH(QString, text);
        const QDate day = Today.addDays(offset);
        QCOMPARE(AgendaDayText(day, Today), text + " (" + Weekday(day) + ")");
    }

    void dayRange_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("used");
        QTest::newRow("0 acts as 1") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("7") << 7 << 7;
        QTest::newRow("365") << 365 << 365;
        QTest::newRow("400 acts as 365") << 400 << 365;
    }
    void dayRange()
    {
        QFETCH(int, days);
        QFETCH(int, used);
        QCOMPARE(AgendaDays(days), used);
        QCOMPARE(AgendaLimit(Today, days), QDateTime(Today.addDays(used), QTime(0, 0)));
    }

    // With one day: later today is listed, tomorrow not; holidays never;
    // another user's appointment not; acceptance by the ACCUSR token.
    void appointmentsOfTheUsersResource()
    {
        TSchedulerStorage storage;
        storage.AddResource(QStringLiteral("ANNA"), QStringLiteral("ANNA"));
        storage.AddResource(QStringLiteral("BERT"), QStringLiteral("BERT"));
        const auto add = [&](const char* caption, const char* start, const QStringList& users, const char* spzter,
                             const char* accusr) {
            auto e = storage.CreateEvent();
            e->Caption = QString::fromUtf8(caption);
            e->Start = At(start);
            e->Finish = e->Start.addSecs(3600);
            e->SetResourceIDs(users);
            e->SetCustomField(QStringLiteral("SPZTER"), QString::fromLatin1(spzter));
            e->SetCustomField(QStringLiteral("ACCUSR"), QString::fromLatin1(accusr));
            if (QByteArray(caption) == "Besprechung")
                e->Location = QStringLiteral("Raum 2");
            storage.PostEvent(e);
        };
        add("Besprechung", "2026-03-04 15:00", {"ANNA", "BERT"}, "", "<ANNA>");
        add("Feiertag", "2026-03-04 00:00", {"ANNA"}, "FEI", "");
        add("Morgen", "2026-03-05 09:00", {"ANNA"}, "", "");
        add("Bert allein", "2026-03-04 16:00", {"BERT"}, "", "");
        add("Anruf", "2026-03-04 17:00", {"ANNA"}, "", "<BERT>");
        const QList<TAgendaRow> rows =
            AppointmentRows(storage, QStringLiteral("ANNA"), At("2026-03-04 10:00"), AgendaLimit(Today, 1), Today);
        QStringList seen;
        for (const TAgendaRow& r : rows)
            seen << r.CAPTIO + "|" + r.ACCEPT + "|" + r.INF_01.left(5) + "|" + r.REFCAP;
        QCOMPARE(seen, QStringList({"Besprechung (Raum 2)|T|Heute|01 Termine", "Anruf|F|Heute|01 Termine"}));
        QCOMPARE(rows.first().INF_02, QLocale().toString(Today, QLocale::ShortFormat) + " 15:00:00 - 16:00:00");
    }

    void timeRange_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("finish");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("text");
        const QString d4 = QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat);
        const QString d5 = QLocale().toString(QDate(2026, 3, 5), QLocale::ShortFormat);
        QTest::newRow("one all-day day") << At("2026-03-04 00:00") << At("2026-03-05 00:00") << true << d4;
        QTest::newRow("two all-day days") << At("2026-03-04 00:00") << At("2026-03-06 00:00") << true
                                          << d4 + " - " + d5;
        QTest::newRow("over midnight") << At("2026-03-04 22:00") << At("2026-03-05 01:00") << false
                                       << d4 + " 22:00 - " + d5 + " 01:00";
    }
    void timeRange()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, finish);
        QFETCH(bool, allDay);
        QFETCH(QString, text);
        QCOMPARE(AgendaTimeRange(start, finish, allDay), text);
    }

    // The mail group: only unread mails, whatever folder or date, with their
    // index position; the image kind follows the unread flag.
    void mailGroupFromASmallIndex()
    {
        auto entry = [](int pos, const char* file, int folder, const char* unread, const char* subject) {
            TMailIndexEntry e;
            e.Position = pos;
            e.EMAFIL = QString::fromLatin1(file);
            e.EMAFOL = folder;
            e.EMAUNR = QString::fromLatin1(unread);
            e.EMASUB = QString::fromLatin1(subject);
            e.EMAFRO = QStringLiteral("bert@firma.de");
            e.EMADAT = At("2025-12-01 08:00");
            e.EMABEW = 3;
            return e;
        };
        const QList<TAgendaRow> rows = MailRows({entry(0, "a.eml", 2, "T", "Angebot"),
                                                 entry(1, "b.eml", 2, "F", "Gelesen"),
                                                 entry(2, "c.eml", 6, "T", "Im Papierkorb")},
                                                Today);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].REFNUM, QStringLiteral("0"));
        QCOMPARE(rows[0].CAPTIO, QStringLiteral("Angebot"));
        QCOMPARE(rows[0].INF_02, QStringLiteral("Von: bert@firma.de"));
        QCOMPARE(rows[0].BEWERT, 3);
        QCOMPARE(rows[0].REFCAP, QStringLiteral("03 Lokale, ungelesene E-Mails"));
        QCOMPARE(AgendaImageType(rows[0]), QStringLiteral("EMA_CLOSE"));
        QCOMPARE(rows[1].REFNUM, QStringLiteral("2"));
        QCOMPARE(rows[1].EMAFOL, 6);
        QVERIFY(rows[1].INF_01.startsWith("Vor 93 Tagen"));
        QCOMPARE(AgendaGroupDisplayText(rows[1].REFCAP), QStringLiteral("Lokale, ungelesene E-Mails"));
    }
};

KC_TEST_MAIN(TestAgenda)
#include "tst_agenda.moc"
