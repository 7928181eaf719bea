#pragma once
// Links the projects into the program: the project service module and the
// project editor that other subsystems open.
void RegisterProjectsSubsystem();
