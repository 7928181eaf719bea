/*
 * Turns the stored groupware settings into the store object an exchange run works on.
 * MakeStoredGroupwareStore reads them from the registry, sets the calendar's time zone and passes
 * them to MakeGroupwareStore, which builds either a folder store or a DAV store. A password kept
 * for the session sits in a map here under a key derived from the logged-in user, and goes into
 * the DAV store when the caller gives none. The map and the flag for the failure message are
 * shared by the functions below and emptied together by the globals reset.
 */
#include "sync/exchange/EX_GroupwareStore.h"

#include "core/language/Global_Language.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "platform/registry/Registry.h"
#include "platform/state/GlobalsReset.h"
#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimFolderStore.h"

#include <QDir>
#include <QHash>
#include <QSslCertificate>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace Exchange {

namespace {
const QString Section = QStringLiteral("Exchange\\Outlook");

// The session's passwords by their secret-store key, and whether the user
// heard that the secret store could not keep one.
QHash<QString, QString> SessionPasswords;
bool FailureTold = false;
void ResetGroupwareStoreGlobals()
{
    SessionPasswords.clear();
    FailureTold = false;
}
// Exists for the side effect of its initialisation, which registers the reset function during
// static initialisation.
const bool GroupwareStoreResetAdded = kc::platform::AddGlobalsReset("sync", &ResetGroupwareStoreGlobals);
} // namespace

QString SessionGroupwarePassword()
{
    (void)GroupwareStoreResetAdded;
    // The key is derived from the current user at each call, so a password is found only under the
    // user it was kept for; an unknown key gives an empty string.
    return SessionPasswords.value(Pim::PimDavSecretKey(MainConnector.User));
}

void KeepSessionGroupwarePassword(const QString& iPassword)
{
    SessionPasswords.insert(Pim::PimDavSecretKey(MainConnector.User), iPassword);
}

bool SecretStoreFailureTold() { return FailureTold; }
void SetSecretStoreFailureTold() { FailureTold = true; }

QString CertificateName(const QString& iFile)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(iFile, QSsl::Pem);
    // A missing file and a file without a PEM certificate both end here. Of a bundle, only the
    // first certificate is named.
    if (certificates.isEmpty() || certificates.first().isNull())
        return {};
    const QSslCertificate& c = certificates.first();
    // An empty first entry counts like a missing one, so the organisation gets its turn before the
    // display name is the last resort.
    for (const auto attribute : {QSslCertificate::CommonName, QSslCertificate::Organization})
        if (const QStringList names = c.subjectInfo(attribute); !names.isEmpty() && !names.first().isEmpty())
            return names.first();
    return c.subjectDisplayName();
}

void TGroupwareSettings::Read(QSettings& iReg)
{
    // Any stored number other than Server falls back to Folder; a 7, for example, reads as Folder.
    Kind = ReadRegInteger(iReg, Section, QStringLiteral("Store"), Folder) == Server ? Server : Folder;
    FolderPath = ReadRegString(iReg, Section, QStringLiteral("Folder"));
    ServerUrl = ReadRegString(iReg, Section, QStringLiteral("ServerUrl"));
    ServerUser = ReadRegString(iReg, Section, QStringLiteral("ServerUser"));
    ServerCaFile = ReadRegString(iReg, Section, QStringLiteral("ServerCaFile"));
    TimeZone = ReadRegString(iReg, Section, QStringLiteral("TimeZone"), QStringLiteral("Europe/Berlin"));
}

// The time zone is left out, so saving does not touch an entry set in the settings file.
void TGroupwareSettings::Write(QSettings& iReg) const
{
    WriteRegInteger(iReg, Section, QStringLiteral("Store"), Kind);
    WriteRegString(iReg, Section, QStringLiteral("Folder"), FolderPath);
    WriteRegString(iReg, Section, QStringLiteral("ServerUrl"), ServerUrl);
    WriteRegString(iReg, Section, QStringLiteral("ServerUser"), ServerUser);
    WriteRegString(iReg, Section, QStringLiteral("ServerCaFile"), ServerCaFile);
}

QString DefaultGroupwareFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(ProductName + QStringLiteral("/Groupware"));
}

QString GroupwareFolder(const TGroupwareSettings& iSettings)
{
    return iSettings.FolderPath.trimmed().isEmpty() ? DefaultGroupwareFolder() : iSettings.FolderPath.trimmed();
}

std::unique_ptr<Pim::IPimStore> MakeGroupwareStore(const TGroupwareSettings& iSettings, const QString& iPassword,
                                                   int iTimeoutMs)
{
    if (iSettings.Kind == TGroupwareSettings::Folder)
        return std::make_unique<Pim::TPimFolderStore>(GroupwareFolder(iSettings));
    QUrl base = QUrl::fromUserInput(iSettings.ServerUrl.trimmed());
    // The host test also turns down a local path, which fromUserInput makes into a file URL
    // without a host.
    if (iSettings.ServerUrl.trimmed().isEmpty() || !base.isValid() || base.host().isEmpty())
        throw Pim::EPimError(TranslateText(QStringLiteral("Bitte die Adresse des Groupware-Servers angeben.")).toStdString());
    // QUrl::resolved replaces whatever follows the last slash: "contacts/" against "/dav" would
    // give "/contacts/", against "/dav/" it gives "/dav/contacts/".
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    Pim::TPimDavSettings s;
    s.ContactsUrl = base.resolved(QUrl(QStringLiteral("contacts/")));
    s.CalendarUrl = base.resolved(QUrl(QStringLiteral("calendar/")));
    s.TasksUrl = base.resolved(QUrl(QStringLiteral("tasks/")));
    s.User = iSettings.ServerUser.trimmed();
    s.Password = iPassword.isEmpty() ? SessionGroupwarePassword() : iPassword;
    s.SecretKey = Pim::PimDavSecretKey(MainConnector.User);
    s.CacheDir = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("groupware"));
    s.CaFile = iSettings.ServerCaFile.trimmed();
    // Zero or a negative value keeps the defaults of TPimDavSettings; a positive one bounds both
    // waits.
    if (iTimeoutMs > 0)
        s.TimeoutMs = s.AnswerWaitMs = iTimeoutMs;
    return std::make_unique<Pim::TPimDavStore>(s);
}

TGroupwareSettings StoredGroupwareSettings()
{
    TGroupwareSettings settings;
    const auto reg = OpenRegistry();
    settings.Read(*reg);
    return settings;
}

std::unique_ptr<Pim::IPimStore> MakeStoredGroupwareStore()
{
    const TGroupwareSettings settings = StoredGroupwareSettings();
    // MakeGroupwareStore does not set the zone, so a caller using it directly has to do this
    // itself.
    Pim::SetPimTimeZone(settings.TimeZone.toUtf8());
    return MakeGroupwareStore(settings);
}

QString GroupwareStoreName(const TGroupwareSettings& iSettings)
{
    // Names the folder in effect, so the default path appears when the setting is blank.
    if (iSettings.Kind == TGroupwareSettings::Folder)
        return TranslateFormatValue(QStringLiteral("Ordner „%s“"), QDir::toNativeSeparators(GroupwareFolder(iSettings)));
    const QString url = iSettings.ServerUrl.trimmed();
    const QString user = iSettings.ServerUser.trimmed();
    return user.isEmpty() ? TranslateFormatValue(QStringLiteral("Server „%s“"), url)
                          : TranslateFormat(QStringLiteral("Server „%s“, Benutzer „%s“"), {url, user});
}

} // namespace Exchange
