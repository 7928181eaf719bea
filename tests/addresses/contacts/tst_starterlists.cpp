// The lists a new firm starts with: the delivered database holds salutations,
// countries and the topics, results and ways of contacts for tenant 1, so
// that the first address and its first contact can be filled from them; the
// tests' template holds none of them. An upgrade fills a list of tenant 1
// that is empty and leaves a filled one as it is.
#include "addresses/support/AddressTestSupport.h"
#include "addresses/support/ComboBoxes.h"
#include "support/DeliveredDatabase.h"
#include "support/TestMain.h"

#include "addresses/contacts/KT_ContactEdit.h"
#include "db/DBSchema.h"
#include "db/DBVersion.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using KcTest::Choose;
using KcTest::Entries;

namespace {

// The build's own schema version. It serves as the expected stamp in T_SY10000, as the target of
// the upgrade and as the version header of the script that is made to fail.
const QString Current = QStringLiteral(KC_DATABASE_VERSION);
// The version of a database from before the starter lists.
const QString Before = QStringLiteral("1.16.0");

// A list: its table, key and text column.
struct TList {
    // The three names are pasted into the SQL as they stand, so they must be plain identifiers; a
    // text to search for goes in as a parameter instead.
    const char* Table;
    const char* Key;
    const char* Text;
};
// The order counts: the test rows address a list by its index, for example 3 for T_ST00201, and
// the upgrade test expects exactly five results in this order. A new list needs a new entry there
// as well.
const TList Lists[] = {{"T_ST00100", "ANREDE", "ANRTXT"},
                       {"T_ST00102", "LNDNUM", "LNDTXT"},
                       {"T_ST00200", "ERGEBN", "ERGTXT"},
                       {"T_ST00201", "ERGWEG", "ERWTXT"},
                       {"T_ST00202", "ERGTHE", "ERTTXT"}};

// Trimmed, so that the blanks a fixed-length column is padded with do not spoil a comparison.
QString Scalar(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toString().trimmed(); }

// Tenant 1's rows of the list as "key text, key text", by key.
QString ListOf(IBTransaction* tr, const TList& list)
{
    IBSQL q(tr);
    // The key stands in both the select list and the order, so %1 is used twice. Sorting by it
    // makes the joined text comparable between two databases.
    q.SetSQL(QStringLiteral("select %1, %2 from %3 where MANDAT = 1 order by %1")
                 .arg(QLatin1String(list.Key), QLatin1String(list.Text), QLatin1String(list.Table)));
    q.ExecQuery();
    QStringList rows;
    while (q.Next())
        rows << q.Value(0).toString() + QLatin1Char(' ') + q.Value(1).toString();
    q.Close();
    // An empty list gives an empty string, which is what the upgrade test expects for a list that
    // was not filled; a single row 5 with "Dr." gives "5 Dr.".
    return rows.join(QStringLiteral(", "));
}

// Entry i of the result belongs to Lists[i]; the upgrade test relies on this when it compares list
// by list.
QStringList AllLists(IBTransaction* tr)
{
    QStringList out;
    for (const TList& list : Lists)
        out << ListOf(tr, list);
    return out;
}

} // namespace

// Each test makes its own databases, so none depends on what another has inserted or upgraded.
class TestStarterLists : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void deliveredDatabaseHoldsTheLists_data();
    void deliveredDatabaseHoldsTheLists();
    void firstContactIsFilledFromTheLists();
    void upgradeFillsOnlyEmptyLists_data();
    void upgradeFillsOnlyEmptyLists();
};

void TestStarterLists::deliveredDatabaseHoldsTheLists_data()
{
    // The index into Lists.
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("values");  // further columns of the row with that text
    QTest::addColumn<QString>("columns"); // their names
    QTest::addColumn<QString>("bounds");  // a condition every row of the list meets
    // Several columns are joined with a bar before they are compared: ANF_01 "Sehr geehrter Herr"
    // and ANF_02 "Herrn" become "Sehr geehrter Herr|Herrn".
    QTest::newRow("salutations") << 0 << "Herr" << "Sehr geehrter Herr|Herrn" << "ANF_01, ANF_02"
                                 << "ANF_01 is not null and ANF_04 is not null";
    // "1 = 1" holds for every row, so this case checks only the named row; the bounds of the list
    // are checked by the case before it.
    QTest::newRow("salutation of a firm") << 0 << "Firma" << "Sehr geehrte Damen und Herren"
                                          << "ANF_01" << "1 = 1";
    QTest::newRow("countries") << 1 << QString::fromUtf8("Österreich") << "AT" << "LNDABK"
                               << "char_length(LNDABK) = 2";
    QTest::newRow("home country") << 1 << "Deutschland" << "DE" << "LNDABK" << "1 = 1";
    QTest::newRow("results") << 2 << "Kein Interesse" << "2" << "ERGTYP" << "ERGTYP between 0 and 2";
    QTest::newRow("positive result") << 2 << "Termin vereinbart" << "1" << "ERGTYP" << "1 = 1";
    QTest::newRow("ways") << 3 << "E-Mail" << "2" << "ERWICO" << "ERWICO between 0 and 8";
    // The case names no further column, so the text column itself is read back, which still proves
    // that the entry exists once.
    QTest::newRow("topics") << 4 << "Anfrage" << "Anfrage" << "ERTTXT" << "1 = 1";
}

void TestStarterLists::deliveredDatabaseHoldsTheLists()
{
    QFETCH(int, list);
    QFETCH(QString, text);
    QFETCH(QString, values);
    QFETCH(QString, columns);
    QFETCH(QString, bounds);
    const TList& l = Lists[list];
    const QString table = QLatin1String(l.Table);
    KcTest::Delivered<KcTest::TestDatabase> delivered;
    IBTransaction* tr = delivered.Transaction();
    QCOMPARE(Scalar(tr, "select VERSIO from T_SY10000"), Current);
    // Codes 1 to n, as the code dialogs draw them.
    const int count = Scalar(tr, QString("select count(*) from %1 where MANDAT = 1").arg(table)).toInt();
    // This also guards the next check: on an empty table min and max would be null and there would
    // be no range to compare.
    QVERIFY(count >= 3);
    // As long as a key occurs once per tenant, the smallest being 1 and the largest equal to the
    // count leaves no room for a gap: rows 1, 2 and 4 would give "1-4" against the expected "1-3".
    QCOMPARE(Scalar(tr, QString("select min(%1) || '-' || max(%1) from %2 where MANDAT = 1").arg(l.Key, table)),
             QString("1-%1").arg(count));
    QCOMPARE(Scalar(tr, QString("select count(*) from %1 where MANDAT <> 1").arg(table)), QString("0"));
    // Counts the rows that break the condition, so the expected number is zero.
    QCOMPARE(Scalar(tr, QString("select count(*) from %1 where MANDAT = 1 and not (%2)").arg(table, bounds)),
             QString("0"));
    // The text is bound as a parameter, so it needs no quoting in the SQL. Exactly one row must
    // carry it, otherwise a choice by text would be ambiguous.
    const QList<QVariantList> rows = IBSQL::SelectRows(
        tr, QString("select %1 from %2 where MANDAT = 1 and %3 = :T").arg(columns, table, l.Text), {{"T", text}});
    QCOMPARE(rows.size(), 1);
    QStringList got;
    for (const QVariant& v : rows.first())
        got << v.toString().trimmed();
    QCOMPARE(got.join('|'), values);

    // The tests' template starts without them.
    KcTest::TestDatabase blank;
    // The template has the current version and yet no entries, so the lists checked above can only
    // come from the delivered database.
    QCOMPARE(Scalar(blank.Transaction(), QString("select count(*) from %1").arg(table)), QString("0"));
    QCOMPARE(Scalar(blank.Transaction(), "select VERSIO from T_SY10000"), Current);
}

void TestStarterLists::firstContactIsFilledFromTheLists()
{
    KcTest::Delivered<KcTest::AddressDb> db;
    // The codes are looked up by their texts, so the test does not depend on which number an entry
    // has.
    IBTransaction* tr = db.Transaction();
    // The first address, with a salutation and a country of the lists.
    KcTest::ExecCommitted(tr, "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE, LND_01) values "
                              "(1, 10, -1, 'Abel', "
                              "(select ANREDE from T_ST00100 where MANDAT = 1 and ANRTXT = 'Frau'), "
                              "(select LNDNUM from T_ST00102 where MANDAT = 1 and LNDTXT = 'Deutschland'))");
    // The insert sets only the two codes. The texts next to them must have been filled in by the
    // database.
    QCOMPARE(KcTest::CommittedRows(db, "select ANRTXT, LNT_01 from T_AD00001 where ADRNUM = 10"),
             QStringList{"Frau|Deutschland"});

    // Its first contact: every box offers the lists, and the choices are saved.
    TKT_ContactEdit_Form form;
    // There is no contact yet, so -1 is passed together with address 10.
    QVERIFY(form.LoadKONNUM(-1, 10, false));
    // The number is taken while the form is open, because the saved row is looked up by it after
    // the form has closed.
    const int konnum = form.T_KT00001->FieldByName("KONNUM")->AsInteger();
    QVERIFY(Entries(form.EditERGTHE).contains("Anfrage"));
    // The first entry is checked by its position. On an empty box value(0) gives an empty string,
    // so the check fails instead of reading past the end.
    QCOMPARE(Entries(form.EditERGEBN).value(0), QStringLiteral("Keine Antwort"));
    QVERIFY(Entries(form.EditERGEBN).contains("Termin vereinbart"));
    QVERIFY(Entries(form.EditERGWEG).contains("Telefon"));
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(Choose(form.EditERGTHE, "Anfrage"));
    QVERIFY(Choose(form.EditERGEBN, "Termin vereinbart"));
    QVERIFY(Choose(form.EditERGWEG, "Telefon"));
    form.BitBtnOK->click();
    // The form hides only if OK went through; one still showing means that saving was refused.
    QVERIFY(form.isHidden());
    // These are inner joins, so a contact saved without one of the three codes gives no row at
    // all. ERGTYP is read from the contact itself: the test chose only the result, and its type 1
    // must have come along with it.
    QCOMPARE(KcTest::CommittedRows(db, QString("select T.ERTTXT, E.ERGTXT, K.ERGTYP, W.ERWTXT from T_KT00001 K "
                                               "join T_ST00202 T on T.MANDAT = K.MANDAT and T.ERGTHE = K.ERGTHE "
                                               "join T_ST00200 E on E.MANDAT = K.MANDAT and E.ERGEBN = K.ERGEBN "
                                               "join T_ST00201 W on W.MANDAT = K.MANDAT and W.ERGWEG = K.ERGWEG "
                                               "where K.MANDAT = 1 and K.KONNUM = %1")
                                           .arg(konnum)),
             QStringList{"Anfrage|Termin vereinbart|1|Telefon"});
}

void TestStarterLists::upgradeFillsOnlyEmptyLists_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("broken");    // a script after the lists fails
    QTest::addColumn<QStringList>("lists"); // per list: "starter" as delivered, else its rows
    // One entry per list, in the order of Lists. The word is a marker that the test replaces with
    // the delivered rows.
    const QStringList starter(5, "starter");
    const QStringList empty(5, QString());
    QTest::newRow("empty lists") << QStringList{} << Before << false << starter;
    // The first and the last list hold a row of their own and keep just that; the three between
    // them are empty and get filled, so each list is decided separately.
    QTest::newRow("filled lists stay")
        << QStringList{"insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 5, 'Dr.')",
                       "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 2, 'Wartung')"}
        << Before << false << QStringList{"5 Dr.", "starter", "starter", "starter", "2 Wartung"};
    // Tenant 2 is inserted before its salutation. Its row does not show in the result, since
    // ListOf reads tenant 1 only.
    QTest::newRow("another tenant's list does not count")
        << QStringList{"insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zweiter')",
                       "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (2, 1, 'Herr')"}
        << Before << false << starter;
    // Without the tenant there is nobody to own the entries, so the lists stay empty and the
    // upgrade still succeeds.
    QTest::newRow("no tenant 1") << QStringList{"delete from T_ST00001 where MANDAT = 1"} << Before << false << empty;
    // Start and target are the same version, so no script has anything to do, even though the
    // lists are empty.
    QTest::newRow("database at the current version") << QStringList{} << Current << false << empty;
    // The lists come out empty although their script ran before the failing one: a failed upgrade
    // takes back the earlier scripts too.
    QTest::newRow("failure after the lists") << QStringList{} << Before << true << empty;
}

void TestStarterLists::upgradeFillsOnlyEmptyLists()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, from);
    QFETCH(bool, broken);
    QFETCH(QStringList, lists);
    QStringList delivered;
    {
        KcTest::Delivered<KcTest::TestDatabase> copy;
        delivered = AllLists(copy.Transaction());
    }
    // An empty delivered list would make "starter" and "empty" the same expectation, and the cases
    // below would prove nothing.
    QVERIFY(!delivered.contains(QString()));
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    for (const QString& sql : setup)
        IBSQL::Exec(tr, sql);
    // Stamps the blank database, which is at the current version, with the version the upgrade is
    // to start from.
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = :V", {{"V", from}});
    // ApplySchema gets the database and not this transaction, so the setup has to be committed
    // before it can count.
    tr->Commit();

    QList<TSchemaScript> scripts = DeliveredSchemaScripts();
    // The lists must be in the last script, so that the script appended below really runs after
    // them.
    QVERIFY(scripts.last().Text.contains("T_ST00202"));
    if (broken)
        scripts << TSchemaScript{"999_broken.sql",
                                 "-- version " + Current + "\nINSERT INTO T_ST00001 (MANDAT) VALUES ('keine Zahl');"};
    // Stays empty when the upgrade goes through; otherwise the message must name the script that
    // failed.
    QString failure;
    try {
        ApplySchema(db.Database(), scripts, from, Current);
    } catch (const EIBError& e) {
        failure = e.Message();
    }
    QCOMPARE(failure.contains("999_broken.sql"), broken);

    // The commit above ended the transaction, so a new one is needed to read what the upgrade has
    // left.
    tr->StartTransaction();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(ListOf(tr, Lists[i]), lists[i] == QLatin1String("starter") ? delivered[i] : lists[i]);
    // After a failure the stamp must still be the old version, in step with the lists that were
    // taken back.
    QCOMPARE(Scalar(tr, "select VERSIO from T_SY10000"), broken ? from : Current);
}

KC_TEST_MAIN(TestStarterLists)
#include "tst_starterlists.moc"
