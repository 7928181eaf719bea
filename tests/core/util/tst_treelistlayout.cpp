// The state of a tree list across a refresh: expanded nodes, the top node and
// the focused node come back by their keys; deleted nodes are skipped.
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "core/util/TreeListLayout.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/MemTable.h"

#include <QtTest>

// Saves the state of a tree with GetTreeListLayout, disturbs the tree and restores the state with
// SetTreeListLayout, then checks nodes by key, since model indexes don't outlive a rebuild. The
// two calls form a pair: the first switches the tree's repainting off and the second switches it
// on again and uses up the saved layout. The other slots cover a tree with no state to save and
// the search for a column by its field name.
class TestTreeListLayout : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void stateComesBackByKey();
    void nothingToKeep();
    void columnOfAField_data();
    void columnOfAField();
};

namespace {

// Searches depth first for the node with the given key and returns an invalid index if the tree
// has none, which the test below uses to prove a deletion.
QModelIndex NodeOf(TTreeList* tree, int id)
{
    QModelIndex found;
    // Held in a std::function because the lambda calls itself by name.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < tree->model()->rowCount(parent) && !found.isValid(); ++r) {
            const QModelIndex i = tree->model()->index(r, 0, parent);
            if (tree->TreeModel()->KeyOf(i).toInt() == id)
                found = i;
            // Runs even after a hit, but the loop condition then ends the nested call at once, so
            // the found index is not overwritten.
            walk(i);
        }
    };
    walk({});
    return found;
}

} // namespace

void TestTreeListLayout::stateComesBackByKey()
{
    auto table = KcTest::PeopleTable();
    TDataSource source(table.get());
    TTreeList tree;
    tree.resize(400, 300);
    tree.SetDataSource(&source);
    tree.SetTreeFields("ID", "PARENT");
    tree.CreateAllColumns();
    tree.show();
    // The tree has to be on screen with its size settled before its top node means anything.
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // Meier (1) holds Schmidt (2) and Albers (3); Schmidt holds Busch (6);
    // Zander (4) holds Huber (5).
    tree.expand(NodeOf(&tree, 1));
    tree.expand(NodeOf(&tree, 2));
    tree.expand(NodeOf(&tree, 4));
    // Busch lies two levels down, so nodes 1 and 2 must be expanded for the focused node to be
    // visible.
    tree.setCurrentIndex(NodeOf(&tree, 6));

    std::unique_ptr<TTreeListLayout> layout = GetTreeListLayout(&tree);
    QVERIFY(layout);
    QCOMPARE(layout->FocusedNode.toInt(), 6);
    QCOMPARE(layout->TopNode.toInt(), 1);
    QCOMPARE(layout->Expanded, (QVariantList{1, 2, 4}));
    // Repainting stays off while the layout is held, so whoever takes a layout must also hand it
    // back.
    QVERIFY(!tree.updatesEnabled());

    // Meanwhile the tree was built anew, and Zander was deleted.
    tree.collapseAll();
    // Moves the focus away from 6, so that the last check can only pass if the restore sets it.
    tree.setCurrentIndex(NodeOf(&tree, 3));
    QVERIFY(table->Locate("ID", 4));
    table->Delete();
    // Lets events queued by the deletion run before the layout is applied.
    QCoreApplication::processEvents();

    SetTreeListLayout(&tree, layout);
    // The pointer is passed by reference and emptied, so a layout can be applied only once.
    QVERIFY(!layout);
    QVERIFY(tree.updatesEnabled());
    QVERIFY(tree.isExpanded(NodeOf(&tree, 1)));
    QVERIFY(tree.isExpanded(NodeOf(&tree, 2)));
    QVERIFY(!NodeOf(&tree, 4).isValid());
    QCOMPARE(tree.TreeModel()->KeyOf(tree.currentIndex()).toInt(), 6);
}

void TestTreeListLayout::nothingToKeep()
{
    auto table = KcTest::PeopleTable();
    TDataSource source(table.get());
    TTreeList tree;
    tree.SetDataSource(&source);
    tree.SetTreeFields("ID", "PARENT");
    table->Close();
    // With the table closed there is no layout, and repainting must stay on, because no later call
    // would switch it back.
    QVERIFY(!GetTreeListLayout(&tree));
    QVERIFY(tree.updatesEnabled());
    std::unique_ptr<TTreeListLayout> none;
    // An empty layout is accepted, so callers can pass on the result of GetTreeListLayout without
    // testing it.
    SetTreeListLayout(&tree, none);
    QVERIFY(!GetTreeListLayout(nullptr));
}

void TestTreeListLayout::columnOfAField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::newRow("as bound") << "NAME" << "NAME";
    // The field name is trimmed and compared without regard to case, while the column keeps its
    // own spelling.
    QTest::newRow("blanks and case") << "  name " << "NAME";
    QTest::newRow("no such column") << "STREET" << "";
}

void TestTreeListLayout::columnOfAField()
{
    QFETCH(QString, field);
    QFETCH(QString, column);
    auto table = KcTest::PeopleTable();
    TDataSource source(table.get());
    TTreeList tree;
    tree.SetDataSource(&source);
    tree.SetTreeFields("ID", "PARENT");
    tree.CreateAllColumns();
    TGridColumn* found = FindTreeListColumn(&tree, field);
    // A null result is turned into an empty string, which is how the table above writes "no such
    // column".
    QCOMPARE(found ? found->FieldName : QString(), column);
}

KC_TEST_MAIN(TestTreeListLayout)
#include "tst_treelistlayout.moc"
