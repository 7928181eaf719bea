/*
 * Builds icons from the compiled-in resources on first request and answers repeated requests from
 * a cache local to the function.
 */
#include "core/layout/Icons.h"

#include <QFile>
#include <QHash>
#include <QIcon>

// Outside any namespace: the macro declares the resource's own function.
static void InitIconResources() { Q_INIT_RESOURCE(kc_icons); }

QIcon ProgramIcon(const QString& name)
{
    static QHash<QString, QIcon> cache;
    static const bool loaded = (InitIconResources(), true);
    Q_UNUSED(loaded);
    if (const auto found = cache.constFind(name); found != cache.constEnd())
        return *found;
    QIcon icon;
    for (const char* size : {"16", "32"}) {
        const QString file = QStringLiteral(":/icons/") + QLatin1String(size) + QLatin1Char('/') + name
                             + QStringLiteral(".png");
        if (QFile::exists(file))
            icon.addFile(file);
    }
    // A name without files is cached as a null icon too, so its files are not looked for again.
    cache.insert(name, icon);
    return icon;
}
