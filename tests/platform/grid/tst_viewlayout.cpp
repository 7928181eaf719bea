// View layout storage: what a grid view of each kind, a tree list, an
// organisation chart, a chart, a scheduler and a Gantt view store comes back
// on restore into a control as designed; the values the program reads by
// name lie where the other parts of the program look for them; missing
// values keep the design (with the fixed defaults of the organisation
// chart), and captions come from the fields, never from the store.
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "platform/registry/Registry.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridCardView.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/TreeList.h"

#include <QAbstractItemModelTester>
#include <QSettings>

using KcTest::PeopleTable;

namespace {

// The value is passed through the test rows as an int and also names the section, so Table stores
// under Form_0 and Chart under Form_3. The rows therefore do not read each other's values.
enum class Kind { Table, Banded, Card, Chart };

// A grid view of a kind over the people, every field a column.
struct View {
    // The object name has to be set before a store or restore, because it is the last part of the
    // view's key. The data source comes before CreateAllColumns, since the columns are made from
    // its fields.
    View(Kind kind, TDataSource* source)
    {
        switch (kind) {
        case Kind::Table:
            widget = std::make_unique<TGridTableView>();
            break;
        case Kind::Banded: {
            auto banded = std::make_unique<TGridBandedTableView>();
            // Two bands are needed because the test puts a column into band 1, the second one.
            banded->Bands = {{"Person"}, {"Adresse"}};
            widget = std::move(banded);
            break;
        }
        case Kind::Card:
            widget = std::make_unique<TGridCardView>();
            break;
        case Kind::Chart:
            widget = std::make_unique<TGridChartView>();
            break;
        }
        widget->setObjectName("Grid1View");
        // The widget and the view are two sides of one object, so the cast gives a second pointer
        // and no new ownership.
        view = dynamic_cast<TCustomGridView*>(widget.get());
        view->SetDataSource(source);
        view->CreateAllColumns();
        // The tester stays attached for the life of the view, so model signals that break Qt's
        // rules during a move, a grouping or a restore fail the running test.
        tester = std::make_unique<QAbstractItemModelTester>(view->DataController()->ViewModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    std::unique_ptr<QWidget> widget;
    // Not owned; it points into the object held by widget and is valid only as long as that is.
    TCustomGridView* view;
    // Declared after widget so that it is destroyed first, while the model it watches still
    // exists.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The arrangement of a control's columns, one line per column in order.
QStringList Arrangement(const TGridColumnsHost* host)
{
    QStringList out;
    for (const TGridColumn* c : host->Columns())
        out << QStringLiteral("%1 %2 w%3 v%4 s%5/%6 g%7 b%8")
                   .arg(c->Name(), c->FieldName)
                   .arg(c->Width)
                   .arg(c->Visible)
                   .arg(int(c->SortOrder))
                   .arg(c->SortIndex)
                   .arg(c->GroupIndex)
                   .arg(c->BandIndex);
    return out;
}

// Gives an invalid QVariant for a value that does not exist, so a test can tell "not stored" from
// an empty text. Existing values come back as text, which is why numbers and switches are compared
// with strings such as "400" or "1".
QVariant Stored(const QString& section, const QString& name)
{
    auto reg = OpenRegistry();
    if (!RegValueExists(*reg, section, name))
        return {};
    return ReadRegString(*reg, section, name);
}

// Stands in for a real control: the layout is plain data that a test fills before a store and
// reads after a restore. The derived structs add the interface that the store and restore
// functions work with.
template <class Layout>
struct FakeControl {
    QString Name;
    Layout Current;
};

// The layout is handed out and taken in as a whole, so whatever a restore passes to
// SetOrgChartLayout can be read straight from Current.
struct OrgChart : TOrgChartLayoutControl, FakeControl<TOrgChartLayout> {
    QString LayoutComponentName() const override { return Name; }
    TOrgChartLayout OrgChartLayout() const override { return Current; }
    void SetOrgChartLayout(const TOrgChartLayout& l) override { Current = l; }
};
struct Chart : TChartLayoutControl, FakeControl<TChartLayout> {
    QString LayoutComponentName() const override { return Name; }
    TChartLayout ChartLayout() const override { return Current; }
    void SetChartLayout(const TChartLayout& l) override { Current = l; }
};
struct Scheduler : TSchedulerLayoutControl, FakeControl<TSchedulerLayout> {
    QString LayoutComponentName() const override { return Name; }
    TSchedulerLayout SchedulerLayout() const override { return Current; }
    void SetSchedulerLayout(const TSchedulerLayout& l) override { Current = l; }
};
struct Gantt : TGanttLayoutControl, FakeControl<TGanttLayout> {
    QString LayoutComponentName() const override { return Name; }
    TGanttLayout GanttLayout() const override { return Current; }
    void SetGanttLayout(const TGanttLayout& l) override { Current = l; }
};

// TopEdge is left out because a restore does not touch it; with it the texts of the stored and the
// restored chart would differ. QString::arg reads two-digit markers as one number, so %10 is not
// taken for %1 followed by a zero.
QString Describe(const TOrgChartLayout& l)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14 %15")
        .arg(l.FullExpand)
        .arg(l.IndentX)
        .arg(l.IndentY)
        .arg(l.NodeWidth)
        .arg(l.NodeHeight)
        .arg(l.LineWidth)
        .arg(l.Rotated)
        .arg(l.Zoom)
        .arg(l.FontSize)
        .arg(l.FontBold)
        .arg(l.Rect3D)
        .arg(l.Animate)
        .arg(l.Buttons)
        .arg(l.CenterH)
        .arg(l.CenterV);
}

// The title lines are joined with a slash, so {"Umsatz", "2024"} becomes "Umsatz/2024" and a lost
// line changes the text.
QString Describe(const TChartLayout& l)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 | %10 %11 %12 %13 | %14 %15 %16 %17 | %18 %19")
        .arg(l.View3D)
        .arg(l.Chart3DPercent)
        .arg(l.Zoom)
        .arg(l.HorizOffset)
        .arg(l.VertOffset)
        .arg(l.Orthogonal)
        .arg(l.Rotation)
        .arg(l.Elevation)
        .arg(l.Perspective)
        .arg(l.View3DWalls)
        .arg(l.BackColor)
        .arg(l.LeftColor)
        .arg(l.BottomColor)
        .arg(l.GradientVisible)
        .arg(l.GradientStartColor)
        .arg(l.GradientEndColor)
        .arg(l.GradientDirection)
        .arg(l.Title.join('/'))
        .arg(l.Legend);
}

QString Describe(const TSchedulerLayout& l)
{
    // One digit for each day in array order: a week with only the first entry off reads 0111111.
    QString days;
    for (bool d : l.WorkDays)
        days += d ? '1' : '0';
    // Times are compared in Qt's default text form, 7:30 as 07:30:00, so a difference in
    // milliseconds would not show.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
        .arg(l.WorkStart.toString(), l.WorkEnd.toString())
        .arg(l.ViewPosition)
        .arg(l.ViewMode)
        .arg(l.GroupingKind)
        .arg(l.TimeScale)
        .arg(l.AlwaysShowEventTime)
        .arg(l.ShowTimeAsClock)
        .arg(l.ColCount)
        .arg(l.RowCount)
        .arg(l.Compress)
        .arg(days);
}

QString Describe(const TGanttLayout& l)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(l.ViewPosition)
        .arg(l.ViewMode)
        .arg(l.MinorUnitWidth)
        .arg(l.ColCount)
        .arg(l.RowCount);
}

} // namespace

// Qt Test runs a slot ending in _data before the slot of the same name and then calls that slot
// once for each row. The tests keep apart by using sections of their own: Form_0 to Form_3,
// TreeForm, OtherForm and Fresh.
class TestViewLayout : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void gridViewLayoutsComeBack_data();
    void gridViewLayoutsComeBack();
    void treeListLayoutComesBack();
    void otherLayoutsComeBack_data();
    void otherLayoutsComeBack();
    void missingValuesKeepTheDesign();
};

void TestViewLayout::gridViewLayoutsComeBack_data()
{
    // The kind travels as int, a type Qt's meta system already knows, so the local enum needs no
    // registration.
    QTest::addColumn<int>("kind");
    QTest::newRow("table view") << int(Kind::Table);
    QTest::newRow("banded table view") << int(Kind::Banded);
    QTest::newRow("card view") << int(Kind::Card);
    QTest::newRow("chart view") << int(Kind::Chart);
}

// Changes and stores one view, then restores into a second view of the same kind on the same data
// source. Between the two steps the fields and the second view are altered, so that what comes
// from the store can be told from what comes from the fields.
void TestViewLayout::gridViewLayoutsComeBack()
{
    QFETCH(int, kind);
    const QString section = QStringLiteral("Form_%1").arg(kind);
    // Only the two table kinds are expected to keep the view options, to be grouped and to move
    // the record on restore; the expected values below depend on this switch.
    const bool table = Kind(kind) == Kind::Table || Kind(kind) == Kind::Banded;
    auto people = PeopleTable();
    TDataSource source(people.get());

    View stored(Kind(kind), &source);
    TCustomGridView* v = stored.view;
    // The column changes are made as one update and must be closed by EndUpdate before the layout
    // is stored.
    v->BeginUpdate();
    v->MoveColumn(v->ColumnByFieldName("NAME"), 0);
    v->ColumnByFieldName("CITY")->Width = 140;
    v->ColumnByFieldName("AMOUNT")->Visible = false;
    v->ColumnByFieldName("NAME")->BandIndex = 1;
    v->SetSortOrder(v->ColumnByFieldName("NAME"), TGridSortOrder::Descending);
    // Cards and the chart stay ungrouped, so for them the compared lines carry the group index of
    // an ungrouped column.
    if (table)
        v->SetGroupIndex(v->ColumnByFieldName("CITY"), 0);
    v->EndUpdate();
    // The options are changed in a copy and set back as a whole. This is done for cards and the
    // chart too, so that the checks below show that their options are left out of the store.
    TGridViewOptions options = v->Options();
    options.ColumnAutoWidth = options.CellAutoHeight = options.GroupByBox = true;
    v->SetOptions(options);
    // The cast gives null for the other kinds, so the card width and the diagram are set only on
    // the view that has them.
    if (auto* cards = qobject_cast<TGridCardView*>(stored.widget.get()))
        cards->SetCardWidth(300);
    if (auto* chart = qobject_cast<TGridChartView*>(stored.widget.get()))
        chart->SetDiagram(TChartDiagram::Pie);
    // Taken before the store, so the restored view is measured against the arrangement as it was
    // when it was stored.
    const QStringList arrangement = Arrangement(v);
    StoreGridViewLayout(v, section);

    // The values the program reads by name.
    const QString key = "Grids\\" + section + "\\Grid1View";
    // For the table view the full key is Grids\Form_0\Grid1View\OptionsView. For cards and the
    // chart the expected QVariant is invalid, meaning that the value must not exist at all.
    QCOMPARE(Stored(key + "\\OptionsView", "ColumnAutoWidth"), table ? QVariant("1") : QVariant());
    QCOMPARE(Stored(key + "\\OptionsView", "CellAutoHeight"), table ? QVariant("1") : QVariant());

    // Into a view as designed: the arrangement and the options come back; a
    // column the view lacks is made; captions follow the fields.
    View restored(Kind(kind), &source);
    // The arrangement still holds PARENT, so the comparison below succeeds only if the restore
    // makes this column again, with the same name and in its old place.
    restored.view->DeleteColumn(restored.view->ColumnByFieldName("PARENT"));
    // The label changes after the store, so a caption taken from the store would still be the old
    // one and fail the check for "Stadt".
    people->FieldByName("CITY")->DisplayLabel = "Stadt";
    // A field without a label of its own (as calculated fields are) keeps
    // the caption the window gave its column.
    people->FieldByName("AMOUNT")->DisplayLabel.clear();
    restored.view->ColumnByFieldName("AMOUNT")->Caption = "Summe";
    // Puts the cursor on a chosen record before the restore, so that the check of RecNo below
    // shows where the restore leaves it.
    QVERIFY(people->Locate("ID", 5));
    RestoreGridViewLayout(restored.view, section);
    QCOMPARE(Arrangement(restored.view), arrangement);
    QCOMPARE(restored.view->ColumnByFieldName("CITY")->ShownCaption(), QString("Stadt"));
    QCOMPARE(restored.view->ColumnByFieldName("AMOUNT")->ShownCaption(), QString("Summe"));
    // On cards and the chart the options must be off here although they were on in the stored
    // view, because nothing was written for them.
    QCOMPARE(restored.view->Options().ColumnAutoWidth, table);
    QCOMPARE(restored.view->Options().CellAutoHeight, table);
    QCOMPARE(restored.view->Options().GroupByBox, table);
    // A restore into a table kind has to end on the first record. For the other kinds both sides
    // are the same call, so the line demands nothing of them.
    QCOMPARE(people->RecNo(), table ? 1 : people->RecNo());
    if (auto* cards = qobject_cast<TGridCardView*>(restored.widget.get()))
        QCOMPARE(cards->CardWidth(), 300);
    if (auto* chart = qobject_cast<TGridChartView*>(restored.widget.get()))
        QCOMPARE(chart->Diagram(), TChartDiagram::Pie);
}

void TestViewLayout::treeListLayoutComesBack()
{
    auto people = PeopleTable();
    TDataSource source(people.get());
    // Builds the same designed tree for both sides. It captures the data source by reference, and
    // the trees are declared after the source, so they are destroyed before it.
    const auto make = [&source] {
        auto tree = std::make_unique<TTreeList>();
        tree->setObjectName("TreeList1");
        tree->SetDataSource(&source);
        tree->SetTreeFields("ID", "PARENT");
        tree->CreateAllColumns();
        return tree;
    };
    auto stored = make();
    stored->MoveColumn(stored->ColumnByFieldName("CITY"), 0);
    stored->ColumnByFieldName("NAME")->Width = 177;
    stored->ColumnByFieldName("ID")->Visible = false;
    stored->SetSortOrder(stored->ColumnByFieldName("NAME"), TGridSortOrder::Ascending);
    stored->SetColumnAutoWidth(true);
    stored->SetCellAutoHeight(true);
    stored->SetShowGrid(false);
    stored->SetShowLines(false);
    // The tag is what the store writes as FullExpand, so 1 here leads to the text "1" checked
    // below.
    stored->Tag = 1;
    StoreTreeListLayout(stored.get(), "TreeForm");
    QCOMPARE(Stored("TreeList\\TreeForm\\TreeList1\\OptionsView", "FullExpand"), QVariant("1"));
    QCOMPARE(Stored("TreeList\\TreeForm\\TreeList1\\OptionsView", "ShowGrid"), QVariant("0"));

    auto restored = make();
    // Attached before the restore, so the model changes made by the restore are watched too.
    QAbstractItemModelTester tester(restored->TreeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    RestoreTreeListLayout(restored.get(), "TreeForm");
    // The first tree can be compared directly, without a copy of its lines, because nothing
    // changes it after the store.
    QCOMPARE(Arrangement(restored.get()), Arrangement(stored.get()));
    QVERIFY(restored->ColumnAutoWidth());
    QVERIFY(restored->CellAutoHeight());
    QVERIFY(!restored->ShowGrid());
    QVERIFY(!restored->ShowLines());
    QCOMPARE(restored->Tag, 1);
    // The expand switch goes with the tag, not with the nodes' state.
    QVERIFY(!restored->isExpanded(restored->TreeModel()->index(0, 0)));
}

void TestViewLayout::otherLayoutsComeBack_data()
{
    // The row's text serves twice: it is the first part of the registry key and it selects the
    // branch of the test. A new row needs a branch of its own, as an unknown text ends in the
    // Gantt branch.
    QTest::addColumn<QString>("control");
    QTest::newRow("organisation chart") << "OrgCharts";
    QTest::newRow("chart") << "Charts";
    QTest::newRow("scheduler") << "Scheduler";
    QTest::newRow("gantt view") << "SchedulerGantt";
}

// In each branch a is filled and stored and b, with the same name, is restored from it. The
// branches check single values under their stored names and leave both descriptions for the
// comparison at the end.
void TestViewLayout::otherLayoutsComeBack()
{
    QFETCH(QString, control);
    // Ends in a backslash so that the group can be appended directly, as in
    // Charts\OtherForm\Control1\Gradient.
    const QString key = control + "\\OtherForm\\Control1\\";
    QString stored, restored;
    if (control == "OrgCharts") {
        OrgChart a, b;
        a.Name = b.Name = "Control1";
        // The values follow the declaration order of the struct. Read in the order Describe uses,
        // the last six switches are the opposite of the fixed defaults checked in
        // missingValuesKeepTheDesign, so a restore that fell back to those defaults would be
        // noticed.
        a.Current = {1, 30, 31, 120, 60, 3, 400, 500, true, true, 12, true, false, false, false, true, true};
        StoreOrgChartLayout(&a, "OtherForm");
        // Differs from the stored 400, so a restore that did read the scroll position would be
        // caught.
        b.Current.TopEdge = 7;
        RestoreOrgChartLayout(&b, "OtherForm");
        stored = Describe(a.Current);
        restored = Describe(b.Current);
        // The scroll position is written, never read.
        QCOMPARE(Stored(key + "Layout", "TopEdge"), QVariant("400"));
        QCOMPARE(b.Current.TopEdge, 7);
    } else if (control == "Charts") {
        Chart a, b;
        a.Name = b.Name = "Control1";
        // The vertical offset of -5 checks that a negative number survives the way through the
        // registry.
        a.Current = {true,  40,       120,      5,        -5,   false,    30,       20, 50,
                     false, 0x0000FF, 0x00FF00, 0xFF0000, true, 0x112233, 0x445566, 4,  {"Umsatz", "2024"},
                     false};
        StoreChartLayout(&a, "OtherForm");
        RestoreChartLayout(&b, "OtherForm");
        stored = Describe(a.Current);
        restored = Describe(b.Current);
        // The gradient's direction is stored under the name Rotation in its own group. It is 4
        // here while the chart's own rotation is 30, so a mix-up of the two would fail.
        QCOMPARE(Stored(key + "Gradient", "Rotation"), QVariant("4"));
    } else if (control == "Scheduler") {
        Scheduler a, b;
        a.Name = b.Name = "Control1";
        // Only the first day is off, and Sunday is expected as "1" below, so the first entry of
        // the array is not Sunday.
        a.Current = {QTime(7, 30), QTime(18, 15), 2, 5, 2,     15,
                     true,         true,          3, 2, false, {false, true, true, true, true, true, true}};
        StoreSchedulerLayout(&a, "OtherForm");
        RestoreSchedulerLayout(&b, "OtherForm");
        stored = Describe(a.Current);
        restored = Describe(b.Current);
        QCOMPARE(Stored(key + "WorksDays", "Sunday"), QVariant("1"));
        QCOMPARE(Stored(key + "OptionsView", "ViewMode"), QVariant("5"));
    } else {
        Gantt a, b;
        a.Name = b.Name = "Control1";
        a.Current = {3, 2, 77, 2, 4};
        StoreGanttLayout(&a, "OtherForm");
        RestoreGanttLayout(&b, "OtherForm");
        stored = Describe(a.Current);
        restored = Describe(b.Current);
        QCOMPARE(Stored(key + "ViewGantt", "MinorUnitWidth"), QVariant("77"));
    }
    // Reached only if the checks in the branch passed, since a failing QCOMPARE returns from the
    // test function.
    QCOMPARE(restored, stored);
}

void TestViewLayout::missingValuesKeepTheDesign()
{
    // An organisation chart never stored: the design, except the options
    // with fixed defaults.
    OrgChart org;
    org.Name = "NeverStored";
    org.Current.IndentX = 33;
    // Each of these six switches is set against its fixed default, so the restore has to change
    // every one of them, while IndentX stands for the values that keep the design.
    org.Current.Rect3D = org.Current.Animate = org.Current.Buttons = false;
    org.Current.CenterH = org.Current.CenterV = org.Current.FontBold = true;
    RestoreOrgChartLayout(&org, "Fresh");
    QCOMPARE(org.Current.IndentX, 33);
    QVERIFY(org.Current.Rect3D && org.Current.Animate && org.Current.Buttons);
    QVERIFY(!org.Current.CenterH && !org.Current.CenterV && !org.Current.FontBold);

    // A chart without a title stores none; the designed title stays.
    Chart empty, designed;
    // Both charts share a name, so the second reads the key that the first wrote. That key exists
    // but has no title, unlike the organisation chart above, for which nothing was stored.
    empty.Name = designed.Name = "Chart1";
    StoreChartLayout(&empty, "Fresh");
    QVERIFY(!Stored("Charts\\Fresh\\Chart1\\Layout", "Title").isValid());
    // Set only after the store, so this title can survive only by being left alone.
    designed.Current.Title = {"Umsatz"};
    RestoreChartLayout(&designed, "Fresh");
    QCOMPARE(designed.Current.Title, QStringList{"Umsatz"});

    // A tree list keeps its lines as designed.
    auto people = PeopleTable();
    TDataSource source(people.get());
    TTreeList tree;
    tree.setObjectName("TreeList1");
    tree.SetDataSource(&source);
    tree.CreateAllColumns();
    // The two switches get opposite values, so a restore that set both to the same default would
    // fail one of the checks.
    tree.SetShowGrid(false);
    tree.SetShowLines(true);
    const QStringList arrangement = Arrangement(&tree);
    RestoreTreeListLayout(&tree, "Fresh");
    QVERIFY(!tree.ShowGrid());
    QVERIFY(tree.ShowLines());
    QCOMPARE(Arrangement(&tree), arrangement);
}

// The class with Q_OBJECT is defined in this source file, not in a header, so its moc output has
// to be included after it.
KC_TEST_MAIN(TestViewLayout)
#include "tst_viewlayout.moc"
