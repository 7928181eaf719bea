/*
 * Delegates to the platform's reset, selected by the library name "organizer".
 */
#include "organizer/OrganizerGlobals.h"

void kc::organizer::ResetOrganizerGlobals() { kc::platform::ResetGlobalsOf("organizer"); }
