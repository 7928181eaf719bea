// The offer and invoice record of the delivered database: what the database
// keeps beside the values a window writes (creator, periods of the date,
// booked amounts, status of a record inserted without one, the texts of
// business area, address and project), and the rows that go with a record.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

// Every test creates its own database and does all its work in that database's one transaction,
// without a commit, so nothing carries over from one test or data row to the next. The pattern is
// the same throughout: insert records with plain SQL, change or delete something, and read the
// columns back in the same transaction. As the tables hold just the rows a test puts in, most
// selects need no condition.
class TestInvoices : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void keptValues_data();
    void keptValues();
    void keptTexts();
    void picturesAndNotesGoWithTheRecord();
};

void TestInvoices::keptValues_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("status"); // as inserted
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QVariant>("net");
    QTest::addColumn<QVariantList>("kept"); // FAKSTA, FAKWEK, FAKMON, FAKQUA, FAKYEA, FAKNET, FAKBRT
    // The periods are numbers with the year in front: 5 March 2026 lies in week 10, month 3 and
    // quarter 1, which gives 202610, 202603 and 20261. The missing status becomes the type
    // followed by _OFF.
    QTest::newRow("offer of a sale, new") << "ANG" << "VER" << QVariant() << QDate(2026, 3, 5) << QVariant(100.5)
                                          << QVariantList{"ANG_OFF", 202610, 202603, 20261, 2026, 100.5, 119.6};
    // A status that is given stays, and the negative net amount of a purchase keeps its sign.
    QTest::newRow("paid purchase invoice counts as entered")
        << "REC" << "EIN" << QVariant("REC_BEZ") << QDate(2026, 11, 30) << QVariant(-20.25)
        << QVariantList{"REC_BEZ", 202649, 202611, 20264, 2026, -20.25, 119.6};
    // The week carries its own year: 1 January 2027 is a Friday and belongs to ISO week 53 of
    // 2026, hence 202653 beside month 202701. A null net amount is kept as 0.
    QTest::newRow("invoice without amounts") << "REC" << "VER" << QVariant() << QDate(2027, 1, 1) << QVariant()
                                             << QVariantList{"REC_OFF", 202653, 202701, 20271, 2027, 0.0, 119.6};
}

void TestInvoices::keptValues()
{
    QFETCH(QString, type);
    QFETCH(QString, kind);
    QFETCH(QVariant, status);
    QFETCH(QDate, date);
    QFETCH(QVariant, net);
    QFETCH(QVariantList, kept);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    // CREUSR, FAKNET and FAKMON get deliberately wrong values (ANNA, 999, 1), so the comparisons
    // below fail if the database merely stores what was written. The gross amount is 119.6 in
    // every row, which is why each expected list ends with it.
    IBSQL::Exec(tr,
                "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, EINBRT, CREUSR, "
                "FAKNET, FAKMON) values (1, 1, :T, :A, :S, :D, :N, 119.6, 'ANNA', 999, 1)",
                {{"T", type}, {"A", kind}, {"S", status}, {"D", date}, {"N", net}});
    const QString row = "select FAKSTA, FAKWEK, FAKMON, FAKQUA, FAKYEA, FAKNET, FAKBRT from T_FK00010";
    QCOMPARE(IBSQL::SelectRows(tr, row)[0], kept);
    // Apart from CREUSR the insert names none of these columns: references left out read as -1,
    // the counters and the rating as 0.
    QCOMPARE(IBSQL::SelectRows(tr, "select CREUSR, ADRNUM, PRJNUM, GESBER, ANZTER, ANZAUF, BEWERT from T_FK00010")[0],
             (QVariantList{"SYSDBA", -1, -1, -1, 0, 0, 0}));
    // A changed date and amount renew them; the creator stays.
    IBSQL::Exec(tr, "update T_FK00010 set FAKDAT = date '2025-06-15', EINNET = 7, CREUSR = 'BERND'");
    QCOMPARE(IBSQL::SelectRows(tr, "select FAKMON, FAKYEA, FAKNET, CREUSR from T_FK00010")[0],
             (QVariantList{202506, 2025, 7.0, "SYSDBA"}));
}

void TestInvoices::keptTexts()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    // The order matters: the business area, salutation, address and project exist before the
    // record that refers to them. Its own texts 'x' and 'y' must give way to theirs.
    for (const char* sql : {
             "insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 4, 'Beratung')",
             "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 1, 'Frau')",
             "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, ANREDE, VORNAM, NACNAM, FIRNAM, NAMTIT) "
             "values (1, 10, -1, 1, 'Anna', 'Abel', 'Abel & Co', 'Dr.')",
             "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 5, 'Umbau')",
             "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, GESBER, ADRNUM, PRJNUM, GESTXT, FIRNAM) "
             "values (1, 1, 'ANG', 'VER', current_date, 4, 10, 5, 'x', 'y')",
         })
        IBSQL::Exec(tr, sql);
    const QString row = "select GESTXT, ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT, PRJTXT from T_FK00010";
    QCOMPARE(IBSQL::SelectRows(tr, row)[0], (QVariantList{"Beratung", "Frau", "Abel & Co", "Anna", "Abel", "Dr.", "Umbau"}));
    // Only the source rows are changed here, not the record, so the new texts have to reach it
    // from there. The title set to null must arrive as null too, not leave 'Dr.' behind.
    IBSQL::Exec(tr, "update T_ST00011 set GESTXT = 'Service'");
    IBSQL::Exec(tr, "update T_AD00001 set VORNAM = 'Anne', NAMTIT = null");
    IBSQL::Exec(tr, "update T_PJ00001 set PRJTXT = 'Neubau'");
    QCOMPARE(IBSQL::SelectRows(tr, row)[0],
             (QVariantList{"Service", "Frau", "Abel & Co", "Anne", "Abel", QVariant(), "Neubau"}));
    // A deleted address and business area leave their copies as they were.
    IBSQL::Exec(tr, "delete from T_AD00001");
    IBSQL::Exec(tr, "delete from T_ST00011");
    // Writing an unrelated column makes the database handle the record again while its address and
    // business area no longer exist. The copies must survive that as well as the deletes
    // themselves.
    IBSQL::Exec(tr, "update T_FK00010 set ZUONUM = 'A-1'");
    QCOMPARE(IBSQL::SelectRows(tr, row)[0],
             (QVariantList{"Service", "Frau", "Abel & Co", "Anne", "Abel", QVariant(), "Neubau"}));
    // The pickers' "none": the copies go.
    IBSQL::Exec(tr, "update T_FK00010 set GESBER = -1, ADRNUM = -1, PRJNUM = -1");
    // The project row still exists at this point, so its text goes because of the -1 and not
    // because the source is missing.
    QCOMPARE(IBSQL::SelectRows(tr, row)[0],
             (QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}));
}

void TestInvoices::picturesAndNotesGoWithTheRecord()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    // Record 1 of tenant 1 has a picture and a note. The other two notes each share only one half
    // of its key, (1, 2) the tenant and (2, 1) the number, so a delete matching on just one column
    // would take one of them along.
    for (const char* sql : {
             "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT) values (1, 1, 'REC', 'VER', current_date)",
             "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT) values (1, 2, 'REC', 'VER', current_date)",
             "insert into T_FK00020 (MANDAT, FAKNUM, PICNUM) values (1, 1, 1)",
             "insert into T_FK00021 (MANDAT, FAKNUM, MEMNUM) values (1, 1, 1)",
             "insert into T_FK00021 (MANDAT, FAKNUM, MEMNUM) values (1, 2, 1)",
             "insert into T_FK00021 (MANDAT, FAKNUM, MEMNUM) values (2, 1, 1)",
         })
        IBSQL::Exec(tr, sql);
    IBSQL::Exec(tr, "delete from T_FK00010 where FAKNUM = 1");
    QCOMPARE(IBSQL::SelectValue(tr, "select count(*) from T_FK00020").toInt(), 0);
    QCOMPARE(IBSQL::SelectRows(tr, "select MANDAT, FAKNUM from T_FK00021 order by MANDAT, FAKNUM"),
             (QList<QVariantList>{{1, 2}, {2, 1}}));
}

KC_TEST_MAIN(TestInvoices)
#include "tst_invoices.moc"
