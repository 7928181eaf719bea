#pragma once
// The reset functions of this library's globals (see
// platform/state/GlobalsReset.h): ResetCoreGlobals runs those of every unit
// linked; each unit's own puts its globals back to their start values.
#include "platform/state/GlobalsReset.h"

namespace kc::core {

void ResetCoreGlobals();

void ResetGlobals();                  // the program's folders, mode, registry roots, lists and run flags (Globals)
void ResetTenantGlobals();            // CurrentMANDAT, CurrentMANDATText, MANDATFilter
void ResetIBConnectorGlobals();       // MainConnector, ServerConnector
void ResetOtherApplicationsGlobals(); // OtherApplications
void ResetCaptionGlobals();           // EnteredCaption
void ResetServiceModulesGlobals();    // the service module instances
void ResetSettingsGlobals();          // the Setting… globals and the stored lists
void ResetVariablesGlobals();         // FolderInfos
void ResetLayoutGlobals();            // the colours
void ResetLanguageGlobals();          // the translation table, LanguageLoaded, UntranslatedTexts
void ResetLanguageListGlobals();      // LanguageColumn and the standard texts
void ResetNavBarGlobals();            // NavBarGroupCaption
void ResetAddressGlobals();           // LastAddressValues

} // namespace kc::core
