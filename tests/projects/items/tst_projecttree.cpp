// The items tree of a project against a real database: the traffic light,
// inserting standard operations and activities from the master-data panel
// (one message for items already there, the last one focused), the parent
// of a dropped or menu-inserted activity, what the tree accepts as a drop,
// moving an item, the footer over the operations, the time booking of an
// operation refused, deleting items with their bookings, and a large project
// shown before all its items are read.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/layout/Global_Layout.h"
#include "data/connection/DB_Interbase.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBQuery.h"
#include "projects/items/PJ_ProjectItems.h"
#include "projects/items/PJ_ProjectTree.h"
#include "projects/project/PJ_ProjectValues.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

using KcData::DataModules;

namespace {

// Standard operations 1 "Planung", 2 "Bau", 3 "Abnahme"; activities 11
// "Entwurf" (8 hours), 12 "Statik". Project 5 holds "Bau" (item 100) with
// "Entwurf" (item 101) below it.
const char* const Rows[] = {
    "insert into T_ST00301 (MANDAT, VORGAN, VORTXT, TAEVER) values (1, 1, 'Planung', 'T')",
    "insert into T_ST00301 (MANDAT, VORGAN, VORTXT, TAEVER) values (1, 2, 'Bau', 'T')",
    "insert into T_ST00301 (MANDAT, VORGAN, VORTXT, TAEVER) values (1, 3, 'Abnahme', 'T')",
    "insert into T_ST00302 (MANDAT, TAETIG, TAETXT, ZEISTD) values (1, 11, 'Entwurf', 8)",
    "insert into T_ST00302 (MANDAT, TAETIG, TAETXT) values (1, 12, 'Statik')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 5, 'Umbau')",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 100, 5, 2, 'Bau', -1, 1)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, PLN_ZEISTD) "
    "values (1, 101, 5, 11, 'Entwurf', 100, 2, 8)",
};

} // namespace

class TestProjectTree : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void light_data();
    void light();
    void insertOperationsOneExisting();
    void activityParent_data();
    void activityParent();
    void dropAccepted_data();
    void dropAccepted();
    void dragEnteringOverEmptySpace_data();
    void dragEnteringOverEmptySpace();
    void moveKeepsTheFocus();
    void footerCountsOperationsOnly();
    void doneItemShowsTickedBox();
    void timeBookingNeedsAnActivity();
    void activityWithoutOperationSaysWhy_data();
    void activityWithoutOperationSaysWhy();
    void deletingItemsWithBookings_data();
    void deletingItemsWithBookings();
    void largeProjectReadInStages();

private:
    // The items of project 5 as "text:parent's text" in the tree's order.
    QStringList Items() const;
    TPJ_ProjectTree_Form* Open();
    // Selects the rows of the codes in the master-data view.
    static void SelectCodes(TGridTableView* iView, const QList<int>& iCodes);
    QModelIndex Node(int iPITNUM) const;

    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<DataModules> m_modules;
    std::unique_ptr<TPJ_ProjectTree_Form> m_tree;
};

void TestProjectTree::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    for (const char* row : Rows)
        IBSQL::Exec(m_db->Transaction(), QString::fromUtf8(row));
    m_db->Transaction()->CommitRetaining();
    m_modules = std::make_unique<DataModules>(m_db->Database(), m_db->Transaction());
    CurrentMANDAT = 1;
    MANDATFilter = QStringLiteral("MANDAT = 1");
    DB_Interbase_Form->OpenTables();
}

void TestProjectTree::cleanup()
{
    m_tree.reset();
    m_modules.reset();
    m_db.reset();
}

TPJ_ProjectTree_Form* TestProjectTree::Open()
{
    m_tree = std::make_unique<TPJ_ProjectTree_Form>();
    m_tree->LoadPRJNUM(5, QStringLiteral("Umbau"));
    return m_tree.get();
}

QStringList TestProjectTree::Items() const
{
    QStringList items;
    for (const QVariantList& row : IBSQL::SelectRows(
             m_db->Transaction(),
             "select I.REFTXT, coalesce(P.REFTXT, '-') from T_PJ00003 I left join T_PJ00003 P "
             "on P.MANDAT = I.MANDAT and P.PITNUM = I.REFPAR where I.MANDAT = 1 and I.PRJNUM = 5 order by I.REFSOR"))
        items << row[0].toString() + ":" + row[1].toString();
    return items;
}

void TestProjectTree::SelectCodes(TGridTableView* iView, const QList<int>& iCodes)
{
    TDataSet* ds = iView->DataSource()->DataSet();
    const int key = ds->FieldByName(iView->KeyFieldNames.section(';', -1))->Index();
    iView->selectionModel()->clearSelection();
    for (int row = 0; row < iView->model()->rowCount(); ++row)
        if (iCodes.contains(ds->RowValue(iView->ViewModel()->DataSetRow(row), key).toInt()))
            iView->selectionModel()->select(iView->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QModelIndex TestProjectTree::Node(int iPITNUM) const
{
    TTreeListModel* model = m_tree->TreeList->TreeModel();
    const int key = m_tree->T_PJ00003->FieldByName("PITNUM")->Index();
    for (int row = 0; row < m_tree->T_PJ00003->RecordCount(); ++row)
        if (m_tree->T_PJ00003->RowValue(row, key).toInt() == iPITNUM)
            return model->IndexOfDataSetRow(row);
    return {};
}

void TestProjectTree::light_data()
{
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("dueInDays"); // 9999: no due date
    QTest::addColumn<QString>("done");
    QTest::addColumn<QVariant>("warning");
    QTest::addColumn<QString>("light");
    QTest::newRow("open, 3 days left, 5 warning days") << -1 << 3 << "F" << QVariant(5) << "*";
    QTest::newRow("open, 3 days left, no warning days") << -1 << 3 << "F" << QVariant() << "+";
    QTest::newRow("open, 5 days left, 5 warning days") << -1 << 5 << "F" << QVariant(5) << "+";
    QTest::newRow("due today") << -1 << 0 << "F" << QVariant(5) << "-";
    QTest::newRow("overdue, no warning days") << -1 << -2 << "F" << QVariant() << "-";
    QTest::newRow("done, overdue") << -1 << -2 << "T" << QVariant(5) << "+";
    QTest::newRow("without due date") << -1 << 9999 << "F" << QVariant(5) << "+";
    QTest::newRow("an activity") << 100 << -2 << "F" << QVariant(5) << "";
}

void TestProjectTree::light()
{
    QFETCH(int, parent);
    QFETCH(int, dueInDays);
    QFETCH(QString, done);
    QFETCH(QVariant, warning);
    QFETCH(QString, light);
    const QDate today(2026, 3, 10);
    const QVariant due = dueInDays == 9999 ? QVariant() : QVariant(today.addDays(dueInDays));
    const QVariant days = ProjectItemRemainingDays(parent, due, done, today);
    QCOMPARE(ProjectItemLight(parent, days, warning), light);
    // The remaining days only for an open operation with a due date.
    QCOMPARE(days.isNull(), parent != -1 || done == "T" || dueInDays == 9999);
}

// "Planung", "Bau" (there already) and "Abnahme" chosen: two are made, one
// message, the last one made is focused.
void TestProjectTree::insertOperationsOneExisting()
{
    TPJ_ProjectTree_Form* tree = Open();
    QAbstractItemModelTester tester(tree->TreeList->model());
    tree->Grid1->SetActiveLevel(0);
    SelectCodes(tree->Grid1VORGANView, {1, 2, 3});
    KcTest::BoxAnswerer boxes;
    tree->InsertFromMasterData();
    QCOMPARE(boxes.Texts, QStringList{"Ein oder mehrere Elemente bereits vorhanden."});
    QCOMPARE(Items(), QStringList({"Bau:-", "Entwurf:Bau", "Planung:-", "Abnahme:-"}));
    QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_PJ00003 where PRJNUM = 5"), QStringList{"4"});
    const int last = IBSQL::SelectValue(m_db->Transaction(), "select PITNUM from T_PJ00003 where REFTXT = 'Abnahme'").toInt();
    QCOMPARE(tree->iActivePITNUM, last);
    QCOMPARE(tree->FocusedPITNUM(), last);
    QCOMPARE(tree->TreeList->model()->rowCount(), 3);
}

void TestProjectTree::activityParent_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("at"); // the item focused or dropped on
    QTest::newRow("by menu, an operation focused") << false << 100;
    QTest::newRow("by menu, an activity focused") << false << 101;
    QTest::newRow("dropped on an operation") << true << 100;
    QTest::newRow("dropped on an activity") << true << 101;
}

// "Statik" goes under "Bau" whichever of its items the user points at.
void TestProjectTree::activityParent()
{
    QFETCH(bool, dropped);
    QFETCH(int, at);
    TPJ_ProjectTree_Form* tree = Open();
    tree->Grid1->SetActiveLevel(1);
    SelectCodes(tree->Grid1TAETIGView, {12});
    if (dropped) {
        tree->DropMasterData(tree->Grid1TAETIGView, Node(at));
    } else {
        tree->LocateItem(at);
        QCOMPARE(tree->FocusedPITNUM(), at);
        tree->InsertFromMasterData();
    }
    QCOMPARE(Items(), QStringList({"Bau:-", "Entwurf:Bau", "Statik:Bau"}));
}

void TestProjectTree::dropAccepted_data()
{
    QTest::addColumn<bool>("operations");
    QTest::addColumn<bool>("onNode");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("inserted");
    QTest::newRow("an operation on empty space") << true << false << true << true << true;
    QTest::newRow("an operation on a node") << true << true << true << true << true;
    QTest::newRow("an activity on a node") << false << true << true << true << true;
    QTest::newRow("an activity on empty space") << false << false << true << false << false;
    QTest::newRow("onto items that are read-only") << true << true << false << true << false;
}

void TestProjectTree::dropAccepted()
{
    QFETCH(bool, operations);
    QFETCH(bool, onNode);
    QFETCH(bool, writable);
    QFETCH(bool, accepted);
    QFETCH(bool, inserted);
    TPJ_ProjectTree_Form* tree = Open();
    tree->T_PJ00003->ReadOnly = !writable;
    TGridTableView* source = operations ? tree->Grid1VORGANView : tree->Grid1TAETIGView;
    const QModelIndex node = onNode ? Node(101) : QModelIndex();
    QCOMPARE(tree->AcceptsDrop(source, node), accepted);
    // Other sources are refused.
    QVERIFY(!tree->AcceptsDrop(tree->TreeList, node));
    SelectCodes(source, {1, 12});
    tree->DropMasterData(source, node);
    QCOMPARE(Items().size(), inserted ? 3 : 2);
}

void TestProjectTree::dragEnteringOverEmptySpace_data()
{
    QTest::addColumn<bool>("operations");
    QTest::addColumn<bool>("dropOnNode");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("an activity onto an operation")
        << false << true << QStringList({"Bau:-", "Entwurf:Bau", "Statik:Bau"});
    QTest::newRow("an activity onto empty space") << false << false << QStringList({"Bau:-", "Entwurf:Bau"});
    QTest::newRow("an operation onto an operation")
        << true << true << QStringList({"Bau:-", "Entwurf:Bau", "Planung:-"});
}

// The drag of master-data rows comes into the tree over the empty space
// below the items (where an activity may not be dropped) and goes on to the
// operation "Bau", through the window as the platform delivers it: the tree
// hears of the whole way, and the drop inserts by the drop rules.
void TestProjectTree::dragEnteringOverEmptySpace()
{
    QFETCH(bool, operations);
    QFETCH(bool, dropOnNode);
    QFETCH(QStringList, items);
    TPJ_ProjectTree_Form* tree = Open();
    tree->resize(1000, 750);
    tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(tree));
    tree->Grid1->SetActiveLevel(operations ? 0 : 1);
    TGridTableView* view = operations ? tree->Grid1VORGANView : tree->Grid1TAETIGView;
    SelectCodes(view, {operations ? 1 : 12});
    std::unique_ptr<QMimeData> data(tree->MasterDragData(view));
    QVERIFY(data);
    QCOMPARE(tree->MasterDragSource(data.get()), view);

    QWidget* viewport = tree->TreeList->viewport();
    const QPoint empty = viewport->mapTo(tree, QPoint(viewport->width() / 2, viewport->height() - 4));
    const QPoint node = viewport->mapTo(tree, tree->TreeList->visualRect(Node(100)).center());
    QVERIFY(!tree->TreeList->indexAt(viewport->mapFrom(tree, empty)).isValid());
    QWindow* window = tree->windowHandle();
    const auto send = [&](QEvent::Type type, const QPoint& at) {
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &e);
            return e.isAccepted();
        }
        if (type == QEvent::DragMove) {
            QDragMoveEvent e(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &e);
            return e.isAccepted();
        }
        QDropEvent e(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &e);
        return e.isAccepted();
    };
    const QPoint target = dropOnNode ? node : empty;
    const QList<bool> answers = {send(QEvent::DragEnter, empty), send(QEvent::DragMove, empty),
                                 send(QEvent::DragMove, target)};
    send(QEvent::Drop, target);
    QCOMPARE(Items(), items);
    // Taken on entering; moving, refused where it may not be dropped.
    QCOMPARE(answers, QList<bool>({true, operations, operations || dropOnNode}));

    // Rows of another window's views are not taken.
    TPJ_ProjectTree_Form other;
    other.LoadPRJNUM(5, QStringLiteral("Umbau"));
    QVERIFY(!tree->MasterDragSource(std::unique_ptr<QMimeData>(other.MasterDragData(other.Grid1VORGANView)).get()));
}

// "Nach oben" on the first operation leaves the order; "Nach unten" on it
// swaps it with the next one; the item stays focused.
void TestProjectTree::moveKeepsTheFocus()
{
    KcData::Exec(m_db->Transaction(), "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                                      "values (1, 102, 5, 1, 'Planung', -1, 3)");
    TPJ_ProjectTree_Form* tree = Open();
    tree->LocateItem(100);
    tree->MoveItem(-1);
    QCOMPARE(Items(), QStringList({"Bau:-", "Entwurf:Bau", "Planung:-"}));
    QCOMPARE(tree->FocusedPITNUM(), 100);
    tree->MoveItem(1);
    QCOMPARE(KcTest::CommittedRows(*m_db, "select PITNUM from T_PJ00003 where PRJNUM = 5 and REFPAR = -1 order by REFSOR"),
             QStringList({"102", "100"}));
    QCOMPARE(tree->FocusedPITNUM(), 100);
    QCOMPARE(tree->TreeList->model()->index(0, 0).data().toString(), QString("Planung"));
}

// The operation holds its activity's 8 planned hours: the footer says 8,
// not 16.
void TestProjectTree::footerCountsOperationsOnly()
{
    TPJ_ProjectTree_Form* tree = Open();
    QCOMPARE(ProjectItemsTotal(tree->T_PJ00003, "ZEISTD").Plan, Money::FromInt(8));
    QVERIFY(tree->LabelFooter->text().contains("Plan Std.: 8,00 Std"));
}

// Done items carry the ticked box, open ones the empty box, whatever the
// level, and the words say the same.
void TestProjectTree::doneItemShowsTickedBox()
{
    if (!Global_Layout_Form)
        Global_Layout_Form = new TGlobal_Layout_Form(this);
    TPJ_ProjectTree_Form* tree = Open();
    const TGridColumn* state = tree->TreeList->ColumnByFieldName(QStringLiteral("CALC_ISERLE"));
    QVERIFY(state && state->Images);
    const QImage ticked = Global_Layout_Form->ImageListChecked.value(1).toImage();
    const QImage empty = Global_Layout_Form->ImageListChecked.value(0).toImage();
    QCOMPARE(state->Items.size(), 4);
    for (const TGridImageItem& item : state->Items) {
        const bool done = item.Value.toString().endsWith(QLatin1String("_T"));
        QCOMPARE(item.Description.trimmed(), done ? QStringLiteral("Erledigt") : QStringLiteral("Offen"));
        QCOMPARE(state->Images->value(item.ImageIndex).toImage(), done ? ticked : empty);
    }
}

void TestProjectTree::timeBookingNeedsAnActivity()
{
    TPJ_ProjectTree_Form* tree = Open();
    tree->LocateItem(100);
    KcTest::BoxAnswerer boxes;
    tree->AdvFunctionPanelAnchorClick("Time");
    QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("Keine Tätigkeit ausgewählt.")});
}

void TestProjectTree::activityWithoutOperationSaysWhy_data()
{
    QTest::addColumn<bool>("fromMenu"); // "Einfügen" > "Tätigkeit", else "In Projekt einfügen"
    QTest::newRow("Einfügen > Tätigkeit") << true;
    QTest::newRow("In Projekt einfügen") << false;
}

// A new project has no operation yet: an activity has nothing to go under,
// and the user is told so instead of nothing happening.
void TestProjectTree::activityWithoutOperationSaysWhy()
{
    QFETCH(bool, fromMenu);
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 6, 'Neu')");
    m_tree = std::make_unique<TPJ_ProjectTree_Form>();
    m_tree->LoadPRJNUM(6, QStringLiteral("Neu"));
    KcTest::BoxAnswerer boxes;
    if (fromMenu) {
        QAction* activity = nullptr;
        for (QAction* a : m_tree->PopupInsert->actions())
            if (a->text() == QString::fromUtf8("Tätigkeit"))
                activity = a;
        QVERIFY(activity);
        activity->trigger();
    } else {
        m_tree->Grid1->SetActiveLevel(1);
        SelectCodes(m_tree->Grid1TAETIGView, {11});
        m_tree->InsertFromMasterData();
    }
    QCOMPARE(boxes.Texts,
             QStringList{QString::fromUtf8("Eine Tätigkeit gehört zu einem Vorgang: bitte zuerst einen Vorgang einfügen.")});
    QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_PJ00003 where PRJNUM = 6"), QStringList{"0"});
}

void TestProjectTree::deletingItemsWithBookings_data()
{
    QTest::addColumn<QList<int>>("items"); // chosen: one focused, more selected
    QTest::addColumn<QString>("fixed");    // the lock date, empty for none
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("left"); // items and bookings afterwards
    const QString six = QString::fromUtf8("Mit dem Element werden auch seine 6 Zeit- und Kostenbuchungen gelöscht.\r\n\r\n"
                                          "Wirklich löschen?");
    QTest::newRow("an operation, its activity's bookings with it")
        << QList<int>{100} << QString() << true << QStringList{six} << "0|0";
    QTest::newRow("an activity, not confirmed") << QList<int>{101} << QString() << false << QStringList{six} << "2|6";
    QTest::newRow("an operation chosen with its activity")
        << QList<int>{100, 101} << QString() << true << QStringList{six} << "0|0";
    QTest::newRow("a booking before the lock date")
        << QList<int>{101} << "2026-12-05" << true
        << QStringList{QString::fromUtf8("Auf das Element wurden vor der Fixierung (05.12.26) Zeit und Kosten gebucht; "
                                         "es kann nicht gelöscht werden.")}
        << "2|6";
}

// Deleting items asks with the count of the time and cost bookings that go
// with them; a booking before the lock date keeps them, without a question;
// an activity chosen beside its operation goes with the operation.
void TestProjectTree::deletingItemsWithBookings()
{
    QFETCH(QList<int>, items);
    QFETCH(QString, fixed);
    QFETCH(bool, yes);
    QFETCH(QStringList, messages);
    QFETCH(QString, left);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    IBTransaction* tr = m_db->Transaction();
    for (const char* user : {"ANNA", "BERT", "CARL"})
        for (int day : {1, 2})
            IBSQL::Exec(tr, "execute procedure P_PJ00030A(1, 5, 101, :U, :D, 2, 0, null)",
                        {{"U", user}, {"D", QDate(2026, 12, day)}});
    if (!fixed.isEmpty())
        IBSQL::Exec(tr, "insert into T_TI00010 (MANDAT, SYSDAT) values (1, :D)",
                    {{"D", QDate::fromString(fixed, Qt::ISODate)}});
    tr->CommitRetaining();
    TPJ_ProjectTree_Form* tree = Open();
    tree->LocateItem(items.first());
    if (items.size() > 1)
        for (int item : items)
            tree->TreeList->selectionModel()->select(Node(item),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    {
        KcTest::BoxAnswerer boxes({yes ? QMessageBox::Yes : QMessageBox::No});
        tree->AdvFunctionPanelAnchorClick("Delete");
        QCOMPARE(boxes.Texts, messages);
    }
    QCOMPARE(KcTest::CommittedRows(*m_db, "select (select count(*) from T_PJ00003 where PRJNUM = 5), "
                                          "(select count(*) from T_PJ00030) from RDB$DATABASE"),
             QStringList{left});
    QCOMPARE(tree->T_PJ00003->RecordCount(), left.section('|', 0, 0).toInt());
    QLocale::setDefault(before);
}

namespace {

// The nodes of the tree in the order shown, depth first: "PITNUM" with two
// spaces per level; expanded or not.
QStringList TreeNodes(const QAbstractItemModel* iModel, const QModelIndex& iParent = {}, const QString& iIndent = {})
{
    QStringList nodes;
    for (int r = 0; r < iModel->rowCount(iParent); ++r) {
        const QModelIndex node = iModel->index(r, 0, iParent);
        nodes << iIndent + node.data(GridRole::DataSetRow).toString();
        nodes += TreeNodes(iModel, node, iIndent + QStringLiteral("  "));
    }
    return nodes;
}

} // namespace

// 150 operations with 3 activities each; the first operation moved to the
// end and an activity added to the second one later (a REFSOR order that
// is not the tree's). The window shows before every item is read, its nodes
// stand as in the whole tree, and once all are read the tree is the one
// built from every row, expanded, with the footer over all operations.
void TestProjectTree::largeProjectReadInStages()
{
    IBTransaction* tr = m_db->Transaction();
    KcData::Exec(tr, "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 6, 'Gross')");
    KcData::Exec(tr, "execute block as declare o int = 0; declare a int; begin "
                     "while (o < 150) do begin "
                     "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                     "values (1, 1000 + :o * 10, 6, 2, 'Bau', -1, 1000 + :o * 10); a = 1; "
                     "while (a <= 3) do begin "
                     "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, PLN_ZEISTD) "
                     "values (1, 1000 + :o * 10 + :a, 6, 11, 'Entwurf', 1000 + :o * 10, 1000 + :o * 10 + :a, 2); "
                     "a = a + 1; end o = o + 1; end end");
    KcData::Exec(tr, "update T_PJ00003 set REFSOR = 9000 where MANDAT = 1 and PITNUM = 1000");
    KcData::Exec(tr, "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                     "values (1, 9999, 6, 12, 'Statik', 1010, 9999)");
    tr->CommitRetaining();
    // The tree built from every row: operations by REFSOR, each followed by
    // its activities by REFSOR.
    QStringList expected;
    for (const QVariantList& op : IBSQL::SelectRows(
             tr, "select PITNUM from T_PJ00003 where MANDAT = 1 and PRJNUM = 6 and REFPAR = -1 order by REFSOR")) {
        expected << op[0].toString();
        for (const QVariantList& a : IBSQL::SelectRows(
                 tr, QStringLiteral("select PITNUM from T_PJ00003 where MANDAT = 1 and PRJNUM = 6 and REFPAR = %1 "
                                    "order by REFSOR")
                         .arg(op[0].toInt())))
            expected << QStringLiteral("  ") + a[0].toString();
    }
    QCOMPARE(expected.size(), 601);

    m_tree = std::make_unique<TPJ_ProjectTree_Form>();
    m_tree->LoadPRJNUM(6, QStringLiteral("Gross"));
    // The stages that follow insert rows consistently.
    QAbstractItemModelTester tester(m_tree->TreeList->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TDataSet* items = m_tree->T_PJ00003;
    const int pitnum = items->FieldByName("PITNUM")->Index();
    const auto shown = [&] {
        QStringList nodes = TreeNodes(m_tree->TreeList->model());
        for (QString& n : nodes)
            n = n.left(n.lastIndexOf(' ') + 1) + items->RowValue(n.trimmed().toInt(), pitnum).toString();
        return nodes;
    };
    QVERIFY(!items->AllFetched());
    const QStringList first = shown();
    QVERIFY(first.size() >= 40);
    QVERIFY(first.size() < expected.size());
    // The nodes shown so far stand as they stand in the whole tree.
    QStringList inOrder;
    for (const QString& node : expected)
        if (first.contains(node))
            inOrder << node;
    QCOMPARE(first, inOrder);
    QCOMPARE(first.mid(0, 4), expected.mid(0, 4));
    QTRY_VERIFY(items->AllFetched());
    QCOMPARE(shown(), expected);
    for (int r = 0; r < m_tree->TreeList->model()->rowCount(); ++r)
        QVERIFY(m_tree->TreeList->isExpanded(m_tree->TreeList->model()->index(r, 0)));
    QVERIFY(m_tree->LabelFooter->text().contains("Plan Std.: 900,00 Std"));
}

KC_TEST_MAIN(TestProjectTree)
#include "tst_projecttree.moc"
