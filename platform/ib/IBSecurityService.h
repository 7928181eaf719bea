#pragma once
// The user administration of the database server: lists, shows, adds,
// changes and deletes the server's accounts with their first, middle and
// last names and passwords.
//
// It works through a connection that is already open (the main connection):
// the server answers over that attachment, so no password is kept here.
// An embedded connection (a plain file path, no server) cannot be used:
// Activate refuses it, and the user administration then works with SYSDBA
// alone. The server itself decides what each user sees: SYSDBA sees every
// account, anybody else only his own.
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class IBDatabase;

struct TIBUserInfo {
    QString UserName;
    QString FirstName;
    QString MiddleName;
    QString LastName;
};

class IBSecurityService : public QObject {
    Q_OBJECT
public:
    explicit IBSecurityService(QObject* parent = nullptr);
    ~IBSecurityService() override;

    // The connection the service works through.
    IBDatabase* Database = nullptr;
    // Set by the login: the server's name and the protocol ("TCP/IP",
    // "Local" ...). Without a server name the service cannot be activated.
    QString ServerName;
    QString Protocol;

    // Checks that the server's user administration answers; raises EIBError
    // when the connection is embedded, closed, or the server refuses.
    void Activate();
    void Deactivate();
    bool Active() const { return m_active; }

    // The fields of the account that AddUser, ModifyUser and DeleteUser act on.
    QString UserName;
    QString FirstName;
    QString MiddleName;
    QString LastName;
    // The password to set; with HasPassword false ModifyUser leaves it.
    void SetPassword(const QString& password);
    void ClearPassword();
    bool HasPassword() const { return m_hasPassword; }
    // Clears the account fields and the password.
    void ClearParams();

    // Every account the server shows the logged-in user, in name order.
    QList<TIBUserInfo> DisplayUsers();
    // One account by name (compared as the server stores it, upper case),
    // or nothing when the server does not know it or does not show it.
    std::optional<TIBUserInfo> DisplayUser(const QString& name);
    void AddUser();
    void ModifyUser();
    void DeleteUser();

private:
    void CheckActive() const;
    void RunDDL(const QString& sql);
    QString NameClauses() const;
    bool m_active = false;
    bool m_hasPassword = false;
    QString m_password;
};

// The account name as the server stores it: trimmed, in upper case.
QString IBAccountName(const QString& name);

// The service active for the length of a block and deactivated when the block
// ends, also when it fails.
class IBSecurityActive {
public:
    explicit IBSecurityActive(IBSecurityService* service) : m_service(service) { m_service->Activate(); }
    ~IBSecurityActive() { m_service->Deactivate(); }
    IBSecurityActive(const IBSecurityActive&) = delete;
    IBSecurityActive& operator=(const IBSecurityActive&) = delete;

private:
    IBSecurityService* m_service;
};
