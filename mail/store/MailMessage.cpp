/*
 * Reads, edits and writes one mail message on top of the GMime library. Input is parsed into an
 * object tree held by Impl, whose leaves are flattened into a list; the part methods address parts
 * by their position in that list, so a change of the tree's structure must be followed by Index
 * before indices are used again. Contents may stay in the source file and are decoded when a part
 * is asked for. Getters give empty results while there is no message, whereas the header setters
 * and AddAttachmentFile first create an empty one.
 */
#include "mail/store/MailMessage.h"

#include "core/language/Global_Language.h"
#include "mail/store/MailFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QSet>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unistd.h>

// The C libraries name members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

namespace {

// The static local makes the library start once per process, even when several threads build their
// first message together. The constructor calls this, so no method can reach the library before it
// is ready.
void InitMimeLibrary()
{
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

// The bytes are read as UTF-8 because a raw header carries no charset of its own; DecodeCharset
// does the conversion.
QString FromHeaderBytes(const char* raw)
{
    if (!raw)
        return QString();
    return DecodeCharset(QByteArray(raw), QStringLiteral("utf-8"));
}

// A raw header value without its folding, trimmed.
QString Unfold(const char* raw)
{
    QString value = FromHeaderBytes(raw);
    // Only the line break goes; the blank that begins a continuation line stays and keeps the
    // words apart. "a,\r\n b" becomes "a, b".
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value.trimmed();
}

// The entries of an address list: split at the commas outside quotes,
// comments and angle brackets.
QStringList SplitAddressList(const QString& value)
{
    // The text is scanned once, with the state telling whether a comma separates entries. `"A, B"
    // <a>, b` gives `"A, B" <a>` and `b`, because the first comma lies inside the quotes. After an
    // unclosed quote, bracket or comment, the rest of the text stays in one entry.
    QStringList list;
    QString current;
    bool quoted = false;
    int angle = 0;
    int comment = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            // A backslash inside quotes takes the next character with it, so an escaped quote does
            // not end the quoted text. Both characters are kept, since entries are handed on in
            // their written form.
            if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                current += c;
                current += value[++i];
                continue;
            }
            if (c == QLatin1Char('"'))
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('<')) {
            ++angle;
        } else if (c == QLatin1Char('>') && angle > 0) {
            // The depth is lowered only when it is above zero. A stray ">" would otherwise make it
            // negative, and no later comma would count as a separator. The same holds for ")"
            // below.
            --angle;
        } else if (c == QLatin1Char('(')) {
            ++comment;
        } else if (c == QLatin1Char(')') && comment > 0) {
            --comment;
        } else if (c == QLatin1Char(',') && angle == 0 && comment == 0) {
            // Blank entries are skipped: "a,,b" gives two entries, not three.
            if (!current.trimmed().isEmpty())
                list << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        list << current.trimmed();
    return list;
}

// Rebuilds the text from the parsed type, as in "text/plain; charset=utf-8". Parameter values are
// added as the library returns them, so the result may differ from the header as it was written.
QString ContentTypeText(GMimeContentType* ct)
{
    if (!ct)
        return QString();
    // The library allocates this string for the caller, hence the g_free; the parameter list below
    // stays owned by the content type.
    gchar* mime = g_mime_content_type_get_mime_type(ct);
    QString text = QString::fromUtf8(mime);
    g_free(mime);
    GMimeParamList* params = g_mime_content_type_get_parameters(ct);
    const int n = params ? g_mime_param_list_length(params) : 0;
    for (int i = 0; i < n; ++i) {
        GMimeParam* p = g_mime_param_list_get_parameter_at(params, i);
        text += QStringLiteral("; ") + QString::fromUtf8(g_mime_param_get_name(p)) + QLatin1Char('=')
                + QString::fromUtf8(g_mime_param_get_value(p));
    }
    return text;
}

// The bytes a memory stream holds; the stream is released.
QByteArray TakeStreamBytes(GMimeStream* stream)
{
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    // The bytes are copied before the stream is released, because the array belongs to the stream
    // and goes with it.
    QByteArray bytes(reinterpret_cast<const char*>(array->data), qsizetype(array->len));
    g_object_unref(stream);
    return bytes;
}

// Whether the MIME parser can read the file where it lies: the byte repairs
// that LoadFromBytes makes for the parser (a header that starts with a
// blank, NUL bytes) need the message in memory. Reads the file in blocks
// and leaves it at its start.
bool ParsesInPlace(QFile& iFile)
{
    bool inPlace = true;
    char first = 0;
    // Peeking leaves the position at the start, so the loop below also checks the first byte for
    // NUL.
    if (iFile.peek(&first, 1) == 1 && (first == ' ' || first == '\t'))
        inPlace = false;
    while (inPlace && !iFile.atEnd()) {
        const QByteArray block = iFile.read(1 << 16);
        // An empty block before the end means that reading failed. It counts as not readable in
        // place, which also ends the loop.
        if (block.isEmpty() || block.contains('\0'))
            inPlace = false;
    }
    iFile.seek(0);
    return inPlace;
}

// --- bytes the MIME parser can read ---------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A header line: a field name of printable characters up to its colon.
bool IsHeaderField(const QByteArray& iLine)
{
    // Zero is refused as well as -1: a line that starts with its colon has no field name. A blank
    // before the colon also disqualifies the line, as the loop accepts just the codes 33 to 126.
    const qsizetype colon = iLine.indexOf(':');
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i)
        if (uchar(iLine[i]) <= 32 || uchar(iLine[i]) >= 127)
            return false;
    return true;
}

// The parser gives up on a message whose header does not start with a
// field. Lines with blanks in front of the first field: a field keeps its
// text without the blanks, any other such line goes.
QByteArray WithoutLeadingBlanks(const QByteArray& iBytes)
{
    // Walks over whole lines while they start with a blank. With "  junk\nFrom: a" the first line
    // is no field, pos moves to 7, and the result starts at "From". A line such as "  From: a" is
    // instead cut at its text, and everything behind it is kept.
    qsizetype pos = 0;
    while (pos < iBytes.size() && IsBlank(iBytes[pos])) {
        const qsizetype nl = iBytes.indexOf('\n', pos);
        const qsizetype next = nl < 0 ? iBytes.size() : nl + 1;
        qsizetype text = pos;
        while (text < next && IsBlank(iBytes[text]))
            ++text;
        if (IsHeaderField(iBytes.mid(text, next - text)))
            return iBytes.mid(text);
        pos = next;
    }
    // With nothing to skip, the input is returned as it is, which shares its data instead of
    // copying the message.
    return pos == 0 ? iBytes : iBytes.mid(pos);
}

// The value of a parameter ("boundary") of the Content-Type field of a
// header block; empty when there is none.
QByteArray ContentTypeOfBlock(const QByteArray& iBlock)
{
    // Folded lines are joined first, because the boundary often stands on a continuation line and
    // the search below looks at single lines.
    QByteArray unfolded = iBlock;
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ").replace("\n ", " ").replace("\n\t", " ");
    // The first matching field wins. The 13 is the length of "content-type:", and trimming also
    // removes the CR that splitting at LF leaves behind.
    for (const QByteArray& line : unfolded.split('\n'))
        if (line.toLower().startsWith("content-type:"))
            return line.mid(13).trimmed();
    return QByteArray();
}

// The name is searched in a lower-case copy but the value is cut from the original, since
// boundaries are case-sensitive. `boundary="a b"; x=y` gives `a b`; without quotes the value ends
// at a semicolon, blank or CR.
QByteArray BoundaryOf(const QByteArray& iContentType)
{
    const qsizetype at = iContentType.toLower().indexOf("boundary=");
    if (at < 0)
        return QByteArray();
    QByteArray value = iContentType.mid(at + 9);
    if (value.startsWith('"')) {
        const qsizetype end = value.indexOf('"', 1);
        // When the closing quote is missing, the rest of the field is taken as the value.
        return end < 0 ? value.mid(1) : value.mid(1, end - 1);
    }
    qsizetype end = 0;
    while (end < value.size() && value[end] != ';' && !IsBlank(value[end]) && value[end] != '\r')
        ++end;
    return value.left(end);
}

// The parser reads header values as C texts, which a NUL byte would cut:
// NUL bytes in the header blocks (the message's, each part's behind its
// boundary line, an attached message's) are dropped. Bodies keep every byte.
QByteArray WithoutNulInHeaders(const QByteArray& iBytes)
{
    // A message without NUL bytes is returned unchanged, so the walk over its lines is paid for
    // only when needed.
    if (!iBytes.contains('\0'))
        return iBytes;
    QByteArray out;
    out.reserve(iBytes.size());
    // Boundaries are collected from every header block passed and stay in the set, so after a
    // nested multipart ends, the next boundary line of the outer one is still recognised.
    QSet<QByteArray> boundaryLines;
    QByteArray block;
    bool inHeader = true;
    qsizetype pos = 0;
    while (pos < iBytes.size()) {
        const qsizetype nl = iBytes.indexOf('\n', pos);
        const qsizetype next = nl < 0 ? iBytes.size() : nl + 1;
        QByteArray line = iBytes.mid(pos, next - pos);
        pos = next;
        if (inHeader) {
            // The NUL bytes go before the test for the empty line, so a separator line that
            // contains one still ends the header.
            line.replace('\0', QByteArray());
            if (line == "\r\n" || line == "\n") {
                // At the end of a header block its Content-Type decides what follows: a boundary
                // to watch for, an attached message whose own header comes next, or a plain body.
                const QByteArray type = ContentTypeOfBlock(block);
                const QByteArray boundary = BoundaryOf(type);
                if (!boundary.isEmpty())
                    boundaryLines.insert("--" + boundary);
                // The body of an attached message starts with its own header.
                inHeader = type.toLower().startsWith("message/rfc822");
                block.clear();
            } else {
                block += line;
            }
        } else if (line.startsWith("--") && boundaryLines.contains(line.trimmed())) {
            // The closing line "--b--" is not in the set, which holds "--b", so the text after the
            // last part stays body and keeps its bytes. Trimming lets the comparison ignore the
            // line end.
            inHeader = true;
        }
        out += line;
    }
    return out;
}

// Base64 as mailers write it: the padding may be missing (the library then
// loses the last one or two bytes), a "=" may end a piece in the middle,
// characters outside the alphabet are skipped.
QByteArray DecodeBase64(const QByteArray& iText)
{
    // Each character adds six bits, and a byte is put out as soon as eight are there. "QQ" without
    // padding: 16 and 16 give 1040 in 12 bits; shifted right by 4 that is 65, "A", and the four
    // bits left over are dropped at the end.
    QByteArray out;
    out.reserve(iText.size() * 3 / 4);
    quint32 bits = 0;
    int count = 0;
    for (const char c : iText) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else {
            if (c == '=') {
                // A "=" ends a piece, so its left-over bits are discarded. "QQ==QQ==" thus gives
                // "AA"; with four old bits kept, the bytes behind them would come out shifted.
                bits = 0;
                count = 0;
            }
            continue;
        }
        bits = (bits << 6) | quint32(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
            // Keeps just the bits not yet put out, at most six, so the 32-bit buffer cannot
            // overflow however long the text is.
            bits &= (1u << count) - 1;
        }
    }
    return out;
}

} // namespace

namespace {
// One counter for the whole process, raised by indexing, by the search for a parent and by the
// removal of attachments.
qint64 Walked = 0; // TMailMessage::PartsWalked
} // namespace

// The counter is not reset here, so the cost of an operation is the difference between a reading
// before and one after it.
qint64 TMailMessage::PartsWalked() { return Walked; }

// Holds one reference to the message, and through it the whole tree. The pointers in parts are
// borrowed from that tree: they are valid as long as the tree holds those objects, which is why
// Index follows each structural change.
struct TMailMessage::Impl {
    GMimeMessage* message = nullptr;
    QList<GMimeObject*> parts; // leaves of the tree, not owned
    // The charset parameter of the root, kept as a copy. Index sets it, and SetContentType and
    // SetPartText update it themselves because they do not index again.
    QString charset;

    ~Impl() { Clear(); }
    void Clear()
    {
        // The borrowed pointers go before the tree they point into is released.
        parts.clear();
        if (message)
            g_object_unref(message);
        message = nullptr;
        charset.clear();
    }
    GMimeObject* Root() const { return message ? g_mime_message_get_mime_part(message) : nullptr; }
    // Walks depth first, so part indices follow the order of the parts in the message. An attached
    // message is not a multipart and therefore counts as one leaf; its inner parts get no index.
    void Collect(GMimeObject* object)
    {
        if (!object)
            return;
        ++Walked;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* mp = GMIME_MULTIPART(object);
            const int n = g_mime_multipart_get_count(mp);
            for (int i = 0; i < n; ++i)
                Collect(g_mime_multipart_get_part(mp, i));
        } else {
            parts << object;
        }
    }
    void Index()
    {
        parts.clear();
        Collect(Root());
        GMimeObject* root = Root();
        charset = root ? QString::fromUtf8(g_mime_object_get_content_type_parameter(root, "charset")) : QString();
    }
    // An index out of range gives null, which the part methods turn into an empty or false result,
    // so callers need not check the range first.
    GMimeObject* Part(int i) const { return i >= 0 && i < parts.size() ? parts[i] : nullptr; }
    // Parses the message from the stream (taken over); the parts keep their
    // contents in the stream.
    void Parse(GMimeStream* stream)
    {
        Clear();
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        // With a persistent stream the parts refer to their place in it instead of holding copies.
        // They keep their own references, so the stream lives on after the release below.
        g_mime_parser_set_persist_stream(parser, TRUE);
        message = g_mime_parser_construct_message(parser, nullptr);
        g_object_unref(parser);
        g_object_unref(stream);
        // Input that cannot be parsed leaves an empty message rather than none. The setters rely
        // on this when they load an empty byte array to get a message to work on.
        if (!message)
            message = g_mime_message_new(TRUE);
        Index();
    }
};

TMailMessage::TMailMessage() : d(std::make_unique<Impl>()) { InitMimeLibrary(); }
// Defined here, where Impl is complete, because destroying it requires the full type.
TMailMessage::~TMailMessage() = default;
// The source is left without an Impl, so afterwards it may only be destroyed or assigned to; its
// other member functions would use a null pointer.
TMailMessage::TMailMessage(TMailMessage&&) noexcept = default;
TMailMessage& TMailMessage::operator=(TMailMessage&&) noexcept = default;

// Chooses between three ways: parsing the file in place, reading the header block alone, or
// reading the whole file so that LoadFromBytes can repair it. Throws when the file cannot be
// opened.
void TMailMessage::LoadFromFile(const QString& iFileName, bool iHeadersOnly)
{
    QFile file(iFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht gelesen werden."), iFileName)
                .toStdString());
    // The parts' contents stay in the file and are read from there when
    // they are asked for: a message of any size costs little memory.
    const int fd = iHeadersOnly || !ParsesInPlace(file) ? -1 : ::dup(int(file.handle()));
    // The stream closes its descriptor when it is released, and QFile closes its own on return,
    // hence the duplicate. Both share one file position, so it is set back to the start. When
    // duplicating fails, fd is -1 and the file is read into memory below.
    if (fd >= 0) {
        ::lseek(fd, 0, SEEK_SET);
        d->Parse(g_mime_stream_fs_new(fd));
        return;
    }
    // The header block alone is read in blocks up to its end, not the file.
    QByteArray bytes;
    // The whole buffer is searched after each block, so an empty line that straddles two blocks is
    // found too.
    while (iHeadersOnly && !file.atEnd() && !bytes.contains("\n\n") && !bytes.contains("\r\n\r\n"))
        bytes += file.read(1 << 16);
    if (!iHeadersOnly)
        bytes = file.readAll();
    if (iHeadersOnly) {
        // Takes whichever empty line comes first, as a body may contain the other form. When
        // neither is found, end stays -1 and everything read is kept.
        qsizetype end = bytes.indexOf("\r\n\r\n");
        const qsizetype lf = bytes.indexOf("\n\n");
        if (end < 0 || (lf >= 0 && lf < end))
            end = lf;
        // Two bytes past the match keep the end of the last header line. "A: b\r\n\r\nxyz" matches
        // at 4 and is cut to the six bytes "A: b\r\n".
        if (end >= 0)
            bytes.truncate(end + 2);
    }
    LoadFromBytes(bytes);
}

void TMailMessage::LoadFromBytes(const QByteArray& iBytes)
{
    const QByteArray bytes = WithoutNulInHeaders(WithoutLeadingBlanks(iBytes));
    // The stream makes its own copy of the buffer, so the local bytes may go when this method
    // returns.
    d->Parse(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
}

// True until the first load, compose or setter that creates a message; loading empty bytes already
// makes this false.
bool TMailMessage::IsEmpty() const { return !d->message; }

QByteArray TMailMessage::ToBytes() const
{
    if (!d->message)
        return QByteArray();
    // Line ends are written as CR LF, the form mail uses, whatever the source had.
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GMimeStream* stream = g_mime_stream_mem_new();
    g_mime_object_write_to_stream(GMIME_OBJECT(d->message), options, stream);
    g_mime_format_options_free(options);
    return TakeStreamBytes(stream);
}

// QSaveFile writes beside the target and replaces it on commit, so a failure leaves the old file
// intact. This also allows saving over the file the message was loaded from: its open descriptor
// still reads the old contents while the new file is written.
void TMailMessage::SaveToFile(const QString& iFileName) const
{
    // Written straight into the file: the parts' contents go from their
    // source to the file without being held.
    QSaveFile file(iFileName);
    bool written = file.open(QIODevice::WriteOnly);
    // Without a message the result is an empty file, in line with the empty bytes of ToBytes.
    if (written && d->message) {
        GMimeFormatOptions* options = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
        // The stream gets its own descriptor, since releasing it closes that one while QSaveFile
        // still needs its handle for the commit.
        GMimeStream* stream = g_mime_stream_fs_new(::dup(int(file.handle())));
        written = g_mime_object_write_to_stream(GMIME_OBJECT(d->message), options, stream) >= 0
                  && g_mime_stream_flush(stream) == 0;
        g_object_unref(stream);
        g_mime_format_options_free(options);
    }
    // After a failed write the commit is skipped, and QSaveFile discards its temporary file.
    if (!written || !file.commit())
        throw std::runtime_error(
            TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."), iFileName)
                .toStdString());
}

// A missing field and an empty one both give an empty text. Should the field occur several times,
// the first is returned; AddressList collects them all.
QString TMailMessage::RawHeader(const QString& iName) const
{
    if (!d->message)
        return QString();
    GMimeHeaderList* list = g_mime_object_get_header_list(GMIME_OBJECT(d->message));
    const QByteArray name = iName.toUtf8();
    GMimeHeader* header = g_mime_header_list_get_header(list, name.constData());
    return header ? Unfold(g_mime_header_get_raw_value(header)) : QString();
}

void TMailMessage::SetRawHeader(const QString& iName, const QString& iValue)
{
    if (!d->message)
        LoadFromBytes(QByteArray());
    const QByteArray name = iName.toUtf8();
    const QByteArray value = iValue.toUtf8();
    g_mime_object_set_header(GMIME_OBJECT(d->message), name.constData(), value.constData(), "utf-8");
}

void TMailMessage::RemoveHeader(const QString& iName)
{
    if (!d->message)
        return;
    const QByteArray name = iName.toUtf8();
    // One call removes one occurrence, so the loop runs until the library finds no further field
    // of that name.
    while (g_mime_object_remove_header(GMIME_OBJECT(d->message), name.constData())) {
    }
}

QString TMailMessage::Subject() const { return RawHeader(QStringLiteral("Subject")); }

// Goes through the whole header instead of looking up the name, because an address field may occur
// more than once; the entries are joined in header order.
QStringList TMailMessage::AddressList(const QString& iName) const
{
    QStringList list;
    if (!d->message)
        return list;
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(d->message));
    const int n = g_mime_header_list_get_count(headers);
    for (int i = 0; i < n; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(headers, i);
        if (QString::fromUtf8(g_mime_header_get_name(h)).compare(iName, Qt::CaseInsensitive) == 0)
            list << SplitAddressList(Unfold(g_mime_header_get_raw_value(h)));
    }
    return list;
}

QString TMailMessage::AddressListText(const QString& iName) const
{
    return AddressList(iName).join(QStringLiteral(", "));
}

// The instant is converted to local time, so the sender's offset is lost. Invalid when the message
// has no readable date.
QDateTime TMailMessage::Date() const
{
    if (!d->message)
        return QDateTime();
    GDateTime* date = g_mime_message_get_date(d->message);
    if (!date)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)).toLocalTime();
}

// Returns 0 (highest) to 4 (lowest), with 2 as normal. X-Priority decides first, by its leading
// digit: "2 (High)" gives 1. With another first character or no such field, Importance and then
// Priority are asked, which yield 1 or 3.
int TMailMessage::Priority() const
{
    const QString x = RawHeader(QStringLiteral("X-Priority")).trimmed();
    if (!x.isEmpty() && x[0] >= QLatin1Char('1') && x[0] <= QLatin1Char('5'))
        return x[0].unicode() - '1';
    const QString importance = RawHeader(QStringLiteral("Importance")).trimmed().toLower();
    if (importance == QLatin1String("high"))
        return 1;
    if (importance == QLatin1String("low"))
        return 3;
    const QString priority = RawHeader(QStringLiteral("Priority")).trimmed().toLower();
    if (priority == QLatin1String("urgent"))
        return 1;
    if (priority == QLatin1String("non-urgent"))
        return 3;
    return 2;
}

QString TMailMessage::ReceiptRecipient() const { return RawHeader(QStringLiteral("Disposition-Notification-To")); }

QString TMailMessage::ContentType() const
{
    GMimeObject* root = d->Root();
    return root ? ContentTypeText(g_mime_object_get_content_type(root)) : QString();
}

QString TMailMessage::CharSet() const { return d->charset; }

void TMailMessage::SetContentType(const QString& iContentType)
{
    GMimeObject* root = d->Root();
    if (!root)
        return;
    const QByteArray text = iContentType.toUtf8();
    GMimeContentType* ct = g_mime_content_type_parse(nullptr, text.constData());
    if (!ct)
        return;
    const char* charset = g_mime_content_type_get_parameter(ct, "charset");
    // The cached charset changes only when the new type names one; otherwise the previous value
    // stays.
    if (charset)
        d->charset = QString::fromUtf8(charset);
    g_mime_object_set_content_type(root, ct);
    g_object_unref(ct);
    // A multipart needs a boundary to separate its parts when written. Passing null makes the
    // library generate one.
    if (GMIME_IS_MULTIPART(root) && !g_mime_content_type_get_parameter(g_mime_object_get_content_type(root), "boundary"))
        g_mime_multipart_set_boundary(GMIME_MULTIPART(root), nullptr);
}

int TMailMessage::PartCount() const { return int(d->parts.size()); }

namespace {
// An attached message counts as an attachment whatever its disposition. Another leaf counts when
// its disposition says so or when it has a file name, so a named inline image is an attachment as
// well.
bool IsAttachmentObject(GMimeObject* part)
{
    if (!part)
        return false;
    if (GMIME_IS_MESSAGE_PART(part))
        return true;
    if (!GMIME_IS_PART(part))
        return false;
    return g_mime_part_is_attachment(GMIME_PART(part)) || g_mime_part_get_filename(GMIME_PART(part)) != nullptr;
}

// Removes the attachment leaves below the object, in one walk.
void RemoveAttachmentLeaves(GMimeObject* object)
{
    if (!object || !GMIME_IS_MULTIPART(object))
        return;
    GMimeMultipart* mp = GMIME_MULTIPART(object);
    // Runs backwards, because removing an entry moves those behind it down and a forward loop
    // would skip the next one.
    for (int i = g_mime_multipart_get_count(mp) - 1; i >= 0; --i) {
        GMimeObject* part = g_mime_multipart_get_part(mp, i);
        ++Walked;
        if (GMIME_IS_MULTIPART(part)) {
            RemoveAttachmentLeaves(part);
        } else if (IsAttachmentObject(part)) {
            // Removal hands the multipart's reference to the caller, who must release it. A
            // multipart that loses its last child stays in the tree.
            GMimeObject* removed = g_mime_multipart_remove_at(mp, i);
            if (removed)
                g_object_unref(removed);
        }
    }
}
} // namespace

bool TMailMessage::IsAttachment(int iIndex) const { return IsAttachmentObject(d->Part(iIndex)); }

// The MIME type is not looked at: an unnamed inline image also gives true. PartMimeType tells what
// the part really holds.
bool TMailMessage::IsTextPart(int iIndex) const
{
    GMimeObject* part = d->Part(iIndex);
    return part && GMIME_IS_PART(part) && !IsAttachment(iIndex);
}

QString TMailMessage::PartMimeType(int iIndex) const
{
    GMimeObject* part = d->Part(iIndex);
    if (!part)
        return QString();
    gchar* mime = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part));
    const QString text = QString::fromUtf8(mime).toLower();
    g_free(mime);
    return text;
}

// Prefers the field of the part's header and falls back to the parsed type, for instance when the
// part has no such field.
QString TMailMessage::PartContentTypeHeader(int iIndex) const
{
    GMimeObject* part = d->Part(iIndex);
    if (!part)
        return QString();
    const char* raw = g_mime_object_get_header(part, "Content-Type");
    return raw ? Unfold(raw) : ContentTypeText(g_mime_object_get_content_type(part));
}

namespace {

// An extended parameter value (RFC 2231: name*=charset'language'text or
// name*1*=text) is percent-encoded, and the parser hands the decoded value
// on as a C text: an encoded NUL would cut it there. It is dropped, as a
// raw NUL in a header is, so that the rest of the name and its extension
// stay. Plain values are left as they are ("%00" means nothing there).
QByteArray WithoutEncodedNul(const QByteArray& iValue)
{
    // Copies the text piece by piece, with pos at the first character not yet copied. In
    // "name*=utf-8''a%00b.pdf" the star is followed by "=", so the value up to the next semicolon
    // is cleaned to "utf-8''ab.pdf".
    QByteArray out;
    qsizetype pos = 0;
    for (qsizetype star = iValue.indexOf('*'); star >= 0; star = iValue.indexOf('*', pos)) {
        qsizetype equals = star + 1;
        while (equals < iValue.size() && (iValue[equals] == ' ' || iValue[equals] == '\t'))
            ++equals;
        // A star not followed by "=" is only the first of a numbered parameter: in "name*1*=x" the
        // loop copies "name*" and goes on to the second star.
        if (equals >= iValue.size() || iValue[equals] != '=') {
            out += iValue.mid(pos, star + 1 - pos);
            pos = star + 1;
            continue;
        }
        qsizetype end = iValue.indexOf(';', equals);
        if (end < 0)
            end = iValue.size();
        out += iValue.mid(pos, equals + 1 - pos);
        QByteArray value = iValue.mid(equals + 1, end - equals - 1);
        out += value.replace("%00", QByteArray());
        pos = end;
    }
    return out + iValue.mid(pos);
}

// A file name parameter of the header whose extended value holds an encoded
// NUL, read without it; nothing when the header has no such value.
std::optional<QString> FileNameWithEncodedNul(GMimeObject* iPart, const char* iHeader, const char* iParameter)
{
    const char* raw = g_mime_object_get_header(iPart, iHeader);
    // A quick test that spares other headers a second parse. No value means that the caller should
    // use the library's own reading.
    if (!raw || !strstr(raw, "%00"))
        return std::nullopt;
    const QByteArray value = WithoutEncodedNul(Unfold(raw).toUtf8());
    const char* name = nullptr;
    QString result;
    if (qstrcmp(iHeader, "Content-Disposition") == 0) {
        GMimeContentDisposition* disposition = g_mime_content_disposition_parse(nullptr, value.constData());
        if (!disposition)
            return std::nullopt;
        name = g_mime_content_disposition_get_parameter(disposition, iParameter);
        // The name points into the parsed object, so it is copied before that object is released.
        // Afterwards the pointer serves only for the null test below.
        result = QString::fromUtf8(name);
        g_object_unref(disposition);
    } else {
        GMimeContentType* type = g_mime_content_type_parse(nullptr, value.constData());
        if (!type)
            return std::nullopt;
        name = g_mime_content_type_get_parameter(type, iParameter);
        result = QString::fromUtf8(name);
        g_object_unref(type);
    }
    if (!name)
        return std::nullopt;
    return result;
}

} // namespace

// The disposition's "filename" goes before the content type's "name". Each is first checked for an
// encoded NUL, and without one the library's value is used.
QString TMailMessage::PartFileName(int iIndex) const
{
    GMimeObject* part = d->Part(iIndex);
    if (!part)
        return QString();
    for (const auto& [header, parameter] : {std::pair{"Content-Disposition", "filename"}, std::pair{"Content-Type", "name"}}) {
        if (const std::optional<QString> name = FileNameWithEncodedNul(part, header, parameter))
            return *name;
        // The disposition's name comes first, as the library takes it.
        if (qstrcmp(header, "Content-Disposition") == 0 && g_mime_object_get_content_disposition_parameter(part, parameter))
            break;
    }
    if (GMIME_IS_PART(part))
        return QString::fromUtf8(g_mime_part_get_filename(GMIME_PART(part)));
    // An attached message is not a GMimePart, so the library's file name call does not apply and
    // the same order is followed by hand.
    const char* name = g_mime_object_get_content_disposition_parameter(part, "filename");
    if (!name)
        name = g_mime_object_get_content_type_parameter(part, "name");
    return QString::fromUtf8(name);
}

QString TMailMessage::PartContentId(int iIndex) const
{
    GMimeObject* part = d->Part(iIndex);
    return part ? QString::fromUtf8(g_mime_object_get_content_id(part)) : QString();
}

// Returns the content with its transfer encoding removed but its charset unchanged; PartText
// converts the latter. For an attached message it is the whole inner message with its header.
QByteArray TMailMessage::PartData(int iIndex) const
{
    GMimeObject* part = d->Part(iIndex);
    if (!part)
        return QByteArray();
    GMimeStream* stream = g_mime_stream_mem_new();
    if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        if (inner)
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream);
    } else if (GMIME_IS_PART(part)) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
        // Base64 goes through DecodeBase64, which tolerates missing padding. Parts set by
        // SetPartContent do not come here even when they are sent as Base64, because their content
        // is held undecoded-free as plain bytes.
        if (content && g_mime_data_wrapper_get_encoding(content) == GMIME_CONTENT_ENCODING_BASE64) {
            GMimeStream* raw = g_mime_data_wrapper_get_stream(content);
            // An earlier read may have left the stream at its end; without the reset a second call
            // could return nothing.
            g_mime_stream_reset(raw);
            GMimeStream* encoded = g_mime_stream_mem_new();
            g_mime_stream_write_to_stream(raw, encoded);
            // The prepared output stream is not needed on this path and is released before
            // returning; TakeStreamBytes releases the other one.
            g_object_unref(stream);
            return DecodeBase64(TakeStreamBytes(encoded));
        }
        if (content)
            g_mime_data_wrapper_write_to_stream(content, stream);
    }
    return TakeStreamBytes(stream);
}

QString TMailMessage::PartText(int iIndex) const
{
    GMimeObject* part = d->Part(iIndex);
    if (!part)
        return QString();
    return DecodeCharset(PartData(iIndex), QString::fromUtf8(g_mime_object_get_content_type_parameter(part, "charset")));
}

// --- composing ---------------------------------------------------------------

namespace {

// Upper and lower case do not matter. A name not listed here means To, so callers should pass only
// the address fields named below.
GMimeAddressType AddressType(const QString& iName)
{
    const QString name = iName.toLower();
    if (name == QLatin1String("from"))
        return GMIME_ADDRESS_TYPE_FROM;
    if (name == QLatin1String("reply-to"))
        return GMIME_ADDRESS_TYPE_REPLY_TO;
    if (name == QLatin1String("cc"))
        return GMIME_ADDRESS_TYPE_CC;
    if (name == QLatin1String("bcc"))
        return GMIME_ADDRESS_TYPE_BCC;
    if (name == QLatin1String("sender"))
        return GMIME_ADDRESS_TYPE_SENDER;
    return GMIME_ADDRESS_TYPE_TO;
}

// A leaf part holding the bytes as its content, written with the encoding.
void SetPartContent(GMimePart* iPart, const QByteArray& iBytes, GMimeContentEncoding iEncoding)
{
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(iBytes.constData(), size_t(iBytes.size()));
    // The default encoding marks the bytes as not encoded. The encoding set on the part at the end
    // takes effect when the message is written.
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(iPart, content);
    g_object_unref(content);
    g_object_unref(stream);
    g_mime_part_set_content_encoding(iPart, iEncoding);
}

// The multipart holding the child, and the child's position in it.
bool FindParent(GMimeObject* iRoot, GMimeObject* iChild, GMimeMultipart*& oParent, int& oIndex)
{
    // Searches depth first and compares object identity. The root has no parent, so asking for it
    // gives false; the output values are then left untouched.
    if (!iRoot || !GMIME_IS_MULTIPART(iRoot))
        return false;
    GMimeMultipart* mp = GMIME_MULTIPART(iRoot);
    const int n = g_mime_multipart_get_count(mp);
    for (int i = 0; i < n; ++i) {
        GMimeObject* part = g_mime_multipart_get_part(mp, i);
        ++Walked;
        if (part == iChild) {
            oParent = mp;
            oIndex = i;
            return true;
        }
        if (FindParent(part, iChild, oParent, oIndex))
            return true;
    }
    return false;
}

} // namespace

// Builds a new message from the text and the attachments of the old one. Header fields set earlier
// are lost with the old message, so the body has to be composed before subject, addresses and date
// are set.
void TMailMessage::ComposeBody(const QString& iMimeType, const QString& iText)
{
    QList<GMimeObject*> attachments;
    for (int i = 0; i < PartCount(); ++i)
        if (IsAttachment(i)) {
            // The extra reference keeps the attachment alive when Clear releases the tree that
            // owned it.
            g_object_ref(d->parts[i]);
            attachments << d->parts[i];
        }
    d->Clear();
    d->message = g_mime_message_new(TRUE);

    const QByteArray type = (iMimeType + QStringLiteral("; charset=utf-8")).toUtf8();
    GMimeContentType* ct = g_mime_content_type_parse(nullptr, type.constData());
    GMimePart* text = g_mime_part_new();
    g_mime_object_set_content_type(GMIME_OBJECT(text), ct);
    g_object_unref(ct);
    SetPartContent(text, iText.toUtf8(), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);

    if (attachments.isEmpty()) {
        g_mime_message_set_mime_part(d->message, GMIME_OBJECT(text));
    } else {
        // The text comes first and the attachments follow in their old order, now directly below
        // one "mixed" multipart even if they were nested deeper before.
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, GMIME_OBJECT(text));
        for (GMimeObject* part : attachments)
            g_mime_multipart_add(mixed, part);
        g_mime_message_set_mime_part(d->message, GMIME_OBJECT(mixed));
        g_object_unref(mixed);
    }
    // The tree holds its own references by now, so those taken in this method are given back.
    g_object_unref(text);
    for (GMimeObject* part : attachments)
        g_object_unref(part);
    d->Index();
}

bool TMailMessage::SetPartText(int iIndex, const QString& iText)
{
    GMimeObject* part = d->Part(iIndex);
    if (!part || !GMIME_IS_PART(part))
        return false;
    GMimeContentEncoding encoding = g_mime_part_get_content_encoding(GMIME_PART(part));
    // Base64 is kept; other encodings become quoted-printable, because UTF-8 text may contain
    // bytes that a 7-bit part cannot carry.
    if (encoding != GMIME_CONTENT_ENCODING_BASE64)
        encoding = GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    g_mime_object_set_content_type_parameter(part, "charset", "utf-8");
    SetPartContent(GMIME_PART(part), iText.toUtf8(), encoding);
    // For a message of a single part, the part is the root, so the cached charset must follow. The
    // tree's shape is unchanged and needs no new index.
    if (part == d->Root())
        d->charset = QStringLiteral("utf-8");
    return true;
}

void TMailMessage::SetAddressList(const QString& iName, const QString& iText)
{
    if (!d->message)
        LoadFromBytes(QByteArray());
    // The list belongs to the message, and changing it in place changes the header. Clearing it
    // first makes this a replacement, not an addition; text without a readable address removes the
    // field.
    InternetAddressList* target = g_mime_message_get_addresses(d->message, AddressType(iName));
    internet_address_list_clear(target);
    const QByteArray text = iText.trimmed().toUtf8();
    InternetAddressList* parsed = text.isEmpty() ? nullptr : internet_address_list_parse(nullptr, text.constData());
    if (parsed) {
        internet_address_list_append(target, parsed);
        g_object_unref(parsed);
    }
    // A header without addresses is left out (the library would write it
    // empty); setting the list again brings it back.
    if (internet_address_list_length(target) == 0)
        RemoveHeader(iName);
}

void TMailMessage::SetFrom(const QString& iName, const QString& iAddress)
{
    if (!d->message)
        LoadFromBytes(QByteArray());
    InternetAddressList* target = g_mime_message_get_addresses(d->message, GMIME_ADDRESS_TYPE_FROM);
    internet_address_list_clear(target);
    const QByteArray name = iName.trimmed().toUtf8();
    const QByteArray address = iAddress.trimmed().toUtf8();
    // An empty name is passed as null, so the field holds the address alone.
    InternetAddress* mailbox = internet_address_mailbox_new(name.isEmpty() ? nullptr : name.constData(),
                                                            address.constData());
    internet_address_set_charset(mailbox, "utf-8");
    internet_address_list_add(target, mailbox);
    g_object_unref(mailbox);
}

void TMailMessage::SetSubject(const QString& iSubject)
{
    if (!d->message)
        LoadFromBytes(QByteArray());
    const QByteArray subject = iSubject.toUtf8();
    g_mime_message_set_subject(d->message, subject.constData(), "utf-8");
}

void TMailMessage::SetDate(const QDateTime& iDate)
{
    if (!d->message)
        LoadFromBytes(QByteArray());
    // Built in the local time zone, so the header shows the local offset that applies on that
    // date.
    GDateTime* date = g_date_time_new_from_unix_local(iDate.toSecsSinceEpoch());
    g_mime_message_set_date(d->message, date);
    g_date_time_unref(date);
}

void TMailMessage::NewMessageId(const QString& iSenderAddress)
{
    if (!d->message)
        LoadFromBytes(QByteArray());
    // The domain is what follows the last "@"; from an address in angle brackets the closing ">"
    // is removed as well. Without a domain the id ends in "localhost".
    const qsizetype at = iSenderAddress.lastIndexOf(QLatin1Char('@'));
    QString domain = at < 0 ? QString() : iSenderAddress.mid(at + 1).trimmed();
    domain.remove(QLatin1Char('>'));
    if (domain.isEmpty())
        domain = QStringLiteral("localhost");
    char* id = g_mime_utils_generate_message_id(domain.toUtf8().constData());
    g_mime_message_set_message_id(d->message, id);
    g_free(id);
}

QString TMailMessage::MessageId() const
{
    const char* id = d->message ? g_mime_message_get_message_id(d->message) : nullptr;
    return id ? QString::fromUtf8(id) : QString();
}

void TMailMessage::SetPriority(int iPriority)
{
    static const char* const names[] = {"1 (Highest)", "2 (High)", "3 (Normal)", "4 (Low)", "5 (Lowest)"};
    // The counterpart of Priority: 1 writes "2 (High)", which reads back as 1. A value outside 0
    // to 4 is written as "3 (Normal)".
    SetRawHeader(QStringLiteral("X-Priority"),
                 QString::fromLatin1(names[iPriority >= 0 && iPriority <= 4 ? iPriority : 2]));
}

// Returns the new part's index, or -1 when the file cannot be opened; in that case the message is
// not touched.
int TMailMessage::AddAttachmentFile(const QString& iFileName)
{
    QFile file(iFileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!d->message)
        LoadFromBytes(QByteArray());
    const QByteArray mime = QMimeDatabase().mimeTypeForFile(iFileName).name().toUtf8();
    GMimeContentType* ct = g_mime_content_type_parse(nullptr, mime.constData());
    GMimePart* part = g_mime_part_new();
    g_mime_object_set_content_type(GMIME_OBJECT(part), ct);
    g_object_unref(ct);
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    // The name is stored without its directory, so the sender's paths do not travel with the mail.
    const QByteArray name = QFileInfo(iFileName).fileName().toUtf8();
    g_mime_part_set_filename(part, name.constData());
    SetPartContent(part, bytes, GMIME_CONTENT_ENCODING_BASE64);

    GMimeObject* root = d->Root();
    if (root && GMIME_IS_MULTIPART(root)) {
        g_mime_multipart_add(GMIME_MULTIPART(root), GMIME_OBJECT(part));
    } else {
        // A root that is a single part is wrapped into a new "mixed" multipart. It must be added
        // there before the message gets its new root, since the message then releases its own
        // reference to the old one.
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        if (root)
            g_mime_multipart_add(mixed, root); // the message keeps its body, now the first part
        g_mime_multipart_add(mixed, GMIME_OBJECT(part));
        g_mime_message_set_mime_part(d->message, GMIME_OBJECT(mixed));
        g_object_unref(mixed);
    }
    d->Index();
    // The local reference is held until the lookup is done; the list was just rebuilt by Index.
    const int index = int(d->parts.indexOf(GMIME_OBJECT(part)));
    g_object_unref(part);
    return index;
}

// Returns false for an invalid index and for a part that is itself the root. Later parts move down
// by one, so a caller removing several should start with the highest index.
bool TMailMessage::RemovePart(int iIndex)
{
    GMimeObject* part = d->Part(iIndex);
    GMimeMultipart* parent = nullptr;
    int position = -1;
    if (!part || !FindParent(d->Root(), part, parent, position))
        return false;
    GMimeObject* removed = g_mime_multipart_remove_at(parent, position);
    if (removed)
        g_object_unref(removed);
    d->Index();
    return true;
}

// Indexes once after the whole walk, where repeated RemovePart calls would search and index the
// tree each time. A message whose single part is an attachment keeps it, because only children of
// multiparts are removed.
void TMailMessage::RemoveAttachments()
{
    RemoveAttachmentLeaves(d->Root());
    d->Index();
}
