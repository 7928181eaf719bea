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
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBBackgroundConnections.h"
#include "platform/ib/IBBackgroundCount.h"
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
    void groupedByKindShowsTheSums();
    void largestAmountsAreAddedUp();
    void gridModeKeepsTheFirstSortKey();
    void gridModeCountsWithTheSums();
    void sumsReadAsTheListOpens();
    void customerNameInItsOrder();
    void restrictionsAndPresets_data();
    void restrictionsAndPresets();
    void historyAndCollectionOfTheFocusedRecord();

private:
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    // The offers 1 to 300 of tenant 1, each its number as net amount.
    void AddOffers()
    {
        Exec("execute block as declare i integer = 1; begin while (i <= 300) do begin "
             "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, EINBRT) "
             "values (1, :i, 'ANG', 'VER', 'ANG_OFF', date '2026-01-01', :i, 0); i = i + 1; end end");
    }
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
    // The sums come beside the first screen.
    QTRY_COMPARE(list.Grid1View->FooterText("FAKNET"), QString("6.000,00"));
    QCOMPARE(list.Grid1View->FooterText("FAKBRT"), QString("15.000,00"));
    list.TabControl->setCurrentIndex(1);
    QTRY_COMPARE(list.Grid1View->FooterText("FAKTYP"), QString("Anzahl: 3"));
    QTRY_COMPARE(list.Grid1View->FooterText("FAKNET"), QString("300,00"));
    QCOMPARE(list.Grid1View->FooterText("FAKBRT"), QString("357,00"));
    QCOMPARE(list.T_FK00010->Filter, QString("MANDAT = 1 and FAKTYP || '' = 'REC'"));
}

namespace {

// The rows of a grouped view: a group's caption, a footer as "footer: " and
// its cells under the net and gross amounts, a record as its own number.
QStringList GroupedRows(TGridBandedTableView* iView)
{
    const TGridGroupModel* m = iView->ViewModel();
    const int net = iView->ColumnByFieldName("FAKNET")->Index();
    const int gross = iView->ColumnByFieldName("FAKBRT")->Index();
    const int number = iView->ColumnByFieldName("ZUONUM")->Index();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->IsGroupRow(r))
            rows << m->index(r, 0).data().toString();
        else if (m->IsGroupFooterRow(r))
            rows << "footer: " + m->index(r, net).data().toString() + " / " + m->index(r, gross).data().toString();
        else
            rows << m->index(r, number).data().toString();
    }
    return rows;
}

} // namespace

// The invoices grouped by "Art": each group row counts its invoices, each
// expanded group's footer adds up its net and gross amounts exactly, rounded
// once, half to even, to the cent.
void TestInvoiceLists::groupedByKindShowsTheSums()
{
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, EINNET, EINBRT) "
         "values (1, 1, 'REC', 'EIN', 'REC_OFF', date '2026-01-01', 'E-1', 300, 357)");
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, EINNET, EINBRT) "
         "values (1, 2, 'REC', 'EIN', 'REC_OFF', date '2026-01-02', 'E-2', 0.005, 0.005)");
    const char* sales[][3] = {{"V-1", "0.125", "0.125"}, {"V-2", "700.015", "833.0179"}, {"V-3", "1000.0049", "1190"}};
    int number = 10;
    for (const auto& sale : sales)
        Exec(QString("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, EINNET, EINBRT) "
                     "values (1, %1, 'REC', 'VER', 'REC_OFF', date '2026-02-01', '%2', %3, %4)")
                 .arg(++number).arg(sale[0], sale[1], sale[2]));
    SettingAutoUpdateFK_InvoiceList = true;
    TFK_InvoiceList_Form list;
    list.show();
    list.TabControl->setCurrentIndex(1);
    QTRY_COMPARE(list.T_FK00010->RecordCount(), 5);
    QTRY_COMPARE(list.Grid1View->FooterText("FAKNET"), QString("2.000,15"));
    // The gross amount shown as well: it is read from then on.
    list.Grid1View->ColumnByFieldName("FAKBRT")->Visible = true;
    list.Grid1View->NotifyColumnsChanged();
    QTRY_VERIFY(list.T_FK00010->FindField("FAKBRT"));
    list.Grid1View->SetGroupIndex(list.Grid1View->ColumnByFieldName("FAKART"), 0);
    list.Grid1View->FullExpand();
    QCOMPARE(GroupedRows(list.Grid1View),
             QStringList({"Art : Einkauf    Anzahl: 2", "E-2", "E-1", "footer: 300,00 / 357,00",
                          "Art : Verkauf    Anzahl: 3", "V-1", "V-2", "V-3", "footer: 1.700,14 / 2.023,14"}));
    list.Grid1View->FullCollapse();
    QCOMPARE(GroupedRows(list.Grid1View), QStringList({"Art : Einkauf    Anzahl: 2", "Art : Verkauf    Anzahl: 3"}));
}

// Amounts at the column's limit: their sums pass 64 bits and are added up
// all the same, in the footer and in the groups, instead of an error.
void TestInvoiceLists::largestAmountsAreAddedUp()
{
    for (int n = 1; n <= 2; ++n)
        Exec(QString("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, EINNET, EINBRT) "
                     "values (1, %1, 'ANG', 'VER', 'ANG_OFF', date '2026-01-01', 'A-%1', 922337203685477.5807, "
                     "-922337203685477.5808)")
                 .arg(n));
    SettingAutoUpdateFK_InvoiceList = true;
    TFK_InvoiceList_Form list;
    list.show();
    QTRY_COMPARE(list.T_FK00010->RecordCount(), 2);
    QTRY_COMPARE(list.Grid1View->FooterText("FAKNET"), QString("1.844.674.407.370.955,16"));
    QCOMPARE(list.Grid1View->FooterText("FAKBRT"), QString("-1.844.674.407.370.955,16"));
    const int net = list.Grid1View->ColumnByFieldName("FAKNET")->Index();
    QCOMPARE(list.Grid1View->model()->index(0, net).data().toString(), QString("922.337.203.685.477,58"));
    list.Grid1View->SetGroupIndex(list.Grid1View->ColumnByFieldName("FAKART"), 0);
    list.Grid1View->FullExpand();
    // The gross amount's column is hidden and not read: its footer is empty.
    QCOMPARE(GroupedRows(list.Grid1View).last(), QString("footer: 1.844.674.407.370.955,16 / "));
}

namespace {

// The program's record limit, lowered for one test.
struct RecordLimit {
    explicit RecordLimit(int iLimit) { MainConnector.MaxRecords = iLimit; }
    ~RecordLimit() { MainConnector.MaxRecords = 10000; }
};

} // namespace

// More offers than the record limit: the list stays in grid mode and shows
// them by its first sort key, the net amount, not in the order of the key.
void TestInvoiceLists::gridModeKeepsTheFirstSortKey()
{
    for (int n = 1; n <= 8; ++n)
        Exec(QString("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, EINNET, EINBRT) "
                     "values (1, %1, 'ANG', 'VER', 'ANG_OFF', date '2026-01-01', 'A-%1', %2, 0)")
                 .arg(n)
                 .arg(100 - n));
    const RecordLimit limit(5);
    SettingAutoUpdateFK_InvoiceList = true;
    TFK_InvoiceList_Form list;
    list.show();
    QTRY_VERIFY(list.Grid1View->GridMode() && !list.Grid1View->DataController()->GridModePending());
    QCOMPARE(list.T_FK00010->FieldByName("ZUONUM")->AsString(), QString("A-8"));
    const int number = list.Grid1View->ColumnByFieldName("ZUONUM")->Index();
    QCOMPARE(list.Grid1View->model()->index(0, number).data().toString(), QString("A-8"));
    QCOMPARE(list.Grid1View->model()->index(1, number).data().toString(), QString("A-7"));
    // A new first sort key, descending, reads them in its order.
    list.Grid1View->SetSortOrder(list.Grid1View->ColumnByFieldName("FAKNET"), TGridSortOrder::Descending);
    QTRY_COMPARE(list.Grid1View->model()->index(0, number).data().toString(), QString("A-1"));
}

// A list too long to be held whole shows its first screen at once and
// takes its footer's count from the statement of its sums: the rows are not
// counted a second time beside it. Until the sums come the record limit
// stands as a lower bound.
void TestInvoiceLists::gridModeCountsWithTheSums()
{
    // More offers than the list fetches at once.
    AddOffers();
    const RecordLimit limit(5);
    SettingAutoUpdateFK_InvoiceList = true;
    TFK_InvoiceList_Form list;
    // The view's own count beside the rows (the one that decides grid mode
    // belongs to its data controller).
    auto* viewCount = list.Grid1View->findChild<IBBackgroundCount*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(viewCount);
    QSignalSpy counted(viewCount, &IBBackgroundCount::Counted);
    list.show();
    QTRY_VERIFY(list.Grid1View->GridMode() && !list.Grid1View->DataController()->GridModePending());
    const QString count = list.Grid1View->FooterText("FAKTYP");
    QVERIFY2(count == "Anzahl: > 5" || count == "Anzahl: 300", qPrintable(count));
    QTRY_COMPARE(list.Grid1View->FooterText("FAKNET"), QString("45.150,00"));
    QCOMPARE(list.Grid1View->FooterText("FAKTYP"), QString("Anzahl: 300"));
    QVERIFY(!list.Grid1View->FooterCounting());
    QCOMPARE(counted.count(), 0);
    // Read anew (as after a filter change), the list is counted and added
    // up anew by the same statement.
    Exec("delete from T_FK00010 where FAKNUM <= 2");
    list.ReloadOrCloseList();
    QTRY_COMPARE(list.Grid1View->FooterText("FAKNET"), QString("45.147,00"));
    // The sums may come before grid mode is decided anew (no count shown
    // until then).
    QTRY_COMPARE(list.Grid1View->FooterText("FAKTYP"), QString("Anzahl: 298"));
    QVERIFY(!list.Grid1View->FooterCounting());
    QCOMPARE(counted.count(), 0);
}

// The footer's count and sums are read beside as the list opens, before its
// first screen is painted (not when the footer first asks for them), once per
// reading of the list, on the connections its earlier readings kept.
void TestInvoiceLists::sumsReadAsTheListOpens()
{
    AddOffers();
    const RecordLimit limit(5);
    SettingAutoUpdateFK_InvoiceList = true;
    const TIBBackgroundStats before = IBBackgroundStats();
    TFK_InvoiceList_Form list;
    list.show();
    // No event has run: nothing is painted yet. The count that decides grid
    // mode and the sums are read.
    QCOMPARE(IBBackgroundStats().Readings - before.Readings, 2);
    QTRY_COMPARE(list.Grid1View->FooterText("FAKNET"), QString("45.150,00"));
    QTRY_VERIFY(!list.Grid1View->DataController()->GridModePending());
    QCOMPARE(list.Grid1View->FooterText("FAKTYP"), QString("Anzahl: 300"));
    QCOMPARE(IBBackgroundStats().Readings - before.Readings, 2);

    const TIBBackgroundStats opened = IBBackgroundStats();
    list.ReloadOrCloseList();
    QCOMPARE(IBBackgroundStats().Readings - opened.Readings, 2);
    QTRY_COMPARE(list.Grid1View->FooterText("FAKNET"), QString("45.150,00"));
    QTRY_VERIFY(!list.Grid1View->DataController()->GridModePending());
    QCOMPARE(IBBackgroundStats().Readings - opened.Readings, 2);
    QCOMPARE(IBBackgroundStats().Opened, opened.Opened);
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
