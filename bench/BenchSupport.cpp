/*
 * Prepares filled test databases, times work inside this process or in child processes, and turns
 * the times into printable figures. A database is copied first and then filled by a second run of
 * the same executable, which has ended before the caller connects. The timing helpers take
 * functions, InTurn alternates the program with its reference, and Summary and RatioText reduce
 * the lists to text. For comparison, isql-fb is driven either as a new process for each run or as
 * one process kept open on a copy. Several results use -1 for "not measured", so callers have to
 * test for it before calculating.
 */
#include "BenchSupport.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// posix_spawnp takes the environment as an argument, and passing this one lets the child inherit
// the environment of this process.
extern char** environ;

namespace {

const char* const FirstNames[] = {"Anna",   "Bernd",  "Claudia", "Dieter", "Eva",     "Frank",  "Gabi",
                                  "Hans",   "Ingrid", "Jürgen",  "Karin",  "Lars",    "Monika", "Norbert",
                                  "Olga",   "Peter",  "Renate",  "Stefan", "Tanja",   "Uwe",    "Vera",
                                  "Werner", "Yvonne", "Zoran",   "Sabine", "Thomas",  "Julia",  "Michael"};
const char* const LastNames[] = {"Müller",  "Schmidt", "Schneider", "Fischer",   "Weber",   "Meyer",  "Wagner",
                                 "Becker",  "Schulz",  "Hoffmann",  "Schäfer",   "Koch",    "Bauer",  "Richter",
                                 "Klein",   "Wolf",    "Schröder",  "Neumann",   "Schwarz", "Zimmermann",
                                 "Braun",   "Krüger",  "Hofmann",   "Hartmann",  "Lange",   "Schmitt", "Werner",
                                 "Krause",  "Meier",   "Lehmann",   "Schmid",    "Schulze", "Maier",  "Köhler"};
const char* const CompanyWords[] = {"Nord", "Süd",   "Alpen", "Rhein", "Elbe",  "Hansa", "Spree", "Main",
                                    "Isar", "Donau", "Harz",  "Ruhr",  "Mosel", "Weser", "Saale", "Neckar"};
const char* const CompanyKinds[] = {"Bau",    "Logistik", "Metall", "Druck", "Software", "Handel",
                                    "Technik", "Service", "Energie", "Medien", "Textil",  "Möbel"};
const char* const CompanyForms[] = {"GmbH", "AG", "KG", "GmbH & Co. KG", "e.K.", "OHG"};
const char* const Cities[] = {"Berlin",  "Hamburg",   "München", "Köln",     "Frankfurt", "Stuttgart",
                              "Leipzig", "Dortmund",  "Essen",   "Bremen",   "Dresden",   "Hannover",
                              "Nürnberg", "Duisburg", "Bochum",  "Wuppertal", "Bielefeld", "Bonn",
                              "Münster", "Mannheim",  "Augsburg", "Kiel",    "Rostock",   "Freiburg"};
const char* const Streets[] = {"Hauptstraße", "Bahnhofstraße", "Gartenweg", "Lindenallee", "Schulstraße",
                               "Kirchplatz",  "Am Markt",      "Industriestraße", "Rosenweg", "Bergstraße"};
const char* const Jobs[] = {"Geschäftsführer", "Einkauf", "Vertrieb", "Buchhaltung", "Technik", "Assistenz"};

// The array length N is deduced, so the lists can grow without a change here. Each call takes
// exactly one number from rng, so adding or moving a call changes all the data generated after it.
template <size_t N>
QString Pick(const char* const (&list)[N], std::mt19937& rng)
{
    return QString::fromUtf8(list[rng() % N]);
}

} // namespace

std::unique_ptr<IBDatabase> BenchConnect(const QString& file)
{
    auto db = std::make_unique<IBDatabase>();
    db->DatabaseName = file;
    db->Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    db->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    db->Open();
    return db;
}

// Db is declared before Tr, so the connection is open before the transaction needs it, and on
// destruction the transaction goes first, while its database still exists.
BenchSession::BenchSession(const QString& file) : Db(BenchConnect(file)), Tr(std::make_unique<IBTransaction>())
{
    Tr->SetDefaultDatabase(Db.get());
    Tr->StartTransaction();
    Db->DefaultTransaction = Tr.get();
}

BenchSession::~BenchSession() = default;

QString BenchDatabase(const QTemporaryDir& dir, int rows, QTextStream& out, const QString& keep, const QString& from,
                      const QStringList& more)
{
    const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("bench.FB")) : keep;
    // An existing file wins over the other arguments: rows, from and more are ignored and the
    // content is not compared with them. To get another row count, pass another path or delete the
    // file first.
    if (!keep.isEmpty() && QFile::exists(keep)) {
        out << "the database " << keep << " of an earlier run is used as it is\n";
        return keep;
    }
    const QString source = from.isEmpty() ? QStringLiteral(KC_TEMPLATE_DB) : from;
    if (!QFile::copy(source, file)) {
        out << "cannot copy the database " << source << "\n";
        return {};
    }
    // The copy takes over the permissions of its source, so a read-only template would give a
    // database that the child cannot write to.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QElapsedTimer timer;
    timer.start();
    // execute blocks until the child has ended and gives a negative value when it could not start
    // or crashed, so the test against 0 covers those cases as well as a failing exit code.
    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          QStringList{QStringLiteral("--generate"), file, QString::number(rows)} + more)
        != 0) {
        out << "generating the rows failed\n";
        return {};
    }
    out << rows << " rows generated in " << timer.elapsed() << " ms\n";
    out.flush();
    return file;
}

void BenchInsertAddresses(IBTransaction* tr, int mandat, int count, const QStringList& extraColumns,
                          const std::function<void(IBSQL& insert, int adrnum)>& extra)
{
    // A tenant without addresses gives 0, so its numbers begin at 1. With a highest number of 500
    // and a count of 200, first is 500, end is 700 and the new addresses are 501 to 700.
    const int first = IBSQL::SelectValue(tr, QStringLiteral("select coalesce(max(ADRNUM), 0) from T_AD00001 "
                                                            "where MANDAT = :M"),
                                         {{QStringLiteral("M"), mandat}})
                          .toInt();
    const int end = first + count;
    QString columns, values;
    for (const QString& c : extraColumns) {
        columns += QStringLiteral(", ") + c;
        values += QStringLiteral(", :") + c;
    }
    IBSQL insert(tr);
    // The chained arg calls fill %1, %2 and %3 in turn. One extra column X adds ", X" to the names
    // and ", :X" to the values, which keeps both lists in the same order. The tenant is written
    // into the text because one statement serves one tenant.
    insert.SetSQL(QStringLiteral(
                      "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, SYSUSR, PRIVAT, FIRNAM, VORNAM, NACNAM, STELLE, "
                      "ADA_01, PLZ_01, ORT_01, TEL_01, TEL_04, EMA_01, BEWERT%1) values (%2, :ADRNUM, :PARNUM, "
                      "'SYSDBA', 'F', :FIRNAM, :VORNAM, :NACNAM, :STELLE, :ADA_01, :PLZ_01, :ORT_01, :TEL_01, :TEL_04, "
                      ":EMA_01, :BEWERT%3)")
                      .arg(columns)
                      .arg(mandat)
                      .arg(values));
    insert.Prepare();
    // The seed depends on the starting number and the tenant, so the same build repeats the same
    // data for the same start, while a later batch or another tenant gets different data. For
    // tenant 2 starting at 0 it is 20261212 + 1000003 = 21261215.
    std::mt19937 rng(20261212 + first + 1000003 * (mandat - 1));
    int adrnum = first;
    // Raises adrnum before writing, so after the call adrnum is the number of the address just
    // written; the company branch relies on this. Inside the lambda, first is the first name and
    // hides the starting number outside.
    const auto add = [&](int parnum, const QString& company, const QString& first, const QString& last,
                         const QString& job, const QString& street, const QString& plz, const QString& city) {
        ++adrnum;
        insert.SetParam(QStringLiteral("ADRNUM"), adrnum);
        insert.SetParam(QStringLiteral("PARNUM"), parnum);
        insert.SetParam(QStringLiteral("FIRNAM"), company);
        insert.SetParam(QStringLiteral("VORNAM"), first);
        insert.SetParam(QStringLiteral("NACNAM"), last);
        insert.SetParam(QStringLiteral("STELLE"), job);
        insert.SetParam(QStringLiteral("ADA_01"), street);
        insert.SetParam(QStringLiteral("PLZ_01"), plz);
        insert.SetParam(QStringLiteral("ORT_01"), city);
        insert.SetParam(QStringLiteral("TEL_01"), QStringLiteral("+49 (%1) %2-%3")
                                                      .arg(30 + rng() % 900)
                                                      .arg(100000 + rng() % 900000)
                                                      .arg(rng() % 100));
        insert.SetParam(QStringLiteral("TEL_04"), QStringLiteral("0%1 %2").arg(150 + rng() % 30).arg(rng() % 9999999));
        // A company has no last name and gets "info"; a person gets the first initial, a dot and
        // the last name. The domain uses the parent's number if there is one: company 41 and its
        // person 42 both get firma41, while a private person 43 gets firma43.
        const QString mailName = last.isEmpty() ? QStringLiteral("info") : first.left(1) + QLatin1Char('.') + last;
        insert.SetParam(QStringLiteral("EMA_01"), (mailName + QStringLiteral("@firma%1.de").arg(parnum < 0 ? adrnum
                                                                                                          : parnum))
                                                      .toLower());
        insert.SetParam(QStringLiteral("BEWERT"), int(rng() % 6));
        // Called once the standard parameters are set and just before the insert runs, so the
        // callback sees the final address number.
        if (extra)
            extra(insert, adrnum);
        insert.ExecQuery();
        // The test looks at the address number, not at the rows written: starting from 4990, the
        // first commit comes after ten rows. Rows after the last multiple of 5000 stay in the open
        // transaction for the caller to commit.
        if (adrnum % 5000 == 0)
            tr->CommitRetaining();
    };
    // Each pass writes at least one address, so the loop ends, and a count of zero or less writes
    // nothing.
    while (adrnum < end) {
        const QString city = Pick(Cities, rng);
        const QString plz = QString::number(10000 + rng() % 89999);
        const QString street = Pick(Streets, rng) + QLatin1Char(' ') + QString::number(1 + rng() % 120);
        const auto lastName = [&] {
            return rng() % 20000 == 0 ? QStringLiteral("Zwirbeldinger") : Pick(LastNames, rng);
        };
        if (rng() % 4 == 0) { // a private person
            add(-1, QString(), Pick(FirstNames, rng), lastName(), QString(), street, plz, city);
            continue;
        }
        const QString company = Pick(CompanyWords, rng) + Pick(CompanyKinds, rng).toLower() + QLatin1Char(' ')
                                + Pick(CompanyForms, rng);
        add(-1, company, QString(), QString(), QString(), street, plz, city);
        // Taken now, because the persons added below raise adrnum further while they all need the
        // company's number as PARNUM.
        const int parent = adrnum;
        // The second condition keeps the total exact: if the company got number 699, end is 700
        // and three persons were drawn, only one is written.
        for (int persons = int(rng() % 5); persons > 0 && adrnum < end; --persons)
            add(parent, company, Pick(FirstNames, rng), lastName(), Pick(Jobs, rng), street, plz, city);
    }
}

long BenchPeakKB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TMeasured RunMeasured(const QString& program, const QStringList& arguments)
{
    // Owns the argument text that argv points into, so it has to stay unchanged and alive until
    // the spawn is done. All arguments are converted before the first pointer is taken.
    QList<QByteArray> bytes{program.toLocal8Bit()};
    for (const QString& a : arguments)
        bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    // The spawn call finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    TMeasured m;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // The timer already runs here, so Seconds includes the cost of starting the process. If the
    // start fails, the result keeps its zeros and Ok stays false.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return m;
    int status = 0;
    rusage usage{};
    // wait4 gives the exit status together with the usage of this one child, so children that ran
    // earlier do not raise its peak or its processor time.
    if (wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.Seconds = double(timer.nsecsElapsed()) / 1e9;
    m.PeakKB = usage.ru_maxrss;
    m.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // The exit code has a meaning only after a normal exit, hence the first test; a child ended by
    // a signal is not Ok, although its times are filled in.
    m.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

QByteArray BenchWords(std::mt19937& rnd, int bytes)
{
    static const char* words[] = {"Angebot", "Rechnung", "Lieferung", "Termin", "Besprechung", "Kunde", "Grüße",
                                  "Übersicht", "Projekt", "Änderung", "bitte", "danke", "morgen", "heute", "und"};
    QByteArray out;
    int col = 0;
    // The size is tested before a whole word is added, so the result can exceed the requested
    // bytes; a request of 0 gives a single line feed.
    while (out.size() < bytes) {
        // The 15 is the length of the list above and has to change with it.
        const QByteArray w = words[rnd() % 15];
        out += w;
        // Counts UTF-8 bytes, not letters, plus one for the separator: "Grüße" adds 8. The line
        // breaks after the word that takes the count past 70, so 68 plus "Rechnung" gives 77 and
        // ends the line.
        col += int(w.size()) + 1;
        if (col > 70) {
            out += '\n';
            col = 0;
        } else {
            out += ' ';
        }
    }
    return out + '\n';
}

QString Summary(const TFigure& f)
{
    // Sorts a copy, so the figure keeps its order of runs. At least one time is required, because
    // the first and the middle entry are read without a test. Times of 5, 3, 9 and 4 become 3, 4,
    // 5, 9: minimum 3, median 5.
    QList<qint64> t = f.Times;
    std::sort(t.begin(), t.end());
    QString text = QStringLiteral("min %1 ms, median %2 ms (%3 runs), %4 rows fetched, %5")
                       .arg(t.first())
                       .arg(t[t.size() / 2])
                       .arg(t.size())
                       .arg(f.Rows)
                       .arg(f.Mode);
    // A database time of 0 is a real measurement and is printed; only the negative default is left
    // out.
    if (f.Database >= 0)
        text += QStringLiteral("; database alone %1 ms").arg(f.Database);
    if (f.MemoryKB > 0)
        text += QStringLiteral("; %1 MB held").arg(f.MemoryKB / 1024);
    return text;
}

namespace {

// A figure of the process's status in KB ("VmRSS:", "VmHWM:").
qint64 StatusKB(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The name has to include its colon. What follows it is padding, the number and the unit, so
    // trimming and taking the first word leaves the number; an absent line gives 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

qint64 ResidentKB() { return StatusKB("VmRSS:"); }

qint64 PeakKB() { return StatusKB("VmHWM:"); }

QString GridModeText(TGrid* grid)
{
    TGridTableView* view = grid->findChild<TGridTableView*>();
    if (!view)
        return QStringLiteral("no table view");
    // Asked first, because the mode is not final while the count that decides it is still pending.
    if (view->DataController()->GridModePending())
        return QStringLiteral("grid mode until counted");
    return view->GridMode() ? QStringLiteral("grid mode, buffer %1").arg(view->GridModeBufferCount())
                            : QStringLiteral("all rows (no grid mode)");
}

qint64 Time(const std::function<void()>& fn)
{
    // Counts whole milliseconds, so work shorter than one gives 0; TimeMicro suits such short
    // work.
    QElapsedTimer timer;
    timer.start();
    fn();
    return timer.elapsed();
}

qint64 TimeMicro(const std::function<void()>& fn)
{
    QElapsedTimer timer;
    timer.start();
    fn();
    return timer.nsecsElapsed() / 1000;
}

// Takes the smallest sum of one run, not the sum of the smallest parts: runs of 12 + 5, 10 + 6 and
// 11 + 4 give 15, not 14.
qint64 DatabaseTime(IBTransaction* tr, const QString& select, int rows, int maxRecords, const QList<TParam>& params)
{
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        const qint64 t =
            CappedCountTime(tr, select, maxRecords, params) + FirstRowsTime(tr, select, rows, params);
        best = best < 0 ? t : std::min(best, t);
    }
    return best;
}

void RunFirstRows(IBTransaction* tr, const QString& select, int rows, const QList<TParam>& params,
                  const std::function<void(IBSQL&)>& eachRow)
{
    IBSQL q(tr);
    // The select is appended after arg has run, so a percent sign in it is left alone. The line
    // feeds keep a trailing line comment in the select from swallowing the closing bracket. A
    // limit of zero or less still asks for one row.
    q.SetSQL(QStringLiteral("select first %1 * from (\n").arg(std::max(1, rows)) + select + QStringLiteral("\n)"));
    for (const TParam& p : params)
        q.SetParam(p.Name, p.Value);
    q.ExecQuery();
    // Every row is fetched even without a callback, because the fetching is part of what
    // FirstRowsTime measures.
    while (q.Next())
        if (eachRow)
            eachRow(q);
    q.Close();
}

void RunCappedCount(IBTransaction* tr, const QString& select, int maxRecords, const QList<TParam>& params)
{
    IBSQL count(tr);
    // One row beyond the limit tells "exactly the limit" from "more": with 1000, the inner select
    // stops at 1001 rows, however large the table is. The count itself is not read, since only the
    // work matters here.
    count.SetSQL(QStringLiteral("select count(*) from (select first %1 1 as N from (\n").arg(maxRecords + 1) + select
                 + QStringLiteral("\n))"));
    for (const TParam& p : params)
        count.SetParam(p.Name, p.Value);
    count.ExecQuery();
    count.Next();
    count.Close();
}

qint64 FirstRowsTime(IBTransaction* tr, const QString& select, int rows, const QList<TParam>& params)
{
    return Time([&] { RunFirstRows(tr, select, rows, params); });
}

qint64 CappedCountTime(IBTransaction* tr, const QString& select, int maxRecords, const QList<TParam>& params)
{
    return Time([&] { RunCappedCount(tr, select, maxRecords, params); });
}

TInTurn InTurn(int repetitions, const std::function<qint64()>& program, const std::function<qint64()>& reference)
{
    // Micro stays false, so a caller whose functions return microseconds has to set it on the
    // result before RatioText prints it. With no repetitions both lists stay empty and RatioText
    // says so.
    TInTurn times;
    program();
    reference();
    for (int i = 0; i < repetitions; ++i) {
        times.Program << program();
        times.Reference << reference();
    }
    return times;
}

std::pair<TInTurn, TInTurn> InTurn(int repetitions, const std::function<qint64()>& program,
                                   const std::function<qint64()>& reference, const std::function<qint64()>& second)
{
    std::pair<TInTurn, TInTurn> times;
    program();
    reference();
    second();
    for (int i = 0; i < repetitions; ++i) {
        times.first.Program << program();
        times.first.Reference << reference();
        times.second.Reference << second();
    }
    // The program ran once per round, so both pairs share the same program times and the two
    // ratios can be compared.
    times.second.Program = times.first.Program;
    return times;
}

QString RatioText(const TInTurn& times)
{
    if (times.Program.isEmpty() || times.Reference.isEmpty())
        return QStringLiteral("(not measured)");
    // A reference of 0 is taken as 1 to avoid dividing by zero, so 3 against 0 prints 3.00. The
    // unit cancels out: 1500 and 500 microseconds also give 3.00, while the times print as 1.50
    // and 0.50 ms.
    const auto x = [](qint64 a, qint64 b) { return QString::number(double(a) / double(std::max<qint64>(1, b)), 'f', 2); };
    const qint64 median = BenchMedian(times.Program), referenceMedian = BenchMedian(times.Reference);
    const qint64 least = *std::min_element(times.Program.begin(), times.Program.end());
    const qint64 referenceLeast = *std::min_element(times.Reference.begin(), times.Reference.end());
    const auto ms = [&](qint64 t) { return times.Micro ? QString::number(double(t) / 1000.0, 'f', 2) : QString::number(t); };
    return QStringLiteral("median %1 / %2 ms = %3x; min %4 / %5 ms = %6x")
        .arg(ms(median))
        .arg(ms(referenceMedian))
        .arg(x(median, referenceMedian))
        .arg(ms(least))
        .arg(ms(referenceLeast))
        .arg(x(least, referenceLeast));
}

QString BenchLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

namespace {

template <class T> T MiddleValue(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? T(-1) : values[values.size() / 2];
}

} // namespace

qint64 BenchMedian(QList<qint64> values) { return MiddleValue(std::move(values)); }

double BenchMedian(QList<double> values) { return MiddleValue(std::move(values)); }

// The statements of isql-fb: the count of at most maxRecords + 1 rows that
// decides the grid mode, the first rows the window fetched.
QString IsqlCapped(const QString& select, int maxRecords)
{
    // The select goes in with the last arg call, so place markers inside it are not replaced.
    return QStringLiteral("select count(*) from (select first %1 1 as N from (\n%2\n));\n").arg(maxRecords + 1).arg(select);
}

QString IsqlFirstRows(const QString& select, int rows)
{
    return QStringLiteral("select count(*) from (select first %1 * from (\n%2\n));\n").arg(rows).arg(select);
}

// The time isql-fb reports for the statements, the best of the runs: the
// sum of its "Elapsed time" lines; -1 when isql-fb did not run.
qint64 IsqlTime(const QString& file, const QStringList& statements, int runs)
{
    const QString script = QStringLiteral("set stats on;\n") + statements.join(QString());
    // With stats on, isql-fb prints one time line per statement, and a run counts only when that
    // many were found. Each entry therefore has to be one statement with its own semicolon, as the
    // Isql builders here return it.
    const int expected = int(statements.size());
    // Only complete runs raise run, while attempts sets the bound: for 3 runs at most 8 tries are
    // made. If fewer succeed, the best of those is returned, and -1 if none did.
    qint64 best = -1;
    // A connection of the benchmark (a count in the background) may still
    // hold the file for a moment: a run that could not open it is repeated.
    for (int run = 0, attempts = 0; run < runs && attempts < runs + 5; ++attempts) {
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                                               QStringLiteral("UTF8"), QStringLiteral("-q"), file});
        if (!isql.waitForStarted())
            return -1;
        isql.write(script.toUtf8());
        // The end of input makes isql-fb finish; without it the wait below, which has no time
        // limit, would not return.
        isql.closeWriteChannel();
        isql.waitForFinished(-1);
        double seconds = 0;
        int found = 0;
        for (const QByteArray& line : isql.readAllStandardOutput().split('\n'))
            if (line.trimmed().startsWith("Elapsed time=")) {
                // The 13 is the length of "Elapsed time=". From "Elapsed time= 0.012 sec" the
                // first word left is 0.012.
                seconds += line.trimmed().mid(13).trimmed().split(' ').value(0).toDouble();
                ++found;
            }
        if (found != expected) {
            QThread::msleep(500);
            continue;
        }
        ++run;
        // Rounds to the nearest millisecond, once for the whole sum: 0.0126 seconds become 13.
        const qint64 ms = qint64(seconds * 1000 + 0.5);
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

QString IsqlWhole(const QString& select)
{
    return QStringLiteral("select count(*) from (select first 2147483647 * from (\n%1\n));\n").arg(select);
}

void BenchFirstScreen(QWidget* grid)
{
    struct PaintSeen : QObject {
        bool Seen = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Only notes the paint; returning false lets the event go on to the viewport, which
            // then paints as usual.
            Seen = Seen || e->type() == QEvent::Paint;
            return false;
        }
    } watch;
    QList<QWidget*> viewports;
    for (QAbstractItemView* view : grid->findChildren<QAbstractItemView*>())
        if (view->isVisible()) {
            view->viewport()->installEventFilter(&watch);
            viewports << view->viewport();
        }
    QCoreApplication::processEvents();
    for (QWidget* viewport : viewports) {
        viewport->removeEventFilter(&watch);
        // One flag serves all the viewports, and the filter is gone before any repaint here, so a
        // single paint seen above means that none is repainted, and no paint means that each of
        // them is.
        if (!watch.Seen)
            viewport->repaint();
    }
}

bool WaitSettled(TGridTableView* view)
{
    QElapsedTimer timer;
    timer.start();
    while (view->DataController()->GridModePending() || view->FooterRecordCount() < 0 || view->FooterCounting()) {
        if (timer.elapsed() > 60000)
            return false;
        // Handles events for at most about 5 ms and then sleeps briefly, so that background
        // counting gets processor time instead of competing with a busy loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Handles what the settling itself has queued, such as repaints, so that it does not fall into
    // the caller's next measurement.
    QCoreApplication::processEvents();
    return true;
}


BenchIsql::BenchIsql(const QString& file) : m_copy(file + QStringLiteral(".isql"))
{
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first. If copying
    // or starting fails, m_isql stays null and Elapsed answers -1.
    QFile::remove(m_copy);
    if (!QFile::copy(file, m_copy))
        return;
    m_isql = std::make_unique<QProcess>();
    // Error text joins the stream that Elapsed reads, where it is passed over in the search for
    // the next time line.
    m_isql->setProcessChannelMode(QProcess::MergedChannels);
    m_isql->start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q"),
                                              QStringLiteral("-ch"), QStringLiteral("UTF8"), m_copy});
    if (!m_isql->waitForStarted()) {
        m_isql.reset();
        return;
    }
    m_isql->write("set stats on;\nset heading off;\n");
}

BenchIsql::~BenchIsql()
{
    if (m_isql) {
        // Closing the input lets isql-fb end by itself; after a minute it is killed, and the
        // second wait collects it. The copy is removed last, when the process no longer holds it.
        m_isql->closeWriteChannel();
        if (!m_isql->waitForFinished(60000))
            m_isql->kill();
        m_isql->waitForFinished();
    }
    QFile::remove(m_copy);
}

qint64 BenchIsql::Elapsed(const QString& statement)
{
    if (!m_isql)
        return -1;
    // The semicolon is added here, so the statement has to come without one, unlike the entries
    // for IsqlTime.
    m_isql->write(statement.toUtf8() + ";\n");
    // isql-fb writes each statement's rows and figures at once (a pipe too).
    static const QByteArray mark("Elapsed time=");
    for (;;) {
        // A pipe can deliver a line in pieces, so the time is read only once its line feed has
        // arrived; until then the bytes stay in m_pending.
        const qsizetype at = m_pending.indexOf(mark);
        const qsizetype end = at < 0 ? -1 : m_pending.indexOf('\n', at);
        if (end >= 0) {
            const double seconds = m_pending.mid(at + mark.size(), end - at - mark.size()).trimmed().split(' ').value(0).toDouble();
            // Removes everything through the time line, so the next call cannot find this time
            // again. Figures printed after it stay buffered and are skipped in the next search.
            m_pending.remove(0, end + 1);
            return qint64(seconds * 1000 + 0.5);
        }
        if (!m_isql->waitForReadyRead(120000)) // a hang guard only
            return -1;
        m_pending += m_isql->readAll();
    }
}
