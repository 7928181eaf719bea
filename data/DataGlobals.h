#pragma once
// The reset functions of this library's globals (see
// platform/state/GlobalsReset.h): ResetDataGlobals runs those of every unit
// linked; each unit's own puts its globals back to their start values.
#include "platform/state/GlobalsReset.h"

namespace kc::data {

void ResetDataGlobals();

void ResetUserRightsGlobals(); // the User… rights and the record conditions
void ResetCatalogueGlobals();  // ImportRules

} // namespace kc::data
