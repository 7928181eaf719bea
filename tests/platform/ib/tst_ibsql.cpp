// The connection, the transaction policy and statements against real
// databases: the embedded engine on a private copy, and the server.
#include "support/DbFixture.h"
#include "support/TcpRelay.h"
#include "support/TestMain.h"

#include "db/DBBuild.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBIcuLibrary.h"
#include "platform/ib/IBRule.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <optional>
#include <thread>

class TestIBSQL : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void templateHasVersionAndTenant();
    void embeddedEngineTakesTheProcessIcuAtOnce();
    void germanWordsSortByCollation_data();
    void germanWordsSortByCollation();
    void valuesRoundTrip();
    void valuesOnDemand();
    void oneStatementForManyRows_data();
    void oneStatementForManyRows();
    void textLengthCountsCharacters();
    void namedParametersAndQuotes();
    void quotedLiteralsAreAcceptedByTheServer();
    void lockConflictIsRecognised();
    void brokenRulesSayWhatHappenedInGerman_data();
    void brokenRulesSayWhatHappenedInGerman();
    void everyRuleOfTheDatabaseHasItsSentence();
    void lostConnectionSaysSoInGerman();
    void ownRuleSaysItsSentence();
    void databaseExceptionsShowTheirText();
    void commitRetainingIsSeenByASecondConnection();
    void settingChangesOnlyAlone();
    void openAhead_data();
    void openAhead();
    void statementKeptAcrossConnectionsIsPreparedAnew();
    void serverConnectionSeesCommittedChange();
    void scriptSplitting_data();
    void scriptSplitting();
};

void TestIBSQL::templateHasVersionAndTenant()
{
    KcTest::TestDatabase db;
    QVERIFY(!IBSQL::SelectValue(db.Transaction(), "select VERSIO from T_SY10000").toString().isEmpty());
    // Later tests rely on this single row: they update the tenant with MANDAT 1 and expect its
    // text to be Mandant 1.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select count(*) from T_ST00001").toInt(), 1);
    QVERIFY(db.Database()->GetTableNames().contains("T_SY10000"));
}

// The engine's search for its ICU library is answered with the ICU the
// process runs with: the versions it tries before are refused at once, none
// is looked for in the loader's folders, and the engine works with the one
// it then loads (upper case of German letters goes through it).
void TestIBSQL::embeddedEngineTakesTheProcessIcuAtOnce()
{
    KcTest::TestDatabase db;
    // The cast gives the parameter a type, which the engine cannot derive from upper() alone. The
    // ß stays as it is, because it has no single capital letter to map to here.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select upper(cast(:T as varchar(20))) from RDB$DATABASE", {{"T", QString::fromUtf8("grüße")}})
                 .toString(),
             QString::fromUtf8("GRÜßE"));
    QVERIFY(!IBClient::ProcessIcuVersion().isEmpty());
    const IBClient::TIcuLookups seen = IBClient::IcuLookups();
    // A zero in Failed would also hold if no lookup had been counted at all, so this check comes
    // first.
    QVERIFY2(seen.Refused > 0, "the engine's search was not answered");
    QCOMPARE(seen.Failed, quint64(0));
    QVERIFY(seen.Made > 0);
}

void TestIBSQL::germanWordsSortByCollation_data()
{
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QStringList>("order");
    // By code, capitals precede small letters and both precede Ä (U+00C4), hence Zebra before
    // apfel before Äpfel. The German order compares the base letters first and lets umlaut and
    // case decide only between otherwise equal words.
    const QStringList byCode = {"Apfel", "Bär", "Zebra", "apfel", "Äpfel", "Ärger"};
    const QStringList german = {"apfel", "Apfel", "Äpfel", "Ärger", "Bär", "Zebra"};
    QTest::newRow("UTF8: by code") << "UTF8" << byCode;
    QTest::newRow("UNICODE (ICU)") << "UNICODE" << german;
    QTest::newRow("German locale (ICU)") << "KC_DE_DE" << german;
}

// The collations of ICU sort German words as a German reader expects; the
// plain UTF8 order puts the umlauts after Z.
void TestIBSQL::germanWordsSortByCollation()
{
    QFETCH(QString, collation);
    QFETCH(QStringList, order);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "create collation KC_DE_DE for UTF8 from UNICODE 'LOCALE=de_DE'");
    IBSQL::Exec(tr, "create table TW (W varchar(20))");
    // Firebird carries out table definitions at commit, so the inserts below need this one first.
    tr->CommitRetaining();
    // The words go in an order that matches neither expected result, so a missing sort cannot pass
    // by chance.
    for (const QString& word : {"Zebra", "Äpfel", "Bär", "apfel", "Ärger", "Apfel"})
        IBSQL::Exec(tr, "insert into TW values (:W)", {{"W", word}});
    QStringList sorted;
    // A collation is a name and not a value, so it has to be put into the SQL text and cannot be a
    // parameter.
    for (const QVariantList& row : IBSQL::SelectRows(tr, QStringLiteral("select W from TW order by W collate %1").arg(collation)))
        sorted << row.value(0).toString();
    QCOMPARE(sorted, order);
}

void TestIBSQL::valuesRoundTrip()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "create table TT (I integer, B bigint, N numeric(15,2), D date, TS timestamp, "
                    "C char(3), V varchar(20), M blob sub_type text, X blob, F double precision)");
    tr->CommitRetaining();
    // The 500 milliseconds check that fractions of a second survive the way into the database and
    // back.
    const QDateTime ts(QDate(2026, 12, 12), QTime(13, 45, 10, 500));
    // Several values sit where a narrower path would lose something: 2 to the power of 40 exceeds
    // 32 bits, and the blob begins with a zero byte, which is why its length of 3 is given
    // explicitly.
    IBSQL::Exec(tr, "insert into TT values (:I, :B, :N, :D, :TS, :C, :V, :M, :X, :F)",
                {{"I", 42}, {"B", qlonglong(1) << 40}, {"N", 1234.56}, {"D", QDate(1900, 1, 1)}, {"TS", ts},
                 {"C", "T"}, {"V", QString::fromUtf8("Müller")}, {"M", QString::fromUtf8("Zeile 1\nZeile 2 äöü")},
                 {"X", QByteArray("\x00\x01\xff", 3)}, {"F", 0.25}});
    IBSQL q(tr);
    q.SetSQL("select * from TT");
    q.ExecQuery();
    // The cursor stands before the first row after ExecQuery; Next moves onto it, and columns can
    // be read from then on.
    QVERIFY(q.Next());
    QCOMPARE(q.ByName("I").toInt(), 42);
    QCOMPARE(q.ByName("B").toLongLong(), qlonglong(1) << 40);
    QCOMPARE(q.ByName("N").toDouble(), 1234.56);
    QCOMPARE(q.ByName("D").toDate(), QDate(1900, 1, 1));
    QCOMPARE(q.ByName("TS").toDateTime(), ts);
    QCOMPARE(q.ByName("C").toString(), QString("T")); // padding removed
    QCOMPARE(q.ByName("V").toString(), QString::fromUtf8("Müller"));
    QCOMPARE(q.ByName("M").toString(), QString::fromUtf8("Zeile 1\nZeile 2 äöü"));
    QCOMPARE(q.ByName("X").toByteArray(), QByteArray("\x00\x01\xff", 3));
    QCOMPARE(q.ByName("F").toDouble(), 0.25);
    // The size is the declared length in characters, not in bytes, of which UTF-8 can need up to
    // four per character.
    QCOMPARE(q.ColumnInfo(q.FieldIndex("V")).Size, 20);
    // The column keeps its type as a scaled number, although the value was read as a double above.
    QCOMPARE(q.ColumnInfo(q.FieldIndex("N")).Type, IBFieldType::Numeric);
    QCOMPARE(q.ColumnInfo(q.FieldIndex("M")).Type, IBFieldType::Memo);
    QVERIFY(!q.Next());

    // NULL in, NULL out
    IBSQL::Exec(tr, "update TT set V = :V", {{"V", QVariant()}});
    // isNull is what proves the NULL here, as toString would give an empty text for an empty
    // string too.
    QVERIFY(IBSQL::SelectValue(tr, "select V from TT").isNull());
}

// One prepared insert run for rows whose values change from row to row: a
// text shorter than the one before, NULL after a value and a value after
// NULL, a whole number, then a fraction, into the same parameter, blobs
// short and long, times and truth values. The message is kept between rows
// and built anew only when a value no longer fits it; every row reads back
// as it went in. As a store request the rows get the same: the column's
// default, the trigger's value, a duplicate key refused as such, and the
// next row stored after it.
void TestIBSQL::oneStatementForManyRows_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("statement") << false;
    QTest::newRow("store request") << true;
}

void TestIBSQL::oneStatementForManyRows()
{
    QFETCH(bool, store);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    // S and U are left out of the inserted columns on purpose: S must be filled by its default and
    // U by the trigger below.
    IBSQL::Exec(tr, "create table TR (K integer not null primary key, V varchar(40), N numeric(15,2), D date, "
                    "M blob sub_type text, X blob, T timestamp, B boolean, S varchar(10) default 'neu' not null, "
                    "U varchar(40))");
    IBSQL::Exec(tr, "create trigger TR_BI for TR before insert as begin new.U = upper(new.V); end");
    tr->CommitRetaining();
    const QDateTime t(QDate(2026, 12, 15), QTime(8, 30, 15, 250));
    // The order of the rows matters, because it is the change from one row to the next that is
    // tested. Column N, for example, runs through 12, 1.25, NULL, -7 and 0.5 in the same
    // parameter.
    const QList<QVariantList> rows = {
        {1, QString::fromUtf8("Ein längerer Text mit Umlauten äöü"), 12, QDate(2026, 1, 31), "lang",
         QByteArray(70000, 'x'), t, true},
        {2, "kurz", 1.25, QVariant(), QVariant(), QByteArray("\x00\x01", 2), QVariant(), false},
        {3, QVariant(), QVariant(), QDate(1900, 1, 1), QString(40000, QLatin1Char('m')), QVariant(), t.addDays(-1),
         QVariant()},
        {4, "", -7, QDate(2026, 12, 15), "", QByteArray(), t, true},
        {5, QString::fromUtf8("€"), 0.5, QVariant(), QString::fromUtf8("Zeile\r\nzwei ß"), QByteArray("\xff", 1),
         QVariant(), QVariant()},
    };
    IBSQL insert(tr);
    const QStringList columns = {"K", "V", "N", "D", "M", "X", "T", "B"};
    // Both forms take their values by position in the order of this list, so run() below serves
    // either one unchanged.
    if (store)
        insert.SetStore("TR", columns);
    else
        insert.SetSQL("insert into TR (" + columns.join(',') + ") values (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Prepare();
    const auto run = [&insert](const QVariantList& row) {
        // All eight parameters are set for each row, NULLs included; otherwise a value of the row
        // before could remain in the kept message.
        for (int i = 0; i < row.size(); ++i)
            insert.SetParam(i, row[i]);
        insert.ExecQuery();
    };
    for (const QVariantList& row : rows)
        run(row);
    try {
        // Key 1 is already stored by the first row, so this must fail on the primary key and on
        // nothing else: the remaining NULLs are allowed.
        run({1, "doppelt", 1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        QFAIL("a duplicate key was stored");
    } catch (const EIBError& e) {
        QVERIFY2(e.IsUniqueViolation(), qPrintable(e.Message()));
    }
    // The same prepared statement and transaction have to stay usable after the refusal. The row
    // is looked for at the end, after the five regular ones.
    run({6, "danach", 2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    IBSQL q(tr);
    q.SetSQL("select K, V, N, D, M, X, T, B, S, U from TR order by K");
    q.ExecQuery();
    for (const QVariantList& row : rows) {
        QVERIFY(q.Next());
        QCOMPARE(q.Value(0).toInt(), row[0].toInt());
        // NULL and an empty text both read as an empty QString, so the null state is compared
        // separately. Row 3 holds a NULL here, row 4 an empty text.
        QCOMPARE(q.Value(1).isNull(), row[1].isNull());
        QCOMPARE(q.Value(1).toString(), row[1].toString());
        QCOMPARE(q.Value(2).isNull(), row[2].isNull());
        QCOMPARE(q.Value(2).toDouble(), row[2].toDouble());
        QCOMPARE(q.Value(3).toDate(), row[3].toDate());
        QCOMPARE(q.Value(4).toString(), row[4].toString());
        QCOMPARE(q.Value(5).toByteArray(), row[5].toByteArray());
        QCOMPARE(q.Value(6).toDateTime(), row[6].toDateTime());
        // A NULL truth value reads as false, so this check is what separates row 2, which is
        // false, from rows 3 and 5, which are NULL.
        QCOMPARE(q.Value(7).isNull(), row[7].isNull());
        QCOMPARE(q.Value(7).toBool(), row[7].toBool());
        QCOMPARE(q.Value(8).toString(), QString("neu"));
        // QString::toUpper agrees with the engine only because no text in V contains ß: Qt turns
        // it into SS, while the engine leaves it, as embeddedEngineTakesTheProcessIcuAtOnce shows.
        QCOMPARE(q.Value(9).toString(), row[1].toString().toUpper());
    }
    QVERIFY(q.Next());
    QCOMPARE(q.Value(1).toString(), QString("danach"));
    // Exactly six rows: the refused duplicate has left nothing behind.
    QVERIFY(!q.Next());
}

// A reader that passes rows on as they come: each value read where asked,
// texts and blobs as their bytes, NULL as no bytes.
void TestIBSQL::valuesOnDemand()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "create table TD (K integer, C char(4), V varchar(20), M blob sub_type text, X blob, "
                    "S smallint, B bigint, N numeric(9,2))");
    tr->CommitRetaining();
    IBSQL::Exec(tr, "insert into TD values (1, 'ä', :V, :M, :X, -32768, -9223372036854775807, 1.25)",
                {{"V", QString::fromUtf8("Müller €")}, {"M", QString::fromUtf8("Zeile 1\r\nZeile 2 äöü")},
                 {"X", QByteArray("\x00\x01\xff", 3)}});
    IBSQL::Exec(tr, "insert into TD (K) values (2)");
    IBSQL q(tr);
    // With this set, moving to a row does not fill Row(), which stays empty below; Value, Bytes
    // and Whole fetch single columns of the current row instead.
    q.SetValuesOnDemand(true);
    q.SetSQL("select K, C, V, M, X, S, B, N from TD order by K");
    q.ExecQuery();
    QByteArray bytes;
    qint64 whole = 0;
    QVERIFY(q.Next());
    QVERIFY(q.Row().isEmpty());
    QCOMPARE(q.Value(0).toInt(), 1);
    // False means that the column has no bytes to pass on, which covers both a number, as here,
    // and NULL, as in the second row.
    QVERIFY(!q.Bytes(0, bytes)); // not a text
    // Whole numbers of every width; not a scaled number, not a text.
    QVERIFY(q.Whole(0, whole));
    QCOMPARE(whole, 1);
    QVERIFY(q.Whole(5, whole));
    QCOMPARE(whole, -32768);
    QVERIFY(q.Whole(6, whole));
    // One above the smallest 64-bit value. The smallest itself cannot be written as a plain C++
    // literal, because its digits without the sign already overflow.
    QCOMPARE(whole, Q_INT64_C(-9223372036854775807));
    // The engine stores 1.25 in a numeric(9,2) as the integer 125 with a scale. Whole has to
    // refuse it, since handing out 125 would lose the decimal places.
    QVERIFY(!q.Whole(7, whole));
    QVERIFY(!q.Whole(1, whole));
    QVERIFY(q.Bytes(1, bytes));
    // The column is four characters wide and the engine pads it with blanks; what must remain are
    // the two UTF-8 bytes of ä.
    QCOMPARE(bytes, QString::fromUtf8("ä").toUtf8()); // padding removed
    QCOMPARE(q.Value(1).toString(), QString::fromUtf8("ä"));
    QVERIFY(q.Bytes(2, bytes));
    QCOMPARE(bytes, QString::fromUtf8("Müller €").toUtf8());
    QVERIFY(q.Bytes(3, bytes));
    QCOMPARE(bytes, QString::fromUtf8("Zeile 1\r\nZeile 2 äöü").toUtf8());
    // The blob was already read through Bytes just above, so a value must be readable a second
    // time from the same row.
    QCOMPARE(q.Value(3).toString(), QString::fromUtf8("Zeile 1\r\nZeile 2 äöü"));
    QVERIFY(q.Bytes(4, bytes));
    QCOMPARE(bytes, QByteArray("\x00\x01\xff", 3));
    QVERIFY(q.Next());
    QCOMPARE(q.Value(0).toInt(), 2);
    // Columns 1 to 7 were left out of the second insert and are NULL. The buffer still holds the
    // three bytes of the first row's blob when the loop starts, so Bytes must empty it even when
    // it returns false.
    for (int i = 1; i < 8; ++i) {
        QVERIFY(!q.Bytes(i, bytes));
        QVERIFY(bytes.isEmpty());
        QVERIFY(q.Value(i).isNull());
        QVERIFY(!q.Whole(i, whole));
    }
    QVERIFY(!q.Next());
}

void TestIBSQL::textLengthCountsCharacters()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "create table TL (V varchar(5))");
    tr->CommitRetaining();
    // Five characters but ten bytes in UTF-8, so a limit counted in bytes would refuse this text.
    IBSQL::Exec(tr, "insert into TL values (:V)", {{"V", QString::fromUtf8("äöüßé")}});
    QCOMPARE(IBSQL::SelectValue(tr, "select V from TL").toString(), QString::fromUtf8("äöüßé"));
    // Six plain letters take fewer bytes than the text above and are still refused, as they exceed
    // five characters.
    QVERIFY_THROWS_EXCEPTION(EIBError, IBSQL::Exec(tr, "insert into TL values (:V)", {{"V", "abcdef"}}));
}

void TestIBSQL::namedParametersAndQuotes()
{
    QStringList names;
    // Quoted text, quoted names and comments pass unchanged, so :x, :b in the quotes and :c add no
    // names. The others become question marks and are listed in capitals. A plain question mark
    // adds an empty entry, which keeps the list in step with the positions.
    const QString out = IBTranslateParams("select ':x', \"A:b\" from T where A = :A and B = :b -- :c\n and C = ?",
                                          &names);
    QCOMPARE(out, QString("select ':x', \"A:b\" from T where A = ? and B = ? -- :c\n and C = ?"));
    QCOMPARE(names, QStringList({"A", "B", QString()}));

    KcTest::TestDatabase db;
    // The same name twice takes one value; a text with an apostrophe stays data.
    IBSQL::Exec(db.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (:N, :T)",
                {{"N", 7}, {"T", "O'Neill"}});
    // N stands in two places and so becomes two question marks, both filled from the one value
    // given.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select MDTEXT from T_ST00001 where MANDAT = :N and :N > 0",
                                {{"N", 7}})
                 .toString(),
             QString("O'Neill"));
}

void TestIBSQL::quotedLiteralsAreAcceptedByTheServer()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    // An apostrophe inside a literal is written twice; a single one would end the literal after
    // the O.
    QCOMPARE(IBQuotedStr("O'Neill"), QString("'O''Neill'"));
    QCOMPARE(IBSQL::SelectValue(tr, "select " + IBQuotedStr("O'Neill") + " from RDB$DATABASE").toString(),
             QString("O'Neill"));
    // RDB$DATABASE is a system table with one row, which makes it the usual source for selecting a
    // bare expression in Firebird.
    QCOMPARE(IBSQL::SelectValue(tr, "select " + IBDateLiteral(QDate(2026, 2, 28)) + " from RDB$DATABASE").toDate(),
             QDate(2026, 2, 28));
    const QDateTime ts(QDate(2026, 2, 28), QTime(23, 59, 1));
    QCOMPARE(IBSQL::SelectValue(tr, "select " + IBTimestampLiteral(ts) + " from RDB$DATABASE").toDateTime(), ts);
    QVERIFY(IBSQL::SelectValue(tr, "select " + IBLiteral(QVariant()) + " from RDB$DATABASE").isNull());
    // The longest texts it passes stand in a comparison; one more byte or
    // character is refused in German before the database sees it.
    // 32767 bytes of UTF-8, 16383 characters.
    for (const QString& longest : {QString(10922, QChar(0x20AC)) + QString("a"),
                                   QString(IBMaxLiteralChars, 'a')}) {
        QVERIFY(IBTextProblem(longest).isEmpty());
        // The count of 0 is no more than a sign that the engine parsed the literal and ran the
        // comparison; a literal too long would raise an error instead.
        QCOMPARE(IBSQL::SelectValue(tr, "select count(*) from RDB$DATABASE where upper(RDB$DESCRIPTION) = upper("
                                            + IBQuotedStr(longest) + ")")
                     .toInt(),
                 0);
        // An apostrophe is tried as well as a letter, since quoting doubles it and the literal
        // grows by two characters.
        for (const QString& more : {longest + "a", longest + "'"})
            QVERIFY(IBTextProblem(more).startsWith("Der Text ist zu lang"));
    }
}

void TestIBSQL::lockConflictIsRecognised()
{
    KcTest::TestDatabase db;
    auto other = db.Connect();
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    // The change stays uncommitted, so this transaction holds the row while the second connection
    // tries to write it.
    IBSQL::Exec(db.Transaction(), "update T_ST00001 set MDTEXT = 'A' where MANDAT = 1");
    try {
        // Nothing in this test ends the first transaction, so the update has to come back with an
        // error; a transaction that waited without limit would hang here.
        IBSQL::Exec(&tr2, "update T_ST00001 set MDTEXT = 'B' where MANDAT = 1");
        QFAIL("no conflict raised");
    } catch (const EIBError& e) {
        QVERIFY(e.IsLockConflict());
        QVERIFY(e.UserMessage() != e.Message());
    }
}

// A statement refused by one of the database's rules, or for want of a
// privilege, says so in German alone (the engine's texts are English); a
// broken rule is named.
void TestIBSQL::brokenRulesSayWhatHappenedInGerman_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    // An empty text is neither yes nor no. The sentence names the field by its label and not by
    // its column PRIVAT.
    QTest::newRow("check") << "SYSDBA"
                           << "insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR, PRIVAT) values (1, 1, 1, 'X', '')"
                           << "Für \"Privat\" ist nur ja oder nein zulässig.";
    QTest::newRow("done beyond 100 %")
        << "SYSDBA"
        << "insert into T_TD00001 (MANDAT, AUFNUM, SYSDAT, ERLPZT) values (1, 1, current_timestamp, 150)"
        << "\"Erledigt in %\" muss zwischen 0 und 100 liegen.";
    QTest::newRow("hours of a day")
        << "SYSDBA"
        << "insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, URLSTD) values (1, 'X', current_date, -7)"
        << "Abzug, Urlaub, Krankheit, Weiterbildung und Sonstiges müssen je zwischen 0 und 24 Stunden liegen.";
    // The table and its constraint are made by the test itself, so no sentence is known for them.
    // The general text is used then, with the rule's name added to identify it.
    QTest::newRow("rule of another application")
        << "SYSDBA" << "insert into KC_FREMD (A) values (-1)"
        << "Ein Wert ist für dieses Feld nicht zulässig (eine Prüfregel der Datenbank lehnt ihn ab). "
           "Prüfregel: C_KC_FREMD_A";
    // A NULL in a required column is refused without a CHECK constraint, so no rule is named.
    QTest::newRow("not null") << "SYSDBA"
                              << "insert into T_ST00001 (MANDAT, MDTEXT) values (null, 'x')"
                              << "Ein Pflichtfeld ist leer oder ein Wert ist für sein Feld nicht gültig.";
    // The user has been granted nothing, so the call is refused for its missing privilege,
    // whatever the arguments are.
    QTest::newRow("no privilege") << "KC_NOBODY"
                                  << "execute procedure P_PJ00011B(1, 1, 1, 0)"
                                  << "Sie haben keine Berechtigung.";
}

void TestIBSQL::brokenRulesSayWhatHappenedInGerman()
{
    QFETCH(QString, user);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    KcTest::TestDatabase db;
    IBSQL::Exec(db.Transaction(), "create table KC_FREMD (A integer, constraint C_KC_FREMD_A check (A >= 0))");
    // The second connection made below can see the new table only after a commit.
    db.Transaction()->Commit();
    const auto connection = db.Connect(user);
    IBTransaction tr;
    tr.SetDefaultDatabase(connection.get());
    tr.StartTransaction();
    try {
        IBSQL::Exec(&tr, sql);
        QFAIL("the statement was not refused");
    } catch (const EIBError& e) {
        // The whole text is compared, so an English line of the engine left before or after the
        // sentence would fail the test.
        QCOMPARE(e.UserMessage(), message);
    }
}

// Every rule (CHECK constraint) of the delivered database has its German
// sentence, which names the field as the windows do (or says what the rule
// keeps) instead of the rule; each sentence as the engine's refusal of that
// rule gives it.
void TestIBSQL::everyRuleOfTheDatabaseHasItsSentence()
{
    KcTest::TestDatabase db;
    // The rules are read from the system tables of the delivered database, so a constraint added
    // later is tested without a change here. System names can be padded with blanks, hence the
    // trim.
    const QList<QVariantList> rules = IBSQL::SelectRows(
        db.Transaction(), "select trim(RDB$CONSTRAINT_NAME), trim(RDB$RELATION_NAME) from RDB$RELATION_CONSTRAINTS "
                          "where RDB$CONSTRAINT_TYPE = 'CHECK' order by 1");
    // Without a lower bound an empty result would let the loop below pass with nothing tested.
    QVERIFY(rules.size() >= 50);
    const QString generic = "Ein Wert ist für dieses Feld nicht zulässig";
    for (const QVariantList& rule : rules) {
        const QString name = rule.value(0).toString();
        // The refusal is built by hand from the engine's wording, its SQL code and its error code,
        // so no statement has to be found that breaks the rule.
        const EIBError refusal(QString("Operation violates CHECK constraint %1 on view or table %2")
                                   .arg(name, rule.value(1).toString()),
                               -297, IBCodes::CheckConstraint, {IBCodes::CheckConstraint});
        QCOMPARE(refusal.RuleName(), name);
        const QString text = refusal.UserMessage();
        // Three things mark a sentence of its own: it is not the general text, it does not contain
        // the constraint's name, and it ends as a sentence. The failure text gives the rule to
        // look for.
        QVERIFY2(!text.startsWith(generic) && !text.contains(name) && text.endsWith('.'),
                 qPrintable(name + ": " + text));
    }
}

// A server that goes away under the program (a restart cuts every
// connection): each later statement, whether it fails reading or writing,
// says in German that the connection is gone.
void TestIBSQL::lostConnectionSaysSoInGerman()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    // The connection goes through a relay, so it can be cut at a chosen moment without stopping
    // the server that other tests use.
    KcTest::TcpRelay relay(KcTest::ServerDatabase::Host(), 3050);
    IBDatabase db;
    db.DatabaseName = relay.ConnectString(server.FileName());
    db.Params.insert("user_name", "SYSDBA");
    db.Params.insert("password", KcTest::ServerDatabase::Password());
    db.Params.insert("lc_ctype", "UTF8");
    db.Open();
    IBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    // The number of rows does not matter; the statement has to succeed once before the cut, so
    // that the failures below come from the cut alone.
    QCOMPARE(IBSQL::SelectValue(&tr, "select count(*) from T_ST00001").toInt() >= 0, true);
    relay.Cut();
    QStringList engine;
    // One attempt would not be enough: the first statement after the cut fails on reading the
    // answer, the following two on sending, and the engine reports these differently.
    // IsConnectionLost has to recognise both.
    for (int i = 0; i < 3; ++i) {
        try {
            IBSQL::SelectValue(&tr, "select count(*) from T_AD00001");
            QFAIL("the statement went through");
        } catch (const EIBError& e) {
            engine << e.Message();
            QVERIFY2(e.IsConnectionLost(), qPrintable(e.Message()));
            QVERIFY2(e.UserMessage().startsWith("Die Verbindung zur Datenbank ist unterbrochen"),
                     qPrintable(e.UserMessage()));
        }
    }
    // The engine's own texts, as the users met them.
    QCOMPARE(engine, (QStringList{"Error reading data from the connection.", "Error writing data to the connection.",
                                  "Error writing data to the connection."}));
}

// A rule of the system's own (a trigger's exception) shows its sentence
// alone, without the engine's lines around it.
void TestIBSQL::ownRuleSaysItsSentence()
{
    KcTest::TestDatabase db;
    IBSQL::Exec(db.Transaction(), "create exception E_TEST_RULE 'Nur wer ihn angelegt hat, darf ihn ändern.'");
    // The exception has to be committed before the block in the next statement can raise it.
    db.Transaction()->CommitRetaining();
    try {
        IBSQL::Exec(db.Transaction(), "execute block as begin exception E_TEST_RULE; end");
        QFAIL("the exception was not raised");
    } catch (const EIBError& e) {
        QCOMPARE(IBRule::Text(e), QStringLiteral("Nur wer ihn angelegt hat, darf ihn ändern."));
        QCOMPARE(IBRule::Name(e), QStringLiteral("E_TEST_RULE"));
        QCOMPARE(e.UserMessage(), QStringLiteral("Nur wer ihn angelegt hat, darf ihn ändern."));
    }
    // The counterpart: a required field left empty is refused by the engine, not by an exception
    // of the database's own code. Text and Name stay empty for it, which is how a caller tells the
    // two kinds apart.
    try {
        IBSQL::Exec(db.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (null, 'x')");
        QFAIL("the statement was not refused");
    } catch (const EIBError& e) {
        QVERIFY(IBRule::Text(e).isEmpty());
        QVERIFY(IBRule::Name(e).isEmpty());
    }
}

// An exception raised by the database's own code shows its German text
// alone, without the number, name and place of the exception.
void TestIBSQL::databaseExceptionsShowTheirText()
{
    KcTest::TestDatabase db;
    try {
        IBSQL::Exec(db.Transaction(),
                    "execute procedure P_PJ00030A(1, 1, 999999, 'SYSDBA', date '2030-01-02', 1, 0, null)");
        QFAIL("the booking was not refused");
    } catch (const EIBError& e) {
        // Message keeps the engine's complete text including the exception's name; the name is
        // checked so that a different refusal cannot pass for the expected one.
        QVERIFY2(e.Message().contains("E_PJ00030"), qPrintable(e.Message()));
        QCOMPARE(e.UserMessage(), QString("Unbekanntes Projektelement."));
    }
}

void TestIBSQL::settingChangesOnlyAlone()
{
    // Firebird opens the database file anew to change forced writes: pages
    // that another attachment reads and writes meanwhile fail, and the
    // engine may end the process. With another attachment at work the
    // setting stays; alone, the connection closes and opens again for it.
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "create table TT (I integer, V varchar(2000))");
    tr->CommitRetaining();
    // Three thousand rows give the worker below something to rewrite and read in each round.
    for (int i = 0; i < 3000; ++i)
        IBSQL::Exec(tr, "insert into TT values (:I, :V)", {{"I", i}, {"V", QString(2000, QChar('a' + i % 26))}});
    tr->Commit();
    // The setting is remembered and not assumed, so the test works with a template in either
    // state.
    const bool before = db.Database()->ForcedWrites();
    {
        std::atomic<bool> stop{false};
        std::atomic<int> rounds{0};
        // Not atomic, unlike the two above: the worker alone touches it while it runs, and this
        // thread reads it after the join.
        QString error;
        auto other = db.Connect();
        std::thread worker([&] {
            IBTransaction work;
            work.SetDefaultDatabase(other.get());
            while (!stop && error.isEmpty()) {
                // An exception leaving a thread's function would end the whole process, so the
                // error is kept as text and checked later. It also ends the loop.
                try {
                    // Each round rewrites about a seventh of the rows: round 0 those with a
                    // remainder of 0, round 1 those with 1, and round 7 starts over.
                    IBSQL::Exec(&work, "update TT set V = V where mod(I, 7) = :M", {{"M", rounds % 7}});
                    IBSQL::SelectValue(&work, "select count(*) from TT where V > ''");
                    work.Commit();
                    ++rounds;
                } catch (const EIBError& e) {
                    error = e.Message();
                }
            }
        });
        bool changed = false;
        // At least 50 attempts are made, and more until the worker has finished three rounds, so
        // that the attempts really overlap with its work. The value alternates, so one of two
        // calls in a row asks for a real change. The upper bound ends the loop if the worker has
        // stopped on an error.
        for (int i = 0; (i < 50 || rounds < 3) && !changed && i < 100000; ++i)
            changed = db.Database()->ChangeSetting("force_write", i % 2 ? "0" : "1");
        // Stopping and joining come before the checks, because a failed check returns at once, and
        // destroying a thread that is still joinable ends the process.
        stop = true;
        worker.join();
        QVERIFY(!changed);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Without a finished round there was no work going on beside the attempts, and the
        // refusals would prove nothing.
        QVERIFY(rounds > 0);
        QCOMPARE(db.Database()->ForcedWrites(), before);
    }
    // Alone: what the running transaction wrote is committed, and the
    // transaction runs on.
    tr->StartTransaction();
    IBSQL::Exec(tr, "insert into TT (I) values (-1)");
    QVERIFY(db.Database()->ChangeSetting("force_write", before ? "0" : "1"));
    QCOMPARE(db.Database()->ForcedWrites(), !before);
    QVERIFY(tr->InTransaction());
    QCOMPARE(IBSQL::SelectValue(tr, "select count(*) from TT where I = -1").toInt(), 1);
    auto later = db.Connect();
    IBTransaction read;
    read.SetDefaultDatabase(later.get());
    // Read over another connection, since the writing transaction would see its own row even if it
    // had not been committed.
    QCOMPARE(IBSQL::SelectValue(&read, "select count(*) from TT where I = -1").toInt(), 1);
    read.Commit();
}

void TestIBSQL::openAhead_data()
{
    QTest::addColumn<QString>("aheadUser"); // the attach started ahead
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("attaches");      // the attaches the two together make
    // The third column counts both objects together: an attach that is taken over counts once, one
    // that cannot be used is followed by a second.
    QTest::newRow("the same connection: taken over") << "SYSDBA" << true << 1;
    QTest::newRow("another user: let go, attached anew") << "OTHER" << true << 2;
    // A failed attach counts as well, so a missing file gives two attempts, one ahead and one by
    // Open.
    QTest::newRow("no file: attached anew, its error raised") << "SYSDBA" << false << 2;
}

void TestIBSQL::openAhead()
{
    QFETCH(QString, aheadUser);
    QFETCH(bool, fileThere);
    QFETCH(int, attaches);
    QTemporaryDir dir;
    const QString file = dir.filePath("ahead.FB");
    if (fileThere) {
        QVERIFY(QFile::copy(KcTest::TemplateDatabase(), file));
        // A copy takes over the permissions of its source, and a template that is read-only would
        // give a database that cannot be written.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Both connections get identical settings apart from the user, so the user alone decides
    // whether the attach made ahead can be taken over.
    const auto configure = [&file](IBDatabase& db, const QString& user) {
        db.DatabaseName = file;
        db.Params.insert("user_name", user);
        db.Params.insert("password", "geheim");
        db.Params.insert("lc_ctype", "UTF8");
    };
    // The counter is shared by the whole process and other tests attach too, so differences are
    // compared and not totals.
    const quint64 before = IBDatabase::AttachCalls();
    {
        // The object goes at the end of this block, before the second one opens. The attach it
        // started must therefore outlive it to be taken over.
        IBDatabase ahead;
        configure(ahead, aheadUser);
        ahead.OpenAhead();
        QVERIFY(!ahead.Connected());
    }
    IBDatabase db;
    configure(db, "SYSDBA");
    if (!fileThere) {
        try {
            // Nothing was raised by OpenAhead for the missing file; the error has to surface here,
            // where the caller expects it.
            db.Open();
            QFAIL("a missing file was opened");
        } catch (const EIBError& e) {
            QVERIFY2(e.HasCode(IBCodes::IoOpenError), qPrintable(e.Message()));
        }
        QCOMPARE(IBDatabase::AttachCalls() - before, quint64(attaches));
        return;
    }
    db.Open();
    QCOMPARE(IBDatabase::AttachCalls() - before, quint64(attaches));
    // The one attachment of the file is this connection's, and it works.
    QCOMPARE(db.AttachedUsers(), QStringList{"SYSDBA"});
    IBTransaction tr;
    tr.SetDefaultDatabase(&db);
    QCOMPARE(IBSQL::SelectValue(&tr, "select count(*) from T_ST00001").toInt(), 1);
    tr.Commit();
    db.Close();
}

void TestIBSQL::commitRetainingIsSeenByASecondConnection()
{
    KcTest::TestDatabase db;
    auto other = db.Connect();
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    const QString read = "select MDTEXT from T_ST00001 where MANDAT = 1";
    QCOMPARE(IBSQL::SelectValue(&tr2, read).toString(), QString("Mandant 1"));
    IBSQL::Exec(db.Transaction(), "update T_ST00001 set MDTEXT = 'Neu' where MANDAT = 1");
    // The update is not committed yet, so the other connection still reads the old text.
    QCOMPARE(IBSQL::SelectValue(&tr2, read).toString(), QString("Mandant 1"));
    const int commits = db.Transaction()->CommitCount();
    db.Transaction()->CommitRetaining();
    QCOMPARE(db.Transaction()->CommitCount(), commits + 1);
    // A retaining commit publishes the changes but leaves the transaction running for the
    // statements that follow.
    QVERIFY(db.Transaction()->InTransaction());
    // The test does not end tr2 between the reads, so it is the same reader that now finds the new
    // text; a snapshot transaction would go on returning Mandant 1.
    QCOMPARE(IBSQL::SelectValue(&tr2, read).toString(), QString("Neu")); // read committed
}

// A statement kept while its connection goes and another comes (a
// database object made anew in the same place, as a reconnect does) is
// prepared anew on the new one: it reads the new file's rows.
void TestIBSQL::statementKeptAcrossConnectionsIsPreparedAnew()
{
    KcTest::TestDatabase first, second;
    // Both files get the same table with a different text, so the text read tells which file a
    // statement really ran on.
    for (auto [db, text] : {std::pair{&first, "erste"}, std::pair{&second, "zweite"}}) {
        IBSQL::Exec(db->Transaction(), "create table T_KEPT (K integer, T varchar(20))");
        db->Transaction()->Commit();
        IBSQL::Exec(db->Transaction(), QString("insert into T_KEPT values (1, '%1')").arg(text));
        db->Transaction()->Commit();
    }
    std::optional<IBDatabase> db;
    std::optional<IBTransaction> tr;
    // The transaction goes before the database it belongs to, and the new pair is made in the
    // reverse order. As std::optional holds its value in place, the new objects stand at the
    // addresses of the old ones.
    const auto connect = [&](const QString& file) {
        tr.reset();
        db.reset();
        db.emplace();
        db->DatabaseName = file;
        db->Params.insert("user_name", "SYSDBA");
        db->Params.insert("lc_ctype", "UTF8");
        db->Open();
        tr.emplace();
        tr->SetDefaultDatabase(&*db);
    };
    // Closing after the read lets the same statement be executed again.
    const auto read = [](IBSQL& q) {
        q.ExecQuery();
        const QString text = q.Next() ? q.Value(0).toString() : QString();
        q.Close();
        return text;
    };
    connect(first.FileName());
    const void* place = &*db;
    IBSQL kept(&*tr);
    kept.SetSQL("select T from T_KEPT where K = 1");
    QCOMPARE(read(kept), QString("erste"));
    // The count is taken after the first read, which had to prepare. A second read on the same
    // connection must reuse that, so the count stays.
    const quint64 prepared = IBSQL::PreparedCount();
    QCOMPARE(read(kept), QString("erste"));
    QCOMPARE(IBSQL::PreparedCount(), prepared);

    connect(second.FileName());
    // Makes sure that the test meets the difficult case: the addresses of database and transaction
    // are unchanged, so comparing pointers would not reveal that the connection is a new one.
    QCOMPARE(static_cast<const void*>(&*db), place);
    QCOMPARE(kept.Transaction(), &*tr);
    QCOMPARE(read(kept), QString("zweite"));
    // Exactly one more: the statement is prepared anew once for the new connection.
    QCOMPARE(IBSQL::PreparedCount(), prepared + 1);
    // The statement is still alive here, so it is destroyed after its transaction has gone.
    tr.reset();
}

void TestIBSQL::serverConnectionSeesCommittedChange()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    auto a = server.Connect();
    auto b = server.Connect();
    IBTransaction ta, tb;
    ta.SetDefaultDatabase(a.get());
    tb.SetDefaultDatabase(b.get());
    IBSQL::Exec(&ta, "insert into T_ST00001 (MANDAT, MDTEXT) values (2, :T)", {{"T", QString::fromUtf8("Zweigstelle Süd")}});
    // No row is visible yet, and SelectValue gives a null value for an empty result.
    QVERIFY(IBSQL::SelectValue(&tb, "select MDTEXT from T_ST00001 where MANDAT = 2").isNull());
    ta.CommitRetaining();
    QCOMPARE(IBSQL::SelectValue(&tb, "select MDTEXT from T_ST00001 where MANDAT = 2").toString(),
             QString::fromUtf8("Zweigstelle Süd"));
    // A wrong password is refused by the server.
    QVERIFY_THROWS_EXCEPTION(EIBError, server.Connect("SYSDBA", "falsch"));
}

void TestIBSQL::scriptSplitting_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // The semicolon inside the comment does not end a statement, and the comment itself is
    // dropped.
    QTest::newRow("plain") << "create table A (X integer);\n-- comment; here\ninsert into A values (1);"
                           << QStringList{"create table A (X integer)", "insert into A values (1)"};
    QTest::newRow("quoted terminator") << "insert into A values ('a;b');"
                                       << QStringList{"insert into A values ('a;b')"};
    // SET TERM makes ^ the terminator, so the semicolon inside the procedure's body stays part of
    // it. The SET TERM lines are instructions to the splitter and do not appear among the
    // statements, as the engine does not know them.
    QTest::newRow("set term")
        << "SET TERM ^ ;\ncreate procedure P as begin exit; end^\nSET TERM ; ^\nselect 1 from RDB$DATABASE;"
        << QStringList{"create procedure P as begin exit; end", "select 1 from RDB$DATABASE"};
}

void TestIBSQL::scriptSplitting()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    // The statements come back without their terminators and without blank space around them, in
    // the order of the script.
    QCOMPARE(SplitSqlScript(script), statements);
}

KC_TEST_MAIN(TestIBSQL)
#include "tst_ibsql.moc"
