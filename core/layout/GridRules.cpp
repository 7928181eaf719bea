/*
 * Two stateless rules, one sizing a record buffer, the other turning a check value into a word.
 */
#include "core/layout/GridRules.h"

#include <QString>
#include <QVariant>

namespace Layout {

int GridModeBufferCount(int recordCount, int maxRecords)
{
    // With a limit of 1000, 1000 rows give 0 and 1001 give 1000.
    return maxRecords != 0 && recordCount > maxRecords ? maxRecords : 0;
}

QString CheckValueCaption(const QVariant& value, const QString& yes, const QString& no)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? yes : no;
    const QString text = value.toString();
    return text == QLatin1String("T") ? yes : text == QLatin1String("F") ? no : QString();
}

} // namespace Layout
