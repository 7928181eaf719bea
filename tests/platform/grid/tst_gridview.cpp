// The grid layer: group rows over a dataset, sorting that follows edits,
// in-place editing that posts the save-on-change messages (11024 for grid
// views, 11025 for tree lists) and writes through the hook, grid mode that
// fetches rows as the user scrolls, the tree list's hierarchy, and the card
// and chart views. A model tester watches every model.
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "platform/forms/DateTyping.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/FieldValues.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/grid/ChartAxis.h"
#include "platform/grid/ChartValueLabels.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridCardView.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/TreeList.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValueAxis>
#include <QFocusEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <cmath>
#include <optional>

using KcTest::PeopleTable;
using KcTest::CreateNumberedTable;
using KcTest::SaveOnChangeHook;
using KcTest::Tester;
using KcTest::TypeIntoCell;
using KcTest::Watch;

namespace {

// A table view in a shown window over a data source, every field a column.
struct GridWindow {
    explicit GridWindow(TDataSource* source)
    {
        window.resize(700, 400);
        view = new TGridTableView(&window);
        view->setObjectName(QStringLiteral("Grid1View"));
        view->setGeometry(0, 0, 700, 400);
        view->SetDataSource(source);
        view->CreateAllColumns();
        dataTester = Watch(view->DataController()->DataModel(), false);
        viewTester = Watch(view->ViewModel(), false);
    }
    QString Text(int row, const QString& field) const
    {
        return view->ViewModel()->index(row, view->ColumnByFieldName(field)->Index()).data().toString();
    }
    QModelIndex Index(int row, const QString& field) const
    {
        return view->ViewModel()->index(row, view->ColumnByFieldName(field)->Index());
    }
    bool Show()
    {
        window.show();
        view->setFocus();
        return QTest::qWaitForWindowExposed(&window);
    }
    QWidget window;
    TGridTableView* view;
    Tester dataTester, viewTester;
};

// The memory table ID, NAME and a third field, open on the first of its
// records 1 and 2, which hold nothing else.
void OpenTwoEmptyRecords(TMemTable& table, const char* third, TFieldType type, int size = 0)
{
    table.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    table.AddField(QStringLiteral("NAME"), TFieldType::ftString, 40);
    table.AddField(QLatin1String(third), type, size);
    table.KeyFields = QStringList{QStringLiteral("ID")};
    table.Open();
    for (int id : {1, 2}) {
        table.Append();
        table.FieldByName("ID")->SetAsInteger(id);
        table.Post();
    }
    table.First();
}

// Runs the loop until the queued commits and the posted messages are done.
void Flush()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestGridView : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void groupRows_data();
    void groupRows();
    void sortedRowsFollowEdits();
    void cellEditsPostTheGridMessage_data();
    void cellEditsPostTheGridMessage();
    void decimalCellsKeepTheirDecimals_data();
    void decimalCellsKeepTheirDecimals();
    void editorLeftForAnotherRowMovesNothing();
    void enterAndTabGoToTheNextCellThatTakesInput_data();
    void enterAndTabGoToTheNextCellThatTakesInput();
    void keyOnAReadOnlyCellMovesNothing_data();
    void keyOnAReadOnlyCellMovesNothing();
    void keysTypedQuicklyGoWhereTheCursorWent();
    void keyRightAfterAClickGoesIntoTheCell();
    void typingReplacesAValueReadAgainMeanwhile_data();
    void typingReplacesAValueReadAgainMeanwhile();
    void cursorStaysOnItsCellWhenTheRowsAreReadAgain_data();
    void cursorStaysOnItsCellWhenTheRowsAreReadAgain();
    void refusedValueStaysInItsCell_data();
    void refusedValueStaysInItsCell();
    void enterInANoteGoesOn_data();
    void enterInANoteGoesOn();
    void cellOnlyPassedStoresNothing_data();
    void cellOnlyPassedStoresNothing();
    void screenReadersReadNoFieldNames();
    void checkBoxCellShowsItsBoxAlone();
    void captionsGivenAgainLeaveTheColumnsAlone();
    void gridModeLeftWhileControlsAreOffResetsTheViewsOnce();
    void cellEditIsWrittenToTheDatabase();
    void textCellsTakeNoMoreThanTheirColumn_data();
    void textCellsTakeNoMoreThanTheirColumn();
    void refusedValueLeavesTheGridEditable_data();
    void refusedValueLeavesTheGridEditable();
    void gridModeFetchesAsTheUserScrolls_data();
    void gridModeFetchesAsTheUserScrolls();
    void treeListShowsTheHierarchyAndPostsItsMessage();
    void clickedRowStaysWhenItsWorkReadsTheModelAnew();
    void cardAndChartViewsShowTheRecords();
    void valueLabelsStandApart_data();
    void valueLabelsStandApart();
    void wholeNumberAxesTickOnWholeNumbers_data();
    void wholeNumberAxesTickOnWholeNumbers();
    void hiddenCardsStandOnTheCurrentRecordWhenShown();
    void groupingHintWrapsInANarrowGrid();
    void captionsFitColumnsOfTheDefaultWidth();
    void paintedColumnsUseTheInstalledPainter();
    void textCellsLookAsTheStylePaintsThem();
};

void TestGridView::groupRows_data()
{
    QTest::addColumn<QStringList>("grouped");
    QTest::addColumn<QStringList>("topRows");
    QTest::addColumn<int>("expandedRows");
    QTest::newRow("by city") << QStringList{"CITY"} << QStringList{"Ort : Aachen", "Ort : Bonn", "Ort : Köln"} << 9;
    QTest::newRow("by city and flag") << QStringList{"CITY", "ACTIVE"}
                                      << QStringList{"Ort : Aachen", "Ort : Bonn", "Ort : Köln"} << 14;
}

void TestGridView::groupRows()
{
    QFETCH(QStringList, grouped);
    QFETCH(QStringList, topRows);
    QFETCH(int, expandedRows);
    auto table = PeopleTable();
    TDataSource source(table.get());
    GridWindow grid(&source);
    TGridTableView* view = grid.view;
    TGridGroupModel* model = view->ViewModel();
    view->SetSortOrder(view->ColumnByFieldName("NAME"), TGridSortOrder::Ascending);
    for (const QString& field : grouped)
        view->SetGroupIndex(view->ColumnByFieldName(field), int(view->GroupedColumns().size()));

    // Collapsed: one row per outer group, in order, standing for no record.
    QCOMPARE(model->rowCount(), topRows.size());
    for (int r = 0; r < topRows.size(); ++r) {
        QCOMPARE(model->index(r, 0).data().toString(), topRows[r]);
        QVERIFY(model->IsGroupRow(r));
        QVERIFY(!model->mapToSource(model->index(r, 0)).isValid());
    }
    // Expanding "Bonn" (and its inner groups) shows its records by name.
    model->SetExpanded(1, true);
    for (int r = 2; r < model->rowCount() && !(model->IsGroupRow(r) && model->GroupLevel(r) == 0); ++r)
        if (model->IsGroupRow(r))
            model->SetExpanded(r, true);
    QStringList bonn;
    for (int r = 2; r < model->rowCount() && !(model->IsGroupRow(r) && model->GroupLevel(r) == 0); ++r)
        if (!model->IsGroupRow(r))
            bonn << grid.Text(r, "NAME");
    QCOMPARE(bonn, grouped.size() == 1 ? QStringList({"Albers", "Busch", "Meier"})
                                       : QStringList({"Busch", "Albers", "Meier"}));
    QCOMPARE(model->GroupRecordCount(1), 3);

    view->FullExpand();
    QCOMPARE(model->rowCount(), expandedRows);
    view->FullCollapse();
    QCOMPARE(model->rowCount(), topRows.size());

    // Moving the dataset to a record in a collapsed group opens it and
    // focuses the record.
    QVERIFY(table->Locate("NAME", "Huber"));
    const QModelIndex focused = view->currentIndex();
    QVERIFY(focused.isValid());
    QCOMPARE(view->FocusedDataSetRow(), table->CurrentRow());
    QCOMPARE(grid.Text(focused.row(), "NAME"), QString("Huber"));

    // Ungrouped, the records come back as a flat sorted list.
    for (const QString& field : grouped)
        view->SetGroupIndex(view->ColumnByFieldName(field), -1);
    QCOMPARE(model->rowCount(), 6);
    QCOMPARE(grid.Text(0, "NAME"), QString("Albers"));
    QCOMPARE(grid.Text(5, "NAME"), QString("Zander"));
}

void TestGridView::sortedRowsFollowEdits()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    GridWindow grid(&source);
    TGridGroupModel* model = grid.view->ViewModel();
    grid.view->SetSortOrder(grid.view->ColumnByFieldName("NAME"), TGridSortOrder::Ascending);
    QCOMPARE(grid.Text(0, "NAME"), QString("Albers"));
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);

    // A value that keeps the record in place changes no row order.
    QVERIFY(model->setData(grid.Index(0, "AMOUNT"), 99.5));
    table->Post();
    QCoreApplication::processEvents();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(grid.Text(0, "NAME"), QString("Albers"));

    // A new name puts the record where it belongs once it is posted.
    QVERIFY(model->setData(grid.Index(0, "NAME"), "Zeller"));
    QCoreApplication::processEvents();
    QCOMPARE(grid.Text(0, "NAME"), QString("Zeller"));
    table->Post();
    QCoreApplication::processEvents();
    QCOMPARE(grid.Text(5, "NAME"), QString("Zeller"));
    QCOMPARE(grid.Text(0, "NAME"), QString("Busch"));
}

void TestGridView::cellEditsPostTheGridMessage_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("text") << "NAME" << int(TGridColumnKind::Text) << "Neumann" << QVariant("Neumann");
    QTest::newRow("spin edit") << "ID" << int(TGridColumnKind::SpinEdit) << "42" << QVariant(42);
    QTest::newRow("check box") << "ACTIVE" << int(TGridColumnKind::CheckBox) << QString() << QVariant("F");
}

void TestGridView::cellEditsPostTheGridMessage()
{
    QFETCH(QString, field);
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    auto table = PeopleTable();
    TDataSource source(table.get());
    GridWindow grid(&source);
    grid.view->ColumnByFieldName(field)->Kind = TGridColumnKind(kind);
    grid.view->NotifyColumnsChanged();
    QVERIFY(grid.Show());
    SaveOnChangeHook hook;
    grid.view->setCurrentIndex(grid.Index(0, field));

    if (TGridColumnKind(kind) == TGridColumnKind::CheckBox)
        QTest::keyClick(grid.view, Qt::Key_Space);
    else
        TypeIntoCell(grid.view, typed);
    // The value went into the record being edited; the hook posts it.
    Flush();
    QCOMPARE(hook.Messages.size(), 1);
    QCOMPARE(hook.Messages[0].Number, int(Msg::GridChanged));
    QCOMPARE(hook.Messages[0].Sender.data(), grid.view);
    QVERIFY(hook.Messages[0].Editing);
    QCOMPARE(table->State(), TDataSetState::dsBrowse);
    QCOMPARE(table->RowValue(0, table->FieldByName(field)->Index()), stored);

    // A read-only view takes no edits and posts nothing.
    grid.view->SetEditing(false);
    grid.view->setCurrentIndex(grid.Index(1, field));
    QTest::keyClick(grid.view, TGridColumnKind(kind) == TGridColumnKind::CheckBox ? Qt::Key_Space : Qt::Key_F2);
    QCoreApplication::processEvents();
    QCOMPARE(hook.Messages.size(), 1);
    QVERIFY(!table->Editing());
}

void TestGridView::decimalCellsKeepTheirDecimals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed"); // empty: the cell only entered and left
    QTest::addColumn<QString>("stored");
    const struct {
        const char* Tag;
        const char* Typed;
        const char* Stored;
    } entries[] = {{"entered and left", "", "1.125"},
                   {"decimal comma", "7,5", "7.5"},
                   {"decimal point", "7.5", "7.5"},
                   {"thousands", "1.500", "1500"},
                   {"thousands with decimals", "1.234,5678", "1234.5678"}};
    for (const TGridColumnKind kind : {TGridColumnKind::Text, TGridColumnKind::SpinEdit})
        for (const auto& e : entries)
            QTest::addRow("%s, %s", kind == TGridColumnKind::Text ? "text" : "spin edit", e.Tag)
                << int(kind) << e.Typed << e.Stored;
}

// A cell of a decimal column, edited as text or with the arrows, takes a
// number typed as every number field reads it and keeps its decimals; a
// cell only entered and left keeps the value it holds (1,125 is neither 1
// nor 1125).
void TestGridView::decimalCellsKeepTheirDecimals()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TMemTable table;
    table.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    table.AddField(QStringLiteral("PRICE"), TFieldType::ftBCD, 4)->DisplayLabel = QStringLiteral("Preis");
    table.KeyFields = QStringList{QStringLiteral("ID")};
    table.Open();
    table.Append();
    table.FieldByName("ID")->SetAsInteger(1);
    table.FieldByName("PRICE")->SetAsString(QStringLiteral("1,125"));
    table.Post();
    TDataSource source(&table);
    GridWindow grid(&source);
    grid.view->ColumnByFieldName("PRICE")->Kind = TGridColumnKind(kind);
    grid.view->NotifyColumnsChanged();
    QVERIFY(grid.Show());
    SaveOnChangeHook hook;
    grid.view->setCurrentIndex(grid.Index(0, "PRICE"));
    TypeIntoCell(grid.view, typed);
    Flush();
    QCOMPARE(table.State(), TDataSetState::dsBrowse);
    const QVariant value = table.RowValue(0, table.FieldByName("PRICE")->Index());
    QCOMPARE(IBScaledText(value.value<IBScaled>()), stored);
}

// A grid whose Enter moves on, its cell being edited: when the window
// moves the record to another row meanwhile, the value typed is kept and
// the cell focused on that row stays the focused one: nothing moves on to
// the next column and no editor opens there.
void TestGridView::editorLeftForAnotherRowMovesNothing()
{
    TMemTable table;
    OpenTwoEmptyRecords(table, "NOTE", TFieldType::ftString, 300);
    TDataSource source(&table);
    GridWindow grid(&source);
    TGridViewOptions options = grid.view->Options();
    options.GoToNextCellOnEnter = true;
    grid.view->SetOptions(options);
    grid.view->ColumnByFieldName("NOTE")->Kind = TGridColumnKind::Memo;
    grid.view->NotifyColumnsChanged();
    QVERIFY(grid.Show());
    grid.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&grid.window));
    SaveOnChangeHook hook;
    grid.view->setCurrentIndex(grid.Index(0, "NAME"));
    QTest::keyClick(grid.view, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid.view);
    QTest::keyClicks(editor, QStringLiteral("Anna"));
    table.Next();
    Flush();
    QCOMPARE(grid.view->currentIndex(), grid.Index(1, "NAME"));
    QVERIFY(!grid.view->indexWidget(grid.Index(1, "NOTE")));
    QCOMPARE(table.RowValue(0, table.FieldByName("NAME")->Index()).toString(), QStringLiteral("Anna"));
}

namespace {

// The people in a shown table view or tree list whose cells take input in
// NAME and CITY only: ID and AMOUNT (the last column) are read-only, the
// other columns hidden; Enter moves on. The tree list shows every node.
struct InputWindow {
    explicit InputWindow(const QString& kind) : table(PeopleTable())
    {
        window.resize(700, 400);
        source = std::make_unique<TDataSource>(table.get());
        TGridColumnsHost* host = nullptr;
        if (kind == "tree") {
            auto* tree = new TTreeList(&window);
            tree->SetDataSource(source.get());
            tree->SetTreeFields("ID", "PARENT");
            host = tree;
            view = tree;
        } else {
            auto* grid = new TGridTableView(&window);
            grid->SetDataSource(source.get());
            TGridViewOptions options = grid->Options();
            options.GoToNextCellOnEnter = true;
            grid->SetOptions(options);
            host = grid;
            view = grid;
        }
        host->BeginUpdate();
        host->CreateAllColumns();
        for (TGridColumn* c : host->Columns()) {
            c->Visible = c->FieldName != "ACTIVE" && c->FieldName != "PARENT";
            c->Editing = c->FieldName == "NAME" || c->FieldName == "CITY";
        }
        host->EndUpdate();
        columns = host;
        view->setGeometry(0, 0, 700, 400);
        if (auto* tree = qobject_cast<TTreeList*>(view))
            tree->expandAll();
    }
    // The cell of the row'th row shown (the tree list's nodes top down).
    QModelIndex Cell(int row, const QString& field) const
    {
        QModelIndex index = view->model()->index(qobject_cast<QTreeView*>(view) ? 0 : row, 0);
        if (auto* tree = qobject_cast<QTreeView*>(view))
            for (int r = 0; r < row; ++r)
                index = tree->indexBelow(index);
        return index.sibling(index.row(), columns->ColumnByFieldName(field)->Index());
    }
    bool Show()
    {
        window.show();
        view->setFocus();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    std::unique_ptr<TMemTable> table;
    std::unique_ptr<TDataSource> source;
    QWidget window;
    QAbstractItemView* view = nullptr;
    TGridColumnsHost* columns = nullptr;
};

} // namespace

void TestGridView::enterAndTabGoToTheNextCellThatTakesInput_data()
{
    QTest::addColumn<QString>("kind");  // "table" or "tree"
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<QString>("from");  // the field of the focused cell
    QTest::addColumn<QString>("typed"); // typed into its editor first; empty: no editor
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<QString>("to");
    const int tab = Qt::Key_Tab, enter = Qt::Key_Return, back = Qt::Key_Backtab;
    QTest::newRow("Tab in the last cell's editor") << "table" << 0 << "CITY" << "Bad Honnef" << tab << 1 << "NAME";
    QTest::newRow("Enter in the last cell's editor") << "table" << 0 << "CITY" << "Bad Honnef" << enter << 1 << "NAME";
    QTest::newRow("Tab on the last cell") << "table" << 0 << "CITY" << "" << tab << 1 << "NAME";
    QTest::newRow("Enter on the last cell") << "table" << 0 << "CITY" << "" << enter << 1 << "NAME";
    QTest::newRow("Tab on a read-only cell") << "table" << 0 << "AMOUNT" << "" << tab << 1 << "NAME";
    QTest::newRow("Shift+Tab on the first cell") << "table" << 1 << "NAME" << "" << back << 0 << "CITY";
    QTest::newRow("tree list: Tab in the last cell's editor") << "tree" << 0 << "CITY" << "Bad Honnef" << tab << 1
                                                              << "NAME";
    QTest::newRow("tree list: Tab on the last cell") << "tree" << 0 << "CITY" << "" << tab << 1 << "NAME";
    QTest::newRow("tree list: Shift+Tab on the first cell") << "tree" << 1 << "NAME" << "" << back << 0 << "CITY";
}

// Enter (where it moves on) and Tab go from the last cell that takes input
// to the next row's first such cell, past the read-only ones (a date, a
// total), with and without an editor open; what was typed is stored.
void TestGridView::enterAndTabGoToTheNextCellThatTakesInput()
{
    QFETCH(QString, kind);
    QFETCH(int, fromRow);
    QFETCH(QString, from);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, toRow);
    QFETCH(QString, to);
    InputWindow w(kind);
    QVERIFY(w.Show());
    SaveOnChangeHook hook;
    w.view->setCurrentIndex(w.Cell(fromRow, from));
    if (!typed.isEmpty()) {
        QTest::keyClick(w.view, Qt::Key_F2);
        QVERIFY(w.view->indexWidget(w.Cell(fromRow, from)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    Flush();
    QCOMPARE(w.view->currentIndex(), w.Cell(toRow, to));
    // Leaving an editor opens the next one.
    QCOMPARE(bool(w.view->indexWidget(w.Cell(toRow, to))), !typed.isEmpty());
    if (!typed.isEmpty())
        QCOMPARE(w.Cell(fromRow, from).data().toString(), typed);
}

// A key typed on a cell that takes no input moves nothing: it searched the
// rows of its column and put the cursor on another row ("2" on an amount
// went to the row of 20,00), where the next keys were taken.
void TestGridView::keyOnAReadOnlyCellMovesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("table") << "table";
    QTest::newRow("tree list") << "tree";
}

void TestGridView::keyOnAReadOnlyCellMovesNothing()
{
    QFETCH(QString, kind);
    InputWindow w(kind);
    QVERIFY(w.Show());
    w.view->setCurrentIndex(w.Cell(0, "AMOUNT"));
    QTest::keyClick(w.view, Qt::Key_2);
    Flush();
    QCOMPARE(w.view->currentIndex(), w.Cell(0, "AMOUNT"));
    QVERIFY(!w.view->indexWidget(w.Cell(0, "AMOUNT")));
    // A list that takes no input still finds a row by typing.
    for (TGridColumn* c : w.columns->Columns())
        c->Editing = false;
    w.columns->NotifyColumnsChanged();
    w.view->setCurrentIndex(w.Cell(0, "AMOUNT"));
    QTest::keyClick(w.view, Qt::Key_2);
    QVERIFY(w.view->currentIndex() != w.Cell(0, "AMOUNT"));
}

// Values typed quickly, without a moment between the keys, go into the cells
// they were typed for: Enter stores the cell and moves on at once, so the
// next keys reach the next cell; the store of the cell left never came
// after its editor was gone (Qt told of an editor not of the view).
void TestGridView::keysTypedQuicklyGoWhereTheCursorWent()
{
    InputWindow w("table");
    QVERIFY(w.Show());
    SaveOnChangeHook hook;
    w.view->setCurrentIndex(w.Cell(0, "NAME"));
    QTest::keyClick(w.view, Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Each key to what has the focus, nothing else done between the keys.
    for (const QString& value : {"Anna", "Bonn", "Berta"}) {
        for (const QChar ch : value)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    Flush();
    QCOMPARE(w.Cell(0, "NAME").data().toString(), QString("Anna"));
    QCOMPARE(w.Cell(0, "CITY").data().toString(), QString("Bonn"));
    QCOMPARE(w.Cell(1, "NAME").data().toString(), QString("Berta"));
    QCOMPARE(w.view->currentIndex(), w.Cell(1, "CITY"));
}

// A click on a cell of the focused row opens its editor only a moment
// later (a double click may follow): a key typed at once opens it and goes
// into it. It went nowhere, and the editor opened without it.
void TestGridView::keyRightAfterAClickGoesIntoTheCell()
{
    InputWindow w("table");
    QVERIFY(w.Show());
    SaveOnChangeHook hook;
    w.view->setCurrentIndex(w.Cell(0, "NAME"));
    QTest::mouseClick(w.view->viewport(), Qt::LeftButton, {}, w.view->visualRect(w.Cell(0, "CITY")).center());
    // Each key to what has the focus then.
    for (const char key : {'L', 'i', 'n', 'z'})
        QTest::keyClick(QApplication::focusWidget(), key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Flush();
    QCOMPARE(w.Cell(0, "CITY").data().toString(), QString("Linz"));
}

namespace {

// Each key of the text to what has the focus then, as the desktop delivers
// keys typed quickly.
void TypeKeys(const QString& text)
{
    for (const QChar ch : text)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
}

// Opens the editor of the view's focused cell and types into it, in place of
// what it shows.
void TypeOver(QAbstractItemView* view, const QString& text)
{
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    TypeKeys(text);
}

// The text of the editor open on the cell (null when none is).
std::optional<QString> EditorTextOf(const QAbstractItemView* view, const QModelIndex& cell)
{
    QWidget* editor = view->indexWidget(cell);
    if (!editor)
        return std::nullopt;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        return memo->toPlainText();
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        line = editor->findChild<QLineEdit*>();
    return line ? line->text() : QString();
}

// Whether what has the focus is the editor open on the cell (or a part of it).
bool EditorFocused(const QAbstractItemView* view, const QModelIndex& cell)
{
    QWidget* editor = view->indexWidget(cell);
    QWidget* focused = QApplication::focusWidget();
    return editor && focused && (focused == editor || editor->isAncestorOf(focused));
}

} // namespace

void TestGridView::typingReplacesAValueReadAgainMeanwhile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("before"); // typed before the record left is stored and read again
    QTest::addColumn<QString>("after");
    QTest::newRow("table, typed after") << "table" << "" << "Linz";
    QTest::newRow("table, typed before and after") << "table" << "Li" << "nz";
    QTest::newRow("tree list, typed after") << "tree" << "" << "Linz";
    QTest::newRow("tree list, typed before and after") << "tree" << "Li" << "nz";
}

// A cell reached by Tab takes what is typed in place of its value, also
// when the record was stored and read again while the cell's editor was
// open: the value given again stood unselected with the cursor behind it,
// so that a digit typed was added to the old number ("5" on 3,00 stored
// 35,00), and it wiped what had been typed before.
void TestGridView::typingReplacesAValueReadAgainMeanwhile()
{
    QFETCH(QString, kind);
    QFETCH(QString, before);
    QFETCH(QString, after);
    InputWindow w(kind);
    QVERIFY(w.Show());
    SaveOnChangeHook hook;
    w.view->setCurrentIndex(w.Cell(0, "NAME"));
    TypeOver(w.view, "Anna");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(EditorFocused(w.view, w.Cell(0, "CITY")));
    TypeKeys(before);
    // The record is stored and read again: its values are given anew.
    Flush();
    QCOMPARE(hook.Messages.size(), 1);
    QCOMPARE(EditorTextOf(w.view, w.Cell(0, "CITY")), std::optional<QString>(before.isEmpty() ? "Bonn" : before));
    TypeKeys(after);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Flush();
    QCOMPARE(w.table->RowValue(0, w.table->FieldByName("CITY")->Index()).toString(), before + after);
    QCOMPARE(w.table->RowValue(0, w.table->FieldByName("NAME")->Index()).toString(), QString("Anna"));
}

void TestGridView::cursorStaysOnItsCellWhenTheRowsAreReadAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("whileStored"); // the rows read again as the value goes in, else a moment later
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("before"); // typed into the next cell before the rows are read again
    const int tab = Qt::Key_Tab, enter = Qt::Key_Return;
    QTest::newRow("table, read as the value goes in, Tab") << "table" << true << tab << "";
    QTest::newRow("table, read as the value goes in, Enter") << "table" << true << enter << "";
    QTest::newRow("table, read later, Tab") << "table" << false << tab << "";
    QTest::newRow("table, read later, Enter, typed meanwhile") << "table" << false << enter << "Li";
    QTest::newRow("tree list, read as the value goes in") << "tree" << true << tab << "";
    QTest::newRow("tree list, read later, typed meanwhile") << "tree" << false << tab << "Li";
}

// A window that reads its rows again after a value was stored (a list of
// values the database derives): the cursor stays on the cell Tab or Enter
// went to, its editor open and focused, with what was typed into it. The
// rows read again left no cell focused, or the first column (read-only),
// and what was typed next went nowhere.
void TestGridView::cursorStaysOnItsCellWhenTheRowsAreReadAgain()
{
    QFETCH(QString, kind);
    QFETCH(bool, whileStored);
    QFETCH(int, key);
    QFETCH(QString, before);
    InputWindow w(kind);
    QVERIFY(w.Show());
    SaveOnChangeHook hook;
    int readAgain = 0;
    const auto readRows = [&] {
        w.table->Refresh();
        ++readAgain;
    };
    if (whileStored) {
        const auto stored = [&](const QModelIndex&) {
            w.table->Post();
            readRows();
        };
        if (auto* grid = qobject_cast<TGridTableView*>(w.view))
            connect(grid, &TGridTableView::EditValueChanged, this, stored);
        else
            connect(qobject_cast<TTreeList*>(w.view), &TTreeList::EditValueChanged, this, stored);
    } else {
        hook.AfterSave = readRows;
    }
    w.view->setCurrentIndex(w.Cell(0, "NAME"));
    TypeOver(w.view, "Anna");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    TypeKeys(before);
    Flush();
    QCOMPARE(readAgain, 1);
    QCOMPARE(w.view->currentIndex(), w.Cell(0, "CITY"));
    QVERIFY(EditorFocused(w.view, w.Cell(0, "CITY")));
    QCOMPARE(EditorTextOf(w.view, w.Cell(0, "CITY")), std::optional<QString>(before.isEmpty() ? "Bonn" : before));
    TypeKeys(before.isEmpty() ? "Linz" : "nz");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Flush();
    QCOMPARE(w.table->RowValue(0, w.table->FieldByName("NAME")->Index()).toString(), QString("Anna"));
    QCOMPARE(w.table->RowValue(0, w.table->FieldByName("CITY")->Index()).toString(), QString("Linz"));
}

void TestGridView::refusedValueStaysInItsCell_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("then"); // what the user does after the refusal
    QTest::addColumn<QString>("stored"); // Meier's amount then (none before)
    for (const char* kind : {"table", "tree"}) {
        QTest::addRow("%s, Escape", kind) << kind << "Escape" << "";
        QTest::addRow("%s, corrected", kind) << kind << "corrected" << "8";
        QTest::addRow("%s, Tab again", kind) << kind << "Tab" << "";
        QTest::addRow("%s, another row", kind) << kind << "another row" << "";
    }
}

// A value that is no number is refused once and stays in its cell, open,
// as typed, until it is corrected or given up (Escape): it was dropped and
// the cursor moved on. Nothing of it reaches the record: the record stays
// as it was and is not being edited, so that nothing is stored for it when
// the window closes (a day was stored with every hour empty).
void TestGridView::refusedValueStaysInItsCell()
{
    QFETCH(QString, kind);
    QFETCH(QString, then);
    QFETCH(QString, stored);
    InputWindow w(kind);
    // Meier has no amount yet (a number cell edited as text).
    w.table->Edit();
    w.table->FieldByName("AMOUNT")->Clear();
    w.table->Post();
    w.columns->ColumnByFieldName("AMOUNT")->Editing = true;
    w.columns->NotifyColumnsChanged();
    QVERIFY(w.Show());
    SaveOnChangeHook hook;
    KcTest::BoxAnswerer boxes;
    const QModelIndex cell = w.Cell(0, "AMOUNT");
    w.view->setCurrentIndex(cell);
    TypeOver(w.view, "7x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Flush();
    QCOMPARE(boxes.Texts, QStringList{"'7x' ist kein gültiger Wert für das Feld 'Betrag'."});
    QCOMPARE(w.view->currentIndex(), cell);
    QCOMPARE(EditorTextOf(w.view, cell), std::optional<QString>("7x"));
    QCOMPARE(w.table->State(), TDataSetState::dsBrowse);
    // The window active again, as the desktop makes it after the message.
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QVERIFY(EditorFocused(w.view, cell));
    if (then == "Escape") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.view->indexWidget(cell));
    } else if (then == "corrected") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        TypeKeys("8");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else if (then == "Tab") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(w.view->currentIndex(), cell);
        QCOMPARE(EditorTextOf(w.view, cell), std::optional<QString>("7x"));
    } else {
        w.view->setCurrentIndex(w.Cell(1, "AMOUNT"));
        QVERIFY(!w.view->indexWidget(cell));
    }
    Flush();
    QCOMPARE(boxes.Texts.size(), 1);
    QCOMPARE(w.table->RowValue(0, w.table->FieldByName("AMOUNT")->Index()).toString(), stored);
    // Nothing is left to store (as the window closes).
    QCOMPARE(w.table->State(), TDataSetState::dsBrowse);
    if (then != "corrected")
        QVERIFY(hook.Messages.isEmpty());
}

void TestGridView::enterInANoteGoesOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("lineBreak"); // Ctrl+Enter typed into the note
    QTest::newRow("table") << "table" << false;
    QTest::newRow("table, Ctrl+Enter") << "table" << true;
    QTest::newRow("tree list") << "tree" << false;
}

// Enter in a note stores it and goes on as in every other cell (the next
// row's first cell that takes input where Enter moves on); it started a
// new line in the note. Ctrl+Enter starts one.
void TestGridView::enterInANoteGoesOn()
{
    QFETCH(QString, kind);
    QFETCH(bool, lineBreak);
    InputWindow w(kind);
    w.columns->ColumnByFieldName("CITY")->Kind = TGridColumnKind::Memo;
    w.columns->NotifyColumnsChanged();
    QVERIFY(w.Show());
    SaveOnChangeHook hook;
    const QModelIndex cell = w.Cell(0, "CITY");
    w.view->setCurrentIndex(cell);
    TypeOver(w.view, "Bad");
    QVERIFY(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()));
    if (lineBreak)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    TypeKeys("Honnef");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Flush();
    QVERIFY(!w.view->indexWidget(cell));
    QCOMPARE(w.view->currentIndex(), kind == "table" ? w.Cell(1, "NAME") : cell);
    QCOMPARE(w.table->RowValue(0, w.table->FieldByName("CITY")->Index()).toString(),
             lineBreak ? QString("Bad\nHonnef") : QString("BadHonnef"));
    QCOMPARE(w.table->State(), TDataSetState::dsBrowse);
}

void TestGridView::cellOnlyPassedStoresNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("leave"); // "click": another row chosen, else the key
    QTest::newRow("a time, another row chosen") << "START" << "click";
    QTest::newRow("a time, Tab") << "START" << "Tab";
    QTest::newRow("a text, Enter") << "NAME" << "Enter";
}

// A cell whose editor was only opened and left keeps its value, and its
// record is not edited: Enter from a day's note opened the next day's start
// time, which showed 00:00 for none, and leaving it stored the day with
// every hour empty.
void TestGridView::cellOnlyPassedStoresNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, leave);
    TMemTable table;
    OpenTwoEmptyRecords(table, "START", TFieldType::ftTime);
    int posted = 0;
    table.AfterPost = [&posted](TDataSet*) { ++posted; };
    TDataSource source(&table);
    GridWindow grid(&source);
    TGridViewOptions options = grid.view->Options();
    options.GoToNextCellOnEnter = true;
    grid.view->SetOptions(options);
    QVERIFY(grid.Show());
    grid.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&grid.window));
    SaveOnChangeHook hook;
    const QModelIndex cell = grid.Index(0, field);
    grid.view->setCurrentIndex(cell);
    QTest::keyClick(grid.view, Qt::Key_F2);
    QVERIFY(grid.view->indexWidget(cell));
    if (leave == "click")
        grid.view->setCurrentIndex(grid.Index(1, "NAME"));
    else
        QTest::keyClick(QApplication::focusWidget(), leave == "Tab" ? Qt::Key_Tab : Qt::Key_Return);
    Flush();
    QVERIFY(!grid.view->indexWidget(cell));
    QCOMPARE(table.State(), TDataSetState::dsBrowse);
    QVERIFY(hook.Messages.isEmpty());
    QCOMPARE(posted, 0);
    for (int row : {0, 1})
        for (const char* f : {"NAME", "START"})
            QVERIFY(IsNullFieldValue(table.RowValue(row, table.FieldByName(f)->Index())));
}

// Screen readers read no column by the name of its field: a hidden column
// is named by the caption a user knows it by, else "Ausgeblendete Spalte"
// (grid views, tree lists and the plain views over a dataset, such as the
// filter panel's). A rating shows its stars alone; its description is read.
void TestGridView::screenReadersReadNoFieldNames()
{
    TMemTable table;
    table.AddField(QStringLiteral("IDENTI"), TFieldType::ftInteger)->Visible = false;
    table.AddField(QStringLiteral("NAME"), TFieldType::ftString, 40)->DisplayLabel = QStringLiteral("Name");
    table.AddField(QStringLiteral("FOLPAT"), TFieldType::ftString, 40);
    table.AddField(QStringLiteral("BEWERT"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Bewertung");
    table.AddField(QStringLiteral("PARENT"), TFieldType::ftInteger)->Visible = false;
    table.KeyFields = QStringList{QStringLiteral("IDENTI")};
    table.Open();
    table.Append();
    table.FieldByName("IDENTI")->SetAsInteger(1);
    table.FieldByName("NAME")->SetAsString("Meier");
    table.FieldByName("BEWERT")->SetAsInteger(3);
    table.FieldByName("PARENT")->SetAsInteger(-1);
    table.Post();
    TDataSource source(&table);
    QWidget window;
    window.resize(900, 300);
    auto* grid = new TGridTableView(&window);
    grid->SetDataSource(&source);
    auto* tree = new TTreeList(&window);
    tree->SetDataSource(&source);
    tree->SetTreeFields("IDENTI", "PARENT");
    auto* plain = new QTableView(&window);
    auto* plainModel = new TDataSetModel(plain);
    plainModel->SetColumns({"IDENTI", "NAME"});
    plainModel->SetDataSource(&source);
    plain->setModel(plainModel);
    plain->setColumnHidden(0, true);
    // The window's key hidden, a name, the "(invisible)" path of the
    // window's own, and the rating.
    for (TGridColumnsHost* host : {static_cast<TGridColumnsHost*>(grid), static_cast<TGridColumnsHost*>(tree)}) {
        host->BeginUpdate();
        for (const char* field : {"IDENTI", "NAME", "FOLPAT", "BEWERT"})
            host->CreateColumn(QStringLiteral("View") + QLatin1String(field), QLatin1String(field));
        host->ColumnByFieldName("IDENTI")->Visible = false;
        TGridColumn* path = host->ColumnByFieldName("FOLPAT");
        path->Caption = QStringLiteral("FOLPAT (invisible)");
        path->Visible = false;
        TGridColumn* rating = host->ColumnByFieldName("BEWERT");
        rating->Kind = TGridColumnKind::ImageComboBox;
        for (int n = 0; n <= 5; ++n)
            rating->Items.append({n, QStringLiteral("Bewertung %1").arg(n), -1});
        rating->ShowDescriptions = false;
        host->EndUpdate();
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString hidden = QStringLiteral("Ausgeblendete Spalte");
    const auto headers = [](QAbstractItemView* view) {
        QStringList names;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
        for (int i = 0; a && i < a->childCount(); ++i)
            if (QAccessibleInterface* child = a->child(i); child && child->role() == QAccessible::ColumnHeader)
                names << child->text(QAccessible::Name);
        return names;
    };
    QCOMPARE(headers(grid), (QStringList{hidden, "Name", hidden, "Bewertung"}));
    QCOMPARE(headers(tree), (QStringList{hidden, "Name", hidden, "Bewertung"}));
    QCOMPARE(headers(plain), (QStringList{hidden, "Name"}));
    // The rating: no text in the cell; read out, printed and exported as
    // its description.
    const auto rating = [](QAbstractItemView* view, TGridColumnsHost* host) {
        const QModelIndex cell = view->model()->index(0, 3);
        return QStringList{cell.data().toString(), cell.data(Qt::AccessibleTextRole).toString(),
                           ColumnReadableText(host->Column(3), cell, cell.data().toString())};
    };
    const QStringList stars{QString(), "Bewertung 3", "Bewertung 3"};
    QCOMPARE(rating(grid, grid), stars);
    QCOMPARE(rating(tree, tree), stars);
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(grid)->tableInterface()->cellAt(0, 3);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QString("Bewertung 3"));
}

void TestGridView::checkBoxCellShowsItsBoxAlone()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    GridWindow grid(&source);
    grid.view->ColumnByFieldName("ACTIVE")->Kind = TGridColumnKind::CheckBox;
    SetColumnCaptions(grid.view); // gives the column its "ja"/"nein"
    const TGridColumn* active = grid.view->ColumnByFieldName("ACTIVE");
    const QModelIndex on = grid.Index(0, "ACTIVE");
    const QModelIndex off = grid.Index(1, "ACTIVE");
    // No text beside the box in the cell...
    QCOMPARE(on.data(Qt::DisplayRole).toString(), QString());
    QCOMPARE(off.data(Qt::DisplayRole).toString(), QString());
    QCOMPARE(on.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(off.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // ...while print and export still read the value as words.
    QCOMPARE(ColumnReadableText(active, on, QString()), QString("ja"));
    QCOMPARE(ColumnReadableText(active, off, QString()), QString("nein"));
}

// A list opened again with the same fields has its captions given again:
// the columns stay as they are (no change is announced, so the views do not
// lay out every column anew); a label that changed is announced and shown.
void TestGridView::captionsGivenAgainLeaveTheColumnsAlone()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    GridWindow grid(&source);
    int changes = 0;
    grid.view->OnColumnsChanged = [&changes] { ++changes; };
    table->FieldByName("NAME")->DisplayLabel = QStringLiteral("Nachname");
    SetColumnCaptions(grid.view);
    QCOMPARE(changes, 1);
    SetColumnCaptions(grid.view);
    QCOMPARE(changes, 1);
    table->FieldByName("NAME")->DisplayLabel = QStringLiteral("Name");
    SetColumnCaptions(grid.view);
    QCOMPARE(changes, 2);
    QCOMPARE(grid.view->ColumnByFieldName("NAME")->Caption, QStringLiteral("Name"));
}

// A list read anew with its controls off, grid mode left meanwhile: the
// views hear one reset, to the new rows sorted, when the controls come on.
void TestGridView::gridModeLeftWhileControlsAreOffResetsTheViewsOnce()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    GridWindow grid(&source);
    grid.view->SetSortOrder(grid.view->ColumnByFieldName("NAME"), TGridSortOrder::Ascending);
    grid.view->SetGridMode(true, 100);
    QCOMPARE(grid.Text(0, "NAME"), QString("Meier"));
    QSignalSpy resets(grid.view->ViewModel(), &QAbstractItemModel::modelReset);
    {
        TControlsOff off(table.get());
        table->Close();
        table->Open();
        grid.view->SetGridMode(false, 0);
        QCOMPARE(resets.count(), 0);
    }
    QCOMPARE(resets.count(), 1);
    QCOMPARE(grid.Text(0, "NAME"), QString("Albers"));
    QCOMPARE(grid.Text(5, "NAME"), QString("Zander"));
}

void TestGridView::cellEditIsWrittenToTheDatabase()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), 50);
    IBTable table;
    table.Database = db.Database();
    table.TableName = "T_NUM";
    table.Open();
    TDataSource source(&table);
    GridWindow grid(&source);
    QVERIFY(grid.Show());
    SaveOnChangeHook hook;
    hook.AfterSave = [&db] { db.Transaction()->CommitRetaining(); };

    grid.view->setCurrentIndex(grid.Index(2, "NAME"));
    TypeIntoCell(grid.view, "Gross");
    Flush();

    auto other = db.Connect();
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    QCOMPARE(IBSQL::SelectValue(&otherTr, "select NAME from T_NUM where ID = 3").toString(), QString("Gross"));
    QCOMPARE(hook.Messages.size(), 1);
    QCOMPARE(hook.Messages[0].Number, int(Msg::GridChanged));
}

void TestGridView::textCellsTakeNoMoreThanTheirColumn_data()
{
    QTest::addColumn<QString>("view"); // "table" or "tree"
    QTest::addColumn<int>("kind");     // TGridColumnKind of the cell
    QTest::addColumn<QString>("field"); // NAME varchar(20) or NOTE, a BLOB text
    QTest::addColumn<bool>("pasted");   // else typed
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("kept");
    const QString x30(30, QLatin1Char('x'));
    const QString x18(18, QLatin1Char('x'));
    // A character outside the BMP is one character of the column, as the
    // database counts, though two QChar.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString smiles30 = smile.repeated(30);
    const QString smiles18 = smile.repeated(18);
    const int text = int(TGridColumnKind::Text);
    const int memo = int(TGridColumnKind::Memo);
    QTest::newRow("typed into a text cell") << "table" << text << "NAME" << false << x30 << x18;
    QTest::newRow("pasted into a text cell") << "table" << text << "NAME" << true << x30 << x18;
    QTest::newRow("emojis pasted into a text cell") << "table" << text << "NAME" << true << smiles30 << smiles18;
    QTest::newRow("typed into a button edit") << "table" << int(TGridColumnKind::ButtonEdit) << "NAME" << false << x30
                                              << x18;
    QTest::newRow("typed into a combo box") << "table" << int(TGridColumnKind::ComboBox) << "NAME" << false << x30
                                            << x18;
    QTest::newRow("pasted into a combo box") << "table" << int(TGridColumnKind::ComboBox) << "NAME" << true << x30
                                             << x18;
    QTest::newRow("typed into a note") << "table" << memo << "NAME" << false << x30 << x18;
    QTest::newRow("pasted into a note") << "table" << memo << "NAME" << true << x30 << x18;
    QTest::newRow("emojis pasted into a note") << "table" << memo << "NAME" << true << smiles30 << smiles18;
    QTest::newRow("typed into a tree list's text cell") << "tree" << text << "NAME" << false << x30 << x18;
    QTest::newRow("pasted into a tree list's note") << "tree" << memo << "NAME" << true << x30 << x18;
    // A note kept as a BLOB holds any length.
    QTest::newRow("pasted into a note over a BLOB") << "table" << memo << "NOTE" << true << x30 << x30;
}

// A text cell's editor takes no more characters than its column holds,
// typed or pasted (the rest of a pasted text is cut and told, as in every
// line edit), into the middle of a text too: the cursor stays behind what
// was kept. Leaving the cell stores what it shows; the database refuses
// nothing.
void TestGridView::textCellsTakeNoMoreThanTheirColumn()
{
    QFETCH(QString, view);
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(bool, pasted);
    QFETCH(QString, entered);
    QFETCH(QString, kept);
    InstallEditingConventions(); // as the program's application does
    KcTest::TestDatabase db;
    for (const char* sql : {"create table T_TEXT (ID integer not null primary key, PARENT integer, "
                            "NAME varchar(20), NOTE blob sub_type text)",
                            "insert into T_TEXT (ID, NAME, NOTE) values (1, 'Zeile', 'Notiz')",
                            "insert into T_TEXT (ID, PARENT, NAME, NOTE) values (2, 1, 'Zweite', 'Notiz')"}) {
        IBSQL::Exec(db.Transaction(), QString::fromLatin1(sql));
        db.Transaction()->CommitRetaining();
    }
    IBTable table;
    table.Database = db.Database();
    table.TableName = "T_TEXT";
    table.Open();
    TDataSource source(&table);
    QWidget window;
    window.resize(700, 400);
    QAbstractItemView* itemView = nullptr;
    TGridColumnsHost* host = nullptr;
    QModelIndex cell;
    if (view == "tree") {
        auto* list = new TTreeList(&window);
        list->SetDataSource(&source);
        list->SetTreeFields("ID", "PARENT");
        list->CreateAllColumns();
        itemView = list;
        host = list;
        list->ColumnByFieldName(field)->Kind = TGridColumnKind(kind);
        cell = list->TreeModel()->index(0, list->ColumnByFieldName(field)->Index());
    } else {
        auto* grid = new TGridTableView(&window);
        grid->SetDataSource(&source);
        grid->CreateAllColumns();
        itemView = grid;
        host = grid;
        grid->ColumnByFieldName(field)->Kind = TGridColumnKind(kind);
        cell = grid->ViewModel()->index(0, grid->ColumnByFieldName(field)->Index());
    }
    host->NotifyColumnsChanged();
    itemView->setGeometry(0, 0, 700, 400);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    SaveOnChangeHook hook;
    hook.AfterSave = [&db] { db.Transaction()->CommitRetaining(); };
    KcTest::BoxAnswerer boxes;

    // The cell's text made "[]", the cursor between the brackets.
    itemView->setFocus();
    itemView->setCurrentIndex(cell);
    QTest::keyClick(itemView, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != itemView);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "[]");
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::qWait(20); // the keys typed, as a user types them
    if (pasted) {
        QApplication::clipboard()->setText(entered);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(editor, entered);
    }
    // What the editor shows, the part before its cursor apart.
    QString shown, beforeCursor;
    if (auto* note = qobject_cast<QPlainTextEdit*>(editor)) {
        shown = note->toPlainText();
        beforeCursor = shown.left(note->textCursor().position());
    } else {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            line = combo->lineEdit();
        QVERIFY(line);
        shown = line->text();
        beforeCursor = shown.left(line->cursorPosition());
    }
    QCOMPARE(shown, "[" + kept + "]");
    QCOMPARE(beforeCursor, "[" + kept);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::qWait(100);
    Flush();
    const QStringList told{QString::fromUtf8("Der eingefügte Text ist länger, als das Feld erlaubt, und wurde auf "
                                             "20 Zeichen gekürzt.")};
    QCOMPARE(boxes.Texts, pasted && kept != entered ? told : QStringList());
    // (A record posted as the row is left is committed by the window.)
    db.Transaction()->CommitRetaining();
    auto other = db.Connect();
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    QCOMPARE(IBSQL::SelectValue(&otherTr, QStringLiteral("select %1 from T_TEXT where ID = 1").arg(field)).toString(),
             "[" + kept + "]");
}

void TestGridView::refusedValueLeavesTheGridEditable_data()
{
    QTest::addColumn<QString>("kind"); // "table", "banded" (the name in a fixed band) or "tree"
    QTest::addColumn<QString>("field");
    // The column's caption over a field without a label of its own (empty:
    // the field keeps its label, the column shows it).
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("typedAfter");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::newRow("no number") << "table" << "AMOUNT" << "" << "abc"
                               << "'abc' ist kein gültiger Wert für das Feld 'Betrag'." << "5" << QVariant(5.0);
    QTest::newRow("below the lowest") << "table" << "ID" << "" << "-3"
                                      << "'-3' ist kein gültiger Wert für das Feld 'Nummer': der Wert darf nicht "
                                         "kleiner als 0 sein."
                                      << "7" << QVariant(7);
    QTest::newRow("beside a fixed band") << "banded" << "AMOUNT" << "" << "abc"
                                         << "'abc' ist kein gültiger Wert für das Feld 'Betrag'." << "5"
                                         << QVariant(5.0);
    QTest::newRow("tree list") << "tree" << "AMOUNT" << "" << "abc"
                               << "'abc' ist kein gültiger Wert für das Feld 'Betrag'." << "5" << QVariant(5.0);
    // The message names the field as the column does, not by its name.
    QTest::newRow("field named by its column") << "table" << "AMOUNT" << "Lfd. Kosten" << "abc"
                                               << "'abc' ist kein gültiger Wert für das Feld 'Lfd. Kosten'." << "5"
                                               << QVariant(5.0);
    QTest::newRow("tree field named by its column")
        << "tree" << "AMOUNT" << "Lfd. Kosten" << "abc" << "'abc' ist kein gültiger Wert für das Feld 'Lfd. Kosten'."
        << "5" << QVariant(5.0);
}

// A value the field refuses is told, the cell shows the value it had, and
// the next value typed in the same window is stored as usual: the refusal
// left the view taking no later value (each commit warned that the editor
// did not belong to the view) until the window was opened again. No commit
// warns so, nor does the view of a fixed band beside the edited cell.
void TestGridView::refusedValueLeavesTheGridEditable()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(QString, refused);
    QFETCH(QString, message);
    QFETCH(QString, typedAfter);
    QFETCH(QVariant, storedAfter);
    QTest::failOnWarning(QRegularExpression("commitData"));
    auto table = PeopleTable();
    if (!caption.isEmpty())
        table->FieldByName(field)->DisplayLabel.clear();
    // Meier has no amount yet; numbers start at 0.
    table->Edit();
    table->FieldByName("AMOUNT")->Clear();
    table->Post();
    table->FieldByName("ID")->setProperty("Minimum", 0);
    const int column = table->FieldByName(field)->Index();
    TDataSource source(table.get());
    QWidget window;
    window.resize(700, 400);
    QAbstractItemView* view = nullptr;
    QModelIndex cell;
    Tester tester;
    if (kind == "tree") {
        auto* list = new TTreeList(&window);
        list->SetDataSource(&source);
        list->SetTreeFields("ID", "PARENT");
        list->CreateAllColumns();
        if (!caption.isEmpty()) {
            list->ColumnByFieldName(field)->Caption = caption;
            list->NotifyColumnsChanged();
        }
        tester = Watch(list->TreeModel(), false);
        cell = list->TreeModel()->index(0, list->ColumnByFieldName(field)->Index());
        view = list;
    } else {
        TGridTableView* grid = nullptr;
        if (kind == "banded") {
            // The fixed band's view paints with the grid's delegate and
            // never edits.
            auto* banded = new TGridBandedTableView(&window);
            banded->Bands = {TGridBand{QStringLiteral("Weitere")}, TGridBand{QStringLiteral("Person")}};
            banded->Bands[1].Fixed = true;
            grid = banded;
        } else {
            grid = new TGridTableView(&window);
        }
        grid->SetDataSource(&source);
        grid->BeginUpdate();
        grid->CreateAllColumns();
        for (TGridColumn* c : grid->Columns())
            c->BandIndex = c->FieldName == "NAME" ? 1 : 0;
        if (!caption.isEmpty())
            grid->ColumnByFieldName(field)->Caption = caption;
        grid->EndUpdate();
        tester = Watch(grid->ViewModel(), false);
        cell = grid->ViewModel()->index(0, grid->ColumnByFieldName(field)->Index());
        view = grid;
    }
    view->setGeometry(0, 0, 700, 400);
    window.show();
    view->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString shown = cell.data().toString();
    SaveOnChangeHook hook;
    KcTest::BoxAnswerer boxes;

    view->setCurrentIndex(cell);
    TypeIntoCell(view, refused);
    Flush();
    QCOMPARE(boxes.Texts, QStringList{message});
    QCOMPARE(cell.data().toString(), shown);
    QVERIFY(hook.Messages.isEmpty());
    view->setCurrentIndex(cell);
    TypeIntoCell(view, typedAfter);
    Flush();
    QCOMPARE(boxes.Texts.size(), 1);
    QCOMPARE(hook.Messages.size(), 1);
    QCOMPARE(table->State(), TDataSetState::dsBrowse);
    QVERIFY(table->Locate("NAME", "Meier"));
    QCOMPARE(table->FieldByName(field)->Value(), storedAfter);
}

void TestGridView::gridModeFetchesAsTheUserScrolls_data()
{
    QTest::addColumn<int>("maxRecords");
    QTest::addColumn<bool>("gridMode");
    QTest::newRow("more rows than the limit") << 1000 << true;
    QTest::newRow("fewer rows than the limit") << 10000 << false;
    QTest::newRow("no limit") << 0 << false;
}

void TestGridView::gridModeFetchesAsTheUserScrolls()
{
    QFETCH(int, maxRecords);
    QFETCH(bool, gridMode);
    const int rows = 5000;
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), rows);
    IBTable table;
    table.Database = db.Database();
    table.TableName = "T_NUM";
    table.Open();
    TDataSource source(&table);
    GridWindow grid(&source);
    grid.view->DataController()->SetGridModeByRecordLimit(maxRecords);
    QCOMPARE(grid.view->GridMode(), gridMode);
    QCOMPARE(grid.view->property("GridMode").toBool(), gridMode);
    QCOMPARE(grid.view->GridModeBufferCount(), gridMode ? maxRecords : 0);
    // Telling the size fetches no row beyond the first block.
    QVERIFY(table.RecordCount() < rows);
    QVERIFY(grid.Show());
    QCoreApplication::processEvents();
    QVERIFY(!table.AllFetched());
    const int shown = grid.view->ViewModel()->rowCount();
    QCOMPARE(shown, table.RecordCount());

    if (gridMode) {
        // Sorting waits for the end of grid mode: a header click fetches nothing.
        grid.view->horizontalHeader()->sectionClicked(grid.view->ColumnByFieldName("NAME")->Index());
        QVERIFY(!table.AllFetched());
        QCOMPARE(grid.view->ViewModel()->rowCount(), shown);
    }
    // Scrolling to the bottom fetches the next block, not the rest.
    grid.view->verticalScrollBar()->setValue(grid.view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY(table.RecordCount() > shown);
    QVERIFY(!table.AllFetched());
    // Ctrl+End goes to the last record: every row, once in the dataset; in
    // grid mode only the last buffer of rows.
    QTest::keyClick(grid.view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(table.AllFetched());
    const int held = gridMode ? maxRecords : rows;
    QCOMPARE(table.RecordCount(), held);
    QCOMPARE(grid.view->ViewModel()->rowCount(), held);
    QCOMPARE(grid.view->currentIndex().row(), held - 1);
    QCOMPARE(table.FieldByName("ID")->AsInteger(), rows);
    QCOMPARE(table.RecNo(), rows);
    if (gridMode) {
        // Scrolling up from the tail to its first row reads the rows before
        // it; the rows shown stay in place and the current record stays.
        const int topBefore = grid.view->rowAt(0);
        QCOMPARE(topBefore > 0, true);
        grid.view->verticalScrollBar()->setValue(grid.view->verticalScrollBar()->minimum());
        QTRY_VERIFY(table.WindowStart() < rows - maxRecords);
        const int added = table.RecordCount() - held;
        QVERIFY(added > 0);
        QCOMPARE(grid.view->ViewModel()->rowCount(), table.RecordCount());
        QCOMPARE(grid.view->ViewModel()->index(grid.view->rowAt(0), 0).row(), added);
        QCOMPARE(grid.view->currentIndex().row(), table.RecordCount() - 1);
        QCOMPARE(table.FieldByName("ID")->AsInteger(), rows);
        QCOMPARE(table.RecNo(), rows);
        QCOMPARE(table.RowValue(0, 0).toInt(), table.WindowStart() + 1);
        // Scrolled up on and on, the list holds a window and a block of
        // rows: the rows at the tail are let go of, and the current record,
        // among them, goes up to the last row kept.
        const int kept = maxRecords + maxRecords / 4;
        for (int up = 0; up < 6; ++up) {
            const int start = table.WindowStart();
            grid.view->verticalScrollBar()->setValue(grid.view->verticalScrollBar()->minimum());
            QTRY_VERIFY(table.WindowStart() < start);
            QVERIFY2(table.RecordCount() <= kept, qPrintable(QString::number(table.RecordCount())));
            QCOMPARE(grid.view->ViewModel()->rowCount(), table.RecordCount());
            QCOMPARE(table.RowValue(table.RecordCount() - 1, 0).toInt(), table.WindowStart() + table.RecordCount());
            QCOMPARE(grid.view->currentIndex().row(), table.CurrentRow());
            QCOMPARE(table.FieldByName("ID")->AsInteger(), table.WindowStart() + table.CurrentRow() + 1);
        }
        QVERIFY(!table.AllFetched());
        // Ctrl+Home reads the head again, not the rows up to it.
        QTest::keyClick(grid.view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(table.WindowStart(), 0);
        QVERIFY(table.RecordCount() <= maxRecords);
        QCOMPARE(table.FieldByName("ID")->AsInteger(), 1);
        QCOMPARE(grid.view->currentIndex().row(), 0);
    }
}

void TestGridView::treeListShowsTheHierarchyAndPostsItsMessage()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    QWidget window;
    auto* tree = new TTreeList(&window);
    tree->setObjectName("TreeList1");
    tree->resize(500, 300);
    tree->SetDataSource(&source);
    tree->SetTreeFields("ID", "PARENT");
    tree->CreateAllColumns();
    auto dataTester = Watch(tree->DataModel(), false);
    auto treeTester = Watch(tree->TreeModel(), false);
    TTreeListModel* model = tree->TreeModel();
    const int name = tree->ColumnByFieldName("NAME")->Index();

    // Meier (1) holds Schmidt (2) and Albers (3); Schmidt holds Busch (6);
    // Zander (4) holds Huber (5).
    QCOMPARE(model->rowCount(), 2);
    const QModelIndex meier = model->index(0, name);
    QCOMPARE(meier.data().toString(), QString("Meier"));
    QCOMPARE(model->rowCount(meier.siblingAtColumn(0)), 2);
    const QModelIndex schmidt = model->index(0, 0, meier.siblingAtColumn(0));
    QCOMPARE(model->index(0, name, schmidt).data().toString(), QString("Busch"));
    QCOMPARE(model->parent(schmidt), meier.siblingAtColumn(0));

    // Sorting by name orders the siblings.
    tree->SetSortOrder(tree->ColumnByFieldName("NAME"), TGridSortOrder::Descending);
    QCOMPARE(model->index(0, name).data().toString(), QString("Zander"));
    QCOMPARE(model->index(1, name, model->index(1, 0)).data().toString(), QString("Albers"));

    // Moving a node under another parent rebuilds the tree around it, the
    // expanded nodes stay expanded.
    tree->expand(model->index(1, 0));
    QVERIFY(tree->isExpanded(model->index(1, 0)));
    QVERIFY(table->Locate("ID", 5));
    table->Edit();
    table->FieldByName("PARENT")->SetAsInteger(-1);
    table->Post();
    QCoreApplication::processEvents();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(1, name).data().toString(), QString("Meier"));
    QVERIFY(tree->isExpanded(model->index(1, 0)));

    // An edit in place posts 11025 with the tree list.
    window.resize(500, 300);
    window.show();
    tree->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SaveOnChangeHook hook;
    tree->setCurrentIndex(model->index(0, name));
    TypeIntoCell(tree, "Zimmer");
    Flush();
    QCOMPARE(hook.Messages.size(), 1);
    QCOMPARE(hook.Messages[0].Number, int(Msg::TreeListChanged));
    QCOMPARE(hook.Messages[0].Sender.data(), tree);
    QVERIFY(table->Locate("NAME", "Zimmer"));
    QCOMPARE(table->FieldByName("ID")->AsInteger(), 4);
}

// A click on a row whose work reads the model anew before the click is
// handled to its end (a table's controls switched off and on, as the mail
// window's first mail of a folder, marked read, does to the folder tree):
// the view keeps the clicked row as its current one. It lost it, and took
// the first row when it next got the focus, which moved the table there.
void TestGridView::clickedRowStaysWhenItsWorkReadsTheModelAnew()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    QWidget window;
    auto* tree = new TTreeList(&window);
    tree->resize(500, 300);
    tree->SetDataSource(&source);
    tree->SetTreeFields("ID", "PARENT");
    tree->CreateAllColumns();
    tree->FullExpand();
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(table->Locate("ID", 4));
    QObject worker;
    QObject::connect(table.get(), &TDataSet::currentChanged, &worker, [&] {
        const TControlsOff off(table.get());
        const int row = table->CurrentRow();
        table->SetCurrentRow(0);
        table->SetCurrentRow(row);
    });
    TTreeListModel* model = tree->TreeModel();
    QVERIFY(table->Locate("ID", 6));
    const int busch = table->CurrentRow();
    QVERIFY(table->Locate("ID", 4));
    const QModelIndex target = model->IndexOfDataSetRow(busch, 0);
    QVERIFY(target.isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(target).center());
    QCOMPARE(table->FieldByName("ID")->AsInteger(), 6);
    QCOMPARE(model->DataSetRow(tree->currentIndex()), busch);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(tree, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(tree, &in);
    QCOMPARE(table->FieldByName("ID")->AsInteger(), 6);
    QCOMPARE(model->DataSetRow(tree->currentIndex()), busch);
}

void TestGridView::cardAndChartViewsShowTheRecords()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    TGridCardView cards;
    cards.SetDataSource(&source);
    cards.CreateAllColumns();
    auto cardTester = Watch(cards.DataController()->ViewModel(), false);
    cards.SetSortOrder(cards.ColumnByFieldName("NAME"), TGridSortOrder::Ascending);
    // Cards sort, but never group.
    cards.SetGroupIndex(cards.ColumnByFieldName("CITY"), 0);
    QCOMPARE(cards.model()->rowCount(), 6);
    QCOMPARE(cards.model()->index(0, cards.ColumnByFieldName("NAME")->Index()).data().toString(), QString("Albers"));
    QVERIFY(table->Locate("NAME", "Huber"));
    QCOMPARE(cards.FocusedDataSetRow(), table->CurrentRow());

    TGridChartView chart;
    chart.SetDataSource(&source);
    chart.CreateColumn("ChartCity", "CITY")->ChartDataGroup = true;
    chart.CreateColumn("ChartAmount", "AMOUNT");
    chart.Refresh();
    QCOMPARE(chart.Categories(), QStringList({"Bonn", "Köln", "Aachen"}));
    QCOMPARE(chart.SeriesValues().size(), 1);
    QCOMPARE(chart.SeriesValues()[0], QList<double>({18.5, 21.0, 7.25}));
    // A new amount shows once the loop runs.
    QVERIFY(table->Locate("NAME", "Zander"));
    table->Edit();
    table->FieldByName("AMOUNT")->SetAsFloat(10);
    table->Post();
    QCoreApplication::processEvents();
    QCOMPARE(chart.SeriesValues()[0][2], 10.0);

    // A line reaching below zero keeps its whole course on the value axis;
    // three short labels stand side by side in a wide chart.
    table->Edit();
    table->FieldByName("AMOUNT")->SetAsFloat(-40);
    table->Post();
    chart.SetDiagram(TChartDiagram::Line);
    chart.BeginUpdate();
    chart.CreateColumn("ChartId", "ID");
    chart.MoveColumn(chart.ColumnByName("ChartId"), 1);
    chart.EndUpdate();
    chart.resize(800, 400);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.Refresh();
    auto* axis = qobject_cast<QValueAxis*>(chart.ChartView()->chart()->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    QVERIFY(axis->min() <= -40);
    QVERIFY(axis->max() >= 21);
    auto* labels = qobject_cast<QBarCategoryAxis*>(chart.ChartView()->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(labels);
    QCOMPARE(labels->labelsAngle(), 0);
    chart.resize(60, 400);
    QTRY_COMPARE(labels->labelsAngle(), -90);
}

void TestGridView::valueLabelsStandApart_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<double>("sign");
    QTest::newRow("columns") << false << 1.0;
    QTest::newRow("columns below zero") << false << -1.0;
    QTest::newRow("bars") << true << 1.0;
}

// The values of neighbouring bars of about the same height, each wider
// than its bar, are written where they cover no other value.
void TestGridView::valueLabelsStandApart()
{
    QFETCH(bool, horizontal);
    QFETCH(double, sign);
    QChartView view;
    view.resize(520, 320);
    QChart* chart = view.chart();
    QAbstractBarSeries* bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                          : static_cast<QAbstractBarSeries*>(new QBarSeries);
    const QList<QList<double>> values = {{1501.49, 900, 2000, 1200, 1800, 1000},
                                         {1600, 950, 2333.34, 1250, 1750, 1100}};
    QList<QStringList> texts;
    for (const QList<double>& set : values) {
        auto* bar = new QBarSet(QStringLiteral("Reihe"));
        QStringList written;
        for (double v : set) {
            bar->append(sign * v);
            written << QLocale().toString(sign * v, 'f', 2);
        }
        bars->append(bar);
        texts << written;
    }
    chart->addSeries(bars);
    auto* categories = new QBarCategoryAxis;
    categories->append({"Jan", "Feb", "Mär", "Apr", "Mai", "Jun"});
    auto* axis = new QValueAxis;
    axis->setRange(sign < 0 ? -2600 : 0, sign < 0 ? 0 : 2600);
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(axis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    bars->attachAxis(categories);
    bars->attachAxis(axis);
    chart->legend()->setVisible(false);
    TChartValueLabels* labels = TChartValueLabels::Attach(bars, texts);
    QVERIFY(labels);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(chart->plotArea().width() > 200);
    labels->Place();
    const QList<QRectF> placed = labels->PlacedRects();
    // Most values are written, and none covers another.
    QVERIFY2(placed.size() >= 9, qPrintable(QString::number(placed.size())));
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j)
            QVERIFY2(!placed[i].intersects(placed[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
}

void TestGridView::wholeNumberAxesTickOnWholeNumbers_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("two projects") << 0.0 << 2.2;
    QTest::newRow("one project") << 0.0 << 1.1;
    QTest::newRow("nothing yet") << 0.0 << 5.0;
    QTest::newRow("a few dozen") << 0.0 << 25.3;
    QTest::newRow("thousands") << 0.0 << 2566.7;
    QTest::newRow("below zero") << -3.4 << 7.7;
}

// Whole-number axes: each tick a whole number of its own (0, 1, 2, 3 and not
// 0, 0,5, 1, 1,5 written "0 1 1 2"), the range no smaller than asked.
void TestGridView::wholeNumberAxesTickOnWholeNumbers()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QValueAxis axis;
    axis.setRange(low, high);
    axis.applyNiceNumbers();
    SetWholeNumberTicks(&axis);
    QVERIFY(axis.min() <= low);
    QVERIFY(axis.max() >= high);
    QVERIFY(axis.tickCount() >= 2 && axis.tickCount() <= 11);
    QStringList written;
    for (int k = 0; k < axis.tickCount(); ++k) {
        const double at = axis.min() + k * (axis.max() - axis.min()) / (axis.tickCount() - 1);
        QVERIFY2(std::abs(at - std::round(at)) < 1e-9, qPrintable(QString::number(at)));
        const QString text = QString::asprintf(qPrintable(axis.labelFormat()), at);
        QVERIFY2(!written.contains(text), qPrintable(text));
        written << text;
    }
}

namespace {
// A card delegate that counts the cards it measures.
class TCountingCards : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        ++Measured;
        return {200, 60};
    }
    mutable int Measured = 0;
};
} // namespace

// The cards on a level not shown are not laid out as the current record
// moves, nor when the place of one is asked; shown, they stand on it.
void TestGridView::hiddenCardsStandOnTheCurrentRecordWhenShown()
{
    KcTest::TestDatabase db;
    CreateNumberedTable(db.Transaction(), 500);
    IBTable table;
    table.Database = db.Database();
    table.Transaction = db.Transaction();
    table.TableName = "T_NUM";
    TDataSource source(&table);
    TGrid grid;
    auto* rows = new TGridTableView;
    auto* cards = new TGridCardView;
    rows->SetDataSource(&source);
    cards->SetDataSource(&source);
    grid.AddLevel(rows);
    grid.AddLevel(cards);
    grid.resize(600, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    table.Open();
    rows->CreateAllColumns();
    cards->CreateAllColumns();
    table.FetchAll();
    QVERIFY(!cards->isVisible());
    auto* counting = new TCountingCards(cards);
    cards->setItemDelegate(counting);
    table.SetRecNo(450);
    QCoreApplication::processEvents();
    QCOMPARE(cards->FocusedDataSetRow(), table.CurrentRow());
    QVERIFY(cards->visualRect(cards->currentIndex()).isNull());
    QCoreApplication::processEvents();
    QCOMPARE(counting->Measured, 0);
    grid.SetActiveLevel(1);
    QVERIFY(cards->isVisible());
    QTRY_VERIFY(cards->viewport()->rect().intersects(cards->visualRect(cards->currentIndex())));
    QCOMPARE(cards->FocusedDataSetRow(), 449);
    QVERIFY(counting->Measured > 0);
}

// The hint of the empty group-by box wraps where the grid is too narrow
// for one line, and the box grows to show all of it.
void TestGridView::groupingHintWrapsInANarrowGrid()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    TGridTableView view;
    view.SetDataSource(&source);
    view.CreateAllColumns();
    view.SetGroupByBox(true);
    view.resize(1600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int wide = view.horizontalHeader()->height();
    view.resize(180, 300);
    QCoreApplication::processEvents();
    const int narrow = view.horizontalHeader()->height();
    const QString hint = "Zum Gruppieren eine Spaltenüberschrift mit der rechten Maustaste anklicken";
    const int lines = view.fontMetrics().boundingRect(QRect(0, 0, view.viewport()->width() - 16, 10000),
                                                      Qt::TextWordWrap, hint).height() / view.fontMetrics().height();
    QVERIFY(lines > 1);
    QVERIFY2(narrow >= wide + (lines - 1) * view.fontMetrics().height(), qPrintable(QString("%1 %2").arg(wide).arg(narrow)));
    // Widened again, the box gives the lines back.
    view.resize(1600, 300);
    QCoreApplication::processEvents();
    QCOMPARE(view.horizontalHeader()->height(), wide);
}

// A column left at the default width shows its whole caption; a width
// that was designed or set by the user stays as it is.
void TestGridView::captionsFitColumnsOfTheDefaultWidth()
{
    auto table = PeopleTable();
    table->FieldByName("NAME")->DisplayLabel = QStringLiteral("Geschäftlich Mobiltelefon der Hauptadresse");
    table->FieldByName("CITY")->DisplayLabel = QStringLiteral("Ort der Hauptadresse des Kunden");
    TDataSource source(table.get());
    TGridTableView view;
    view.SetDataSource(&source);
    view.BeginUpdate();
    view.CreateAllColumns();
    view.ColumnByFieldName("CITY")->Width = 60;
    view.ColumnByFieldName("ID")->Width = 150;
    view.EndUpdate();
    view.resize(1200, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.horizontalHeader();
    const int name = view.ColumnByFieldName("NAME")->Index();
    const int needed = header->fontMetrics().horizontalAdvance(table->FieldByName("NAME")->DisplayLabel);
    QVERIFY2(header->sectionSize(name) >= needed, qPrintable(QString("%1 < %2").arg(header->sectionSize(name)).arg(needed)));
    QCOMPARE(header->sectionSize(view.ColumnByFieldName("CITY")->Index()), 60);
    QCOMPARE(header->sectionSize(view.ColumnByFieldName("ID")->Index()), 150);

    // A picture column too narrow for its caption shows its first picture
    // instead of a cut word, and the caption as its tooltip; wide enough, the
    // caption again.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QList<QPixmap> pictures{red};
    TGridColumn* flag = view.ColumnByFieldName("CITY");
    flag->Kind = TGridColumnKind::ImageComboBox;
    flag->Items = {{QStringLiteral("T"), QString(), 0}};
    flag->Images = &pictures;
    const int city = flag->Index();
    QAbstractItemModel* model = view.model();
    flag->Width = 24;
    QVERIFY(model->headerData(city, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
    QCOMPARE(model->headerData(city, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>().toImage(), red.toImage());
    QCOMPARE(model->headerData(city, Qt::Horizontal, Qt::ToolTipRole).toString(), table->FieldByName("CITY")->DisplayLabel);
    flag->Width = 600;
    QCOMPARE(model->headerData(city, Qt::Horizontal, Qt::DisplayRole).toString(), table->FieldByName("CITY")->DisplayLabel);
    QVERIFY(model->headerData(city, Qt::Horizontal, Qt::DecorationRole).isNull());
}

namespace {

// A cell painter that notes the cells it paints.
struct NotingPainter : QStyledItemDelegate {
    static inline QList<QPair<int, QString>> Made;
    static inline QList<QPair<QString, QModelIndex>> Painted;
    QString Field;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        Painted.append({Field, index});
    }
    static QStyledItemDelegate* Make(TCellPainting kind, const QString& field)
    {
        Made.append({int(kind), field});
        auto* p = new NotingPainter;
        p->Field = field;
        return p;
    }
};

} // namespace

// A column with a cell painting is painted by the painter that the
// installed maker makes for its kind and field; without a maker the grid
// paints the cells itself.
void TestGridView::paintedColumnsUseTheInstalledPainter()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    GridWindow grid(&source);
    KcTest::DesignPeopleColumns(grid.view, true);
    QVERIFY(grid.Show());
    const int active = grid.view->ColumnByFieldName("ACTIVE")->Index();

    SetCellPainterMaker(&NotingPainter::Make);
    grid.view->viewport()->grab();
    grid.view->viewport()->grab();
    SetCellPainterMaker(nullptr);
    QCOMPARE(NotingPainter::Made, (QList<QPair<int, QString>>{{int(TCellPainting::CheckBox), "ACTIVE"}}));
    QCOMPARE(NotingPainter::Painted.size(), 2 * table->RecordCount());
    for (const auto& [field, index] : NotingPainter::Painted) {
        QCOMPARE(field, QString("ACTIVE"));
        QCOMPARE(index.column(), active);
    }

    NotingPainter::Painted.clear();
    TGridTableView plain;
    plain.SetDataSource(&source);
    KcTest::DesignPeopleColumns(&plain, true);
    plain.resize(700, 300);
    plain.viewport()->grab();
    QVERIFY(NotingPainter::Painted.isEmpty());
    QCOMPARE(NotingPainter::Made.size(), 1);
}

// The grid lays a cell's line of text out once; the cells look exactly as
// the style paints them: elided where too long, numbers to the right, the
// selected row in its colours with and without the focus, a disabled grid.
void TestGridView::textCellsLookAsTheStylePaintsThem()
{
    QList<KcTest::Person> people = KcTest::People();
    people[2].Name = QStringLiteral("Albers-Großkopf von Überlingen und Müllersheim");
    people[3].City = QString();
    auto table = PeopleTable(people);
    TDataSource source(table.get());
    GridWindow grid(&source);
    QVERIFY(grid.Show());
    grid.view->horizontalHeader()->resizeSection(grid.view->ColumnByFieldName("NAME")->Index(), 90);
    grid.view->setCurrentIndex(grid.Index(1, "CITY"));
    QStyledItemDelegate styled;
    const auto both = [&grid, &styled] {
        const QImage own = grid.view->viewport()->grab().toImage();
        QAbstractItemDelegate* delegate = grid.view->itemDelegate();
        grid.view->setItemDelegate(&styled);
        const QImage style = grid.view->viewport()->grab().toImage();
        grid.view->setItemDelegate(delegate);
        return std::pair{own, style};
    };
    for (const char* state : {"focused", "unfocused", "disabled"}) {
        if (QByteArray(state) == "unfocused")
            grid.view->clearFocus();
        if (QByteArray(state) == "disabled")
            grid.view->setEnabled(false);
        const auto [own, style] = both();
        QVERIFY2(own == style, state);
    }
    // The long name is elided, not cut: the painted cell differs from its
    // text drawn whole.
    const QModelIndex name = grid.Index(2, "NAME");
    QVERIFY(QFontMetrics(grid.view->font()).horizontalAdvance(name.data().toString())
            > grid.view->visualRect(name).width());
}

KC_TEST_MAIN(TestGridView)
#include "tst_gridview.moc"
