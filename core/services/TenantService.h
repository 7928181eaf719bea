#pragma once
// The tenant dialog "Mandant" (data access).
#include <memory>

class TenantService {
public:
    virtual ~TenantService() = default;
    // Modal, in start mode: OK opens the chosen tenant, cancel with no tenant
    // open ends the program.
    virtual void ShowTenantDialogStart() = 0;
    // Modal, to change the tenant.
    virtual void ShowTenantDialog() = 0;
};

// Until data access is installed: the start-up opens no tenant; the dialog
// is not there (Services::NotInstalled).
class TenantStandIn : public TenantService {
public:
    void ShowTenantDialogStart() override {}
    void ShowTenantDialog() override;
};

namespace Services {
TenantService& Tenant();
std::unique_ptr<TenantService> Install(std::unique_ptr<TenantService> service);
}
