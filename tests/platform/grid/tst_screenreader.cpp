// What a screen reader reads of the table and tree views: the columns the
// view shows in their order on the screen (no hidden column, neither its
// header nor its cells), the rows it shows (a tree: the nodes of expanded
// parents), each cell by its text, a check box cell as checked or not
// (drawn by the grid or painted as a tick), and the focus and selection the
// views report on the cells shown. The grids, the tree lists and the plain
// views over a dataset (the filters' and the dialogs') alike.
#include "support/ReaderFocus.h"
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSetModel.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

#include <memory>
#include <vector>

using KcTest::PeopleTable;

namespace {

enum class TViewKind { Grid, Tree, PlainTable, PlainTree };

// A window with one view of the people: the number, the amount and the
// superior hidden, the town before the name, "Aktiv" a check box (painted
// as a tick with `painted`; the plain views show the flag as it is).
struct PeopleView {
    PeopleView(TViewKind kind, bool painted = false) : table(PeopleTable()), source(table.get())
    {
        window.resize(700, 400);
        if (kind == TViewKind::Grid || kind == TViewKind::Tree) {
            TGridColumnsHost* host = nullptr;
            if (kind == TViewKind::Grid) {
                auto* grid = new TGridTableView(&window);
                grid->SetDataSource(&source);
                host = grid;
                view = grid;
            } else {
                auto* tree = new TTreeList(&window);
                tree->SetDataSource(&source);
                tree->SetTreeFields("ID", "PARENT");
                host = tree;
                view = tree;
            }
            host->BeginUpdate();
            KcTest::DesignPeopleColumns(host, painted);
            for (const char* hidden : {"ID", "AMOUNT", "PARENT"})
                host->ColumnByFieldName(QLatin1String(hidden))->Visible = false;
            host->MoveColumn(host->ColumnByFieldName("CITY"), 0);
            host->EndUpdate();
        } else {
            auto* model = new TDataSetModel(&window);
            model->SetColumns({"ID", "NAME", "CITY", "ACTIVE", "AMOUNT", "PARENT"});
            model->SetDataSource(&source);
            QHeaderView* header = nullptr;
            if (kind == TViewKind::PlainTable) {
                auto* plain = new QTableView(&window);
                plain->setModel(model);
                header = plain->horizontalHeader();
                view = plain;
            } else {
                auto* plain = new QTreeView(&window);
                plain->setModel(model);
                header = plain->header();
                view = plain;
            }
            for (const int hidden : {0, 4, 5})
                header->setSectionHidden(hidden, true);
            header->moveSection(header->visualIndex(2), 0);
        }
        view->setGeometry(0, 0, 700, 400);
    }
    bool Show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    QAccessibleInterface* Accessible() const { return QAccessible::queryAccessibleInterface(view); }
    // The model's column of the field.
    int Column(const char* field) const
    {
        if (auto* host = dynamic_cast<TGridColumnsHost*>(view))
            return host->ColumnByFieldName(QLatin1String(field))->Index();
        return int(QStringList{"ID", "NAME", "CITY", "ACTIVE", "AMOUNT", "PARENT"}.indexOf(QLatin1String(field)));
    }
    // The texts read, row by row: the header row first (when the view
    // reads one), then each row's cells; row headers as "#" and their text.
    QList<QStringList> Read() const
    {
        QList<QStringList> rows;
        QAccessibleInterface* a = Accessible();
        QAccessibleTableInterface* t = a->tableInterface();
        QStringList headers;
        QStringList row;
        for (int i = 0; i < a->childCount(); ++i) {
            QAccessibleInterface* child = a->child(i);
            if (!child)
                return {{QStringLiteral("no child %1").arg(i)}};
            if (child->role() == QAccessible::ColumnHeader) {
                headers << child->text(QAccessible::Name);
                continue;
            }
            if (child->role() == QAccessible::RowHeader) {
                row << QLatin1Char('#') + child->text(QAccessible::Name);
                continue;
            }
            row << child->text(QAccessible::Name);
            if (child->tableCellInterface()->columnIndex() == t->columnCount() - 1) {
                rows << row;
                row.clear();
            }
        }
        if (!headers.isEmpty())
            rows.prepend(headers);
        return rows;
    }
    std::unique_ptr<TMemTable> table;
    TDataSource source;
    QWidget window;
    QAbstractItemView* view = nullptr;
};

QModelIndex NameCell(QAbstractItemView* view, int row, const QModelIndex& parent = {})
{
    for (int c = 0; c < view->model()->columnCount(parent); ++c) {
        const QModelIndex index = view->model()->index(row, c, parent);
        if (view->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Name"))
            return index;
    }
    return {};
}

// Hands a view's event to the program's update handler, as Qt does while a
// reader listens (offscreen none does, and Qt keeps the events back).
void Report(QAccessibleEvent* event)
{
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(installed);
    QVERIFY(installed);
    installed(event);
}

// A table wider than 16 columns whose cells say their row's and column's
// names ("12:7"); rows and columns can be inserted and removed; it tells
// how many persistent indexes it keeps.
class TWideModel : public QAbstractTableModel {
public:
    TWideModel(int rows, int cols)
    {
        for (int r = 0; r < rows; ++r)
            m_rows.push_back(r);
        for (int c = 0; c < cols; ++c)
            m_cols.push_back(c);
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_cols.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QStringLiteral("%1:%2").arg(m_rows[size_t(index.row())]).arg(m_cols[size_t(index.column())]);
    }
    int Persistent() const { return int(persistentIndexList().size()); }
    void RemoveRows(int first, int count)
    {
        beginRemoveRows({}, first, first + count - 1);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
        endRemoveRows();
    }
    void InsertColumn(int at, int name)
    {
        beginInsertColumns({}, at, at);
        m_cols.insert(m_cols.begin() + at, name);
        endInsertColumns();
    }

private:
    std::vector<int> m_rows, m_cols;
};

} // namespace

class TestScreenReader : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void viewsReadTheColumnsShown_data();
    void viewsReadTheColumnsShown();
    void checkBoxCellsReadCheckedOrNot_data();
    void checkBoxCellsReadCheckedOrNot();
    void treesReadTheNodesShown();
    void tablesReadTheRowsShown();
    void focusAndSelectionNameTheCellsShown_data();
    void focusAndSelectionNameTheCellsShown();
    void cellsReadFollowTheirRecords();
    void wideTablesKeepARowOnceForItsCells();
    void leftAndRightReadTheCellMovedTo_data();
    void leftAndRightReadTheCellMovedTo();
};

void TestScreenReader::viewsReadTheColumnsShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QStringList>>("read");
    // The grid writes no text beside its check box; the plain views show
    // the flag as it is.
    QTest::newRow("grid") << int(TViewKind::Grid)
                          << QList<QStringList>{{"Ort", "Name", "Aktiv"},  {"Bonn", "Meier", ""},
                                                {"Köln", "Schmidt", ""},   {"Bonn", "Albers", ""},
                                                {"Aachen", "Zander", ""}, {"Köln", "Huber", ""},
                                                {"Bonn", "Busch", ""}};
    QTest::newRow("tree list") << int(TViewKind::Tree)
                               << QList<QStringList>{{"Ort", "Name", "Aktiv"}, {"Bonn", "Meier", ""},
                                                     {"Aachen", "Zander", ""}};
    QTest::newRow("plain table") << int(TViewKind::PlainTable)
                                 << QList<QStringList>{{"Ort", "Name", "Aktiv"},      {"#1", "Bonn", "Meier", "T"},
                                                       {"#2", "Köln", "Schmidt", "F"}, {"#3", "Bonn", "Albers", "T"},
                                                       {"#4", "Aachen", "Zander", "F"}, {"#5", "Köln", "Huber", "T"},
                                                       {"#6", "Bonn", "Busch", "F"}};
    QTest::newRow("plain tree") << int(TViewKind::PlainTree)
                                << QList<QStringList>{{"Ort", "Name", "Aktiv"},    {"Bonn", "Meier", "T"},
                                                      {"Köln", "Schmidt", "F"},    {"Bonn", "Albers", "T"},
                                                      {"Aachen", "Zander", "F"}, {"Köln", "Huber", "T"},
                                                      {"Bonn", "Busch", "F"}};
}

// The hidden number, amount and superior are nowhere; the town stands
// before the name as on the screen; the table interface counts the same.
void TestScreenReader::viewsReadTheColumnsShown()
{
    QFETCH(int, kind);
    QFETCH(QList<QStringList>, read);
    PeopleView people{TViewKind(kind)};
    QVERIFY(people.Show());
    QCOMPARE(people.Read(), read);
    QAccessibleTableInterface* t = people.Accessible()->tableInterface();
    QCOMPARE(t->columnCount(), 3);
    QCOMPARE(t->rowCount(), read.size() - 1);
    QCOMPARE(t->columnDescription(0), QString("Ort"));
    QAccessibleInterface* cell = t->cellAt(0, 1);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QString("Meier"));
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 0);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), 1);
    QCOMPARE(cell->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name), QString("Name"));
    // Behind the three column headers (and the plain table's row header).
    QCOMPARE(people.Accessible()->indexOfChild(cell), kind == int(TViewKind::PlainTable) ? 5 : 4);
    QVERIFY(!cell->state().invisible);
    // A column shown again is read again, where the screen shows it.
    if (auto* host = dynamic_cast<TGridColumnsHost*>(people.view)) {
        host->ColumnByFieldName("ID")->Visible = true;
        host->NotifyColumnsChanged();
    } else {
        QHeaderView* header = kind == int(TViewKind::PlainTable) ? static_cast<QTableView*>(people.view)->horizontalHeader()
                                                                 : static_cast<QTreeView*>(people.view)->header();
        header->setSectionHidden(0, false);
    }
    QCOMPARE(t->columnCount(), 4);
    QCOMPARE(people.Read().first(), (QStringList{"Ort", "Nummer", "Name", "Aktiv"}));
}

void TestScreenReader::checkBoxCellsReadCheckedOrNot_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("painted");
    QTest::newRow("grid, check box") << int(TViewKind::Grid) << false;
    QTest::newRow("grid, painted tick") << int(TViewKind::Grid) << true;
    QTest::newRow("tree list, check box") << int(TViewKind::Tree) << false;
    QTest::newRow("tree list, painted tick") << int(TViewKind::Tree) << true;
}

// Meier is active, Zander not: the cell reads no "T" or "F" but is
// checked or not.
void TestScreenReader::checkBoxCellsReadCheckedOrNot()
{
    QFETCH(int, kind);
    QFETCH(bool, painted);
    PeopleView people{TViewKind(kind), painted};
    QVERIFY(people.Show());
    QAccessibleTableInterface* t = people.Accessible()->tableInterface();
    const int zander = kind == int(TViewKind::Tree) ? 1 : 3;
    for (const auto& [row, checked] : {std::pair{0, true}, std::pair{zander, false}}) {
        QAccessibleInterface* cell = t->cellAt(row, 2);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QString());
        QCOMPARE(cell->text(QAccessible::Value), QString());
        QVERIFY(cell->state().checkable);
        QCOMPARE(bool(cell->state().checked), checked);
        QCOMPARE(cell->role(), QAccessible::CheckBox);
    }
    // The other cells are no check boxes.
    QVERIFY(!t->cellAt(0, 1)->state().checkable);
    QCOMPARE(t->cellAt(0, 1)->role(), kind == int(TViewKind::Tree) ? QAccessible::TreeItem : QAccessible::Cell);
}

// A tree reads its top nodes, the nodes under one expanded, every node
// once all are expanded (which the view tells nobody), and no hidden node.
void TestScreenReader::treesReadTheNodesShown()
{
    PeopleView people(TViewKind::Tree);
    auto* tree = static_cast<TTreeList*>(people.view);
    QVERIFY(people.Show());
    const auto names = [&people] {
        QStringList names;
        for (const QStringList& row : people.Read().mid(1))
            names << row.value(1);
        return names;
    };
    QCOMPARE(names(), (QStringList{"Meier", "Zander"}));
    const QModelIndex meier = tree->model()->index(0, 0);
    QAccessibleInterface* meierCell = people.Accessible()->tableInterface()->cellAt(0, 1);
    QVERIFY(meierCell->state().expandable);
    QVERIFY(!meierCell->state().expanded);
    tree->expand(meier);
    QCOMPARE(names(), (QStringList{"Meier", "Schmidt", "Albers", "Zander"}));
    QVERIFY(meierCell->state().expanded);
    QCoreApplication::processEvents();
    tree->FullExpand();
    QCoreApplication::processEvents();
    QCOMPARE(names(), (QStringList{"Meier", "Schmidt", "Busch", "Albers", "Zander", "Huber"}));
    tree->setRowHidden(1, meier, true);
    QCoreApplication::processEvents();
    QCOMPARE(names(), (QStringList{"Meier", "Schmidt", "Busch", "Zander", "Huber"}));
    QCOMPARE(people.Accessible()->tableInterface()->rowCount(), 5);
    // A cell's row is where it stands on the screen.
    QAccessibleInterface* huber = people.Accessible()->tableInterface()->cellAt(4, 1);
    QCOMPARE(huber->text(QAccessible::Name), QString("Huber"));
    QCOMPARE(huber->tableCellInterface()->rowIndex(), 4);
}

// A table's hidden rows are not read either (the spreadsheet hides rows).
void TestScreenReader::tablesReadTheRowsShown()
{
    PeopleView people(TViewKind::PlainTable);
    auto* table = static_cast<QTableView*>(people.view);
    QVERIFY(people.Show());
    table->setRowHidden(1, true);
    table->verticalHeader()->hide();
    const QList<QStringList> read = people.Read();
    QCOMPARE(read.size(), 6);
    QCOMPARE(read.value(2), (QStringList{"Bonn", "Albers", "T"}));
    QCOMPARE(people.Accessible()->tableInterface()->cellAt(1, 1)->text(QAccessible::Name), QString("Albers"));
}

void TestScreenReader::focusAndSelectionNameTheCellsShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("grid") << int(TViewKind::Grid);
    QTest::newRow("tree list") << int(TViewKind::Tree);
    QTest::newRow("plain table") << int(TViewKind::PlainTable);
}

// The views report the focus and the selection numbering the cells their
// own way (every column of the model, a header row and a row header column
// always counted: Qt's table and tree views); a reader hears the cell the
// user sees, and the first shown cell of its row where the current column
// is hidden (the key a tree list stands on).
void TestScreenReader::focusAndSelectionNameTheCellsShown()
{
    QFETCH(int, kind);
    PeopleView people{TViewKind(kind)};
    QVERIFY(people.Show());
    QAbstractItemView* view = people.view;
    const bool tree = qobject_cast<QTreeView*>(view);
    const int columns = view->model()->columnCount();
    // Schmidt: the second row of a table; a tree's under Meier, expanded.
    QModelIndex schmidt = NameCell(view, 1);
    if (tree) {
        static_cast<QTreeView*>(view)->expand(view->model()->index(0, 0));
        schmidt = NameCell(view, 0, view->model()->index(0, 0));
    }
    const auto qtNumber = [&](const QModelIndex& index) {
        return tree ? (1 + 1) * columns + index.column() : (index.row() + 1) * (columns + 1) + index.column() + 1;
    };
    for (const QAccessible::Event type : {QAccessible::Focus, QAccessible::SelectionAdd}) {
        QAccessibleEvent event(view, type);
        event.setChild(qtNumber(schmidt));
        Report(&event);
        QAccessibleInterface* heard = event.accessibleInterface();
        QVERIFY(heard);
        QCOMPARE(heard->text(QAccessible::Name), QString("Schmidt"));
    }
    // The current cell in the hidden number column: the row's first shown
    // cell, the town, has the focus.
    const int id = people.Column("ID");
    const QModelIndex key = schmidt.siblingAtColumn(id);
    QVERIFY(tree ? static_cast<QTreeView*>(view)->isColumnHidden(id) : static_cast<QTableView*>(view)->isColumnHidden(id));
    view->setFocus();
    view->selectionModel()->setCurrentIndex(key, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(qtNumber(key));
    Report(&event);
    QAccessibleInterface* heard = event.accessibleInterface();
    QCOMPARE(heard->text(QAccessible::Name), QString("Köln"));
    QVERIFY(heard->state().focused);
    QVERIFY(heard->state().selected);
    QAccessibleTableInterface* t = people.Accessible()->tableInterface();
    QCOMPARE(t->selectedRows(), QList<int>{1});
    QCOMPARE(t->selectedCellCount(), 3);
    QCOMPARE(people.Accessible()->focusChild(), heard);
    QVERIFY(!t->cellAt(1, 1)->state().focused);
}

// A reader holds on to a cell: it keeps reading its record when rows come
// and go before it, and reads nothing once its record is gone.
void TestScreenReader::cellsReadFollowTheirRecords()
{
    PeopleView people(TViewKind::Grid);
    QVERIFY(people.Show());
    QAccessibleTableInterface* t = people.Accessible()->tableInterface();
    QAccessibleInterface* schmidt = t->cellAt(1, 1);
    const QAccessible::Id albers = QAccessible::uniqueId(t->cellAt(2, 1));
    QCOMPARE(schmidt->text(QAccessible::Name), QString("Schmidt"));
    QVERIFY(people.table->Locate("ID", 1));
    people.table->Delete();
    QCoreApplication::processEvents();
    QCOMPARE(schmidt->text(QAccessible::Name), QString("Schmidt"));
    QCOMPARE(schmidt->tableCellInterface()->rowIndex(), 0);
    QCOMPARE(t->cellAt(0, 1), schmidt);
    QVERIFY(people.table->Locate("ID", 3));
    people.table->Delete();
    QCoreApplication::processEvents();
    QAccessibleInterface* gone = QAccessible::accessibleInterface(albers);
    QVERIFY(!gone || !gone->isValid());
    QCOMPARE(t->rowCount(), 4);
}

// A reader that read every cell of a table of 40 columns (Qt's hash of a
// model index gives such cells few values) leaves one persistent index per
// row in the model, not one per cell: with one per cell each step on them
// walked through all, and a workbook of 100 000 rows took minutes to close
// after a reader had read its cells. The cells still follow their rows and
// columns, and go with the view.
void TestScreenReader::wideTablesKeepARowOnceForItsCells()
{
    const int rows = 600, cols = 40;
    TWideModel model(rows, cols);
    auto view = std::make_unique<QTableView>();
    view->setModel(&model);
    view->resize(800, 600);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const int before = model.Persistent();
    QAccessibleTableInterface* t = QAccessible::queryAccessibleInterface(view.get())->tableInterface();
    QCOMPARE(t->columnCount(), cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            QAccessibleInterface* cell = t->cellAt(r, c);
            QVERIFY(cell);
            if (r % 97 == 0 && c % 13 == 0)
                QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("%1:%2").arg(r).arg(c));
        }
    QVERIFY2(model.Persistent() <= before + rows, qPrintable(QString::number(model.Persistent())));
    // The same cell asked again is the same interface.
    QAccessibleInterface* read = t->cellAt(250, 7);
    QCOMPARE(t->cellAt(250, 7), read);
    // Rows removed above it: it follows its row; a cell of a removed row goes.
    const QAccessible::Id gone = QAccessible::uniqueId(t->cellAt(105, 3));
    model.RemoveRows(100, 10);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("250:7"));
    QCOMPARE(read->tableCellInterface()->rowIndex(), 240);
    QCOMPARE(t->cellAt(240, 7), read);
    QAccessibleInterface* removed = QAccessible::accessibleInterface(gone);
    QVERIFY(!removed || !removed->isValid());
    // A column inserted before it: it follows its column.
    model.InsertColumn(0, 99);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("250:7"));
    QCOMPARE(read->tableCellInterface()->columnIndex(), 8);
    QCOMPARE(t->cellAt(240, 8), read);
    QCOMPARE(t->cellAt(240, 0)->text(QAccessible::Name), QStringLiteral("250:99"));
    view.reset();
    QCOMPARE(model.Persistent(), 0);
}

void TestScreenReader::leftAndRightReadTheCellMovedTo_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::newRow("grid") << false;
    QTest::newRow("grid with fixed columns") << true;
}

// The lists select whole rows and take no input; their first columns may
// stay fixed while the others scroll (painted by a view of their own over
// the grid). Left and Right move the reader from cell to cell of the row:
// it hears the cell moved to, and no other, also past the fixed columns.
void TestScreenReader::leftAndRightReadTheCellMovedTo()
{
    QFETCH(bool, fixed);
    std::unique_ptr<TMemTable> table = PeopleTable();
    TDataSource source(table.get());
    QWidget window;
    window.resize(700, 400);
    auto* banded = new TGridBandedTableView(&window);
    banded->setGeometry(0, 0, 700, 400);
    banded->Bands = {TGridBand{QStringLiteral("Person")}, TGridBand{QStringLiteral("Weitere")}};
    banded->Bands[0].Fixed = fixed;
    banded->SetDataSource(&source);
    banded->SetEditing(false);
    banded->SetMultiSelect(true);
    banded->BeginUpdate();
    KcTest::DesignPeopleColumns(banded);
    for (TGridColumn* c : banded->Columns()) {
        c->BandIndex = c->FieldName == "NAME" || c->FieldName == "CITY" ? 0 : 1;
        c->Visible = c->FieldName != "ID" && c->FieldName != "PARENT";
    }
    banded->EndUpdate();
    window.show();
    banded->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(banded->findChildren<QTableView*>().size(), fixed ? 1 : 0);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(banded);
    QCOMPARE(grid->tableInterface()->columnCount(), 4);
    // Schmidt's row, at its first cell.
    QTest::keyClick(banded, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(banded, Qt::Key_Down);
    QTest::keyClick(banded, Qt::Key_Home);
    QCOMPARE(KcTest::HeardFocus(banded), QStringList{"Schmidt"});
    const struct {
        Qt::Key Key;
        int Column;
    } moves[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 3}, {Qt::Key_Left, 2}, {Qt::Key_Left, 1}};
    for (const auto& move : moves) {
        QTest::keyClick(banded, move.Key);
        QAccessibleInterface* focused = grid->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->tableCellInterface()->columnIndex(), move.Column);
        QCOMPARE(focused->tableCellInterface()->rowIndex(), 1);
        QCOMPARE(KcTest::HeardFocus(banded), QStringList{focused->text(QAccessible::Name)});
        QVERIFY(grid->tableInterface()->isRowSelected(1));
    }
    QCOMPARE(grid->focusChild()->text(QAccessible::Name), QString("Köln"));
}

KC_TEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
