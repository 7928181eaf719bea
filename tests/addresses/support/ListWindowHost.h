#pragma once
// The main window as it opens the address book's list windows by their
// keys (WorkingWindowHost with the address book's registration).
#include "addresses/AddressesRegistration.h"
#include "toolkit/support/WorkingWindowHost.h"

namespace KcTest {

class ListWindowHost : public WorkingWindowHost {
public:
    ListWindowHost()
        : WorkingWindowHost(RegisterAddressesSubsystem,
                            {QStringLiteral("AD_AddressList"), QStringLiteral("KT_ContactList")})
    {
    }
};

} // namespace KcTest
