// The product record of the delivered database: the values it keeps beside
// the prices and codes a window writes (margin, VAT rate, amount and gross
// price, the group texts, the creator, the defaults of a new product), the
// numbering per tenant, and the rows that go with a product.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

class TestProducts : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void keptPrices_data();
    void keptPrices();
    void keptTextsAndRate();
    void newProductDefaults();
    void numbersPerTenant();
    void picturesAndNotesGoWithTheProduct();
};

void TestProducts::keptPrices_data()
{
    QTest::addColumn<QVariant>("purchase");
    QTest::addColumn<QVariant>("sale");
    QTest::addColumn<QVariant>("vat"); // code, 1 = 19 %, 2 = 7 %
    QTest::addColumn<QVariantList>("kept"); // DECKBE, MWSSAT, MWSBET, VERBRT
    QTest::newRow("full rate") << QVariant(60.0) << QVariant(100.0) << QVariant(1)
                               << QVariantList{40.0, 19.0, 19.0, 119.0};
    // 7 % of 9.99 is 0.6993: the tax is rounded to the cent.
    QTest::newRow("reduced rate rounds to the cent")
        << QVariant(10.5) << QVariant(9.99) << QVariant(2) << QVariantList{-0.51, 7.0, 0.7, 10.69};
    QTest::newRow("half a cent rounds up") << QVariant(0.0) << QVariant(0.5) << QVariant(1)
                                           << QVariantList{0.5, 19.0, 0.1, 0.6};
    QTest::newRow("no code, no prices") << QVariant() << QVariant() << QVariant()
                                        << QVariantList{0.0, 0.0, 0.0, 0.0};
    QTest::newRow("four decimals of the net price stay")
        << QVariant(1.2345) << QVariant(2.3456) << QVariant(1) << QVariantList{1.1111, 19.0, 0.45, 2.7956};
    // Net price x rate as scaled numbers passes 64 bits from about 4,85
    // billion at 19 %: the tax is computed in steps that do not.
    QTest::newRow("large price") << QVariant(0.0) << QVariant(4850000000.01) << QVariant(1)
                                 << QVariantList{4850000000.01, 19.0, 921500000.0, 5771500000.01};
    QTest::newRow("largest price whose gross fits") << QVariant(0.0) << QVariant(775000000000000.0) << QVariant(1)
                                                    << QVariantList{775000000000000.0, 19.0, 147250000000000.0,
                                                                    922250000000000.0};
}

void TestProducts::keptPrices()
{
    QFETCH(QVariant, purchase);
    QFETCH(QVariant, sale);
    QFETCH(QVariant, vat);
    QFETCH(QVariantList, kept);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "insert into T_ST00550 (MANDAT, MWSTEU, MWSSAT) values (1, 1, 19)");
    IBSQL::Exec(tr, "insert into T_ST00550 (MANDAT, MWSTEU, MWSSAT) values (1, 2, 7)");
    // What a window writes into the kept columns does not count.
    IBSQL::Exec(tr,
                "insert into T_AR00001 (MANDAT, ARTNUM, EINNET, VERNET, MWSTEU, DECKBE, MWSSAT, MWSBET, VERBRT) "
                "values (1, 1, :E, :V, :M, 5, 5, 5, 5)",
                {{"E", purchase}, {"V", sale}, {"M", vat}});
    const QString row = "select DECKBE, MWSSAT, MWSBET, VERBRT from T_AR00001";
    QCOMPARE(IBSQL::SelectRows(tr, row)[0], kept);
    // A changed price renews them at once.
    IBSQL::Exec(tr, "update T_AR00001 set VERNET = VERNET + 10, EINNET = 0");
    const QVariantList after = IBSQL::SelectRows(tr, "select DECKBE, VERBRT - MWSBET from T_AR00001")[0];
    QCOMPARE(after[0], after[1]);
}

void TestProducts::keptTextsAndRate()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    for (const char* sql : {
             "insert into T_ST00500 (MANDAT, PRGR_A, PGATXT) values (1, 1, 'Hardware')",
             "insert into T_ST00501 (MANDAT, PRGR_B, PGBTXT) values (1, 2, 'Drucker')",
             "insert into T_ST00502 (MANDAT, PRGR_C, PGCTXT) values (1, 3, 'Laser')",
             "insert into T_ST00550 (MANDAT, MWSTEU, MWSSAT) values (1, 4, 19)",
             // The same codes of another tenant.
             "insert into T_ST00500 (MANDAT, PRGR_A, PGATXT) values (2, 1, 'Fremd')",
             "insert into T_ST00550 (MANDAT, MWSTEU, MWSSAT) values (2, 4, 10)",
             "insert into T_AR00001 (MANDAT, ARTNUM, VERNET, PRGR_A, PRGR_B, PRGR_C, MWSTEU, PGATXT) "
             "values (1, 1, 200, 1, 2, 3, 4, 'x')",
         })
        IBSQL::Exec(tr, sql);
    const QString row = "select PGATXT, PGBTXT, PGCTXT, MWSSAT, MWSBET, VERBRT from T_AR00001";
    QCOMPARE(IBSQL::SelectRows(tr, row)[0], (QVariantList{"Hardware", "Drucker", "Laser", 19.0, 38.0, 238.0}));
    // A changed text or rate of a code reaches the product.
    IBSQL::Exec(tr, "update T_ST00500 set PGATXT = 'Geräte' where MANDAT = 1");
    IBSQL::Exec(tr, "update T_ST00550 set MWSSAT = 16 where MANDAT = 1");
    QCOMPARE(IBSQL::SelectRows(tr, row)[0],
             (QVariantList{QString::fromUtf8("Geräte"), "Drucker", "Laser", 16.0, 32.0, 232.0}));
    // Deleted codes leave their copies as they were.
    IBSQL::Exec(tr, "delete from T_ST00501");
    IBSQL::Exec(tr, "delete from T_ST00550");
    IBSQL::Exec(tr, "update T_AR00001 set ARTTXT = 'Drucker X'");
    QCOMPARE(IBSQL::SelectRows(tr, row)[0],
             (QVariantList{QString::fromUtf8("Geräte"), "Drucker", "Laser", 16.0, 32.0, 232.0}));
    // A code chosen as none takes none.
    IBSQL::Exec(tr, "update T_AR00001 set PRGR_A = null, PRGR_B = null, MWSTEU = null");
    QCOMPARE(IBSQL::SelectRows(tr, row)[0], (QVariantList{QVariant(), QVariant(), "Laser", 0.0, 0.0, 200.0}));
}

void TestProducts::newProductDefaults()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "insert into T_AR00001 (MANDAT, ARTNUM, CREUSR) values (1, 1, 'ANNA')");
    QCOMPARE(IBSQL::SelectRows(tr, "select ISACTI, BEWERT, CREUSR, EINNET, VERNET from T_AR00001")[0],
             (QVariantList{"T", 0, "SYSDBA", 0.0, 0.0}));
    // The creator stays whoever changes the product.
    IBSQL::Exec(tr, "update T_AR00001 set CREUSR = 'ANNA', ISACTI = 'F'");
    QCOMPARE(IBSQL::SelectRows(tr, "select ISACTI, CREUSR from T_AR00001")[0], (QVariantList{"F", "SYSDBA"}));
}

void TestProducts::numbersPerTenant()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "insert into T_AR00001 (MANDAT, ARTNUM) values (1, 41)");
    const int first = IBSQL::SelectValue(tr, "select ARTNUM from P_AR00001N(1)").toInt();
    QCOMPARE(first, 42);
    // Never the same number twice, also before it is used.
    QVERIFY(IBSQL::SelectValue(tr, "select ARTNUM from P_AR00001N(1)").toInt() > first);
    QVERIFY(IBSQL::SelectValue(tr, "select ARTNUM from P_AR00001N(2)").toInt() > 0);
}

void TestProducts::picturesAndNotesGoWithTheProduct()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    for (const char* sql : {
             "insert into T_AR00001 (MANDAT, ARTNUM) values (1, 1)",
             "insert into T_AR00001 (MANDAT, ARTNUM) values (1, 2)",
             "insert into T_AR00002 (MANDAT, ARTNUM, PICNUM) values (1, 1, 1)",
             "insert into T_AR00003 (MANDAT, ARTNUM, MEMNUM) values (1, 1, 1)",
             "insert into T_AR00003 (MANDAT, ARTNUM, MEMNUM) values (1, 2, 1)",
             "insert into T_AR00003 (MANDAT, ARTNUM, MEMNUM) values (2, 1, 1)",
         })
        IBSQL::Exec(tr, sql);
    IBSQL::Exec(tr, "delete from T_AR00001 where ARTNUM = 1");
    QCOMPARE(IBSQL::SelectValue(tr, "select count(*) from T_AR00002").toInt(), 0);
    QCOMPARE(IBSQL::SelectRows(tr, "select MANDAT, ARTNUM from T_AR00003 order by MANDAT, ARTNUM"),
             (QList<QVariantList>{{1, 2}, {2, 1}}));
}

KC_TEST_MAIN(TestProducts)
#include "tst_products.moc"
