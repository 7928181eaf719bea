#include "addresses/AddressesRegistration.h"

#include "addresses/AD_AddressList.h"
#include "core/WorkingWindows.h"

void RegisterAddressesSubsystem()
{
    RegisterWorkingWindow(QStringLiteral("AD_AddressList"), [] { return new TAD_AddressList_Form; });
}
