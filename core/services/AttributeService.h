#pragma once
// The tenant's attribute definitions (addresses).
#include <memory>

class AttributeService {
public:
    virtual ~AttributeService() = default;
    // Opens the definitions of the tenant just opened; one step of the
    // progress window.
    virtual void OpenAttribute() = 0;
    // The test window's button: the first date attribute of the address
    // whose attribute values the data module is on becomes today.
    virtual void SetAddressDateToday() = 0;
};

// Until the addresses are installed: no definitions to open; the test
// window's button has nothing to set (Services::NotInstalled).
class AttributeStandIn : public AttributeService {
public:
    void OpenAttribute() override {}
    void SetAddressDateToday() override;
};

namespace Services {
AttributeService& Attributes();
std::unique_ptr<AttributeService> Install(std::unique_ptr<AttributeService> service);
}
