// The chart view dialog "Ansicht anpassen": which series and data groups
// of a grid chart view it lists and in what order, how a row posted
// through the save-on-change message shows or hides its item, how lines
// move, its menu, its tabs, and that the program opens it for chart views.
#include "support/TestMain.h"
#include "data/support/DataTestSupport.h"

#include "platform/grid/support/GridTestSupport.h"

#include "core/services/ViewToolsService.h"
#include "platform/forms/Forms.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/registry/Registry.h"
#include "toolkit/ToolkitRegistration.h"
#include "toolkit/edit/Global_EditChartView.h"
#include "toolkit/edit/Global_EditFields.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>

using KcTest::PeopleTable;
using KcTest::SaveOnChangeHook;

namespace {

// A chart view over the people: the series "Nummer", an internal one and
// "Betrag" (indices 0, 1, 2), the data groups "Ort" and "Name".
struct Caller {
    explicit Caller(bool groups = true) : table(PeopleTable()), source(table.get())
    {
        table->FieldByName("PARENT")->DisplayLabel = "Vorgesetzter (invisible)";
        chart.setObjectName("ChartView1");
        chart.SetDataSource(&source);
        chart.CreateColumn("ChartId", "ID");
        chart.CreateColumn("ChartParent", "PARENT");
        chart.CreateColumn("ChartAmount", "AMOUNT");
        if (groups) {
            chart.CreateColumn("ChartCity", "CITY")->ChartDataGroup = true;
            chart.CreateColumn("ChartName", "NAME")->ChartDataGroup = true;
        }
        chart.Refresh();
    }
    std::unique_ptr<TMemTable> table;
    TDataSource source;
    TGridChartView chart;
};

TGlobal_EditChartView_Form* Open(Caller& caller)
{
    Global_EditChartView_Form = new TGlobal_EditChartView_Form();
    Global_EditChartView_Form->LoadChartView(&caller.chart);
    return Global_EditChartView_Form;
}

// A list as the user sees it, top to bottom: text, or text and index.
QStringList Shown(TGridTableView* list, bool withIndex = false)
{
    QCoreApplication::processEvents();
    QStringList out;
    TGridGroupModel* model = list->ViewModel();
    const int text = list->ColumnByFieldName("DisplayText")->Index();
    const int index = list->ColumnByFieldName("Index")->Index();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, text).data().toString()
                   + (withIndex ? " " + model->index(r, index).data(Qt::EditRole).toString() : QString());
    return out;
}

QStringList Names(const QList<TGridColumn*>& items)
{
    QStringList out;
    for (const TGridColumn* c : items)
        out << c->Name();
    return out;
}

QStringList VisibleNames(const QList<TGridColumn*>& items)
{
    QStringList out;
    for (const TGridColumn* c : items)
        if (c->Visible)
            out << c->Name();
    return out;
}

} // namespace

class TestEditChartView : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void listsSeriesAndGroups();
    void postedRowShowsOrHidesItsItem();
    void movingLines_data();
    void movingLines();
    void menuWalksTheListShown();
    void tabsAndTheTabShownLast();
    void programOpensItForChartViews();
};

// Series with the highest index on top, groups with the lowest; the
// internal series is not listed, so the indices have a gap.
void TestEditChartView::listsSeriesAndGroups()
{
    Caller caller;
    TGlobal_EditChartView_Form* dialog = Open(caller);
    auto seriesTester = KcTest::Watch(dialog->Grid1View->ViewModel());
    auto groupTester = KcTest::Watch(dialog->Grid2View->ViewModel());
    QCOMPARE(Shown(dialog->Grid1View, true), QStringList({"Betrag 2", "Nummer 0"}));
    QCOMPARE(Shown(dialog->Grid2View, true), QStringList({"Ort 0", "Name 1"}));
    QVERIFY(!dialog->Grid1View->ColumnByFieldName("Index")->Visible);
    QVERIFY(!dialog->Grid1View->ColumnByFieldName("DisplayText")->Editing);
    // The lists keep their order: a click on a header sorts nothing.
    dialog->Grid1View->horizontalHeader()->sectionClicked(dialog->Grid1View->ColumnByFieldName("DisplayText")->Index());
    QCOMPARE(Shown(dialog->Grid1View), QStringList({"Betrag", "Nummer"}));
    delete dialog;
}

// "Sichtbar" switched off in the list posts the save-on-change message;
// the posted row hides its series, which leaves the chart. Escape presses
// OK: the change stays, LastDialogResult is left alone.
void TestEditChartView::postedRowShowsOrHidesItsItem()
{
    Caller caller;
    SaveOnChangeHook hook;
    LastDialogResult = 7;
    TGlobal_EditChartView_Form* dialog = Open(caller);
    QPointer<TGlobal_EditChartView_Form> alive = dialog;
    QCOMPARE(caller.chart.SeriesValues().size(), 3);
    QStringList buttons;
    for (const QPushButton* b : dialog->findChildren<QPushButton*>())
        buttons << b->text();
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Extras", "Nach oben", "Nach unten", "OK"}));

    QTimer::singleShot(0, [&] {
        TGridTableView* list = dialog->Grid1View;
        list->setFocus();
        list->setCurrentIndex(list->ViewModel()->index(1, list->ColumnByFieldName("Visible")->Index()));
        QTest::keyClick(list, Qt::Key_Space);
        QCoreApplication::processEvents();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    dialog->exec();
    QCOMPARE(VisibleNames(caller.chart.Series()), QStringList({"ChartParent", "ChartAmount"}));
    QVERIFY(!hook.Messages.isEmpty());
    QCOMPARE(hook.Messages[0].Number, int(Msg::GridChanged));
    caller.chart.Refresh();
    QCOMPARE(caller.chart.SeriesValues().size(), 2);
    QCOMPARE(LastDialogResult, 7);
    delete dialog;
    QVERIFY(!alive);
    QVERIFY(!Global_EditChartView_Form);
}

void TestEditChartView::movingLines_data()
{
    QTest::addColumn<bool>("groups");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("items");
    const QStringList series{"ChartId", "ChartParent", "ChartAmount"};
    const QStringList groups{"ChartCity", "ChartName"};
    // The internal series keeps its place between the two.
    QTest::newRow("series down") << false << "Betrag" << false << QStringList({"Nummer 2", "Betrag 0"})
                                 << QStringList({"ChartAmount", "ChartParent", "ChartId"});
    QTest::newRow("series up") << false << "Nummer" << true << QStringList({"Nummer 2", "Betrag 0"})
                               << QStringList({"ChartAmount", "ChartParent", "ChartId"});
    QTest::newRow("top series up") << false << "Betrag" << true << QStringList({"Betrag 2", "Nummer 0"}) << series;
    QTest::newRow("bottom series down") << false << "Nummer" << false << QStringList({"Betrag 2", "Nummer 0"})
                                        << series;
    QTest::newRow("group up") << true << "Name" << true << QStringList({"Name 0", "Ort 1"})
                              << QStringList({"ChartName", "ChartCity"});
    QTest::newRow("group down") << true << "Ort" << false << QStringList({"Name 0", "Ort 1"})
                                << QStringList({"ChartName", "ChartCity"});
    QTest::newRow("top group up") << true << "Ort" << true << QStringList({"Ort 0", "Name 1"}) << groups;
    QTest::newRow("bottom group down") << true << "Name" << false << QStringList({"Ort 0", "Name 1"}) << groups;
}

// The buttons move the focused line as the user sees it, and it stays
// focused; the top line goes no further up, the bottom line no further
// down.
void TestEditChartView::movingLines()
{
    QFETCH(bool, groups);
    QFETCH(QString, line);
    QFETCH(bool, up);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, items);
    Caller caller;
    TGlobal_EditChartView_Form* dialog = Open(caller);
    dialog->PageControl->setCurrentWidget(groups ? dialog->TabGroups : dialog->TabSeries);
    TMemTable* rows = groups ? dialog->dxMemData2 : dialog->dxMemData;
    QVERIFY(rows->Locate("DisplayText", line));
    (up ? dialog->ButtonUp : dialog->ButtonDown)->click();
    QCOMPARE(Shown(groups ? dialog->Grid2View : dialog->Grid1View, true), shown);
    QCOMPARE(Names(groups ? caller.chart.DataGroups() : caller.chart.Series()), items);
    QCOMPARE(rows->FieldByName("DisplayText")->AsString(), line);
    // The chart's categories come from the first group.
    caller.chart.Refresh();
    QCOMPARE(caller.chart.Categories().first(), QString(items.first() == "ChartName" ? "Meier" : "Bonn"));
    delete dialog;
}

// The menu works on the list of the tab shown.
void TestEditChartView::menuWalksTheListShown()
{
    Caller caller;
    TGlobal_EditChartView_Form* dialog = Open(caller);
    dialog->PageControl->setCurrentWidget(dialog->TabGroups);
    dialog->MenuSelectNone->trigger();
    QCOMPARE(VisibleNames(caller.chart.DataGroups()), QStringList());
    QCOMPARE(VisibleNames(caller.chart.Series()).size(), 3);
    caller.chart.DataGroups().first()->Visible = true;
    dialog->LoadChartView(&caller.chart);
    dialog->MenuInvert->trigger();
    QCOMPARE(VisibleNames(caller.chart.DataGroups()), QStringList({"ChartName"}));

    dialog->PageControl->setCurrentWidget(dialog->TabSeries);
    dialog->MenuSelectNone->trigger();
    // The internal series is not the dialog's.
    QCOMPARE(VisibleNames(caller.chart.Series()), QStringList({"ChartParent"}));
    dialog->MenuSelectAll->trigger();
    QCOMPARE(VisibleNames(caller.chart.Series()).size(), 3);
    QCOMPARE(VisibleNames(caller.chart.DataGroups()), QStringList({"ChartName"}));
    delete dialog;
}

// The tab shown last comes back; a view without data groups shows only
// "Reihen".
void TestEditChartView::tabsAndTheTabShownLast()
{
    Caller caller;
    TGlobal_EditChartView_Form* dialog = Open(caller);
    QCOMPARE(dialog->PageControl->currentWidget(), dialog->TabSeries);
    dialog->PageControl->setCurrentWidget(dialog->TabGroups);
    QTimer::singleShot(0, [&] { QTest::keyClick(dialog, Qt::Key_F8); });
    dialog->exec();
    {
        auto reg = OpenRegistry();
        QCOMPARE(ReadRegInteger(*reg, "Forms\\Global_EditChartView_Form", "ActiveTab", -1), 1);
    }
    dialog = Open(caller);
    QCOMPARE(dialog->PageControl->currentWidget(), dialog->TabGroups);
    delete dialog;

    Caller flat{false};
    dialog = Open(flat);
    QCOMPARE(dialog->PageControl->currentWidget(), dialog->TabSeries);
    QVERIFY(!dialog->PageControl->isTabVisible(dialog->PageControl->indexOf(dialog->TabGroups)));
    delete dialog;
}

// Through the program's registration "Anpassen" on a grid view opens the
// chart view dialog for a chart view and the column chooser for others.
void TestEditChartView::programOpensItForChartViews()
{
    RegisterToolkitSubsystem();
    Caller caller;
    QStringList opened;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        opened << modal->metaObject()->className();
        if (auto* dialog = qobject_cast<TGlobal_EditChartView_Form*>(modal))
            opened << Shown(dialog->Grid1View);
        modal->close();
    });
    Services::ViewTools().EditGridViewFields(&caller.chart);
    TGridTableView table;
    table.setObjectName("TableView1");
    table.SetDataSource(&caller.source);
    table.CreateAllColumns();
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        opened << modal->metaObject()->className();
        modal->close();
    });
    Services::ViewTools().EditGridViewFields(&table);
    QCOMPARE(opened, QStringList({"TGlobal_EditChartView_Form", "Betrag", "Nummer", "TGlobal_EditFields_Form"}));
}

KC_TEST_MAIN(TestEditChartView)
#include "tst_editchartview.moc"
