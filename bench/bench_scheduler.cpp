// The scheduler over 50 000 appointments of 20 users (one in a hundred a
// weekly series without end, a few changed and deleted occurrences) in a
// database storage: time to read them from the table, to open the month view
// of the 20 users, to switch between the day, week, month and time-grid
// views, and to move a week forward. Every view figure includes one paint of
// the view (1600 x 1000, offscreen).
//
// The database is a copy of the template filled by a child process (one
// process at a time holds a database file).
//
// Build and run:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON -DBUILD_TESTING=OFF
//   ninja -C build-rel bench_scheduler
//   build-rel/bench/bench_scheduler [appointments] [runs]   (default 50000 5)
// Each figure is the median of the runs, beside the best.
#include "BenchSupport.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/scheduler/SchedulerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

const int kUsers = 20;

QString User(int i) { return QStringLiteral("USER%1").arg(i % kUsers + 1, 2, 10, QLatin1Char('0')); }

int Generate(const QString& file, int rows)
{
    BenchSession session(file);
    IBTransaction& tr = *session.Tr;
    IBSQL::Exec(&tr, "create table T_BENCH_SCH (ID integer not null primary key, CAPTIO varchar(100), "
                     "TERSTR timestamp, TEREND timestamp, TERTYP integer, COLORS integer, LOCATI varchar(100), "
                     "NOTICE blob sub_type text, OPTINS integer, TERPAR integer, RECINX integer, "
                     "RECINF blob sub_type text, REMDAT timestamp, REMMIN integer, REMRES blob sub_type text, "
                     "TERUSR blob sub_type text, STATUS integer, ACTSTR integer, ACTFIN integer, SYSUSR varchar(200))");
    tr.CommitRetaining();
    IBSQL insert(&tr);
    insert.SetSQL("insert into T_BENCH_SCH (ID, CAPTIO, TERSTR, TEREND, TERTYP, LOCATI, OPTINS, TERPAR, RECINX, "
                  "RECINF, REMMIN, TERUSR, STATUS, SYSUSR) values (:ID, :CAPTIO, :TERSTR, :TEREND, :TERTYP, :LOCATI, "
                  ":OPTINS, :TERPAR, :RECINX, :RECINF, 15, :TERUSR, 0, :SYSUSR)");
    insert.Prepare();
    const QDateTime base(QDate(2025, 1, 1), QTime(0, 0));
    int lastPattern = 0;
    for (int i = 1; i <= rows; ++i) {
        const int day = (i * 7) % 730;
        QDateTime start = base.addDays(day).addSecs(3600 * (7 + i % 11) + 1800 * (i % 2));
        const QDateTime finish = start.addSecs(1800 * (1 + i % 4));
        int type = 0;
        QVariant parent, index, rule;
        QString users = User(i);
        if (i % 100 == 0) {
            type = 1; // a weekly series without end
            TRecurrenceInfo r = DefaultRecurrence(start);
            rule = EncodeRecurrenceInfo(r);
            lastPattern = i;
        } else if (i % 100 == 1 && lastPattern > 0) {
            type = i % 200 == 1 ? 3 : 4; // a changed or deleted occurrence of the last series
            parent = lastPattern;
            index = 2;
        }
        if (i % 50 == 7)
            users = QStringLiteral("<%1>;<%2>").arg(User(i), User(i + 1)); // shared by two
        insert.SetParam(QStringLiteral("ID"), i);
        insert.SetParam(QStringLiteral("CAPTIO"), QStringLiteral("Termin %1").arg(i));
        insert.SetParam(QStringLiteral("TERSTR"), start);
        insert.SetParam(QStringLiteral("TEREND"), finish);
        insert.SetParam(QStringLiteral("TERTYP"), type);
        insert.SetParam(QStringLiteral("LOCATI"), i % 3 == 0 ? QStringLiteral("Raum %1").arg(i % 9) : QString());
        insert.SetParam(QStringLiteral("OPTINS"), i % 40 == 0 ? 1 : 0);
        insert.SetParam(QStringLiteral("TERPAR"), parent);
        insert.SetParam(QStringLiteral("RECINX"), index);
        insert.SetParam(QStringLiteral("RECINF"), rule);
        insert.SetParam(QStringLiteral("TERUSR"), users);
        insert.SetParam(QStringLiteral("SYSUSR"), users);
        insert.ExecQuery();
        if (i % 5000 == 0)
            tr.CommitRetaining();
    }
    tr.Commit();
    return 0;
}

struct Figures {
    QList<qint64> Values;
    void Add(qint64 v) { Values << v; }
    QString Text() const
    {
        QList<qint64> v = Values;
        std::sort(v.begin(), v.end());
        return QStringLiteral("%1 ms (best %2 ms)").arg(v[v.size() / 2]).arg(v.front());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QString::fromLatin1(argv[1]) == QLatin1String("--generate")) {
        QCoreApplication app(argc, argv);
        return Generate(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]).toInt());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 50000;
    const int runs = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, rows, out);
    if (file.isEmpty())
        return 1;
    BenchSession session(file);
    IBDatabase* db = session.Db.get();

    Figures load, firstQuery, month, day, week, monthAgain, timeline, nextWeek;
    int shown = 0;
    for (int run = 0; run < runs; ++run) {
        IBTable table;
        table.Database = db;
        table.TableName = QStringLiteral("T_BENCH_SCH");
        TDataSource source(&table);
        TSchedulerDBStorage storage;
        storage.FieldMap = {"ID",     "CAPTIO", "TERSTR", "TEREND", "TERTYP", "COLORS", "LOCATI",
                            "NOTICE", "OPTINS", "TERPAR", "RECINX", "RECINF", "REMDAT", "REMMIN",
                            "REMRES", "TERUSR", "STATUS", "ACTSTR", "ACTFIN"};
        storage.CustomFields = {QStringLiteral("SYSUSR")};
        TSchedulerView view;
        view.resize(1600, 1000);
        view.show();
        QElapsedTimer t;
        t.start();
        storage.BeginUpdate();
        for (int u = 0; u < kUsers; ++u)
            storage.AddResource(User(u), User(u));
        storage.SetDataSource(&source);
        table.Open();
        storage.EndUpdate();
        load.Add(t.elapsed());

        const auto timed = [&](Figures& f, const std::function<void()>& step) {
            QElapsedTimer s;
            s.start();
            step();
            QPixmap shot = view.grab(); // one paint
            f.Add(s.elapsed());
        };
        {
            // The events of the month alone, series read for the first time.
            QElapsedTimer q;
            q.start();
            storage.GetEvents(QDateTime(QDate(2026, 2, 23), QTime(0, 0)), QDateTime(QDate(2026, 4, 6), QTime(0, 0)));
            firstQuery.Add(q.elapsed());
        }
        timed(month, [&] {
            view.SetStorage(&storage);
            view.GoToDate(QDate(2026, 3, 2), TSchedulerViewMode::vmMonth);
        });
        shown = int(storage.GetEvents(QDateTime(view.FirstVisibleDay(), QTime(0, 0)),
                                      QDateTime(view.LastVisibleDay().addDays(1), QTime(0, 0)))
                        .size());
        timed(day, [&] { view.SetViewMode(TSchedulerViewMode::vmDay); });
        timed(week, [&] { view.SetViewMode(TSchedulerViewMode::vmWeek); });
        timed(monthAgain, [&] { view.SetViewMode(TSchedulerViewMode::vmMonth); });
        timed(timeline, [&] { view.SetViewMode(TSchedulerViewMode::vmTimeGrid); });
        view.SetViewMode(TSchedulerViewMode::vmWeek);
        for (int k = 0; k < 4; ++k)
            timed(nextWeek, [&] { view.Next(); });
    }
    out << "appointments: " << rows << " of " << kUsers << " users; month of March 2026 shows " << shown
        << " events (occurrences included)\n";
    out << "read from the table:          " << load.Text() << "\n";
    out << "events of the month (first):  " << firstQuery.Text() << "\n";
    out << "open the month view:          " << month.Text() << "\n";
    out << "switch to the day view:       " << day.Text() << "\n";
    out << "switch to the week view:      " << week.Text() << "\n";
    out << "switch to the month view:     " << monthAgain.Text() << "\n";
    out << "switch to the time grid:      " << timeline.Text() << "\n";
    out << "move a week forward:          " << nextWeek.Text() << "\n";
    return 0;
}
