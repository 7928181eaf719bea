#pragma once
// The server database of the synchronisation tests: a copy of the template
// on the test command's Firebird server with a second tenant (2 "Zentrale"),
// the data module of the server connection bound as the program binds it,
// and an administrator's connection of its own for looking at what arrived.
#include "support/DbFixture.h"

#include "core/util/IBConnector.h"
#include "data/support/DataTestSupport.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "sync/server/DB_InterbaseServer.h"

#include <QtTest>

#include <memory>

namespace KcTest {

struct ServerPeer {
    ServerDatabase Db;
    std::unique_ptr<IBDatabase> Admin;
    IBTransaction AdminTr;
    TDB_InterbaseServer_Form Module;

    ServerPeer() : Admin(Db.Connect())
    {
        AdminTr.SetDefaultDatabase(Admin.get());
        AdminTr.StartTransaction();
        Exec(QStringLiteral("insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zentrale')"));
        DB_InterbaseServer_Form = &Module;
        ServerConnector.Database = Module.IBDatabaseServer;
        ServerConnector.Transaction = Module.IBTransactionServer;
        ServerConnector.RegistrySection = QStringLiteral("Database\\Server");
        ServerConnector.Protocol = QStringLiteral("TCP/IP");
        ServerConnector.Server = ServerDatabase::Host();
        ServerConnector.DatabaseName = Db.FileName();
    }
    ~ServerPeer()
    {
        Module.DisconnectServer();
        DB_InterbaseServer_Form = nullptr;
        ServerConnector.Database = nullptr;
        ServerConnector.Transaction = nullptr;
    }
    ServerPeer(const ServerPeer&) = delete;
    ServerPeer& operator=(const ServerPeer&) = delete;

    // Logs in as the user with the typed password (framed as the program
    // frames it) and chooses the tenant.
    bool Login(const QString& user = QStringLiteral("SYSDBA"), const QString& typed = ServerDatabase::Password(),
               int tenant = 2)
    {
        ServerConnector.User = user;
        QString error;
        if (!Module.ConnectServer(ServerPassword(user, typed), &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        ServerMANDAT = tenant;
        ServerMANDATText = QStringLiteral("Zentrale");
        ServerMANDATFilter = QStringLiteral("MANDAT = %1").arg(tenant);
        return true;
    }

    void Exec(const QString& sql, const QVariantMap& params = {})
    {
        IBSQL::Exec(&AdminTr, sql, params);
        AdminTr.CommitRetaining();
    }
    QVariant Value(const QString& sql, const QVariantMap& params = {})
    {
        AdminTr.CommitRetaining(); // sees what others committed since
        return IBSQL::SelectValue(&AdminTr, sql, params);
    }
    QList<QVariantList> Rows(const QString& sql, const QVariantMap& params = {})
    {
        AdminTr.CommitRetaining();
        return IBSQL::SelectRows(&AdminTr, sql, params);
    }
    // Ends every other attachment to the database, as a server that goes
    // away or an administrator who throws the user out.
    void DropOtherConnections()
    {
        Exec(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                            "and MON$SYSTEM_FLAG = 0"));
    }
};

// A server user of the test, whose password on the server is the one the
// program sends for the typed "geheim"; he may read what the log-in reads.
struct FramedUser : KcData::ServerUser {
    explicit FramedUser(ServerPeer& peer) : ServerUser(peer.Db, QStringLiteral("LOGIN"))
    {
        peer.Exec(QStringLiteral("alter user %1 password '%2'").arg(Name, ServerPassword(Name, QStringLiteral("geheim"))));
        peer.AdminTr.Commit();
        peer.AdminTr.StartTransaction();
        Grant(QStringLiteral("select"), {QStringLiteral("T_ST00001"), QStringLiteral("T_UR00005"), QStringLiteral("T_SY10000"),
                                         QStringLiteral("T_AD00001")});
    }
};

} // namespace KcTest
