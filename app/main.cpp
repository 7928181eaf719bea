// The program's entry: the application object, the main window and the
// message loop. Everything else starts in TStart_Form::FormCreate.
#include "app/Subsystems.h"
#include "core/app/Global_Variables.h"
#include "core/app/Start.h"
#include "core/util/Globals.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "platform/browser/HTMLBrowser.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FieldNames.h"
#include "platform/grid/ItemViewAccessibility.h"
#include "platform/ib/IBDatabase.h"
#include "platform/shell/DesktopOpen.h"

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
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("kelmar_cm"));
    TApplication::setApplicationVersion(QStringLiteral(KC_VERSION));
    ReadConnectionMode(TApplication::applicationDirPath());
    // The single-user database opens while the subsystems register and the
    // main window is made: the embedded engine's first attach in a process
    // loads its libraries and reads the file. (Not before the application
    // object: while the engine still searched for its ICU library, loading
    // and unloading libraries some hundred times, the application object
    // came half a second later; platform/ib/IBIcuLibrary.h now answers that
    // search at once.)
    InitFolders(TApplication::applicationDirPath());
    OpenSingleUserDatabaseAhead();
    // Dates and numbers follow the desktop's locale; a machine without one
    // (the C locale) gets the German forms of the program's own language.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Each linked subsystem registers its service modules, windows and hooks.
    RegisterSubsystems();
    // Files and folders handed to the desktop: a missing program says so.
    InstallDesktopFileOpener();
    // Screen readers read the grids and trees as they are shown, and each
    // field by the label beside it.
    InstallItemViewAccessibility();
    InstallFieldNaming();

    const int result = RunMainWindow();
    // A start that ended before its login leaves the attach made ahead.
    IBDatabase::ReleaseOpenAhead();
    return result;
}
