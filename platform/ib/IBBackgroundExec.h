#pragma once
// Database work that nobody waits for: one statement (a procedure that
// writes what can be written later) run on a worker thread (Qt's global
// thread pool), over a connection of its own to the same database, in a
// snapshot transaction of its own that is committed at the end. Nothing is
// shown: a run that fails (no second connection, another workplace doing the
// same work just then, no right) changes nothing and is dropped.
//
// One run per key at a time: a request while the key's statement runs runs
// it once more afterwards (the last request's statement). The end of the
// program cancels a run, so that nothing keeps it from ending.
#include <QString>
#include <QVariantMap>

class IBDatabase;

void IBExecInBackground(const IBDatabase* iDatabase, const QString& iKey, const QString& iSQL,
                        const QVariantMap& iParams = {});
// Whether a run of the key goes on or waits.
bool IBBackgroundBusy(const QString& iKey);

// No background statement runs for the life of the object (the schema of the
// database changes meanwhile): the statements running are cancelled and
// waited for, and run again afterwards, as do those asked for meanwhile.
class IBBackgroundHold {
public:
    IBBackgroundHold();
    ~IBBackgroundHold();
    IBBackgroundHold(const IBBackgroundHold&) = delete;
    IBBackgroundHold& operator=(const IBBackgroundHold&) = delete;
};
