#pragma once
// The analysis windows as working windows of the main window, by their keys
// (the navigation bar's group "Analysen", the function keys, "Öffnen").
void RegisterAnalysisWindows();
