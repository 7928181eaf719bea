#pragma once
// What a worker thread needs to open the same database again on a connection
// of its own: copied on the interface thread, so that the worker never
// touches the program's connection. The parameters hold the password: never
// written anywhere.
#include <QMap>
#include <QString>
#include <shared_mutex>

class IBDatabase;

struct TIBConnectionCopy {
    QString DatabaseName;
    QMap<QString, QString> Params;
    int SQLDialect = 3;

    static TIBConnectionCopy Of(const IBDatabase& iDatabase);
    // Opens db (a new, closed database object) on the copied connection;
    // waits while a setting of the database changes (IBAttachGate).
    void Open(IBDatabase& db) const;
};

// Held exclusively while a setting of the database changes
// (IBDatabase::ChangeSetting): the connections of the program's own
// background work attach only outside it.
std::shared_mutex& IBAttachGate();
