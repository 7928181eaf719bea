// The offer and invoice lists against a real database: the filter text of
// each tab, the footer's count and sums per tab as the database adds them
// up (more rows than the list holds at first), the customer's name, and the windows of an
// address and of a project with their restriction and the presets of "Neu".
#include "addresses/support/AddressTestSupport.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/services/InvoiceService.h"
#include "core/settings/Global_Settings.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/ib/IBQuery.h"
#include "sales/SalesRegistration.h"
#include "sales/invoices/FK_InvoiceAddress.h"
#include "sales/invoices/FK_InvoiceData.h"
#include "sales/invoices/FK_InvoiceEdit.h"
#include "sales/invoices/FK_InvoiceList.h"

#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

class TestInvoiceLists : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filterText_data();
    void filterText();
    void footerPerTab();
    void customerNameInItsOrder();
    void restrictionsAndPresets_data();
    void restrictionsAndPresets();
    void historyAndCollectionOfTheFocusedRecord();

private:
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestInvoiceLists::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The program's own registration of the windows.
    RegisterSalesSubsystem();
}

void TestInvoiceLists::cleanup()
{
    m_db.reset();
    QLocale::setDefault(QLocale::c());
}

void TestInvoiceLists::filterText_data()
{
    QTest::addColumn<QString>("restriction");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sums");
    QTest::newRow("register, offers") << "" << "ANG" << "MANDAT = 1 and FAKTYP || '' = 'ANG'"
                                      << "MANDAT = 1 and FAKTYP = 'ANG'";
    QTest::newRow("register, any other tab") << "" << "" << "MANDAT = 1 and FAKTYP || '' = 'REC'"
                                             << "MANDAT = 1 and FAKTYP = 'REC'";
    QTest::newRow("an address") << " and ADRNUM = 30" << "REC" << "MANDAT = 1 and ADRNUM = 30 and FAKTYP || '' = 'REC'"
                                << "MANDAT = 1 and ADRNUM = 30 and FAKTYP = 'REC'";
}

// The tenant's condition comes first, then the window's restriction and the
// tab's type, compared so that no index serves it (the register reads along
// its key's index instead of sorting every row of the tab first); the sums
// of every row of the tab use the type's index.
void TestInvoiceLists::filterText()
{
    QFETCH(QString, restriction);
    QFETCH(QString, type);
    QFETCH(QString, filter);
    QFETCH(QString, sums);
    QCOMPARE(Invoices::ListFilter(restriction, type, {}), filter);
    QCOMPARE(Invoices::ListFilter(restriction, type, {}, true), sums);
}

// 12 000 offers (more than the record limit the list holds at first) and 3
// invoices of tenant 1, and one invoice of tenant 2: each tab counts and
// adds up its own rows only.
void TestInvoiceLists::footerPerTab()
{
    IBTransaction* tr = m_db->Transaction();
    IBSQL::Exec(tr, "execute block as declare i integer = 1; begin while (i <= 12000) do begin "
                    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, EINBRT) "
                    "values (1, :i, 'ANG', 'VER', 'ANG_OFF', date '2026-01-01', 0.5, 1.25); i = i + 1; end end");
    IBSQL::Exec(tr, "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, EINBRT) "
                    "select 1, 20000 + FAKNUM, 'REC', 'VER', 'REC_OFF', FAKDAT, 100.0001, 119 from T_FK00010 "
                    "where FAKNUM <= 3");
    IBSQL::Exec(tr, "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, EINBRT) "
                    "values (2, 1, 'REC', 'VER', 'REC_OFF', date '2026-01-01', 999, 999)");
    tr->CommitRetaining();
    MainConnector.MaxRecords = 10000;
    SettingAutoUpdateFK_InvoiceList = true;
    TFK_InvoiceList_Form list;
    list.show();
    QTRY_COMPARE(list.Grid1View->FooterText("FAKTYP"), QString("Anzahl: 12.000"));
    QCOMPARE(list.Grid1View->FooterText("FAKNET"), QString("6.000,00"));
    QCOMPARE(list.Grid1View->FooterText("FAKBRT"), QString("15.000,00"));
    list.TabControl->setCurrentIndex(1);
    QTRY_COMPARE(list.Grid1View->FooterText("FAKTYP"), QString("Anzahl: 3"));
    QCOMPARE(list.Grid1View->FooterText("FAKNET"), QString("300,00"));
    QCOMPARE(list.Grid1View->FooterText("FAKBRT"), QString("357,00"));
    QCOMPARE(list.T_FK00010->Filter, QString("MANDAT = 1 and FAKTYP || '' = 'REC'"));
}

// The customer column reads title, first and last name in that order.
void TestInvoiceLists::customerNameInItsOrder()
{
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, NAMTIT, FIRNAM) "
         "values (1, 31, 'Anna', 'Berg', 'Dr.', 'Berg KG')");
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ADRNUM, EINNET, EINBRT) "
         "values (1, 1, 'ANG', 'VER', 'ANG_OFF', date '2026-01-01', 31, 1, 1)");
    SettingAutoUpdateFK_InvoiceList = true;
    TFK_InvoiceList_Form list;
    list.show();
    QTRY_COMPARE(list.T_FK00010->RecordCount(), 1);
    QCOMPARE(list.T_FK00010->FieldByName("CALC_Name")->AsString(), QString("Dr. Anna Berg (Berg KG)"));
}

void TestInvoiceLists::restrictionsAndPresets_data()
{
    QTest::addColumn<bool>("project");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("created"); // FAKTYP, FAKSTA, FAKART, ADRNUM, PRJNUM of "Neu"
    QTest::newRow("address, offers") << false << 0 << "ANG|ANG_OFF|VER|30|-1";
    QTest::newRow("address, invoices") << false << 1 << "REC|REC_OFF|VER|30|-1";
    QTest::newRow("project without an address") << true << 1 << "REC|REC_OFF|VER|-1|5";
}

// Each window lists the records of its address or project only, and "Neu"
// makes one of it.
void TestInvoiceLists::restrictionsAndPresets()
{
    QFETCH(bool, project);
    QFETCH(int, tab);
    QFETCH(QString, created);
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 30, 'Meier GmbH')");
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 5, 'Umbau')");
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ADRNUM, PRJNUM) values "
         "(1, 1, 'ANG', 'VER', 'ANG_OFF', date '2026-01-01', 30, -1)");
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ADRNUM, PRJNUM) values "
         "(1, 2, 'REC', 'VER', 'REC_OFF', date '2026-01-01', -1, 5)");
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ADRNUM, PRJNUM) values "
         "(1, 3, 'REC', 'VER', 'REC_OFF', date '2026-01-01', 31, 6)");
    TDialogForm* window = nullptr;
    TInvoiceListWindow* list = nullptr;
    if (project) {
        auto* w = new TFK_InvoiceProject_Form;
        w->TabControl->setCurrentIndex(tab);
        w->LoadPRJNUM("Umbau", 5, -1);
        window = w;
        list = w;
    } else {
        auto* w = new TFK_InvoiceAddress_Form;
        w->TabControl->setCurrentIndex(tab);
        w->LoadADRNUM("Meier GmbH", 30);
        window = w;
        list = w;
    }
    QCOMPARE(window->windowTitle(), QString(project ? "Angebote und Rechnungen: Umbau"
                                                    : "Angebote und Rechnungen: Meier GmbH"));
    const int listed = list->T_FK00010->RecordCount();
    QCOMPARE(listed, project ? 1 : (tab == 0 ? 1 : 0));
    if (listed)
        QCOMPARE(list->T_FK00010->FieldByName("FAKNUM")->AsInteger(), project ? 2 : 1);
    KcTest::OnNextModal([](QWidget* w) {
        auto* editor = qobject_cast<TFK_InvoiceEdit_Form*>(w);
        QVERIFY(editor);
        editor->BitBtnOK->click();
    });
    list->AdvFunctionPanelAnchorClick("New");
    QCOMPARE(Committed("select FAKTYP, FAKSTA, FAKART, ADRNUM, PRJNUM from T_FK00010 where FAKNUM > 3"),
             QStringList{created});
    // The new record shows in the list.
    QCOMPARE(list->T_FK00010->RecordCount(), listed + 1);
    window->close();
    delete window;
}

// The list's "Historie" and "In Sammelmappe einfügen" act on the focused
// offer or invoice.
void TestInvoiceLists::historyAndCollectionOfTheFocusedRecord()
{
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ADRNUM, PRJNUM, ZUONUM) values "
         "(1, 4, 'ANG', 'VER', 'ANG_OFF', date '2026-01-01', 30, -1, 'A-4')");
    auto& archive = KcTest::InstallService<KcTest::TestArchive>();
    UserMODARC = true;
    auto* window = new TFK_InvoiceAddress_Form;
    UserMODARC = false;
    window->LoadADRNUM("Meier GmbH", 30);
    window->PopupHistory->trigger();
    window->AdvFunctionPanelAnchorClick("InvoiceToFolder");
    QCOMPARE(archive.Calls, (QStringList{"A-4|FAK|4|-1", "FAK:4"}));
    window->close();
    delete window;
}

KC_TEST_MAIN(TestInvoiceLists)
#include "tst_invoicelists.moc"
