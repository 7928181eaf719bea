#pragma once
// Brings the main database to the program's schema right after the login.
//
// A database below the program's version (T_SY10000) is upgraded in place
// with the scripts built into the program (db/DBSchema.h). Single-user: the
// file is copied beside itself first ("<file>.<old version>.bak", a copy
// that stays; an attempt after one that did not complete copies to
// "<file>.<old version>.retry.bak") and put back when the upgrade fails; an
// attempt that ended before its end (its note still beside the file that
// attempt left) is followed by its copy put back before the next attempt. A
// file put in place of the attempt's since is kept, the copy set aside.
// Multi-user: only the administrator upgrades; any other user is told to
// have him log in once. An upgrade that fails ends the start (the program
// does not work on a database below its version); so does one that meets
// another workplace's upgrade still running. The status window says which step runs and how far
// it is, and stays served while the statements run. The schema's definitions go in
// one transaction, its data and the new version in a second one (single-user,
// with the index of the search pieces off between them and built after,
// and with forced writes off; a server database keeps them on).
#include <QList>
#include <QString>

#include <optional>

class IBDatabase;
class TDatabaseStatusWindow;
struct TIBConnector;
struct TSchemaScript;

enum class TDatabaseUpgrade { UpToDate, Upgraded, Refused, Failed };

// Upgrades the connected database of the record to version with the scripts
// given; the connection is open again afterwards. message receives the
// German text for Refused and Failed. An upgrade that another attachment
// runs (its connection marked; also one whose program ended while its
// statement still runs on the server) is Failed with UpgradeRunningText.
// window, where given, receives the upgrade's status window once its work
// begins and keeps it after the return (its last step shown), so that the
// caller shows the message over it (TDatabaseStatusWindow::Tell).
TDatabaseUpgrade UpgradeDatabase(TIBConnector& connector, const QList<TSchemaScript>& scripts,
                                 const QString& version, QString* message,
                                 std::optional<TDatabaseStatusWindow>* window = nullptr);

// The message of a failed upgrade: that the program ends, what failed (the
// script whose step the engine refused), what the user can do (the copy put
// back or to be put back by hand, the administrator), then the engine's own
// text. firstBackup: the copy of the state before the first attempt, where
// this attempt (backup) is not the first; backup empty where the file put
// back is that copy itself (none stays beside it); cause: a paragraph on the cause in
// German (a full disk) before what failed, which stands for the engine's
// text.
QString UpgradeFailedText(const QString& current, const QString& version, const QString& reason, bool singleUser,
                          bool restored, const QString& backup, const QString& file,
                          const QString& firstBackup = QString(), const QString& cause = QString());

// The room the next attempt needs beside the database and the copies that
// stay: for its work alone (it goes on from a copy that stays as its own),
// for a copy (none stays) and its work, or for a copy of its own beside the
// one that stays (the copy of the state before the first attempt stays as
// it is) and its work.
enum class TUpgradeRoom { Work, CopyAndWork, AnotherCopyAndWork };

// The paragraph of a full disk: the folder, and the room the upgrade needs
// there (as much as the database of size bytes for its work, as much again
// for a copy it makes).
QString DiskFullText(const QString& folder, qint64 size, TUpgradeRoom room);

// The message when another workplace upgrades the database (or an upgrade
// whose program ended still ends on the server): log in again in a minute.
QString UpgradeRunningText();
// The message when another attachment uses what the upgrade renews (a lock
// conflict, a definition in use): the database stays at current; log in
// again in a minute, with nobody else working on it.
QString UpgradeObjectsInUseText(const QString& current);

// Where the copy of the state before the first attempt lies, and how the
// user goes back to it (file: the database file).
QString FirstBackupText(const QString& firstBackup, const QString& file);

// The message when the copy of an attempt cut short cannot take the place
// of the database file: the file stays and the program ends; what the user
// can do (noRoom: the room the copy needs), then the system's reason.
QString CutShortNotPutBackText(const QString& copy, const QString& file, const QString& reason, bool noRoom);

// The message when the file of an attempt cut short stands and the copy its
// note names is gone: the file stays and the program ends; the way back.
QString CutShortCopyMissingText(const QString& copy, const QString& file);

// The message when another file stands where an attempt cut short left its
// own: it is kept, opened (version empty) or upgraded to version; the copy
// of the state before that attempt lies at copy.
QString KeptInsteadText(const QString& file, const QString& copy, const QString& version);

// Whether an upgrade left anything beside the database file (its note, the
// file of a failed attempt, a copy, a copy half written).
bool UpgradeLeftovers(const QString& databaseFile);

// The message of a missing database file: what lies beside it (the note of
// an upgrade cut short, its copy or that the copy is gone, copies of earlier
// states, the file of a failed attempt, a copy half written) and the way
// back; the system's reason last, where given. "… wurde nicht gefunden."
// where nothing lies beside it.
QString MissingDatabaseText(const QString& file, const QString& reason = QString());

// Single-user, before the login attaches the file: where the file is
// missing and the note of an upgrade names a copy that is there (a kill
// while the copy went back), the copy takes the file's place (served in the
// upgrade's window); the upgrade that follows goes on from it. False, with
// the message, where it cannot be put there.
bool PutBackMissingDatabase(const QString& file, QString* error);

// The message when the single-user upgrade cannot copy the database file
// (of size bytes) to backup first: nothing changed and the program ends,
// what the user can do (free the name, disk space, the right to write, the
// administrator), then the system's reason. firstBackup: the copy of an
// earlier attempt, kept; cause: the cause in German (a full disk), which
// stands for the advice and the system's text.
QString BackupFailedText(const QString& backup, qint64 size, const QString& reason,
                         const QString& firstBackup = QString(), const QString& cause = QString(),
                         const QString& file = QString());

// The unique index of the addresses' search pieces (T_AD00090), off while
// a single-user upgrade writes them anew.
QString SearchPiecesIndex();

// The file copy the single-user upgrade makes of a database at a version
// before its first attempt; it stays.
QString UpgradeBackupName(const QString& databaseFile, const QString& version);
// The copy an attempt makes where the first one is there already (an
// earlier attempt did not complete); removed once an upgrade completes.
QString UpgradeRetryBackupName(const QString& databaseFile, const QString& version);
// The note beside the file while a single-user attempt is under way, from
// its copy until it has ended (completed and on the disk, or its copy put
// back); it names that copy and the file the attempt works on
// (DB_UpgradeNote.h). A start that finds it beside that file puts the copy
// in the file's place and upgrades from there: the file of an attempt cut
// short is not trusted.
QString UpgradeAttemptName(const QString& databaseFile);

// The start-up's step: upgrades MainConnector's database with the delivered
// scripts to KC_DATABASE_VERSION and shows the message of a refusal or a
// failure (over the upgrade's window, where its work began), which stands
// until the user closes it. False after either: the start ends (a user other
// than SYSDBA works again once SYSDBA has upgraded the database).
bool UpgradeMainDatabase();

// Right after the connection opens: what an upgrade or import that ended
// before its end left (the indexes it switched off, forced writes off) is
// finished (DB_ForcedWrites.h), the indexes first. Where there is such work,
// the status window says what is done ("Suchindex" or "Indizes",
// "Festschreiben") and stays served meanwhile. A single-user database below
// the program's version is left to the upgrade that follows, which
// finishes it at its end.
void FinishInterruptedWriting(IBDatabase* db);
