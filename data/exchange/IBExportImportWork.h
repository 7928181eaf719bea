#pragma once
// The database export and import without their window.
//
// The export reads the whole database in one read-only snapshot, so that the
// set is consistent while others write, and writes it into a hidden folder
// that becomes the set only when it is complete (with its marks, see
// IBExportFileSet.h). The import refuses a file that is no set (empty, or
// only its header lines) before it begins, and a set without marks that
// lacks a table every version writes. The import is the administrator's
// (SYSDBA): it deletes
// the old data and loads the new in one transaction, checking the whole set
// against its marks in the same pass, and changes nothing when the set is
// cut or damaged (a damaged set tells so, even where a row it spoiled is
// met first). The database's triggers skip their work in that transaction
// (the context variable KC_IMPORT of the transaction; the set holds what
// they wrote). It then writes the address search pieces anew when the set
// brought none, sets the generators past the numbers loaded, and commits
// once: a failure at any point, or the end of
// the program before the commit, leaves the database as it was. It loads
// with forced writes off (see RestoreForcedWritesAfterImport). Users and
// privileges follow the committed data.
#include <QString>
#include <QStringList>
#include <functional>

class IBDatabase;
class IBSecurityService;
class IBTransaction;

// What the runs tell the window as they proceed; every member may be empty.
struct TExportImportReport {
    std::function<void(const QString&)> Table;  // the table (or user file) now worked on
    std::function<void(const QString&)> State;  // "Löschen", or blanks when the records follow
    std::function<void(int)> Record;            // the number of the record just done
    std::function<void(const QString&)> Step;   // step mode: the notice before each table
};

struct TExportOptions {
    QString DatabaseVersion;    // written to the version line when not empty
    QStringList NoExport;       // tables left out (exact names)
    bool Users = false;         // also "UserNames.txt" and "UserPrivileges.txt"
    IBSecurityService* Security = nullptr;
};

// Writes the set into the folder of mainFile. Raises EIBError for database
// errors and std::runtime_error (German text) for files that cannot be
// written. Returns why the users could not be written (the server's
// message), or an empty text; the data is complete in either case.
QString ExportDatabase(IBDatabase* db, const QString& mainFile, const TExportOptions& options,
                    const TExportImportReport& report = {});

struct TImportOptions {
    bool PreDelete = true;      // empty every table (but NoDeleteTables) first
    bool IgnoreError = false;   // skip rows the database refuses
    QStringList NoDeleteTables; // compared without regard to case
    IBSecurityService* Security = nullptr; // users are created through it when set
    QString NewUserPassword;    // the password of the users the import creates
};

struct TImportResult {
    bool Loaded = false;        // the data was loaded and committed
    QString Error;              // why nothing was loaded (translated), naming file, line and reason
    int Version = 0;            // the version number of the set
    QStringList NewUsers;       // users created
    QStringList UserErrors;     // users that could not be created, with the server's message
    QStringList RefusedLines;   // lines of "UserPrivileges.txt" that were not executed
};

TImportResult ImportDatabase(IBDatabase* db, const QString& mainFile, const TImportOptions& options,
                             const TExportImportReport& report = {});


// The names of the database's own triggers that are active (or inactive).
QStringList UserTriggers(IBTransaction* tr, bool active);
// "alter trigger name active|inactive", committed. Raises EIBError.
void SetTriggerState(IBTransaction* tr, const QString& trigger, bool active);
