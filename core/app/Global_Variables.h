#pragma once
// The globals set once at start-up, after the service modules exist and
// before anything is styled, translated or read from the settings: folders,
// names and registry roots, the default layout colours, the debug switches,
// the translation table, the two connection records, the fixed table lists,
// the lists kept for the run and the catalogues of filter items and of the
// kinds of records a collection can hold.
#include <QList>
#include <QString>

// One kind of record that a collection can hold.
struct TFolderInfo {
    QString REFTYP; // the kind code of a typed reference ("ADR")
    QString REFFLD; // the key column of that kind's main table ("ADRNUM")
    QString TEXT_1; // translated singular caption
    QString TEXT_2; // translated plural caption
};
// The twelve kinds, in the order of CreateFolderInfos.
extern QList<TFolderInfo> FolderInfos;

// The whole set-up, in its fixed order, for the running program's folder.
void InitVariables();
// InitVariables for the given program folder.
void InitVariablesFor(const QString& iProgramFolder);
// Of InitVariablesFor only the product name and the folders (program,
// documents, data, temporary files): what the start needs of them before
// anything else is set up.
void InitFolders(const QString& iProgramFolder);
// The start colours and the kept defaults: the fixed blues on "Windows 7",
// "Windows Vista" and "Unknown", otherwise the system's highlight colours.
void InitLayoutColors(const QString& iOperatingSystemName);
// "Debugger.txt" in ProgramFolder: its presence switches DebugMode on; its
// lines "LanguageAlertNotFound" and "LanguageAlertWrongChar" (trimmed, any
// letter case) switch on the two translation alerts. Nothing happens when
// the file is missing; an unreadable file throws std::runtime_error.
void LoadDebugSwitches();
// Forgets the list of open mail composers at quit (the windows stay).
void FreeOpenMailEditors();
// Appends one kind to FolderInfos.
void AddFolderInfo(const QString& iREFTYP, const QString& iREFFLD, const QString& iTEXT_1, const QString& iTEXT_2);
// Empties FolderInfos and fills it with the twelve kinds, captions translated.
void CreateFolderInfos();
