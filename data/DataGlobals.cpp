/*
 * Runs the resets that units added under the name "data".
 */
#include "data/DataGlobals.h"

void kc::data::ResetDataGlobals() { kc::platform::ResetGlobalsOf("data"); }
