// The open items across projects against a real database: rows keyed by
// project and item together (an open activity of a done operation stands at
// the top, item numbers from 100 000 on keep to their own project), the
// lines of an operation's text, the projects the user may not see left out,
// each item once for several chosen members, and the window registered for
// the navigation, empty while the automatic update is off.
#include "addresses/support/AddressTestSupport.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBQuery.h"
#include "projects/items/PJ_OpenItems.h"
#include "projects/items/PJ_ProjectOpen.h"
#include "projects/ProjectsRegistration.h"
#include "projects/project/UN_Project.h"

#include <QtTest>

namespace {

// The tree as text: each node's first line, its children in brackets,
// siblings sorted.
QString TreeText(QAbstractItemModel* model, const QModelIndex& parent = {})
{
    QStringList nodes;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        // An operation's text carries further lines after "\r\n", such as the project's text, so
        // the node is cut down to its first line.
        QString node = index.data().toString().section(QStringLiteral("\r\n"), 0, 0);
        // A node without children gets no brackets, and an empty model gives an empty string:
        // "Gross" with the child "Klein" becomes "Gross[Klein]".
        if (model->rowCount(index) > 0)
            node += QLatin1Char('[') + TreeText(model, index) + QLatin1Char(']');
        nodes << node;
    }
    // Sorting within each level makes the result independent of the window's own order, so these
    // tests say nothing about the order shown.
    nodes.sort();
    return nodes.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs init and cleanup around every test function and around each row of its _data
// function, so each row starts with a database of its own.
class TestProjectOpen : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keyedByProjectAndItem();
    void operationTextLines_data();
    void operationTextLines();
    void onlyProjectsTheUserMaySee_data();
    void onlyProjectsTheUserMaySee();
    void severalMembersListAnItemOnce();
    void registeredAndEmptyWithoutAutomaticUpdate();

private:
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    // Items written as an import writes them: the database derives nothing.
    void ExecImported(const QStringList& statements);
    // A parent of -1 makes the item an operation at the top; otherwise it is the number of the
    // operation above it.
    void Item(int project, int item, int parent, const char* text, const char* done = "F");
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestProjectOpen::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    UN_Project_Form = new TUN_Project_Form();
    // Must be on before a window is constructed, because most tests read its tree without asking
    // for an update.
    SettingAutoUpdatePJ_ProjectOpen = true;
}

// Runs after a failed check too, so the globals a test changed are put back here and not at the
// end of the test.
void TestProjectOpen::cleanup()
{
    delete UN_Project_Form;
    MainConnector.User = "SYSDBA";
    UserRIGVER = false;
    SettingAutoUpdatePJ_ProjectOpen = true;
    // The database goes last, after the project form made on top of it in init.
    m_db.reset();
}

// The import mark is a context variable of the transaction, so it has to be set in the same
// transaction as the statements and before them.
void TestProjectOpen::ExecImported(const QStringList& statements)
{
    IBTransaction* tr = m_db->Transaction();
    IBSQL::SelectValue(tr, "select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database");
    for (const QString& sql : statements)
        IBSQL::Exec(tr, sql);
    // Ending the transaction drops the mark; the new one leaves later Exec and Item calls an
    // active transaction without it.
    tr->Commit();
    tr->StartTransaction();
}

void TestProjectOpen::Item(int project, int item, int parent, const char* text, const char* done)
{
    // The item number also serves as REFSOR. Item(3, 18, 17, "Entwurf") writes the values (1, 18,
    // 3, 1, 'Entwurf', 17, 18, 'F'). The text goes between quotes as it is, so it must not contain
    // an apostrophe.
    Exec(QString("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ISERLE) "
                 "values (1, %1, %2, 1, '%3', %4, %1, '%5')")
             .arg(item)
             .arg(project)
             .arg(QLatin1String(text))
             .arg(parent)
             .arg(QLatin1String(done)));
}

void TestProjectOpen::keyedByProjectAndItem()
{
    for (int p : {1, 2, 3})
        Exec(QString("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, %1, 'P%1')").arg(p));
    // Project 3: an open operation with an open and a done activity.
    Item(3, 17, -1, "Planung");
    Item(3, 18, 17, "Entwurf");
    Item(3, 19, 17, "Skizze", "T");
    // A done operation that still has an open activity.
    ExecImported({"insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ISERLE) "
                  "values (1, 20, 3, 1, 'Abnahme', -1, 20, 'T')",
                  "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ISERLE) "
                  "values (1, 21, 3, 1, 'Protokoll', 20, 21, 'F')"});
    // Item numbers from 100 000 on: project 1's activity 100005 would have
    // met project 2's item 5 under a key of project times 100 000 plus item.
    Item(1, 100000, -1, "Gross");
    Item(1, 100005, 100000, "Klein");
    // Under the combined number both would be 200005: 1 * 100000 + 100005 and 2 * 100000 + 5.
    Item(2, 5, -1, "Fuenf");
    KcTest::SelfClosing<TPJ_ProjectOpen_Form> window;
    // "Skizze" and "Abnahme" are done and therefore missing; "Protokoll" has lost its parent that
    // way and moves up to the top level.
    QCOMPARE(TreeText(window->TreeList->TreeModel()), QString("Fuenf,Gross[Klein],Planung[Entwurf],Protokoll"));
    QCOMPARE(OpenItemKey(3, 17), QString("3:17"));
}

void TestProjectOpen::operationTextLines_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QString>("text");
    // The item's own text comes first, then the project's text, then title, first name and last
    // name of the project's address.
    QTest::newRow("operation of a project with an address") << 7 << -1 << "Planung\r\n- Umbau\r\n- Dr. Hans Meier";
    QTest::newRow("operation of a project without one") << -1 << -1 << "Planung\r\n- Umbau";
    // An activity shows its own text alone, even though its project has an address.
    QTest::newRow("activity") << 7 << 1 << "Entwurf";
}

void TestProjectOpen::operationTextLines()
{
    QFETCH(int, address);
    QFETCH(int, parent);
    QFETCH(QString, text);
    // The address exists in every row of the data, so only the project's ADRNUM decides whether
    // its name appears.
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, NAMTIT) values (1, 7, -1, 'Hans', 'Meier', 'Dr.')");
    Exec(QString("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ADRNUM) values (1, 1, 'Umbau', %1)").arg(address));
    Item(1, 1, -1, "Planung");
    if (parent != -1)
        Item(1, 2, parent, "Entwurf");
    KcTest::SelfClosing<TPJ_ProjectOpen_Form> window;
    IBQuery* items = window->T_PJ00003;
    // FieldByName reads the current record, so the item has to be located first: 1 is the
    // operation, 2 the activity.
    QVERIFY(items->Locate("PITNUM", parent == -1 ? 1 : 2));
    QCOMPARE(items->FieldByName("CALC_REFTXT")->AsString(), text);
}

void TestProjectOpen::onlyProjectsTheUserMaySee_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("confidentialRight");
    QTest::addColumn<QString>("listed");
    // Project 1 and 2: ANNA responsible, project 2 confidential (created by
    // SYSDBA); project 3: BERT a member; project 4 nobody's.
    QTest::newRow("responsible") << "ANNA" << false << "Eins";
    // BERT is not responsible for project 3; his row in T_PJ00020 alone lets him see it.
    QTest::newRow("member") << "BERT" << false << "Drei";
    QTest::newRow("right to see confidential records") << "BERT" << true << "Drei,Eins,Vier,Zwei";
    QTest::newRow("SYSDBA") << "SYSDBA" << false << "Drei,Eins,Vier,Zwei";
    // Project 4 is not confidential and has nobody assigned, yet CARL does not see it either.
    QTest::newRow("none of these") << "CARL" << false << "";
}

void TestProjectOpen::onlyProjectsTheUserMaySee()
{
    QFETCH(QString, user);
    QFETCH(bool, confidentialRight);
    QFETCH(QString, listed);
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, SYSUSR, VERTRA) values (1, 1, 'P1', 'ANNA', 'F')");
    // ANNA is responsible here as well, but the confidential mark keeps "Zwei" out of her list.
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, SYSUSR, VERTRA) values (1, 2, 'P2', 'ANNA', 'T')");
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, VERTRA) values (1, 3, 'P3', 'F')");
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, VERTRA) values (1, 4, 'P4', 'F')");
    Exec("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 3, 'BERT')");
    Item(1, 1, -1, "Eins");
    Item(2, 2, -1, "Zwei");
    Item(3, 3, -1, "Drei");
    Item(4, 4, -1, "Vier");
    // User and right are set before the window is constructed, since it reads its items then.
    MainConnector.User = user;
    UserRIGVER = confidentialRight;
    KcTest::SelfClosing<TPJ_ProjectOpen_Form> window;
    QCOMPARE(TreeText(window->TreeList->TreeModel()), listed);
}

void TestProjectOpen::severalMembersListAnItemOnce()
{
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'P1')");
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 2, 'P2')");
    // Two matching members on one project would return its item twice if the query simply joined
    // them.
    for (const char* member : {"ANNA", "BERT"})
        Exec(QString("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 1, '%1')").arg(QLatin1String(member)));
    Item(1, 1, -1, "Eins");
    Item(2, 2, -1, "Zwei");
    IBSQL q(m_db->Transaction());
    q.SetSQL(OpenItemsSQL({}, " and C.SYSUSR in ('ANNA', 'BERT')", QString()));
    q.SetParam("MANDAT", 1);
    q.ExecQuery();
    QStringList keys;
    while (q.Next())
        keys << q.Value(2).toString();
    q.Close();
    // Comparing the whole list catches a repeated "1:1" as well as "2:2" from the project without
    // members.
    QCOMPARE(keys, QStringList{"1:1"});
}

void TestProjectOpen::registeredAndEmptyWithoutAutomaticUpdate()
{
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'P1')");
    Item(1, 1, -1, "Eins");
    RegisterProjectsSubsystem();
    SettingAutoUpdatePJ_ProjectOpen = false;
    {
        std::unique_ptr<TForm> form(CreateWorkingWindow("PJ_ProjectOpen"));
        // The cast gives null if another kind of form was registered under this name, which the
        // next check reports.
        auto* window = qobject_cast<TPJ_ProjectOpen_Form*>(form.get());
        QVERIFY(window);
        QCOMPARE(window->Caption(), QString("Offene Elemente"));
        // With the setting off, the query stays closed until the "Update" link is used, which then
        // fills the tree.
        QVERIFY(!window->T_PJ00003->Active());
        QVERIFY(window->AdvFunctionPanel->Html().contains("href=\"Update\""));
        window->AdvFunctionPanelAnchorClick("Update");
        QCOMPARE(TreeText(window->TreeList->TreeModel()), QString("Eins"));
        // The unique_ptr owns the form, so closing must not delete it as well.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        window->FormClose();
        form->hide();
    }
    // Both names are set to null only after the block above has destroyed the form.
    RegisterWorkingWindow("PJ_ProjectOpen", nullptr);
    RegisterWorkingWindow("PJ_MasterData", nullptr);
}

KC_TEST_MAIN(TestProjectOpen)
#include "tst_projectopen.moc"
