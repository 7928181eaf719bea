#pragma once
// The synchronisation's part of the program start: its service modules.
void RegisterSyncSubsystem();
