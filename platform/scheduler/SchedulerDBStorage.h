#pragma once
// The scheduler storage bound to a dataset (a table through its data
// source): the rows are read into events through a field map (storage
// property -> column) and custom fields; every change of an event is written
// back through the dataset (Locate/Edit or Append, Post, Delete), so that the
// dataset's handlers (BeforePost, AfterPost, AfterDelete ...) run and set
// their defaults. A changed occurrence is appended as an exception row.
//
// The events are read again when the dataset is opened or refreshed (its
// dataReset); a row that other code posts or deletes through the dataset
// is taken over at once.
// A refresh keeps the dataset's current row (the dataset's Refresh).
// Column values: ResourceID through EncodeResourceID, Options, State,
// LabelColor, RecurrenceIndex, ActualStart/Finish as integers; texts of
// blob columns as UTF-8.
#include "platform/scheduler/SchedulerStorage.h"

#include <QPointer>
#include <QStringList>

class TDataSource;
class TDataSet;

struct TSchedulerFieldMap {
    QString ID, Caption, Start, Finish, EventType, LabelColor, Location, Message, Options, ParentID,
        RecurrenceIndex, RecurrenceInfo, ReminderDate, ReminderMinutesBeforeStart, ReminderResourcesData,
        ResourceID, State, ActualStart, ActualFinish;
};

class TSchedulerDBStorage : public TSchedulerStorage {
    Q_OBJECT
public:
    explicit TSchedulerDBStorage(QObject* parent = nullptr);
    ~TSchedulerDBStorage() override;

    void SetDataSource(TDataSource* iSource);
    TDataSource* DataSource() const;
    TDataSet* DataSet() const;

    // Columns by storage property; an empty name is not read or written.
    TSchedulerFieldMap FieldMap;
    // Further columns read into CustomFields (upper-case names) and written
    // back when an event's value differs from the row's.
    QStringList CustomFields;

    // Reads the events from the dataset's rows again (all rows).
    void FullRefresh();
    // Refreshes the dataset (re-read keeping its current row) and the events.
    void Refresh();
    // Makes the row of the event (its row ID) the dataset's current row.
    bool LocateEvent(const TSchedulerEvent& iEvent) const;

protected:
    void WriteEvent(TSchedulerEvent& iEvent, bool iNew) override;
    void RemoveEvent(const TSchedulerEvent& iEvent) override;
    void WriteDone() override;

private:
    void DataSetReset();
    // A row posted by other code: its event takes the row's values.
    void RowChanged(int iRow);
    std::vector<int> Columns() const;
    void ReadRow(int iRow, TSchedulerEvent& iEvent, const std::vector<int>& iColumns) const;
    void WriteFields(const TSchedulerEvent& iEvent);
    // Sets the row's values, posts and reads the row back.
    void WriteRow(TSchedulerEvent& iEvent, bool iNew);

    QPointer<TDataSource> m_source;
    QMetaObject::Connection m_resetConnection, m_rowConnection, m_removeConnection, m_sourceConnection;
    bool m_writing = false;
    bool m_readPending = false;
};
