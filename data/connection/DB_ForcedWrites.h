#pragma once
// The import loads with the database's forced writes off, as gbak's restore
// does, and marks the database meanwhile (see DB_ForcedWrites.cpp).

class IBDatabase;

// Forced writes off for the life of the object, when they are on or an
// import before left them off; failures leave them as they are.
class TForcedWritesOff {
public:
    explicit TForcedWritesOff(IBDatabase* db);
    ~TForcedWritesOff();
    TForcedWritesOff(const TForcedWritesOff&) = delete;
    TForcedWritesOff& operator=(const TForcedWritesOff&) = delete;

private:
    IBDatabase* m_db;
    bool m_switched = false;
};

// An import ended before it could switch forced writes on again leaves the
// mark. Where the mark stands, switches forced writes on and removes it (a
// right of SYSDBA and the owner: for others the mark stays). The login calls it.
void RestoreForcedWritesAfterImport(IBDatabase* db);
