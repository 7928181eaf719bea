#pragma once
// Links the projects into the program: the project service module, the
// project editor that other subsystems open, and the working windows
// "Projekte Stammdaten" and "Offene Elemente".
void RegisterProjectsSubsystem();
