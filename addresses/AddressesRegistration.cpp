#include "addresses/AddressesRegistration.h"

#include "addresses/AD_AddressList.h"
#include "addresses/DB_InterbaseAttribute.h"
#include "core/ServiceModules.h"
#include "core/WorkingWindows.h"
#include "data/DB_MANDAT.h"

void RegisterAddressesSubsystem()
{
    RegisterWorkingWindow(QStringLiteral("AD_AddressList"), [] { return new TAD_AddressList_Form; });
    RegisterServiceModule(QStringLiteral("TDB_InterbaseAttribute_Form"), [] {
        DB_InterbaseAttribute_Form = new TDB_InterbaseAttribute_Form();
        return DB_InterbaseAttribute_Form;
    });
    TenantHooks().OpenAttribute = [] {
        if (DB_InterbaseAttribute_Form)
            DB_InterbaseAttribute_Form->OpenAttribute();
    };
}
