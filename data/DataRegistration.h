#pragma once
// Links the data-access subsystem into the program: its service modules, its
// working windows and the start-up calls it serves.
void RegisterDataSubsystem();
