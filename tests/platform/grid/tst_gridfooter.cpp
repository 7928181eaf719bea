// The summaries of the table views (footer and group rows), the fixed band
// of banded views and the card options.
#include <QtTest>

#include "support/DbFixture.h"
#include "support/PaintRecorder.h"
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridCardView.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridDataController.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QThreadPool>

using KcTest::CreateNumberedTable;
using KcTest::PeopleTable;
using KcTest::Tester;

namespace {

const QString CountFormat = QStringLiteral("Anzahl: #,###,##0");

} // namespace

class TestGridFooter : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void summaryText_data();
    void summaryText();
    void footerCountsTheRowsInTheDatabase();
    void footerCountsTheSourceAsReopened();
    void viewGoesWhileCounting();
    void scrolledGridGoesWithItsFooter();
    void groupRowsShowTheirCount();
    void groupSummariesByKind_data();
    void groupSummariesByKind();
    void groupFooterFollowsTheExpandedGroup();
    void amountsAreSummedExactly();
    void cardsHideEmptyRows();
    void fixedBandStaysAtTheLeftEdge();
    void summaryWiderThanItsColumn_data();
    void summaryWiderThanItsColumn();
};

void TestGridFooter::summaryText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("moreThan");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0.0 << false << "Anzahl: 0";
    QTest::newRow("small") << 7.0 << false << "Anzahl: 7";
    QTest::newRow("thousands") << 12345.0 << false << "Anzahl: 12.345";
    QTest::newRow("millions") << 1234567.0 << false << "Anzahl: 1.234.567";
    QTest::newRow("more than") << 10000.0 << true << "Anzahl: > 10.000";
}

void TestGridFooter::summaryText()
{
    QFETCH(double, value);
    QFETCH(bool, moreThan);
    QFETCH(QString, text);
    QCOMPARE(SummaryText({QStringLiteral("X"), TGridSummaryKind::Count, CountFormat}, value, moreThan), text);
}

void TestGridFooter::footerCountsTheRowsInTheDatabase()
{
    const int rows = 5000;
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), rows);
    IBTable table;
    table.Database = db.Database();
    table.TableName = "T_NUM";
    TDataSource source(&table);

    TGrid grid;
    grid.resize(600, 300);
    auto* view = new TGridTableView;
    view->setObjectName(QStringLiteral("Grid1View"));
    view->SetDataSource(&source);
    view->FooterSummaryItems = {{QStringLiteral("NAME"), TGridSummaryKind::Count, CountFormat}};
    view->SummariesChanged();
    grid.AddLevel(view);
    const Tester tester = KcTest::Watch(view->ViewModel(), false);
    QVERIFY(view->Footer());
    // Closed: nothing to count.
    QCOMPARE(view->FooterText("NAME"), QString());

    table.Open();
    view->CreateAllColumns();
    view->DataController()->SetGridModeByRecordLimit(1000);
    QVERIFY(view->GridMode());
    // Grid mode: first the limit that switched it on; the rows are counted
    // on a worker thread and come once the event loop runs.
    QCOMPARE(view->FooterText("NAME"), QString("Anzahl: > 1.000"));
    QVERIFY(view->FooterCounting());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(view->Footer()->isVisible());
    QCOMPARE(view->Footer()->width(), view->width());
    QTRY_COMPARE(view->FooterText("NAME"), QString("Anzahl: 5.000"));
    QCOMPARE(view->FooterText("ID"), QString());
    QVERIFY(!table.AllFetched());

    // Rows posted and deleted here count at once, committed or not.
    table.Append();
    table.FieldByName("ID")->SetAsInteger(rows + 1);
    table.FieldByName("NAME")->SetAsString("Neu");
    table.Post();
    QCOMPARE(view->FooterText("NAME"), QString("Anzahl: 5.001"));
    QVERIFY(!table.AllFetched());

    table.First();
    table.Delete();
    table.First();
    table.Delete();
    QCOMPARE(view->FooterText("NAME"), QString("Anzahl: 4.999"));
    QVERIFY(!table.AllFetched());
    db.Transaction()->CommitRetaining();
    QCOMPARE(view->FooterText("NAME"), QString("Anzahl: 4.999"));

    // Rows written by someone else show after a refresh.
    auto other = db.Connect();
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    IBSQL::Exec(&otherTr, "delete from T_NUM where ID > 4000");
    otherTr.Commit();
    QCOMPARE(view->FooterText("NAME"), QString("Anzahl: 4.999"));
    table.Refresh();
    QCOMPARE(view->FooterText("NAME"), QString("Anzahl: > 1.000"));
    QTRY_COMPARE(view->FooterText("NAME"), QString("Anzahl: 3.998"));
    QVERIFY(!table.AllFetched());

    table.Close();
    QCOMPARE(view->FooterText("NAME"), QString());
    QVERIFY(!view->FooterCounting());
}

// A view over T_NUM in grid mode with a limit of 1000 and a count footer.
struct CountedGrid {
    explicit CountedGrid(IBTable* table) : source(table)
    {
        view->setObjectName(QStringLiteral("Grid1View"));
        view->SetDataSource(&source);
        view->FooterSummaryItems = {{QStringLiteral("NAME"), TGridSummaryKind::Count, CountFormat}};
        view->SummariesChanged();
        grid.AddLevel(view);
        table->Open();
        view->CreateAllColumns();
        view->DataController()->SetGridModeByRecordLimit(1000);
    }
    TDataSource source;
    TGrid grid;
    TGridTableView* view = new TGridTableView;
};

void TestGridFooter::footerCountsTheSourceAsReopened()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), 5000);
    IBTable table;
    table.Database = db.Database();
    table.TableName = "T_NUM";
    CountedGrid g(&table);
    QCOMPARE(g.view->FooterText("NAME"), QString("Anzahl: > 1.000"));
    QVERIFY(g.view->FooterCounting());

    // Filtered anew while the first count runs: the first count's answer
    // never shows.
    table.Close();
    table.Filter = "ID <= 3000";
    table.Filtered = true;
    table.Open();
    QVERIFY(g.view->GridMode());
    QCOMPARE(g.view->FooterText("NAME"), QString("Anzahl: > 1.000"));
    QTRY_COMPARE(g.view->FooterText("NAME"), QString("Anzahl: 3.000"));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(g.view->FooterText("NAME"), QString("Anzahl: 3.000"));

    // Grid mode off and on again: counted here, then beside once more.
    g.view->SetGridMode(false, 0);
    QCOMPARE(g.view->FooterText("NAME"), QString("Anzahl: 3.000"));
    QVERIFY(!g.view->FooterCounting());
    g.view->SetGridMode(true, 1000);
    QCOMPARE(g.view->FooterText("NAME"), QString("Anzahl: > 1.000"));
    QTRY_COMPARE(g.view->FooterText("NAME"), QString("Anzahl: 3.000"));

    // Out of grid mode the rows held are counted as they come.
    table.Filter = "ID <= 10";
    table.Close();
    table.Open();
    g.view->DataController()->SetGridModeByRecordLimit(1000);
    QVERIFY(!g.view->GridMode());
    QCOMPARE(g.view->FooterText("NAME"), QString("Anzahl: 10"));
    QVERIFY(!g.view->FooterCounting());
}

void TestGridFooter::viewGoesWhileCounting()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), 3000);
    IBTable table;
    table.Database = db.Database();
    table.TableName = "T_NUM";
    {
        CountedGrid g(&table);
        QCOMPARE(g.view->FooterText("NAME"), QString("Anzahl: > 1.000"));
        QVERIFY(g.view->FooterCounting());
    }
    // The answer finds no view; the dataset and its connection go on.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(table.Active());
    table.Last();
    QCOMPARE(table.RecNo(), 3000);
}

void TestGridFooter::scrolledGridGoesWithItsFooter()
{
    // The footer may go before its view when the grid is destroyed; the view,
    // taking its model away, scrolls back and must not paint a gone footer.
    auto people = PeopleTable();
    TDataSource source(people.get());
    auto grid = std::make_unique<TGrid>();
    auto* view = new TGridTableView;
    view->setObjectName(QStringLiteral("Grid1View"));
    view->SetDataSource(&source);
    view->FooterSummaryItems = {{QStringLiteral("NAME"), TGridSummaryKind::Count, CountFormat}};
    view->SummariesChanged();
    grid->AddLevel(view);
    view->CreateAllColumns();
    for (TGridColumn* c : view->Columns())
        c->Width = 400;
    grid->resize(300, 200);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY(view->horizontalScrollBar()->value() > 0);
    grid.reset();
}

namespace {

// A table view named as a window names it, over the source, with a column
// per field; its model watched while the tester lives.
Tester ShowAllColumns(TGridTableView& view, TDataSource* source)
{
    view.setObjectName(QStringLiteral("Grid1View"));
    view.SetDataSource(source);
    view.CreateAllColumns();
    return KcTest::Watch(view.ViewModel(), false);
}

} // namespace

void TestGridFooter::groupRowsShowTheirCount()
{
    auto people = PeopleTable();
    TDataSource source(people.get());
    TGridTableView view;
    const Tester tester = ShowAllColumns(view, &source);
    view.GroupSummaryItems = {{QStringLiteral("ID"), TGridSummaryKind::Count, CountFormat}};
    view.SummariesChanged();
    view.SetGroupIndex(view.ColumnByFieldName("CITY"), 0);
    TGridGroupModel* m = view.ViewModel();
    QStringList groups;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->IsGroupRow(r))
            groups << m->index(r, 0).data().toString();
    QCOMPARE(groups, QStringList({"Ort : Aachen    Anzahl: 1", "Ort : Bonn    Anzahl: 3", "Ort : Köln    Anzahl: 2"}));

    // A removed record leaves its group's count.
    QVERIFY(people->Locate("ID", 3));
    people->Delete();
    QCoreApplication::processEvents();
    groups.clear();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->IsGroupRow(r))
            groups << m->index(r, 0).data().toString();
    QCOMPARE(groups, QStringList({"Ort : Aachen    Anzahl: 1", "Ort : Bonn    Anzahl: 2", "Ort : Köln    Anzahl: 2"}));

    // A column that shows its value alone on the group rows.
    view.ColumnByFieldName("CITY")->setProperty("GroupValueOnly", true);
    view.SummariesChanged();
    groups.clear();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->IsGroupRow(r))
            groups << m->index(r, 0).data().toString();
    QCOMPARE(groups, QStringList({"Aachen    Anzahl: 1", "Bonn    Anzahl: 2", "Köln    Anzahl: 2"}));
}

namespace {

// People with amounts kept exactly (NUMERIC(18,4) as the database gives
// them): Bonn 10,5 + 5 + 3,0001, Köln 20 + 1,125, Aachen 7,25.
std::unique_ptr<TMemTable> AmountTable(const QList<std::pair<QString, QString>>& cityAmounts = {})
{
    auto t = std::make_unique<TMemTable>();
    t->AddField(QStringLiteral("ID"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Nummer");
    t->AddField(QStringLiteral("CITY"), TFieldType::ftString, 40)->DisplayLabel = QStringLiteral("Ort");
    t->AddField(QStringLiteral("AMOUNT"), TFieldType::ftBCD, 4)->DisplayLabel = QStringLiteral("Betrag");
    t->KeyFields = QStringList{QStringLiteral("ID")};
    t->Open();
    const QList<std::pair<QString, QString>> rows =
        cityAmounts.isEmpty() ? QList<std::pair<QString, QString>>{{"Bonn", "10,5"},  {"Köln", "20"},
                                                                   {"Bonn", "5"},     {"Aachen", "7,25"},
                                                                   {"Köln", "1,125"}, {"Bonn", "3,0001"}}
                              : cityAmounts;
    int id = 0;
    for (const auto& [city, amount] : rows) {
        t->Append();
        t->FieldByName("ID")->SetAsInteger(++id);
        t->FieldByName("CITY")->SetAsString(city);
        t->FieldByName("AMOUNT")->SetAsString(amount);
        t->Post();
    }
    t->First();
    return t;
}

// The texts of the rows of a view: a group's caption row, a footer as
// "footer: " + its cells joined by "|", a record as its number.
QStringList ShownRows(const TGridGroupModel* m)
{
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->IsGroupRow(r)) {
            rows << m->index(r, 0).data().toString();
        } else if (m->IsGroupFooterRow(r)) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            rows << QStringLiteral("footer: ") + cells.join(QLatin1Char('|'));
        } else {
            rows << m->index(r, 0).data().toString();
        }
    }
    return rows;
}

} // namespace

// Each summary item computes what its kind says, over its group's records,
// where its position says: behind the group's caption or under its column
// in the group's footer.
void TestGridFooter::groupSummariesByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("bonn");
    QTest::addColumn<QString>("koeln");
    using K = TGridSummaryKind;
    QTest::newRow("count") << int(K::Count) << "AMOUNT" << CountFormat << "Anzahl: 3" << "Anzahl: 2";
    QTest::newRow("sum") << int(K::Sum) << "AMOUNT" << "#,###,##0.00" << "18,50" << "21,12";
    QTest::newRow("sum, all decimals") << int(K::Sum) << "AMOUNT" << "" << "18,5001" << "21,125";
    QTest::newRow("minimum") << int(K::Min) << "AMOUNT" << "#,##0.00" << "3,00" << "1,12";
    QTest::newRow("maximum") << int(K::Max) << "AMOUNT" << "#,##0.00" << "10,50" << "20,00";
    QTest::newRow("minimum of a text") << int(K::Min) << "CITY" << "" << "Bonn" << "Köln";
}

void TestGridFooter::groupSummariesByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, format);
    QFETCH(QString, bonn);
    QFETCH(QString, koeln);
    auto amounts = AmountTable();
    TDataSource source(amounts.get());
    TGridTableView view;
    const Tester tester = ShowAllColumns(view, &source);
    view.SetGroupIndex(view.ColumnByFieldName("CITY"), 0);
    TGridGroupModel* m = view.ViewModel();

    // In the group row.
    view.GroupSummaryItems = {{field, TGridSummaryKind(kind), format, TGridSummaryPosition::GroupRow}};
    view.SummariesChanged();
    const QString aachen = kind == int(TGridSummaryKind::Count) ? QStringLiteral("Anzahl: 1")
                           : field == QLatin1String("CITY")     ? QStringLiteral("Aachen")
                                                                : QStringLiteral("7,25");
    QCOMPARE(ShownRows(m), QStringList({"Ort : Aachen    " + aachen, "Ort : Bonn    " + bonn, "Ort : Köln    " + koeln}));

    // In the footer of an expanded group, under its column.
    view.GroupSummaryItems = {{field, TGridSummaryKind(kind), format, TGridSummaryPosition::GroupFooter}};
    view.SummariesChanged();
    QCOMPARE(ShownRows(m), QStringList({"Ort : Aachen", "Ort : Bonn", "Ort : Köln"}));
    m->SetExpanded(1, true);
    const int column = view.ColumnByFieldName(field)->Index();
    QStringList footer(m->columnCount());
    footer[column] = bonn;
    QCOMPARE(ShownRows(m), QStringList({"Ort : Aachen", "Ort : Bonn", "1", "3", "6",
                                        "footer: " + footer.join(QLatin1Char('|')), "Ort : Köln"}));
    QVERIFY(m->index(5, column).data(GridRole::GroupRow).toBool());
    QVERIFY(m->index(5, column).data(GridRole::GroupFooter).toBool());
    QCOMPARE(m->index(5, column).data(GridRole::DataSetRow).toInt(), -1);
    QVERIFY(!m->mapToSource(m->index(5, column)).isValid());
}

// A footer row follows the last record of its expanded group, inner groups
// and their footers included, and goes when the group is collapsed; a
// changed value reaches the sums.
void TestGridFooter::groupFooterFollowsTheExpandedGroup()
{
    auto amounts = AmountTable({{"Bonn", "1"}, {"Bonn", "2"}, {"Köln", "4"}});
    TDataSource source(amounts.get());
    TGridTableView view;
    const Tester tester = ShowAllColumns(view, &source);
    view.GroupSummaryItems = {{QStringLiteral("ID"), TGridSummaryKind::Count, CountFormat},
                              {QStringLiteral("AMOUNT"), TGridSummaryKind::Sum, QStringLiteral("#,##0.00"),
                               TGridSummaryPosition::GroupFooter}};
    view.SummariesChanged();
    view.SetGroupIndex(view.ColumnByFieldName("CITY"), 0);
    view.SetGroupIndex(view.ColumnByFieldName("AMOUNT"), 1);
    TGridGroupModel* m = view.ViewModel();
    view.FullExpand();
    QCOMPARE(ShownRows(m),
             QStringList({"Ort : Bonn    Anzahl: 2", "Betrag : 1    Anzahl: 1", "1", "footer: ||1,00",
                          "Betrag : 2    Anzahl: 1", "2", "footer: ||2,00", "footer: ||3,00",
                          "Ort : Köln    Anzahl: 1", "Betrag : 4    Anzahl: 1", "3", "footer: ||4,00",
                          "footer: ||4,00"}));
    // Collapsing an inner group takes its records and its footer; the outer
    // footer stays.
    m->SetExpanded(4, false);
    QCOMPARE(ShownRows(m).mid(0, 7),
             QStringList({"Ort : Bonn    Anzahl: 2", "Betrag : 1    Anzahl: 1", "1", "footer: ||1,00",
                          "Betrag : 2    Anzahl: 1", "footer: ||3,00", "Ort : Köln    Anzahl: 1"}));
    m->SetExpanded(0, false);
    QCOMPARE(ShownRows(m), QStringList({"Ort : Bonn    Anzahl: 2", "Ort : Köln    Anzahl: 1", "Betrag : 4    Anzahl: 1",
                                        "3", "footer: ||4,00", "footer: ||4,00"}));
    view.FullCollapse();
    QCOMPARE(ShownRows(m), QStringList({"Ort : Bonn    Anzahl: 2", "Ort : Köln    Anzahl: 1"}));
    // Without footer items no footer rows.
    view.FullExpand();
    view.GroupSummaryItems = {{QStringLiteral("ID"), TGridSummaryKind::Count, CountFormat}};
    view.SummariesChanged();
    QCOMPARE(ShownRows(m).filter(QStringLiteral("footer")), QStringList());
}

// Amounts are added exactly, past the 64 bits of one amount, and rounded
// once, half to even, to the format's decimals: in the footer and in the
// groups alike.
void TestGridFooter::amountsAreSummedExactly()
{
    auto amounts = AmountTable({{"Bonn", "922.337.203.685.477,5807"},
                                {"Bonn", "922.337.203.685.477,5807"},
                                {"Köln", "0,125"},
                                {"Köln", "700,015"},
                                {"Aachen", "12.345.678.901.234,575"}});
    TDataSource source(amounts.get());
    TGrid grid;
    auto* view = new TGridTableView;
    view->setObjectName(QStringLiteral("Grid1View"));
    view->SetDataSource(&source);
    view->CreateAllColumns();
    grid.AddLevel(view);
    const QString money = QStringLiteral("#,###,##0.00");
    view->FooterSummaryItems = {{QStringLiteral("AMOUNT"), TGridSummaryKind::Sum, money}};
    view->GroupSummaryItems = {{QStringLiteral("AMOUNT"), TGridSummaryKind::Sum, money}};
    view->SummariesChanged();
    view->ColumnByFieldName("AMOUNT")->Field()->DisplayFormat = money;
    // Each cell rounded once from its exact value, as the editor shows it.
    const int column = view->ColumnByFieldName("AMOUNT")->Index();
    QCOMPARE(view->model()->index(0, column).data().toString(), QStringLiteral("922.337.203.685.477,58"));
    QCOMPARE(view->model()->index(2, column).data().toString(), QStringLiteral("0,12"));
    QCOMPARE(view->model()->index(3, column).data().toString(), QStringLiteral("700,02"));
    QCOMPARE(view->model()->index(4, column).data().toString(), QStringLiteral("12.345.678.901.234,58"));
    QCOMPARE(view->FooterText(QStringLiteral("AMOUNT")), QStringLiteral("1.857.020.086.272.889,88"));
    view->SetGroupIndex(view->ColumnByFieldName("CITY"), 0);
    QCOMPARE(ShownRows(view->ViewModel()),
             QStringList({"Ort : Aachen    12.345.678.901.234,58", "Ort : Bonn    1.844.674.407.370.955,16",
                          "Ort : Köln    700,14"}));
}

void TestGridFooter::cardsHideEmptyRows()
{
    QList<KcTest::Person> list = KcTest::People();
    list[1].City.clear();
    list[2].City = QStringLiteral("Bonn ").repeated(40);
    auto people = PeopleTable(list);
    TDataSource source(people.get());
    TGridCardView view;
    view.setObjectName(QStringLiteral("Grid1Card"));
    view.SetDataSource(&source);
    view.CreateAllColumns();
    const Tester tester = KcTest::Watch(view.model(), false);
    view.resize(700, 500);
    const auto fields = [&view](int row) {
        QStringList out;
        for (const TGridColumn* c : view.CardRows(row))
            out << c->FieldName;
        return out;
    };
    const QStringList all = {"ID", "NAME", "CITY", "ACTIVE", "AMOUNT", "PARENT"};
    QCOMPARE(fields(1), all);
    view.SetHideEmptyRows(true);
    QCOMPARE(fields(0), all);
    QCOMPARE(fields(1), QStringList({"ID", "NAME", "ACTIVE", "AMOUNT", "PARENT"}));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int plain = view.visualRect(view.model()->index(0, 0)).height();
    QVERIFY(view.visualRect(view.model()->index(1, 0)).height() < plain);
    // Rows of automatic height: the long city takes several lines.
    QCOMPARE(view.visualRect(view.model()->index(2, 0)).height(), plain);
    view.SetRowAutoHeight(true);
    QCoreApplication::processEvents();
    QVERIFY(view.visualRect(view.model()->index(2, 0)).height() > plain);
    QCOMPARE(view.visualRect(view.model()->index(0, 0)).height(), plain);
}

void TestGridFooter::fixedBandStaysAtTheLeftEdge()
{
    auto people = PeopleTable();
    TDataSource source(people.get());
    QWidget window;
    window.resize(320, 300);
    auto* view = new TGridBandedTableView(&window);
    view->setObjectName(QStringLiteral("Grid1View"));
    view->setGeometry(0, 0, 320, 300);
    view->SetDataSource(&source);
    view->Bands = {TGridBand{QStringLiteral("Weitere")}, TGridBand{QStringLiteral("Person")}};
    view->Bands[1].Fixed = true;
    view->BeginUpdate();
    view->CreateAllColumns();
    for (TGridColumn* c : view->Columns()) {
        c->Width = 120;
        c->BandIndex = c->FieldName == "NAME" || c->FieldName == "ID" ? 1 : 0;
    }
    view->EndUpdate();
    const Tester tester = KcTest::Watch(view->ViewModel(), false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The fixed band comes first and is shown by the fixed view only.
    QCOMPARE(view->Column(0)->FieldName, QString("ID"));
    QCOMPARE(view->Column(1)->FieldName, QString("NAME"));
    QTableView* fixed = view->FixedView();
    QVERIFY(fixed && fixed->isVisible());
    QStringList shown;
    for (const TGridColumn* c : view->Columns())
        if (!fixed->isColumnHidden(c->Index()))
            shown << c->FieldName;
    QCOMPARE(shown, QStringList({"ID", "NAME"}));
    QCOMPARE(fixed->width(), 240);

    // Scrolled to the right end: the rest moved, the fixed columns stay.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY(view->horizontalHeader()->sectionViewportPosition(0) < 0);
    QCOMPARE(fixed->horizontalHeader()->sectionViewportPosition(0), 0);
    QCOMPARE(fixed->geometry().left(), view->viewport()->geometry().left());
    // Moving through the rows keeps the scrolled position.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->maximum());

    // A click on the fixed columns chooses the record.
    const QRect cell = fixed->visualRect(fixed->model()->index(4, 1));
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(view->currentIndex().row(), 4);
    QCOMPARE(people->RecNo(), 5);

    // A hidden column of the band leaves the fixed view; without a fixed band it goes.
    view->ColumnByFieldName("NAME")->Visible = false;
    view->NotifyColumnsChanged();
    QVERIFY(fixed->isColumnHidden(view->ColumnByFieldName("NAME")->Index()));
    QCOMPARE(fixed->width(), 120);
    view->Bands[1].Fixed = false;
    view->BandsChanged();
    QVERIFY(!fixed->isVisible());
}

void TestGridFooter::summaryWiderThanItsColumn_data()
{
    QTest::addColumn<bool>("summaryBeside");
    QTest::addColumn<bool>("whole");
    QTest::newRow("columns without a summary beside it") << false << true;
    QTest::newRow("the next summary beside it") << true << false;
}

// A count wider than its narrow column ("Anzahl: > 10.000" under a name)
// is written whole over the columns beside it that show no summary; next to
// another summary it stops short of it.
void TestGridFooter::summaryWiderThanItsColumn()
{
    QFETCH(bool, summaryBeside);
    QFETCH(bool, whole);
    auto people = PeopleTable();
    TDataSource source(people.get());
    TGrid grid;
    grid.resize(700, 300);
    auto* view = new TGridTableView;
    view->setObjectName(QStringLiteral("Grid1View"));
    view->SetDataSource(&source);
    view->BeginUpdate();
    view->CreateAllColumns();
    view->ColumnByFieldName("ID")->Visible = false;
    view->ColumnByFieldName("NAME")->Width = 30;
    view->EndUpdate();
    view->FooterSummaryItems = {{QStringLiteral("NAME"), TGridSummaryKind::Count, CountFormat}};
    if (summaryBeside)
        view->FooterSummaryItems.append({QStringLiteral("CITY"), TGridSummaryKind::Count, QStringLiteral("Orte: #,###,##0")});
    view->SummariesChanged();
    grid.AddLevel(view);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(view->FooterText("NAME"), QString("Anzahl: 6"));
    QVERIFY(view->Footer()->fontMetrics().horizontalAdvance(view->FooterText("NAME")) > 30);

    KcTest::TextRecorder painted;
    view->Footer()->render(&painted);
    QCOMPARE(painted.Contains("Anzahl: 6"), whole);
    QCOMPARE(painted.Contains(QString::fromUtf8("…")), !whole);
}

KC_TEST_MAIN(TestGridFooter)
#include "tst_gridfooter.moc"
