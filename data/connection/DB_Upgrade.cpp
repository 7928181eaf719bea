#include "data/connection/DB_Upgrade.h"
#include "data/connection/DB_ForcedWrites.h"
#include "data/connection/DB_StatusWindow.h"
#include "data/connection/DB_UpgradeNote.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "db/DBSchema.h"
#include "db/DBVersion.h"
#include "platform/ib/IBBackgroundExec.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SingleUser() { return ConnectionMode == QLatin1String("SingleUser"); }

// The main connection open again; the attach runs while a window of the
// upgrade is served.
void Reopen(TIBConnector& c)
{
    IBLongWork work(c.Database);
    if (!c.Database->Connected())
        c.Database->Open();
    if (!c.Transaction->InTransaction())
        c.Transaction->StartTransaction();
}

// The main connection lets go of the file (served as above).
void LetGo(TIBConnector& c)
{
    IBLongWork work(c.Database);
    c.Transaction->Commit();
    c.Database->Close();
}

QString Reason(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EIBError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return {};
}

// Who may read and write a file: its permission bits and its group.
struct TFileAccess {
    mode_t Mode = S_IRUSR | S_IWUSR;
    gid_t Group = gid_t(-1);
};

// The access of the file; the owner's alone where it cannot be read.
TFileAccess FileAccess(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {mode_t(st.st_mode & 0777), st.st_gid};
}

// Copies from to the name to, replacing a file of that name only once the
// copy is whole and on the disk: the copy goes to "<to>.part" first. A
// failure leaves what stood under to as it was. The copy has the access
// given (that of the database) from its creation on, so that a copy of the
// firm's database is readable by nobody who may not read the database:
// its mode, and its group where the system lets the group be given (else
// the group's rights are left out). reason receives the system's text,
// noRoom whether the disk is full. status, where given, shows the step
// ("Kopie" where none is given) and how many megabytes are copied. The
// reads, writes and the sync run as long work of servedBy (IBLongWork): the
// window stays served, also while the disk takes the whole file at the end.
// beforeRename, where given, is told the whole copy's name right before it
// takes the name to.
bool CopyWhole(const IBDatabase* servedBy, const QString& from, const QString& to, const TFileAccess& access,
               QString* reason, bool* noRoom = nullptr, TDatabaseStatusWindow* status = nullptr,
               const QString& step = QString(), const std::function<void(const QString&)>& beforeRename = {})
{
    const QString part = to + QStringLiteral(".part");
    const QByteArray partName = QFile::encodeName(part);
    QFile::remove(part);
    int fd = -1;
    const auto failWith = [&](int error, const QString& text) {
        if (reason)
            *reason = text;
        if (noRoom)
            *noRoom = error == ENOSPC || error == EDQUOT;
        if (fd >= 0)
            ::close(fd);
        QFile::remove(part);
        return false;
    };
    const auto fail = [&](int error) { return failWith(error, QString::fromLocal8Bit(std::strerror(error))); };
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return failWith(0, source.errorString());
    fd = ::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return fail(errno);
    // The group first: giving a group may clear bits of the mode.
    mode_t mode = access.Mode;
    if (access.Group != gid_t(-1) && ::fchown(fd, uid_t(-1), access.Group) != 0)
        mode &= ~mode_t(S_IRWXG);
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    const qint64 total = source.size();
    const QString copyStep = step.isEmpty() ? TranslateText(QStringLiteral("Kopie")) : step;
    const QString mb = TranslateText(QStringLiteral("MB"));
    QByteArray buffer(8 << 20, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        if (status)
            status->Show(copyStep, done >> 20, std::max<qint64>(1, total >> 20), mb);
        qint64 n = 0;
        int writeError = 0;
        IBLongWork::Run(servedBy, [&] {
            n = source.read(buffer.data(), buffer.size());
            // A write that takes only part of the block (the disk fills) is
            // followed by one for the rest, which names the cause.
            for (qint64 written = 0; n > 0 && written < n;) {
                const ssize_t w = ::write(fd, buffer.constData() + written, size_t(n - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    writeError = w < 0 ? errno : ENOSPC;
                    return;
                }
                written += w;
            }
        });
        if (n < 0)
            return failWith(0, source.errorString());
        if (writeError != 0)
            return fail(writeError);
        if (n == 0)
            break;
        done += n;
    }
    int syncError = 0;
    IBLongWork::Run(servedBy, [&] {
        if (::fsync(fd) != 0)
            syncError = errno;
    });
    if (syncError != 0)
        return fail(syncError);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (beforeRename)
        beforeRename(part);
    if (::rename(partName.constData(), QFile::encodeName(to).constData()) != 0)
        return fail(errno);
    return true;
}

// Makes the folder's entries (a name given or taken by a rename) last
// beyond a failure of the machine.
void SyncFolderOf(const QString& file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The pages of the file on the disk (false where they cannot be made so).
bool SyncFile(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// --- the note of an attempt under way (single-user) ---------------------
//
// An attempt writes with forced writes off and renews definitions whose
// commit builds indexes: should it end before its end (the program killed,
// the machine off), the file is not trusted, whatever the engine says of it
// (a commit of the definitions cut short left files that failed every later
// attempt in the same statement, which no repair mended). From its copy on
// until it has ended (completed with its pages on the disk, or its copy
// put back) the attempt keeps a note beside the file (DB_UpgradeNote.h)
// that names the copy of the state before it and the file it works on: its
// place on the disk and the mark the attempt wrote into it first. A start
// that finds the note and that file puts the copy in the file's place
// before anything else works on the file: no program of this version worked
// on it since (each start ends below its version, and the login leaves it
// alone). A file put there since (a backup restored, a file copied in) is
// not the attempt's: it is kept, and the copy is set aside.

bool DiskFull(const QString& reason, const QString& file);

// The attempt's mark in the database (db, opened here and left open), on
// the disk, then the note that names its copy and the file so marked.
// False, with the reason, where either cannot be written; the file keeps
// no mark then where it can be taken away.
bool MarkAttempt(IBDatabase* db, const QString& file, const QString& copy, QString* reason, bool* noRoom)
{
    const QString mark = NewUpgradeMark();
    TUpgradeNote note;
    note.Present = true;
    note.Copy = copy;
    TUpgradeLeftFile left;
    try {
        if (!db->Connected())
            db->Open();
        SetUpgradeMark(db, mark);
    } catch (const EIBError& e) {
        *reason = e.Message();
        *noRoom = DiskFull(*reason, file);
        return false;
    }
    // The mark on the disk before the note names it, also where the
    // file's forced writes are off.
    IBLongWork::Run(db, [&file] { SyncFile(file); });
    if (UpgradeLeftFileOf(file, mark, &left)) {
        note.Left << left;
        if (WriteUpgradeNote(file, note))
            return true;
    }
    *noRoom = DiskFull(QString(), file);
    *reason = QString::fromLocal8Bit(std::strerror(*noRoom ? ENOSPC : EIO));
    DropUpgradeMark(db);
    return false;
}

// Whether the failure is that of a full disk: the system's text of it in
// the engine's message, or next to nothing left free beside the file.
bool DiskFull(const QString& reason, const QString& file)
{
    if (reason.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)), Qt::CaseInsensitive)
        || reason.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive))
        return true;
    const QStorageInfo storage(QFileInfo(file).absolutePath());
    return storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < (1 << 20);
}

// That the program does not work on a database below its version and ends.
QString ProgramEndsText()
{
    return TranslateText(QStringLiteral("Mit dieser Version der Datenbank kann das Programm nicht arbeiten; es wird "
                                        "beendet."));
}

QString Megabytes(qint64 bytes) { return QLocale().toString(std::max<qint64>(1, (bytes + (1 << 20) - 1) >> 20)); }

// The connection of a running upgrade carries this session variable: the
// administrator sees it in the monitoring tables from any attachment, also
// while the statement of an upgrade whose program ended still runs on the
// server.
const QString UpgradeMark = QStringLiteral("KC_UPGRADE");

// Marks the upgrade's connection; an upgrade whose mark cannot be set runs
// all the same.
void MarkUpgradeConnection(IBDatabase* db)
{
    try {
        IBOwnTransaction tr(db);
        IBSQL::Exec(&tr, QStringLiteral("execute block as begin rdb$set_context('USER_SESSION', '") + UpgradeMark
                             + QStringLiteral("', '1'); end"));
        tr.Commit();
    } catch (const EIBError&) {
    }
}

// Whether another attachment of the database carries the mark of a running
// upgrade (false where it cannot be read).
bool UpgradeRunningElsewhere(IBDatabase* db)
{
    try {
        IBOwnTransaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                                QStringLiteral("rec_version"), QStringLiteral("nowait")});
        return IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from MON$CONTEXT_VARIABLES "
                                                      "where MON$ATTACHMENT_ID <> current_connection "
                                                      "and MON$VARIABLE_NAME = :N"),
                                  {{QStringLiteral("N"), UpgradeMark}})
                   .toInt()
               > 0;
    } catch (const EIBError&) {
        return false;
    }
}

// Whether the failure is that of objects another attachment uses (a lock
// conflict of the definitions, a definition in use).
bool ObjectsInUse(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EIBError& e) {
        return e.IsLockConflict() || e.HasCode(IBCodes::ObjectInUse);
    } catch (...) {
    }
    return false;
}

// The step of the status window that builds the indexes: "Suchindex" where
// the search pieces' index alone is off.
QString IndexStep(const QStringList& indexes)
{
    const bool pieces = indexes.size() == 1 && indexes.first().compare(SearchPiecesIndex(), Qt::CaseInsensitive) == 0;
    return pieces ? TranslateText(QStringLiteral("Suchindex")) : TranslateText(QStringLiteral("Indizes"));
}

// Whether the login is followed by a single-user upgrade of the database
// (below the program's version), which writes with forced writes and the
// search pieces' index off itself.
bool UpgradeFollows(IBDatabase* db)
{
    if (!SingleUser())
        return false;
    // An attempt cut short: its copy takes the file's place.
    const TUpgradeNoteVerdict note = JudgeUpgradeNote(db->DatabaseName, db);
    if (note.CopyThere
        && (note.File == TUpgradeNoteFile::LeftByAttempt || note.File == TUpgradeNoteFile::CopyPutBack))
        return true;
    try {
        IBOwnTransaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                                QStringLiteral("rec_version"), QStringLiteral("nowait")});
        return CompareSchemaVersions(ReadSchemaVersion(&tr), QStringLiteral(KC_DATABASE_VERSION)) < 0;
    } catch (const EIBError&) {
        return false;
    }
}

// A single-user file that stays below the program's version after a failed
// attempt (its copy could not be made, or was put back) gets its forced
// writes back where an earlier attempt that ended before its end left them
// off: the login leaves them to the upgrade, which does not come now, and
// the file would stay so until one completes. Switching them needs no room
// on the disk. The indexes such an attempt left off stay for the next one,
// which builds them over the pieces it writes.
void ForcedWritesBack(TIBConnector& c)
{
    if (!SingleUser() || !c.Database->Connected())
        return;
    IBLongWork work(c.Database);
    RestoreForcedWritesAfterImport(c.Database);
}

} // namespace

QString SearchPiecesIndex() { return QStringLiteral("I_AD00090A"); }

QString UpgradeBackupName(const QString& databaseFile, const QString& version)
{
    return databaseFile + QLatin1Char('.') + (version.isEmpty() ? QStringLiteral("0") : version)
           + QStringLiteral(".bak");
}

QString UpgradeRetryBackupName(const QString& databaseFile, const QString& version)
{
    return databaseFile + QLatin1Char('.') + (version.isEmpty() ? QStringLiteral("0") : version)
           + QStringLiteral(".retry.bak");
}

QString UpgradeAttemptName(const QString& databaseFile) { return databaseFile + QStringLiteral(".upgrading"); }

TDatabaseUpgrade UpgradeDatabase(TIBConnector& c, const QList<TSchemaScript>& scripts, const QString& version,
                                 QString* message, std::optional<TDatabaseStatusWindow>* window)
{
    c.Transaction->EnsureStarted();
    QString current = ReadSchemaVersion(c.Transaction);
    const QString file = c.Database->DatabaseName;
    // Single-user, an attempt that ended before its end left its note. Where
    // the file is the one that attempt left, the attempt's copy takes its
    // place first, whatever version the file shows (the attempt may have
    // ended after its data, while building an index); where the copy took
    // it already, the copy stays this attempt's. Another file put there
    // since is upgraded as it is, the copy set aside.
    const TUpgradeNoteVerdict note = SingleUser() ? JudgeUpgradeNote(file, c.Database) : TUpgradeNoteVerdict();
    const bool putBackAlready = note.File == TUpgradeNoteFile::CopyPutBack && note.CopyThere;
    const QString cutShort =
        (note.File == TUpgradeNoteFile::LeftByAttempt && note.CopyThere) || putBackAlready ? note.Note.Copy : QString();
    if (cutShort.isEmpty() && CompareSchemaVersions(current, version) >= 0)
        return TDatabaseUpgrade::UpToDate;
    // The file of an attempt cut short whose copy is gone stays as it is:
    // no copy of it stands for the state before that attempt.
    if (note.File == TUpgradeNoteFile::LeftByAttempt && !note.CopyThere) {
        if (message)
            *message = CutShortCopyMissingText(note.Note.Copy, file);
        return TDatabaseUpgrade::Failed;
    }
    if (note.File == TUpgradeNoteFile::Other && note.CopyThere)
        SetUpgradeCopyAside(file, note.Note);
    if (!SingleUser() && !IsSYSDBA(c.User)) {
        if (message)
            *message = FormatText(
                TranslateText(QStringLiteral("Die Datenbank hat die Version %s, dieses Programm braucht die Version "
                                             "%s. Nur der Administrator (SYSDBA) kann die Datenbank aktualisieren: "
                                             "Bitte lassen Sie ihn sich einmal mit diesem Programm anmelden. Bis "
                                             "dahin kann das Programm mit dieser Datenbank nicht arbeiten und wird "
                                             "beendet.")),
                {current.isEmpty() ? TranslateText(QStringLiteral("ohne Angabe")) : current, version});
        return TDatabaseUpgrade::Refused;
    }
    // Another workplace's upgrade (or one whose program ended while its
    // statement still runs on the server) is not met by a second one.
    if (UpgradeRunningElsewhere(c.Database)) {
        if (message)
            *message = UpgradeRunningText();
        return TDatabaseUpgrade::Failed;
    }

    // The program's own statements in the background (the writer of the
    // search pieces) wait until the upgrade is done: a statement of theirs
    // running meanwhile would keep the engine from changing the objects it
    // uses and write pieces that the upgrade writes anew.
    IBBackgroundHold background;
    // The copy of a large file and the scripts (the search pieces of every
    // address written anew) take minutes: the window says what is going on.
    std::optional<TDatabaseStatusWindow> ownWindow;
    std::optional<TDatabaseStatusWindow>& standing = window ? *window : ownWindow;
    standing.emplace(TranslateText(QStringLiteral("Datenbank aktualisieren")));
    TDatabaseStatusWindow& status = *standing;
    // The upgrade works on a connection of its own. Its statements and
    // everything else of it that may take long (the copies, attaching and
    // letting go, writing the file through) run as its long work: the
    // window stays painted and says its step throughout.
    IBDatabase db;
    db.DatabaseName = file;
    db.Params = c.Database->Params;
    db.SQLDialect = c.Database->SQLDialect;
    IBLongWork work(&db);
    // The main connection lets go of the file meanwhile (single-user: so
    // that it can be copied).
    LetGo(c);
    // The copies and the file put back get the database file's access.
    const TFileAccess access = FileAccess(file);
    qint64 size = QFileInfo(file).size();
    if (!cutShort.isEmpty() && !putBackAlready) {
        // The file of the attempt cut short is given up for the copy of the
        // state before it, which stays as this attempt's copy (the note
        // keeps naming it, and the copy put back, before it takes the
        // file's place). Without room for it beside the file, the file
        // stays until there is room: nothing works on it meanwhile.
        status.Show(TranslateText(QStringLiteral("Zurückspielen")));
        QString reason;
        bool noRoom = false;
        if (!CopyWhole(&db, cutShort, file, access, &reason, &noRoom, &status,
                       TranslateText(QStringLiteral("Zurückspielen")),
                       [&file](const QString& whole) { NoteCopyPutBack(file, whole); })) {
            if (message)
                *message = CutShortNotPutBackText(cutShort, file, reason, noRoom);
            try {
                Reopen(c);
            } catch (const EIBError&) {
            }
            return TDatabaseUpgrade::Failed;
        }
    }
    if (!cutShort.isEmpty()) {
        Reopen(c);
        current = ReadSchemaVersion(c.Transaction);
        LetGo(c);
        size = QFileInfo(file).size();
    }
    const QString shown = current.isEmpty() ? TranslateText(QStringLiteral("ohne Angabe")) : current;
    // The copy of the state before the first attempt stays until an
    // upgrade completes (and after it, as the backup of that version): an
    // attempt after one that did not complete (its copy put back and worked
    // on since, or made by an earlier program that left no note) copies the
    // file to a name of its own and leaves the first copy as it is. After
    // an attempt cut short, the copy put back is this attempt's.
    const QString backup = UpgradeBackupName(file, current);
    const QString retry = UpgradeRetryBackupName(file, current);
    const bool retried = cutShort.isEmpty() ? QFileInfo(backup).isFile() : cutShort == retry;
    if (SingleUser()) {
        const QString copy = cutShort.isEmpty() ? (retried ? retry : backup) : cutShort;
        QString reason;
        bool noRoom = false;
        bool made = !cutShort.isEmpty() || CopyWhole(&db, file, copy, access, &reason, &noRoom, &status);
        // The mark and the note from here until the attempt has ended; a
        // copy without them (no room left for the note) goes again.
        if (made && !MarkAttempt(&db, file, copy, &reason, &noRoom)) {
            made = false;
            if (cutShort.isEmpty())
                QFile::remove(copy);
        }
        if (!made) {
            try {
                db.Close();
            } catch (const EIBError&) {
            }
            Reopen(c);
            ForcedWritesBack(c);
            if (message)
                *message = cutShort.isEmpty()
                    ? BackupFailedText(copy, size, reason, retried ? backup : QString(),
                                       noRoom ? DiskFullText(QFileInfo(file).absolutePath(), size, TUpgradeRoom::CopyAndWork)
                                              : QString(),
                                       file)
                    : UpgradeFailedText(shown, version, reason, true, true, cutShort, file,
                                        retried ? backup : QString(),
                                        noRoom ? DiskFullText(QFileInfo(file).absolutePath(), size, TUpgradeRoom::Work)
                                               : QString());
            return TDatabaseUpgrade::Failed;
        }
    }
    std::exception_ptr error;
    {
        std::optional<TForcedWritesOff> forcedWritesOff;
        std::optional<TPlainIndexesOff> indexesOff;
        try {
            if (!db.Connected())
                db.Open();
            // Written as the import writes (the search pieces of every
            // address anew, as there): with forced writes off meanwhile,
            // single-user only, where the copy above stands beside it. A
            // server database has no copy, and forced writes switched off
            // there would stay off once another attachment came meanwhile
            // or the program ended: it keeps them. What an earlier attempt
            // that ended before its end left off (forced writes, the
            // indexes of its mark; the login leaves them to the upgrade)
            // is switched on once, at the end.
            if (SingleUser()) {
                forcedWritesOff.emplace(&db);
                if (!IndexesLeftOff(&db).isEmpty())
                    indexesOff.emplace(&db, QStringList());
            }
            // Switching forced writes attaches anew: the mark of the
            // upgrade's connection comes after it.
            MarkUpgradeConnection(&db);
            // Single-user, nobody else writes search pieces meanwhile: their
            // index is off while they are written anew and built from them
            // in one pass afterwards (kept up piece by piece, it costs more
            // than all the rest of the writing). A login after an upgrade
            // that ended before leaves it to the next attempt.
            ApplySchema(
                &db, scripts, current.isEmpty() ? QStringLiteral("0") : current, version,
                [&](bool piecesAnew) {
                    if (!piecesAnew || !SingleUser())
                        return;
                    // Joins the indexes left off before, under the one mark.
                    if (indexesOff)
                        indexesOff->Dismiss();
                    indexesOff.emplace(&db, QStringList(), QStringList{SearchPiecesIndex()});
                },
                [&status](TSchemaStep step, int done, int total) {
                    switch (step) {
                    case TSchemaStep::Definitions:
                        status.Show(TranslateText(QStringLiteral("Definitionen")), done, total);
                        break;
                    case TSchemaStep::Data:
                        status.Show(TranslateText(QStringLiteral("Daten")), done, total);
                        break;
                    case TSchemaStep::Pieces:
                        status.Show(TranslateText(QStringLiteral("Suchbegriffe")));
                        break;
                    }
                });
            if (indexesOff) {
                status.Show(IndexStep(IndexesLeftOff(&db)));
                indexesOff->Build();
            }
            if (forcedWritesOff && forcedWritesOff->Switched())
                status.Show(TranslateText(QStringLiteral("Festschreiben")));
            forcedWritesOff.reset();
        } catch (...) {
            error = std::current_exception();
            // Single-user, the failed file is given up for its copy: its
            // indexes are not built nor its forced writes switched on (on a
            // full disk neither would end).
            if (SingleUser()) {
                if (indexesOff)
                    indexesOff->Dismiss();
                if (forcedWritesOff)
                    forcedWritesOff->Dismiss();
            }
            try {
                indexesOff.reset();
                forcedWritesOff.reset();
            } catch (...) {
            }
        }
        try {
            db.Close();
        } catch (const EIBError&) {
        }
    }
    bool restored = false;
    bool copyTaken = false; // the copy put back by taking the file's place
    bool diskFull = false;
    if (error && SingleUser()) {
        diskFull = DiskFull(Reason(error), file);
        status.Show(TranslateText(QStringLiteral("Zurückspielen")));
        // The note names each copy before it takes the file's place: a
        // start after a kill meanwhile finds the file it was written about
        // (the attempt's, or the copy put back).
        const auto noteCopy = [&file](const QString& whole) { NoteCopyPutBack(file, whole); };
        if (retried) {
            // This attempt's own copy takes the file's place at once.
            noteCopy(retry);
            restored = ::rename(QFile::encodeName(retry).constData(), QFile::encodeName(file).constData()) == 0;
        } else {
            // The copy goes back; the failed file is dropped only once it
            // is, or first where there is no room for the copy beside it
            // (the copy stays then too). Where there is no room for it even
            // so (the disk full to its last block), the copy itself takes
            // the file's place, as a retry's copy does: a rename needs no
            // room, and the file is that before the attempt again.
            const QString failed = file + QStringLiteral(".failed");
            QFile::remove(failed);
            if (QFile::rename(file, failed)) {
                const QString putBack = TranslateText(QStringLiteral("Zurückspielen"));
                restored = CopyWhole(&db, backup, file, access, nullptr, nullptr, &status, putBack, noteCopy);
                if (!restored && QFileInfo(backup).size() == size) {
                    QFile::remove(failed);
                    restored = CopyWhole(&db, backup, file, access, nullptr, nullptr, &status, putBack, noteCopy);
                    if (!restored) {
                        noteCopy(backup);
                        restored = ::rename(QFile::encodeName(backup).constData(), QFile::encodeName(file).constData()) == 0;
                        copyTaken = restored;
                    }
                }
                if (restored)
                    QFile::remove(failed);
                else if (QFileInfo::exists(failed))
                    QFile::rename(failed, file);
            }
        }
        // Put back, the file is that before the attempt: the note goes. Not
        // put back, it stays, so that the next start puts the copy back.
        if (restored)
            RemoveUpgradeNote(file);
    } else if (!error && SingleUser()) {
        // The attempt has ended once its pages are on the disk.
        IBLongWork::Run(&db, [&file] { SyncFile(file); });
        RemoveUpgradeNote(file);
        if (retried)
            QFile::remove(retry);
    }
    try {
        Reopen(c);
    } catch (const EIBError&) {
        if (!error)
            throw;
    }
    if (!error) {
        // Its mark goes after the note that names it.
        if (SingleUser()) {
            IBLongWork markGoes(c.Database);
            DropUpgradeMark(c.Database);
        }
        return TDatabaseUpgrade::Upgraded;
    }
    if (restored)
        ForcedWritesBack(c);
    if (message) {
        // On the server, another upgrade that began meanwhile, or another
        // attachment that uses the objects the upgrade renews (one that
        // still ends on the server, another user), kept it from them: said
        // as such, without the engine's English.
        if (!SingleUser() && c.Database->Connected() && UpgradeRunningElsewhere(c.Database))
            *message = UpgradeRunningText();
        else if (!SingleUser() && ObjectsInUse(error))
            *message = UpgradeObjectsInUseText(shown);
        else
            *message = UpgradeFailedText(shown, version, Reason(error), SingleUser(), restored,
                                         retried ? retry : copyTaken ? QString() : backup, file,
                                         retried ? backup : QString(),
                                         diskFull ? DiskFullText(QFileInfo(file).absolutePath(), size,
                                                                 copyTaken ? TUpgradeRoom::CopyAndWork
                                                                           : TUpgradeRoom::AnotherCopyAndWork)
                                                  : QString());
    }
    return TDatabaseUpgrade::Failed;
}

QString UpgradeObjectsInUseText(const QString& current)
{
    return FormatText(TranslateText(QStringLiteral("Die Datenbank bleibt auf der Version %s: Eine andere Verbindung "
                                                   "benutzt gerade, was die Aktualisierung erneuern muss (eine "
                                                   "Aktualisierung an einem anderen Arbeitsplatz, die auf dem Server "
                                                   "noch endet, oder ein anderer Benutzer). Das Programm wird "
                                                   "beendet; bitte melden Sie sich in einer Minute erneut an, wenn "
                                                   "niemand sonst mit der Datenbank arbeitet.")),
                      {current});
}

QString UpgradeRunningText()
{
    return TranslateText(QStringLiteral("Die Datenbank wird gerade an einem anderen Arbeitsplatz aktualisiert, oder "
                                        "eine dort abgebrochene Aktualisierung endet noch auf dem Server. Das "
                                        "Programm wird beendet; bitte melden Sie sich in einer Minute erneut an."));
}

QString DiskFullText(const QString& folder, qint64 size, TUpgradeRoom room)
{
    switch (room) {
    case TUpgradeRoom::CopyAndWork:
        return FormatText(TranslateText(QStringLiteral("Auf dem Laufwerk ist kein Platz mehr frei (Ordner \"%s\"). "
                                                       "Die Aktualisierung braucht dort neben der Datenbank "
                                                       "mindestens %s MB freien Platz, zweimal so viel, wie die "
                                                       "Datenbank groß ist: für ihre Sicherungskopie und für ihre "
                                                       "Arbeit. Geben Sie so viel Platz frei; beim nächsten Start "
                                                       "wird die Aktualisierung erneut versucht.")),
                          {folder, Megabytes(2 * size)});
    case TUpgradeRoom::AnotherCopyAndWork:
        return FormatText(TranslateText(QStringLiteral("Auf dem Laufwerk ist kein Platz mehr frei (Ordner \"%s\"). "
                                                       "Die Aktualisierung braucht dort neben der Datenbank und ihrer "
                                                       "Sicherungskopie mindestens %s MB freien Platz, zweimal so "
                                                       "viel, wie die Datenbank groß ist: für eine weitere "
                                                       "Sicherungskopie und für ihre Arbeit. Geben Sie so viel Platz "
                                                       "frei; beim nächsten Start wird die Aktualisierung erneut "
                                                       "versucht.")),
                          {folder, Megabytes(2 * size)});
    case TUpgradeRoom::Work:
        break;
    }
    return FormatText(TranslateText(QStringLiteral("Auf dem Laufwerk ist kein Platz mehr frei (Ordner \"%s\"). Die "
                                                   "Aktualisierung braucht dort neben der Datenbank und ihrer "
                                                   "Sicherungskopie mindestens %s MB freien Platz, so viel, wie die "
                                                   "Datenbank groß ist. Geben Sie so viel Platz frei; beim nächsten "
                                                   "Start wird die Aktualisierung erneut versucht.")),
                      {folder, Megabytes(size)});
}

QString BackupFailedText(const QString& backup, qint64 size, const QString& reason, const QString& firstBackup,
                         const QString& cause, const QString& file)
{
    QString text = FormatText(TranslateText(QStringLiteral("Die Datenbank wurde nicht aktualisiert: Die "
                                                           "Sicherungskopie \"%s\" kann nicht angelegt werden. Die "
                                                           "Datenbank bleibt, wie sie war; mit ihrem bisherigen Stand "
                                                           "kann das Programm nicht arbeiten und wird beendet.")),
                              {backup})
                   + QStringLiteral("\r\n\r\n");
    // A cause told in German stands for the system's text.
    if (!cause.isEmpty())
        return text + cause
               + (firstBackup.isEmpty() ? QString() : QStringLiteral(" ") + FirstBackupText(firstBackup, file));
    // The database file's size in whole megabytes, at least 1.
    const QString megabytes = Megabytes(size);
    return text
           + FormatText(TranslateText(QStringLiteral("Gibt es unter diesem Namen schon eine Datei oder einen Ordner, "
                                                   "die sich nicht ersetzen lassen, geben Sie den Namen frei: "
                                                   "löschen Sie sie oder benennen Sie sie um. Das Laufwerk braucht "
                                                   "Platz für eine Kopie der Datenbank (%s MB), und Sie müssen in "
                                                   "ihrem Ordner schreiben dürfen. Beim nächsten Start wird die "
                                                   "Aktualisierung erneut versucht. Lässt sich die Kopie dann noch "
                                                   "immer nicht anlegen, wenden Sie sich mit dieser Meldung an Ihren "
                                                   "Administrator.")),
                        {megabytes})
           + (firstBackup.isEmpty() ? QString() : QStringLiteral(" ") + FirstBackupText(firstBackup, file))
           + QStringLiteral("\r\n\r\n") + TranslateText(QStringLiteral("Meldung des Systems:"))
           + QStringLiteral("\r\n") + reason;
}

QString FirstBackupText(const QString& firstBackup, const QString& file)
{
    return FormatText(TranslateText(QStringLiteral("Die Sicherungskopie des Zustands vor dem ersten Versuch liegt "
                                                   "unverändert unter \"%s\".")),
                      {firstBackup})
           + QLatin1Char(' ')
           + FormatText(TranslateText(QStringLiteral("Schlägt die Aktualisierung immer wieder fehl, ist sie der Weg "
                                                     "zurück: Ersetzen Sie, während das Programm nicht läuft, die "
                                                     "Datei \"%s\" durch eine Kopie dieser Sicherungskopie; der "
                                                     "nächste Start beginnt die Aktualisierung dann beim Zustand vor "
                                                     "dem ersten Versuch. Was seitdem in der Datenbank geändert "
                                                     "wurde, fehlt darin.")),
                        {file});
}

QString CutShortNotPutBackText(const QString& copy, const QString& file, const QString& reason, bool noRoom)
{
    const QString paragraph = QStringLiteral("\r\n\r\n");
    const QString text =
        FormatText(TranslateText(QStringLiteral("Eine frühere Aktualisierung der Datenbank wurde abgebrochen, bevor "
                                                "sie fertig war (das Programm wurde beendet); der Datei \"%s\" ist "
                                                "deshalb nicht zu trauen. Ihre Sicherungskopie \"%s\" mit dem "
                                                "Zustand vor jenem Versuch lässt sich nicht an ihre Stelle bringen. "
                                                "Die Datei bleibt, wie sie ist; das Programm wird beendet.")),
                   {file, copy})
        + paragraph;
    if (noRoom)
        return text
               + FormatText(TranslateText(QStringLiteral("Auf dem Laufwerk ist kein Platz mehr frei (Ordner "
                                                         "\"%s\"). Die Sicherungskopie braucht dort neben der Datei "
                                                         "mindestens %s MB freien Platz, so viel, wie sie groß ist. "
                                                         "Geben Sie so viel Platz frei; beim nächsten Start wird sie "
                                                         "zurückgespielt und die Aktualisierung erneut versucht.")),
                            {QFileInfo(file).absolutePath(), Megabytes(QFileInfo(copy).size())});
    return text
           + FormatText(TranslateText(QStringLiteral("Beim nächsten Start wird das erneut versucht. Gelingt es dann "
                                                     "noch immer nicht, ersetzen Sie die Datei \"%s\" durch eine "
                                                     "Kopie dieser Sicherungskopie, oder wenden Sie sich mit dieser "
                                                     "Meldung an Ihren Administrator.")),
                        {file})
           + paragraph + TranslateText(QStringLiteral("Meldung des Systems:")) + QStringLiteral("\r\n") + reason;
}

QString UpgradeFailedText(const QString& current, const QString& version, const QString& reason, bool singleUser,
                          bool restored, const QString& backup, const QString& file, const QString& firstBackup,
                          const QString& cause)
{
    // What failed: the step of a script names the script (the server's text
    // follows as it is, for the administrator).
    const QString first = reason.section(QLatin1Char('\n'), 0, 0);
    const QString step = first.endsWith(QLatin1String(".sql:"))
        ? FormatText(TranslateText(QStringLiteral("Fehlgeschlagen ist ein Schritt des Skripts \"%s\".")), {first.chopped(1)})
        : TranslateText(QStringLiteral("Fehlgeschlagen ist die Aktualisierung selbst."));
    QString todo;
    if (!singleUser)
        todo = TranslateText(QStringLiteral("Wenden Sie sich mit dieser Meldung an den Administrator der Datenbank: Er kann die "
                                            "Ursache beheben und die Aktualisierung wiederholen, indem er sich mit "
                                            "diesem Programm als SYSDBA anmeldet; eine Sicherung der Datenbank "
                                            "sollte er vorher anlegen."));
    else if (restored && (!firstBackup.isEmpty() || backup.isEmpty()))
        todo = TranslateText(QStringLiteral("Die Datenbank ist wieder im Zustand vor diesem Versuch. Beim nächsten "
                                            "Start wird die Aktualisierung erneut versucht. Schlägt sie wieder fehl, "
                                            "wenden Sie sich mit dieser Meldung an Ihren Administrator."));
    else if (restored)
        todo = FormatText(TranslateText(QStringLiteral("Die Datenbank ist wieder im Zustand vor dem Versuch; eine "
                                                       "Sicherungskopie dieses Zustands liegt unter \"%s\". Beim "
                                                       "nächsten Start wird die Aktualisierung erneut versucht. "
                                                       "Schlägt sie wieder fehl, wenden Sie sich mit dieser Meldung "
                                                       "an Ihren Administrator.")),
                          {backup});
    else
        todo = FormatText(TranslateText(QStringLiteral("Die Sicherungskopie \"%s\" mit dem Zustand vor dem "
                                                       "Versuch konnte nicht zurückgespielt werden. Ersetzen Sie vor "
                                                       "dem nächsten Start die Datei \"%s\" durch diese Kopie, oder "
                                                       "wenden Sie sich mit dieser Meldung an Ihren Administrator.")),
                          {backup, file});
    if (singleUser && !firstBackup.isEmpty())
        todo += QStringLiteral(" ") + FirstBackupText(firstBackup, file);
    const QString paragraph = QStringLiteral("\r\n\r\n");
    return FormatText(TranslateText(QStringLiteral("Die Datenbank konnte nicht von der Version %s auf die Version %s "
                                                   "gebracht werden und bleibt auf der Version %s.")),
                      {current, version, current})
           + QLatin1Char(' ') + ProgramEndsText() + paragraph + (cause.isEmpty() ? QString() : cause + paragraph)
           + step + paragraph + todo
           // A cause told in German stands for the engine's text (English,
           // with the system's part of a write that took less than asked
           // reading "Erfolg").
           + (cause.isEmpty() ? paragraph + TranslateText(QStringLiteral("Meldung der Datenbank:"))
                                    + QStringLiteral("\r\n") + reason
                              : QString());
}

QString CutShortCopyMissingText(const QString& copy, const QString& file)
{
    return FormatText(TranslateText(QStringLiteral("Eine frühere Aktualisierung der Datenbank wurde abgebrochen, "
                                                   "bevor sie fertig war (das Programm wurde beendet); der Datei "
                                                   "\"%s\" ist deshalb nicht zu trauen. Ihre Sicherungskopie \"%s\" "
                                                   "mit dem Zustand vor jenem Versuch, die an die Stelle der Datei "
                                                   "kommen sollte, ist nicht mehr da. Die Datei bleibt, wie sie ist; "
                                                   "das Programm wird beendet.")),
                      {file, copy})
           + QStringLiteral("\r\n\r\n")
           + FormatText(TranslateText(QStringLiteral("So kommen Sie zurück: Legen Sie, während das Programm nicht "
                                                     "läuft, die Sicherungskopie wieder unter dem Namen \"%s\" ab; "
                                                     "beim nächsten Start kommt sie an die Stelle der Datei, und die "
                                                     "Aktualisierung wird erneut versucht. Oder ersetzen Sie die "
                                                     "Datei \"%s\" durch eine eigene Sicherung der Datenbank (eine "
                                                     "mit gbak gesicherte holen Sie mit gbak -c zurück); sie wird "
                                                     "dann behalten und aktualisiert. Haben Sie keine von beiden, "
                                                     "wenden Sie sich mit dieser Meldung an Ihren Administrator.")),
                        {copy, file});
}

QString KeptInsteadText(const QString& file, const QString& copy, const QString& version)
{
    return FormatText(TranslateText(QStringLiteral("Neben der Datenbank \"%s\" lag die Notiz einer Aktualisierung, "
                                                   "die abgebrochen wurde, bevor sie fertig war. Die Datei ist aber "
                                                   "nicht mehr die, die jener Versuch hinterlassen hat: Sie wurde "
                                                   "seitdem ersetzt (etwa aus einer Sicherung zurückgeholt oder "
                                                   "hineinkopiert).")),
                      {file})
           + QLatin1Char(' ')
           + (version.isEmpty()
                  ? TranslateText(QStringLiteral("Sie bleibt, wie sie ist, und wird geöffnet."))
                  : FormatText(TranslateText(QStringLiteral("Sie bleibt, wie sie ist, und wird auf die Version %s "
                                                            "aktualisiert.")),
                               {version}))
           + QStringLiteral("\r\n\r\n")
           + FormatText(TranslateText(QStringLiteral("Die Sicherungskopie mit dem Zustand vor jenem Versuch wurde "
                                                     "nicht zurückgespielt; sie liegt unverändert unter \"%s\". "
                                                     "Brauchen Sie sie nicht mehr, können Sie sie löschen.")),
                        {copy});
}

namespace {

// The copies of the database file beside it ("<file>.*.bak"), the newest
// first.
QStringList CopiesBeside(const QString& file)
{
    const QFileInfo info(file);
    QStringList copies;
    for (const QFileInfo& copy : info.absoluteDir().entryInfoList({info.fileName() + QStringLiteral(".*.bak")},
                                                                  QDir::Files, QDir::Time))
        copies << copy.absoluteFilePath();
    return copies;
}

} // namespace

bool UpgradeLeftovers(const QString& databaseFile)
{
    return QFileInfo::exists(UpgradeAttemptName(databaseFile))
           || QFileInfo::exists(databaseFile + QStringLiteral(".failed"))
           || QFileInfo::exists(databaseFile + QStringLiteral(".part")) || !CopiesBeside(databaseFile).isEmpty();
}

QString MissingDatabaseText(const QString& file, const QString& reason)
{
    if (!UpgradeLeftovers(file))
        return FormatText(TranslateText(QStringLiteral("Die Datenbankdatei \"%s\" wurde nicht gefunden.")), {file});
    const TUpgradeNote note = ReadUpgradeNote(file);
    const bool copyThere = !note.Copy.isEmpty() && QFileInfo(note.Copy).isFile();
    QString text = FormatText(TranslateText(QStringLiteral("Die Datenbankdatei \"%s\" fehlt.")), {file});
    const auto add = [&text](const QString& sentence) { text += QLatin1Char(' ') + sentence; };
    if (note.Present)
        add(TranslateText(QStringLiteral("Eine Aktualisierung der Datenbank wurde abgebrochen, bevor sie fertig war.")));
    if (copyThere)
        add(FormatText(TranslateText(QStringLiteral("Ihre Sicherungskopie mit dem Zustand vor jenem Versuch liegt "
                                                    "unter \"%s\".")),
                       {note.Copy}));
    else if (!note.Copy.isEmpty())
        add(FormatText(TranslateText(QStringLiteral("Ihre Sicherungskopie \"%s\" mit dem Zustand vor jenem Versuch "
                                                    "ist nicht mehr da.")),
                       {note.Copy}));
    QStringList others = CopiesBeside(file);
    others.removeAll(note.Copy);
    if (!others.isEmpty()) {
        QStringList quoted;
        for (const QString& other : std::as_const(others))
            quoted << QLatin1Char('"') + other + QLatin1Char('"');
        add(FormatText(TranslateText(QStringLiteral("Sicherungskopien früherer Stände liegen unter %s.")),
                       {quoted.join(QStringLiteral(", "))}));
    }
    const QString failed = file + QStringLiteral(".failed");
    const bool failedThere = QFileInfo::exists(failed);
    if (failedThere)
        add(FormatText(TranslateText(QStringLiteral("Die Datei eines fehlgeschlagenen Versuchs liegt unter \"%s\".")),
                       {failed}));
    const QString part = file + QStringLiteral(".part");
    if (QFileInfo::exists(part))
        add(FormatText(TranslateText(QStringLiteral("\"%s\" ist eine unvollständige Kopie und kann gelöscht werden.")),
                       {part}));
    text += QStringLiteral("\r\n\r\n");
    const QString ownBackup =
        FormatText(TranslateText(QStringLiteral("Haben Sie eine neuere Sicherung der Datenbank, legen Sie stattdessen "
                                                "sie unter dem Namen \"%s\" ab (eine mit gbak gesicherte holen Sie "
                                                "mit gbak -c zurück).")),
                   {file});
    if (copyThere)
        text += FormatText(TranslateText(QStringLiteral("So kommen Sie zurück: Legen Sie, während das Programm nicht "
                                                        "läuft, eine Kopie von \"%s\" unter dem Namen \"%s\" ab; beim "
                                                        "nächsten Start wird sie aktualisiert.")),
                           {note.Copy, file})
                + QLatin1Char(' ') + ownBackup;
    else if (!others.isEmpty())
        text += FormatText(TranslateText(QStringLiteral("So kommen Sie zurück: Legen Sie, während das Programm nicht "
                                                        "läuft, eine Kopie von \"%s\" unter dem Namen \"%s\" ab; beim "
                                                        "nächsten Start wird sie geöffnet oder aktualisiert. Was seit "
                                                        "dieser Sicherungskopie in der Datenbank geändert wurde, fehlt "
                                                        "darin.")),
                           {others.first(), file})
                + QLatin1Char(' ') + ownBackup;
    else if (failedThere)
        text += FormatText(TranslateText(QStringLiteral("So kommen Sie zurück: Legen Sie, während das Programm nicht "
                                                        "läuft, eine Sicherung der Datenbank unter dem Namen \"%s\" "
                                                        "ab (eine mit gbak gesicherte holen Sie mit gbak -c zurück). "
                                                        "Haben Sie keine, können Sie die Datei \"%s\" dort ablegen; der "
                                                        "nächste Start versucht die Aktualisierung dann mit ihr. "
                                                        "Schlägt sie wieder fehl, wenden Sie sich mit dieser Meldung "
                                                        "an Ihren Administrator.")),
                           {file, failed});
    else
        text += FormatText(TranslateText(QStringLiteral("So kommen Sie zurück: Legen Sie, während das Programm nicht "
                                                        "läuft, eine Sicherung der Datenbank unter dem Namen \"%s\" "
                                                        "ab (eine mit gbak gesicherte holen Sie mit gbak -c zurück), "
                                                        "oder wenden Sie sich mit dieser Meldung an Ihren "
                                                        "Administrator.")),
                           {file});
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + TranslateText(QStringLiteral("Meldung des Systems:")) + QStringLiteral("\r\n")
                + reason;
    return text;
}

bool PutBackMissingDatabase(const QString& file, QString* error)
{
    if (!SingleUser() || QFileInfo::exists(file))
        return true;
    const TUpgradeNote note = ReadUpgradeNote(file);
    if (!note.Present || note.Copy.isEmpty() || !QFileInfo(note.Copy).isFile())
        return true;
    // The copy of the state before the attempt takes the place of the file
    // that attempt gave up (a kill while it went back): named in the note
    // first, as at the end of a failed attempt. Served while it is written.
    TDatabaseStatusWindow status(TranslateText(QStringLiteral("Datenbank aktualisieren")));
    IBDatabase served;
    IBLongWork work(&served);
    const QString step = TranslateText(QStringLiteral("Zurückspielen"));
    status.Show(step);
    const QString failed = file + QStringLiteral(".failed");
    // The failed file beside it is the attempt's (where the note names it):
    // it goes once the copy is back, first where the copy finds no room.
    const bool failedIsTheAttempts = QFileInfo(failed).isFile() && UpgradeNoteNamesFile(note, failed);
    const auto noteCopy = [&file](const QString& whole) { NoteCopyPutBack(file, whole); };
    const TFileAccess access = FileAccess(note.Copy);
    QString reason;
    bool noRoom = false;
    bool back = CopyWhole(&served, note.Copy, file, access, &reason, &noRoom, &status, step, noteCopy);
    if (!back && noRoom && failedIsTheAttempts) {
        QFile::remove(failed);
        back = CopyWhole(&served, note.Copy, file, access, &reason, &noRoom, &status, step, noteCopy);
    }
    if (!back && noRoom) {
        // The copy itself takes the file's place: a rename needs no room.
        noteCopy(note.Copy);
        back = ::rename(QFile::encodeName(note.Copy).constData(), QFile::encodeName(file).constData()) == 0;
        if (!back)
            reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!back) {
        if (error)
            *error = MissingDatabaseText(file, reason);
        return false;
    }
    if (failedIsTheAttempts)
        QFile::remove(failed);
    SyncFolderOf(file);
    return true;
}

void FinishInterruptedWriting(IBDatabase* db)
{
    // A single-user database below the program's version is upgraded right
    // after: the upgrade takes over what was left off and switches it on at
    // its end (an index built here would be built again over the pieces it
    // writes anew, and forced writes switched off again).
    if (UpgradeFollows(db))
        return;
    const QStringList indexes = IndexesLeftOff(db);
    const bool forcedWrites = ForcedWritesLeftOff(db);
    if (indexes.isEmpty() && !forcedWrites)
        return;
    // Building the indexes of a large database and writing its pages
    // through take a while: the window says what is done and stays served.
    TDatabaseStatusWindow status(TranslateText(QStringLiteral("Datenbank fertigstellen")));
    IBLongWork work(db);
    // The indexes first, still without forced writes (as the import and the
    // upgrade build them).
    if (!indexes.isEmpty())
        status.Show(IndexStep(indexes));
    RestorePlainIndexesAfterImport(db);
    if (forcedWrites)
        status.Show(TranslateText(QStringLiteral("Festschreiben")));
    RestoreForcedWritesAfterImport(db);
}

bool UpgradeMainDatabase()
{
    // Nearly every start finds the database current: the delivered scripts
    // (compressed in the program) are read only when it is not.
    MainConnector.Transaction->EnsureStarted();
    const QString version = QStringLiteral(KC_DATABASE_VERSION);
    const bool current = CompareSchemaVersions(ReadSchemaVersion(MainConnector.Transaction), version) >= 0;
    if (!SingleUser() && current)
        return true;
    if (SingleUser()) {
        IBDatabase* db = MainConnector.Database;
        const QString file = db->DatabaseName;
        const TUpgradeNoteVerdict note = JudgeUpgradeNote(file, db);
        // Another file stands where the attempt cut short left its own (the
        // user put it there): it is kept, and he is told where the copy of
        // the state before that attempt lies, set aside.
        if (note.File == TUpgradeNoteFile::Other && note.CopyThere)
            ShowMessage(KeptInsteadText(file, SetUpgradeCopyAside(file, note.Note), current ? QString() : version));
        const bool putBack = note.CopyThere && (note.File == TUpgradeNoteFile::LeftByAttempt
                                                || note.File == TUpgradeNoteFile::CopyPutBack);
        if (current && !putBack) {
            // A whole database at the program's version (what an attempt
            // left off finished by the login): the note has served, and the
            // mark after it.
            if (note.Note.Present && IndexesLeftOff(db).isEmpty() && !ForcedWritesLeftOff(db)) {
                RemoveUpgradeNote(file);
                DropUpgradeMark(db);
            }
            return true;
        }
    }
    QString message;
    std::optional<TDatabaseStatusWindow> window;
    const TDatabaseUpgrade result =
        UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), version, &message, &window);
    if (result == TDatabaseUpgrade::Refused || result == TDatabaseUpgrade::Failed) {
        if (window)
            window->Tell(message);
        else
            ShowMessage(message);
    }
    // A user who may not upgrade does not work on the older database either:
    // what this program reads and writes may not be there yet (the views of
    // the reports, a column), nor the rules of the database it relies on.
    return result == TDatabaseUpgrade::Upgraded || result == TDatabaseUpgrade::UpToDate;
}
