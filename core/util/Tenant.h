#pragma once
// The current tenant: its number (put into every new record), its name and
// the condition every list query begins with. Set by the tenant dialog only.
#include <QString>

extern int CurrentMANDAT;          // -1 before a tenant is open
extern QString CurrentMANDATText;
extern QString MANDATFilter;       // "MANDAT = " + number; empty before a tenant is open
