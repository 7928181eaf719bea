// A booking's roll-up to its project: one project of 2 000 operations with
// 10 activities each (20 000 activities), and a booking of hours and costs
// on one activity through P_PJ00030A, committed: the database renews the
// activity, its operation and the project in the booking's transaction.
// The figure is the median time of a booking with its commit as the
// program does it, beside the same statements run by isql-fb on the same
// database file (its "Elapsed time" lines, summed per booking).
//
// Run both on the same cores, e.g.:
//   taskset -c 2,3 build/bench/bench_projectrollup [bookings] [operations]   (default 200 2000)
// On a Debug build, two cores shared with other work (14.12.2026, 100
// bookings): median 40 ms per booking (best 5.5 ms), isql-fb 34 ms.
// The target: under 50 ms per booking.
#include "BenchSupport.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <random>

namespace {

constexpr int BenchActivities = 10; // per operation

// Fills project 1 of tenant 1 with its operations as an import does (the
// triggers step aside), then renews every operation and the project once.
int Generate(const QString& file, int operations)
{
    BenchSession s(file);
    IBTransaction* tr = s.Tr.get();
    IBSQL::SelectValue(tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') "
                                          "from rdb$database"));
    IBSQL::Exec(tr, QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 1, 'Bench', 'T')"));
    IBSQL insert(tr);
    insert.SetSQL(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, "
                                 "ISERLE, ONLWOR, ANZTER, ANZAUF, PLN_ZEISTD, IST_ZEISTD, PLN_LFDKOS, IST_LFDKOS) "
                                 "values (1, :P, 1, :R, :T, :PAR, :P, 'F', 'F', 0, 0, :H, 0, :K, 0)"));
    int pitnum = 0;
    for (int o = 0; o < operations; ++o) {
        const int operation = ++pitnum;
        const QList<std::pair<QString, QVariant>> op = {{"P", operation}, {"R", o}, {"T", QString("Vorgang %1").arg(o)},
                                                        {"PAR", -1},       {"H", 0},  {"K", 0}};
        for (const auto& [k, v] : op)
            insert.SetParam(k, v);
        insert.ExecQuery();
        for (int a = 0; a < BenchActivities; ++a) {
            const QList<std::pair<QString, QVariant>> act = {{"P", ++pitnum}, {"R", a},         {"T", QString("T %1").arg(a)},
                                                             {"PAR", operation}, {"H", 1.5},      {"K", 10}};
            for (const auto& [k, v] : act)
                insert.SetParam(k, v);
            insert.ExecQuery();
        }
    }
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, QStringLiteral("update T_PJ00003 set REFPAR = REFPAR where MANDAT = 1 and REFPAR = -1"));
    IBSQL::Exec(tr, QStringLiteral("execute procedure P_PJ00001A(1, 1, -1)"));
    tr->Commit();
    return 0;
}

QString BookingStatement(int pitnum, int day, int hours)
{
    return QStringLiteral("execute procedure P_PJ00030A(1, 1, %1, 'SYSDBA', date '2026-01-01' + %2, %3, 2.5, '')")
        .arg(pitnum)
        .arg(day)
        .arg(hours);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--generate")
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt() / (BenchActivities + 1));
    QCoreApplication app(argc, argv);
    const int bookings = std::max(10, argc > 1 ? QByteArray(argv[1]).toInt() : 200);
    const int operations = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 2000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, operations * (BenchActivities + 1), out);
    if (file.isEmpty())
        return 1;

    std::mt19937 rnd(7);
    const auto activity = [&] {
        const int o = int(rnd() % operations);
        return o * (BenchActivities + 1) + 2 + int(rnd() % BenchActivities);
    };

    // The program's way: one booking, then commit retaining.
    QList<qint64> times;
    double total = 0;
    {
        BenchSession s(file);
        for (int i = 0; i < bookings; ++i) {
            const QString sql = BookingStatement(activity(), i % 300, 1 + i % 4);
            total += 1 + i % 4;
            QElapsedTimer t;
            t.start();
            IBSQL::Exec(s.Tr.get(), sql);
            s.Tr->CommitRetaining();
            times << t.nsecsElapsed() / 1000;
        }
        const double stored = IBSQL::SelectValue(s.Tr.get(), QStringLiteral("select IST_ZEISTD from T_PJ00001 where "
                                                                            "MANDAT = 1 and PRJNUM = 1"))
                                  .toDouble();
        out << "project hours after the bookings: " << stored << " (booked " << total << ")\n";
    }
    out << "booking with roll-up and commit (program): median " << BenchMedian(times) / 1000.0 << " ms, best "
        << *std::min_element(times.begin(), times.end()) / 1000.0 << " ms over " << bookings << " bookings\n";

    // The same statements through isql-fb on the same file.
    QString script = QStringLiteral("set stats on;\n");
    for (int i = 0; i < bookings; ++i)
        script += BookingStatement(activity(), 300 + i % 300, 1 + i % 4) + QStringLiteral(";\ncommit;\n");
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                                           QStringLiteral("UTF8"), QStringLiteral("-q"), file});
    if (!isql.waitForStarted()) {
        out << "isql-fb did not start\n";
        return 0;
    }
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    QList<qint64> isqlTimes;
    qint64 pending = 0;
    bool statement = true;
    for (const QByteArray& line : isql.readAllStandardOutput().split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.startsWith("Elapsed time="))
            continue;
        const qint64 us = qint64(l.mid(13).trimmed().split(' ').value(0).toDouble() * 1e6 + 0.5);
        // Each booking reports its statement and then its commit.
        pending += us;
        if (!statement) {
            isqlTimes << pending;
            pending = 0;
        }
        statement = !statement;
    }
    out << "the same through isql-fb: median " << BenchMedian(isqlTimes) / 1000.0 << " ms over " << isqlTimes.size()
        << " bookings\n";
    return 0;
}
