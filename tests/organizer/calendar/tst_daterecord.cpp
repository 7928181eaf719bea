// The appointment record without a window: participant tokens, the filter
// that loads a user's appointments, the access rules, the editor's save
// rules, the reminders' due-time text, and, against a real database, what
// the database keeps of an appointment and the defaults of every post.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_Date.h"
#include "platform/ib/IBQuery.h"

#include <QtTest>

namespace {

// DORA and ERIK are left out on purpose: accessRules, calendarReadOnly and participantList use
// them as users without a rights entry. An entry for either of them here could change the results
// those tests expect.
QList<TDateUserRight> Rights()
{
    // ANNA is the logged-in user; she writes in BERT's calendar and may
    // change what he created; she reads CARL's calendar only.
    return {{QStringLiteral("ANNA"), QStringLiteral("ReadWrite"), QStringLiteral("ReadWrite"), QStringLiteral("Anna")},
            {QStringLiteral("BERT"), QStringLiteral("ReadWrite"), QStringLiteral("ReadWrite"), QStringLiteral("Bert")},
            {QStringLiteral("CARL"), QStringLiteral("Read"), QStringLiteral("Read"), QStringLiteral("Carl")}};
}

} // namespace

class TestDateRecord : public KcTest::TestBase {
    Q_OBJECT
private:
    // Null until init() has run and again after cleanup(). tr(), Exec(), Committed() and
    // InsertDate() use it unchecked, so they can be called from inside a test function but not
    // from a constructor or an initTestCase().
    std::unique_ptr<KcTest::AddressDb> m_db;
    IBTransaction* tr() const { return m_db->Transaction(); }
    void Exec(const QString& sql) { KcTest::ExecCommitted(tr(), sql); }
    // Gives one string per row with the columns joined by '|', so a contact 7 with two
    // appointments reads "7|2".
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Writes a plain appointment (TERTYP 0) on 3 May 2026, 9 to 10 o'clock. sysusr goes into
    // SYSUSR and ACCUSR alike, so the participants given here have also accepted. CREUSR is not
    // named, which leaves it to the database; privateAppointmentsInSql depends on that. The
    // defaults 'ALL' and -1 stand for an appointment without a contact.
    void InsertDate(int ternum, const QString& sysusr, const QString& privat, const QString& reftyp = QStringLiteral("ALL"),
                    int refnum = -1)
    {
        // Each arg() call fills the lowest markers still open, so the order of the calls has to
        // follow the numbering: ternum replaces both %1 (number and caption, 'T3' for 3), the
        // three texts take %2 to %4 in one pass, and refnum takes %5.
        Exec(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, ACCUSR, SYSDAT, TERSTR, TEREND, CAPTIO, "
                            "PRIVAT, TERTYP, REFTYP, REFNUM) values (1, %1, '%2', '%2', current_timestamp, "
                            "timestamp '2026-05-03 09:00', timestamp '2026-05-03 10:00', 'T%1', '%3', 0, '%4', %5)")
                 .arg(ternum)
                 .arg(sysusr, privat, reftyp)
                 .arg(refnum));
    }

private slots:
    // A user is found as a whole token between angle brackets. ANN and ERT both occur as plain
    // text inside the stored value and still must not match, and the case of the letters counts.
    void participantTokens_data()
    {
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("found");
        QTest::newRow("ANN is not ANNA") << "<ANNA>;<BERT>" << "ANN" << false;
        QTest::newRow("ANNA") << "<ANNA>;<BERT>" << "ANNA" << true;
        QTest::newRow("the last token") << "<ANNA>;<BERT>" << "BERT" << true;
        QTest::newRow("a part of a name") << "<BERTA>" << "ERT" << false;
        QTest::newRow("no case folding") << "<anna>" << "ANNA" << false;
        QTest::newRow("empty") << "" << "ANNA" << false;
    }
    void participantTokens()
    {
        QFETCH(QString, tokens);
        QFETCH(QString, user);
        QFETCH(bool, found);
        QCOMPARE(HasParticipant(tokens, user), found);
    }

    void tokenLists()
    {
        QCOMPARE(JoinParticipants({QStringLiteral("ANNA"), QStringLiteral("BERT")}), QStringLiteral("<ANNA>;<BERT>"));
        // Reverses JoinParticipants(): the names come back without brackets and in their stored
        // order.
        QCOMPARE(ParticipantUsers(QStringLiteral("<ANNA>;<BERT>")), QStringList({"ANNA", "BERT"}));
        // Acceptance: behind the others, alone into an empty value, once.
        QCOMPARE(AddAcceptance(QStringLiteral("<ANNA>"), QStringLiteral("BERT")), QStringLiteral("<ANNA>;<BERT>"));
        // An empty value must not leave a separator in front of the first token.
        QCOMPARE(AddAcceptance(QString(), QStringLiteral("BERT")), QStringLiteral("<BERT>"));
        QCOMPARE(AddAcceptance(QStringLiteral("<ANNA>;<BERT>"), QStringLiteral("BERT")), QStringLiteral("<ANNA>;<BERT>"));
        // The check for a name already present works on whole tokens too: ANN is appended although
        // the text of <ANNA> contains it.
        QCOMPARE(AddAcceptance(QStringLiteral("<ANNA>"), QStringLiteral("ANN")), QStringLiteral("<ANNA>;<ANN>"));
    }

    void schedulerFilter()
    {
        // The rights condition as the rights list builds it for ANNA, who
        // reads her own and BERT's calendar.
        SetVisibilityFilters({{QStringLiteral("ANNA"), QStringLiteral("ReadWrite")},
                              {QStringLiteral("BERT"), QStringLiteral("Read")},
                              {QStringLiteral("CARL"), QStringLiteral("None")}});
        // The first group comes from the rights, where CARL is dropped for his "None" and SYSDBA
        // passes without a token. The second group comes from the users passed to
        // SchedulerFilter(). Here both name ANNA and BERT, but they are independent, and a row has
        // to satisfy both.
        const QString expected = QStringLiteral(
            "MANDAT = 1 and  (('SYSDBA' = user) or (SYSUSR containing '<ANNA>') or (SYSUSR containing '<BERT>')) "
            "and ((SYSUSR containing '<ANNA>') or (SYSUSR containing '<BERT>'))");
        QCOMPARE(SchedulerFilter(QStringLiteral("MANDAT = 1"), ReadableParticipantsFilter,
                                 {QStringLiteral("ANNA"), QStringLiteral("BERT")}),
                 expected + DatePrivacyCondition());
        // The SQL word user is evaluated by the database for the connected login, not for a name
        // the program passes in. The text is therefore the same for each user, and its effect can
        // be tested only over a connection of that user, as privateAppointmentsInSql does.
        QCOMPARE(DatePrivacyCondition(),
                 QStringLiteral(" and ((PRIVAT = 'F') or (SYSUSR containing '<' || user || '>') or (CREUSR = user))"));
        // A name cannot change the statement.
        QCOMPARE(SchedulerUserCondition({QStringLiteral("O'NEIL")}), QStringLiteral("(SYSUSR containing '<O''NEIL>')"));
    }

    // Read the access text by position: "0111" is not hidden, may change, may modify, may accept.
    // The rows come in near pairs that differ in one fact, so a failing row points to the rule
    // that broke.
    void accessRules_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("sysusr");
        QTest::addColumn<QString>("accusr");
        QTest::addColumn<bool>("privat");
        QTest::addColumn<bool>("acceptFlag");
        QTest::addColumn<QString>("access"); // Hidden Change Modify Accept as 0/1
        QTest::newRow("own") << "ANNA" << "<ANNA>" << "<ANNA>" << false << true << "0110";
        QTest::newRow("BERT's, ANNA may change his") << "BERT" << "<BERT>" << "<BERT>" << false << true << "0110";
        QTest::newRow("CARL's, read only") << "CARL" << "<CARL>" << "<CARL>" << false << true << "0000";
        // Being a participant lets ANNA accept, but without a rights entry for the creator she
        // gets neither Change nor Modify.
        QTest::newRow("unknown creator") << "DORA" << "<DORA>;<ANNA>" << "<DORA>" << false << true << "0001";
        // The next two rows vary this one: Accept goes away once ANNA's token is in ACCUSR, and
        // also when the acceptance flag is off, while the rights she has through BERT stay.
        QTest::newRow("invited, not accepted") << "BERT" << "<BERT>;<ANNA>" << "<BERT>" << false << true << "0111";
        QTest::newRow("invited, accepted") << "BERT" << "<BERT>;<ANNA>" << "<BERT>;<ANNA>" << false << true << "0110";
        QTest::newRow("without acceptance flag") << "BERT" << "<BERT>;<ANNA>" << "<BERT>" << false << false << "0110";
        // Privacy outranks the rights on the creator. The same appointment without the private
        // mark gives "0110" above; here ANNA is no participant, so it is hidden and she loses
        // Change and Modify.
        QTest::newRow("private of another") << "BERT" << "<BERT>" << "<BERT>" << true << true << "1000";
        QTest::newRow("private, participant") << "BERT" << "<BERT>;<ANNA>" << "<BERT>" << true << true << "0111";
        // The creator who does not take part keeps Change but has the content hidden.
        // DatePrivacyCondition() still lets such a row through by its CREUSR part, so being loaded
        // and being shown in clear are separate questions.
        QTest::newRow("private, made for another") << "ANNA" << "<BERT>" << "<ANNA>" << true << true << "1100";
        QTest::newRow("ANN is not ANNA") << "BERT" << "<BERT>;<ANNAX>" << "<BERT>" << true << true << "1000";
    }
    void accessRules()
    {
        QFETCH(QString, creator);
        QFETCH(QString, sysusr);
        QFETCH(QString, accusr);
        QFETCH(bool, privat);
        QFETCH(bool, acceptFlag);
        QFETCH(QString, access);
        const TDateAccess a = DateAccess(Rights(), QStringLiteral("ANNA"), acceptFlag, {creator, sysusr, accusr, privat});
        const auto bit = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
        // Packing the four flags into one text makes a failed comparison show the whole access
        // result and not just the first wrong flag.
        QCOMPARE(QString() + bit(a.Hidden) + bit(a.Change) + bit(a.Modify) + bit(a.Accept), access);
        // The caption depends on Hidden alone: in the row "private, made for another" ANNA may
        // change the appointment and still reads "Privat".
        QCOMPARE(DateDisplayCaption(a, QStringLiteral("Arzt")), a.Hidden ? QStringLiteral("Privat") : QStringLiteral("Arzt"));
    }

    void calendarReadOnly()
    {
        QVERIFY(!CalendarReadOnly(Rights(), QStringLiteral("BERT")));
        QVERIFY(CalendarReadOnly(Rights(), QStringLiteral("CARL")));
        // A user without an entry in the rights counts as read-only, the same as CARL with "Read".
        QVERIFY(CalendarReadOnly(Rights(), QStringLiteral("DORA")));
    }

    // The finish of an all-day appointment is exclusive: it is midnight after the last day. 3 to 5
    // May is therefore stored as 3 May 00:00 to 6 May 00:00, and the times entered, 8:00 and 8:30,
    // are dropped.
    void saveRange_data()
    {
        QTest::addColumn<QDate>("startDate");
        QTest::addColumn<QTime>("startTime");
        QTest::addColumn<QDate>("endDate");
        QTest::addColumn<QTime>("endTime");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("finish");
        const QDate d3(2026, 5, 3), d5(2026, 5, 5), d6(2026, 5, 6);
        QTest::newRow("all-day 3 to 5 May") << d3 << QTime(8, 0) << d5 << QTime(8, 30) << true
                                            << QDateTime(d3, QTime(0, 0)) << QDateTime(d6, QTime(0, 0));
        // An end at midnight on a later day is taken as an exclusive end already and stays 6 May;
        // adding a day again would give 7 May.
        QTest::newRow("all-day saved again") << d3 << QTime(0, 0) << d6 << QTime(0, 0) << true
                                             << QDateTime(d3, QTime(0, 0)) << QDateTime(d6, QTime(0, 0));
        // Start and end at the same midnight would be an empty range, so here a midnight end does
        // get its day added: 3 May 00:00 to 4 May 00:00.
        QTest::newRow("all-day of one day at midnight") << d3 << QTime(0, 0) << d3 << QTime(0, 0) << true
                                                        << QDateTime(d3, QTime(0, 0)) << QDateTime(d3.addDays(1), QTime(0, 0));
        // Date and time are swapped together as one moment; swapping the dates alone would pair 3
        // May with 10:00.
        QTest::newRow("end before start swapped") << d5 << QTime(10, 0) << d3 << QTime(9, 15) << false
                                                  << QDateTime(d3, QTime(9, 15)) << QDateTime(d5, QTime(10, 0));
        // Seconds are cut off, not rounded: 9:30:59 becomes 9:30.
        QTest::newRow("seconds dropped") << d3 << QTime(9, 0, 40) << d3 << QTime(9, 30, 59) << false
                                         << QDateTime(d3, QTime(9, 0)) << QDateTime(d3, QTime(9, 30));
    }
    void saveRange()
    {
        QFETCH(QDate, startDate);
        QFETCH(QTime, startTime);
        QFETCH(QDate, endDate);
        QFETCH(QTime, endTime);
        QFETCH(bool, allDay);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, finish);
        const TDateRange range = DateSaveRange(startDate, startTime, endDate, endTime, allDay);
        QCOMPARE(range.Start, start);
        QCOMPARE(range.Finish, finish);
        // Saving what was stored keeps it.
        const TDateRange again = DateSaveRange(range.Start.date(), range.Start.time(), range.Finish.date(),
                                               range.Finish.time(), allDay);
        // The second pass starts from the first one's result. If it moved the finish, an all-day
        // appointment would grow by a day each time it is opened and saved.
        QCOMPARE(again.Start, start);
        QCOMPARE(again.Finish, finish);
    }

    void newRange()
    {
        const QDateTime now(QDate(2026, 5, 3), QTime(14, 7));
        // A start with a time of day is kept to the minute, 14:07, and not moved to a full or half
        // hour.
        QCOMPARE(NewDateRange(now, now).Start, now);
        // A start at midnight moves to 8:00 of the same day, and with a null finish the
        // appointment lasts 30 minutes.
        const TDateRange midnight = NewDateRange(QDateTime(QDate(2026, 5, 3), QTime(0, 0)), {});
        QCOMPARE(midnight.Start, QDateTime(QDate(2026, 5, 3), QTime(8, 0)));
        QCOMPARE(midnight.Finish, QDateTime(QDate(2026, 5, 3), QTime(8, 30)));
    }

    // The enum travels through the table as int and is cast back in resetsAcceptance(). A new
    // TDateEditValue has to be entered in one of the two lists below, otherwise no row checks it.
    void resetsAcceptance_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("resets");
        const std::pair<const char*, TDateEditValue> resetting[] = {
            {"start date", TDateEditValue::StartDate}, {"start time", TDateEditValue::StartTime},
            {"end date", TDateEditValue::EndDate},     {"end time", TDateEditValue::EndTime},
            {"notes", TDateEditValue::Notes},          {"participants", TDateEditValue::Participants},
            {"status", TDateEditValue::Status},        {"location", TDateEditValue::Location},
            {"subject", TDateEditValue::Subject},      {"rating", TDateEditValue::Rating},
            {"all-day", TDateEditValue::AllDay},       {"series", TDateEditValue::Series}};
        for (const auto& [name, value] : resetting)
            QTest::newRow(name) << int(value) << true;
        const std::pair<const char*, TDateEditValue> keeping[] = {
            {"colour", TDateEditValue::Colour}, {"private", TDateEditValue::Private},
            {"reminder", TDateEditValue::Reminder}, {"external participants", TDateEditValue::ExternalParticipants}};
        for (const auto& [name, value] : keeping)
            QTest::newRow(name) << int(value) << false;
    }
    void resetsAcceptance()
    {
        QFETCH(int, value);
        QFETCH(bool, resets);
        QCOMPARE(ResetsAcceptance(TDateEditValue(value)), resets);
        // After a resetting change just the saving user's acceptance is left: ANNA saves, so BERT
        // has to accept again. Otherwise the stored list comes back unchanged, order included.
        QCOMPARE(AcceptanceAfterSave(ResetsAcceptance(TDateEditValue(value)), QStringLiteral("<BERT>;<ANNA>"),
                                     QStringLiteral("ANNA")),
                 resets ? QStringLiteral("<ANNA>") : QStringLiteral("<BERT>;<ANNA>"));
    }

    void participantList()
    {
        // BERT created it for ANNA, CARL and ERIK (outside ANNA's rights);
        // ANNA accepted.
        const TDateFacts facts{QStringLiteral("BERT"), QStringLiteral("<ANNA>;<CARL>;<ERIK>;<BERT>"),
                               QStringLiteral("<BERT>;<ANNA>"), false};
        // The result follows this list and not the token order: BERT is last in the tokens but
        // second in the result. DORA drops out, as she neither takes part nor has a rights entry.
        const QList<std::pair<QString, QString>> users = {{"ANNA", "Anna"}, {"BERT", "Bert"}, {"CARL", "Carl"},
                                                          {"DORA", "Dora"}, {"ERIK", "Erik"}};
        QStringList shown;
        for (const TDateParticipant& p : DateParticipantList(Rights(), users, facts, true))
            shown << p.User + QLatin1Char('|') + p.Text + QLatin1Char('|') + QString::number(p.Checked)
                    + QString::number(p.Enabled);
        // The two digits are Checked and Enabled. CARL and ERIK show "10": they take part, but
        // ANNA cannot untick them, CARL being read-only for her and ERIK unknown to her rights.
        // The angle brackets around Erik mark the latter case.
        QCOMPARE(shown, QStringList({"ANNA|Anna (akzeptiert)|11", "BERT|Bert (Ersteller, akzeptiert)|11",
                                     "CARL|Carl|10", "ERIK|<Erik>|10"}));
    }

    void reminderDueTime_data()
    {
        QTest::addColumn<int>("minutes"); // start minus now
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << 0 << "Now";
        QTest::newRow("in 5 minutes") << 5 << "5 Minute(n)";
        QTest::newRow("in 59 minutes") << 59 << "59 Minute(n)";
        // Units are cut down, not rounded: 150 minutes are two and a half hours and read as 2.
        QTest::newRow("in 2 hours") << 150 << "2 Stunde(n)";
        QTest::newRow("in 1 day") << 1439 + 1 << "1 Tag(e)";
        // One minute short of a week, 7 * 1440 - 1, still counts in days; the next row is the
        // first value that counts in weeks.
        QTest::newRow("in 6 days") << 10079 << "6 Tag(e)";
        QTest::newRow("in 1 week") << 10080 << "1 Woche(n)";
        // Past times use the same units on the absolute value, with the overdue word added behind.
        QTest::newRow("10 minutes ago") << -10 << "10 Minute(n) überfällig";
        QTest::newRow("3 hours ago") << -180 << "3 Stunde(n) überfällig";
    }
    void reminderDueTime()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        // The current time is passed in, so the result does not hang on the clock. Its 20 seconds
        // cancel out, because the start is built from the same value plus whole minutes.
        const QDateTime now(QDate(2026, 5, 3), QTime(12, 0, 20));
        QCOMPARE(kc::organizer::ReminderDueTimeText(now.addSecs(qint64(minutes) * 60), now), text);
    }

    void coloursAndResources()
    {
        QCOMPARE(ParticipantColor(0), 0xF5BFA0);
        QCOMPARE(ParticipantColor(9), 0xCF94A8);
        // Index 10 is past the coloured entries and gets white.
        QCOMPARE(ParticipantColor(10), 0xFFFFFF);
        QCOMPARE(ParticipantImage(3, 2), 5);
        // Indexes 10 and -1 share image 14. It is not simply base plus index, which would be 13
        // for index 10.
        QCOMPARE(ParticipantImage(3, 10), 14);
        QCOMPARE(ParticipantImage(3, -1), 14);
        QVariant id;
        // An ID is accepted as a plain string or as a list of exactly one entry. Two entries or a
        // number are refused, and then the return value is what counts, not id.
        QVERIFY(GetResourceID(QVariantList{QStringLiteral("ANNA")}, id));
        QCOMPARE(id.toString(), QStringLiteral("ANNA"));
        QVERIFY(GetResourceID(QStringLiteral("BERT"), id));
        QCOMPARE(id.toString(), QStringLiteral("BERT"));
        QVERIFY(!GetResourceID(QVariantList{QStringLiteral("ANNA"), QStringLiteral("BERT")}, id));
        QVERIFY(!GetResourceID(QVariant(7), id));
    }

    // --- against the database

    void init()
    {
        // This init() takes the place of the base class's, so that one has to be called here.
        // QtTest runs init() and cleanup() around each test function and each data row, so a row
        // without SQL gets a database too.
        TestBase::init();
        m_db = std::make_unique<KcTest::AddressDb>();
    }
    void cleanup() { m_db.reset(); }

    void databaseKeeps()
    {
        Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 10, -1, 'Abel')"));
        Exec(QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                            "values (1, 7, 'ALL', 0, 10, current_date)"));
        Exec(QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                            "values (1, 8, 'ALL', 0, 10, current_date)"));
        InsertDate(1, QStringLiteral("<SYSDBA>"), QStringLiteral("F"), QStringLiteral("KON"), 7);
        InsertDate(2, QStringLiteral("<SYSDBA>"), QStringLiteral("F"), QStringLiteral("KON"), 7);
        Exec(QStringLiteral("insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 1, 10)"));
        // No statement in this test writes ANZTER, so each change in the count is the database's
        // own work.
        const QString counts = QStringLiteral("select KONNUM, ANZTER from T_KT00001 order by KONNUM");
        QCOMPARE(Committed(counts), QStringList({"7|2", "8|0"}));
        // The insert does not name CREUSR; the database fills in the connected user.
        QCOMPARE(Committed(QStringLiteral("select CREUSR from T_CL00001 where TERNUM = 1")), QStringList({"SYSDBA"}));
        // Another contact, no contact, deleted: the counts follow.
        Exec(QStringLiteral("update T_CL00001 set REFNUM = 8 where TERNUM = 2"));
        // Moving an appointment has to correct two contacts: 7 goes from 2 to 1, and 8 from 0 to
        // 1.
        QCOMPARE(Committed(counts), QStringList({"7|1", "8|1"}));
        Exec(QStringLiteral("update T_CL00001 set REFTYP = 'ALL', REFNUM = -1 where TERNUM = 2"));
        QCOMPARE(Committed(counts), QStringList({"7|1", "8|0"}));
        Exec(QStringLiteral("delete from T_CL00001 where TERNUM = 1"));
        QCOMPARE(Committed(counts), QStringList({"7|0", "8|0"}));
        // The external participants went with their appointment.
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_CL00002")), QStringList({"0"}));
        // A series with two changed occurrences is one appointment.
        InsertDate(3, QStringLiteral("<SYSDBA>"), QStringLiteral("F"), QStringLiteral("KON"), 8);
        // InsertDate() writes TERTYP 0, so the row is turned into a series pattern afterwards.
        Exec(QStringLiteral("update T_CL00001 set TERTYP = 1 where TERNUM = 3"));
        // The number fills both TERNUM and RECINX. The two rows refer to contact 8 as well, but
        // with TERTYP 3 and the pattern in TERPAR they are not counted: 8 stays at 1.
        for (int exception : {4, 5})
            Exec(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, PRIVAT, TERTYP, "
                                "TERPAR, RECINX, REFTYP, REFNUM) values (1, %1, '<SYSDBA>', current_timestamp, "
                                "current_timestamp, current_timestamp, 'F', 3, 3, %1, 'KON', 8)")
                     .arg(exception));
        QCOMPARE(Committed(counts), QStringList({"7|0", "8|1"}));
        // Numbers are never behind the tenant's highest.
        QVERIFY(NextDateNumber(tr(), 1) > 2);
    }

    void postDefaultsOfAnException()
    {
        MainConnector.User = QStringLiteral("ANNA");
        // The pattern of a series of BERT's and ANNA's, private, referring
        // to contact 7.
        Exec(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, ACCUSR, SYSDAT, TERSTR, TEREND, PRIVAT, "
                            "TERTYP, SPZTER, REMMIN, REFTYP, REFNUM) values (1, 40, '<BERT>;<ANNA>', '<BERT>', "
                            "current_timestamp, timestamp '2026-05-04 09:00', timestamp '2026-05-04 10:00', 'T', 1, "
                            "'GEB', 45, 'KON', 7)"));
        IBTable table;
        table.Database = m_db->Database();
        table.Transaction = tr();
        table.TableName = QStringLiteral("T_CL00001");
        table.Filtered = true;
        table.Filter = QStringLiteral("MANDAT = 1");
        // Runs before each Post of this table, for the appended row and for the later edit alike.
        // The second argument tells the two apart, and the acceptances are treated differently
        // because of it.
        table.BeforePost = [this](TDataSet* ds) {
            ApplyDatePostDefaults(ds, ds->State() == TDataSetState::dsInsert, tr(), 1, QStringLiteral("ANNA"));
        };
        table.Open();
        // The storage inserts a moved occurrence as an exception.
        table.Append();
        // These values partly contradict pattern 40 (public, no contact, BERT's acceptance) and
        // leave out TERNUM, MANDAT and SYSUSR. The comparison below thus shows which ones the post
        // defaults replace and which they supply.
        const QList<std::pair<const char*, QVariant>> values = {
            {"TERPAR", 40}, {"RECINX", 3}, {"TERTYP", 3}, {"ACCUSR", QStringLiteral("<BERT>")},
            {"TERSTR", QDateTime(QDate(2026, 5, 25), QTime(11, 0))}, {"TEREND", QDateTime(QDate(2026, 5, 25), QTime(12, 0))},
            {"PRIVAT", QStringLiteral("F")}, {"REFTYP", QStringLiteral("ALL")}};
        for (const auto& [column, value] : values)
            table.FieldByName(QLatin1String(column))->SetValue(value);
        table.Post();
        // Commits but keeps the transaction's context, so the open table can go on to the edit
        // below.
        tr()->CommitRetaining();
        const QStringList rows = Committed(QStringLiteral(
            "select TERNUM, MANDAT, SYSUSR, SPZTER, PRIVAT, REMMIN, REFTYP, REFNUM, ACCUSR, STATUS, "
            "iif(SYSDAT is null, 'no', 'yes') from T_CL00001 where TERPAR = 40"));
        // A failed QCOMPARE leaves the function, which keeps first() from being called on an empty
        // list.
        QCOMPARE(rows.size(), 1);
        const QStringList row = rows.first().split(QLatin1Char('|'));
        QVERIFY(row.at(0).toInt() > 40);
        // Participants, SPZTER, privacy, reminder and contact come from the pattern and override
        // the values set above. The acceptance is ANNA's alone, since she made the exception.
        QCOMPARE(row.mid(1), QStringList({"1", "<BERT>;<ANNA>", "GEB", "T", "45", "KON", "7", "<ANNA>", "0", "yes"}));
        // An edit keeps the acceptances that are there.
        table.Locate(QStringLiteral("TERNUM"), 40);
        table.Edit();
        table.FieldByName(QStringLiteral("CAPTIO"))->SetValue(QStringLiteral("Neu"));
        table.Post();
        tr()->CommitRetaining();
        QCOMPARE(Committed(QStringLiteral("select ACCUSR from T_CL00001 where TERNUM = 40")), QStringList({"<BERT>"}));
    }

    void privateAppointmentsInSql()
    {
        // ANNA reads BERT's calendar; BERT has a private appointment (1), a
        // public one (2) and a private one with ANNA (3); ANNA made a
        // private one for BERT alone (4).
        InsertDate(1, QStringLiteral("<BERT>"), QStringLiteral("T"));
        InsertDate(2, QStringLiteral("<BERT>"), QStringLiteral("F"));
        InsertDate(3, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("T"));
        // ANNA's connection has no rights on this table of its own accord, so the grant must come
        // before her statements.
        Exec(QStringLiteral("grant select, insert on T_CL00001 to ANNA"));
        auto anna = m_db->Connect(QStringLiteral("ANNA"));
        // Declared after the connection it uses, so it is destroyed before it; the query below
        // goes before both.
        IBTransaction t;
        t.SetDefaultDatabase(anna.get());
        // Inserted over ANNA's connection so that the database enters her as CREUSR; InsertDate()
        // would enter the user of m_db. The query uses the same transaction and sees the row
        // without a commit.
        IBSQL::Exec(&t, QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, ACCUSR, SYSDAT, TERSTR, TEREND, "
                                       "PRIVAT, TERTYP, REFTYP) values (1, 4, '<BERT>', '<ANNA>', current_timestamp, "
                                       "current_timestamp, current_timestamp, 'T', 0, 'ALL')"));
        SetVisibilityFilters({{QStringLiteral("ANNA"), QStringLiteral("ReadWrite")},
                              {QStringLiteral("BERT"), QStringLiteral("Read")}});
        IBSQL q(&t);
        q.SetSQL(QStringLiteral("select TERNUM from T_CL00001 where ")
                 + SchedulerFilter(QStringLiteral("MANDAT = 1"), ReadableParticipantsFilter,
                                   {QStringLiteral("ANNA"), QStringLiteral("BERT")})
                 + QStringLiteral(" order by TERNUM"));
        q.ExecQuery();
        QList<int> seen;
        while (q.Next())
            seen << q.Value(0).toInt();
        q.Close();
        t.Commit();
        // 1 is missing, being private with ANNA neither participant nor creator. 2 passes as
        // public, 3 by her token and 4 by CREUSR.
        QCOMPARE(seen, QList<int>({2, 3, 4}));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc file has to be included here, behind
// the class definition.
KC_TEST_MAIN(TestDateRecord)
#include "tst_daterecord.moc"
