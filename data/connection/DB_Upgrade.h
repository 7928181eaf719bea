#pragma once
// Brings the main database to the program's schema right after the login.
//
// A database below the program's version (T_SY10000) is upgraded in place
// with the scripts built into the program (db/DBSchema.h). Single-user: the
// file is copied beside itself first ("<file>.<old version>.bak", a copy
// that stays; an attempt after one that did not complete copies to
// "<file>.<old version>.retry.bak") and put back when the upgrade fails.
// Multi-user: only the administrator upgrades; any other user is told to
// have him log in once. The status window says which step runs and how far
// it is, and stays served while the statements run. The schema's definitions go in
// one transaction, its data and the new version in a second one (single-user,
// with the index of the search pieces off between them and built after,
// and with forced writes off; a server database keeps them on).
#include <QList>
#include <QString>

class IBDatabase;
struct TIBConnector;
struct TSchemaScript;

enum class TDatabaseUpgrade { UpToDate, Upgraded, Refused, Failed };

// Upgrades the connected database of the record to version with the scripts
// given; the connection is open again afterwards. message receives the
// German text for Refused and Failed.
TDatabaseUpgrade UpgradeDatabase(TIBConnector& connector, const QList<TSchemaScript>& scripts,
                                 const QString& version, QString* message);

// The message of a failed upgrade: what failed (the script whose step the
// engine refused), what the user can do (the copy put back or to be put
// back by hand, the administrator), then the engine's own text.
// firstBackup: the copy of the state before the first attempt, where this
// attempt (backup) is not the first; cause: a paragraph on the cause (a
// full disk) before what failed.
QString UpgradeFailedText(const QString& current, const QString& version, const QString& reason, bool singleUser,
                          bool restored, const QString& backup, const QString& file,
                          const QString& firstBackup = QString(), const QString& cause = QString());

// The paragraph of a full disk: the folder, and the room the upgrade needs
// there (as much as the database of size bytes).
QString DiskFullText(const QString& folder, qint64 size);

// Where the copy of the state before the first attempt lies.
QString FirstBackupText(const QString& firstBackup);

// The message when the single-user upgrade cannot copy the database file
// (of size bytes) to backup first: nothing changed, what the user can do
// (free the name, disk space, the right to write, the administrator), then
// the system's reason. firstBackup: the copy of an earlier attempt, kept.
QString BackupFailedText(const QString& backup, qint64 size, const QString& reason,
                         const QString& firstBackup = QString());

// The unique index of the addresses' search pieces (T_AD00090), off while
// a single-user upgrade writes them anew.
QString SearchPiecesIndex();

// The file copy the single-user upgrade makes of a database at a version
// before its first attempt; it stays.
QString UpgradeBackupName(const QString& databaseFile, const QString& version);
// The copy an attempt makes where the first one is there already (an
// earlier attempt did not complete); removed once an upgrade completes.
QString UpgradeRetryBackupName(const QString& databaseFile, const QString& version);

// The start-up's step: upgrades MainConnector's database with the delivered
// scripts to KC_DATABASE_VERSION and shows the message of a refusal or a
// failure (the program then works on the database as it is).
void UpgradeMainDatabase();

// Right after the connection opens: what an upgrade or import that ended
// before its end left (the indexes it switched off, forced writes off) is
// finished (DB_ForcedWrites.h), the indexes first. Where there is such work,
// the status window says what is done ("Suchindex" or "Indizes",
// "Festschreiben") and stays served meanwhile.
void FinishInterruptedWriting(IBDatabase* db);
