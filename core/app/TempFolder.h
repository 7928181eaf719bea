#pragma once
// The program's scratch folder (TempFolder): made when missing, emptied at
// start and at quit.
#include <QString>

// Creates TempFolder with a single directory creation when it is missing
// (its parent must exist).
void CreateTempFolder();
// Deletes the plain files in TempFolder; hidden files and subfolders stay,
// and files that cannot be deleted are left alone.
void ClearTempFolder();
// The folder of this run for the files the program extracts in order to
// hand them to the desktop (stored documents, mails): below TempFolder,
// readable by the user alone (0700), made on first use and removed with its
// content when the program quits. Empty when it cannot be made private.
QString PrivateTempFolder();
// A new file name in that folder: a GUID and the suffix ("" or ".pdf");
// empty when the folder cannot be made.
QString PrivateTempFile(const QString& iSuffix);
// Removes the folder of this run (at quit; tests call it).
void RemovePrivateTempFolder();
