// The projects of an address against a real database: only the address's
// projects and of them not the confidential ones of other users, the access
// check before a project opens, a new project that takes the address, and
// the window reached from the address editor through the program's own
// registration.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "core/services/ProjectService.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/ib/IBQuery.h"
#include "projects/list/PJ_ProjectAddress.h"
#include "projects/list/PJ_ProjectEdit.h"
#include "projects/ProjectsRegistration.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace {

// Address 10 "Kelm AG" has 1 "Umbau" by SYSDBA, 2 "Zweigstelle"
// confidential by KCANDERS and 4 "Dach" by KCANDERS; 3 "Anbau" belongs to
// address 11.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, VORNAM, NACNAM, NAMTIT) "
    "values (1, 10, -1, 'Kelm AG', 'Eva', 'Abel', 'Dr.')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM) values (1, 11, -1, 'Roth KG')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, CREUSR, ADRNUM, PLN_ZEISTD, IST_ZEISTD, FIRNAM, VORNAM, NACNAM, "
    "NAMTIT) values (1, 1, 'Umbau', 'SYSDBA', 10, 10, 12, 'Kelm AG', 'Eva', 'Abel', 'Dr.')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, CREUSR, VERTRA, ADRNUM) values (1, 2, 'Zweigstelle', 'KCANDERS', 'T', 10)",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, CREUSR, ADRNUM) values (1, 3, 'Anbau', 'SYSDBA', 11)",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, CREUSR, ADRNUM) values (1, 4, 'Dach', 'KCANDERS', 10)",
};

QList<int> Shown(TPJ_ProjectAddress_Form& form)
{
    QList<int> shown;
    IBTable* t = form.T_PJ00001;
    if (!t->Active())
        return shown;
    for (t->First(); !t->Eof(); t->Next())
        shown << t->FieldByName(QStringLiteral("PRJNUM"))->AsInteger();
    std::sort(shown.begin(), shown.end());
    return shown;
}

} // namespace

class TestProjectAddress : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void projectsOfTheAddress_data();
    void projectsOfTheAddress();
    void valuesOfTheRows();
    void projectIsCheckedBeforeItOpens();
    void newProjectTakesTheAddress();
    void reachedThroughTheProjectService();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestProjectAddress::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    IBSQL::SelectValue(m_db->Transaction(),
                       "select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database");
    for (const char* row : Rows)
        IBSQL::Exec(m_db->Transaction(), QString::fromUtf8(row));
    m_db->Transaction()->Commit();
    m_db->Transaction()->StartTransaction();
    m_host = std::make_unique<KcTest::WorkingWindowHost>(RegisterProjectsSubsystem,
                                                         QStringList{QStringLiteral("PJ_ProjectList")});
}

void TestProjectAddress::cleanup()
{
    m_host.reset();
    m_db.reset();
}

void TestProjectAddress::projectsOfTheAddress_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("SYSDBA") << "SYSDBA" << QList<int>{1, 2, 4};
    QTest::newRow("the creator of the confidential one") << "KCANDERS" << QList<int>{1, 2, 4};
    QTest::newRow("another user") << "BERT" << QList<int>{1, 4};
}

// A confidential project of another user is not listed.
void TestProjectAddress::projectsOfTheAddress()
{
    QFETCH(QString, user);
    QFETCH(QList<int>, shown);
    MainConnector.User = user;
    ConfidentialFilter = user == "SYSDBA" ? QString() : "and ((VERTRA = 'F') or (CREUSR = '" + user + "'))";
    TPJ_ProjectAddress_Form form;
    QAbstractItemModelTester tester(form.Grid1View->model());
    form.LoadADRNUM("Kelm AG", 10);
    QCOMPARE(form.windowTitle(), QString("Projekte: Kelm AG"));
    QCOMPARE(Shown(form), shown);
}

// Plan 10 and actual 12 hours: 2 more, 20 percent; the address's name with
// its title before the first name.
void TestProjectAddress::valuesOfTheRows()
{
    TPJ_ProjectAddress_Form form;
    form.LoadADRNUM(QString(), 10);
    IBTable* t = form.T_PJ00001;
    QVERIFY(t->Locate("PRJNUM", 1));
    QCOMPARE(t->FieldByName("ABW_ZEISTD")->AsFloat(), 2.0);
    QCOMPARE(t->FieldByName("PZT_ZEISTD_BarGraphNeg")->AsFloat(), 20.0);
    QVERIFY(form.Grid1View->ColumnByFieldName("CALC_Name"));
    form.Grid1View->ColumnByFieldName("CALC_Name")->Visible = true;
    form.Grid1View->ColumnByFieldName("CALC_Name")->Changed();
    QTRY_COMPARE(t->FieldByName("CALC_Name")->AsString(), QString("Dr. Eva Abel (Kelm AG)"));
    // The responsible user, the date and the creator are not offered.
    QVERIFY(!form.Grid1View->ColumnByFieldName("SYSUSR"));
    QVERIFY(!form.Grid1View->ColumnByFieldName("PRJDAT"));
}

// BERT is neither creator, responsible nor member of 4: it is listed, but
// neither opens nor goes.
void TestProjectAddress::projectIsCheckedBeforeItOpens()
{
    KcTest::ExecCommitted(m_db->Transaction(), "grant all on T_PJ00001 to BERT");
    MainConnector.User = QStringLiteral("BERT");
    TPJ_ProjectAddress_Form form;
    form.LoadADRNUM(QString(), 10);
    QVERIFY(form.T_PJ00001->Locate("PRJNUM", 4));
    form.Grid1View->selectionModel()->clear();
    {
        KcTest::BoxAnswerer boxes;
        form.AdvFunctionPanelAnchorClick("Edit");
        QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("Sie haben keine Berechtigung für dieses Projekt.")});
        QVERIFY(!QApplication::activeModalWidget());
    }
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        form.AdvFunctionPanelAnchorClick("Delete");
        QCOMPARE(boxes.Texts,
                 QStringList{QString::fromUtf8("Sie haben keine Berechtigung für das Projekt \"Dach\". Es wurde nichts gelöscht.")});
    }
    QCOMPARE(KcTest::CommittedRows(*m_db, "select PRJNUM from T_PJ00001 where MANDAT = 1 order by PRJNUM"),
             QStringList({"1", "2", "3", "4"}));
}

void TestProjectAddress::newProjectTakesTheAddress()
{
    TPJ_ProjectAddress_Form form;
    form.LoadADRNUM(QString(), 11);
    QCOMPARE(Shown(form), QList<int>{3});
    KcTest::OnNextModal([](QWidget* editor) {
        auto* project = qobject_cast<TPJ_ProjectEdit_Form*>(editor);
        QVERIFY(project);
        project->EditPRJTXT->setText("Neubau");
        project->EditPRJTXT->setModified(true);
        emit project->EditPRJTXT->editingFinished();
        project->BitBtnOK->click();
    });
    form.AdvFunctionPanelAnchorClick("New");
    const QStringList stored =
        KcTest::CommittedRows(*m_db, "select PRJNUM from T_PJ00001 where MANDAT = 1 and ADRNUM = 11 and PRJTXT = 'Neubau'");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(Shown(form), (QList<int>{3, stored.first().toInt()}));
}

// The address editor and list reach the window through the project
// service that the projects' registration installs.
void TestProjectAddress::reachedThroughTheProjectService()
{
    bool shown = false;
    KcTest::OnNextModal([&shown](QWidget* window) {
        auto* form = qobject_cast<TPJ_ProjectAddress_Form*>(window);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString("Projekte: Kelm AG"));
        QCOMPARE(Shown(*form), (QList<int>{1, 2, 4}));
        shown = true;
    });
    Services::Projects().ShowAddressProjects(nullptr, "Kelm AG", 10);
    QVERIFY(shown);
}

KC_TEST_MAIN(TestProjectAddress)
#include "tst_projectaddress.moc"
