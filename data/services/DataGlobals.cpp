/*
 * Passes the group name "data" to the platform's reset of globals.
 */
#include "data/services/DataGlobals.h"

void kc::data::ResetDataGlobals() { kc::platform::ResetGlobalsOf("data"); }
