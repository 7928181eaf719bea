#include "core/app/TempFolder.h"

#include "core/util/FileHelpers.h"
#include "core/util/Globals.h"
#include "platform/shell/Shell.h"

void CreateTempFolder()
{
    if (!TempFolder.isEmpty())
        MakePrivateFolder(TempFolder);
}

void ClearTempFolder()
{
    ClearFolder(TempFolder);
}
