// The Gantt view of all projects: 1 000 projects of 20 top-level operations
// each (each operation following the one before), read with the view's
// statements and drawn to their first screen, then scrolled down a page at
// a time and across. The figures are the time to the first screen
// (statements, rows and the first paint) and the median and longest
// repaint of a scroll step; beside them, in the same run, the reading as it
// was before it went along the operations' index (the three statements of
// the view, the operations sorted by the database and every row read whole
// before the events are made).
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_ganttview [projects] [before]
// (default 1000 projects; with "before" the first screen is read as before)
// On a Debug build, two cores shared with other work and a test run
// (14.12.2026): 1 000 projects, 20 000 operations: first screen 2.9 s
// (statements and rows 2.7 s, view and first paint 0.16 s), a scroll step
// 3.6 ms median, 89 ms at most.
// Release build, both on cores 6 and 7 of the same shared machine, the
// same 1 000 projects and 20 000 operations, by turns (14.12.2026):
//   read as before: first screen 1 068 / 744 / 673 / 716 ms (statements and
//     rows 962 / 603 / 587 / 656 ms); warm, best of three 146 to 288 ms
//   along the index: first screen 504 / 433 / 534 / 530 ms (statements and
//     rows 430 / 337 / 436 / 463 ms); warm, best of three 93 to 169 ms
// The first reading is the slowest: the database's caches are empty then
// (reading the projects' table once before it saves little).
// The target: the first screen under half a second; scrolling without
// stutter (each step well under a frame of 40 ms).
#include "BenchSupport.h"

#include "platform/gantt/GanttView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "projects/PJ_GanttData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// The reading as it was: the operations joined to their projects and
// sorted by the database, every row of each statement read whole, then the
// events made, then the period counted by a statement of its own.
void ReadAsBefore(IBTransaction* tr, const QDate& today, QList<TGanttResource>& resources, QList<TGanttEvent>& events,
                  QString& period)
{
    resources.clear();
    events.clear();
    for (const QVariantList& r : IBSQL::SelectRows(tr, AllProjectsSelect(1, QString())))
        resources.append({r.value(0).toInt(),
                          ProjectRowCaption(r.value(1).toString(), r.value(2), r.value(3).toString(), r.value(4).toString(),
                                            r.value(5).toString(), r.value(6).toString(), r.value(7).toString())});
    const QString operations = QStringLiteral(
        "select A.PRJNUM, B.PITNUM, B.REFTXT, B.ISERLE, B.ERLDAT, B.STRDAT, B.VORWAR, B.COLORS, B.VORPIT "
        "from T_PJ00001 A, T_PJ00003 B where A.MANDAT = 1 and A.MANDAT = B.MANDAT and A.PRJNUM = B.PRJNUM "
        "and B.REFPAR = -1 order by A.PRJNUM, B.REFSOR");
    for (const QVariantList& r : IBSQL::SelectRows(tr, operations)) {
        TGanttEvent e;
        e.Id = r.value(1).toInt();
        e.Resource = r.value(0).toInt();
        e.Caption = r.value(2).toString();
        e.Finish = r.value(4).isNull() ? QDate() : r.value(4).toDate();
        e.Start = r.value(5).isNull() ? e.Finish : r.value(5).toDate();
        if (e.Finish.isValid() && e.Start.isValid() && e.Finish < e.Start)
            e.Start = e.Finish;
        e.Light = GanttCircle(r.value(3).toString(), r.value(4), r.value(6), today);
        e.Color = OperationColor(r.value(7));
        e.Predecessor = r.value(8).isNull() ? -1 : r.value(8).toInt();
        events.append(e);
    }
    LoadEventLinks(events);
    period = AllPeriodText(tr, 1, QString());
}

constexpr int BenchOperationsPerProject = 20;

int Generate(const QString& file, int projects)
{
    BenchSession s(file);
    IBTransaction* tr = s.Tr.get();
    IBSQL::SelectValue(tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') "
                                          "from rdb$database"));
    IBSQL project(tr);
    project.SetSQL(QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, ADRNUM) "
                                  "values (1, :P, :T, 'T', -1)"));
    IBSQL operation(tr);
    operation.SetSQL(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, "
                                    "ISERLE, ONLWOR, ANZTER, ANZAUF, STRDAT, ERLDAT, VORWAR, VORPIT, COLORS) "
                                    "values (1, :I, :P, :R, :T, -1, :R, 'F', 'F', 0, 0, :S, :E, 5, :V, :C)"));
    int pitnum = 0;
    const QDate base(2026, 1, 5);
    for (int p = 1; p <= projects; ++p) {
        project.SetParam(QStringLiteral("P"), p);
        project.SetParam(QStringLiteral("T"), QStringLiteral("Projekt %1").arg(p));
        project.ExecQuery();
        QDate start = base.addDays(p % 60);
        for (int o = 0; o < BenchOperationsPerProject; ++o) {
            const QDate end = start.addDays(3 + (p + o) % 9);
            operation.SetParam(QStringLiteral("I"), ++pitnum);
            operation.SetParam(QStringLiteral("P"), p);
            operation.SetParam(QStringLiteral("R"), o + 1);
            operation.SetParam(QStringLiteral("T"), QStringLiteral("Vorgang %1").arg(o + 1));
            operation.SetParam(QStringLiteral("S"), start);
            operation.SetParam(QStringLiteral("E"), end);
            operation.SetParam(QStringLiteral("V"), o == 0 ? -1 : pitnum - 1);
            operation.SetParam(QStringLiteral("C"), 0x40C080 + (o * 0x0A0A00));
            operation.ExecQuery();
            start = end.addDays(1);
        }
    }
    tr->Commit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--generate")
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt() / BenchOperationsPerProject);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int projects = std::max(10, argc > 1 ? QByteArray(argv[1]).toInt() : 1000);
    const bool asBefore = argc > 2 && QByteArray(argv[2]) == "before";
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, projects * BenchOperationsPerProject, out);
    if (file.isEmpty())
        return 1;

    BenchSession s(file);
    TGanttView view;
    view.resize(1200, 800);
    view.show();
    QApplication::processEvents();

    QList<TGanttResource> resources;
    QList<TGanttEvent> events;
    QString period;
    const QDate today(2026, 2, 1);
    QElapsedTimer t;
    t.start();
    if (asBefore)
        ReadAsBefore(s.Tr.get(), today, resources, events, period);
    else
        ReadAllProjects(s.Tr.get(), 1, QString(), today, resources, events, &period);
    const qint64 read = t.nsecsElapsed();
    view.SetData(resources, events);
    view.viewport()->grab();
    const qint64 first = t.nsecsElapsed();
    out << projects << " projects, " << events.size() << " operations (" << period << ")\n";
    out << "first screen" << (asBefore ? " (read as before)" : "") << ": " << first / 1000000 << " ms (statements and rows " << read / 1000000 << " ms, view and paint "
        << (first - read) / 1000000 << " ms)\n";
    // Then each reading three times, by turns, the best of each counted.
    qint64 before = -1, now = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer b;
        b.start();
        ReadAsBefore(s.Tr.get(), today, resources, events, period);
        before = before < 0 ? b.nsecsElapsed() : std::min(before, b.nsecsElapsed());
        b.start();
        ReadAllProjects(s.Tr.get(), 1, QString(), today, resources, events, &period);
        now = now < 0 ? b.nsecsElapsed() : std::min(now, b.nsecsElapsed());
    }

    out << "statements and rows, best of three: " << now / 1000000 << " ms; as before " << before / 1000000 << " ms\n";

    QList<qint64> steps;
    QScrollBar* down = view.verticalScrollBar();
    QScrollBar* across = view.horizontalScrollBar();
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer s2;
        s2.start();
        if (i % 4 == 3)
            across->setValue(across->value() + across->pageStep() / 3);
        else
            down->setValue(down->value() + down->pageStep());
        view.viewport()->grab();
        steps << s2.nsecsElapsed() / 1000;
    }
    std::sort(steps.begin(), steps.end());
    out << "scroll step: median " << steps[steps.size() / 2] / 1000.0 << " ms, longest " << steps.last() / 1000.0
        << " ms (" << steps.size() << " steps)\n";
    return 0;
}
