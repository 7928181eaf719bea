// The database export and import beside Firebird's own backup and restore
// (gbak, through the embedded engine) over the same database: wall time and
// peak resident memory of each, and the sizes of what they write.
//
// The database is a copy of the template filled by a child process: the
// addresses (BenchInsertAddresses) in two tenants, half each, one in 5 with
// a note text (NOTICE), one in 50 with a small picture (PICTUR, 2 to 5 KB);
// per 10 addresses one note (T_AD00003), per 100 one picture row
// (T_AD00002, about 5 KB), and two contacts per address (T_KT00001, the
// result text ERGINF on every other one). The search pieces are not
// written: the trigger's notes in T_AD00091 are part of the data. It is
// filled with forced writes off (it is only read afterwards); the import's
// target is a copy of the template as it comes, forced writes on.
//
// Every step runs in a process of its own, one after the other (one process
// at a time holds a database file); the peak memory is the child's maximum
// resident size and the cpu time its user and system time as wait4 reports
// them (on a busy machine the cpu time says more than the wall time):
//   gbak -b -g -user SYSDBA <db> <backup.fbk>
//   gbak -c -user SYSDBA <backup.fbk> <restored.fdb>
//   export: ExportDatabase of <db> into a folder, as the program exports
//   import: ImportDatabase of that set into a fresh copy of the template
//           (previous data deleted, T_SY00001 and T_SY10000 kept, no users)
// Then the import is checked: loaded, and the rows of T_AD00001, T_KT00001
// and T_AD00003 as many as in <db>.
//
// Build and run:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON -DBUILD_TESTING=OFF
//   ninja -C build-rel bench_exportimport
//   build-rel/bench/bench_exportimport [addresses] [runs] [database]   (default 100000 3)
// Each figure is the median of three runs or more (the four steps of a run
// taken in turn, ours and gbak's alike: one slow run of either is not the
// figure; fewer runs named only check that the steps run), beside the best time, each step's time with the machine's load
// when it ended. A database file named third is generated once and kept: a
// later run reads it as it is (the million takes minutes to generate).
//
// Latest figures (Release, 100 000 addresses, one run per start, six starts
// taken in turn with the build before, load 5 to 13 on 8 cores): the export
// took 5.6 to 16.9 s, median 6.9 s (cpu 8.4 to 12.8 s, median 10.3 s)
// before and 4.4 to 7.7 s, median 6.0 s (cpu 7.6 to 10.2 s, median 8.8 s)
// after whole numbers, dates and times went into the row line as digits
// straight from the fetched row; gbak's backup beside it 2.9 to 8.4 s,
// median 4.3 s (cpu 2.8 to 6.3 s). Per start the export / backup ratio was
// 2.01, 2.23, 1.58, 1.13, 1.44, 1.64 before and 0.95, 1.24, 1.30, 1.21,
// 1.44, 2.21 after (the last beside gbak's fastest backup, 2.89 s, while
// the load rose from 5 to 12). The import took 11.6 to 24.4 s against the
// restore's 9.2 to 24.5 s. What the wall times say depends on the machine:
// - The export's cpu is about two thirds the thread that reads the rows
//   (the engine's fetches and blob reads half of it, the line and its
//   hashes the rest) and a third the three threads creating the files.
//   Busy, the kernel shares the processors by session (autogroup): the
//   export's four threads then share what gbak's one has alone, and its
//   wall time follows its whole cpu (2 to 3 times gbak's) rather than its
//   reading thread's.
// - The engine frees the memory of each statement it closes (about 350
//   unmaps a run); with the file threads running, each unmap waits for the
//   other processors (about 1 s a run when busy).
// - This machine's file system has no journal: ext4 then passes over
//   inodes freed in the last minute (recently_deleted in the profile) when
//   it makes a file, and each start removes its folder of 133 000 files per
//   run at its end (1 to 3 minutes), just before the next start's first
//   run. The database has no record versions (fbstat), so neither step
//   collects garbage, and no sort of the export goes to a temporary file.
// Older records:
// Where the time goes (Release; a machine shared with other builds and test
// runs, load 15 to 25 on 8 cores, so the cpu times say more than the wall
// times). With the memo and blob files in numbered folders written by three
// threads, and the import taking them from the thread that reads ahead:
// at 100 000 addresses, medians of three alternating runs, the export took
// 25.1 s (cpu 11.5 s) against gbak's backup 17.9 s (cpu 5.4 s), the import
// 77.3 s (cpu 26.7 s) against the restore 54.7 s (cpu 18.4 s); at 1 000 000
// in two runs the export 107.0 and 82.1 s (cpu 99.5 and 74.9 s) against
// 38.4 and 54.6 s (cpu 32.2 and 28.0 s), the import 305.7 and 399.5 s (cpu
// 269.3 and 338.7 s) against 110.2 and 102.4 s (cpu 100.5 and 83.1 s).
// - Export: creating the files is most of the kernel's half of its time
//   (1.33 million files at the million); the threads spread it over
//   folders of 1000. gbak writes one file.
// - Import (profiled at the million): half its time was the engine storing
//   the rows (an address row of 98 columns about 110-130 us, a contact
//   about 70 us, six and five indexes kept row by row and the triggers
//   asked whether they are to skip), a tenth the memo files, a sixteenth
//   building each row's message (since then kept between rows). Like gbak,
//   the import now builds the plain indexes of the contacts and the other
//   narrow tables after the load (those of the addresses, 16 KB a row, are
//   cheaper kept up than built), and a thread of its own reads, checks and
//   converts the rows ahead of the one that stores them: in three rounds,
//   alternately with the build before, 85.6 to 101.2 s against 114.7 to
//   131.8 s, gbak's restore 50.5 to 72.6 s. Several rows per call (an
//   EXECUTE BLOCK with the values of 32 rows as parameters) measured slower
//   than one prepared insert per row, so the rows go one by one, each
//   through a store request the engine compiled once for the table (a
//   tenth fewer instructions than the insert statement, counted with
//   callgrind over 20 000 addresses).
// Each step starts after a sync: the export's million files are written
// back in the background for a minute, which the step after it would pay.
// On a quiet machine (load 1 to 3, 16.12.2026, 100 000 addresses, three
// runs, the first on the database just made): the export 5.01, 4.86 and
// 5.04 s against gbak's backup 3.58, 3.46 and 3.55 s (1.40 to 1.42 times;
// cpu 7.9 s against 3.4 s), the import 13.0 s against the restore 10.4 s.
#include "BenchSupport.h"

#include "data/connection/DB_Catalogue.h"
#include "data/exchange/IBExportImportWork.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <random>
#include <stdexcept>

namespace {

// The tables the program leaves out of an export, and those its import
// keeps.
const QStringList NoExport = {QStringLiteral("T_SY00001"), QStringLiteral("T_SY10000"), QStringLiteral("T_AD00050"),
                              QStringLiteral("T_AD00060"), QStringLiteral("T_FI00050"), QStringLiteral("T_MA00050"),
                              QStringLiteral("T_MA00051"), QStringLiteral("T_PJ00060")};
const QStringList NoDelete = {QStringLiteral("T_SY00001"), QStringLiteral("T_SY10000")};
const QStringList CheckedTables = {QStringLiteral("T_AD00001"), QStringLiteral("T_KT00001"),
                                   QStringLiteral("T_AD00003")};

const char* const Sentences[] = {
    "Rückruf wegen des Angebots für das zweite Quartal vereinbart.",
    "Wünscht die Unterlagen per Post, nicht per E-Mail.",
    "Der Ansprechpartner wechselt im Frühjahr in die Zentrale nach München.",
    "Zahlungsziel 30 Tage, 2 % Skonto bei Zahlung innerhalb von 10 Tagen.",
    "Besuch auf der Messe in Hannover geplant, Termin folgt.",
    "Lieferungen bitte über den Hintereingang (Tor 3) anmelden.",
    "Bitte nur vormittags anrufen, nachmittags ist niemand im Büro.",
    "Interesse an einem Wartungsvertrag für die neuen Anlagen.",
    "Rechnungen an die Buchhaltung, z. Hd. Frau Köhler.",
    "Hat sich über die lange Lieferzeit beschwert; Gutschrift angeboten.",
    "Jahresgespräch im November, Preise für 2025 vorbereiten.",
    "Neue Filiale in Leipzig eröffnet, Adresse folgt."};
const char* const NoteTitles[] = {"Gesprächsnotiz", "Besuchsbericht", "Reklamation", "Telefonat", "Angebot",
                                  "Vertrag"};
const char* const ContactTopics[] = {"Angebot", "Rückfrage", "Termin", "Reklamation", "Bestellung", "Info"};

template <size_t N>
QString PickText(const char* const (&list)[N], std::mt19937& rng)
{
    return QString::fromUtf8(list[rng() % N]);
}

// A memo as the program keeps one: RTF with a few lines of text.
QString MemoText(std::mt19937& rng, int lines)
{
    QString text = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
                                  "\\viewkind4\\uc1\\pard\\lang1031\\f0\\fs20 ");
    for (int i = 0; i < lines; ++i)
        text += PickText(Sentences, rng) + QStringLiteral("\\par\r\n");
    return text + QLatin1Char('}');
}

QByteArray Picture(std::mt19937& rng, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(rng());
    return bytes;
}

// The database as the header describes it; addresses are split over
// tenants 1 and 2.
int Generate(const QString& file, int addresses)
{
    // Filled with forced writes off: the database is only read afterwards,
    // and a million addresses written through page by page take long.
    {
        IBDatabase off;
        off.DatabaseName = file;
        off.Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
        off.Params.insert(QStringLiteral("force_write"), QStringLiteral("0"));
        off.Open();
        off.Close();
    }
    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    if (IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from T_ST00001 where MANDAT = 2")).toInt() == 0)
        IBSQL::Exec(&tr, QStringLiteral("insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Mandant 2')"));
    IBSQL note(&tr);
    note.SetSQL(QStringLiteral("insert into T_AD00003 (MANDAT, ADRNUM, MEMNUM, MEMBEZ, MEMDAT, MEMTXT) "
                               "values (?, ?, 1, ?, ?, ?)"));
    note.Prepare();
    IBSQL picture(&tr);
    picture.SetSQL(QStringLiteral("insert into T_AD00002 (MANDAT, ADRNUM, PICNUM, PICBEZ, PICDAT, PICTUR) "
                                  "values (?, ?, 1, 'Foto', ?, ?)"));
    picture.Prepare();
    IBSQL contact(&tr);
    contact.SetSQL(QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, REFTXT, ADRNUM, KONDAT, "
                                  "ERGTHE, ERGEBN, ERGTYP, ERGWEG, ERGDAT, ERGINF, BEWERT) "
                                  "values (?, ?, 'ALL', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    contact.Prepare();
    std::mt19937 rng(4711);
    const QDate start(2015, 1, 1);
    const auto day = [&] { return start.addDays(qint64(rng() % 3650)); };
    QElapsedTimer timer;
    timer.start();
    int made = 0;
    for (const int mandat : {1, 2}) {
        int konnum = IBSQL::SelectValue(&tr, QStringLiteral("select coalesce(max(KONNUM), 0) from T_KT00001 "
                                                            "where MANDAT = :M"),
                                        {{QStringLiteral("M"), mandat}})
                         .toInt();
        const int count = mandat == 1 ? (addresses + 1) / 2 : addresses / 2;
        BenchInsertAddresses(&tr, mandat, count, {QStringLiteral("NOTICE"), QStringLiteral("PICTUR")},
                             [&](IBSQL& insert, int adrnum) {
                                 ++made;
                                 insert.SetParam(QStringLiteral("NOTICE"),
                                                 made % 5 == 0 ? QVariant(MemoText(rng, 1 + int(rng() % 4)))
                                                               : QVariant());
                                 insert.SetParam(QStringLiteral("PICTUR"),
                                                 made % 50 == 0 ? QVariant(Picture(rng, 2000 + int(rng() % 3000)))
                                                                : QVariant());
                                 if (made % 10 == 0) {
                                     note.SetParam(0, mandat);
                                     note.SetParam(1, adrnum);
                                     note.SetParam(2, PickText(NoteTitles, rng));
                                     note.SetParam(3, day());
                                     note.SetParam(4, MemoText(rng, 2 + int(rng() % 6)));
                                     note.ExecQuery();
                                 }
                                 if (made % 100 == 0) {
                                     picture.SetParam(0, mandat);
                                     picture.SetParam(1, adrnum);
                                     picture.SetParam(2, day());
                                     picture.SetParam(3, Picture(rng, 4500 + int(rng() % 1000)));
                                     picture.ExecQuery();
                                 }
                                 for (int k = 0; k < 2; ++k) {
                                     const QDate when = day();
                                     contact.SetParam(0, mandat);
                                     contact.SetParam(1, ++konnum);
                                     contact.SetParam(2, PickText(ContactTopics, rng));
                                     contact.SetParam(3, adrnum);
                                     contact.SetParam(4, when);
                                     contact.SetParam(5, int(rng() % 8));
                                     contact.SetParam(6, int(rng() % 5));
                                     contact.SetParam(7, int(rng() % 4));
                                     contact.SetParam(8, int(rng() % 3));
                                     contact.SetParam(9, when.addDays(rng() % 30));
                                     contact.SetParam(10, k == 0 ? QVariant(MemoText(rng, 1 + int(rng() % 3)))
                                                                 : QVariant());
                                     contact.SetParam(11, int(rng() % 6));
                                     contact.ExecQuery();
                                 }
                             });
    }
    tr.Commit();
    QTextStream(stdout) << "    " << addresses << " addresses with their notes, pictures and contacts inserted in "
                        << timer.elapsed() << " ms\n";
    return 0;
}

// With KC_BENCH_STEPS set, the children print each table as they reach it
// with the seconds since they started: where the time of a step goes.
TExportImportReport StepTimes()
{
    TExportImportReport report;
    if (qEnvironmentVariableIsEmpty("KC_BENCH_STEPS"))
        return report;
    static QElapsedTimer timer;
    timer.start();
    report.Table = [](const QString& table) {
        QTextStream(stdout) << "    " << QString::number(double(timer.elapsed()) / 1000, 'f', 1) << " s " << table
                            << "\n";
    };
    // Every 100 000th row of a table: whether the rows slow down as the
    // tables grow.
    report.Record = [](int number) {
        if (number % 100000 == 0)
            QTextStream(stdout) << "      " << QString::number(double(timer.elapsed()) / 1000, 'f', 1) << " s row "
                                << number << "\n";
    };
    return report;
}

QString DatabaseVersion(IBDatabase* db)
{
    IBTransaction tr;
    tr.SetDefaultDatabase(db);
    tr.StartTransaction();
    const QString version = IBSQL::SelectValue(&tr, QStringLiteral("select max(VERSIO) from T_SY10000")).toString();
    tr.Commit();
    return version;
}

// The export as the program runs it (its version line, its tables left out,
// no users).
int Export(const QString& file, const QString& mainFile)
{
    try {
        auto db = BenchConnect(file);
        TExportOptions options;
        options.DatabaseVersion = DatabaseVersion(db.get());
        options.NoExport = NoExport;
        ExportDatabase(db.get(), mainFile, options, StepTimes());
        db->Close();
    } catch (const EIBError& e) {
        QTextStream(stdout) << "export failed: " << e.Message() << "\n";
        return 2;
    } catch (const std::runtime_error& e) {
        QTextStream(stdout) << "export failed: " << e.what() << "\n";
        return 2;
    }
    return 0;
}

// The import as the program runs it over the embedded engine (import rules
// built at start-up, previous data deleted, no users).
int Import(const QString& file, const QString& mainFile)
{
    CreateImportRules();
    auto db = BenchConnect(file);
    TImportOptions options;
    options.PreDelete = true;
    options.NoDeleteTables = NoDelete;
    const TImportResult result = ImportDatabase(db.get(), mainFile, options, StepTimes());
    db->Close();
    if (!result.Loaded) {
        QTextStream(stdout) << "import not loaded: " << result.Error << "\n";
        return 3;
    }
    return 0;
}

// --- measuring ---------------------------------------------------------------

qint64 FolderBytes(const QString& folder, int* files)
{
    qint64 total = 0;
    *files = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
        ++*files;
    }
    return total;
}

QString MB(qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1); }

// The row counts of the checked tables.
QList<int> RowCounts(const QString& file)
{
    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    QList<int> counts;
    for (const QString& table : CheckedTables)
        counts << IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from ") + table).toInt();
    tr.Commit();
    db->Close();
    return counts;
}

QString CountsText(const QList<int>& counts)
{
    QStringList parts;
    for (int i = 0; i < counts.size(); ++i)
        parts << CheckedTables[i] + QLatin1Char(' ') + QString::number(counts[i]);
    return parts.join(QStringLiteral(", "));
}

struct TStep {
    const char* Name;
    QList<double> Seconds;
    QList<qint64> PeakKB;
    QList<double> CpuSeconds;
    double Median() const { return BenchMedian(Seconds); }
    double MedianCpu() const { return BenchMedian(CpuSeconds); }
    double Best() const { return *std::min_element(Seconds.begin(), Seconds.end()); }
    qint64 Peak() const { return BenchMedian(PeakKB); }
};

// The fewest runs a figure to quote is the median of (fewer only when
// asked for, to see that every step runs).
constexpr int LeastRuns = 3;

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--generate")
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc >= 4 && QByteArray(argv[1]) == "--export") {
        QCoreApplication app(argc, argv);
        return Export(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc >= 4 && QByteArray(argv[1]) == "--import") {
        QCoreApplication app(argc, argv);
        return Import(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const int addresses = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : LeastRuns);
    const QString keep = argc > 3 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath() : QString();
    QTextStream out(stdout);
    // The engine's lock folder as the program sets it; the children (gbak
    // too) inherit it.
    IBClient::Master();

    QElapsedTimer total;
    total.start();
    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, addresses, out, keep);
    if (file.isEmpty())
        return 1;
    const QList<int> source = RowCounts(file);
    out << "source: " << CountsText(source) << "\n";

    const QString backup = dir.filePath(QStringLiteral("bench.fbk"));
    const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
    // Each run exports into a folder of its own: removing a set of a million
    // files takes longer than writing it, so the sets go with the folder
    // at the end.
    QString folder;
    const auto mainFileOf = [&dir](int run) {
        return dir.filePath(QStringLiteral("export%1/kelmar_cm.txt").arg(run));
    };
    const QString imported = dir.filePath(QStringLiteral("imported.FB"));
    const QString self = QCoreApplication::applicationFilePath();
    TStep steps[] = {{"gbak backup (-b -g)", {}, {}, {}},
                     {"gbak restore (-c)", {}, {}, {}},
                     {"export (ExportDatabase)", {}, {}, {}},
                     {"import (ImportDatabase)", {}, {}, {}}};
    const auto measure = [&](TStep& step, const QString& program, const QStringList& arguments) {
        out.flush();
        // Each step starts with the disk caught up: the system writes what
        // the step before wrote (the export's million files) in the
        // background, and that would be counted against the next step.
        ::sync();
        const TMeasured m = RunMeasured(program, arguments);
        if (!m.Ok)
            throw std::runtime_error(std::string(step.Name) + " failed");
        step.Seconds << m.Seconds;
        step.PeakKB << m.PeakKB;
        step.CpuSeconds << m.CpuSeconds;
        out << "  " << step.Name << ": " << QString::number(m.Seconds, 'f', 2) << " s (cpu "
            << QString::number(m.CpuSeconds, 'f', 2) << " s), " << m.PeakKB / 1024 << " MB; load " << BenchLoad()
            << "\n";
        out.flush();
    };
    try {
        for (int run = 1; run <= runs; ++run) {
            out << "run " << run << "\n";
            QFile::remove(backup);
            QFile::remove(restored);
            const QString mainFile = mainFileOf(run);
            folder = QFileInfo(mainFile).absolutePath();
            QDir().mkpath(folder);
            QFile::remove(imported);
            if (!QFile::copy(QStringLiteral(KC_TEMPLATE_DB), imported))
                throw std::runtime_error("cannot copy the template database");
            QFile::setPermissions(imported, QFile::ReadOwner | QFile::WriteOwner);
            const QString user = QStringLiteral("SYSDBA");
            measure(steps[0], QStringLiteral("gbak"), {QStringLiteral("-b"), QStringLiteral("-g"),
                                                       QStringLiteral("-user"), user, file, backup});
            measure(steps[1], QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"), user, backup,
                                                       restored});
            measure(steps[2], self, {QStringLiteral("--export"), file, mainFile});
            measure(steps[3], self, {QStringLiteral("--import"), imported, mainFile});
        }
    } catch (const std::runtime_error& e) {
        out << e.what() << "\n";
        return 1;
    }

    const QList<int> restoredCounts = RowCounts(restored);
    const QList<int> importedCounts = RowCounts(imported);
    out << "gbak restore: " << CountsText(restoredCounts) << (restoredCounts == source ? " (as the source)" : " (DIFFERENT)")
        << "\n";
    out << "import: loaded; " << CountsText(importedCounts)
        << (importedCounts == source ? " (as the source)" : " (DIFFERENT)") << "\n";

    out << "\n" << addresses << " addresses, median of " << runs << " runs; load " << BenchLoad() << "\n";
    if (runs < LeastRuns)
        out << "(fewer than " << LeastRuns << " runs: the steps ran, the figures are none to quote)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("step"), -26)
               .arg(QStringLiteral("seconds"), 9)
               .arg(QStringLiteral("best"), 9)
               .arg(QStringLiteral("cpu s"), 9)
               .arg(QStringLiteral("peak MB"), 9);
    for (const TStep& s : steps)
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(QString::fromLatin1(s.Name), -26)
                   .arg(s.Median(), 9, 'f', 2)
                   .arg(s.Best(), 9, 'f', 2)
                   .arg(s.MedianCpu(), 9, 'f', 2)
                   .arg(s.Peak() / 1024, 9);
    const auto ratio = [](double a, double b) { return QString::number(a / b, 'f', 2); };
    out << "export / gbak backup:  time " << ratio(steps[2].Median(), steps[0].Median()) << ", cpu "
        << ratio(steps[2].MedianCpu(), steps[0].MedianCpu()) << ", memory " << ratio(steps[2].Peak(), steps[0].Peak())
        << "\n";
    out << "import / gbak restore: time " << ratio(steps[3].Median(), steps[1].Median()) << ", cpu "
        << ratio(steps[3].MedianCpu(), steps[1].MedianCpu()) << ", memory " << ratio(steps[3].Peak(), steps[1].Peak())
        << "\n";
    int files = 0;
    const qint64 folderBytes = FolderBytes(folder, &files);
    out << "database " << MB(QFileInfo(file).size()) << " MB; gbak backup " << MB(QFileInfo(backup).size())
        << " MB, restored " << MB(QFileInfo(restored).size()) << " MB; export main file "
        << MB(QFileInfo(mainFileOf(runs)).size()) << " MB, folder " << MB(folderBytes) << " MB in " << files
        << " files; imported database " << MB(QFileInfo(imported).size()) << " MB\n";
    out << "whole run " << total.elapsed() / 1000 << " s\n";
    return restoredCounts == source && importedCounts == source ? 0 : 1;
}
