#pragma once
// The CardDAV/CalDAV peer the test command starts (Radicale; KC_DAV_*
// variables): whether it is there, and the store settings of its three
// collections.
#include "sync/pim/PimDavStore.h"

#include <QString>
#include <QUrl>

namespace KcTest {

inline bool HaveDav() { return !qEnvironmentVariableIsEmpty("KC_DAV_URL"); }

inline Pim::TPimDavSettings DavSettings(const QString& cacheDir)
{
    const QUrl base(qEnvironmentVariable("KC_DAV_URL"));
    Pim::TPimDavSettings s;
    s.ContactsUrl = base.resolved(QUrl(QStringLiteral("contacts/")));
    s.CalendarUrl = base.resolved(QUrl(QStringLiteral("calendar/")));
    s.TasksUrl = base.resolved(QUrl(QStringLiteral("tasks/")));
    s.User = qEnvironmentVariable("KC_DAV_USER");
    s.Password = qEnvironmentVariable("KC_DAV_PASSWORD");
    s.CaFile = qEnvironmentVariable("KC_DAV_CA");
    s.CacheDir = cacheDir;
    return s;
}

} // namespace KcTest
