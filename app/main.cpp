// The program's entry: the application object, the main window and the
// message loop. Everything else starts in TStart_Form::FormCreate.
#include "app/Subsystems.h"
#include "core/app/Global_Variables.h"
#include "core/app/Start.h"
#include "core/util/Globals.h"
#include "core/util/Installation.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "platform/browser/HTMLBrowser.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"

#include <QFileInfo>
#include <QLocale>

int main(int argc, char** argv)
{
    // The web browser of the HTML views shares its drawing context with the
    // windows: asked for before the application object exists, made with
    // the first HTML view (not at every start).
    PrepareHTMLBrowserContext();
    // Without TZ the C library reads the zone file again for every local
    // time it converts (the calendar converts many); the same zone, read once.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // The single-user database opens while the application object and the
    // main window are made: the embedded engine's first attach takes most
    // of a second. The installation is the program's folder (the one the
    // application object names, read here before it exists).
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    SetInstallationFolder(programFolder);
    ReadConnectionMode(programFolder);
    InitFolders(programFolder);
    OpenSingleUserDatabaseAhead();
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("kelmar_cm"));
    TApplication::setApplicationVersion(QStringLiteral(KC_VERSION));
    // Dates and numbers follow the desktop's locale; a machine without one
    // (the C locale) gets the German forms of the program's own language.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Each linked subsystem registers its service modules, windows and hooks.
    RegisterSubsystems();

    const int result = RunMainWindow();
    // A start that ended before its login leaves the attach made ahead.
    IBDatabase::ReleaseOpenAhead();
    return result;
}
