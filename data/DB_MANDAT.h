#pragma once
// Opening a tenant at start-up. Until the tenant dialog exists, the start-up
// opens the tenant stored last time when it still exists, else the first one.
#include <QString>

// Makes the given tenant current: number, name and condition.
void SetCurrentTenant(int mandat, const QString& text);
// The start-up's tenant choice; with no tenant in the database the program
// ends (QuitRequested), as when the dialog is cancelled.
void OpenStartTenant();
