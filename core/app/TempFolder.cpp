#include "core/app/TempFolder.h"

#include "core/util/Globals.h"
#include "platform/shell/Shell.h"

#include <QDir>

void CreateTempFolder()
{
    if (!TempFolder.isEmpty())
        MakePrivateFolder(TempFolder);
}

void ClearTempFolder()
{
    if (TempFolder.isEmpty())
        return;
    const QDir dir(TempFolder);
    if (!dir.exists())
        return;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::remove(entry.absoluteFilePath());
}
