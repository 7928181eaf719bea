// The project master data against a real database: the working window
// "PJ_MasterData" with its three tabs over the project groups, standard
// operations and standard activities; "Suchen" searches the text of the tab
// shown; "Löschen" deletes every selected row after one question.
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "projects/masterdata/PJ_MasterData.h"
#include "projects/ProjectsRegistration.h"

#include <QKeyEvent>

using namespace KcData;

// Each test runs on a fresh database holding one project group, one standard operation and four
// standard activities of tenant 1, with the data modules opened over it. One test gets the window
// by its key from the registration, the other two construct it directly. Keys are handed straight
// to FormKeyDown, so no window has to be shown or to have the focus. The results are then read
// from the recorded calls of a service double, from the message boxes or from the table.
class TestProjectMasterData : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registeredWithItsTabs();
    void findSearchesTheTabsText_data();
    void findSearchesTheTabsText();
    void deleteTakesEverySelectedRow();

private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    // Built on the database and transaction of m_db, so it is created after m_db and released
    // before it.
    std::unique_ptr<DataModules> m_modules;
};

void TestProjectMasterData::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    IBTransaction* tr = m_db->Transaction();
    // The four activities are what deleteTakesEverySelectedRow counts and picks from; another row
    // here changes its row numbers and its expected rest.
    for (const char* sql : {"insert into T_ST00300 (MANDAT, PRJGRP, PJGTXT) values (1, 1, 'Bau')",
                            "insert into T_ST00301 (MANDAT, VORGAN, VORTXT, VORERL, TAEVER, ONLWOR) "
                            "values (1, 1, 'Planung', 'F', 'T', 'T')",
                            "insert into T_ST00302 (MANDAT, TAETIG, TAETXT) values (1, 1, 'Entwurf')",
                            "insert into T_ST00302 (MANDAT, TAETIG, TAETXT) values (1, 2, 'Mauern')",
                            "insert into T_ST00302 (MANDAT, TAETIG, TAETXT) values (1, 3, 'Putzen')",
                            "insert into T_ST00302 (MANDAT, TAETIG, TAETXT) values (1, 4, 'Streichen')"})
        IBSQL::Exec(tr, sql);
    // Commits the rows but keeps the transaction usable, as the data modules and the later queries
    // go on with the same one.
    tr->CommitRetaining();
    m_modules = std::make_unique<DataModules>(m_db->Database(), tr);
    // The tenant of the rows inserted above, set before the tables are opened.
    CurrentMANDAT = 1;
    MANDATFilter = "MANDAT = 1";
    DB_Interbase_Form->OpenTables();
}

void TestProjectMasterData::cleanup()
{
    m_modules.reset();
    m_db.reset();
}

void TestProjectMasterData::registeredWithItsTabs()
{
    RegisterProjectsSubsystem();
    std::unique_ptr<TForm> form(CreateWorkingWindow("PJ_MasterData"));
    // Gives null for a form of another class, so the check below stops the test before the pointer
    // is used.
    auto* window = qobject_cast<TPJ_MasterData_Form*>(form.get());
    QVERIFY(window);
    QCOMPARE(window->Caption(), QString("Projekte Stammdaten"));
    QCOMPARE(window->Grid1->LevelCount(), 3);
    QCOMPARE(window->Grid1->LevelCaption(0), QString("Projekt Gruppe"));
    QCOMPARE(window->Grid1->LevelCaption(1), QString::fromUtf8("Vorgänge"));
    QCOMPARE(window->Grid1->LevelCaption(2), QString::fromUtf8("Tätigkeiten"));
    QCOMPARE(window->View(1)->objectName(), QString("Grid1VORGANView"));
    QVERIFY(window->View(1)->ColumnByFieldName("ERFWAH")->Visible);
    // The column must exist and be hidden; ColumnByFieldName is dereferenced without a check.
    QVERIFY(!window->View(1)->ColumnByFieldName("VORERL")->Visible);
    QVERIFY(window->View(2)->ColumnByFieldName("ZEISTD")->Visible);
    // Puts null under the key, because the registration lives outside m_db and m_modules and
    // cleanup does not touch it.
    RegisterWorkingWindow("PJ_MasterData", nullptr);
}

void TestProjectMasterData::findSearchesTheTabsText_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("call");
    // The expected string is the whole recorded call: the table of the tab, then its text field
    // twice.
    QTest::newRow("groups") << 0 << "Find T_ST00300 PJGTXT PJGTXT";
    QTest::newRow("operations") << 1 << "Find T_ST00301 VORTXT VORTXT";
    QTest::newRow("activities") << 2 << "Find T_ST00302 TAETXT TAETXT";
}

void TestProjectMasterData::findSearchesTheTabsText()
{
    QFETCH(int, tab);
    QFETCH(QString, call);
    auto& tools = KcTest::InstallService<KcTest::TestViewTools>();
    TPJ_MasterData_Form window;
    window.Grid1->SetActiveLevel(tab);
    // Drops whatever opening the window and changing the tab recorded, so that only the search
    // started by F10 is compared.
    tools.Calls.clear();
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    window.FormKeyDown(&f10);
    QCOMPARE(tools.Calls, QStringList{call});
}

void TestProjectMasterData::deleteTakesEverySelectedRow()
{
    TPJ_MasterData_Form window;
    window.Grid1->SetActiveLevel(2);
    TGridTableView* view = window.View(2);
    QAbstractItemModel* model = view->model();
    QCOMPARE(model->rowCount(), 4);
    view->setCurrentIndex(model->index(0, 1));
    // Rows 0, 1 and 3 leave a gap at row 2, so deleting only the current row or a closed range
    // from first to last would give another result.
    for (int row : {0, 1, 3})
        view->selectionModel()->select(model->index(row, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        window.FormKeyDown(&del);
        // One question for three rows, not one for each.
        QCOMPARE(boxes.Texts.size(), 1);
    }
    // list() joins all texts that are left with commas, so a single "Putzen" proves both that the
    // three rows are gone and that row 2 stayed.
    QCOMPARE(IBSQL::SelectValue(m_db->Transaction(), "select list(TAETXT) from T_ST00302 where MANDAT = 1").toString(),
             QString("Putzen"));
}

KC_TEST_MAIN(TestProjectMasterData)
#include "tst_projectmasterdata.moc"
