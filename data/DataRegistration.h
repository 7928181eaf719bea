#pragma once
// Links the data-access subsystem into the program: its service modules and
// the start-up calls it serves.
void RegisterDataSubsystem();
