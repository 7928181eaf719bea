/*
 * Holds the run's globals with their start values and works out the system name and connection
 * mode.
 */
#include "core/Globals.h"

#include <QSettings>
#include <QSysInfo>

bool QuitRequested = false;
QString ConnectionMode = QStringLiteral("SingleUser");
bool DebugMode = false;
QString TimeUser;
QString ProductName = QStringLiteral("kelmar_cm");
QString ProgramFolder;
QString DocumentsFolder;
QString DataFolder;
QString TempFolder;
QString RegistryRoot;
TStart_Form* Start_Form = nullptr;
QStringList StartupLog;

QString OperatingSystemName()
{
    // One fixed name for every distribution, whose own name prettyProductName would return.
    if (QSysInfo::kernelType() == QLatin1String("linux"))
        return QStringLiteral("Linux");
    return QSysInfo::prettyProductName();
}

void ReadConnectionMode(const QString& folder)
{
    QSettings conf(folder + QStringLiteral("/Connection.conf"), QSettings::IniFormat);
    const QString mode = conf.value(QStringLiteral("Mode")).toString().trimmed();
    // Case is ignored and the spelling unified; a missing file or unknown mode gives "SingleUser".
    ConnectionMode = mode.compare(QStringLiteral("MultiUser"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("MultiUser")
        : QStringLiteral("SingleUser");
}
