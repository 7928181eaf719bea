#pragma once
// The reset functions of this library's globals (see
// platform/state/GlobalsReset.h): ResetToolkitGlobals runs those of every unit
// linked; each unit's own puts its globals back to their start values.
#include "platform/state/GlobalsReset.h"

namespace kc::toolkit {

void ResetToolkitGlobals();

void ResetFilterItemsGlobals(); // the filter items and their catalogue
void ResetSelectGlobals();      // SelectedValues
void ResetStarGlobals();        // SelectedStar
void ResetColorGlobals();       // SelectedColor
void ResetDateGlobals();        // SelectedDate
void ResetPrintGlobals();       // CurrentPrintLayout
void ResetHTMLEditGlobals();    // EnteredHTML

} // namespace kc::toolkit
