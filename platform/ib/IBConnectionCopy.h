#pragma once
// What a worker thread needs to open the same database again on a connection
// of its own: copied on the interface thread, so that the worker never
// touches the program's connection. The parameters hold the password: never
// written anywhere.
#include <QMap>
#include <QString>

class IBDatabase;

struct TIBConnectionCopy {
    QString DatabaseName;
    QMap<QString, QString> Params;
    int SQLDialect = 3;

    static TIBConnectionCopy Of(const IBDatabase& iDatabase);
    // Opens db (a new, closed database object) on the copied connection.
    void Open(IBDatabase& db) const;
};
