#pragma once
// Which groupware store the user exchanges with, as stored in the settings
// section "Exchange\Outlook": a local vCard/iCalendar folder (the default,
// no server needed) or a CardDAV/CalDAV server (its address, the user name;
// the password lives in the desktop's secret store). Makes the store of a
// run.
#include <QString>

#include <memory>

class QSettings;

namespace Pim {
class IPimStore;
}

namespace Exchange {

struct TGroupwareSettings {
    enum TKind { Folder = 0, Server = 1 };
    int Kind = Folder;
    QString FolderPath;    // the vdir root; empty: DefaultGroupwareFolder()
    QString ServerUrl;     // the account's collections lie below it: contacts/, calendar/, tasks/
    QString ServerUser;
    // An authority trusted besides the system's (a PEM file; a server with
    // a private or a company's certificate authority).
    QString ServerCaFile;
    // The time zone of the calendar's times (an IANA name); only in the
    // settings file.
    QString TimeZone = QStringLiteral("Europe/Berlin");

    void Read(QSettings& iReg);
    void Write(QSettings& iReg) const;
};

// "<data folder>/kelmar_cm/Groupware".
QString DefaultGroupwareFolder();
// The folder the settings name (the default when empty).
QString GroupwareFolder(const TGroupwareSettings& iSettings);

// The store of the settings; iPassword empty: the one kept in the secret
// store for the logged-in user; iTimeoutMs: how long a server may stay
// silent (0: as usual). Throws Pim::EPimError for settings that name no
// usable store.
std::unique_ptr<Pim::IPimStore> MakeGroupwareStore(const TGroupwareSettings& iSettings,
                                                   const QString& iPassword = QString(), int iTimeoutMs = 0);

// The settings kept in the registry.
TGroupwareSettings StoredGroupwareSettings();
// The store of the settings kept in the registry (the password from the
// secret store); sets the time zone of the calendar's times.
std::unique_ptr<Pim::IPimStore> MakeStoredGroupwareStore();

// The store the settings name, as the user knows it: the folder ("Ordner"
// and its path) or the server ("Server", its address and the user).
QString GroupwareStoreName(const TGroupwareSettings& iSettings);

// The name of the certificate in a file (its common name, else its
// organisation); empty when the file holds no certificate (PEM).
QString CertificateName(const QString& iFile);

// The groupware password of the logged-in user kept for this session only
// (the secret store could not keep it); empty when there is none.
QString SessionGroupwarePassword();
void KeepSessionGroupwarePassword(const QString& iPassword);
// Whether the user was told in this session that the secret store could not
// keep the password (said once per session).
bool SecretStoreFailureTold();
void SetSecretStoreFailureTold();

} // namespace Exchange
