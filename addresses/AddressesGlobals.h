#pragma once
// The reset functions of this library's globals (see
// platform/state/GlobalsReset.h): ResetAddressesGlobals runs those of every unit
// linked; each unit's own puts its globals back to their start values.
#include "platform/state/GlobalsReset.h"

namespace kc::addresses {

void ResetAddressesGlobals();

void ResetAddressGridGlobals(); // AddressClipboard

} // namespace kc::addresses
