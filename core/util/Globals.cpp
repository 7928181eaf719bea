/*
 * Defines the variables that the whole run shares and can put them back to their start values. Two
 * TStartValues objects list the variables, one for plain values and one for pointers; ResetGlobals
 * restores both and is registered under "core" while the statics are initialised. Two functions
 * stand beside this: one names the operating system, the other sets ConnectionMode from the
 * configuration.
 */
#include "core/util/Globals.h"
#include "core/CoreGlobals.h"

#include "core/util/Installation.h"

#include "platform/ib/DataSet.h"
#include "platform/registry/Registry.h"

#include <QTreeWidget>
#include <QSysInfo>

bool QuitRequested = false;
int SelectedKAMNUM = -1;
QString ConnectionMode = QStringLiteral("SingleUser");
QString TimeUser;
QString ProductName = QStringLiteral("kelmar_cm");
QString ProgramFolder;
QString DocumentsFolder;
QString DataFolder;
QString TempFolder;
QString MailFolder;
QString ProgramVersion;
QString RegistryRoot;
QString RegistryFilterRoot;
// The settings store lives under the product's name, below its registry root.
static const bool RegistryPlaced = (SetRegistryPlace(&ProductName, &RegistryRoot), true);

bool DebugMode = false;
bool LanguageAlertNotFound = false;
bool LanguageAlertWrongChar = false;

TStart_Form* Start_Form = nullptr;
QPointer<QTreeWidget> NavBarControl;
bool SaveNavBarLayout = true;
int NavBarNewGroupImage = -1;

QStringList NoDeleteTables;
QStringList ImportTriggers;
QStringList ReportTableNames;

QPointer<TDataSet> UserTable;
QPointer<TDataSet> MailAccountTable;
QString RightsCaption;
QString RightsFormClass;
QPointer<QWidget> RightsForm;
TRightsUser RightsUser;

bool TAPIAvailable = false;
QStringList MailRunInfoLines;
QStringList MailRunErrorLines;
bool MailRunActive = false;
bool MailRunReceiving = false;
bool MailRunSending = false;

QStringList StartupLog;

QString OperatingSystemName()
{
    // Each Linux distribution gets the same short name; prettyProductName would give the
    // distribution's own name instead.
    if (QSysInfo::kernelType() == QLatin1String("linux"))
        return QStringLiteral("Linux");
    return QSysInfo::prettyProductName();
}

void ReadConnectionMode(const QString& folder)
{
    const QString mode = ConfigurationValue(folder, QStringLiteral("Mode"), QString()).trimmed();
    // Whatever the spelling in the file, ConnectionMode ends up as one of two exact texts: "
    // multiuser " gives "MultiUser", while an empty or unknown value gives "SingleUser".
    ConnectionMode = mode.compare(QStringLiteral("MultiUser"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("MultiUser")
        : QStringLiteral("SingleUser");
}

// --- start values ------------------------------------------------------------

namespace {
// Statics of one source file are initialised from top to bottom, so this object must stay below
// the variables it lists. A new global has to be added here, or to StartPointers if it is a
// pointer, or ResetGlobals will pass it over.
const kc::platform::TStartValues GlobalsStartValues(
    QuitRequested, SelectedKAMNUM, ConnectionMode, TimeUser, ProductName, ProgramFolder, DocumentsFolder, DataFolder,
    TempFolder, MailFolder, ProgramVersion, RegistryRoot, RegistryFilterRoot, DebugMode, LanguageAlertNotFound,
    LanguageAlertWrongChar, SaveNavBarLayout, NavBarNewGroupImage, NoDeleteTables, ImportTriggers, ReportTableNames,
    RightsCaption, RightsFormClass, RightsUser, TAPIAvailable, MailRunInfoLines, MailRunErrorLines, MailRunActive,
    MailRunReceiving, MailRunSending, StartupLog);
// Pointers that own nothing: the windows and tables they point at have owners
// of their own.
const kc::platform::TStartValues StartPointers(Start_Form, NavBarControl, UserTable, MailAccountTable, RightsForm);
}

void kc::core::ResetGlobals()
{
    GlobalsStartValues.Restore();
    StartPointers.Restore();
}

namespace {
// The constant exists for the sake of the call in its initialiser, which registers the reset
// without any start-up code having to name it.
const bool GlobalsResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetGlobals);
}
