// The program's run (RunMainWindow) over a database of its own, for the
// tests that end a running program from outside. The connection module holds
// the database, which the login attaches through the embedded engine (the
// engine then sets its own signal handlers, as in the program). Prints
// "ready" once the message loop runs and "detached" when the run freed the
// database at its end. Arguments: the database file, and "tenant-dialog" to
// stop the start-up at a modal tenant choice (then "ready" comes from its
// message loop), or "server-login" and a server's "host:path" to stop it at
// a modal login after an attach that the server refused, as a multi-user
// login with a wrong password does. With "close-event" the main window,
// once it runs, gets the close of the window system while a working window
// counts its rows in the background for minutes and the mail timer runs
// ("closing" once the close was handled).
#include "core/util/Globals.h"
#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/services/LoginService.h"
#include "core/services/TenantService.h"

#include "platform/forms/Forms.h"
#include "core/app/WorkingWindows.h"
#include "platform/ib/IBBackgroundCount.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"

#include <QCloseEvent>
#include <QDialog>
#include <QWindow>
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

// A list whose rows are counted for minutes, in the window.
void AddCountingList(QWidget* form)
{
    auto* query = new IBQuery(form);
    query->Database = g_database;
    query->Transaction = g_transaction;
    query->SetSQL(QStringLiteral("select a.RDB$TYPE from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d"));
    query->Open();
    auto* counter = new IBBackgroundCount(form);
    counter->Request(query);
}

// The working window with such a list.
TForm* NewCountingWindow()
{
    auto* form = new TForm;
    AddCountingList(form);
    return form;
}

// The main window closed by the window system, as its close button does.
void CloseByWindowSystem()
{
    RegisterWorkingWindow(QStringLiteral("AD_AddressList"), NewCountingWindow);
    Start_Form->OpenNavBarItem(QStringLiteral("AD_AddressList"));
    // And a list window open beside it, which the quit only hides.
    auto* beside = new TDialogForm;
    AddCountingList(beside);
    beside->show();
    Start_Form->TimerMail->start();
    // Lets the count reach the database.
    QTimer::singleShot(500, [] {
        QCoreApplication::postEvent(Start_Form->windowHandle(), new QCloseEvent);
        QTimer::singleShot(0, [] { Say("closing"); });
    });
}

// The login attaches the database of the argument as SYSDBA.
class HarnessLogin : public LoginStandIn {
public:
    explicit HarnessLogin(QString file, bool sayReady, bool close)
        : m_file(std::move(file)), m_sayReady(sayReady), m_close(close)
    {
    }
    void LoadLogin() override
    {
        g_database->DatabaseName = m_file;
        g_database->Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
        g_database->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
        g_database->Open();
        g_transaction->StartTransaction();
        if (m_sayReady)
            QTimer::singleShot(0, [] { Say("ready"); });
        if (m_close)
            QTimer::singleShot(0, CloseByWindowSystem);
    }
    IBTransaction* MainTransaction() override { return g_transaction.data(); }

private:
    QString m_file;
    bool m_sayReady;
    bool m_close;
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
        Services::Install(
            std::make_unique<HarnessLogin>(file, mode.isEmpty() || mode == "close-event", mode == "close-event"));
    if (mode == "tenant-dialog")
        Services::Install(std::make_unique<HarnessTenant>());

    const int result = RunMainWindow();
    if (!g_database)
        Say("detached");
    return result;
}
