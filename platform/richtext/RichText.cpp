#include "platform/richtext/RichText.h"
#include "platform/text/TextCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QPixmap>
#include <QTextFrame>
#include <QtEndian>
#include <QTextTable>
#include <QUrl>
#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <utility>
#include <climits>

namespace {

// The document's default font as the rich text named it (\deffN), kept on
// the document so that writing it back names the same one.
const char* const DefaultFontProperty = "kcRtfDefaultFont";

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
                        "annotation", "fldinst", "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata",
                        "colorschememapping", "datastore", "latentstyles", "pntxta", "pntxtb", "filetbl",
                        "bkmkstart", "bkmkend", "datafield", "nonshppict", "shpinst", "template", "pn",
                        "nonesttables", "listpicture", "leveltext", "levelnumbers", "listname", "ftnsep",
                        "ftnsepc", "aftnsep", "aftnsepc", "pgdsctbl", "mmathPr", "atnid", "atnauthor"});
}

// The character a control word stands for; 0 when it stands for none.
char16_t WordChar(QStringView word)
{
    static const struct {
        const char* word;
        char16_t text;
    } symbols[] = {{"tab", u'\t'},        {"emdash", 0x2014},    {"endash", 0x2013}, {"bullet", 0x2022},
                   {"lquote", 0x2018},    {"rquote", 0x2019},    {"ldblquote", 0x201C},
                   {"rdblquote", 0x201D}, {"emspace", u' '},     {"enspace", u' '},  {"qmspace", u' '}};
    for (const auto& s : symbols)
        if (word == QLatin1String(s.word))
            return s.text;
    return 0;
}

// The code page of a font's character set (\fcharsetN); 0: the document's.
int CharsetCodePage(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return 0; // 0 (ANSI), 1 (default) and 2 (symbol) follow the document
    }
}

// The list style of a list level's number format (\levelnfcN).
QTextListFormat::Style NumberFormatStyle(int nfc)
{
    switch (nfc) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23: return QTextListFormat::ListDisc;
    case 255: return QTextListFormat::ListStyleUndefined; // a level without number
    default: return QTextListFormat::ListDecimal;         // the other kinds of number
    }
}

enum class TDestination { Text, Hidden, FontTable, ColorTable, ListTable, LevelText, ListOverrides, ListText, Picture };

// The character formatting of a group.
struct TRtfChars {
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    int HalfPoints = 0; // 0: the document's size
    int Font = -1;      // -1: the default font
    int Color = 0;      // 0: automatic
    int Script = 0;     // 1: superscript, 2: subscript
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
    QTextListFormat::Style List = QTextListFormat::ListStyleUndefined; // from \pn; undefined: no list
    int ListOverride = 0; // \lsN: the list of the list tables
    int Level = 0;        // \ilvlN
    int Depth = 0;        // table nesting: \intbl, \itapN
};

// The number of a footnote or endnote mark in its kind of numbers
// (\ftnnar, \ftnnalc, \ftnnauc, \ftnnrlc, \ftnnruc).
QString NoteNumber(int n, QChar kind)
{
    n = std::max(1, n);
    if (kind == QLatin1Char('a') || kind == QLatin1Char('A')) {
        QString letters;
        for (int k = n; k > 0; k = (k - 1) / 26)
            letters.prepend(QChar(u'a' + (k - 1) % 26));
        return kind == QLatin1Char('A') ? letters.toUpper() : letters;
    }
    if (kind == QLatin1Char('i') || kind == QLatin1Char('I')) {
        static const struct {
            int value;
            const char* text;
        } romans[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                      {40, "xl"},  {10, "x"},   {9, "ix"},   {5, "v"},    {4, "iv"},   {1, "i"}};
        QString text;
        for (const auto& r : romans)
            for (; n >= r.value && text.size() < 32; n -= r.value)
                text += QLatin1String(r.text);
        return kind == QLatin1Char('I') ? text.toUpper() : text;
    }
    return QString::number(n);
}

// A list of the list table: its number formats per level.
struct TRtfListDef {
    int Id = 0;
    QList<QTextListFormat::Style> Levels;
};

// A table being read: the cell the next text goes into.
struct TRtfTable {
    QTextTable* Table = nullptr;
    int Row = 0, Column = 0;
    bool Placed = true; // the cursor stands in that cell
    int UsedRows = 1;   // the rows with cells read; the table may hold more
};

// The picture being read.
struct TRtfPicture {
    QByteArray Kind; // png, jpeg, dib, bmp; empty for kinds that cannot be shown (metafiles)
    QByteArray Hex, Binary;
    int GoalWidth = 0, GoalHeight = 0; // twips
    int ScaleX = 100, ScaleY = 100;
};

// Reads RTF into a document, or into plain text when there is none.
class TRtfReader {
public:
    TRtfReader(const QString& rtf, QTextDocument* document, TRtfReadWork* work = nullptr)
        : m_rtf(rtf), m_doc(document), m_work(work)
    {
        if (m_doc) {
            m_doc->clear();
            m_cursor = QTextCursor(m_doc);
        }
    }

    QString Read();

private:
    TRtfGroup& Group() { return m_groups.last(); }
    TDestination ParentDestination() const
    {
        return m_groups.size() > 1 ? m_groups.at(m_groups.size() - 2).Destination : TDestination::Text;
    }
    void Put(QChar c);
    void PutBytes();
    void Flush();
    void ApplyParagraph();
    void EndParagraph(bool last);
    void LineBreak();
    void Word(QStringView word, bool hasParam, int param);
    bool TableWord(QStringView word, int param);
    void Symbol(QChar s);
    void CloseGroup();
    QTextCharFormat CharFormat(const TRtfChars& chars) const;
    QTextListFormat::Style ListStyle() const;
    void Place(int depth);
    void OpenTable();
    void CloseTable();
    void TrimTables();
    void Reshaped(const QTextTable* table);
    void EndCell(int level);
    void EndRow(int level);
    void InsertPicture();
    void NoteMark();

    const QString& m_rtf;
    qsizetype m_pos = 0; // where reading stands in m_rtf
    QTextDocument* m_doc;
    TRtfReadWork* m_work;
    QTextCursor m_cursor;
    QList<TRtfGroup> m_groups{TRtfGroup()};
    TRtfParagraph m_paragraph;
    int m_pendingSkip = 0; // stand-in characters still to leave out after a \uN
    QString m_out;         // plain text, or the text not yet put into the document
    TRtfChars m_outChars;  // the formatting of that text
    QByteArray m_bytes;    // \'hh bytes not yet read in their code page
    int m_codePage = 1252; // \ansicpgN
    QHash<int, QString> m_fonts;
    QHash<int, int> m_fontCodePages;
    int m_fontNumber = -1; // the font table entry being read
    QString m_fontName;
    QList<QColor> m_colors; // index 0 is "automatic"
    int m_red = 0, m_green = 0, m_blue = 0;
    QList<TRtfListDef> m_listDefs;
    QHash<int, int> m_overrides; // \lsN -> \listidN
    int m_overrideList = 0;      // the override being read: its list id
    QString m_listText;          // the number or bullet written before a list paragraph
    QHash<int, QTextList*> m_lists; // the lists of the paragraphs before, by level
    QHash<int, int> m_listOwners;   // the \lsN each of those lists came from
    int m_defaultFont = -1;         // \deffN
    QChar m_footnoteKind = QLatin1Char('1'), m_endnoteKind = QLatin1Char('1');
    int m_footnote = 1, m_endnote = 1; // the numbers of the next marks
    QList<TRtfTable> m_tables;      // the tables the cursor is in, outermost first
    TRtfPicture m_picture;
    bool m_ended = false;    // the last thing read was the end of a paragraph
    qsizetype m_binSkip = 0; // bytes of binary data (\binN) still to pass over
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
    case TDestination::ListTable:
    case TDestination::ListOverrides:
        return;
    case TDestination::ListText:
        m_listText += c;
        return;
    case TDestination::LevelText:
        // The bullet of a level tells its kind: a ring or a square.
        if (!m_listDefs.isEmpty() && !m_listDefs.last().Levels.isEmpty()
            && m_listDefs.last().Levels.last() == QTextListFormat::ListDisc) {
            const char16_t u = c.unicode();
            if (u == u'o' || u == 0x25E6 || u == 0x25CB)
                m_listDefs.last().Levels.last() = QTextListFormat::ListCircle;
            else if (u == 0x25AA || u == 0x25A0 || u == 0xA7 || u == 0xF0A7) // 0xF0A7: the square of Wingdings
                m_listDefs.last().Levels.last() = QTextListFormat::ListSquare;
        }
        return;
    case TDestination::Picture:
        if (IsHexDigit(c))
            m_picture.Hex += char(c.unicode());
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

// The \'hh bytes read so far, in the code page of their font or else the
// document's: one character may take two bytes.
void TRtfReader::PutBytes()
{
    if (m_bytes.isEmpty())
        return;
    int codePage = m_fontCodePages.value(Group().Chars.Font, 0);
    if (codePage == 0)
        codePage = m_codePage;
    const QString text = DecodeCodePage(m_bytes, codePage);
    m_bytes.clear();
    for (QChar c : text)
        Put(c);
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
    if (chars.Script)
        f.setVerticalAlignment(chars.Script == 1 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    return f;
}

void TRtfReader::Flush()
{
    if (!m_doc || m_out.isEmpty())
        return;
    Place(m_paragraph.Depth);
    m_cursor.insertText(m_out, CharFormat(m_outChars));
    m_out.clear();
}

// Tables ---------------------------------------------------------------------
//
// Paragraphs inside a table carry \intbl (and \itapN for the depth of a
// nested table); \cell and \row end a cell and a row of the outermost table,
// \nestcell and \nestrow those of a nested one. A table is made when its
// first paragraph comes; a cell or row is added when text comes for it, so
// that the end of the last row adds none.

void TRtfReader::Place(int depth)
{
    if (!m_doc)
        return;
    depth = std::clamp(depth, 0, 16);
    while (m_tables.size() > depth)
        CloseTable();
    if (!m_tables.isEmpty() && !m_tables.last().Placed) {
        TRtfTable& t = m_tables.last();
        // Rows are added in growing steps: each change of the table's cells
        // makes the table count them all again, row by row that would take
        // as long as the square of the rows. The rows left over go when the
        // table ends.
        if (t.Row >= t.Table->rows()) {
            t.Table->appendRows(std::max(t.Row - t.Table->rows() + 1, t.Table->rows()));
            Reshaped(t.Table);
        }
        t.UsedRows = std::max(t.UsedRows, t.Row + 1);
        if (t.Column >= t.Table->columns()) {
            t.Table->appendColumns(t.Column - t.Table->columns() + 1);
            Reshaped(t.Table);
        }
        m_cursor = t.Table->cellAt(t.Row, t.Column).firstCursorPosition();
        t.Placed = true;
        m_lists.clear();
    }
    while (m_tables.size() < depth)
        OpenTable();
}

// Whether two places are in the same frame and, in a table, the same cell.
bool SameCell(const QTextCursor& a, const QTextCursor& b)
{
    if (a.currentFrame() != b.currentFrame() || a.currentTable() != b.currentTable())
        return false;
    return !a.currentTable() || a.currentTable()->cellAt(a) == b.currentTable()->cellAt(b);
}

// Removes the empty paragraph the cursor stands at the start of: the
// paragraph before keeps its own alignment and list (taking away the mark
// between them would give it those of the removed one).
void RemoveEmptyBlock(QTextCursor& cursor)
{
    const QTextBlock previous = cursor.block().previous();
    const QTextBlockFormat format = previous.blockFormat();
    QTextList* list = previous.textList();
    cursor.deletePreviousChar();
    cursor.setBlockFormat(format);
    if (list && cursor.block().textList() != list)
        list->add(cursor.block());
}

void TRtfReader::OpenTable()
{
    // An empty paragraph just begun gives way to the table: a table follows
    // the paragraph before it (the first thing of a document or cell keeps
    // its empty paragraph, which comes before a table there).
    if (m_cursor.atBlockStart() && m_cursor.block().length() <= 1) {
        QTextCursor before(m_cursor);
        if (before.movePosition(QTextCursor::PreviousBlock) && SameCell(before, m_cursor))
            RemoveEmptyBlock(m_cursor);
    }
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    m_tables.append({m_cursor.insertTable(1, 1, format)});
    Reshaped(m_tables.last().Table);
    m_lists.clear();
}

void TRtfReader::Reshaped(const QTextTable* table)
{
    if (m_work)
        m_work->TableCellsVisited += qint64(table->rows()) * table->columns();
}

// Removes the rows added ahead that no cell came for.
void TRtfReader::TrimTables()
{
    for (const TRtfTable& t : std::as_const(m_tables))
        if (t.Table->rows() > t.UsedRows) {
            t.Table->removeRows(t.UsedRows, t.Table->rows() - t.UsedRows);
            Reshaped(t.Table);
        }
}

void TRtfReader::CloseTable()
{
    const TRtfTable& t = m_tables.last();
    if (t.Table->rows() > t.UsedRows) {
        t.Table->removeRows(t.UsedRows, t.Table->rows() - t.UsedRows);
        Reshaped(t.Table);
    }
    m_cursor = m_tables.last().Table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_tables.removeLast();
    m_lists.clear();
}

void TRtfReader::EndCell(int level)
{
    if (!m_doc) {
        Put(QLatin1Char('\t'));
        return;
    }
    m_paragraph.Depth = std::max(m_paragraph.Depth, level);
    Flush();
    Place(level);
    ApplyParagraph();
    TRtfTable& t = m_tables.last();
    ++t.Column;
    t.Placed = false;
    m_ended = false;
}

void TRtfReader::EndRow(int level)
{
    if (!m_doc) {
        EndParagraph(false);
        return;
    }
    Flush();
    if (m_tables.size() < level)
        return; // a row without cells
    while (m_tables.size() > level)
        CloseTable();
    TRtfTable& t = m_tables.last();
    ++t.Row;
    t.Column = 0;
    t.Placed = false;
    m_ended = false;
}

// Pictures -------------------------------------------------------------------

void TRtfReader::InsertPicture()
{
    const TRtfPicture p = std::exchange(m_picture, TRtfPicture());
    if (!m_doc || p.Kind.isEmpty() || Group().Destination != TDestination::Text)
        return;
    QByteArray data = p.Binary.isEmpty() ? QByteArray::fromHex(p.Hex) : p.Binary;
    if (p.Kind == "dib" && data.size() > 40) {
        // A device-independent bitmap: the file header of a .bmp in front.
        const quint32 header = 14, info = qFromLittleEndian<quint32>(data.constData());
        const quint16 bits = qFromLittleEndian<quint16>(data.constData() + 14);
        const quint32 used = qFromLittleEndian<quint32>(data.constData() + 32);
        const quint32 colors = used ? used : (bits <= 8 ? (1u << bits) : 0);
        QByteArray file("BM", 2);
        file.resize(header);
        qToLittleEndian<quint32>(quint32(header + data.size()), file.data() + 2);
        qToLittleEndian<quint32>(0, file.data() + 6);
        qToLittleEndian<quint32>(header + info + colors * 4, file.data() + 10);
        data = file + data;
    }
    QImage image;
    if (!image.loadFromData(data))
        return;
    if (p.Kind == "dib" || p.Kind == "bmp") {
        // Kept as PNG: the bitmap formats are not written back.
        QBuffer buffer(&data);
        data.clear();
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    Flush();
    Place(m_paragraph.Depth);
    const QString name = QStringLiteral("rtfimage:")
                         + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), data); // the bytes as they came
    QTextImageFormat f;
    f.setName(name);
    if (p.GoalWidth > 0 && p.GoalHeight > 0) {
        // Twips at 96 pixels to the inch.
        f.setWidth(p.GoalWidth * std::clamp(p.ScaleX, 1, 1000) / 100.0 / 15.0);
        f.setHeight(p.GoalHeight * std::clamp(p.ScaleY, 1, 1000) / 100.0 / 15.0);
    }
    m_cursor.insertImage(f);
    m_ended = false;
}

// Paragraphs -----------------------------------------------------------------

QTextListFormat::Style TRtfReader::ListStyle() const
{
    if (m_paragraph.ListOverride > 0) {
        const int id = m_overrides.value(m_paragraph.ListOverride, -1);
        for (const TRtfListDef& def : m_listDefs)
            if (def.Id == id && !def.Levels.isEmpty())
                return def.Levels.value(std::clamp(m_paragraph.Level, 0, int(def.Levels.size()) - 1));
        if (m_paragraph.List != QTextListFormat::ListStyleUndefined)
            return m_paragraph.List;
        // Without a list table: the number written before it tells.
        for (QChar c : m_listText)
            if (c.isDigit())
                return QTextListFormat::ListDecimal;
        return QTextListFormat::ListDisc;
    }
    return m_paragraph.List;
}

void TRtfReader::ApplyParagraph()
{
    QTextBlockFormat bf;
    if (m_paragraph.Alignment != Qt::AlignLeft) // left is what a paragraph has unless told
        bf.setAlignment(m_paragraph.Alignment);
    m_cursor.setBlockFormat(bf);
    const QTextListFormat::Style style = ListStyle();
    if (style != QTextListFormat::ListStyleUndefined) {
        const int level = std::clamp(m_paragraph.Level, 0, 8);
        // A list goes on at its level while the paragraphs keep its style
        // and list of the list table.
        QTextList* list = m_lists.value(level);
        if (list && list->format().style() == style && m_listOwners.value(level) == m_paragraph.ListOverride) {
            list->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(style);
            lf.setIndent(level + 1);
            m_lists.insert(level, m_cursor.createList(lf));
            m_listOwners.insert(level, m_paragraph.ListOverride);
        }
        // A paragraph of a level ends the lists of the deeper ones.
        for (int deeper = level + 1; deeper <= 8; ++deeper)
            m_lists.remove(deeper);
    } else {
        m_lists.clear();
    }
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
    Place(m_paragraph.Depth);
    ApplyParagraph();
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

// The words of the list table and the list overrides, and of a picture.
bool TRtfReader::TableWord(QStringView word, int param)
{
    TRtfGroup& g = Group();
    if (g.Destination == TDestination::ListTable) {
        if (word == QLatin1String("list")) {
            m_listDefs.append(TRtfListDef());
        } else if (m_listDefs.isEmpty()) {
        } else if (word == QLatin1String("listlevel")) {
            m_listDefs.last().Levels.append(QTextListFormat::ListDecimal);
        } else if ((word == QLatin1String("levelnfc") || word == QLatin1String("levelnfcn"))
                   && !m_listDefs.last().Levels.isEmpty()) {
            m_listDefs.last().Levels.last() = NumberFormatStyle(param);
        } else if (word == QLatin1String("listid")) {
            m_listDefs.last().Id = param;
        } else if (word == QLatin1String("leveltext")) {
            g.Destination = TDestination::LevelText;
        } else {
            return IsHiddenDestination(word) && (g.Destination = TDestination::Hidden, true);
        }
        return true;
    }
    if (g.Destination == TDestination::ListOverrides) {
        if (word == QLatin1String("listoverride"))
            m_overrideList = 0;
        else if (word == QLatin1String("listid"))
            m_overrideList = param;
        else if (word == QLatin1String("ls"))
            m_overrides.insert(param, m_overrideList);
        return true;
    }
    if (g.Destination == TDestination::Picture) {
        if (word == QLatin1String("pngblip"))
            m_picture.Kind = "png";
        else if (word == QLatin1String("jpegblip"))
            m_picture.Kind = "jpeg";
        else if (word == QLatin1String("dibitmap"))
            m_picture.Kind = "dib";
        else if (OneOf(word, {"emfblip", "wmetafile", "macpict", "pmmetafile", "wbitmap"}))
            m_picture.Kind.clear();
        else if (word == QLatin1String("picwgoal"))
            m_picture.GoalWidth = param;
        else if (word == QLatin1String("pichgoal"))
            m_picture.GoalHeight = param;
        else if (word == QLatin1String("picscalex"))
            m_picture.ScaleX = param;
        else if (word == QLatin1String("picscaley"))
            m_picture.ScaleY = param;
        else if (word == QLatin1String("bin"))
            return false;
        else if (IsHiddenDestination(word) || word == QLatin1String("picprop"))
            g.Destination = TDestination::Hidden;
        return true;
    }
    return false;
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
    if (TableWord(word, param))
        return;
    if (word == QLatin1String("uc")) {
        g.UnicodeSkip = param;
    } else if (word == QLatin1String("ansicpg")) {
        m_codePage = param;
    } else if (word == QLatin1String("mac")) {
        m_codePage = 10000;
    } else if (word == QLatin1String("pc")) {
        m_codePage = 437;
    } else if (word == QLatin1String("pca")) {
        m_codePage = 850;
    } else if (word == QLatin1String("fonttbl")) {
        g.Destination = TDestination::FontTable;
    } else if (word == QLatin1String("colortbl")) {
        g.Destination = TDestination::ColorTable;
    } else if (g.Destination == TDestination::FontTable) {
        if (word == QLatin1String("f")) {
            m_fontNumber = param;
            m_fontName.clear();
        } else if (word == QLatin1String("fcharset") && m_fontNumber >= 0) {
            m_fontCodePages.insert(m_fontNumber, CharsetCodePage(param));
        } else if (word == QLatin1String("cpg") && m_fontNumber >= 0) {
            m_fontCodePages.insert(m_fontNumber, param);
        } else if (IsHiddenDestination(word) || OneOf(word, {"panose", "falt", "fname"})) {
            g.Destination = TDestination::Hidden; // \*\panose and the like are no part of the name
        }
    } else if (g.Destination == TDestination::ColorTable) {
        if (word == QLatin1String("red"))
            m_red = std::clamp(param, 0, 255);
        else if (word == QLatin1String("green"))
            m_green = std::clamp(param, 0, 255);
        else if (word == QLatin1String("blue"))
            m_blue = std::clamp(param, 0, 255);
    } else if (word == QLatin1String("listtable")) {
        g.Destination = TDestination::ListTable;
    } else if (word == QLatin1String("listoverridetable")) {
        g.Destination = TDestination::ListOverrides;
    } else if (word == QLatin1String("pntext") || word == QLatin1String("listtext")) {
        // The bullet or number as written before a list paragraph; with the
        // old paragraph numbering (\pn) it is what marks the paragraph.
        if (word == QLatin1String("pntext") && m_paragraph.List == QTextListFormat::ListStyleUndefined)
            m_paragraph.List = QTextListFormat::ListDisc;
        m_listText.clear();
        g.Destination = g.Destination == TDestination::Text ? TDestination::ListText : TDestination::Hidden;
    } else if (word == QLatin1String("pnlvlblt")) {
        m_paragraph.List = QTextListFormat::ListDisc;
    } else if (word == QLatin1String("pnlvl")) {
        // The old numbering's outline level 1 to 9.
        m_paragraph.Level = std::clamp(param - 1, 0, 8);
        if (m_paragraph.List == QTextListFormat::ListStyleUndefined)
            m_paragraph.List = QTextListFormat::ListDecimal;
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
    } else if (OneOf(word, {"fldrslt", "nesttableprops", "shppict", "shptxt"})) {
        // The shown result of a field, the row of a nested table, a picture
        // in the newer form: as visible as the group around them.
        g.Destination = ParentDestination();
    } else if (word == QLatin1String("pict")) {
        if (g.Destination == TDestination::Text) {
            g.Destination = TDestination::Picture;
            m_picture = TRtfPicture();
        } else {
            g.Destination = TDestination::Hidden;
        }
    } else if (IsHiddenDestination(word)) {
        g.Destination = TDestination::Hidden;
    } else if (word == QLatin1String("bin")) {
        m_binSkip = std::max(0, param);
    } else if (g.Destination != TDestination::Text) {
        // Paragraphs, cells and formatting of groups that show no text.
        return;
    } else if (word == QLatin1String("deff")) {
        m_defaultFont = param;
    } else if (word.startsWith(QLatin1String("ftnn")) || word.startsWith(QLatin1String("aftnn"))) {
        // The kind of numbers of the footnotes (\ftnn..) or endnotes (\aftnn..).
        const QStringView kind = word.mid(word.startsWith(QLatin1Char('a')) ? 5 : 4);
        const QChar k = kind == QLatin1String("alc")   ? QLatin1Char('a')
                        : kind == QLatin1String("auc") ? QLatin1Char('A')
                        : kind == QLatin1String("rlc") ? QLatin1Char('i')
                        : kind == QLatin1String("ruc") ? QLatin1Char('I')
                                                       : QLatin1Char('1');
        (word.startsWith(QLatin1Char('a')) ? m_endnoteKind : m_footnoteKind) = k;
    } else if (word == QLatin1String("ftnstart")) {
        m_footnote = std::max(1, param);
    } else if (word == QLatin1String("aftnstart")) {
        m_endnote = std::max(1, param);
    } else if (word == QLatin1String("chftn")) {
        NoteMark();
    } else if (word == QLatin1String("super")) {
        ch.Script = on ? 1 : 0;
    } else if (word == QLatin1String("sub")) {
        ch.Script = on ? 2 : 0;
    } else if (word == QLatin1String("nosupersub")) {
        ch.Script = 0;
    } else if (word == QLatin1String("ls")) {
        m_paragraph.ListOverride = std::max(0, param);
    } else if (word == QLatin1String("ilvl")) {
        m_paragraph.Level = std::clamp(param, 0, 8);
    } else if (OneOf(word, {"par", "sect", "page"})) {
        EndParagraph(false);
    } else if (word == QLatin1String("cell")) {
        EndCell(1);
    } else if (word == QLatin1String("nestcell")) {
        EndCell(std::max(2, m_paragraph.Depth));
    } else if (word == QLatin1String("row")) {
        EndRow(1);
    } else if (word == QLatin1String("nestrow")) {
        EndRow(std::max(2, m_paragraph.Depth));
    } else if (word == QLatin1String("intbl")) {
        Flush();
        m_paragraph.Depth = std::max(m_paragraph.Depth, 1);
    } else if (word == QLatin1String("itap")) {
        Flush();
        m_paragraph.Depth = std::clamp(param, 0, 16);
    } else if (word == QLatin1String("trowd")) {
        m_paragraph.Depth = std::max(m_paragraph.Depth, 1);
    } else if (word == QLatin1String("line")) {
        LineBreak();
    } else if (word == QLatin1String("pard")) {
        Flush();
        m_paragraph = TRtfParagraph();
        m_listText.clear();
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

// The mark of a footnote or endnote (\chftn) in the text: its number. The
// note itself follows as a group ({\footnote ..}, an endnote with \ftnalt)
// and is passed over.
void TRtfReader::NoteMark()
{
    const QStringView ahead = QStringView(m_rtf).mid(m_pos, 400);
    const qsizetype note = ahead.indexOf(QLatin1String("\\footnote"));
    const bool endnote = note >= 0 && ahead.mid(note + 9, 48).contains(QLatin1String("\\ftnalt"));
    const QString number = endnote ? NoteNumber(m_endnote++, m_endnoteKind) : NoteNumber(m_footnote++, m_footnoteKind);
    for (QChar c : number)
        Put(c);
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

void TRtfReader::CloseGroup()
{
    if (Group().Destination == TDestination::FontTable && m_fontNumber >= 0 && !m_fontName.trimmed().isEmpty())
        m_fonts.insert(m_fontNumber, m_fontName.trimmed()); // an entry without ";"
    m_fontName.clear();
    const bool picture = Group().Destination == TDestination::Picture;
    if (m_groups.size() > 1)
        m_groups.removeLast();
    m_pendingSkip = 0;
    if (picture && Group().Destination != TDestination::Picture)
        InsertPicture();
}

QString TRtfReader::Read()
{
    const QString& rtf = m_rtf;
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        if (m_binSkip > 0) {
            const qsizetype skip = std::min<qsizetype>(m_binSkip, n - i);
            if (Group().Destination == TDestination::Picture)
                m_picture.Binary += QStringView(rtf).mid(i, skip).toLatin1();
            i += skip;
            m_binSkip = 0;
            continue;
        }
        const QChar c = rtf.at(i);
        if (!(c == QLatin1Char('\\') && i + 1 < n && rtf.at(i + 1) == QLatin1Char('\'')))
            PutBytes();
        if (c == QLatin1Char('{')) {
            m_groups.append(m_groups.last());
            m_pendingSkip = 0;
            ++i;
        } else if (c == QLatin1Char('}')) {
            CloseGroup();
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
            m_pos = i;
            Word(word, hasParam, param);
        } else {
            const QChar s = rtf.at(i + 1);
            i += 2;
            if (s == QLatin1Char('\'')) {
                qsizetype digits = 0;
                while (digits < 2 && i + digits < n && IsHexDigit(rtf.at(i + digits)))
                    ++digits;
                if (digits == 2) {
                    if (m_pendingSkip > 0)
                        --m_pendingSkip; // the stand-in of a \uN
                    else
                        m_bytes += char(QStringView(rtf).mid(i, digits).toUInt(nullptr, 16));
                }
                i += digits;
            } else {
                Symbol(s);
            }
        }
    }
    PutBytes();
    if (m_doc)
        m_doc->setProperty(DefaultFontProperty, m_fonts.value(m_defaultFont));
    if (!m_doc) {
        // The rich text ends its last paragraph with a mark of its own.
        if (m_ended && m_out.endsWith(QLatin1Char('\n')))
            m_out.chop(1);
        return m_out;
    }
    if (m_out.isEmpty() && !m_tables.isEmpty() && !m_tables.last().Placed) {
        // The end of a row: nothing more belongs to the table.
        Place(0);
    } else if (m_ended && m_cursor.block().text().isEmpty() && m_doc->blockCount() > 1
               && m_cursor.atBlockStart() && m_cursor.block().previous().isValid()
               && SameCell(QTextCursor(m_cursor.block().previous()), m_cursor)) {
        // The mark that ends the last paragraph makes no paragraph of its own.
        RemoveEmptyBlock(m_cursor);
    } else {
        EndParagraph(true);
    }
    TrimTables(); // of a text cut off inside a table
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

bool RtfComplete(const QString& text)
{
    if (!IsRtfText(text))
        return true;
    int depth = 0;
    bool closed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (closed) {
            // Only blanks may follow the closing brace of the text.
            if (!c.isSpace() && c != QChar(0))
                return false;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            // \binN carries N bytes that are no syntax.
            if (QStringView(text).mid(i + 1).startsWith(QLatin1String("bin"))) {
                qsizetype j = i + 4;
                qsizetype digits = j;
                while (j < text.size() && text.at(j).isDigit())
                    ++j;
                const qsizetype count = QStringView(text).mid(digits, j - digits).toLongLong();
                if (j < text.size() && text.at(j) == QLatin1Char(' '))
                    ++j;
                i = j + count - 1;
            } else {
                ++i; // an escaped character, or the first letter of a word
            }
            continue;
        }
        if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth < 0)
                return false;
            if (depth == 0)
                closed = true;
        }
    }
    return closed;
}

void RtfToDocument(const QString& rtf, QTextDocument* document, TRtfReadWork* work)
{
    if (!document)
        return;
    if (!IsRtfText(rtf)) {
        document->setPlainText(rtf);
        document->setProperty(DefaultFontProperty, QVariant());
        return;
    }
    // Read as one edit: an editor lays the document out once, at the end,
    // not after every piece (a table would be laid out again and again),
    // and keeps no steps to undo of it.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    TRtfReader reader(rtf, document, work);
    QTextCursor edit(document);
    edit.beginEditBlock();
    reader.Read();
    edit.endEditBlock();
    document->setUndoRedoEnabled(undo);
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
// control words, characters beyond ASCII as \'hh of code page 1252 or, when
// it has none for them, as \uN with "?" standing in for readers without
// Unicode (\uc1). Letters within ASCII stay as they are, so a word without
// umlauts stands whole in the stored text.
void AppendRtfText(QString& out, QStringView text)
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
        } else if (u == QChar::ObjectReplacementCharacter || u < 0x20 || u == 0x7f) {
            // Pictures are written of their own; control characters are left out.
        } else if (u < 0x80) {
            out += c;
        } else if (const int b = Windows1252Byte(u); b >= 0) {
            out += QStringLiteral("\\'%1").arg(b, 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
}

QString FamilyOf(const QTextCharFormat& f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// The number format of a list style in the list table (\levelnfcN): 0
// arabic, 1 and 2 upper and lower roman, 3 and 4 upper and lower letters,
// 23 a bullet.
int ListNumberFormat(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return 0;
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    default: return 23;
    }
}

// The level of a list: lists nest by their indent, the first level is 0.
int ListLevel(const QTextList* list) { return std::clamp(list->format().indent() - 1, 0, 8); }

// The indent of a list level in twips, the number or bullet hanging in front.
int ListIndent(int level) { return 360 * (level + 1); }

// The bullet of a list style: a dot, a ring or a square.
int BulletOf(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListCircle ? 0x25E6 : style == QTextListFormat::ListSquare ? 0x25AA : 0x2022;
}

// A list of the list table as word processors write it: nine levels of the
// list's style, numbers starting at 1 with a full stop after them, bullets
// as a round dot; each level indented one step further.
QString ListDefinition(const QTextList* list, int id)
{
    const int nfc = ListNumberFormat(list->format().style());
    QString out = QStringLiteral("{\\list\\listtemplateid%1").arg(id);
    for (int level = 0; level < 9; ++level) {
        out += QStringLiteral("{\\listlevel\\levelnfc%1\\levelnfcn%1\\leveljc0\\leveljcn0\\levelfollow0"
                              "\\levelstartat1")
                   .arg(nfc);
        if (nfc == 23)
            out += QStringLiteral("{\\leveltext\\'01\\u%1 ?;}{\\levelnumbers;}").arg(BulletOf(list->format().style()));
        else
            out += QStringLiteral("{\\leveltext\\'02\\'%1.;}{\\levelnumbers\\'01;}").arg(level, 2, 16, QLatin1Char('0'));
        out += QStringLiteral("\\fi-360\\li%1\\lin%1}").arg(ListIndent(level));
    }
    out += QStringLiteral("{\\listname ;}\\listid%1}").arg(id);
    return out;
}

// The list marks of a list paragraph: its list (\lsN) and level, the indent,
// and the bullet or number as shown, for readers without list tables.
void AppendListMark(QString& out, const QTextList* list, int ls, const QTextBlock& block)
{
    const int level = ListLevel(list);
    out += QStringLiteral("\\fi-360\\li%1\\ls%2\\ilvl%3 {\\listtext ").arg(ListIndent(level)).arg(ls).arg(level);
    if (ListNumberFormat(list->format().style()) == 23)
        out += QLatin1String("\\'b7");
    else
        AppendRtfText(out, list->itemText(block));
    out += QLatin1String("\\tab}");
}

// A picture of the document as PNG or JPEG bytes, with the format word.
bool PictureData(const QTextDocument* document, const QTextImageFormat& f, QByteArray& data, QByteArray& kind,
                 QSize& pixels)
{
    const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage image;
    if (resource.userType() == QMetaType::QByteArray) {
        data = resource.toByteArray();
        image.loadFromData(data);
        if (data.startsWith("\x89PNG"))
            kind = "pngblip";
        else if (data.startsWith("\xFF\xD8"))
            kind = "jpegblip";
        else
            data.clear();
    } else if (resource.userType() == QMetaType::QImage) {
        image = resource.value<QImage>();
    } else if (resource.userType() == QMetaType::QPixmap) {
        image = resource.value<QPixmap>().toImage();
    }
    if (image.isNull())
        return false;
    if (data.isEmpty()) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        kind = "pngblip";
    }
    pixels = image.size();
    return true;
}

class TRtfWriter {
public:
    explicit TRtfWriter(const QTextDocument* document) : m_doc(document) {}
    QString Write();

private:
    void Frame(QTextFrame* frame);
    void Table(QTextTable* table, int depth, int width);
    void Paragraph(const QTextBlock& b, int depth, QLatin1String end);
    void Picture(const QTextImageFormat& f);

    const QTextDocument* m_doc;
    QStringList m_fonts; // the first is the document's default font
    QList<QColor> m_colors;
    QList<const QTextList*> m_lists;         // \ls1 .. in the order they come
    QHash<const QTextList*, int> m_listNumbers; // their \lsN
    QString m_out;
};

// The whole page width of a table at the top: 16 cm.
constexpr int TableTwips = 9070;

void TRtfWriter::Paragraph(const QTextBlock& b, int depth, QLatin1String end)
{
    QString& out = m_out;
    out += QLatin1String("\\pard");
    if (depth > 0)
        out += QLatin1String("\\intbl");
    if (depth > 1)
        out += QStringLiteral("\\itap%1").arg(depth);
    const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        out += QLatin1String("\\qr");
    else if (a & Qt::AlignHCenter)
        out += QLatin1String("\\qc");
    else if (a & Qt::AlignJustify)
        out += QLatin1String("\\qj");
    else
        out += QLatin1String("\\ql");
    if (const QTextList* list = b.textList())
        AppendListMark(out, list, m_listNumbers.value(list), b);
    else
        out += QLatin1Char(' ');
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat f = fragment.charFormat();
        out += QLatin1Char('{');
        const qsizetype start = out.size();
        // Text in the default font names none: it keeps the document's.
        if (const qsizetype font = m_fonts.indexOf(FamilyOf(f)); font > 0)
            out += QStringLiteral("\\f%1").arg(font);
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
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += QLatin1String("\\super");
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += QLatin1String("\\sub");
        if (f.hasProperty(QTextFormat::ForegroundBrush))
            out += QStringLiteral("\\cf%1").arg(m_colors.indexOf(f.foreground().color()) + 1);
        if (out.size() > start)
            out += QLatin1Char(' '); // the end of the last control word
        if (f.isImageFormat()) {
            for (qsizetype n = 0; n < fragment.length(); ++n)
                Picture(f.toImageFormat());
        } else {
            AppendRtfText(out, fragment.text());
        }
        out += QLatin1Char('}');
    }
    out += end;
    out += QLatin1String("\r\n");
}

void TRtfWriter::Picture(const QTextImageFormat& f)
{
    QByteArray data, kind;
    QSize pixels;
    if (!PictureData(m_doc, f, data, kind, pixels))
        return;
    const int width = f.width() > 0 ? qRound(f.width()) : pixels.width();
    const int height = f.height() > 0 ? qRound(f.height()) : pixels.height();
    m_out += QStringLiteral("{\\pict\\%1\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5\r\n")
                 .arg(QString::fromLatin1(kind))
                 .arg(pixels.width())
                 .arg(pixels.height())
                 .arg(width * 15)
                 .arg(height * 15);
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_out += QString::fromLatin1(hex.mid(i, 128));
        m_out += QLatin1String("\r\n");
    }
    m_out += QLatin1Char('}');
}

void TRtfWriter::Table(QTextTable* table, int depth, int width)
{
    // Rows as a word processor writes them: the row's definition (cells
    // with their right edges and borders), its cells, the end of the row;
    // a nested table's row ends in \nestrow with its definition at the end.
    const int columns = std::max(1, table->columns());
    const int columnWidth = std::max(200, width / columns);
    for (int r = 0; r < table->rows(); ++r) {
        QString definition = QStringLiteral("\\trowd\\trgaph70\\trleft0");
        QList<QTextTableCell> cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() != c)
                continue; // covered by a cell spanning columns
            for (const char* side : {"t", "l", "b", "r"})
                definition += QStringLiteral("\\clbrdr%1\\brdrs\\brdrw10").arg(QLatin1String(side));
            if (cell.rowSpan() > 1 && cell.row() == r)
                definition += QLatin1String("\\clvmgf");
            else if (cell.row() != r)
                definition += QLatin1String("\\clvmrg");
            definition += QStringLiteral("\\cellx%1").arg(columnWidth * (c + cell.columnSpan()));
            cells << cell;
        }
        if (depth == 1)
            m_out += definition + QLatin1String("\r\n");
        for (const QTextTableCell& cell : cells) {
            const QLatin1String cellEnd(depth == 1 ? "\\cell" : "\\nestcell");
            if (cell.row() != r) {
                // The rows below the first of a cell spanning rows.
                QString empty = QLatin1String("\\pard\\intbl");
                if (depth > 1)
                    empty += QStringLiteral("\\itap%1").arg(depth);
                m_out += empty + cellEnd + QLatin1String("\r\n");
                continue;
            }
            QList<QTextFrame::iterator> parts;
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                parts << it;
            for (qsizetype p = 0; p < parts.size(); ++p) {
                const bool last = p == parts.size() - 1;
                if (auto* nested = qobject_cast<QTextTable*>(parts.at(p).currentFrame())) {
                    Table(nested, depth + 1, columnWidth * cell.columnSpan() - 140);
                    if (last)
                        m_out += (depth > 1 ? QStringLiteral("\\pard\\intbl\\itap%1").arg(depth)
                                            : QStringLiteral("\\pard\\intbl"))
                                 + cellEnd + QLatin1String("\r\n");
                } else if (parts.at(p).currentBlock().isValid()) {
                    Paragraph(parts.at(p).currentBlock(), depth, last ? cellEnd : QLatin1String("\\par"));
                }
            }
        }
        if (depth == 1)
            m_out += QLatin1Char('{') + definition + QLatin1String("\\row}\r\n");
        else
            m_out += QLatin1String("{\\*\\nesttableprops") + definition
                     + QLatin1String("\\nestrow}{\\nonesttables\\par}\r\n");
    }
}

void TRtfWriter::Frame(QTextFrame* frame)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame()))
            Table(table, 1, TableTwips);
        else if (it.currentFrame())
            Frame(it.currentFrame());
        else if (it.currentBlock().isValid())
            Paragraph(it.currentBlock(), 0, QLatin1String("\\par"));
    }
}

QString TRtfWriter::Write()
{
    // The tables first: the default font (the one the rich text named, else
    // the one the document is shown in), every font, colour and list used.
    const QString defaultFont = m_doc->property(DefaultFontProperty).toString();
    m_fonts = QStringList{defaultFont.isEmpty() ? m_doc->defaultFont().family() : defaultFont};
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        if (const QTextList* list = b.textList(); list && !m_listNumbers.contains(list)) {
            m_lists << list;
            m_listNumbers.insert(list, int(m_lists.size()));
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = FamilyOf(f);
            if (!family.isEmpty() && !m_fonts.contains(family))
                m_fonts << family;
            if (f.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor c = f.foreground().color();
                if (!m_colors.contains(c))
                    m_colors << c;
            }
        }
    }
    m_out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        m_out += QStringLiteral("{\\f%1\\fnil\\fcharset0 ").arg(i);
        AppendRtfText(m_out, m_fonts.at(i));
        m_out += QLatin1String(";}");
    }
    m_out += QLatin1String("}\r\n{\\colortbl ;");
    for (const QColor& c : m_colors)
        m_out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
    m_out += QLatin1String("}\r\n");
    if (!m_lists.isEmpty()) {
        m_out += QLatin1String("{\\*\\listtable");
        for (qsizetype i = 0; i < m_lists.size(); ++i)
            m_out += ListDefinition(m_lists.at(i), int(i) + 1);
        m_out += QLatin1String("}\r\n{\\*\\listoverridetable");
        for (qsizetype i = 0; i < m_lists.size(); ++i)
            m_out += QStringLiteral("{\\listoverride\\listid%1\\listoverridecount0\\ls%1}").arg(i + 1);
        m_out += QLatin1String("}\r\n");
    }
    Frame(m_doc->rootFrame());
    m_out += QLatin1Char('}');
    return m_out;
}

} // namespace

QString DocumentToRtf(const QTextDocument* document)
{
    return document ? TRtfWriter(document).Write() : QString();
}

QStringList RtfSearchForms(const QString& word)
{
    QStringList forms{word};
    bool beyondAscii = false;
    for (QChar c : word)
        beyondAscii = beyondAscii || c.unicode() >= 0x80;
    if (!beyondAscii)
        return forms;
    // The database compares letters without regard to case, but not the
    // escapes, so the usual ways of writing the word are looked for.
    const QString title = word.left(1).toUpper() + word.mid(1).toLower();
    for (const QString& variant : {word, word.toLower(), word.toUpper(), title}) {
        QString escaped;
        AppendRtfText(escaped, variant);
        if (!forms.contains(escaped))
            forms << escaped;
    }
    return forms;
}
