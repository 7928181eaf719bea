#pragma once
// Brings a database to the schema of the scripts in sql/: the same code makes
// the delivered database (from an empty file) and upgrades an installed one.
//
// Every statement of every script is replayed in script order, and each kind
// of statement knows whether the database still needs it:
// - tables, columns (ALTER TABLE ... ADD), named constraints, indexes,
//   sequences, domains and roles are created when the database lacks them;
// - procedures, triggers, views, exceptions and functions are written with
//   CREATE OR ALTER every time, so that changed bodies arrive;
// - grants and comments are given every time (giving them twice is harmless);
// - every other definition statement (ALTER ... of another kind, DROP, SET
//   GENERATOR) and every data statement (INSERT, UPDATE, DELETE, MERGE,
//   EXECUTE PROCEDURE, EXECUTE BLOCK) runs only where the script is new to
//   the database: when the database is being built, when the script created a
//   table in this run, or when the script names a version ("-- version x.y.z"
//   on a line of its own) above the database's.
// The search pieces of the addresses are written anew (P_AD00090B) only
// where they are not complete or made another way now: see
// 055_addresssearch.sql and its "-- pieces version x.y.z" tag.
// The definitions run in one transaction, the data statements and the new
// version in a second one: Firebird makes new tables and columns usable only
// after their commit. A failed definition changes nothing; a failed data step
// leaves the definitions in place and the version as it was, and the next run
// completes it.
//
// A later schema change therefore only adds a script (ALTER TABLE ... ADD one
// column per statement) and raises KC_DATABASE_VERSION.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class IBDatabase;
class IBTransaction;

struct TSchemaScript {
    QString Name;
    QString Text;
};

// The scripts built into the program, in name order.
QList<TSchemaScript> DeliveredSchemaScripts();
// Scripts read from files, in the order given. Throws std::runtime_error.
QList<TSchemaScript> ReadSchemaScripts(const QStringList& files);

// Throws std::runtime_error naming both scripts when two statements create an
// object of the same kind and name (table, index, also a constraint's USING
// INDEX, sequence, domain, role, constraint) with different definitions: the
// builder creates an object only where its name is missing, so the second
// would never arrive. ApplySchema checks this first.
void CheckSchemaNames(const QList<TSchemaScript>& scripts);

// Compares dotted version numbers ("1.9.0" < "1.15.0"); an empty or missing
// version is below every other. Returns <0, 0 or >0.
int CompareSchemaVersions(const QString& a, const QString& b);

// The version in T_SY10000, empty when it holds none.
QString ReadSchemaVersion(IBTransaction* tr);

// Applies the scripts to the connected database as described above and
// writes toVersion. fromVersion empty: the database is being built. Throws
// EIBError (the message names the script and the statement) or
// std::runtime_error. betweenPasses, where given, is called after the
// definitions' commit and before the data's transaction, with whether the
// data's pass writes the search pieces of every address anew.
// progress, where given, is called before each script of the definitions,
// each data statement and the writing of the search pieces, with how many
// of how many are done.
enum class TSchemaStep { Definitions, Data, Pieces };
using TSchemaProgress = std::function<void(TSchemaStep step, int done, int total)>;
void ApplySchema(IBDatabase* db, const QList<TSchemaScript>& scripts, const QString& fromVersion,
                 const QString& toVersion, const std::function<void(bool piecesAnew)>& betweenPasses = {},
                 const TSchemaProgress& progress = {});
