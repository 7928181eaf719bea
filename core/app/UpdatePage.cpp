/*
 * Turns the text of the update page into a TUpdatePage and compares it with the installed
 * versions. ParseUpdatePage() drops lines it cannot use and carries on, so a damaged page yields
 * empty fields, not an error. UpdateIsCurrent() then works on the parsed result alone.
 */
#include "core/app/UpdatePage.h"

#include "core/util/Global_Functions.h"
#include "core/util/Installation.h"

#include <QByteArray>
#include <QStringList>

QString UpdatePageAddress() { return InstallationUpdateServer() + QLatin1String(UpdatePagePath); }

namespace {
bool IsSafeValue(const QString& value)
{
    if (value.size() > MaxUpdateValueLength)
        return false;
    // Format characters, such as invisible marks that switch the writing direction, are refused
    // too.
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}
}

TUpdatePage ParseUpdatePage(const QByteArray& page)
{
    TUpdatePage result;
    const QString text = QString::fromUtf8(page.left(MaxUpdatePageSize));
    QStringList items;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        SplitString(line, items, QLatin1Char(','), true);
        // The count is tested first, so items.at(1) is never read out of range.
        if (items.size() < 2 || !IsSafeValue(items.at(1)))
            continue;
        const QString& key = items.at(0);
        const QString& value = items.at(1);
        if (key == QLatin1String("Application"))
            result.Application = value;
        else if (key == QLatin1String("Database"))
            result.Database = value;
        else if (key == QLatin1String("Firebird"))
            result.Firebird = value;
        else if (key == QLatin1String("Interbase"))
            result.Interbase = value;
        else if (key == QLatin1String("Link"))
            result.Link = value;
    }
    return result;
}

bool UpdateIsCurrent(const TUpdatePage& page, const QString& programVersion, const QString& databaseVersion)
{
    // Equality, not order: an installed version newer than the page's gives false too.
    return programVersion == page.Application && databaseVersion == page.Database;
}
