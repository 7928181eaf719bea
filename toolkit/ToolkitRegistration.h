#pragma once
// Links the list and record toolkit into the program: its service modules and
// the start-up calls it serves.
void RegisterToolkitSubsystem();
