/*
 * Splits a delimited text file into records of decoded fields, reading it piece by piece. The
 * constructor settles the encoding and steps over a byte-order mark; each Next then pulls bytes
 * through Get and Peek, cuts the record at separators and line ends and hands the bytes of each
 * field to Decode. Cutting before decoding works because neither encoding uses an ASCII value
 * inside a longer character. The line counters that Next keeps go into the messages of the errors
 * thrown.
 */
#include "sync/import/EX_TextFile.h"

#include "core/language/Global_Language.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringDecoder>
#include <QUtf8StringView>

#include <cerrno>
#include <iconv.h>

namespace Exchange {

namespace {

constexpr qint64 TextFileChunk = 64 * 1024;

bool HasByteOrderMark(const QByteArray& head)
{
    return head.startsWith("\xEF\xBB\xBF");
}

QString TextFileFault(const char* format, int line)
{
    return TranslateFormatValue(QString::fromUtf8(format), line);
}

} // namespace

ETextFileError::ETextFileError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

TTextEncoding DetectTextEncoding(QIODevice* device)
{
    const qint64 start = device->pos();
    TTextEncoding result = TTextEncoding::Utf8;
    if (!HasByteOrderMark(device->peek(3))) {
        // A sequence cut by the end of a piece is taken with the next one.
        QByteArray carry;
        bool valid = true;
        while (valid && !device->atEnd()) {
            const QByteArray chunk = carry + device->read(TextFileChunk);
            // Nothing new came, so the held bytes can no longer be completed; they stay in carry
            // and decide against UTF-8 below.
            if (chunk.size() == carry.size())
                break;
            qsizetype end = chunk.size();
            // Looks back over at most three bytes for a lead byte whose sequence is still
            // incomplete. A piece ending in E2 82 finds E2 at back = 2 with length 3, so both
            // bytes wait in carry for the third.
            for (qsizetype back = 1; back <= 3 && back <= chunk.size(); ++back) {
                const auto c = static_cast<unsigned char>(chunk.at(chunk.size() - back));
                if (c < 0x80)
                    break;
                if (c >= 0xC0) {
                    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                    if (length > back)
                        end = chunk.size() - back;
                    break;
                }
            }
            carry = chunk.mid(end);
            valid = QUtf8StringView(chunk.constData(), end).isValidUtf8();
        }
        if (!valid || !carry.isEmpty())
            result = TTextEncoding::Windows1252;
    }
    device->seek(start);
    return result;
}

struct TTextFileReader::Impl {
    QByteArray Buffer;
    qsizetype Pos = 0;
    // The failure value of iconv_open stands for "no converter", so the destructor closes only
    // what was opened, also when the reader's constructor throws.
    iconv_t Converter = reinterpret_cast<iconv_t>(-1);
    ~Impl()
    {
        if (Converter != reinterpret_cast<iconv_t>(-1))
            iconv_close(Converter);
    }
};

TTextFileReader::TTextFileReader(QIODevice* device, char separator, TTextEncoding encoding, bool quoted)
    : d(std::make_unique<Impl>()), m_device(device), m_separator(separator), m_encoding(encoding), m_quoted(quoted)
{
    if (m_encoding == TTextEncoding::Automatic)
        m_encoding = DetectTextEncoding(device);
    // Detection has put the device back, so the mark is still ahead here; left in place it would
    // become part of the first field.
    if (HasByteOrderMark(device->peek(3)))
        device->read(3);
    if (m_encoding == TTextEncoding::Windows1252) {
        d->Converter = iconv_open("UTF-8", "WINDOWS-1252");
        if (d->Converter == reinterpret_cast<iconv_t>(-1))
            throw ETextFileError(TranslateText(QStringLiteral("Der Zeichensatz Windows-1252 steht nicht zur Verfügung.")));
    }
}

TTextFileReader::~TTextFileReader() = default;

// Gives 0 to 255, or -1 at the end; the unsigned cast keeps a byte 0xFF apart from that -1.
int TTextFileReader::Get()
{
    if (d->Pos >= d->Buffer.size()) {
        d->Buffer = m_device->read(TextFileChunk);
        d->Pos = 0;
        if (d->Buffer.isEmpty())
            return -1;
    }
    return static_cast<unsigned char>(d->Buffer.at(d->Pos++));
}

int TTextFileReader::Peek()
{
    const int c = Get();
    // There is room for this step back even after a refill, since Get has then just moved Pos from
    // 0 to 1.
    if (c >= 0)
        --d->Pos;
    return c;
}

QString TTextFileReader::Decode(const QByteArray& bytes)
{
    bool ascii = true;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    if (m_encoding == TTextEncoding::Utf8) {
        // Stateless turns a sequence cut off at the field's end into an error instead of holding
        // its bytes for a later call.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            throw ETextFileError(TextFileFault("Zeile %s: Die Datei ist nicht im Zeichensatz UTF-8 geschrieben.",
                                               m_recordLine));
        return text;
    }
    // A Windows-1252 byte takes at most three bytes in UTF-8, as the euro sign 0x80 does with E2
    // 82 AC, so the buffer cannot run short.
    QByteArray out(bytes.size() * 3, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* to = out.data();
    size_t outLeft = size_t(out.size());
    iconv(d->Converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(d->Converter, &in, &inLeft, &to, &outLeft) == size_t(-1))
        throw ETextFileError(TextFileFault("Zeile %s: Die Datei enthält Zeichen, die es im Zeichensatz Windows-1252 nicht gibt.",
                                           m_recordLine));
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

bool TTextFileReader::Next(QStringList& fields)
{
    fields.clear();
    QByteArray field;
    bool inQuotes = false;
    bool fieldStart = true;
    bool any = false;
    m_recordLine = m_line;
    for (;;) {
        const int c = Get();
        if (c < 0) {
            if (inQuotes)
                throw ETextFileError(TextFileFault("Zeile %s: Ein Anführungszeichen wird nicht geschlossen.", m_recordLine));
            // A file ending in a line break gives no extra record, while a last line without one
            // still counts: with a semicolon as separator, "a;" at the end gives "a" and an empty
            // field.
            if (!any)
                return false;
            fields << Decode(field);
            return true;
        }
        any = true;
        if (c == 0)
            throw ETextFileError(TextFileFault("Zeile %s: Die Datei ist keine Textdatei.", m_line));
        if (inQuotes) {
            if (c == '"') {
                if (Peek() == '"') {
                    Get();
                    field += '"';
                } else {
                    inQuotes = false;
                }
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && Peek() == '\n')
                    Get();
                ++m_line;
                field += '\n';
            } else {
                field += char(c);
            }
            continue;
        }
        // Only a quote at the very start of a field opens quoting. One further in is text, and so
        // is what follows a closing quote: "ab"c gives abc.
        if (c == '"' && fieldStart && m_quoted) {
            inQuotes = true;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        if (c == static_cast<unsigned char>(m_separator)) {
            fields << Decode(field);
            field.clear();
            fieldStart = true;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && Peek() == '\n')
                Get();
            ++m_line;
            fields << Decode(field);
            return true;
        }
        field += char(c);
    }
}

bool IsBlankRecord(const QStringList& fields)
{
    for (const QString& f : fields)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace Exchange
