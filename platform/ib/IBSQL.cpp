/*
 * Runs SQL statements on a Firebird database through its object interface and turns rows into Qt
 * values. SetSQL rewrites named parameters to question marks, Prepare compiles the text and reads
 * its metadata, ExecQuery packs the values through BuildInput and opens a cursor or executes, and
 * Next fetches into one row buffer that Decode reads. The state sits in Impl: handles, parameter
 * values, the kept input message and the current row. Questions about columns or the parameter
 * count prepare the statement on their own; a new text, another transaction or a new connection
 * generation drops it. After SetStore the insert runs as a compiled request instead.
 */
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/LocalTime.h"
#include "platform/ib/IBHandle.h"
#include "platform/ib/IBLongWork.h"
#include "platform/state/Translate.h"
#include "platform/ib/Variants.h"
#include "platform/ib/IBExact.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstring>
#include "platform/ib/IBStatus.h"
#include <firebird/Interface.h>

using namespace Firebird;

namespace {


// ColumnInfo divides a column's byte length by this to get its size in characters: a VARCHAR(20)
// in UTF8 has length 80, and 80 / 4 gives 20. Character sets not listed count one byte per
// character.
int BytesPerChar(unsigned charset)
{
    switch (charset) {
    case 3: return 3; // UNICODE_FSS
    case 4: return 4; // UTF8
    default: return 1;
    }
}

// Divisor for scaled whole numbers: scale -2 asks for Pow10(2) = 100, so a stored 12345 becomes
// 123.45. With n of zero or less the loop is skipped and the result is 1.
double Pow10(int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// A match keeps SetSQL from translating the text: in the body of a trigger, procedure or block a
// colon marks a local variable, and a question mark in its place would break the body. The first
// word decides, in upper or lower case, with leading white space skipped.
bool IsDdlText(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(create|alter|recreate|drop|set|comment|grant|revoke|declare|execute\\s+block)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// Layout of one output column, copied from the metadata once in Prepare so that decoding a row
// needs no metadata calls. Both offsets count bytes from the start of outBuf.
struct Column {
    // Type code with its low bit cleared. Firebird uses that bit for "may be null", and with it
    // set the comparisons with the SQL_ constants would miss.
    unsigned type = 0;
    int subType = 0;
    // A power of ten, negative for decimals: NUMERIC(9,2) has -2. Decode and ColumnInfo test for
    // less than zero.
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned charset = 0;
};

} // namespace

// Copies the text once from left to right, replacing :name by a question mark and noting the name
// by position. "a = :id and b = ? and c = ':x'" becomes "a = ? and b = ? and c = ':x'" with the
// names ID and an empty one. Names are appended to the list, so the caller passes it empty.
QString IBTranslateParams(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        QChar c = sql[i];
        // Strings and quoted identifiers are copied whole, so that a colon or question mark inside
        // them stays text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stands for the character itself and does not end the string:
                    // 'it''s :x' is one string, and its :x is no parameter.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // For a string without a closing quote j equals n here: the rest of the text is copied
            // and the main loop ends.
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment runs up to the line break, which stays for the next round and is
            // copied there as an ordinary character.
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            if (j < 0)
                j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n
                   && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            // The condition above asks for a letter or underscore after the colon, so an array
            // slice such as [1:2] is left alone. Further characters may also be digits or a dollar
            // sign.
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            // Stored in upper case, to which SetParam also converts, so :id and :ID are the same
            // parameter. A name used twice is listed twice, once per position.
            names->append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // An empty name keeps the list in step with the positions; such a parameter is set by
            // its index.
            names->append(QString());
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The statement's handles, buffers and settings. It keeps the text and parameter values apart from
// what the server gave, so that Free can drop the latter and Prepare build it again from the
// former.
struct IBSQL::Impl {
    IBTransaction* tr = nullptr;
    QString sql;
    QString translated;
    QStringList paramNames; // per position; empty for "?"
    // By position from 0, in step with paramNames as SetSQL builds them. An invalid QVariant is
    // sent as NULL.
    QVariantList params;
    IBHandle<IStatement> stmt;
    IBHandle<IMessageMetadata> inMeta;
    IBHandle<IMessageMetadata> outMeta;
    IBHandle<IResultSet> cursor;
    // A store request (SetStore): its table and columns, and the request
    // compiled for the input message it was built with.
    QByteArray storeTable;
    QList<QByteArray> storeColumns;
    IBHandle<IRequest> store;
    std::vector<Column> outCols;
    // Holds one output row as the server lays it out. Each fetch overwrites it, so values decoded
    // on demand must be taken before the next call of Next.
    std::vector<unsigned char> outBuf;
    QVariantList row;
    // True while there is no row to read: before an execution, after the last row and after
    // CloseCursor. Value on demand, Bytes and Whole refuse to read outBuf then.
    bool eof = true;
    bool prepared = false;
    quint64 preparedOn = 0; // connection generation; a reconnect makes the statement stale
    unsigned stmtType = 0;
    bool exact = false; // times as IBClock
    bool exactNumerics = false; // scaled numbers as IBScaled
    bool blobReferences = false; // blobs as IBBlobReference
    bool onDemand = false; // rows decoded column by column as asked

    ~Impl() { Free(); }

    // The pointer stays the database's; callers must not release it. Without a transaction, a
    // database or a connection this raises an error, so what follows in the callers can rely on an
    // attachment.
    IAttachment* Att() const
    {
        if (!tr || !tr->DefaultDatabase() || !tr->DefaultDatabase()->Connected())
            throw EIBError(PlatformTr(QStringLiteral("Keine Verbindung zur Datenbank.")));
        return tr->DefaultDatabase()->Attachment();
    }

    void CloseCursor()
    {
        // The status is not checked, so that a cursor whose close fails raises nothing here: this
        // also runs in the destructor, by way of Free. Setting eof stops reads from outBuf.
        IBStatus st;
        cursor.End(st, [](IResultSet* rs, CheckStatusWrapper* status) { rs->close(status); });
        eof = true;
    }

    void FreeStore()
    {
        // Needed whenever the input message changes its layout or the statement goes, since the
        // request reads the buffer by the layout it was compiled for. The status stays unchecked,
        // as in CloseCursor.
        IBStatus st;
        store.End(st, [](IRequest* request, CheckStatusWrapper* status) { request->free(status); });
    }

    // The store request for the message: the message's fields (each value
    // and its null flag, as the message places them) and one assignment of
    // each to its column.
    void CompileStore(IMessageMetadata* meta)
    {
        // Builds the request in BLR, Firebird's binary request language, byte by byte: the
        // message's description, then "receive the message, store a record in the table", with one
        // assignment per column. The previous request goes first.
        FreeStore();
        IBStatus st;
        const unsigned count = meta->getCount(&st);
        st.check();
        QByteArray blr;
        const auto put = [&blr](int v) { blr.append(char(v & 0xff)); };
        // BLR takes two-byte numbers with the low byte first: 300, which is 0x012C, goes in as 2C
        // 01.
        const auto put2 = [&put](int v) {
            put(v);
            put(v >> 8);
        };
        const auto name = [&](const QByteArray& n) {
            // A name is written as one length byte and its characters, so more than 255 bytes
            // cannot be expressed.
            if (n.isEmpty() || n.size() > 255)
                throw EIBError(PlatformTr(QStringLiteral("Ungültiger Name:")) + QLatin1Char(' ') + QString::fromUtf8(n));
            put(int(n.size()));
            blr.append(n);
        };
        put(blr_version5);
        put(blr_begin);
        put(blr_message);
        put(0);
        // Twice the number of columns, because each value is followed by its null flag: three
        // columns make six message fields.
        put2(int(2 * count));
        for (unsigned i = 0; i < count; ++i) {
            // The low bit, which says that the value may be null, is cleared so that the switch
            // matches; the null flag is described separately.
            const unsigned type = meta->getType(&st, i) & ~1u;
            const int length = int(meta->getLength(&st, i));
            const int scale = meta->getScale(&st, i);
            const int charset = int(meta->getCharSet(&st, i));
            st.check();
            switch (type) {
            case SQL_VARYING: put(blr_varying2); put2(charset); put2(length); break;
            case SQL_TEXT: put(blr_text2); put2(charset); put2(length); break;
            // The scale goes in as one signed byte: put keeps the low eight bits, so -2 is written
            // as FE.
            case SQL_SHORT: put(blr_short); put(scale); break;
            case SQL_LONG: put(blr_long); put(scale); break;
            case SQL_INT64: put(blr_int64); put(scale); break;
            case SQL_FLOAT: put(blr_float); break;
            case SQL_DOUBLE: put(blr_double); break;
            case SQL_TIMESTAMP: put(blr_timestamp); break;
            case SQL_TYPE_DATE: put(blr_sql_date); break;
            case SQL_TYPE_TIME: put(blr_sql_time); break;
            case SQL_BOOLEAN: put(blr_bool); break;
            // A blob travels as its eight-byte id; the content has been written before by
            // WriteBlob.
            case SQL_BLOB: put(blr_quad); put(0); break;
            default:
                throw EIBError(PlatformTr(QStringLiteral("Ein Wert dieses Typs kann nicht gespeichert werden:"))
                               + QLatin1Char(' ') + QString::number(type));
            }
            // The null flag of the value just described, a short with scale 0. It must follow its
            // value directly, as the assignments count on that order.
            put(blr_short);
            put(0);
        }
        // Receive wraps the store, so that the record is built when message 0 has arrived.
        // ExecQuery sends it together with the start.
        put(blr_receive);
        put(0);
        put(blr_store);
        put(blr_relation);
        name(storeTable);
        // Context number of the record being stored. The blr_field entries below name the same
        // number to address its columns.
        put(0);
        put(blr_begin);
        for (unsigned i = 0; i < count && int(i) < storeColumns.size(); ++i) {
            // Source first, then target. The source is message 0 with the index of the value and
            // the index of its null flag: the third column, i = 2, reads fields 4 and 5.
            put(blr_assignment);
            put(blr_parameter2);
            put(0);
            put2(int(2 * i));
            put2(int(2 * i + 1));
            put(blr_field);
            put(0);
            name(storeColumns[int(i)]);
        }
        put(blr_end);
        put(blr_end);
        put(blr_eoc);
        store.Reset(Att()->compileRequest(&st, unsigned(blr.size()), reinterpret_cast<const unsigned char*>(blr.constData())));
        st.check();
    }

    void Free()
    {
        // The cursor ends before the statement it was opened from. Text, names, parameter values
        // and settings stay, so a later Prepare can start again from them.
        CloseCursor();
        FreeStore();
        // The kept message was derived from this statement's parameters. If it stayed, the next
        // statement could take it for fitting when its values have the same types, and would send
        // a wrong layout.
        inputMeta.Reset();
        inputSlots.clear();
        inputPlaces.clear();
        declared.clear();
        declaredRead = false;
        inMeta.Reset();
        outMeta.Reset();
        IBStatus st;
        stmt.End(st, [](IStatement* statement, CheckStatusWrapper* status) { statement->free(status); });
        prepared = false;
        outCols.clear();
    }

    // Closes a blob; a failed close raises its error, and the blob goes all the same.
    static void CloseBlob(IBHandle<IBlob>& blob)
    {
        // Unlike CloseCursor this checks the status: for a blob just written, a failed close means
        // that its content may not be stored.
        IBStatus st;
        blob.End(st, [](IBlob* b, CheckStatusWrapper* status) { b->close(status); });
        st.check();
    }

    // Text blobs become a QString read as UTF-8, others stay bytes. Decode passes true for sub
    // type 1, Firebird's text blobs.
    QVariant ReadBlob(ISC_QUAD id, bool text)
    {
        QByteArray data = ReadBlobBytes(id);
        if (text)
            return QString::fromUtf8(data);
        return data;
    }

    QByteArray ReadBlobBytes(ISC_QUAD id)
    {
        // Reads the whole blob into memory within the current transaction. Use OpenBlob to take a
        // large one in pieces.
        IBStatus st;
        IBHandle<IBlob> blob(Att()->openBlob(&st, tr->Handle(), &id, 0, nullptr));
        st.check();
        QByteArray data;
        char buf[32768];
        for (;;) {
            unsigned got = 0;
            int rc = blob->getSegment(&st, sizeof buf, buf, &got);
            // RESULT_SEGMENT means that the segment was longer than the buffer and its rest comes
            // with the next call; the bytes received count in both cases.
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                data.append(buf, int(got));
            else
                break;
        }
        // The loop ends at the end of the blob and also on an error. This check tells them apart,
        // so that a broken read does not pass for a short blob.
        st.check();
        CloseBlob(blob);
        return data;
    }

    // A blob written from a device in pieces of 32000 bytes.
    ISC_QUAD WriteBlob(QIODevice* device)
    {
        IBStatus st;
        ISC_QUAD id;
        IBHandle<IBlob> blob(Att()->createBlob(&st, tr->Handle(), &id, 0, nullptr));
        st.check();
        char buf[32000];
        for (;;) {
            // Reads from the device's current position. Without a device the first read counts as
            // 0, and an empty blob is written.
            const qint64 got = device ? device->read(buf, sizeof buf) : 0;
            if (got < 0)
                throw EIBError(device->errorString());
            if (got == 0)
                break;
            blob->putSegment(&st, unsigned(got), buf);
            st.check();
        }
        CloseBlob(blob);
        return id;
    }

    // Same as above for bytes in memory, in pieces because a segment's length must fit 16 bits.
    // 70000 bytes go out as 32000, 32000 and 6000; empty data gives an empty blob.
    ISC_QUAD WriteBlob(const QByteArray& data)
    {
        IBStatus st;
        ISC_QUAD id;
        IBHandle<IBlob> blob(Att()->createBlob(&st, tr->Handle(), &id, 0, nullptr));
        st.check();
        for (int pos = 0; pos < data.size(); pos += 32000) {
            int len = std::min(32000, int(data.size()) - pos);
            blob->putSegment(&st, unsigned(len), data.constData() + pos);
            st.check();
        }
        CloseBlob(blob);
        return id;
    }

    // Turns one column of a row buffer into a QVariant. The settings of Impl choose the form:
    // exact for times, exactNumerics for decimals, blobReferences for blobs.
    QVariant Decode(const Column& c, const unsigned char* buf)
    {
        // The null flag is a short beside the value, nonzero for NULL. It must be tested first,
        // since the value's bytes mean nothing then.
        if (*reinterpret_cast<const short*>(buf + c.nullOffset))
            return QVariant();
        const unsigned char* p = buf + c.offset;
        IUtil* util = IBClient::Util();
        switch (c.type) {
        case SQL_TEXT: {
            QString s = QString::fromUtf8(reinterpret_cast<const char*>(p), int(c.length));
            // CHAR values come filled with blanks to their full length; the blanks at the end are
            // removed, so blanks stored there on purpose are lost as well.
            int end = int(s.size());
            while (end > 0 && s[end - 1] == QLatin1Char(' '))
                --end;
            return s.left(end);
        }
        case SQL_VARYING: {
            // A VARCHAR starts with its length in two bytes, and the characters follow.
            unsigned short len = *reinterpret_cast<const unsigned short*>(p);
            return QString::fromUtf8(reinterpret_cast<const char*>(p + 2), len);
        }
        case SQL_SHORT: {
            short v;
            std::memcpy(&v, p, sizeof v);
            // With exactNumerics the units and the number of decimals are kept apart: 12345 with
            // scale -2 gives units 12345 and 2 decimals. The branch below gives the double 123.45.
            if (c.scale < 0 && exactNumerics)
                return QVariant::fromValue(IBScaled{v, -c.scale});
            if (c.scale < 0)
                return double(v) / Pow10(-c.scale);
            return int(v);
        }
        case SQL_LONG: {
            ISC_LONG v;
            std::memcpy(&v, p, sizeof v);
            if (c.scale < 0 && exactNumerics)
                return QVariant::fromValue(IBScaled{v, -c.scale});
            if (c.scale < 0)
                return double(v) / Pow10(-c.scale);
            return int(v);
        }
        case SQL_INT64: {
            ISC_INT64 v;
            std::memcpy(&v, p, sizeof v);
            // Matters most here: a double holds whole numbers exactly up to 2^53, about 16 digits,
            // while this type has up to 19.
            if (c.scale < 0 && exactNumerics)
                return QVariant::fromValue(IBScaled{v, -c.scale});
            if (c.scale < 0)
                return double(v) / Pow10(-c.scale);
            return qlonglong(v);
        }
        case SQL_FLOAT: {
            float v;
            std::memcpy(&v, p, sizeof v);
            return double(v);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE v;
            std::memcpy(&v, p, sizeof v);
            unsigned y, m, d;
            util->decodeDate(v, &y, &m, &d);
            return QDate(int(y), int(m), int(d));
        }
        case SQL_TYPE_TIME: {
            ISC_TIME v;
            std::memcpy(&v, p, sizeof v);
            // The raw value counts ten-thousandths of a second, one digit more than QTime can
            // hold. IBClock keeps it, with an invalid date to mark a time alone.
            if (exact)
                return QVariant::fromValue(IBClock{QDate(), int(v)});
            unsigned h, mi, s, frac;
            util->decodeTime(v, &h, &mi, &s, &frac);
            // frac is in ten-thousandths of a second: 1234 / 10 gives 123 milliseconds, and the
            // last digit is dropped.
            return QTime(int(h), int(mi), int(s), int(frac / 10));
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP v;
            std::memcpy(&v, p, sizeof v);
            unsigned y, m, d, h, mi, s, frac;
            util->decodeDate(v.timestamp_date, &y, &m, &d);
            if (exact)
                return QVariant::fromValue(IBClock{QDate(int(y), int(m), int(d)), int(v.timestamp_time)});
            util->decodeTime(v.timestamp_time, &h, &mi, &s, &frac);
            return LocalDateTime(QDate(int(y), int(m), int(d)), QTime(int(h), int(mi), int(s), int(frac / 10)));
        }
        case SQL_BOOLEAN:
            return bool(*p);
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            // The reference carries the raw bytes of the id, which OpenBlob copies back. No
            // content is read here, so rows with large blobs stay cheap to fetch.
            if (blobReferences)
                return QVariant::fromValue(IBBlobReference{QByteArray(reinterpret_cast<const char*>(&id), sizeof id)});
            return ReadBlob(id, c.subType == 1);
        }
        default:
            return QVariant();
        }
    }

    // On demand the row list stays empty and the values remain in outBuf, from which Value, Bytes
    // and Whole read them. Otherwise the columns are decoded at once, blobs included.
    void DecodeRow()
    {
        row.clear();
        if (onDemand)
            return;
        for (const Column& c : outCols)
            row.append(Decode(c, outBuf.data()));
    }

    // The type a value gives its parameter in the input message. Kind -1: a
    // NULL, which fits any type; 0: the type the statement declares (blobs,
    // booleans into booleans); 1: the type, length and character set below.
    struct InputSlot {
        int kind = 0;
        unsigned type = 0;
        unsigned length = 0;
        bool charset = false;  // character set UTF8 for a text into a non-text parameter
        bool scaleZero = false;
        int scale = 0;         // of a scaled whole number (IBScaled)
        // The length is left out on purpose: BuildInput compares it apart, because a shorter text
        // also fits the room kept.
        bool operator==(const InputSlot& o) const
        {
            return kind == o.kind && type == o.type && charset == o.charset && scaleZero == o.scaleZero
                   && scale == o.scale;
        }
    };
    // The message of the last execution and its slots: the next execution
    // takes it again while its values fit (texts no longer than the room
    // kept), so that a statement run for many rows builds its message once.
    IBHandle<IMessageMetadata> inputMeta;
    std::vector<InputSlot> inputSlots;
    // Where each value goes in that message, and the type and length the
    // statement declares for each parameter: read once, not per row.
    struct InputPlace {
        unsigned offset, nullOffset, type;
    };
    std::vector<InputPlace> inputPlaces;
    std::vector<std::pair<unsigned, unsigned>> declared;
    bool declaredRead = false;
    // The buffer of that message and the values' texts and slots of the
    // row being built: kept, not allocated anew for each row.
    std::vector<unsigned char> inputBuf;
    std::vector<QByteArray> texts;
    std::vector<InputSlot> wanted;

    // Chooses the message type for one value from its Qt type and the declared type. A text's
    // UTF-8 bytes are put into text, from where BuildInput copies them, so the conversion is done
    // once per row.
    InputSlot WantedSlot(const QVariant& v, unsigned ptype, unsigned declaredLength, QByteArray* text) const
    {
        InputSlot slot;
        if (!v.isValid() || v.isNull()) {
            slot.kind = -1;
            return slot;
        }
        // Kind 0 leaves the declared blob type in the message. BuildInput writes the blob and puts
        // its id there.
        if (ptype == SQL_BLOB)
            return slot;
        slot.kind = 1;
        if (v.metaType() == QMetaType::fromType<IBScaled>()) {
            slot.type = SQL_INT64;
            slot.length = sizeof(ISC_INT64);
            // Back to Firebird's sign: two decimals become scale -2, so units 12345 arrive as
            // 123.45.
            slot.scale = -v.value<IBScaled>().Scale;
            return slot;
        }
        if (v.metaType() == QMetaType::fromType<IBClock>()) {
            // A valid date makes it a timestamp, otherwise a time alone; this mirrors what Decode
            // produces.
            const bool date = v.value<IBClock>().Date.isValid();
            slot.type = date ? SQL_TIMESTAMP : SQL_TYPE_TIME;
            slot.length = date ? sizeof(ISC_TIMESTAMP) : sizeof(ISC_TIME);
            return slot;
        }
        if (IsWholeNumber(v) || IsFloatNumber(v)) {
            const bool whole = IsWholeNumber(v);
            slot.type = whole ? SQL_INT64 : SQL_DOUBLE;
            slot.length = whole ? sizeof(ISC_INT64) : sizeof(double);
            // The message starts from the declared description, including its scale. Without a
            // reset to 0, the number 5 for a NUMERIC(9,2) parameter would be read as 5 hundredths,
            // 0.05.
            slot.scaleZero = true;
            return slot;
        }
        switch (v.metaType().id()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QChar:
            *text = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            slot.type = SQL_VARYING;
            // At least 1, so that an empty text still gets a field with room.
            slot.length = unsigned(std::max<qsizetype>(1, text->size()));
            // A text into a text parameter gets the room the parameter has,
            // so that the next value fits the same message.
            if (ptype == SQL_TEXT || ptype == SQL_VARYING)
                slot.length = std::max(slot.length, declaredLength);
            else
                slot.charset = true;
            return slot;
        case QMetaType::Bool:
            if (ptype == SQL_BOOLEAN) {
                slot.kind = 0;
                return slot;
            }
            // Into a parameter that is no boolean, true and false go as the whole numbers 1 and 0.
            slot.type = SQL_INT64;
            slot.length = sizeof(ISC_INT64);
            slot.scaleZero = true;
            return slot;
        case QMetaType::QDate:
            slot.type = SQL_TYPE_DATE;
            slot.length = sizeof(ISC_DATE);
            return slot;
        case QMetaType::QTime:
            slot.type = SQL_TYPE_TIME;
            slot.length = sizeof(ISC_TIME);
            return slot;
        case QMetaType::QDateTime:
            slot.type = SQL_TIMESTAMP;
            slot.length = sizeof(ISC_TIMESTAMP);
            return slot;
        // Other types go as their text, with the character set given, and the server converts them
        // to the parameter's type.
        default:
            *text = v.toString().toUtf8();
            slot.type = SQL_VARYING;
            slot.length = unsigned(std::max<qsizetype>(1, text->size()));
            slot.charset = true;
            return slot;
        }
    }

    // Builds the input message from the values given: the message takes the
    // type of each value, and the server converts it to the parameter's type.
    // The message and its buffers are kept for the next execution.
    unsigned char* BuildInput(IMessageMetadata** meta)
    {
        // Works in three steps: find the slot each value wants, rebuild the message if the kept
        // one does not fit, then write values and null flags into the buffer. The message and
        // buffer returned belong to Impl and hold until the next call or Free.
        IBStatus st;
        *meta = nullptr;
        if (!declaredRead) {
            const unsigned n = inMeta->getCount(&st);
            st.check();
            declared.resize(n);
            for (unsigned i = 0; i < n; ++i) {
                declared[i] = {inMeta->getType(&st, i) & ~1u, inMeta->getLength(&st, i)};
                st.check();
            }
            declaredRead = true;
        }
        const unsigned count = unsigned(declared.size());
        // Without parameters both the message and the buffer are null, and the execution calls get
        // them like that.
        if (count == 0)
            return nullptr;
        static const QVariant none;
        const auto param = [this](unsigned i) -> const QVariant& {
            // A position for which no value was set is sent as NULL.
            return i < unsigned(params.size()) ? params[int(i)] : none;
        };
        texts.resize(count);
        wanted.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            texts[i].clear();
            wanted[i] = WantedSlot(param(i), declared[i].first, declared[i].second, &texts[i]);
        }
        bool fits = inputMeta && inputSlots.size() == count;
        for (unsigned i = 0; fits && i < count; ++i) {
            const InputSlot& w = wanted[i];
            const InputSlot& had = inputSlots[i];
            // For a NULL the flag alone is written, so it fits whatever type the slot has.
            if (w.kind == -1)
                continue;
            // With a VARCHAR(20) in UTF8 the room is 80 bytes: texts of 5 and then 60 bytes share
            // the message. A whole number after a text, or a text longer than the room kept,
            // forces a new one.
            fits = w == had && (w.type != SQL_VARYING || w.length <= had.length);
        }
        if (!fits) {
            // A store request was compiled for the message that goes now.
            FreeStore();
            IBHandle<IMetadataBuilder> b(inMeta->getBuilder(&st));
            st.check();
            for (unsigned i = 0; i < count; ++i) {
                InputSlot& w = wanted[i];
                // For rows "7, NULL, 8" the slot thus stays a whole number, even if another column
                // forces a rebuild at the NULL. A NULL in the first row leaves kind 0, and the
                // first real value of kind 1 then brings a new message.
                if (w.kind == -1) // a NULL keeps what the slot had, or the declared type
                    w = i < inputSlots.size() ? inputSlots[i] : InputSlot();
                if (w.kind != 1)
                    continue;
                b->setType(&st, i, w.type);
                b->setLength(&st, i, w.length);
                // A scale of 0 has to be set explicitly for plain numbers, hence the separate
                // flag.
                if (w.scaleZero || w.scale != 0)
                    b->setScale(&st, i, w.scale);
                if (w.charset)
                    b->setCharSet(&st, i, 4);
                st.check();
            }
            inputMeta.Reset(b->getMetadata(&st));
            b.Reset();
            st.check();
            // wanted has been altered above: its NULL slots now hold what the message really
            // contains. Slots of kind -1 therefore do not get into inputSlots.
            inputSlots = wanted;
            inputPlaces.clear();
            for (unsigned i = 0; i < count; ++i) {
                // Read after the message is finished, because the offsets depend on the types and
                // lengths of all fields before.
                inputPlaces.push_back({inputMeta->getOffset(&st, i), inputMeta->getNullOffset(&st, i),
                                       inputMeta->getType(&st, i) & ~1u});
                st.check();
            }
            // Every value and null flag is written below: the rest of the
            // message (the room behind a text) is never read.
            inputBuf.assign(inputMeta->getMessageLength(&st), 0);
            st.check();
        }
        IMessageMetadata* m = inputMeta.Get();
        unsigned char* const buf = inputBuf.data();
        IUtil* util = IBClient::Util();
        // Runs for each row, also when the message was kept. The cases follow the message's type,
        // which may differ from the parameter's declared type.
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = param(i);
            const unsigned off = inputPlaces[i].offset;
            const unsigned nullOff = inputPlaces[i].nullOffset;
            const unsigned type = inputPlaces[i].type;
            short* nullFlag = reinterpret_cast<short*>(buf + nullOff);
            // The field keeps the bytes of an earlier row, which the flag tells the server to
            // ignore.
            if (!v.isValid() || v.isNull()) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            unsigned char* p = buf + off;
            switch (type) {
            case SQL_VARYING: {
                unsigned short len = static_cast<unsigned short>(texts[i].size());
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, texts[i].constData(), len);
                break;
            }
            case SQL_INT64: {
                // A scaled number sends its units; the scale is in the message. Other values,
                // booleans among them, go through toLongLong.
                ISC_INT64 x = v.metaType() == QMetaType::fromType<IBScaled>() ? v.value<IBScaled>().Units
                                                                               : v.toLongLong();
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_DOUBLE: {
                double x = v.toDouble();
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_BOOLEAN:
                *p = v.toBool() ? 1 : 0;
                break;
            case SQL_TYPE_DATE: {
                QDate d = v.toDate();
                ISC_DATE x = util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_TYPE_TIME: {
                if (v.metaType() == QMetaType::fromType<IBClock>()) {
                    // The ticks go back unchanged, so a time read with exact values returns
                    // without loss of its fourth decimal.
                    const ISC_TIME x = ISC_TIME(v.value<IBClock>().Ticks);
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                QTime t = v.toTime();
                // encodeTime expects ten-thousandths of a second: 250 milliseconds become 2500.
                ISC_TIME x = util->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                              unsigned(t.msec() * 10));
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP x;
                if (v.metaType() == QMetaType::fromType<IBClock>()) {
                    const IBClock c = v.value<IBClock>();
                    x.timestamp_date = util->encodeDate(unsigned(c.Date.year()), unsigned(c.Date.month()),
                                                        unsigned(c.Date.day()));
                    x.timestamp_time = ISC_TIME(c.Ticks);
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                QDateTime dt = v.toDateTime();
                x.timestamp_date = util->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()),
                                                    unsigned(dt.date().day()));
                x.timestamp_time = util->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                                    unsigned(dt.time().second()), unsigned(dt.time().msec() * 10));
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_BLOB: {
                if (v.metaType() == QMetaType::fromType<IBBlobSource>()) {
                    // The device is read to its end here, while the input is built, and the blob
                    // is written before the statement runs. This needs a started transaction,
                    // which ExecQuery sees to.
                    const ISC_QUAD id = WriteBlob(v.value<IBBlobSource>().Device);
                    std::memcpy(p, &id, sizeof id);
                    break;
                }
                // Values that are no byte array go as UTF-8 text, matching how ReadBlob reads text
                // blobs.
                QByteArray data = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray()
                                                                             : v.toString().toUtf8();
                ISC_QUAD id = WriteBlob(data);
                std::memcpy(p, &id, sizeof id);
                break;
            }
            default:
                break;
            }
        }
        *meta = m;
        return buf;
    }
};

namespace {

// A blob read in the pieces the database gives.
class IBBlobReader : public QIODevice {
public:
    // Takes over the blob handle and opens itself for reading, so the caller can read at once.
    explicit IBBlobReader(IBHandle<IBlob>&& blob) : m_blob(std::move(blob)) { open(QIODevice::ReadOnly); }
    ~IBBlobReader() override { close(); }
    // The content comes in order and cannot be positioned; Qt then neither seeks nor relies on a
    // size.
    bool isSequential() const override { return true; }
    void close() override
    {
        // The blob is ended once; a second call, as from the destructor after an explicit close,
        // finds the handle empty. A failing close is not reported.
        if (m_blob) {
            IBStatus st;
            m_blob.End(st, [](IBlob* b, CheckStatusWrapper* status) { b->close(status); });
        }
        QIODevice::close();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // After the end a further read gives -1, which QIODevice takes for "no more data", without
        // asking the server again.
        if (!m_blob || m_end)
            return m_end ? -1 : 0;
        IBStatus st;
        unsigned got = 0;
        // A segment's length is a 16-bit number, so a larger request is cut to 65535; the reader
        // simply calls again for the rest.
        const unsigned want = unsigned(std::min<qint64>(maxSize, 65535));
        const int rc = m_blob->getSegment(&st, want, data, &got);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
            return qint64(got);
        if (rc == IStatus::RESULT_NO_DATA) {
            m_end = true;
            return got > 0 ? qint64(got) : -1;
        }
        // Exceptions must not leave through QIODevice, whose callers expect -1 and a text. The
        // check raises the error and its message becomes errorString.
        try {
            st.check();
        } catch (const std::exception& e) {
            setErrorString(QString::fromUtf8(e.what()));
        }
        return -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    IBHandle<IBlob> m_blob;
    bool m_end = false;
};

} // namespace

IBSQL::IBSQL(IBTransaction* transaction) : d(std::make_unique<Impl>()) { d->tr = transaction; }

void IBSQL::SetBlobsAsReferences(bool references) { d->blobReferences = references; }

// Opens a blob fetched as a reference for reading in pieces. The caller owns the device; the blob
// is opened in this object's current transaction.
std::unique_ptr<QIODevice> IBSQL::OpenBlob(const QVariant& reference)
{
    const QByteArray idBytes = reference.value<IBBlobReference>().Id;
    // A variant that holds no reference, such as the one for a NULL column, yields no valid id and
    // is refused here before the copy.
    if (idBytes.size() != int(sizeof(ISC_QUAD)))
        throw EIBError(PlatformTr(QStringLiteral("Keine Datei gespeichert.")));
    ISC_QUAD id;
    std::memcpy(&id, idBytes.constData(), sizeof id);
    IBStatus st;
    IBHandle<IBlob> blob(d->Att()->openBlob(&st, d->tr->Handle(), &id, 0, nullptr));
    st.check();
    return std::make_unique<IBBlobReader>(std::move(blob));
}

IBSQL::~IBSQL() = default;

// Another transaction may belong to another database, so the statement goes. The text and
// parameter values stay, and the next use prepares again.
void IBSQL::SetTransaction(IBTransaction* transaction)
{
    if (d->tr != transaction) {
        d->Free();
        d->tr = transaction;
    }
}

IBTransaction* IBSQL::Transaction() const { return d->tr; }

// Sets both switches, so it also overrides an earlier SetExactNumerics; to mix the two, call that
// one afterwards.
void IBSQL::SetExactValues(bool exact) { d->exact = d->exactNumerics = exact; }

void IBSQL::SetExactNumerics(bool exact) { d->exactNumerics = exact; }

// Takes a new text without asking the server; errors in it show in Prepare. The store settings go
// first, even for the same text, so that a plain SetSQL after SetStore runs as a statement.
void IBSQL::SetSQL(const QString& sql)
{
    d->storeTable.clear();
    d->storeColumns.clear();
    // The same text keeps the prepared statement and also its parameter values. Callers that do
    // not set all of them anew should call ClearParams.
    if (sql == d->sql && d->prepared)
        return;
    d->Free();
    d->sql = sql;
    d->paramNames.clear();
    if (IsDdlText(sql))
        d->translated = sql;
    else
        d->translated = IBTranslateParams(sql, &d->paramNames);
    d->params = QVariantList();
    for (int i = 0; i < d->paramNames.size(); ++i)
        d->params.append(QVariant());
}

QString IBSQL::SQL() const { return d->sql; }

// Builds an ordinary insert, such as "insert into T (A,B) values (?,?)", from which Prepare learns
// the parameter types. ExecQuery then sends the row through the request that CompileStore makes.
// Values are set by index, in the order of the columns.
void IBSQL::SetStore(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    SetSQL(QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
           + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    // Must come after SetSQL, which clears both fields. Upper case is how Firebird stores names
    // written without quotes, and the request looks them up exactly.
    d->storeTable = table.trimmed().toUpper().toUtf8();
    d->storeColumns.clear();
    for (const QString& c : columns)
        d->storeColumns << c.trimmed().toUpper().toUtf8();
}

bool IBSQL::Prepared() const { return d->prepared; }

namespace {
// Counted per thread. Prepare adds one before it asks the server, so a failed attempt counts too.
thread_local quint64 preparedStatements = 0;
} // namespace

quint64 IBSQL::PreparedCount() { return preparedStatements; }

// Does nothing while the statement is prepared on the current connection, so the other methods can
// call it freely. Otherwise it drops a stale statement, prepares the text and reads all that
// decoding and BuildInput need.
void IBSQL::Prepare()
{
    IAttachment* att = d->Att();
    const quint64 generation = d->tr->DefaultDatabase()->Generation();
    if (d->prepared && d->preparedOn == generation)
        return;
    if (d->prepared)
        d->Free();
    // The server needs a running transaction to look up the tables and columns named in the text.
    d->tr->EnsureStarted();
    IBStatus st;
    QByteArray text = d->translated.toUtf8();
    ++preparedStatements;
    int dialect = d->tr->DefaultDatabase()->SQLDialect;
    IBLongWork::Run(d->tr->DefaultDatabase(), [&] {
        IBStatus prepared;
        d->stmt.Reset(att->prepare(&prepared, d->tr->Handle(), 0, text.constData(), unsigned(dialect),
                                   IStatement::PREPARE_PREFETCH_METADATA));
        prepared.check();
    });
    // Each call sets the status anew: a failed one (a cancelled operation)
    // is seen only when checked at once.
    d->stmtType = d->stmt->getType(&st);
    st.check();
    d->inMeta.Reset(d->stmt->getInputMetadata(&st));
    st.check();
    // These describe the former statement's parameters; BuildInput reads them again at its next
    // call.
    d->declared.clear();
    d->declaredRead = false;
    d->outMeta.Reset(d->stmt->getOutputMetadata(&st));
    st.check();
    unsigned count = d->outMeta->getCount(&st);
    d->outCols.clear();
    for (unsigned i = 0; i < count; ++i) {
        Column c;
        c.type = d->outMeta->getType(&st, i) & ~1u;
        c.subType = d->outMeta->getSubType(&st, i);
        c.scale = d->outMeta->getScale(&st, i);
        c.length = d->outMeta->getLength(&st, i);
        c.offset = d->outMeta->getOffset(&st, i);
        c.nullOffset = d->outMeta->getNullOffset(&st, i);
        c.charset = d->outMeta->getCharSet(&st, i);
        d->outCols.push_back(c);
    }
    st.check();
    // The same metadata goes to openCursor and execute, so the server fills the buffer exactly at
    // the offsets noted in outCols.
    d->outBuf.assign(d->outMeta->getMessageLength(&st), 0);
    st.check();
    unsigned inCount = d->inMeta->getCount(&st);
    // Texts that SetSQL did not translate can still have parameters, as an execute block with
    // question marks does. They are added without a name, as NULL until set by index.
    while (unsigned(d->params.size()) < inCount) {
        d->params.append(QVariant());
        d->paramNames.append(QString());
    }
    // Set last: if a step above raises an error, the flag stays false and the next call prepares
    // again.
    d->prepared = true;
    d->preparedOn = generation;
}

QString IBSQL::Plan()
{
    Prepare();
    IBStatus st;
    // False asks for the short form of the plan. A statement without one gives null, and the
    // result is empty.
    const char* plan = d->stmt->getPlan(&st, false);
    st.check();
    return plan ? QString::fromUtf8(plan).trimmed() : QString();
}

IBStatementType IBSQL::StatementType()
{
    Prepare();
    switch (d->stmtType) {
    case isc_info_sql_stmt_select: return IBStatementType::Select;
    case isc_info_sql_stmt_insert: return IBStatementType::Insert;
    case isc_info_sql_stmt_update: return IBStatementType::Update;
    case isc_info_sql_stmt_delete: return IBStatementType::Delete;
    case isc_info_sql_stmt_exec_procedure: return IBStatementType::ExecProcedure;
    case isc_info_sql_stmt_ddl: return IBStatementType::DDL;
    case isc_info_sql_stmt_select_for_upd: return IBStatementType::SelectForUpdate;
    default: return IBStatementType::Other;
    }
}

// Counts positions, not names: ":A + :B + :A" has three parameters, while ParamNames lists two.
int IBSQL::ParamCount()
{
    Prepare();
    return int(d->params.size());
}

// Distinct names in upper case, in the order of their first use; nameless parameters are left out.
// It reads what SetSQL found and needs no connection.
QStringList IBSQL::ParamNames()
{
    QStringList out;
    for (const QString& n : d->paramNames)
        if (!n.isEmpty() && !out.contains(n))
            out << n;
    return out;
}

// Sets all positions that carry the name, so a parameter used twice is given once. An unknown name
// raises an error, as does any name before SetSQL or for a text that was not translated.
void IBSQL::SetParam(const QString& name, const QVariant& value)
{
    const QString up = name.toUpper();
    bool found = false;
    for (int i = 0; i < d->paramNames.size(); ++i) {
        if (d->paramNames[i] == up) {
            d->params[i] = value;
            found = true;
        }
    }
    if (!found)
        throw EIBError(QStringLiteral("Parameter %1 not found").arg(name));
}

// The list grows as needed, so this works before Prepare for parameters the translation did not
// see. Positions beyond the statement's own count are not sent.
void IBSQL::SetParam(int index, const QVariant& value)
{
    while (d->params.size() <= index)
        d->params.append(QVariant());
    d->params[index] = value;
}

// Makes the values NULL but keeps their number and the prepared statement.
void IBSQL::ClearParams()
{
    for (QVariant& v : d->params)
        v = QVariant();
}

// Runs the statement with the present values. Afterwards a select has an open cursor without a
// row, and a statement with output has its single row in outBuf.
void IBSQL::ExecQuery()
{
    Prepare();
    d->CloseCursor();
    d->row.clear();
    // Prepare starts a transaction just when it really prepares. A statement kept over a commit
    // needs this one, and it must come before BuildInput, which may write blobs.
    d->tr->EnsureStarted();
    IMessageMetadata* inMsg = nullptr;
    unsigned char* const inBuf = d->BuildInput(&inMsg);
    IBStatus st;
    ITransaction* tra = d->tr->Handle();
    const bool isSelect = d->stmtType == isc_info_sql_stmt_select || d->stmtType == isc_info_sql_stmt_select_for_upd;
    if (isSelect) {
        IBLongWork::Run(d->tr->DefaultDatabase(), [&] {
            d->cursor.Reset(d->stmt->openCursor(&st, tra, inMsg, inBuf, d->outMeta.Get(), 0));
        });
        st.check();
        // Says that rows may follow, not that there is one: an empty result shows at the first
        // Next.
        d->eof = false;
    } else {
        // True for statements that return values without a cursor, such as a procedure call or an
        // insert with "returning".
        const bool hasOut = !d->outCols.empty();
        if (!d->storeTable.isEmpty() && inMsg) {
            // Compiled for the message's layout; a message of another
            // layout (a value of another type) drops it.
            if (!d->store)
                d->CompileStore(inMsg);
            const unsigned length = inMsg->getMessageLength(&st);
            st.check();
            IBLongWork::Run(d->tr->DefaultDatabase(),
                            [&] { d->store->startAndSend(&st, tra, 0, 0, length, inBuf); });
            st.check();
            return;
        }
        IBLongWork::Run(d->tr->DefaultDatabase(), [&] {
            d->stmt->execute(&st, tra, inMsg, inBuf, hasOut ? d->outMeta.Get() : nullptr,
                             hasOut ? d->outBuf.data() : nullptr);
        });
        st.check();
        if (hasOut) {
            d->DecodeRow();
            d->eof = false;
        }
    }
}

// Moves to the next row and returns false when there is none. The first row also needs a call, so
// "while (Next())" visits each row once.
bool IBSQL::Next()
{
    if (!d->cursor) {
        // A statement with output holds its single row until read once.
        if (!d->eof && !d->row.isEmpty()) {
            d->eof = true;
            return true;
        }
        return false;
    }
    IBStatus st;
    int rc = IStatus::RESULT_NO_DATA;
    IBLongWork::Run(d->tr->DefaultDatabase(), [&] { rc = d->cursor->fetchNext(&st, d->outBuf.data()); });
    // Checked before rc, so that a failed fetch raises its error and is not taken for the end of
    // the rows.
    st.check();
    if (rc != IStatus::RESULT_OK) {
        // At the end the cursor is closed at once, so Open is false then without a call of Close.
        d->CloseCursor();
        d->eof = true;
        return false;
    }
    d->DecodeRow();
    return true;
}

bool IBSQL::Open() const { return bool(d->cursor); }

bool IBSQL::Eof() const { return d->eof; }

void IBSQL::Close() { d->CloseCursor(); }

// Asks the server about the last execution of the statement; 0 if nothing has been prepared.
int IBSQL::RowsAffected()
{
    if (!d->stmt)
        return 0;
    IBStatus st;
    ISC_UINT64 n = d->stmt->getAffectedRecords(&st);
    st.check();
    return int(n);
}

int IBSQL::FieldCount()
{
    Prepare();
    return int(d->outCols.size());
}

// Describes a column from the prepared statement, without executing it. An index out of range
// gives a default description and no error.
IBColumnInfo IBSQL::ColumnInfo(int index)
{
    Prepare();
    IBColumnInfo info;
    if (index < 0 || index >= int(d->outCols.size()))
        return info;
    IBStatus st;
    const Column& c = d->outCols[size_t(index)];
    info.Name = QString::fromUtf8(d->outMeta->getAlias(&st, unsigned(index)));
    info.Field = QString::fromUtf8(d->outMeta->getField(&st, unsigned(index)));
    info.Relation = QString::fromUtf8(d->outMeta->getRelation(&st, unsigned(index)));
    info.Nullable = d->outMeta->isNullable(&st, unsigned(index));
    st.check();
    // An expression without an alias may have neither name, and the result then stays empty.
    if (info.Name.isEmpty())
        info.Name = info.Field;
    info.Scale = c.scale;
    switch (c.type) {
    case SQL_TEXT:
        info.Type = IBFieldType::FixedChar;
        // The length is in bytes, the size in characters: 40 bytes in UTF8 are 10 characters.
        info.Size = int(c.length) / BytesPerChar(c.charset);
        break;
    case SQL_VARYING:
        info.Type = IBFieldType::String;
        info.Size = int(c.length) / BytesPerChar(c.charset);
        break;
    case SQL_SHORT:
        // The scale decides, not the declared type: a NUMERIC(4,0) kept in a short is reported as
        // SmallInt, a NUMERIC(4,2) as Numeric.
        info.Type = c.scale < 0 ? IBFieldType::Numeric : IBFieldType::SmallInt;
        info.Size = 2;
        break;
    case SQL_LONG:
        info.Type = c.scale < 0 ? IBFieldType::Numeric : IBFieldType::Integer;
        info.Size = 4;
        break;
    case SQL_INT64:
        info.Type = c.scale < 0 ? IBFieldType::Numeric : IBFieldType::BigInt;
        info.Size = 8;
        break;
    case SQL_FLOAT: info.Type = IBFieldType::Float; info.Size = 4; break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: info.Type = IBFieldType::Double; info.Size = 8; break;
    case SQL_TYPE_DATE: info.Type = IBFieldType::Date; break;
    case SQL_TYPE_TIME: info.Type = IBFieldType::Time; break;
    case SQL_TIMESTAMP: info.Type = IBFieldType::TimeStamp; break;
    case SQL_BOOLEAN: info.Type = IBFieldType::Boolean; break;
    case SQL_BLOB: info.Type = c.subType == 1 ? IBFieldType::Memo : IBFieldType::Blob; break;
    default: info.Type = IBFieldType::Unknown; break;
    }
    return info;
}

// Compares aliases without regard to case. With duplicate aliases the first column wins; -1 means
// not found. It goes through the columns at each call, so look the index up once before a loop
// over many rows.
int IBSQL::FieldIndex(const QString& name)
{
    Prepare();
    IBStatus st;
    for (int i = 0; i < int(d->outCols.size()); ++i) {
        QString alias = QString::fromUtf8(d->outMeta->getAlias(&st, unsigned(i)));
        if (alias.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// On demand each call decodes anew, and a blob is read from the server again, so keep the result
// if it is needed twice. An index out of range gives an invalid variant, the same as NULL.
QVariant IBSQL::Value(int index) const
{
    if (d->onDemand)
        return index >= 0 && size_t(index) < d->outCols.size() && !d->eof ? d->Decode(d->outCols[size_t(index)], d->outBuf.data())
                                                                 : QVariant();
    return index >= 0 && index < d->row.size() ? d->row[index] : QVariant();
}

// Set it before the row is fetched, since DecodeRow looks at it then: a row fetched on demand has
// no decoded values to fall back on.
void IBSQL::SetValuesOnDemand(bool onDemand) { d->onDemand = onDemand; }

// Gives a text or blob column of the current row as raw bytes, sparing the way through QString and
// QVariant. It works on demand only; false means NULL, another type or no row, and bytes is then
// empty.
bool IBSQL::Bytes(int index, QByteArray& bytes)
{
    bytes.clear();
    if (!d->onDemand || d->eof || index < 0 || size_t(index) >= d->outCols.size())
        return false;
    const Column& c = d->outCols[size_t(index)];
    const unsigned char* buf = d->outBuf.data();
    if (*reinterpret_cast<const short*>(buf + c.nullOffset))
        return false;
    const char* p = reinterpret_cast<const char*>(buf + c.offset);
    switch (c.type) {
    case SQL_TEXT: {
        // Trims the filling blanks of a CHAR as Decode does, so both ways give the same text.
        qsizetype end = qsizetype(c.length);
        while (end > 0 && p[end - 1] == ' ')
            --end;
        bytes.append(p, end);
        return true;
    }
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        bytes.append(p + 2, len);
        return true;
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        bytes = d->ReadBlobBytes(id);
        return true;
    }
    default:
        return false;
    }
}

// Gives a whole number without making a QVariant. False, with value left as it was, means NULL, a
// column with decimals, another type, no row or a query not set to decode on demand.
bool IBSQL::Whole(int index, qint64& value) const
{
    if (!d->onDemand || d->eof || index < 0 || size_t(index) >= d->outCols.size())
        return false;
    const Column& c = d->outCols[size_t(index)];
    const unsigned char* buf = d->outBuf.data();
    if (c.scale != 0 || *reinterpret_cast<const short*>(buf + c.nullOffset))
        return false;
    const unsigned char* p = buf + c.offset;
    switch (c.type) {
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, p, sizeof v);
        value = v;
        return true;
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, p, sizeof v);
        value = v;
        return true;
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, p, sizeof v);
        value = v;
        return true;
    }
    default:
        return false;
    }
}

// An unknown name gives index -1 and so an invalid variant, which cannot be told from NULL.
QVariant IBSQL::ByName(const QString& name) { return Value(FieldIndex(name)); }

// Empty for values on demand, since DecodeRow fills no list then.
QVariantList IBSQL::Row() const { return d->row; }

// Runs one statement with a query object of its own, which is dropped at the end. A key in params
// that the statement does not use raises an error; parameters without a key go as NULL. Committing
// stays with the caller.
void IBSQL::Exec(IBTransaction* tr, const QString& sql, const QVariantMap& params)
{
    IBSQL q(tr);
    q.SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    q.Close();
}

// Collects the whole result in memory, so it suits small results; use Next for large ones. With
// exact, times come as IBClock and decimals as IBScaled.
QList<QVariantList> IBSQL::SelectRows(IBTransaction* tr, const QString& sql, const QVariantMap& params, bool exact)
{
    IBSQL q(tr);
    q.SetExactValues(exact);
    q.SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    QList<QVariantList> rows;
    while (q.Next())
        rows << q.Row();
    q.Close();
    return rows;
}

// First column of the first row; further rows are not fetched. No row and a NULL both give an
// invalid variant.
QVariant IBSQL::SelectValue(IBTransaction* tr, const QString& sql, const QVariantMap& params)
{
    IBSQL q(tr);
    q.SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    QVariant v;
    if (q.Next())
        v = q.Value(0);
    q.Close();
    return v;
}
