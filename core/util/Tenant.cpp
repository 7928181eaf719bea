#include "core/util/Tenant.h"
#include "core/CoreGlobals.h"

int CurrentMANDAT = -1;
QString CurrentMANDATText;
QString MANDATFilter;

// --- start values ------------------------------------------------------------

namespace {
const kc::platform::TStartValues StartValues(
    CurrentMANDAT, CurrentMANDATText, MANDATFilter);
}

void kc::core::ResetTenantGlobals() { StartValues.Restore(); }

namespace {
const bool ResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetTenantGlobals);
}
