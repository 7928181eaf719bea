#pragma once
// The scheduler's storage: resources (the people whose calendars are shown)
// and the stored events (single appointments, series patterns, changed and
// deleted occurrences). Occurrences of a series are computed on request
// (GetEvents) and never stored. The memory storage here assigns IDs itself;
// TSchedulerDBStorage (SchedulerDBStorage.h) reads and writes a dataset.
//
// Changes between BeginUpdate and EndUpdate are announced once (changed()
// after the outermost EndUpdate), so the views repaint once.
#include "platform/scheduler/SchedulerEvent.h"

#include <QObject>
#include <QTime>

#include <memory>
#include <vector>

class TSchedulerReminders;
class TSchedulerStorage;

// An update of a storage for a block: ended however the block is left.
class TSchedulerUpdate {
public:
    explicit TSchedulerUpdate(TSchedulerStorage* iStorage);
    ~TSchedulerUpdate();
    TSchedulerUpdate(const TSchedulerUpdate&) = delete;
    TSchedulerUpdate& operator=(const TSchedulerUpdate&) = delete;

private:
    TSchedulerStorage* m_storage;
};

struct TSchedulerResource {
    QVariant ID;
    QString Name;
    bool Visible = true;
    bool ReadOnly = false;
    QTime WorkStart = QTime(8, 0);
    QTime WorkFinish = QTime(17, 0);
};

class TSchedulerStorage : public QObject {
    Q_OBJECT
public:
    explicit TSchedulerStorage(QObject* parent = nullptr);
    ~TSchedulerStorage() override;

    // --- update bracket
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateCount > 0; }

    // --- resources
    int ResourceCount() const { return int(m_resources.size()); }
    const TSchedulerResource& Resource(int iIndex) const { return m_resources[size_t(iIndex)]; }
    void AddResource(const TSchedulerResource& iResource);
    void AddResource(const QVariant& iID, const QString& iName, bool iVisible = true, bool iReadOnly = false);
    void ClearResources();
    // Position in the resource list; -1 when missing.
    int ResourceIndex(const QVariant& iID) const;
    // Indexes of the visible resources, in order.
    QList<int> VisibleResources() const;
    // Position among the visible resources, from 0; -1 when not visible.
    int VisibleResourceIndex(const QVariant& iID) const;
    void SetResourceVisible(int iIndex, bool iVisible);
    void SetResourceReadOnly(int iIndex, bool iReadOnly);
    // Every resource's working hours.
    void SetResourceWorkTime(const QTime& iStart, const QTime& iFinish);

    // --- stored events
    int EventCount() const { return int(m_events.size()); }
    TSchedulerEventPtr Event(int iIndex) const { return m_events[size_t(iIndex)]; }
    TSchedulerEventPtr FindEvent(const QVariant& iID) const;
    // The pattern of an occurrence, exception or deleted occurrence; null otherwise.
    TSchedulerEventPtr Pattern(const TSchedulerEvent& iEvent) const;
    // The exception and deleted-occurrence rows of a pattern.
    std::vector<TSchedulerEventPtr> Exceptions(const QVariant& iPatternID) const;
    // A new event, not yet stored: PostEvent stores it.
    TSchedulerEventPtr CreateEvent() const;
    // Stores a new or changed event (ID null: new). A computed occurrence is
    // stored as a new exception row of its series. The event passed is the
    // one kept afterwards (its ID set).
    void PostEvent(const TSchedulerEventPtr& iEvent);
    // Deletes an event: a pattern with its exceptions; an occurrence or an
    // exception becomes a deleted occurrence of its series.
    void DeleteEvent(const TSchedulerEventPtr& iEvent);
    // A changed copy of an occurrence (etException) to post.
    TSchedulerEventPtr MakeException(const TSchedulerEvent& iOccurrence) const;
    // Makes a pattern a single appointment again: its exception rows go,
    // the rule is cleared; the event keeps the start of its pattern.
    void RemoveRecurrence(const TSchedulerEventPtr& iPattern);
    // Replaces all events (memory storage: loading).
    void SetEvents(std::vector<TSchedulerEventPtr> iEvents);
    void ClearEvents();

    // --- queries
    // The events to show between iFrom and iTo (occurrences computed,
    // exceptions in their place, deleted occurrences left out): those
    // starting before iTo and ending after iFrom (an event of no length at
    // iFrom counts). With a resource ID only the events shared with it.
    // Sorted by start, then by finish (longer first).
    std::vector<TSchedulerEventPtr> GetEvents(const QDateTime& iFrom, const QDateTime& iTo,
                                              const QVariant& iResourceID = QVariant()) const;
    // Whether any event touches the day (the date navigator's bold days).
    std::vector<QDate> DaysWithEvents(const QDate& iFrom, const QDate& iTo) const;

    TSchedulerReminders* Reminders() const { return m_reminders.get(); }

signals:
    // Events or resources changed (once per outermost update).
    void changed();

protected:
    // Writes an event to the source; iNew when it has no ID yet (the
    // source sets it). The memory storage numbers the events.
    virtual void WriteEvent(TSchedulerEvent& iEvent, bool iNew);
    virtual void RemoveEvent(const TSchedulerEvent& iEvent);
    // After the writes of one post or delete (a source reads its rows again here).
    virtual void WriteDone() {}
    // Announces a change now, or at the end of the update.
    void Changed();
    // The occurrence starts of a pattern up to iTo (cached per pattern).
    void InvalidateOccurrences();

private:
    void AddOccurrences(const TSchedulerEventPtr& iPattern, const QDateTime& iFrom, const QDateTime& iTo,
                        std::vector<TSchedulerEventPtr>& iResult) const;
    void Reindex();

    std::vector<TSchedulerResource> m_resources;
    std::vector<TSchedulerEventPtr> m_events;
    int m_updateCount = 0;
    bool m_changedPending = false;
    qint64 m_maxDurationSecs = 0;
    std::unique_ptr<TSchedulerReminders> m_reminders;
    struct TCache;
    std::unique_ptr<TCache> m_cache;
};
