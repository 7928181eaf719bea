#include "data/DataRegistration.h"

#include "core/IBConnector.h"
#include "core/ServiceModules.h"
#include "core/StartupHooks.h"
#include "data/DB_Interbase.h"
#include "data/DB_MANDAT.h"
#include "data/Global_DBFunctions.h"
#include "data/Global_IBLoginCrypt.h"
#include "data/Global_IBSettings.h"

void RegisterDataSubsystem()
{
    RegisterServiceModule(QStringLiteral("TGlobal_DBFunctions_Form"), [] {
        Global_DBFunctions_Form = new TGlobal_DBFunctions_Form();
        return Global_DBFunctions_Form;
    });
    RegisterServiceModule(QStringLiteral("TDB_Interbase_Form"), [] {
        DB_Interbase_Form = new TDB_Interbase_Form();
        MainConnector.Database = DB_Interbase_Form->IBDatabase_;
        MainConnector.Transaction = DB_Interbase_Form->IBTransaction_;
        return DB_Interbase_Form;
    });
    StartupHooks& h = Hooks();
    h.LoadLogin = [] { LoadLogin(); };
    h.LoadConnectionSettings = [](TIBConnector& c) { LoadConnectionSettings(c); };
    h.SaveConnectionSettings = [](TIBConnector& c) { SaveConnectionSettings(c); };
    h.SaveMainConnectionSettings = [] { SaveMainConnectionSettings(); };
    h.MainTransaction = [] { return MainConnector.Transaction; };
    h.UserName = [] { return MainConnector.User; };
    h.ShowTenantDialogStart = [] { OpenStartTenant(); };
}
