// The Gantt view of all projects: 1 000 projects of 20 top-level operations
// each (each operation following the one before), read with the view's
// statements and drawn to their first screen, then scrolled down a page at
// a time and across. The figures are the time to the first screen
// (statements, rows and the first paint) on the fresh connection, the same
// five times more on the warm one, and the median and longest repaint of a
// scroll step; beside them, in the same run, best of three, the reading of
// the last version (the operations along their index in the order shown,
// each one's project looked up by the database) and the reading as it was
// before that (the operations sorted by the database, every row read whole
// before the events are made, the period by a statement of its own).
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_ganttview [projects] [mode]
// (default 1000 projects). The first screen is read as the view reads it,
// or with mode "index" as the last version did, "before" as before that;
// "primed" first has the engine read the two tables' descriptions, "paged"
// every page the view reads, so that what is left of the first screen is
// the reading itself.
// Release build, cores 6 and 7 of a shared machine (load about 15 on 8
// cores), 1 000 projects and 20 000 operations, the program's reading and
// the last version's by turns, four processes each (14.12.2026):
//   now: first screen 496 / 222 / 420 / 346 ms; warm: statements and rows,
//     best of three, 104 / 64 / 93 / 88 ms, the whole first screen again
//     median 103 / 68 / 102 / 90 ms
//   along the index (last version): first screen 403 / 528 / 518 / 468 ms;
//     warm: statements and rows, best of three, in the same processes
//     136 / 95 / 137 / 128 / 128 / 91 / 90 / 142 ms
//   as before: warm, best of three, 134 to 212 ms
// With the engine's pages read beforehand ("paged") the first screen still
// took 305 to 477 ms against 65 to 129 ms for the next ones: what the
// first reading of a fresh process pays above the warm figure is the
// process's and the engine's own start (memory, code, the first statement
// of each kind), not the database's pages; the connection itself (0.5 to
// 1.4 s) is not counted. In the running program the window opens on the
// connection the login made, so it pays the warm figure and the reading of
// pages not yet cached.
// The target: the first screen under half a second; scrolling without
// stutter (each step well under a frame of 40 ms): a step 2.6 to 3.2 ms
// median, 16 ms at most.
#include "BenchSupport.h"

#include "platform/gantt/GanttView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "projects/gantt/PJ_GanttData.h"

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
void ReadWith(const QString& operations, IBTransaction* tr, const QDate& today, QList<TGanttResource>& resources,
              QList<TGanttEvent>& events, QString& period);

void ReadAsBefore(IBTransaction* tr, const QDate& today, QList<TGanttResource>& resources, QList<TGanttEvent>& events,
                  QString& period)
{
    ReadWith(QStringLiteral(
                 "select A.PRJNUM, B.PITNUM, B.REFTXT, B.ISERLE, B.ERLDAT, B.STRDAT, B.VORWAR, B.COLORS, B.VORPIT "
                 "from T_PJ00001 A, T_PJ00003 B where A.MANDAT = 1 and A.MANDAT = B.MANDAT and A.PRJNUM = B.PRJNUM "
                 "and B.REFPAR = -1 order by A.PRJNUM, B.REFSOR"),
             tr, today, resources, events, period);
}

// The reading of the last version: the operations streamed along their
// index in the order shown, each one's project looked up by the database,
// the period from the same rows.
void ReadAlongIndex(IBTransaction* tr, const QDate& today, QList<TGanttResource>& resources, QList<TGanttEvent>& events,
                    QString& period)
{
    resources.clear();
    events.clear();
    IBSQL q(tr);
    q.SetValuesOnDemand(true);
    q.SetSQL(AllProjectsSelect(1, QString()));
    q.ExecQuery();
    while (q.Next())
        resources.append({q.Value(0).toInt(),
                          ProjectRowCaption(q.Value(1).toString(), q.Value(2), q.Value(3).toString(), q.Value(4).toString(),
                                            q.Value(5).toString(), q.Value(6).toString(), q.Value(7).toString())});
    q.Close();
    q.SetSQL(QStringLiteral(
        "select B.PRJNUM, B.PITNUM, B.REFTXT, B.ISERLE, B.ERLDAT, B.STRDAT, B.VORWAR, B.COLORS, B.VORPIT "
        "from T_PJ00003 B where B.MANDAT = 1 and B.REFPAR = -1 and exists (select 1 from T_PJ00001 A "
        "where A.MANDAT = B.MANDAT and A.PRJNUM = B.PRJNUM) plan (B order I_PJ00003E) "
        "order by B.MANDAT, B.REFPAR, B.PRJNUM, B.REFSOR, B.PITNUM"));
    q.ExecQuery();
    QDate first, last;
    while (q.Next()) {
        TGanttEvent e;
        e.Id = q.Value(1).toInt();
        e.Resource = q.Value(0).toInt();
        e.Caption = q.Value(2).toString();
        const QVariant due = q.Value(4), start = q.Value(5);
        e.Finish = due.isNull() ? QDate() : due.toDate();
        e.Start = start.isNull() ? e.Finish : start.toDate();
        if (e.Finish.isValid() && e.Start.isValid() && e.Finish < e.Start)
            e.Start = e.Finish;
        e.Light = GanttCircle(q.Value(3).toString(), due, q.Value(6), today);
        e.Color = OperationColor(q.Value(7));
        const QVariant predecessor = q.Value(8);
        e.Predecessor = predecessor.isNull() ? -1 : predecessor.toInt();
        events.append(e);
        if (!start.isNull() && (!first.isValid() || start.toDate() < first))
            first = start.toDate();
        if (!due.isNull() && (!last.isValid() || due.toDate() > last))
            last = due.toDate();
    }
    q.Close();
    LoadEventLinks(events);
    period = first.toString() + last.toString();
}

void ReadWith(const QString& operations, IBTransaction* tr, const QDate& today, QList<TGanttResource>& resources,
              QList<TGanttEvent>& events, QString& period)
{
    resources.clear();
    events.clear();
    for (const QVariantList& r : IBSQL::SelectRows(tr, AllProjectsSelect(1, QString())))
        resources.append({r.value(0).toInt(),
                          ProjectRowCaption(r.value(1).toString(), r.value(2), r.value(3).toString(), r.value(4).toString(),
                                            r.value(5).toString(), r.value(6).toString(), r.value(7).toString())});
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
    const bool primed = argc > 2 && QByteArray(argv[2]) == "primed";
    const bool paged = argc > 2 && QByteArray(argv[2]) == "paged";
    const bool alongIndex = argc > 2 && QByteArray(argv[2]) == "index";
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, projects * BenchOperationsPerProject, out);
    if (file.isEmpty())
        return 1;

    QElapsedTimer c;
    c.start();
    BenchSession s(file);
    const qint64 connect = c.elapsed();
    if (primed) {
        // What a working program has done long before the view opens: the
        // engine has read the two tables' descriptions (one row looked up
        // in each), though none of the pages the view reads.
        c.start();
        IBSQL::SelectValue(s.Tr.get(), QStringLiteral("select count(*) from T_PJ00001 where MANDAT = 1 and PRJNUM = 0"));
        IBSQL::SelectValue(s.Tr.get(), QStringLiteral("select count(*) from T_PJ00003 where MANDAT = 1 and PITNUM = 0"));
        QTextStream(stdout) << "connection " << connect << " ms, the tables' descriptions " << c.elapsed() << " ms\n";
    } else if (paged) {
        // Also every page the view reads in the engine's cache already, by
        // statements that make nothing of the rows.
        c.start();
        IBSQL::SelectValue(s.Tr.get(), QStringLiteral("select count(*) from T_PJ00001 where MANDAT = 1"));
        IBSQL::SelectValue(s.Tr.get(),
                           QStringLiteral("select count(*), max(B.REFTXT), max(B.VORPIT) from T_PJ00003 B where B.MANDAT = 1 and B.REFPAR = -1"));
        QTextStream(stdout) << "connection " << connect << " ms, the tables read once " << c.elapsed() << " ms\n";
    } else {
        QTextStream(stdout) << "connection " << connect << " ms\n";
    }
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
    else if (alongIndex)
        ReadAlongIndex(s.Tr.get(), today, resources, events, period);
    else
        ReadAllProjects(s.Tr.get(), 1, QString(), today, resources, events, &period);
    const qint64 read = t.nsecsElapsed();
    view.SetData(resources, events);
    view.viewport()->grab();
    const qint64 first = t.nsecsElapsed();
    out << projects << " projects, " << events.size() << " operations (" << period << ")\n";
    out << "first screen" << (asBefore ? " (read as before)" : alongIndex ? " (along the index)" : "") << ": " << first / 1000000 << " ms (statements and rows " << read / 1000000 << " ms, view and paint "
        << (first - read) / 1000000 << " ms)\n";
    // Then each reading three times, by turns, the best of each counted.
    qint64 before = -1, now = -1, previous = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer b;
        b.start();
        ReadAlongIndex(s.Tr.get(), today, resources, events, period);
        previous = previous < 0 ? b.nsecsElapsed() : std::min(previous, b.nsecsElapsed());
        b.start();
        ReadAsBefore(s.Tr.get(), today, resources, events, period);
        before = before < 0 ? b.nsecsElapsed() : std::min(before, b.nsecsElapsed());
        b.start();
        ReadAllProjects(s.Tr.get(), 1, QString(), today, resources, events, &period);
        now = now < 0 ? b.nsecsElapsed() : std::min(now, b.nsecsElapsed());
    }

    out << "statements and rows, best of three: " << now / 1000000 << " ms; along the index (last version) "
        << previous / 1000000 << " ms; as before " << before / 1000000 << " ms\n";
    // The whole first screen again on the warm connection, five times.
    QList<qint64> screens;
    for (int i = 0; i < 5; ++i)
        screens << Time([&] {
            ReadAllProjects(s.Tr.get(), 1, QString(), today, resources, events, &period);
            view.SetData(resources, events);
            view.viewport()->grab();
        });
    out << "first screen again (warm): min " << *std::min_element(screens.begin(), screens.end()) << " ms, median "
        << BenchMedian(screens) << " ms\n";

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
