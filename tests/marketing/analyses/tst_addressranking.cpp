// The ranking of addresses by invoice turnover against a real database:
// the private addresses of other users are neither listed nor counted in
// the totals (the sums of the listed rows, so that the shares still make
// 100), offers and other tenants never count, and the invoice conditions
// narrow the rows. The window:
// each share of the total rounded half to even at four decimals, and the
// active-campaigns tool window marking exactly the rows of the campaign's
// addresses.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "toolkit/support/WorkingWindowHost.h"

#include "core/util/Globals.h"
#include "core/util/Tenant.h"
#include "marketing/MarketingRegistration.h"
#include "marketing/analyses/AN_AddressABC.h"
#include "marketing/analyses/AN_AddressABCData.h"
#include "marketing/campaigns/MA_CampaignTool.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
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
    void sharesAndCampaignSelection();
    void opensOnTheFirstRowOfTheRanking();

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
    const QString anna = QStringLiteral(" and  (('SYSDBA' = 'ANNA') or (A.SYSUSR = 'ANNA') or  (A.PRIVAT = 'F')) ");
    QTest::newRow("all visible") << "" << "" << QStringList{"1|400", "2|100", "3|600"};
    QTest::newRow("ANNA sees her own") << anna << "" << QStringList{"1|400", "2|100"};
    QTest::newRow("ANNA, sales only") << anna << "VER" << QStringList{"1|300", "2|100"};
}

void TestAddressRanking::privateAddressesOfOthers()
{
    QFETCH(QString, privateA);
    QFETCH(QString, kind);
    QFETCH(QStringList, ranking);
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
}

void TestAddressRanking::sharesAndCampaignSelection()
{
    // Campaign 5 has the addresses 1 and 3 and address 9 that has no
    // turnover; campaign 6 has address 2.
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 5, 'Mailing', 'T')");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 6, 'Messe', 'T')");
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM, SYSUSR, PRIVAT) values (1, 9, 'Ohne Umsatz', 'BERT', 'F')");
    const QString contact = QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                                           "values (1, %1, 'KAM', %2, %3, current_date)");
    Exec(contact.arg(1).arg(5).arg(1));
    Exec(contact.arg(2).arg(5).arg(3));
    Exec(contact.arg(3).arg(5).arg(9));
    Exec(contact.arg(4).arg(6).arg(2));

    KcTest::WorkingWindowHost host(RegisterMarketingSubsystem, {QStringLiteral("AN_AddressABC")});
    auto* ranking = host.Open<TAN_AddressABC_Form>(QStringLiteral("AN_AddressABC"));
    QVERIFY(ranking);
    // 400, 100 and 600 of 1100, the largest first.
    IBQuery* rows = ranking->T_FK00010;
    QCOMPARE(rows->RecordCount(), 3);
    QMap<int, double> shares;
    for (int row = 0; row < rows->RecordCount(); ++row) {
        rows->SetRecNo(row + 1);
        shares.insert(rows->FieldByName("ADRNUM")->AsInteger(), rows->FieldByName("PZTNET")->AsFloat());
    }
    QCOMPARE(shares, (QMap<int, double>{{1, 36.3636}, {2, 9.0909}, {3, 54.5455}}));
    QCOMPARE(ranking->iSUMNET, *Money::FromText(u"1100"));

    // The user had marked address 2; campaign 5 marks 1 and 3 instead.
    ranking->Grid1View->selectAll();
    TMA_CampaignTool_Form tool;
    QVERIFY(tool.T_MA00001->Locate(QStringLiteral("KAMNUM"), 5));
    tool.SelectAddressesInList();
    QCOMPARE(SelectedKAMNUM, 5);
    QSet<int> selected;
    for (int row : ranking->Grid1View->SelectedDataSetRows())
        selected << rows->RowValue(row, rows->FieldByName(QStringLiteral("ADRNUM"))->Index()).toInt();
    QCOMPARE(selected, (QSet<int>{1, 3}));
    // Campaign 6 through the window's own button: only address 2.
    SelectedKAMNUM = 6;
    ranking->ButtonSelectKAMNUM->click();
    selected.clear();
    for (int row : ranking->Grid1View->SelectedDataSetRows())
        selected << rows->RowValue(row, rows->FieldByName(QStringLiteral("ADRNUM"))->Index()).toInt();
    QCOMPARE(selected, QSet<int>{2});
}

// Opened afresh, the ranking's first row (the largest turnover) has the
// focus and the list is at its top, whatever the statement's own order.
void TestAddressRanking::opensOnTheFirstRowOfTheRanking()
{
    KcTest::WorkingWindowHost host(RegisterMarketingSubsystem, {QStringLiteral("AN_AddressABC")});
    auto* ranking = host.Open<TAN_AddressABC_Form>(QStringLiteral("AN_AddressABC"));
    QVERIFY(ranking);
    QCOMPARE(ranking->T_FK00010->RecordCount(), 3);
    QCOMPARE(ranking->Grid1View->currentIndex().row(), 0);
    QCOMPARE(ranking->T_FK00010->FieldByName("ADRNUM")->AsInteger(), 3);
    QCOMPARE(ranking->T_FK00010->RowValue(ranking->Grid1View->FocusedDataSetRow(),
                                          ranking->T_FK00010->FieldByName("ADRNUM")->Index()).toInt(),
             3);
}

KC_TEST_MAIN(TestAddressRanking)
#include "tst_addressranking.moc"
