#pragma once
// The note a single-user upgrade keeps beside the database file while an
// attempt is under way ("<file>.upgrading", see UpgradeAttemptName), and
// what it is believed for.
//
// The note names the copy of the state before the attempt and the file the
// attempt works on: where that file lies on the disk, and the mark the
// attempt wrote into its database before it changed anything else. It is
// believed only for that file (or for the copy put back in its place since):
// a file put there by the user (restored from a backup, copied in) is
// another, whatever its version.
#include <QList>
#include <QString>

class IBDatabase;

// One state of the database file that an attempt may leave behind: the file
// on the disk (device and inode), its size and time when noted (the engine
// never makes a file smaller), the stamp of the database's creation in its
// header page (a restore makes the database anew; a copy of the file keeps
// it), and the mark the attempt wrote into the database. An empty mark: the
// copy put back in the file's place, before an attempt marked it.
struct TUpgradeLeftFile {
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    QString Created;
    QString Mark;
};

struct TUpgradeNote {
    bool Present = false;
    // The copy it names (a path in the file's folder); empty where it names none.
    QString Copy;
    QList<TUpgradeLeftFile> Left;
};

// What stands where the note's file was: no note; no file; the file the
// attempt left; the copy put back in its place; another file.
enum class TUpgradeNoteFile { NoNote, Missing, LeftByAttempt, CopyPutBack, Other };

struct TUpgradeNoteVerdict {
    TUpgradeNote Note;
    TUpgradeNoteFile File = TUpgradeNoteFile::NoNote;
    bool CopyThere = false;
};

TUpgradeNote ReadUpgradeNote(const QString& databaseFile);

// Writes the note whole (to "<note>.part", synced, renamed, the folder
// synced), with the access of the database file (of the copy where the
// file is missing); false where it cannot be written (a full disk).
bool WriteUpgradeNote(const QString& databaseFile, const TUpgradeNote& note);

void RemoveUpgradeNote(const QString& databaseFile);

// The state of the file at path as the note keeps it, with the mark given;
// nothing where the file is not there.
bool UpgradeLeftFileOf(const QString& path, const QString& mark, TUpgradeLeftFile* left);

// Adds the file putBack, which is about to take the database file's place
// (a copy made of the note's copy, or that copy itself), to the states the
// note is believed for; false where the note cannot be written.
bool NoteCopyPutBack(const QString& databaseFile, const QString& putBack);

// The note beside the database file judged against the file there; open:
// a connection to that file, which reads its mark (none: a mark that cannot
// be read matches no note).
TUpgradeNoteVerdict JudgeUpgradeNote(const QString& databaseFile, IBDatabase* open);

// Whether the file at path is one the note was written about as far as the
// disk tells (its place, size and creation stamp), without its mark: for
// the file of a failed attempt renamed beside it.
bool UpgradeNoteNamesFile(const TUpgradeNote& note, const QString& path);

// The mark of an attempt in the database: a new one, written (a sequence
// whose description it is; throws EIBError where the database refuses), read
// (empty without one; throws where it cannot be read) and removed (where it
// cannot be, it stays: a later attempt writes its own over it).
QString NewUpgradeMark();
void SetUpgradeMark(IBDatabase* db, const QString& mark);
QString UpgradeMarkOf(IBDatabase* db);
void DropUpgradeMark(IBDatabase* db);

// Sets the note's copy aside where the note is not believed for the file
// (another file stands there): renamed to "<copy without .bak>.aside.bak"
// (a number added where that is taken), so that no later attempt takes it
// for its own copy or writes over it, and the note names it there. The
// copy's path afterwards (as it was where the rename failed).
QString SetUpgradeCopyAside(const QString& databaseFile, const TUpgradeNote& note);
