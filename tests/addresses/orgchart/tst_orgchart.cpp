// The employees and organisation chart of a company against a real
// database: the text of a box, the tree layout, dropping persons onto the
// chart, collapsing, deleting a branch, what deleting an address leaves of
// the chart, and the chart as a picture file.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/orgchart/AD_OrgChart.h"
#include "addresses/orgchart/AD_OrgChartBoxes.h"
#include "addresses/orgchart/AD_PersonList.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/orgchart/DBOrgChart.h"
#include "toolkit/orgchart/OrgChartLayout.h"

#include <QAction>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// QVariant needs this to carry the node list as a test data column. It stands outside the
// namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(QList<TOrgChartLayoutNode>)

namespace {

int Scalar(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    IBSQL q(tr);
    q.SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    // No row gives -1, while a null in the first column gives 0.
    const int value = q.Next() ? q.Value(0).toInt() : -1;
    q.Close();
    return value;
}

// A company with three persons in departments and positions of the code
// tables, each person's number in Persons.
struct CompanyDb : KcTest::AddressDb {
    CompanyDb()
    {
        IBTransaction* tr = Transaction();
        for (const char* sql : {"insert into T_ST00108 (MANDAT, ABTEIL, ABTTXT) values (1, 1, 'Vertrieb')",
                                "insert into T_ST00108 (MANDAT, ABTEIL, ABTTXT) values (1, 2, 'Technik')",
                                "insert into T_ST00109 (MANDAT, POSITI, POSTXT) values (1, 1, 'Leitung')",
                                "insert into T_ST00109 (MANDAT, POSITI, POSTXT) values (1, 2, 'Assistenz')"})
            IBSQL::Exec(tr, QString::fromUtf8(sql));
        // The company comes first because its number is the PARNUM of the three persons. Anna is
        // in Vertrieb as Leitung, Bert in Vertrieb as Assistenz, Carl in Technik without a
        // position, which covers a null position too.
        Company = Address(-1, QStringLiteral("Zzfirma"), QString(), QVariant(), QVariant());
        Persons << Address(Company, QString(), QStringLiteral("Anna"), 1, 1)
                << Address(Company, QString(), QStringLiteral("Bert"), 1, 2)
                << Address(Company, QString(), QStringLiteral("Carl"), 2, QVariant());
        // Makes the rows visible to other connections and keeps the transaction open for the boxes
        // the tests add.
        tr->CommitRetaining();
    }
    int Address(int iPARNUM, const QString& iFirma, const QString& iName, const QVariant& iABTEIL,
                const QVariant& iPOSITI)
    {
        // The number is drawn before the insert, so it can be written with the row and handed back
        // to the caller.
        const int adrnum = Scalar(Transaction(), QStringLiteral("select ADRNUM from P_AD00001N(1)"));
        IBSQL::Exec(Transaction(),
                    QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, NACNAM, ABTEIL, POSITI) "
                                   "values (1, :A, :P, :F, :N, :ABT, :POS)"),
                    {{QStringLiteral("A"), adrnum},
                     {QStringLiteral("P"), iPARNUM},
                     {QStringLiteral("F"), iFirma},
                     {QStringLiteral("N"), iName},
                     {QStringLiteral("ABT"), iABTEIL},
                     {QStringLiteral("POS"), iPOSITI}});
        return adrnum;
    }
    // A box of the company's chart; returns its key.
    int Box(int iParent, int iADRNUM = -1)
    {
        // Not committed here: OpenWindow() does that before the window reads. An iADRNUM of -1
        // makes a box without employee, an iParent of -1 one on the top level.
        IBSQL::Exec(Transaction(),
                    QStringLiteral("insert into T_AD00010 (MANDAT, PARNUM, PARFLD, ADRNUM, COLORS) "
                                   "values (1, :C, :P, :A, 12632256)"),
                    {{QStringLiteral("C"), Company}, {QStringLiteral("P"), iParent}, {QStringLiteral("A"), iADRNUM}});
        // The insert names no key, so the highest one is taken as that of the new row. This holds
        // as long as keys rise and nobody else adds boxes in between.
        return Scalar(Transaction(), QStringLiteral("select max(KEYFLD) from T_AD00010"));
    }
    // "KEYFLD>PARFLD" of each box of the company, by key.
    QStringList Boxes()
    {
        // Reads in the fixture's own transaction, so it also sees changes made there that are not
        // yet committed, such as the plain deletes in deletedAddressesLeaveNoBoxes().
        IBSQL q(Transaction());
        q.SetSQL(QStringLiteral("select KEYFLD, PARFLD from T_AD00010 where MANDAT = 1 and PARNUM = :C order by KEYFLD"));
        q.SetParam(QStringLiteral("C"), Company);
        q.ExecQuery();
        QStringList rows;
        while (q.Next())
            rows << QStringLiteral("%1>%2").arg(q.Value(0).toInt()).arg(q.Value(1).toInt());
        q.Close();
        return rows;
    }
    int Company = -1;
    QList<int> Persons;
};

// The window of the company over what the fixture wrote, shown (the chart
// lays out in its viewport).
std::unique_ptr<TAD_PersonList_Form> OpenWindow(const CompanyDb& iDb)
{
    iDb.Transaction()->CommitRetaining();
    auto form = std::make_unique<TAD_PersonList_Form>();
    form->EditPARNUM(iDb.Company, nullptr);
    form->show();
    return form;
}

// Runs the step inside the box dialog that the window opens next.
void InBoxDialog(const std::function<void(TAD_OrgChart_Form*)>& step)
{
    // Has to be called before the call that opens the dialog. The step is copied because it runs
    // later; what it captures by reference must still live then. A failing QVERIFY in here leaves
    // the handler only, not the test function.
    KcTest::OnNextModal([step](QWidget* w) {
        auto* dialog = qobject_cast<TAD_OrgChart_Form*>(w);
        QVERIFY(dialog);
        step(dialog);
    });
}

// A drop of the grid's persons on the box iKey, as the chart receives it.
void DropOnBox(TDBOrgChart* iChart, int iKey)
{
    QMimeData data;
    // The format name alone marks the drag and its data is empty, so the persons cannot come from
    // it: the caller has to select them in the grid first.
    data.setData(QStringLiteral("application/x-kelmar-persons"), QByteArray());
    // NodeRect() is in scene coordinates, while the events go to the viewport and need its own.
    // The box must therefore be laid out and shown by now.
    const QPoint at = iChart->mapFromScene(iChart->NodeRect(iKey).center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(iChart->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(iChart->viewport(), &drop);
}

} // namespace

// The first two tests call plain functions and need no company. Each of the others builds its own
// CompanyDb, so no boxes carry over from one test to the next.
class TestOrgChart : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void boxText_data();
    void boxText();
    void layoutDoesNotOverlap_data();
    void layoutDoesNotOverlap();
    void droppedPersonsBecomeBoxesUnderTheBox();
    void insertedBoxGoesUnderTheSelectedBox_data();
    void insertedBoxGoesUnderTheSelectedBox();
    void boxDialogChoosesTheEmployee_data();
    void boxDialogChoosesTheEmployee();
    void movingRefusesCircles();
    void collapseHidesTheBranch();
    void deleteAsksAndRemovesTheBranch();
    void deletedAddressesLeaveNoBoxes();
    void exportWritesAPicture();
    void readOnlyChartOffersNoEditing();
};

void TestOrgChart::boxText_data()
{
    // QVariant columns let a row pass an empty value, which is a different input from the number
    // -1.
    QTest::addColumn<QVariant>("adrnum");
    QTest::addColumn<QVariant>("abteil");
    QTest::addColumn<QVariant>("positi");
    QTest::addColumn<QString>("text");
    QTest::newRow("employee, department, position")
        << QVariant(7) << QVariant(1) << QVariant(2) << QStringLiteral("Anna Muster\r\n- Vertrieb\r\n- Leitung");
    QTest::newRow("employee only") << QVariant(7) << QVariant() << QVariant() << QStringLiteral("Anna Muster");
    QTest::newRow("employee and position")
        << QVariant(7) << QVariant() << QVariant(2) << QStringLiteral("Anna Muster\r\n- Leitung");
    // The line of the employee stays as an empty first line, so the text starts with the line
    // break before "- Vertrieb". An empty number must give the same as -1.
    QTest::newRow("no employee (-1)")
        << QVariant(-1) << QVariant(1) << QVariant() << QStringLiteral("\r\n- Vertrieb");
    QTest::newRow("no employee (empty)")
        << QVariant() << QVariant(1) << QVariant(2) << QStringLiteral("\r\n- Vertrieb\r\n- Leitung");
    QTest::newRow("nothing") << QVariant(-1) << QVariant() << QVariant() << QString();
}

void TestOrgChart::boxText()
{
    QFETCH(QVariant, adrnum);
    QFETCH(QVariant, abteil);
    QFETCH(QVariant, positi);
    QFETCH(QString, text);
    // The three names are the same for every row, so the numbers alone decide which lines appear:
    // with an empty positi "Leitung" must be left out although it is passed.
    QCOMPARE(OrgChartBoxText(adrnum, QStringLiteral("Anna Muster"), abteil, QStringLiteral("Vertrieb"), positi,
                             QStringLiteral("Leitung")),
             text);
}

void TestOrgChart::layoutDoesNotOverlap_data()
{
    QTest::addColumn<QList<TOrgChartLayoutNode>>("nodes");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<int>("shown");
    // 1 heads 2, 3, 4; 2 heads 5 and 6; 4 heads 7; 8 stands alone.
    const QList<TOrgChartLayoutNode> tree = {{1, -1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 4}, {8, -1}};
    QTest::newRow("upright") << tree << false << 8;
    QTest::newRow("rotated") << tree << true << 8;
    QList<TOrgChartLayoutNode> collapsed = tree;
    // Index 1 is the box with key 2. Collapsed, it hides 5 and 6 but stays itself, so 6 of the 8
    // boxes are shown.
    collapsed[1].Expanded = false;
    QTest::newRow("2 collapsed") << collapsed << false << 6;
    // A circle of parents (9 under 10, 10 under 9) is still shown.
    QTest::newRow("circle") << (tree + QList<TOrgChartLayoutNode>{{9, 10}, {10, 9}}) << false << 10;
}

void TestOrgChart::layoutDoesNotOverlap()
{
    QFETCH(QList<TOrgChartLayoutNode>, nodes);
    QFETCH(bool, rotated);
    QFETCH(int, shown);
    TOrgChartLayoutOptions options;
    options.Rotated = rotated;
    const TOrgChartPlacement placement = LayoutOrgChart(nodes, options);
    QCOMPARE(placement.Boxes.size(), shown);
    // The placement has to start at the origin: a box at a negative position or beyond Size fails,
    // even if it overlaps no other.
    const QRectF chart(QPointF(0, 0), placement.Size);
    const QList<int> keys = placement.Boxes.keys();
    for (int a : keys) {
        QVERIFY2(chart.contains(placement.Boxes[a]), qPrintable(QString::number(a)));
        // Takes each pair once and no box with itself. Boxes that only touch at an edge do not
        // count as intersecting.
        for (int b : keys)
            if (a < b)
                QVERIFY2(!placement.Boxes[a].intersects(placement.Boxes[b]),
                         qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
    }
    // Each shown box lies below (rotated: right of) the box above it.
    for (const TOrgChartLayoutNode& n : nodes) {
        // Boxes on the top level have no shown parent, and 5 and 6 are missing when 2 is
        // collapsed. 9 and 10 are left out because in a circle each is the other's parent, and
        // both cannot lie below.
        if (!placement.Boxes.contains(n.Key) || !placement.Boxes.contains(n.Parent) || n.Key > 8)
            continue;
        const QRectF child = placement.Boxes[n.Key], parent = placement.Boxes[n.Parent];
        QVERIFY(rotated ? child.left() > parent.right() : child.top() > parent.bottom());
    }
}

void TestOrgChart::droppedPersonsBecomeBoxesUnderTheBox()
{
    CompanyDb db;
    const int head = db.Box(-1);
    // A second box on the top level, to show that the persons go only to the box under the
    // pointer.
    const int other = db.Box(-1);
    auto form = OpenWindow(db);
    TGridTableView* grid = form->GridPersonView;
    // This selection is what the drop brings along; without it DropOnBox() would carry no persons.
    grid->selectAll();
    QCOMPARE(grid->SelectedDataSetRows().size(), 3);

    DropOnBox(form->OrgChart, head);

    // The box dropped on is the selected one afterwards, not one of the new boxes.
    QCOMPARE(form->OrgChart->Selected(), head);
    const QList<int> below = form->OrgChart->ChildrenOf(head);
    QCOMPARE(below.size(), 3);
    QVERIFY(form->OrgChart->ChildrenOf(other).isEmpty());
    // Each box has its person's department and position, and its text
    // names them; the boxes are committed.
    QStringList texts;
    for (int key : below)
        texts << form->OrgChart->NodeText(key);
    // Sorted because the order of the new boxes among themselves is not part of this test.
    texts.sort();
    QCOMPARE(texts, (QStringList{QStringLiteral("Anna\r\n- Vertrieb\r\n- Leitung"),
                                 QStringLiteral("Bert\r\n- Vertrieb\r\n- Assistenz"),
                                 QStringLiteral("Carl\r\n- Technik")}));
    // Carl has no position, so his row ends in a null before the colour, and his text above has
    // two lines instead of three.
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select ADRNUM, ABTEIL, POSITI, COLORS from T_AD00010 "
                                                      "where PARFLD = %1 order by ADRNUM")
                                           .arg(head)),
             (QStringList{QStringLiteral("%1|1|1|12632256").arg(db.Persons[0]),
                          QStringLiteral("%1|1|2|12632256").arg(db.Persons[1]),
                          QStringLiteral("%1|2|null|12632256").arg(db.Persons[2])}));
}

void TestOrgChart::insertedBoxGoesUnderTheSelectedBox_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("no box selected: top level") << false;
    QTest::newRow("under the selected box") << true;
}

void TestOrgChart::insertedBoxGoesUnderTheSelectedBox()
{
    QFETCH(bool, selected);
    CompanyDb db;
    const int head = db.Box(-1, db.Persons[0]);
    auto form = OpenWindow(db);
    // -1 clears the selection, so the new box has no parent to go to.
    form->OrgChart->SetSelected(selected ? head : -1);
    bool free = false;
    InBoxDialog([&](TAD_OrgChart_Form* dialog) {
        // Without an employee the department and position can be set freely;
        // boxDialogChoosesTheEmployee() checks that an employee locks them.
        free = dialog->EditABTEIL->isEnabled() && dialog->EditPOSITI->isEnabled()
            && dialog->EditPERSON->text().isEmpty();
    });
    form->InsertBox();
    QVERIFY(free);
    // The inserted box becomes the selected one, which is how the test learns its key.
    const int added = form->OrgChart->Selected();
    // In the second row head was selected before, so an unchanged selection would mean that
    // nothing was inserted.
    QVERIFY(added != head && form->OrgChart->HasNode(added));
    QCOMPARE(form->OrgChart->ParentOf(added), selected ? head : -1);
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select PARFLD, ADRNUM, COLORS from T_AD00010 where KEYFLD = %1")
                                           .arg(added)),
             QStringList{QStringLiteral("%1|-1|12632256").arg(selected ? head : -1)});
}

void TestOrgChart::boxDialogChoosesTheEmployee_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen: the person's department and position") << true;
    QTest::newRow("Keine Auswahl: a box without employee") << false;
}

void TestOrgChart::boxDialogChoosesTheEmployee()
{
    QFETCH(bool, choose);
    CompanyDb db;
    // Anna's box, with a department of its own (Anna's is 1).
    const int box = db.Box(-1, db.Persons[0]);
    // Department 2 differs from Anna's own, so the result tells whether choosing her takes her
    // values over the box's.
    IBSQL::Exec(db.Transaction(), QStringLiteral("update T_AD00010 set ABTEIL = 2 where KEYFLD = %1").arg(box));
    auto form = OpenWindow(db);
    form->OrgChart->SetSelected(box);
    bool enabledBefore = true, enabledAfter = !choose;
    QString shownBefore;
    InBoxDialog([&](TAD_OrgChart_Form* dialog) {
        enabledBefore = dialog->EditABTEIL->isEnabled();
        shownBefore = dialog->EditPERSON->text();
        // The chooser opens on top of the box dialog, so its handler is set from inside the first
        // one and before ChoosePerson(), which waits for the chooser.
        KcTest::OnNextModal([choose](QWidget* select) {
            auto* chooser = qobject_cast<TGlobal_Select_Form*>(select);
            QVERIFY(chooser);
            // The box's employee is preselected.
            (choose ? chooser->BitBtnOK : chooser->ButtonNoSelection)->click();
        });
        dialog->ChoosePerson();
        enabledAfter = dialog->EditABTEIL->isEnabled() && dialog->EditPOSITI->isEnabled();
    });
    form->EditBox();
    // As long as the box has an employee, department and position cannot be edited in it.
    QVERIFY(!enabledBefore);
    QCOMPARE(shownBefore, QStringLiteral("Anna"));
    QCOMPARE(enabledAfter, !choose);
    // Choosing Anna again replaces the box's department 2 by her 1 and adds her position 1. "Keine
    // Auswahl" sets the employee to -1 and leaves department 2 and the empty position as they
    // were.
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select ADRNUM, ABTEIL, POSITI from T_AD00010 where KEYFLD = %1")
                                           .arg(box)),
             QStringList{choose ? QStringLiteral("%1|1|1").arg(db.Persons[0]) : QStringLiteral("-1|2|null")});
    QCOMPARE(form->OrgChart->NodeText(box),
             choose ? QStringLiteral("Anna\r\n- Vertrieb\r\n- Leitung") : QStringLiteral("\r\n- Technik"));
}

void TestOrgChart::movingRefusesCircles()
{
    CompanyDb db;
    const int top = db.Box(-1);
    const int middle = db.Box(top);
    const int low = db.Box(middle);
    const int beside = db.Box(-1);
    auto form = OpenWindow(db);
    TDBOrgChart* chart = form->OrgChart;
    // low is two levels below top, so the check has to follow the whole line of parents and not
    // just the next one. A box under itself is refused as well.
    QVERIFY(!chart->MoveNode(top, low));
    QVERIFY(!chart->MoveNode(middle, middle));
    QVERIFY(chart->MoveNode(middle, beside));
    QCOMPARE(chart->ParentOf(middle), beside);
    // Only middle gets a new parent; low stays below it and so moves along.
    QCOMPARE(chart->ParentOf(low), middle);
    // -1 as the target means the top level, where beside already is; such a move still counts as
    // done.
    QVERIFY(chart->MoveNode(beside, -1));
    form->done(0);
    // Read after the window is closed. top still has -1, so the refused moves left nothing behind
    // in the table.
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select KEYFLD, PARFLD from T_AD00010 order by KEYFLD")),
             (QStringList{QStringLiteral("%1|-1").arg(top), QStringLiteral("%1|%2").arg(middle).arg(beside),
                          QStringLiteral("%1|%2").arg(low).arg(middle), QStringLiteral("%1|-1").arg(beside)}));
}

void TestOrgChart::collapseHidesTheBranch()
{
    CompanyDb db;
    const int top = db.Box(-1);
    const int middle = db.Box(top);
    const int low = db.Box(middle);
    const int beside = db.Box(top);
    auto form = OpenWindow(db);
    TDBOrgChart* chart = form->OrgChart;
    chart->SetSelected(low);

    chart->Collapse(middle);
    QVERIFY(chart->IsShown(top) && chart->IsShown(middle) && chart->IsShown(beside));
    QVERIFY(!chart->IsShown(low));
    // A hidden box cannot stay selected, so the selection goes from low up to middle, the box that
    // was collapsed.
    QCOMPARE(chart->Selected(), middle);
    chart->FullExpand();
    QVERIFY(chart->IsShown(low));
    chart->FullCollapse();
    // Collapsing only hides: all 4 boxes remain nodes of the chart, though just the one on the top
    // level is still shown.
    QCOMPARE(chart->NodeKeys().size(), 4);
    QVERIFY(chart->IsShown(top) && !chart->IsShown(middle) && !chart->IsShown(beside));
}

void TestOrgChart::deleteAsksAndRemovesTheBranch()
{
    CompanyDb db;
    const int top = db.Box(-1);
    const int middle = db.Box(top);
    const int low = db.Box(middle);
    const int beside = db.Box(top);
    auto form = OpenWindow(db);
    form->OrgChart->SetSelected(middle);
    {
        // Each answerer lives for one DeleteBox() call, so the texts it collects belong to that
        // call alone.
        KcTest::BoxAnswerer no({QMessageBox::No});
        form->DeleteBox();
        QCOMPARE(no.Texts, QStringList{QStringLiteral("Wirklich löschen?")});
    }
    QCOMPARE(form->OrgChart->NodeKeys().size(), 4);
    {
        KcTest::BoxAnswerer yes({QMessageBox::Yes});
        form->DeleteBox();
        // One question covers the whole branch; low is not asked about separately.
        QCOMPARE(yes.Texts.size(), 1);
    }
    // middle takes low with it, while beside, on the same level, stays. The table is compared
    // below, as the chart alone would not show what was stored.
    QCOMPARE(form->OrgChart->NodeKeys(), (QList<int>{top, beside}));
    QVERIFY(!form->OrgChart->HasNode(low));
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select KEYFLD from T_AD00010 order by KEYFLD")),
             (QStringList{QString::number(top), QString::number(beside)}));
}

void TestOrgChart::deletedAddressesLeaveNoBoxes()
{
    CompanyDb db;
    // Anna heads Bert's box, which heads a box without employee; Anna has a
    // second box on the top level.
    const int anna = db.Box(-1, db.Persons[0]);
    const int bert = db.Box(anna, db.Persons[1]);
    const int vacant = db.Box(bert);
    const int annaAgain = db.Box(-1, db.Persons[0]);
    const int underAgain = db.Box(annaAgain);
    auto form = OpenWindow(db);
    // No grid selection is made here: the current row, Bert's, is the one that DeletePersons()
    // takes.
    QVERIFY(form->T_AD00001->Locate(QStringLiteral("ADRNUM"), db.Persons[1]));
    {
        KcTest::BoxAnswerer yes({QMessageBox::Yes});
        form->DeletePersons();
    }
    // Bert's box goes; the box below it moves up to Anna's.
    QCOMPARE(form->OrgChart->ParentOf(vacant), anna);
    QVERIFY(!form->OrgChart->HasNode(bert));
    QCOMPARE(db.Boxes(), (QStringList{QStringLiteral("%1>-1").arg(anna), QStringLiteral("%1>%2").arg(vacant).arg(anna),
                                      QStringLiteral("%1>-1").arg(annaAgain),
                                      QStringLiteral("%1>%2").arg(underAgain).arg(annaAgain)}));

    // Anna's two boxes go, their boxes below come to the top level.
    IBSQL::Exec(db.Transaction(), QStringLiteral("delete from T_AD00001 where ADRNUM = :A"),
                {{QStringLiteral("A"), db.Persons[0]}});
    // The address was deleted by plain SQL, past the window, so the database itself removes the
    // boxes and lifts those below. vacant had come under Anna's first box before, underAgain was
    // under her second.
    QCOMPARE(db.Boxes(), (QStringList{QStringLiteral("%1>-1").arg(vacant), QStringLiteral("%1>-1").arg(underAgain)}));
    // The company takes its whole chart with it.
    IBSQL::Exec(db.Transaction(), QStringLiteral("delete from T_AD00001 where ADRNUM = :A"),
                {{QStringLiteral("A"), db.Company}});
    // The two boxes left have no employee, so it is their PARNUM, the company, that ties them to
    // the deleted address.
    QVERIFY(db.Boxes().isEmpty());
}

void TestOrgChart::exportWritesAPicture()
{
    CompanyDb db;
    const int top = db.Box(-1, db.Persons[0]);
    db.Box(top, db.Persons[1]);
    db.Box(top);
    auto form = OpenWindow(db);
    QTemporaryDir dir;
    // The same call writes all three formats; only the ending of the file name differs.
    for (const char* name : {"chart.png", "chart.jpg", "chart.bmp"}) {
        const QString file = dir.filePath(QLatin1String(name));
        QVERIFY(form->OrgChart->SaveToFile(file));
        QImageReader reader(file);
        // The size comes from the file as written. A file the reader cannot read gives an invalid
        // size and fails the comparison.
        const QSize size = reader.size();
        QCOMPARE(size, form->OrgChart->Picture().size());
        // The two boxes under top lie side by side and form a second level, hence the factor two
        // in both directions.
        QVERIFY(size.width() >= 2 * 100 && size.height() >= 2 * 60);
    }
    // The picture shows the box's colour (silver) inside its frame, below its text.
    const QImage picture = form->OrgChart->Picture();
    const QRectF box = form->OrgChart->NodeRect(top);
    // The colour written by Box(), 12632256, is 0xC0C0C0. The point 8 in from the left and 8 up
    // from the bottom keeps clear of the frame and the text. Box coordinates serve as picture
    // coordinates here, so both must share one origin and scale.
    QCOMPARE(picture.pixelColor(box.left() + 8, box.bottom() - 8).rgb(), QColor(0xC0, 0xC0, 0xC0).rgb());
    // A folder that does not exist is not created; the call reports false.
    QVERIFY(!form->OrgChart->SaveToFile(dir.filePath(QStringLiteral("missing/chart.png"))));
}

void TestOrgChart::readOnlyChartOffersNoEditing()
{
    CompanyDb db;
    const int box = db.Box(-1);
    // ANNA has all rights on the addresses and only reads the chart table, yet the two person
    // actions must be hidden along with the box actions.
    for (const char* grant : {"grant select on T_AD00010 to ANNA", "grant all on T_AD00001 to ANNA"})
        IBSQL::Exec(db.Transaction(), QString::fromUtf8(grant));
    // The grants must be committed before ANNA's connection can count on them.
    db.Transaction()->CommitRetaining();
    // ANNA reads the chart only.
    KcTest::UnbindMainConnection();
    auto anna = db.Connect(QStringLiteral("ANNA"));
    // Declared after the connection it uses, so it is destroyed before it.
    IBTransaction annaTr;
    annaTr.SetDefaultDatabase(anna.get());
    KcTest::BindMainConnection(anna.get(), &annaTr, QStringLiteral("ANNA"));
    {
        // The inner block destroys the window while ANNA's connection is still bound, before her
        // transaction is ended.
        auto form = OpenWindow(db);
        QCOMPARE(form->OrgChart->NodeKeys(), QList<int>{box});
        for (QAction* action :
             {form->PersonAdd, form->PersonDelete, form->MenuOrgInsert, form->MenuOrgEdit, form->MenuOrgDelete})
            QVERIFY2(!action->isVisible(), qPrintable(action->objectName()));
        QVERIFY(!form->OrgChart->AllowMoving);
        // With a box selected the keys would have something to work on, so their silence is not
        // due to a missing selection.
        form->OrgChart->SetSelected(box);
        KcTest::BoxAnswerer boxes;
        for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_Delete})
            QTest::keyClick(form.get(), Qt::Key(key));
        // Any box would have left its text here, such as the question that
        // deleteAsksAndRemovesTheBranch() expects.
        QVERIFY(boxes.Texts.isEmpty());
        QCOMPARE(form->OrgChart->NodeKeys(), QList<int>{box});
    }
    // Reading may have left a transaction open; it is ended before the connection goes away.
    if (annaTr.InTransaction())
        annaTr.Commit();
    KcTest::UnbindMainConnection();
    // anna and annaTr are locals of this function, so the main connection must not stay bound to
    // them. It goes back to the fixture's own.
    KcTest::BindMainConnection(db.Database(), db.Transaction(), QStringLiteral("SYSDBA"));
}

KC_TEST_MAIN(TestOrgChart)
#include "tst_orgchart.moc"
