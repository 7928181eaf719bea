/*
 * Resets this library's globals through the platform, selected by its name.
 */
#include "addresses/AddressesGlobals.h"

void kc::addresses::ResetAddressesGlobals() { kc::platform::ResetGlobalsOf("addresses"); }
