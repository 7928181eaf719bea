#pragma once
// Shared by the benchmarks: a copy of the template database filled by a
// child process of the benchmark itself (so that the writing engine's cache
// does not count in the measuring process; one process at a time holds a
// database file), and the connection as SYSDBA through the embedded engine.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <random>

class QByteArray;
class QWidget;

class IBDatabase;
class IBSQL;
class IBTransaction;
class TGrid;
class TGridTableView;
class TParam;
class QTemporaryDir;
class QTextStream;

std::unique_ptr<IBDatabase> BenchConnect(const QString& file);

// A connection (BenchConnect) with its transaction started, the database's
// default transaction.
struct BenchSession {
    explicit BenchSession(const QString& file);
    ~BenchSession();
    std::unique_ptr<IBDatabase> Db;
    std::unique_ptr<IBTransaction> Tr;
};

// Copies the template database into dir and runs this program again with
// "--generate <file> <rows>" to fill it; reports the time on out. Returns
// the file, or an empty text (after a message on out) when either failed.
// With keep the database is that file instead: used as it is when it
// exists (made by an earlier run), else made there and kept. With from, a
// copy of that database is filled instead of the template. More goes to
// the child after the rows.
QString BenchDatabase(const QTemporaryDir& dir, int rows, QTextStream& out, const QString& keep = QString(),
                      const QString& from = QString(), const QStringList& more = {});

// Writes count addresses into a tenant with one prepared insert, numbered on
// from the tenant's highest number and committed (retaining) every 5000:
// about a quarter private people, the rest companies each followed by 0 to
// 4 of their persons at the company's address, with varied names, streets,
// cities, phone numbers and mail addresses; about one in 20 000 carries the
// rare last name "Zwirbeldinger". The database's triggers fill the text
// copies, HASPAR and TAPNUM and note the address for its search pieces.
// The insert also names extraColumns (as parameters of the same names);
// extra sets them for each address, with its number, before it is written.
void BenchInsertAddresses(IBTransaction* tr, int mandat, int count, const QStringList& extraColumns = {},
                          const std::function<void(IBSQL& insert, int adrnum)>& extra = {});

// The peak memory of this process in KB.
long BenchPeakKB();

// A child process measured from outside, as a whole: its wall time from
// its start to its end, its user and system time and its peak resident
// size as the kernel accounts them.
struct TMeasured {
    double Seconds = 0;
    double CpuSeconds = 0; // user and system time of the child
    long PeakKB = 0;
    bool Ok = false;       // started and ended with exit code 0
};
// Runs a program as a child process (output and environment this
// process's) and waits for it.
TMeasured RunMeasured(const QString& program, const QStringList& arguments);

// About iBytes of German words in lines of up to 70 characters (line feeds).
QByteArray BenchWords(std::mt19937& rnd, int bytes);

// One figure of a window benchmark: the times of its runs, the rows the
// window fetched, its grid mode, the database's own time for the same
// statements and the memory the process held.
struct TFigure {
    QList<qint64> Times;
    int Rows = 0;
    QString Mode;
    qint64 Database = -1; // the same statements straight through the client
    qint64 MemoryKB = 0;
};
// "min .. ms, median .. ms (n runs), .. rows fetched, <mode>" and the rest.
QString Summary(const TFigure& f);
// The memory the process holds now (resident set), in KB.
qint64 ResidentKB();
// The most it held so far (its high-water mark), in KB.
qint64 PeakKB();
// The grid mode of the grid's table view, in words.
QString GridModeText(TGrid* grid);
// The middle value (the upper one of an even count); -1 for none.
qint64 BenchMedian(QList<qint64> values);
double BenchMedian(QList<double> values);
// The time of fn alone, in ms.
qint64 Time(const std::function<void()>& fn);
// The same in microseconds.
qint64 TimeMicro(const std::function<void()>& fn);
// The database's own time for what a list window asked of it: the count of
// at most maxRecords + 1 rows that decides the grid mode and the first rows
// rows, both on the window's select with its parameters, straight through
// the client library (the best of three runs).
qint64 DatabaseTime(IBTransaction* tr, const QString& select, int rows, int maxRecords,
                    const QList<TParam>& params = {});

// The first rows of the select (with its parameters) fetched straight
// through the client library, each value read as a dataset reads it; the
// time of one run, in ms. Run warm and in turn with the window it stands
// beside (InTurn).
qint64 FirstRowsTime(IBTransaction* tr, const QString& select, int rows, const QList<TParam>& params = {});
// The count of at most maxRecords + 1 rows of the select that decides a
// list's grid mode, the same way; one run, in ms.
qint64 CappedCountTime(IBTransaction* tr, const QString& select, int maxRecords, const QList<TParam>& params = {});
// The statements of the two above, untimed; eachRow sees every row fetched.
void RunFirstRows(IBTransaction* tr, const QString& select, int rows, const QList<TParam>& params,
                  const std::function<void(IBSQL&)>& eachRow = {});
void RunCappedCount(IBTransaction* tr, const QString& select, int maxRecords, const QList<TParam>& params);

// A figure of the program and its reference measured in turn, in the same
// process, each run of the one followed by one of the other (after one
// run of each not counted, so that both are warm).
// Micro: the times are in microseconds (TimeMicro), printed as ms with
// two decimals.
struct TInTurn {
    QList<qint64> Program, Reference;
    bool Micro = false;
};
TInTurn InTurn(int repetitions, const std::function<qint64()>& program, const std::function<qint64()>& reference);
// The program in turn with two references (a run of the program, one of the
// first reference, one of the second): the program's times beside each.
std::pair<TInTurn, TInTurn> InTurn(int repetitions, const std::function<qint64()>& program,
                                   const std::function<qint64()>& reference, const std::function<qint64()>& second);
// "median a / b ms = x.xx; min c / d ms = y.yy" of the program's times by
// the reference's.
QString RatioText(const TInTurn& times);
// The machine's load as /proc/loadavg gives it (its first three figures).
QString BenchLoad();

// The statements of isql-fb: the count of at most maxRecords + 1 rows that
// decides the grid mode, the first rows the window fetched.
QString IsqlCapped(const QString& select, int maxRecords);
QString IsqlFirstRows(const QString& select, int rows);
// The time isql-fb reports for the statements on the database file (which
// no connection of this process may hold), the best of the runs: the sum of
// its "Elapsed time" lines; -1 when isql-fb did not run.
qint64 IsqlTime(const QString& file, const QStringList& statements, int runs = 3);
// The whole statement: every row of the select.
QString IsqlWhole(const QString& select);

// isql-fb kept running on a copy of a database file (made at once, before
// this process attaches to the file; removed again at the end), fed one
// statement at a time: its "Elapsed time" of a statement can be taken in
// turn with the program's runs, in the same minutes and under the same load,
// although this process holds the file itself.
class BenchIsql {
public:
    explicit BenchIsql(const QString& file);
    ~BenchIsql();
    BenchIsql(const BenchIsql&) = delete;
    BenchIsql& operator=(const BenchIsql&) = delete;
    // The "Elapsed time" of the statement (prepared, run, every row fetched
    // and printed), in ms; -1 when isql-fb did not run it.
    qint64 Elapsed(const QString& statement);

private:
    QString m_copy;
    std::unique_ptr<class QProcess> m_isql;
    QByteArray m_pending;
};
// Runs the pending events, which paint what changed (the window shown, the
// list read anew), and paints the grid's views only where nothing painted
// them: the first screen as the user waits for it, painted once.
void BenchFirstScreen(QWidget* grid);
// Runs the events until the view's list has settled: grid mode decided by
// its count, the footer's count come; false after a minute without.
bool WaitSettled(TGridTableView* view);
