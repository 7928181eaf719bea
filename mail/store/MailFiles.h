#pragma once
// Routines without a class of the mail subsystem on message files and header
// values: decoding header values (RFC 2047), the sender text, repairing lone
// dot lines, the content type of a message to be written again, the recipient
// text of an address, file names of message files and of attachments.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class TMailMessage;

// The value with its RFC 2047 encoded words decoded (B and Q, the charset of
// each word; adjacent words in one charset are decoded together). Plain text
// stays as it is; malformed words that mailers send (blanks inside a Q word,
// words glued to text, unknown charsets) are read as far as they can be.
QString DecodeMailHeader(const QString& iText);
// Bytes of a header value or text part in the named charset as text; an
// unknown or missing charset reads UTF-8 when the bytes are valid UTF-8, else
// Windows-1252.
QString DecodeCharset(const QByteArray& iBytes, const QString& iCharset);
// The sender text: the decoded first From entry; without "@" the decoded
// Sender when it is not blank; still without "@" the Reply-To entries joined
// by ", " (not decoded).
QString GetMailFrom(const TMailMessage& iMessage);
// For a text part: its "Content-Type" header value in lower case; else empty.
QString GetPartContentType(const TMailMessage& iMessage, int iIndex);
// A line of a single "." inside a text part (not the first line nor one of
// the last two) becomes ". "; the file keeps all its other bytes. Nothing
// for a missing file; a failure to write is ignored. True when it changed.
bool ProtectLoneDots(const QString& iFileName);
// The same on the bytes of a message.
QByteArray ProtectLoneDotsInBytes(const QByteArray& iBytes, bool* oChanged = nullptr);
// The same line by line, for a message written as it arrives: each line goes
// in with its line end; what comes back may be written. The last two lines
// are held back until Finish.
class TLoneDotFilter {
public:
    QByteArray Line(const QByteArray& iLine);
    // The same for each line of iBytes (a last line without end included).
    QByteArray Lines(const QByteArray& iBytes);
    QByteArray Finish();
    bool Changed() const { return m_changed; }

private:
    QByteArrayList m_held;
    QByteArray m_contentType;
    qint64 m_lines = 0;
    bool m_changed = false;
};
// Reduces the message's content type to its type before it is written again:
// a fresh boundary for a multipart, the charset kept for a single part.
void StripContentTypeParameters(TMailMessage& iMessage);
// A new message file name: the braced GUID text + ".eml".
QString NewMailFileName();
// The message bytes with every header field of that name (with its
// continuation lines) removed from the header block; the body and all other
// bytes unchanged.
QByteArray RemoveRawHeaderField(const QByteArray& iMessage, const QByteArray& iName);
// The name of the serial-mail header.
QString SerialMailHeaderName();
// A file name from a mail that stays inside the target folder: path parts,
// control and reserved characters and reserved device names removed, never
// empty ("Anlage" when nothing is left), never "." or "..", and at most
// iMaxBytes long in the file system's encoding (ShortenFileName).
QString SafeAttachmentFileName(const QString& iName, int iMaxBytes = 255);
// A name longer than iMaxBytes in the file system's encoding cut at the end
// of its stem, so that it keeps its extension.
QString ShortenFileName(const QString& iName, int iMaxBytes);
// The HTML of a mail with its "cid:" pictures as data: addresses of the
// message's own picture parts (the views load nothing else); one walk over
// the text, however many parts the message has.
QString InlineMailImages(const QString& iHTML, const TMailMessage& iMessage);
// True for file types that can run code when the desktop opens them.
bool IsExecutableAttachment(const QString& iName);
