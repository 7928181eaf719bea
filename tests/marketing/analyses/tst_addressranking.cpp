// The ranking of addresses by invoice turnover against a real database:
// the private addresses of other users are neither listed nor counted in
// the totals (so that the listed shares still make 100), offers and other
// tenants never count, and the invoice conditions narrow both.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "core/util/Tenant.h"
#include "marketing/analyses/AN_AddressABCData.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QtTest>

class TestAddressRanking : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void privateAddressesOfOthers_data();
    void privateAddressesOfOthers();

private:
    void Exec(const QString& iSql) { KcTest::ExecCommitted(m_db->Transaction(), iSql); }
    QStringList Rows(const QStringList& iLines)
    {
        return KcTest::CommittedRows(*m_db, iLines.join(QLatin1Char('\n')));
    }
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<TGlobal_FilterRegistry_Form> m_registry;
};

void TestAddressRanking::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    CreateFilterItems();
    m_registry = std::make_unique<TGlobal_FilterRegistry_Form>();
    // 1 public, 2 ANNA's private one, 3 BERT's private one, 4 another
    // tenant's.
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM, SYSUSR, PRIVAT) values (1, 1, 'Alpen AG', 'BERT', 'F')");
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, SYSUSR, PRIVAT) values (1, 2, 'Anna Privat', 'ANNA', 'T')");
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, SYSUSR, PRIVAT) values (1, 3, 'Bert Privat', 'BERT', 'T')");
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM, SYSUSR, PRIVAT) values (2, 4, 'Fremd', 'BERT', 'F')");
    const auto invoice = [this](int mandat, int faknum, const char* type, const char* kind, int adrnum, int net) {
        Exec(QStringLiteral("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, ADRNUM, EINNET, EINBRT) "
                            "values (%1, %2, '%3', '%4', '2026-12-01', %5, %6, %7)")
                 .arg(mandat)
                 .arg(faknum)
                 .arg(QLatin1String(type), QLatin1String(kind))
                 .arg(adrnum)
                 .arg(net)
                 .arg(net * 2));
    };
    invoice(1, 1, "REC", "VER", 1, 300);
    invoice(1, 2, "REC", "EIN", 1, 100);
    invoice(1, 3, "ANG", "VER", 1, 5000);
    invoice(1, 4, "REC", "VER", 2, 100);
    invoice(1, 5, "REC", "VER", 3, 600);
    invoice(2, 6, "REC", "VER", 4, 900);
}

void TestAddressRanking::cleanup()
{
    m_registry.reset();
    m_db.reset();
}

void TestAddressRanking::privateAddressesOfOthers_data()
{
    QTest::addColumn<QString>("privateA");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("ranking");
    QTest::addColumn<QString>("totals");
    const QString anna = QStringLiteral(" and  (('SYSDBA' = 'ANNA') or (A.SYSUSR = 'ANNA') or  (A.PRIVAT = 'F')) ");
    QTest::newRow("all visible") << "" << "" << QStringList{"1|400", "2|100", "3|600"}
                                 << "1100|2200";
    QTest::newRow("ANNA sees her own") << anna << "" << QStringList{"1|400", "2|100"} << "500|1000";
    QTest::newRow("ANNA, sales only") << anna << "VER" << QStringList{"1|300", "2|100"}
                                      << "400|800";
}

void TestAddressRanking::privateAddressesOfOthers()
{
    QFETCH(QString, privateA);
    QFETCH(QString, kind);
    QFETCH(QStringList, ranking);
    QFETCH(QString, totals);
    if (!kind.isEmpty()) {
        FilterFAKART_1->Values = {kind};
        m_registry->SetFilterProperties(FilterFAKART_1);
    }
    const QStringList conditions = AddressABCConditions(privateA, QString());
    QStringList listed;
    for (const QString& row : Rows(AddressABCRankingSQL(CurrentMANDAT, conditions)))
        listed << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + row.section(QLatin1Char('|'), 6, 6);
    listed.sort();
    QCOMPARE(listed, ranking);
    QCOMPARE(Rows(AddressABCTotalsSQL(CurrentMANDAT, conditions)), QStringList{totals});
}

KC_TEST_MAIN(TestAddressRanking)
#include "tst_addressranking.moc"
