/*
 * Manages the scratch folder and, below it, a private folder for each process. PrivateTempFile()
 * asks PrivateTempFolder() for the directory on every call, so it is made when first needed, and
 * its removal is tied once to the end of the application. Both return an empty string on failure.
 */
#include "core/app/TempFolder.h"

#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

void CreateTempFolder()
{
    if (!TempFolder.isEmpty())
        MakePrivateFolder(TempFolder);
}

void ClearTempFolder()
{
    ClearFolder(TempFolder);
}

namespace {

QString PrivateTempFolderName()
{
    // Process 4711 gets TempFolder/Private-4711, which keeps programs running side by side apart.
    return TempFolder + QStringLiteral("/Private-") + QString::number(QCoreApplication::applicationPid());
}

} // namespace

QString PrivateTempFolder()
{
    if (TempFolder.isEmpty())
        return QString();
    const QString folder = PrivateTempFolderName();
    if (!MakePrivateFolder(folder))
        return QString();
    // Readable by the user alone, also when an earlier run left it behind.
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QString();
    static bool cleanupConnected = false;
    // Without an application object the flag stays false, so a later call can still connect.
    if (!cleanupConnected && QCoreApplication::instance()) {
        cleanupConnected = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { RemovePrivateTempFolder(); });
    }
    return folder;
}

QString PrivateTempFile(const QString& iSuffix)
{
    const QString folder = PrivateTempFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + CreateGUIDString() + iSuffix;
}

void RemovePrivateTempFolder()
{
    // With an empty TempFolder the path would lie directly below the root.
    if (!TempFolder.isEmpty())
        QDir(PrivateTempFolderName()).removeRecursively();
}
