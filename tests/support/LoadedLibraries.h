#pragma once
// Whether a library is loaded into the test process, by a part of its file
// name ("libQt6Multimedia"): the modules that a program loads at first use.
#include <QFile>

namespace KcTest {
inline bool LibraryLoaded(const char* iName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(iName);
}
}
