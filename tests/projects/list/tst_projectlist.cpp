// The project list as the main window opens it by its key, against a real
// database: the confidential projects, the hour-rate columns only with
// their module (also gone from the column chooser and the export), the
// delete of several projects that refuses all when one is refused, the
// "Extras" menu of the panel and of the grid, the automatic update and the
// chart that reads the rows only when it is shown.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "core/language/Global_LanguageList.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "projects/list/PJ_ProjectList.h"
#include "projects/ProjectsRegistration.h"
#include "toolkit/print/Global_Export.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Tenant 1: 1 "Umbau" by SYSDBA with BERT responsible, 2 "Zweigstelle"
// confidential by KCANDERS, 3 "Anbau" by SYSDBA with plan and actual hours
// and internal hour rates, 4 "Dach" by KCANDERS. Tenant 2 has one of its own.
const char* const Rows[] = {
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, CREUSR, SYSUSR) values (1, 1, 'Umbau', 'SYSDBA', 'BERT')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, CREUSR, VERTRA) values (1, 2, 'Zweigstelle', 'KCANDERS', 'T')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, CREUSR, PLN_ZEISTD, IST_ZEISTD, PLN_STSINT, IST_STSINT) "
    "values (1, 3, 'Anbau', 'SYSDBA', 10, 12, 80, 90)",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, CREUSR) values (1, 4, 'Dach', 'KCANDERS')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (2, 1, 'Fremd')",
};

} // namespace

class TestProjectList : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void confidentialProjects_data();
    void confidentialProjects();
    void deviationsOfTheRows();
    void rateColumnsOnlyWithTheModule_data();
    void rateColumnsOnlyWithTheModule();
    void deleteRefusesAllWhenOneIsRefused();
    void extrasOfPanelAndGrid();
    void listWaitsWithoutAutomaticUpdate();
    void chartReadsTheRowsWhenShown();

private:
    TPJ_ProjectList_Form* Open();
    static QList<int> Shown(TPJ_ProjectList_Form* list);
    // Selects the rows of the projects in the table view.
    static void Select(TPJ_ProjectList_Form* list, const QList<int>& projects);

    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestProjectList::init()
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
    m_host = std::make_unique<KcTest::WorkingWindowHost>(RegisterProjectsSubsystem,
                                                         QStringList{QStringLiteral("PJ_ProjectList")});
}

void TestProjectList::cleanup()
{
    m_host.reset();
    m_db.reset();
}

TPJ_ProjectList_Form* TestProjectList::Open()
{
    return m_host->Open<TPJ_ProjectList_Form>(QStringLiteral("PJ_ProjectList"));
}

QList<int> TestProjectList::Shown(TPJ_ProjectList_Form* list)
{
    QList<int> shown;
    IBTable* t = list->T_PJ00001;
    if (!t->Active())
        return shown;
    for (t->First(); !t->Eof(); t->Next())
        shown << t->FieldByName(QStringLiteral("PRJNUM"))->AsInteger();
    std::sort(shown.begin(), shown.end());
    return shown;
}

void TestProjectList::Select(TPJ_ProjectList_Form* list, const QList<int>& projects)
{
    TGridBandedTableView* view = list->Grid1TableView;
    QAbstractItemModel* model = view->model();
    view->selectionModel()->clearSelection();
    for (int row = 0; row < model->rowCount(); ++row) {
        const int dataSetRow = view->ViewModel()->DataSetRow(row);
        const int prjnum = list->T_PJ00001->RowValue(dataSetRow, list->T_PJ00001->FieldByName("PRJNUM")->Index()).toInt();
        if (projects.contains(prjnum))
            view->selectionModel()->select(model->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TestProjectList::confidentialProjects_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("rigver");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("SYSDBA") << "SYSDBA" << false << QList<int>{1, 2, 3, 4};
    QTest::newRow("the right to see confidential records") << "BERT" << true << QList<int>{1, 2, 3, 4};
    QTest::newRow("its creator") << "KCANDERS" << false << QList<int>{1, 2, 3, 4};
    QTest::newRow("another user") << "BERT" << false << QList<int>{1, 3, 4};
}

void TestProjectList::confidentialProjects()
{
    QFETCH(QString, user);
    QFETCH(bool, rigver);
    QFETCH(QList<int>, shown);
    MainConnector.User = user;
    // As the rights service sets it (SYSDBA holds every right).
    ConfidentialFilter = rigver || user == "SYSDBA" ? QString() : QStringLiteral("and ((VERTRA = 'F') or (CREUSR = :U))");
    if (!ConfidentialFilter.isEmpty())
        ConfidentialFilter.replace(":U", "'" + user + "'");
    TPJ_ProjectList_Form* list = Open();
    QVERIFY(list);
    QAbstractItemModelTester tester(list->Grid1TableView->model());
    QCOMPARE(Shown(list), shown);
}

// Plan 10 and actual 12 hours: 2 hours and 20 percent more; no plan: 0.
void TestProjectList::deviationsOfTheRows()
{
    TPJ_ProjectList_Form* list = Open();
    QVERIFY(list);
    IBTable* t = list->T_PJ00001;
    QVERIFY(t->Locate("PRJNUM", 3));
    QCOMPARE(t->FieldByName("ABW_ZEISTD")->AsFloat(), 2.0);
    QCOMPARE(t->FieldByName("PZT_ZEISTD_BarGraphNeg")->AsFloat(), 20.0);
    QCOMPARE(t->FieldByName("CALC_Name")->AsString(), TextNone);
    QVERIFY(t->Locate("PRJNUM", 1));
    QCOMPARE(t->FieldByName("PZT_ZEISTD_BarGraphNeg")->AsFloat(), 0.0);
    // The footer sums the listed projects' hours.
    QCOMPARE(list->Grid1TableView->FooterText("PLN_ZEISTD"), QString("10,0 Std"));
}

void TestProjectList::rateColumnsOnlyWithTheModule_data()
{
    QTest::addColumn<bool>("module");
    QTest::newRow("with the module of hour rates") << true;
    QTest::newRow("without it") << false;
}

void TestProjectList::rateColumnsOnlyWithTheModule()
{
    QFETCH(bool, module);
    UserMODSTS = module;
    TPJ_ProjectList_Form* list = Open();
    QVERIFY(list);
    TGridBandedTableView* view = list->Grid1TableView;
    // The column chooser offers the view's columns.
    for (const char* field : {"PLN_STSINT", "IST_STSINT", "ABW_STSINT", "PZT_STSINT_BarGraphNeg", "PLN_STSEXT",
                              "IST_STSEXT", "ABW_STSEXT", "PZT_STSEXT_BarGraphNeg"})
        QCOMPARE(view->ColumnByFieldName(field) != nullptr, module);
    // The user shows every column there is, then exports.
    for (int i = 0; i < view->ColumnCount(); ++i)
        view->Column(i)->Visible = true;
    view->Column(0)->Changed();
    QTRY_VERIFY(list->T_PJ00001->SelectColumns.contains("PLN_LFDKOS"));
    QTemporaryDir dir;
    const QString file = dir.filePath("projekte.txt");
    QVERIFY(WriteTableExport(ExportSourceOf(list->Grid1), file, TExportFormat::Text));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString header = QString::fromUtf8(f.readLine());
    QVERIFY(header.contains(QString::fromUtf8("Plan lfd. Kosten")));
    QCOMPARE(header.contains(QString::fromUtf8("Stundens. intern")), module);
    QCOMPARE(header.contains(QString::fromUtf8("Stundens. extern")), module);
    QCOMPARE(list->T_PJ00001->SelectColumns.contains("PLN_STSINT"), module);
}

// BERT may work on project 1 (he is responsible) but not on 4: deleting
// both deletes neither and names the refused one; 1 alone goes.
void TestProjectList::deleteRefusesAllWhenOneIsRefused()
{
    KcTest::ExecCommitted(m_db->Transaction(), "grant all on T_PJ00001 to BERT");
    MainConnector.User = QStringLiteral("BERT");
    TPJ_ProjectList_Form* list = Open();
    QVERIFY(list);
    QCOMPARE(Shown(list), QList<int>({1, 2, 3, 4}));
    Select(list, {1, 4});
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        list->FormKeyDown(&del);
        QCOMPARE(boxes.Texts.size(), 1);
        QCOMPARE(boxes.Texts.first(),
                 QString::fromUtf8("Sie haben keine Berechtigung für das Projekt \"Dach\". Es wurde nichts gelöscht."));
    }
    QCOMPARE(KcTest::CommittedRows(*m_db, "select PRJNUM from T_PJ00001 where MANDAT = 1 order by PRJNUM"),
             QStringList({"1", "2", "3", "4"}));
    Select(list, {1});
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        list->AdvFunctionPanelAnchorClick("Delete");
        QCOMPARE(boxes.Texts.size(), 1); // the question
    }
    QCOMPARE(KcTest::CommittedRows(*m_db, "select PRJNUM from T_PJ00001 where MANDAT = 1 order by PRJNUM"),
             QStringList({"2", "3", "4"}));
}

void TestProjectList::extrasOfPanelAndGrid()
{
    TPJ_ProjectList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(list->AdvFunctionPanel->Html().contains("\"Items\""));
    list->ShowExtras(true, QPoint(10, 10));
    QVERIFY(!list->PopupItems->isVisible());
    QVERIFY(!list->PopupItemsSeparator->isVisible());
    list->PopupExtras->close();
    list->ShowExtras(false, QPoint(10, 10));
    QVERIFY(list->PopupItems->isVisible());
    list->PopupExtras->close();
    // Without access to the focused project nothing opens, the user is told.
    MainConnector.User = QStringLiteral("BERT");
    QVERIFY(list->T_PJ00001->Locate("PRJNUM", 4));
    list->Grid1TableView->selectionModel()->clear();
    KcTest::BoxAnswerer boxes;
    list->AdvFunctionPanelAnchorClick("Items");
    QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("Sie haben keine Berechtigung für dieses Projekt.")});
}

void TestProjectList::listWaitsWithoutAutomaticUpdate()
{
    SettingAutoUpdatePJ_ProjectList = false;
    TPJ_ProjectList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(list->AdvFunctionPanel->Html().contains("\"Update\""));
    QVERIFY(!list->T_PJ00001->Active());
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    list->FormKeyDown(&f12);
    QCOMPARE(Shown(list), QList<int>({1, 2, 3, 4}));
    list->ReloadOrCloseList();
    QVERIFY(!list->T_PJ00001->Active());
}

// A list longer than the record limit is not read whole while its chart
// is hidden; shown, the chart reads it and draws every project in the
// order of their texts.
void TestProjectList::chartReadsTheRowsWhenShown()
{
    KcTest::ExecCommitted(m_db->Transaction(),
                          "execute block as declare n integer = 10; begin while (n < 400) do begin "
                          "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, :n, 'P' || (1000 + :n)); "
                          "n = n + 1; end end");
    const int limit = MainConnector.MaxRecords;
    MainConnector.MaxRecords = 100;
    const struct Back {
        int Limit;
        ~Back() { MainConnector.MaxRecords = Limit; }
    } back{limit};
    TPJ_ProjectList_Form* list = Open();
    QVERIFY(list);
    m_host->Start()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host->Start()));
    QTest::qWait(50);
    QVERIFY(!list->T_PJ00001->AllFetched());
    list->Grid1->SetActiveLevel(1);
    QTRY_COMPARE(list->Grid1ChartView->Categories().size(), 394);
    QCOMPARE(list->Grid1ChartView->Categories().mid(0, 2), QStringList({"Anbau", "Dach"}));
    QCOMPARE(list->Grid1ChartView->Categories().last(), QString("Zweigstelle"));
    QCOMPARE(list->Grid1ChartView->SeriesValues().size(), 2);
}

KC_TEST_MAIN(TestProjectList)
#include "tst_projectlist.moc"
