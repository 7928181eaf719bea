#pragma once
// The import loads with the database's forced writes off and, where it
// empties the tables first, with their plain indexes off, as gbak's restore
// does; it marks the database meanwhile (see DB_ForcedWrites.cpp).

#include <QtCore/qcontainerfwd.h>

class IBDatabase;

// Forced writes off for the life of the object, when they are on or an
// import before left them off; failures leave them as they are. Forced
// writes change only where the connection is alone with the database, and
// the connection closes and opens again for it (IBDatabase::ChangeSetting):
// with another attachment standing, the import loads with forced writes.
class TForcedWritesOff {
public:
    explicit TForcedWritesOff(IBDatabase* db);
    ~TForcedWritesOff();
    TForcedWritesOff(const TForcedWritesOff&) = delete;
    TForcedWritesOff& operator=(const TForcedWritesOff&) = delete;
    // Leaves forced writes off and the mark in place: for a file that is
    // given up (a failed single-user upgrade puts its copy back), whose
    // disk may be full. Should the file stay after all, the next login
    // switches them on.
    void Dismiss() { m_switched = false; }
    // Whether the object switches forced writes on as it goes.
    bool Switched() const { return m_switched; }

private:
    IBDatabase* m_db;
    bool m_switched = false;
};

// Whether the mark of forced writes switched off stands (false where it
// cannot be read).
bool ForcedWritesLeftOff(IBDatabase* db);

// An import ended before it could switch forced writes on again leaves the
// mark. Where the mark stands, switches forced writes on and removes it (a
// right of SYSDBA and the owner, alone with the database: otherwise the mark
// stays). The login calls it.
void RestoreForcedWritesAfterImport(IBDatabase* db);

// The plain indexes (neither unique nor a key's) of the given tables off
// for the life of the object, named by a mark in the database. Build()
// switches them on again, which builds them, and removes the mark; the
// destructor does so where Build() was not called. Where the database
// refuses to switch them off (a table in use elsewhere), they stay on.
// rewritten names unique indexes to switch off as well: those of a table
// that the work empties and writes anew from the database's own rows, with
// nobody else writing to it meanwhile (the search pieces of the addresses
// in a single-user upgrade), so that no duplicate can come in.
class TPlainIndexesOff {
public:
    TPlainIndexesOff(IBDatabase* db, const QStringList& tables, const QStringList& rewritten = {});
    ~TPlainIndexesOff();
    TPlainIndexesOff(const TPlainIndexesOff&) = delete;
    TPlainIndexesOff& operator=(const TPlainIndexesOff&) = delete;
    bool Switched() const { return m_switched; }
    // False where the database refused: the mark stays for the next login.
    bool Build();
    // Leaves the indexes off and the mark in place (see
    // TForcedWritesOff::Dismiss).
    void Dismiss() { m_switched = false; }

private:
    IBDatabase* m_db;
    bool m_switched = false;
};

// An import ended before it could build its indexes leaves the mark. Where
// the mark stands, switches the indexes it names on again and removes it (a
// right of SYSDBA and the owner: for others the mark stays). The login calls it.
void RestorePlainIndexesAfterImport(IBDatabase* db);

// The indexes the mark names (none without a mark, or where it cannot be
// read).
QStringList IndexesLeftOff(IBDatabase* db);
