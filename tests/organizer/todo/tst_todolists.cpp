// The rules of the to-do list and of the to-dos of a day: the list's
// select for the own user, with forwarded to-dos and for another user; the
// reference columns the list's procedure fills; whose to-dos the list shows
// by the stored user; deleting with the count of skipped rows; accepting;
// the day boundaries of the to-dos of a day against a real database,
// logged in as ANNA.
#include "organizer/support/ToDoTestSupport.h"
#include "support/TestMain.h"

#include "data/rights/CreatorRights.h"
#include "organizer/todo/TD_ToDoLists.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

namespace {

// The to-do rows as another connection reads them: "AUFNUM" per row.
QStringList Numbers(const KcTest::TestDatabase& iDb, const QString& iCondition)
{
    // The condition is appended behind "and", so one with an "or" at its top level needs its own
    // brackets. "1 = 1" keeps all rows of MANDAT 1. The fixed order lets the tests compare whole
    // lists.
    return KcTest::CommittedRows(iDb, QStringLiteral("select AUFNUM from T_TD00001 where MANDAT = 1 and ") +
                                          iCondition + QStringLiteral(" order by AUFNUM"));
}

} // namespace

// Each test starts on a fresh database from init(). Tests on the SQL text, the looks and the info
// texts need no to-do row; those that insert to-dos skip themselves when the table is absent.
class TestToDoLists : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::CalendarDb> m_db;
    // Set anew by init() for each test and data row. A test must check it before it touches
    // T_TD00001, because init() returns quietly without the table.
    bool m_hasTable = false;

    // A to-do as the creator's own connection inserts it, committed.
    void InsertToDo(const QString& iCreator, int iAUFNUM, const QString& iSYSUSR, const QDateTime& iERLDAT,
                    const QString& iISERLE = QStringLiteral("F"), const QString& iACCEPT = QStringLiteral("F"))
    {
        // Fields not set here keep the defaults of the seed.
        KcTest::TToDoSeed seed;
        seed.Creator = iCreator;
        seed.AUFNUM = iAUFNUM;
        seed.SYSUSR = iSYSUSR;
        seed.ERLDAT = iERLDAT;
        seed.ISERLE = iISERLE;
        seed.ACCEPT = iACCEPT;
        KcTest::InsertToDo(*m_db, seed);
    }

private slots:
    void init()
    {
        KcTest::TestBase::init();
        // The old database goes before the new one is built; the assignment alone would construct
        // the second while the first still exists.
        m_db.reset();
        m_db = std::make_unique<KcTest::CalendarDb>();
        // Firebird stores unquoted names in upper case, so the literal must be upper case too. The
        // count is 1 with the table and 0 without.
        m_hasTable = IBSQL::SelectValue(m_db->Transaction(), "select count(*) from RDB$RELATIONS "
                                                             "where RDB$RELATION_NAME = 'T_TD00001'")
                         .toInt() == 1;
        if (!m_hasTable)
            return;
        // ANNA deletes and accepts over her own connection, BERT and CARL appear as creators.
        // These are table privileges only; whose to-dos ANNA may read or change comes separately
        // from ReadDateRights.
        for (const QString& user : {QStringLiteral("ANNA"), QStringLiteral("BERT"), QStringLiteral("CARL")})
            m_db->Grant(QStringLiteral("grant all on T_TD00001 to %1").arg(user));
    }
    void cleanup() { m_db.reset(); }

    void listSql_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("forwarded");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("tail");
        // For the own user no condition on PRIVAT follows, so her private to-dos stay in the list.
        QTest::newRow("own") << "ANNA" << false << "" << " and A.SYSUSR = 'ANNA'";
        QTest::newRow("own forwarded") << "ANNA" << true << ""
                                       << " and ((A.SYSUSR = 'ANNA') or (A.CREUSR = 'ANNA'))";
        // Forwarding is on, yet no CREUSR branch appears because BERT is not the own user. The
        // filter text goes between the user and the PRIVAT condition.
        QTest::newRow("other: forwarded has no effect, never private")
            << "BERT" << true << "and A.ISERLE = 'F'" << " and A.SYSUSR = 'BERT' and A.ISERLE = 'F' and A.PRIVAT = 'F'";
        QTest::newRow("name quoted") << "O'NEILL" << false << ""
                                     << " and A.SYSUSR = 'O''NEILL' and A.PRIVAT = 'F'";
    }
    void listSql()
    {
        QFETCH(QString, user);
        QFETCH(bool, forwarded);
        QFETCH(QString, filter);
        QFETCH(QString, tail);
        // Only the end of the statement is compared, so the column list in front of "from" may
        // change without touching this test.
        const QString sql = ToDoListSql(1, user, QStringLiteral("ANNA"), forwarded, filter);
        // The inner quotes are doubled before the outer ones are added, otherwise the outer ones
        // would be doubled too: O'NEILL becomes O''NEILL, then 'O''NEILL'. The copy is needed
        // because replace() changes the string in place.
        const QString head = QStringLiteral("from P_TD00001A(1, %1) A where A.MANDAT = 1").arg(
            QString(user).replace(QLatin1String("'"), QLatin1String("''")).prepend(QLatin1Char('\'')).append(
                QLatin1Char('\'')));
        QVERIFY2(sql.endsWith(head + tail), qPrintable(sql));
    }

    void calculated()
    {
        // "F" comes out only when the right is held and both flags are "F", as in the second call.
        // Each of the other calls differs from that one in a single input and gives "T".
        QCOMPARE(ToDoListAccept(false, "F", "F"), QString("T"));
        QCOMPARE(ToDoListAccept(true, "F", "F"), QString("F"));
        QCOMPARE(ToDoListAccept(true, "T", "F"), QString("T"));
        QCOMPARE(ToDoListAccept(true, "F", "T"), QString("T"));
        QCOMPARE(ToDoRefTypText("KON"), QString("Kontakt"));
        QCOMPARE(ToDoRefTypText("ALL"), QString("Allgemein"));
    }

    // The list's procedure fills the details of each reference kind, the
    // others stay empty.
    void procedureFillsReferenceColumns_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        // Contact 8 refers to campaign 3 by REFTYP 'KAM', which gives "Messe", and to address 10,
        // which gives the company and both places with their private flags F and T.
        QTest::newRow("contact of a campaign")
            << "KON" << 8
            << "KON_KAMTXT, KON_ADRNUM, KON_FIRNAM, KON_ADA_01, KON_PLZ_01, KON_ORT_01, KON_PRI_01, KON_ORT_02, "
               "KON_PRI_02, PRJ_PRJTXT, FAK_ZUONUM"
            << "Messe|10|Muster AG|Weg 1|8000|Zürich|F|Bern|T|null|null";
        // Item 22 is "Planung" and its REFPAR 21 leads to "Rohbau", the operation. The date
        // expected in PRJ_ERLDAT is set on item 21 only, so it has to come from the parent.
        QTest::newRow("activity of an operation")
            << "PRJ" << 22 << "KON_ADRNUM, PRJ_PRJTXT, PRJ_VORTXT, PRJ_TAETXT, PRJ_ERLDAT, FAK_ZUONUM"
            << "null|Neubau|Rohbau|Planung|2026-05-04|null";
        QTest::newRow("invoice") << "FAK" << 5
                                 << "KON_ADRNUM, PRJ_PRJTXT, FAK_FAKTYP, FAK_FAKART, FAK_FAKSTA, FAK_ZUONUM, FAK_EINNET"
                                 << "null|null|REC|VER|BEZ|R-5|1234.5";
        // No detail row belongs to this kind, yet the procedure must still return the to-do
        // itself, with nulls beside it.
        QTest::newRow("none") << "ALL" << -1 << "KON_ADRNUM, KON_KAMTXT, PRJ_PRJTXT, FAK_ZUONUM"
                              << "null|null|null|null";
    }
    void procedureFillsReferenceColumns()
    {
        QFETCH(QString, kind);
        QFETCH(int, number);
        QFETCH(QString, columns);
        QFETCH(QString, values);
        if (!m_hasTable)
            QSKIP("The database has no to-do table.");
        IBTransaction* admin = m_db->Transaction();
        // All details are inserted for each kind, so a null in the result is not due to an empty
        // table.
        for (const char* sql :
             {"insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT) values (1, 3, 'Messe')",
              "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, ADA_01, PLZ_01, ORT_01, PRI_01, ADA_02, ORT_02, "
              "PRI_02) values (1, 10, -1, 'Muster AG', 'Weg 1', '8000', 'Zürich', 'F', 'Gasse 2', 'Bern', 'T')",
              "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 8, 'KAM', 3, 10, "
              "current_date)",
              "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 2, 'Neubau')",
              "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT) values (1, 21, 2, "
              "1, 'Rohbau', -1, 1, date '2026-05-04')",
              "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 22, 2, 2, "
              "'Planung', 21, 1)",
              "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, EINNET, ADRNUM) values "
              "(1, 5, 'REC', 'VER', 'BEZ', current_date, 'R-5', 1234.5, -1)"})
            KcTest::ExecCommitted(admin, QString::fromUtf8(sql));
        // AUFNUM is left at the seed's default, and the select below relies on that being 1.
        KcTest::TToDoSeed seed;
        seed.REFTYP = kind;
        seed.REFNUM = number;
        KcTest::InsertToDo(*m_db, seed);
        // Read as the list reads it, by ANNA.
        const QString sql = QStringLiteral("select %1 from P_TD00001A(1, 'ANNA') A where A.AUFNUM = 1").arg(columns);
        const QList<QVariantList> rows = IBSQL::SelectRows(m_db->UserTransaction(), sql);
        // Also guards rows.first() below, which must not be called on an empty list.
        QCOMPARE(rows.size(), 1);
        QStringList shown;
        // Null is tested first, since a null value would turn into an empty string and look like
        // an empty text. Dates are written in ISO form so that the expected text does not depend
        // on the locale.
        for (const QVariant& v : rows.first())
            shown << (v.isNull() ? QStringLiteral("null")
                      : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                       : v.toString());
        QCOMPARE(shown.join(QLatin1Char('|')), values);
    }

    // The stored user stays when ANNA may read his to-dos (BERT, CARL);
    // nothing stored, DORA (no right) or a user gone give ANNA herself.
    void listUser_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("user");
        QTest::newRow("nothing stored") << "" << "ANNA";
        QTest::newRow("herself") << "ANNA" << "ANNA";
        QTest::newRow("read and write") << "BERT" << "BERT";
        QTest::newRow("read") << "CARL" << "CARL";
        QTest::newRow("no right") << "DORA" << "ANNA";
        QTest::newRow("gone") << "XAVER" << "ANNA";
    }
    // Only the rights are read from the database here, no to-do, so the test runs without the
    // table as well.
    void listUser()
    {
        QFETCH(QString, stored);
        QFETCH(QString, user);
        QCOMPARE(ToDoListUser(stored, "ANNA", ReadDateRights(m_db->UserTransaction(), 1)), user);
        // The header follows the user that was resolved, not the stored one: DORA stored gives
        // "Aufgaben", BERT gives "Aufgaben von BERT".
        QCOMPARE(ToDoListHeader(user, "ANNA"), user == "ANNA" ? QString("Aufgaben") : "Aufgaben von " + user);
    }

    void refInfo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("text");
        // The row has no first address, so no block for it appears. Blocks are parted by an empty
        // line, and KON_PRI_02 "T" adds "(Privat)" to the title.
        QTest::newRow("contact with campaign and a private second address")
            << "KON"
            << QVariantMap{{"KON_FIRNAM", "Muster AG"}, {"KON_KAMTXT", "Herbst"}, {"KON_ADA_02", "Weg 1"},
                           {"KON_PLZ_02", "8000"}, {"KON_ORT_02", "Zürich"}, {"KON_PRI_02", "T"}}
            << "Muster AG\r\n\r\nMarketing-Kampagne: \r\nHerbst\r\n\r\nAdresse 2 (Privat): \r\nWeg 1\r\n8000 Zürich";
        // "--" as campaign text counts as no campaign, so its block is left out just like a
        // missing value.
        QTest::newRow("contact without campaign") << "KON"
                                                  << QVariantMap{{"KON_FIRNAM", "Muster AG"}, {"KON_KAMTXT", "--"}}
                                                  << "Muster AG";
        QTest::newRow("project item")
            << "PRJ" << QVariantMap{{"PRJ_PRJTXT", "Umbau"}, {"PRJ_VORTXT", "Planung"}, {"PRJ_TAETXT", "Skizze"}}
            << "Umbau\r\n\r\nVorgang: \r\nPlanung\r\n\r\nTätigkeit: \r\nSkizze";
        // The codes REC and VER are shown as words, and the amount 1234.5 in German notation with
        // two decimals.
        QTest::newRow("invoice")
            << "FAK"
            << QVariantMap{{"FAK_FAKTYP", "REC"}, {"FAK_FAKART", "VER"}, {"FAK_ZUONUM", "R-7"}, {"FAK_EINNET", 1234.5}}
            << "Rechnung/Verkauf\r\n\r\nNummer: \r\nR-7\r\n\r\nBetrag: \r\n1.234,50";
        QTest::newRow("none") << "ALL" << QVariantMap{} << "";
    }
    void refInfo()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, row);
        QFETCH(QString, text);
        QCOMPARE(ToDoRefInfo(kind, row), text);
    }

    // Three selected: ANNA's own, BERT's (ANNA holds ReadWrite on what he
    // creates), CARL's (Read only): two deleted, one skipped and counted.
    void deleteSkipsForeignCreators()
    {
        if (!m_hasTable)
            QSKIP("The database has no to-do table.");
        const QDateTime due(QDate(2026, 5, 4), QTime(9, 0));
        InsertToDo("ANNA", 1, "ANNA", due);
        InsertToDo("BERT", 2, "ANNA", due);
        InsertToDo("CARL", 3, "ANNA", due);
        // Makes sure that CREUSR really differs per row; the skipping below depends on it alone,
        // as all three are assigned to ANNA.
        const QStringList creators = KcTest::CommittedRows(*m_db, "select CREUSR from T_TD00001 order by AUFNUM");
        QCOMPARE(creators, QStringList({"ANNA", "BERT", "CARL"}));
        // The call returns the rows it did not delete, so the size is the number to report.
        const int skipped = int(DeleteCreatedRows(m_db->UserTransaction(), 1, "T_TD00001", "AUFNUM", {1, 2, 3}, "ANNA",
                                                  ReadDateRights(m_db->UserTransaction(), 1))
                                    .size());
        QCOMPARE(skipped, 1);
        // Read over another connection, so this also shows that the deletion was committed.
        QCOMPARE(Numbers(*m_db, "1 = 1"), QStringList({"3"}));
        QCOMPARE(ToDoDeleteSkippedText(skipped),
                 QString("1 Aufgabe(n) wurden von Benutzern angelegt, für die Sie keine Schreibrechte haben."));
        // With nothing skipped the text is empty, so there is nothing to report.
        QVERIFY(ToDoDeleteSkippedText(0).isEmpty());
    }

    // Only the user's own, not yet accepted to-dos are accepted.
    void acceptOwnOpenOnly()
    {
        if (!m_hasTable)
            QSKIP("The database has no to-do table.");
        const QDateTime due(QDate(2026, 5, 4), QTime(9, 0));
        InsertToDo("ANNA", 1, "ANNA", due);
        InsertToDo("ANNA", 2, "BERT", due);
        InsertToDo("BERT", 3, "ANNA", due, "F", "T");
        InsertToDo("BERT", 4, "ANNA", due);
        // The rows hold number, creator, assignee and ACCEPT, in an order unlike that of the
        // numbers, so that the result can show which order it keeps.
        const QList<TToDoRow> rows = {
            {4, "BERT", "ANNA", "F"}, {1, "ANNA", "ANNA", "F"}, {2, "ANNA", "BERT", "F"}, {3, "BERT", "ANNA", "T"}};
        // The accepted numbers come back in the order of the input. Row 2 drops out because it is
        // assigned to BERT, although ANNA created it, and row 3 because it is accepted already.
        QCOMPARE(AcceptToDos(m_db->UserTransaction(), 1, rows, "ANNA"), QList<int>({4, 1}));
        // 3 was inserted as accepted, so it appears here without being in the returned list.
        QCOMPARE(Numbers(*m_db, "ACCEPT = 'T'"), QStringList({"1", "3", "4"}));
    }

    void dayRange_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("forwards") << QDate(2026, 5, 4) << QDate(2026, 5, 5);
        // The later day comes first here, and the same range must result as for the row above.
        QTest::newRow("backwards") << QDate(2026, 5, 5) << QDate(2026, 5, 4);
    }
    // Due on the last day at 23:59:30 is listed, the next day's midnight
    // not, nor a done to-do nor another user's; backwards alike.
    void dayRange()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const TToDoDayRange range = ToDoDayRange(start, end);
        // These checks need no database and stand before the skip, so they run even without the
        // table.
        QCOMPARE(range.Start, QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
        QCOMPARE(range.End, QDateTime(QDate(2026, 5, 5), QTime(23, 59, 59)));
        QVERIFY(ToDoDayLabel(range).startsWith("Aufgaben die vom "));
        // A range of one day gets the singular wording "am" instead of "vom".
        QVERIFY(ToDoDayLabel(ToDoDayRange(start, start)).startsWith("Aufgaben die am "));
        if (!m_hasTable)
            QSKIP("The database has no to-do table.");
        // 1 lies exactly on the start and counts. 2 falls in the last minute of the last day,
        // which an end of 23:59:00 would lose. 3 is one second past the end and 4 one second
        // before the start.
        InsertToDo("ANNA", 1, "ANNA", QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
        InsertToDo("ANNA", 2, "ANNA", QDateTime(QDate(2026, 5, 5), QTime(23, 59, 30)));
        InsertToDo("ANNA", 3, "ANNA", QDateTime(QDate(2026, 5, 6), QTime(0, 0)));
        InsertToDo("ANNA", 4, "ANNA", QDateTime(QDate(2026, 5, 3), QTime(23, 59, 59)));
        // 5 and 6 are due within the range, so only the done flag and the assignee can keep them
        // out.
        InsertToDo("ANNA", 5, "ANNA", QDateTime(QDate(2026, 5, 4), QTime(12, 0)), "T");
        InsertToDo("ANNA", 6, "BERT", QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
        QCOMPARE(Numbers(*m_db, ToDoDayFilter("MANDAT = 1", QString(), "ANNA", range)), QStringList({"1", "2"}));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included at the end, where
// the class is already complete.
KC_TEST_MAIN(TestToDoLists)
#include "tst_todolists.moc"
