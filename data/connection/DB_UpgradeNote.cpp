/*
 * Keeps a small text note beside the database file during an upgrade attempt and decides later
 * whether the file now standing there is one the note was written about. Reading turns its lines
 * into file states; writing replaces the note whole, so a reader meets the earlier note or the new
 * one. Judging compares device, inode, size and creation stamp first, and asks the open database
 * for its mark only when those fit. The mark lives in the database as the description of a
 * sequence, so it travels with the contents and not with the file name. A state must therefore be
 * noted before the file it describes takes its place or is changed.
 */
#include "data/connection/DB_UpgradeNote.h"
#include "data/connection/DB_Upgrade.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The note, one line each: the name of the copy (in the file's folder), then
// each state of the file it is believed for:
//   file <device> <inode> <size> <time in ns> <creation stamp> <mark or ->
// A note of one line (the copy alone) names no file: it is believed for
// none that stands there.

namespace {

// Stands in upper case because the statements use it unquoted, which Firebird folds to upper case,
// while the lookups compare it as a plain string with RDB$GENERATOR_NAME.
const QString UpgradeMarkName = QStringLiteral("KC_UPGRADE_ATTEMPT");

// The stamp of the database's creation in the header page of a Firebird
// file (its page type 1 first; the stamp's 8 bytes at offset 44), in hex;
// empty where the file holds no such page.
QString CreationStamp(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(64);
    // The stamp ends at byte 44 + 8 = 52, so a shorter read cannot hold it. A full stamp gives 16
    // hex digits.
    if (head.size() < 52 || head.at(0) != 1)
        return {};
    return QString::fromLatin1(head.mid(44, 8).toHex());
}

// An empty stamp or mark becomes "-", so that a line keeps the seven space-separated parts
// ReadUpgradeNote insists on. With an empty mark written as nothing, the trimmed line would have
// six parts and be skipped.
QString NoteLine(const TUpgradeLeftFile& left)
{
    return QStringLiteral("file %1 %2 %3 %4 %5 %6")
        .arg(left.Device)
        .arg(left.Inode)
        .arg(left.Size)
        .arg(left.ModifiedNs)
        .arg(left.Created.isEmpty() ? QStringLiteral("-") : left.Created,
             left.Mark.isEmpty() ? QStringLiteral("-") : left.Mark);
}

// The modification time is left out, since work on the file changes it. A file noted at 1000 bytes
// still fits at 1200 but not at 900. Without a creation stamp nothing matches, because device and
// inode alone can be given to a new file.
bool SameFile(const TUpgradeLeftFile& noted, const TUpgradeLeftFile& now)
{
    return noted.Device == now.Device && noted.Inode == now.Inode && now.Size >= noted.Size
           && !noted.Created.isEmpty() && noted.Created == now.Created;
}

} // namespace

TUpgradeNote ReadUpgradeNote(const QString& databaseFile)
{
    TUpgradeNote note;
    QFile f(UpgradeAttemptName(databaseFile));
    if (!f.open(QIODevice::ReadOnly))
        return note;
    note.Present = true;
    const QString name = QFile::decodeName(f.readLine().trimmed());
    // A name with a slash is refused, so the copy is looked for in the database's own folder.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')))
        note.Copy = QFileInfo(databaseFile).absoluteDir().filePath(name);
    while (!f.atEnd()) {
        const QStringList parts = QString::fromLatin1(f.readLine().trimmed()).split(QLatin1Char(' '));
        // Lines of another shape are passed over; the remaining states still count.
        if (parts.size() != 7 || parts.at(0) != QLatin1String("file"))
            continue;
        TUpgradeLeftFile left;
        left.Device = parts.at(1).toULongLong();
        left.Inode = parts.at(2).toULongLong();
        left.Size = parts.at(3).toLongLong();
        left.ModifiedNs = parts.at(4).toLongLong();
        left.Created = parts.at(5) == QLatin1String("-") ? QString() : parts.at(5);
        left.Mark = parts.at(6) == QLatin1String("-") ? QString() : parts.at(6);
        note.Left << left;
    }
    return note;
}

bool WriteUpgradeNote(const QString& databaseFile, const TUpgradeNote& note)
{
    const QString name = UpgradeAttemptName(databaseFile);
    const QByteArray partName = QFile::encodeName(name + QStringLiteral(".part"));
    // Readable by those who may read the database, no others.
    struct stat st {};
    // The copy stands in as the model for access rights while the database file is missing. With
    // neither there, the note is readable and writable by its owner alone.
    const bool known = ::stat(QFile::encodeName(databaseFile).constData(), &st) == 0
                       || ::stat(QFile::encodeName(note.Copy).constData(), &st) == 0;
    const mode_t mode = known ? mode_t(st.st_mode & 0666) : mode_t(S_IRUSR | S_IWUSR);
    ::unlink(partName.constData());
    // O_EXCL refuses an existing name, hence the removal of a leftover part file just before. The
    // file starts with owner rights only and is widened once its group is settled.
    const int fd = ::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // Where the group cannot be taken over, the group rights are dropped, as they would go to a
    // different group: 0660 becomes 0600.
    if (known && ::fchown(fd, uid_t(-1), st.st_gid) != 0)
        (void)::fchmod(fd, mode & ~mode_t(S_IRWXG));
    else
        (void)::fchmod(fd, mode);
    QByteArray text = QFile::encodeName(QFileInfo(note.Copy).fileName()) + '\n';
    for (const TUpgradeLeftFile& left : note.Left)
        text += NoteLine(left).toLatin1() + '\n';
    // A short write counts as a failure. The contents are synced before the rename, so that the
    // final name does not come to stand for a half-written note after a crash.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(partName.constData(), QFile::encodeName(name).constData()) != 0) {
        ::unlink(partName.constData());
        return false;
    }
    // The name given by the rename lasts beyond a failure of the machine.
    const int dir = ::open(QFile::encodeName(QFileInfo(name).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void RemoveUpgradeNote(const QString& databaseFile)
{
    const QString name = UpgradeAttemptName(databaseFile);
    if (!QFile::remove(name))
        return;
    // Syncing the folder makes the removal last; otherwise the note could be back after a power
    // failure and be judged again.
    const int dir = ::open(QFile::encodeName(QFileInfo(name).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool UpgradeLeftFileOf(const QString& path, const QString& mark, TUpgradeLeftFile* left)
{
    struct stat st {};
    // Folders and other things that are not regular files are refused, and left stays untouched.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    left->Device = quint64(st.st_dev);
    left->Inode = quint64(st.st_ino);
    left->Size = qint64(st.st_size);
    left->ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    left->Created = CreationStamp(path);
    left->Mark = mark;
    return true;
}

// Call it before the rename: a rename within the folder keeps device and inode, so the state noted
// for putBack fits the database file afterwards. The earlier states stay in the note, so it holds
// whether or not the rename takes place.
bool NoteCopyPutBack(const QString& databaseFile, const QString& putBack)
{
    TUpgradeNote note = ReadUpgradeNote(databaseFile);
    TUpgradeLeftFile left;
    if (!note.Present || !UpgradeLeftFileOf(putBack, QString(), &left))
        return false;
    note.Left << left;
    return WriteUpgradeNote(databaseFile, note);
}

bool UpgradeNoteNamesFile(const TUpgradeNote& note, const QString& path)
{
    TUpgradeLeftFile now;
    if (!UpgradeLeftFileOf(path, QString(), &now))
        return false;
    for (const TUpgradeLeftFile& left : note.Left)
        if (SameFile(left, now))
            return true;
    return false;
}

TUpgradeNoteVerdict JudgeUpgradeNote(const QString& databaseFile, IBDatabase* open)
{
    TUpgradeNoteVerdict verdict;
    verdict.Note = ReadUpgradeNote(databaseFile);
    if (!verdict.Note.Present)
        return verdict;
    verdict.CopyThere = !verdict.Note.Copy.isEmpty() && QFileInfo(verdict.Note.Copy).isFile();
    TUpgradeLeftFile now;
    if (!UpgradeLeftFileOf(databaseFile, QString(), &now)) {
        // Something that exists but is no regular file, such as a folder, counts as another file
        // and not as a missing one.
        verdict.File = QFileInfo::exists(databaseFile) ? TUpgradeNoteFile::Other : TUpgradeNoteFile::Missing;
        return verdict;
    }
    verdict.File = TUpgradeNoteFile::Other;
    // The mark is queried at most once, and only after a state has fitted on disk.
    bool markRead = false;
    QString mark;
    for (const TUpgradeLeftFile& left : std::as_const(verdict.Note.Left)) {
        if (!SameFile(left, now))
            continue;
        // A state without a mark is settled by the disk alone, so this answer needs no connection.
        if (left.Mark.isEmpty()) {
            verdict.File = TUpgradeNoteFile::CopyPutBack;
            return verdict;
        }
        if (!markRead) {
            markRead = true;
            try {
                mark = open ? UpgradeMarkOf(open) : QString();
            } catch (const EIBError&) {
                // An unreadable mark is treated like none, and the verdict stays Other unless a
                // state without a mark fits.
                mark.clear();
            }
        }
        if (!mark.isEmpty() && mark == left.Mark) {
            verdict.File = TUpgradeNoteFile::LeftByAttempt;
            return verdict;
        }
    }
    return verdict;
}

QString NewUpgradeMark()
{
    const quint64 a = QRandomGenerator::system()->generate64();
    const quint64 b = QRandomGenerator::system()->generate64();
    // Padding keeps the mark at 32 digits: a half of 1f becomes 000000000000001f. Being hex, it
    // holds no space that would split the note's line.
    return QString::number(a, 16).rightJustified(16, QLatin1Char('0'))
           + QString::number(b, 16).rightJustified(16, QLatin1Char('0'));
}

void SetUpgradeMark(IBDatabase* db, const QString& mark)
{
    IBOwnTransaction tr(db);
    if (IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = :N"),
                           {{QStringLiteral("N"), UpgradeMarkName}})
            .toInt()
        == 0) {
        IBSQL::Exec(&tr, QStringLiteral("create sequence ") + UpgradeMarkName);
        // The new sequence is committed first, so the comment runs in a transaction that finds it
        // in place. An existing sequence is reused and its old mark overwritten.
        tr.Commit();
        tr.StartTransaction();
    }
    IBSQL::Exec(&tr, QStringLiteral("comment on sequence ") + UpgradeMarkName + QStringLiteral(" is ")
                         + IBQuotedStr(mark));
    tr.Commit();
}

QString UpgradeMarkOf(IBDatabase* db)
{
    // Read-only and without waiting, so that reading the mark does not hang on another
    // attachment's transaction.
    IBOwnTransaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                            QStringLiteral("nowait")});
    return IBSQL::SelectValue(&tr, QStringLiteral("select RDB$DESCRIPTION from RDB$GENERATORS "
                                                  "where RDB$GENERATOR_NAME = :N"),
                              {{QStringLiteral("N"), UpgradeMarkName}})
        .toString()
        .trimmed();
}

void DropUpgradeMark(IBDatabase* db)
{
    try {
        IBOwnTransaction tr(db);
        if (IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = :N"),
                               {{QStringLiteral("N"), UpgradeMarkName}})
                .toInt()
            == 0)
            return;
        IBSQL::Exec(&tr, QStringLiteral("drop sequence ") + UpgradeMarkName);
        tr.Commit();
    } catch (const EIBError&) {
        // stays: a later attempt writes its own mark over it
    }
}

QString SetUpgradeCopyAside(const QString& databaseFile, const TUpgradeNote& note)
{
    const QString copy = note.Copy;
    if (copy.isEmpty() || !QFileInfo(copy).isFile())
        return copy;
    const QString stem = copy.endsWith(QLatin1String(".bak")) ? copy.chopped(4) : copy;
    // A copy already set aside keeps its name, so repeated starts do not pile up suffixes.
    if (stem.contains(QRegularExpression(QStringLiteral("\\.aside(-\\d+)?$"))))
        return copy;
    QString aside = stem + QStringLiteral(".aside.bak");
    // For "x.1.bak" the names tried are "x.1.aside.bak", "x.1.aside-2.bak", "x.1.aside-3.bak" and
    // so on, because rename would silently replace an existing file.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QStringLiteral(".aside-%1.bak").arg(n);
    if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(aside).constData()) != 0)
        return copy;
    // The caller's note is not changed and still names the old path; go on with the returned one.
    TUpgradeNote moved = note;
    moved.Copy = aside;
    WriteUpgradeNote(databaseFile, moved);
    return aside;
}
