// Archive files of zlib streams: the format byte for byte, a round trip with
// an empty file, and archives that must be refused (names with folder parts,
// lengths that do not fit the file, streams cut off or longer than declared)
// without leaving a file behind; packing replaces an old archive only once
// the new one is complete.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/app/CompressFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Eight bytes, least significant first whatever the host's byte order. The count, name lengths and
// sizes of an archive all have this form: Int64(2) is a 02 followed by seven zero bytes, Int64(-1)
// is eight FF bytes.
QByteArray Int64(qint64 v)
{
    const qint64 le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&le), 8);
}

// Compresses in memory with the same routine family that the archive code is tested with. A failed
// compression gives an empty array, not a failed test.
QByteArray Stream(const QByteArray& content, int level = 6)
{
    QBuffer in;
    // The data must be set before the buffer is opened, as QBuffer ignores setData() on an open
    // device.
    in.setData(content);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!ZlibCompressStream(in, out, level))
        return {};
    return out.data();
}

// One record of an archive: name, declared size, stream.
QByteArray Record(const QByteArray& name, qint64 size, const QByteArray& stream)
{
    // The name length is true, but the size is taken as given and never compared with the stream,
    // so a test can declare 3 or 6 for a stream of 5 bytes.
    return Int64(name.size()) + name + Int64(size) + stream;
}

// Replaces what the file held before. A failed check marks the test as failed but only leaves this
// helper, so the caller may run on.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads like an empty one. Where the difference matters, the caller
// has to check that the file exists.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCompressFiles : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString Path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    // Runs before each test function and each data row, so no row sees the files of another. It
    // hides the base's init(), which therefore has to be called here.
    void init()
    {
        TestBase::init();
        m_dir = std::make_unique<QTemporaryDir>();
        QDir(m_dir->path()).mkdir("in");
        QDir(m_dir->path()).mkdir("out");
    }
    void cleanup() { m_dir.reset(); }

    void formatAndRoundTrip_data()
    {
        QTest::addColumn<int>("level");
        for (int level = 0; level <= 3; ++level)
            QTest::newRow(qPrintable(QString("level %1").arg(level))) << level;
    }
    void formatAndRoundTrip()
    {
        QFETCH(int, level);
        QByteArray big;
        // The pattern repeats every 251 bytes, a prime, so it never lines up with blocks of a
        // power of two: the byte at 4096 is 80, not 0. A block lost, doubled or swapped would
        // change the content.
        for (int i = 0; i < 300000; ++i)
            big += char(i % 251);
        const QList<QPair<QString, QByteArray>> files = {
            {"leer.eml", QByteArray()}, {"Grüße.txt", "Hallo Welt\r\n"}, {"gross.bin", big}};
        QStringList paths;
        for (const auto& [name, content] : files) {
            Write(Path("in/" + name), content);
            paths << Path("in/" + name);
        }
        KcTest::BoxAnswerer boxes;
        QCOMPARE(CompressFiles(Path("a.emails"), paths, level), 3);
        QVERIFY(boxes.Texts.isEmpty());

        // N, then per file: name length, name (Windows-1252), size, one zlib
        // stream; the next record right behind the stream.
        QFile archive(Path("a.emails"));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // Each call consumes eight bytes, so the calls below must follow the order of the fields.
        const auto int64 = [&archive] { return qFromLittleEndian<qint64>(archive.read(8).constData()); };
        QCOMPARE(int64(), qint64(3));
        for (const auto& [name, content] : files) {
            const qint64 length = int64();
            const QByteArray bytes = archive.read(length);
            // The length counts encoded bytes: "Grüße.txt" takes 9 here, where UTF-8 would need
            // 11. The literal is split because the hex escape would otherwise swallow the
            // following "e".
            QCOMPARE(bytes, name == "Grüße.txt" ? QByteArray("Gr\xFC\xDF" "e.txt") : name.toLatin1());
            QCOMPARE(int64(), qint64(content.size()));
            // peek() leaves the byte for the decompression. The empty file passes here too, so it
            // also has a stream of its own.
            QCOMPARE(uchar(archive.peek(1).at(0)), uchar(0x78)); // the zlib header
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            // Must stop exactly behind the stream, though it reads from a device holding more
            // records: the next length is read from that position, and atEnd() checks the last
            // one.
            QVERIFY(ZlibDecompressStream(archive, out, content.size()));
            QCOMPARE(out.data(), content);
        }
        QVERIFY(archive.atEnd());
        archive.close();

        QCOMPARE(DecompressFiles(Path("a.emails"), Path("out")), 3);
        for (const auto& [name, content] : files) {
            // Needed for the empty file, whose content alone would also match a missing one.
            QVERIFY2(QFileInfo(Path("out/" + name)).isFile(), qPrintable(name));
            QCOMPARE(Read(Path("out/" + name)), content);
        }
    }

    void emptyListWritesNothing()
    {
        QCOMPARE(CompressFiles(Path("a.emails"), {}, 2), -1);
        QVERIFY(!QFile::exists(Path("a.emails")));
    }

    void damagedArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("reason");
        const QByteArray hello = Stream("Hallo");
        // Most rows put this valid record first, so the refusal comes at the second one and the
        // test shows that "gut.txt" does not stay behind either.
        const QByteArray good = Record("gut.txt", 5, hello);
        QTest::newRow("parent folder") << Int64(2) + good + Record("../boese.txt", 5, hello) << "Der Name \"../boese.txt\"";
        QTest::newRow("folder part") << Int64(2) + good + Record("sub/boese.txt", 5, hello) << "Der Name \"sub/boese.txt\"";
        QTest::newRow("Windows folder part") << Int64(2) + good + Record("..\\boese.txt", 5, hello) << "Der Name";
        QTest::newRow("absolute path") << Int64(2) + good + Record("/tmp/boese.txt", 5, hello) << "Der Name";
        QTest::newRow("dot dot alone") << Int64(2) + good + Record("..", 5, hello) << "Der Name \"..\"";
        QTest::newRow("name twice") << Int64(2) + good + good << "mehrmals";
        // Declares 2^40 bytes for a stream of a few bytes. The shift needs qint64, since 40
        // exceeds the width of an int.
        QTest::newRow("size far beyond the file") << Int64(2) + good + Record("gross.txt", qint64(1) << 40, hello)
                                                  << "Längenangabe";
        QTest::newRow("declared size too large") << Int64(2) + good + Record("mehr.txt", 6, hello) << "unvollständig";
        QTest::newRow("stream longer than declared")
            << Int64(2) + good + Record("kurz.txt", 3, hello) << "grösser als angegeben";
        // A zlib stream ends in a four-byte checksum. Without the last three bytes it is
        // incomplete, even if all five characters could be unpacked.
        QTest::newRow("truncated stream") << Int64(2) + good + Record("ab.txt", 5, hello.left(hello.size() - 3))
                                          << "unvollständig";
        // 0x55 cannot start a zlib stream: its low four bits are 5, where deflate requires 8.
        QTest::newRow("damaged stream") << Int64(2) + good + Record("kaputt.txt", 5, QByteArray(12, '\x55'))
                                        << "beschädigt";
        QTest::newRow("name length beyond the file") << Int64(2) + good + Int64(1000) + "x" << "Längenangabe";
        QTest::newRow("count beyond the file") << Int64(1000) + good << "Längenangabe";
        QTest::newRow("negative count") << Int64(-1) << "Längenangabe";
        QTest::newRow("bytes after the last file") << Int64(1) + good + "x" << "weitere Daten";
    }
    void damagedArchivesAreRefused()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, reason);
        Write(Path("d.emails"), archive);
        // A file from before the call must survive, so clearing the whole target folder after an
        // error would fail the test.
        Write(Path("out/alt.txt"), "bleibt");
        KcTest::BoxAnswerer boxes;
        QCOMPARE(DecompressFiles(Path("d.emails"), Path("out")), -1);
        // The message names the archive and why; nothing new is left behind.
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts[0].startsWith("Fehler beim Dekomprimieren der Datei \"" + Path("d.emails") + "\"."),
                 qPrintable(boxes.Texts[0]));
        QVERIFY2(boxes.Texts[0].contains(reason), qPrintable(boxes.Texts[0]));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // noticed.
        QCOMPARE(QDir(Path("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"alt.txt"}));
        // "../boese.txt", taken from "out", would land here, outside the folder listed above.
        QVERIFY(!QFile::exists(m_dir->filePath("boese.txt")));
        QVERIFY(!QFile::exists("/tmp/boese.txt"));
    }

    void missingArchiveIsNamed()
    {
        KcTest::BoxAnswerer boxes;
        QCOMPARE(DecompressFiles(Path("fehlt.emails"), Path("out")), -1);
        QCOMPARE(boxes.Texts, QStringList({"Datei \"" + Path("fehlt.emails") + "\" nicht gefunden."}));
    }

    void failedPackingKeepsTheOldArchive()
    {
        Write(Path("in/a.txt"), "a");
        Write(Path("in/c.txt"), "c");
        QVERIFY(CompressFiles(Path("a.emails"), {Path("in/a.txt")}, 2) == 1);
        const QByteArray old = Read(Path("a.emails"));
        // The second file cannot be read (a folder of that name): the
        // packing stops there.
        QDir(Path("in")).mkdir("b.txt");
        KcTest::BoxAnswerer boxes;
        QCOMPARE(CompressFiles(Path("a.emails"), {Path("in/a.txt"), Path("in/b.txt"), Path("in/c.txt")}, 2), -1);
        QCOMPARE(Read(Path("a.emails")), old);
        // The folders "in" and "out" are not listed, so the old archive must be the only file: a
        // partly written new one would show up beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.emails"}));
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY(boxes.Texts[0].startsWith("Fehler beim Komprimieren der Datei \"" + Path("a.emails") + "\"."));
        // The message has to name the file that stopped the packing, not just the archive.
        QVERIFY2(boxes.Texts[0].contains(Path("in/b.txt")), qPrintable(boxes.Texts[0]));
    }
};

KC_TEST_MAIN(TestCompressFiles)
#include "tst_compressfiles.moc"
