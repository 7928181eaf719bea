#pragma once
// The program's scratch folder (TempFolder): made when missing, emptied at
// start and at quit.

// Creates TempFolder with a single directory creation when it is missing
// (its parent must exist).
void CreateTempFolder();
// Deletes the plain files in TempFolder; hidden files and subfolders stay,
// and files that cannot be deleted are left alone.
void ClearTempFolder();
