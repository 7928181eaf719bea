// Grid mode decided by a count beside: the view shows its first rows at
// once, in grid mode, and a count on a worker thread decides whether the
// rows are few enough to be held whole, sorted and grouped. What the user
// does before the count comes (scrolling, selecting, sorting, the last
// record, editing, closing) is kept or decides at once.
#include <QtTest>

#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"

#include <QHeaderView>
#include <QThreadPool>

using KcTest::CreateNumberedTable;
using KcTest::Tester;

namespace {

const QString CountFormat = QStringLiteral("Anzahl: #,###,##0");
constexpr int Rows = 3000;

// T_NUM of Rows rows ("Zeile 1" ..) in a grid sorted by NAME descending,
// opened as the list windows open theirs: in grid mode, then the decision
// asked for with the limit.
struct CountedList {
    CountedList(KcTest::TestDatabase& db, int limit, const std::function<void(CountedList&)>& beforeOpen = {})
        : source(&table)
    {
        table.Database = db.Database();
        table.Transaction = db.Transaction();
        table.TableName = "T_NUM";
        view->setObjectName(QStringLiteral("Grid1View"));
        view->SetDataSource(&source);
        view->FooterSummaryItems = {{QStringLiteral("NAME"), TGridSummaryKind::Count, CountFormat}};
        view->SummariesChanged();
        grid.AddLevel(view);
        grid.resize(600, 400);
        tester = KcTest::Watch(view->ViewModel(), false);
        if (beforeOpen)
            beforeOpen(*this);
        view->SetGridMode(true, limit);
        table.Open();
        view->CreateAllColumns();
        view->SetSortOrder(view->ColumnByFieldName("NAME"), TGridSortOrder::Descending);
        view->DataController()->RequestGridModeByRecordLimit(limit);
    }
    bool Pending() const { return view->DataController()->GridModePending(); }
    // The NAME of the record in a view row.
    QString NameAt(int viewRow) const
    {
        return table.RowValue(view->ViewModel()->DataSetRow(viewRow), table.FieldByName("NAME")->Index()).toString();
    }
    IBTable table;
    TDataSource source;
    TGrid grid;
    TGridTableView* view = new TGridTableView;
    Tester tester;
};

// Lets every count that runs end and its answer arrive.
void CountsEnded()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace

class TestGridModeCount : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void firstScreenBeforeTheCount_data();
    void firstScreenBeforeTheCount();
    void scrolledAndSelectedRecordsStay();
    void recordFoundFarDownStays();
    void sortingByAClickDecidesAtOnce();
    void lastRecordDecidesAtOnce_data();
    void lastRecordDecidesAtOnce();
    void recordBeingEditedHoldsTheDecision();
    void reopenedWhileCountingCountsAnew();
    void viewGoesWhileCounting();
    void noCountBesideDecidesHere();
    void footerKeepsTheLimit();
};

void TestGridModeCount::firstScreenBeforeTheCount_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("large");
    QTest::newRow("fewer rows than the limit") << 5000 << false;
    QTest::newRow("more rows than the limit") << 1000 << true;
}

void TestGridModeCount::firstScreenBeforeTheCount()
{
    QFETCH(int, limit);
    QFETCH(bool, large);
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    CountedList l(db, limit);
    // The first screen: painted from the first block, in the dataset's
    // order, before the count is known; the footer shows no count yet.
    QVERIFY(l.Pending());
    QVERIFY(l.view->GridMode());
    QVERIFY(!l.table.AllFetched());
    QCOMPARE(l.view->ViewModel()->rowCount(), l.table.RecordCount());
    QCOMPARE(l.NameAt(0), QString("Zeile 1"));
    l.grid.grab();
    QCOMPARE(l.view->FooterText("NAME"), QString());
    QVERIFY(l.Pending());
    QVERIFY(!l.table.AllFetched());

    // The count comes: few rows are held whole and sorted, many stay in
    // grid mode; the footer counts them right.
    QTRY_VERIFY(!l.Pending());
    QCOMPARE(l.view->GridMode(), large);
    if (large) {
        QCOMPARE(l.view->GridModeBufferCount(), limit);
        QCOMPARE(l.table.WindowSize(), limit);
        QVERIFY(!l.table.AllFetched());
        QCOMPARE(l.NameAt(0), QString("Zeile 1"));
        QCOMPARE(l.view->FooterText("NAME"), QString("Anzahl: > 1.000"));
    } else {
        QCOMPARE(l.table.WindowSize(), 0);
        QVERIFY(l.table.AllFetched());
        QCOMPARE(l.view->ViewModel()->rowCount(), Rows);
        QCOMPARE(l.NameAt(0), QString("Zeile 999"));
        QCOMPARE(l.view->horizontalHeader()->sortIndicatorSection(), l.view->ColumnByFieldName("NAME")->Index());
    }
    QTRY_COMPARE(l.view->FooterText("NAME"), QString("Anzahl: 3.000"));
    // A record posted afterwards counts at once.
    l.table.Append();
    l.table.FieldByName("ID")->SetAsInteger(Rows + 1);
    l.table.FieldByName("NAME")->SetAsString("Neu");
    l.table.Post();
    QCOMPARE(l.view->FooterText("NAME"), QString("Anzahl: 3.001"));
}

void TestGridModeCount::scrolledAndSelectedRecordsStay()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    CountedList l(db, 5000, [](CountedList& l) { l.view->SetMultiSelect(true); });
    QVERIFY(l.Pending());
    // Scrolled down (the next block fetched) and three records selected,
    // the last of them focused.
    const int first = l.table.RecordCount();
    l.view->model()->fetchMore({});
    QVERIFY(l.table.RecordCount() > first);
    QVERIFY(!l.table.AllFetched());
    QItemSelectionModel* selection = l.view->selectionModel();
    selection->clearSelection();
    for (int row : {300, 120, 7})
        selection->setCurrentIndex(l.view->ViewModel()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(l.Pending());
    QCOMPARE(l.table.FieldByName("ID")->AsInteger(), 8);

    QTRY_VERIFY(!l.Pending());
    QVERIFY(!l.view->GridMode());
    QCOMPARE(l.NameAt(0), QString("Zeile 999"));
    // The same records, now where the sorting put them.
    QList<int> ids;
    for (int row : l.view->SelectedDataSetRows())
        ids << l.table.RowValue(row, 0).toInt();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, QList<int>({8, 121, 301}));
    QCOMPARE(l.table.FieldByName("ID")->AsInteger(), 8);
    QCOMPARE(l.view->ViewModel()->DataSetRow(l.view->currentIndex().row()), l.table.CurrentRow());
}

// A find far down the list while the count runs reads the rows around the
// record found; the list turning out small reads its rows from the head,
// and the record found stays the current one.
void TestGridModeCount::recordFoundFarDownStays()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    CountedList l(db, 5000);
    QVERIFY(l.Pending());
    QVERIFY(l.table.GoToSourceRow(Rows - 100));
    QVERIFY(l.table.WindowStart() > 0);
    const int found = l.table.FieldByName("ID")->AsInteger();
    QTRY_VERIFY(!l.Pending());
    QVERIFY(!l.view->GridMode());
    QCOMPARE(l.table.WindowStart(), 0);
    QCOMPARE(l.table.FieldByName("ID")->AsInteger(), found);
    QCOMPARE(l.view->ViewModel()->DataSetRow(l.view->currentIndex().row()), l.table.CurrentRow());
}

void TestGridModeCount::sortingByAClickDecidesAtOnce()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    CountedList l(db, 5000);
    QVERIFY(l.Pending());
    // The click cannot wait for the count: the rows are counted here and
    // sorted by the column clicked.
    l.view->horizontalHeader()->sectionClicked(l.view->ColumnByFieldName("ID")->Index());
    QVERIFY(!l.Pending());
    QVERIFY(!l.view->GridMode());
    QCOMPARE(l.view->SortedColumns(), QList<TGridColumn*>({l.view->ColumnByFieldName("ID")}));
    QCOMPARE(l.view->ViewModel()->rowCount(), Rows);
    QCOMPARE(l.table.RowValue(l.view->ViewModel()->DataSetRow(Rows - 1), 0).toInt(), Rows);
    QCOMPARE(l.view->FooterText("NAME"), QString("Anzahl: 3.000"));
    CountsEnded();
    QCOMPARE(l.view->SortedColumns(), QList<TGridColumn*>({l.view->ColumnByFieldName("ID")}));
}

void TestGridModeCount::lastRecordDecidesAtOnce_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<int>("recNo");
    // Few rows: the last of the sorted rows, all fetched from the head.
    QTest::newRow("fewer rows than the limit") << 5000 << "Zeile 1" << 1;
    // Many rows: the tail of the source read as a window.
    QTest::newRow("more rows than the limit") << 1000 << "Zeile 3000" << Rows;
}

void TestGridModeCount::lastRecordDecidesAtOnce()
{
    QFETCH(int, limit);
    QFETCH(QString, lastName);
    QFETCH(int, recNo);
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    CountedList l(db, limit);
    QVERIFY(l.Pending());
    QTest::keyClick(l.view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!l.Pending());
    QCOMPARE(l.table.FieldByName("NAME")->AsString(), lastName);
    QCOMPARE(l.table.RecNo(), recNo);
    QCOMPARE(l.NameAt(l.view->currentIndex().row()), lastName);
    QCOMPARE(l.table.WindowStart() > 0, limit < Rows);
}

void TestGridModeCount::recordBeingEditedHoldsTheDecision()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    CountedList l(db, 5000);
    l.table.Edit();
    l.table.FieldByName("NAME")->SetAsString("Geändert");
    // The count came; the record being edited keeps its value and its place.
    CountsEnded();
    QVERIFY(l.Pending());
    QVERIFY(l.table.Editing());
    QCOMPARE(l.table.FieldByName("NAME")->AsString(), QString("Geändert"));
    QCOMPARE(l.NameAt(0), QString("Geändert"));
    // Posted: decided as soon as the post is done, the record stored and
    // sorted in.
    l.table.Post();
    QCoreApplication::processEvents();
    QVERIFY(!l.Pending());
    QVERIFY(!l.view->GridMode());
    QCOMPARE(l.NameAt(Rows - 1), QString("Geändert"));
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select NAME from T_NUM where ID = 1").toString(),
             QString("Geändert"));
    QCOMPARE(l.view->FooterText("NAME"), QString("Anzahl: 3.000"));
}

void TestGridModeCount::reopenedWhileCountingCountsAnew()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    CountedList l(db, 2500);
    QVERIFY(l.Pending());
    // Closed while counting: the answer is for rows no longer open; the
    // decision waits for the next opening and counts that.
    l.table.Close();
    CountsEnded();
    QVERIFY(l.Pending());
    QVERIFY(l.view->GridMode());
    l.table.Filter = "ID <= 2000";
    l.table.Filtered = true;
    l.table.Open();
    QVERIFY(l.Pending());
    // A refused attachment can take seconds on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(!l.Pending(), 60000);
    QVERIFY(!l.view->GridMode());
    QCOMPARE(l.view->FooterText("NAME"), QString("Anzahl: 2.000"));
    QCOMPARE(l.view->ViewModel()->rowCount(), 2000);
}

void TestGridModeCount::viewGoesWhileCounting()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    IBTable table;
    table.Database = db.Database();
    table.Transaction = db.Transaction();
    table.TableName = "T_NUM";
    {
        TDataSource source(&table);
        TGrid grid;
        auto* view = new TGridTableView;
        view->SetDataSource(&source);
        grid.AddLevel(view);
        view->SetGridMode(true, 5000);
        table.Open();
        view->CreateAllColumns();
        view->DataController()->RequestGridModeByRecordLimit(5000);
        QVERIFY(view->DataController()->GridModePending());
    }
    // The answer finds no view; the dataset goes on and reads its rows
    // from the head.
    CountsEnded();
    QVERIFY(table.Active());
    QVERIFY(!table.AllFetched());
    table.Last();
    QCOMPARE(table.RecNo(), Rows);
    QCOMPARE(table.WindowStart(), 0);
}

void TestGridModeCount::noCountBesideDecidesHere()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    // Connected already; a second connection finds no file.
    db.Database()->DatabaseName += QStringLiteral(".fehlt");
    CountedList l(db, 5000);
    QVERIFY(l.Pending());
    // A refused attachment can take seconds on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(!l.Pending(), 60000);
    QVERIFY(!l.view->GridMode());
    QCOMPARE(l.NameAt(0), QString("Zeile 999"));
    QCOMPARE(l.view->FooterText("NAME"), QString("Anzahl: 3.000"));
}

// A list whose source says the limit is enough: the count that decided
// grid mode settles the footer at the limit, and nothing counts further.
void TestGridModeCount::footerKeepsTheLimit()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), Rows);
    CountedList l(db, 1000, [](CountedList& l) {
        l.view->FooterSourceCount = [] {
            return TGridTableView::TSourceCount{TGridTableView::TSourceCount::Limit, 0};
        };
    });
    QVERIFY(l.Pending());
    QTRY_VERIFY(!l.Pending());
    QVERIFY(l.view->GridMode());
    QVERIFY(!l.table.AllFetched());
    QCOMPARE(l.view->FooterText("NAME"), QString("Anzahl: > 1.000"));
    QVERIFY(!l.view->FooterCounting());
    QTest::qWait(200);
    QCOMPARE(l.view->FooterText("NAME"), QString("Anzahl: > 1.000"));
    // A small result: the count that decided gives the footer its number.
    db.Transaction()->CommitRetaining();
    l.table.Close();
    l.table.Filter = "ID <= 500";
    l.table.Filtered = true;
    l.table.Open();
    l.view->SetGridMode(true, 1000);
    l.view->DataController()->RequestGridModeByRecordLimit(1000);
    QTRY_VERIFY(!l.Pending());
    QVERIFY(!l.view->GridMode());
    QCOMPARE(l.view->FooterText("NAME"), QString("Anzahl: 500"));
    QVERIFY(!l.view->FooterCounting());
}

KC_TEST_MAIN(TestGridModeCount)
#include "tst_gridmodecount.moc"
