// The program's run (RunMainWindow) over a database of its own, for the
// tests that end a running program from outside. The connection module holds
// the database, which the login attaches through the embedded engine (the
// engine then sets its own signal handlers, as in the program). Prints
// "ready" once the message loop runs and "detached" when the run freed the
// database at its end. Argument: the database file.
#include "core/app/Globals.h"
#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/app/services/LoginService.h"

#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"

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
    explicit HarnessLogin(QString file) : m_file(std::move(file)) {}
    void LoadLogin() override
    {
        g_database->DatabaseName = m_file;
        g_database->Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
        g_database->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
        g_database->Open();
        g_transaction->StartTransaction();
        QTimer::singleShot(0, [] { Say("ready"); });
    }
    IBTransaction* MainTransaction() override { return g_transaction.data(); }

private:
    QString m_file;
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
    Services::Install(std::make_unique<HarnessLogin>(file));

    const int result = RunMainWindow();
    if (!g_database)
        Say("detached");
    return result;
}
