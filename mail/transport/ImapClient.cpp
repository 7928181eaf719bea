/*
 * Speaks the client side of IMAP over a MailSocket, one tagged command at a time, reading replies
 * until the line with that tag arrives. Replies pass through ReadResponse, which has Parser turn
 * untagged data into a tree of Values and notes capabilities, UIDVALIDITY and the message count as
 * they go by. Command hands untagged replies to a callback and can stream a literal to a
 * QIODevice. Login and Append run their own loops because they must wait for "+" before sending
 * more. Open comes first; fetching, flagging, copying and expunging need a mailbox chosen with
 * Select.
 */
#include "mail/transport/ImapClient.h"

#include "core/language/Global_Language.h"

#include <QIODevice>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace Mail {

// --- values of a reply ------------------------------------------------------------

struct ImapClient::Value {
    // A Nil made by the parser still carries the word NIL in text, so a reader must test kind
    // before using Text(), or a missing subject would show up as "NIL". An empty quoted string is
    // a String with empty text and thus stays distinct from Nil.
    enum Kind { Atom, String, List, Nil };
    Kind kind = Nil;
    QByteArray text;
    // Values nest to the depth of the reply's parentheses; std::vector may be declared with the
    // type that is still being defined here.
    std::vector<Value> items;
    bool streamed = false; // a literal that went to a sink
    bool refused = false;  // its sink took not every byte: the rest was read and dropped
    bool IsList() const { return kind == List; }
    QString Text() const { return QString::fromUtf8(text); }
    // An item of a list of pairs ("UID 5 FLAGS (...)"), by name.
    const Value* Item(const QByteArray& iName) const
    {
        // Steps by two so that only names are compared: in (FLAGS UID UID 5) the lookup of UID
        // skips index 1 and finds 5 behind index 2. A name without a value at the end is ignored,
        // and a value that is no list has no items and gives nullptr. The pointer lives only as
        // long as this Value does.
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            if (items.at(i).kind == Atom && items.at(i).text.compare(iName, Qt::CaseInsensitive) == 0)
                return &items.at(i + 1);
        return nullptr;
    }
};

// Either status and text are filled or values is, never both. ReadResponse also builds a partial
// one for a literal sink, in which text holds the name of the item whose bytes are about to come.
struct ImapClient::Response {
    QByteArray tag;    // "*", "+" or the command's tag
    QByteArray status; // OK, NO, BAD, BYE, PREAUTH, CAPABILITY (upper case); else empty
    QByteArray text;   // the text after the status word
    QList<Value> values; // the parsed values of another untagged reply
};

namespace {

// 65536 bytes, the most that is read or written in one step while a literal passes through, so a
// large message needs little memory.
constexpr qint64 LiteralChunk = 1 << 16;
// What one reply may hold in memory (a whole message goes to a file).
constexpr qsizetype MaxInMemory = 64 << 20;

// A quoted string may not hold line ends, NUL or 8-bit characters; a value with any of them must
// be sent as a literal, as Login does.
bool Quotable(const QByteArray& iText)
{
    for (const char c : iText)
        if (c == '\r' || c == '\n' || c == '\0' || (static_cast<unsigned char>(c) & 0x80))
            return false;
    return true;
}

// Escapes only the quote and the backslash: a"b becomes "a\"b". Everything else passes unchanged,
// so the text has to satisfy Quotable first.
QByteArray Quoted(const QByteArray& iText)
{
    QByteArray out = "\"";
    for (const char c : iText) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// Needs no Quotable test, because EncodeMailboxName gives out nothing but printable ASCII, even
// for a name with line breaks or umlauts.
QByteArray QuotedMailbox(const QString& iName) { return Quoted(EncodeMailboxName(iName)); }

// Flags go out bare, without quotes, since \Seen in quotes would be no flag. An empty list gives
// "()", which APPEND accepts.
QByteArray FlagList(const QStringList& iFlags) { return '(' + iFlags.join(QLatin1Char(' ')).toLatin1() + ')'; }

// "OK done" gives "OK" and the rest "done"; without a space the whole text is the word and the
// rest is empty. oRest is written before iText is read again, so the two must not be the same
// object.
QByteArray FirstWord(const QByteArray& iText, QByteArray* oRest)
{
    const qsizetype sp = iText.indexOf(' ');
    if (oRest)
        *oRest = sp < 0 ? QByteArray() : iText.mid(sp + 1);
    return sp < 0 ? iText : iText.left(sp);
}

} // namespace

// --- parsing ------------------------------------------------------------------------

namespace {

// Reads the values of one reply: the rest of its first line, and for each
// literal its counted bytes and the line that goes on after them.
class Parser {
public:
    // The sink is kept by reference, so the function passed in must outlive the parser. iLine is
    // only the start: each literal makes the parser fetch further lines from the socket itself.
    Parser(MailSocket& iSocket, QByteArray iLine,
           const std::function<QIODevice*(const QByteArray& iItem)>& iSink)
        : m_socket(iSocket), m_line(std::move(iLine)), m_sink(iSink)
    {
    }

    QList<ImapClient::Value> All()
    {
        QList<ImapClient::Value> values;
        while (!AtEnd())
            values << One();
        return values;
    }

    // The socket may hand over a long line in pieces; they are joined here until it reports the
    // end. The limit is tested before each further piece, so that a line without end cannot fill
    // the memory.
    static QByteArray ReadFullLine(MailSocket& iSocket)
    {
        QByteArray line = iSocket.ReadLine();
        while (iSocket.LineContinues()) {
            if (line.size() > MaxInMemory)
                Bad();
            line += iSocket.ReadLine();
        }
        return line;
    }

    [[noreturn]] static void Bad()
    {
        throw MailError(TranslateText(QStringLiteral("Der IMAP Server hat eine unverständliche Antwort gesendet.")));
    }

private:
    // Skips spaces as a side effect, and One relies on that: after a false result m_pos stands on
    // the first character of the next value.
    bool AtEnd()
    {
        while (m_pos < m_line.size() && m_line.at(m_pos) == ' ')
            ++m_pos;
        return m_pos >= m_line.size();
    }

    // Reads one value at m_pos and leaves m_pos behind it. The first character decides: "(" a
    // list, a quote a string, "{" a literal if the line ends with "}", anything else an atom.
    // Lists call this again for each item, and as line and position are members, a literal deep
    // inside a list can replace the line for all levels.
    ImapClient::Value One()
    {
        using V = ImapClient::Value;
        if (AtEnd())
            Bad();
        const char c = m_line.at(m_pos);
        V v;
        if (c == '(') {
            ++m_pos;
            v.kind = V::List;
            for (;;) {
                // The line ended before the closing parenthesis. After a literal this does not
                // happen in a sound reply, because the continuing line has already been loaded.
                if (AtEnd())
                    Bad();
                if (m_line.at(m_pos) == ')') {
                    ++m_pos;
                    break;
                }
                v.items.push_back(One());
            }
            return v;
        }
        if (c == '"') {
            v.kind = V::String;
            // Taken in runs up to the next quote or backslash.
            const char* data = m_line.constData();
            const qsizetype size = m_line.size();
            for (++m_pos;;) {
                qsizetype end = m_pos;
                // For "a\"b" the first run is a, the escaped quote is added by itself, and the
                // second run is b. A run that reaches the end of the line means the closing quote
                // is missing.
                while (end < size && data[end] != '"' && data[end] != '\\')
                    ++end;
                if (end >= size)
                    Bad();
                v.text.append(data + m_pos, end - m_pos);
                m_pos = end + 1;
                if (data[end] == '"')
                    break;
                // A backslash as the very last character adds nothing here; the next round then
                // finds the end of the line and rejects the reply.
                if (m_pos < size) // the escaped character
                    v.text.append(data[m_pos++]);
            }
            return v;
        }
        // A literal's count always ends its line, as in BODY[] {342}, so a brace elsewhere in the
        // line is read as part of an atom.
        if (c == '{' && m_line.endsWith('}')) {
            // Cuts out what stands between the braces: for {342} five characters remain from
            // m_pos, less two gives "342". The form {342+} loses its plus sign next.
            QByteArray count = m_line.mid(m_pos + 1, m_line.size() - m_pos - 2);
            if (count.endsWith('+'))
                count.chop(1);
            bool ok = false;
            qint64 left = count.toLongLong(&ok);
            if (!ok || left < 0)
                Bad();
            v.kind = V::String;
            // Asks by the name of the last atom, which for a body is the item name just before the
            // count. This must come before any byte is read, as the answer decides between device
            // and memory.
            QIODevice* sink = m_sink ? m_sink(m_lastAtom.toUpper()) : nullptr;
            // Only literals kept in memory are limited; one that goes to a device may have any
            // size.
            if (!sink && left > MaxInMemory)
                Bad();
            v.streamed = sink != nullptr;
            // A sink that refuses bytes gets no more, but the literal is read
            // to its end: the session stays in step with the server.
            while (left > 0) {
                const QByteArray part = m_socket.Read(std::min(left, LiteralChunk));
                left -= part.size();
                if (!sink)
                    v.text += part;
                else if (!v.refused && sink->write(part) != part.size())
                    v.refused = true;
            }
            // The reply goes on right after the counted bytes, often with just ")". Without
            // loading that line the enclosing list could not be closed.
            m_line = ReadFullLine(m_socket);
            m_pos = 0;
            return v;
        }
        // An atom; brackets (BODY[HEADER.FIELDS (FROM)]) and a partial
        // range behind them belong to it.
        const qsizetype start = m_pos;
        // Inside brackets, spaces and parentheses do not end the atom, so BODY[HEADER.FIELDS
        // (FROM)]<0> stays one name and the pairs that Item looks through stay aligned.
        int depth = 0;
        while (m_pos < m_line.size()) {
            const char d = m_line.at(m_pos);
            if (d == '[')
                ++depth;
            else if (d == ']')
                --depth;
            else if (depth <= 0 && (d == ' ' || d == '(' || d == ')'))
                break;
            ++m_pos;
        }
        v.text = m_line.mid(start, m_pos - start);
        // Reached for a ")" that closes nothing: the loop stops at once with m_pos unmoved.
        // Without the exception All would call One for the same character forever.
        if (v.text.isEmpty())
            Bad();
        v.kind = v.text.compare("NIL", Qt::CaseInsensitive) == 0 ? V::Nil : V::Atom;
        m_lastAtom = v.text; // in upper case when a literal asks for it
        return v;
    }

    MailSocket& m_socket;
    QByteArray m_line;
    qsizetype m_pos = 0;
    // A reference, not a copy; ReadResponse keeps the function in a local variable for as long as
    // the parser runs.
    const std::function<QIODevice*(const QByteArray&)>& m_sink;
    QByteArray m_lastAtom;
};

// Turns an address list of an ENVELOPE into display texts: ("Sales" NIL "a" "b") becomes Sales
// <a@b>, and without a name just a@b. NIL in place of the list gives no addresses. Encoded words
// in a name are left as the server sent them.
QStringList Addresses(const ImapClient::Value& iList)
{
    QStringList result;
    if (!iList.IsList())
        return result;
    for (const ImapClient::Value& a : iList.items) {
        // (name adl mailbox host); a group's start has no host, its end no mailbox.
        if (!a.IsList() || a.items.size() < 4 || a.items.at(2).kind == ImapClient::Value::Nil
            || a.items.at(3).kind == ImapClient::Value::Nil)
            continue;
        const QString address = a.items.at(2).Text() + QLatin1Char('@') + a.items.at(3).Text();
        const QString name = a.items.at(0).kind == ImapClient::Value::Nil ? QString() : a.items.at(0).Text().trimmed();
        result << (name.isEmpty() ? address : name + QStringLiteral(" <") + address + QLatin1Char('>'));
    }
    return result;
}

} // namespace

// --- names and sets --------------------------------------------------------------

QByteArray ImapUidSet(QList<quint32> iUids)
{
    // Sorting and dropping duplicates come first, since the loop below finds ranges only among
    // neighbours. {7, 3, 4, 5, 4} becomes 3, 4, 5, 7 and then "3:5,7", which keeps the command
    // line short. No UIDs give an empty set, for which the fetch methods send nothing.
    std::sort(iUids.begin(), iUids.end());
    iUids.erase(std::unique(iUids.begin(), iUids.end()), iUids.end());
    QByteArray set;
    for (qsizetype i = 0; i < iUids.size();) {
        qsizetype j = i;
        // Extends j to the last UID of an unbroken run. For the largest quint32 the sum wraps to
        // 0, which cannot follow in a sorted list, so the run ends there.
        while (j + 1 < iUids.size() && iUids.at(j + 1) == iUids.at(j) + 1)
            ++j;
        if (!set.isEmpty())
            set += ',';
        set += QByteArray::number(iUids.at(i));
        if (j > i)
            set += ':' + QByteArray::number(iUids.at(j));
        i = j + 1;
    }
    return set;
}

// Writes the modified UTF-7 that IMAP uses for mailbox names: printable ASCII stays, "&" becomes
// "&-", and other characters are collected and written as Base64 between "&" and "-". "Entwürfe"
// becomes "Entw&APw-rfe", as ü is the bytes 00 FC. DecodeMailboxName is the way back.
QByteArray EncodeMailboxName(const QString& iName)
{
    QByteArray out;
    QByteArray run; // UTF-16BE of the characters outside printable ASCII
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        QByteArray b64 = run.toBase64(QByteArray::OmitTrailingEquals);
        // The slash is a usual hierarchy delimiter, so this Base64 uses a comma in its place.
        b64.replace('/', ',');
        out += '&' + b64 + '-';
        run.clear();
    };
    for (const QChar c : iName) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u <= 0x7e) {
            flush();
            out += u == '&' ? QByteArray("&-") : QByteArray(1, char(u));
        } else {
            // High byte first. Characters beyond 16 bits arrive as two QChars and land in the same
            // run, so the pair stays together.
            run += char(u >> 8);
            run += char(u & 0xff);
        }
    }
    // A name may end in such a character, and its run would otherwise be lost.
    flush();
    return out;
}

QString DecodeMailboxName(const QByteArray& iName)
{
    QString out;
    for (qsizetype i = 0; i < iName.size(); ++i) {
        const char c = iName.at(i);
        if (c != '&') {
            out += QLatin1Char(c);
            continue;
        }
        const qsizetype end = iName.indexOf('-', i + 1);
        if (end < 0) { // not modified UTF-7: the rest as it is
            out += QString::fromUtf8(iName.mid(i));
            break;
        }
        // "&-" stands for the ampersand itself, with nothing to decode between the two signs.
        if (end == i + 1) {
            out += QLatin1Char('&');
        } else {
            QByteArray b64 = iName.mid(i + 1, end - i - 1);
            b64.replace(',', '/');
            const QByteArray utf16 = QByteArray::fromBase64(b64);
            // Joins two bytes to one UTF-16 unit: 00 FC gives ü. A single byte left over at the
            // end is dropped.
            for (qsizetype k = 0; k + 1 < utf16.size(); k += 2)
                out += QChar(ushort((uchar(utf16.at(k)) << 8) | uchar(utf16.at(k + 1))));
        }
        // Sets i on the closing "-", which the loop's own step then passes.
        i = end;
    }
    return out;
}

// Such names appear in LIST, often as mere parents of other mailboxes, but cannot be opened.
// Servers differ in how they write the attributes, hence the comparison without case.
bool ImapMailbox::Selectable() const
{
    return !Attributes.contains(QStringLiteral("\\Noselect"), Qt::CaseInsensitive)
           && !Attributes.contains(QStringLiteral("\\NonExistent"), Qt::CaseInsensitive);
}

// --- the client ---------------------------------------------------------------------

ImapClient::ImapClient(MailSocket& iSocket) : m_socket(iSocket) {}
ImapClient::~ImapClient() = default;

// Always throws, and closes the socket first: after an answer that does not fit, the next reply
// could not be matched to its command. The caller has to Open again before further commands.
void ImapClient::Fail(const QString& iText)
{
    m_socket.Close();
    throw MailError(iText);
}

// Counts up before use, so 1 gives "A0001"; from 10000 on the tag just grows longer. Each command
// needs a tag of its own, as that is how its final reply is recognised.
QByteArray ImapClient::NextTag() { return "A" + QByteArray::number(++m_tag).rightJustified(4, '0'); }

bool ImapClient::HasCapability(const QString& iName) const
{
    return m_capabilities.contains(iName, Qt::CaseInsensitive);
}

bool ImapClient::IsConnected() const { return m_socket.IsConnected(); }

// Replaces the whole list, since a server names all its capabilities each time. They are stored in
// upper case, which Open relies on when it looks for IMAP4REV1.
void ImapClient::ReadCapabilities(const QByteArray& iText)
{
    m_capabilities.clear();
    for (const QByteArray& word : iText.simplified().split(' '))
        if (!word.isEmpty())
            m_capabilities << QString::fromLatin1(word).toUpper();
}

// Reads exactly one reply, with all its literals, so that the next call starts at a fresh line. A
// "+" returns early with its text; a tagged or status reply keeps its text unparsed; any other
// untagged reply is parsed into values.
ImapClient::Response ImapClient::ReadResponse(const std::function<QIODevice*(const Response&)>& iLiteralSink)
{
    const QByteArray line = Parser::ReadFullLine(m_socket);
    Response r;
    QByteArray rest;
    r.tag = FirstWord(line, &rest);
    if (r.tag == "+") {
        r.text = rest;
        return r;
    }
    if (r.tag != "*") {
        r.status = FirstWord(rest, &r.text).toUpper();
    } else {
        QByteArray after;
        const QByteArray word = FirstWord(rest, &after).toUpper();
        if (word == "OK" || word == "NO" || word == "BAD" || word == "BYE" || word == "PREAUTH" || word == "CAPABILITY") {
            r.status = word;
            r.text = after;
        } else {
            // The parser knows only the item name, so it is wrapped in a Response for the caller's
            // sink. A null device, or no sink at all, makes the parser keep the literal in memory.
            const std::function<QIODevice*(const QByteArray&)> sink = [&](const QByteArray& iItem) -> QIODevice* {
                if (!iLiteralSink)
                    return nullptr;
                Response partial;
                partial.tag = "*";
                partial.text = iItem;
                return iLiteralSink(partial);
            };
            r.values = Parser(m_socket, rest, sink).All();
        }
    }
    // Response codes that the client keeps.
    if (r.text.startsWith("[CAPABILITY ")) {
        // The opening "[CAPABILITY " has 12 characters: in "[CAPABILITY IDLE] hi" the bracket
        // stands at 16, so four characters are taken. Without a bracket the length -1 takes the
        // rest.
        const qsizetype end = r.text.indexOf(']');
        ReadCapabilities(r.text.mid(12, end < 0 ? -1 : end - 12));
    } else if (r.status == "CAPABILITY") {
        ReadCapabilities(r.text);
    } else if (r.text.startsWith("[UIDVALIDITY ")) {
        m_uidValidity = r.text.mid(13, r.text.indexOf(']') - 13).toUInt();
    } else if (r.values.size() >= 2 && r.values.at(1).kind == Value::Atom
               && r.values.at(1).text.compare("EXISTS", Qt::CaseInsensitive) == 0) {
        // Replies about a count or message put the number first: "* 23 EXISTS" has 23 at index 0.
        // A server may send this during any command, so the count follows new mail even without a
        // new Select.
        m_exists = r.values.at(0).text.toInt();
    }
    return r;
}

// Sends one command and reads until its tag returns. Untagged replies go to iUntagged while the
// command still runs, so a callback must not start another command on this client: it would meet
// the outer tag and fail. OK and NO are returned, NO with its text in m_lastReply; BAD closes the
// session.
ImapClient::Result ImapClient::Command(const QByteArray& iCommand, const QString& iWhat,
                                       const std::function<void(const Response&)>& iUntagged,
                                       const std::function<QIODevice*(const Response&)>& iLiteralSink)
{
    const QByteArray tag = NextTag();
    m_socket.Write(tag + ' ' + iCommand + "\r\n");
    for (;;) {
        const Response r = ReadResponse(iLiteralSink);
        if (r.tag == "*") {
            if (iUntagged)
                iUntagged(r);
            continue;
        }
        // Also catches an unexpected "+", as Command never has more data to send.
        if (r.tag != tag)
            Fail(TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""),
                                 {iWhat, m_account.Host, QString::fromUtf8((r.tag + ' ' + r.text).left(300))}));
        if (r.status == "OK")
            return Result::Ok;
        m_lastReply = QString::fromUtf8(r.text.left(300));
        if (r.status == "NO")
            return Result::No;
        Fail(TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""),
                             {iWhat, m_account.Host, QString::fromUtf8((r.status + ' ' + r.text).left(300))}));
    }
}

// For steps the session cannot go on without: here even a NO closes the socket and throws.
void ImapClient::Require(const QByteArray& iCommand, const QString& iWhat,
                         const std::function<void(const Response&)>& iUntagged)
{
    if (Command(iCommand, iWhat, iUntagged) != Result::Ok)
        Fail(TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""), {iWhat, m_account.Host, m_lastReply}));
}

// Waits for the server's leave to send the announced bytes. Untagged replies may come first and
// are skipped; a tagged reply means the command is already over, so sending on would put the data
// where a command belongs.
void ImapClient::WaitContinuation(const QByteArray& iTag, const QString& iWhat)
{
    for (;;) {
        const Response r = ReadResponse({});
        if (r.tag == "+")
            return;
        if (r.tag == "*")
            continue;
        m_lastReply = QString::fromUtf8(r.text.left(300));
        Fail(TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""),
                             {iWhat, m_account.Host, QString::fromUtf8((iTag == r.tag ? r.status + ' ' + r.text : r.text).left(300))}));
    }
}

void ImapClient::Open(const ImapAccount& iAccount)
{
    m_account = iAccount;
    m_capabilities.clear();
    m_socket.Connect(iAccount.Host, iAccount.Port, iAccount.Tls == TlsMode::Implicit, iAccount.ConnectTimeoutMs);
    // Reading the greeting already stores the capabilities if it names them, which saves the
    // CAPABILITY command below.
    const Response greeting = ReadResponse({});
    if (greeting.tag != "*" || (greeting.status != "OK" && greeting.status != "PREAUTH"))
        Fail(TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""),
                             {TranslateText(QStringLiteral("Verbindungsaufbau")), iAccount.Host,
                              QString::fromUtf8((greeting.status + ' ' + greeting.text).left(300))}));
    const QString capability = QStringLiteral("CAPABILITY");
    if (iAccount.Tls == TlsMode::Explicit || iAccount.Tls == TlsMode::Require) {
        if (m_capabilities.isEmpty() && greeting.status == "OK")
            Require("CAPABILITY", capability);
        // A PREAUTH session is refused here too, because STARTTLS is allowed only before the
        // login. The check stands ahead of Login, so no password has been sent yet.
        if (greeting.status != "OK" || !HasCapability(QStringLiteral("STARTTLS")))
            Fail(TranslateFormat(QStringLiteral("Der Server %s bietet keine verschlüsselte Verbindung (STARTTLS) an; "
                                                "ohne sie werden Benutzer und Passwort nicht gesendet."),
                                 {iAccount.Host}));
        Require("STARTTLS", TranslateText(QStringLiteral("Verschlüsselung (STARTTLS)")));
        m_socket.StartTls();
        // What the server said of itself before the handshake no longer counts.
        m_capabilities.clear();
    }
    if (greeting.status == "PREAUTH")
        return;
    if (m_capabilities.isEmpty())
        Require("CAPABILITY", capability);
    Login();
    // The capabilities after the login, unless the server named them.
    if (m_capabilities.isEmpty() || !m_capabilities.contains(QStringLiteral("IMAP4REV1")))
        Require("CAPABILITY", capability);
}

void ImapClient::Login()
{
    const QString what = TranslateText(QStringLiteral("Anmeldung"));
    // Only TlsMode::None may send the password over an open connection; every other mode must have
    // an encrypted socket by now.
    if (m_account.Tls != TlsMode::None && !m_socket.IsEncrypted())
        Fail(TranslateFormat(QStringLiteral("Der Server %s bietet keine verschlüsselte Verbindung (STARTTLS) an; "
                                            "ohne sie werden Benutzer und Passwort nicht gesendet."),
                             {m_account.Host}));
    const QByteArray user = m_account.User.toUtf8();
    const QByteArray password = m_account.Password.toUtf8();
    const bool plain = HasCapability(QStringLiteral("AUTH=PLAIN"));
    const bool initial = HasCapability(QStringLiteral("SASL-IR"));
    // LOGINDISABLED rules out just the LOGIN command, so it does not matter when AUTH=PLAIN is
    // offered. These capabilities are read before the list is cleared below.
    if (!plain && HasCapability(QStringLiteral("LOGINDISABLED")))
        Fail(TranslateFormat(QStringLiteral("Der Server %s lässt keine Anmeldung mit Benutzer und Passwort zu."),
                             {m_account.Host}));
    m_capabilities.clear(); // a successful login may name them anew
    const QByteArray tag = NextTag();
    if (plain) {
        // PLAIN wants an empty authorization identity, the user and the password, with NUL between
        // them: user a and password b give 00 61 00 62, in Base64 "AGEAYg==".
        const QByteArray token = (QByteArray(1, '\0') + user + '\0' + password).toBase64();
        // With SASL-IR the token may go on the command line; otherwise the server must first ask
        // for it with "+".
        if (initial) {
            m_socket.Write(tag + " AUTHENTICATE PLAIN " + token + "\r\n");
        } else {
            m_socket.Write(tag + " AUTHENTICATE PLAIN\r\n");
            WaitContinuation(tag, what);
            m_socket.Write(token + "\r\n");
        }
    } else {
        // Values that a quoted string cannot carry go as literals.
        QByteArray line = tag + " LOGIN";
        for (const QByteArray* value : {&user, &password}) {
            if (Quotable(*value)) {
                line += ' ' + Quoted(*value);
                continue;
            }
            m_socket.Write(line + " {" + QByteArray::number(value->size()) + "}\r\n");
            WaitContinuation(tag, what);
            // The literal's bytes become the start of the next piece to write. With user ü and
            // password pw the lines are LOGIN {2}, then after the "+" the two bytes of ü followed
            // by "pw" in quotes.
            line = *value;
        }
        m_socket.Write(line + "\r\n");
    }
    for (;;) {
        const Response r = ReadResponse({});
        if (r.tag == "*")
            continue;
        if (r.tag == tag && r.status == "OK")
            return;
        const QString text = TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""),
                                             {what, m_account.Host, QString::fromUtf8((r.status + ' ' + r.text).left(300))});
        // A server that cannot log anyone in now, or not this way (RFC
        // 5530), says nothing about the password.
        static const char* const notRefused[] = {"[UNAVAILABLE]", "[SERVERBUG]", "[INUSE]", "[LIMIT]",
                                                 "[PRIVACYREQUIRED]", "[CONTACTADMIN]"};
        // Codes are matched at the start of the text, in upper case. A NO without one of them
        // counts as a refused password; BAD, or a NO with one, ends in an ordinary failure.
        if (r.tag == tag && r.status == "NO"
            && std::none_of(std::begin(notRefused), std::end(notRefused),
                            [&](const char* code) { return r.text.toUpper().startsWith(code); })) {
            // The server said no to the user and password, and the session
            // was sound: asking for the password again may help.
            m_socket.Close();
            throw MailLoginRefused(text);
        }
        Fail(text);
    }
}

QList<ImapMailbox> ImapClient::List()
{
    QList<ImapMailbox> boxes;
    Require("LIST \"\" \"*\"", QStringLiteral("LIST"), [&](const Response& r) {
        // LIST (attributes) delimiter name
        if (r.values.size() < 4 || r.values.at(0).text.compare("LIST", Qt::CaseInsensitive) != 0)
            return;
        ImapMailbox box;
        for (const Value& a : r.values.at(1).items)
            box.Attributes << a.Text();
        if (r.values.at(2).kind != Value::Nil)
            box.Delimiter = r.values.at(2).Text();
        // Takes the raw bytes and not Text(), as the name is still in modified UTF-7.
        box.Name = DecodeMailboxName(r.values.at(3).text);
        boxes << box;
    });
    return boxes;
}

// A NO, for instance for a mailbox that does not exist, gives nullopt and leaves the session open.
// Items the server leaves out keep the defaults of ImapStatus.
std::optional<ImapStatus> ImapClient::Status(const QString& iMailbox)
{
    ImapStatus status;
    if (Command("STATUS " + QuotedMailbox(iMailbox) + " (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)", QStringLiteral("STATUS"),
                [&](const Response& r) {
                    if (r.values.size() < 3 || r.values.at(0).text.compare("STATUS", Qt::CaseInsensitive) != 0)
                        return;
                    const Value& items = r.values.at(2);
                    if (const Value* v = items.Item("MESSAGES"))
                        status.Messages = v->text.toInt();
                    if (const Value* v = items.Item("UNSEEN"))
                        status.Unseen = v->text.toInt();
                    if (const Value* v = items.Item("UIDNEXT"))
                        status.UidNext = v->text.toUInt();
                    if (const Value* v = items.Item("UIDVALIDITY"))
                        status.UidValidity = v->text.toUInt();
                })
        != Result::Ok)
        return std::nullopt;
    return status;
}

bool ImapClient::Select(const QString& iMailbox)
{
    // Cleared before the command, because ReadResponse fills both while the SELECT replies come
    // in; otherwise values of the previous mailbox could remain.
    m_uidValidity = 0;
    m_exists = 0;
    return Command("SELECT " + QuotedMailbox(iMailbox), QStringLiteral("SELECT")) == Result::Ok;
}

void ImapClient::FetchEnvelopes(const QByteArray& iUidSet, const std::function<void(const ImapEnvelope&)>& iEach)
{
    if (iUidSet.isEmpty())
        return;
    // Tests the kind because a Nil still has the text "NIL".
    const auto text = [](const Value* v) { return v && v->kind != Value::Nil ? v->Text() : QString(); };
    Require("UID FETCH " + iUidSet + " (UID FLAGS RFC822.SIZE ENVELOPE)", QStringLiteral("FETCH"), [&](const Response& r) {
        if (r.values.size() < 3 || r.values.at(1).text.compare("FETCH", Qt::CaseInsensitive) != 0)
            return;
        const Value& items = r.values.at(2);
        const Value* uid = items.Item("UID");
        const Value* envelope = items.Item("ENVELOPE");
        // The ten fields of an envelope are read by position up to index 9, so a shorter list must
        // be turned away here. Index 8, In-Reply-To, is not used.
        if (!uid || !envelope || !envelope->IsList() || envelope->items.size() < 10)
            return; // a flag change the server reports of its own accord
        ImapEnvelope e;
        e.Uid = uid->text.toUInt();
        if (const Value* size = items.Item("RFC822.SIZE"))
            e.Size = size->text.toLongLong();
        if (const Value* flags = items.Item("FLAGS"))
            for (const Value& f : flags->items)
                e.Flags << f.Text();
        const std::vector<Value>& v = envelope->items;
        e.Date = text(&v.at(0));
        e.Subject = text(&v.at(1));
        e.From = Addresses(v.at(2));
        e.Sender = Addresses(v.at(3));
        e.ReplyTo = Addresses(v.at(4));
        e.To = Addresses(v.at(5));
        e.Cc = Addresses(v.at(6));
        e.Bcc = Addresses(v.at(7));
        e.MessageId = text(&v.at(9));
        iEach(e);
    });
}

// Streams each message into a device that iPart supplies, then reports it through iDone with UID,
// device and whether all bytes were written. The devices are neither closed nor deleted here. If a
// reply breaks off with an exception, iDone is not called for the device in use, so the caller has
// to keep track of it.
void ImapClient::FetchMessages(const QByteArray& iUidSet, const std::function<QIODevice*()>& iPart,
                               const std::function<void(quint32, QIODevice*, bool)>& iDone)
{
    if (iUidSet.isEmpty())
        return;
    // The UID may come before or after the message's bytes: the device is
    // chosen when they start and named once the reply is complete.
    QIODevice* current = nullptr;
    const Result result = Command(
        "UID FETCH " + iUidSet + " (UID BODY.PEEK[])", QStringLiteral("FETCH"),
        [&](const Response& r) {
            if (r.values.size() < 3 || r.values.at(1).text.compare("FETCH", Qt::CaseInsensitive) != 0)
                return;
            const Value& items = r.values.at(2);
            const Value* body = items.Item("BODY[]");
            if (!body || body->kind == Value::Nil)
                return; // a flag change the server reports of its own accord
            // Takes the device and resets current, so that the next message cannot be reported
            // with this one's device.
            QIODevice* device = std::exchange(current, nullptr);
            bool complete = body->streamed && !body->refused;
            if (!body->streamed) {
                // A short message as a quoted string.
                device = iPart();
                complete = device && device->write(body->text) == body->text.size();
            }
            const Value* uid = items.Item("UID");
            // Without a UID the message cannot be assigned, so it is reported as 0 and incomplete.
            iDone(uid ? uid->text.toUInt() : 0, device, complete && uid);
        },
        [&](const Response& r) -> QIODevice* { return r.text == "BODY[]" ? (current = iPart()) : nullptr; });
    if (result != Result::Ok)
        Fail(TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""),
                             {QStringLiteral("FETCH"), m_account.Host, m_lastReply}));
}

// Returns false if the server sent no such message, which IMAP answers with a plain OK. A failed
// write throws but leaves the session open, as the literal was read to its end.
bool ImapClient::FetchMessage(quint32 iUid, QIODevice& iOut)
{
    bool found = false, complete = true;
    FetchMessages(QByteArray::number(iUid), [&] { return &iOut; }, [&](quint32, QIODevice*, bool iComplete) {
        found = true;
        complete = complete && iComplete;
    });
    if (!complete)
        throw MailError(TranslateFormat(QStringLiteral("Die Nachricht konnte nicht gespeichert werden: %s"),
                                        {iOut.errorString()}));
    return found;
}

// SILENT spares the reply with the new flags. Unlike the fetch methods, this and the calls below
// send the set without looking, so it must not be empty.
bool ImapClient::AddFlags(const QByteArray& iUidSet, const QStringList& iFlags)
{
    return Command("UID STORE " + iUidSet + " +FLAGS.SILENT " + FlagList(iFlags), QStringLiteral("STORE")) == Result::Ok;
}

bool ImapClient::RemoveFlags(const QByteArray& iUidSet, const QStringList& iFlags)
{
    return Command("UID STORE " + iUidSet + " -FLAGS.SILENT " + FlagList(iFlags), QStringLiteral("STORE")) == Result::Ok;
}

bool ImapClient::Copy(const QByteArray& iUidSet, const QString& iTarget)
{
    return Command("UID COPY " + iUidSet + ' ' + QuotedMailbox(iTarget), QStringLiteral("COPY")) == Result::Ok;
}

// False means either that the server lacks MOVE, in which case nothing was sent, or that it said
// NO.
bool ImapClient::Move(const QByteArray& iUidSet, const QString& iTarget)
{
    if (!HasCapability(QStringLiteral("MOVE")))
        return false;
    return Command("UID MOVE " + iUidSet + ' ' + QuotedMailbox(iTarget), QStringLiteral("MOVE")) == Result::Ok;
}

// Removes only those messages of the set that carry \Deleted, while Expunge removes every such
// message in the selected mailbox.
bool ImapClient::UidExpunge(const QByteArray& iUidSet)
{
    if (!HasCapability(QStringLiteral("UIDPLUS")))
        return false;
    return Command("UID EXPUNGE " + iUidSet, QStringLiteral("EXPUNGE")) == Result::Ok;
}

bool ImapClient::Expunge() { return Command("EXPUNGE", QStringLiteral("EXPUNGE")) == Result::Ok; }

// iSize is promised to the server before the data, so iData must yield that many bytes from its
// current position; any beyond them stay unread. A NO before the "+" returns false with nothing
// read from iData.
bool ImapClient::Append(const QString& iMailbox, const QStringList& iFlags, QIODevice& iData, qint64 iSize)
{
    const QString what = QStringLiteral("APPEND");
    const QByteArray tag = NextTag();
    m_socket.Write(tag + " APPEND " + QuotedMailbox(iMailbox) + ' ' + FlagList(iFlags) + " {"
                   + QByteArray::number(iSize) + "}\r\n");
    for (;;) {
        const Response r = ReadResponse({});
        if (r.tag == "+")
            break;
        if (r.tag == "*")
            continue;
        m_lastReply = QString::fromUtf8(r.text.left(300));
        if (r.tag == tag && r.status == "NO")
            return false;
        Fail(TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""),
                             {what, m_account.Host, QString::fromUtf8((r.status + ' ' + r.text).left(300))}));
    }
    qint64 left = iSize;
    while (left > 0) {
        // 150000 bytes go out as 65536, 65536 and 18928. With iSize 0 the loop is skipped.
        const QByteArray part = iData.read(std::min(left, LiteralChunk));
        if (part.isEmpty()) {
            // The server waits for bytes the file no longer has.
            m_socket.Close();
            throw MailError(TranslateFormat(QStringLiteral("Die Datei kann nicht gelesen werden: %s"), {iData.errorString()}));
        }
        m_socket.Write(part);
        left -= part.size();
    }
    // Ends the command line after the literal and is not part of iSize; the server sends its final
    // reply only after it.
    m_socket.Write("\r\n");
    for (;;) {
        const Response r = ReadResponse({});
        if (r.tag == "*")
            continue;
        if (r.tag == tag && r.status == "OK")
            return true;
        m_lastReply = QString::fromUtf8(r.text.left(300));
        if (r.tag == tag && r.status == "NO")
            return false;
        Fail(TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""),
                             {what, m_account.Host, QString::fromUtf8((r.status + ' ' + r.text).left(300))}));
    }
}

// As with Delete and Rename, false is the server's NO, with the reason in m_lastReply, and the
// session goes on.
bool ImapClient::Create(const QString& iMailbox)
{
    return Command("CREATE " + QuotedMailbox(iMailbox), QStringLiteral("CREATE")) == Result::Ok;
}

bool ImapClient::Delete(const QString& iMailbox)
{
    return Command("DELETE " + QuotedMailbox(iMailbox), QStringLiteral("DELETE")) == Result::Ok;
}

bool ImapClient::Rename(const QString& iOld, const QString& iNew)
{
    return Command("RENAME " + QuotedMailbox(iOld) + ' ' + QuotedMailbox(iNew), QStringLiteral("RENAME")) == Result::Ok;
}

void ImapClient::Logout()
{
    if (m_socket.IsConnected()) {
        // A failure here must not reach the caller, and the socket is closed below in either case.
        try {
            Command("LOGOUT", QStringLiteral("LOGOUT"));
        } catch (const MailError&) {
            // The session ends either way.
        }
    }
    m_socket.Close();
}

// Drops the connection without LOGOUT, so no reply is waited for.
void ImapClient::Abort() { m_socket.Close(); }

} // namespace Mail
