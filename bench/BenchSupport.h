#pragma once
// Shared by the benchmarks: a copy of the template database filled by a
// child process of the benchmark itself (so that the writing engine's cache
// does not count in the measuring process; one process at a time holds a
// database file), and the connection as SYSDBA through the embedded engine.
#include <QString>
#include <memory>

class IBDatabase;
class QTemporaryDir;
class QTextStream;

std::unique_ptr<IBDatabase> BenchConnect(const QString& file);

// Copies the template database into dir and runs this program again with
// "--generate <file> <rows>" to fill it; reports the time on out. Returns
// the file, or an empty text (after a message on out) when either failed.
QString BenchDatabase(const QTemporaryDir& dir, int rows, QTextStream& out);
