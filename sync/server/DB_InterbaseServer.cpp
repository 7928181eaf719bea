/*
 * Runs the second database connection, from opening it to choosing the tenant to exchange with.
 * ConnectServer opens the database, starts the transaction and turns a legacy login away;
 * OpenTables then lists the tenants the user has a right in, LocateStoredTenant moves to the last
 * choice, and StoreServerChoice copies the current row into the three ServerMANDAT globals. The
 * last two do nothing with a row unless the connection is open and the tenant table is open and
 * filled. A database error during the login closes the connection again and comes back as a text.
 */
#include "sync/server/DB_InterbaseServer.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "data/connection/IBPrivileges.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "platform/state/GlobalsReset.h"

#include <QSettings>

TDB_InterbaseServer_Form* DB_InterbaseServer_Form = nullptr;
int ServerMANDAT = -1;
QString ServerMANDATText;
QString ServerMANDATFilter;

namespace {
// Has to stand below the three globals it is given: objects of one source file are initialised in
// the order of their definition.
const kc::platform::TStartValues ServerTenantStartValues(ServerMANDAT, ServerMANDATText, ServerMANDATFilter);
void ResetServerTenantGlobals() { ServerTenantStartValues.Restore(); }
const bool ServerTenantResetAdded = kc::platform::AddGlobalsReset("sync", &ResetServerTenantGlobals);

const QString ServerSection = QStringLiteral("Database\\Server");
} // namespace

QString NoServerRightText() { return TranslateText(QStringLiteral("Sie haben keine Berechtigung auf dem Server.")); }

// The pointer is tested first, so the question may also be asked while the connector has no
// database.
bool ServerSync::ServerConnected() { return ServerConnector.Database && ServerConnector.Database->Connected(); }

QString ServerSync::AuthMethodRefusal(const QString& iMethod)
{
    // An empty result means the login is accepted. Case and surrounding blanks do not count, so "
    // legacy_auth " is refused too, while a server that reports no method at all passes.
    if (iMethod.trimmed().compare(QLatin1String("Legacy_Auth"), Qt::CaseInsensitive) != 0)
        return {};
    return TranslateText(QStringLiteral(
        "Der Server hat die Anmeldung nur mit dem alten, unsicheren Verfahren angenommen. Bitte stellen Sie den "
        "Server auf die sichere Anmeldung (SRP) um; bis dahin wird keine Verbindung hergestellt."));
}

bool ServerSync::IsConnectionLost(const EIBError& iError)
{
    // Network broken, read or write failed, connection lost, the attachment
    // or the database shut down by the server.
    return iError.IsConnectionLost() || iError.HasCode(IBCodes::NetworkError);
}

QString ServerSync::ConnectionLostText()
{
    return TranslateText(QStringLiteral(
        "Die Verbindung zum Server wurde unterbrochen. Der Abgleich wurde abgebrochen; was bis dahin übertragen "
        "wurde, bleibt erhalten und wird beim nächsten Abgleich fortgesetzt. Bitte melden Sie sich erneut am "
        "Server an."));
}

// Builds the components in code and ties them to one database and one transaction, so the tenant
// table and the queries see the same transaction. The QObject components belong to this module as
// their parent; IBSQLServer is held by its unique_ptr instead. Nothing is opened here.
TDB_InterbaseServer_Form::TDB_InterbaseServer_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DB_InterbaseServer_Form"));
    IBDatabaseServer = new IBDatabase(this);
    IBDatabaseServer->setObjectName(QStringLiteral("IBDatabaseServer"));
    IBTransactionServer = new IBTransaction(this);
    IBTransactionServer->setObjectName(QStringLiteral("IBTransactionServer"));
    IBTransactionServer->SetDefaultDatabase(IBDatabaseServer);
    IBDatabaseServer->DefaultTransaction = IBTransactionServer;

    T_ST00001Server = new IBTable(this);
    T_ST00001Server->setObjectName(QStringLiteral("T_ST00001Server"));
    T_ST00001Server->Database = IBDatabaseServer;
    T_ST00001Server->Transaction = IBTransactionServer;
    T_ST00001Server->TableName = QStringLiteral("T_ST00001");
    T_ST00001Server->SelectColumns = QStringList{QStringLiteral("MANDAT"), QStringLiteral("MDTEXT")};
    // The grid shows the tenants by their text.
    T_ST00001Server->IndexFieldNames = QStringLiteral("MDTEXT;MANDAT");
    T_ST00001Server->ReadOnly = true;
    T_ST00001Server_Data = new TDataSource(T_ST00001Server, this);
    T_ST00001Server_Data->setObjectName(QStringLiteral("T_ST00001Server_Data"));

    IBQueryServer = new IBQuery(this);
    IBQueryServer->setObjectName(QStringLiteral("IBQueryServer"));
    IBQueryServer->Database = IBDatabaseServer;
    IBQueryServer->Transaction = IBTransactionServer;
    IBSQLServer = std::make_unique<IBSQL>(IBTransactionServer);
}

// The global is cleared just when it points to this object, so that destroying another instance
// does not cut off the one in use.
TDB_InterbaseServer_Form::~TDB_InterbaseServer_Form()
{
    if (DB_InterbaseServer_Form == this)
        DB_InterbaseServer_Form = nullptr;
}

bool TDB_InterbaseServer_Form::ConnectServer(const QString& iPassword, QString* iError)
{
    TIBConnector& c = ServerConnector;
    // A login starts from a closed connection: the parameters set below are those of the next
    // Open, and the tenant table must not stay open on the old one.
    DisconnectServer();
    IBDatabaseServer->Params.clear();
    IBDatabaseServer->Params.insert(QStringLiteral("user_name"), c.User);
    IBDatabaseServer->Params.insert(QStringLiteral("password"), iPassword);
    // The databases and their text columns are UTF8, as on the main connection.
    IBDatabaseServer->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    const QString p = c.Protocol.toLower();
    // Refused before an attempt to open. Since DisconnectServer has already run, an earlier
    // connection is gone in this case as well.
    if (p == QLatin1String("netbeui") || p == QLatin1String("spx")) {
        if (iError)
            *iError = FormatText(TranslateText(QStringLiteral("Das Protokoll %s ist auf diesem System nicht verfügbar.")),
                                 {c.Protocol});
        return false;
    }
    if (p == QLatin1String("local") || p == QLatin1String("tcp/ip"))
        IBDatabaseServer->DatabaseName = ConnectionString(c);
    IBDatabaseServer->SQLDialect = 3;
    try {
        IBDatabaseServer->Open();
        // Must precede the two queries below, which run in this transaction.
        IBTransactionServer->StartTransaction();
        // Asks for the method of this very attachment, and does so before other data is read. The
        // method is known only after the login has succeeded, so a refusal has to close a
        // connection that is already open.
        const QString refusal = ServerSync::AuthMethodRefusal(
            IBSQL::SelectValue(IBTransactionServer,
                               QStringLiteral("select MON$AUTH_METHOD from MON$ATTACHMENTS "
                                              "where MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
                .toString());
        if (!refusal.isEmpty()) {
            DisconnectServer();
            if (iError)
                *iError = refusal;
            return false;
        }
        IBQueryServer->Close();
        IBQueryServer->SetSQL(QStringList{QStringLiteral("select distinct "), QStringLiteral("  A.VERSIO      "),
                                          QStringLiteral("from T_SY10000 A")});
        IBQueryServer->Open();
        IBQueryServer->First();
        // A table without a row leaves the version as it was.
        if (!IBQueryServer->Eof())
            c.DatabaseVersion = IBQueryServer->FieldByName(QStringLiteral("VERSIO"))->AsString();
        IBQueryServer->Close();
    } catch (const EIBError& e) {
        if (iError)
            *iError = ConnectionErrorText(e, c);
        // The error may come from Open or from one of the queries after it; in the latter case the
        // database is already open and has to be closed, so that false always goes with a closed
        // connection.
        DisconnectServer();
        return false;
    }
    return true;
}

void TDB_InterbaseServer_Form::DisconnectServer()
{
    // Two separate try blocks: an error while closing the query or the table must not keep the
    // database from being closed. Errors end here, as the method also serves to clean up after a
    // failed login or a lost connection.
    try {
        IBQueryServer->Close();
        T_ST00001Server->Close();
    } catch (const EIBError&) {
    }
    try {
        IBDatabaseServer->Close();
    } catch (const EIBError&) {
        // A connection the server has ended closes without a word.
    }
}

void TDB_InterbaseServer_Form::OpenTables()
{
    T_ST00001Server->Close();
    T_ST00001Server->ReadOnly = true;
    T_ST00001Server->Filtered = false;
    T_ST00001Server->Filter.clear();
    // The tenants with a right of the server's own current user; the name
    // is the server's, never a text of the program.
    if (!IsSYSDBA(ServerConnector.User)) {
        // The subselect is evaluated on the server when the table is opened. A right that is null
        // does not count either, because in SQL null <> 'None' is not true. SYSDBA gets no filter
        // and sees the tenants without regard to T_UR00005.
        T_ST00001Server->Filter = QStringLiteral(
            "MANDAT in (select distinct MANDAT from T_UR00005 A where A.SYSUSR = user and A.RIGHTO <> 'None')");
        T_ST00001Server->Filtered = true;
    }
    T_ST00001Server->Open();
    T_ST00001Server->First();
}

// The insert privilege alone decides; rights to update or delete are not looked at. The shared
// query is closed first, so a caller must not expect a result still open in IBQueryServer to
// survive this call.
bool TDB_InterbaseServer_Form::IBCheckReadOnlyServer(const QString& iIBTable)
{
    IBQueryServer->Close();
    return !IBHasInsertPrivilege(IBTransactionServer, iIBTable);
}

bool TDB_InterbaseServer_Form::IBCheckReadOnlyServer(const QString& iIBTable, bool iMessage)
{
    const bool readOnly = IBCheckReadOnlyServer(iIBTable);
    if (readOnly && iMessage)
        ShowMessage(NoServerRightText());
    return readOnly;
}

bool TDB_InterbaseServer_Form::IBCheckReadOnlyServer(const IBTable* iIBTable)
{
    return IBCheckReadOnlyServer(iIBTable->TableName);
}

// Looks at the component's ReadOnly flag and does not ask the server, so the answer is as recent
// as the last opening by IBOpenTableServer. A null table counts as writable.
bool TDB_InterbaseServer_Form::IBCheckWrite(const IBTable* iIBTable, bool iMessage)
{
    if (!iIBTable || !iIBTable->ReadOnly)
        return true;
    if (iMessage)
        ShowMessage(NoServerRightText());
    return false;
}

// ReadOnly is settled while the table is closed, so that it opens in the right mode from the
// start.
void TDB_InterbaseServer_Form::IBOpenTableServer(IBTable* iIBTable)
{
    iIBTable->Close();
    iIBTable->ReadOnly = IBCheckReadOnlyServer(iIBTable);
    iIBTable->Open();
    iIBTable->First();
}

// RDB$DATABASE has exactly one row, so the count is 1 when the condition holds and 0 otherwise.
// The answer comes from the server's own CURRENT_USER and not from the name typed at the login,
// and it does not depend on the filter of the tenant table.
bool TDB_InterbaseServer_Form::ServerTenantAllowed(int iMANDAT)
{
    return IBSQL::SelectValue(IBTransactionServer,
                              QStringLiteral("select count(*) from RDB$DATABASE where CURRENT_USER = 'SYSDBA' "
                                             "or exists (select 1 from T_UR00005 A where A.MANDAT = :MANDAT "
                                             "and A.SYSUSR = CURRENT_USER and A.RIGHTO <> 'None')"),
                              {{QStringLiteral("MANDAT"), iMANDAT}})
               .toInt()
        > 0;
}

void TDB_InterbaseServer_Form::StoreServerChoice()
{
    // Cleared before the checks, so that an early return leaves "no tenant" and not the choice of
    // an earlier login. The number in the settings is not touched then and can still be found at
    // the next login.
    ServerMANDAT = -1;
    ServerMANDATText.clear();
    ServerMANDATFilter.clear();
    if (!ServerSync::ServerConnected() || !T_ST00001Server->Active() || T_ST00001Server->IsEmpty())
        return;
    ServerMANDAT = T_ST00001Server->FieldByName(QStringLiteral("MANDAT"))->AsInteger();
    ServerMANDATText = T_ST00001Server->FieldByName(QStringLiteral("MDTEXT"))->AsString();
    // Tenant 7 gives the condition "MANDAT = 7".
    ServerMANDATFilter = QStringLiteral("MANDAT = ") + QString::number(ServerMANDAT);
    const auto reg = OpenRegistry();
    WriteRegInteger(*reg, ServerSection, QStringLiteral("MANDAT"), ServerMANDAT);
    CloseRegistry(*reg);
}

void TDB_InterbaseServer_Form::LocateStoredTenant()
{
    if (!ServerSync::ServerConnected() || !T_ST00001Server->Active() || T_ST00001Server->IsEmpty())
        return;
    // The current row's tenant is the default for the read below: with nothing stored, Locate
    // looks for the row the table is already on. A stored tenant the user may no longer see is not
    // found, and the first row is taken.
    const int current = T_ST00001Server->FieldByName(QStringLiteral("MANDAT"))->AsInteger();
    int stored = current;
    {
        const auto reg = OpenRegistry();
        stored = ReadRegInteger(*reg, ServerSection, QStringLiteral("MANDAT"), current);
    }
    if (!T_ST00001Server->Locate(QStringLiteral("MANDAT"), stored))
        T_ST00001Server->First();
}
