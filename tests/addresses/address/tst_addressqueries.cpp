// The statements of the address windows against a real database, without a
// window: the search dialog's filter, the persons of a company and the
// question before a company goes, a company's
// columns, removing an address, the list's key rows with their attribute
// texts, and the addresses of a campaign.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressQueries.h"
#include "platform/ib/IBSQL.h"

#include <QLocale>
#include <QtTest>

namespace {

// Tenant 1: the company 10 "O'Neill" with the persons 11 and 12, the
// top-level address 20 "Meier"; tenant 2: a person of a company 10 of its own.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, ORT_01, TEL_03) values (1, 10, -1, 'O''Neill', 'Köln', '0221')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, NACNAM) values (1, 11, 10, 'O''Neill', 'Abel')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, NACNAM) values (1, 12, 10, 'O''Neill', 'Bode')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 20, -1, 'Meier')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (2, 11, 10, 'Anderer')",
};

} // namespace

// Each test function, and each of its data rows, runs between its own init() and cleanup(), so it
// starts from the five committed Rows in a new AddressDb. A test may therefore delete and commit
// without upsetting the next one.
class TestAddressQueries : public KcTest::TestBase {
    Q_OBJECT
private:
    // Holds a database only between init() and cleanup(); tr() and the helpers built on it
    // dereference it unchecked.
    std::unique_ptr<KcTest::AddressDb> m_db;
    IBTransaction* tr() const { return m_db->Transaction(); }
    // The rows have to be committed here: some tests call Rollback() later and still count on
    // them.
    void Exec(const QString& sql, const QVariantMap& params = {}) { KcTest::ExecCommitted(tr(), sql, params); }
    int Count(const QString& sql) { return IBSQL::SelectValue(tr(), sql).toInt(); }
    QList<int> Listed(const QString& filter) { return KcTest::ListedAddresses(tr(), filter); }

private slots:
    void init()
    {
        // This slot hides the one of the base class, so the base's own preparation has to be
        // called by name.
        TestBase::init();
        m_db = std::make_unique<KcTest::AddressDb>();
        for (const char* row : Rows)
            Exec(QString::fromUtf8(row));
    }
    void cleanup() { m_db.reset(); }

    void deleteQuestionCountsTheEmployeesThatStay_data()
    {
        QTest::addColumn<QVariantList>("deleted");
        QTest::addColumn<QString>("question");
        const QString plain = QString::fromUtf8("Wirklich löschen?");
        // Persons count by their PARNUM: 11 and 12 both point to 10 and neither is deleted, so two
        // stay.
        QTest::newRow("company") << QVariantList{10}
                                 << "Die Firma hat 2 Mitarbeiter. Sie bleiben als eigene Adressen erhalten.\r\n\r\n" + plain;
        // Person 12 goes along with the company, which leaves only 11: the count is 1. With
        // several addresses chosen the sentence speaks of "Die Firmen", although 20 has no
        // persons.
        QTest::newRow("company with one of its persons")
            << QVariantList{10, 12, 20}
            << "Die Firmen haben 1 Mitarbeiter. Sie bleiben als eigene Adressen erhalten.\r\n\r\n" + plain;
        QTest::newRow("person") << QVariantList{11} << plain;
        QTest::newRow("address without persons") << QVariantList{20} << plain;
    }
    void deleteQuestionCountsTheEmployeesThatStay()
    {
        QFETCH(QVariantList, deleted);
        QFETCH(QString, question);
        QCOMPARE(AddressDeleteQuestion(tr(), 1, deleted), question);
    }

    void selectFilterListsTheTenantsMatches_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("parent");
        QTest::addColumn<int>("without");
        QTest::addColumn<QList<int>>("listed");
        // A number of -1 in the column "without" leaves no address out.
        QTest::newRow("all") << QString() << false << -1 << QList<int>{10, 11, 12, 20};
        QTest::newRow("top level") << QString() << true << -1 << QList<int>{10, 20};
        QTest::newRow("top level without 10") << QString() << true << 10 << QList<int>{20};
        // The persons 11 and 12 are found too, because their rows repeat the company's name in
        // FIRNAM. The lower-case text also has to match the stored capitals.
        QTest::newRow("quoted name") << "o'neill" << false << -1 << QList<int>{10, 11, 12};
        QTest::newRow("name and top level") << "o'neill" << true << -1 << QList<int>{10};
        // Put into the statement without doubling its apostrophes, this text would end the literal
        // and add a condition that is true for each row. As a plain search text it matches no
        // name.
        QTest::newRow("nothing") << "x' or ''='" << false << -1 << QList<int>{};
    }
    void selectFilterListsTheTenantsMatches()
    {
        QFETCH(QString, search);
        QFETCH(bool, parent);
        QFETCH(int, without);
        QFETCH(QList<int>, listed);
        QCOMPARE(Listed(AddressSelectFilter(search, {}, parent, without)), listed);
    }

    void oneAddressOfTheTenant()
    {
        // Number 11 exists in both tenants, so the single entry also shows that the other tenant's
        // row stays out.
        QCOMPARE(Listed(AddressKeyFilter(11)), QList<int>{11});
        QCOMPARE(Listed(AddressKeyFilter(99)), QList<int>{});
    }

    void personsOfACompany()
    {
        QCOMPARE(CountAddressPersons(tr(), 1, 10), 2);
        QCOMPARE(CountAddressPersons(tr(), 1, 20), 0);
        // Tenant 2 has no row for a company 10, only a person with PARNUM 10: the count goes by
        // the persons' rows and does not need the company's own.
        QCOMPARE(CountAddressPersons(tr(), 2, 10), 1);
    }

    void companyColumns()
    {
        const QVariantMap company =
            ReadAddressColumns(tr(), 1, 10, QStringList{QStringLiteral("FIRNAM")} + CompanyContactColumns());
        // One entry for each column asked for, empty ones included. The sum holds only while
        // FIRNAM is not itself a contact column, since a map keeps a key once.
        QCOMPARE(company.size(), CompanyContactColumns().size() + 1);
        QCOMPARE(company.value(QStringLiteral("FIRNAM")).toString(), QStringLiteral("O'Neill"));
        QCOMPARE(company.value(QStringLiteral("ORT_01")).toString(), QStringLiteral("Köln"));
        QCOMPARE(company.value(QStringLiteral("TEL_03")).toString(), QStringLiteral("0221"));
        // value() of a missing key is null as well, so contains() is needed to tell an empty
        // column that was read from one that was not.
        QVERIFY(company.contains(QStringLiteral("WEB_01")) && company.value(QStringLiteral("WEB_01")).isNull());
        QVERIFY(ReadAddressColumns(tr(), 2, 10, {QStringLiteral("FIRNAM")}).isEmpty());
    }

    void deleteRemovesOnlyThatAddressForGood()
    {
        DeleteAddressRow(tr(), 1, 11);
        // Were the delete not committed by DeleteAddressRow itself, this would bring the row back
        // and the next count would be 2 instead of 1.
        tr()->Rollback();
        QCOMPARE(Count(QStringLiteral("select count(*) from T_AD00001 where ADRNUM = 11")), 1);
        QCOMPARE(Count(QStringLiteral("select count(*) from T_AD00001 where MANDAT = 2 and ADRNUM = 11")), 1);
        QCOMPARE(Count(QStringLiteral("select count(*) from T_AD00001")), 4);
    }

    void listKeysAndAttributeTexts()
    {
        // A definition ties a column of T_AT00001 (FLDNAM) to the label shown before its value
        // (FLDTXT).
        const QString def = QStringLiteral("insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, "
                                           "FLDTXT) values (1, 'ADR', :I, -1, :N, :T, :X)");
        Exec(def, {{"I", 1}, {"N", "DC_001"}, {"T", "Decimal"}, {"X", "Umsatz"}});
        Exec(def, {{"I", 2}, {"N", "TX_001"}, {"T", "Text"}, {"X", "Kürzel"}});
        Exec(QStringLiteral("insert into T_AT00001 (MANDAT, ADRNUM, DC_001, TX_001) values (1, 12, 2.5, 'b')"));
        // Address 10 gets no DC_001, so its text must consist of the TX_001 part alone, without a
        // label or separator for the empty value.
        Exec(QStringLiteral("insert into T_AT00001 (MANDAT, ADRNUM, TX_001) values (1, 10, 'a')"));
        // The same list of another user and another list of this user stay.
        const QString key = QStringLiteral("insert into T_AT00050 (MANDAT, SYSUSR, FORNAM, REFTYP, REFNUM) "
                                           "values (1, :U, :F, 'ADR', 20)");
        Exec(key, {{"U", "OTHER"}, {"F", "AD_AddressList"}});
        Exec(key, {{"U", "SYSDBA"}, {"F", "AD_Other"}});
        const QString mine = QStringLiteral("select count(*) from T_AT00050 where SYSUSR = 'SYSDBA' "
                                            "and FORNAM = 'AD_AddressList'");

        // The filter matches 10, 11 and 12 and leaves out 11, so two keys are stored. As with the
        // delete, the Rollback() after it proves that they were committed.
        StoreAddressListKeys(tr(), QStringLiteral("AD_AddressList"), AddressSelectFilter("o'neill", {}, false, 11));
        tr()->Rollback();
        QCOMPARE(Count(mine), 2);
        // The number is written with the decimal sign of the default locale, so 2.5 reads "2,5" or
        // "2.5" depending on where the test runs.
        const QString sep = QString(QLocale().decimalPoint());
        const QList<QPair<int, QString>> expected{
            {10, QStringLiteral("Kürzel: a")},
            {12, QStringLiteral("Umsatz: 2") + sep + QStringLiteral("5; Kürzel: b")}};
        QCOMPARE(ReadListAttributes(tr(), 1, QStringLiteral("AD_AddressList"), QStringLiteral("DC_001,TX_001")),
                 expected);

        ClearAddressListKeys(tr(), 1, QStringLiteral("AD_AddressList"));
        tr()->Rollback();
        QCOMPARE(Count(mine), 0);
        // The two keys left are those of the other user and of the other list, both for address
        // 20.
        QCOMPARE(Count(QStringLiteral("select count(*) from T_AT00050")), 2);
        // The attribute rows of 10 and 12 still exist; without list keys none of them may be read.
        QVERIFY(ReadListAttributes(tr(), 1, QStringLiteral("AD_AddressList"), QStringLiteral("TX_001")).isEmpty());
    }

    void addressesOfACampaign()
    {
        // Only the first two contacts fit campaign 5 of tenant 1. Each of the others differs in
        // one point: campaign 6, reference type PRJ with the same number 5, and tenant 2.
        const QString contact = QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                                               "values (:M, :K, :R, :N, :A, current_date)");
        Exec(contact, {{"M", 1}, {"K", 1}, {"R", "KAM"}, {"N", 5}, {"A", 10}});
        Exec(contact, {{"M", 1}, {"K", 2}, {"R", "KAM"}, {"N", 5}, {"A", 20}});
        Exec(contact, {{"M", 1}, {"K", 3}, {"R", "KAM"}, {"N", 6}, {"A", 11}});
        Exec(contact, {{"M", 1}, {"K", 4}, {"R", "PRJ"}, {"N", 5}, {"A", 12}});
        Exec(contact, {{"M", 2}, {"K", 5}, {"R", "KAM"}, {"N", 5}, {"A", 11}});
        QCOMPARE(CampaignAddresses(tr(), 1, 5), (QSet<int>{10, 20}));
        QCOMPARE(CampaignAddresses(tr(), 1, 7), QSet<int>{});
    }
};

KC_TEST_MAIN(TestAddressQueries)
#include "tst_addressqueries.moc"
