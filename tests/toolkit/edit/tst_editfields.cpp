// The column chooser "Ansicht anpassen": which columns it lists for grid
// views, card views and tree lists, how an edited row (posted through the
// save-on-change message) reaches the caller's column, its menu actions and
// its option check boxes. Driven with keys while it runs modally.
#include "support/DbFixture.h"
#include "support/TestMain.h"
#include "data/support/DataTestSupport.h"

#include "platform/grid/support/GridTestSupport.h"

#include "core/navigation/Global_Navigation.h"
#include "core/services/Services.h"
#include "data/tenant/DB_MANDAT.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_EditFields.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridCardView.h"
#include "platform/grid/TreeList.h"
#include "toolkit/ToolkitRegistration.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QTimer>

using KcTest::PeopleTable;
using KcTest::SaveOnChangeHook;

namespace {

// Exercises the chooser against real grid controls instead of stand-alone rows. A test builds a
// Caller, hands its control to OpenChooser, then reads what the chooser offers through Listed and
// reaches single cells of its list through Cell. Changes are made in the chooser and checked on
// the caller's columns or options, so both sides must point at the same living control. The last
// test goes another way: it opens two program dialogs and lets them start the chooser themselves.
// Where the chooser runs modally, a zero timer set beforehand does the user's part and ends the
// loop.
enum class Kind { Table, Card, Tree };

// The caller's control over the people: PARENT an internal column that is
// hidden, AMOUNT one that is shown, CITY grouped in table views.
struct Caller {
    // Runs after table and source have their values, since members are initialised in declaration
    // order; source needs the finished table's pointer.
    explicit Caller(Kind kind) : table(PeopleTable()), source(table.get())
    {
        // The suffix in the label is what marks a column as internal. Together with the visibility
        // set below this gives both cases: PARENT is marked and hidden and must stay out of the
        // list, AMOUNT is marked but shown and must appear.
        table->FieldByName("PARENT")->DisplayLabel = "Vorgesetzter (invisible)";
        table->FieldByName("AMOUNT")->DisplayLabel = "Betrag (invisible)";
        if (kind == Kind::Tree) {
            auto* tree = new TTreeList();
            tree->SetDataSource(&source);
            tree->SetTreeFields("ID", "PARENT");
            widget.reset(tree);
            host = tree;
        } else {
            TCustomGridView* view = nullptr;
            if (kind == Kind::Card) {
                auto* cards = new TGridCardView();
                widget.reset(cards);
                view = cards;
            } else {
                auto* grid = new TGridTableView();
                widget.reset(grid);
                view = grid;
            }
            view->SetDataSource(&source);
            gridView = view;
            host = view;
        }
        widget->setObjectName("View1");
        // The columns have to exist before they can be looked up by field name, so this comes
        // before hiding PARENT and grouping CITY.
        host->CreateAllColumns();
        host->ColumnByFieldName("PARENT")->Visible = false;
        if (kind == Kind::Table)
            gridView->SetGroupIndex(host->ColumnByFieldName("CITY"), 0);
        // Visible is written as a plain member, so the control is told about the changes once,
        // after the last of them.
        host->NotifyColumnsChanged();
    }
    // Declaration order matters for the end as well: members are destroyed in reverse, so the
    // control goes first, then the data source it is bound to, then the table.
    std::unique_ptr<TMemTable> table;
    TDataSource source;
    // Owns the control. The two pointers below refer to the same object and must not be deleted;
    // gridView stays null for a tree list, which is how OpenChooser tells the kinds apart.
    std::unique_ptr<QWidget> widget;
    TGridColumnsHost* host = nullptr;
    TCustomGridView* gridView = nullptr;
};

// Puts the new form into the global pointer and returns the same form, which the test has to
// delete. Without a gridView the widget can only be the tree list that Caller made, so the static
// cast holds.
TGlobal_EditFields_Form* OpenChooser(Caller& caller)
{
    Global_EditFields_Form = new TGlobal_EditFields_Form();
    if (caller.gridView)
        Global_EditFields_Form->LoadGridView(caller.gridView);
    else
        Global_EditFields_Form->LoadTreeList(static_cast<TTreeList*>(caller.widget.get()));
    return Global_EditFields_Form;
}

// Captions in the order of the chooser's rows, read by row number so that this function does not
// step the dataset itself.
QStringList Listed(TGlobal_EditFields_Form* chooser)
{
    QStringList out;
    TMemTable* rows = chooser->dxMemData;
    for (int r = 0; r < rows->RecordCount(); ++r)
        out << rows->RowValue(r, rows->FieldByName("Caption")->Index()).toString();
    return out;
}

// Finds the row by its displayed caption and returns the cell under the given field. A column's
// Index() serves as the model's column number. The first match wins, and an unknown caption gives
// an invalid index.
QModelIndex Cell(TGlobal_EditFields_Form* chooser, const QString& caption, const QString& field)
{
    TGridTableView* view = chooser->Grid1View;
    TGridGroupModel* model = view->ViewModel();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, view->ColumnByFieldName("Caption")->Index()).data().toString() == caption)
            return model->index(r, view->ColumnByFieldName(field)->Index());
    return {};
}

} // namespace

// Qt Test calls the private slots in the order declared; a slot ending in _data supplies the rows
// for the one of the same name.
class TestEditFields : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void listsAndAppliesColumns_data();
    void listsAndAppliesColumns();
    void menuActionsWalkTheRows();
    void checkBoxesSwitchTheOptions();
    void everyColumnLiesInsideTheDialog();
    void plainViewsOfTheDialogs_data();
    void plainViewsOfTheDialogs();
};

// "Ort" is missing for the table view alone, because only there does Caller group by CITY. The
// enum travels as an int, so no metatype is needed for it.
void TestEditFields::listsAndAppliesColumns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("table view") << int(Kind::Table) << QStringList{"Nummer", "Name", "Aktiv", "Betrag (invisible)"};
    QTest::newRow("card view") << int(Kind::Card)
                               << QStringList{"Nummer", "Name", "Ort", "Aktiv", "Betrag (invisible)"};
    QTest::newRow("tree list") << int(Kind::Tree)
                               << QStringList{"Nummer", "Name", "Ort", "Aktiv", "Betrag (invisible)"};
}

void TestEditFields::listsAndAppliesColumns()
{
    QFETCH(int, kind);
    QFETCH(QStringList, listed);
    Caller caller{Kind(kind)};
    SaveOnChangeHook hook;
    TGlobal_EditFields_Form* chooser = OpenChooser(caller);
    // Checks the model's consistency during the edits below as well, and reports a violation as a
    // test failure.
    QAbstractItemModelTester tester(chooser->Grid1View->ViewModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Becomes null when the form is destroyed, so it can be asked after the raw pointer has gone
    // stale.
    QPointer<TGlobal_EditFields_Form> alive = chooser;

    // Grouped columns and hidden internal ones are not listed.
    QCOMPARE(Listed(chooser), listed);
    QTabWidget* tabs = chooser->PageControl;
    QCOMPARE(tabs->isTabVisible(tabs->indexOf(chooser->TabTable)), Kind(kind) == Kind::Table);
    QCOMPARE(tabs->isTabVisible(tabs->indexOf(chooser->TabExplorer)), Kind(kind) == Kind::Tree);
    QCOMPARE(chooser->Grid1View->ColumnByFieldName("Width")->Visible, Kind(kind) != Kind::Card);
    QCOMPARE(Cell(chooser, "Name", "Edit").data().toString(), QString("ja"));

    // Fetched before the dialog runs; the column belongs to the caller's control and can still be
    // read after the chooser is deleted.
    TGridColumn* name = caller.host->ColumnByFieldName("NAME");
    // The timer fires only once exec() runs its event loop. Capturing by reference works because
    // exec() keeps this function, and so its locals, in place until the keys are done.
    QTimer::singleShot(0, [&] {
        TGridTableView* list = chooser->Grid1View;
        list->setFocus();
        // "Sichtbar" off for "Name".
        list->setCurrentIndex(Cell(chooser, "Name", "Visible"));
        QTest::keyClick(list, Qt::Key_Space);
        // The change arrives as a posted message, so the queue has to run before the next cell is
        // edited.
        QCoreApplication::processEvents();
        if (Kind(kind) != Kind::Card) {
            list->setCurrentIndex(Cell(chooser, "Nummer", "Width"));
            // F2 opens the cell editor, which then holds the focus. Ctrl+A selects the old width
            // so that typing replaces it; otherwise "250" could be added to the digits already
            // there.
            QTest::keyClick(list, Qt::Key_F2);
            QWidget* editor = QApplication::focusWidget();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, "250");
            QTest::keyClick(editor, Qt::Key_Return);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        // Ends the modal loop; exec() below returns only after this.
        QTest::keyClick(chooser, Qt::Key_F8);
    });
    chooser->exec();
    delete chooser;
    QVERIFY(!name->Visible);
    // "Nummer" is the caption of ID. Card views skip the width edit, so their column keeps 100,
    // while the others take the typed 250.
    QCOMPARE(caller.host->ColumnByFieldName("ID")->Width, Kind(kind) == Kind::Card ? 100 : 250);
    QVERIFY(!hook.Messages.isEmpty());
    QCOMPARE(hook.Messages[0].Number, int(Msg::GridChanged));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
    QVERIFY(!Global_EditFields_Form);
}

// Runs without exec(): the caller's columns are read directly after trigger(), so the actions have
// to take effect before it returns.
void TestEditFields::menuActionsWalkTheRows()
{
    Caller caller{Kind::Table};
    TGlobal_EditFields_Form* chooser = OpenChooser(caller);
    // Looks at the caller's columns, not at the chooser's rows, and therefore includes CITY, which
    // the chooser does not list.
    const auto visible = [&] {
        QStringList out;
        for (const TGridColumn* c : caller.host->Columns())
            if (c->Visible)
                out << c->FieldName;
        return out;
    };
    chooser->MenuSelectNone->trigger();
    // The grouped column and the hidden internal one are not the chooser's.
    QCOMPARE(visible(), QStringList{"CITY"});
    chooser->MenuSelectAll->trigger();
    QCOMPARE(visible(), QStringList({"ID", "NAME", "CITY", "ACTIVE", "AMOUNT"}));
    caller.host->ColumnByFieldName("NAME")->Visible = false;
    // NAME was hidden behind the chooser's back, so its rows are loaded afresh. Inverting then
    // turns ID, ACTIVE and AMOUNT off and NAME on; CITY is not listed and stays visible, leaving
    // NAME and CITY.
    chooser->LoadGridView(caller.gridView);
    chooser->MenuInvert->trigger();
    QCOMPARE(visible(), QStringList({"NAME", "CITY"}));

    // Best fit turns automatic width off for good and lists the new widths.
    chooser->MenuSelectAll->trigger();
    caller.gridView->SetColumnAutoWidth(true);
    chooser->LoadGridView(caller.gridView);
    QVERIFY(chooser->CheckColumnAutoWidth->isChecked());
    // A width of 3 is too narrow for any caption, so a larger value afterwards proves that the
    // column was really fitted.
    caller.host->ColumnByFieldName("NAME")->Width = 3;
    chooser->MenuBestFit->trigger();
    QVERIFY(!caller.gridView->Options().ColumnAutoWidth);
    QVERIFY(!chooser->CheckColumnAutoWidth->isChecked());
    const int fitted = caller.host->ColumnByFieldName("NAME")->Width;
    QVERIFY(fitted > 3);
    QCOMPARE(Cell(chooser, "Name", "Width").data(Qt::EditRole).toInt(), fitted);
    chooser->close();
    delete chooser;
}

// Each click must change its own option only: ColumnAutoWidth is not clicked and has to stay off,
// and in the tree list the lines remain when the grid is switched off.
void TestEditFields::checkBoxesSwitchTheOptions()
{
    Caller grid{Kind::Table};
    TGlobal_EditFields_Form* chooser = OpenChooser(grid);
    chooser->CheckCellAutoHeight->click();
    chooser->CheckGroupByBox->click();
    QVERIFY(grid.gridView->Options().CellAutoHeight);
    QVERIFY(grid.gridView->Options().GroupByBox);
    QVERIFY(!grid.gridView->Options().ColumnAutoWidth);
    chooser->close();
    delete chooser;

    Caller tree{Kind::Tree};
    auto* list = static_cast<TTreeList*>(tree.widget.get());
    chooser = OpenChooser(tree);
    QVERIFY(chooser->CheckShowGrid->isChecked());
    QVERIFY(!chooser->CheckFullExpand->isChecked());
    chooser->CheckShowGrid->click();
    chooser->CheckFullExpand->click();
    QVERIFY(!list->ShowGrid());
    QVERIFY(list->ShowLines());
    // The full expand choice is kept in the list's Tag, which is 1 once the box is ticked.
    QCOMPARE(list->Tag, 1);
    chooser->close();
    delete chooser;
}

// At the dialog's own size every column, "Sichtbar" the last, is inside
// the list and wide enough for its caption.
void TestEditFields::everyColumnLiesInsideTheDialog()
{
    Caller grid{Kind::Table};
    TGlobal_EditFields_Form* chooser = OpenChooser(grid);
    chooser->show();
    // Section positions and the viewport width are read only after the window is exposed, when the
    // layout has its real size.
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    TGridTableView* view = chooser->Grid1View;
    QHeaderView* header = view->horizontalHeader();
    for (const char* field : {"Caption", "Edit", "Width", "Visible"}) {
        const int section = view->ColumnByFieldName(field)->Index();
        QVERIFY(!header->isSectionHidden(section));
        // Right edge in viewport coordinates: a section starting at 300 with a size of 60 ends at
        // 360 and needs a viewport at least that wide.
        const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
        QVERIFY2(right <= view->viewport()->width(), field);
        const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
        QVERIFY2(header->sectionSize(section) >= header->fontMetrics().horizontalAdvance(caption), field);
    }
    chooser->close();
    delete chooser;
}

void TestEditFields::plainViewsOfTheDialogs_data()
{
    QTest::addColumn<QString>("dialog");
    // The second value selects the branch in the test; it is compared as text, and anything but
    // the navigation form's name leads to the tenant dialog.
    QTest::newRow("Öffnen: Explorer anpassen") << "Global_Navigation_Form";
    QTest::newRow("Mandant: Ansicht anpassen") << "DB_MANDAT_Form";
}

// The "Öffnen" and the tenant dialog reach the column chooser through the
// program's registration; it lists the shown columns of their plain views,
// and a column switched off there leaves the view.
void TestEditFields::plainViewsOfTheDialogs()
{
    QFETCH(QString, dialog);
    RegisterToolkitSubsystem();
    // Database, data modules and window are declared in this order so that an early return from a
    // failed check destroys the window first and the database last.
    std::unique_ptr<KcTest::TestDatabase> db;
    std::unique_ptr<KcData::DataModules> modules;
    std::unique_ptr<QDialog> window;
    QAbstractItemView* view = nullptr;
    std::function<void()> open;
    if (dialog == "Global_Navigation_Form") {
        auto* form = new TGlobal_Navigation_Form();
        window.reset(form);
        view = form->TreeList;
        open = [form] { form->ExtrasCustomizeClick(); };
    } else {
        db = std::make_unique<KcTest::TestDatabase>();
        modules = std::make_unique<KcData::DataModules>(db->Database(), db->Transaction());
        auto* form = new TDB_MANDAT_Form();
        window.reset(form);
        view = form->Grid1;
        open = [form] {
            // The action is found by its object name and triggered directly, so the popup menu
            // need not be shown.
            for (QAction* action : form->PopupMenu->actions())
                if (action->objectName() == "PopupEditFields")
                    action->trigger();
        };
    }
    QHeaderView* header = qobject_cast<QTableView*>(view) ? qobject_cast<QTableView*>(view)->horizontalHeader()
                                                          : qobject_cast<QTreeView*>(view)->header();
    QStringList shown;
    // Goes by visual position, because the comparison with the chooser's list depends on the order
    // on screen, and skips hidden sections.
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            shown << view->model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
    QVERIFY(!shown.isEmpty());
    if (dialog == "Global_Navigation_Form")
        QCOMPARE(shown, QStringList{"Struktur"});

    QStringList listed;
    // A QVERIFY inside the lambda leaves only the lambda. This flag carries the outcome out, and
    // the check after open() fails if the chooser never came up.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<TGlobal_EditFields_Form*>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        opened = true;
        listed = Listed(chooser);
        TMemTable* rows = chooser->dxMemData;
        // Switches off the first listed column through the dataset instead of with keys; Post is
        // what completes the edit, before closing ends the modal loop.
        rows->First();
        rows->Edit();
        rows->FieldByName("Visible")->SetAsString("F");
        rows->Post();
        chooser->close();
    });
    open();
    QVERIFY(opened);
    QCOMPARE(listed, shown);
    int visibleNow = 0;
    for (int i = 0; i < header->count(); ++i)
        visibleNow += header->isSectionHidden(i) ? 0 : 1;
    // Exactly one column may have gone. For the navigation dialog shown holds just "Struktur", so
    // no section is left visible.
    QCOMPARE(visibleNow, int(shown.size()) - 1);
    // The dialog goes before the services are reset, so that it is not destroyed after them at the
    // end of the function.
    window.reset();
    Services::ResetServices();
}

KC_TEST_MAIN(TestEditFields)
#include "tst_editfields.moc"
