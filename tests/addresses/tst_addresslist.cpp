// The address list as the main window opens it, against a real database:
// the filter text it builds and the rows it shows.
#include "AddressTestSupport.h"
#include "support/TestMain.h"

#include "addresses/AD_Address.h"
#include "addresses/AD_AddressList.h"
#include "addresses/AD_AddressSearch.h"
#include "addresses/AddressesRegistration.h"
#include "core/Global_Settings.h"
#include "core/Globals.h"
#include "core/IBConnector.h"
#include "core/Start.h"
#include "core/StartupHooks.h"
#include "core/Tenant.h"
#include "core/WorkingWindows.h"
#include "data/DB_UserRights.h"
#include "data/Global_DBFunctions.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/GridView.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QtTest>

class TestAddressList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listShowsTheTenantsMatchingRows_data();
    void listShowsTheTenantsMatchingRows();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<TStart_Form> m_start;
};

void TestAddressList::init()
{
    ResetHooks();
    m_db = std::make_unique<KcTest::AddressDb>();
    SetVisibilityFilters({});
    SettingAutoUpdateAD_AddressList = true;
    m_start = std::make_unique<TStart_Form>();
    Start_Form = m_start.get();
    m_start->resize(1000, 700);
    // Has to come before OpenNavBarItem(), which finds the list window by its registered key.
    RegisterAddressesSubsystem();
}

void TestAddressList::cleanup()
{
    // Replaces the list window's registration with null before the start form is destroyed.
    RegisterWorkingWindow(QStringLiteral("AD_AddressList"), nullptr);
    m_start.reset();
    Start_Form = nullptr;
    ClearUserRights();
    m_db.reset();
}

void TestAddressList::listShowsTheTenantsMatchingRows_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("onlyMarked"); // only the two marked addresses of tenant 1

    QTest::newRow("no search: every address of the tenant") << QString() << false;
    QTest::newRow("name search") << QStringLiteral("zzliste") << true;
    // No stored name contains this text, so the list must come out empty. The row also shows that
    // the apostrophe does not break the filter.
    QTest::newRow("name search with quote") << QStringLiteral("O'ZZLISTE") << false;
}

void TestAddressList::listShowsTheTenantsMatchingRows()
{
    QFETCH(QString, search);
    QFETCH(bool, onlyMarked);
    IBTransaction* tr = m_db->Transaction();
    // Two marked addresses in tenant 1, one in tenant 2.
    QSet<int> marked;
    for (int i = 0; i < 2; ++i)
        marked << InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzliste %1").arg(i)});
    // It contains the searched word too, so a list without the tenant condition would show three
    // addresses instead of two.
    InsertNewAddressRow(tr, 2, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzliste andere")});

    m_start->OpenNavBarItem(QStringLiteral("AD_AddressList"));
    auto* list = qobject_cast<TAD_AddressList_Form*>(m_start->GetChildForm());
    QVERIFY(list);
    QCOMPARE(list->Caption(), QStringLiteral("Adressen"));
    // The tester stays attached until the function ends, so it also checks the signals and indexes
    // of the model during the reload below.
    QAbstractItemModelTester tester(list->Grid1TableView->model());

    list->EditNameFilter->setText(search);
    list->LoadAddressList();
    // Built with the window's own search options, so the expected text holds whichever options are
    // switched on.
    const QString namePart = AddressSearchFilterWords(search, list->SearchOptions);
    // The order is fixed: the tenant condition comes first, the private filter directly after it,
    // and the name condition last.
    QVERIFY(list->iADRNUMFilter.startsWith(MANDATFilter + PrivateFilter));
    QVERIFY(list->iADRNUMFilter.endsWith(namePart));
    QCOMPARE(list->T_AD00001->Filter, list->iADRNUMFilter);
    // The columns carry the address captions, not the column names.
    const QAbstractItemModel* model = list->Grid1TableView->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    // Looks for two captions and for the absence of a raw column name; on failure all headers are
    // printed.
    QVERIFY2(headers.contains(QStringLiteral("Firma")) && headers.contains(QStringLiteral("Geschäftlich Tel."))
                 && !headers.contains(QStringLiteral("FIRNAM")),
             qPrintable(headers.join(QLatin1Char(','))));

    QSet<int> shown;
    IBTable* table = list->T_AD00001;
    // Walks the dataset itself from its first row, wherever the grid has left the cursor.
    for (table->First(); !table->Eof(); table->Next()) {
        QCOMPARE(table->FieldByName(QStringLiteral("MANDAT"))->AsInteger(), 1);
        shown << table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    }
    // The set drops repeated numbers while rowCount() counts every row, so an address listed twice
    // makes the two differ.
    QCOMPARE(list->Grid1TableView->model()->rowCount(), shown.size());
    if (onlyMarked) {
        QCOMPARE(shown, marked);
    } else if (search.isEmpty()) {
        // Counted in the database and not assumed, so addresses that the test database already
        // holds do not matter.
        const int all = IBSQL::SelectValue(tr, QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1")).toInt();
        QCOMPARE(shown.size(), all);
    } else {
        QVERIFY(shown.isEmpty());
    }
}

KC_TEST_MAIN(TestAddressList)
#include "tst_addresslist.moc"
