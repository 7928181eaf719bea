/*
 * Looks up the installation's values in "Connection.conf", falling back to a built-in default for
 * each missing key. A folder given to SetInstallationFolder redirects later lookups; until then
 * the program's own folder is used.
 */
#include "core/Installation.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
QString g_folder;
}

void SetInstallationFolder(const QString& folder) { g_folder = folder; }

QString InstallationFolder()
{
    return g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
}

QString InstallationValue(const QString& key, const QString& defaultValue)
{
    QSettings conf(InstallationFolder() + QStringLiteral("/Connection.conf"), QSettings::IniFormat);
    // A key present with an empty value counts as set and keeps the default from applying.
    const QVariant v = conf.value(key);
    return v.isValid() ? v.toString() : defaultValue;
}

QString InstallationAdminPassword() { return InstallationValue(QStringLiteral("AdminPassword"), QStringLiteral("plumtrees")); }
QString InstallationPasswordPrefix() { return InstallationValue(QStringLiteral("PasswordPrefix"), QStringLiteral("Qz4")); }
QString InstallationPasswordSuffix() { return InstallationValue(QStringLiteral("PasswordSuffix"), QStringLiteral("Hx2")); }
QString InstallationPasswordKey()
{
    return InstallationValue(QStringLiteral("PasswordKey"), QStringLiteral("Tq#7mW!x2Rb%Kd8(Lp]3Vn*Fh9^Gs4~Yc6>Nz1+e"));
}
