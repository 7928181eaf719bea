// The address import from a delimited text file beside isql-fb loading the
// same rows (inserts in one transaction) on a copy of the same database:
// wall time of each, and the import's peak memory for the file and for a
// file a tenth of its size (which should be about the same). Each run in a
// process of its own, on the same cores.
//
//   bench_importaddress [rows]   (default 100 000)
//
// Debug build, 100 000 rows, both on cores 0 and 1 of a shared machine:
// import 53.0 s, isql-fb 51.2 s (ratio 1.04); peak memory 73 MB for the
// file, 64 MB for a tenth of it.
#include "BenchSupport.h"

#include "platform/ib/IBDatabase.h"
#include "sync/import/EX_ImportAddressWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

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
QString Sql(const QString& s) { return s.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// The CSV file (UTF-8, semicolons, quotes where a field holds one) and the
// isql-fb script of the same rows.
void WriteFiles(int rows, const QString& csv, const QString& sql)
{
    std::mt19937 rnd(11);
    QFile c(csv), s(sql);
    c.open(QIODevice::WriteOnly);
    s.open(QIODevice::WriteOnly);
    QTextStream co(&c), so(&s);
    co << "Nachname;Vorname;Firma;Straße;PLZ;Ort;Telefon;E-Mail\r\n";
    so << "set autoddl off;\n";
    for (int i = 0; i < rows; ++i) {
        const TRow r = MakeRow(rnd, i);
        co << r.Name << ';' << r.First << ';' << (r.Company.isEmpty() ? QString() : Quoted(r.Company)) << ';' << r.Street << ';'
           << r.Postcode << ';' << r.City << ';' << r.Phone << ';' << r.Mail << "\r\n";
        so << "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, SYSUSR, SYSDAT, PRIVAT, HAUADR, ALY_01, TLY_01, TLY_02, TLY_03, "
              "TLY_04, ELY_01, WLY_01, NACNAM, VORNAM, FIRNAM, ADA_01, PLZ_01, ORT_01, TEL_01, EMA_01) values (1, "
           << 1000 + i << ", -1, 'SYSDBA', current_timestamp, 'F', 1, 1, 1, 4, 6, 9, 1, 1, " << Sql(r.Name) << ", "
           << Sql(r.First) << ", " << Sql(r.Company) << ", " << Sql(r.Street) << ", " << Sql(r.Postcode) << ", " << Sql(r.City)
           << ", " << Sql(r.Phone) << ", " << Sql(r.Mail) << ");\n";
    }
    so << "commit;\n";
}

// The child: imports csv into db; prints "ms peakKB lines errors".
int RunImport(const QString& db, const QString& csv)
{
    BenchSession s(db);
    TImportAddressSettings settings;
    settings.File = csv;
    settings.Separator = ';';
    const char* fields[] = {"NACNAM", "VORNAM", "FIRNAM", "ADA_01", "PLZ_01", "ORT_01", "TEL_01", "EMA_01"};
    for (int i = 0; i < 8; ++i)
        settings.Columns[ImportFieldIndex(QLatin1String(fields[i]))] = i + 1;
    TImportAddressRun run(s.Tr.get(), 1, QStringLiteral("SYSDBA"));
    QElapsedTimer t;
    t.start();
    const TImportAddressResult r = run.Run(settings);
    const qint64 ms = t.elapsed();
    QTextStream(stdout) << ms << ' ' << BenchPeakKB() << ' ' << r.Lines << ' ' << r.Errors << ' ' << (r.Done ? "done" : "failed")
                        << '\n';
    return r.Done ? 0 : 1;
}

QStringList Child(const QStringList& args, QTextStream& out)
{
    QProcess p;
    p.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), QStringLiteral("0,1")} + args);
    p.waitForFinished(-1);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0)
        out << "failed: " << args.join(u' ') << "\n" << text << QString::fromUtf8(p.readAllStandardError()) << "\n";
    return text.trimmed().split(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--import") {
        QCoreApplication app(argc, argv);
        return RunImport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const int rows = std::max(1000, argc > 1 ? QByteArray(argv[1]).toInt() : 100000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("adressen.csv"));
    const QString small = dir.filePath(QStringLiteral("klein.csv"));
    const QString sql = dir.filePath(QStringLiteral("adressen.sql"));
    WriteFiles(rows, csv, sql);
    WriteFiles(rows / 10, small, dir.filePath(QStringLiteral("klein.sql")));
    const auto copy = [&](const QString& name) {
        const QString f = dir.filePath(name);
        QFile::copy(QStringLiteral(KC_TEMPLATE_DB), f);
        QFile(f).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return f;
    };
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList smallRun = Child({self, QStringLiteral("--import"), copy(QStringLiteral("a.fdb")), small}, out);
    const QStringList ours = Child({self, QStringLiteral("--import"), copy(QStringLiteral("b.fdb")), csv}, out);
    QElapsedTimer t;
    t.start();
    Child({QStringLiteral("isql-fb"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
           QStringLiteral("-q"), QStringLiteral("-i"), sql, copy(QStringLiteral("c.fdb"))},
          out);
    const qint64 isqlMs = t.elapsed();
    out << rows << " addresses: import " << ours.value(0) << " ms (" << ours.value(2) << " lines, " << ours.value(3)
        << " errors, " << ours.value(4) << "), isql-fb " << isqlMs << " ms, ratio "
        << QString::number(ours.value(0).toDouble() / qMax<qint64>(1, isqlMs), 'f', 2) << "\n";
    out << "peak memory: " << ours.value(1) << " KB for " << rows << " rows, " << smallRun.value(1) << " KB for " << rows / 10
        << " rows\n";
    return 0;
}
