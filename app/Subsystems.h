#pragma once
// The registration of every subsystem the program links, in the order of
// the subsystems: each installs its services, working windows, service
// modules and hooks. The program runs it once, before its main window; the
// tests of the program's roads run the same.
void RegisterSubsystems();
