/*
 * Creates the temp folder and empties it, keeping the folder itself.
 */
#include "core/TempFolder.h"

#include "core/Globals.h"

#include <QDir>

void CreateTempFolder()
{
    if (!TempFolder.isEmpty())
        QDir().mkpath(TempFolder);
}

void ClearTempFolder()
{
    // QDir takes an empty path for the working directory, whose content would be deleted.
    if (TempFolder.isEmpty())
        return;
    QDir dir(TempFolder);
    if (!dir.exists())
        return;
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A linked folder is removed as a link; its target stays.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}
