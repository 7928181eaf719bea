#pragma once
// The user's settings: one global per stored value, named "Setting" + section
// + value name, read once at start-up and written once at quit. The store is
// an INI file below the user's config folder standing in for the registry
// below RegistryRoot; sections keep their registry names ("Forms\Start_Form").
#include <QString>
#include <memory>

class QSettings;

extern QString SettingStartWith;        // "Forms\Start_Form" "StartWith"
extern bool SettingStartWithMail;       // "Forms\Start_Form" "StartWithMail"
extern bool SettingMailDeleteAfterLoad; // "Mail" "DeleteAfterLoad"
extern bool SettingTAPIActive;          // "TAPI" "Active"
extern int SettingTAPIDeviceID;         // "TAPI" "DeviceID" (-1 = none)

// The file of the settings store.
QString RegistryFileName();
// Opens the store for one block of reads or writes.
std::unique_ptr<QSettings> OpenRegistry();

void LoadSettings();
void SaveSettings();
// Compares the last login's version and mode with the running ones.
void CheckVersionChange();
