#include "data/DataRegistration.h"

#include "core/IBConnector.h"
#include "core/ServiceModules.h"
#include "core/StartupHooks.h"
#include "data/DB_Interbase.h"
#include "data/DB_MANDAT.h"
#include "data/Global_IBLoginCrypt.h"

void RegisterDataSubsystem()
{
    RegisterServiceModule(QStringLiteral("TDB_Interbase_Form"), [] {
        DB_Interbase_Form = new TDB_Interbase_Form();
        MainConnector.Database = DB_Interbase_Form->IBDatabase_;
        MainConnector.Transaction = DB_Interbase_Form->IBTransaction_;
        return DB_Interbase_Form;
    });
    StartupHooks& h = Hooks();
    h.LoadLogin = [] { LoadLogin(); };
    h.MainTransaction = [] { return MainConnector.Transaction; };
    h.UserName = [] { return MainConnector.User; };
    h.ShowTenantDialogStart = [] { OpenStartTenant(); };
}
