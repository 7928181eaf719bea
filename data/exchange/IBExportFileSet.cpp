#include "data/exchange/IBExportFileSet.h"

#include "core/language/Translation.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBExact.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/text/TextCodec.h"

#include <QHash>
#include <QSet>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExportFileSet {

const QString FileReference = QStringLiteral("<<File>>");
// The tables that the sets of every version hold: the tenants, and the
// tables that the rules of the oldest versions convert (so they were there
// already and are still there now).
const QStringList TablesOfEveryVersion = {QStringLiteral("T_AD00001"), QStringLiteral("T_CL00001"),
                                          QStringLiteral("T_ST00001"), QStringLiteral("T_TD00001"),
                                          QStringLiteral("T_UR00001")};

namespace {

const QByteArray CRLF("\r\n");

QString Tr(const char* text) { return TranslateText(QString::fromUtf8(text)); }

// The text in the Windows code page of the set's control and user files;
// characters it lacks become "?".
QByteArray Ansi(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const int b = Windows1252Byte(c.unicode());
        bytes.append(b < 0 ? '?' : char(b));
    }
    return bytes;
}

bool IsText(IBFieldType t) { return t == IBFieldType::String || t == IBFieldType::FixedChar; }
bool IsWhole(IBFieldType t) { return t == IBFieldType::SmallInt || t == IBFieldType::Integer || t == IBFieldType::BigInt; }
bool IsDecimal(IBFieldType t) { return t == IBFieldType::Numeric || t == IBFieldType::Float || t == IBFieldType::Double; }
bool IsFile(IBFieldType t) { return t == IBFieldType::Memo || t == IBFieldType::Blob; }

const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

QString TimeText(const QTime& t)
{
    return IBClockTimeText((t.msecsSinceStartOfDay()) * 10);
}

// Digits of a text at a place: the number, or -1 when they are not all digits.
int Digits(const QString& text, int from, int count)
{
    if (from + count > text.size())
        return -1;
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// "dd.MM.yyyy" (day and month of one digit too).
QDate ReadDate(const QString& text)
{
    const QStringView v(text);
    const int dot1 = int(v.indexOf(QLatin1Char('.')));
    const int dot2 = dot1 < 0 ? -1 : int(v.indexOf(QLatin1Char('.'), dot1 + 1));
    if (dot1 < 1 || dot1 > 2 || dot2 - dot1 < 2 || dot2 - dot1 > 3 || text.size() - dot2 - 1 != 4)
        return {};
    const int d = Digits(text, 0, dot1);
    const int m = Digits(text, dot1 + 1, dot2 - dot1 - 1);
    const int y = Digits(text, dot2 + 1, 4);
    if (d < 0 || m < 0 || y < 0 || !QDate::isValid(y, m, d))
        return {};
    return QDate(y, m, d);
}

} // namespace

// --- tables ---------------------------------------------------------------

QList<TColumn> TableColumns(IBTransaction* tr, const QString& table)
{
    QList<TColumn> columns;
    if (!IsPlainIdentifier(table))
        return columns;
    const QVariant known = IBSQL::SelectValue(
        tr, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :T and RDB$VIEW_BLR is null"),
        {{QStringLiteral("T"), table}});
    if (known.toInt() == 0)
        return columns;
    QSet<QString> checked;
    for (const QVariantList& row : IBSQL::SelectRows(
             tr,
             QStringLiteral("select distinct trim(D.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS R "
                            "join RDB$CHECK_CONSTRAINTS C on C.RDB$CONSTRAINT_NAME = R.RDB$CONSTRAINT_NAME "
                            "join RDB$DEPENDENCIES D on D.RDB$DEPENDENT_NAME = C.RDB$TRIGGER_NAME "
                            "and D.RDB$DEPENDED_ON_NAME = R.RDB$RELATION_NAME "
                            "where R.RDB$CONSTRAINT_TYPE = 'CHECK' and R.RDB$RELATION_NAME = :T "
                            "and D.RDB$FIELD_NAME is not null"),
             {{QStringLiteral("T"), table}}))
        checked.insert(row.value(0).toString());
    IBSQL q(tr);
    q.SetSQL(QStringLiteral("select * from ") + table);
    q.Prepare();
    const int n = q.FieldCount();
    for (int i = 0; i < n; ++i) {
        const IBColumnInfo info = q.ColumnInfo(i);
        TColumn c;
        c.Name = info.Name;
        c.Type = info.Type;
        c.Size = info.Size;
        c.Scale = info.Scale;
        c.NotNull = !info.Nullable;
        c.Checked = checked.contains(c.Name);
        columns.append(c);
    }
    return columns;
}

QStringList UserTables(IBTransaction* tr)
{
    IBSQL q(tr);
    q.SetSQL(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                            "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by 1"));
    q.ExecQuery();
    QStringList names;
    while (q.Next())
        names << q.Value(0).toString();
    return names;
}

bool IsPlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return re.match(name).hasMatch();
}

// --- writing --------------------------------------------------------------

QString EncodeText(const QString& text)
{
    QByteArray line;
    AppendEncodedText(line, text.toUtf8());
    return QString::fromUtf8(line);
}

void AppendEncodedText(QByteArray& line, QByteArrayView text)
{
    static const QByteArray reference = FileReference.toLatin1();
    const qsizetype from = line.size();
    for (qsizetype at = 0;;) {
        const qsizetype found = text.indexOf(reference, at);
        line.append(text.sliced(at, (found < 0 ? text.size() : found) - at));
        if (found < 0)
            break;
        line += "File";
        at = found + reference.size();
    }
    for (char* c = line.data() + from, *end = line.data() + line.size(); c != end; ++c)
        if (uchar(*c) < 32)
            *c = ' ';
}

namespace {

void AppendWhole(QByteArray& line, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end - digits);
}

// Digits with leading zeros, as many as the buffer is long.
void PutDigits(char* at, int count, int value)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

// A date, a time or a time stamp as EncodeValue writes it, appended without
// passing through a text: a row holds several of them, and a table a
// million rows. False for any other value (and for years that do not have
// four digits), which EncodeValue then writes.
bool AppendClock(QByteArray& line, const QVariant& value)
{
    QDate date;
    int ticks = 0;
    bool time = false;
    if (value.metaType() == QMetaType::fromType<IBClock>()) {
        const IBClock c = value.value<IBClock>();
        date = c.Date;
        ticks = c.Ticks;
        time = !date.isValid() || ticks != 0;
        if (!date.isValid() && ticks < 0)
            return false;
    } else if (value.metaType() == QMetaType::fromType<QDate>()) {
        date = value.toDate();
        if (!date.isValid())
            return false;
    } else {
        return false;
    }
    if (date.isValid()) {
        const int year = date.year();
        if (year < 1000 || year > 9999)
            return false;
        char text[10] = {0, 0, '.', 0, 0, '.'};
        PutDigits(text, 2, date.day());
        PutDigits(text + 3, 2, date.month());
        PutDigits(text + 6, 4, year);
        line.append(text, sizeof text);
        if (time)
            line += ' ';
    }
    if (time) {
        // "HH:mm:ss", then the ten-thousandths where the milliseconds do not
        // say it all, else the milliseconds where there are any.
        const int seconds = ticks / 10000;
        const int fraction = ticks % 10000;
        if (seconds / 3600 > 99)
            return false;
        char text[13] = {0, 0, ':', 0, 0, ':', 0, 0, '.'};
        PutDigits(text, 2, seconds / 3600);
        PutDigits(text + 3, 2, seconds / 60 % 60);
        PutDigits(text + 6, 2, seconds % 60);
        int length = 8;
        if (fraction % 10 != 0) {
            PutDigits(text + 9, 4, fraction);
            length = 13;
        } else if (fraction != 0) {
            PutDigits(text + 9, 3, fraction / 10);
            length = 12;
        }
        line.append(text, length);
    }
    return true;
}

} // namespace

QString EncodeValue(const QVariant& value, const TColumn& column)
{
    if (!value.isValid() || value.isNull())
        return {};
    const IBFieldType t = column.Type;
    if (IsWhole(t))
        return QString::number(value.toLongLong());
    if (value.metaType() == QMetaType::fromType<IBScaled>())
        return IBScaledText(value.value<IBScaled>());
    if (value.metaType() == QMetaType::fromType<IBClock>()) {
        const IBClock c = value.value<IBClock>();
        if (!c.Date.isValid())
            return IBClockTimeText(c.Ticks);
        if (c.Ticks == 0)
            return c.Date.toString(DateFormat);
        return c.Date.toString(DateFormat) + QLatin1Char(' ') + IBClockTimeText(c.Ticks);
    }
    if (IsDecimal(t)) {
        const double v = value.toDouble();
        QString s;
        if (column.Scale < 0) {
            s = QString::number(v, 'f', -column.Scale);
            if (s.contains(QLatin1Char('.'))) {
                while (s.endsWith(QLatin1Char('0')))
                    s.chop(1);
                if (s.endsWith(QLatin1Char('.')))
                    s.chop(1);
            }
            if (s == QLatin1String("-0"))
                s = QStringLiteral("0");
        } else {
            // The shortest text that reads back as the same double.
            s = QString::number(v, 'g', QLocale::FloatingPointShortest);
        }
        return s.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    switch (t) {
    case IBFieldType::Date:
        return value.toDate().toString(DateFormat);
    case IBFieldType::Time:
        return TimeText(value.toTime());
    case IBFieldType::TimeStamp: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(DateFormat);
        return dt.date().toString(DateFormat) + QLatin1Char(' ') + TimeText(dt.time());
    }
    case IBFieldType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return EncodeText(value.toString());
    }
}

namespace {

// Writes a file of a folder (its open handle) with three calls (open,
// write, close): a set holds a file per memo. Returns the error number of
// a failure, or 0.
int WriteWhole(int folder, const QByteArray& name, const QByteArray& bytes)
{
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int reason = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return reason;
        }
        done += n;
    }
    if (::close(fd) != 0)
        return errno;
    return 0;
}

} // namespace

namespace {

// A handle of a sub-folder of the set, for opening its files by name.
int OpenSetFolder(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Ends a thread that waits on wake until stop is set (under the mutex).
template <class TStop>
void EndSetThread(std::mutex& mutex, TStop& stop, std::condition_variable& wake, std::thread& worker)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    worker.join();
}

} // namespace

// The memo and blob files are written by threads of their own: creating a
// file costs the file system about as much as the database needs to read a
// row, and a set holds one file per memo. The files of a kind go into
// folders of FilesPerFolder each ("Memo\1\Memo1.rtf" ... "Memo\2\Memo1001.rtf"),
// so that no folder grows to a million entries and the threads create
// files in different folders at the same time (the system creates the files
// of one folder one after the other). The files pass to the threads in
// batches of one folder (one wake-up per batch, not per file), and a thread
// opens them in their folder's handle, not along the whole path. At most
// 8 MB wait to be written; the first failure is reported to the export at
// its next batch or at the end.
struct TWriter::TFileSink {
    // The folders of the kinds (by their number) inside the set's folder.
    TFileSink(const QString& folder, const QStringList& kinds)
    {
        for (const QString& kind : kinds) {
            const QString path = folder + QLatin1Char('/') + kind;
            folders.push_back({path, OpenSetFolder(path)});
        }
        batches.resize(kinds.size());
        for (int i = 0; i < Threads; ++i)
            workers.emplace_back([this] { Run(); });
    }
    ~TFileSink()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        for (const TFolder& f : folders)
            if (f.Handle >= 0)
                ::close(f.Handle);
    }

    // The file of a kind's sub-folder.
    void Add(int kind, const QByteArray& subFolder, QByteArray name, const QByteArray& bytes)
    {
        TBatch& batch = batches[size_t(kind)];
        if (!batch.Files.empty() && batch.SubFolder != subFolder)
            Hand(batch);
        batch.Kind = kind;
        batch.SubFolder = subFolder;
        batch.Bytes += bytes.size();
        batch.Files.push_back({std::move(name), bytes});
        if (batch.Bytes >= BatchBytes)
            Hand(batch);
    }

    // Waits until every file is written; raises the first failure.
    void Finish()
    {
        for (TBatch& batch : batches)
            Hand(batch);
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [this] { return (queue.empty() && busy == 0) || !error.isEmpty(); });
        CheckError();
    }

private:
    static constexpr qsizetype Limit = 8 * 1024 * 1024;
    static constexpr qsizetype BatchBytes = 1024 * 1024;
    static constexpr int Threads = 3;
    struct TFile {
        QByteArray Name;
        QByteArray Bytes;
    };
    struct TBatch {
        int Kind = 0;
        QByteArray SubFolder;
        std::vector<TFile> Files;
        qsizetype Bytes = 0;
    };
    struct TFolder {
        QString Path;
        int Handle;
    };

    // Passes the files gathered to the threads.
    void Hand(TBatch& batch)
    {
        if (batch.Files.empty())
            return;
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [this] { return waiting < Limit || !error.isEmpty(); });
        CheckError();
        waiting += batch.Bytes;
        queue.push_back(std::move(batch));
        batch = TBatch();
        lock.unlock();
        wake.notify_one();
    }

    void CheckError()
    {
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
    }

    QString Failure(const TBatch& batch, const QByteArray& name, int error) const
    {
        return Tr("Die Datei kann nicht geschrieben werden:") + QLatin1Char(' ') + folders[size_t(batch.Kind)].Path
               + QLatin1Char('/') + QString::fromLatin1(batch.SubFolder)
               + (name.isEmpty() ? QString() : QLatin1Char('/') + QString::fromLatin1(name)) + QStringLiteral(" (")
               + QString::fromLocal8Bit(strerror(error)) + QLatin1Char(')');
    }

    // Writes the files of a batch into their sub-folder, created when
    // missing; the reason of the first failure, or an empty text.
    QString Write(const TBatch& batch) const
    {
        const int kind = folders[size_t(batch.Kind)].Handle;
        if (kind < 0)
            return Failure(batch, {}, ENOENT);
        if (::mkdirat(kind, batch.SubFolder.constData(), 0777) != 0 && errno != EEXIST)
            return Failure(batch, {}, errno);
        const int folder = ::openat(kind, batch.SubFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            return Failure(batch, {}, errno);
        QString failure;
        for (const TFile& file : batch.Files) {
            const int reason = WriteWhole(folder, file.Name, file.Bytes);
            if (reason != 0) {
                failure = Failure(batch, file.Name, reason);
                break;
            }
        }
        ::close(folder);
        return failure;
    }

    void Run()
    {
        for (;;) {
            TBatch batch;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stop || !queue.empty(); });
                if (queue.empty())
                    return;
                batch = std::move(queue.front());
                queue.pop_front();
                ++busy;
            }
            const QString failure = Write(batch);
            {
                std::lock_guard<std::mutex> lock(mutex);
                --busy;
                waiting -= batch.Bytes;
                if (!failure.isEmpty() && error.isEmpty())
                    error = failure;
            }
            room.notify_all();
        }
    }

    std::vector<TFolder> folders;
    std::vector<TBatch> batches; // per kind: gathered by the export, not yet handed
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable room;
    std::deque<TBatch> queue;
    qsizetype waiting = 0;
    int busy = 0;
    bool stop = false;
    QString error;
    std::vector<std::thread> workers;
};

// What the marks of the set count while it is written.
struct TWriter::TMarks {
    QCryptographicHash Whole{QCryptographicHash::Md5};
    QCryptographicHash Block{QCryptographicHash::Md5};
    bool InBlock = false;
    int Blocks = 0;
    qint64 MemoFiles = 0, MemoBytes = 0, BlobFiles = 0, BlobBytes = 0;
    QStringList UserMarks;
    // The memo and blob files of the block being written, in the order of
    // their references, for the file marks behind it.
    struct TFile {
        bool Memo;
        qint64 Number;
        qint64 Size;
        std::array<char, 8> Md5; // the first bytes of its MD5: its mark hash
    };
    std::vector<TFile> BlockFiles;
};

namespace {

QString NotWritten(const QString& path, const QString& reason = QString())
{
    return Tr("Die Datei kann nicht geschrieben werden:") + QLatin1Char(' ') + path
           + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')'));
}

// Moves what a folder holds into another folder: a file or folder the
// other lacks as a whole, the files of a sub-folder that both hold one by
// one, replacing files of the same name.
void MoveFiles(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QString target = to + QLatin1Char('/') + it.fileName();
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink() && QFileInfo(target).isDir()) {
            MoveFiles(entry, target);
            continue;
        }
        if (std::rename(QFile::encodeName(entry).constData(), QFile::encodeName(target).constData()) != 0)
            throw std::runtime_error(NotWritten(target, QString::fromLocal8Bit(strerror(errno))).toStdString());
    }
}

const QString WorkSuffix = QStringLiteral(".unvollständig");
const QString WorkLock = QStringLiteral("/.lock");

// The hidden work folders of earlier exports into the folder whose writer
// is gone (ended from outside: its lock belongs to no running process) go;
// a folder that an export still writes into is left.
void RemoveLeftWork(const QString& folder)
{
    QDirIterator it(folder, {QStringLiteral(".*") + WorkSuffix}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString work = it.next();
        if (it.fileInfo().isSymLink())
            continue;
        QLockFile lock(work + WorkLock);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        QDir(work).removeRecursively();
    }
}

} // namespace

QByteArray MarkHash(const QByteArray& md5) { return md5.left(8).toHex(); }

TWriter::TWriter(const QString& mainFile) : m_marks(std::make_unique<TMarks>())
{
    const QFileInfo info(mainFile);
    m_mainFile = info.absoluteFilePath();
    m_work = info.absolutePath() + QStringLiteral("/.") + info.fileName() + WorkSuffix;
    RemoveLeftWork(info.absolutePath());
    QDir dir(m_work);
    if (!dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error(
            (Tr("Der Ordner kann nicht angelegt werden:") + QLatin1Char(' ') + m_work).toStdString());
    // Another export of the same file still runs: its folder is not ours.
    m_lock = std::make_unique<QLockFile>(m_work + WorkLock);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        throw std::runtime_error(
            (Tr("Die Datei wird gerade von einem anderen Export geschrieben:") + QLatin1Char(' ') + m_mainFile)
                .toStdString());
    }
    for (const char* sub : {"Memo", "Blob", "User"})
        if (!dir.mkpath(QString::fromLatin1(sub)))
            throw std::runtime_error(
                (Tr("Der Ordner kann nicht angelegt werden:") + QLatin1Char(' ') + dir.filePath(QString::fromLatin1(sub)))
                    .toStdString());
    m_file = std::make_unique<QFile>(m_work + QLatin1Char('/') + info.fileName());
    if (!m_file->open(QIODevice::WriteOnly))
        throw std::runtime_error(NotWritten(m_mainFile).toStdString());
}

TWriter::~TWriter()
{
    if (m_finished)
        return;
    m_sink.reset();
    m_file.reset();
    RemoveWork();
}

void TWriter::WriteLine(QByteArray bytes)
{
    bytes += CRLF;
    WriteBytes(bytes);
}

void TWriter::WriteBytes(const QByteArray& bytes)
{
    // A line with its line break: one write and one step of each hash.
    if (m_file->write(bytes) != bytes.size())
        throw std::runtime_error(NotWritten(m_mainFile, m_file->errorString()).toStdString());
    m_marks->Whole.addData(bytes);
    m_marks->Block.addData(bytes);
}

void TWriter::WriteHeader(const QString& databaseVersion)
{
    if (!databaseVersion.isEmpty())
        WriteLine(Ansi(QStringLiteral("***** Version: ") + databaseVersion));
    WriteLine(QByteArrayLiteral("***** Coding: UTF8"));
}

namespace {

// The name of the n-th memo or blob file; the sub-folder it goes to.
QByteArray SetFileName(bool memo, qint64 n)
{
    return (memo ? QByteArrayLiteral("Memo") : QByteArrayLiteral("Blob")) + QByteArray::number(n)
           + (memo ? QByteArrayLiteral(".rtf") : QByteArrayLiteral(".blo"));
}

QByteArray SetSubFolder(qint64 n) { return QByteArray::number((n - 1) / FilesPerFolder + 1); }

// "Memo\1\Memo1.rtf": the path of the n-th file in the set's folder, as a
// reference in a row holds it behind "<<File>>" and as its file mark names it.
QByteArray SetFilePath(bool memo, qint64 n)
{
    return (memo ? QByteArrayLiteral("Memo\\") : QByteArrayLiteral("Blob\\")) + SetSubFolder(n) + '\\'
           + SetFileName(memo, n);
}

} // namespace

QByteArray TWriter::WriteFile(bool memo, const QByteArray& bytes)
{
    const qint64 n = memo ? ++m_marks->MemoFiles : ++m_marks->BlobFiles;
    (memo ? m_marks->MemoBytes : m_marks->BlobBytes) += bytes.size();
    TMarks::TFile file{memo, n, bytes.size(), {}};
    const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    std::memcpy(file.Md5.data(), md5.constData(), file.Md5.size());
    m_marks->BlockFiles.push_back(file);
    if (!m_sink)
        m_sink = std::make_unique<TFileSink>(m_work, QStringList{QStringLiteral("Memo"), QStringLiteral("Blob")});
    static const QByteArray reference = FileReference.toLatin1();
    m_sink->Add(memo ? 0 : 1, SetSubFolder(n), SetFileName(memo, n), bytes);
    return reference + SetFilePath(memo, n);
}

QString TWriter::SelectSQL(IBTransaction* tr, const QString& table, const QList<TColumn>& columns)
{
    QStringList names;
    for (const TColumn& c : columns)
        names << c.Name;
    // A unique key of the leading columns, none of them nullable, makes
    // "distinct" a no-op and its order the order of all columns; the
    // database then reads the rows along the key instead of sorting them.
    int keyLength = 0;
    IBSQL q(tr);
    q.SetSQL(QStringLiteral(
        "select trim(I.RDB$INDEX_NAME), trim(S.RDB$FIELD_NAME) from RDB$INDICES I "
        "join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "where I.RDB$RELATION_NAME = :T and I.RDB$UNIQUE_FLAG = 1 and coalesce(I.RDB$INDEX_INACTIVE, 0) = 0 "
        "and I.RDB$EXPRESSION_BLR is null and coalesce(I.RDB$INDEX_TYPE, 0) = 0 "
        "order by 1, S.RDB$FIELD_POSITION"));
    q.SetParam(QStringLiteral("T"), table);
    q.ExecQuery();
    QString index;
    QStringList segments;
    auto consider = [&] {
        if (segments.isEmpty() || segments.size() > columns.size())
            return;
        for (int i = 0; i < segments.size(); ++i)
            if (segments[i] != columns[i].Name || !columns[i].NotNull || IsFile(columns[i].Type))
                return;
        if (keyLength == 0 || segments.size() < keyLength)
            keyLength = int(segments.size());
    };
    while (q.Next()) {
        if (q.Value(0).toString() != index) {
            consider();
            index = q.Value(0).toString();
            segments.clear();
        }
        segments << q.Value(1).toString();
    }
    consider();
    q.Close();

    QStringList order;
    const int sortBy = keyLength > 0 ? keyLength : int(columns.size());
    for (int i = 1; i <= sortBy; ++i)
        order << QString::number(i);
    return QStringLiteral("select ") + (keyLength > 0 ? QString() : QStringLiteral("distinct ")) + names.join(QStringLiteral(", "))
           + QStringLiteral(" from ") + table + QStringLiteral(" order by ") + order.join(QLatin1Char(','));
}

void TWriter::WriteTable(IBTransaction* tr, const QString& table, const std::function<void(int)>& record)
{
    const QList<TColumn> columns = TableColumns(tr, table);
    m_marks->Block.reset();
    m_marks->BlockFiles.clear();
    WriteLine(Ansi(QStringLiteral("***** Table: ") + table));
    QStringList names;
    for (const TColumn& c : columns)
        names << c.Name;
    WriteLine(Ansi(names.join(QLatin1Char('\t'))));
    int number = 0;
    if (!columns.isEmpty()) {
        IBSQL q(tr);
        q.SetExactValues(true);
        // Each row straight from the fetched message: texts and memos as
        // the bytes the connection gives (UTF-8), the rest through their
        // values.
        q.SetValuesOnDemand(true);
        q.SetSQL(SelectSQL(tr, table, columns));
        q.ExecQuery();
        QByteArray line, bytes;
        qint64 whole = 0;
        while (q.Next()) {
            // Emptied, not released: the next row goes into the same room.
            line.resize(0);
            for (int i = 0; i < columns.size(); ++i) {
                const TColumn& c = columns[i];
                if (i > 0)
                    line += '\t';
                if (IsFile(c.Type)) {
                    if (q.Bytes(i, bytes) && !bytes.isEmpty())
                        line += WriteFile(c.Type == IBFieldType::Memo, bytes);
                } else if (IsText(c.Type)) {
                    if (q.Bytes(i, bytes))
                        AppendEncodedText(line, bytes);
                } else if (IsWhole(c.Type)) {
                    if (q.Whole(i, whole)) {
                        AppendWhole(line, whole);
                    } else {
                        const QVariant v = q.Value(i);
                        if (!v.isNull())
                            AppendWhole(line, v.toLongLong());
                    }
                } else {
                    const QVariant v = q.Value(i);
                    if (!v.isNull() && !AppendClock(line, v))
                        line += EncodeValue(v, c).toUtf8();
                }
            }
            line += CRLF;
            WriteBytes(line);
            ++number;
            if (record)
                record(number);
        }
    }
    WriteLine({});
    const QByteArray hash = MarkHash(m_marks->Block.result());
    // Each file the block refers to, in the order of the references: its
    // bytes and the hash of its content.
    for (const TMarks::TFile& f : m_marks->BlockFiles)
        WriteLine(QByteArrayLiteral("***** File: ") + SetFilePath(f.Memo, f.Number) + ' ' + QByteArray::number(f.Size)
                  + ' ' + MarkHash(QByteArray(f.Md5.data(), f.Md5.size())));
    m_marks->BlockFiles.clear();
    WriteLine(Ansi(QStringLiteral("***** Rows: ") + table + QLatin1Char(' ') + QString::number(number) + QLatin1Char(' '))
              + hash);
    ++m_marks->Blocks;
}

void TWriter::Finish()
{
    // Every memo and blob file is written before the set says it is whole.
    if (m_sink)
        m_sink->Finish();
    WriteLine(QByteArrayLiteral("***** Memo: ") + QByteArray::number(m_marks->MemoFiles) + ' '
              + QByteArray::number(m_marks->MemoBytes));
    WriteLine(QByteArrayLiteral("***** Blob: ") + QByteArray::number(m_marks->BlobFiles) + ' '
              + QByteArray::number(m_marks->BlobBytes));
    for (const QString& mark : std::as_const(m_marks->UserMarks))
        WriteLine(Ansi(mark));
    const QByteArray end = QByteArrayLiteral("***** End: ") + QByteArray::number(m_marks->Blocks) + ' '
                           + MarkHash(m_marks->Whole.result());
    WriteLine(end);
    if (!m_file->flush() || ::fsync(m_file->handle()) != 0)
        throw std::runtime_error(NotWritten(m_mainFile, m_file->errorString()).toStdString());
    m_file->close();
    if (m_file->error() != QFileDevice::NoError)
        throw std::runtime_error(NotWritten(m_mainFile, m_file->errorString()).toStdString());
    MoveIntoPlace();
    m_finished = true;
}

void TWriter::MoveIntoPlace()
{
    const QFileInfo info(m_mainFile);
    const QString folder = info.absolutePath();
    // The old main file goes first: should the move stop half-way, no main
    // file stands beside files of another set.
    if (QFile::exists(m_mainFile) && !QFile::remove(m_mainFile))
        throw std::runtime_error(NotWritten(m_mainFile).toStdString());
    for (const char* sub : {"Memo", "Blob", "User"}) {
        const QString from = m_work + QLatin1Char('/') + QLatin1String(sub);
        const QString to = folder + QLatin1Char('/') + QLatin1String(sub);
        if (!QFileInfo::exists(to)) {
            if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
                throw std::runtime_error(NotWritten(to, QString::fromLocal8Bit(strerror(errno))).toStdString());
        } else {
            MoveFiles(from, to);
        }
    }
    const QString written = m_work + QLatin1Char('/') + info.fileName();
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(m_mainFile).constData()) != 0)
        throw std::runtime_error(NotWritten(m_mainFile, QString::fromLocal8Bit(strerror(errno))).toStdString());
    RemoveWork();
}

void TWriter::RemoveWork()
{
    // The lock lies inside the work folder: it is let go first, so that it
    // is not taken away under its owner.
    m_lock.reset();
    QDir(m_work).removeRecursively();
}

QStringList PrivilegeLines(IBTransaction* tr, const QStringList& users)
{
    QStringList lines;
    IBSQL q(tr);
    q.SetSQL(QStringLiteral("select distinct RDB$RELATION_NAME, RDB$OBJECT_TYPE from  RDB$USER_PRIVILEGES "
                            "where RDB$OBJECT_TYPE in (0,5) and RDB$USER <> 'SYSDBA' "
                            "and RDB$RELATION_NAME not like 'RDB$%' and RDB$RELATION_NAME not like 'TMP$%' order by 1"));
    q.ExecQuery();
    while (q.Next()) {
        const QString object = q.Value(0).toString().trimmed();
        const int type = q.Value(1).toInt();
        for (const QString& user : users)
            lines << (type == 5 ? QStringLiteral("revoke execute on procedure ") + object + QStringLiteral(" from ")
                                      + user + QStringLiteral(" ;")
                                : QStringLiteral("revoke all on ") + object + QStringLiteral(" from ") + user
                                      + QStringLiteral(" ;"));
    }
    q.Close();
    q.SetSQL(QStringLiteral("select distinct RDB$USER, RDB$RELATION_NAME, RDB$OBJECT_TYPE, RDB$PRIVILEGE "
                            "from  RDB$USER_PRIVILEGES where RDB$OBJECT_TYPE in (0,5) and RDB$USER <> 'SYSDBA' "
                            "and RDB$RELATION_NAME not like 'RDB$%' order by 1,2,3,4"));
    q.ExecQuery();
    while (q.Next()) {
        const QString user = q.Value(0).toString().trimmed();
        if (!users.contains(user))
            continue;
        const QString object = q.Value(1).toString().trimmed();
        const int type = q.Value(2).toInt();
        const QString privilege = q.Value(3).toString().trimmed();
        QString verb;
        if (type == 0) {
            if (privilege == QLatin1String("S"))
                verb = QStringLiteral("select");
            else if (privilege == QLatin1String("D"))
                verb = QStringLiteral("delete");
            else if (privilege == QLatin1String("I"))
                verb = QStringLiteral("insert");
            else if (privilege == QLatin1String("U"))
                verb = QStringLiteral("update");
            else if (privilege == QLatin1String("R"))
                verb = QStringLiteral("references");
            if (!verb.isEmpty())
                lines << QStringLiteral("grant ") + verb + QStringLiteral(" on ") + object + QStringLiteral(" to ")
                             + user + QStringLiteral(" ;");
        } else if (type == 5 && privilege == QLatin1String("X")) {
            lines << QStringLiteral("grant execute on procedure ") + object + QStringLiteral(" to ") + user
                         + QStringLiteral(" ;");
        }
    }
    return lines;
}

QStringList TWriter::WriteUserFiles(IBTransaction* tr, IBSecurityService* security)
{
    const QString folder = m_work + QStringLiteral("/User/");
    QStringList marks;
    auto write = [&](const QString& name, const QStringList& lines) {
        const QString path = folder + name;
        QFile f(path);
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += Ansi(line) + CRLF;
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
            throw std::runtime_error(NotWritten(path).toStdString());
        marks << QStringLiteral("***** User: ") + name + QLatin1Char(' ') + QString::number(bytes.size())
                     + QLatin1Char(' ')
                     + QString::fromLatin1(MarkHash(QCryptographicHash::hash(bytes, QCryptographicHash::Md5)));
    };
    QStringList users;
    QStringList names{QStringLiteral("UserName\tFirstName\tMiddleName\tLastName")};
    IBSecurityActive active(security);
    const QList<TIBUserInfo> accounts = security->DisplayUsers();
    for (const TIBUserInfo& u : accounts) {
        if (u.UserName.trimmed().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
            continue;
        names << u.UserName + QLatin1Char('\t') + u.FirstName + QLatin1Char('\t') + u.MiddleName + QLatin1Char('\t')
                     + u.LastName;
        users << u.UserName.trimmed();
    }
    write(QStringLiteral("UserNames.txt"), names);
    write(QStringLiteral("UserPrivileges.txt"), PrivilegeLines(tr, users));
    m_marks->UserMarks = marks;
    return users;
}

// --- reading --------------------------------------------------------------

// Reads the files that pieces of a main file name ahead of the import: the
// references the export writes ("<<File>>Memo\\" or "<<File>>Blob\\", the
// number of a sub-folder and a backslash where the set has them, and a
// plain name), each file opened in its folder without following a link;
// a plain file is read whole into Files, where the import takes it instead
// of opening it itself. The import checks every file as before (inside the
// set's folder, no link on the way); a file the thread misses, or that is
// not a plain file, the import reads itself.
struct TLineReader::TPrefetch {
    TFilesReadAhead Files;
    explicit TPrefetch(const QString& folder)
    {
        for (const char* sub : {"Memo", "Blob"})
            folders.push_back(OpenSetFolder(folder + QLatin1Char('/') + QLatin1String(sub)));
        worker = std::thread([this] { Run(); });
    }
    ~TPrefetch()
    {
        EndSetThread(mutex, stop, wake, worker);
        for (const int f : folders)
            if (f >= 0)
                ::close(f);
        for (const TSubFolder& sub : subFolders)
            if (sub.Handle >= 0)
                ::close(sub.Handle);
    }
    void Add(QByteArrayView piece)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Far behind the reading, the oldest pieces are of no more use.
            if (pieces.size() >= 4)
                pieces.pop_front();
            pieces.emplace_back(piece.toByteArray());
        }
        wake.notify_one();
    }

private:
    void Run()
    {
        static const QByteArray prefixes[] = {FileReference.toLatin1() + "Memo\\", FileReference.toLatin1() + "Blob\\"};
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stop || !pieces.empty(); });
                if (stop)
                    return;
                piece = std::move(pieces.front());
                pieces.pop_front();
            }
            const QByteArrayView text(piece);
            for (qsizetype at = text.indexOf(FileReferenceBytes()); at >= 0;
                 at = text.indexOf(FileReferenceBytes(), at + 1)) {
                if (stop)
                    return;
                for (int kind = 0; kind < 2; ++kind) {
                    if (folders[size_t(kind)] < 0 || !text.sliced(at).startsWith(prefixes[kind]))
                        continue;
                    // A plain name, behind the number of its sub-folder in
                    // sets that have them.
                    qsizetype from = at + prefixes[kind].size();
                    qsizetype digits = from;
                    while (digits < text.size() && digits - from < 9 && text[digits] >= '0' && text[digits] <= '9')
                        ++digits;
                    int folder = folders[size_t(kind)];
                    if (digits > from && digits < text.size() && text[digits] == '\\') {
                        folder = SubFolder(kind, text.sliced(from, digits - from));
                        from = digits + 1;
                    }
                    qsizetype end = from;
                    while (end < text.size() && end - from < 64 && PlainNameByte(text[end]))
                        ++end;
                    if (folder < 0 || end == from || text[from] == '.' || end - from >= 64)
                        continue;
                    const QByteArray name = text.sliced(from, end - from).toByteArray();
                    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) {
                        ReadWhole(fd, text.sliced(at, end - at));
                        ::close(fd);
                    }
                }
            }
        }
    }
    // A plain file read whole is kept for the import; what is not is left
    // to it.
    void ReadWhole(int fd, QByteArrayView reference)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 16 * 1024 * 1024)
            return;
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            got += n;
        }
        char more;
        if (::read(fd, &more, 1) != 0)
            return;
        Files.Put(reference.toByteArray(), bytes);
    }
    // The handle of a numbered sub-folder of a kind's folder (not a link),
    // kept while the files follow in it; -1 when there is none.
    int SubFolder(int kind, QByteArrayView number)
    {
        TSubFolder& sub = subFolders[size_t(kind)];
        if (sub.Number != number) {
            if (sub.Handle >= 0)
                ::close(sub.Handle);
            sub.Number = number.toByteArray();
            sub.Handle = ::openat(folders[size_t(kind)], sub.Number.constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        return sub.Handle;
    }
    static const QByteArray& FileReferenceBytes()
    {
        static const QByteArray bytes = FileReference.toLatin1();
        return bytes;
    }
    static bool PlainNameByte(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
               || c == '-';
    }

    struct TSubFolder {
        QByteArray Number;
        int Handle = -1;
    };
    std::vector<int> folders;
    TSubFolder subFolders[2]; // of the thread
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> pieces;
    std::atomic<bool> stop = false;
    std::thread worker;
};

struct TFilesReadAhead::TState {
    static constexpr qsizetype Limit = 64 * 1024 * 1024;
    std::mutex Mutex;
    QHash<QByteArray, QByteArray> Files;
    std::deque<QByteArray> Order; // the oldest first
    qsizetype Bytes = 0;
};

TFilesReadAhead::TFilesReadAhead() : d(std::make_unique<TState>()) {}

TFilesReadAhead::~TFilesReadAhead() = default;

bool TFilesReadAhead::Take(const QString& reference, QByteArray& bytes)
{
    const QByteArray key = reference.toUtf8();
    std::lock_guard<std::mutex> lock(d->Mutex);
    const auto it = d->Files.find(key);
    if (it == d->Files.end())
        return false;
    bytes = std::move(it.value());
    d->Bytes -= bytes.size();
    d->Files.erase(it);
    return true;
}

void TFilesReadAhead::Put(const QByteArray& reference, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(d->Mutex);
    // Files the reading passed by without taking them make room first.
    while (d->Bytes + bytes.size() > TState::Limit && !d->Order.empty()) {
        const auto it = d->Files.find(d->Order.front());
        if (it != d->Files.end()) {
            d->Bytes -= it.value().size();
            d->Files.erase(it);
        }
        d->Order.pop_front();
    }
    if (d->Bytes + bytes.size() > TState::Limit)
        return;
    if (const auto it = d->Files.find(reference); it != d->Files.end())
        d->Bytes -= it.value().size();
    d->Files.insert(reference, bytes);
    d->Order.push_back(reference);
    d->Bytes += bytes.size();
    // Keys taken stay in the order until they come first; the oldest go
    // when the order grows long.
    while (d->Order.size() > size_t(d->Files.size()) * 2 + 1024) {
        if (const auto it = d->Files.find(d->Order.front()); it != d->Files.end()) {
            d->Bytes -= it.value().size();
            d->Files.erase(it);
        }
        d->Order.pop_front();
    }
}

TLineReader::TLineReader(const QString& path) : m_file(std::make_unique<QFile>(path)) {}

TLineReader::~TLineReader() = default;

bool TLineReader::Open() { return m_file->open(QIODevice::ReadOnly); }

void TLineReader::PrefetchFiles()
{
    if (!m_prefetch)
        m_prefetch = std::make_unique<TPrefetch>(QFileInfo(m_file->fileName()).absolutePath());
}

TFilesReadAhead* TLineReader::FilesReadAhead() { return m_prefetch ? &m_prefetch->Files : nullptr; }

bool TLineReader::Next(QByteArrayView& line, QByteArrayView& raw)
{
    constexpr qsizetype Piece = 1 << 20;
    for (;;) {
        const char* begin = m_buffer.constData() + m_pos;
        const qsizetype left = m_buffer.size() - m_pos;
        const void* lf = left > 0 ? std::memchr(begin, '\n', size_t(left)) : nullptr;
        if (lf || (m_eof && left > 0)) {
            const qsizetype length = lf ? static_cast<const char*>(lf) - begin + 1 : left;
            raw = QByteArrayView(begin, length);
            qsizetype end = lf ? length - 1 : length;
            while (end > 0 && (begin[end - 1] == '\r' || begin[end - 1] == '\n'))
                --end;
            line = QByteArrayView(begin, end);
            m_ended = lf != nullptr;
            m_pos += length;
            ++m_line;
            return true;
        }
        if (m_eof)
            return false;
        // Keep the part of a line not yet read and add the next piece.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        const qsizetype had = m_buffer.size();
        m_buffer.resize(had + Piece);
        const qint64 got = m_file->read(m_buffer.data() + had, Piece);
        if (got < 0) {
            m_failed = true;
            m_eof = true;
            m_buffer.resize(had);
            return false;
        }
        m_buffer.resize(had + got);
        if (got == 0)
            m_eof = true;
        else if (m_prefetch)
            m_prefetch->Add(QByteArrayView(m_buffer).sliced(had));
    }
}

QString FileLineText(const QString& file, qint64 line)
{
    return Tr("Datei") + QLatin1Char(' ') + QFileInfo(file).fileName() + QStringLiteral(", ") + Tr("Zeile")
           + QLatin1Char(' ') + QString::number(line) + QStringLiteral(": ");
}

namespace {

// "<label> a b c" as its parts behind the label, when the line begins with it.
std::optional<QList<QByteArrayView>> MarkParts(QByteArrayView line, QByteArrayView label)
{
    if (!line.startsWith(label))
        return std::nullopt;
    QList<QByteArrayView> parts;
    for (QByteArrayView rest = line.sliced(label.size()).trimmed(); !rest.isEmpty();) {
        const qsizetype blank = rest.indexOf(' ');
        parts << (blank < 0 ? rest : rest.first(blank));
        rest = blank < 0 ? QByteArrayView() : rest.sliced(blank + 1).trimmed();
    }
    return parts;
}

// Whether a line is one of the marks behind the data.
bool IsMark(QByteArrayView line)
{
    for (const char* label : {"***** Rows:", "***** File:", "***** Memo:", "***** Blob:", "***** User:", "***** End:"})
        if (line.startsWith(label))
            return true;
    return false;
}

// The main file's last line that is not empty, as far as its last 256
// bytes hold it (the marks are shorter); empty when it cannot be read.
QByteArray LastLine(const QString& mainFile)
{
    QFile f(mainFile);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return {};
    const qint64 tail = std::min<qint64>(f.size(), 256);
    if (!f.seek(f.size() - tail))
        return {};
    QByteArray bytes = f.read(tail);
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes.mid(bytes.lastIndexOf('\n') + 1);
}

// Why a set without marks ends where it should not: inside a line, or
// inside the block of a table (named, or whose table line names none).
QString CutText(bool inBlock, const QString& table)
{
    if (!inBlock)
        return Tr("Die Exportdatei endet mitten in einer Zeile: sie ist unvollständig.");
    if (table.isEmpty())
        return Tr("Die Exportdatei endet mitten in einem Block ohne Tabellennamen: sie ist unvollständig.");
    return Tr("Die Exportdatei endet mitten im Block der Tabelle %1: sie ist unvollständig.").arg(table);
}

// The memo or blob files of a set (of the folder "Memo" or "Blob") are not
// as it says.
QString FolderDamagedText(QLatin1String folder)
{
    return Tr("Die Dateien im Ordner \"%1\" sind unvollständig oder beschädigt.").arg(folder);
}

QString FilesUnmarkedText(const QString& table)
{
    return Tr("Dem Block der Tabelle %1 fehlen die Marken seiner Dateien.").arg(table);
}

struct TFileTotals {
    qint64 Files = 0;
    qint64 Bytes = 0;
    qint64 MarkFiles = -1;
    qint64 MarkBytes = -1;
};

} // namespace

struct TSetChecker::TState {
    QString MainFile;
    QString Folder;
    QCryptographicHash Whole{QCryptographicHash::Md5};
    QCryptographicHash Block{QCryptographicHash::Md5};
    enum { Outside, Columns, RowLines } State = Outside;
    QString Table;          // the block being read, or the last one
    qint64 TableLine = 0;   // its table line (0: none met yet)
    QSet<QString> Tables;   // every table that has a block
    qint64 Rows = 0;
    bool Open = false;      // a block ended and waits for its mark
    qint64 Unmarked = 0;    // the table line of the first block without a mark
    QString UnmarkedTable;  // and its table
    qint64 Blocks = 0;
    bool Ended = false;
    TFileTotals Memo, Blob;
    QStringList UserMarks;
    QString Missing;        // the first file a row refers to that is not there
    // The files the rows of the block refer to, in their order, each read
    // as the import takes it: held against the file marks behind the block.
    struct TFileSeen {
        size_t Name;            // the hash of its path in the reference
        qint64 Line;            // the row that refers to it
        qint64 Size;            // -1: not there (Missing tells)
        bool Unreadable;
        std::array<char, 8> Md5; // the first bytes of the MD5 of its bytes
    };
    std::vector<TFileSeen> BlockFiles;
    size_t FileMarks = 0;      // the file marks of the block met so far
    bool FileMarked = false;   // a file mark was met: every block's files have theirs
    qint64 FilesUnmarked = 0;  // the table line of the first block whose files have none
    QString FilesUnmarkedTable;
    std::unique_ptr<TFileReferences> Files;
    TSetCheck Result;
};

TSetChecker::TSetChecker(const QString& mainFile) : d(std::make_unique<TState>())
{
    d->MainFile = mainFile;
    d->Folder = QFileInfo(mainFile).absolutePath();
    d->Files = std::make_unique<TFileReferences>(d->Folder);
}

TSetChecker::~TSetChecker() = default;

bool TSetChecker::Marked() const { return d->Result.Marked; }

const QString& TSetChecker::Error() const { return d->Result.Error; }

TFileReferences& TSetChecker::Files() { return *d->Files; }

bool TSetChecker::Fail(qint64 line, const QString& text)
{
    if (d->Result.Error.isEmpty())
        d->Result.Error = FileLineText(d->MainFile, line) + text;
    return false;
}

bool TSetChecker::Line(qint64 number, QByteArrayView line, QByteArrayView raw)
{
    TState& s = *d;
    if (!s.Result.Error.isEmpty())
        return false;
    if (s.Ended)
        return Fail(number, Tr("Hinter der Endmarke stehen weitere Zeilen."));
    if (s.State != TState::Outside) {
        s.Whole.addData(raw);
        s.Block.addData(raw);
        if (s.State == TState::Columns) {
            s.State = TState::RowLines;
        } else if (line.isEmpty()) {
            s.State = TState::Outside;
            s.Open = true;
        } else {
            ++s.Rows;
            // Every file the row refers to must be there.
            static const QByteArray reference = FileReference.toLatin1();
            for (qsizetype at = line.indexOf(reference); at >= 0; at = line.indexOf(reference, at + 1)) {
                const qsizetype tab = line.indexOf('\t', at);
                const QByteArrayView value = tab < 0 ? line.sliced(at) : line.sliced(at, tab - at);
                // Read now: the import takes the bytes the file mark is held against.
                const TFileReferences::TFound file = s.Files->Find(QString::fromUtf8(value), true);
                TState::TFileSeen seen{qHash(value.sliced(reference.size()), 0), number, file.Size, file.Unreadable, {}};
                if (file.Md5.size() >= qsizetype(seen.Md5.size()))
                    std::memcpy(seen.Md5.data(), file.Md5.constData(), seen.Md5.size());
                s.BlockFiles.push_back(seen);
                if (file.Size < 0 && s.Missing.isEmpty()) {
                    // Held against a set with marks only: in an older
                    // one a missing file gives NULL.
                    s.Missing = FileLineText(s.MainFile, number)
                                + (file.Inside ? Tr("Die Datei fehlt:") + QLatin1Char(' ')
                                                     + QDir::toNativeSeparators(file.Path)
                                               : Tr("Der Dateiverweis zeigt aus dem Ordner der Exportdatei heraus:")
                                                     + QLatin1Char(' ') + QString::fromUtf8(value));
                }
                TFileTotals& totals = value.indexOf(QByteArrayView("Blob\\")) >= 0 ? s.Blob : s.Memo;
                ++totals.Files;
                totals.Bytes += std::max<qint64>(0, file.Size);
            }
        }
        return true;
    }
    if (const auto mark = MarkParts(line, "***** Rows:")) {
        // A mark without its line end is where the file was cut off.
        if (s.Open && !raw.endsWith('\n'))
            return Fail(number, CutText(true, s.Table));
        if (!s.Open || mark->size() != 3 || QString::fromLatin1(mark->at(0)) != s.Table)
            return Fail(number, Tr("Die Endmarke gehört zu keinem Tabellenblock davor."));
        if (mark->at(1).toLongLong() != s.Rows || mark->at(2) != MarkHash(s.Block.result()))
            return Fail(s.TableLine, Tr("Der Block der Tabelle %1 ist unvollständig oder beschädigt.").arg(s.Table));
        if (s.FileMarks != s.BlockFiles.size()) {
            // Files without marks: a set of an older version, where no
            // block has them.
            if (s.FileMarks > 0 || s.FileMarked)
                return Fail(s.TableLine, FilesUnmarkedText(s.Table));
            if (!s.FilesUnmarked) {
                s.FilesUnmarked = s.TableLine;
                s.FilesUnmarkedTable = s.Table;
            }
        }
        s.BlockFiles.clear();
        s.FileMarks = 0;
        s.Open = false;
        ++s.Blocks;
        s.Result.Marked = true;
        s.Whole.addData(raw);
        return true;
    }
    if (const auto mark = MarkParts(line, "***** File:")) {
        // The next file the block refers to: its bytes and the hash of
        // its content as the export wrote it.
        if (s.Open && !raw.endsWith('\n'))
            return Fail(number, CutText(true, s.Table));
        if (!s.Open || mark->size() != 3 || s.FileMarks >= s.BlockFiles.size()
            || qHash(mark->at(0), 0) != s.BlockFiles[s.FileMarks].Name)
            return Fail(number, Tr("Die Dateimarke gehört zu keinem Dateiverweis des Blocks davor."));
        if (s.FilesUnmarked)
            return Fail(s.FilesUnmarked, FilesUnmarkedText(s.FilesUnmarkedTable));
        s.FileMarked = true;
        s.Whole.addData(raw);
        const TState::TFileSeen& seen = s.BlockFiles[s.FileMarks++];
        if (seen.Size < 0)
            return true; // not there: named at the end of the check
        const QString path = QDir::toNativeSeparators(QDir::cleanPath(
            s.Folder + QLatin1Char('/') + QString::fromUtf8(mark->at(0)).replace(QLatin1Char('\\'), QLatin1Char('/'))));
        if (seen.Unreadable)
            return Fail(seen.Line, Tr("Die Datei kann nicht gelesen werden:") + QLatin1Char(' ') + path);
        if (mark->at(1).toLongLong() != seen.Size
            || mark->at(2) != MarkHash(QByteArray(seen.Md5.data(), seen.Md5.size())))
            return Fail(seen.Line,
                        FolderDamagedText(QLatin1String(mark->at(0).startsWith("Blob\\") ? "Blob" : "Memo"))
                            + QLatin1Char(' ') + Tr("Die Datei wurde nach dem Export verändert:") + QLatin1Char(' ')
                            + path);
        return true;
    }
    if (const auto mark = MarkParts(line, "***** Memo:"); mark && mark->size() == 2) {
        s.Memo.MarkFiles = mark->at(0).toLongLong();
        s.Memo.MarkBytes = mark->at(1).toLongLong();
    } else if (const auto mark = MarkParts(line, "***** Blob:"); mark && mark->size() == 2) {
        s.Blob.MarkFiles = mark->at(0).toLongLong();
        s.Blob.MarkBytes = mark->at(1).toLongLong();
    } else if (const auto mark = MarkParts(line, "***** User:"); mark && mark->size() == 3) {
        s.UserMarks << QString::fromLatin1(line.toByteArray());
    } else if (const auto mark = MarkParts(line, "***** End:")) {
        if (s.Open && !s.Unmarked) {
            s.Unmarked = s.TableLine;
            s.UnmarkedTable = s.Table;
        }
        if (s.Unmarked)
            return Fail(s.Unmarked, Tr("Dem Block der Tabelle %1 fehlt seine Endmarke.").arg(s.UnmarkedTable));
        if (mark->size() != 2 || mark->at(0).toLongLong() != s.Blocks || mark->at(1) != MarkHash(s.Whole.result()))
            return Fail(number, Tr("Die Exportdatei ist beschädigt: die Endmarke passt nicht zum Inhalt."));
        s.Result.Marked = true;
        s.Ended = true;
        return true;
    }
    s.Whole.addData(raw);
    if (const auto name = ControlValue(QString::fromLatin1(line.toByteArray()), QStringLiteral("***** Table:"))) {
        if (s.Open && !s.Unmarked) {
            s.Unmarked = s.TableLine;
            s.UnmarkedTable = s.Table;
        }
        s.Open = false;
        s.BlockFiles.clear();
        s.FileMarks = 0;
        s.Table = *name;
        s.Tables.insert(*name);
        s.TableLine = number;
        s.Rows = 0;
        s.State = TState::Columns;
        s.Block.reset();
        s.Block.addData(raw);
    }
    return true;
}

TSetCheck TSetChecker::Finish(const TLineReader& reader)
{
    TState& s = *d;
    if (!s.Result.Error.isEmpty())
        return s.Result;
    if (reader.Failed()) {
        Fail(reader.Line() + 1, Tr("Die Datei kann nicht gelesen werden:") + QLatin1Char(' ') + s.MainFile);
        return s.Result;
    }
    if (!s.Result.Marked && s.TableLine == 0) {
        Fail(std::max<qint64>(1, reader.Line()), NoSetText());
        return s.Result;
    }
    if (s.Result.Marked) {
        if (!s.Ended) {
            Fail(reader.Line(), Tr("Die Endmarke fehlt: die Exportdatei ist unvollständig."));
            return s.Result;
        }
        if (!s.Missing.isEmpty()) {
            s.Result.Error = s.Missing;
            return s.Result;
        }
        for (const auto& [totals, name] : {std::pair{&s.Memo, "Memo"}, std::pair{&s.Blob, "Blob"}})
            if (totals->Files != totals->MarkFiles || totals->Bytes != totals->MarkBytes) {
                Fail(reader.Line(), FolderDamagedText(QLatin1String(name)));
                return s.Result;
            }
        const QString users = UserFolder(s.MainFile);
        for (const QString& mark : std::as_const(s.UserMarks)) {
            const QStringList parts = mark.mid(QStringLiteral("***** User:").size()).trimmed().split(QLatin1Char(' '));
            QFile f(users + QLatin1Char('/') + parts.value(0));
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (!f.isOpen() || QString::number(bytes.size()) != parts.value(1)
                || QString::fromLatin1(MarkHash(QCryptographicHash::hash(bytes, QCryptographicHash::Md5))) != parts.value(2)) {
                Fail(reader.Line(), Tr("Die Datei ist unvollständig oder beschädigt:") + QLatin1Char(' ') + f.fileName());
                return s.Result;
            }
        }
    } else if (s.State != TState::Outside || !reader.Ended()) {
        // A set without marks must at least not end inside a block or a line.
        Fail(reader.Line(), CutText(s.State != TState::Outside, s.Table));
    } else {
        // Nor may it lack a table that every version writes: the set was
        // cut off after an earlier block.
        QStringList missing;
        for (const QString& table : TablesOfEveryVersion)
            if (!s.Tables.contains(table))
                missing << table;
        if (!missing.isEmpty())
            Fail(reader.Line(), Tr("In der Exportdatei fehlen Tabellen, die jede Version schreibt: %1. Sie ist "
                                   "unvollständig.")
                                    .arg(missing.join(QStringLiteral(", "))));
    }
    return s.Result;
}

QString NoSetText()
{
    return Tr("Die Datei ist keine Exportdatei der Datenbank: sie enthält keinen Tabellenblock.");
}

TSetCheck OutlineSet(const QString& mainFile)
{
    TSetCheck result;
    TLineReader reader(mainFile);
    if (!reader.Open()) {
        result.Error = Tr("Die Datei kann nicht gelesen werden:") + QLatin1Char(' ') + mainFile;
        return result;
    }
    const QByteArray last = LastLine(mainFile);
    result.Marked = last.startsWith("***** End:");
    if (result.Marked)
        return result;
    // The export puts a mark behind every block: a set with one mark
    // anywhere is a set with marks, and without its end mark it was cut off
    // or damaged. The first block's mark tells; the whole check says where.
    if (IsMark(last))
        return CheckSet(mainFile);
    bool inBlock = false;
    QByteArrayView line, raw;
    while (reader.Next(line, raw)) {
        if (ControlValue(QString::fromLatin1(line.toByteArray()), QStringLiteral("***** Table:"))) {
            if (inBlock)
                break;
            inBlock = true;
        } else if (inBlock && line.isEmpty()) {
            if (!reader.Next(line, raw))
                break;
            if (IsMark(line))
                return CheckSet(mainFile);
            // A set without marks (of an older version): whether it is whole
            // shows only as it is read.
            return result;
        }
    }
    // The file ends inside its first block or right behind it, or it holds
    // no block: read whole already, it is checked whole.
    return CheckSet(mainFile);
}

TSetCheck CheckSet(const QString& mainFile)
{
    TLineReader reader(mainFile);
    if (!reader.Open()) {
        TSetCheck result;
        result.Error = Tr("Die Datei kann nicht gelesen werden:") + QLatin1Char(' ') + mainFile;
        return result;
    }
    TSetChecker checker(mainFile);
    QByteArrayView line, raw;
    while (reader.Next(line, raw))
        if (!checker.Line(reader.Line(), line, raw))
            break;
    return checker.Finish(reader);
}

bool EndsWithEndMark(const QString& mainFile) { return LastLine(mainFile).startsWith("***** End:"); }

std::optional<QString> ControlValue(const QString& line, const QString& label)
{
    const int at = int(line.indexOf(label, 0, Qt::CaseInsensitive));
    if (at < 0)
        return std::nullopt;
    return line.mid(at + label.size()).trimmed();
}

int VersionNumber(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

QString DecodeRow(const QByteArray& bytes, const QString& coding)
{
    return coding == QLatin1String("UTF8") ? QString::fromUtf8(bytes) : DecodeWindows1252(bytes);
}

TFileReferences::TFileReferences(const QString& folder) : m_base(QDir::cleanPath(QDir(folder).absolutePath())) {}

namespace {

// The bytes of a plain file of the size found, without following a link;
// false when it cannot be opened. A file that is shorter now gives what is
// there.
bool ReadPlainFile(const QString& path, qint64 size, QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.resize(size);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}

} // namespace

TFileReferences::TFound TFileReferences::Find(const QString& value, bool content)
{
    TFound found;
    QString rest = value;
    rest.remove(FileReference);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rest.isEmpty() || rest.startsWith(QLatin1Char('/')) || rest.contains(QLatin1Char(':')))
        return found;
    const QString path = QDir::cleanPath(m_base + QLatin1Char('/') + rest);
    if (!path.startsWith(m_base + QLatin1Char('/')))
        return found;
    // No link may lead out of the folder: neither the file nor a folder
    // between it and the set's folder is a link. A folder is looked at once
    // (a set keeps a million files in "Memo" and its sub-folders), the file
    // itself every time.
    for (QString part = QFileInfo(path).path(); part.size() > m_base.size(); part = QFileInfo(part).path()) {
        if (m_plainFolders.contains(part))
            break;
        if (QFileInfo(part).isSymLink())
            return found;
        m_plainFolders.insert(part);
    }
    TRecent recent;
    if (m_ahead && m_ahead->Take(value, recent.Bytes)) {
        // Read ahead as a plain file, not through a link.
        recent.Read = true;
        found.Size = recent.Bytes.size();
    } else {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                return found;
            if (S_ISREG(st.st_mode))
                found.Size = st.st_size;
        }
        if (content && found.Size >= 0) {
            recent.Read = ReadPlainFile(path, found.Size, recent.Bytes);
            found.Unreadable = !recent.Read;
        }
    }
    if (content && recent.Read)
        found.Md5 = QCryptographicHash::hash(recent.Bytes, QCryptographicHash::Md5);
    found.Inside = true;
    found.Path = path;
    if (m_recent.size() >= 16)
        m_recent.removeFirst();
    recent.Value = value;
    recent.Found = found;
    m_recent.append(std::move(recent));
    return found;
}

TFileReferences::TRead TFileReferences::Read(const QString& value)
{
    TRead r;
    TFound found;
    const auto lookUp = [this, &value] {
        return std::find_if(m_recent.begin(), m_recent.end(),
                            [&value](const TRecent& entry) { return entry.Value == value; });
    };
    auto recent = lookUp();
    if (recent == m_recent.end()) {
        // Found now; what Find does not keep names no file inside.
        Find(value);
        recent = lookUp();
    }
    if (recent != m_recent.end()) {
        found = recent->Found;
        if (recent->Read && found.Inside) {
            r.Inside = true;
            r.Exists = true;
            r.Path = found.Path;
            r.Bytes = std::move(recent->Bytes);
            m_recent.erase(recent);
            return r;
        }
        m_recent.erase(recent);
    }
    r.Inside = found.Inside;
    r.Path = found.Path;
    if (!found.Inside || found.Size < 0) {
        // Missing: NULL. A folder or other thing of that name cannot be read.
        r.Failed = found.Inside && QFileInfo::exists(found.Path);
        return r;
    }
    r.Exists = true;
    r.Failed = !ReadPlainFile(found.Path, found.Size, r.Bytes);
    return r;
}

std::optional<QString> ReferencedFile(const QString& folder, const QString& value)
{
    const TFileReferences::TFound found = TFileReferences(folder).Find(value);
    return found.Inside ? std::optional<QString>(found.Path) : std::nullopt;
}

TConverted ConvertValue(const QString& value, const TColumn& column, const QString& folder)
{
    TFileReferences files(folder);
    return ConvertValue(value, column, files);
}

TConverted ConvertValue(const QString& value, const TColumn& column, TFileReferences& files)
{
    TConverted r;
    const IBFieldType t = column.Type;
    if (value.contains(FileReference)) {
        const TFileReferences::TRead file = files.Read(value);
        if (!file.Inside) {
            r.Error = Tr("Der Dateiverweis zeigt aus dem Ordner der Exportdatei heraus:") + QLatin1Char(' ') + value;
            return r;
        }
        if (file.Failed) {
            r.Error = Tr("Die Datei kann nicht gelesen werden:") + QLatin1Char(' ') + file.Path;
            return r;
        }
        if (!file.Exists)
            return r; // a missing file gives NULL
        if (IsText(t)) {
            r.Value = QString::fromUtf8(file.Bytes);
            if (column.Size > 0 && r.Value.toString().size() > column.Size)
                r.Error = Tr("Der Text ist länger als das Feld.");
        } else {
            r.Value = file.Bytes;
        }
        return r;
    }
    if (IsText(t)) {
        if (column.Size > 0 && value.size() > column.Size)
            r.Error = Tr("Der Text ist länger als das Feld.");
        if (!(value.isEmpty() && column.Checked && !column.NotNull))
            r.Value = value;
        return r;
    }
    if (IsFile(t)) {
        r.Value = t == IBFieldType::Memo ? QVariant(value) : QVariant(value.toUtf8());
        return r;
    }
    if (value.isEmpty()) {
        if (column.NotNull)
            r.Error = Tr("Das Feld darf nicht leer sein.");
        return r;
    }
    bool ok = false;
    if (IsWhole(t)) {
        const qlonglong n = value.toLongLong(&ok);
        const qlonglong limit = t == IBFieldType::SmallInt ? 32767LL : t == IBFieldType::Integer ? 2147483647LL : 0;
        if (ok && limit && (n > limit || n < -limit - 1))
            ok = false;
        if (!ok)
            r.Error = Tr("Keine gültige ganze Zahl:") + QLatin1Char(' ') + value;
        else
            r.Value = n;
        return r;
    }
    if (IsDecimal(t)) {
        QString text = value;
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        if (t == IBFieldType::Numeric) {
            // Exactly, as the scaled integer the column keeps.
            if (const std::optional<IBScaled> n = IBScaledFromText(text, -column.Scale)) {
                r.Value = QVariant::fromValue(*n);
                return r;
            }
        }
        const double d = QLocale::c().toDouble(text, &ok);
        if (!ok || !std::isfinite(d))
            r.Error = Tr("Keine gültige Zahl:") + QLatin1Char(' ') + value;
        else if (t == IBFieldType::Numeric)
            r.Value = text; // more decimals than the column: the server rounds
        else
            r.Value = d;
        return r;
    }
    switch (t) {
    case IBFieldType::Date: {
        const QDate d = ReadDate(value);
        if (!d.isValid())
            r.Error = Tr("Kein gültiges Datum:") + QLatin1Char(' ') + value;
        else
            r.Value = d;
        return r;
    }
    case IBFieldType::Time: {
        const std::optional<int> ticks = IBClockTicksFromText(value);
        if (!ticks)
            r.Error = Tr("Keine gültige Uhrzeit:") + QLatin1Char(' ') + value;
        else
            r.Value = QVariant::fromValue(IBClock{QDate(), *ticks});
        return r;
    }
    case IBFieldType::TimeStamp: {
        const int blank = int(value.indexOf(QLatin1Char(' ')));
        const QDate d = ReadDate(blank < 0 ? value : value.left(blank));
        const std::optional<int> ticks =
            blank < 0 ? std::optional<int>(0) : IBClockTicksFromText(QStringView(value).mid(blank + 1).trimmed());
        if (!d.isValid() || !ticks)
            r.Error = Tr("Kein gültiges Datum:") + QLatin1Char(' ') + value;
        else
            r.Value = QVariant::fromValue(IBClock{d, *ticks});
        return r;
    }
    case IBFieldType::Boolean:
        if (value == QLatin1String("1") || value == QLatin1String("0"))
            r.Value = value == QLatin1String("1");
        else
            r.Error = Tr("Kein gültiger Wahrheitswert:") + QLatin1Char(' ') + value;
        return r;
    default:
        r.Value = value;
        return r;
    }
}

TConverted ConvertBytes(QByteArrayView value, const TColumn& column, TFileReferences& files)
{
    const IBFieldType t = column.Type;
    static const QByteArray reference = FileReference.toLatin1();
    if (value.contains(reference))
        return ConvertValue(QString::fromUtf8(value), column, files);
    TConverted r;
    if (IsText(t)) {
        if (column.Size > 0 && value.size() > column.Size) {
            // Characters, not bytes: every byte that does not continue one.
            qsizetype characters = 0;
            for (const char c : value)
                characters += (uchar(c) & 0xC0) != 0x80;
            if (characters > column.Size)
                r.Error = Tr("Der Text ist länger als das Feld.");
        }
        if (!(value.isEmpty() && column.Checked && !column.NotNull))
            r.Value = value.toByteArray();
        return r;
    }
    if (IsFile(t)) {
        r.Value = value.toByteArray();
        return r;
    }
    if (IsWhole(t) && !value.isEmpty()) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        const qlonglong limit = t == IBFieldType::SmallInt ? 32767LL : t == IBFieldType::Integer ? 2147483647LL : 0;
        if (ok && (!limit || (n <= limit && n >= -limit - 1))) {
            r.Value = n;
            return r;
        }
    }
    return ConvertValue(QString::fromUtf8(value), column, files);
}

QString UserFolder(const QString& mainFile)
{
    const QDir dir = QFileInfo(mainFile).absoluteDir();
    return dir.exists(QStringLiteral("User")) ? dir.filePath(QStringLiteral("User")) : dir.absolutePath();
}

QList<TUserLine> ReadUserNames(const QString& file)
{
    QList<TUserLine> users;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return users;
    bool header = true;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (header) {
            header = false;
            continue;
        }
        if (line.isEmpty())
            continue;
        const QStringList parts = DecodeWindows1252(line).split(QLatin1Char('\t'));
        users.append({parts.value(0).trimmed(), parts.value(1), parts.value(2), parts.value(3)});
    }
    return users;
}

std::optional<QString> PrivilegeStatement(const QString& line)
{
    static const QString id = QStringLiteral("([A-Za-z][A-Za-z0-9_$]{0,62})");
    static const QList<QRegularExpression> forms = {
        QRegularExpression(QStringLiteral("^revoke all on ") + id + QStringLiteral(" from ") + id + QStringLiteral(" ;$")),
        QRegularExpression(QStringLiteral("^revoke execute on procedure ") + id + QStringLiteral(" from ") + id
                           + QStringLiteral(" ;$")),
        QRegularExpression(QStringLiteral("^grant (?:select|delete|insert|update|references) on ") + id
                           + QStringLiteral(" to ") + id + QStringLiteral(" ;$")),
        QRegularExpression(QStringLiteral("^grant execute on procedure ") + id + QStringLiteral(" to ") + id
                           + QStringLiteral(" ;$")),
    };
    const QString text = line.trimmed();
    for (const QRegularExpression& re : forms) {
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            continue;
        // SYSDBA's rights are never exported, and never taken away.
        if (m.captured(2).compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0
            || m.captured(1).startsWith(QLatin1String("RDB$"), Qt::CaseInsensitive))
            return std::nullopt;
        return text.left(text.size() - 2).trimmed();
    }
    return std::nullopt;
}

} // namespace ExportFileSet
