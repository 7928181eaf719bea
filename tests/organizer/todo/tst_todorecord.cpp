// The to-do record without a window: remaining days and the traffic light,
// who may open, change and accept a to-do, the acceptance after a save and
// when the notification mail goes; against a real database, what the
// database keeps of a to-do.
#include "addresses/support/AddressTestSupport.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_Date.h"
#include "organizer/todo/TD_ToDo.h"
#include "organizer/todo/UN_ToDo.h"
#include "platform/ib/IBSQL.h"
#include "platform/shell/Shell.h"

#include <QUrlQuery>

#include <QtTest>

// Qt Test calls init() and cleanup() around every data row, so each row starts with a new
// database. The inserts can therefore use fixed keys without colliding, and the tests of the plain
// functions get a database they do not use.
class TestToDoRecord : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    // Valid only between init() and cleanup(), as are the two helpers below that go through m_db.
    IBTransaction* tr() const { return m_db->Transaction(); }
    void Exec(const QString& sql) { KcTest::ExecCommitted(tr(), sql); }
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }

private slots:
    void trafficLight_data()
    {
        QTest::addColumn<int>("dueInDays"); // 9999: no due date
        QTest::addColumn<bool>("done");
        QTest::addColumn<QVariant>("warning");
        QTest::addColumn<QVariant>("remaining");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("image");
        // An invalid QVariant stands for "no value", both for a missing warning and for remaining
        // days that cannot be given.
        const QVariant none;
        QTest::newRow("due yesterday") << -1 << false << QVariant(0) << QVariant(-1) << "-" << 1;
        // Zero days left already counts like overdue, whatever the warning says.
        QTest::newRow("due today") << 0 << false << QVariant(5) << QVariant(0) << "-" << 1;
        // The warning light needs fewer days left than the warning: 3 is below 5 here, while in
        // the next row 3 is not below 3 and the light stays "+".
        QTest::newRow("in 3 days, warning 5") << 3 << false << QVariant(5) << QVariant(3) << "*" << 2;
        QTest::newRow("in 3 days, warning 3") << 3 << false << QVariant(3) << QVariant(3) << "+" << 0;
        QTest::newRow("in 3 days, no warning") << 3 << false << none << QVariant(3) << "+" << 0;
        // A done to-do has no remaining days at all, and so the four days overdue do not reach the
        // light.
        QTest::newRow("done, overdue") << -4 << true << QVariant(5) << none << "+" << 0;
        QTest::newRow("no due date") << 9999 << false << QVariant(5) << none << "+" << 0;
    }
    void trafficLight()
    {
        QFETCH(int, dueInDays);
        QFETCH(bool, done);
        QFETCH(QVariant, warning);
        QFETCH(QVariant, remaining);
        QFETCH(QString, symbol);
        QFETCH(int, image);
        // A fixed day keeps the rows independent of the date on which the test runs.
        const QDate today(2026, 5, 10);
        // The time of day of the due date does not count.
        const QVariant due = dueInDays == 9999 ? QVariant() : QVariant(QDateTime(today.addDays(dueInDays), QTime(23, 30)));
        // Counts calendar days: due on 9 May at 23:30 gives -1 on 10 May, although less than a day
        // lies between that time and midnight.
        const std::optional<int> days = RemainingDays(due, QVariant(done ? "T" : "F"), today);
        QCOMPARE(days ? QVariant(*days) : QVariant(), remaining);
        // The three functions form a chain: the light sees only the remaining days and the
        // warning, and the image depends on the light alone.
        const QChar light = ToDoTrafficLight(days, warning);
        QCOMPARE(QString(light), symbol);
        QCOMPARE(ToDoTrafficLightImage(light), image);
    }

    void rights_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<bool>("writeRight");
        QTest::addColumn<bool>("tableReadOnly");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("expected"); // open, change, change done, accept: 1/0
        // ANNA is the logged-in user with the right ACCEPT; she may change what
        // BERT created, not what CARL created.
        QTest::newRow("own to-do") << "ANNA" << "ANNA" << true << false << false << false << "1110";
        QTest::newRow("from BERT, for her") << "BERT" << "ANNA" << true << false << false << false << "1111";
        // Being accepted, or done as in the next row, takes away only the accepting; changing
        // stays allowed.
        QTest::newRow("from BERT, accepted") << "BERT" << "ANNA" << true << false << true << false << "1110";
        QTest::newRow("from BERT, done") << "BERT" << "ANNA" << true << false << false << true << "1110";
        // The assignee may mark the to-do done and accept it even where its creator does not let
        // her change the rest.
        QTest::newRow("from CARL, for her") << "CARL" << "ANNA" << true << false << false << false << "1011";
        // Accepting is up to the assignee, so the creator cannot do it for BERT.
        QTest::newRow("hers, for BERT") << "ANNA" << "BERT" << true << false << false << false << "1110";
        QTest::newRow("no write right on assignee") << "DORA" << "DORA" << false << false << false << false << "0000";
        // A read-only table still lets the to-do be opened, but blocks all three ways of writing
        // to it.
        QTest::newRow("table read-only") << "BERT" << "ANNA" << true << true << false << false << "1000";
    }
    void rights()
    {
        QFETCH(QString, creator);
        QFETCH(QString, assignee);
        QFETCH(bool, writeRight);
        QFETCH(bool, tableReadOnly);
        QFETCH(bool, accepted);
        QFETCH(bool, done);
        QFETCH(QString, expected);
        // BERT and CARL differ only in the third value, which therefore decides between "1111" and
        // "1011" in the rows above. ANNA has no entry; her own to-dos need none.
        const QList<TDateUserRight> rights = {
            {QStringLiteral("BERT"), QStringLiteral("ReadWrite"), QStringLiteral("ReadWrite"), QStringLiteral("Bert")},
            {QStringLiteral("CARL"), QStringLiteral("ReadWrite"), QStringLiteral("Read"), QStringLiteral("Carl")}};
        const TToDoAccess access = ToDoAccess(rights, QStringLiteral("ANNA"), writeRight, tableReadOnly, true,
                                              {creator, assignee, accepted, done});
        // The four answers are joined into one string, so a failing row shows all of them at once.
        const auto bit = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
        QCOMPARE(QString() + bit(access.Open) + bit(access.Change) + bit(access.ChangeDone) + bit(access.Accept),
                 expected);
        // Visible is not the same as allowed: for the read-only table and for her own to-do the
        // item is shown while Accept is 0.
        QCOMPARE(access.AcceptVisible, writeRight);
        // Without the right ACCEPT the menu item is not even shown.
        const TToDoAccess noRight = ToDoAccess(rights, QStringLiteral("ANNA"), writeRight, tableReadOnly, false,
                                               {creator, assignee, accepted, done});
        QVERIFY(!noRight.AcceptVisible && !noRight.Accept);
    }

    void acceptanceAndMail_data()
    {
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("acceptAfter");
        QTest::addColumn<bool>("mail");
        // ANNA saves; she holds INFSEN.
        QTest::newRow("assignee changes") << "ANNA" << true << false << false << true << false;
        // The change makes the earlier acceptance void, so BERT has to accept again and is told by
        // mail.
        QTest::newRow("other changes accepted to-do") << "BERT" << true << true << false << false << true;
        // Once the to-do is done, a change by someone else neither withdraws the acceptance nor
        // sends a mail.
        QTest::newRow("other changes done to-do") << "BERT" << true << true << true << true << false;
        QTest::newRow("other, accepted, no change") << "BERT" << false << true << false << true << false;
        // Accepting without any other change is kept and sends nothing.
        QTest::newRow("acceptance alone") << "ANNA" << false << true << false << true << false;
    }
    void acceptanceAndMail()
    {
        QFETCH(QString, assignee);
        QFETCH(bool, changed);
        QFETCH(bool, accepted);
        QFETCH(bool, done);
        QFETCH(bool, acceptAfter);
        QFETCH(bool, mail);
        const QString me = QStringLiteral("ANNA");
        QCOMPARE(AcceptanceAfterToDoSave(changed, accepted, assignee, done, me), acceptAfter);
        QCOMPARE(SendsToDoMail(true, true, changed, assignee, done, me), mail);
        // Each of the first two flags can stop the mail alone, so every row is repeated with one
        // of them off, including the row that otherwise sends.
        QVERIFY(!SendsToDoMail(true, false, changed, assignee, done, me));
        QVERIFY(!SendsToDoMail(false, true, changed, assignee, done, me));
    }

    // --- against the database

    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::AddressDb>();
    }
    void cleanup() { m_db.reset(); }

    void databaseKeeps()
    {
        // The address, the contact and the topic come first because the to-do below refers to them
        // by the numbers 10, 7 and 3.
        Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 10, -1, 'Abel')"));
        Exec(QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                            "values (1, 7, 'ALL', 0, 10, current_date)"));
        Exec(QStringLiteral("insert into T_ST00400 (MANDAT, AUFTHE, AUTTXT) values (1, 3, 'Telefon')"));
        const int first = NextToDoNumber(tr(), 1);
        const int second = NextToDoNumber(tr(), 1);
        // Both numbers are drawn before any to-do is stored, so the second cannot come from the
        // highest number in the table.
        QVERIFY(second > first);
        // A writer's REMDAT, AUFDAT, CREUSR and AUTTXT are replaced by the database's.
        Exec(QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, SYSUSR, SYSDAT, ERLDAT, REMMIN, REMDAT, AUFTHE, "
                            "AUTTXT, AUFDAT, CREUSR, REFTYP, REFNUM, PRIVAT) values (1, %1, 'BERT', current_timestamp, "
                            "timestamp '2026-05-04 10:00', 30, timestamp '2000-01-01 00:00', 3, 'x', date '2000-01-01', "
                            "'X', 'KON', 7, 'T')")
                 .arg(first));
        // PRIVAT is left out on purpose: the check below expects the 'T' of the to-do itself.
        Exec(QStringLiteral("insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) values (1, %1, 10, 'BERT')")
                 .arg(first));
        // Kept as a string because the same columns are read again after the update.
        const QString row = QStringLiteral("select CREUSR, AUFDAT = current_date, REMDAT, AUTTXT from T_TD00001");
        // REMDAT is the due time less the lead: 10:00 minus 30 minutes gives 09:30. CREUSR is the
        // connected user and AUTTXT the text of topic 3.
        QCOMPARE(Committed(row), QStringList({"SYSDBA|true|2026-05-04T09:30:00.000|Telefon"}));
        // The to-do counts for contact 7 through REFTYP 'KON' and REFNUM 7.
        QCOMPARE(Committed(QStringLiteral("select ANZAUF from T_KT00001")), QStringList({"1"}));
        QCOMPARE(Committed(QStringLiteral("select SYSUSR, PRIVAT from T_TD00002")), QStringList({"BERT|T"}));
        // Lead, topic text, assignee and private flag follow; the creator stays.
        Exec(QStringLiteral("update T_TD00001 set REMMIN = -10, SYSUSR = 'CARL', PRIVAT = 'F', CREUSR = 'Y'"));
        Exec(QStringLiteral("update T_ST00400 set AUTTXT = 'Anruf'"));
        QCOMPARE(Committed(row), QStringList({"SYSDBA|true|2026-05-04T10:10:00.000|Anruf"}));
        QCOMPARE(Committed(QStringLiteral("select SYSUSR, PRIVAT from T_TD00002")), QStringList({"CARL|F"}));
        // Deleted: its addresses go with it, the count follows.
        Exec(QStringLiteral("delete from T_TD00001"));
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_TD00002")), QStringList({"0"}));
        QCOMPARE(Committed(QStringLiteral("select ANZAUF from T_KT00001")), QStringList({"0"}));
    }

    void notificationMail_data()
    {
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<QString>("done");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("to");
        QTest::newRow("another assignee") << "BERT" << "F" << true << "bert@firma.de";
        // The test database is connected as SYSDBA, so here sender and assignee are the same user.
        QTest::newRow("the sender himself") << "SYSDBA" << "F" << true << "";
        QTest::newRow("done") << "BERT" << "T" << true << "";
        QTest::newRow("assignee wants no mails") << "CARL" << "F" << true << "";
        // DORA has an entry, but 'dora' without an @ does not count as a mail address.
        QTest::newRow("assignee without address") << "DORA" << "F" << true << "";
        QTest::newRow("without the right") << "BERT" << "F" << false << "";
    }
    void notificationMail()
    {
        QFETCH(QString, assignee);
        QFETCH(QString, done);
        QFETCH(bool, right);
        QFETCH(QString, to);
        // The three entries differ in one point each: BERT has an address and wants mails, CARL
        // has INFREC 'F', and DORA lacks a usable address.
        Exec(QStringLiteral("insert into T_UR00001 (SYSUSR, EMAADR, INFREC) values ('BERT', 'bert@firma.de', 'T')"));
        Exec(QStringLiteral("insert into T_UR00001 (SYSUSR, EMAADR, INFREC) values ('CARL', 'carl@firma.de', 'F')"));
        Exec(QStringLiteral("insert into T_UR00001 (SYSUSR, EMAADR, INFREC) values ('DORA', 'dora', 'T')"));
        Exec(QStringLiteral("insert into T_ST00400 (MANDAT, AUFTHE, AUTTXT) values (1, 3, 'Telefon')"));
        Exec(QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, SYSUSR, SYSDAT, AUFTXT, AUFTHE, ERLDAT, ISERLE, "
                            "NOTTXT) values (1, 4, '%1', current_timestamp, 'Angebot nachfassen', 3, "
                            "timestamp '2026-05-04 14:30', '%2', 'Bitte anrufen')")
                 .arg(assignee, done));
        // Has to be installed before SendToDoMail(), which is given no mail service and so must
        // find this one by itself.
        auto& mail = KcTest::InstallService<KcTest::TestMail>();
        SettingMailUseInternal = true;
        // Global, so it is set in every row and no value carries over from the row before.
        UserINFSEN = right;
        // Gets only the number; assignee, topic text, due time and note have to be read from the
        // rows stored above.
        SendToDoMail(4);
        // An empty recipient in the row means that no mail at all may be created, not one without
        // an address.
        QCOMPARE(mail.NewMails, to.isEmpty() ? 0 : 1);
        if (to.isEmpty())
            return;
        QCOMPARE(mail.To, to);
        QCOMPARE(mail.Subject, QStringLiteral("Neue Aufgabe"));
        QVERIFY(mail.Modal);
        QCOMPARE(mail.Text, ToDoMailText({QStringLiteral("SYSDBA"), QStringLiteral("Angebot nachfassen"),
                                          QStringLiteral("Telefon"), QDateTime(QDate(2026, 5, 4), QTime(14, 30)),
                                          QStringLiteral("Bitte anrufen")}));
        QVERIFY(mail.Text.startsWith(QStringLiteral("Erstellt von: SYSDBA\r\n\r\nText: Angebot nachfassen\r\n"
                                                    "Thema: Telefon\r\nErledigt bis: ")));
        QVERIFY(mail.Text.endsWith(QStringLiteral("\r\n\r\nInfo: \r\nBitte anrufen")));
    }
    void mailLinkKeepsItsParts()
    {
        // Whatever the text holds, the link has one recipient, a subject and a body.
        const QString body = QStringLiteral("Text: A & B?cc=x@y.de\r\nThema: 100%");
        const QUrl url = MailToUrl(QStringLiteral("bert@firma.de"), QStringLiteral("Neue Aufgabe"), body);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("bert@firma.de"));
        const QUrlQuery query(url);
        // Exactly two items: had the "&" split the body, there would be a third.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), QStringLiteral("Neue Aufgabe"));
        // The whole body comes back unchanged, line break and percent sign included.
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    }
};

KC_TEST_MAIN(TestToDoRecord)
#include "tst_todorecord.moc"
