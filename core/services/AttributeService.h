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

class AttributeStandIn : public AttributeService {
public:
    void OpenAttribute() override {}
    void SetAddressDateToday() override; // says that it is not there yet
};

namespace Services {
AttributeService& Attributes();
std::unique_ptr<AttributeService> Install(std::unique_ptr<AttributeService> service);
}
