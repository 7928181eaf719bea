// The product list and the catalogue's master data as the main window opens
// them by their keys (the program's own registration), against a real
// database: the tenant's products narrowed by group, VAT rate and rating,
// "Neu" and "Ändern" through the editor with the list refreshed only for a
// product that exists, "Neu" refused without the insert privilege, and the
// master data reopening on the tab shown last.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "core/layout/trControls.h"
#include "core/services/ProductService.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "data/connection/DB_Interbase.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "sales/products/AR_MasterData.h"
#include "sales/products/AR_ProductEdit.h"
#include "sales/products/AR_ProductList.h"
#include "sales/products/AR_Registration.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Products 1 to 3 belong to MANDAT 1 and differ in group and rating, so that each filter row below
// picks another set. The last row reuses ARTNUM 1 under MANDAT 2: if the list did not keep to its
// tenant, Shown would return 1 twice.
const char* const Rows[] = {
    "insert into T_ST00500 (MANDAT, PRGR_A, PGATXT) values (1, 1, 'Hardware')",
    "insert into T_ST00500 (MANDAT, PRGR_A, PGATXT) values (1, 2, 'Software')",
    "insert into T_ST00550 (MANDAT, MWSTEU, MWSSAT) values (1, 1, 19)",
    "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, PRGR_A, MWSTEU, BEWERT, VERNET) values (1, 1, 'Drucker', 1, 1, 3, 100)",
    "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, PRGR_A, BEWERT) values (1, 2, 'Office', 2, 0)",
    "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, BEWERT) values (1, 3, 'Kabel', 3)",
    "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, PRGR_A) values (2, 1, 'Fremd', 1)",
};

} // namespace

// Each test starts with a fresh database and a fresh window host from init, so what one test adds
// or edits in the tables does not reach the next. Open fetches the list by its key from that host;
// Shown reduces it to product numbers that can be compared.
class TestProductList : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filtersNarrowTheList_data();
    void filtersNarrowTheList();
    void newAndEditThroughTheEditor();
    void newRefusedWithoutInsertPrivilege();
    void archiveItemsFollowTheModuleFlag_data();
    void archiveItemsFollowTheModuleFlag();
    void masterDataReopensOnItsLastTab();
    void historyOfTheFocusedProduct();
    void editorForOtherWindows();

private:
    TAR_ProductList_Form* Open() { return m_host->Open<TAR_ProductList_Form>(QStringLiteral("AR_ProductList")); }
    static QList<int> Shown(TAR_ProductList_Form* list);
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestProductList::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
    // The host gets the registration function and the two keys; Open later asks for a window by
    // one of these keys.
    m_host = std::make_unique<KcTest::WorkingWindowHost>(
        RegisterProductCatalogue, QStringList{QStringLiteral("AR_ProductList"), QStringLiteral("AR_MasterData")});
}

void TestProductList::cleanup()
{
    // The host goes before the database, the reverse of init, because its windows hold tables
    // opened on that database.
    m_host.reset();
    m_db.reset();
}

// Walks the table from first to last row and so leaves the cursor at the end; a test that needs a
// certain product has to call Locate afterwards. A table that is not open gives an empty list.
QList<int> TestProductList::Shown(TAR_ProductList_Form* list)
{
    QList<int> shown;
    IBTable* t = list->T_AR00001;
    if (!t->Active())
        return shown;
    for (t->First(); !t->Eof(); t->Next())
        shown << t->FieldByName(QStringLiteral("ARTNUM"))->AsInteger();
    // Sorted so that the comparison does not depend on the order of the list. Duplicates stay in
    // and would make it fail.
    std::sort(shown.begin(), shown.end());
    return shown;
}

void TestProductList::filtersNarrowTheList_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("ratings");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("no filter: the tenant's products") << QStringList{} << QStringList{} << QList<int>{1, 2, 3};
    QTest::newRow("group") << QStringList{"1"} << QStringList{} << QList<int>{1};
    QTest::newRow("no group") << QStringList{"<null>"} << QStringList{} << QList<int>{3};
    QTest::newRow("rating") << QStringList{} << QStringList{"3"} << QList<int>{1, 3};
    // Both filters must hold together: group 2 has only product 2, whose rating is 0, so rating 3
    // leaves nothing.
    QTest::newRow("group and rating") << QStringList{"2"} << QStringList{"3"} << QList<int>{};
}

void TestProductList::filtersNarrowTheList()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, ratings);
    QFETCH(QList<int>, shown);
    TAR_ProductList_Form* list = Open();
    QVERIFY(list);
    // Attached before the first reload and alive to the end of the test, so it watches the grid's
    // model through every change that LoadProductList makes.
    QAbstractItemModelTester tester(list->Grid1View->model());
    // Both filters are set and saved before the one reload, empty ones too, so that no value from
    // an earlier row still narrows the list.
    FilterPRGR_A_1->Values = groups;
    Global_FilterRegistry_Form->SaveTableFilterToRegistry(FilterPRGR_A_1);
    FilterBEWERT_1->Values = ratings;
    Global_FilterRegistry_Form->SaveTableFilterToRegistry(FilterBEWERT_1);
    list->LoadProductList();
    QCOMPARE(Shown(list), shown);
    // The values the database keeps, formatted as the list shows them.
    if (shown.contains(1)) {
        // Shown has moved the cursor past the last row, hence the Locate. The insert gave only
        // VERNET 100 and VAT code 1 (19 %); the gross price 100 + 19 = 119 was worked out from
        // them.
        QVERIFY(list->T_AR00001->Locate(QStringLiteral("ARTNUM"), 1));
        QCOMPARE(list->T_AR00001->FieldByName(QStringLiteral("VERBRT"))->DisplayText(), QString("119,00"));
    }
}

void TestProductList::newAndEditThroughTheEditor()
{
    TAR_ProductList_Form* list = Open();
    QVERIFY(list);
    // "Neu", answered "Nein": the product goes, the list stays as it was.
    {
        // The driver must exist before the click, as the editor runs modally and the lambda has to
        // act while it is open. A failed check inside leaves only the lambda, and one that did not
        // run would check nothing, so Count is compared afterwards.
        KcData::ModalDriver<TAR_ProductEdit_Form> driver([](TAR_ProductEdit_Form* editor) {
            QVERIFY(editor->IsNewRecord());
            KcTest::BoxAnswerer boxes({QMessageBox::No});
            editor->BitBtnCancel->click();
        });
        list->AdvFunctionPanelAnchorClick(QStringLiteral("New"));
        QCOMPARE(driver.Count, 1);
    }
    QCOMPARE(Shown(list), (QList<int>{1, 2, 3}));
    // Counted in the database as well, since the editor commits a new product on opening: a list
    // that looks unchanged would not prove that the row is gone.
    QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_AR00001 where MANDAT = 1"), QStringList{"3"});
    // "Neu" with OK: listed at once.
    int made = -1;
    {
        KcData::ModalDriver<TAR_ProductEdit_Form> driver([&made](TAR_ProductEdit_Form* editor) {
            made = editor->ActiveNumber();
            editor->EditARTTXT->setText("Maus");
            // setText resets the modified flag of a line edit; setting it again makes the text
            // count as typed by the user.
            editor->EditARTTXT->setModified(true);
            editor->BitBtnOK->click();
        });
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        // The key goes straight to the handler, so the test does not depend on which widget has
        // the focus.
        list->FormKeyDown(&f5);
        QCOMPARE(driver.Count, 1);
    }
    // Shown sorts, so this order also expects the new number to be greater than 3.
    QCOMPARE(Shown(list), (QList<int>{1, 2, 3, made}));
    // "Ändern" on the focused product.
    QVERIFY(list->T_AR00001->Locate(QStringLiteral("ARTNUM"), 2));
    {
        KcData::ModalDriver<TAR_ProductEdit_Form> driver([](TAR_ProductEdit_Form* editor) {
            QCOMPARE(editor->ActiveNumber(), 2);
            editor->EditARTTXT->setText("Office 2");
            editor->EditARTTXT->setModified(true);
            editor->BitBtnOK->click();
        });
        list->AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
        QCOMPARE(driver.Count, 1);
    }
    // Read without another Locate: after the edit the list must still stand on product 2 and
    // already show the new text.
    QCOMPARE(list->T_AR00001->FieldByName(QStringLiteral("ARTTXT"))->AsString(), QString("Office 2"));
}

void TestProductList::newRefusedWithoutInsertPrivilege()
{
    KcTest::ExecCommitted(m_db->Transaction(), "grant select on T_AR00001 to KC_READER");
    // Connected as a user with the select privilege only, until the end of the test. The list
    // therefore opens in full, and just the insert is refused.
    const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
    TAR_ProductList_Form* list = Open();
    QVERIFY(list);
    QCOMPARE(Shown(list), (QList<int>{1, 2, 3}));
    KcTest::BoxAnswerer boxes;
    list->AdvFunctionPanelAnchorClick(QStringLiteral("New"));
    QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});
    list->close();
}

void TestProductList::archiveItemsFollowTheModuleFlag_data()
{
    QTest::addColumn<bool>("archive"); // UserMODARC
    QTest::newRow("with the archive") << true;
    QTest::newRow("without") << false;
}

void TestProductList::archiveItemsFollowTheModuleFlag()
{
    QFETCH(bool, archive);
    // Set before the list and the editor are created, so that both are built under the flag being
    // tested.
    UserMODARC = archive;
    TAR_ProductList_Form* list = Open();
    QVERIFY(list);
    // Compared with the flag itself, so one line checks that the entry is there with the archive
    // and missing without it. "Extras" and the info item must be there in both cases.
    QCOMPARE(list->AdvFunctionPanel->Html().contains("\"ProductToFolder\""), archive);
    QVERIFY(list->AdvFunctionPanel->Html().contains("\"Extras\""));
    QCOMPARE(list->PopupHistory->isEnabled(), archive);
    QCOMPARE(list->PopupNewDocument->isEnabled(), archive);
    QVERIFY(list->PopupInfo->isEnabled());
    TAR_ProductEdit_Form editor;
    QVERIFY(editor.LoadARTNUM(1));
    QCOMPARE(editor.PopupHistory->isEnabled(), archive);
    QCOMPARE(editor.PopupNewDocument->isEnabled(), archive);
    QCOMPARE(editor.PopupAddToFolder->isEnabled(), archive);
    editor.close();
    list->close();
}

void TestProductList::masterDataReopensOnItsLastTab()
{
    // The code tables as the main data module holds them.
    DB_Interbase_Form = new TDB_Interbase_Form();
    DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
    DB_Interbase_Form->OpenTables();
    auto* data = m_host->Open<TAR_MasterData_Form>(QStringLiteral("AR_MasterData"));
    QVERIFY(data);
    QCOMPARE(data->Grid1->LevelCount(), 4);
    QCOMPARE(data->Grid1->LevelCaption(3), QString("Mehrwertsteuer Satz"));
    TGridTableView* rates = data->View(3);
    // Levels count from 0, so 3 is the fourth tab. Its key column stays hidden while the rate
    // itself is shown.
    QVERIFY(!rates->ColumnByFieldName("MWSTEU")->Visible);
    QVERIFY(rates->ColumnByFieldName("MWSSAT")->Visible);
    data->Grid1->SetActiveLevel(3);
    data->close();
    // Closing is completed in the event loop; without the wait the second Open could still meet
    // the first window.
    QTRY_VERIFY(!Start_Form->GetChildForm());
    data = m_host->Open<TAR_MasterData_Form>(QStringLiteral("AR_MasterData"));
    QVERIFY(data);
    QCOMPARE(data->Grid1->ActiveLevel(), 3);
    data->close();
    QTRY_VERIFY(!Start_Form->GetChildForm());
    // Deleted only after the window that shows its tables is gone, and the global pointer is
    // cleared so that nothing later uses the freed module.
    delete DB_Interbase_Form;
    DB_Interbase_Form = nullptr;
}

// "Historie" shows the history of the focused product under its text.
void TestProductList::historyOfTheFocusedProduct()
{
    auto& archive = KcTest::InstallService<KcTest::TestArchive>();
    UserMODARC = true;
    TAR_ProductList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(list->T_AR00001->Locate(QStringLiteral("ARTNUM"), 2));
    list->PopupHistory->trigger();
    // The first and third parts are the text and number of product 2, so a call for any other row
    // would differ.
    QCOMPARE(archive.Calls, QStringList{"Office|ART|2|-1"});
    list->close();
}

// Other windows (a collection's elements) open a product through the
// editor the catalogue registers.
void TestProductList::editorForOtherWindows()
{
    QString shown;
    // Set up before EditProduct, which opens the editor modally. If another kind of window came
    // up, the text would stay empty and the comparison fail. No list is opened here; the service
    // has to work without one.
    KcTest::OnNextModal([&shown](QWidget* w) {
        if (auto* editor = qobject_cast<TAR_ProductEdit_Form*>(w))
            shown = editor->EditARTTXT->text();
    });
    Services::Products().EditProduct(nullptr, 3);
    QCOMPARE(shown, QStringLiteral("Kabel"));
}

KC_TEST_MAIN(TestProductList)
#include "tst_productlist.moc"
