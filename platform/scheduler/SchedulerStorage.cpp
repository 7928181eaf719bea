/*
 * Keeps resources and events in memory and answers queries for a span of time, spreading each
 * series into its occurrences on demand. Changes end in Changed(), which marks the index stale and
 * emits changed(), or puts the signal off until the outermost update ends. Queries that need the
 * index call Reindex first, so it is rebuilt at the next use and not per change. PostEvent and
 * DeleteEvent pass the row to WriteEvent or RemoveEvent, then call WriteDone, and alter m_events
 * alongside. Spans are matched in wall seconds and IDs as text.
 */
#include "platform/scheduler/SchedulerStorage.h"

#include "platform/ib/LocalTime.h"
#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerReminders.h"

#include <QHash>
#include <unordered_map>
#include <QTimeZone>
#include <QSet>

#include <algorithm>

namespace {
// Reads the local date and time as if they were UTC, so differences are wall-clock lengths:
// midnight to midnight is 86400 even on a day when the clock changes. An invalid time sorts before
// the valid ones.
qint64 Wall(const QDateTime& t)
{
    return t.isValid() ? QDateTime(t.date(), t.time(), Qt::UTC).toSecsSinceEpoch()
                       : std::numeric_limits<qint64>::min();
}
QString Key(const QVariant& id) { return id.toString(); }

// The occurrences of a rule, read on as far as asked. They depend on the
// rule's text alone (its DTSTART included), so the cache is kept by that text.
struct TExpansion {
    std::unique_ptr<TRecurrenceWalker> Walker;
    // Runs parallel to Walls; Walls must ascend, as AddOccurrences searches it by halving.
    std::vector<int> Indexes;
    std::vector<qint64> Walls; // the starts as wall seconds
    bool Complete = false;     // the last occurrence is read
};

QDateTime FromWall(qint64 wall)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(wall, Qt::UTC);
    return LocalDateTime(utc.date(), utc.time());
}
} // namespace

// Dirty covers ByID, Replaced, Starts and Finishes, which Reindex builds anew. Expansions and
// LastID outlive it.
struct TSchedulerStorage::TCache {
    bool Dirty = true;
    QHash<QString, TSchedulerEventPtr> ByID;
    QHash<QString, QSet<int>> Replaced; // pattern ID -> indexes of exceptions and deleted occurrences
    // Entry i belongs to m_events[i], so a change to that list must set Dirty before the next
    // query.
    std::vector<qint64> Starts, Finishes; // wall seconds per stored event
    std::unordered_map<QString, TExpansion> Expansions;
    // The highest numeric ID met so far; it doesn't fall when events go, so the ID of a deleted
    // event isn't given out again.
    qlonglong LastID = 0;
};

TSchedulerStorage::TSchedulerStorage(QObject* parent)
    : QObject(parent), m_reminders(std::make_unique<TSchedulerReminders>(this)), m_cache(std::make_unique<TCache>())
{
}

// Defined here because TCache is complete only in this file, and deleting it needs the full type.
TSchedulerStorage::~TSchedulerStorage() = default;

TSchedulerUpdate::TSchedulerUpdate(TSchedulerStorage* iStorage) : m_storage(iStorage) { m_storage->BeginUpdate(); }

TSchedulerUpdate::~TSchedulerUpdate() { m_storage->EndUpdate(); }

void TSchedulerStorage::BeginUpdate() { ++m_updateCount; }

void TSchedulerStorage::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored. The flag is cleared before the signal, so a
    // slot that changes the storage again starts afresh.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_changedPending) {
        m_changedPending = false;
        emit changed();
    }
}

void TSchedulerStorage::Changed()
{
    // Done even inside an update: the signal can wait, but a query made meanwhile must see the new
    // events.
    InvalidateOccurrences();
    if (m_updateCount > 0) {
        m_changedPending = true;
        return;
    }
    emit changed();
}

void TSchedulerStorage::InvalidateOccurrences()
{
    // The expansions stay: they belong to the rules' texts, not to the events.
    m_cache->Dirty = true;
}

// --- resources

void TSchedulerStorage::AddResource(const TSchedulerResource& iResource)
{
    m_resources.push_back(iResource);
    Changed();
}

void TSchedulerStorage::AddResource(const QVariant& iID, const QString& iName, bool iVisible, bool iReadOnly)
{
    TSchedulerResource r;
    r.ID = iID;
    r.Name = iName;
    r.Visible = iVisible;
    r.ReadOnly = iReadOnly;
    AddResource(r);
}

void TSchedulerStorage::ClearResources()
{
    m_resources.clear();
    Changed();
}

int TSchedulerStorage::ResourceIndex(const QVariant& iID) const
{
    const QString key = Key(iID);
    for (size_t i = 0; i < m_resources.size(); ++i)
        if (Key(m_resources[i].ID) == key)
            return int(i);
    return -1;
}

QList<int> TSchedulerStorage::VisibleResources() const
{
    QList<int> list;
    for (size_t i = 0; i < m_resources.size(); ++i)
        if (m_resources[i].Visible)
            list << int(i);
    return list;
}

// Counts the visible resources before it, which matches the position in VisibleResources(): with
// A, a hidden B and C, C gives 1 and B gives -1.
int TSchedulerStorage::VisibleResourceIndex(const QVariant& iID) const
{
    const QString key = Key(iID);
    int n = 0;
    for (const TSchedulerResource& r : m_resources) {
        if (!r.Visible)
            continue;
        if (Key(r.ID) == key)
            return n;
        ++n;
    }
    return -1;
}

void TSchedulerStorage::SetResourceVisible(int iIndex, bool iVisible)
{
    m_resources[size_t(iIndex)].Visible = iVisible;
    Changed();
}

void TSchedulerStorage::SetResourceReadOnly(int iIndex, bool iReadOnly)
{
    m_resources[size_t(iIndex)].ReadOnly = iReadOnly;
    Changed();
}

void TSchedulerStorage::SetResourceWorkTime(const QTime& iStart, const QTime& iFinish)
{
    for (TSchedulerResource& r : m_resources) {
        r.WorkStart = iStart;
        r.WorkFinish = iFinish;
    }
    Changed();
}

// --- events

void TSchedulerStorage::Reindex()
{
    if (!m_cache->Dirty)
        return;
    TCache& c = *m_cache;
    c.ByID.clear();
    c.Replaced.clear();
    c.Starts.resize(m_events.size());
    c.Finishes.resize(m_events.size());
    m_maxDurationSecs = 0;
    for (size_t i = 0; i < m_events.size(); ++i) {
        const TSchedulerEvent& e = *m_events[i];
        if (!e.ID.isNull())
            c.ByID.insert(Key(e.ID), m_events[i]);
        // These indexes are what AddOccurrences leaves out of the series.
        if ((e.IsException() || e.IsDeletedOccurrence()) && e.RecurrenceIndex >= 0)
            c.Replaced[Key(e.ParentID)].insert(e.RecurrenceIndex);
        c.Starts[i] = Wall(e.Start);
        c.Finishes[i] = e.Finish.isValid() ? Wall(e.Finish) : c.Starts[i];
        // Text that isn't a number converts to 0 and leaves LastID alone.
        if (e.ID.canConvert<qlonglong>())
            c.LastID = std::max(c.LastID, e.ID.toLongLong());
    }
    // Rules no longer used leave the cache once it holds many of them.
    if (c.Expansions.size() > 64) {
        QSet<QString> used;
        for (const TSchedulerEventPtr& e : m_events)
            if (e->IsPattern())
                used.insert(e->RecurrenceInfo);
        // The margin keeps the clearing from running at each rebuild: with 100 rules in use,
        // unused ones go once more than 164 are held.
        if (c.Expansions.size() > size_t(used.size()) + 64)
            for (auto it = c.Expansions.begin(); it != c.Expansions.end();)
                it = used.contains(it->first) ? std::next(it) : c.Expansions.erase(it);
    }
    c.Dirty = false;
}

TSchedulerEventPtr TSchedulerStorage::FindEvent(const QVariant& iID) const
{
    // The index is built on demand, so const queries have to be able to renew it.
    const_cast<TSchedulerStorage*>(this)->Reindex();
    return m_cache->ByID.value(Key(iID));
}

TSchedulerEventPtr TSchedulerStorage::Pattern(const TSchedulerEvent& iEvent) const
{
    if (iEvent.IsPattern() || iEvent.EventType == TEventType::etNone || iEvent.ParentID.isNull())
        return nullptr;
    TSchedulerEventPtr p = FindEvent(iEvent.ParentID);
    return p && p->IsPattern() ? p : nullptr;
}

std::vector<TSchedulerEventPtr> TSchedulerStorage::Exceptions(const QVariant& iPatternID) const
{
    std::vector<TSchedulerEventPtr> list;
    const QString key = Key(iPatternID);
    // Searched in m_events itself and returned as a list of its own, so that DeleteEvent and
    // RemoveRecurrence can erase from m_events while going through it.
    for (const TSchedulerEventPtr& e : m_events)
        if ((e->IsException() || e->IsDeletedOccurrence()) && Key(e->ParentID) == key)
            list.push_back(e);
    return list;
}

TSchedulerEventPtr TSchedulerStorage::CreateEvent() const { return std::make_shared<TSchedulerEvent>(); }

TSchedulerEventPtr TSchedulerStorage::MakeException(const TSchedulerEvent& iOccurrence) const
{
    auto e = std::make_shared<TSchedulerEvent>(iOccurrence);
    e->ID = QVariant();
    e->EventType = TEventType::etException;
    e->RecurrenceInfo.clear();
    return e;
}

void TSchedulerStorage::PostEvent(const TSchedulerEventPtr& iEvent)
{
    // An occurrence is a copy of its pattern and carries the pattern's ID; if kept, the exception
    // would be written over the pattern. This has to come before isNew is worked out.
    if (iEvent->IsOccurrence()) {
        iEvent->ID = QVariant();
        iEvent->EventType = TEventType::etException;
        iEvent->RecurrenceInfo.clear();
    }
    const bool isNew = iEvent->ID.isNull() || !iEvent->ID.isValid();
    iEvent->UpdateActualDates();
    const TSchedulerUpdate update(this);
    WriteEvent(*iEvent, isNew);
    WriteDone();
    if (std::find(m_events.begin(), m_events.end(), iEvent) == m_events.end()) {
        // A source that read its rows again holds the row already: this
        // object takes its place.
        const QString key = Key(iEvent->ID);
        auto held = std::find_if(m_events.begin(), m_events.end(),
                                 [&](const TSchedulerEventPtr& e) { return !e->ID.isNull() && Key(e->ID) == key; });
        if (held != m_events.end())
            *held = iEvent;
        else
            m_events.push_back(iEvent);
    }
    Changed();
}

void TSchedulerStorage::DeleteEvent(const TSchedulerEventPtr& iEvent)
{
    const TSchedulerUpdate update(this);
    const auto erase = [this](const TSchedulerEventPtr& e) {
        RemoveEvent(*e);
        m_events.erase(std::remove(m_events.begin(), m_events.end(), e), m_events.end());
    };
    if (iEvent->IsPattern()) {
        for (const TSchedulerEventPtr& x : Exceptions(iEvent->ID))
            erase(x);
        erase(iEvent);
    } else if (iEvent->IsOccurrence()) {
        // The pattern's rule stays untouched; a stored mark with the pattern's ID and the index
        // takes the occurrence out. After deleting index 3 the series gives 2 and then 4.
        auto deleted = MakeException(*iEvent);
        deleted->EventType = TEventType::etDeletedOccurrence;
        deleted->UpdateActualDates();
        WriteEvent(*deleted, true);
        m_events.push_back(deleted);
    } else if (iEvent->IsException()) {
        // Erasing the row would bring back the rule's own occurrence at this index.
        iEvent->EventType = TEventType::etDeletedOccurrence;
        WriteEvent(*iEvent, false);
    } else {
        erase(iEvent);
    }
    WriteDone();
    // WriteEvent may have rebuilt the index before the event list changed, so it has to be marked
    // stale again.
    Changed();
}

void TSchedulerStorage::RemoveRecurrence(const TSchedulerEventPtr& iPattern)
{
    if (!iPattern->IsPattern())
        return;
    const TSchedulerUpdate update(this);
    for (const TSchedulerEventPtr& x : Exceptions(iPattern->ID)) {
        RemoveEvent(*x);
        m_events.erase(std::remove(m_events.begin(), m_events.end(), x), m_events.end());
    }
    // The event keeps its ID and start and lives on as a single appointment; with the ID set,
    // PostEvent treats it as an existing row.
    iPattern->EventType = TEventType::etNone;
    iPattern->RecurrenceInfo.clear();
    PostEvent(iPattern);
}

void TSchedulerStorage::SetEvents(std::vector<TSchedulerEventPtr> iEvents)
{
    m_events = std::move(iEvents);
    Changed();
}

void TSchedulerStorage::ClearEvents()
{
    m_events.clear();
    Changed();
}

void TSchedulerStorage::WriteEvent(TSchedulerEvent& iEvent, bool iNew)
{
    if (iNew) {
        // Brings LastID up to the events now held: if the highest ID so far is 41, the new event
        // gets 42.
        Reindex();
        iEvent.ID = ++m_cache->LastID;
    }
}

void TSchedulerStorage::RemoveEvent(const TSchedulerEvent&) {}

// --- queries

void TSchedulerStorage::AddOccurrences(const TSchedulerEventPtr& iPattern, const QDateTime& iFrom,
                                       const QDateTime& iTo, std::vector<TSchedulerEventPtr>& iResult) const
{
    TExpansion& x = m_cache->Expansions[iPattern->RecurrenceInfo];
    if (!x.Walker && !x.Complete)
        x.Walker = std::make_unique<TRecurrenceWalker>(iPattern->RecurrenceInfo);
    // Read on until an occurrence starts at or after the end asked for.
    const qint64 toWall = Wall(iTo);
    // An earlier end than before reads nothing more. A rule without an end stops here too, once
    // its starts reach toWall.
    while (!x.Complete && (x.Walls.empty() || x.Walls.back() < toWall)) {
        int index;
        qint64 wall;
        if (!x.Walker->Next(index, wall)) {
            x.Complete = true;
            x.Walker.reset();
            break;
        }
        x.Indexes.push_back(index);
        x.Walls.push_back(wall);
    }
    const qint64 duration = iPattern->DurationSecs();
    const qint64 from = Wall(iFrom), to = Wall(iTo);
    const QSet<int> replaced = m_cache->Replaced.value(Key(iPattern->ID));
    // The earliest start that can still reach into the range: for two hours and a range from 10:00
    // that is 08:00, which ends at 10:00 sharp and is dropped below.
    auto it = std::lower_bound(x.Walls.begin(), x.Walls.end(), from - duration);
    for (; it != x.Walls.end() && *it < to; ++it) {
        const qint64 s = *it, f = s + duration;
        if (!(f > from || (duration == 0 && s >= from)))
            continue;
        const int index = x.Indexes[size_t(it - x.Walls.begin())];
        if (replaced.contains(index))
            continue;
        // The copy keeps the pattern's ID, so occurrences of a series are told apart by
        // RecurrenceIndex, not by ID.
        auto e = std::make_shared<TSchedulerEvent>(*iPattern);
        e->EventType = TEventType::etOccurrence;
        e->ParentID = iPattern->ID;
        e->RecurrenceIndex = index;
        // An occurrence in the hour that the clock skips starts after the
        // gap and keeps its length.
        e->Start = FromWall(s);
        e->Finish = WallAddSecs(e->Start, duration);
        iResult.push_back(std::move(e));
    }
}

std::vector<TSchedulerEventPtr> TSchedulerStorage::GetEvents(const QDateTime& iFrom, const QDateTime& iTo,
                                                             const QVariant& iResourceID) const
{
    const_cast<TSchedulerStorage*>(this)->Reindex();
    std::vector<TSchedulerEventPtr> result;
    const qint64 from = Wall(iFrom), to = Wall(iTo);
    const bool byResource = iResourceID.isValid() && !iResourceID.isNull();
    for (size_t i = 0; i < m_events.size(); ++i) {
        const TSchedulerEventPtr& e = m_events[i];
        if (e->IsDeletedOccurrence())
            continue;
        if (byResource && !e->IsSharedWithResource(iResourceID))
            continue;
        if (e->IsPattern()) {
            AddOccurrences(e, iFrom, iTo, result);
            continue;
        }
        const qint64 s = m_cache->Starts[i], f = m_cache->Finishes[i];
        // The range is half open: 09:00 to 10:00 isn't in a range from 10:00, but an event of no
        // length at 10:00 is.
        if (s < to && (f > from || (s == f && s >= from)))
            result.push_back(e);
    }
    // By start, then the longer first (the times read once).
    std::vector<std::pair<qint64, qint64>> keys;
    keys.reserve(result.size());
    // The negated finish puts the later end first: 09:00 to 12:00 comes before 09:00 to 10:00.
    for (const TSchedulerEventPtr& e : result)
        keys.emplace_back(Wall(e->Start), -Wall(e->Finish));
    std::vector<size_t> order(result.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<TSchedulerEventPtr> sorted;
    sorted.reserve(result.size());
    for (size_t i : order)
        sorted.push_back(std::move(result[i]));
    result.swap(sorted);
    return result;
}

std::vector<QDate> TSchedulerStorage::DaysWithEvents(const QDate& iFrom, const QDate& iTo) const
{
    std::vector<QDate> days;
    if (!iFrom.isValid() || !iTo.isValid() || iTo < iFrom)
        return days;
    std::vector<char> mark(size_t(iFrom.daysTo(iTo) + 1), 0);
    // GetEvents leaves out the end, so midnight after iTo takes in the whole last day.
    for (const TSchedulerEventPtr& e :
         GetEvents(QDateTime(iFrom, QTime(0, 0)), QDateTime(iTo.addDays(1), QTime(0, 0)))) {
        QDate last = e->Finish.date();
        // An event from 20:00 to midnight doesn't mark the day that begins then; one of no length
        // at midnight keeps its day.
        if (e->Finish > e->Start && e->Finish.time() == QTime(0, 0))
            last = last.addDays(-1);
        // Cut to the days asked for, which also keeps the index inside mark.
        for (QDate d = std::max(e->Start.date(), iFrom); d <= std::min(last, iTo); d = d.addDays(1))
            mark[size_t(iFrom.daysTo(d))] = 1;
    }
    for (size_t i = 0; i < mark.size(); ++i)
        if (mark[i])
            days.push_back(iFrom.addDays(qint64(i)));
    return days;
}
