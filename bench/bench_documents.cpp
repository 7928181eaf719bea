// A stored document file of 50 MB: taking it into the database (one zlib
// stream at level 9 through a work file into the blob) and writing it out
// again, with the wall time and the peak resident memory of each step.
// Both pass the file through in pieces, so that their memory does not grow
// with the file; for comparison the same blob read whole into memory, as a
// dataset reads a blob column, and a process that only connects.
//
// The file: 50 MB of mixed content (runs of German words, which compress
// well, between blocks of random bytes, which do not), in a copy of the
// template database. Every step runs in a process of its own (this program
// with "--step"), one after the other, so that each reports its own peak.
//
// Build and run:
//   cmake -S . -B build -G Ninja -DKC_BUILD_BENCH=ON ...
//   cmake --build build --target bench_documents
//   build/bench/bench_documents [MB]   (default 50)
#include "BenchSupport.h"

#include "archive/documents/DK_DocumentStore.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <random>

namespace {

// A line of /proc/self/status in KB ("VmHWM", "VmRSS").
long StatusKB(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name)) + 1).trimmed().split(' ').first().toLong();
    return -1;
}

// Runs one step and prints "<ms> <peak KB> <resident KB after connecting>":
// the peak is taken from the moment the connection stands (the engine's
// own memory at attach grows with the database file and is no part of the
// step).
int RunStep(const QString& step, const QString& db, const QString& file, const QString& work)
{
    BenchSession session(db);
    IBTransaction* tr = session.Tr.get();
    const long connected = StatusKB("VmRSS:");
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    bool done = true;
    if (step == QLatin1String("store")) {
        done = DocumentStore::CompressFile(file, work, &error);
        if (done) {
            IBSQL::Exec(tr, QStringLiteral("insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, REFTYP) values (1, 1, 'FIL', 'ALL')"));
            DocumentStore::WriteStoredFile(tr, 1, 1, work);
            tr->Commit();
            QFile::remove(work);
        }
    } else if (step == QLatin1String("extract")) {
        done = DocumentStore::ExtractStoredFile(tr, 1, 1, file + QStringLiteral(".back"), &error);
    } else if (step == QLatin1String("whole")) {
        const QByteArray blob =
            IBSQL::SelectValue(tr, QStringLiteral("select DOKFIL from T_DK00002 where MANDAT = 1 and DOKNUM = 1")).toByteArray();
        done = !blob.isEmpty();
    }
    QTextStream(stdout) << (done ? timer.elapsed() : -1) << ' ' << StatusKB("VmHWM:") << ' ' << connected << Qt::endl;
    if (!done)
        QTextStream(stderr) << error << Qt::endl;
    return done ? 0 : 1;
}

QByteArray Hash(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args.at(1) == QLatin1String("--step"))
        return RunStep(args.at(2), args.at(3), args.at(4), args.at(5));
    QTextStream out(stdout);
    const int megabytes = args.size() > 1 ? args.at(1).toInt() : 50;
    QTemporaryDir dir;
    qputenv("FIREBIRD_LOCK", dir.filePath(QStringLiteral("lock")).toLocal8Bit());
    const QString db = dir.filePath(QStringLiteral("bench.fdb"));
    if (!QFile::copy(QStringLiteral(KC_TEMPLATE_DB), db)) {
        out << "cannot copy the template database " << KC_TEMPLATE_DB << Qt::endl;
        return 1;
    }
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    // The file: word runs and random blocks of 64 KB in turn.
    const QString file = dir.filePath(QStringLiteral("daten.bin"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        std::mt19937 rnd(7);
        const qint64 total = qint64(megabytes) * 1024 * 1024;
        qint64 written = 0;
        for (int block = 0; written < total; ++block) {
            QByteArray chunk = block % 2 == 0 ? BenchWords(rnd, 64 * 1024) : QByteArray(64 * 1024, Qt::Uninitialized);
            if (block % 2 != 0)
                for (char& c : chunk)
                    c = char(rnd());
            chunk.truncate(int(std::min<qint64>(chunk.size(), total - written)));
            f.write(chunk);
            written += chunk.size();
        }
    }
    out << "file: " << megabytes << " MB, " << QFileInfo(file).size() << " bytes" << Qt::endl;
    const auto step = [&](const QString& name) -> QStringList {
        QProcess p;
        p.start(app.applicationFilePath(),
                {QStringLiteral("--step"), name, db, file, dir.filePath(QStringLiteral("Stream.zip"))});
        p.waitForFinished(-1);
        const QStringList figures = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (p.exitCode() != 0 || figures.size() != 3) {
            out << name << " failed: " << p.readAllStandardError() << Qt::endl;
            return {};
        }
        return figures;
    };
    const auto report = [&](const char* label, const QStringList& figures) {
        if (figures.size() == 3)
            out << qSetFieldWidth(34) << Qt::left << label << qSetFieldWidth(0) << figures.at(0) << " ms, peak "
                << figures.at(1).toLong() / 1024 << " MB (connected: " << figures.at(2).toLong() / 1024
                << " MB; the step added " << (figures.at(1).toLong() - figures.at(2).toLong()) / 1024 << " MB)"
                << Qt::endl;
    };
    report("connect only", step(QStringLiteral("idle")));
    report("store (compress + blob)", step(QStringLiteral("store")));
    {
        BenchSession session(db);
        const QByteArray stream = IBSQL::SelectValue(session.Tr.get(), QStringLiteral("select DOKFIL from T_DK00002")).toByteArray();
        out << "stored stream: " << stream.size() / 1024 << " KB, begins " << stream.left(2).toHex() << Qt::endl;
    }
    report("extract (blob + inflate)", step(QStringLiteral("extract")));
    report("blob read whole (comparison)", step(QStringLiteral("whole")));

    out << "round trip " << (Hash(file) == Hash(file + QStringLiteral(".back")) ? "identical" : "DIFFERS") << Qt::endl;
    return 0;
}
