// Grid mode: a view over a dataset with more rows than MaxRecords keeps only
// a buffer of rows; deciding that counts the rows in the database and does
// not fetch them. A grid view does not wait for the count.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QTableView>

// Both tests open a table, attach a view and call SetGridMode with a chosen
// MainConnector.MaxRecords. For a plain QTableView the decision is there when the call returns and
// is kept in dynamic properties of the view; a TGridTableView starts in grid mode and settles it
// once the count arrives. In both cases the dataset must not have fetched all its rows just to be
// counted.
class TestGridMode : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void thresholds_data();
    void thresholds();
    void gridViewDecidesBeside_data();
    void gridViewDecidesBeside();
};

void TestGridMode::thresholds_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("maxRecords");
    QTest::addColumn<int>("buffer");
    QTest::newRow("at the threshold") << 10000 << 10000 << 0;
    // The limit itself becomes the size of the buffer: 10001 rows against 10000 give a buffer of
    // 10000, while exactly 10000 rows need none.
    QTest::newRow("one above") << 10001 << 10000 << 10000;
    // A limit of 0 switches the check off, however many rows there are.
    QTest::newRow("no threshold") << 10001 << 0 << 0;
}

void TestGridMode::thresholds()
{
    QFETCH(int, rows);
    QFETCH(int, maxRecords);
    QFETCH(int, buffer);
    KcTest::TestDatabase db;
    IBSQL::Exec(db.Transaction(), "create table TG (ID integer not null primary key, TXT varchar(20))");
    // The new table has to be committed before the block below can insert into it.
    db.Transaction()->CommitRetaining();
    // One block run by the server inserts all the rows, which spares a round trip for each of up
    // to 10001 inserts.
    IBSQL::Exec(db.Transaction(), QStringLiteral("execute block as declare i integer = 1; begin "
                                                 "while (i <= %1) do begin insert into TG values (:i, 'x'); "
                                                 "i = i + 1; end end")
                                      .arg(rows));
    db.Transaction()->CommitRetaining();

    IBTable table;
    table.Database = db.Database();
    table.Transaction = db.Transaction();
    table.TableName = "TG";
    table.Open();
    TDataSource source(&table);
    TDataSetModel model;
    model.SetDataSource(&source);
    QTableView view;
    view.setModel(&model);

    MainConnector.MaxRecords = maxRecords;
    TGlobal_Layout_Form::SetGridMode(&view);
    QCOMPARE(view.property("GridModeBufferCount").toInt(), buffer);
    QCOMPARE(view.property("GridMode").toBool(), buffer > 0);
    QVERIFY(!table.AllFetched());
    QVERIFY(table.RecordCount() < rows);
    QCOMPARE(table.SourceRecordCount(), rows);
    // A limited count stops at the limit and still fetches nothing.
    QCOMPARE(table.SourceRecordCount(7), std::min(7, rows));
    QCOMPARE(table.SourceRecordCount(rows + 5), rows);
    QVERIFY(!table.AllFetched());
}

void TestGridMode::gridViewDecidesBeside_data()
{
    QTest::addColumn<int>("maxRecords");
    QTest::addColumn<int>("buffer");
    // The table has 3000 rows, so a limit of 1000 ends in grid mode with a buffer of 1000 and a
    // limit of 5000 ends without it.
    QTest::newRow("more rows than the limit") << 1000 << 1000;
    QTest::newRow("fewer rows than the limit") << 5000 << 0;
}

void TestGridMode::gridViewDecidesBeside()
{
    QFETCH(int, maxRecords);
    QFETCH(int, buffer);
    KcTest::TestDatabase db;
    KcTest::CreateNumberedTable(db.Transaction(), 3000);
    IBTable table;
    table.Database = db.Database();
    table.Transaction = db.Transaction();
    table.TableName = "T_NUM";
    table.Open();
    TDataSource source(&table);
    TGridTableView view;
    view.SetDataSource(&source);
    view.CreateAllColumns();

    const int limit = MainConnector.MaxRecords;
    MainConnector.MaxRecords = maxRecords;
    TGlobal_Layout_Form::SetGridMode(&view);
    // The earlier limit is back before the count arrives, so the buffer expected below rests on
    // the limit that was in force when SetGridMode was called.
    MainConnector.MaxRecords = limit;
    // The first rows show in grid mode at once; the count comes later.
    QVERIFY(view.DataController()->GridModePending());
    // Grid mode is on at first in both rows, also in the one that ends with a buffer of 0.
    QVERIFY(view.GridMode());
    QVERIFY(!table.AllFetched());
    // QTRY_VERIFY runs the event loop while it waits, which lets the result of the count reach the
    // controller.
    QTRY_VERIFY(!view.DataController()->GridModePending());
    QCOMPARE(view.GridModeBufferCount(), buffer);
    QCOMPARE(view.GridMode(), buffer > 0);
    // The dataset's window has to agree with the view's buffer, including the 0 when grid mode is
    // off.
    QCOMPARE(table.WindowSize(), buffer);
}

KC_TEST_MAIN(TestGridMode)
#include "tst_gridmode.moc"
