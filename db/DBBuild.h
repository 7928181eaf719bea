#pragma once
// Builds a database file from the SQL scripts of this folder.
#include <QString>
#include <QStringList>

// Splits a script into statements. "SET TERM x ;" changes the terminator
// (for procedure and trigger bodies); comments and blank statements drop out.
QStringList SplitSqlScript(const QString& script);

// Creates the database file (UTF8, owner SYSDBA), runs the scripts in order
// and writes the schema version. Throws EIBError or std::runtime_error.
void BuildDatabase(const QString& fileName, const QStringList& scriptFiles, const QString& version);

// Copies the database file base to fileName and runs the scripts on the copy
// as on a database being built (every statement of theirs, data included),
// then writes the schema version. Throws EIBError or std::runtime_error.
void DeriveDatabase(const QString& base, const QString& fileName, const QStringList& scriptFiles,
                    const QString& version);
