#include "toolkit/ToolkitRegistration.h"

#include "core/ServiceModules.h"
#include "core/StartupHooks.h"
#include "core/Translation.h"
#include "toolkit/Global_CustomDraw.h"

void RegisterToolkitSubsystem()
{
    RegisterServiceModule(QStringLiteral("TGlobal_CustomDraw_Form"), [] {
        Global_CustomDraw_Form = new TGlobal_CustomDraw_Form();
        return Global_CustomDraw_Form;
    });
    // The last of the shared components translated at start-up, the filter
    // popup menu, belongs to the toolkit; with it linked the translation of
    // all three is in place.
    Hooks().TranslatePopupMenus = [] { TranslatePopupMenus(SharedPopupComponents()); };
}
