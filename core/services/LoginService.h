#pragma once
// The connection and the login (data access): the stored values of a
// connection record, the login at start-up and the main connection's
// transaction and user.
#include <QString>
#include <memory>

class IBTransaction;
struct TIBConnector;

class LoginService {
public:
    virtual ~LoginService() = default;
    // The stored values of a connection record in its section
    // (RegistrySection): Protocol, Server, Database, User, SavePass and
    // MaxRecords; never a password.
    virtual void LoadConnectionSettings(TIBConnector& connector) = 0;
    virtual void SaveConnectionSettings(TIBConnector& connector) = 0;
    // Connects MainConnector or, on cancel, sets QuitRequested.
    virtual void LoadLogin() = 0;
    virtual void SaveMainConnectionSettings() = 0;
    // The main connection's transaction (none before the login).
    virtual IBTransaction* MainTransaction() = 0;
    // MainConnector.User.
    virtual QString UserName() = 0;
};

// Until data access is linked: reads and writes the plain stored values,
// logs nobody in.
class LoginStandIn : public LoginService {
public:
    void LoadConnectionSettings(TIBConnector& connector) override;
    void SaveConnectionSettings(TIBConnector& connector) override;
    void LoadLogin() override {}
    // Saves MainConnector through SaveConnectionSettings.
    void SaveMainConnectionSettings() override;
    IBTransaction* MainTransaction() override { return nullptr; }
    QString UserName() override { return {}; }
};

namespace Services {
LoginService& Login();
// Installs a service and returns the one it replaces.
std::unique_ptr<LoginService> Install(std::unique_ptr<LoginService> service);
}
