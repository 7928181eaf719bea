#include "data/connection/DB_Upgrade.h"
#include "data/connection/DB_ForcedWrites.h"
#include "data/connection/DB_StatusWindow.h"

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

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SingleUser() { return ConnectionMode == QLatin1String("SingleUser"); }

void Reopen(TIBConnector& c)
{
    if (!c.Database->Connected())
        c.Database->Open();
    if (!c.Transaction->InTransaction())
        c.Transaction->StartTransaction();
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
// noRoom whether the disk is full. status, where given, shows how many
// megabytes are copied.
bool CopyWhole(const QString& from, const QString& to, const TFileAccess& access, QString* reason,
               bool* noRoom = nullptr, TDatabaseStatusWindow* status = nullptr)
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
    const QString copyStep = TranslateText(QStringLiteral("Kopie"));
    const QString mb = TranslateText(QStringLiteral("MB"));
    QByteArray buffer(8 << 20, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        if (status)
            status->Show(copyStep, done >> 20, std::max<qint64>(1, total >> 20), mb);
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0)
            return failWith(0, source.errorString());
        if (n == 0)
            break;
        // A write that takes only part of the block (the disk fills) is
        // followed by one for the rest, which names the cause.
        for (qint64 written = 0; written < n;) {
            const ssize_t w = ::write(fd, buffer.constData() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return fail(w < 0 ? errno : ENOSPC);
            written += w;
        }
        done += n;
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (::rename(partName.constData(), QFile::encodeName(to).constData()) != 0)
        return fail(errno);
    return true;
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
    if (SingleUser() && c.Database->Connected())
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

TDatabaseUpgrade UpgradeDatabase(TIBConnector& c, const QList<TSchemaScript>& scripts, const QString& version,
                                 QString* message)
{
    c.Transaction->EnsureStarted();
    const QString current = ReadSchemaVersion(c.Transaction);
    if (CompareSchemaVersions(current, version) >= 0)
        return TDatabaseUpgrade::UpToDate;
    const QString shown = current.isEmpty() ? TranslateText(QStringLiteral("ohne Angabe")) : current;
    if (!SingleUser() && !IsSYSDBA(c.User)) {
        if (message)
            *message = FormatText(
                TranslateText(QStringLiteral("Die Datenbank hat die Version %s, dieses Programm braucht die Version "
                                             "%s. Nur der Administrator (SYSDBA) kann die Datenbank aktualisieren: "
                                             "Bitte lassen Sie ihn sich einmal mit diesem Programm anmelden. Bis "
                                             "dahin kann das Programm mit dieser Datenbank nicht arbeiten und wird "
                                             "beendet.")),
                {shown, version});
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
    TDatabaseStatusWindow status(TranslateText(QStringLiteral("Datenbank aktualisieren")));
    // The upgrade works on a connection of its own; the main connection
    // lets go of the file meanwhile (single-user: so that it can be copied).
    c.Transaction->Commit();
    c.Database->Close();
    const QString file = c.Database->DatabaseName;
    // The copies and the file put back get the database file's access.
    const TFileAccess access = FileAccess(file);
    // The copy of the state before the first attempt stays until an
    // upgrade completes (and after it, as the backup of that version): an
    // attempt after one that ended without completing (the program ended
    // meanwhile, or its copy put back and worked on since) copies the file
    // to a name of its own and leaves the first copy as it is.
    const QString backup = UpgradeBackupName(file, current);
    const QString retry = UpgradeRetryBackupName(file, current);
    bool retried = false;
    const qint64 size = QFileInfo(file).size();
    if (SingleUser()) {
        retried = QFileInfo(backup).isFile();
        QString reason;
        bool noRoom = false;
        if (!CopyWhole(file, retried ? retry : backup, access, &reason, &noRoom, &status)) {
            Reopen(c);
            ForcedWritesBack(c);
            if (message)
                *message = BackupFailedText(retried ? retry : backup, size, reason, retried ? backup : QString(),
                                            noRoom ? DiskFullText(QFileInfo(file).absolutePath(), size, true)
                                                   : QString());
            return TDatabaseUpgrade::Failed;
        }
    }
    std::exception_ptr error;
    {
        IBDatabase db;
        db.DatabaseName = file;
        db.Params = c.Database->Params;
        db.SQLDialect = c.Database->SQLDialect;
        std::optional<TForcedWritesOff> forcedWritesOff;
        std::optional<TPlainIndexesOff> indexesOff;
        try {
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
            // The statements run while the window is served.
            IBLongWork work(&db);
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
    bool diskFull = false;
    if (error && SingleUser()) {
        diskFull = DiskFull(Reason(error), file);
        status.Show(TranslateText(QStringLiteral("Zurückspielen")));
        if (retried) {
            // This attempt's own copy takes the file's place at once.
            restored = ::rename(QFile::encodeName(retry).constData(), QFile::encodeName(file).constData()) == 0;
        } else {
            // The copy goes back; the failed file is dropped only once it
            // is, or first where there is no room for the copy beside it
            // (the copy stays in any case).
            const QString failed = file + QStringLiteral(".failed");
            QFile::remove(failed);
            if (QFile::rename(file, failed)) {
                restored = CopyWhole(backup, file, access, nullptr);
                if (!restored && QFileInfo(backup).size() == size) {
                    QFile::remove(failed);
                    restored = CopyWhole(backup, file, access, nullptr);
                }
                if (restored)
                    QFile::remove(failed);
                else if (QFileInfo::exists(failed))
                    QFile::rename(failed, file);
            }
        }
    } else if (!error && retried) {
        QFile::remove(retry);
    }
    try {
        Reopen(c);
    } catch (const EIBError&) {
        if (!error)
            throw;
    }
    if (!error)
        return TDatabaseUpgrade::Upgraded;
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
                                         retried ? retry : backup, file, retried ? backup : QString(),
                                         diskFull ? DiskFullText(QFileInfo(file).absolutePath(), size) : QString());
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

QString DiskFullText(const QString& folder, qint64 size, bool withCopy)
{
    if (withCopy)
        return FormatText(TranslateText(QStringLiteral("Auf dem Laufwerk ist kein Platz mehr frei (Ordner \"%s\"). "
                                                       "Die Aktualisierung braucht dort neben der Datenbank "
                                                       "mindestens %s MB freien Platz, zweimal so viel, wie die "
                                                       "Datenbank groß ist: für ihre Sicherungskopie und für ihre "
                                                       "Arbeit. Geben Sie so viel Platz frei; beim nächsten Start "
                                                       "wird die Aktualisierung erneut versucht.")),
                          {folder, Megabytes(2 * size)});
    return FormatText(TranslateText(QStringLiteral("Auf dem Laufwerk ist kein Platz mehr frei (Ordner \"%s\"). Die "
                                                   "Aktualisierung braucht dort neben der Datenbank und ihrer "
                                                   "Sicherungskopie mindestens %s MB freien Platz, so viel, wie die "
                                                   "Datenbank groß ist. Geben Sie so viel Platz frei; beim nächsten "
                                                   "Start wird die Aktualisierung erneut versucht.")),
                      {folder, Megabytes(size)});
}

QString BackupFailedText(const QString& backup, qint64 size, const QString& reason, const QString& firstBackup,
                         const QString& cause)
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
               + (firstBackup.isEmpty() ? QString() : QStringLiteral(" ") + FirstBackupText(firstBackup));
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
           + (firstBackup.isEmpty() ? QString() : QStringLiteral(" ") + FirstBackupText(firstBackup))
           + QStringLiteral("\r\n\r\n") + TranslateText(QStringLiteral("Meldung des Systems:"))
           + QStringLiteral("\r\n") + reason;
}

QString FirstBackupText(const QString& firstBackup)
{
    return FormatText(TranslateText(QStringLiteral("Die Sicherungskopie des Zustands vor dem ersten Versuch liegt "
                                                   "unverändert unter \"%s\".")),
                      {firstBackup});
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
    else if (restored && !firstBackup.isEmpty())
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
        todo += QStringLiteral(" ") + FirstBackupText(firstBackup);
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
    if (CompareSchemaVersions(ReadSchemaVersion(MainConnector.Transaction), QStringLiteral(KC_DATABASE_VERSION)) >= 0)
        return true;
    QString message;
    const TDatabaseUpgrade result =
        UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), QStringLiteral(KC_DATABASE_VERSION), &message);
    if (result == TDatabaseUpgrade::Refused || result == TDatabaseUpgrade::Failed)
        ShowMessage(message);
    // A user who may not upgrade does not work on the older database either:
    // what this program reads and writes may not be there yet (the views of
    // the reports, a column), nor the rules of the database it relies on.
    return result == TDatabaseUpgrade::Upgraded || result == TDatabaseUpgrade::UpToDate;
}
