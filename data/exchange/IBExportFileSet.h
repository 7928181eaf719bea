#pragma once
// The database export file set: one folder with the main text file, the
// sub-folders "Memo" and "Blob" for text and binary blob values and "User"
// for the server's users and their privileges.
//
// The main file: "***** Version: ..." (left out without a version),
// "***** Coding: UTF8", then per table "***** Table: name", the column names
// joined by TAB, one line per record (values joined by TAB, UTF-8) and an
// empty line. Lines end in CR LF. Control and column lines are ASCII.
//
// Values: texts with "<<File>>" turned into "File" and every control
// character into a blank; whole numbers as digits; decimals with "." as the
// separator; dates "dd.MM.yyyy", times "HH:mm:ss", time stamps both with a
// blank between (the time left out at midnight; milliseconds behind a "."
// when there are any); booleans "1"/"0"; a memo or blob as "<<File>>Memo\"
// or "<<File>>Blob\" followed by its file's path in that folder (an empty
// one as an empty value). The files of a kind are numbered from 1 and kept
// FilesPerFolder to a sub-folder named by its number from 1:
// "<<File>>Memo\1\Memo1.rtf" ... "<<File>>Memo\2\Memo1001.rtf". Sets of
// earlier versions keep every file directly in "Memo" or "Blob"
// ("<<File>>Memo\Memo1.rtf"); the reader takes either. NULL is an empty
// value. Scaled numbers are written from their exact integers, times to the
// ten-thousandth of a second the database keeps (".zzzz" only where the
// milliseconds do not say it all).
//
// Behind the data the set carries marks that tell a complete set from a cut
// or damaged one (a set of an older version has none):
//   "***** File: p b h"    behind the empty line that ends a block, one per
//                          memo or blob file its rows refer to, in their
//                          order: the file's path p as the reference gives
//                          it ("Memo\1\Memo1.rtf"), its bytes and the hash of
//                          its content (sets of earlier versions with marks
//                          have none: their files are checked by the totals
//                          alone; readers of those versions pass over these
//                          lines, which the end mark's hash covers as any);
//   "***** Rows: T n h"    behind those: the n rows of the block of T and the
//                          hash h of the block's lines (table line to empty
//                          line, as written);
//   "***** Memo: n b", "***** Blob: n b"  the memo and blob files and their bytes;
//   "***** User: name b h" per file in "User": its bytes and hash;
//   "***** End: n h"       the last line: the n blocks and the hash of every
//                          byte of the main file before it.
// The export writes the set into a hidden folder beside the main file and
// moves it into place only when it is complete; a failed export leaves no set.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class IBSecurityService;
class IBTransaction;
class QFile;
class QLockFile;
enum class IBFieldType;

namespace ExportFileSet {

extern const QString FileReference; // "<<File>>"
// The tables that a set of every version holds (a block, perhaps empty): a
// set without marks that lacks one of them was cut off.
extern const QStringList TablesOfEveryVersion;
// The memo or blob files of one sub-folder of "Memo" or "Blob".
constexpr int FilesPerFolder = 1000;

// One column as the set writes and reads it.
struct TColumn {
    QString Name;
    IBFieldType Type;
    int Size = 0; // characters of a text column
    int Scale = 0;
    bool NotNull = false;
    // A check rule of the table names the column: for a text column that may
    // be NULL, an empty value reads back as NULL (the set writes NULL and an
    // empty text alike, and the rule admits NULL where it refuses "").
    bool Checked = false;
};

// The columns of a table in their defined order; empty when the database has
// no such table.
QList<TColumn> TableColumns(IBTransaction* tr, const QString& table);
// The user tables of the database (no views, no system tables), sorted.
QStringList UserTables(IBTransaction* tr);
// Whether the name is a plain identifier of the database (letters, digits,
// "_" and "$", starting with a letter, at most 63 characters).
bool IsPlainIdentifier(const QString& name);

// --- writing
// One value as a row line holds it; file values are written by the writer.
QString EncodeText(const QString& text);
QString EncodeValue(const QVariant& value, const TColumn& column);
// EncodeText on the UTF-8 bytes of a text, appended to a row line.
void AppendEncodedText(QByteArray& line, QByteArrayView text);

class TWriter {
public:
    // Starts the set of the main file in a hidden folder beside it, with the
    // sub-folders "Memo", "Blob" and "User". Raises std::runtime_error with a
    // German, translated text when the folder cannot be written. A writer
    // that goes without Finish removes what it wrote. The hidden folders
    // that exports ended from outside (a kill) left in the folder go first;
    // those of exports still running stay.
    explicit TWriter(const QString& mainFile);
    ~TWriter();

    void WriteHeader(const QString& databaseVersion);
    // Writes the block of one table from a statement on the transaction
    // (which should be a snapshot). record runs with each record's number.
    void WriteTable(IBTransaction* tr, const QString& table, const std::function<void(int)>& record = {});
    // Writes the end marks and moves the set into the folder of the main
    // file: an existing main file is replaced, the sub-folders are created
    // when missing and files of the same name in them are replaced.
    void Finish();

    // "UserNames.txt" (every account of the server but SYSDBA) and
    // "UserPrivileges.txt" (revokes, then grants) in "User". Returns the names
    // of the exported users.
    QStringList WriteUserFiles(IBTransaction* tr, IBSecurityService* security);

    // The statement that reads a table's rows: every column, identical
    // records once, sorted by all columns in order. Where the leading columns
    // form a unique key without NULLs, that key alone gives the same order.
    static QString SelectSQL(IBTransaction* tr, const QString& table, const QList<TColumn>& columns);

private:
    void WriteLine(QByteArray bytes);
    void WriteBytes(const QByteArray& bytes);
    // The reference of the row to a memo or blob file with these bytes.
    QByteArray WriteFile(bool memo, const QByteArray& bytes);
    void MoveIntoPlace();
    // Lets go of the lock and removes the hidden folder.
    void RemoveWork();
    // Writes the memo and blob files beside the reading of the rows.
    struct TFileSink;
    struct TMarks;
    QString m_mainFile;  // where the set goes
    QString m_work;      // the hidden folder it is written into
    std::unique_ptr<QLockFile> m_lock; // held in it while this writer runs
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<TFileSink> m_sink;
    std::unique_ptr<TMarks> m_marks;
    bool m_finished = false;
};

// The memo and blob files that a thread read ahead of the lines naming them
// (TLineReader::PrefetchFiles), by the reference the line holds; each is
// taken once. Only plain files read whole are kept, at most 64 MB.
class TFilesReadAhead {
public:
    TFilesReadAhead();
    ~TFilesReadAhead();
    // The bytes of the file of a reference, when it was read ahead.
    bool Take(const QString& reference, QByteArray& bytes);
    void Put(const QByteArray& reference, const QByteArray& bytes);

private:
    struct TState;
    std::unique_ptr<TState> d;
};

// Reads a file line by line in large pieces. A line comes without its line
// break; Raw holds it with the break, as it stands in the file.
class TLineReader {
public:
    explicit TLineReader(const QString& path);
    ~TLineReader();
    bool Open();
    // From now on the memo and blob files that the pieces read name are
    // brought into the system's cache on a thread of their own, ahead of the
    // lines that need them (the import reads a file per memo).
    void PrefetchFiles();
    // What the thread of PrefetchFiles read; nothing without it.
    TFilesReadAhead* FilesReadAhead();
    // The next line, or false at the end of the file (or on a read error:
    // then Failed is true). The views hold until the next call.
    bool Next(QByteArrayView& line, QByteArrayView& raw);
    bool Failed() const { return m_failed; }
    qint64 Line() const { return m_line; }  // the number of the line last read, from 1
    bool Ended() const { return m_ended; }  // whether that line ended with a line break

private:
    struct TPrefetch;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<TPrefetch> m_prefetch;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_line = 0;
    bool m_ended = true;
    bool m_eof = false;
    bool m_failed = false;
};

// The hash of the marks: the first 8 bytes of the MD5, in hex.
QByteArray MarkHash(const QByteArray& md5);

class TFileReferences;

// The check of a set before anything is imported: with marks, every block
// against its mark, the end mark against the whole main file, the user files
// against theirs and every memo and blob file against the references, its
// file mark (its content, read as the import takes it) and the totals;
// without (a set of an older version), the main file must not
// end inside a block and must hold the tables of every version
// (TablesOfEveryVersion). A file without a single table block and without
// an end mark (empty, or only the header lines) is no set. Error names the
// file and line (German, translated).
struct TSetCheck {
    QString Error;
    bool Marked = false;
};
TSetCheck CheckSet(const QString& mainFile);

// A quick look at a set before an import begins: Marked when it ends in its
// end mark (its blocks can be checked); Error when it cannot be read, is no
// set (no table block and no end mark), or carries marks but not its end
// mark (cut off or damaged: then the whole check's Error), and for a file
// that ends in or right behind its first block, the whole check's Error.
// Reads no further than the line behind the first block of a set without
// marks.
TSetCheck OutlineSet(const QString& mainFile);
// "The file is no export set" as Error says it.
QString NoSetText();

// The same check fed with the lines of the main file as they are read, so
// that the import checks the set in the pass that loads it.
class TSetChecker {
public:
    explicit TSetChecker(const QString& mainFile);
    ~TSetChecker();
    // The next line (its number, the line and the line with its break);
    // false once the set is found damaged.
    bool Line(qint64 number, QByteArrayView line, QByteArrayView raw);
    // After the last line: the end mark, the memo, blob and user files.
    TSetCheck Finish(const TLineReader& reader);
    bool Marked() const;         // a mark was seen
    const QString& Error() const;
    // The files of the set as the check found them: the import reads them
    // through it, so that a file just checked is not looked up again.
    TFileReferences& Files();

private:
    bool Fail(qint64 line, const QString& text);
    struct TState;
    std::unique_ptr<TState> d;
};

// Whether the last line of the main file is an end mark: a set with marks
// that is not cut.
bool EndsWithEndMark(const QString& mainFile);

// The privilege lines of one user's grants and the revokes, as the export
// writes them; built from RDB$USER_PRIVILEGES.
QStringList PrivilegeLines(IBTransaction* tr, const QStringList& users);

// --- reading
// A control line's value by its label ("***** Version:" ...), found anywhere
// in the line in any letter case, trimmed; nothing when the label is absent.
std::optional<QString> ControlValue(const QString& line, const QString& label);
// "1.6.2" -> 162; anything that is not a number -> 0.
int VersionNumber(const QString& text);
// The row bytes as text: UTF-8 when the coding is exactly "UTF8", otherwise
// the Windows code page of the writing machine.
QString DecodeRow(const QByteArray& bytes, const QString& coding);

// The files the rows of a set refer to, inside the set's folder: a
// reference that leads out of it (an absolute path, "..", a link) names no
// file. The folders on the way are looked at once per resolver.
class TFileReferences {
public:
    explicit TFileReferences(const QString& folder);
    struct TFound {
        bool Inside = false; // the value names a file inside the folder
        QString Path;
        qint64 Size = -1;    // -1: no plain file of that name
        // With the content asked for: the MD5 of the file's bytes, or
        // Unreadable when the plain file cannot be read.
        QByteArray Md5;
        bool Unreadable = false;
    };
    // With content, the file is read as well; Read then takes the bytes
    // that were hashed, not the file once more.
    TFound Find(const QString& value, bool content = false);
    struct TRead {
        bool Inside = false;
        bool Exists = false; // the file is there and was read
        bool Failed = false; // it is there but cannot be read
        QString Path;
        QByteArray Bytes;
    };
    // Reads the file; a file just found by Find is not looked up again.
    TRead Read(const QString& value);
    // Files read ahead are taken from there instead of the file system.
    void ReadAheadBy(TFilesReadAhead* files) { m_ahead = files; }

private:
    struct TRecent {
        QString Value;
        TFound Found;
        bool Read = false; // Bytes holds the file
        QByteArray Bytes;
    };
    QString m_base;
    QSet<QString> m_plainFolders;
    QList<TRecent> m_recent; // the last files found
    TFilesReadAhead* m_ahead = nullptr;
};

// A file reference's path inside the set's folder, or nothing when the value
// names no file there (an absolute path or one that leaves the folder).
// Whether the file exists is not checked.
std::optional<QString> ReferencedFile(const QString& folder, const QString& value);

// One value of a row for its column: a parameter value, or the German,
// translated reason why it cannot be stored. File references are resolved
// against the folder; a missing file gives NULL.
struct TConverted {
    QVariant Value;
    QString Error;
};
TConverted ConvertValue(const QString& value, const TColumn& column, const QString& folder);
TConverted ConvertValue(const QString& value, const TColumn& column, TFileReferences& files);

// The same for a value as the UTF-8 bytes of a row: texts go to the database
// as those bytes, without a detour through a text of the program.
TConverted ConvertBytes(QByteArrayView value, const TColumn& column, TFileReferences& files);

// "Datei <name>, Zeile <n>: " as the messages of the import begin.
QString FileLineText(const QString& file, qint64 line);

// The user files of a set: in "User" beside the main file or, without that
// folder, beside the main file itself.
QString UserFolder(const QString& mainFile);

// One line of "UserNames.txt".
struct TUserLine {
    QString UserName, FirstName, MiddleName, LastName;
};
// The lines of "UserNames.txt" after the header; nothing when the file is
// missing.
QList<TUserLine> ReadUserNames(const QString& file);
// A privilege statement of the forms the export writes, normalised, or
// nothing for any other line.
std::optional<QString> PrivilegeStatement(const QString& line);

} // namespace ExportFileSet
