#include "addresses/AddressesRegistration.h"

#include "addresses/address/AD_AddressList.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "core/app/ServiceModules.h"
#include "core/app/WorkingWindows.h"
#include "data/tenant/DB_MANDAT.h"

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
