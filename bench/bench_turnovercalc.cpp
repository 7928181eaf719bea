// "Planung rechnen" over the turnover plan: 10 000 rows of one plan state
// and fiscal year (a third each by a fixed monthly value, a season profile
// and the prior period, whose 10 000 rows stand in the year before), each
// run recomputing them all. The figure is the median time of a run as the
// program does it (the assistant's unit of work: savepoint, P_FI00010B,
// release, commit retaining), beside the same procedure and commit run by
// isql-fb on the same database file (its "Elapsed time" lines, summed per
// run).
//
// Run both on the same cores, e.g.:
//   taskset -c 2,3 build/bench/bench_turnovercalc [runs] [rows]   (default 7 10000)
// The two take turns, one run each, on the same file. On a Debug build,
// two cores of a machine with a load of 10 to 20 (14.12.2026): first runs
// 2.7 s (program) and 2.9 s (isql-fb); medians 23.0 s and 19.3 s over 5
// runs (1.19), 39.2 s and 37.7 s over 7 runs in another (1.04). Every run
// after the first also clears the row versions the one before left, and
// its commit writes them: the times vary with the disk's load, for both
// alike. The target: the program within 1.2 times isql-fb.
#include "BenchSupport.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "sales/planning/FI_PlanAssistants.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// Tenant 1: states 1 and 2, years 2025 and 2026, one season profile, the
// prior period of state 1 / 2026 (state 2 / 2025) and the rows of both,
// rows each.
int Generate(const QString& file, int rows)
{
    BenchSession s(file);
    IBTransaction* tr = s.Tr.get();
    for (const char* sql : {"insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 1, 'Plan')",
                            "insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 2, 'Ist')",
                            "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2025')",
                            "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2026')",
                            "insert into T_FI00001 (MANDAT, SAINUM, SAITXT, KUM_01, KUM_02, KUM_03, KUM_04, KUM_05, "
                            "KUM_06, KUM_07, KUM_08, KUM_09, KUM_10, KUM_11) "
                            "values (1, 1, 'Saison', 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95)",
                            "insert into T_FI00002 (MANDAT, BAS_ZUSTAN, BAS_GSJAHR, VOR_ZUSTAN, VOR_GSJAHR) "
                            "values (1, 1, '2026', 2, '2025')"})
        IBSQL::Exec(tr, QString::fromUtf8(sql));
    IBSQL insert(tr);
    insert.SetSQL(QStringLiteral("insert into T_FI00010 (MANDAT, TURNUM, ZUSTAN, GSJAHR, ADRNUM, METHOD, FIXMON, "
                                 "SAINUM, SAIKUM, VORPZT, MON_01, MON_06) "
                                 "values (1, :N, :Z, :G, :A, :M, :F, :S, :K, :P, :V, :W)"));
    int turnum = 0;
    for (int prior = 1; prior >= 0; --prior)
        for (int a = 1; a <= rows; ++a) {
            const int method = 1 + a % 3;
            insert.SetParam(QStringLiteral("N"), ++turnum);
            insert.SetParam(QStringLiteral("Z"), prior ? 2 : 1);
            insert.SetParam(QStringLiteral("G"), prior ? QStringLiteral("2025") : QStringLiteral("2026"));
            insert.SetParam(QStringLiteral("A"), a);
            insert.SetParam(QStringLiteral("M"), prior ? 0 : method);
            insert.SetParam(QStringLiteral("F"), 100 + a % 50);
            insert.SetParam(QStringLiteral("S"), method == 2 ? 1 : -1);
            insert.SetParam(QStringLiteral("K"), 12000 + a);
            insert.SetParam(QStringLiteral("P"), 5);
            insert.SetParam(QStringLiteral("V"), a % 1000);
            insert.SetParam(QStringLiteral("W"), a % 700);
            insert.ExecQuery();
            if (turnum % 5000 == 0)
                tr->CommitRetaining();
        }
    tr->Commit();
    return 0;
}

// One run through isql-fb: the procedure and the commit, their "Elapsed
// time" lines summed (in microseconds); -1 when isql-fb did not run.
qint64 IsqlRun(const QString& file)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                                           QStringLiteral("UTF8"), QStringLiteral("-q"), file});
    if (!isql.waitForStarted())
        return -1;
    isql.write("set stats on;\nselect TURCNT from P_FI00010B(1, 1, '2026');\ncommit;\n");
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    qint64 total = 0;
    int lines = 0;
    for (const QByteArray& line : isql.readAllStandardOutput().split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.startsWith("Elapsed time="))
            continue;
        total += qint64(l.mid(13).trimmed().split(' ').value(0).toDouble() * 1e6 + 0.5);
        ++lines;
    }
    return lines == 2 ? total : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--generate")
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt() / 2);
    QCoreApplication app(argc, argv);
    const int runs = std::max(3, argc > 1 ? QByteArray(argv[1]).toInt() : 7);
    const int rows = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 10000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, 2 * rows, out);
    if (file.isEmpty())
        return 1;

    // The program's way (the assistant's run of the turnover plan) and
    // isql-fb's, taken in turns, so that both meet the same load of the
    // machine; one process at a time holds the file.
    Planning::TAssistantInput input;
    input.Turnover = true;
    input.ZUSTAN = 1;
    input.GSJAHR = QStringLiteral("2026");
    QList<qint64> times;
    QList<qint64> isqlTimes;
    int computed = 0;
    for (int i = 0; i < runs; ++i) {
        {
            BenchSession s(file);
            QElapsedTimer t;
            t.start();
            const Planning::TAssistantRun run =
                Planning::RunAssistant(s.Tr.get(), 1, Planning::TAssistant::Calc, input, {});
            times << t.nsecsElapsed() / 1000;
            computed = run.Ran.value(0).second;
        }
        const qint64 isqlTime = IsqlRun(file);
        if (isqlTime < 0) {
            out << "isql-fb did not run\n";
            return 1;
        }
        isqlTimes << isqlTime;
    }
    out << "rows computed per run: " << computed << "\n";
    out << "program runs (ms):";
    for (const qint64 t : times)
        out << " " << t / 1000;
    out << "\nisql-fb runs (ms):";
    for (const qint64 t : isqlTimes)
        out << " " << t / 1000;
    out << "\n\"Planung rechnen\" over " << rows << " turnover rows (program): median " << BenchMedian(times) / 1000.0
        << " ms, best " << *std::min_element(times.begin(), times.end()) / 1000.0 << " ms over " << runs << " runs\n";
    out << "the same through isql-fb: median " << BenchMedian(isqlTimes) / 1000.0 << " ms, best "
        << *std::min_element(isqlTimes.begin(), isqlTimes.end()) / 1000.0 << " ms\n";
    if (BenchMedian(isqlTimes) > 0)
        out << "ratio program / isql-fb (medians): " << double(BenchMedian(times)) / double(BenchMedian(isqlTimes))
            << "\n";
    return 0;
}
