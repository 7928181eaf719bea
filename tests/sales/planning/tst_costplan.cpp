// The cost tree, the cost row editor, the personnel-cost plan and the
// planning result against a real database: the three ways of inserting
// under a node, the message of elements already there, fixing only the
// accounts' cost rows, the cost row made once, the method tabs, the months
// of a year starting in April, adding users twice, the personnel month
// totals, the result computation and its sums, and two connections of one
// user filling the tree at once.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "core/util/Money.h"
#include "data/connection/DB_Interbase.h"
#include "platform/grid/GridRecords.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/Grid.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "sales/planning/FI_CostEdit.h"
#include "sales/planning/FI_CostTree.h"
#include "sales/planning/FI_CostTreeData.h"
#include "sales/planning/FI_PayAdd.h"
#include "sales/planning/FI_PayEdit.h"
#include "sales/planning/FI_PayList.h"
#include "sales/planning/FI_PlanPickers.h"
#include "sales/planning/FI_Registration.h"
#include "sales/planning/FI_Result.h"
#include "sales/planning/FI_ResultData.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "platform/ib/MemTable.h"

#include <QLocale>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include "platform/grid/ChartValueLabels.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridChartView.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QRegularExpression>
#include <QValueAxis>
#include <QtTest>

using Planning::TPlan;

// The tests drive the windows and then mostly look into the tables, so that what is checked is
// what was stored and not just what is displayed. The filter items they set are globals that
// belong to the open window, which is why a window is opened before its state and year are chosen.
class TestCostPlan : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void insertUnderAccountRefusedByEveryPath_data();
    void insertUnderAccountRefusedByEveryPath();
    void duplicateInsertGivesOneMessage();
    void fixingTouchesOnlyTheTreesAccounts();
    void costRowMadeOnce();
    void missingCostRowNeedsTheRight();
    void methodTabs_data();
    void methodTabs();
    void monthsOfAYearStartingInApril();
    void addingUsersTwice();
    void personnelMonthTotals();
    void resultComputation_data();
    void resultComputation();
    void resultCountsAnAccountOnceInOneState();
    void resultColumnsNameTheirMonths();
    void resultWithoutFiguresDrawsItsChartsQuietly();
    void twoConnectionsFillTheTreeAtOnce();
    void newYearAsANewUser();

private:
    // Columns are joined by "|" and an empty field reads "null", as in "1|null".
    QStringList Rows(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    // The cost tree of state 1 and year 2026 as the user opens it.
    TFI_CostTree_Form* OpenTree()
    {
        // The order matters: the filter items are there once the window is open, and the tree can
        // be loaded only when state and year are chosen. If the window doesn't open, the null
        // pointer goes back to the caller to be checked.
        auto* tree = m_host->Open<TFI_CostTree_Form>(QStringLiteral("FI_CostTree"));
        ChooseStateAndYear();
        if (tree)
            tree->LoadCostTree();
        return tree;
    }
    // State 1 and year 2026 chosen in the filter strip of the open window.
    static void ChooseStateAndYear()
    {
        // An item may be null when the open window's filter strip has none of that kind, and is
        // then passed over.
        for (const auto& [item, value] : {std::pair{FilterZUSTAN_1, QStringLiteral("1")},
                                          std::pair{FilterGSJAHR_2, QStringLiteral("2026")}})
            if (item) {
                // The list and its count are kept separately and have to be changed together. One
                // value in each is what the windows need: without a single state and a single year
                // they show their hint.
                item->Values = {value};
                item->ValuesCount = 1;
            }
    }
    // Focuses the tree's row of the node of type and number.
    static void FocusNode(TFI_CostTree_Form* tree, const QString& type, int number)
    {
        // A node is found by type and number together, since an account and a consolidation may
        // both have the number 1.
        for (int row = 0; row < tree->T_FI00050->RecordCount(); ++row)
            if (tree->T_FI00050->RowValue(row, tree->T_FI00050->FieldByName("REFTYP")->Index()).toString() == type
                && tree->T_FI00050->RowValue(row, tree->T_FI00050->FieldByName("REFNUM")->Index()).toInt() == number) {
                // The tree is opened fully first, so that the node is not hidden below a collapsed
                // parent when it becomes the current one.
                tree->TreeList->FullExpand();
                // A row of the data set is not the row of the tree, where nodes are nested, so the
                // model has to translate it.
                tree->TreeList->setCurrentIndex(tree->TreeList->TreeModel()->IndexOfDataSetRow(row));
                return;
            }
        // QFAIL leaves this helper only. The test is marked as failed, but the caller's next lines
        // still run.
        QFAIL("node not in the tree");
    }
    // Gives 0 when the year has no top node yet, which is why the first test checks for a number
    // above 0.
    int RootNode() { return Rows("select IDENTI from T_FI00040 where GSJAHR = '2026' and REFTYP = 'JAH'").value(0).toInt(); }
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestCostPlan::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // Three accounts and one consolidation serve as master data. No user and no tree node is
    // inserted: the tests make what they need, and the tree makes its own top node.
    for (const char* sql : {"insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 1, 'Plan')",
                            "insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 2, 'Ist')",
                            "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2026')",
                            "insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 1, '4100', 'Miete')",
                            "insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 2, '4200', 'Strom')",
                            "insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 3, '4300', 'Porto')",
                            "insert into T_FI00004 (MANDAT, KONVER, ZUONUM, VERTXT) values (1, 1, 'RK', 'Raumkosten')"})
        Exec(QString::fromUtf8(sql));
    // The host comes after the database, because the windows it opens read from it.
    m_host = std::make_unique<KcTest::WorkingWindowHost>(
        RegisterPlanning, QStringList{QStringLiteral("FI_CostTree"), QStringLiteral("FI_PayList"),
                                      QStringLiteral("FI_Result"), QStringLiteral("FI_Assistant")});
}

void TestCostPlan::cleanup()
{
    // The windows go first, while the database they are connected to still exists.
    m_host.reset();
    m_db.reset();
}

void TestCostPlan::insertUnderAccountRefusedByEveryPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("menu") << "menu";
    QTest::newRow("master data") << "master";
    QTest::newRow("drop") << "drop";
}

void TestCostPlan::insertUnderAccountRefusedByEveryPath()
{
    QFETCH(QString, path);
    auto* tree = OpenTree();

    QVERIFY(tree);
    // The year had no tree: its top node is made.
    const int root = RootNode();
    // Opening and loading the tree was enough to create this node; the test inserted none.
    QVERIFY(root > 0);
    // Account 1 is put directly below the year. The tree was loaded before that and shows the new
    // node only after the next load.
    Planning::InsertCostNodes(m_db->Transaction(), 1, "2026", Planning::TCostNode::Account, {1}, root);
    tree->LoadCostTree();
    FocusNode(tree, "KON", 1);
    tree->Grid1->SetActiveLevel(0);
    // A current row in the list of accounts is needed, since each of the three ways takes what it
    // inserts from there.
    tree->Grid1KONTENView->setCurrentIndex(tree->Grid1KONTENView->model()->index(1, 1));
    KcTest::BoxAnswerer boxes;
    if (path == "menu") {
        tree->findChild<QAction*>("PopupInsertKONTEN")->trigger();
    } else if (path == "master") {
        tree->findChild<QAction*>("PopupMasterInsert")->trigger();
    } else {
        // The drag is played by hand: the records are packed as the grid packs them, and the
        // events go to the viewport, where item views receive their drag and drop events. The drop
        // point is the middle of the account's own row, so the account is the target.
        QMimeData* data = GridRecordsMimeData(GridDragRecordsOf(tree->Grid1KONTENView));
        const QPoint at = tree->TreeList->visualRect(tree->TreeList->currentIndex()).center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->TreeList->viewport(), &enter);
        // The drag itself is accepted even over an account. The refusal comes with the drop, as a
        // message, so the user learns the reason.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->TreeList->viewport(), &drop);
        // The events only point to the mime data and don't own it, so it is freed here, after the
        // last event has used it.
        delete data;
    }
    QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("Konten können keine tieferen Ebenen haben.")});
    // The year's top node and account 1, as before: nothing was added by the refused insert.
    QCOMPARE(Rows("select count(*) from T_FI00040 where GSJAHR = '2026'"), QStringList{"2"});
    tree->close();
}

void TestCostPlan::duplicateInsertGivesOneMessage()
{
    auto* tree = OpenTree();
    QVERIFY(tree);
    // Account 2 is already in the tree before the three are inserted together.
    Planning::InsertCostNodes(m_db->Transaction(), 1, "2026", Planning::TCostNode::Account, {2}, RootNode());
    tree->LoadCostTree();
    FocusNode(tree, "JAH", 0);
    KcTest::BoxAnswerer boxes;
    // Of 1, 2 and 3 the second is skipped and the others go in. One duplicate doesn't stop the
    // rest, and the message comes once for the whole insert, whatever the number of duplicates.
    tree->InsertUnderFocused(Planning::TCostNode::Account, {1, 2, 3});
    QCOMPARE(boxes.Texts, QStringList{"Ein oder mehrere Elemente bereits vorhanden."});
    QCOMPARE(Rows("select REFNUM from T_FI00040 where GSJAHR = '2026' and REFTYP = 'KON' order by REFNUM"),
             (QStringList{"1", "2", "3"}));
    // The tree shows them at once.
    QCOMPARE(tree->T_FI00050->RecordCount(), 4);
    tree->close();
}

void TestCostPlan::fixingTouchesOnlyTheTreesAccounts()
{
    auto* tree = OpenTree();
    QVERIFY(tree);
    const int sum = 0;
    Q_UNUSED(sum);
    // Account 1 is placed below a consolidation and account 2 directly below the year, so that
    // fixing is tried on two levels.
    Planning::InsertCostNodes(m_db->Transaction(), 1, "2026", Planning::TCostNode::Sum, {1}, RootNode());
    // The node's IDENTI is given by the program, so it has to be read back before something can be
    // put below it.
    const int raum = Rows("select IDENTI from T_FI00040 where REFTYP = 'VER'").value(0).toInt();
    Planning::InsertCostNodes(m_db->Transaction(), 1, "2026", Planning::TCostNode::Account, {1}, raum);
    Planning::InsertCostNodes(m_db->Transaction(), 1, "2026", Planning::TCostNode::Account, {2}, RootNode());
    // Two rows belong to accounts of the tree, one still open and one already fixed. The other two
    // must stay as they are.
    for (const char* sql : {"insert into T_FI00030 (MANDAT, ZUSTAN, GSJAHR, KONTEN, METFIX) values (1, 1, '2026', 1, 'F')",
                            "insert into T_FI00030 (MANDAT, ZUSTAN, GSJAHR, KONTEN, METFIX) values (1, 1, '2026', 2, 'T')",
                            // not in the tree, another state
                            "insert into T_FI00030 (MANDAT, ZUSTAN, GSJAHR, KONTEN, METFIX) values (1, 1, '2026', 3, 'F')",
                            "insert into T_FI00030 (MANDAT, ZUSTAN, GSJAHR, KONTEN, METFIX) values (1, 2, '2026', 1, 'F')"})
        Exec(QString::fromUtf8(sql));
    tree->LoadCostTree();
    // With everything collapsed account 1 is out of sight. Fixing has to work on the whole tree
    // and not on the rows just visible.
    tree->TreeList->FullCollapse();
    KcTest::BoxAnswerer boxes;
    tree->findChild<QAction*>("PopupFix")->trigger();
    // Account 1 changes from F to T and account 2 keeps its T. Account 3 is not in the tree and
    // the last row belongs to state 2, so both remain F.
    QCOMPARE(Rows("select ZUSTAN, KONTEN, METFIX from T_FI00030 order by ZUSTAN, KONTEN"),
             (QStringList{"1|1|T", "1|2|T", "1|3|F", "2|1|F"}));
    // The way back sets both accounts of the tree to F, also account 2, which was fixed before the
    // test touched it: earlier settings are not remembered.
    tree->findChild<QAction*>("PopupUnfix")->trigger();
    QCOMPARE(Rows("select ZUSTAN, KONTEN, METFIX from T_FI00030 order by ZUSTAN, KONTEN"),
             (QStringList{"1|1|F", "1|2|F", "1|3|F", "2|1|F"}));
    QVERIFY(boxes.Texts.isEmpty());
    tree->close();
    // Closing removes the work rows.
    QCOMPARE(IBSQL::SelectValue(m_db->Transaction(), "select count(*) from T_FI00050").toInt(), 0);
}

void TestCostPlan::costRowMadeOnce()
{
    // The first round finds no cost row and makes it, the second finds that one. Without the
    // search before the insert the count below would be 2.
    for (int i = 0; i < 2; ++i) {
        TFI_CostEdit_Form editor;
        QVERIFY(editor.LoadKONTEN(1, "2026", 2));
        QCOMPARE(editor.EditCALC_KONTXT->text(), QString("4200 Strom"));
        // isHidden tells whether the button itself was hidden. isVisible would be false here
        // anyway, because the editor is never shown.
        QVERIFY(editor.BitBtnCancel->isHidden());
        editor.close();
    }
    // One row after two openings, with method 0, the plain input.
    QCOMPARE(Rows("select count(*), min(METHOD) from T_FI00030 where ZUSTAN = 1 and GSJAHR = '2026' and KONTEN = 2"),
             QStringList{"1|0"});
    // Its prior-period setting came with it.
    QCOMPARE(Rows("select VOR_ZUSTAN, VOR_GSJAHR from T_FI00002 where BAS_ZUSTAN = 1 and BAS_GSJAHR = '2026'"),
             QStringList{"1|null"});
}

void TestCostPlan::missingCostRowNeedsTheRight()
{
    // The reader may look at everything the editor reads but may insert nowhere. Loading an
    // account that has no cost row would have to make one, and that is where it fails.
    for (const char* sql : {"grant select on T_FI00030 to KC_READER", "grant select on T_FI00002 to KC_READER",
                            "grant select on T_FI00001 to KC_READER", "grant select on T_ST00010 to KC_READER",
                            "grant select on T_ST00600 to KC_READER"})
        Exec(QString::fromUtf8(sql));
    // Declared before the editor, so it outlives it and the editor is closed under the reader's
    // rights.
    const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
    TFI_CostEdit_Form editor;
    KcTest::BoxAnswerer boxes;
    // False tells the caller not to show the window. The user has already been told why by the
    // box.
    QVERIFY(!editor.LoadKONTEN(1, "2026", 2));
    QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});
    QCOMPARE(Rows("select count(*) from T_FI00030"), QStringList{"0"});
}

void TestCostPlan::methodTabs_data()
{
    QTest::addColumn<int>("plan");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("tab"); // "-" for none (the tabs stay)
    // The same number means different things in the plans: the prior period is method 3 for costs
    // and turnover but 2 for personnel. A method can therefore be read only together with its
    // plan.
    const int cost = int(TPlan::Cost), pay = int(TPlan::Pay), turnover = int(TPlan::Turnover);
    // An empty name is a known method that needs no tab of its own, unlike "-" below, which stands
    // for a number the plan doesn't know.
    QTest::newRow("cost input") << cost << 0 << "";
    QTest::newRow("cost fixed") << cost << 1 << "TabFix";
    QTest::newRow("cost season") << cost << 2 << "TabSeason";
    QTest::newRow("cost prior") << cost << 3 << "TabPeriod";
    QTest::newRow("cost turnover") << cost << 4 << "TabTurnover";
    QTest::newRow("cost personnel") << cost << 5 << "TabPay";
    QTest::newRow("cost unknown") << cost << 6 << "-";
    QTest::newRow("pay prior") << pay << 2 << "TabPeriod";
    QTest::newRow("pay unknown") << pay << 3 << "-";
    QTest::newRow("turnover prior") << turnover << 3 << "TabPeriod";
}

void TestCostPlan::methodTabs()
{
    QFETCH(int, plan);
    QFETCH(int, method);
    QFETCH(QString, tab);
    // MethodTabName gives an empty optional for an unknown method, which becomes "-" here, so that
    // it can't be mistaken for the empty name of method 0.
    QCOMPARE(Planning::MethodTabName(TPlan(plan), method).value_or("-"), tab);
    // The second half needs the cost editor and a method it can choose, so the other plans and the
    // unknown method end here.
    if (TPlan(plan) != TPlan::Cost || tab == "-")
        return;
    // The editor shows that tab alone of the five.
    TFI_CostEdit_Form editor;
    QVERIFY(editor.LoadKONTEN(1, "2026", 1));
    editor.show();
    // The entry is looked up by the method number stored with it and not by its position in the
    // box.
    editor.EditMETHOD->setCurrentIndex(editor.EditMETHOD->findData(method));
    // With method 0 no method tab is left to show, and the data page comes to the front instead.
    QCOMPARE(editor.PageControl->currentWidget()->objectName(), tab.isEmpty() ? QString("TabData") : tab);
    // For method 0 the name is empty and matches none of the tabs, so the loop then expects every
    // one of them to be hidden.
    for (const QString& name : Planning::MethodTabNames(TPlan::Cost))
        QCOMPARE(editor.PageControl->isTabVisible(editor.PageControl->indexOf(editor.MethodTab(name))), name == tab);
    // The method is in the table at once: the test neither saves nor closes the editor before it
    // looks.
    QCOMPARE(Rows("select METHOD from T_FI00030 where KONTEN = 1"), QStringList{QString::number(method)});
}

void TestCostPlan::monthsOfAYearStartingInApril()
{
    // The year is inserted before the data module opens its tables, so that it is among the years
    // read there.
    Exec("insert into T_ST00010 (MANDAT, GSJAHR, GSJSTA) values (1, '2027', 4)");
    // The fiscal years as the main data module holds them.
    DB_Interbase_Form = new TDB_Interbase_Form();
    DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
    DB_Interbase_Form->OpenTables();
    // The guard is declared before the editor and therefore runs after the editor is gone. It also
    // sets the global back to null, so that later tests don't meet a pointer to a deleted module.
    const auto dataModule = qScopeGuard([] {
        delete DB_Interbase_Form;
        DB_Interbase_Form = nullptr;
    });
    TFI_CostEdit_Form editor;
    QVERIFY(editor.LoadKONTEN(1, "2027", 1));
    // With a start in month 4 the first column is April and the twelfth is March, eleven months
    // further on.
    QCOMPARE(editor.LabelMonth.first()->text(), QLocale().monthName(4));
    QCOMPARE(editor.LabelMonth.last()->text(), QLocale().monthName(3));
    QCOMPARE(FiscalMonthCaptionNormal(4, 1).left(2), QString("04"));
}

void TestCostPlan::addingUsersTwice()
{
    for (const char* user : {"ANNA", "BERT", "CARL"})
        Exec(QStringLiteral("insert into T_UR00001 (SYSUSR, ISACTI) values ('%1', 'T')").arg(QLatin1String(user)));
    // DORA is not active and must not be offered, however the list is filtered.
    Exec("insert into T_UR00001 (SYSUSR, ISACTI) values ('DORA', 'F')");
    TFI_PayAdd_Form dialog;
    dialog.LoadPay(1, "2026");
    dialog.show();
    // SYSDBA may make a new account from here.
    QVERIFY(dialog.findChild<QAction*>("ExtrasNewUser")->isEnabled());
    // Only the active users, found by any part of the name without regard to case.
    const int active = dialog.T_UR00001->RecordCount();
    QCOMPARE(Rows("select count(*) from T_UR00001 where ISACTI = 'T'"), QStringList{QString::number(active)});
    // "er" in small letters is found in BERT but not in ANNA or CARL.
    dialog.EditNameFilter->setText("er");
    dialog.FilterUsers();
    QCOMPARE(dialog.T_UR00001->RecordCount(), 1);
    // The filter has to be lifted, or the loop below would find BERT alone.
    dialog.ClearSearch();
    const QStringList expected = {"0 Mitarbeiter eingefügt.\r\n3 Mitarbeiter bereits vorhanden."};
    // The first round inserts the three users without a word. The second finds them all there,
    // inserts none and reports both numbers.
    for (const QStringList& messages : {QStringList{}, expected}) {
        // The selection is emptied and built again in each round, so that the second insert works
        // on exactly the same users.
        dialog.Grid1View->clearSelection();
        // The users are picked by name, because the order of the list is not fixed here and other
        // active users could stand between them.
        for (int row = 0; row < dialog.T_UR00001->RecordCount(); ++row)
            if (QStringList{"ANNA", "BERT", "CARL"}.contains(
                    dialog.T_UR00001->RowValue(row, dialog.T_UR00001->FieldByName("SYSUSR")->Index()).toString()))
                dialog.Grid1View->selectionModel()->select(dialog.Grid1View->model()->index(row, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        KcTest::BoxAnswerer boxes;
        dialog.ButtonInsert->click();
        QCOMPARE(boxes.Texts, messages);
    }
    // Three rows after two rounds: the second insert made no doubles.
    QCOMPARE(Rows("select SYSUSR from T_FI00020 where ZUSTAN = 1 and GSJAHR = '2026' order by SYSUSR"),
             (QStringList{"ANNA", "BERT", "CARL"}));
}

void TestCostPlan::personnelMonthTotals()
{
    Exec("insert into T_FI00020 (MANDAT, PAYNUM, ZUSTAN, GSJAHR, SYSUSR) values (1, 7, 1, '2026', 'ANNA')");
    TFI_PayEdit_Form editor;
    QVERIFY(editor.LoadPAYNUM(7));
    editor.show();
    // Three parts of the first month and one of the second. The comma in "100,5" is typed as a
    // German user would type it, while the database returns the value with a point.
    for (const auto& [column, text] : {std::pair{"PER_01", "1000"}, {"NE1_01", "100,5"}, {"NE4_01", "10"}, {"PER_02", "5"}}) {
        QLineEdit* edit = editor.ColumnEdit(QLatin1String(column));
        edit->setFocus();
        edit->setText(QLatin1String(text));
        // setText clears the modified mark of a QLineEdit, so it is set again afterwards, as if
        // the text had been typed. Return then finishes the entry.
        edit->setModified(true);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Month 1 is 1000 + 100.5 + 10 = 1110.5 and month 2 is 5. The running total reaches 1115.5 in
    // month 2 and stays there up to month 12, as nothing more is entered.
    QCOMPARE(Rows("select MON_01, MON_02, KUM_02, KUM_12 from T_FI00020 where PAYNUM = 7"),
             QStringList{"1110.5|5|1115.5|1115.5"});
    QCOMPARE(editor.ColumnEdit("MON_01")->text(), Money::FromText(QStringLiteral("1110.5"))->Text(2, QLocale()));
    // The totals are never typed.
    QVERIFY(editor.ColumnEdit("MON_01")->isReadOnly());
    QVERIFY(!editor.ColumnEdit("PER_01")->isReadOnly());
}

void TestCostPlan::resultComputation_data()
{
    QTest::addColumn<QList<int>>("turnover"); // month 1 and month 2
    QTest::addColumn<QList<int>>("pay");
    QTest::addColumn<QList<int>>("cost");
    QTest::addColumn<QStringList>("month1"); // result, result %, personnel %
    QTest::addColumn<QStringList>("sum2");   // the same of the running totals up to month 2
    // The result is 100 - 30 - 20 = 50, which is 50 % of the turnover. Personnel is 30 of 50
    // costs, 60 %. Month 2 is empty, so the running values are the same.
    QTest::newRow("100/30/20") << QList<int>{100, 0} << QList<int>{30, 0} << QList<int>{20, 0}
                               << QStringList{"50", "50", "60"} << QStringList{"50", "50", "60"};
    // Both ratios would divide by zero here and are defined as 0.
    QTest::newRow("no turnover, no costs") << QList<int>{0, 0} << QList<int>{0, 0} << QList<int>{0, 0}
                                           << QStringList{"0", "0", "0"} << QStringList{"0", "0", "0"};
    // Without turnover the result's percentage is 0, although there is a loss of 10. The personnel
    // share has its own divisor, the costs, and is 10 of 10.
    QTest::newRow("costs without turnover") << QList<int>{0, 0} << QList<int>{10, 0} << QList<int>{0, 0}
                                            << QStringList{"-10", "0", "100"} << QStringList{"-10", "0", "100"};
    // Month 1: 100 % and 50 %; month 2: -100 % ...; the running ratio is
    // that of the running sums, not a sum of ratios.
    QTest::newRow("cumulative ratio") << QList<int>{100, 300} << QList<int>{0, 200} << QList<int>{0, 200}
                                      << QStringList{"100", "100", "0"} << QStringList{"0", "0", "50"};
    // 2 of 3 is an endless fraction and comes out rounded to four places, 66.6667.
    QTest::newRow("a third") << QList<int>{3, 0} << QList<int>{1, 0} << QList<int>{0, 0}
                             << QStringList{"2", "66.6667", "100"} << QStringList{"2", "66.6667", "100"};
}

void TestCostPlan::resultComputation()
{
    QFETCH(QList<int>, turnover);
    QFETCH(QList<int>, pay);
    QFETCH(QList<int>, cost);
    QFETCH(QStringList, month1);
    QFETCH(QStringList, sum2);
    // The places 0 to 11 are the months and 12 to 23 the running totals, so place 13 is the sum up
    // to month 2. The remaining places stay 0 and are not carried on, which is enough because only
    // 0 and 13 are compared.
    const auto data = [](const QList<int>& months) {
        Planning::TResultData d{};
        d[0] = Money::FromInt(months.at(0));
        d[1] = Money::FromInt(months.at(1));
        d[12] = d[0];
        d[13] = d[0] + d[1];
        return d;
    };
    const Planning::TPlanResult r = Planning::ComputePlanResult(data(turnover), data(pay), data(cost));
    // The values are compared as plain text, so that the number of decimals is checked too and no
    // tolerance of floating point comparison comes in.
    const auto texts = [&r](int i) {
        return QStringList{r.Result[i].PlainText(), r.CalcResult[i].PlainText(), r.CalcPay[i].PlainText()};
    };
    QCOMPARE(texts(0), month1);
    QCOMPARE(texts(13), sum2);
}

void TestCostPlan::resultCountsAnAccountOnceInOneState()
{
    // Filling the tree creates the year's top node without a window. Its number can be read only
    // after that.
    const int root = [this] {
        Planning::FillCostTree(m_db->Transaction(), 1, 1, "2026");
        return RootNode();
    }();
    Planning::InsertCostNodes(m_db->Transaction(), 1, "2026", Planning::TCostNode::Sum, {1}, root);
    const int raum = Rows("select IDENTI from T_FI00040 where REFTYP = 'VER'").value(0).toInt();
    Planning::InsertCostNodes(m_db->Transaction(), 1, "2026", Planning::TCostNode::Account, {1}, raum);
    // The same account a second time in the tree (as an older tree may hold it).
    Exec("insert into T_FI00040 (MANDAT, GSJAHR, IDENTI, PARENT, REFTYP, REFNUM) values (1, '2026', 9000, -1, 'KON', 1)");
    // In state 1 there are 100 turnover, 30 personnel and 20 on account 1. The 999, the second 20
    // and the 500 are there to be left out: two belong to state 2, and account 3 has no node in
    // the tree.
    for (const char* sql :
         {"insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM, MON_01) values (1, 1, '2026', 1, 5, 100)",
          "insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM, MON_01) values (1, 2, '2026', 1, 5, 999)",
          "insert into T_FI00020 (MANDAT, ZUSTAN, GSJAHR, SYSUSR, PER_01) values (1, 1, '2026', 'ANNA', 30)",
          "insert into T_FI00030 (MANDAT, ZUSTAN, GSJAHR, KONTEN, MON_01) values (1, 1, '2026', 1, 20)",
          "insert into T_FI00030 (MANDAT, ZUSTAN, GSJAHR, KONTEN, MON_01) values (1, 2, '2026', 1, 20)",
          // an account outside the tree
          "insert into T_FI00030 (MANDAT, ZUSTAN, GSJAHR, KONTEN, MON_01) values (1, 1, '2026', 3, 500)"})
        Exec(QString::fromUtf8(sql));
    const Planning::TPlanResult r = Planning::ReadPlanResult(m_db->Transaction(), 1, 1, "2026");
    QCOMPARE(r.Turnover[0].PlainText(), QString("100"));
    QCOMPARE(r.Pay[0].PlainText(), QString("30"));
    // Counting account 1 for each of its two nodes would give 40, and including account 3 would
    // add another 500.
    QCOMPARE(r.Cost[0].PlainText(), QString("20"));
    // Place 23 is the running total up to month 12: 100 - 30 - 20 = 50, although only month 1 has
    // figures.
    QCOMPARE(r.Result[23].PlainText(), QString("50"));
    // The window shows the six rows.
    auto* window = m_host->Open<TFI_Result_Form>(QStringLiteral("FI_Result"));
    QVERIFY(window);
    // The window is open but nothing is chosen yet, so the hint is on. It has to go once the
    // figures are loaded.
    QVERIFY(!window->LabelHint->isHidden());
    ChooseStateAndYear();
    window->LoadFigures();
    QCOMPARE(window->dxMemGrid->RecordCount(), 6);
    // Row 4, the fifth of the six, holds the result in amounts.
    QCOMPARE(window->dxMemGrid->RowValue(4, window->dxMemGrid->FieldByName("MON_01")->Index()).toDouble(), 50.0);
    QVERIFY(window->LabelHint->isHidden());
    // The figures exactly, rounded once where they are shown: 1.059,955 is
    // "1.059,96" in the grid and on the selection chart's bar.
    Exec("insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM, MON_02) values (1, 1, '2026', 2, 5, 1059.955)");
    window->LoadFigures();
    const TField* month2 = window->dxMemGrid->FieldByName("MON_02");
    // 1059.955 has no exact binary form, so a detour over double could turn the last digit into
    // ,95. That grid and chart agree on ,96 shows that both start from the exact figure.
    QCOMPARE(month2->DisplayTextOf(window->dxMemGrid->RowValue(0, month2->Index())), QString("1.059,96"));
    // The selection chart follows the current row. Row 0 is the turnover.
    window->Grid1View->setCurrentIndex(window->Grid1View->model()->index(0, 0));
    window->ShowSelection();
    auto* bars = qobject_cast<QBarSeries*>(window->Chart2.Chart1->ChartView()->chart()->series().value(0));
    QVERIFY(bars);
    // The first index is the bar set, the second the month counted from 0, so 1 is month 2.
    QCOMPARE(TChartValueLabels::Of(bars)->Texts().value(0).value(1), QString("1.059,96"));
    QCOMPARE(bars->barSets().value(0)->color(), QColor(0, 255, 0));
    window->close();
}

// A plan without figures: the result's charts stand on a scale of their
// own, the months at zero, without Qt telling of values that are no
// numbers (a scale from 0 to 0).
void TestCostPlan::resultWithoutFiguresDrawsItsChartsQuietly()
{
    // From here on a warning with "nan" in it fails the test, so it is set before the window can
    // draw anything.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("nan"), QRegularExpression::CaseInsensitiveOption));
    auto* window = m_host->Open<TFI_Result_Form>(QStringLiteral("FI_Result"));
    QVERIFY(window);
    m_host->Start()->show();
    // The charts get their real size when the window is on screen, so the test waits for that
    // before it draws them.
    QVERIFY(QTest::qWaitForWindowExposed(m_host->Start()));
    ChooseStateAndYear();
    window->LoadFigures();
    QCOMPARE(window->dxMemGrid->RecordCount(), 6);
    // Every row is selected in turn, since the selection chart is built anew for each and amounts
    // and percentages may need different scales.
    for (int row = 0; row < 6; ++row) {
        window->Grid1View->setCurrentIndex(window->Grid1View->model()->index(row, 0));
        window->ShowSelection();
        for (TGridChartView* chart : {window->Chart1, window->Chart2.Chart1}) {
            // grab paints the chart immediately, so a warning would appear within this step and
            // not at some later repaint.
            chart->ChartView()->grab();
            // Just the value axes have a minimum and a maximum. Axes of another kind, such as one
            // with the month names, are passed over.
            for (QAbstractAxis* axis : chart->ChartView()->chart()->axes(Qt::Vertical | Qt::Horizontal))
                if (auto* values = qobject_cast<QValueAxis*>(axis))
                    QVERIFY2(values->max() > values->min(), qPrintable(QString::number(row)));
        }
    }
    window->close();
}

// With one fiscal year chosen the result's month columns carry the months
// of that year ("Mon. 01 - Jan." ...), as the plan lists do; with none they
// keep what they had.
void TestCostPlan::resultColumnsNameTheirMonths()
{
    auto* window = m_host->Open<TFI_Result_Form>(QStringLiteral("FI_Result"));
    QVERIFY(window);
    // The column is looked up by its field and not by position, so rearranging the grid doesn't
    // disturb the test.
    const auto header = [window](const char* field) {
        return window->Grid1View->model()
            ->headerData(window->Grid1View->ColumnByFieldName(QLatin1String(field))->Index(), Qt::Horizontal)
            .toString();
    };
    // Before a year is chosen the caption has no month.
    QCOMPARE(header("MON_01"), QString("Mon. 01"));
    ChooseStateAndYear();
    window->LoadFigures();
    const QLocale locale;
    // The year 2026 was inserted without a starting month, and its first month is January. The
    // monthly and the running column of the same number carry the same month name.
    QCOMPARE(header("MON_01"), "Mon. 01 - " + locale.monthName(1, QLocale::ShortFormat));
    QCOMPARE(header("MON_12"), "Mon. 12 - " + locale.monthName(12, QLocale::ShortFormat));
    QCOMPARE(header("KUM_12"), "Kum. 12 - " + locale.monthName(12, QLocale::ShortFormat));
    // List and count are emptied together, which leaves the window without a year for the next
    // load.
    FilterGSJAHR_2->Values.clear();
    FilterGSJAHR_2->ValuesCount = 0;
    window->LoadFigures();
    QCOMPARE(header("MON_01"), "Mon. 01 - " + locale.monthName(1, QLocale::ShortFormat));
    window->close();
}

void TestCostPlan::twoConnectionsFillTheTreeAtOnce()
{
    // The first filling makes the top node that the two accounts are put under, which gives three
    // nodes in all.
    Planning::FillCostTree(m_db->Transaction(), 1, 1, "2026");
    Planning::InsertCostNodes(m_db->Transaction(), 1, "2026", Planning::TCostNode::Account, {1, 2}, RootNode());
    auto other = m_db->Connect();
    IBTransaction second;
    // The second transaction is declared after its connection and so is destroyed before it.
    second.SetDefaultDatabase(other.get());
    second.StartTransaction();
    // Both connections have the same user, so this condition alone doesn't separate them. If one
    // saw the other's rows as well, the count would be 6.
    const auto count = [](IBTransaction* t) {
        return IBSQL::SelectValue(t, "select count(*) from T_FI00050 where MANDAT = 1 and SYSUSR = user").toInt();
    };
    // This connection already filled its rows once, above. Filling again replaces them, so the
    // count is 3 and not more.
    Planning::FillCostTree(m_db->Transaction(), 1, 1, "2026");
    // The second connection fills the tree for state 2, while the rows of the first still stand.
    Planning::FillCostTree(&second, 1, 2, "2026");
    QCOMPARE(count(m_db->Transaction()), 3);
    QCOMPARE(count(&second), 3);
    // Clearing one session's rows leaves the other's.
    Planning::ClearCostTree(&second, 1);
    QCOMPARE(count(&second), 0);
    QCOMPARE(count(m_db->Transaction()), 3);
    // One top node for the year, however often it was filled.
    QCOMPARE(Rows("select count(*) from T_FI00040 where GSJAHR = '2026' and PARENT = -1"), QStringList{"1"});
    second.Commit();
}

void TestCostPlan::newYearAsANewUser()
{
    // Without a chosen state and year the tree says what to do.
    auto* tree = m_host->Open<TFI_CostTree_Form>(QStringLiteral("FI_CostTree"));
    QVERIFY(tree);
    // Loading without a choice is allowed: it shows the hint and raises no error.
    tree->LoadCostTree();
    QVERIFY(!tree->LabelHint->isHidden());
    QCOMPARE(tree->LabelHint->text(), QString::fromUtf8("Wählen Sie im Filter genau einen Zustand und ein Geschäftsjahr."));
    tree->close();
    tree = OpenTree();
    QVERIFY(tree->LabelHint->isHidden());
    // A consolidation under the year, an account under it, both from the master data.
    FocusNode(tree, "JAH", 0);
    // Level 1 lists the consolidations and level 0 the accounts. The master data command inserts
    // from the level that is active.
    tree->Grid1->SetActiveLevel(1);
    tree->Grid1KONVERView->setCurrentIndex(tree->Grid1KONVERView->model()->index(0, 1));
    tree->findChild<QAction*>("PopupMasterInsert")->trigger();
    // Inserting goes below the focused node, so the focus has to move from the year to the new
    // consolidation before the accounts are added.
    FocusNode(tree, "VER", 1);
    tree->Grid1->SetActiveLevel(0);
    tree->Grid1KONTENView->selectAll();
    tree->findChild<QAction*>("PopupMasterInsert")->trigger();
    // The year, the consolidation and the three accounts selected together make five rows.
    QCOMPARE(tree->T_FI00050->RecordCount(), 5);
    // "Ändern" on a consolidation names what is missing.
    {
        KcTest::BoxAnswerer boxes;
        // Only accounts have a cost row to edit, so a consolidation gets the message and no dialog
        // opens.
        tree->AdvFunctionPanelAnchorClick("Edit");
        QCOMPARE(boxes.Texts, QStringList{"Kein Konto ausgewählt."});
    }
    // Plan an account: a fixed monthly value of 50.
    FocusNode(tree, "KON", 2);
    // "Edit" opens a modal dialog and comes back when it is closed. The entries are therefore
    // queued before the call and run while it is open.
    QTimer::singleShot(0, [] {
        auto* edit = qobject_cast<TFI_CostEdit_Form*>(QApplication::activeModalWidget());
        QVERIFY(edit);
        edit->EditMETHOD->setCurrentIndex(edit->EditMETHOD->findData(1));
        edit->ColumnEdit("FIXMON")->setText("50");
        edit->ColumnEdit("FIXMON")->setModified(true);
        QTest::keyClick(edit, Qt::Key_F12);
        // F8 comes last, because it ends the dialog and lets the waiting call return.
        QTest::keyClick(edit, Qt::Key_F8);
    });
    tree->AdvFunctionPanelAnchorClick("Edit");
    // Twelve months of 50 make 600.
    QCOMPARE(Rows("select KUM_12 from T_FI00030 where KONTEN = 2"), QStringList{"600"});
    // The consolidation and the year carry the sums.
    QCOMPARE(IBSQL::SelectValue(m_db->Transaction(), "select KUM_12 from T_FI00050 where REFTYP = 'JAH'").toString(),
             QString("600"));
    // Removing the consolidation removes the accounts below it.
    FocusNode(tree, "VER", 1);
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        tree->AdvFunctionPanelAnchorClick("Delete");
    }
    // Only the year is left: with the consolidation its three accounts went too, after a single
    // question.
    QCOMPARE(Rows("select REFTYP from T_FI00040 where GSJAHR = '2026'"), QStringList{"JAH"});
    tree->close();
    // The personnel costs of two users: added from the list, one typed.
    for (const char* user : {"ANNA", "BERT"})
        Exec(QStringLiteral("insert into T_UR00001 (SYSUSR, ISACTI) values ('%1', 'T')").arg(QLatin1String(user)));
    auto* pay = m_host->Open<TFI_PayList_Form>(QStringLiteral("FI_PayList"));
    QVERIFY(pay);
    ChooseStateAndYear();
    QTimer::singleShot(0, [] {
        auto* add = qobject_cast<TFI_PayAdd_Form*>(QApplication::activeModalWidget());
        QVERIFY(add);
        // The dialog takes over the year chosen in the list's filter, so the users land in the
        // plan the list is showing.
        QCOMPARE(Planning::ChosenYear(add->EditGSJAHR), QString("2026"));
        add->Grid1View->selectAll();
        add->ButtonInsert->click();
        QTest::keyClick(add, Qt::Key_Escape);
    });
    pay->AdvFunctionPanelAnchorClick("New");
    // The list is loaded again before its rows are counted.
    pay->LoadPlanList();
    QCOMPARE(pay->T_FI00020->RecordCount(), 2);
    QTimer::singleShot(0, [] {
        auto* edit = qobject_cast<TFI_PayEdit_Form*>(QApplication::activeModalWidget());
        QVERIFY(edit);
        edit->ColumnEdit("PER_01")->setText("300");
        edit->ColumnEdit("PER_01")->setModified(true);
        QTest::keyClick(edit, Qt::Key_F8);
    });
    pay->AdvFunctionPanelAnchorClick("Edit");
    // One of the two users has 300 in month 1, which runs on to month 12. The other has no figures
    // and adds nothing.
    QCOMPARE(Rows("select sum(KUM_12) from T_FI00020"), QStringList{"300"});
    pay->close();
    // The result: nothing planned as turnover, so the costs make a loss.
    auto* result = m_host->Open<TFI_Result_Form>(QStringLiteral("FI_Result"));
    QVERIFY(result);
    ChooseStateAndYear();
    result->LoadFigures();
    QCOMPARE(result->Figures.Pay[0].PlainText(), QString("300"));
    // 0 turnover less 300 personnel is -300. The 600 planned for account 2 don't count, because
    // its node was removed from the tree with the consolidation.
    QCOMPARE(result->Figures.Result[23].PlainText(), QString("-300"));
    result->close();
}

KC_TEST_MAIN(TestCostPlan)
#include "tst_costplan.moc"
