// A grid view over a large table, opened as a list window opens it: the
// table opened, the grid switched to grid mode by the connection's record
// limit (MaxRecords, 10000), the view shown. Reports the time to the first
// painted screen, the rows fetched by then and the peak memory; then the
// same after Ctrl+End (every row fetched into the dataset). For comparison
// a second process fetches the same rows into a dataset without any view:
// when the grid holds no copy of its own, the two peaks are close.
//
// The table is made in a copy of the template database by a child process,
// so that the writing engine's cache does not count here; the comparison
// runs in a child process before this one opens the file (one process at a
// time holds a database file).
//
//   bench_gridview [rows]          (default 100000)
#include "BenchSupport.h"

#include <QObject>

#include "core/util/IBConnector.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridDataController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

// A value of /proc/self/status in kB ("VmHWM": the peak resident size).
long StatusKb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

int Generate(const QString& file, int rows)
{
    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    IBSQL::Exec(&tr, "create table T_BENCH (ID integer not null primary key, NAME varchar(40), "
                     "CITY varchar(30), AMOUNT numeric(15,2), CREATED date)");
    tr.CommitRetaining();
    IBSQL::Exec(&tr, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                    "insert into T_BENCH values (:i, 'Kunde ' || :i, 'Ort ' || mod(:i, 97), "
                                    ":i * 1.25, dateadd(day, mod(:i, 3650), cast('2015-01-01' as date))); "
                                    "i = i + 1; end end")
                         .arg(rows));
    tr.Commit();
    return 0;
}

// Every row into a dataset, no view: prints the peak memory in kB.
int DataSetOnly(const QString& file)
{
    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    const long before = StatusKb("VmHWM");
    IBTable table;
    table.Database = db.get();
    table.Transaction = &tr;
    table.TableName = QStringLiteral("T_BENCH");
    table.Open();
    table.FetchAll();
    std::printf("%ld %ld %d\n", before, StatusKb("VmHWM"), table.RecordCount());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--generate")
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc >= 3 && QByteArray(argv[1]) == "--dataset-only")
        return DataSetOnly(QString::fromLocal8Bit(argv[2]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, rows, out);
    if (file.isEmpty())
        return 1;
    QElapsedTimer timer;

    // The same rows in a dataset without a view, in a process of its own
    // (one process at a time holds the database file).
    QProcess plain;
    plain.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--dataset-only"), file});
    plain.waitForFinished(-1);
    const QList<QByteArray> plainValues = plain.readAllStandardOutput().trimmed().split(' ');
    const long plainGrowth = plainValues.value(1).toLong() - plainValues.value(0).toLong();

    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    const long baseline = StatusKb("VmHWM");

    // First screen: open, grid mode by the record limit, show, paint.
    timer.restart();
    IBTable table;
    table.Database = db.get();
    table.Transaction = &tr;
    table.TableName = QStringLiteral("T_BENCH");
    table.Open();
    TDataSource source(&table);
    TGridTableView view;
    view.setObjectName(QStringLiteral("Grid1View"));
    view.resize(1200, 800);
    view.SetDataSource(&source);
    view.CreateAllColumns();
    QElapsedTimer counting;
    counting.start();
    view.DataController()->SetGridModeByRecordLimit(MainConnector.MaxRecords);
    const qint64 counted = counting.elapsed();
    view.show();
    QCoreApplication::processEvents();
    view.grab();
    const qint64 firstScreen = timer.elapsed();
    const int fetchedFirst = table.RecordCount();
    const long peakFirst = StatusKb("VmHWM");

    // The end: Ctrl+End fetches every row into the dataset.
    timer.restart();
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&view, &ctrlEnd);
    QCoreApplication::processEvents();
    view.grab();
    const qint64 lastScreen = timer.elapsed();
    const int fetchedLast = table.RecordCount();
    const long peakLast = StatusKb("VmHWM");

    out << "grid mode: " << (view.GridMode() ? "on" : "off") << ", buffer " << view.GridModeBufferCount() << "\n";
    out << "first screen: " << firstScreen << " ms (" << counted << " ms of it telling the grid mode), " << fetchedFirst
        << " rows fetched, peak " << peakFirst / 1024 << " MB (+" << (peakFirst - baseline) / 1024 << " MB)\n";
    out << "after Ctrl+End: " << lastScreen << " ms, " << fetchedLast << " rows fetched, peak " << peakLast / 1024
        << " MB (+" << (peakLast - baseline) / 1024 << " MB, "
        << (peakLast - baseline) * 1024 / std::max(1, fetchedLast) << " bytes per row)\n";
    out << "the same rows in a dataset without a view: +" << plainGrowth / 1024 << " MB ("
        << plainGrowth * 1024 / std::max(1, plainValues.value(2).toInt()) << " bytes per row)\n";
    return 0;
}
