#pragma once
// The database datasets: a table with a filter text, a query with
// parameters, and a stored procedure. All work in one transaction (the
// program's one transaction, see IBDatabase.h) and fetch rows as they are
// needed, never all at once for a large table.
#include <QHash>
#include <QPointer>
#include "platform/ib/DataSet.h"

class IBDatabase;
class IBTransaction;
class IBSQL;

// A parameter of a query or procedure.
class TParam {
public:
    QString Name;
    QVariant Value;
    void SetValue(const QVariant& v) { Value = v; }
    void SetAsString(const QString& v) { Value = v; }
    void SetAsInteger(int v) { Value = v; }
    void SetAsFloat(double v) { Value = v; }
    void SetAsDate(const QDate& v);
    void SetAsDateTime(const QDateTime& v) { Value = v; }
    void Clear() { Value = QVariant(); }
    QString AsString() const { return Value.toString(); }
    int AsInteger() const { return Value.toInt(); }
    double AsFloat() const { return Value.toDouble(); }
    bool IsNull() const { return !Value.isValid() || Value.isNull(); }
};

// A value that another workplace committed after this record was read and
// that a post would overwrite with another one.
struct TPostConflict {
    const TField* Field;
    QVariant Theirs; // what the database holds now
    QVariant Mine;   // what this record would write
};
// Asks the user which value stays ("Ja": this one, "Nein": the other
// workplace's); true to write this record's value.
bool AskPostConflict(const TPostConflict& iConflict);

// A column of a select's order ("NAME" or "KC_SEARCH.KC_HIT" as written,
// or quoted) and its direction.
struct TOrderColumn {
    QString Column;
    bool Descending = false;
};

// Counts the rows of a select with its parameters in the transaction,
// fetching none; with atMost >= 0 no more than that (the database stops
// counting there).
int IBCountRows(IBTransaction* tr, const QString& select, const QList<TParam>& params, int atMost = -1);

class IBCustomDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit IBCustomDataSet(QObject* parent = nullptr);
    ~IBCustomDataSet() override;

    IBDatabase* Database = nullptr;
    IBTransaction* Transaction = nullptr; // the database's default transaction when null

    IBTransaction* ActiveTransaction() const;

    // Rows fetched per round trip as views ask for more.
    int FetchBlock = 256;

    // Counts the rows of the open select in the database, without fetching them.
    int SourceRecordCount(int atMost = -1) override;
    // The open select and its parameters (empty when closed), e.g. for a
    // count on another connection (IBBackgroundCount.h).
    QString OpenSelectSQL() const { return m_selectSql; }
    QList<TParam> OpenSelectParams() const { return m_selectParams; }
    // The rows of the open select for counting them: without its order
    // where the dataset knows it (a count needs none, and the order makes
    // the database walk an index).
    QString CountSelectSQL() const { return m_countSql; }
    // Rows this dataset inserted (+1) and deleted (-1): all of them, and
    // those its transaction has not committed yet (another connection does
    // not see them).
    int PostedRows() const { return m_postedRows; }
    int UncommittedRows() const { return m_uncommittedRows; }
    int SourceRowOf(const QString& condition, const QVariantMap& params, int from) override;
    // The rows of the open select as counted beside for this opening (what
    // IBBackgroundCount found, the rows posted here until then included):
    // where the source ends is then known without counting it again.
    void NoteSourceRecordCount(int count);

    // Decides a post's conflict with another workplace's change (true: write
    // this record's value); AskPostConflict when not set. A post writes the
    // changed columns only, so other workplaces' changes of the other
    // columns stay.
    std::function<bool(const TPostConflict&)> OnPostConflict;

protected:
    void InternalClose() override;
    bool InternalFetch(int count, std::vector<QVariantList>& rows) override;
    QVariantList InternalPost(const QVariantList& oldValues, const QVariantList& newValues) override;
    void InternalDelete(const QVariantList& values) override;
    bool CanModifyImpl() const override;
    bool CanReadWindows() const override { return !m_selectSql.isEmpty(); }
    bool InternalFetchWindow(int skip, int count, std::vector<QVariantList>& rows) override;

    // Runs the select and declares the fields from its columns; countSql,
    // when given, selects the same rows without their order, and order is
    // that order (what the select's "order by" names), where known.
    void OpenSelect(const QString& sql, const QList<TParam>& params, const QString& countSql = QString(),
                    const QList<TOrderColumn>& order = {});
    // The table that posts and deletes write; empty = read-only dataset.
    virtual QString UpdateTableName() const = 0;
    // Whether an index of the source reads its rows in that order without
    // sorting them first: the rows next to a row of known position are then
    // read by the order's values instead of counting off the rows before
    // them. None by default.
    virtual bool IndexServesOrderOf(const QList<TOrderColumn>& order) const;

private:
    void LoadKeyFields();
    // Of the changed columns (field indexes), those to write: a column that
    // another workplace changed meanwhile to another value is written only
    // when OnPostConflict says so.
    QList<int> KeepOrOverwrite(const QVariantList& oldValues, const QVariantList& newValues,
                               const QList<int>& changed);
    // The order of the open select as a key of its rows: its columns, each
    // a data field of the dataset that is never null, among them every key
    // field, so that each row has its own place (empty when the order is
    // not known to be such a key).
    QList<TOrderColumn> OrderKey() const;
    // The values of the order's columns in the row at a source position
    // (from the rows held, else asked of the database); empty when there
    // is no such row.
    QVariantList OrderValuesAt(const QList<TOrderColumn>& order, int position);
    // The order's values of a row of data field values.
    QVariantList OrderValuesOf(const QList<TOrderColumn>& order, const QVariantList& row) const;
    // Reads count rows of the window from position skip by the order's
    // values of a row of known position next to them (held, noted or the
    // end of the source); false when there is none or the order is not
    // served by an index (the rows are then counted off). *more: whether
    // rows follow the window.
    bool ReadWindowByOrder(int skip, int count, std::vector<QVariantList>& rows, bool* more);
    // Up to count rows next to the row with the order's values, reading
    // forward (after it; with inclusive from it on) or backward (before it,
    // the nearest first); values empty: from the source's end backward.
    void ReadNextTo(const QList<TOrderColumn>& order, const QVariantList& values, bool forward, bool inclusive,
                    int count, std::vector<QVariantList>& rows);
    // The rows before (or, with atOrAfter, at and after) the row with the
    // order's values, counted; with atMost >= 0 no further than that.
    int CountBeside(const QList<TOrderColumn>& order, const QVariantList& values, bool atOrAfter, int atMost = -1);
    // The rows of the source as counted for this opening; -1 when not known.
    int KnownSourceRecordCount() const;
    struct TKnownCount {
        int Generation = -1;
        int Count = -1;
        int Posted = 0;
    } m_knownCount;
    std::unique_ptr<IBSQL> m_select;
    QString m_selectSql;        // the open select and its parameters
    QString m_countSql;         // its rows without their order
    QList<TOrderColumn> m_order; // its order, where known
    QList<TParam> m_selectParams;
    QStringList m_tableColumns; // fields that are columns of the update table
    // The key columns of the update table as read at the last opening, on
    // that connection (database and its generation): a reopening (a new
    // search of a list) reads them again only for another table or after
    // the connection was made anew.
    struct TKeyColumns {
        QString Table;
        QPointer<IBDatabase> Database;
        quint64 Generation = 0;
        QStringList Columns;
    } m_keyColumns;
    int m_postedRows = 0;
    int m_uncommittedRows = 0;
    IBTransaction* m_watchedTransaction = nullptr; // whose ends reset m_uncommittedRows
    QMetaObject::Connection m_transactionEnds[2];
};

class IBTable : public IBCustomDataSet {
    Q_OBJECT
public:
    explicit IBTable(QObject* parent = nullptr);

    QString TableName;
    // The columns read; empty reads every column of the table.
    QStringList SelectColumns;
    // SQL written by the program that follows the table name: joins that
    // narrow the rows before the filter applies. The joined sources' column
    // names must differ from the table's (the filter and the order name the
    // table's columns without a prefix); only the table's columns are read.
    QString Join;
    // SQL condition without "where"; used when Filtered is on.
    QString Filter;
    bool Filtered = false;
    // The values of the parameters (":name") that Join and Filter name: a
    // value the user gave goes into the select this way, never as text.
    QList<TParam> FilterParams;
    // Order of the rows: the columns of this index ("I_ST00001A"), or of
    // IndexFieldNames ("MANDAT;MDTEXT", a column followed by " desc" from
    // its largest value down); otherwise the key.
    QString IndexName;
    QString IndexFieldNames;

    // The select the table opens with (for tests and diagnostics).
    QString SelectSQL() const;
    // Whether an index of the table reads its rows in the order of the
    // fields ("MANDAT desc;FAKNET desc;FAKNUM desc", one direction): its
    // first columns are these, in this order and direction, so that the
    // first rows come without the database sorting every row first.
    bool IndexServesOrder(const QString& indexFieldNames) const;

protected:
    void InternalOpen() override;
    // The select without its order, and the order (" order by ..." or empty).
    QString RowSourceSQL() const;
    QString OrderSQL() const;
    QList<TOrderColumn> OrderColumns() const;
    QString UpdateTableName() const override { return TableName; }
    bool IndexServesOrderOf(const QList<TOrderColumn>& order) const override;

private:
    // IndexServesOrderOf asked of the database, by the order and the
    // connection's generation.
    mutable QHash<QString, bool> m_servedOrders;
    mutable QPointer<IBDatabase> m_servedOn;
    mutable quint64 m_servedGeneration = 0;
};

class IBQuery : public IBCustomDataSet {
    Q_OBJECT
public:
    explicit IBQuery(QObject* parent = nullptr);

    // The text; parameters as ":name". Setting it closes the query.
    void SetSQL(const QString& sql);
    void SetSQL(const QStringList& lines) { SetSQL(lines.join(QLatin1Char('\n'))); }
    QString SQL() const { return m_sql; }
    TParam* ParamByName(const QString& name);   // raises an error when missing
    QList<TParam>& Params() { return m_params; }
    // Table that Post and Delete write (by the key of that table); a query
    // without one is read-only.
    QString UpdateTable;
    // Runs a statement that returns no rows.
    void ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }

protected:
    void InternalOpen() override;
    QString UpdateTableName() const override { return UpdateTable; }

private:
    QString m_sql;
    QList<TParam> m_params;
    int m_rowsAffected = 0;
};

// "execute procedure" with input parameters; the output parameters are read
// after ExecProc through ParamByName.
class IBStoredProc : public QObject {
    Q_OBJECT
public:
    explicit IBStoredProc(QObject* parent = nullptr);
    ~IBStoredProc() override;
    IBDatabase* Database = nullptr;
    IBTransaction* Transaction = nullptr;
    QString StoredProcName;
    TParam* ParamByName(const QString& name); // input or output
    void ExecProc();

private:
    void LoadParams();
    QList<TParam> m_inputs;
    QList<TParam> m_outputs;
    QString m_loadedFor;
};
