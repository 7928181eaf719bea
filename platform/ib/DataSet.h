#pragma once
// Datasets with the semantics of a classic desktop dataset, on which every
// window's data handling is written: a cursor over rows, a current record,
// the states inactive/browse/edit/insert, fields with typed access, display
// labels and formats, calculated fields, and the events windows hook into.
//
// TDataSet holds the rows and the cursor; the database datasets (IBTable,
// IBQuery in IBQuery.h) fetch rows on demand and write posted records by
// their key; TMemTable (MemTable.h) keeps its rows in memory. The values
// of fields are read and shown by FieldValues.h.
#include "platform/ib/FieldValues.h"

#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QDateTime;
class TDataSet;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TFieldKind { fkData, fkCalculated, fkLookup };

// One column of a dataset. Owned by its dataset; valid while the dataset's
// field list is unchanged (fields are made when the dataset first opens, or
// added before that as calculated fields).
class TField : public QObject {
    Q_OBJECT
public:
    TField(TDataSet* dataSet, const QString& name, TFieldType type, TFieldKind kind, int size);

    TDataSet* DataSet() const { return m_dataSet; }
    int Index() const { return m_index; }

    QString FieldName;
    QString DisplayLabel;     // column caption; the field name when empty
    QString DisplayFormat;    // number or date format, e.g. "#,##0.00", "dd.MM.yyyy"
    int DisplayWidth = 0;     // characters; 0 = from the size
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    TFieldType DataType = TFieldType::ftUnknown;
    TFieldKind FieldKind = TFieldKind::fkData;
    int Size = 0;             // characters of a text field; decimals of a fixed-point one
    // The decimals a fixed-point field holds its values at (its Size, 4
    // where none is given); 0 for other types.
    int Scale() const;
    QString Origin;           // table.column the field comes from, where known

    QString DisplayName() const { return DisplayLabel.isEmpty() ? FieldName : DisplayLabel; }

    // The value of the current record (the edit buffer in edit or insert
    // state). Reading a field of an empty dataset gives a null value.
    QVariant Value() const;
    // Writes into the current record. Outside edit/insert state this raises
    // an error, except for calculated fields inside OnCalcFields.
    void SetValue(const QVariant& value);
    QVariant OldValue() const; // value before the edit started

    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    int AsInteger() const;
    qlonglong AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    void SetAsString(const QString& v);
    void SetAsInteger(int v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsDateTime(const QDateTime& v) { SetValue(v); }

    // The value as shown: DisplayFormat applied (German number and date
    // formats), memo first line untouched, null as empty text.
    QString DisplayText() const;
    // The same for any value of this field (grids show every row, not only
    // the current one).
    QString DisplayTextOf(const QVariant& value) const;

    // Called after SetValue changed the value of the current record.
    std::function<void(TField*)> OnChange;

private:
    friend class TDataSet;
    TDataSet* m_dataSet;
    int m_index = -1;
};

// Options of Locate.
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

// A row of the source whose position there is known (from 0): the values of
// its data fields. A database dataset reads the rows next to such a row by
// the values of its order instead of counting off the rows before them.
struct TSourceRow {
    int Position = -1;
    QVariantList Values;
};

// Where a record stood in its source: its position (from 0) and the values
// of its data fields by their names in upper case. Taken before the source
// is opened again (Place), to come back to the record (ReturnToPlace).
struct TRowPlace {
    int Position = -1;
    QVariantMap Values;
    bool IsValid() const { return Position >= 0; }
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    using Event = std::function<void(TDataSet*)>;

    // --- state
    TDataSetState State() const { return m_state; }
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void Open();
    void Close();
    void SetActive(bool on) { on ? Open() : Close(); }
    // Counts the times the source was opened, read again or closed (Open,
    // Refresh, Close): what was learned about the source under an earlier
    // number (a count taken elsewhere) belongs to rows no longer shown.
    int SourceGeneration() const { return m_sourceGeneration; }
    bool Editing() const { return m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert; }
    bool Modified() const { return m_modified; }

    // --- navigation; rows are numbered from 1 (RecNo), the model from 0
    void First();
    void Last();  // fetches all rows; in grid mode reads the last rows only
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    int RecNo() const;              // position in the source, from 1; 0 when empty
    void SetRecNo(int recNo);       // fetches (or reads a window) as needed
    int RecordCount() const;        // rows fetched so far
    bool AllFetched() const { return m_allFetched; }
    // Fetches up to count further rows; returns how many came. A count of 0
    // or less fetches one block as the source reads it per round trip.
    // Asked again while its fetch runs (from an event handled meanwhile, as
    // the fetch of long work lets the event loop run) it fetches nothing:
    // the cursor serves one fetch at a time.
    int FetchMore(int count);
    // Whether a fetch of the dataset is running.
    bool Fetching() const { return m_fetching > 0; }
    // Grid mode: reads up to count rows (a block when count <= 0) of the
    // source before the first row held and puts them in front. The rows
    // held stay about a window: beyond the window and a block of earlier
    // rows, rows at the tail are let go of (rowsLetGo), to be read again as
    // the list scrolls there; the current record stays, unless it was among
    // them: then the last row kept is current. Returns how many came; 0 at
    // the head of the source or while a record is being edited.
    int FetchEarlier(int count);
    void FetchAll();
    // Rows fetched as the dataset opens or is read again: 0 (the default)
    // fetches one block. A list sets the rows of its first screen, so that a
    // selective filter does not search further than the screen shows; the
    // rest comes as the list scrolls.
    int OpenFetchCount = 0;
    // How many rows the source holds, fetched or not; with atMost >= 0 no
    // more than that (enough to tell whether a result exceeds a limit). A
    // database dataset asks the database; the default fetches and counts.
    virtual int SourceRecordCount(int atMost = -1);
    // Grid mode: with a window size, a dataset whose source can read a part
    // of its rows (a database dataset) holds about that many rows of a large
    // source at a time: Last reads the tail, GoToSourceRow the rows around a
    // position, First the head again. 0 (the default) holds every row fetched.
    void SetWindowSize(int rows) { m_windowSize = rows > 0 ? rows : 0; }
    int WindowSize() const { return m_windowSize; }
    // Position in the source of the first row held (0 unless a window was read).
    int WindowStart() const { return m_windowStart; }
    // Position (from 0, in the source's order) of the first row at or after
    // from whose columns meet an SQL condition (values as parameters); -1
    // when there is none, -2 when the source cannot tell.
    virtual int SourceRowOf(const QString& condition, const QVariantMap& params, int from);
    // Makes the row at a source position current; false when there is none.
    bool GoToSourceRow(int position);
    // The place of the current record; invalid when there is none.
    TRowPlace Place() const;
    // Makes current again the record of a place taken before the source was
    // opened again on the same rows (a refresh stopped by the user, a list
    // put back as it was): by its key among the rows held, else, in grid
    // mode, with the rows around its former position, read next to it by
    // the values of the order instead of counting off the rows before it
    // (positions taken for the same as before). False when the record is not
    // found there (gone, or moved by changes of others): the dataset stands
    // at its former position then, or where it stood.
    bool ReturnToPlace(const TRowPlace& place);
    // Searches the rows (fetching as needed) for values of one or more
    // fields ("A;B" with a list of values) and makes the first match current.
    // In grid mode (a window size) a source that can name its rows' positions
    // is asked for the row's position, for exact values of data fields: the
    // rows before it are not fetched.
    bool Locate(const QString& keyFields, const QVariant& keyValues, int options = 0);
    // The value of resultField in the first row where keyFields match, without moving.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultField);

    // --- editing
    void Edit();
    void Insert();   // a new record before the current one
    void Append();   // a new record at the end
    void Post();
    void Cancel();
    void Delete();
    // Reads the rows again and keeps the current record (by its key values,
    // else by its position).
    void Refresh();
    // Computes the calculated fields of the rows held again, where what they
    // are computed from changed outside the rows; the views keep their
    // place and any open editor.
    void RecalcFields();
    // Posts a pending edit or insert.
    void CheckBrowseMode();
    bool CanModify() const { return !ReadOnly && CanModifyImpl(); }

    bool ReadOnly = false;

    // --- fields
    const QList<TField*>& Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    TField* FindField(const QString& name) const; // case-insensitive; null when missing
    TField* FieldByName(const QString& name) const; // raises an error when missing
    // Adds a calculated field (filled by OnCalcFields); before the first Open.
    TField* AddCalculatedField(const QString& name, TFieldType type, int size = 0);
    // The key that identifies a row: the table's primary key, else its first
    // unique index; empty when the dataset has none.
    QStringList KeyFields;

    // --- controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    // While the controls are disabled: the views are told of a reset when
    // they are enabled again (true). False when they are enabled.
    bool ResetWhenEnabled() { return Silenced(); }

    // The rows taken from the source so far, over every opening (what tests
    // count to see how much a step reads).
    qint64 FetchedRows() const { return m_fetchedRows; }

    // --- row access for views (0-based rows, fetched rows only)
    QVariant RowValue(int row, int field) const;
    int CurrentRow() const { return m_current; } // -1 when empty
    void SetCurrentRow(int row);                  // posts a pending edit first

    // --- events (plain callbacks, like the handlers a window assigns)
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeEdit, AfterEdit, BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll, AfterRefresh;
    Event OnCalcFields;

    // A value that tells the views and the save-on-change hook which
    // dataset a control stands for; free for windows to use.
    QString Name;

signals:
    // For views and bindings. Not emitted while controls are disabled;
    // EnableControls emits dataReset once instead.
    void dataReset();                 // opened, closed, refreshed: everything changed
    void rowsFetched(int first, int last);
    void rowsPrepended(int count);    // count rows came in front of row 0
    void rowsLetGo(int first);        // the rows from first to the last were let go of
    void rowChanged(int row);         // values of a row changed (edit, post, cancel)
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);     // the cursor moved
    void stateChanged(TDataSetState state);
    void fieldChanged(TField* field); // a value of the current record was set
    // Before a post (and CheckBrowseMode): editors that hold a value they have
    // not written yet write it now. Emitted while controls are disabled too.
    void updateRecord();

protected:
    // --- what a concrete dataset provides
    // Opens the source and (first time) declares the data fields by AddDataField.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Appends up to count rows (data field values in field order) to rows;
    // returns false when the source has no more rows.
    virtual bool InternalFetch(int count, std::vector<QVariantList>& rows) = 0;
    // Writes a posted record. oldValues is empty for an insert. Returns the
    // row as the source holds it now (values set by the database included).
    virtual QVariantList InternalPost(const QVariantList& oldValues, const QVariantList& newValues) = 0;
    virtual void InternalDelete(const QVariantList& values) = 0;
    virtual bool CanModifyImpl() const { return true; }
    // Whether the source can read rows at any position (InternalFetchWindow).
    virtual bool CanReadWindows() const { return false; }
    // Appends up to count rows (a block when count <= 0) from position skip
    // of the source; returns false when the source has no more rows there.
    virtual bool InternalFetchWindow(int skip, int count, std::vector<QVariantList>& rows);

    // Rows of the source whose positions are known for this opening: rows
    // once held that a window read let go of, and rows the source named
    // (NoteKnownRow). Forgotten when the source is opened or read again, and
    // when a record is posted or deleted (positions may have moved).
    const std::vector<TSourceRow>& KnownRows() const { return m_knownRows; }
    void NoteKnownRow(int position, const QVariantList& values);
    // Whether the rows held were read at this opening of the source, in its
    // order, with nothing posted or deleted among them since: their
    // positions are those of the source (WindowStart on).
    bool HeldRowsInPlace() const { return m_heldGeneration == m_sourceGeneration && !m_heldChanged && !Editing(); }

    TField* AddDataField(const QString& name, TFieldType type, int size, bool required = false);
    bool HasFields() const { return !m_fields.isEmpty(); }
    // Removes the data fields (calculated fields stay); while inactive.
    void ClearFields();
    // Drops the rows held and reads them from the source again (the source
    // stays open; views get dataReset).
    void DropRows();
    int DataFieldCount() const { return m_dataFieldCount; }

private:
    friend class TField;
    void SetState(TDataSetState s);
    void EnsureFetched(int row);
    void CalcRow(int row);
    void DoScroll(int row);
    QVariantList KeyValuesOf(int row) const;
    // True while controls are disabled; remembers that the views need a reset.
    bool Silenced();
    void InsertAt(bool append);
    // Replaces the rows held by those from position start of the source;
    // no row is current afterwards.
    void LoadWindow(int start);
    // Takes fetched rows into the rows held; returns how many were taken.
    int TakeRows(std::vector<QVariantList>& fetched);
    // Leaves edit or insert state without writing (an inserted row goes).
    void DiscardEdit();
    // Empties the rows held.
    void LetGoOfRows();
    // The rows held were read anew from the source (at this opening).
    void HeldRowsRead();
    // Forgets the rows of known positions.
    void ForgetKnownRows();
    // Notes the current, first and last rows held as known rows, before a
    // window read lets go of them.
    void NoteHeldRows();
    // The row where the fields have the values, among the rows held (no
    // fetch); -1 when none.
    int HeldRowOf(const QList<TField*>& fields, const QVariantList& values) const;

    TDataSetState m_state = TDataSetState::dsInactive;
    QList<TField*> m_fields;
    int m_dataFieldCount = 0;
    std::vector<QVariantList> m_rows;   // data + calculated values
    QVariantList m_buffer;              // edit/insert buffer
    QVariantList m_oldBuffer;
    int m_current = -1;
    int m_insertRow = -1;               // row of a pending insert
    bool m_eof = true, m_bof = true;
    bool m_allFetched = false;
    int m_fetching = 0;
    int m_windowSize = 0;
    int m_windowStart = 0;
    bool m_windowed = false;            // the rows held came from window reads
    bool m_modified = false;
    bool m_inCalc = false;
    int m_disableCount = 0;
    int m_sourceGeneration = 0;
    bool m_resetPending = false;
    // Keys of rows written while the source still had rows to deliver: an
    // open cursor may meet them again, and they are held already.
    QStringList m_postedKeys;
    qint64 m_fetchedRows = 0;
    std::vector<TSourceRow> m_knownRows;
    int m_heldGeneration = -1;
    bool m_heldChanged = false;
};

// The link between a dataset and the views and editors that show it (the
// "_Data" sources of the data modules).
// The dataset's controls disabled while a block runs, enabled again however
// the block is left.
class TControlsOff {
public:
    explicit TControlsOff(TDataSet* dataSet) : m_dataSet(dataSet) { m_dataSet->DisableControls(); }
    ~TControlsOff() { m_dataSet->EnableControls(); }
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;

private:
    TDataSet* m_dataSet;
};

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr) : QObject(parent) {}
    TDataSource(TDataSet* dataSet, QObject* parent = nullptr) : QObject(parent), m_dataSet(dataSet) {}
    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    QString Name;
signals:
    void dataSetChanged();

private:
    QPointer<TDataSet> m_dataSet;
};
