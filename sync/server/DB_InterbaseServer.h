#pragma once
// The data module of the server connection: the second database with which
// the server synchronisation exchanges the user's addresses, appointments and
// to-dos. It lives for the whole run; its database and transaction are
// ServerConnector's. The connection is opened only by the server login.
#include <QObject>

class IBDatabase;
class IBTransaction;

class TDB_InterbaseServer_Form : public QObject {
    Q_OBJECT
public:
    explicit TDB_InterbaseServer_Form(QObject* parent = nullptr);
    ~TDB_InterbaseServer_Form() override;

    IBDatabase* IBDatabaseServer = nullptr;       // component "IBDatabaseServer"
    IBTransaction* IBTransactionServer = nullptr; // component "IBTransactionServer"
};

extern TDB_InterbaseServer_Form* DB_InterbaseServer_Form;
