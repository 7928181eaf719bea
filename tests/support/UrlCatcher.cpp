/*
 * Claims four URL schemes process-wide at construction and releases them at destruction; links
 * arrive through the open slot.
 */
#include "support/UrlCatcher.h"

#include <QDesktopServices>

namespace KcTest {

UrlCatcher::UrlCatcher()
{
    // Qt looks the slot up by this string at run time, so renaming open still compiles.
    for (const char* scheme : {"mailto", "http", "https", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    // Keep this list equal to the constructor's.
    for (const char* scheme : {"mailto", "http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

} // namespace KcTest
