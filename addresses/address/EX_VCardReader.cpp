/*
 * Turns the bytes or text of a vCard file into a TVCard and then into values for the columns of an
 * address row. LogicalLines first joins folded and soft-broken lines, ParseProperty splits each
 * line into name, parameters and value, and Parse decodes the value and files it in the card. Text
 * without a byte-order mark travels as one character per byte until Parse knows the property's
 * CHARSET, so decoding must not happen earlier. VCardColumns maps the card to columns in writing
 * order, and ApplyVCard writes them, looking up code texts in the database. Unreadable input ends
 * in one std::runtime_error.
 */
#include "addresses/address/EX_VCardReader.h"

#include "core/util/FileHelpers.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBSQL.h"
#include "platform/text/TextCodec.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <stdexcept>

namespace Addresses {

namespace {

// Shared by a file that cannot be opened and by text that is no complete card, so callers cannot
// tell the two apart. Being noreturn, it needs no return or else after it.
[[noreturn]] void ThrowNoCard() { throw std::runtime_error("Fehler beim einlesen der VCard."); }

// How the values of the text are to be read: as they stand (a text decoded
// by its byte-order mark), or as bytes held one per character (a file without
// mark: each value is decoded by its CHARSET or by the file's rule).
struct TTextSource {
    bool Bytes = false;
    // Consulted only while Bytes is true; a default-constructed source therefore means text that
    // is already decoded.
    bool FileIsUtf8 = true;
};

struct TProperty {
    QString Name;                       // upper case, without group
    // Repeated parameters collect in one list, so "TYPE=home;TYPE=fax" and "TYPE=home,fax" give
    // the same entry.
    QHash<QString, QStringList> Params; // upper-case key; TYPE values in lower case
    QString Value;                      // as it stands in the line
};

bool IsUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held back for a next call. A single Windows-1252 byte such as FC for "ü" fails the
    // check, while plain ASCII passes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text is made only when asked for: the check needs it made.
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString DecodeCharset(const QByteArray& bytes, const QString& charset, bool defaultUtf8)
{
    const QString name = charset.trimmed().toLower();
    if (!name.isEmpty()) {
        // Code page names are taken apart here and go to DecodeCodePage by number: "windows-1252"
        // gives 1252, "cp850" gives 850. Other names are tried with Qt's decoder.
        static const QRegularExpression windows(QStringLiteral("^(?:windows-|cp)(\\d{3,5})$"));
        const auto m = windows.match(name);
        if (m.hasMatch())
            return DecodeCodePage(bytes, m.captured(1).toInt());
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // Reached without a CHARSET and also with a name Qt does not know, so an unknown name falls
    // back to the default instead of failing.
    return defaultUtf8 ? DecodeWithoutMark(bytes) : DecodeWindows1252(bytes);
}

// Works on bytes and returns bytes, because one character may span several escapes: "=C3=BC"
// becomes C3 BC, which only the later charset decoding turns into "ü".
QByteArray DecodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c != '=') {
            out.append(c);
            continue;
        }
        // An escape needs two characters after the "=". Where they are missing or are no hex
        // number, the "=" is kept as an ordinary character unless it is the last one.
        if (i + 2 < in.size()) {
            bool ok = false;
            const int v = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 2;
                continue;
            }
        }
        // A soft line break left over or a stray "=": dropped when at the end.
        if (i + 1 < in.size())
            out.append(c);
    }
    return out;
}

// The part of a line before its value ends at the first colon outside double
// quotes; -1 when there is none.
qsizetype ValueColon(const QString& line)
{
    // A quote that is never closed hides every later colon, so such a line returns -1 and Parse
    // treats it as a line without a property.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (line.at(i) == QLatin1Char(':') && !quoted)
            return i;
    }
    return -1;
}

// The quotes stay in the parts, which is why ParseProperty passes each value through Unquote. The
// last part is added even when empty, so the result has at least one element and first() may be
// used on it.
QStringList SplitOutsideQuotes(const QString& text, QChar separator)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

QString Unquote(QString s)
{
    s = s.trimmed();
    // The size check keeps a lone quote from being taken as both the opening and the closing one.
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = s.mid(1, s.size() - 2);
    return s;
}

// Version 2.1 allows an encoding without its key, as in "NOTE;QUOTED-PRINTABLE:". These words tell
// such a parameter from a bare type like "WORK".
bool IsEncodingWord(const QString& upper)
{
    return upper == QLatin1String("QUOTED-PRINTABLE") || upper == QLatin1String("BASE64") ||
           upper == QLatin1String("8BIT") || upper == QLatin1String("7BIT") || upper == QLatin1String("B");
}

// Example: item1.TEL;WORK;TYPE="voice,cell":123 gives the name TEL, the TYPE list work, voice,
// cell and the value 123. The colon must be the position ValueColon found, since everything left
// of it is read as name and parameters.
TProperty ParseProperty(const QString& line, qsizetype colon)
{
    TProperty p;
    const QStringList head = SplitOutsideQuotes(line.left(colon), QLatin1Char(';'));
    QString name = head.first().trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A group prefix such as "item1." only ties properties together; without cutting it off, no
    // name comparison in Parse would match.
    if (dot >= 0)
        name = name.mid(dot + 1);
    p.Name = name.toUpper();
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QString param = head.at(i).trimmed();
        if (param.isEmpty())
            continue;
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        QString key = eq < 0 ? QString() : param.left(eq).trimmed().toUpper();
        const QString value = eq < 0 ? param : param.mid(eq + 1);
        // A parameter without a key is sorted by its word: a known encoding goes to ENCODING,
        // anything else to TYPE.
        if (key.isEmpty())
            key = IsEncodingWord(value.trimmed().toUpper()) ? QStringLiteral("ENCODING") : QStringLiteral("TYPE");
        // Commas inside quotes survive this split and are separated by the inner loop after
        // Unquote, so both spellings of a list end as single entries.
        for (const QString& v : SplitOutsideQuotes(value, QLatin1Char(','))) {
            const QString item = Unquote(v);
            // A quoted TYPE list of version 4.0 ("work,voice") is one value.
            for (const QString& part : item.split(QLatin1Char(','), Qt::SkipEmptyParts))
                p.Params[key] << (key == QLatin1String("TYPE") ? part.trimmed().toLower() : part.trimmed());
        }
    }
    p.Value = line.mid(colon + 1);
    return p;
}

// Gives the first value of a parameter, or an empty string when it is absent, so callers can
// compare without checking first.
QString Param(const TProperty& p, const char* key) { return p.Params.value(QLatin1String(key)).value(0); }

// Takes the raw text before the colon, because LogicalLines must know about soft breaks before any
// property is parsed. The search finds both "ENCODING=QUOTED-PRINTABLE" and the bare word.
bool IsQuotedPrintable(const QString& head)
{
    return head.contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
}

bool IsBase64(const TProperty& p)
{
    const QString e = Param(p, "ENCODING").toUpper();
    return e == QLatin1String("BASE64") || e == QLatin1String("B");
}

// The logical lines of the text: folded lines joined, quoted-printable soft
// line breaks joined (address books that fold such lines as well put a
// blank after the break, which is no part of the value), the lines of an
// unfolded base64 block of version 2.1 kept with their property.
QStringList LogicalLines(const QString& text)
{
    // "\r\n" has to stand first in the alternation. Otherwise each CRLF would give an additional
    // empty line, and a folded line would be joined to that empty line instead of to its property.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList physical = text.split(lineBreak);
    QStringList lines;
    bool softBreak = false;
    for (const QString& line : physical) {
        // The previous line ended in a soft break: its "=" is removed and this line follows
        // directly. "NOTE;QUOTED-PRINTABLE:ab=" and "cd" become "NOTE;QUOTED-PRINTABLE:abcd". This
        // test comes before the folding test, which would leave the "=" in the value.
        if (softBreak && !lines.isEmpty()) {
            lines.last().chop(1);
            const bool folded = line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'));
            lines.last() += folded ? line.mid(1) : line;
        } else if (!lines.isEmpty() && !line.isEmpty() && (line.at(0) == QLatin1Char(' ') || line.at(0) == QLatin1Char('\t'))) {
            // Just the one folding character is dropped; further blanks belong to the value.
            lines.last() += line.mid(1);
        } else {
            lines << line;
        }
        const QString& last = lines.last();
        const qsizetype colon = ValueColon(last);
        // Checked on the joined line, not the physical one, since a continuation line has no
        // property head of its own. That lets a value run over any number of soft breaks.
        softBreak = colon > 0 && IsQuotedPrintable(last.left(colon)) && last.endsWith(QLatin1Char('='));
    }
    return lines;
}

// Text value escapes: "\n" a line break in versions 3.0 and 4.0, a backslash
// before any other character that character; version 2.1 knows only "\;".
QString Unescape(const QString& s, bool modern)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        const QChar n = s.at(i + 1);
        // In version 2.1 a backslash before another character is plain text: "C:\new" stays as it
        // is, whereas the later versions would read a line break after "C:".
        if (!modern) {
            if (n == QLatin1Char(';')) {
                out += n;
                ++i;
            } else {
                out += c;
            }
            continue;
        }
        out += (n == QLatin1Char('n') || n == QLatin1Char('N')) ? QStringLiteral("\r\n") : QString(n);
        ++i;
    }
    return out;
}

// The components of a structured value (split at semicolons that no
// backslash escapes), each unescaped.
QStringList Components(const QString& value, bool modern)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // The backslash and its character are copied together, so an escaped semicolon does not
        // split and Unescape still sees the pair: "a\;b;c" gives "a;b" and "c". Unescaping before
        // the split would lose that difference.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts << Unescape(current, modern);
            current.clear();
        } else {
            current += c;
        }
    }
    parts << Unescape(current, modern);
    return parts;
}

QDate ParseBirthday(QString v)
{
    v = v.trimmed();
    if (v.startsWith(QLatin1String("--")))
        return {}; // a birthday without a year
    // A time part is cut off before the date formats are tried: "19800512T000000Z" becomes
    // "19800512", fails the dashed format and is read by the compact one as 12 May 1980. Text that
    // fits neither returns an invalid date, which later steps skip.
    const qsizetype t = v.indexOf(QLatin1Char('T'));
    if (t >= 0)
        v = v.left(t);
    QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(v, QStringLiteral("yyyyMMdd"));
    return d;
}

// Reads the first card only and stops at its END. Lines before BEGIN are passed over; after it, a
// line without a property throws unless it belongs to a base64 block.
TVCard Parse(const QString& text, const TTextSource& source)
{
    const QStringList lines = LogicalLines(text);
    TVCard card;
    bool begun = false;
    bool ended = false;
    bool inBase64 = false;
    int inner = 0; // depth of the cards inside the card
    for (const QString& line : lines) {
        // The blank line ends an unindented base64 block, so a later line without a colon is an
        // error again.
        if (line.trimmed().isEmpty()) {
            inBase64 = false;
            continue;
        }
        const qsizetype colon = ValueColon(line);
        // Zero counts as missing too: a line that starts with the colon has no property name.
        if (colon <= 0) {
            // The unindented lines of a picture in version 2.1 end at a blank line.
            if (begun && inBase64)
                continue;
            if (!begun)
                continue;
            ThrowNoCard();
        }
        TProperty p = ParseProperty(line, colon);
        // Set anew for each property, so the state also ends when the next property begins without
        // a blank line.
        inBase64 = IsBase64(p);
        if (!begun) {
            begun = p.Name == QLatin1String("BEGIN") && p.Value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // A card inside the card (an agent's, version 2.1) is not this card's.
        const bool cardLine = p.Value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0;
        if (p.Name == QLatin1String("BEGIN") && cardLine) {
            ++inner;
            continue;
        }
        if (p.Name == QLatin1String("END")) {
            // END:VCARD closes an inner card first. Only at depth 0 does it end the card being
            // read, and what follows in the text is ignored.
            if (inner > 0 && cardLine) {
                --inner;
                continue;
            }
            ended = true;
            break;
        }
        // Binary values such as pictures have no place in the card, and the properties of an inner
        // card would overwrite those of the outer one.
        if (inBase64 || inner > 0)
            continue;
        // The value as text.
        QString value = p.Value;
        const bool qp = Param(p, "ENCODING").compare(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0;
        const QString charset = Param(p, "CHARSET");
        if (source.Bytes) {
            // toLatin1 gives back exactly the bytes of the file, because ReadVCardFile stored each
            // byte as one character.
            QByteArray bytes = value.toLatin1();
            if (qp)
                bytes = DecodeQuotedPrintable(bytes);
            // Quoted-printable escapes are ASCII in the file, so the check of the whole file says
            // nothing about the bytes they stand for. Without a CHARSET they therefore take the
            // DecodeWithoutMark path even when the file is not UTF-8.
            value = DecodeCharset(bytes, charset, source.FileIsUtf8 || qp);
        } else if (qp) {
            value = DecodeCharset(DecodeQuotedPrintable(value.toUtf8()), charset, true);
        }
        // Depends on the order of lines: a property standing before VERSION is read by the rules
        // of the later versions, as Version is still empty then.
        const bool modern = card.Version != QLatin1String("2.1");
        const QStringList types = p.Params.value(QStringLiteral("TYPE"));
        if (p.Name == QLatin1String("VERSION")) {
            card.Version = value.trimmed();
        } else if (p.Name == QLatin1String("N")) {
            // The order is last name, first name, further names, prefix, suffix: "Doe;John;;Dr.;"
            // puts "Dr." at index 3. Positions 2 and 4 are not read, and value() gives an empty
            // string where a short N ends early.
            const QStringList c = Components(value, modern);
            card.LastName = c.value(0);
            card.FirstName = c.value(1);
            card.Prefix = c.value(3);
        } else if (p.Name == QLatin1String("ADR")) {
            const QStringList c = Components(value, modern);
            // Filled by position, so the order of TVCardAddress's fields must stay that of the ADR
            // components.
            card.Addresses.append({types, c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), c.value(5), c.value(6)});
        } else if (p.Name == QLatin1String("TEL")) {
            QString number = Unescape(value, modern).trimmed();
            // Version 4.0 may give the number as a URI; "tel:+49-30-1" is stored as "+49-30-1".
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            card.Phones.append({types, number});
        } else if (p.Name == QLatin1String("EMAIL")) {
            card.Emails << Unescape(value, modern).trimmed();
            // Appended for each address, even with an empty list, so that both lists keep the same
            // positions. The same holds for the web addresses below.
            card.EmailTypes << types;
        } else if (p.Name == QLatin1String("URL")) {
            card.Urls << Unescape(value, modern).trimmed();
            card.UrlTypes << types;
        } else if (p.Name == QLatin1String("ORG")) {
            const QStringList c = Components(value, modern);
            card.Organisation = c.value(0);
            card.Department = c.value(1);
        } else if (p.Name == QLatin1String("CATEGORIES")) {
            for (const QString& c : Unescape(value, modern).split(QLatin1Char(',')))
                if (!c.trimmed().isEmpty())
                    card.Categories << c.trimmed();
        } else if (p.Name == QLatin1String("CLASS")) {
            card.Class = value.trimmed().toUpper();
        } else if (p.Name == QLatin1String("X-SPOUSE")) {
            card.Spouse = Unescape(value, modern);
        } else if (p.Name == QLatin1String("X-HOBBY")) {
            card.Hobby = Unescape(value, modern);
        } else if (p.Name == QLatin1String("UID")) {
            card.Uid = Unescape(value, modern).trimmed();
        } else if (p.Name == QLatin1String("REV")) {
            card.Revision = value.trimmed();
        } else if (p.Name == QLatin1String("TITLE")) {
            card.Title = Unescape(value, modern);
        } else if (p.Name == QLatin1String("ROLE")) {
            card.Role = Unescape(value, modern);
        } else if (p.Name == QLatin1String("NOTE")) {
            const QString note = Unescape(value, modern);
            // Several NOTE properties are kept together, one below the other.
            card.Comments = card.Comments.isEmpty() ? note : card.Comments + QStringLiteral("\r\n") + note;
        } else if (p.Name == QLatin1String("BDAY")) {
            card.Birthday = ParseBirthday(value);
        }
    }
    // A text that breaks off before END is refused as a whole; no partly read card is returned.
    if (!begun || !ended)
        ThrowNoCard();
    return card;
}

bool Blank(const QString& s) { return s.trimmed().isEmpty(); }

// The code tables whose texts a card's nation, role and prefix are matched
// against.
struct TCodeLookup {
    const char* Column;
    const char* Table;
    const char* Key;
    const char* Text;
};
// Each column that VCardColumns marks ByCodeText needs a row here, since ApplyVCard would
// otherwise skip its value silently. Both nation columns share one table.
constexpr TCodeLookup CodeLookups[] = {{"LND_01", "T_ST00102", "LNDNUM", "LNDTXT"},
                                       {"LND_02", "T_ST00102", "LNDNUM", "LNDTXT"},
                                       {"POSITI", "T_ST00109", "POSITI", "POSTXT"},
                                       {"ANREDE", "T_ST00100", "ANREDE", "ANRTXT"}};

// The cards of a text: BEGIN:VCARD at the top level, not those that a card
// holds inside (an agent's card of version 2.1).
int CountCards(const QString& text)
{
    int cards = 0;
    int depth = 0;
    for (const QString& line : LogicalLines(text)) {
        const qsizetype colon = ValueColon(line);
        if (colon <= 0)
            continue;
        const TProperty p = ParseProperty(line, colon);
        if (p.Value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) != 0)
            continue;
        // Only a BEGIN met at depth 0 counts: two cards of which the first holds another give 2,
        // not 3.
        if (p.Name == QLatin1String("BEGIN"))
            cards += depth++ == 0 ? 1 : 0;
        else if (p.Name == QLatin1String("END") && depth > 0)
            --depth;
    }
    return cards;
}

} // namespace

TVCard ParseVCard(const QString& iText) { return Parse(iText, {}); }

QStringList VCardLogicalLines(const QString& iText) { return LogicalLines(iText); }

TVCard ReadVCardFile(const QString& iFileName, int* oCards)
{
    QFile file(iFileName);
    if (!file.open(QIODevice::ReadOnly))
        ThrowNoCard();
    const QByteArray bytes = file.readAll();
    const TTextEncoding encoding = GetFileEncoding(iFileName);
    const bool ansi = encoding == TTextEncoding::Ansi;
    // The Latin-1 step is no real decoding. It keeps every byte unchanged as a character, so that
    // properties of one file may use different charsets.
    const QString text = ansi ? QString::fromLatin1(bytes) : DecodeText(bytes, encoding);
    // Parse runs before the count, so a text that is no card throws and leaves oCards untouched.
    TVCard card = ansi ? Parse(text, {true, IsUtf8(bytes)}) : Parse(text, {});
    if (oCards)
        *oCards = CountCards(text);
    return card;
}

QString VCardPhoneColumn(const QStringList& iTypes)
{
    // A fax goes to the fax slot whatever else it is, so that a work fax does
    // not take the main number.
    static const std::pair<const char*, const char*> order[] = {
        {"fax", "TEL_03"}, {"work", "TEL_01"}, {"cell", "TEL_04"}, {"car", "TEL_05"}, {"home", "TEL_06"}};
    // The order of the table decides, not that of the card: a number with "home" and "cell" goes
    // to TEL_04. The comparison is case-sensitive and relies on the lower case ParseProperty gives
    // the types.
    for (const auto& [type, column] : order)
        if (iTypes.contains(QLatin1String(type)))
            return QLatin1String(column);
    return {};
}

QList<TVCardColumn> VCardColumns(const TVCard& iCard)
{
    QList<TVCardColumn> columns;
    // Blank values produce no entry, so they neither clear a column of the row nor overwrite an
    // earlier entry. The length cuts the text to fit its column.
    const auto put = [&columns](const char* column, const QString& value, int length, bool byCodeText = false) {
        if (!Blank(value))
            columns.append({QLatin1String(column), value.left(length), byCodeText});
    };
    for (const TVCardAddress& a : iCard.Addresses) {
        const bool home = a.Types.contains(QLatin1String("home"));
        // The home street keeps the full length of its column, as the other
        // address does.
        put(home ? "ADA_02" : "ADA_01", a.POBox, 100);
        // Shares its column with the post office box and comes later, so the street wins when both
        // are given; with a blank street the box remains.
        put(home ? "ADA_02" : "ADA_01", a.Street, 100);
        put(home ? "ADB_02" : "ADB_01", a.Extended, 50);
        put(home ? "PLZ_02" : "PLZ_01", a.PostalCode, 20);
        put(home ? "ORT_02" : "ORT_01", a.Locality, 50);
        put(home ? "REG_02" : "REG_01", a.Region, 50);
        put(home ? "LND_02" : "LND_01", a.Country, 50, true);
    }
    // Years up to and including 1900 are not passed on, nor is an invalid date.
    if (iCard.Birthday.isValid() && iCard.Birthday.year() > 1900)
        columns.append({QStringLiteral("GEBTAG"), iCard.Birthday, false});
    put("FIRNAM", iCard.Organisation, 100);
    put("STELLE", iCard.Title, 100);
    put("POSITI", iCard.Role, 50, true);
    if (!Blank(iCard.Comments))
        columns.append({QStringLiteral("NOTICE"), iCard.Comments, false});
    static const char* const mails[] = {"EMA_01", "EMA_02", "EMA_03", "EMA_04"};
    // The bound 4 is the size of mails. A blank entry still uses up its position, so the next
    // address does not move forward.
    for (qsizetype i = 0; i < iCard.Emails.size() && i < 4; ++i)
        put(mails[i], iCard.Emails.at(i), 100);
    put("VORNAM", iCard.FirstName, 50);
    put("NACNAM", iCard.LastName, 50);
    put("ANREDE", iCard.Prefix, 20, true);
    // Two numbers of the same kind yield two entries for one column, and the later one stays in
    // the row.
    for (const TVCardPhone& phone : iCard.Phones) {
        const QString column = VCardPhoneColumn(phone.Types);
        if (!column.isEmpty())
            put(column.toLatin1().constData(), phone.Number, 30);
    }
    static const char* const webs[] = {"WEB_01", "WEB_02"};
    for (qsizetype i = 0; i < iCard.Urls.size() && i < 2; ++i)
        put(webs[i], iCard.Urls.at(i), 200);
    return columns;
}

// Changes field values only; posting the row is left to the caller. The entries must be written in
// the order given, because later ones are meant to replace earlier ones.
void ApplyVCard(const TVCard& iCard, TDataSet* iAddress, IBTransaction* iTransaction, int iMANDAT)
{
    for (const TVCardColumn& c : VCardColumns(iCard)) {
        if (!c.ByCodeText) {
            iAddress->FieldByName(c.Column)->SetValue(c.Value);
            continue;
        }
        for (const TCodeLookup& l : CodeLookups) {
            if (c.Column != QLatin1String(l.Column))
                continue;
            // Table and column names cannot be SQL parameters, so they are put into the statement,
            // but only from CodeLookups; the card's text is bound as :T. If several codes have the
            // same text, the order by makes the lowest one win. Text longer than its limit was
            // already cut by VCardColumns and is compared in that form.
            const QVariant code = IBSQL::SelectValue(
                iTransaction,
                QStringLiteral("select first 1 %1 from %2 where MANDAT = :M and %3 = :T order by %1")
                    .arg(QLatin1String(l.Key), QLatin1String(l.Table), QLatin1String(l.Text)),
                {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("T"), c.Value}});
            // No code of exactly that text leaves the column as it is.
            if (code.isValid() && !code.isNull())
                iAddress->FieldByName(c.Column)->SetValue(code.toInt());
        }
    }
}

} // namespace Addresses
