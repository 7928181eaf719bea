/*
 * Defines the three MANDAT globals, with -1 and empty texts at the start, and registers the reset
 * that restores them through TenantStartValues.
 */
#include "core/util/Tenant.h"
#include "core/CoreGlobals.h"

int CurrentMANDAT = -1;
QString CurrentMANDATText;
QString MANDATFilter;

// --- start values ------------------------------------------------------------

namespace {
const kc::platform::TStartValues TenantStartValues(
    CurrentMANDAT, CurrentMANDATText, MANDATFilter);
}

void kc::core::ResetTenantGlobals() { TenantStartValues.Restore(); }

namespace {
const bool TenantResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetTenantGlobals);
}
