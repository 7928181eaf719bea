/*
 * Defines three program-wide variables; the number starts at -1, both texts start empty.
 */
#include "core/Tenant.h"

int CurrentMANDAT = -1;
QString CurrentMANDATText;
QString MANDATFilter;
