/*
 * Registers the synchronisation's service modules and its one working window as factories; no
 * module is created here. Each service factory makes its object, stores it in the module's global
 * pointer and returns the same pointer.
 */
#include "sync/SyncRegistration.h"

#include "core/app/ServiceModules.h"
#include "core/app/WorkingWindows.h"
#include "sync/exchange/EX_Exchange.h"
#include "sync/exchange/EX_OutlookAddress.h"
#include "sync/exchange/EX_OutlookDate.h"
#include "sync/exchange/EX_OutlookToDo.h"
#include "sync/exchange/EX_ServerAddress.h"
#include "sync/exchange/EX_ServerDate.h"
#include "sync/exchange/EX_ServerToDo.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/server/DB_InterbaseServer.h"

void RegisterSyncSubsystem()
{
    // The global is assigned inside the factory, so registering alone does not set it. Code that
    // uses the pointer has to run after the factory; running a factory a second time would point
    // the global at a new object.
    RegisterServiceModule(QStringLiteral("TDB_InterbaseServer_Form"), [] {
        DB_InterbaseServer_Form = new TDB_InterbaseServer_Form();
        return DB_InterbaseServer_Form;
    });
    RegisterServiceModule(QStringLiteral("TUN_Exchange_Form"), [] {
        UN_Exchange_Form = new TUN_Exchange_Form();
        return UN_Exchange_Form;
    });
    RegisterServiceModule(QStringLiteral("TEX_OutlookAddress_Form"), [] {
        EX_OutlookAddress_Form = new TEX_OutlookAddress_Form();
        return EX_OutlookAddress_Form;
    });
    RegisterServiceModule(QStringLiteral("TEX_OutlookDate_Form"), [] {
        EX_OutlookDate_Form = new TEX_OutlookDate_Form();
        return EX_OutlookDate_Form;
    });
    RegisterServiceModule(QStringLiteral("TEX_OutlookToDo_Form"), [] {
        EX_OutlookToDo_Form = new TEX_OutlookToDo_Form();
        return EX_OutlookToDo_Form;
    });
    RegisterServiceModule(QStringLiteral("TEX_ServerAddress_Form"), [] {
        EX_ServerAddress_Form = new TEX_ServerAddress_Form();
        return EX_ServerAddress_Form;
    });
    RegisterServiceModule(QStringLiteral("TEX_ServerDate_Form"), [] {
        EX_ServerDate_Form = new TEX_ServerDate_Form();
        return EX_ServerDate_Form;
    });
    RegisterServiceModule(QStringLiteral("TEX_ServerToDo_Form"), [] {
        EX_ServerToDo_Form = new TEX_ServerToDo_Form();
        return EX_ServerToDo_Form;
    });
    // The window factory sets no global: each call returns a separate window, and the caller holds
    // the only pointer this code gives out.
    RegisterWorkingWindow(QStringLiteral("EX_Exchange"), [] { return new TEX_Exchange_Form; });
}
