#include "platform/ib/LocalTime.h"

#include <QDateTime>

#include <algorithm>

QDateTime LocalDateTime(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    // The time as written, counted on a clock without offsets.
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const auto offsetAt = [](qint64 msecs) { return qint64(QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc()) * 1000; };
    // The offsets in force a day before and a day after: around a change
    // they differ.
    const qint64 before = offsetAt(wall - 86400000), after = offsetAt(wall + 86400000);
    // The earlier instant first: the larger offset.
    for (const qint64 offset : {std::max(before, after), std::min(before, after)}) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(wall - offset);
        if (local.date() == date && local.time() == time)
            return local;
    }
    // In the gap: read with the offset before the change, the time lies
    // the gap's length later.
    return QDateTime::fromMSecsSinceEpoch(wall - before);
}
