#pragma once
// The connection to one Firebird database and its transactions.
//
// A plain file path opens the database through the embedded engine; "host:path"
// goes through a Firebird server. The same code serves both.
#include "platform/ib/IBHandle.h"

#include <QObject>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Firebird {
class IAttachment;
class ITransaction;
class IMaster;
class IUtil;
class IStatus;
}

class IBTransaction;

class IBDatabase : public QObject {
    Q_OBJECT
public:
    explicit IBDatabase(QObject* parent = nullptr);
    ~IBDatabase() override;

    // "path", "host:path" or "host/port:path".
    QString DatabaseName;
    // Connection parameters by name: "user_name", "password", "lc_ctype",
    // "sql_role_name". The user name is always passed (the embedded engine
    // checks no password, and without a name it takes the OS user).
    // "force_write" ("1" or "0") switches the database's forced writes on
    // the attach (the owner's or SYSDBA's right); "page_buffers" likewise
    // sets the pages of the engine's cache that the database is opened with.
    QMap<QString, QString> Params;
    // Dialect of the SQL texts.
    int SQLDialect = 3;
    IBTransaction* DefaultTransaction = nullptr;

    void Open();
    // Starts the attach that Open would make, with this object's name and
    // parameters, on a thread of its own, and returns at once: the embedded
    // engine's first attach in a process (loading the engine, looking for
    // the ICU library, opening the file) takes most of a second, which the
    // caller can spend building its windows meanwhile. The next Open of a
    // connection with the same name and parameters waits for that attach
    // and takes its attachment over (a failed one is made again there,
    // which raises its error); any other Open or CreateDatabase first waits
    // for it and lets its attachment go, as ReleaseOpenAhead does. The
    // object itself stays closed and may go at once.
    void OpenAhead();
    static void ReleaseOpenAhead();
    // The attaches this process asked of the client library (an attach
    // started ahead included): what the start-up's one connection costs.
    static quint64 AttachCalls();
    void Close();
    bool Connected() const;
    // Changes the setting name = value of Params ("force_write",
    // "page_buffers"), a setting of the database that an attachment of its
    // owner or SYSDBA changes, on an attachment alone with the database:
    // Firebird opens the database file anew for it, and a page that another
    // thread of the engine reads or writes meanwhile (another attachment,
    // the garbage collector) fails or goes astray. So this connection closes
    // (its transactions commit), an attachment of its own with the setting
    // opens and closes, and the connection opens again, with the
    // transactions that ran begun anew. The program's background work waits
    // meanwhile (IBBackgroundHold, IBAttachGate). False, with nothing
    // changed, where another attachment stands (another workplace, another
    // connection of this program).
    bool ChangeSetting(const QString& name, const QString& value);
    void SetConnected(bool on) { on ? Open() : Close(); }

    // Creates the database file named by DatabaseName (UTF8 unless told
    // otherwise) and leaves it connected.
    void CreateDatabase(int pageSize = 8192, const QString& charset = QStringLiteral("UTF8"));
    // Drops the connected database.
    void DropDatabase();

    // Names of the user tables, sorted.
    QStringList GetTableNames();
    // What the server tells of the connected database (the database
    // information of the client library):
    // its version text, e.g. "LI-V3.0.11.33703 Firebird 3.0";
    QString ServerVersion();
    // the memory it uses now, in bytes;
    qint64 CurrentMemory();
    // whether the database writes its pages through to the disk at once
    // (forced writes);
    bool ForcedWrites();
    // the user name of each attachment it reports (one entry per attachment).
    QStringList AttachedUsers();

    // Transactions that use this connection (closed with it).
    void AddTransaction(IBTransaction* tr);
    void RemoveTransaction(IBTransaction* tr);

    Firebird::IAttachment* Attachment() const { return m_att.Get(); }
    // The connection's number among all connections this process made;
    // statements prepared on an earlier one are stale.
    quint64 Generation() const { return m_generation; }

signals:
    void AfterConnect();
    void BeforeDisconnect();
    void AfterDisconnect();

private:
    // The answer of the server to the information items, up to its end mark.
    QByteArray Info(const QByteArray& items);
    QByteArray BuildDpb(bool create, int pageSize, const QString& charset) const;
    void Attach(bool create, int pageSize, const QString& charset);
    // Tells the new attachment's session how many minutes the database's
    // clock runs ahead of UTC (context USER_SESSION "KC_UTCOFS"): Firebird 3
    // knows no time zones, and the database's SQL stamps moments in UTC by
    // it, whatever zone the database's machine runs in.
    void TellUtcOffset();
    IBHandle<Firebird::IAttachment> m_att;
    quint64 m_generation = 0;
    QList<IBTransaction*> m_transactions;
};

// One transaction. The program's policy (read committed, record versions,
// no wait) is the default of Params and lives only here.
class IBTransaction : public QObject {
    Q_OBJECT
public:
    explicit IBTransaction(QObject* parent = nullptr);
    ~IBTransaction() override;

    static QStringList DefaultParams();

    IBDatabase* DefaultDatabase() const { return m_db; }
    void SetDefaultDatabase(IBDatabase* db);
    // "read_committed", "rec_version", "nowait", "wait", "read", "write",
    // "no_auto_undo" (no undo log kept in memory: a rollback leaves the
    // changes to the garbage collection; for loads of many rows),
    // "concurrency", "consistency", "no_rec_version".
    QStringList Params = DefaultParams();

    void StartTransaction();
    bool InTransaction() const { return bool(m_tr); }
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    // Starts the transaction when it is not running.
    void EnsureStarted();

    Firebird::ITransaction* Handle() const { return m_tr.Get(); }

    // Counts of commits since the start of the run; tests and measurements
    // read it.
    int CommitCount() const { return m_commitCount; }

signals:
    void AfterCommit();
    void AfterRollback();

private:
    friend class IBDatabase;
    void ForgetHandle();
    IBDatabase* m_db = nullptr;
    IBHandle<Firebird::ITransaction> m_tr;
    int m_commitCount = 0;
};

// A transaction of its own on a connection, started at once; like every
// transaction it is rolled back when it goes uncommitted.
struct IBOwnTransaction : IBTransaction {
    explicit IBOwnTransaction(IBDatabase* db, const QStringList& params = DefaultParams())
    {
        SetDefaultDatabase(db);
        Params = params;
        StartTransaction();
    }
};

// The Firebird master interface, made once; the lock folder is set first.
namespace IBClient {
Firebird::IMaster* Master();
Firebird::IUtil* Util();
// Turns a status with errors into an EIBError (throws).
[[noreturn]] void Raise(Firebird::IStatus* status);
}
