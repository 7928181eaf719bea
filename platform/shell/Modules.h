#pragma once
// The program's modules: libraries of its own that it loads when a window
// first needs what they hold (the web browser control, sound), so that
// their large libraries (Qt WebEngine, Qt Multimedia) are no part of the
// start. A module is looked for in the lib/ folder beside the program (the
// installation), beside the program, and in the build folder.
#include <QFunctionPointer>
#include <QString>

// The function iSymbol of the module file iFileName ("libkc_sound.so"),
// loading the module; null when no module file is found, or (after a
// warning on the console) when it cannot be loaded or lacks the function.
// The module stays loaded.
QFunctionPointer ModuleFunction(const QString& iFileName, const char* iSymbol);
