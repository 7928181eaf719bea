#include "support/UrlCatcher.h"

#include <QDesktopServices>

namespace KcTest {

UrlCatcher::UrlCatcher()
{
    for (const char* scheme : {"mailto", "http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const char* scheme : {"mailto", "http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

} // namespace KcTest
