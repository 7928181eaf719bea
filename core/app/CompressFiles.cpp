/*
 * Packs a list of files into one archive and unpacks it again, passing the contents through zlib
 * in chunks so that no file is held whole in memory. CompressFiles and DecompressFiles put
 * progress and messages around WriteArchiveFile and ReadArchiveFile, which handle the record heads
 * and give each content to ZlibCompressStream or ZlibDecompressStream. All of them share the
 * position of the archive device: after a stream it must stand where the next record begins.
 * Reasons of failure travel upwards as text in oError.
 */
#include "core/app/CompressFiles.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "platform/text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <zlib.h>

#include <memory>

namespace {

// Size of the input and of the output buffer; it must fit into zlib's avail fields, which are of
// type uInt.
constexpr qint64 ChunkSize = 64 * 1024;
// The longest name a record may declare.
constexpr qint64 NameLimit = 1024;
// The fewest bytes one record takes: three numbers, a name of one byte and
// the shortest zlib stream.
constexpr qint64 RecordMinimum = 3 * 8 + 1 + 8;
// deflate expands no more than about 1032 : 1.
constexpr qint64 InflateRatio = 1032;

// A caller that wants no reason passes null.
void SetError(QString* oError, const QString& iText)
{
    if (oError)
        *oError = iText;
}

// The literal is decoded as UTF-8, which the umlauts in the messages need.
QString FileText(const char* iFormat, const QString& iName)
{
    return TranslateFormatValue(QString::fromUtf8(iFormat), iName);
}

bool WriteInt64(QIODevice& iOut, qint64 iValue)
{
    // Fixes the byte order whatever the machine uses: 258 is stored as 02 01 and six zero bytes.
    const qint64 le = qToLittleEndian(iValue);
    return iOut.write(reinterpret_cast<const char*>(&le), 8) == 8;
}

// When fewer than eight bytes are left the result is false and oValue keeps its value.
bool ReadInt64(QIODevice& iIn, qint64& oValue)
{
    qint64 le = 0;
    if (iIn.read(reinterpret_cast<char*>(&le), 8) != 8)
        return false;
    oValue = qFromLittleEndian(le);
    return true;
}

// A name as the archive holds it: Windows-1252 where that takes every
// character, else UTF-8.
QByteArray ArchiveName(const QString& iName)
{
    QByteArray bytes;
    bytes.reserve(iName.size());
    for (QChar c : iName) {
        const int b = Windows1252Byte(c.unicode());
        // One character without a byte turns the whole name to UTF-8; converting just that
        // character would mix two encodings in one name.
        if (b < 0)
            return iName.toUtf8();
        bytes += char(b);
    }
    return bytes;
}

} // namespace

bool IsPlainFileName(const QString& iName)
{
    // Both dot names would pass the character test below, yet they mean the folder itself and its
    // parent.
    if (iName.isEmpty() || iName == QLatin1String(".") || iName == QLatin1String(".."))
        return false;
    for (QChar c : iName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    return true;
}

namespace {

// Owns the inflate state for one scope, so that each early return frees it. zs starts zeroed
// because inflateInit reads its allocator and input fields; inflateEnd runs only after a
// successful start.
struct TInflater {
    z_stream zs{};
    bool open = false;
    TInflater() { open = inflateInit(&zs) == Z_OK; }
    ~TInflater()
    {
        if (open)
            inflateEnd(&zs);
    }
};

// The same for compressing; a level zlib does not know leaves open false.
struct TDeflater {
    z_stream zs{};
    bool open = false;
    explicit TDeflater(int level) { open = deflateInit(&zs, level) == Z_OK; }
    ~TDeflater()
    {
        if (open)
            deflateEnd(&zs);
    }
};

} // namespace

// Setting 2 and values outside 0 to 3 reach the default branch, so an unknown setting still
// compresses.
int ZlibLevelOfSetting(int iLevel)
{
    switch (iLevel) {
    case 0:
        return Z_NO_COMPRESSION;
    case 1:
        return Z_BEST_SPEED;
    case 3:
        return Z_BEST_COMPRESSION;
    default:
        return Z_DEFAULT_COMPRESSION;
    }
}

// The outer loop feeds one chunk of input, the inner one empties the output until a call leaves
// room in the buffer, which shows that the chunk is used up. An empty input still gives a complete
// stream, because its first read already leads to Z_FINISH.
bool ZlibCompressStream(QIODevice& iInput, QIODevice& iOutput, int iZlibLevel, QString* oError)
{
    TDeflater deflater(iZlibLevel);
    if (!deflater.open) {
        SetError(oError, TranslateText(QStringLiteral("Die Komprimierung konnte nicht gestartet werden.")));
        return false;
    }
    z_stream& zs = deflater.zs;
    QByteArray in(ChunkSize, Qt::Uninitialized);
    QByteArray out(ChunkSize, Qt::Uninitialized);
    int flush = Z_NO_FLUSH;
    do {
        const qint64 n = iInput.read(in.data(), ChunkSize);
        if (n < 0) {
            SetError(oError, FileText("Die Datei \"%s\" kann nicht gelesen werden.", iInput.objectName()));
            return false;
        }
        // Only a read of 0 bytes is the end; a short read is just a smaller chunk. A file of
        // 102400 bytes can come as 65536, then 36864, then 0 bytes with Z_FINISH.
        flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = uInt(n);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = uInt(ChunkSize);
            deflate(&zs, flush);
            const qint64 have = ChunkSize - zs.avail_out;
            if (have > 0 && iOutput.write(out.constData(), have) != have) {
                SetError(oError, FileText("Die Datei \"%s\" kann nicht geschrieben werden.", iOutput.objectName()));
                return false;
            }
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    return true;
}

// Inflates round by round and reads new input only when the last chunk is used up. Bytes written
// before a failure stay in iOutput, so the caller has to discard them. If 65536 bytes were read
// and the stream ended after 500 of them, the position of a seekable input goes back by 65036.
bool ZlibDecompressStream(QIODevice& iInput, QIODevice& iOutput, qint64 iSize, QString* oError)
{
    const QString name = iOutput.objectName();
    TInflater inflater;
    if (!inflater.open) {
        SetError(oError, TranslateText(QStringLiteral("Die Dekomprimierung konnte nicht gestartet werden.")));
        return false;
    }
    z_stream& zs = inflater.zs;
    QByteArray in(ChunkSize, Qt::Uninitialized);
    QByteArray out(ChunkSize, Qt::Uninitialized);
    qint64 written = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (zs.avail_in == 0) {
            const qint64 n = iInput.read(in.data(), ChunkSize);
            if (n < 0) {
                SetError(oError, FileText("Die Datei \"%s\" kann nicht gelesen werden.", iInput.objectName()));
                return false;
            }
            if (n == 0) {
                SetError(oError, FileText("Die Datei \"%s\" im Archiv ist unvollständig.", name));
                return false;
            }
            zs.next_in = reinterpret_cast<Bytef*>(in.data());
            zs.avail_in = uInt(n);
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(ChunkSize);
        status = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR only means that this round made no progress for lack of input or room; the
        // next round supplies what was missing.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            SetError(oError, FileText("Die Daten der Datei \"%s\" im Archiv sind beschädigt.", name));
            return false;
        }
        const qint64 have = ChunkSize - zs.avail_out;
        // Not a byte beyond the declared size is written.
        if (iSize >= 0 && written + have > iSize) {
            SetError(oError, FileText("Die Datei \"%s\" im Archiv ist grösser als angegeben.", name));
            return false;
        }
        if (have > 0 && iOutput.write(out.constData(), have) != have) {
            SetError(oError, FileText("Die Datei \"%s\" kann nicht geschrieben werden.", name));
            return false;
        }
        written += have;
    }
    // Too many bytes already stopped the loop, too few show only here: 80 bytes against an iSize
    // of 100 fail although zlib reported no error.
    if (iSize >= 0 && written != iSize) {
        SetError(oError, FileText("Die Datei \"%s\" im Archiv ist unvollständig.", name));
        return false;
    }
    // What was read beyond the stream belongs to the next record.
    if (zs.avail_in > 0 && !iInput.isSequential() && !iInput.seek(iInput.pos() - zs.avail_in)) {
        SetError(oError, FileText("Die Datei \"%s\" kann nicht gelesen werden.", iInput.objectName()));
        return false;
    }
    return true;
}

// Writes from the current position if the archive is already open. After -1 it may hold half a
// record, so the caller must not commit it.
int WriteArchiveFile(QSaveFile& ioArchive, const QStringList& iFiles, int iLevel, QString* oError,
                     const std::function<void()>& iStep)
{
    // The one failure that sets no reason.
    if (iFiles.isEmpty())
        return -1;
    const QString archiveName = QFileInfo(ioArchive.fileName()).fileName();
    ioArchive.setObjectName(archiveName);
    if (!ioArchive.isOpen() && !ioArchive.open(QIODevice::WriteOnly)) {
        SetError(oError, FileText("Die Datei \"%s\" kann nicht geschrieben werden.", archiveName));
        return -1;
    }
    const auto writeFailed = [&] {
        SetError(oError, FileText("Die Datei \"%s\" kann nicht geschrieben werden.", archiveName));
        return -1;
    };
    // The count is written before any file is opened, so an unreadable file has to end the whole
    // run; skipping it would make the count wrong.
    if (!WriteInt64(ioArchive, iFiles.size()))
        return writeFailed();
    int count = 0;
    for (const QString& path : iFiles) {
        const QFileInfo info(path);
        QFile file(path);
        // ZlibCompressStream takes the name for its read error from here.
        file.setObjectName(info.fileName());
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            SetError(oError, FileText("Die Datei \"%s\" kann nicht gelesen werden.", path));
            return -1;
        }
        // Only the name without its folder is stored. The files of one list need different names,
        // since ReadArchiveFile refuses a name given twice.
        const QByteArray name = ArchiveName(info.fileName());
        if (!WriteInt64(ioArchive, name.size()) || ioArchive.write(name) != name.size()
            || !WriteInt64(ioArchive, file.size()))
            return writeFailed();
        if (!ZlibCompressStream(file, ioArchive, ZlibLevelOfSetting(iLevel), oError))
            return -1;
        ++count;
        if (iStep)
            iStep();
    }
    return count;
}

// Tests each declared number against the rest of the file before using it. Each target goes
// through a QSaveFile, so nothing appears under its name until its stream has been checked in
// full.
int ReadArchiveFile(const QString& iArchive, const QString& iFolder, QString* oError,
                    const std::function<void(qint64)>& iStart, const std::function<void()>& iStep)
{
    QFile archive(iArchive);
    archive.setObjectName(QFileInfo(iArchive).fileName());
    if (!archive.open(QIODevice::ReadOnly)) {
        SetError(oError, FileText("Die Datei \"%s\" kann nicht gelesen werden.", iArchive));
        return -1;
    }
    QStringList written;
    // Also removes files that replaced existing ones; their former content does not come back.
    const auto fail = [&](const QString& iReason) {
        for (const QString& path : written)
            QFile::remove(path);
        SetError(oError, iReason);
        return -1;
    };
    const QString badLength = TranslateText(QStringLiteral("Eine Längenangabe im Archiv passt nicht zur Datei."));
    const auto left = [&archive] { return archive.size() - archive.pos(); };
    qint64 count = 0;
    // Refuses an impossible count before the progress starts: a record takes at least 33 bytes, so
    // 330 remaining bytes allow at most 10.
    if (!ReadInt64(archive, count) || count < 0 || count > left() / RecordMinimum)
        return fail(badLength);
    if (iStart)
        iStart(count);
    QSet<QString> names;
    for (qint64 i = 0; i < count; ++i) {
        qint64 nameLength = 0;
        // The 16 bytes kept free are the size number and the shortest stream, which must still
        // follow: with 50 bytes left the name may take 34.
        if (!ReadInt64(archive, nameLength) || nameLength <= 0 || nameLength > NameLimit
            || nameLength > left() - 2 * 8)
            return fail(badLength);
        const QString name = DecodeWithoutMark(archive.read(nameLength));
        if (!IsPlainFileName(name))
            return fail(FileText("Der Name \"%s\" im Archiv ist kein einfacher Dateiname.", name));
        // A second record of the same name would replace the file just unpacked.
        if (names.contains(name))
            return fail(FileText("Die Datei \"%s\" kommt im Archiv mehrmals vor.", name));
        names.insert(name);
        qint64 size = 0;
        // Stops a size the remaining bytes could not inflate to before a file is opened: 99 bytes
        // left allow 100 * 1032 = 103200.
        if (!ReadInt64(archive, size) || size < 0 || size > (left() + 1) * InflateRatio)
            return fail(badLength);
        const QString target = QDir(iFolder).filePath(name);
        QSaveFile file(target);
        file.setObjectName(name);
        if (!file.open(QIODevice::WriteOnly))
            return fail(FileText("Die Datei \"%s\" kann nicht geschrieben werden.", target));
        QString reason;
        if (!ZlibDecompressStream(archive, file, size, &reason)) {
            // Without a commit, a file already standing at the target stays as it was.
            file.cancelWriting();
            return fail(reason);
        }
        if (!file.commit())
            return fail(FileText("Die Datei \"%s\" kann nicht geschrieben werden.", target));
        written << target;
        if (iStep)
            iStep();
    }
    // This test works because ZlibDecompressStream steps back over what its last chunk read beyond
    // the stream.
    if (left() != 0)
        return fail(TranslateText(QStringLiteral("Hinter der letzten Datei des Archivs folgen weitere Daten.")));
    return int(count);
}

QString CompressFailedText(const QString& iArchive, const QString& iReason)
{
    QString text = TranslateFormatValue(QStringLiteral("Fehler beim Komprimieren der Datei \"%s\"."), iArchive);
    if (!iReason.isEmpty())
        text += QLatin1Char('\n') + iReason;
    return text;
}

QString DecompressFailedText(const QString& iArchive, const QString& iReason)
{
    QString text = TranslateFormatValue(QStringLiteral("Fehler beim Dekomprimieren der Datei \"%s\"."), iArchive);
    if (!iReason.isEmpty())
        text += QLatin1Char('\n') + iReason;
    return text;
}

int CompressFiles(const QString& iArchive, const QStringList& iFiles, int iLevel)
{
    // An empty list returns silently, without a message.
    if (iFiles.isEmpty())
        return -1;
    QString reason;
    int count = -1;
    {
        // The inner block destroys the bar and the archive object before the message is shown. An
        // archive not committed by then is discarded by QSaveFile.
        TProgressBarScope bar(int(iFiles.size()), false, TranslateText(QStringLiteral("Dateien komprimieren")));
        QSaveFile archive(iArchive);
        count = WriteArchiveFile(archive, iFiles, iLevel, &reason, [&bar] { bar.NextStep(); });
        // The commit can fail even after all writes succeeded, for instance when the target cannot
        // be replaced.
        if (count >= 0 && !archive.commit()) {
            count = -1;
            reason = TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."), iArchive);
        }
    }
    if (count < 0)
        ShowMessage(CompressFailedText(iArchive, reason));
    return count;
}

int DecompressFiles(const QString& iArchive, const QString& iFolder)
{
    if (!QFileInfo(iArchive).isFile()) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Datei \"%s\" nicht gefunden."), iArchive));
        return -1;
    }
    QString reason;
    int count = -1;
    {
        // The number of files is known only after the head of the archive is read, so the start
        // callback makes the bar. ReadArchiveFile calls it before the first step, which is why the
        // step callback can use bar untested.
        std::unique_ptr<TProgressBarScope> bar;
        count = ReadArchiveFile(
            iArchive, iFolder, &reason,
            [&bar](qint64 n) {
                bar = std::make_unique<TProgressBarScope>(int(std::min<qint64>(n, INT_MAX)), false,
                                                          TranslateText(QStringLiteral("Dateien dekomprimieren")));
            },
            [&bar] { bar->NextStep(); });
    }
    if (count < 0)
        ShowMessage(DecompressFailedText(iArchive, reason));
    return count;
}
