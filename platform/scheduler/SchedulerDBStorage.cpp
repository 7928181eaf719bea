/*
 * Keeps scheduler events in step with a dataset in both directions. Signals of the dataset lead to
 * RowChanged for a single row or to FullRefresh for everything, and both read through Columns and
 * ReadRow. WriteEvent and RemoveEvent go the other way and raise m_writing meanwhile, so that the
 * storage doesn't react to its own changes. A reset that arrives during this time is only noted in
 * m_readPending, and WriteDone makes up for it. Events already held are updated in place, so
 * pointers to them stay good.
 */
#include "platform/scheduler/SchedulerDBStorage.h"

#include "platform/ib/DataSet.h"
#include "platform/state/Translate.h"

#include <QHash>

#include <stdexcept>

namespace {
// Column slots in the order of the field map.
enum TSlot { sID, sCaption, sStart, sFinish, sEventType, sLabelColor, sLocation, sMessage, sOptions, sParentID,
             sRecurrenceIndex, sRecurrenceInfo, sReminderDate, sReminderMinutes, sReminderResources, sResourceID,
             sState, sActualStart, sActualFinish, sCount };

// The order must match TSlot entry by entry, because ReadRow finds its columns by slot number. A
// field left out would shift the later ones and leave a null pointer at the end, which Columns
// would dereference. The pointers lead into the given map, which must outlive the result.
std::array<const QString*, sCount> Slots(const TSchedulerFieldMap& m)
{
    return {&m.ID, &m.Caption, &m.Start, &m.Finish, &m.EventType, &m.LabelColor, &m.Location, &m.Message,
            &m.Options, &m.ParentID, &m.RecurrenceIndex, &m.RecurrenceInfo, &m.ReminderDate,
            &m.ReminderMinutesBeforeStart, &m.ReminderResourcesData, &m.ResourceID, &m.State, &m.ActualStart,
            &m.ActualFinish};
}

bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Text may arrive as a byte array and is then read as UTF-8. Null becomes an empty string, the
// counterpart of TextOrNull.
QString Text(const QVariant& v)
{
    if (IsNull(v))
        return QString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Empty text is stored as null, so an event can't tell an empty column from a null one after
// reading.
QVariant TextOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// Brings numbers of different types to one 64-bit type and keeps null apart from 0.
QVariant IntOrNull(const QVariant& v) { return IsNull(v) ? QVariant() : QVariant(v.toLongLong()); }
} // namespace

TSchedulerDBStorage::TSchedulerDBStorage(QObject* parent) : TSchedulerStorage(parent) {}

TSchedulerDBStorage::~TSchedulerDBStorage() = default;

TDataSource* TSchedulerDBStorage::DataSource() const { return m_source; }

TDataSet* TSchedulerDBStorage::DataSet() const { return m_source ? m_source->DataSet() : nullptr; }

// Follows the source as well as the dataset behind it. The old connections go first, as otherwise
// signals of the former source would still change this storage. With null it ends there, without a
// new read.
void TSchedulerDBStorage::SetDataSource(TDataSource* iSource)
{
    const auto disconnectDataSet = [this] {
        disconnect(m_resetConnection);
        disconnect(m_rowConnection);
        disconnect(m_removeConnection);
    };
    disconnectDataSet();
    disconnect(m_sourceConnection);
    m_source = iSource;
    if (!iSource)
        return;
    // Runs now and each time the source gets another dataset. It disconnects first, so no signal
    // is handled twice.
    const auto connectDataSet = [this, disconnectDataSet] {
        disconnectDataSet();
        if (TDataSet* ds = DataSet()) {
            m_resetConnection = connect(ds, &TDataSet::dataReset, this, [this] { DataSetReset(); });
            m_rowConnection = connect(ds, &TDataSet::rowChanged, this, [this](int row) { RowChanged(row); });
            // Its own deletes the storage knows already.
            m_removeConnection = connect(ds, &TDataSet::rowRemoved, this, [this] {
                if (!m_writing)
                    DataSetReset();
            });
        }
        // Also reached without a dataset; the refresh then leaves an empty list of events.
        DataSetReset();
    };
    m_sourceConnection = connect(iSource, &TDataSource::dataSetChanged, this, connectDataSet);
    connectDataSet();
}

// A full read in the middle of a write would load a row that isn't finished, so it is put off
// until WriteDone.
void TSchedulerDBStorage::DataSetReset()
{
    if (m_writing) {
        m_readPending = true;
        return;
    }
    FullRefresh();
}

// Needs a dataset. Missing columns keep their place as -1, so the fixed slots are always 0 to
// sCount - 1 and custom field k sits at sCount + k.
std::vector<int> TSchedulerDBStorage::Columns() const
{
    // The field indexes of the map's columns, then of the custom fields (-1: none).
    TDataSet* ds = DataSet();
    std::vector<int> columns;
    for (const QString* name : Slots(FieldMap)) {
        TField* f = name->isEmpty() ? nullptr : ds->FindField(*name);
        columns.push_back(f ? f->Index() : -1);
    }
    for (const QString& name : CustomFields) {
        TField* f = ds->FindField(name);
        columns.push_back(f ? f->Index() : -1);
    }
    return columns;
}

void TSchedulerDBStorage::RowChanged(int iRow)
{
    TDataSet* ds = DataSet();
    // Changes are taken over only in the browse state, so a record still being edited doesn't
    // reach the events before it is posted. The storage's own writes are read back by WriteRow
    // instead.
    if (m_writing || !ds || ds->State() != TDataSetState::dsBrowse || iRow < 0 || iRow >= ds->RecordCount())
        return;
    TSchedulerEvent row;
    ReadRow(iRow, row, Columns());
    // Assigning into the held object lets everyone who has the pointer see the new values.
    if (TSchedulerEventPtr held = FindEvent(row.ID)) {
        *held = row;
        Changed();
    } else {
        FullRefresh(); // a row new to the storage
    }
}

// c must come from Columns() with the same map and custom fields, since the slots index it
// unchecked.
void TSchedulerDBStorage::ReadRow(int iRow, TSchedulerEvent& e, const std::vector<int>& c) const
{
    TDataSet* ds = DataSet();
    // An unmapped column yields an invalid QVariant, which the lines below turn into empty text, 0
    // or their own default.
    const auto value = [&](int slot) { return c[size_t(slot)] >= 0 ? ds->RowValue(iRow, c[size_t(slot)]) : QVariant(); };
    e.ID = value(sID);
    e.Caption = Text(value(sCaption));
    e.Start = value(sStart).toDateTime();
    e.Finish = value(sFinish).toDateTime();
    e.EventType = TEventType(value(sEventType).toInt());
    e.LabelColor = IntOrNull(value(sLabelColor));
    e.Location = Text(value(sLocation));
    e.Message = Text(value(sMessage));
    e.Options = value(sOptions).toInt();
    e.ParentID = value(sParentID);
    const QVariant index = value(sRecurrenceIndex);
    // Null has to be told apart from 0 here: -1 means no index, while 0 is a real one.
    e.RecurrenceIndex = IsNull(index) ? -1 : index.toInt();
    e.RecurrenceInfo = Text(value(sRecurrenceInfo));
    e.ReminderDate = value(sReminderDate).toDateTime();
    const QVariant minutes = value(sReminderMinutes);
    // Only null takes the 15 minutes; a stored 0 remains 0.
    e.ReminderMinutesBeforeStart = IsNull(minutes) ? 15 : minutes.toInt();
    e.ReminderResourcesData = Text(value(sReminderResources));
    e.ResourceID = DecodeResourceID(Text(value(sResourceID)));
    e.State = value(sState);
    e.ActualStart = value(sActualStart);
    e.ActualFinish = value(sActualFinish);
    e.CustomFields.clear();
    for (int k = 0; k < CustomFields.size(); ++k) {
        const int col = c[size_t(sCount + k)];
        if (col >= 0) {
            QVariant v = ds->RowValue(iRow, col);
            if (v.typeId() == QMetaType::QByteArray)
                v = QString::fromUtf8(v.toByteArray());
            // Keys are in upper case, and WriteRow looks them up the same way. A custom field
            // without a column gets no entry at all, so WriteRow leaves it alone.
            e.CustomFields.insert(CustomFields[k].toUpper(), v);
        }
    }
}

// Reads all rows into a new list and hands it over in one go. Without an open dataset the list is
// empty, so the storage loses its events.
void TSchedulerDBStorage::FullRefresh()
{
    m_readPending = false;
    TDataSet* ds = DataSet();
    std::vector<TSchedulerEventPtr> events;
    if (ds && ds->Active()) {
        const std::vector<int> columns = Columns();
        ds->FetchAll();
        // Events already held stay the same objects (views and reminders keep them).
        QHash<QString, TSchedulerEventPtr> held;
        // The text of the ID is the key, so IDs must be unique: two rows with the same ID would
        // both be given the one held object.
        for (int i = 0; i < EventCount(); ++i)
            held.insert(Event(i)->ID.toString(), Event(i));
        const int rows = ds->RecordCount();
        events.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row) {
            if (ds->State() == TDataSetState::dsInsert && row == ds->CurrentRow())
                continue; // a record being inserted is not a row yet
            auto e = std::make_shared<TSchedulerEvent>();
            ReadRow(row, *e, columns);
            // The new values go into the old object, and the list gets that object in place of the
            // new one.
            if (TSchedulerEventPtr old = held.value(e->ID.toString())) {
                *old = *e;
                e = old;
            }
            events.push_back(std::move(e));
        }
    }
    SetEvents(std::move(events));
}

void TSchedulerDBStorage::Refresh()
{
    const TSchedulerUpdate update(this);
    if (TDataSet* ds = DataSet(); ds && ds->Active())
        ds->Refresh(); // its dataReset reads the events
    else
        FullRefresh();
}

// A search that also positions the dataset: Edit and Delete in the callers act on the row found
// here. Without a mapped ID column no event can be found.
bool TSchedulerDBStorage::LocateEvent(const TSchedulerEvent& iEvent) const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || FieldMap.ID.isEmpty())
        return false;
    return ds->Locate(FieldMap.ID, iEvent.RowID());
}

// The dataset must already be in edit or insert state. The row isn't posted here; WriteRow does
// that.
void TSchedulerDBStorage::WriteFields(const TSchedulerEvent& e)
{
    TDataSet* ds = DataSet();
    // Skips unmapped and missing columns, and also equal values, so that only real changes are
    // assigned to fields.
    const auto set = [&](const QString& column, const QVariant& v) {
        if (column.isEmpty())
            return;
        TField* f = ds->FindField(column);
        if (f && !SameFieldValue(f->Value(), v))
            f->SetValue(v);
    };
    // Only exceptions of a series carry a parent and an index. For other events both are written
    // as null, which also clears leftovers when the type has changed.
    const bool isException = e.IsException() || e.IsDeletedOccurrence();
    // An event without an ID leaves the column alone, so a number given by the dataset's handlers
    // isn't overwritten with null.
    if (!IsNull(e.ID))
        set(FieldMap.ID, e.ID);
    set(FieldMap.Caption, TextOrNull(e.Caption));
    set(FieldMap.Start, e.Start);
    set(FieldMap.Finish, e.Finish);
    set(FieldMap.EventType, int(e.EventType));
    set(FieldMap.LabelColor, IntOrNull(e.LabelColor));
    set(FieldMap.Location, TextOrNull(e.Location));
    set(FieldMap.Message, TextOrNull(e.Message));
    set(FieldMap.Options, e.Options);
    set(FieldMap.ParentID, isException ? e.ParentID : QVariant());
    set(FieldMap.RecurrenceIndex, isException ? QVariant(e.RecurrenceIndex) : QVariant());
    set(FieldMap.RecurrenceInfo, e.IsPattern() ? TextOrNull(e.RecurrenceInfo) : QVariant());
    set(FieldMap.ReminderDate, e.ReminderDate.isValid() ? QVariant(e.ReminderDate) : QVariant());
    set(FieldMap.ReminderMinutesBeforeStart, e.ReminderMinutesBeforeStart);
    set(FieldMap.ReminderResourcesData, TextOrNull(e.ReminderResourcesData));
    set(FieldMap.ResourceID, TextOrNull(EncodeResourceID(e.ResourceID)));
    set(FieldMap.State, e.State);
    set(FieldMap.ActualStart, IntOrNull(e.ActualStart));
    set(FieldMap.ActualFinish, IntOrNull(e.ActualFinish));
}

void TSchedulerDBStorage::WriteEvent(TSchedulerEvent& iEvent, bool iNew)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        throw std::runtime_error(PlatformTr(QStringLiteral("Die Termintabelle ist nicht geöffnet.")).toStdString());
    // Set before the first change to the dataset. The guard below resets it on each way out,
    // exceptions included; left set, it would shut out later signals for good.
    m_writing = true;
    struct TDone {
        TSchedulerDBStorage* s;
        ~TDone() { s->m_writing = false; }
    } done{this};
    if (iNew) {
        ds->Append();
    } else {
        // Checked before Edit, so an event that isn't found leaves the dataset out of edit state.
        if (!LocateEvent(iEvent))
            throw std::runtime_error(
                PlatformTr(QStringLiteral("Der Termin wurde nicht gefunden.")).toStdString());
        ds->Edit();
    }
    try {
        WriteRow(iEvent, iNew);
    } catch (...) {
        // Nothing half written stays in the dataset.
        if (ds->Editing())
            ds->Cancel();
        // Passed on to the caller after the cancel, still with m_writing set, so a reset caused by
        // the cancel is put off as well.
        throw;
    }
}

void TSchedulerDBStorage::WriteRow(TSchedulerEvent& iEvent, bool iNew)
{
    TDataSet* ds = DataSet();
    WriteFields(iEvent);
    // The custom fields: a new exception takes its values from the dataset's
    // handlers (the series' values); otherwise what the event holds.
    if (!(iNew && iEvent.EventType != TEventType::etNone && !iEvent.IsPattern()))
        for (const QString& name : CustomFields) {
            // A new event doesn't write null values, so defaults from the handlers survive. The
            // name must also be among the event's own values. The comparison as text keeps a field
            // from being rewritten only because the types differ, such as the number 5 and the
            // text "5".
            TField* f = ds->FindField(name);
            const QVariant v = iEvent.CustomField(name);
            if (f && !f->ReadOnly && (!iNew || !IsNull(v)) && iEvent.CustomFields.contains(name.toUpper())
                && !SameFieldValue(f->Value(), v) && f->Value().toString() != v.toString())
                f->SetValue(v);
        }
    ds->Post();
    // The row as stored (numbers and defaults set by the handlers).
    const std::vector<int> columns = Columns();
    if (ds->CurrentRow() >= 0) {
        const TEventType type = iEvent.EventType;
        // Replaces the whole event with the stored row, which is how a new event gets its ID.
        // Without an event type column ReadRow would set the type to 0, so the former type is put
        // back.
        ReadRow(ds->CurrentRow(), iEvent, columns);
        if (FieldMap.EventType.isEmpty())
            iEvent.EventType = type;
    }
}

// A closed dataset or an event that isn't found is passed over silently, while WriteEvent throws
// in both cases.
void TSchedulerDBStorage::RemoveEvent(const TSchedulerEvent& iEvent)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // With the flag set, the rowRemoved signal of this delete starts no full read.
    m_writing = true;
    struct TDone {
        TSchedulerDBStorage* s;
        ~TDone() { s->m_writing = false; }
    } done{this};
    if (LocateEvent(iEvent))
        ds->Delete();
}

// Belongs after the write, when m_writing is down again. FullRefresh clears the pending mark
// itself, so a second call does nothing.
void TSchedulerDBStorage::WriteDone()
{
    if (m_readPending)
        FullRefresh();
}
