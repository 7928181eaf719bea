// The Gantt views of a project and of all projects: the lights, the shift
// of an operation's due date (and of the operations that follow it), the
// links only to operations that are shown, the zoom's limits and the day it
// keeps in sight, the scale's labels that fit their units, the all
// projects' rows and statements, and the window of all projects opened by
// its key as the navigation opens it.
#include "addresses/support/AddressTestSupport.h"
#include "support/ModalWindows.h"
#include "support/PaintRecorder.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "platform/gantt/GanttView.h"
#include "platform/ib/IBQuery.h"
#include "projects/gantt/AN_ProjectGraph.h"
#include "projects/gantt/PJ_GanttData.h"
#include "projects/gantt/PJ_ProjectGraph.h"
#include "projects/ProjectsRegistration.h"
#include "toolkit/print/Global_Print.h"

#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Project 7 "Umbau" of address 10: operation 1 due 3 May 2025 (its start
// the database's, from its duration), operation 2 following it due 20 May,
// operation 3 without a due date; project 8 "Dach" without address with operation 4 whose
// predecessor is 1 of the other project.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM) values (1, 10, -1, 'Kelm AG')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ADRNUM) values (1, 7, 'Umbau', 10)",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 8, 'Dach')",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, DAUTAG, ERLDAT) "
    "values (1, 1, 7, 1, -1, 1, 'Planung', 5, '2025-05-03')",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, DAUTAG, ERLDAT, VORPIT) "
    "values (1, 2, 7, 2, -1, 2, 'Bau', 10, '2025-05-20', 1)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, DAUTAG) "
    "values (1, 3, 7, 3, -1, 3, 'Abnahme', 2)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, DAUTAG, ERLDAT, VORPIT) "
    "values (1, 4, 8, 4, -1, 1, 'Dachstuhl', 5, '2025-06-10', 1)",
};

// "dd.MM.yyyy" of a date column's value.
QString Day(const QString& iIso) { return QDate::fromString(iIso, Qt::ISODate).toString("dd.MM.yyyy"); }

QString Start(KcTest::AddressDb& iDb, int iPITNUM)
{
    return KcTest::CommittedRows(iDb, QStringLiteral("select STRDAT from T_PJ00003 where MANDAT = 1 and PITNUM = %1")
                                          .arg(iPITNUM))
        .value(0);
}

QString Due(KcTest::AddressDb& iDb, int iPITNUM)
{
    return KcTest::CommittedRows(iDb, QStringLiteral("select ERLDAT from T_PJ00003 where MANDAT = 1 and PITNUM = %1")
                                          .arg(iPITNUM))
        .value(0);
}

} // namespace

class TestProjectGraph : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void lights_data();
    void lights();
    void shiftedDueDate_data();
    void shiftedDueDate();
    void linksOnlyToShownEvents();
    void zoomStaysWithinItsLimits();
    void zoomKeepsTheVisibleStart();
    void scaleLabelsFitTheirUnits_data();
    void scaleLabelsFitTheirUnits();
    void projectViewShiftsAnOperation();
    void allProjectsView();
    void allProjectsPrintUnderTheirCaption();
    void allProjectsReadAsEachProject();
};

void TestProjectGraph::lights_data()
{
    QTest::addColumn<QString>("done");
    QTest::addColumn<QVariant>("dueIn");
    QTest::addColumn<QVariant>("warning");
    QTest::addColumn<QString>("light");
    QTest::newRow("done") << "T" << QVariant(-3) << QVariant(5) << "+";
    QTest::newRow("no due date") << "F" << QVariant() << QVariant(5) << "*";
    QTest::newRow("overdue") << "F" << QVariant(-1) << QVariant(5) << "-";
    QTest::newRow("due today") << "F" << QVariant(0) << QVariant() << "-";
    QTest::newRow("exactly the warning days") << "F" << QVariant(5) << QVariant(5) << "+";
    QTest::newRow("one day less") << "F" << QVariant(4) << QVariant(5) << "*";
    QTest::newRow("in 10 days") << "F" << QVariant(10) << QVariant(5) << "+";
    QTest::newRow("no warning days") << "F" << QVariant(2) << QVariant() << "+";
}

void TestProjectGraph::lights()
{
    QFETCH(QString, done);
    QFETCH(QVariant, dueIn);
    QFETCH(QVariant, warning);
    QFETCH(QString, light);
    const QDate today(2025, 5, 3);
    const QVariant due = dueIn.isValid() ? QVariant(today.addDays(dueIn.toInt())) : QVariant();
    QCOMPARE(GanttCircle(done, due, warning, today), light);
}

void TestProjectGraph::shiftedDueDate_data()
{
    QTest::addColumn<QVariant>("due");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QDate>("moved");
    QTest::newRow("a week later") << QVariant(QDate(2025, 5, 3)) << 7 << QDate(2025, 5, 10);
    QTest::newRow("a day earlier") << QVariant(QDate(2025, 5, 3)) << -1 << QDate(2025, 5, 2);
    QTest::newRow("no due date") << QVariant() << 7 << QDate();
    QTest::newRow("in 1900") << QVariant(QDate(1900, 12, 31)) << 7 << QDate();
}

void TestProjectGraph::shiftedDueDate()
{
    QFETCH(QVariant, due);
    QFETCH(int, offset);
    QFETCH(QDate, moved);
    const std::optional<QDate> shifted = ShiftedDueDate(due, offset);
    QCOMPARE(shifted.has_value(), moved.isValid());
    if (shifted)
        QCOMPARE(*shifted, moved);
}

void TestProjectGraph::linksOnlyToShownEvents()
{
    QList<TGanttEvent> events(4);
    for (int i = 0; i < 4; ++i)
        events[i].Id = i + 1;
    events[1].Predecessor = 1;  // shown
    events[2].Predecessor = 99; // not among them
    events[3].Predecessor = -1;
    events[0].Links = {3};      // an old link goes
    LoadEventLinks(events);
    QCOMPARE(events[0].Links, QList<int>());
    QCOMPARE(events[1].Links, QList<int>{1});
    QCOMPARE(events[2].Links, QList<int>());
    QCOMPARE(events[3].Links, QList<int>());
}

void TestProjectGraph::zoomStaysWithinItsLimits()
{
    TGanttView view;
    view.SetMinorUnitWidth(100);
    view.ZoomIn();
    QCOMPARE(view.MinorUnitWidth(), 100);
    view.ZoomOut();
    QCOMPARE(view.MinorUnitWidth(), 95);
    view.SetMinorUnitWidth(5);
    view.ZoomOut();
    QCOMPARE(view.MinorUnitWidth(), 5);
    view.ZoomIn();
    QCOMPARE(view.MinorUnitWidth(), 10);
    view.SetMinorUnitWidth(300);
    QCOMPARE(view.MinorUnitWidth(), 100);
}

// "Verkleinern" and "Vergrössern" keep the day at the left edge where it is
// (October stays in sight, not January).
void TestProjectGraph::zoomKeepsTheVisibleStart()
{
    TGanttView view;
    view.resize(600, 300);
    view.SetData({{1, "Umbau"}}, {{1, 1, "Planung", QDate(2025, 1, 6), QDate(2027, 6, 30)}});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QDate october(2026, 10, 1);
    view.horizontalScrollBar()->setValue(int(view.FirstDay().daysTo(october)) * view.MinorUnitWidth());
    QCOMPARE(view.VisibleStart(), october);
    for (int step = 0; step < 3; ++step) {
        view.ZoomOut();
        QCOMPARE(view.VisibleStart(), october);
    }
    view.ZoomIn();
    QCOMPARE(view.MinorUnitWidth(), 10);
    QCOMPARE(view.VisibleStart(), october);
}

void TestProjectGraph::scaleLabelsFitTheirUnits_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("days"); // of the unit
    QTest::addColumn<QString>("wide"); // the label with room to spare
    QTest::newRow("month") << int(TGanttScale::Month) << 31 << "Oktober 2026";
    QTest::newRow("week") << int(TGanttScale::Week) << 7 << "KW 40 (28.09.26)";
    QTest::newRow("quarter") << int(TGanttScale::Quarter) << 92 << "Q4 2026";
    QTest::newRow("year") << int(TGanttScale::Year) << 365 << "2026";
}

// A unit's label takes the longest form that fits its width, so that
// neighbouring labels never overlap; at a day's narrowest width too.
void TestProjectGraph::scaleLabelsFitTheirUnits()
{
    QFETCH(int, scale);
    QFETCH(int, days);
    QFETCH(QString, wide);
    const QFontMetrics metrics(TGanttView().font());
    const QDate day = TGanttScale(scale) == TGanttScale::Week ? QDate(2026, 9, 28) : QDate(2026, 10, 1);
    QCOMPARE(GanttUnitLabel(day, TGanttScale(scale), 1000, metrics), wide);
    for (int width : {5, 10, 20, 40}) {
        const QString label = GanttUnitLabel(day, TGanttScale(scale), days * width, metrics);
        QVERIFY2(metrics.horizontalAdvance(label) + 8 <= days * width || label.isEmpty(), qPrintable(label));
    }
    QCOMPARE(GanttUnitLabel(day, TGanttScale(scale), 3, metrics), QString());
}

// "Woche vor" on the operation due 3 May moves it to 10 May and the one
// that follows it by the same week; without a selection nothing moves, and
// an operation without a due date stays as it is.
void TestProjectGraph::projectViewShiftsAnOperation()
{
    KcTest::AddressDb db;
    for (const char* row : Rows)
        KcTest::ExecCommitted(db.Transaction(), QString::fromUtf8(row));
    TPJ_ProjectGraph_Form form;
    form.LoadPRJNUM(7, "Umbau");
    QCOMPARE(form.windowTitle(), QString("Projekt: Umbau"));
    QCOMPARE(form.Scheduler->Events().size(), 3);
    QCOMPARE(form.SchedulerInfo->text(), Day(Start(db, 1)) + " - 20.05.2025");
    QCOMPARE(form.Scheduler->EventById(2)->Links, QList<int>{1});
    // Without a due date: a milestone at its start.
    QVERIFY(!form.Scheduler->EventById(3)->Finish.isValid());
    form.MoveSelected(7);
    QCOMPARE(Due(db, 1), QString("2025-05-03"));
    form.Scheduler->SelectId(1);
    QVERIFY(form.T_PJ00003B->Active());
    form.MoveSelected(7);
    QCOMPARE(Due(db, 1), QString("2025-05-10"));
    QCOMPARE(Due(db, 2), QString("2025-05-27"));
    QCOMPARE(form.Scheduler->EventById(1)->Finish, QDate(2025, 5, 10));
    QCOMPARE(form.SchedulerInfo->text(), Day(Start(db, 1)) + " - 27.05.2025");
    QCOMPARE(form.Scheduler->EventById(1)->Start, QDate::fromString(Start(db, 1), Qt::ISODate));
    form.Scheduler->SelectId(3);
    form.MoveSelected(-1);
    QCOMPARE(Due(db, 3), QString("null"));
    // The whole chart as one picture.
    const QImage picture = form.Scheduler->Picture();
    QVERIFY(picture.width() > form.Scheduler->MinorUnitWidth() * 30);
}

// One row per project captioned with its address; the predecessor of the
// other project is linked as it is shown; the window opens by its key.
void TestProjectGraph::allProjectsView()
{
    KcTest::AddressDb db;
    for (const char* row : Rows)
        KcTest::ExecCommitted(db.Transaction(), QString::fromUtf8(row));
    KcTest::WorkingWindowHost host(RegisterProjectsSubsystem, {QStringLiteral("AN_ProjectGraph")});
    auto* form = host.Open<TAN_ProjectGraph_Form>(QStringLiteral("AN_ProjectGraph"));
    QVERIFY(form);
    QCOMPARE(form->Scheduler->Events().size(), 4);
    QCOMPARE(form->SchedulerInfo->text(), Day(Start(db, 1)) + " - 10.06.2025");
    QCOMPARE(form->Scheduler->EventById(4)->Links, QList<int>{1});
    QCOMPARE(ProjectRowCaption("Umbau", 10, "", "Kelm AG", "", "", ""), QString("Umbau (Kelm AG)"));
    QCOMPARE(ProjectRowCaption("Dach", -1, "", "", "", "", ""), QString("Dach"));
    const QStringList lines = AllOperationsSelect(1).split('\n');
    QCOMPARE(lines.mid(12), (QStringList{"where B.MANDAT = 1", "and B.REFPAR = -1      "}));
}

// The print of all projects is headed by the window's caption, not by the
// program's name that the main window's header shows while the window is
// made, and shows the chart in sight without its scroll bars.
void TestProjectGraph::allProjectsPrintUnderTheirCaption()
{
    KcTest::AddressDb db;
    for (const char* row : Rows)
        KcTest::ExecCommitted(db.Transaction(), QString::fromUtf8(row));
    KcTest::WorkingWindowHost host(RegisterProjectsSubsystem, {QStringLiteral("AN_ProjectGraph")});
    const auto print = std::make_unique<TGlobal_Print_Form>();
    Global_Print_Form = print.get();
    const auto unset = qScopeGuard([] { Global_Print_Form = nullptr; });
    host.Start()->show();
    auto* form = host.Open<TAN_ProjectGraph_Form>(QStringLiteral("AN_ProjectGraph"));
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(host.Start()));
    QCOMPARE(host.Start()->LabelHeader->text(), QString("Projekt Gesamtübersicht"));
    // The chart is wider than the view: its scroll bar shows.
    QTRY_VERIFY(form->Scheduler->horizontalScrollBar()->isVisible());
    KcTest::TextRecorder page;
    KcTest::OnNextModal([&page](QWidget*) {
        QPainter painter(&page);
        const QRect paper =
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()).fullRectPixels(300);
        Global_Print_Form->ComponentPrinter->RenderPages(Global_Print_Form->cpScheduler, &painter, paper, 300, [] {});
    });
    form->AnchorClick(QStringLiteral("Print"));
    QVERIFY(page.Contains("Projekt Gesamtübersicht"));
    QVERIFY(!page.Contains("kelmar_cm"));
    QCOMPARE(page.Pictures, QList<QSizeF>{QSizeF(form->Scheduler->viewport()->size())});
}

// The view of all projects reads the bars each project's own view reads, in
// the order of the projects, with the filter applied to the projects, links
// across projects, and the period of the bars read.
void TestProjectGraph::allProjectsReadAsEachProject()
{
    KcTest::AddressDb db;
    for (const char* row : Rows)
        KcTest::ExecCommitted(db.Transaction(), QString::fromUtf8(row));
    // Project 6 (inactive) listed before the others, its operations entered
    // against their order, one done, one coloured, one starting after its
    // due day, two of the same place (the item number decides), and an
    // activity below an operation that is no bar.
    const char* const more[] = {
        "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 6, 'Alt', 'F')",
        "update T_PJ00001 set ISACTI = 'T' where MANDAT = 1 and PRJNUM in (7, 8)",
        "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, STRDAT, ERLDAT, ISERLE) "
        "values (1, 12, 6, 12, -1, 2, 'Zwei', '2025-04-01', '2025-04-20', 'T')",
        "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, STRDAT, ERLDAT, COLORS, VORPIT) "
        "values (1, 11, 6, 11, -1, 1, 'Eins', '2025-03-01', '2025-03-10', 255, 12)",
        "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, STRDAT, ERLDAT) "
        "values (1, 14, 6, 14, -1, 3, 'Später', '2025-06-01', '2025-05-01')",
        "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, ERLDAT) "
        "values (1, 13, 6, 13, -1, 3, 'Gleich', '2025-05-02')",
        "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, STRDAT, ERLDAT) "
        "values (1, 15, 6, 15, 11, 1, 'Tätigkeit', '2020-01-01', '2030-01-01')",
    };
    for (const char* row : more)
        KcTest::ExecCommitted(db.Transaction(), QString::fromUtf8(row));
    const QDate today(2025, 5, 1);
    for (const QString& fragments : {QString(), QStringLiteral(" and (A.ISACTI = 'T')")}) {
        QList<TGanttResource> resources;
        QList<TGanttEvent> events;
        QString period;
        ReadAllProjects(db.Transaction(), 1, fragments, today, resources, events, &period);
        QList<TGanttEvent> expected;
        for (const TGanttResource& r : resources)
            expected += ReadProjectOperations(db.Transaction(), 1, r.Id, today);
        LoadEventLinks(expected);
        QCOMPARE(events.size(), fragments.isEmpty() ? 8 : 4);
        QCOMPARE(events.size(), expected.size());
        for (int i = 0; i < events.size(); ++i) {
            const TGanttEvent &e = events.at(i), &x = expected.at(i);
            QCOMPARE(e.Id, x.Id);
            QCOMPARE(e.Resource, x.Resource);
            QCOMPARE(e.Caption, x.Caption);
            QCOMPARE(e.Start, x.Start);
            QCOMPARE(e.Finish, x.Finish);
            QCOMPARE(e.Color, x.Color);
            QCOMPARE(e.Light, x.Light);
            QCOMPARE(e.Links, x.Links);
        }
        QCOMPARE(period, AllPeriodText(db.Transaction(), 1, fragments));
    }
}

KC_TEST_MAIN(TestProjectGraph)
#include "tst_projectgraph.moc"
