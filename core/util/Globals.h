#pragma once
// Globals of the program's run: the end flag, the installation's connection
// mode, the folders, names and registry roots that every subsystem reads, the
// debug switches, the fixed table lists and the run state kept for the
// services that come later. The layout colours live with the colour helpers
// (core/util/LayoutColors.h).
#include <QPointer>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QWidget;
class TDataSet;
class TStart_Form;

// Set when the program is to end; the start-up stops at its next test.
extern bool QuitRequested;
// "SingleUser" or "MultiUser": the installation's connection mode.
extern QString ConnectionMode;
// Upper-case name of the user whose times are shown.
extern QString TimeUser;

// --- names and folders (set by InitVariables)
extern QString ProductName;     // "kelmar_cm"
extern QString ProgramFolder;   // the folder of the program file
extern QString DocumentsFolder; // the user's documents folder
extern QString DataFolder;      // DocumentsFolder/kelmar_cm/Data (not created)
extern QString TempFolder;      // DocumentsFolder/kelmar_cm/Temp
// The logged-in user's local mail folder; the mail engine sets it when it
// loads the user's mail settings (empty until then).
extern QString MailFolder;
// The program file's version text ("1.2.0.1").
extern QString ProgramVersion;
// "Software\" + product name: the root of every setting.
extern QString RegistryRoot;
// RegistryRoot + "\Filter": the root of every stored filter value.
extern QString RegistryFilterRoot;

// --- debug switches ("Debugger.txt" in the program folder)
// On when the file exists.
extern bool DebugMode;
// A message at every text that the translation table lacks.
extern bool LanguageAlertNotFound;
// Messages at texts that break the program's text rules (the window walk).
extern bool LanguageAlertWrongChar;

// --- main window and navigation bar
extern TStart_Form* Start_Form;
// The main window's navigation bar, on which the bar's operations act.
extern QPointer<QTreeWidget> NavBarControl;
// The navigation bar's layout is stored at quit while this is on; the bar's
// reset, the rights editor and the settings dialog's resets clear it.
extern bool SaveNavBarLayout;
// The picture given to groups the user adds; -1 when the bar has none.
extern int NavBarNewGroupImage;

// --- fixed table lists
// Tables that the database import never empties.
extern QStringList NoDeleteTables;
// Triggers switched off during every database import.
extern QStringList ImportTriggers;
// The tables of saved reports, as the accounts read and write them (their
// views).
extern QStringList ReportTableNames;

// --- users and rights
// The users table T_UR00001 and the mail accounts table T_UR00004 of the
// main data module (null until the data module holds them).
extern QPointer<TDataSet> UserTable;
extern QPointer<TDataSet> MailAccountTable;
// The caption of the user list's link to the rights editor ("Zugriffsrechte",
// translated); the link is offered when it is not empty.
extern QString RightsCaption;
// The class name of the rights editor that the user list opens modally
// through that link, and the window it created (null at start).
extern QString RightsFormClass;
extern QPointer<QWidget> RightsForm;
// The account whose rights the rights editor shows; the user list fills it
// right before it opens the editor.
struct TRightsUser {
    QString UserName;
    QString FirstName;
    QString LastName;
    QString MiddleName;
};
extern TRightsUser RightsUser;

// --- telephony and mail engine run state
// True once the telephony control could be created.
extern bool TAPIAvailable;
// The mail engine's send and receive runs: the information and error lines
// of the running run and its state.
extern QStringList MailRunInfoLines;
extern QStringList MailRunErrorLines;
extern bool MailRunActive;
extern bool MailRunReceiving;
extern bool MailRunSending;

// The campaign whose addresses the campaign tool window asks the working
// window to select (through its hidden button "ButtonSelectKAMNUM").
extern int SelectedKAMNUM;

// Short fixed names of the start-up steps and created service modules, in
// the order they ran.
extern QStringList StartupLog;

// The name of the running operating system as the connection code knows it;
// a known name makes single-user mode open the file through the local engine.
QString OperatingSystemName();

// Reads the connection mode from "Connection.conf" beside the program
// (key "Mode", "SingleUser" or "MultiUser"; default "SingleUser").
void ReadConnectionMode(const QString& folder);
