#pragma once
// The data module of the server connection: the second database with which
// the server synchronisation exchanges the user's addresses, appointments and
// to-dos. It lives for the whole run; its database and transaction are
// ServerConnector's. The connection is opened only by the server login.
//
// What the login leaves behind for the exchange: the open connection, the
// server's schema version (ServerConnector.DatabaseVersion) and the chosen
// target tenant (ServerMANDAT, ServerMANDATText, ServerMANDATFilter).
#include <QObject>
#include <QString>

#include <memory>

class EIBError;
class IBDatabase;
class IBQuery;
class IBSQL;
class IBTable;
class IBTransaction;
class TDataSource;

// The target tenant on the server: -1, empty and empty when none.
extern int ServerMANDAT;
extern QString ServerMANDATText;
extern QString ServerMANDATFilter;

namespace ServerSync {

// Whether the server connection is open.
bool ServerConnected();

// The message when the server accepted a login only by the legacy
// authentication (passwords in a weak form on the wire): the connection is
// refused. Empty for every other method.
QString AuthMethodRefusal(const QString& iMethod);

// Whether a database error means the connection to the server was lost
// (network broken, attachment ended by the server).
bool IsConnectionLost(const EIBError& iError);
// The message for a connection lost in the middle of work.
QString ConnectionLostText();

} // namespace ServerSync

class TDB_InterbaseServer_Form : public QObject {
    Q_OBJECT
public:
    explicit TDB_InterbaseServer_Form(QObject* parent = nullptr);
    ~TDB_InterbaseServer_Form() override;

    IBDatabase* IBDatabaseServer = nullptr;       // component "IBDatabaseServer"
    IBTransaction* IBTransactionServer = nullptr; // component "IBTransactionServer"
    IBTable* T_ST00001Server = nullptr;           // the tenants the server user may use
    TDataSource* T_ST00001Server_Data = nullptr;
    IBQuery* IBQueryServer = nullptr;
    std::unique_ptr<IBSQL> IBSQLServer; // statements without result

    // Opens ServerConnector's connection with the server password (already
    // framed) and starts the transaction; reads the schema version. On a
    // failure the connection is closed and the reason given (the server's
    // message, or why the connection is refused).
    bool ConnectServer(const QString& iPassword, QString* iError);
    // Closes the connection (also one the server has ended).
    void DisconnectServer();

    // Reopens the tenants with the condition of the server user.
    void OpenTables();
    // True unless the server user holds the insert privilege on the table.
    bool IBCheckReadOnlyServer(const QString& iIBTable);
    bool IBCheckReadOnlyServer(const QString& iIBTable, bool iMessage);
    bool IBCheckReadOnlyServer(const IBTable* iIBTable);
    // False (with the message when asked) for a read-only table component.
    bool IBCheckWrite(const IBTable* iIBTable, bool iMessage);
    // Opens the table read-only exactly when the server user may not insert.
    void IBOpenTableServer(IBTable* iIBTable);
    // Whether the server user may work in the tenant: SYSDBA always, another
    // user with a tenant right other than "None" (asked on the server).
    bool ServerTenantAllowed(int iMANDAT);

    // The target tenant from the tenant table's current row (none when the
    // connection or the table is closed); the number goes to the settings.
    void StoreServerChoice();
    // Moves the tenant table to the stored tenant (its first row otherwise).
    void LocateStoredTenant();
};

extern TDB_InterbaseServer_Form* DB_InterbaseServer_Form;

// The message of a refused server right (translated).
QString NoServerRightText();
