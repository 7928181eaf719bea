#pragma once
// Globals of the program's run: the end flag, the installation's connection
// mode, the folders and names that every subsystem reads, and the trace of
// the start-up.
#include <QString>
#include <QStringList>

class TStart_Form;

// Set when the program is to end; the start-up stops at its next test.
extern bool QuitRequested;
// "SingleUser" or "MultiUser": the installation's connection mode.
extern QString ConnectionMode;
// On when "Debugger.txt" lies in the program folder.
extern bool DebugMode;
// Upper-case name of the user whose times are shown.
extern QString TimeUser;
extern QString ProductName;
extern QString ProgramFolder;
extern QString DocumentsFolder;
extern QString DataFolder;
extern QString TempFolder;
// "Software\" + product name: the root of every setting.
extern QString RegistryRoot;
// The main window.
extern TStart_Form* Start_Form;

// Short fixed names of the start-up steps and created service modules, in
// the order they ran.
extern QStringList StartupLog;

// The name of the running operating system as the connection code knows it;
// a known name makes single-user mode open the file through the local engine.
QString OperatingSystemName();

// Reads the connection mode from "Connection.conf" beside the program
// (key "Mode", "SingleUser" or "MultiUser"; default "SingleUser").
void ReadConnectionMode(const QString& folder);
