#pragma once
// The program's scratch folder (TempFolder): made when missing, emptied at
// start and at quit.
void CreateTempFolder();
void ClearTempFolder();
