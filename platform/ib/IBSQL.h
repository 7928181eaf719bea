#pragma once
// One SQL statement with parameters and, for a select, an open cursor that is
// fetched row by row. Parameters are written ":name" in the text (or "?").
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class IBTransaction;
class QIODevice;

// A binary blob parameter read from a device to its end in pieces, so that a
// large file never sits in memory whole: SetParam(name,
// QVariant::fromValue(IBBlobSource{&file})).
struct IBBlobSource {
    QIODevice* Device = nullptr;
};
// A blob of a row read with SetBlobsAsReferences: the blob's id, to be read
// with OpenBlob while the transaction lasts.
struct IBBlobReference {
    QByteArray Id;
};
Q_DECLARE_METATYPE(IBBlobSource)
Q_DECLARE_METATYPE(IBBlobReference)

enum class IBFieldType {
    Unknown,
    String,    // VARCHAR
    FixedChar, // CHAR (trailing blanks removed when read)
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric,   // NUMERIC/DECIMAL with a scale: read as double, as IBScaled with exact numerics
    Date,
    Time,
    TimeStamp,
    Memo,      // text blob
    Blob,      // binary blob
    Boolean
};

struct IBColumnInfo {
    QString Name;      // alias as the select names it
    QString Field;     // the underlying column, when there is one
    QString Relation;  // the underlying table, when there is one
    IBFieldType Type = IBFieldType::Unknown;
    int Size = 0;      // characters for texts, bytes otherwise
    int Scale = 0;
    bool Nullable = true;
};

enum class IBStatementType { Unknown, Select, Insert, Update, Delete, ExecProcedure, DDL, SelectForUpdate, Other };

class IBSQL {
public:
    explicit IBSQL(IBTransaction* transaction);
    ~IBSQL();
    IBSQL(const IBSQL&) = delete;
    IBSQL& operator=(const IBSQL&) = delete;

    void SetTransaction(IBTransaction* transaction);
    IBTransaction* Transaction() const;

    void SetSQL(const QString& sql);
    QString SQL() const;
    // An insert of the values into the named columns of a table (plain
    // names as the database keeps them), run as a store request that the
    // engine compiles once: the same defaults, rules and triggers as the
    // insert statement, with less work per row for loading many rows. The
    // parameters are the columns in their order.
    void SetStore(const QString& table, const QStringList& columns);
    void Prepare();
    bool Prepared() const;
    IBStatementType StatementType();
    // The plan the engine chose for the prepared statement ("PLAN (T ORDER
    // I_X)"), for tests and benchmarks.
    QString Plan();

    int ParamCount();
    QStringList ParamNames(); // one entry per distinct name, in order of first use
    // Sets every occurrence of the named parameter (case-insensitive).
    void SetParam(const QString& name, const QVariant& value);
    void SetParam(int index, const QVariant& value);
    void ClearParams();

    // Runs the statement. A select opens its cursor (call Next for the rows);
    // a statement with output (RETURNING, EXECUTE PROCEDURE) holds that row.
    void ExecQuery();
    // Fetches the next row of an open cursor; false at the end.
    bool Next();
    bool Open() const;   // cursor open
    bool Eof() const;
    void Close();        // closes the cursor, keeps the prepared statement
    int RowsAffected();

    int FieldCount();
    IBColumnInfo ColumnInfo(int index);
    int FieldIndex(const QString& name); // -1 when not found (case-insensitive)
    QVariant Value(int index) const;
    // Rows read from now on give scaled numbers as IBScaled and times and
    // time stamps as IBClock (platform/ib/IBExact.h), exactly as the
    // database keeps them; parameters take those kinds at any time.
    void SetExactValues(bool exact);
    // Only the scaled numbers (NUMERIC, DECIMAL) as IBScaled: the amounts a
    // dataset shows, sums and exports without passing through floating point.
    void SetExactNumerics(bool exact);
    // Rows read from now on give blob columns as IBBlobReference instead of
    // their content (null blobs stay null).
    void SetBlobsAsReferences(bool references);
    // A device reading the blob in pieces (read-only, sequential); throws
    // EIBError when the blob cannot be opened. Valid while the statement's
    // transaction runs.
    std::unique_ptr<QIODevice> OpenBlob(const QVariant& reference);
    QVariant ByName(const QString& name);
    QVariantList Row() const;
    // Rows read from now on are decoded only where asked: Value reads its
    // column from the row as fetched (a blob each time it is asked), and
    // Bytes gives texts and blobs as their bytes. For readers that pass
    // every row on as it comes (the export); Row stays empty.
    void SetValuesOnDemand(bool onDemand);
    // The bytes of a text (in the connection's character set; a CHAR without
    // its trailing blanks) or of a blob of the current row; false for NULL
    // and for columns of other types. Needs values on demand.
    bool Bytes(int index, QByteArray& bytes);
    // A whole number (SMALLINT, INTEGER, BIGINT without scale) of the current
    // row as fetched, without a QVariant; false for NULL and for columns of
    // other types. Needs values on demand.
    bool Whole(int index, qint64& value) const;

    // The statements prepared by the calling thread so far (on every
    // connection): what tests count to see that work is not repeated.
    static quint64 PreparedCount();

    // Convenience: run a statement without result.
    static void Exec(IBTransaction* tr, const QString& sql, const QVariantMap& params = {});
    // Convenience: first column of the first row, or an invalid QVariant.
    static QVariant SelectValue(IBTransaction* tr, const QString& sql, const QVariantMap& params = {});
    // Convenience: every row of a select.
    // With exact, scaled numbers come as IBScaled (see SetExactValues).
    static QList<QVariantList> SelectRows(IBTransaction* tr, const QString& sql, const QVariantMap& params = {},
                                          bool exact = false);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Splits a text of ":name" parameters into the positional form and the list
// of names per position; quoted texts and comments are left alone.
QString IBTranslateParams(const QString& sql, QStringList* names);
