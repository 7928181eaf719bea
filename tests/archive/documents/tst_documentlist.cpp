// The document list as the main window opens it by its key, against a real
// database: the documents of the tenant narrowed by date, rating and the
// text/keyword search (whose text reaches the select only as a parameter),
// the values it calculates, the automatic update, and deleting only as
// SYSDBA.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "archive/ArchiveRegistration.h"
#include "archive/documents/DK_DocumentEdit.h"
#include "archive/documents/DK_DocumentList.h"
#include "archive/documents/DK_DocumentListQuery.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

namespace {

// Tenant 1: 1 a stored PDF of 2024 rated 4 about an address; 2 a note of
// 2024 with the keyword "Vertrag Neu" and a reference kind the list does
// not know; 3 a confidential link to a .DOCX of 2023 by another user;
// 5 "O'Neil" of 2022. Tenant 2 has a document of its own.
const char* const Rows[] = {
    "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, DOKDAT, BEWERT, KEY_01, FILEXT, FILNAM, REFTYP, REFNUM) "
    "values (1, 1, 'FIL', 'Angebot Abel', '2024-03-01', 4, 'Kunde', '.PDF', 'angebot.pdf', 'ADR', 10)",
    "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, DOKDAT, BEWERT, KEY_03, REFTYP) "
    "values (1, 2, 'INF', 'Notiz', '2024-06-01', 0, 'Vertrag Neu', 'XYZ')",
    "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, DOKDAT, BEWERT, VERTRA, LNKEXT, LNKNAM, CREUSR) "
    "values (1, 3, 'LNK', 'Plan', '2023-01-01', 2, 'T', '.DOCX', 'plan.docx', 'KCANDERS')",
    "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, DOKDAT) values (1, 5, 'WEB', 'O''Neil', '2022-01-01')",
    "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, DOKDAT) values (2, 1, 'INF', 'Fremd', '2024-01-01')",
};

} // namespace

class TestDocumentList : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void searchReachesTheSelectAsParameter_data();
    void searchReachesTheSelectAsParameter();
    void filtersNarrowTheList_data();
    void filtersNarrowTheList();
    void rowsShowFileTypeNameAndReference();
    void onlyShownColumnsAreRead();
    void listWaitsWithoutAutomaticUpdate();
    void deleteOnlyAsSYSDBA();
    void enterOpensTheFocusedDocument();
    void filterStripShowsItsRows();
    void firstScreenIsReadFirstTheRestAsItScrolls();

private:
    TDK_DocumentList_Form* Open();
    // The DOKNUM of the rows shown, in ascending order.
    static QList<int> Shown(TDK_DocumentList_Form* list);

    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestDocumentList::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // The creator as an import writes it.
    IBSQL::SelectValue(m_db->Transaction(),
                       "select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database");
    for (const char* row : Rows)
        IBSQL::Exec(m_db->Transaction(), QString::fromUtf8(row));
    m_db->Transaction()->Commit();
    m_db->Transaction()->StartTransaction();
    m_host = std::make_unique<KcTest::WorkingWindowHost>(RegisterArchiveSubsystem,
                                                         QStringList{QStringLiteral("DK_DocumentList")});
}

void TestDocumentList::cleanup()
{
    m_host.reset();
    m_db.reset();
}

TDK_DocumentList_Form* TestDocumentList::Open()
{
    return m_host->Open<TDK_DocumentList_Form>(QStringLiteral("DK_DocumentList"));
}

QList<int> TestDocumentList::Shown(TDK_DocumentList_Form* list)
{
    QList<int> shown;
    IBTable* t = list->T_DK00001;
    if (!t->Active())
        return shown;
    for (t->First(); !t->Eof(); t->Next())
        shown << t->FieldByName(QStringLiteral("DOKNUM"))->AsInteger();
    std::sort(shown.begin(), shown.end());
    return shown;
}

void TestDocumentList::searchReachesTheSelectAsParameter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("nothing typed") << "" << QList<int>{1, 2, 3, 5};
    QTest::newRow("title in lower case") << "angebot" << QList<int>{1};
    QTest::newRow("keyword in another case") << "vERTRAG" << QList<int>{2};
    QTest::newRow("first keyword") << "KUNDE" << QList<int>{1};
    QTest::newRow("apostrophe") << "o'neil" << QList<int>{5};
    QTest::newRow("SQL in the text stays text") << "x')) or ((1=1" << QList<int>{};
    QTest::newRow("comment in the text stays text") << "a */ or 1=1 /*" << QList<int>{};
}

void TestDocumentList::searchReachesTheSelectAsParameter()
{
    QFETCH(QString, search);
    QFETCH(QList<int>, shown);
    IBTable table;
    table.TableName = QStringLiteral("T_DK00001");
    table.Database = m_db->Database();
    table.Transaction = m_db->Transaction();
    SetDocumentListFilter(&table, {}, search);
    // The filter never holds the typed text, the parameter holds it whole.
    if (!search.isEmpty())
        QVERIFY(!table.Filter.contains(search));
    QCOMPARE(table.Filter.contains(QStringLiteral(":DOKSEARCH")), !search.isEmpty());
    QCOMPARE(table.FilterParams.size(), search.isEmpty() ? 0 : 1);
    if (!search.isEmpty())
        QCOMPARE(table.FilterParams.first().Value.toString(), "%" + search + "%");
    table.Filtered = true;
    table.Open();
    QList<int> rows;
    for (; !table.Eof(); table.Next())
        rows << table.FieldByName(QStringLiteral("DOKNUM"))->AsInteger();
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, shown);
}

void TestDocumentList::filtersNarrowTheList_data()
{
    QTest::addColumn<QString>("date");   // ">= yyyy-MM-dd" or empty
    QTest::addColumn<QStringList>("ratings");
    QTest::addColumn<bool>("confidential"); // the user lacks RIGVER
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("no filter") << "" << QStringList{} << false << "" << QList<int>{1, 2, 3, 5};
    QTest::newRow("date from") << ">= 2024-01-01" << QStringList{} << false << "" << QList<int>{1, 2};
    QTest::newRow("date before") << "< 2024-01-01" << QStringList{} << false << "" << QList<int>{3, 5};
    QTest::newRow("rating") << "" << QStringList{"4"} << false << "" << QList<int>{1};
    QTest::newRow("ratings") << "" << QStringList{"2", "4"} << false << "" << QList<int>{1, 3};
    QTest::newRow("date and rating") << ">= 2024-01-01" << QStringList{"0"} << false << "" << QList<int>{2};
    QTest::newRow("other users' confidential ones") << "" << QStringList{} << true << "" << QList<int>{1, 2, 5};
    QTest::newRow("date and search") << ">= 2024-01-01" << QStringList{} << false << "o" << QList<int>{1, 2};
}

void TestDocumentList::filtersNarrowTheList()
{
    QFETCH(QString, date);
    QFETCH(QStringList, ratings);
    QFETCH(bool, confidential);
    QFETCH(QString, search);
    QFETCH(QList<int>, shown);
    if (confidential)
        ConfidentialFilter = QStringLiteral("and ((VERTRA = 'F') or (CREUSR = user))");
    TDK_DocumentList_Form* list = Open();
    QVERIFY(list);
    // Chosen as the value dialogs store them.
    if (!date.isEmpty()) {
        FilterDOKDAT_1->Operator = date.section(' ', 0, 0);
        FilterDOKDAT_1->ValueDate = QDate::fromString(date.section(' ', 1), Qt::ISODate);
        Global_FilterRegistry_Form->SaveDateFilterToRegistry(FilterDOKDAT_1);
    }
    FilterBEWERT_1->Values = ratings;
    Global_FilterRegistry_Form->SaveTableFilterToRegistry(FilterBEWERT_1);
    list->EditSearch->setText(search);
    list->LoadDocumentList();
    QAbstractItemModelTester tester(list->Grid1View->model());
    QCOMPARE(Shown(list), shown);
}

void TestDocumentList::rowsShowFileTypeNameAndReference()
{
    TDK_DocumentList_Form* list = Open();
    QVERIFY(list);
    IBTable* t = list->T_DK00001;
    QStringList rows;
    for (t->First(); !t->Eof(); t->Next())
        rows << QStringList{t->FieldByName("DOKNUM")->AsString(), t->FieldByName("CALC_EXT")->AsString(),
                            t->FieldByName("CALC_NAM")->AsString(), t->FieldByName("CALC_REFTYP")->AsString()}
                    .join('|');
    rows.sort();
    QCOMPARE(rows, QStringList({"1|PDF Datei|angebot.pdf|Adresse", "2|||", "3|DOCX Datei|plan.docx|Allgemein",
                                "5|||Allgemein"}));
}

void TestDocumentList::onlyShownColumnsAreRead()
{
    TDK_DocumentList_Form* list = Open();
    QVERIFY(list);
    IBTable* t = list->T_DK00001;
    // The stored note is not a column of the list: it is never read.
    QVERIFY(!t->SelectColumns.isEmpty());
    QVERIFY(!t->SelectColumns.contains(QStringLiteral("INFTXT")));
    QVERIFY(t->SelectColumns.contains(QStringLiteral("LNKNAM"))); // "Dateiname" of a link
    // A column hidden is not read when the list is read again; shown again,
    // it is read at once.
    list->Grid1View->ColumnByFieldName(QStringLiteral("KEY_04"))->Visible = false;
    list->LoadDocumentList();
    QVERIFY(!t->SelectColumns.contains(QStringLiteral("KEY_04")));
    QVERIFY(t->Locate(QStringLiteral("DOKNUM"), 2));
    list->Grid1View->ColumnByFieldName(QStringLiteral("KEY_04"))->Visible = true;
    list->Grid1View->ColumnByFieldName(QStringLiteral("KEY_04"))->Changed();
    QTRY_VERIFY(t->SelectColumns.contains(QStringLiteral("KEY_04")));
    QCOMPARE(t->FieldByName(QStringLiteral("DOKNUM"))->AsInteger(), 2);
}

void TestDocumentList::listWaitsWithoutAutomaticUpdate()
{
    SettingAutoUpdateDK_DocumentList = false;
    TDK_DocumentList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(list->AdvFunctionPanel->Html().contains("\"Update\""));
    QVERIFY(!list->T_DK00001->Active());
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    list->FormKeyDown(&f12);
    QCOMPARE(Shown(list), QList<int>({1, 2, 3, 5}));
    // A changed filter value empties it until "Aktualisieren".
    list->ReloadOrCloseList();
    QVERIFY(!list->T_DK00001->Active());
    // Enter in the search box applies the search.
    m_host->Start()->show();
    QVERIFY(QTest::qWaitForWindowActive(m_host->Start()));
    list->EditSearch->setFocus();
    QTRY_VERIFY(list->EditSearch->hasFocus());
    list->EditSearch->setText(QStringLiteral("plan"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    list->FormKeyDown(&enter);
    QCOMPARE(Shown(list), QList<int>({3}));
    // Delete in the box clears it and reads the list again.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    list->FormKeyDown(&del);
    QVERIFY(list->EditSearch->text().isEmpty());
    QCOMPARE(Shown(list), QList<int>({1, 2, 3, 5}));
}

void TestDocumentList::deleteOnlyAsSYSDBA()
{
    MainConnector.User = QStringLiteral("KCANDERS");
    TDK_DocumentList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(!list->AdvFunctionPanel->Html().contains("\"Delete\""));
    QVERIFY(list->T_DK00001->Locate(QStringLiteral("DOKNUM"), 2));
    {
        // The key still reaches the action, which says why it refuses.
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        list->Grid1View->setFocus();
        QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
        list->FormKeyDown(&f7);
        QCOMPARE(boxes.Texts, QStringList{"Löschen nur als \"SYSDBA\" möglich."});
    }
    QCOMPARE(Shown(list), QList<int>({1, 2, 3, 5}));
    list->close();
    QTRY_VERIFY(!m_host->Start()->GetChildForm());

    MainConnector.User = QStringLiteral("SYSDBA");
    list = Open();
    QVERIFY(list);
    QVERIFY(list->AdvFunctionPanel->Html().contains("\"Delete\""));
    QVERIFY(list->T_DK00001->Locate(QStringLiteral("DOKNUM"), 2));
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        list->AdvFunctionPanelAnchorClick(QStringLiteral("Delete"));
        QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    }
    QCOMPARE(Shown(list), QList<int>({1, 3, 5}));
    QCOMPARE(KcTest::CommittedRows(*m_db, "select DOKNUM from T_DK00001 where MANDAT = 1 order by 1"),
             QStringList({"1", "3", "5"}));
}

void TestDocumentList::enterOpensTheFocusedDocument()
{
    TDK_DocumentList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(list->T_DK00001->Locate(QStringLiteral("DOKNUM"), 2));
    KcData::ModalDriver<TDK_DocumentEdit_Form> driver([](TDK_DocumentEdit_Form* editor) {
        QCOMPARE(editor->ActiveNumber(), 2);
        QVERIFY(!editor->IsNewRecord());
        editor->RecordTable->Edit();
        editor->RecordTable->FieldByName(QStringLiteral("DOKTXT"))->SetValue(QStringLiteral("Notiz neu"));
        editor->BitBtnOK->click();
    });
    list->Grid1View->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    list->FormKeyDown(&enter);
    QCOMPARE(driver.Count, 1);
    // The list shows the change on the same document.
    QCOMPARE(list->T_DK00001->FieldByName(QStringLiteral("DOKNUM"))->AsInteger(), 2);
    QCOMPARE(list->T_DK00001->FieldByName(QStringLiteral("DOKTXT"))->AsString(), QStringLiteral("Notiz neu"));
}

KC_TEST_MAIN(TestDocumentList)
// The filter strip opens tall enough for its two rows (date and rating).
void TestDocumentList::filterStripShowsItsRows()
{
    TDK_DocumentList_Form* list = Open();
    QVERIFY(list);
    list->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    auto* grid = list->PanelFilter->findChild<QTableView*>(QStringLiteral("GridFilter"));
    QVERIFY(grid);
    const int rows = grid->model()->rowCount();
    QCOMPARE(rows, 2);
    const QRect last = grid->visualRect(grid->model()->index(rows - 1, grid->horizontalHeader()->logicalIndexAt(5)));
    QVERIFY2(last.isValid() && last.bottom() < grid->viewport()->height(),
             qPrintable(QStringLiteral("last row ends at %1, the strip shows %2")
                            .arg(last.bottom())
                            .arg(grid->viewport()->height())));
}

// A search that finds more documents than a screen shows: opening reads
// the rows of the first screen alone (the search goes no further through the
// table), the footer counts every document found once its count comes, and
// the rest are read as the list scrolls.
void TestDocumentList::firstScreenIsReadFirstTheRestAsItScrolls()
{
    const int found = 400;
    IBSQL insert(m_db->Transaction());
    insert.SetSQL(QStringLiteral("insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, DOKDAT) "
                                 "values (1, :N, 'INF', :T, '2024-01-01')"));
    for (int n = 100; n < 100 + found; ++n) {
        insert.SetParam(QStringLiteral("N"), n);
        insert.SetParam(QStringLiteral("T"), QStringLiteral("Serie %1").arg(n));
        insert.ExecQuery();
    }
    m_db->Transaction()->Commit();
    m_db->Transaction()->StartTransaction();

    TDK_DocumentList_Form* list = Open();
    QVERIFY(list);
    list->EditSearch->setText(QStringLiteral("serie"));
    list->LoadDocumentList();
    IBTable* t = list->T_DK00001;
    QVERIFY(t->OpenFetchCount > 0 && t->OpenFetchCount < found);
    // More rows than the list's window can show at once on its screen.
    QVERIFY(t->OpenFetchCount * list->Grid1View->fontMetrics().height() >= list->window()->height());
    QCOMPARE(t->RecordCount(), t->OpenFetchCount);
    QTRY_COMPARE(list->Grid1View->FooterText(QStringLiteral("DOKTXT")), QStringLiteral("Anzahl: 400"));
    QCOMPARE(t->RecordCount(), t->OpenFetchCount);

    // Scrolled to its end, the list reads the rest.
    QAbstractItemModel* model = list->Grid1View->model();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            list->Grid1View->scrollToBottom();
            return model->rowCount() == found;
        }(),
        10000);
    QVERIFY(t->AllFetched());
    QCOMPARE(model->index(found - 1, list->Grid1View->ColumnByFieldName(QStringLiteral("DOKTXT"))->Index()).data().toString(),
             QStringLiteral("Serie 499"));
    QCOMPARE(list->Grid1View->FooterText(QStringLiteral("DOKTXT")), QStringLiteral("Anzahl: 400"));
}

#include "tst_documentlist.moc"
