#pragma once
// The reset functions of this library's globals (see
// platform/state/GlobalsReset.h): ResetOrganizerGlobals runs those of every
// unit linked; each unit's own puts its globals back to their start values.
#include "platform/state/GlobalsReset.h"

namespace kc::organizer {

void ResetOrganizerGlobals();

void ResetDateEditGlobals(); // LastTERNUM

} // namespace kc::organizer
