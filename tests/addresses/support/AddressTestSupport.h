#pragma once
// Shared by the address window tests: a private database bound as the main
// connection (SYSDBA, tenant 1 open, the save-on-change hook's transaction)
// with the data services module; everything is unbound again at the end.
#include "support/DbFixture.h"
#include "support/ServiceDoubles.h"

#include "core/app/IBConnector.h"

#include "core/app/Tenant.h"
#include "data/services/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"

namespace KcTest {

struct AddressDb : TestDatabase {
    AddressDb()
    {
        IBTransaction* tr = Transaction();
        InstallService<TestLogin>(tr);
        MainConnector.Database = Database();
        MainConnector.Transaction = tr;
        MainConnector.User = QStringLiteral("SYSDBA");
        CurrentMANDAT = 1;
        MANDATFilter = QStringLiteral("MANDAT = 1");
        Global_DBFunctions_Form = new TGlobal_DBFunctions_Form();
    }
    ~AddressDb()
    {
        delete Global_DBFunctions_Form;
        Global_DBFunctions_Form = nullptr;
        MainConnector.Database = nullptr;
        MainConnector.Transaction = nullptr;
        MANDATFilter.clear();
    }
};

} // namespace KcTest
