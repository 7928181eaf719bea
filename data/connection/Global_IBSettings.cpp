#include "data/connection/Global_IBSettings.h"

#include "core/language/Global_Language.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Installation.h"
#include "core/language/Translation.h"
#include "platform/registry/SecretStore.h"

#include <QSettings>

namespace {

// The key of a connection's password in the secret store.
QString SecretKey(const TIBConnector& c)
{
    return QStringLiteral("%1/%2/%3").arg(c.RegistrySection, c.User, c.Server + QLatin1Char(':') + c.DatabaseName);
}

QString Scramble(const QString& text, int sign)
{
    const QByteArray key = InstallationPasswordKey().toLatin1();
    QByteArray bytes = text.toLatin1();
    for (int i = 0; i < bytes.size(); ++i) {
        const int k = quint8(i < key.size() ? key[i] : (key.isEmpty() ? 0 : key[0]));
        bytes[i] = char((quint8(bytes[i]) + sign * k + 256) % 256);
    }
    return QString::fromLatin1(bytes);
}

} // namespace

QString EncodePassword(const QString& text) { return Scramble(text, 1); }
QString DecodePassword(const QString& text) { return Scramble(text, -1); }

QString MailAccountSecretKey(const QString& iSYSUSR, int iEMANUM)
{
    return QStringLiteral("MailAccount/%1/%2/%3")
        .arg(MainConnector.Server + QLatin1Char(':') + MainConnector.DatabaseName, iSYSUSR.trimmed().toUpper())
        .arg(iEMANUM);
}

QString MailPasswordNotStoredText(SecretStore::TFailure failure)
{
    if (failure == SecretStore::TFailure::Locked)
        return TranslateText(QStringLiteral(
            "Das Passwort eines E-Mail Kontos wurde nicht gespeichert, weil der Schlüsselbund des Systems nicht "
            "entsperrt wurde. Bitte geben Sie es beim Abrufen der E-Mails ein."));
    return TranslateText(
        QStringLiteral("Das Passwort eines E-Mail Kontos konnte nicht gespeichert werden, weil kein Schlüsselbund "
                       "des Systems erreichbar ist. Bitte geben Sie es beim Abrufen der E-Mails ein."));
}

bool StoreMailAccountPassword(const QString& iSYSUSR, int iEMANUM, const QString& iPassword, QString* error,
                              SecretStore::TFailure* failure)
{
    return SecretStore::Write(MailAccountSecretKey(iSYSUSR, iEMANUM), iPassword, error, failure);
}

std::optional<QString> ReadMailAccountPassword(const QString& iSYSUSR, int iEMANUM)
{
    return SecretStore::Read(MailAccountSecretKey(iSYSUSR, iEMANUM));
}

bool RemoveMailAccountPassword(const QString& iSYSUSR, int iEMANUM, QString* error)
{
    return SecretStore::Remove(MailAccountSecretKey(iSYSUSR, iEMANUM), error);
}

void LoadConnectionSettings(TIBConnector& c)
{
    ReadConnectionValues(c);
    c.Pass.clear();
    if (c.SavePass)
        c.Pass = SecretStore::Read(SecretKey(c)).value_or(QString());
}

bool SaveConnectionSettings(const TIBConnector& c, QString* error, SecretStore::TFailure* failure)
{
    // The stored values name the key of a password saved before; once user,
    // server or database change, that password belongs to no key in use.
    TIBConnector stored;
    stored.RegistrySection = c.RegistrySection;
    ReadConnectionValues(stored);
    if (stored.SavePass && SecretKey(stored) != SecretKey(c))
        SecretStore::Remove(SecretKey(stored));
    WriteConnectionValues(c);
    {
        // A password never stays in the settings file, also not one an
        // older version left there.
        auto reg = OpenRegistry();
        reg->beginGroup(RegistryGroup(c.RegistrySection));
        reg->remove(QStringLiteral("Pass"));
        reg->endGroup();
        CloseRegistry(*reg);
    }
    if (!c.SavePass) {
        // Only a password saved before is there to forget: the secret store
        // is not asked at every start (a round trip to the desktop's
        // keyring, which may first have to be started).
        if (stored.SavePass)
            SecretStore::Remove(SecretKey(c));
        return true;
    }
    return SecretStore::Write(SecretKey(c), c.Pass, error, failure);
}

QString ConnectionPasswordNotStoredText(SecretStore::TFailure failure)
{
    if (failure == SecretStore::TFailure::Locked)
        return TranslateText(QStringLiteral(
            "Das Passwort wurde nicht gespeichert, weil der Schlüsselbund des Systems nicht entsperrt wurde. "
            "Bitte geben Sie es bei der nächsten Anmeldung wieder ein."));
    return TranslateText(QStringLiteral(
        "Das Passwort konnte nicht gespeichert werden, weil kein Schlüsselbund des Systems erreichbar ist. "
        "Bitte geben Sie es bei der nächsten Anmeldung wieder ein."));
}

void SaveMainConnectionSettings()
{
    // The single-user login sets its connection itself at every start (the
    // file of this workplace, SYSDBA with the installation's password): it
    // is none the user chose, and stored it would be the login of several
    // users on the same account. Only the grid threshold is the user's.
    if (ConnectionMode == QLatin1String("SingleUser")) {
        auto reg = OpenRegistry();
        WriteConnectionMaxRecords(*reg, MainConnector);
        CloseRegistry(*reg);
        return;
    }
    QString error;
    SecretStore::TFailure failure = SecretStore::TFailure::None;
    if (!SaveConnectionSettings(MainConnector, &error, &failure))
        ShowMessage(ConnectionPasswordNotStoredText(failure));
}
