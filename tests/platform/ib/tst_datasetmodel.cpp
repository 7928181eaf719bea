// The table model over a dataset: rows arrive block by block, the model
// follows inserts, deletes and refreshes, and edits go into the dataset
// without posting. A model tester watches every model.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QTableView>

using KcTest::CreateNumberedTable;

namespace {

// A model over a dataset, with a tester that fails the test on any breach
// of the model rules.
struct Watched {
    explicit Watched(TDataSet* ds) : source(ds)
    {
        model.SetDataSource(&source);
        tester = std::make_unique<QAbstractItemModelTester>(&model,
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The tester would fetch from inside its own reset handler, before it
        // takes the reset as finished; the tests fetch themselves instead.
        tester->setUseFetchMore(false);
    }
    TDataSource source;
    TDataSetModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    QString Text(int row, const QString& field) const
    {
        return model.index(row, model.ColumnOf(field)).data().toString();
    }
};


// A private copy of the database with T_NUM of that many rows and a table
// dataset on it.
struct TableDb : KcTest::TestDatabase {
    explicit TableDb(int rows)
    {
        CreateNumberedTable(Transaction(), rows);
        t.Database = Database();
        t.TableName = "T_NUM";
    }
    IBTable t;
};

} // namespace

class TestDataSetModel : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void rowsArriveBlockByBlock();
    void rolesAndHeaders();
    void editingGoesIntoTheDatasetWithoutPost();
    void rowsFollowTheDataset();
    void editableOnlyWhereTheDatasetCanWrite_data();
    void editableOnlyWhereTheDatasetCanWrite();
};

void TestDataSetModel::rowsArriveBlockByBlock()
{
    TableDb db(2000);
    IBTable& t = db.t;
    t.FetchBlock = 100;
    Watched w(&t);
    QCOMPARE(w.model.rowCount(), 0);
    t.Open();
    QCOMPARE(w.model.rowCount(), 100);
    QCOMPARE(w.model.columnCount(), 2);
    QVERIFY(w.model.canFetchMore({}));

    QSignalSpy inserted(&w.model, &QAbstractItemModel::rowsInserted);
    w.model.fetchMore({});
    QCOMPARE(w.model.rowCount(), 200);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 100);
    QCOMPARE(inserted.first().at(2).toInt(), 199);
    QCOMPARE(w.Text(199, "NAME"), QString("Zeile 200"));
    // Not while the dataset's controls are disabled (a refresh, a search):
    // the views take its rows afresh at the end.
    {
        const TControlsOff off(&t);
        QVERIFY(!w.model.canFetchMore({}));
        w.model.fetchMore({});
        QCOMPARE(t.RecordCount(), 200);
    }
    QVERIFY(w.model.canFetchMore({}));

    // The dataset's own fetching shows as well.
    t.SetRecNo(450);
    QCOMPARE(w.model.rowCount(), 500);

    // A grid scrolled to its end asks for the next block.
    QTableView view;
    view.setModel(&w.model);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QTRY_COMPARE(w.model.rowCount(), 600);

    t.Last();
    QCOMPARE(w.model.rowCount(), 2000);
    QVERIFY(!w.model.canFetchMore({}));
}

void TestDataSetModel::rolesAndHeaders()
{
    TMemTable m;
    m.AddField("NR", TFieldType::ftInteger);
    TField* amount = m.AddField("BETRAG", TFieldType::ftBCD);
    TField* hidden = m.AddField("INTERN", TFieldType::ftString, 10);
    amount->DisplayFormat = "#,##0.00";
    amount->DisplayLabel = "Betrag in €";
    hidden->Visible = false;
    m.Open();
    m.Append();
    m.FieldByName("NR")->SetValue(1);
    amount->SetValue(1234.5);
    m.Post();

    Watched w(&m);
    QCOMPARE(w.model.columnCount(), 2);
    const QModelIndex cell = w.model.index(0, 1);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), QString("1.234,50"));
    QCOMPARE(cell.data(Qt::EditRole).toDouble(), 1234.5);
    QCOMPARE(cell.data(TDataSetModel::ValueRole).toDouble(), 1234.5);
    QCOMPARE(Qt::Alignment(cell.data(Qt::TextAlignmentRole).toInt()), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(w.model.headerData(1, Qt::Horizontal).toString(), QString("Betrag in €"));
    QCOMPARE(w.model.headerData(0, Qt::Horizontal).toString(), QString("NR"));
    QCOMPARE(w.model.headerData(0, Qt::Vertical).toInt(), 1);

    // Chosen columns, hidden ones included, in the order given.
    w.model.SetColumns({"INTERN", "nr"});
    QCOMPARE(w.model.columnCount(), 2);
    QCOMPARE(w.model.FieldAt(0), hidden);
    QCOMPARE(w.model.ColumnOf("NR"), 1);
    QCOMPARE(w.model.ColumnOf("BETRAG"), -1);
}

void TestDataSetModel::editingGoesIntoTheDatasetWithoutPost()
{
    TableDb db(3);
    IBTransaction* tr = db.Transaction();
    IBTable& t = db.t;
    t.Open();
    Watched w(&t);
    QSignalSpy changed(&w.model, &QAbstractItemModel::dataChanged);
    const int name = w.model.ColumnOf("NAME");

    // The same value again: no edit.
    QVERIFY(w.model.setData(w.model.index(0, name), "Zeile 1"));
    QCOMPARE(t.State(), TDataSetState::dsBrowse);

    QVERIFY(w.model.setData(w.model.index(1, name), "zwei"));
    QCOMPARE(t.CurrentRow(), 1);
    QCOMPARE(t.State(), TDataSetState::dsEdit);
    QCOMPARE(w.Text(1, "NAME"), QString("zwei"));
    QVERIFY(!changed.isEmpty());
    QCOMPARE(IBSQL::SelectValue(tr, "select NAME from T_NUM where ID = 2").toString(), QString("Zeile 2"));

    // Editing another row posts the first one (the cursor moves).
    QVERIFY(w.model.setData(w.model.index(2, name), "drei"));
    QCOMPARE(t.CurrentRow(), 2);
    QCOMPARE(IBSQL::SelectValue(tr, "select NAME from T_NUM where ID = 2").toString(), QString("zwei"));
    t.Post();
    QCOMPARE(IBSQL::SelectValue(tr, "select NAME from T_NUM where ID = 3").toString(), QString("drei"));

    // A number typed as German text.
    QVERIFY(w.model.setData(w.model.index(0, w.model.ColumnOf("ID")), "1.000"));
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 1000);
    t.Cancel();
    QCOMPARE(w.Text(0, "ID"), QString("1"));
}

void TestDataSetModel::rowsFollowTheDataset()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    CreateNumberedTable(tr, 5);
    IBQuery q;
    q.Database = db.Database();
    q.UpdateTable = "T_NUM";
    q.SetSQL("select * from T_NUM order by ID");
    q.Open();
    Watched w(&q);
    QSignalSpy resets(&w.model, &QAbstractItemModel::modelReset);

    q.SetRecNo(2);
    q.Insert();
    QCOMPARE(w.model.rowCount(), 6);
    QCOMPARE(w.Text(1, "NAME"), QString());
    QCOMPARE(w.Text(2, "NAME"), QString("Zeile 2"));
    q.FieldByName("ID")->SetValue(42);
    QCOMPARE(w.Text(1, "ID"), QString("42"));
    q.Cancel();
    QCOMPARE(w.model.rowCount(), 5);
    QCOMPARE(w.Text(1, "NAME"), QString("Zeile 2"));

    q.Append();
    q.FieldByName("ID")->SetValue(6);
    q.FieldByName("NAME")->SetValue("neu");
    q.Post();
    QCOMPARE(w.model.rowCount(), 6);
    QCOMPARE(w.Text(5, "NAME"), QString("neu"));

    q.SetRecNo(3);
    q.Delete();
    QCOMPARE(w.model.rowCount(), 5);
    QCOMPARE(w.Text(2, "NAME"), QString("Zeile 4"));
    QCOMPARE(resets.count(), 0);

    IBSQL::Exec(tr, "insert into T_NUM values (7, 'sieben')");
    q.Refresh();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(w.model.rowCount(), 6);

    // Other columns: the model takes the new fields.
    q.SetSQL("select NAME, ID, ID * 2 as DOPPELT from T_NUM order by ID");
    QCOMPARE(w.model.rowCount(), 0);
    q.Open();
    QCOMPARE(w.model.columnCount(), 3);
    QCOMPARE(w.Text(0, "DOPPELT"), QString("2"));
    q.Close();
    QCOMPARE(w.model.rowCount(), 0);
}

void TestDataSetModel::editableOnlyWhereTheDatasetCanWrite_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("datasetReadOnly");
    QTest::addColumn<bool>("fieldReadOnly");
    QTest::addColumn<bool>("editable");
    QTest::newRow("data field") << "NAME" << false << false << true;
    QTest::newRow("read-only dataset") << "NAME" << true << false << false;
    QTest::newRow("read-only field") << "NAME" << false << true << false;
    QTest::newRow("calculated field") << "LABEL" << false << false << false;
}

void TestDataSetModel::editableOnlyWhereTheDatasetCanWrite()
{
    QFETCH(QString, field);
    QFETCH(bool, datasetReadOnly);
    QFETCH(bool, fieldReadOnly);
    QFETCH(bool, editable);
    TableDb db(2);
    IBTable& t = db.t;
    t.ReadOnly = datasetReadOnly;
    t.AddCalculatedField("LABEL", TFieldType::ftString, 20);
    t.OnCalcFields = [](TDataSet* ds) { ds->FieldByName("LABEL")->SetValue("#" + ds->FieldByName("ID")->AsString()); };
    t.Open();
    t.FieldByName(field)->ReadOnly = fieldReadOnly;
    Watched w(&t);
    const QModelIndex cell = w.model.index(1, w.model.ColumnOf(field));
    QCOMPARE(bool(w.model.flags(cell) & Qt::ItemIsEditable), editable);
    QCOMPARE(w.model.setData(cell, "x"), editable);
    QCOMPARE(t.State(), editable ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
    QCOMPARE(w.Text(1, "LABEL"), QString("#2"));
}

KC_TEST_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
