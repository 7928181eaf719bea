#include "platform/richtext/RichText.h"
#include "platform/text/TextCodec.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <climits>

namespace {

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool OneOf(QStringView word, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (word == QLatin1String(w))
            return true;
    return false;
}

// Groups whose contents are no text of the document.
bool IsHiddenDestination(QStringView word)
{
    return OneOf(word, {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "objdata", "header",
                        "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote",
                        "annotation", "fldinst", "listtable", "listoverridetable", "revtbl", "rsidtbl",
                        "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles",
                        "pntext", "pntxta", "pntxtb", "filetbl", "bkmkstart", "bkmkend", "datafield",
                        "nonshppict", "shpinst", "template", "listtext", "pn"});
}

// The character a control word stands for; 0 when it stands for none.
char16_t WordChar(QStringView word)
{
    static const struct {
        const char* word;
        char16_t text;
    } symbols[] = {{"tab", u'\t'},         {"cell", u'\t'},       {"emdash", 0x2014},  {"endash", 0x2013},
                   {"bullet", 0x2022},     {"lquote", 0x2018},    {"rquote", 0x2019},  {"ldblquote", 0x201C},
                   {"rdblquote", 0x201D},  {"emspace", u' '},     {"enspace", u' '},   {"qmspace", u' '}};
    for (const auto& s : symbols)
        if (word == QLatin1String(s.word))
            return s.text;
    return 0;
}

enum class TDestination { Text, Hidden, FontTable, ColorTable };

// The character formatting of a group.
struct TRtfChars {
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    int HalfPoints = 0; // 0: the document's size
    int Font = -1;      // -1: the default font
    int Color = 0;      // 0: automatic
    bool operator==(const TRtfChars&) const = default;
};

struct TRtfGroup {
    TDestination Destination = TDestination::Text;
    int UnicodeSkip = 1; // \ucN: characters that stand in for each \uN
    TRtfChars Chars;
};

// The paragraph being read. Editors repeat the paragraph properties after
// each \pard, so they are kept for the document, not per group.
struct TRtfParagraph {
    Qt::Alignment Alignment = Qt::AlignLeft;
    QTextListFormat::Style List = QTextListFormat::ListStyleUndefined; // undefined: no list
};

// Reads RTF into a document, or into plain text when there is none.
class TRtfReader {
public:
    TRtfReader(const QString& rtf, QTextDocument* document) : m_rtf(rtf), m_doc(document)
    {
        if (m_doc) {
            m_doc->clear();
            m_cursor = QTextCursor(m_doc);
        }
    }

    QString Read();

private:
    TRtfGroup& Group() { return m_groups.last(); }
    void Put(QChar c);
    void Flush();
    void EndParagraph(bool last);
    void LineBreak();
    void Word(QStringView word, bool hasParam, int param);
    void Symbol(QChar s);
    QTextCharFormat CharFormat(const TRtfChars& chars) const;

    const QString& m_rtf;
    QTextDocument* m_doc;
    QTextCursor m_cursor;
    QList<TRtfGroup> m_groups{TRtfGroup()};
    TRtfParagraph m_paragraph;
    int m_pendingSkip = 0; // stand-in characters still to leave out after a \uN
    QString m_out;         // plain text, or the text not yet put into the document
    TRtfChars m_outChars;  // the formatting of that text
    QHash<int, QString> m_fonts;
    int m_fontNumber = -1; // the font table entry being read
    QString m_fontName;
    QList<QColor> m_colors; // index 0 is "automatic"
    int m_red = 0, m_green = 0, m_blue = 0;
    QTextList* m_list = nullptr; // the list the previous paragraph belongs to
    bool m_ended = false;        // the last thing read was the end of a paragraph
    qsizetype m_binSkip = 0;     // bytes of binary data (\binN) still to pass over
};

void TRtfReader::Put(QChar c)
{
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
        return; // no control characters in the text
    TRtfGroup& g = Group();
    switch (g.Destination) {
    case TDestination::Hidden:
        return;
    case TDestination::FontTable:
        if (c == QLatin1Char(';')) {
            if (m_fontNumber >= 0)
                m_fonts.insert(m_fontNumber, m_fontName.trimmed());
            m_fontName.clear();
        } else {
            m_fontName += c;
        }
        return;
    case TDestination::ColorTable:
        if (c == QLatin1Char(';')) {
            m_colors.append(m_colors.isEmpty() && m_red == 0 && m_green == 0 && m_blue == 0
                                ? QColor()
                                : QColor(m_red, m_green, m_blue));
            m_red = m_green = m_blue = 0;
        }
        return;
    case TDestination::Text:
        break;
    }
    if (m_doc && !m_out.isEmpty() && !(g.Chars == m_outChars))
        Flush();
    m_outChars = g.Chars;
    m_out += c;
    m_ended = false;
}

QTextCharFormat TRtfReader::CharFormat(const TRtfChars& chars) const
{
    QTextCharFormat f;
    if (chars.Bold)
        f.setFontWeight(QFont::Bold);
    if (chars.Italic)
        f.setFontItalic(true);
    if (chars.Underline)
        f.setFontUnderline(true);
    if (chars.Strike)
        f.setFontStrikeOut(true);
    if (chars.HalfPoints > 0)
        f.setFontPointSize(chars.HalfPoints / 2.0);
    if (const QString family = m_fonts.value(chars.Font); !family.isEmpty())
        f.setFontFamilies(QStringList{family});
    if (chars.Color > 0 && chars.Color < m_colors.size() && m_colors.at(chars.Color).isValid())
        f.setForeground(m_colors.at(chars.Color));
    return f;
}

void TRtfReader::Flush()
{
    if (!m_doc || m_out.isEmpty())
        return;
    m_cursor.insertText(m_out, CharFormat(m_outChars));
    m_out.clear();
}

void TRtfReader::EndParagraph(bool last)
{
    if (!m_doc) {
        if (!last) {
            m_out += QLatin1Char('\n');
            m_ended = true;
        }
        return;
    }
    Flush();
    QTextBlockFormat bf;
    if (m_paragraph.Alignment != Qt::AlignLeft) // left is what a paragraph has unless told
        bf.setAlignment(m_paragraph.Alignment);
    m_cursor.setBlockFormat(bf);
    if (m_paragraph.List != QTextListFormat::ListStyleUndefined) {
        if (m_list && m_list->format().style() == m_paragraph.List)
            m_list->add(m_cursor.block());
        else
            m_list = m_cursor.createList(m_paragraph.List);
    } else {
        m_list = nullptr;
    }
    if (!last) {
        // A new paragraph starts without the list of the one before.
        m_cursor.insertBlock(QTextBlockFormat(), CharFormat(Group().Chars));
        m_ended = true;
    }
}

void TRtfReader::LineBreak()
{
    if (Group().Destination != TDestination::Text)
        return;
    if (m_doc) {
        m_pendingSkip = 0;
        Put(QChar::LineSeparator);
    } else {
        m_out += QLatin1Char('\n');
        m_ended = false;
    }
}

void TRtfReader::Word(QStringView word, bool hasParam, int param)
{
    TRtfGroup& g = Group();
    TRtfChars& ch = g.Chars;
    const bool on = !hasParam || param != 0;
    if (word == QLatin1String("u")) {
        if (!hasParam || param < -32768 || param > 65535)
            return; // no character: the stand-in is read as text
        m_pendingSkip = 0;
        Put(QChar(char16_t(param < 0 ? param + 65536 : param)));
        m_pendingSkip = std::max(0, g.UnicodeSkip);
        return;
    }
    m_pendingSkip = 0;
    if (word == QLatin1String("uc")) {
        g.UnicodeSkip = param;
    } else if (word == QLatin1String("fonttbl")) {
        g.Destination = TDestination::FontTable;
    } else if (word == QLatin1String("colortbl")) {
        g.Destination = TDestination::ColorTable;
    } else if (g.Destination == TDestination::FontTable) {
        if (word == QLatin1String("f")) {
            m_fontNumber = param;
            m_fontName.clear();
        }
    } else if (g.Destination == TDestination::ColorTable) {
        if (word == QLatin1String("red"))
            m_red = std::clamp(param, 0, 255);
        else if (word == QLatin1String("green"))
            m_green = std::clamp(param, 0, 255);
        else if (word == QLatin1String("blue"))
            m_blue = std::clamp(param, 0, 255);
    } else if (word == QLatin1String("pntext") || word == QLatin1String("listtext")) {
        // The bullet or number as written before a list paragraph.
        if (m_paragraph.List == QTextListFormat::ListStyleUndefined)
            m_paragraph.List = QTextListFormat::ListDisc;
        g.Destination = TDestination::Hidden;
    } else if (word == QLatin1String("pnlvlblt")) {
        m_paragraph.List = QTextListFormat::ListDisc;
    } else if (OneOf(word, {"pndec", "pnlvlbody"})) {
        m_paragraph.List = QTextListFormat::ListDecimal;
    } else if (word == QLatin1String("pnlcltr")) {
        m_paragraph.List = QTextListFormat::ListLowerAlpha;
    } else if (word == QLatin1String("pnucltr")) {
        m_paragraph.List = QTextListFormat::ListUpperAlpha;
    } else if (word == QLatin1String("pnlcrm")) {
        m_paragraph.List = QTextListFormat::ListLowerRoman;
    } else if (word == QLatin1String("pnucrm")) {
        m_paragraph.List = QTextListFormat::ListUpperRoman;
    } else if (word == QLatin1String("ls")) {
        if (m_paragraph.List == QTextListFormat::ListStyleUndefined)
            m_paragraph.List = QTextListFormat::ListDisc;
    } else if (IsHiddenDestination(word)) {
        g.Destination = TDestination::Hidden;
    } else if (word == QLatin1String("bin")) {
        m_binSkip = std::max(0, param);
    } else if (OneOf(word, {"par", "sect", "page", "row"})) {
        if (g.Destination == TDestination::Text)
            EndParagraph(false);
    } else if (word == QLatin1String("line")) {
        LineBreak();
    } else if (word == QLatin1String("pard")) {
        m_paragraph = TRtfParagraph();
    } else if (word == QLatin1String("plain")) {
        ch = TRtfChars();
    } else if (word == QLatin1String("ql")) {
        m_paragraph.Alignment = Qt::AlignLeft;
    } else if (word == QLatin1String("qr")) {
        m_paragraph.Alignment = Qt::AlignRight;
    } else if (word == QLatin1String("qc")) {
        m_paragraph.Alignment = Qt::AlignHCenter;
    } else if (word == QLatin1String("qj")) {
        m_paragraph.Alignment = Qt::AlignJustify;
    } else if (word == QLatin1String("b")) {
        ch.Bold = on;
    } else if (word == QLatin1String("i")) {
        ch.Italic = on;
    } else if (OneOf(word, {"ul", "uld", "uldb", "ulw", "ulth", "uldash", "ulwave"})) {
        ch.Underline = on;
    } else if (word == QLatin1String("ulnone")) {
        ch.Underline = false;
    } else if (word == QLatin1String("strike") || word == QLatin1String("striked")) {
        ch.Strike = on;
    } else if (word == QLatin1String("fs")) {
        ch.HalfPoints = hasParam ? std::clamp(param, 0, 3276) : 24;
    } else if (word == QLatin1String("f")) {
        ch.Font = param;
    } else if (word == QLatin1String("cf")) {
        ch.Color = std::max(0, param);
    } else if (const char16_t c = WordChar(word)) {
        Put(QChar(c));
    }
}

void TRtfReader::Symbol(QChar s)
{
    if (s == QLatin1Char('*')) {
        Group().Destination = TDestination::Hidden; // an optional destination we do not know
    } else if (s == QLatin1Char('\\') || s == QLatin1Char('{') || s == QLatin1Char('}')) {
        Put(s);
    } else if (s == QLatin1Char('~')) {
        Put(QChar(0x00A0));
    } else if (s == QLatin1Char('_')) {
        Put(QChar(0x2011));
    } else if (s == QLatin1Char('\r') || s == QLatin1Char('\n')) {
        m_pendingSkip = 0;
        if (Group().Destination == TDestination::Text)
            EndParagraph(false); // same as \par
    }
    // \- (optional hyphen) and unknown symbols stand for nothing.
}

QString TRtfReader::Read()
{
    const QString& rtf = m_rtf;
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        if (m_binSkip > 0) {
            const qsizetype skip = std::min<qsizetype>(m_binSkip, n - i);
            i += skip;
            m_binSkip = 0;
            continue;
        }
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            m_groups.append(m_groups.last());
            m_pendingSkip = 0;
            ++i;
        } else if (c == QLatin1Char('}')) {
            if (Group().Destination == TDestination::FontTable && m_fontNumber >= 0 && !m_fontName.trimmed().isEmpty())
                m_fonts.insert(m_fontNumber, m_fontName.trimmed()); // an entry without ";"
            m_fontName.clear();
            if (m_groups.size() > 1)
                m_groups.removeLast();
            m_pendingSkip = 0;
            ++i;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++i; // line breaks of the file are no text
        } else if (c != QLatin1Char('\\')) {
            Put(c);
            ++i;
        } else if (i + 1 >= n) {
            ++i;
        } else if (rtf.at(i + 1).isLetter() && rtf.at(i + 1).unicode() < 128) {
            // A control word with an optional numeric parameter and an
            // optional blank as delimiter.
            qsizetype j = i + 1;
            while (j < n && rtf.at(j).unicode() < 128 && rtf.at(j).isLetter() && j - i < 32)
                ++j;
            const QStringView word = QStringView(rtf).mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < n && rtf.at(k) == QLatin1Char('-'))
                ++k;
            while (k < n && rtf.at(k).unicode() < 128 && rtf.at(k).isDigit())
                ++k;
            const bool hasParam = k > j && !(k == j + 1 && rtf.at(j) == QLatin1Char('-'));
            // Parameters beyond the range of int are taken as its ends.
            int param = 0;
            if (hasParam) {
                bool ok = false;
                const qlonglong value = QStringView(rtf).mid(j, std::min<qsizetype>(k - j, 12)).toLongLong(&ok);
                param = int(std::clamp<qlonglong>(ok ? value : 0, INT_MIN, INT_MAX));
                if (k - j > 12)
                    param = rtf.at(j) == QLatin1Char('-') ? INT_MIN : INT_MAX;
            }
            i = hasParam ? k : j;
            if (i < n && rtf.at(i) == QLatin1Char(' '))
                ++i;
            Word(word, hasParam, param);
        } else {
            const QChar s = rtf.at(i + 1);
            i += 2;
            if (s == QLatin1Char('\'')) {
                qsizetype digits = 0;
                while (digits < 2 && i + digits < n && IsHexDigit(rtf.at(i + digits)))
                    ++digits;
                if (digits == 2)
                    Put(QChar(Windows1252Char(uchar(QStringView(rtf).mid(i, digits).toUInt(nullptr, 16)))));
                i += digits;
            } else {
                Symbol(s);
            }
        }
    }
    if (!m_doc) {
        // The rich text ends its last paragraph with a mark of its own.
        if (m_ended && m_out.endsWith(QLatin1Char('\n')))
            m_out.chop(1);
        return m_out;
    }
    if (m_ended && m_cursor.block().text().isEmpty() && m_doc->blockCount() > 1) {
        // The mark that ends the last paragraph makes no paragraph of its own.
        m_cursor.deletePreviousChar();
    } else {
        EndParagraph(true);
    }
    return QString();
}

} // namespace

bool IsRtfText(const QString& text)
{
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        return QStringView(text).mid(text.indexOf(c)).startsWith(QLatin1String("{\\rtf"));
    }
    return false;
}

void RtfToDocument(const QString& rtf, QTextDocument* document)
{
    if (!document)
        return;
    if (!IsRtfText(rtf)) {
        document->setPlainText(rtf);
        return;
    }
    TRtfReader(rtf, document).Read();
}

void RtfToDocument(const QByteArray& rtf, QTextDocument* document)
{
    // RTF is 7-bit text; anything else is taken as UTF-8 plain text.
    const QString latin = QString::fromLatin1(rtf);
    RtfToDocument(IsRtfText(latin) ? latin : QString::fromUtf8(rtf), document);
}

QString RtfPlainText(const QString& rtf)
{
    if (!IsRtfText(rtf))
        return rtf;
    return TRtfReader(rtf, nullptr).Read();
}

// Writing -------------------------------------------------------------------------

namespace {

// Text as RTF: the three special characters escaped, tabs and line breaks as
// control words. Letters beyond ASCII stay as they are: the notes live in
// Unicode text columns, and the database's "containing" must find "Müller"
// in a note (the reader takes them as text).
void AppendRtfText(QString& out, const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == u'\t') {
            out += QLatin1String("\\tab ");
        } else if (u == QChar::LineSeparator || u == u'\n') {
            out += QLatin1String("\\line ");
        } else if (u == QChar::Nbsp) {
            out += QLatin1String("\\~");
        } else if (u >= 0x20 && u != 0x7f) {
            out += c;
        }
        // Other control characters are left out.
    }
}

QString FamilyOf(const QTextCharFormat& f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// The bullet or number written before a list paragraph, and the words that
// say what kind of list it is.
void AppendListMark(QString& out, const QTextList* list, const QTextBlock& block)
{
    const QTextListFormat::Style style = list->format().style();
    QString text, kind;
    switch (style) {
    case QTextListFormat::ListDecimal:
        kind = QStringLiteral("\\pnlvlbody\\pndec");
        break;
    case QTextListFormat::ListLowerAlpha:
        kind = QStringLiteral("\\pnlvlbody\\pnlcltr");
        break;
    case QTextListFormat::ListUpperAlpha:
        kind = QStringLiteral("\\pnlvlbody\\pnucltr");
        break;
    case QTextListFormat::ListLowerRoman:
        kind = QStringLiteral("\\pnlvlbody\\pnlcrm");
        break;
    case QTextListFormat::ListUpperRoman:
        kind = QStringLiteral("\\pnlvlbody\\pnucrm");
        break;
    default:
        kind = QStringLiteral("\\pnlvlblt");
        break;
    }
    if (kind == QLatin1String("\\pnlvlblt"))
        text = QStringLiteral("\\'b7");
    else
        AppendRtfText(text, list->itemText(block));
    out += QLatin1String("{\\pntext ") + text + QLatin1String("\\tab}{\\*\\pn") + kind
           + QLatin1String("\\pnindent360{\\pntxtb ") + (kind == QLatin1String("\\pnlvlblt") ? text : QString())
           + QLatin1String("}}\\fi-360\\li360 ");
}

} // namespace

QString DocumentToRtf(const QTextDocument* document)
{
    if (!document)
        return QString();
    // The tables first: the default font and every font and colour used.
    QStringList fonts{document->defaultFont().family()};
    QList<QColor> colors;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = FamilyOf(f);
            if (!family.isEmpty() && !fonts.contains(family))
                fonts << family;
            if (f.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor c = f.foreground().color();
                if (!colors.contains(c))
                    colors << c;
            }
        }
    }
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i) {
        out += QStringLiteral("{\\f%1\\fnil ").arg(i);
        AppendRtfText(out, fonts.at(i));
        out += QLatin1String(";}");
    }
    out += QLatin1String("}\r\n{\\colortbl ;");
    for (const QColor& c : colors)
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
    out += QLatin1String("}\r\n");

    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        out += QLatin1String("\\pard");
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignRight)
            out += QLatin1String("\\qr");
        else if (a & Qt::AlignHCenter)
            out += QLatin1String("\\qc");
        else if (a & Qt::AlignJustify)
            out += QLatin1String("\\qj");
        else
            out += QLatin1String("\\ql");
        out += QLatin1Char(' ');
        if (const QTextList* list = b.textList())
            AppendListMark(out, list, b);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            out += QLatin1Char('{');
            const QString family = FamilyOf(f);
            out += QStringLiteral("\\f%1").arg(family.isEmpty() ? 0 : fonts.indexOf(family));
            if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
                out += QStringLiteral("\\fs%1").arg(qRound(f.fontPointSize() * 2));
            if (f.fontWeight() > QFont::Normal)
                out += QLatin1String("\\b");
            if (f.fontItalic())
                out += QLatin1String("\\i");
            if (f.fontUnderline())
                out += QLatin1String("\\ul");
            if (f.fontStrikeOut())
                out += QLatin1String("\\strike");
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                out += QStringLiteral("\\cf%1").arg(colors.indexOf(f.foreground().color()) + 1);
            out += QLatin1Char(' ');
            AppendRtfText(out, fragment.text());
            out += QLatin1Char('}');
        }
        out += QLatin1String("\\par\r\n");
    }
    out += QLatin1Char('}');
    return out;
}
