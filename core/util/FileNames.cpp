/*
 * Finds the type ending by comparing the last suffix with the caller's list first, then asking the
 * MIME database, which also knows compound endings.
 */
#include "core/util/FileNames.h"

#include <QFileInfo>
#include <QMimeDatabase>

QString FileTypeSuffix(const QString& iName, const QStringList& iKnown)
{
    const QString name = QFileInfo(iName).fileName();
    const QString last = QFileInfo(name).suffix();
    if (last.isEmpty())
        return {};
    for (const QString& known : iKnown)
        if (!known.isEmpty() && last.compare(known, Qt::CaseInsensitive) == 0)
            return last;
    return QMimeDatabase().suffixForFileName(name);
}
