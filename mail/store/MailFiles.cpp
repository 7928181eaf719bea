/*
 * Decodes header values and charsets, repairs and trims message bytes, makes file names that fit
 * the disk and puts a mail's pictures into its HTML. Header text goes through ParseEncodedWord,
 * which yields raw bytes; DecodeMailHeader joins the bytes of neighbouring words before
 * DecodeCharset turns them into text. Lone dots are handled by one filter that delays the stream
 * by two lines, and the byte and file versions differ in how they feed it. The free functions keep
 * no state between calls; a filter object carries the state of one message.
 */
#include "mail/store/MailFiles.h"
#include "platform/shell/Shell.h"

#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "mail/store/MailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QSaveFile>
#include <QStringDecoder>

// The C libraries name members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <glib.h>
#pragma pop_macro("signals")

// --- charsets ------------------------------------------------------------------

QString DecodeCharset(const QByteArray& iBytes, const QString& iCharset)
{
    QString cs = iCharset.trimmed().toLower();
    // Cut before the comparisons below, so that "ISO-8859-1*de" is matched as "iso-8859-1".
    const qsizetype star = cs.indexOf(QLatin1Char('*')); // RFC 2231 language suffix
    if (star >= 0)
        cs.truncate(star);
    if (cs == QLatin1String("utf-8") || cs == QLatin1String("utf8") || cs == QLatin1String("us-ascii")
        || cs == QLatin1String("ascii")) {
        // ASCII is a subset of UTF-8, so both labels share this strict attempt. One invalid
        // sequence rejects the whole result and the bytes are read again below, because mailers
        // often label other charsets this way.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(iBytes);
        if (!utf8.hasError())
            return text;
        return DecodeText(iBytes, TTextEncoding::Ansi);
    }
    if (cs == QLatin1String("iso-8859-1") || cs == QLatin1String("latin1"))
        return QString::fromLatin1(iBytes);
    if (!cs.isEmpty()) {
        gsize written = 0;
        GError* error = nullptr;
        const QByteArray name = cs.toLatin1();
        // The result is a new buffer that has to be freed with g_free; null means an unknown
        // charset name or bytes that do not fit it, and then the error object is freed instead.
        // The text is taken by its written length, not up to a zero byte.
        gchar* out = g_convert(iBytes.constData(), iBytes.size(), "UTF-8", name.constData(), nullptr, &written,
                               &error);
        if (out) {
            const QString text = QString::fromUtf8(out, qsizetype(written));
            g_free(out);
            return text;
        }
        if (error)
            g_error_free(error);
    }
    // Reached with an empty charset name and after a failed conversion, so the caller gets text in
    // either case and no error.
    return DecodeText(iBytes, TTextEncoding::Ansi);
}

// --- header values (RFC 2047) ---------------------------------------------------

namespace {

// Result of ParseEncodedWord. An end of -1 means that no word starts there, and the other fields
// then say nothing. The bytes stay undecoded because a character may be spread over two words.
struct EncodedWord {
    qsizetype end = -1;  // position after "?="
    QString charset;
    QByteArray bytes;
};

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Undoes the Q encoding: "_" is a blank and "=E4" the byte 14 * 16 + 4 = 228. It works on the
// UTF-8 form of the text, so characters a mailer left unencoded pass through as their UTF-8 bytes.
// A "=" without two hex digits behind it is kept.
QByteArray DecodeQ(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=' && i + 2 < in.size() + 0 && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
            out += char(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
            i += 2;
        } else {
            out += c; // a blank or a stray "=" that mailers leave in
        }
    }
    return out;
}

// The encoded word starting at pos ("=?charset?enc?text?="), when it is one.
EncodedWord ParseEncodedWord(const QString& s, qsizetype pos)
{
    // Each early return below hands back this untouched value, whose end of -1 tells the caller
    // that there is no word.
    EncodedWord w;
    if (s.mid(pos, 2) != QLatin1String("=?"))
        return w;
    const qsizetype q1 = s.indexOf(QLatin1Char('?'), pos + 2);
    if (q1 < 0 || q1 == pos + 2)
        return w;
    const QString charset = s.mid(pos + 2, q1 - pos - 2);
    // A blank or "=" here shows that the "=?" was ordinary text whose next "?" comes from
    // somewhere else.
    for (QChar c : charset)
        if (c.isSpace() || c == QLatin1Char('='))
            return w;
    // The encoding is exactly one character, so the next "?" must stand two places after the
    // previous one. The size test comes first and also covers the read of q1 + 1 below.
    if (q1 + 2 >= s.size() || s[q1 + 2] != QLatin1Char('?'))
        return w;
    const QChar enc = s[q1 + 1].toUpper();
    if (enc != QLatin1Char('B') && enc != QLatin1Char('Q'))
        return w;
    const qsizetype textStart = q1 + 3;
    // The search starts behind the third "?". In "=?utf-8?Q?=41?=" that "?" and the "=" of "=41"
    // would otherwise pass for the closing mark and leave an empty word.
    const qsizetype close = s.indexOf(QLatin1String("?="), textStart);
    if (close < 0)
        return w;
    const QString text = s.mid(textStart, close - textStart);
    if (enc == QLatin1Char('B')) {
        QString b64 = text;
        b64.remove(QLatin1Char(' '));
        w.bytes = QByteArray::fromBase64(b64.toLatin1());
    } else {
        w.bytes = DecodeQ(text);
    }
    w.charset = charset;
    w.end = close + 2;
    return w;
}

// An empty range counts as whitespace, so two words that touch without a blank are adjacent too.
bool OnlyWhitespace(const QString& s, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        if (!s[i].isSpace())
            return false;
    return true;
}

} // namespace

QString DecodeMailHeader(const QString& iText)
{
    if (!iText.contains(QLatin1String("=?")))
        return iText;
    QString result;
    // Collected as bytes because mailers cut words inside a character: "=?utf-8?Q?=C3?=
    // =?utf-8?Q?=A4?=" gives C3 A4, one "ä", while each half alone is invalid UTF-8.
    QByteArray pending;        // bytes of adjacent words in one charset
    QString pendingCharset;
    // Has to run before anything else is appended to the result, or the waiting words would end up
    // behind the text that follows them. With nothing waiting it does nothing.
    auto flush = [&] {
        if (!pending.isEmpty() || !pendingCharset.isEmpty())
            result += DecodeCharset(pending, pendingCharset);
        pending.clear();
        pendingCharset.clear();
    };
    qsizetype pos = 0;
    qsizetype lastWordEnd = -1;
    while (pos < iText.size()) {
        const qsizetype start = iText.indexOf(QLatin1String("=?"), pos);
        if (start < 0)
            break;
        const EncodedWord w = ParseEncodedWord(iText, start);
        if (w.end < 0) {
            // Not a word: the text up to and including "=?" stays as it is.
            flush();
            // Moving on by two characters guarantees progress, and a real word later in the text
            // is still found.
            result += iText.mid(pos, start + 2 - pos);
            pos = start + 2;
            lastWordEnd = -1;
            continue;
        }
        // After a word, pos is its end, so this range is the gap between two words. RFC 2047 has
        // blanks between words dropped; a gap with other text in it is copied whole, blanks
        // included.
        const bool adjacent = lastWordEnd >= 0 && OnlyWhitespace(iText, pos, start);
        if (!adjacent) {
            flush();
            result += iText.mid(pos, start - pos);
        }
        // Bytes of different charsets must not be decoded together. The blanks between the two
        // words stay dropped even so.
        if (!pendingCharset.isEmpty() && pendingCharset.compare(w.charset, Qt::CaseInsensitive) != 0)
            flush();
        pendingCharset = w.charset;
        pending += w.bytes;
        pos = w.end;
        lastWordEnd = w.end;
    }
    flush();
    // Takes the rest after the last word, or after the last "=?" that was none.
    result += iText.mid(pos);
    return result;
}

QString GetMailFrom(const TMailMessage& iMessage)
{
    const QStringList from = iMessage.AddressList(QStringLiteral("From"));
    QString result = from.isEmpty() ? QString() : DecodeMailHeader(from.first());
    if (!result.contains(QLatin1Char('@'))) {
        const QString sender = DecodeMailHeader(iMessage.AddressListText(QStringLiteral("Sender")));
        if (!sender.trimmed().isEmpty())
            result = sender;
    }
    // Tests the result as the Sender step left it, so a Sender without "@" gives way to Reply-To
    // as well.
    if (!result.contains(QLatin1Char('@')))
        result = iMessage.AddressListText(QStringLiteral("Reply-To"));
    return result;
}

QString GetPartContentType(const TMailMessage& iMessage, int iIndex)
{
    if (!iMessage.IsTextPart(iIndex))
        return QString();
    return iMessage.PartContentTypeHeader(iIndex).toLower();
}

// --- lone dots ---------------------------------------------------------------------

QByteArray TLoneDotFilter::Line(const QByteArray& iLine)
{
    // A queue with a delay of two lines: the first two calls return nothing, and each later call
    // returns the line given two calls before. Only so can a line be judged with the knowledge
    // that two more follow it.
    m_held.append(iLine);
    if (m_held.size() < 3)
        return QByteArray();
    // The oldest line held has two lines behind it: it is no longer one of
    // the last two.
    QByteArray line = m_held.takeFirst();
    // Finds the end of the content for both "\r\n" and "\n", so that the comparison sees the bare
    // dot and the line keeps the ending it came with.
    qsizetype end = line.size();
    if (end > 0 && line[end - 1] == '\n')
        --end;
    if (end > 0 && line[end - 1] == '\r')
        --end;
    const QByteArray content = QByteArray::fromRawData(line.constData(), end);
    if (content.size() >= 13 && qstrnicmp(content.constData(), "content-type:", 13) == 0)
        m_contentType = content.toLower();
    // Released lines are counted, so zero means the first line of the message. The blank goes in
    // front of the line end: ".\r\n" becomes ". \r\n".
    if (content == "." && m_lines > 0 && m_contentType.contains("text/")) {
        line.insert(end, ' ');
        m_changed = true;
    }
    ++m_lines;
    return line;
}

// Hands out the last lines unchanged, at most two. Without this call the end of the message is
// lost. The line count and content type are not reset, so each message needs a filter of its own.
QByteArray TLoneDotFilter::Finish()
{
    QByteArray rest = m_held.join();
    m_held.clear();
    return rest;
}

// Each piece passed in should stop at a line end, except the last one: a rest without "\n" is
// taken as a full line, and a block border in mid-line would make two lines of one.
QByteArray TLoneDotFilter::Lines(const QByteArray& iBytes)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < iBytes.size()) {
        const qsizetype nl = iBytes.indexOf('\n', pos);
        const qsizetype next = nl < 0 ? iBytes.size() : nl + 1;
        out += Line(iBytes.mid(pos, next - pos));
        pos = next;
    }
    return out;
}

QByteArray ProtectLoneDotsInBytes(const QByteArray& iBytes, bool* oChanged)
{
    TLoneDotFilter filter;
    QByteArray out;
    // The extra 16 bytes leave room for a few inserted blanks, one for each changed line; with
    // more of them the array grows by itself.
    out.reserve(iBytes.size() + 16);
    out += filter.Lines(iBytes);
    out += filter.Finish();
    if (oChanged)
        *oChanged = filter.Changed();
    return filter.Changed() ? out : iBytes;
}

bool ProtectLoneDots(const QString& iFileName)
{
    // Two passes in blocks, so that a large message is never held: the
    // first finds out whether a line changes, the second writes the file.
    const auto pass = [&](QIODevice* iTarget) {
        QFile in(iFileName);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        TLoneDotFilter filter;
        QByteArray pending;
        const auto put = [&](const QByteArray& b) {
            if (iTarget && !b.isEmpty())
                iTarget->write(b);
        };
        while (!in.atEnd()) {
            // Blocks of 65536 bytes rarely end at a line end. Only the part up to the last "\n"
            // goes to the filter, and the rest waits in front of the next block.
            pending += in.read(1 << 16);
            const qsizetype last = pending.lastIndexOf('\n');
            // Without a line end the reading goes on until 1048576 bytes have piled up; then the
            // piece is passed on as it is, which bounds the memory for a file with one endless
            // line.
            if (last < 0 && pending.size() < (1 << 20))
                continue;
            const qsizetype cut = last < 0 ? pending.size() : last + 1;
            put(filter.Lines(pending.left(cut)));
            pending.remove(0, cut);
        }
        // The last line may have no "\n" and then still waits here. It must reach the filter
        // before Finish empties the queue.
        put(filter.Lines(pending));
        put(filter.Finish());
        return filter.Changed();
    };
    // The pass without a target only answers whether a line changes, so a file with nothing to
    // repair is not rewritten.
    if (!QFileInfo(iFileName).isFile() || !pass(nullptr))
        return false;
    // Writes to a temporary file and puts it in place at commit, so the second pass can still read
    // the original under the same name. A failed write makes commit return false and leaves the
    // original.
    QSaveFile file(iFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    pass(&file);
    return file.commit();
}

// --- content type ------------------------------------------------------------------

void StripContentTypeParameters(TMailMessage& iMessage)
{
    const QString type = iMessage.ContentType();
    // Without parameters there is nothing to reduce and the message is left alone. With a charset
    // of utf-8, "text/plain; charset=utf-8; format=flowed" becomes "text/plain; charset=utf-8".
    const qsizetype semi = type.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return;
    QString bare = type.left(semi).trimmed();
    // A single part keeps its charset; a multipart gets a fresh boundary.
    if (!bare.startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive) && !iMessage.CharSet().isEmpty())
        bare += QStringLiteral("; charset=") + iMessage.CharSet();
    iMessage.SetContentType(bare);
}

// --- file names ----------------------------------------------------------------------

QString NewMailFileName() { return CreateGUIDString() + QStringLiteral(".eml"); }

QString SerialMailHeaderName() { return QStringLiteral("kelmar-SerialMail"); }

QByteArray RemoveRawHeaderField(const QByteArray& iMessage, const QByteArray& iName)
{
    // The colon belongs to the comparison, so that a name does not match a longer one beginning
    // with it. The caller passes the name without a colon.
    const QByteArray wanted = iName.toLower() + ':';
    QByteArray out;
    out.reserve(iMessage.size());
    qsizetype pos = 0;
    // Carries the decision for a field over to its continuation lines, which bear no name
    // themselves.
    bool skipping = false;
    while (pos < iMessage.size()) {
        const qsizetype nl = iMessage.indexOf('\n', pos);
        const qsizetype next = nl < 0 ? iMessage.size() : nl + 1;
        const QByteArray line = iMessage.mid(pos, next - pos);
        // The first empty line ends the header block. Stopping here keeps a body line that looks
        // like the field from being removed.
        if (line == "\r\n" || line == "\n" || line.isEmpty()) {
            out += iMessage.mid(pos); // end of the header block: the rest as it is
            return out;
        }
        const bool continuation = line.startsWith(' ') || line.startsWith('\t');
        if (!continuation) {
            // A line without a colon gives position -1, hence an empty head, and is kept.
            QByteArray head = line.left(line.indexOf(':') + 1).toLower();
            // "Name :" is tolerated as the same field
            head.replace(" :", ":");
            skipping = line.indexOf(':') > 0 && head.trimmed() == wanted;
        }
        if (!skipping)
            out += line;
        pos = next;
    }
    return out;
}

QString SafeAttachmentFileName(const QString& iName, int iMaxBytes)
{
    QString name = iName;
    // Either separator counts, whatever system the mail came from: "a/b\c.txt" has them at 1 and
    // 3, the larger one wins and "c.txt" is left. A name ending in a separator becomes empty and
    // gets the default below.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    for (QChar c : name)
        if (c.unicode() >= 32 && c.unicode() != 127)
            clean += c;
    clean = ValidFileName(clean);
    // Trailing dots and blanks are dropped by other systems' file names.
    while (clean.endsWith(QLatin1Char('.')) || clean.endsWith(QLatin1Char(' ')))
        clean.chop(1);
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    // Windows reserves device names with any extension, so the part before the first dot decides:
    // "con.tar.gz" becomes "_con.tar.gz". The dots at both ends must be gone by now, or ".nul"
    // would have an empty stem and slip through.
    const QString stem = clean.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList reserved = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                         QStringLiteral("NUL")};
    bool isReserved = reserved.contains(stem);
    if ((stem.size() == 4) && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9'))
        isReserved = true;
    if (isReserved)
        clean.prepend(QLatin1Char('_'));
    if (clean.isEmpty())
        clean = QStringLiteral("Anlage");
    // Comes last because the prefix above makes the name longer.
    return ShortenFileName(clean, iMaxBytes);
}

QString ShortenFileName(const QString& iName, int iMaxBytes)
{
    // A limit of zero or less means no limit. Bytes are measured, not characters, since an umlaut
    // takes two bytes in UTF-8.
    if (iMaxBytes <= 0 || QFile::encodeName(iName).size() <= iMaxBytes)
        return iName;
    // The extension stays when it leaves room for a name in front of it.
    const qsizetype dot = iName.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts a name, not an extension.
    QString suffix = dot > 0 ? iName.mid(dot) : QString();
    // An extension of more than half the limit is treated as part of the name and cut with it.
    // With a limit of 20, one of 11 bytes is given up and one of 10 stays.
    if (QFile::encodeName(suffix).size() > iMaxBytes / 2)
        suffix.clear();
    QString stem = suffix.isEmpty() ? iName : iName.left(dot);
    const qsizetype room = iMaxBytes - QFile::encodeName(suffix).size();
    while (!stem.isEmpty() && QFile::encodeName(stem).size() > room) {
        stem.chop(1);
        // A surrogate pair is cut as a whole.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    // The cut can expose a blank or dot that stood inside the name, which would then sit right
    // before the extension.
    while (stem.endsWith(QLatin1Char(' ')) || stem.endsWith(QLatin1Char('.')))
        stem.chop(1);
    if (stem.isEmpty())
        stem = QStringLiteral("Anlage");
    return stem + suffix;
}

bool IsExecutableAttachment(const QString& iName) { return CanRunCode(iName); }

QString InlineMailImages(const QString& iHTML, const TMailMessage& iMessage)
{
    QHash<QString, int> pictures; // content id in lower case -> part
    for (int i = 0; i < iMessage.PartCount(); ++i) {
        const QString id = iMessage.PartContentId(i).toLower();
        // Of several parts with one content id the first wins. Parts of other types are left out,
        // so a "cid:" address pointing to them stays in the HTML as it is.
        if (!id.isEmpty() && !pictures.contains(id) && iMessage.PartMimeType(i).startsWith(QLatin1String("image/")))
            pictures.insert(id, i);
    }
    if (pictures.isEmpty())
        return iHTML;
    const QString scheme = QStringLiteral("cid:");
    // Filled at the first use of a picture, so one that the HTML shows ten times is read and
    // encoded once.
    QHash<int, QString> addresses;
    QString html;
    html.reserve(iHTML.size());
    qsizetype pos = 0;
    qsizetype at;
    while ((at = iHTML.indexOf(scheme, pos, Qt::CaseInsensitive)) >= 0) {
        qsizetype end = at + scheme.size();
        // The address ends at a quote, bracket, closing parenthesis or blank, which covers
        // src="cid:a@b", <cid:a@b> and url(cid:a@b) alike.
        while (end < iHTML.size() && !QStringView(u"\"' <>)").contains(iHTML[end]) && !iHTML[end].isSpace())
            ++end;
        const QString id = iHTML.mid(at + scheme.size(), end - at - scheme.size()).toLower();
        auto hit = pictures.constFind(id);
        // HTML may hold the id percent-encoded: "logo%40x" stands for the content id "logo@x". The
        // plain form is tried first, so an id that really contains a "%" is found too.
        if (hit == pictures.constEnd())
            hit = pictures.constFind(QUrl::fromPercentEncoding(id.toUtf8()));
        html += QStringView(iHTML).mid(pos, at - pos);
        if (hit == pictures.constEnd()) {
            html += QStringView(iHTML).mid(at, end - at);
        } else {
            QString& address = addresses[hit.value()];
            if (address.isEmpty())
                address = QStringLiteral("data:") + iMessage.PartMimeType(hit.value()) + QStringLiteral(";base64,")
                          + QString::fromLatin1(iMessage.PartData(hit.value()).toBase64());
            html += address;
        }
        // Continues behind the address in the source text, so the inserted data is never searched
        // itself.
        pos = end;
    }
    html += QStringView(iHTML).mid(pos);
    return html;
}
