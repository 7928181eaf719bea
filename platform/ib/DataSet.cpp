/*
 * Holds the rows of a source in memory and gives them out through a cursor, typed fields and an
 * edit buffer; the reading and writing itself goes through the Internal... calls. Rows come in
 * blocks through FetchMore or FetchEarlier, or as a whole window through LoadWindow, and TakeRows
 * adds and calculates them. A row number counts within the rows held, so the position in the
 * source is m_windowStart plus that number. Typed values stay in the buffer until Post, and moving
 * the cursor first ends an edit through CheckBrowseMode. While controls are disabled, signals are
 * left out and one dataReset follows at the end.
 */
#include "platform/ib/DataSet.h"
#include "platform/ib/FieldValues.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBExact.h"
#include "platform/ib/SqlText.h"
#include "platform/state/Translate.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void Fail(const QString& text) { throw EIBError(text); }

void RequireActive(const TDataSet* ds)
{
    if (!ds->Active())
        Fail(PlatformTr(QStringLiteral("Die Datenmenge ist nicht geöffnet.")));
}

// Calls an event handler when one is assigned.
template <class Handler, class Sender>
void Fire(const Handler& handler, Sender* sender)
{
    if (handler)
        handler(sender);
}

[[noreturn]] void FailCannotModify() { Fail(PlatformTr(QStringLiteral("Der Datensatz kann nicht geändert werden."))); }


// One text for the values of a key, to compare rows by their key.
QString KeyString(const QVariantList& values)
{
    // A null becomes the character 0x01, so it differs from an empty text, and 0x1f parts the
    // values: the key (5, null) gives "5", 0x1f, 0x01. Without the separator (1, 23) and (12, 3)
    // would give the same text.
    QStringList parts;
    for (const QVariant& v : values)
        parts << (IsNullFieldValue(v) ? QStringLiteral("\x01") : v.toString());
    return parts.join(QChar(0x1f));
}

// An unknown name throws through FieldByName, so the result has one index for each name, in the
// order of the names.
QList<int> FieldIndexes(const TDataSet* ds, const QStringList& names)
{
    QList<int> out;
    for (const QString& n : names)
        out << ds->FieldByName(n)->Index();
    return out;
}

QVariantList Pick(const QVariantList& row, const QList<int>& indexes)
{
    QVariantList out;
    for (int i : indexes)
        out << row.value(i);
    return out;
}

// Whether a row's value matches a key value of Locate or Lookup.
bool Matches(const TField* f, const QVariant& value, const QVariant& key, int options)
{
    // Null matches only null, whatever the options say; this must come before the text comparison,
    // where a null would read as an empty text.
    if (IsNullFieldValue(key))
        return IsNullFieldValue(value);
    if (IsNullFieldValue(value))
        return false;
    if (IsTextFieldType(f->DataType)) {
        const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString a = value.toString(), b = key.toString();
        // With loPartialKey the key has to be the beginning of the value: "Mai" finds "Maier",
        // while "Maier" does not find "Mai".
        return (options & loPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    return SameFieldValue(value, key);
}

// The fields of a Locate or Lookup ("A;B") and the values sought, each in
// its field's type; false when they do not go together.
bool LocateKeys(const TDataSet* ds, const QString& keyFields, const QVariant& keyValues, QList<TField*>* fields,
                QVariantList* keys)
{
    for (const QString& n : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        *fields << ds->FieldByName(n.trimmed());
    if (fields->isEmpty())
        return false;
    *keys = fields->size() == 1 && keyValues.metaType().id() != QMetaType::QVariantList ? QVariantList{keyValues}
                                                                                       : keyValues.toList();
    // A single field takes a bare value or a list of one; several fields need a list with exactly
    // one value for each.
    if (keys->size() != fields->size())
        return false;
    for (int i = 0; i < keys->size(); ++i) {
        const TField* f = (*fields)[i];
        // Text keys stay as given, since Matches compares them as text, and nulls have nothing to
        // convert. Other keys take the field's type, so that "12" finds the number 12.
        if (!IsTextFieldType(f->DataType) && !IsNullFieldValue((*keys)[i])) {
            bool ok;
            (*keys)[i] = FieldValueOf(f->DataType, (*keys)[i], &ok, f->Scale());
            if (!ok)
                return false;
        }
    }
    return true;
}

// The first row whose fields match the key values, fetching as needed; -1
// when there is none.
int FindRow(TDataSet* ds, const QString& keyFields, const QVariant& keyValues, int options)
{
    QList<TField*> fields;
    QVariantList keys;
    if (!LocateKeys(ds, keyFields, keyValues, &fields, &keys))
        return -1;
    for (int row = 0;; ++row) {
        while (row >= ds->RecordCount()) {
            // FetchMore returns 0 at once while another fetch is running, so waiting here for more
            // rows would never end; the search gives up instead.
            if (ds->AllFetched() || ds->Fetching())
                return -1;
            ds->FetchMore(0);
        }
        // RowValue gives the buffer's values for a record being edited, so a Lookup during an edit
        // compares what has been typed.
        bool all = true;
        for (int i = 0; i < fields.size() && all; ++i)
            all = Matches(fields[i], ds->RowValue(row, fields[i]->Index()), keys[i], options);
        if (all)
            return row;
    }
}

// Disables the controls for a block of work whose end gives the views one
// dataReset.
class ControlsOff {
public:
    explicit ControlsOff(TDataSet* ds) : m_ds(ds) { ds->DisableControls(); }
    // The destructor also runs when the block throws, which keeps the count of DisableControls and
    // EnableControls even.
    ~ControlsOff() { m_ds->EnableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    TDataSet* m_ds;
};

} // namespace

// ------------------------------------------------------------------ TField

TField::TField(TDataSet* dataSet, const QString& name, TFieldType type, TFieldKind kind, int size)
    : QObject(dataSet), FieldName(name), DataType(type), FieldKind(kind), Size(size), m_dataSet(dataSet)
{
}

// Gives the value of the current row, or an invalid value when there is no active dataset or no
// current row.
QVariant TField::Value() const
{
    const TDataSet* ds = m_dataSet;
    if (!ds || !ds->Active())
        return {};
    // CalcRow points m_current at the row it calculates. If another record is being edited,
    // RowValue would take that row for the edited one and answer from the buffer, so the stored
    // row is read directly.
    if (ds->m_inCalc)
        return ds->m_rows[size_t(ds->m_current)].value(m_index);
    return ds->RowValue(ds->m_current, m_index);
}

// Converts and checks the value first, then writes to one of two places: straight into the row for
// a calculated field inside OnCalcFields, otherwise into the edit buffer. A refused value throws
// before anything is changed.
void TField::SetValue(const QVariant& value)
{
    TDataSet* ds = m_dataSet;
    RequireActive(ds);
    bool ok;
    const QVariant v = FieldValueOf(DataType, value, &ok, Scale());
    // Most fields carry no range: their look-ups by name are left out (they
    // cost every calculated value of a list two searches through names).
    const bool ranged = !dynamicPropertyNames().isEmpty();
    // A number field may carry the range of its column ("Limit": its
    // magnitude stays below it).
    const double limit = ranged ? property("Limit").toDouble() : 0.0;
    // The limit itself is already refused: with Limit 1000 the values 999 and -999 pass, 1000 and
    // -1000 do not. A limit of 0 means none, and null passes.
    if (!ok || (limit > 0 && !IsNullFieldValue(v) && std::abs(v.toDouble()) >= limit))
        Fail(PlatformTr(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'."))
                 .arg(value.toString(), DisplayName()));
    // A number field may carry its lowest value ("Minimum": counts are not
    // negative).
    const QVariant minimum = ranged ? property("Minimum") : QVariant();
    if (minimum.isValid() && !IsNullFieldValue(v) && v.toDouble() < minimum.toDouble())
        Fail(PlatformTr(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2': der Wert darf nicht kleiner als "
                                       "%3 sein."))
                 .arg(value.toString(), DisplayName(), QLocale().toString(minimum.toDouble())));
    // Calculated values need no edit state, ignore ReadOnly and send no signals; whoever calls
    // CalcRow announces the row.
    if (ds->m_inCalc && FieldKind != TFieldKind::fkData) {
        ds->m_rows[size_t(ds->m_current)][m_index] = v;
        return;
    }
    // Inside OnCalcFields a data field cannot be written even during an edit, because m_current
    // may then point at a row other than the one the buffer belongs to.
    if (!ds->Editing() || ds->m_inCalc)
        Fail(PlatformTr(QStringLiteral("Der Datensatz ist nicht im Bearbeitungsmodus.")));
    if (ReadOnly)
        Fail(PlatformTr(QStringLiteral("Das Feld '%1' kann nicht geändert werden.")).arg(DisplayName()));
    ds->m_buffer[m_index] = v;
    ds->m_modified = true;
    if (!ds->Silenced()) {
        emit ds->rowChanged(ds->m_current);
        emit ds->fieldChanged(this);
    }
    // The handler is called even while controls are disabled, and also when the new value equals
    // the former one.
    Fire(OnChange, this);
}

int TField::Scale() const
{
    // Decimal places for ftBCD fields only. A Size from 1 to 18 is taken as it is, anything else
    // gives 4: Size 2 gives 2, Size 0 or 25 gives 4.
    if (DataType != TFieldType::ftBCD)
        return 0;
    return Size > 0 && Size <= 18 ? Size : 4;
}

QVariant TField::OldValue() const
{
    const TDataSet* ds = m_dataSet;
    // Edit copied the row to m_oldBuffer before any change. A new record has no old values, and
    // outside an edit the present value is the old one.
    if (ds->State() == TDataSetState::dsEdit)
        return ds->m_oldBuffer.value(m_index);
    if (ds->State() == TDataSetState::dsInsert)
        return {};
    return Value();
}

bool TField::IsNull() const { return IsNullFieldValue(Value()); }

QString TField::AsString() const
{
    const QVariant v = Value();
    // A blob's bytes are read as UTF-8. Other types are turned into text with an empty format, so
    // DisplayFormat affects DisplayText only.
    if (DataType == TFieldType::ftBlob)
        return QString::fromUtf8(v.toByteArray());
    return FieldValueText(DataType, v, QString());
}

// Narrows the 64-bit value; numbers beyond the range of int need AsLargeInt.
int TField::AsInteger() const { return int(AsLargeInt()); }

qlonglong TField::AsLargeInt() const { return ConvertedFieldValue(TFieldType::ftLargeint, Value()).toLongLong(); }

double TField::AsFloat() const { return ConvertedFieldValue(TFieldType::ftFloat, Value()).toDouble(); }

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    // Any number other than 0 counts as true, so -1 and 0.5 do as well.
    if (IsNumericFieldType(DataType))
        return v.toDouble() != 0;
    return ConvertedFieldValue(TFieldType::ftBoolean, v).toBool();
}

QDate TField::AsDate() const { return ConvertedFieldValue(TFieldType::ftDate, Value()).toDate(); }

QDateTime TField::AsDateTime() const { return ConvertedFieldValue(TFieldType::ftDateTime, Value()).toDateTime(); }

void TField::SetAsString(const QString& v) { SetValue(v); }

QString TField::DisplayText() const { return DisplayTextOf(Value()); }

QString TField::DisplayTextOf(const QVariant& value) const { return FieldValueText(DataType, value, DisplayFormat); }

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

// Fields are children and go with the dataset; a concrete dataset closes its
// source in its own destructor.
TDataSet::~TDataSet() = default;

// Asking has an effect: while controls are disabled it also notes that a dataReset is owed. Call
// it only where a signal would otherwise go out, or the views are reset without need.
bool TDataSet::Silenced()
{
    if (m_disableCount > 0) {
        m_resetPending = true;
        return true;
    }
    return false;
}

void TDataSet::SetState(TDataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    if (!Silenced())
        emit stateChanged(s);
}

namespace {
// Whether a held value may be freed on another thread: plain values only
// (a picture or a handle of the database is freed where it was made).
bool FreeableBeside(const QVariant& v)
{
    // One switch on the type's number: a list of thousands of rows is
    // checked value by value.
    static const int scaled = qMetaTypeId<IBScaled>(), clock = qMetaTypeId<IBClock>();
    const int type = v.typeId();
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return true;
    default:
        return type == scaled || type == clock;
    }
}
} // namespace

// Rows let go of: many are freed beside the window's work, which shows the
// next rows the sooner; few, or any holding more than plain values, here.
void TDataSet::LetGoOfRows()
{
    constexpr size_t FreedHere = 64;
    if (m_rows.size() < FreedHere
        || !std::all_of(m_rows.cbegin(), m_rows.cend(), [](const QVariantList& row) {
               return std::all_of(row.cbegin(), row.cend(), FreeableBeside);
           })) {
        m_rows.clear();
        return;
    }
    // The pool keeps a copyable function, so the rows are held by a shared pointer and only the
    // pointer is copied, not the rows.
    auto rows = std::make_shared<std::vector<QVariantList>>(std::move(m_rows));
    // A vector that was moved from may hold anything by the rules of the language; clearing it
    // makes it empty for certain.
    m_rows.clear();
    // The clear() in the task frees the values there. Merely dropping the pointer would not do: if
    // this function let go of its own pointer last, the rows would be freed on this thread after
    // all.
    QThreadPool::globalInstance()->start([rows] { rows->clear(); });
}

// Marks the rows held as unchanged and as belonging to the present m_sourceGeneration. DropRows
// and LoadWindow call it once their new rows are in.
void TDataSet::HeldRowsRead()
{
    m_heldGeneration = m_sourceGeneration;
    m_heldChanged = false;
}

void TDataSet::ForgetKnownRows() { m_knownRows.clear(); }

void TDataSet::NoteKnownRow(int position, const QVariantList& values)
{
    if (position < 0)
        return;
    // A few are enough: the rows around the last places read.
    constexpr size_t Kept = 8;
    // A position is kept once, with its newest values at the end; with eight entries held, the one
    // at the front, noted longest ago, makes room.
    std::erase_if(m_knownRows, [position](const TSourceRow& r) { return r.Position == position; });
    if (m_knownRows.size() >= Kept)
        m_knownRows.erase(m_knownRows.begin());
    // Calculated values are cut off: only the data fields come from the source.
    m_knownRows.push_back({position, values.mid(0, m_dataFieldCount)});
}

void TDataSet::NoteHeldRows()
{
    // A row number leads to a source position only while the rows stand where they were read, and
    // an open edit or insert puts that in doubt.
    if (m_rows.empty() || !HeldRowsInPlace() || Editing())
        return;
    const int last = int(m_rows.size()) - 1;
    // With m_windowStart 200, 100 rows held and row 40 current, the positions 200, 299 and 240 are
    // noted. The current row comes last and so is dropped last; it may be -1, which the next line
    // sorts out.
    for (int row : {0, last, m_current})
        if (row >= 0 && row <= last)
            NoteKnownRow(m_windowStart + row, m_rows[size_t(row)]);
}

void TDataSet::Open()
{
    if (Active())
        return;
    Fire(BeforeOpen, this);
    ++m_sourceGeneration;
    ForgetKnownRows();
    {
        ControlsOff off(this);
        InternalOpen();
        // DropRows does nothing on a dataset that is not active, so the state has to change before
        // it reads the first rows.
        SetState(TDataSetState::dsBrowse);
        DropRows();
    }
    // Fired after the block, so the handlers find the rows in place, and the views have had their
    // dataReset unless controls are disabled further out.
    Fire(AfterOpen, this);
    if (!IsEmpty())
        Fire(AfterScroll, this);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose, this);
    ++m_sourceGeneration;
    ForgetKnownRows();
    {
        ControlsOff off(this);
        // Unposted changes are dropped here, not posted. It has to come before the rows go,
        // because an insert removes its own row from them.
        DiscardEdit();
        InternalClose();
        LetGoOfRows();
        m_postedKeys.clear();
        m_current = -1;
        m_allFetched = false;
        m_windowStart = 0;
        m_windowed = false;
        m_eof = m_bof = true;
        SetState(TDataSetState::dsInactive);
        m_resetPending = true;
    }
    Fire(AfterClose, this);
}

// Starts again at the head of the source and leaves the cursor on the first row, without firing
// scroll handlers. An edit in progress is discarded.
void TDataSet::DropRows()
{
    if (!Active())
        return;
    ControlsOff off(this);
    DiscardEdit();
    LetGoOfRows();
    m_postedKeys.clear();
    m_allFetched = false;
    m_windowStart = 0;
    // Has to be off before FetchMore, which uses it to choose between reading on and reading by
    // position.
    m_windowed = false;
    FetchMore(OpenFetchCount);
    HeldRowsRead();
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_resetPending = true;
}

// Reads the next block behind the rows held and returns how many rows were added. That can be 0
// although more are to come, when every row read had been posted here before; only m_allFetched
// tells the end.
int TDataSet::FetchMore(int count)
{
    if (!Active() || m_allFetched || m_fetching > 0)
        return 0;
    std::vector<QVariantList> fetched;
    bool more = false;
    {
        ++m_fetching;
        // Lowers the count also when the source throws, otherwise every later fetch would be
        // turned away.
        const auto done = qScopeGuard([this] { --m_fetching; });
        // In a window the next block starts right behind the last row held: a start of 200 with
        // 100 rows reads from 300.
        more = m_windowed ? InternalFetchWindow(m_windowStart + int(m_rows.size()), count, fetched)
                          : InternalFetch(count, fetched);
    }
    if (!more)
        m_allFetched = true;
    const int taken = TakeRows(fetched);
    // No row can come a second time now, so the posted keys have done their work.
    if (m_allFetched)
        m_postedKeys.clear();
    const int last = int(m_rows.size()) - 1;
    if (taken > 0 && !Silenced())
        emit rowsFetched(last - taken + 1, last);
    return taken;
}

// Puts the rows before the window in front of those held. It works in browse state only, since the
// row numbers an open edit relies on would shift.
int TDataSet::FetchEarlier(int count)
{
    if (!Active() || !m_windowed || m_windowStart <= 0 || m_state != TDataSetState::dsBrowse)
        return 0;
    // Without a count a quarter of the window is read, at least one row, and never beyond the
    // head: with a window of 400 starting at 250 the new start is 150.
    const int start = std::max(0, m_windowStart - (count > 0 ? count : std::max(m_windowSize / 4, 1)));
    std::vector<QVariantList> fetched;
    InternalFetchWindow(start, m_windowStart - start, fetched);
    if (fetched.empty())
        return 0;
    // The rows come in front: take them into an empty list (calculated
    // fields are filled by row number), then put the rows held behind them.
    std::vector<QVariantList> held = std::move(m_rows);
    m_rows.clear();
    const int taken = TakeRows(fetched);
    m_rows.insert(m_rows.end(), std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
    m_windowStart = start;
    // The same record stays current; only its row number has grown by the rows put in front.
    if (m_current >= 0)
        m_current += taken;
    if (taken > 0 && !Silenced())
        emit rowsPrepended(taken);
    // Rows read on the way up are not kept beyond a window and a block.
    const int kept = m_windowSize > 0 ? m_windowSize + std::max(m_windowSize / 4, 1) : 0;
    if (kept > 0 && int(m_rows.size()) > kept) {
        // The cursor leaves the tail before the tail is cut off, otherwise m_current would point
        // behind the last row.
        if (m_current >= kept)
            DoScroll(kept - 1);
        m_rows.resize(size_t(kept));
        // The rows cut off can be read again from the source, so the end counts as not reached.
        m_allFetched = false;
        m_eof = false;
        if (!Silenced())
            emit rowsLetGo(kept);
    }
    return taken;
}

// Takes fetched rows into m_rows, skips those posted here before, and returns how many were added.
// The rows passed in are moved from and must not be used afterwards.
int TDataSet::TakeRows(std::vector<QVariantList>& fetched)
{
    const QList<int> keyIndexes =
        m_postedKeys.isEmpty() || KeyFields.isEmpty() ? QList<int>() : FieldIndexes(this, KeyFields);
    const int first = int(m_rows.size());
    m_fetchedRows += qint64(fetched.size());
    const int calcCount = FieldCount() - m_dataFieldCount;
    for (QVariantList& row : fetched) {
        // A record posted before the source was read to its end is held already, and its copy from
        // the source would show it twice. removeOne uses up one remembered key for one skipped
        // row.
        if (!keyIndexes.isEmpty() && m_postedKeys.removeOne(KeyString(Pick(row, keyIndexes))))
            continue;
        // Each row gets exactly one place per field, the calculated ones empty at first, because
        // values are written by index.
        row.resize(m_dataFieldCount);
        for (int i = 0; i < calcCount; ++i)
            row.append(QVariant());
        m_rows.push_back(std::move(row));
        // CalcRow works by row number, so the row must stand in m_rows first.
        CalcRow(int(m_rows.size()) - 1);
    }
    return int(m_rows.size()) - first;
}

// The default for a source that cannot read by position: no rows, and no more to come.
bool TDataSet::InternalFetchWindow(int, int, std::vector<QVariantList>&) { return false; }

// Returns the position of a row in the source, -1 when no row matches, or -2 when the source
// cannot tell. Locate ends its search on -1 but goes on row by row after -2.
int TDataSet::SourceRowOf(const QString&, const QVariantMap&, int) { return -2; }

void TDataSet::LoadWindow(int start)
{
    // The rows held may serve the read as starting points. They are let go
    // of once the new ones came: a read that fails or is stopped leaves the
    // window as it was.
    NoteHeldRows();
    // Callers centre a window without looking at the head: position 30 with a window of 400 asks
    // for -170, which becomes 0.
    start = std::max(0, start);
    std::vector<QVariantList> fetched;
    const bool more = InternalFetchWindow(start, m_windowSize, fetched);
    ControlsOff off(this);
    DiscardEdit();
    LetGoOfRows();
    m_postedKeys.clear();
    m_windowStart = start;
    m_windowed = true;
    m_allFetched = !more;
    TakeRows(fetched);
    HeldRowsRead();
    // No row is current until the caller chooses one. As -1 differs from every row, the DoScroll
    // that follows always counts as a move, even to row 0.
    m_current = -1;
    m_bof = m_windowStart == 0;
    m_eof = m_rows.empty();
    m_resetPending = true;
}

bool TDataSet::GoToSourceRow(int position)
{
    RequireActive(this);
    CheckBrowseMode();
    if (position < 0)
        return false;
    int row = position - m_windowStart;
    const bool held = row >= 0 && row < int(m_rows.size());
    if (!held && m_windowSize > 0 && CanReadWindows()) {
        // Half a window is read above the target: position 1000 with a window of 400 starts at
        // 800, and the target becomes row 200.
        LoadWindow(position - m_windowSize / 2);
        row = position - m_windowStart;
    } else if (!held) {
        EnsureFetched(row);
    }
    // The source may have fewer rows than the position asks for.
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    m_bof = m_eof = false;
    DoScroll(row);
    return true;
}

TRowPlace TDataSet::Place() const
{
    TRowPlace place;
    if (!Active() || m_current < 0)
        return place;
    place.Position = m_windowStart + m_current;
    // The names are stored in upper case, and ReturnToPlace looks them up the same way.
    for (int i = 0; i < m_dataFieldCount; ++i)
        place.Values.insert(m_fields[i]->FieldName.toUpper(), RowValue(m_current, i));
    return place;
}

// Goes back to the record with the place's key, looking first among the rows held, then in the
// window around its former position, or by Locate where no windows can be read. Needs KeyFields
// and a value in the place for each of them.
bool TDataSet::ReturnToPlace(const TRowPlace& place)
{
    RequireActive(this);
    CheckBrowseMode();
    if (!place.IsValid() || KeyFields.isEmpty())
        return false;
    QList<TField*> keys;
    QVariantList values;
    for (const QString& name : KeyFields) {
        const auto value = place.Values.constFind(name.toUpper());
        if (value == place.Values.cend())
            return false;
        keys << FieldByName(name);
        values << *value;
    }
    int row = HeldRowOf(keys, values);
    if (row < 0 && m_windowSize > 0 && CanReadWindows()) {
        // The record at its former position: the window read there takes
        // its rows next to it.
        QVariantList known;
        for (int i = 0; i < m_dataFieldCount; ++i)
            known << place.Values.value(m_fields[i]->FieldName.toUpper());
        NoteKnownRow(place.Position, known);
        // The position is only a hint, as rows may have come or gone since; the record counts as
        // found only when its key is in the window read.
        if (GoToSourceRow(place.Position))
            row = HeldRowOf(keys, values);
    } else if (row < 0) {
        return Locate(KeyFields.join(QLatin1Char(';')), values);
    }
    if (row < 0)
        return false;
    m_bof = m_eof = false;
    DoScroll(row);
    return true;
}

void TDataSet::FetchAll()
{
    // A fetch may bring fewer rows than asked for, so m_allFetched ends the loop, not the count.
    while (Active() && !m_allFetched)
        FetchMore(std::numeric_limits<int>::max());
}

// Reads on until the row is held or the source ends. The row may still be missing afterwards, so
// callers check the count again; a negative row reads nothing.
void TDataSet::EnsureFetched(int row)
{
    while (int(m_rows.size()) <= row && !m_allFetched && Active())
        FetchMore(0);
}

void TDataSet::CalcRow(int row)
{
    if (!OnCalcFields || FieldCount() == m_dataFieldCount)
        return;
    QVariantList& r = m_rows[size_t(row)];
    // Emptied first, so that a field the handler leaves out does not keep its former value.
    for (int i = m_dataFieldCount; i < r.size(); ++i)
        r[i] = QVariant();
    // Calculating borrows m_current, because the fields read and write through it. The destructor
    // gives it back even when the handler throws.
    struct Restore {
        TDataSet* ds;
        int current;
        ~Restore()
        {
            ds->m_inCalc = false;
            ds->m_current = current;
        }
    } restore{this, m_current};
    m_current = row;
    m_inCalc = true;
    OnCalcFields(this);
}

// Moves the cursor and fires the scroll handlers, which run even while controls are disabled. It
// leaves m_bof and m_eof alone: callers set them beforehand, so that the handlers see them right.
void TDataSet::DoScroll(int row)
{
    if (row == m_current)
        return;
    Fire(BeforeScroll, this);
    m_current = row;
    if (!Silenced())
        emit currentChanged(row);
    Fire(AfterScroll, this);
}

QVariantList TDataSet::KeyValuesOf(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || KeyFields.isEmpty())
        return {};
    // Reads the stored row, not the buffer: during an edit this is still the key from before it.
    return Pick(m_rows[size_t(row)], FieldIndexes(this, KeyFields));
}

// --- navigation

bool TDataSet::IsEmpty() const { return m_rows.empty(); }

// Counts from 1 within the source, not the window: a start of 200 with row 40 current gives 241;
// no current row gives 0.
int TDataSet::RecNo() const { return m_current < 0 ? 0 : m_windowStart + m_current + 1; }

// Counts only the rows held at the moment.
int TDataSet::RecordCount() const { return int(m_rows.size()); }

void TDataSet::First()
{
    RequireActive(this);
    CheckBrowseMode();
    // A window further down gives way to the head of the source.
    if (m_windowStart > 0)
        LoadWindow(0);
    m_bof = true;
    m_eof = m_rows.empty();
    if (!m_rows.empty())
        DoScroll(0);
}

void TDataSet::Last()
{
    RequireActive(this);
    CheckBrowseMode();
    // In grid mode a large source gives its last rows only, not every row.
    if (m_windowSize > 0 && !m_allFetched && CanReadWindows()) {
        const int total = SourceRecordCount();
        // A jump pays only when the end lies more than a window beyond the rows held. With 400
        // rows held from 0 and a window of 400, a source of 10000 jumps to 9600, while one of 800
        // is simply read on.
        if (total > m_windowStart + int(m_rows.size()) + m_windowSize)
            LoadWindow(total - m_windowSize);
    }
    FetchAll();
    m_eof = true;
    m_bof = m_rows.empty();
    if (!m_rows.empty())
        DoScroll(int(m_rows.size()) - 1);
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

void TDataSet::MoveBy(int distance)
{
    RequireActive(this);
    CheckBrowseMode();
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (distance == 0)
        return;
    int target = m_current + distance;
    if (distance > 0) {
        EnsureFetched(target);
        const int last = int(m_rows.size()) - 1;
        // Only a move past the last row sets m_eof; the cursor stays on that row. With rows 0 to
        // 9, Next on row 9 aims at 10, sets m_eof and stays on 9.
        m_eof = target > last;
        m_bof = false;
        target = std::min(target, last);
    } else {
        if (target < 0 && m_windowStart > 0) {
            // Above the window: read the rows around the target.
            const int position = std::max(0, m_windowStart + target);
            LoadWindow(position - m_windowSize / 2);
            target = position - m_windowStart;
        }
        m_bof = target < 0;
        m_eof = false;
        target = std::max(target, 0);
    }
    DoScroll(target);
}

void TDataSet::SetRecNo(int recNo)
{
    RequireActive(this);
    CheckBrowseMode();
    // In grid mode a record beyond the rows held comes with the rows around
    // it, not with every row before it.
    if ((m_windowed || (m_windowSize > 0 && CanReadWindows())) && recNo >= 1
        && (recNo - 1 < m_windowStart || recNo - 1 >= m_windowStart + int(m_rows.size()))) {
        GoToSourceRow(recNo - 1);
        return;
    }
    // From here on the number counts within the rows held.
    recNo -= m_windowStart;
    EnsureFetched(recNo - 1);
    // A number out of range goes to the nearest row: 500 with 120 rows gives row 119, 0 gives row
    // 0. Without rows the result is -1 and nothing happens.
    const int target = std::min(std::max(recNo, 1), int(m_rows.size())) - 1;
    if (target < 0)
        return;
    m_bof = m_eof = false;
    DoScroll(target);
}

void TDataSet::SetCurrentRow(int row)
{
    // Choosing the row that is being edited must not end its edit.
    if (!Active() || (Editing() && row == m_current))
        return;
    const int before = int(m_rows.size());
    // Remembered beforehand, because CheckBrowseMode resets m_insertRow. If an untouched insert at
    // row 2 is dropped, a chosen row 5 is row 4 afterwards.
    const int insertRow = m_insertRow;
    CheckBrowseMode();
    // A cancelled empty insert took its row away.
    if (int(m_rows.size()) < before && insertRow >= 0 && row > insertRow)
        --row;
    EnsureFetched(row);
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_bof = m_eof = false;
    DoScroll(row);
}

// Searches the rows held for an exact match and, unlike FindRow, never fetches.
int TDataSet::HeldRowOf(const QList<TField*>& fields, const QVariantList& values) const
{
    for (int row = 0; row < int(m_rows.size()); ++row) {
        bool all = true;
        for (int i = 0; i < fields.size() && all; ++i)
            all = Matches(fields[i], RowValue(row, fields[i]->Index()), values[i], 0);
        if (all)
            return row;
    }
    return -1;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, int options)
{
    RequireActive(this);
    CheckBrowseMode();
    // In grid mode the source names the row's position: the rows before it
    // are not fetched (exact values of data fields only).
    QList<TField*> fields;
    QVariantList keys;
    if (m_windowSize > 0 && options == 0 && CanReadWindows() && LocateKeys(this, keyFields, keyValues, &fields, &keys)
        && std::all_of(fields.cbegin(), fields.cend(),
                       [](const TField* f) { return f->FieldKind == TFieldKind::fkData; })) {
        int row = HeldRowOf(fields, keys);
        if (row < 0) {
            QStringList parts;
            QVariantMap params;
            for (int i = 0; i < fields.size(); ++i) {
                const QString column = IBIdentifier(fields[i]->FieldName);
                // In SQL a comparison with null by "=" is never true, so nulls need their own
                // form. Other values go in as parameters: ID 7 with a null NAME gives a condition
                // like "ID = :KC_LOCATE_0 and NAME is null".
                if (IsNullFieldValue(keys[i])) {
                    parts << column + QStringLiteral(" is null");
                } else {
                    const QString name = QStringLiteral("KC_LOCATE_%1").arg(i);
                    parts << column + QStringLiteral(" = :") + name;
                    params.insert(name, keys[i]);
                }
            }
            // Stays at -2 when SourceRowOf throws an error that is passed over here, which leads
            // on to the search row by row.
            int position = -2;
            try {
                position = SourceRowOf(parts.join(QStringLiteral(" and ")), params, 0);
            } catch (const EIBError& e) {
                // A source the database cannot read as rows of a statement
                // (columns of the same name) is searched row by row; a
                // search stopped by the user ends here.
                if (e.HasCode(IBCodes::Cancelled))
                    throw;
            }
            if (position == -1)
                return false;
            if (position >= 0) {
                // Positions moved meanwhile (another workplace): the row may
                // stand elsewhere in the window read.
                if (GoToSourceRow(position))
                    row = HeldRowOf(fields, keys);
                if (row < 0)
                    return false;
            }
        }
        if (row >= 0) {
            m_bof = m_eof = false;
            DoScroll(row);
            return true;
        }
    }
    // Reached with options, with calculated fields, without windows, or when the source could not
    // name a position.
    int row = FindRow(this, keyFields, keyValues, options);
    if (row < 0 && m_windowStart > 0) {
        // Not in the window: search again from the head of the source.
        LoadWindow(0);
        row = FindRow(this, keyFields, keyValues, options);
        // LoadWindow left no current row, so a search without a result ends on the first row of
        // the source.
        if (row < 0 && !m_rows.empty()) {
            DoScroll(0);
            return false;
        }
    }
    if (row < 0)
        return false;
    m_bof = m_eof = false;
    DoScroll(row);
    return true;
}

// Neither moves the cursor nor ends an edit. Without a matching row the result is an invalid
// value.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultField)
{
    RequireActive(this);
    const int row = FindRow(this, keyFields, keyValues, 0);
    return row < 0 ? QVariant() : m_rows[size_t(row)].value(FieldByName(resultField)->Index());
}

// --- editing

void TDataSet::Edit()
{
    RequireActive(this);
    if (Editing())
        return;
    // There is no record to change in an empty dataset, so editing starts a new one.
    if (m_rows.empty()) {
        Insert();
        return;
    }
    if (!CanModify())
        FailCannotModify();
    Fire(BeforeEdit, this);
    // Changes go into this copy; the row in m_rows stays as it was until Post, which is why
    // cancelling has nothing to restore. The second copy gives InternalPost and OldValue the
    // values from before.
    m_buffer = m_rows[size_t(m_current)];
    m_oldBuffer = m_buffer;
    m_modified = false;
    SetState(TDataSetState::dsEdit);
    Fire(AfterEdit, this);
}

void TDataSet::Insert() { InsertAt(false); }

void TDataSet::Append() { InsertAt(true); }

// Puts an empty row before the current one, or behind the last row held, and makes it current.
// Typed values go into the buffer; the row only keeps the place, so that row numbers agree with
// the views.
void TDataSet::InsertAt(bool append)
{
    RequireActive(this);
    CheckBrowseMode();
    if (!CanModify())
        FailCannotModify();
    Fire(BeforeInsert, this);
    Fire(BeforeScroll, this);
    const int row = append ? int(m_rows.size()) : std::max(m_current, 0);
    m_rows.insert(m_rows.begin() + row, QVariantList(FieldCount()));
    m_heldChanged = true;
    ForgetKnownRows();
    // DiscardEdit removes exactly this row when the insert is given up.
    m_insertRow = row;
    m_current = row;
    m_buffer = QVariantList(FieldCount());
    m_oldBuffer.clear();
    m_bof = m_eof = false;
    SetState(TDataSetState::dsInsert);
    if (!Silenced()) {
        emit rowInserted(row);
        emit currentChanged(row);
    }
    try {
        Fire(OnNewRecord, this);
    } catch (...) {
        // A new-record handler that fails takes the insert back, so the dataset is in browse state
        // again when the error reaches the caller.
        DiscardEdit();
        throw;
    }
    // Defaults set by the new-record handler are no change of the user's.
    m_modified = false;
    Fire(AfterInsert, this);
    Fire(AfterScroll, this);
}

// Hands the buffer to InternalPost and takes what it returns as the new row. The handlers and
// InternalPost may throw; up to that point neither the row nor the state has changed.
void TDataSet::Post()
{
    RequireActive(this);
    if (!Editing())
        return;
    // Editors hand over what they hold and have not written yet.
    emit updateRecord();
    Fire(BeforePost, this);
    // Read now, because the state is back to browse before the end of this method.
    const bool inserting = m_state == TDataSetState::dsInsert;
    const int row = m_current;
    // On an error the dataset stays in its state with the values typed.
    QVariantList stored = InternalPost(inserting ? QVariantList() : m_oldBuffer.mid(0, m_dataFieldCount),
                                       m_buffer.mid(0, m_dataFieldCount));
    // The data values come from InternalPost, cut or filled to the number of data fields; the
    // calculated values of the buffer follow until CalcRow renews them.
    stored.resize(m_dataFieldCount);
    stored.append(m_buffer.mid(m_dataFieldCount));
    m_rows[size_t(row)] = std::move(stored);
    // A value of the order may have changed: the rows' positions are no
    // longer sure.
    m_heldChanged = true;
    ForgetKnownRows();
    m_buffer.clear();
    m_oldBuffer.clear();
    m_insertRow = -1;
    m_modified = false;
    // Comes after the row is stored: from here on RowValue reads the row again and no longer the
    // buffer, which is already empty.
    SetState(TDataSetState::dsBrowse);
    CalcRow(row);
    // While rows are still to come, the source may deliver this record again; TakeRows skips it by
    // this key.
    if (!m_allFetched && !KeyFields.isEmpty())
        m_postedKeys.append(KeyString(KeyValuesOf(row)));
    if (!Silenced())
        emit rowChanged(row);
    Fire(AfterPost, this);
}

// Ends an edit or insert without asking and without the cancel handlers. Close, DropRows and
// LoadWindow use it where the rows are about to go anyway; in browse state it does nothing.
void TDataSet::DiscardEdit()
{
    if (m_state == TDataSetState::dsInsert) {
        const int row = m_insertRow;
        m_rows.erase(m_rows.begin() + row);
        m_insertRow = -1;
        // Back on the row that was current before the insert (the last one
        // after an append).
        m_current = m_rows.empty() ? -1 : std::min(row, int(m_rows.size()) - 1);
        m_buffer.clear();
        m_modified = false;
        SetState(TDataSetState::dsBrowse);
        if (!Silenced()) {
            emit rowRemoved(row);
            emit currentChanged(m_current);
        }
    } else if (m_state == TDataSetState::dsEdit) {
        m_buffer.clear();
        m_oldBuffer.clear();
        m_modified = false;
        SetState(TDataSetState::dsBrowse);
        if (!Silenced())
            emit rowChanged(m_current);
    }
}

void TDataSet::Cancel()
{
    if (!Editing())
        return;
    // DiscardEdit changes the state, so it is remembered here. Only giving up an insert changes
    // the current record, hence the scroll handlers for that case alone.
    const bool inserting = m_state == TDataSetState::dsInsert;
    Fire(BeforeCancel, this);
    if (inserting)
        Fire(BeforeScroll, this);
    DiscardEdit();
    Fire(AfterCancel, this);
    if (inserting)
        Fire(AfterScroll, this);
}

void TDataSet::Delete()
{
    RequireActive(this);
    // An unposted record is not in the source yet, so cancelling it is enough.
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_rows.empty())
        Fail(PlatformTr(QStringLiteral("Die Datenmenge ist leer.")));
    if (!CanModify())
        FailCannotModify();
    Fire(BeforeDelete, this);
    Fire(BeforeScroll, this);
    const int row = m_current;
    // The source comes first: if it throws, the row stays. It receives the stored values, not
    // those typed in an open edit.
    InternalDelete(m_rows[size_t(row)].mid(0, m_dataFieldCount));
    m_heldChanged = true;
    ForgetKnownRows();
    if (m_state == TDataSetState::dsEdit) {
        m_buffer.clear();
        m_oldBuffer.clear();
        m_modified = false;
        SetState(TDataSetState::dsBrowse);
    }
    m_rows.erase(m_rows.begin() + row);
    if (!Silenced())
        emit rowRemoved(row);
    // If the last row held was deleted, its follower is read: with 10 rows held and row 9 deleted,
    // it fetches until row 9 exists again or the source ends. The cursor then stands on the
    // follower, or on the new last row.
    EnsureFetched(row);
    m_current = m_rows.empty() ? -1 : std::min(row, int(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.empty();
    if (!Silenced())
        emit currentChanged(m_current);
    Fire(AfterDelete, this);
    Fire(AfterScroll, this);
}

// Opens the source again and returns to the same record by its key, or to the same row number when
// the key is gone or there is none. A changed record is posted first.
void TDataSet::Refresh()
{
    if (!Active())
        return;
    CheckBrowseMode();
    const QString key = KeyFields.isEmpty() || m_current < 0 ? QString() : KeyString(KeyValuesOf(m_current));
    const int oldRow = m_current;
    const bool windowed = m_windowed;
    const int windowStart = m_windowStart;
    // Looks for the key no further than the rows held before.
    const int searchLimit = std::max(int(m_rows.size()), oldRow + 1);
    bool kept = false;
    ++m_sourceGeneration;
    ForgetKnownRows();
    {
        ControlsOff off(this);
        // The state stays as it is while the source is closed and opened again; views get a single
        // dataReset at the end of the block.
        InternalClose();
        InternalOpen();
        // A window is read again at its place.
        if (windowed)
            LoadWindow(windowStart);
        else
            DropRows();
        if (!key.isNull()) {
            const QList<int> indexes = FieldIndexes(this, KeyFields);
            for (int row = 0; !kept; ++row) {
                // Ends the search once the rows held are used up and either the limit is reached,
                // the source has ended or a fetch adds nothing.
                if (row >= int(m_rows.size()) && (row >= searchLimit || m_allFetched || FetchMore(0) == 0))
                    break;
                if (row < int(m_rows.size()) && KeyString(Pick(m_rows[size_t(row)], indexes)) == key) {
                    m_current = row;
                    kept = true;
                }
            }
        }
        if (!kept && oldRow >= 0) {
            EnsureFetched(oldRow);
            m_current = m_rows.empty() ? -1 : std::min(oldRow, int(m_rows.size()) - 1);
        }
        m_bof = m_current <= 0;
        m_eof = m_rows.empty();
    }
    Fire(AfterRefresh, this);
    // The scroll handler runs only when the former record was not found again and another one is
    // current.
    if (!kept && m_current >= 0)
        Fire(AfterScroll, this);
}

void TDataSet::RecalcFields()
{
    if (!Active() || !OnCalcFields || FieldCount() == m_dataFieldCount)
        return;
    for (int row = 0; row < int(m_rows.size()); ++row) {
        // The record being edited keeps its buffer; its row follows on post.
        if (Editing() && row == m_current)
            continue;
        CalcRow(row);
        if (!Silenced())
            emit rowChanged(row);
    }
}

void TDataSet::CheckBrowseMode()
{
    if (!Editing())
        return;
    // Must come before m_modified is read: an editor that writes its value now makes the record a
    // changed one. If Post then throws, the error also stops the move that called this.
    emit updateRecord();
    // As in the classic dataset: a changed record is posted, an untouched
    // one (an insert with only its defaults) is dropped.
    if (m_modified)
        Post();
    else
        Cancel();
}

// --- fields

TField* TDataSet::FindField(const QString& name) const
{
    // Case does not matter, and the first match wins. Without a match the result is null, where
    // FieldByName throws.
    for (TField* f : m_fields)
        if (f->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        Fail(PlatformTr(QStringLiteral("Feld '%1' nicht gefunden.")).arg(name));
    return f;
}

TField* TDataSet::AddCalculatedField(const QString& name, TFieldType type, int size)
{
    // Rows already held have one place per field, so the fields may change only while no rows are
    // there.
    if (Active())
        Fail(PlatformTr(QStringLiteral("Felder können nur bei geschlossener Datenmenge hinzugefügt werden.")));
    auto* f = new TField(this, name, type, TFieldKind::fkCalculated, size);
    f->m_index = int(m_fields.size());
    m_fields.append(f);
    return f;
}

TField* TDataSet::AddDataField(const QString& name, TFieldType type, int size, bool required)
{
    if (Active())
        Fail(PlatformTr(QStringLiteral("Felder können nur bei geschlossener Datenmenge hinzugefügt werden.")));
    auto* f = new TField(this, name, type, TFieldKind::fkData, size);
    f->Required = required;
    // Data fields come first; the calculated ones follow them.
    m_fields.insert(m_dataFieldCount++, f);
    // The calculated fields have moved up by one: with two data fields and one calculated field,
    // the new field gets index 2 and the calculated one goes from 2 to 3.
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = i;
    return f;
}

void TDataSet::ClearFields()
{
    // Only the data fields go; the calculated ones stay and are numbered from 0. The old fields
    // are deleted last, when m_fields no longer names them.
    const QList<TField*> gone = m_fields.mid(0, m_dataFieldCount);
    m_fields.remove(0, m_dataFieldCount);
    m_dataFieldCount = 0;
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = i;
    qDeleteAll(gone);
}

// --- controls

void TDataSet::DisableControls()
{
    // Calls nest. Only the outermost one forgets an earlier pending reset, so an inner block
    // cannot lose one noted outside it.
    if (m_disableCount++ == 0)
        m_resetPending = false;
}

void TDataSet::EnableControls()
{
    // A call without a matching DisableControls is ignored, so the count never goes below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_resetPending) {
        m_resetPending = false;
        emit dataReset();
    }
}

QVariant TDataSet::RowValue(int row, int field) const
{
    if (row < 0 || row >= int(m_rows.size()) || field < 0)
        return {};
    // The record being edited shows its buffer, every other row what is stored. Rows or fields out
    // of range give an invalid value.
    const QVariantList& r = Editing() && row == m_current ? m_buffer : m_rows[size_t(row)];
    return r.value(field);
}

// ------------------------------------------------------------- TDataSource

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    emit dataSetChanged();
}

int TDataSet::SourceRecordCount(int atMost)
{
    // Counts by reading: all rows, or only until atMost are held, the source ends or a fetch adds
    // nothing.
    if (atMost < 0)
        FetchAll();
    else
        while (RecordCount() < atMost && !AllFetched() && FetchMore(atMost - RecordCount()) > 0) {
        }
    // With 500 rows held and atMost 100 the result is 100.
    return atMost < 0 ? RecordCount() : std::min(RecordCount(), atMost);
}

