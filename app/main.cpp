// The program's entry: the application object, the main window and the
// message loop. Everything else starts in TStart_Form::FormCreate.
#include "addresses/AddressesRegistration.h"
#include "core/Globals.h"
#include "core/ServiceModules.h"
#include "core/Start.h"
#include "data/DataRegistration.h"
#include "platform/Forms.h"
#include "toolkit/ToolkitRegistration.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("kelmar_cm"));
    TApplication::setApplicationVersion(QStringLiteral(KC_VERSION));
    ReadConnectionMode(TApplication::applicationDirPath());

    // Each linked subsystem registers its service modules, windows and hooks.
    RegisterDataSubsystem();
    RegisterToolkitSubsystem();
    RegisterAddressesSubsystem();

    Start_Form = new TStart_Form;
    try {
        Start_Form->FormCreate(Start_Form);
    } catch (const std::exception& e) {
        // The start-up runs before the message loop: an error here is shown
        // like one in the loop, and the program ends.
        TApplication::ShowException(e);
        QuitRequested = true;
    }
    int result = 0;
    if (!QuitRequested) {
        Start_Form->show();
        result = TApplication::exec();
    }
    delete Start_Form;
    FreeServiceModules();
    return result;
}
