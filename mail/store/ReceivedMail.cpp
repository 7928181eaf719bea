/*
 * Streams an incoming message into a new file, leaving out chosen header fields on the way.
 * Written bytes are cut into lines; header lines are held back until the header ends, then
 * filtered, and everything passes through m_dots into an output buffer that is flushed in blocks.
 * Finish must be called last, since it pushes out what is still held; until it succeeds, the
 * destructor deletes the file. The functions at the end sync files or a folder afterwards.
 */
#include "mail/store/ReceivedMail.h"

#include "core/language/Global_Language.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {
constexpr qsizetype BlockSize = 1 << 16;
// A header block beyond this is no header block: it is written as it came.
constexpr qsizetype MaxHeaderSize = 1 << 20;
} // namespace

TReceivedMailFile::TReceivedMailFile(const QString& iFileName, const QByteArrayList& iDropFields)
    : m_file(iFileName), m_drop(iDropFields)
{
    // NewOnly makes the open fail if the file already exists. The device itself is opened only
    // when the file was, so writes to a failed object are refused and errorString tells why.
    if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        QIODevice::open(QIODevice::WriteOnly);
    else
        setErrorString(m_file.errorString());
}

TReceivedMailFile::~TReceivedMailFile()
{
    if (!m_finished) {
        m_file.close();
        m_file.remove();
    }
}

qint64 TReceivedMailFile::writeData(const char* iData, qint64 iSize)
{
    if (m_failed)
        return -1;
    // The digest covers the bytes as they arrive, including header fields that are later dropped,
    // so it is not a digest of the stored file.
    m_digest.addData(QByteArrayView(iData, iSize));
    qint64 pos = 0;
    while (pos < iSize) {
        const char* nl = static_cast<const char*>(memchr(iData + pos, '\n', size_t(iSize - pos)));
        // The end lies just behind the line feed: for "ab\ncd" the first piece is "ab\n", and "cd"
        // waits in m_partial for the next call.
        const qint64 end = nl ? nl - iData + 1 : iSize;
        m_partial.append(iData + pos, end - pos);
        pos = end;
        // A line without end is taken in blocks, so that it cannot grow
        // without bound either.
        if (nl || m_partial.size() >= BlockSize) {
            TakeLine(m_partial);
            m_partial.clear();
        }
    }
    if (m_out.size() >= BlockSize && !Flush())
        return -1;
    return iSize;
}

void TReceivedMailFile::TakeLine(const QByteArray& iLine)
{
    if (!m_inHeader) {
        Put(m_dots.Line(iLine));
        return;
    }
    m_header += iLine;
    // The blank line that ends the header is already in m_header, so it is written along with it.
    if (iLine == "\r\n" || iLine == "\n" || m_header.size() > MaxHeaderSize)
        EndHeader();
}

void TReceivedMailFile::EndHeader()
{
    m_inHeader = false;
    QByteArray header = m_header;
    m_header.clear();
    // A header of exactly 1048576 bytes is still filtered; one byte more and no field is removed.
    if (header.size() <= MaxHeaderSize)
        for (const QByteArray& name : m_drop)
            header = RemoveRawHeaderField(header, name);
    Put(m_dots.Lines(header));
}

void TReceivedMailFile::Put(const QByteArray& iBytes)
{
    m_out += iBytes;
}

bool TReceivedMailFile::Flush()
{
    if (m_out.isEmpty())
        return !m_failed;
    if (m_file.write(m_out) != m_out.size()) {
        m_failed = true;
        setErrorString(m_file.errorString());
        return false;
    }
    m_out.clear();
    return true;
}

void TReceivedMailFile::Finish(bool iDurable)
{
    // A last line without a line feed is still waiting here and must go through before the header
    // is closed.
    if (!m_partial.isEmpty()) {
        TakeLine(m_partial);
        m_partial.clear();
    }
    // A message without a blank line is all header and has not been written at all yet.
    if (m_inHeader)
        EndHeader();
    // The file's own buffer has to be flushed before fsync, which only reaches data the system
    // already has. A failure throws with m_finished still false.
    Put(m_dots.Finish());
    // The bytes are on the disk before the file is listed anywhere.
    if (!Flush() || !m_file.flush() || (iDurable && ::fsync(int(m_file.handle())) != 0))
        throw std::runtime_error(TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."),
                                                      m_file.fileName())
                                     .toStdString());
    m_file.close();
    QIODevice::close();
    m_finished = true;
}

namespace {
bool SyncReceivedPath(const QString& iPath, bool iFileSystem)
{
    const int fd = ::open(QFile::encodeName(iPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // syncfs commits the whole file system holding the path, fsync just the one file or folder.
    const bool ok = (iFileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0;
    ::close(fd);
    return ok;
}
} // namespace

bool MakeFilesDurable(const QStringList& iFileNames)
{
    // Several files cost one syncfs instead of an fsync each. Only the first name is opened, so
    // all of them must lie on the same file system.
    if (iFileNames.size() <= 1)
        return iFileNames.isEmpty() || SyncReceivedPath(iFileNames.first(), false);
    return SyncReceivedPath(iFileNames.first(), true);
}

// Syncing the folder commits its entries, so that the names of new files survive a crash as well
// as their contents.
bool MakeFolderDurable(const QString& iFolder) { return SyncReceivedPath(iFolder, false); }
