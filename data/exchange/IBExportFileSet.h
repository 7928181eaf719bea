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
// or "<<File>>Blob\" followed by the name of its file (an empty one as an
// empty value). NULL is an empty value.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class IBSecurityService;
class IBTransaction;
class QFile;
enum class IBFieldType;

namespace ExportFileSet {

extern const QString FileReference; // "<<File>>"

// One column as the set writes and reads it.
struct TColumn {
    QString Name;
    IBFieldType Type;
    int Size = 0; // characters of a text column
    int Scale = 0;
    bool NotNull = false;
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

class TWriter {
public:
    // Creates the main file (an existing one is replaced) and the sub-folders
    // "Memo", "Blob" and "User" beside it. Raises std::runtime_error with a
    // German, translated text when the folder cannot be written.
    explicit TWriter(const QString& mainFile);
    ~TWriter();

    QString Folder() const { return m_folder; }
    void WriteHeader(const QString& databaseVersion);
    // Writes the block of one table from a statement on the transaction
    // (which should be a snapshot). record runs with each record's number.
    void WriteTable(IBTransaction* tr, const QString& table, const std::function<void(int)>& record = {});
    void Close();

    // "UserNames.txt" (every account of the server but SYSDBA) and
    // "UserPrivileges.txt" (revokes, then grants) in "User". Returns the names
    // of the exported users.
    QStringList WriteUserFiles(IBTransaction* tr, IBSecurityService* security);

    // The statement that reads a table's rows: every column, identical
    // records once, sorted by all columns in order. Where the leading columns
    // form a unique key without NULLs, that key alone gives the same order.
    static QString SelectSQL(IBTransaction* tr, const QString& table, const QList<TColumn>& columns);

private:
    void WriteLine(const QByteArray& bytes);
    QString WriteFile(const QString& kind, const QByteArray& bytes);
    // Writes the memo and blob files beside the reading of the rows.
    struct TFileSink;
    QString m_folder;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<TFileSink> m_sink;
    int m_memo = 0;
    int m_blob = 0;
};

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
TConverted ConvertValue(const QString& value, const TColumn& column, const QString& folder,
                        bool loadFiles = true);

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
