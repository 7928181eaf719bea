// The start-up with the synchronisation linked: the server connection's
// database and transaction are the server module's components.
#include "support/TestMain.h"

#include "core/app/Global_Variables.h"
#include "core/app/ServiceModules.h"
#include "core/util/IBConnector.h"
#include "sync/SyncRegistration.h"
#include "sync/server/DB_InterbaseServer.h"
#include "platform/ib/IBDatabase.h"

#include <QCoreApplication>

// Walks one start-up and shutdown in the order the steps depend on: register, create the modules,
// initialise the variables, then compare the connector with the module's components.
class TestSyncStartup : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void serverConnectorIsBoundToTheServerModule();
};

void TestSyncStartup::serverConnectorIsBoundToTheServerModule()
{
    // Registration has to come first, since CreateServiceModules is expected to set
    // DB_InterbaseServer_Form.
    RegisterSyncSubsystem();
    CreateServiceModules();
    QVERIFY(DB_InterbaseServer_Form);
    InitVariablesFor(QCoreApplication::applicationDirPath());
    QVERIFY(ServerConnector.Database);
    QCOMPARE(ServerConnector.Database, DB_InterbaseServer_Form->IBDatabaseServer);
    QCOMPARE(ServerConnector.Transaction, DB_InterbaseServer_Form->IBTransactionServer);
    QCOMPARE(ServerConnector.Transaction->DefaultDatabase(), ServerConnector.Database);
    // Start-up only binds the components; it must not open the server connection.
    QVERIFY(!ServerConnector.Database->Connected());
    FreeServiceModules();
    // Freeing must also clear the global pointer, or it would dangle.
    QVERIFY(!DB_InterbaseServer_Form);
}

KC_TEST_MAIN(TestSyncStartup)
#include "tst_syncstartup.moc"
