#include "sync/SyncRegistration.h"

#include "core/app/ServiceModules.h"
#include "sync/server/DB_InterbaseServer.h"

void RegisterSyncSubsystem()
{
    RegisterServiceModule(QStringLiteral("TDB_InterbaseServer_Form"), [] {
        DB_InterbaseServer_Form = new TDB_InterbaseServer_Form();
        return DB_InterbaseServer_Form;
    });
}
