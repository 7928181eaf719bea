/*
 * Looks up the installation's fixed values in Connection.conf, falling back to a default built
 * into each function. The folder is the one set through SetInstallationFolder or, while that is
 * empty, the program's own, which needs a running application object. The file is opened and
 * searched again on each lookup, so an edit takes effect at the next call.
 */
#include "core/util/Installation.h"

#include <QCoreApplication>
#include <QFile>

namespace {
QString g_folder;
}

void SetInstallationFolder(const QString& folder) { g_folder = folder; }

QString InstallationFolder()
{
    return g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
}

QString ConfigurationValue(const QString& folder, const QString& key, const QString& defaultValue)
{
    QFile file(folder + QStringLiteral("/Connection.conf"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return defaultValue;
    // A plain "key=value" file: an INI reader would split values at commas
    // and cut them at semicolons, and passwords and keys hold both.
    while (!file.atEnd()) {
        // Only the line end is cut off, since blanks at the end of a value belong to it.
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The trimmed copy only serves to recognise lines to skip; the value is taken from the
        // untrimmed line.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';'))
            || trimmed.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The first matching line wins, and only its first "=" separates: "Key=a=b" gives "a=b". A
        // key with nothing after the "=" gives an empty text, not the default.
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return defaultValue;
}

QString InstallationValue(const QString& key, const QString& defaultValue)
{
    return ConfigurationValue(InstallationFolder(), key, defaultValue);
}

QString InstallationAdminPassword() { return InstallationValue(QStringLiteral("AdminPassword"), QStringLiteral("plumtrees")); }
QString InstallationPasswordPrefix() { return InstallationValue(QStringLiteral("PasswordPrefix"), QStringLiteral("Qz4")); }
QString InstallationPasswordSuffix() { return InstallationValue(QStringLiteral("PasswordSuffix"), QStringLiteral("Hx2")); }
QString InstallationImportUserPassword()
{
    return InstallationValue(QStringLiteral("ImportUserPassword"), QStringLiteral("wibwobwibwob5728164930"));
}
QString InstallationUpdateServer()
{
    // Blanks have to go first, because a "/" followed by a blank would not be found at the end.
    QString server = InstallationValue(QStringLiteral("UpdateServer"), QStringLiteral("https://www.kelmar.de")).trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}
QString InstallationPasswordKey()
{
    return InstallationValue(QStringLiteral("PasswordKey"), QStringLiteral("Tq#7mW!x2Rb%Kd8(Lp]3Vn*Fh9^Gs4~Yc6>Nz1+e"));
}
