// The program's entry: the application object, the main window and the
// message loop. Everything else starts in TStart_Form::FormCreate.
#include "app/Subsystems.h"
#include "core/app/Start.h"
#include "core/util/Globals.h"
#include "platform/browser/HTMLBrowser.h"
#include "platform/forms/Forms.h"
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
    // Dates and numbers follow the desktop's locale; a machine without one
    // (the C locale) gets the German forms of the program's own language.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Each linked subsystem registers its service modules, windows and hooks.
    RegisterSubsystems();
    // Files and folders handed to the desktop: a missing program says so.
    InstallDesktopFileOpener();

    return RunMainWindow();
}
