// The program's run (RunMainWindow) over a database of its own, for the
// tests that end a running program from outside. The connection module holds
// the database, which the login attaches through the embedded engine (the
// engine then sets its own signal handlers, as in the program). Prints
// "ready" once the message loop runs and "detached" when the run freed the
// database at its end. Arguments: the database file, and "tenant-dialog" to
// stop the start-up at a modal tenant choice (then "ready" comes from its
// message loop), or "server-login" and a server's "host:path" to stop it at
// a modal login after an attach that the server refused, as a multi-user
// login with a wrong password does.
#include "core/util/Globals.h"
#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/services/LoginService.h"
#include "core/services/TenantService.h"

#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"

#include <QDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {
QPointer<IBDatabase> g_database;
QPointer<IBTransaction> g_transaction;

void Say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// The login attaches the database of the argument as SYSDBA.
class HarnessLogin : public LoginStandIn {
public:
    explicit HarnessLogin(QString file, bool sayReady) : m_file(std::move(file)), m_sayReady(sayReady) {}
    void LoadLogin() override
    {
        g_database->DatabaseName = m_file;
        g_database->Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
        g_database->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
        g_database->Open();
        g_transaction->StartTransaction();
        if (m_sayReady)
            QTimer::singleShot(0, [] { Say("ready"); });
    }
    IBTransaction* MainTransaction() override { return g_transaction.data(); }

private:
    QString m_file;
    bool m_sayReady;
};

// The multi-user login: an attach that the server refuses, then the login
// window again; cancelled, the program ends.
class HarnessServerLogin : public LoginStandIn {
public:
    explicit HarnessServerLogin(QString server) : m_server(std::move(server)) {}
    void LoadLogin() override
    {
        IBDatabase refused;
        refused.DatabaseName = m_server;
        refused.Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
        refused.Params.insert(QStringLiteral("password"), QStringLiteral("falsch"));
        try {
            refused.Open();
        } catch (const std::exception&) {
        }
        QDialog dialog;
        QTimer::singleShot(0, [] { Say("ready"); });
        if (dialog.exec() != QDialog::Accepted)
            QuitRequested = true;
    }

private:
    QString m_server;
};

// The start-up's tenant choice as a modal dialog; cancelled, the program ends.
class HarnessTenant : public TenantStandIn {
public:
    void ShowTenantDialogStart() override
    {
        QDialog dialog(Start_Form);
        QTimer::singleShot(0, [] { Say("ready"); });
        if (dialog.exec() != QDialog::Accepted)
            QuitRequested = true;
    }
};
}

int main(int argc, char** argv)
{
    // The settings go where the calling test looks for them.
    QStandardPaths::setTestModeEnabled(true);
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("kelmar_cm"));
    if (argc < 2)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);

    RegisterServiceModule(QStringLiteral("TDB_Interbase_Form"), [] {
        auto* module = new QObject;
        g_database = new IBDatabase(module);
        g_database->setObjectName(QStringLiteral("IBDatabase"));
        g_transaction = new IBTransaction(module);
        g_transaction->setObjectName(QStringLiteral("IBTransaction"));
        g_transaction->SetDefaultDatabase(g_database);
        return module;
    });
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (mode == "server-login" && argc > 3)
        Services::Install(std::make_unique<HarnessServerLogin>(QString::fromLocal8Bit(argv[3])));
    else
        Services::Install(std::make_unique<HarnessLogin>(file, mode.isEmpty()));
    if (mode == "tenant-dialog")
        Services::Install(std::make_unique<HarnessTenant>());

    const int result = RunMainWindow();
    if (!g_database)
        Say("detached");
    return result;
}
