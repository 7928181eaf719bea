// The address import from a delimited text file as the user runs it, beside
// the same rows written by one prepared insert straight through the client
// library: the import's statement (the same columns), prepared once, each
// record's values bound and run, one block of address numbers and one
// commit, as the import does.
// The import is timed the user's way: its dialog ("Adressen aus Textdatei
// importieren") open with the file named and its columns mapped, from the
// click on "Importieren" to the box with the result on the screen (the
// progress window and the log of every line on the way). The reference is timed from
// opening the file to its commit. Each run is a process of its own (this
// program again) on a fresh copy of the template database, logged in before
// its clock starts. The two take turns, after one run of each not counted,
// so that both are warm and meet the same load of the machine; the ratio of
// the medians and of the best, and the processor time of the whole
// processes. After each run the tenant's addresses are counted: both wrote
// as many. Then the import's peak memory for the file beside a file a tenth
// its size (which should be about the same) and the reference's.
//
//   bench_importaddress [rows] [runs]   (default 100 000, 3; at least 1 000 rows; offscreen)
//
// Release, 100 000 rows, 3 runs in turn, load 1.2 to 1.7 on 8 cores
// (18.12.2026): from the click on "Importieren" to the result shown 13.4 s
// beside 11.8 s (medians, 1.14x; the best 12.8 s beside 11.0 s); processor
// time of the whole processes 12.1 s beside 10.7 s (1.13x); peak memory
// 83 MB for the file, 74 MB for a tenth of it (the reference, which reads
// the whole file at once, 97 MB).
// Before the dialog was driven, each process was timed whole from outside
// (load 11 to 13 on 8 shared cores): the import 27.5 s beside 25.7 s.
// Earlier figures set the import, timed inside its process, beside isql-fb
// running a script of 100 000 inserts, each prepared anew, timed with the
// start of isql-fb: that flattered the import.
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "sync/import/EX_ImportAddress.h"
#include "sync/import/EX_ImportAddressWork.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <random>

using namespace Exchange;

namespace {

struct TRow {
    QString Name, First, Company, Street, Postcode, City, Phone, Mail;
};

TRow MakeRow(std::mt19937& rnd, int i)
{
    static const QStringList names = {"Müller", "Schäfer", "Weiß", "O'Neill", "Köhler", "Schmidt", "Groß", "Bäcker"};
    static const QStringList firsts = {"Jürgen", "Anna", "Björn", "Eva", "Sören", "Lea"};
    static const QStringList cities = {"Köln", "München", "Düsseldorf", "Berlin", "Lübeck"};
    TRow r;
    r.Name = names[int(rnd() % names.size())] + QString::number(i % 977);
    r.First = firsts[int(rnd() % firsts.size())];
    r.Company = i % 3 ? QStringLiteral("Firma %1; Söhne & Co").arg(i % 5000) : QString();
    r.Street = QStringLiteral("Hauptstraße %1").arg(1 + i % 200);
    r.Postcode = QStringLiteral("%1").arg(10000 + i % 89999, 5, 10, QLatin1Char('0'));
    r.City = cities[int(rnd() % cities.size())];
    r.Phone = QStringLiteral("+49 221 %1").arg(100000 + i);
    r.Mail = QStringLiteral("person%1@example.org").arg(i);
    return r;
}

QString Quoted(const QString& s) { return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// The file's columns, in their order.
const char* const Columns[] = {"NACNAM", "VORNAM", "FIRNAM", "ADA_01", "PLZ_01", "ORT_01", "TEL_01", "EMA_01"};
constexpr int ColumnCount = int(std::size(Columns));

// The CSV file: UTF-8, semicolons, lines ending in CR LF, a header line,
// quotes where a field holds a semicolon.
void WriteFile(int rows, const QString& csv)
{
    std::mt19937 rnd(11);
    QFile c(csv);
    c.open(QIODevice::WriteOnly);
    QTextStream co(&c);
    co << "Nachname;Vorname;Firma;Straße;PLZ;Ort;Telefon;E-Mail\r\n";
    for (int i = 0; i < rows; ++i) {
        const TRow r = MakeRow(rnd, i);
        co << r.Name << ';' << r.First << ';' << (r.Company.isEmpty() ? QString() : Quoted(r.Company)) << ';' << r.Street << ';'
           << r.Postcode << ';' << r.City << ';' << r.Phone << ';' << r.Mail << "\r\n";
    }
}

// A child's time in ms, written to a file for the parent.
void WriteTime(const QString& file, qint64 ms)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray::number(ms));
}

// The child: the import of csv into db through its dialog, the columns
// mapped as a user maps them, from the click on "Importieren" to the result
// box shown (then closed). Quiet; a failed run or a record with an error
// says so and ends with 1.
int RunImport(const QString& db, const QString& csv, const QString& timeFile)
{
    BenchSession s(db);
    BenchBindProgram(s.Db.get(), s.Tr.get());
    TEX_ImportAddress_Form dialog;
    dialog.EditFile->setText(csv);
    dialog.EditSeparator->setCurrentIndex(dialog.EditSeparator->findData(int(';')));
    for (int i = 0; i < ColumnCount; ++i)
        dialog.findChild<QComboBox*>(QLatin1String(Columns[i]))->setCurrentIndex(i + 1);
    dialog.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    qint64 ms = -1;
    QString result;
    // The result box is modal: it is seen from a timer while it waits.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || ms >= 0)
            return;
        box->repaint();
        ms = timer.elapsed();
        result = box->text();
        box->accept();
    });
    watch.start(1);
    timer.start();
    dialog.ButtonImport->click();
    watch.stop();
    BenchUnbindProgram();
    if (ms < 0 || !result.endsWith(QStringLiteral("\n0 Zeile(n) mit Fehlern"))) {
        QTextStream(stderr) << "import: " << (ms < 0 ? QStringLiteral("no result shown") : result) << '\n';
        return 1;
    }
    WriteTime(timeFile, ms);
    return 0;
}

// One record of the file split at its semicolons; a field in quotes keeps
// its semicolons, a doubled quote in it is one.
QStringList SplitRecord(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted && c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
            field += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(';') && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// The child of the reference: the same rows into db by the import's insert
// (the same columns, the same fixed values, the file's fields bound as
// they stand, an empty one as null), prepared once, its address numbers
// drawn as one block, committed once.
int RunReference(const QString& db, const QString& csv, const QString& timeFile)
{
    BenchSession s(db);
    IBTransaction* tr = s.Tr.get();
    QElapsedTimer timer;
    timer.start();
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lines.removeFirst(); // the header
    int adrnum = IBSQL::SelectValue(tr, QStringLiteral("select ADRNUM from P_AD00001R(1, :N)"),
                                    {{QStringLiteral("N"), int(lines.size())}})
                     .toInt();
    QStringList columns = QStringLiteral("MANDAT ADRNUM PARNUM SYSUSR SYSDAT PRIVAT HAUADR ALY_01 TLY_01 TLY_02 "
                                         "TLY_03 TLY_04 ELY_01 WLY_01")
                              .split(QLatin1Char(' '));
    const QVariantList fixed = {1, 0, -1, QStringLiteral("SYSDBA"), QVariant(), QStringLiteral("F"), 1, 1, 1, 4, 6, 9, 1, 1};
    for (const TImportField& f : ImportFields())
        columns << QLatin1String(f.FLDNAM);
    IBSQL insert(tr);
    insert.SetSQL(QStringLiteral("insert into T_AD00001 (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (")
                  + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')'));
    insert.Prepare();
    for (int i = 0; i < columns.size(); ++i)
        insert.SetParam(i, i < fixed.size() ? fixed[i] : QVariant());
    int parameter[ColumnCount];
    for (int i = 0; i < ColumnCount; ++i)
        parameter[i] = int(fixed.size()) + ImportFieldIndex(QLatin1String(Columns[i]));
    for (const QString& line : lines) {
        const QStringList fields = SplitRecord(line);
        insert.SetParam(1, adrnum++);
        insert.SetParam(4, QDateTime::currentDateTime());
        for (int i = 0; i < ColumnCount; ++i) {
            const QString value = fields.value(i).trimmed();
            insert.SetParam(parameter[i], value.isEmpty() ? QVariant() : QVariant(value));
        }
        insert.ExecQuery();
    }
    tr->Commit();
    WriteTime(timeFile, timer.elapsed());
    return 0;
}

// The addresses of tenant 1 in the database.
int Addresses(const QString& file)
{
    BenchSession s(file);
    return IBSQL::SelectValue(s.Tr.get(), QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1")).toInt();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    if (argc >= 5 && QByteArray(argv[1]) == "--import")
        return RunImport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc >= 5 && QByteArray(argv[1]) == "--reference")
        return RunReference(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    const int rows = std::max(1000, argc > 1 ? QByteArray(argv[1]).toInt() : 100000);
    const int runs = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 3);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("adressen.csv"));
    const QString small = dir.filePath(QStringLiteral("klein.csv"));
    WriteFile(rows, csv);
    WriteFile(rows / 10, small);
    const QString self = QCoreApplication::applicationFilePath();
    // A fresh copy of the template for each run.
    const auto fresh = [&] {
        const QString db = dir.filePath(QStringLiteral("run.fdb"));
        QFile::remove(db);
        QFile::copy(QStringLiteral(KC_TEMPLATE_DB), db);
        QFile(db).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return db;
    };
    const int before = Addresses(fresh());

    // One run of a kind: its time as the child took it, its whole process's
    // processor time and peak memory, then its addresses counted.
    QList<int> written[2];
    QList<qint64> cpu[2];
    long peak[2] = {0, 0};
    bool failed = false;
    const auto run = [&](int kind, const QString& option) {
        const QString db = fresh();
        const QString timeFile = dir.filePath(QStringLiteral("time.txt"));
        QFile::remove(timeFile);
        const TMeasured m = RunMeasured(self, {option, db, csv, timeFile});
        QFile time(timeFile);
        const qint64 ms = time.open(QIODevice::ReadOnly) ? time.readAll().toLongLong() : -1;
        if (!m.Ok || ms < 0) {
            out << "failed: " << option << '\n';
            failed = true;
        }
        written[kind] << Addresses(db) - before;
        cpu[kind] << qint64(m.CpuSeconds * 1000);
        peak[kind] = std::max(peak[kind], m.PeakKB);
        return ms;
    };
    const QString load = BenchLoad();
    const TInTurn times = InTurn(
        runs, [&] { return run(0, QStringLiteral("--import")); }, [&] { return run(1, QStringLiteral("--reference")); });
    const TInTurn cpuTimes{cpu[0].mid(1), cpu[1].mid(1)};
    out << rows << " addresses from a CSV file, each run a process of its own on a fresh copy of the template, "
        << runs << " runs in turn after one of each (load " << load << " before, " << BenchLoad() << " after):\n"
        << "  the dialog, from the click on \"Importieren\" to the result shown, beside one prepared insert through "
           "the client library from opening the file to the commit: "
        << RatioText(times) << '\n'
        << "  processor time of the whole processes: " << RatioText(cpuTimes) << '\n';
    const auto counts = [](const QList<int>& list) {
        QStringList texts;
        for (const int n : list)
            texts << QString::number(n);
        return texts.join(QLatin1Char(' '));
    };
    out << "  addresses written per run: the import " << counts(written[0]) << ", the reference " << counts(written[1]) << '\n';
    const TMeasured smallRun =
        RunMeasured(self, {QStringLiteral("--import"), fresh(), small, dir.filePath(QStringLiteral("time.txt"))});
    failed = failed || !smallRun.Ok;
    const long peakSmall = smallRun.PeakKB;
    out << "  peak memory: the import " << peak[0] / 1024 << " MB for " << rows << " rows, " << peakSmall / 1024 << " MB for "
        << rows / 10 << " rows; the reference " << peak[1] / 1024 << " MB\n";
    const bool same = std::all_of(written[0].begin(), written[0].end(), [&](int n) { return n == rows; })
                      && std::all_of(written[1].begin(), written[1].end(), [&](int n) { return n == rows; });
    if (!same)
        out << "the runs did not each write " << rows << " addresses\n";
    return failed || !same ? 1 : 0;
}
