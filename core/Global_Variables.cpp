/*
 * Fills the global names and folders, then installs the translation. The application object must
 * exist first, since the program folder comes from it.
 */
#include "core/Global_Variables.h"

#include "core/Globals.h"
#include "core/Global_Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

void InitVariables()
{
    ProductName = QStringLiteral("kelmar_cm");
    ProgramFolder = QCoreApplication::applicationDirPath();
    RegistryRoot = QStringLiteral("Software\\") + ProductName;
    DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString own = DocumentsFolder + QLatin1Char('/') + ProductName;
    DataFolder = own + QStringLiteral("/Data");
    TempFolder = own + QStringLiteral("/Temp");
    // Creates the missing parent folders too.
    QDir().mkpath(TempFolder);
    // Only the file's presence counts, not its content.
    DebugMode = QFile::exists(ProgramFolder + QStringLiteral("/Debugger.txt"));
    InstallTranslation();
}
