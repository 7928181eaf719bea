/*
 * Implements the value logic of an appointment: resource lists, the day range it covers, and the
 * wall-clock arithmetic used for durations. The resource methods all go through ResourceIDs, which
 * reads any stored form as a list, and SetResourceIDs, which writes the shortest form back.
 * EncodeResourceID and DecodeResourceID convert the same value to and from column text.
 * UpdateActualDates derives its results from the current fields, so it has to be called again
 * after Start, Finish, EventType or RecurrenceInfo change.
 */
#include "platform/scheduler/SchedulerEvent.h"

#include "platform/ib/LocalTime.h"
#include "platform/scheduler/Recurrence.h"

#include <QTimeZone>

QVariant TSchedulerEvent::CustomField(const QString& iName) const { return CustomFields.value(iName.toUpper()); }

void TSchedulerEvent::SetCustomField(const QString& iName, const QVariant& iValue)
{
    CustomFields.insert(iName.toUpper(), iValue);
}

QStringList TSchedulerEvent::ResourceIDs() const
{
    if (ResourceID.typeId() == QMetaType::QStringList)
        return ResourceID.toStringList();
    if (ResourceID.typeId() == QMetaType::QVariantList) {
        QStringList ids;
        for (const QVariant& v : ResourceID.toList())
            ids << v.toString();
        return ids;
    }
    // An empty text means no resource, not one resource with an empty ID.
    if (ResourceID.isNull() || !ResourceID.isValid() || ResourceID.toString().isEmpty())
        return {};
    return {ResourceID.toString()};
}

bool TSchedulerEvent::IsSharedWithResource(const QVariant& iResourceID) const
{
    return ResourceIDs().contains(iResourceID.toString());
}

void TSchedulerEvent::SetResourceIDs(const QStringList& iIDs)
{
    if (iIDs.isEmpty())
        ResourceID = QVariant();
    else if (iIDs.size() == 1)
        ResourceID = iIDs.first();
    else
        ResourceID = iIDs;
}

void TSchedulerEvent::ShareWithResource(const QVariant& iResourceID)
{
    QStringList ids = ResourceIDs();
    if (!ids.contains(iResourceID.toString()))
        ids << iResourceID.toString();
    SetResourceIDs(ids);
}

void TSchedulerEvent::UnshareWithResource(const QVariant& iResourceID)
{
    QStringList ids = ResourceIDs();
    ids.removeAll(iResourceID.toString());
    SetResourceIDs(ids);
}

// Example: 3 March 22:00 to 4 March 00:00 covers 3 March only. An event of zero length at midnight
// keeps its own day, because the finish must lie after the start for the step back.
void TSchedulerEvent::UpdateActualDates()
{
    // The last day covered: an end at midnight belongs to the day before.
    const auto lastDay = [](const QDateTime& s, const QDateTime& f) {
        if (f > s && f.time() == QTime(0, 0))
            return f.date().addDays(-1);
        return f.date();
    };
    if (!Start.isValid()) {
        ActualStart = ActualFinish = QVariant();
        return;
    }
    ActualStart = qlonglong(Start.date().toJulianDay());
    if (IsPattern()) {
        const QDateTime last = LastOccurrenceStart(RecurrenceInfo);
        if (!last.isValid()) {
            ActualFinish = QVariant();
            return;
        }
        // The rule yields only the start of the last occurrence; the pattern's own duration gives
        // its end, which may fall on a later day.
        const QDateTime lastFinish = WallAddSecs(last, DurationSecs());
        ActualFinish = qlonglong(lastDay(last, lastFinish).toJulianDay());
        return;
    }
    ActualFinish = qlonglong(lastDay(Start, Finish.isValid() ? Finish : Start).toJulianDay());
}

qint64 TSchedulerEvent::DurationSecs() const { return WallSecsTo(Start, Finish); }

// An empty list is passed on unchanged and gives false. So does a single value that is not a
// QString, such as a number or null, although iDest still receives it.
bool SingleResourceID(const QVariant& iSource, QVariant& iDest)
{
    if (iSource.typeId() == QMetaType::QStringList) {
        const QStringList list = iSource.toStringList();
        iDest = list.size() == 1 ? QVariant(list.first()) : iSource;
    } else if (iSource.typeId() == QMetaType::QVariantList) {
        const QVariantList list = iSource.toList();
        iDest = list.size() == 1 ? list.first() : iSource;
    } else {
        iDest = iSource;
    }
    return iDest.typeId() == QMetaType::QString;
}

QString EncodeResourceID(const QVariant& iResourceID)
{
    // A temporary event lends its ResourceIDs, so every form of the value is read by the same
    // rules. No IDs give an empty text, which DecodeResourceID turns back into null.
    TSchedulerEvent e;
    e.ResourceID = iResourceID;
    const QStringList ids = e.ResourceIDs();
    if (ids.size() == 1)
        return ids.first();
    QStringList tokens;
    for (const QString& id : ids)
        tokens << QLatin1Char('<') + id + QLatin1Char('>');
    return tokens.join(QLatin1Char(';'));
}

QVariant DecodeResourceID(const QString& iText)
{
    const QString text = iText.trimmed();
    if (text.isEmpty())
        return QVariant();
    // Only text with both outer brackets is read as a list; "ANNA;BERT" therefore stays one ID.
    if (!text.startsWith(QLatin1Char('<')) || !text.endsWith(QLatin1Char('>')))
        return text;
    QStringList ids;
    for (const QString& token : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString t = token.trimmed();
        if (t.startsWith(QLatin1Char('<')))
            t.remove(0, 1);
        if (t.endsWith(QLatin1Char('>')))
            t.chop(1);
        if (!t.isEmpty())
            ids << t;
    }
    // "<ANNA>" gives the plain ID, the same form SetResourceIDs uses for one resource.
    if (ids.size() == 1)
        return ids.first();
    return ids;
}

namespace {
// A local time as written, as seconds on a clock without daylight saving.
qint64 WallSecs(const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC).toSecsSinceEpoch(); }
}

// From 01:00 to 04:00 is 10800 seconds even on a night when the clock skips an hour. An invalid
// time on either side gives 0.
qint64 WallSecsTo(const QDateTime& iFrom, const QDateTime& iTo)
{
    if (!iFrom.isValid() || !iTo.isValid())
        return 0;
    return WallSecs(iTo) - WallSecs(iFrom);
}

QDateTime WallAddSecs(const QDateTime& iFrom, qint64 iSecs)
{
    if (!iFrom.isValid())
        return iFrom;
    // The addition is done in UTC, where no hour is skipped or repeated; only the resulting date
    // and time are made local again.
    const QDateTime wall = QDateTime(iFrom.date(), iFrom.time(), Qt::UTC).addSecs(iSecs);
    return LocalDateTime(wall.date(), wall.time());
}
