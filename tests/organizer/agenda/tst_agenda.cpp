// The current agenda's rows: day texts, the day range, appointments of the
// user's resource without holidays, and the mail group from a small index;
// the window "Aktuell" over a real database: the to-dos within the day
// filter, the kinds chosen, the focused row across reloads, the mails after
// a send and receive run, and the program opening on it.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "core/services/MailService.h"
#include "core/settings/Global_Settings.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/agenda/AC_Actual.h"
#include "organizer/agenda/AC_ActualList.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QLocale>
#include <QtTest>

namespace {
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }
const QDate Today(2026, 3, 4); // a Wednesday
QString Weekday(const QDate& d) { return QLocale().dayName(d.dayOfWeek(), QLocale::ShortFormat); }

TMailIndexEntry Mail(int iPosition, const char* iFile, int iFolder = 2)
{
    TMailIndexEntry e;
    e.Position = iPosition;
    e.EMAFIL = QString::fromLatin1(iFile);
    e.EMAFOL = iFolder;
    e.EMAUNR = QStringLiteral("T");
    e.EMASUB = QString::fromLatin1(iFile);
    e.EMADAT = QDateTime::currentDateTime();
    return e;
}

// The unread mails of the index, and a send and receive run that brings one.
struct AgendaMail : MailStandIn {
    QList<TMailIndexEntry> UnreadMails() override { return Unread; }
    void ReceiveAndSendMailsForm() override
    {
        ++Runs;
        Unread << Mail(int(Unread.size()), "neu.eml");
    }
    bool MoveMailToDeleted(const QString& iEMAFIL) override
    {
        Moved << iEMAFIL;
        return true;
    }
    QList<TMailIndexEntry> Unread;
    QStringList Moved;
    int Runs = 0;
};

// ANNA's to-dos in tenant 1, the main connection bound as ANNA.
struct AgendaDb : KcTest::TestDatabase {
    AgendaDb()
    {
        IBSQL::Exec(Transaction(), QStringLiteral("grant all on T_TD00001 to ANNA"));
        Transaction()->CommitRetaining();
        m_user = Connect(QStringLiteral("ANNA"));
        m_userTr = std::make_unique<IBTransaction>();
        m_userTr->SetDefaultDatabase(m_user.get());
        KcTest::BindMainConnection(m_user.get(), m_userTr.get(), QStringLiteral("ANNA"));
    }
    ~AgendaDb()
    {
        KcTest::UnbindMainConnection();
        if (m_userTr->InTransaction())
            m_userTr->Commit();
    }
    // A to-do due iDays from today at iTime; committed.
    void Insert(int iAUFNUM, int iDays, const QTime& iTime, const char* iSYSUSR = "ANNA", const char* iISERLE = "F")
    {
        KcTest::ExecCommitted(
            Transaction(),
            QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, ISERLE, ERLDAT, ACCEPT) "
                           "values (1, :N, :T, :U, current_timestamp, :E, :D, 'T')"),
            {{"N", iAUFNUM},
             {"T", QStringLiteral("Aufgabe %1").arg(iAUFNUM)},
             {"U", QString::fromLatin1(iSYSUSR)},
             {"E", QString::fromLatin1(iISERLE)},
             {"D", QDateTime(QDate::currentDate().addDays(iDays), iTime)}});
    }
    // The to-dos of the test below: 1 yesterday 10:00, 2 tomorrow 09:00,
    // 3 tomorrow without time, 4 done, 5 BERT's, 6 in 300 days, 7 today 18:00.
    void InsertToDos()
    {
        Insert(1, -1, QTime(10, 0));
        Insert(2, 1, QTime(9, 0));
        Insert(3, 1, QTime(0, 0));
        Insert(4, 0, QTime(12, 0), "ANNA", "T");
        Insert(5, 0, QTime(12, 0), "BERT");
        Insert(6, 300, QTime(0, 0));
        Insert(7, 0, QTime(18, 0));
    }

private:
    std::unique_ptr<IBDatabase> m_user;
    std::unique_ptr<IBTransaction> m_userTr;
};

QStringList Listed(const TAC_ActualList_Form* iAgenda)
{
    QStringList rows;
    for (const TAgendaRow& r : iAgenda->Rows())
        rows << r.REFTYP + QLatin1Char(' ') + (r.REFTYP == QLatin1String("EMA") ? r.EMAFIL : r.REFNUM);
    rows.sort();
    return rows;
}

void SetFilter(int iDays, const QStringList& iKinds)
{
    FilterACTDAY_1->ValueNumber = iDays;
    FilterACTTYP_1->Values = iKinds;
    FilterACTTYP_1->ValuesCount = int(iKinds.size());
}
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

    // The open operations of the projects the user works in (a member),
    // whoever leads them; not those of a project he only leads.
    void operationsOfTheMembersProjects()
    {
        KcTest::TestDatabase db;
        IBTransaction* tr = db.Transaction();
        for (const char* sql :
             {"insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, SYSUSR) values (1, 1, 'Umbau', 'T', 'BERT')",
              "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, SYSUSR) values (1, 2, 'Eigen', 'T', 'ANNA')",
              "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 1, 'ANNA')",
              "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 2, 'BERT')",
              "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, STRDAT, ERLDAT, ISERLE) "
              "values (1, 1, 1, 10, 'Planung', -1, 1, current_date, current_date, 'F')",
              "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, STRDAT, ERLDAT, ISERLE) "
              "values (1, 2, 2, 10, 'Fremd', -1, 1, current_date, current_date, 'F')"})
            IBSQL::Exec(tr, QString::fromLatin1(sql));
        tr->CommitRetaining();
        const QDate today = QDate::currentDate();
        const QList<TAgendaRow> rows =
            OperationRows(tr, 1, QDateTime(today.addDays(7), QTime(0, 0)), QStringLiteral("ANNA"), today);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().REFNUM, QStringLiteral("1"));
    }

    // The globals are reset before every test: the filter items are made again.
    void init()
    {
        TestBase::init();
        CreateFilterItems();
    }
    void cleanup()
    {
        SetFilter(7, {});
        Services::ResetServices();
    }

    // The open to-dos of the user due before midnight at the start of the
    // limit day, overdue ones included; the day value forced into 1..365.
    void toDosWithinTheDays_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("1 day") << 1 << QStringList{"AUF 1", "AUF 3", "AUF 7"};
        QTest::newRow("0 acts as 1") << 0 << QStringList{"AUF 1", "AUF 3", "AUF 7"};
        QTest::newRow("2 days") << 2 << QStringList{"AUF 1", "AUF 2", "AUF 3", "AUF 7"};
        QTest::newRow("299 days") << 299 << QStringList{"AUF 1", "AUF 2", "AUF 3", "AUF 7"};
        QTest::newRow("400 acts as 365") << 400 << QStringList{"AUF 1", "AUF 2", "AUF 3", "AUF 6", "AUF 7"};
    }
    void toDosWithinTheDays()
    {
        QFETCH(int, days);
        QFETCH(QStringList, listed);
        const QDate today = QDate::currentDate();
        AgendaDb db;
        db.InsertToDos();
        SetFilter(days, {});
        KcTest::SelfClosing<TAC_ActualList_Form> agenda;
        // The rows were written against one day and read against the next.
        if (QDate::currentDate() != today)
            QSKIP("midnight passed while the test ran");
        QCOMPARE(Listed(agenda.get()), listed);
        const TAgendaRow overdue = agenda->Rows().first();
        const QDate yesterday = today.addDays(-1);
        QCOMPARE(overdue.REFNUM, QStringLiteral("1"));
        QCOMPARE(overdue.INF_01, "Gestern (" + Weekday(yesterday) + ")");
        QCOMPARE(overdue.INF_02, QString::fromUtf8("Fällig am: ") + QLocale().toString(yesterday, QLocale::ShortFormat)
                                     + " 10:00");
        QCOMPARE(overdue.REFCAP, QStringLiteral("02 Offene Aufgaben"));
        QCOMPARE(overdue.ACCEPT, QStringLiteral("T"));
    }

    // "Typ": only the kinds chosen are loaded, also when one kind is reloaded.
    void onlyTheChosenKinds()
    {
        AgendaDb db;
        db.InsertToDos();
        auto& mail = KcTest::InstallService<AgendaMail>();
        mail.Unread = {Mail(0, "a.eml")};
        SetFilter(1, {"EMA"});
        KcTest::SelfClosing<TAC_ActualList_Form> agenda;
        QCOMPARE(Listed(agenda.get()), QStringList{"EMA a.eml"});
        agenda->UpdateReport("AUF");
        QCOMPARE(Listed(agenda.get()), QStringList{"EMA a.eml"});
        SetFilter(1, {"AUF", "TER"});
        agenda->UpdateReport("EMA");
        QCOMPARE(Listed(agenda.get()), QStringList());
        agenda->UpdateReport("ALL");
        QCOMPARE(Listed(agenda.get()), QStringList({"AUF 1", "AUF 3", "AUF 7"}));
    }

    // The focused row stays focused across a reload of its own kind, of
    // another kind or of all, mails found by their file even when their
    // position in the index changed; a row gone leaves some row focused.
    void updateReportKeepsTheFocusedRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("reload");
        QTest::addColumn<bool>("gone");
        QTest::newRow("mail, mails reloaded") << "EMA" << "b.eml" << "EMA" << false;
        QTest::newRow("mail, to-dos reloaded") << "EMA" << "b.eml" << "AUF" << false;
        QTest::newRow("to-do, all reloaded") << "AUF" << "3" << "ALL" << false;
        QTest::newRow("to-do done meanwhile") << "AUF" << "3" << "AUF" << true;
    }
    void updateReportKeepsTheFocusedRow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, reload);
        QFETCH(bool, gone);
        AgendaDb db;
        db.InsertToDos();
        auto& mail = KcTest::InstallService<AgendaMail>();
        mail.Unread = {Mail(0, "a.eml"), Mail(1, "b.eml")};
        SetFilter(1, {});
        KcTest::SelfClosing<TAC_ActualList_Form> agenda;
        QVERIFY(agenda->FocusRow(kind, key));
        // A new mail before the others; the to-do 3 is done.
        mail.Unread = {Mail(0, "c.eml"), Mail(1, "a.eml"), Mail(2, "b.eml")};
        if (gone)
            KcTest::ExecCommitted(db.Transaction(), "update T_TD00001 set ISERLE = 'T' where AUFNUM = 3");
        agenda->UpdateReport(reload);
        const TAgendaRow focused = agenda->FocusedRow();
        if (gone) {
            QVERIFY(!Listed(agenda.get()).contains("AUF 3"));
            QVERIFY(!focused.REFTYP.isEmpty());
        } else {
            QCOMPARE(focused.REFTYP, kind);
            QCOMPARE(kind == "EMA" ? focused.EMAFIL : focused.REFNUM, key);
        }
    }

    // "Senden/Empfangen" runs the mail engine with its window and lists what
    // came in; a run started elsewhere reaches the open agenda too.
    // "Löschen" moves a mail to the deleted folder and tells on any other row.
    void mailsFollowTheRunsAndDelete()
    {
        AgendaDb db;
        db.InsertToDos();
        auto& mail = KcTest::InstallService<AgendaMail>();
        SetFilter(1, {});
        KcTest::SelfClosing<TAC_ActualList_Form> agenda;
        agenda->SendReceiveClick();
        QCOMPARE(mail.Runs, 1);
        QVERIFY(Listed(agenda.get()).contains("EMA neu.eml"));
        mail.Unread << Mail(1, "timer.eml");
        Services::MailRunFinished();
        QVERIFY(Listed(agenda.get()).contains("EMA timer.eml"));

        QVERIFY(agenda->FocusRow("EMA", "timer.eml"));
        agenda->DeleteClick();
        QCOMPARE(mail.Moved, QStringList{"timer.eml"});
        QCOMPARE(agenda->FocusedRow().EMAFOL, 6);
        agenda->DeleteClick(); // already deleted: nothing more
        QCOMPARE(mail.Moved.size(), 1);
        QVERIFY(agenda->FocusRow("AUF", "1"));
        KcTest::BoxAnswerer boxes;
        agenda->DeleteClick();
        QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("Keine E-Mail ausgewählt.")});
    }

    // The program opens on the agenda: the start setting's window is it.
    void theProgramOpensOnTheAgenda()
    {
        AgendaDb db;
        RegisterOrganizerSubsystem();
        QCOMPARE(SettingStartWith, QStringLiteral("AC_ActualList"));
        TForm* window = CreateWorkingWindow(SettingStartWith);
        QVERIFY(qobject_cast<TAC_ActualList_Form*>(window));
        QCOMPARE(window->objectName(), QStringLiteral("AC_ActualList_Form"));
        QCOMPARE(static_cast<TForm*>(OpenAgenda()), window);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!OpenAgenda());
    }
};

KC_TEST_MAIN(TestAgenda)
#include "tst_agenda.moc"
