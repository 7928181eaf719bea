/*
 * Puts every linked toolkit unit's globals back to their start values.
 */
#include "toolkit/ToolkitGlobals.h"

void kc::toolkit::ResetToolkitGlobals() { kc::platform::ResetGlobalsOf("toolkit"); }
