/*
 * Tries the candidate folders in order and returns the symbol from the first library that yields
 * it; a file that fails only warns and the search goes on.
 */
#include "platform/shell/Modules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

QFunctionPointer ModuleFunction(const QString& iFileName, const char* iSymbol)
{
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/lib")
                << QCoreApplication::applicationDirPath();
    folders << QStringLiteral(KC_MODULE_DIR);
    for (const QString& folder : folders) {
        const QString file = folder + QLatin1Char('/') + iFileName;
        if (!QFileInfo::exists(file))
            continue;
        QLibrary library(file);
        // Destroying the QLibrary object does not unload the library, so the returned pointer
        // stays valid.
        if (QFunctionPointer function = library.resolve(iSymbol))
            return function;
        qWarning("%s: %s", qPrintable(file), qPrintable(library.errorString()));
    }
    return nullptr;
}
