/*
 * Builds the text of a card property by property in a fixed order, from BEGIN to END. Each text
 * part is escaped on its own before the separators are added, and the finished line goes through
 * AppendVCardLine, which folds it and ends it with CRLF. The positions inside N, ORG and ADR have
 * to agree with those Parse reads in the reader.
 */
#include "addresses/address/EX_VCardWriter.h"

namespace Addresses {

namespace {

// Example: "a;b, c" becomes "a\;b\, c". CRLF, a lone CR and a lone LF each become one "\n" escape,
// which the reader turns back into CRLF.
QString EscapeVCardValue(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(','))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\r') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
            continue; // the \n that follows writes the break
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

} // namespace

// One content line, folded so that no line exceeds 75 octets (a fold never
// splits a UTF-8 sequence).
void AppendVCardLine(QString& ioText, const QString& iLine)
{
    // Folding counts octets, not characters, so the line is cut in its UTF-8 form. 200 ASCII
    // octets give pieces of 75, 74 and 51, the last two behind a blank that the reader removes
    // again.
    const QByteArray utf8 = iLine.toUtf8();
    qsizetype start = 0;
    int limit = 75;
    while (utf8.size() - start > limit) {
        qsizetype end = start + limit;
        // Steps back to the first byte of a character. If a two-byte character covers octets 74
        // and 75, counted from 0, the cut moves from 75 to 74 and the whole character goes to the
        // next line.
        while ((static_cast<unsigned char>(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        ioText += QString::fromUtf8(utf8.mid(start, end - start)) + QLatin1String("\r\n ");
        start = end;
        limit = 74; // the leading space counts
    }
    ioText += QString::fromUtf8(utf8.mid(start)) + QLatin1String("\r\n");
}

namespace {

// Without types the parameter is left out entirely, as ";TYPE=" with nothing behind it would carry
// no information.
QString TypeParam(const QStringList& types)
{
    return types.isEmpty() ? QString() : QLatin1String(";TYPE=") + types.join(QLatin1Char(','));
}

} // namespace

QString WriteVCard(const TVCard& iCard)
{
    QString text;
    // Takes the value as it is to stand, so callers escape text first; escaping here would also
    // hit the separators of N and ADR.
    const auto line = [&text](const QString& nameAndParams, const QString& value) {
        AppendVCardLine(text, nameAndParams + QLatin1Char(':') + value);
    };
    const auto textLine = [&line](const char* name, const QString& value) {
        if (!value.isEmpty())
            line(QLatin1String(name), EscapeVCardValue(value));
    };
    line(QStringLiteral("BEGIN"), QStringLiteral("VCARD"));
    line(QStringLiteral("VERSION"), QStringLiteral("3.0"));
    textLine("UID", iCard.Uid);
    QStringList fn;
    for (const QString& part : {iCard.Prefix, iCard.FirstName, iCard.LastName})
        if (!part.trimmed().isEmpty())
            fn << part.trimmed();
    // Written even when empty, because version 3.0 requires FN.
    line(QStringLiteral("FN"), EscapeVCardValue(fn.isEmpty() ? iCard.Organisation : fn.join(QLatin1Char(' '))));
    // Five components, with the third and fifth left empty so that the prefix stays at index 3,
    // where the reader looks for it.
    line(QStringLiteral("N"), QStringList{EscapeVCardValue(iCard.LastName), EscapeVCardValue(iCard.FirstName),
                                          QString(), EscapeVCardValue(iCard.Prefix), QString()}
                                  .join(QLatin1Char(';')));
    // A department without an organisation still gets the leading semicolon, otherwise it would be
    // read back as the organisation.
    if (!iCard.Organisation.isEmpty() || !iCard.Department.isEmpty())
        line(QStringLiteral("ORG"),
             EscapeVCardValue(iCard.Organisation) + QLatin1Char(';') + EscapeVCardValue(iCard.Department));
    textLine("TITLE", iCard.Title);
    textLine("ROLE", iCard.Role);
    for (const TVCardAddress& a : iCard.Addresses) {
        // Empty parts are kept here: dropping one would shift all later parts of the address.
        QStringList parts;
        for (const QString& p : {a.POBox, a.Extended, a.Street, a.Locality, a.Region, a.PostalCode, a.Country})
            parts << EscapeVCardValue(p);
        line(QLatin1String("ADR") + TypeParam(a.Types), parts.join(QLatin1Char(';')));
    }
    for (const TVCardPhone& p : iCard.Phones)
        line(QLatin1String("TEL") + TypeParam(p.Types), EscapeVCardValue(p.Number));
    for (qsizetype i = 0; i < iCard.Emails.size(); ++i) {
        // INTERNET always leads the list, and the loop leaves out the card's own entry so that it
        // does not appear twice. value(i) gives an empty list when EmailTypes is shorter than
        // Emails.
        QStringList types{QStringLiteral("INTERNET")};
        for (const QString& t : iCard.EmailTypes.value(i))
            if (t.compare(QLatin1String("internet"), Qt::CaseInsensitive) != 0)
                types << t.toUpper();
        line(QStringLiteral("EMAIL;TYPE=") + types.join(QLatin1Char(',')), EscapeVCardValue(iCard.Emails.at(i)));
    }
    for (qsizetype i = 0; i < iCard.Urls.size(); ++i)
        line(QLatin1String("URL") + TypeParam(iCard.UrlTypes.value(i)), EscapeVCardValue(iCard.Urls.at(i)));
    if (iCard.Birthday.isValid())
        line(QStringLiteral("BDAY;VALUE=DATE"), iCard.Birthday.toString(QStringLiteral("yyyy-MM-dd")));
    textLine("NOTE", iCard.Comments);
    if (!iCard.Categories.isEmpty()) {
        QStringList cats;
        for (const QString& c : iCard.Categories)
            cats << EscapeVCardValue(c);
        line(QStringLiteral("CATEGORIES"), cats.join(QLatin1Char(',')));
    }
    textLine("CLASS", iCard.Class);
    textLine("X-SPOUSE", iCard.Spouse);
    textLine("X-HOBBY", iCard.Hobby);
    // Written without escaping, matching the reader, which takes REV without unescaping it.
    if (!iCard.Revision.isEmpty())
        line(QStringLiteral("REV"), iCard.Revision);
    line(QStringLiteral("END"), QStringLiteral("VCARD"));
    return text;
}

} // namespace Addresses
