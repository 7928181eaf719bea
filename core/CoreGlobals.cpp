/*
 * Resets the library's globals through the platform layer, selected by "core".
 */
#include "core/CoreGlobals.h"

void kc::core::ResetCoreGlobals() { kc::platform::ResetGlobalsOf("core"); }
