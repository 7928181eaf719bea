#pragma once
// The logged-in user's rights and module flags (data access).
#include <QString>
#include <memory>

class RightsService {
public:
    virtual ~RightsService() = default;
    virtual void LoadUserRights() = 0;
    virtual bool UserMODKAM() = 0;
    virtual bool UserMODARC() = 0;
    // Whether the user holds a flag of his rights row by its column name
    // without "USR" ("MODPRJ", "MODKAM", "RIGEXP", ...).
    virtual bool UserFlag(const QString& flag) = 0;
};

// Until data access is linked: loads nothing, the two tool-button flags are
// off and every other flag is held.
class RightsStandIn : public RightsService {
public:
    void LoadUserRights() override {}
    bool UserMODKAM() override { return false; }
    bool UserMODARC() override { return false; }
    bool UserFlag(const QString&) override { return true; }
};

namespace Services {
RightsService& Rights();
std::unique_ptr<RightsService> Install(std::unique_ptr<RightsService> service);
}
