// The view option dialogs "Organigramm anpassen", "Grafik bearbeiten",
// "Kalender anpassen" and "Diagramm anpassen": each shows the options of
// the caller's control and writes back what the user changes, at once and
// without a cancel. The chart dialog works on a real chart view; the
// organisation chart, scheduler and Gantt dialogs on controls that show
// their options through the layout interfaces.
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"
#include "data/support/DataTestSupport.h"

#include "core/layout/ColorField.h"
#include "core/util/Global_Input.h"
#include "platform/forms/Forms.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridChartView.h"
#include "toolkit/edit/Global_EditChart.h"
#include "toolkit/edit/Global_EditOrgChart.h"
#include "toolkit/edit/Global_EditScheduler.h"
#include "toolkit/edit/Global_EditSchedulerGantt.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

namespace {

// The dialog under test. The data tables carry it as an int, which the tests cast back.
enum class Kind { OrgChart, Chart, Scheduler, Gantt };

template <class Layout> struct Written {
    Layout Current;
    int Writes = 0;
};

// Reads and writes pass the whole layout, never a single option. A dialog that changes one value
// therefore hands back all the others too, which is why the tests compare complete layouts.
struct OrgChart : TOrgChartLayoutControl, Written<TOrgChartLayout> {
    QString LayoutComponentName() const override { return "OrgChart1"; }
    TOrgChartLayout OrgChartLayout() const override { return Current; }
    void SetOrgChartLayout(const TOrgChartLayout& l) override { Current = l, ++Writes; }
};
struct Scheduler : TSchedulerLayoutControl, Written<TSchedulerLayout> {
    QString LayoutComponentName() const override { return "Scheduler1"; }
    TSchedulerLayout SchedulerLayout() const override { return Current; }
    void SetSchedulerLayout(const TSchedulerLayout& l) override { Current = l, ++Writes; }
};
struct Gantt : TGanttLayoutControl, Written<TGanttLayout> {
    QString LayoutComponentName() const override { return "Scheduler1"; }
    TGanttLayout GanttLayout() const override { return Current; }
    void SetGanttLayout(const TGanttLayout& l) override { Current = l, ++Writes; }
};

// The calendar's part: which schedulers got their working times.
struct TestScheduler : SchedulerStandIn {
    // Repeated calls are kept, so a dialog that announces its working times twice does not match a
    // list of one.
    QList<TSchedulerLayoutControl*> WorkTimeSet;
    void SetResourceWorkTime(TSchedulerLayoutControl* s) override { WorkTimeSet << s; }
};

// Writes the week as seven digits, Monday first and Sunday last. The week of LoadedScheduler()
// becomes "1111110"; the text makes a failed comparison readable.
QString Days(const std::array<bool, 7>& days)
{
    QString out;
    for (bool d : days)
        out += d ? '1' : '0';
    return out;
}

// The overloads of Values() turn a layout into a map from option name to value, so that a test can
// replace one entry and compare all the rest. The keys are the names used in the "option" column
// of the data tables. A field missing here could change without a test noticing.
QVariantMap Values(const TOrgChartLayout& l)
{
    return {{"FullExpand", l.FullExpand}, {"IndentX", l.IndentX},   {"IndentY", l.IndentY},
            {"NodeWidth", l.NodeWidth},   {"NodeHeight", l.NodeHeight}, {"LineWidth", l.LineWidth},
            {"Rotated", l.Rotated},       {"Zoom", l.Zoom},         {"FontSize", l.FontSize},
            {"FontBold", l.FontBold},     {"Rect3D", l.Rect3D},     {"Animate", l.Animate},
            {"Buttons", l.Buttons},       {"CenterH", l.CenterH},   {"CenterV", l.CenterV}};
}

QVariantMap Values(const TSchedulerLayout& l)
{
    return {{"WorkStart", l.WorkStart},
            {"WorkEnd", l.WorkEnd},
            {"ViewPosition", l.ViewPosition},
            {"ViewMode", l.ViewMode},
            {"GroupingKind", l.GroupingKind},
            {"TimeScale", l.TimeScale},
            {"AlwaysShowEventTime", l.AlwaysShowEventTime},
            {"ShowTimeAsClock", l.ShowTimeAsClock},
            {"Compress", l.Compress},
            {"WorkDays", Days(l.WorkDays)}};
}

QVariantMap Values(const TGanttLayout& l) { return {{"ViewPosition", l.ViewPosition}, {"ViewMode", l.ViewMode}}; }

// The title's lines are joined into one text: "Umsatz" and "2024" become "Umsatz|2024".
QVariantMap Values(const TChartLayout& l)
{
    return {{"View3D", l.View3D},
            {"Chart3DPercent", l.Chart3DPercent},
            {"Zoom", l.Zoom},
            {"HorizOffset", l.HorizOffset},
            {"VertOffset", l.VertOffset},
            {"Orthogonal", l.Orthogonal},
            {"Rotation", l.Rotation},
            {"Elevation", l.Elevation},
            {"Perspective", l.Perspective},
            {"View3DWalls", l.View3DWalls},
            {"BackColor", l.BackColor},
            {"LeftColor", l.LeftColor},
            {"BottomColor", l.BottomColor},
            {"GradientVisible", l.GradientVisible},
            {"GradientStartColor", l.GradientStartColor},
            {"GradientEndColor", l.GradientEndColor},
            {"GradientDirection", l.GradientDirection},
            {"Title", l.Title.join('|')},
            {"Legend", l.Legend}};
}

// Options other than the defaults, so that every control shows something
// of its own.
TOrgChartLayout LoadedOrgChart()
{
    TOrgChartLayout l;
    // The numbers have to lie within the range of the dialog's controls. This dialog writes back
    // while it is filled, so a value out of range would already be changed by loading. FullExpand
    // is a number although the dialog shows it as a tick.
    l.FullExpand = 1, l.IndentX = 20, l.IndentY = 30, l.NodeWidth = 120, l.NodeHeight = 50, l.LineWidth = 2;
    l.Rotated = true, l.Zoom = true, l.FontSize = 10, l.FontBold = true;
    // CenterH and CenterV are set differently so that two controls connected the wrong way round
    // would show.
    l.Rect3D = false, l.Animate = false, l.Buttons = false, l.CenterH = true, l.CenterV = false;
    return l;
}

TSchedulerLayout LoadedScheduler()
{
    TSchedulerLayout l;
    // In the dialog these numbers read "Oben" for ViewPosition 3, "Jahr" for ViewMode 4 and "Nach
    // Datum" for GroupingKind 2.
    l.WorkStart = QTime(7, 0), l.WorkEnd = QTime(16, 0), l.ViewPosition = 3, l.ViewMode = 4, l.GroupingKind = 2;
    l.TimeScale = 15, l.AlwaysShowEventTime = true, l.ShowTimeAsClock = false, l.Compress = false;
    // Monday comes first, so the one day off is Sunday.
    l.WorkDays = {true, true, true, true, true, true, false};
    return l;
}

TGanttLayout LoadedGantt()
{
    TGanttLayout l;
    // Shown as "Rechts" and "Quartal". The view modes are numbered differently from the
    // scheduler's.
    l.ViewPosition = 1, l.ViewMode = 2;
    return l;
}

TChartLayout LoadedChart()
{
    TChartLayout l;
    // Orthogonal is the opposite of the tick "Echtes 3D": false here means that the box is ticked.
    l.View3D = true, l.Orthogonal = false, l.Chart3DPercent = 40, l.Zoom = 120, l.HorizOffset = 10;
    l.VertOffset = -20, l.Rotation = 300, l.Elevation = 320, l.Perspective = 30, l.View3DWalls = true;
    // All five colours differ, so a colour field connected to another field's option cannot pass
    // by chance.
    l.BackColor = 0x0000FF, l.LeftColor = 0x00FF00, l.BottomColor = 0xFF0000;
    l.GradientVisible = false, l.GradientStartColor = 0x102030, l.GradientEndColor = 0x405060;
    // Direction 5 is shown as "Von oben/links". The title has two lines so that the tests can see
    // what happens to the second when the first is edited.
    l.GradientDirection = 5, l.Title = QStringList{"Umsatz", "2024"}, l.Legend = true;
    return l;
}

// One dialog of a kind over its control, loaded. The controls live as
// long as this.
struct Caller {
    explicit Caller(Kind kind) : kind(kind)
    {
        switch (kind) {
        case Kind::OrgChart:
            org.Current = LoadedOrgChart();
            Global_EditOrgChart_Form = new TGlobal_EditOrgChart_Form();
            Global_EditOrgChart_Form->LoadOrgChart(&org);
            dialog = Global_EditOrgChart_Form;
            break;
        case Kind::Chart:
            chart.SetChartLayout(LoadedChart());
            Global_EditChart_Form = new TGlobal_EditChart_Form();
            Global_EditChart_Form->LoadChart(&chart);
            dialog = Global_EditChart_Form;
            break;
        case Kind::Scheduler:
            scheduler.Current = LoadedScheduler();
            Global_EditScheduler_Form = new TGlobal_EditScheduler_Form();
            Global_EditScheduler_Form->LoadScheduler(&scheduler);
            dialog = Global_EditScheduler_Form;
            break;
        case Kind::Gantt:
            gantt.Current = LoadedGantt();
            Global_EditSchedulerGantt_Form = new TGlobal_EditSchedulerGantt_Form();
            Global_EditSchedulerGantt_Form->LoadSchedulerGantt(&gantt);
            dialog = Global_EditSchedulerGantt_Form;
            break;
        }
    }
    // Runs before the members are destroyed, so the dialog goes before the control it points to.
    // If the dialog has already freed itself, the pointer is null and the delete does nothing.
    ~Caller() { delete dialog.data(); }

    // Reads the options from the control, not from the dialog, so that it reports what was really
    // written back.
    QVariantMap Options() const
    {
        switch (kind) {
        case Kind::OrgChart: return Values(org.Current);
        case Kind::Chart: return Values(chart.ChartLayout());
        case Kind::Scheduler: return Values(scheduler.Current);
        case Kind::Gantt: return Values(gantt.Current);
        }
        // Reached only when kind holds a number that is none of the enumerators.
        return {};
    }
    Kind kind;
    OrgChart org;
    TGridChartView chart;
    Scheduler scheduler;
    Gantt gantt;
    // Turns null by itself when the dialog is deleted, for example when it frees itself on
    // closing.
    QPointer<QDialog> dialog;
};

// What a control shows: a tick, a number, the text of the item chosen, a
// time, a text.
QVariant Shown(QWidget* control)
{
    // The type of control decides the type of the result, bool for a tick and int for a number,
    // and the data rows have to give their values in the same type to compare equal.
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked();
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return spin->value();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* time = qobject_cast<QTimeEdit*>(control))
        return time->time();
    if (auto* bar = qobject_cast<QScrollBar*>(control))
        return bar->value();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    // An unknown control, or a null pointer, for which every cast fails, gives an invalid variant
    // that matches none of the expected values.
    return {};
}

// The user sets a control to the value.
void Operate(QWidget* control, const QVariant& value)
{
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        // A click toggles, so it is made only when the tick differs from the wanted state.
        // Clicking an already ticked box to tick it would clear it.
        if (box->isChecked() != value.toBool())
            box->click();
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(value.toInt());
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const int item = combo->findText(value.toString());
        // A text that the list lacks fails here, instead of going on to choose index -1 and empty
        // the box.
        QVERIFY2(item >= 0, qPrintable(value.toString()));
        combo->setCurrentIndex(item);
    } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
        time->setTime(value.toTime());
    } else if (auto* bar = qobject_cast<QScrollBar*>(control)) {
        bar->setValue(value.toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // With everything selected, the first key typed replaces the old text instead of adding to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, value.toString());
    } else {
        QFAIL("no control");
    }
}

// Finds a control by its object name, so the names in the data tables must match those set in the
// dialogs. An unknown name gives a warning and null, which the caller has to deal with.
QWidget* Control(QDialog* dialog, const QString& name)
{
    auto* control = dialog->findChild<QWidget*>(name);
    if (!control)
        qWarning("no control %s", qPrintable(name));
    return control;
}

// The tab that holds the control comes to the front.
void ShowPageOf(QDialog* dialog, QWidget* control)
{
    // A dialog without tabs gives null here. The loop's condition tests for that, so such a dialog
    // is left as it is.
    auto* tabs = dialog->findChild<QTabWidget*>();
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(control))
            tabs->setCurrentIndex(i);
}

} // namespace

// The two tests with data rows run all four dialogs through Caller; the others build the control
// and dialog they need or, in one case, use the chart view alone.
class TestViewOptions : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void dialogsShowAndWriteBackEachOption_data();
    void dialogsShowAndWriteBackEachOption();
    void fillingChangesNothingUntilShown();
    void groupingByResourceShowsSideBySide();
    void chart3DSwitches();
    void chartColourFields_data();
    void chartColourFields();
    void chartViewShowsItsOptions();
    void closingKeepsEveryChange_data();
    void closingKeepsEveryChange();
};

void TestViewOptions::dialogsShowAndWriteBackEachOption_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QVariant>("set");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVariant>("stored");
    // "shown" is what the control displays after loading, "set" what the user enters there and
    // "stored" what the option must hold afterwards. The last two differ where the dialog
    // translates: "Zur Mitte" is stored as 4.
    const auto row = [](const char* name, Kind kind, const char* control, QVariant shown, QVariant set,
                        const char* option, QVariant stored) {
        QTest::newRow(name) << int(kind) << QString(control) << shown << set << QString(option) << stored;
    };
    const Kind o = Kind::OrgChart;
    row("Organigramm: Animation", o, "CheckAnimate", false, true, "Animate", true);
    row("Organigramm: Rotation", o, "CheckRotated", true, false, "Rotated", false);
    row("Organigramm: Zoom", o, "CheckZoom", true, false, "Zoom", false);
    row("Organigramm: Status zeigen", o, "CheckButtons", false, true, "Buttons", true);
    // A tick over a number: the loaded 1 shows as ticked, and clearing it stores 0, not false.
    row("Organigramm: Beim öffnen aufklappen", o, "CheckFullExpand", true, false, "FullExpand", 0);
    row("Organigramm: Abstand horizontal", o, "SpinIndentX", 20, 35, "IndentX", 35);
    row("Organigramm: Abstand vertikal", o, "SpinIndentY", 30, 0, "IndentY", 0);
    // 300 is the most this box accepts, as fillingChangesNothingUntilShown shows with 500.
    row("Organigramm: Breite", o, "SpinNodeWidth", 120, 300, "NodeWidth", 300);
    row("Organigramm: Höhe", o, "SpinNodeHeight", 50, 10, "NodeHeight", 10);
    row("Organigramm: Linienstärke", o, "SpinLineWidth", 2, 8, "LineWidth", 8);
    row("Organigramm: 3D Rahmen", o, "CheckRect3D", false, true, "Rect3D", true);
    row("Organigramm: Horizontal zentrieren", o, "CheckCenterH", true, false, "CenterH", false);
    row("Organigramm: Vertikal zentrieren", o, "CheckCenterV", false, true, "CenterV", true);
    row("Organigramm: Punktgrösse", o, "SpinFontSize", 10, 24, "FontSize", 24);
    row("Organigramm: Fett", o, "CheckFontBold", true, false, "FontBold", false);

    const Kind c = Kind::Chart;
    row("Grafik: 3D Grafik", c, "CheckView3D", true, false, "View3D", false);
    // The option means the reverse of the tick, so clearing "Echtes 3D" stores true.
    row("Grafik: Echtes 3D", c, "CheckTrueView3D", true, false, "Orthogonal", true);
    row("Grafik: Tiefe", c, "ScrollDepth", 40, 75, "Chart3DPercent", 75);
    // 500 is the upper end of the scroll bar; a layout can hold more, see
    // fillingChangesNothingUntilShown.
    row("Grafik: Zoom", c, "ScrollZoom", 120, 500, "Zoom", 500);
    row("Grafik: Horiz. Versatz", c, "ScrollHorizOffset", 10, -1500, "HorizOffset", -1500);
    row("Grafik: Vert. Versatz", c, "ScrollVertOffset", -20, 1500, "VertOffset", 1500);
    row("Grafik: Rotation", c, "ScrollRotation", 300, 360, "Rotation", 360);
    row("Grafik: Neigung", c, "ScrollElevation", 320, 270, "Elevation", 270);
    row("Grafik: Perspektive", c, "ScrollPerspective", 30, 100, "Perspective", 100);
    row("Grafik: 3D Seitenwände", c, "CheckWalls", true, false, "View3DWalls", false);
    row("Grafik: Hintergrund Farbverlauf", c, "CheckGradient", false, true, "GradientVisible", true);
    // Three directions are tried because each text has its own number, and one correct pair says
    // nothing about the others.
    row("Grafik: Richtung zur Mitte", c, "ComboDirection", "Von oben/links", "Zur Mitte", "GradientDirection", 4);
    row("Grafik: Richtung von unten/links", c, "ComboDirection", "Von oben/links", "Von unten/links",
        "GradientDirection", 6);
    row("Grafik: Richtung von rechts", c, "ComboDirection", "Von oben/links", "Von rechts", "GradientDirection", 3);
    // The field shows both lines with a line break between them. Typing "Kosten" over all of it
    // replaces the first line only, and the stored second line "2024" stays.
    row("Grafik: Überschrift", c, "EditTitle", "Umsatz\n2024", "Kosten", "Title", "Kosten|2024");
    row("Grafik: Legende zeigen", c, "CheckLegend", true, false, "Legend", false);

    const Kind s = Kind::Scheduler;
    row("Kalender: Position Monate", s, "ComboViewPosition", "Oben", "Unten", "ViewPosition", 2);
    // The minutes themselves are stored, not the position of the item in the list.
    row("Kalender: Zeiteinteilung", s, "ComboTimeScale", "15 Minuten", "5 Minuten", "TimeScale", 5);
    row("Kalender: Beginnt um", s, "EditWorkStart", QTime(7, 0), QTime(9, 0), "WorkStart", QTime(9, 0));
    row("Kalender: Endet um", s, "EditWorkEnd", QTime(16, 0), QTime(18, 0), "WorkEnd", QTime(18, 0));
    row("Kalender: Startansicht", s, "ComboViewMode", "Jahr", "Zeitraster", "ViewMode", 5);
    row("Kalender: Zusammenfassen", s, "CheckCompress", false, true, "Compress", true);
    row("Kalender: Zeit in Tagessicht", s, "CheckAlwaysShowEventTime", true, false, "AlwaysShowEventTime", false);
    row("Kalender: Zeit als Symbol", s, "CheckShowTimeAsClock", false, true, "ShowTimeAsClock", true);
    row("Kalender: Benutzerdarstellung", s, "ComboGroupingKind", "Nach Datum", "Zusammen", "GroupingKind", 1);
    // The loaded week is "1111110". Ticking Sunday sets the last digit, clearing Monday in the
    // next row sets the first to 0.
    row("Kalender: Sonntag", s, "CheckSunday", false, true, "WorkDays", "1111111");
    row("Kalender: Montag", s, "CheckMonday", true, false, "WorkDays", "0111110");

    const Kind g = Kind::Gantt;
    // Left and right are 0 and 1 here, while the scheduler's rows use 2 and 3 for bottom and top.
    row("Diagramm: Position Monate", g, "ComboViewPosition", "Rechts", "Links", "ViewPosition", 0);
    // "Jahr" is 3 in this dialog but 4 in the scheduler's, so the numbers cannot be exchanged
    // between the two.
    row("Diagramm: Startansicht", g, "ComboViewMode", "Quartal", "Jahr", "ViewMode", 3);
}

// Each control shows its option of the loaded control; what the user sets
// there changes that option and no other, and new working times go to the
// scheduler's resources.
void TestViewOptions::dialogsShowAndWriteBackEachOption()
{
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(QVariant, shown);
    QFETCH(QVariant, set);
    QFETCH(QString, option);
    QFETCH(QVariant, stored);
    // Installed before the dialog exists and anew for each row, so that the list of working times
    // starts empty.
    auto& calendar = KcTest::InstallService<TestScheduler>();
    Caller caller{Kind(kind)};
    QWidget* widget = Control(caller.dialog, control);
    QVERIFY(widget);
    QCOMPARE(Shown(widget), shown);

    // Taken after loading and before the change. With one entry replaced it describes the complete
    // result, so a dialog that also alters a neighbouring option fails.
    QVariantMap expected = caller.Options();
    expected[option] = stored;
    caller.dialog->show();
    ShowPageOf(caller.dialog, widget);
    Operate(widget, set);
    QCOMPARE(caller.Options(), expected);
    const bool workTime = option == "WorkStart" || option == "WorkEnd";
    // Exactly one call with this scheduler is expected for a new start or end time, and none for
    // the other options, the working days included.
    QCOMPARE(calendar.WorkTimeSet, workTime ? QList<TSchedulerLayoutControl*>{&caller.scheduler}
                                            : QList<TSchedulerLayoutControl*>{});
}

// Options the controls cannot show: the chart, scheduler and Gantt dialogs
// leave them as they are while they are filled; the organisation chart's
// controls give their value to the chart at once.
void TestViewOptions::fillingChangesNothingUntilShown()
{
    OrgChart org;
    // The box for the width ends at 300. It takes 300 for the 500 it is given, and its change
    // signal writes that back during loading.
    org.Current.NodeWidth = 500;
    Global_EditOrgChart_Form = new TGlobal_EditOrgChart_Form();
    Global_EditOrgChart_Form->LoadOrgChart(&org);
    QCOMPARE(org.Current.NodeWidth, 300);
    delete Global_EditOrgChart_Form;

    Scheduler scheduler;
    // No item of the lists stands for these two values. The count of writes is checked, not the
    // values, because writing the same layout back would also be wrong.
    scheduler.Current.TimeScale = 20;
    scheduler.Current.ViewMode = 9;
    Global_EditScheduler_Form = new TGlobal_EditScheduler_Form();
    Global_EditScheduler_Form->LoadScheduler(&scheduler);
    QCOMPARE(scheduler.Writes, 0);
    delete Global_EditScheduler_Form;

    Gantt gantt;
    gantt.Current.ViewMode = 7;
    Global_EditSchedulerGantt_Form = new TGlobal_EditSchedulerGantt_Form();
    Global_EditSchedulerGantt_Form->LoadSchedulerGantt(&gantt);
    QCOMPARE(gantt.Writes, 0);
    delete Global_EditSchedulerGantt_Form;

    // The chart: a zoom beyond the scroll bar stays.
    TGridChartView chart;
    TChartLayout layout = LoadedChart();
    // The real chart view counts no writes, so the value itself has to tell: the bar stops at its
    // limit of 500 while the chart keeps 600.
    layout.Zoom = 600;
    chart.SetChartLayout(layout);
    Global_EditChart_Form = new TGlobal_EditChart_Form();
    Global_EditChart_Form->LoadChart(&chart);
    QCOMPARE(Global_EditChart_Form->ScrollZoom->value(), 500);
    QCOMPARE(chart.ChartLayout().Zoom, 600);
    delete Global_EditChart_Form;
    // Deleting a form also clears its global pointer, which other code can therefore test for
    // null.
    QVERIFY(!Global_EditChart_Form);
}

void TestViewOptions::groupingByResourceShowsSideBySide()
{
    Scheduler scheduler;
    // The stored numbers 3 and 0 share the text "Nebeneinander". Loading 3 shows that text and
    // keeps the 3; choosing the text later stores 0.
    scheduler.Current.GroupingKind = 3;
    Global_EditScheduler_Form = new TGlobal_EditScheduler_Form();
    QPointer<TGlobal_EditScheduler_Form> dialog = Global_EditScheduler_Form;
    dialog->LoadScheduler(&scheduler);
    dialog->show();
    QCOMPARE(dialog->ComboGroupingKind->currentText(), QString("Nebeneinander"));
    QCOMPARE(scheduler.Current.GroupingKind, 3);
    // Another item has to be chosen first, because choosing the item already shown is no change
    // and would write nothing. The option runs from 3 to 2 and then to 0.
    Operate(dialog->ComboGroupingKind, "Nach Datum");
    QCOMPARE(scheduler.Current.GroupingKind, 2);
    Operate(dialog->ComboGroupingKind, "Nebeneinander");
    QCOMPARE(scheduler.Current.GroupingKind, 0);
    delete dialog.data();
}

// "3D Grafik" and "Echtes 3D" and what they let the user change; switching
// 3D off keeps the other 3D values.
void TestViewOptions::chart3DSwitches()
{
    TGridChartView chart;
    TChartLayout layout = LoadedChart();
    // Differs from LoadedChart(), so that the test starts with 3D switched on and "Echtes 3D" not
    // ticked.
    layout.Orthogonal = true;
    chart.SetChartLayout(layout);
    Global_EditChart_Form = new TGlobal_EditChart_Form();
    QPointer<TGlobal_EditChart_Form> dialog = Global_EditChart_Form;
    dialog->LoadChart(&chart);
    // Gives one digit per control in the order of the list, 1 for enabled. "11111000" therefore
    // means that the tick "Echtes 3D", depth, zoom and both offsets can be used, but rotation,
    // elevation and perspective cannot.
    const auto enabled = [&] {
        QString out;
        for (QWidget* w : std::initializer_list<QWidget*>{dialog->CheckTrueView3D, dialog->ScrollDepth,
                                                          dialog->ScrollZoom, dialog->ScrollHorizOffset,
                                                          dialog->ScrollVertOffset, dialog->ScrollRotation,
                                                          dialog->ScrollElevation, dialog->ScrollPerspective})
            out += w->isEnabled() ? '1' : '0';
        return out;
    };
    QVERIFY(dialog->CheckView3D->isChecked());
    QVERIFY(!dialog->CheckTrueView3D->isChecked());
    QCOMPARE(enabled(), QString("11111000"));
    // The label beside a scroll bar bears the bar's name with "Value" added, and shows the number
    // with its unit.
    QCOMPARE(dialog->findChild<QLabel*>("ScrollDepthValue")->text(), QString("40 %"));
    QCOMPARE(dialog->findChild<QLabel*>("ScrollRotationValue")->text(), QString("300 Grad"));
    dialog->show();

    // Ticking "Echtes 3D" clears Orthogonal and frees the last three controls.
    dialog->CheckTrueView3D->click();
    QVERIFY(!chart.ChartLayout().Orthogonal);
    QCOMPARE(enabled(), QString("11111111"));
    dialog->CheckView3D->click();
    QVERIFY(!chart.ChartLayout().View3D);
    QCOMPARE(enabled(), QString("00000000"));
    // The tick and the numbers outlive the switch although their controls are disabled. Switching
    // 3D on again below thus gives eight usable controls at once, not the five of the start.
    QVERIFY(dialog->CheckTrueView3D->isChecked());
    QCOMPARE(chart.ChartLayout().Chart3DPercent, 40);
    QCOMPARE(chart.ChartLayout().Rotation, 300);
    QCOMPARE(dialog->ScrollDepth->value(), 40);
    dialog->CheckView3D->click();
    QVERIFY(chart.ChartLayout().View3D);
    QCOMPARE(enabled(), QString("11111111"));

    // A flat chart: nothing of the 3D view can be used.
    layout.View3D = false;
    // The same open dialog is loaded a second time. This proves that the controls are also
    // disabled by loading a flat chart, not just by a click on "3D Grafik".
    chart.SetChartLayout(layout);
    dialog->LoadChart(&chart);
    QCOMPARE(enabled(), QString("00000000"));
    delete dialog.data();
}

void TestViewOptions::chartColourFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("option");
    QTest::newRow("Farbe hinten") << "ColorBack" << "BackColor";
    QTest::newRow("Farbe links") << "ColorLeft" << "LeftColor";
    QTest::newRow("Farbe unten") << "ColorBottom" << "BottomColor";
    QTest::newRow("Startfarbe") << "ColorGradientStart" << "GradientStartColor";
    QTest::newRow("Endfarbe") << "ColorGradientEnd" << "GradientEndColor";
}

// A colour field opens the shared colour picker with its colour; the
// colour chosen goes to the field and the chart, a cancelled picker
// changes nothing.
void TestViewOptions::chartColourFields()
{
    QFETCH(QString, field);
    QFETCH(QString, option);
    TGlobal_Input_Form input;
    Caller caller{Kind::Chart};
    auto* colour = caller.dialog->findChild<TColorField*>(field);
    QVERIFY(colour);
    const int loaded = caller.Options()[option].toInt();
    QCOMPARE(int(colour->Color()), loaded);
    caller.dialog->show();

    QColor preset;
    {
        // The block ends this driver's life before the second picker opens, so that it cannot
        // cancel the one meant to be accepted.
        KcData::ModalDriver<QColorDialog> cancel([&](QColorDialog* d) {
            // The preset is read before it is overwritten. Yellow is then set and rejected, so a
            // field that took over the picker's current colour in spite of the cancel would be
            // found out.
            preset = d->currentColor();
            d->setCurrentColor(Qt::yellow);
            d->reject();
        });
        QTest::mouseClick(colour, Qt::LeftButton);
        // Waits with the event loop running until the driver has handled one picker, instead of
        // expecting that on return from the click.
        QTRY_COMPARE(cancel.Count, 1);
    }
    QCOMPARE(ColorFromQColor(preset), TColor(loaded));
    QCOMPARE(caller.Options()[option].toInt(), loaded);
    QCOMPARE(int(colour->Color()), loaded);

    // The three parts differ, so red and blue swapped on the way between the two colour types
    // would show.
    const TColor chosen = Layout::Rgb(0x12, 0x34, 0x56);
    KcData::ModalDriver<QColorDialog> pick([&](QColorDialog* d) {
        d->setCurrentColor(ColorToQColor(chosen));
        d->accept();
    });
    QTest::mouseClick(colour, Qt::LeftButton);
    QTRY_COMPARE(pick.Count, 1);
    // Field and chart are compared separately: the field could show the new colour without having
    // passed it on.
    QCOMPARE(caller.Options()[option].toInt(), int(chosen));
    QCOMPARE(colour->Color(), chosen);
}

// The chart view draws the options it can show flat: the title's lines,
// the legend, the background gradient and the back wall.
void TestViewOptions::chartViewShowsItsOptions()
{
    TGridChartView view;
    QChart* chart = view.ChartView()->chart();
    // The state before any layout is set, against which the changes below are seen.
    QVERIFY(chart->legend()->isVisible());
    QCOMPARE(chart->backgroundBrush().style(), Qt::SolidPattern);

    TChartLayout layout = LoadedChart();
    // The chart's title is rich text, so "&" must be escaped and the lines joined with a break
    // tag. Title() still has to return the plain text.
    layout.Title = QStringList{"Umsatz & Kosten", "2024"};
    layout.Legend = false;
    layout.GradientVisible = true;
    layout.GradientDirection = 2;
    view.SetChartLayout(layout);
    QCOMPARE(chart->title(), QString("Umsatz &amp; Kosten<br>2024"));
    QCOMPARE(view.Title(), QString("Umsatz & Kosten\n2024"));
    QVERIFY(!chart->legend()->isVisible());
    const QGradient* gradient = chart->backgroundBrush().gradient();
    // The brush gives null when it holds no gradient, so this is checked before the gradient is
    // used. The type is compared before the cast for the same reason.
    QVERIFY(gradient);
    QCOMPARE(gradient->type(), QGradient::LinearGradient);
    const auto* linear = static_cast<const QLinearGradient*>(gradient);
    // Direction 2 runs from left to right: x goes from 0 to 1 while y stays 0.
    QCOMPARE(linear->start(), QPointF(0, 0));
    QCOMPARE(linear->finalStop(), QPointF(1, 0));
    QCOMPARE(gradient->stops().first().second, ColorToQColor(TColor(layout.GradientStartColor)));
    QCOMPARE(gradient->stops().last().second, ColorToQColor(TColor(layout.GradientEndColor)));
    // LoadedChart() has the walls switched on; in the flat view the back wall appears as the
    // background of the plot area, in BackColor.
    QVERIFY(chart->isPlotAreaBackgroundVisible());
    QCOMPARE(chart->plotAreaBackgroundBrush().color(), ColorToQColor(TColor(layout.BackColor)));

    // 4 is "Zur Mitte" in the dialog, the one direction tested here that needs a radial gradient.
    layout.GradientDirection = 4;
    view.SetChartLayout(layout);
    QCOMPARE(chart->backgroundBrush().gradient()->type(), QGradient::RadialGradient);
    // Both are switched off after having been drawn, so the view must take them away again and not
    // merely leave them out at the start.
    layout.GradientVisible = false;
    layout.View3DWalls = false;
    view.SetChartLayout(layout);
    QVERIFY(!chart->backgroundBrush().gradient());
    QVERIFY(!chart->isPlotAreaBackgroundVisible());
}

void TestViewOptions::closingKeepsEveryChange_data()
{
    // One row per dialog, with Escape or F8 as the key that closes it.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("set");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("key");
    QTest::newRow("Organigramm, Escape") << int(Kind::OrgChart) << "SpinFontSize" << QVariant(12) << "FontSize"
                                         << QVariant(12) << int(Qt::Key_Escape);
    QTest::newRow("Grafik, Escape") << int(Kind::Chart) << "CheckLegend" << QVariant(false) << "Legend"
                                    << QVariant(false) << int(Qt::Key_Escape);
    QTest::newRow("Kalender, F8") << int(Kind::Scheduler) << "CheckCompress" << QVariant(true) << "Compress"
                                  << QVariant(true) << int(Qt::Key_F8);
    // "Woche" is the first view mode and stored as 0.
    QTest::newRow("Diagramm, Escape") << int(Kind::Gantt) << "ComboViewMode" << QVariant("Woche") << "ViewMode"
                                      << QVariant(0) << int(Qt::Key_Escape);
}

// The dialogs have no cancel: "OK" is their only button, Escape and F8
// close them, what was changed stays, and LastDialogResult is left alone.
// They free themselves.
void TestViewOptions::closingKeepsEveryChange()
{
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(QVariant, set);
    QFETCH(QString, option);
    QFETCH(QVariant, stored);
    QFETCH(int, key);
    // A number put there beforehand, so that a dialog which reports a result would overwrite it
    // and be noticed.
    LastDialogResult = 7;
    Caller caller{Kind(kind)};
    QPointer<QDialog> dialog = caller.dialog;
    QStringList buttons;
    for (const QPushButton* b : dialog->findChildren<QPushButton*>())
        buttons << b->text();
    QCOMPARE(buttons, QStringList{"OK"});
    // Set before exec(), which blocks until the dialog closes. The locals captured by reference
    // are still alive then, because exec() returns before they go.
    QTimer::singleShot(0, [&] {
        QWidget* widget = Control(dialog, control);
        ShowPageOf(dialog, widget);
        Operate(widget, set);
        QTest::keyClick(dialog, Qt::Key(key));
    });
    dialog->exec();
    QCOMPARE(caller.Options()[option], stored);
    QCOMPARE(LastDialogResult, 7);
    // Makes certain that the dialog is gone before the global pointers are checked, whether or not
    // it has freed itself by now. Deleting null does nothing, and the destructor of Caller then
    // finds null as well.
    delete dialog.data();
    QVERIFY(!Global_EditOrgChart_Form && !Global_EditChart_Form && !Global_EditScheduler_Form
            && !Global_EditSchedulerGantt_Form);
}

KC_TEST_MAIN(TestViewOptions)
#include "tst_viewoptions.moc"
