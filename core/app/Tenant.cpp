/*
 * Shared tenant state: the number starts at -1, both texts empty.
 */
#include "core/app/Tenant.h"

int CurrentMANDAT = -1;
QString CurrentMANDATText;
QString MANDATFilter;
