#include "archive/spreadsheet/WorkbookFile.h"

#include "archive/spreadsheet/Workbook.h"

#include <QDate>
#include <QFile>
#include <array>
#include <cstring>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>

namespace Sheet {

TWorkbookFileError::TWorkbookFileError(const QString& reason) : std::runtime_error(reason.toStdString()) {}

QString TWorkbookFileError::Reason() const
{
    return QString::fromStdString(what());
}

namespace {

[[noreturn]] void Fail(const QString& reason)
{
    throw TWorkbookFileError(reason);
}

// Writing.

lxw_color_t ColorOf(int entry)
{
    if (entry < 0 || entry >= kPaletteSize)
        return 0x000000;
    return Palette()[entry] & 0xFFFFFF;
}

uint8_t BorderStyleOf(quint8 style)
{
    switch (style) {
    case 1: return LXW_BORDER_THIN;
    case 2: return LXW_BORDER_MEDIUM;
    case 3: return LXW_BORDER_THICK;
    case 4: return LXW_BORDER_DASHED;
    case 5: return LXW_BORDER_DOTTED;
    case 6: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_NONE;
    }
}

class TXlsxWriter {
public:
    TXlsxWriter(const TWorkbook& book, const QString& fileName) : m_book(book), m_fileName(fileName) {}

    void Run()
    {
        const QByteArray path = QFile::encodeName(m_fileName);
        const QByteArray tmp = QFile::encodeName(QDir::tempPath());
        lxw_workbook_options options{};
        options.constant_memory = 0;
        options.tmpdir = const_cast<char*>(tmp.constData());
        m_wb = workbook_new_opt(path.constData(), &options);
        if (!m_wb)
            Fail(QStringLiteral("Die Datei kann nicht angelegt werden."));
        m_formats.assign(size_t(m_book.StyleCount()), nullptr);
        try {
            for (int s = 0; s < m_book.SheetCount(); ++s)
                WriteSheet(s);
            WriteNames();
        } catch (...) {
            workbook_close(m_wb);
            QFile::remove(m_fileName);
            throw;
        }
        const lxw_error e = workbook_close(m_wb);
        if (e != LXW_NO_ERROR) {
            QFile::remove(m_fileName);
            Fail(QStringLiteral("Die Datei kann nicht geschrieben werden: %1").arg(QString::fromUtf8(lxw_strerror(e))));
        }
    }

private:
    lxw_format* Format(int index)
    {
        if (index <= 0)
            return nullptr;
        lxw_format*& f = m_formats[size_t(index)];
        if (f)
            return f;
        const TCellStyle& st = m_book.Style(index);
        f = workbook_add_format(m_wb);
        const QByteArray font = st.FontName.toUtf8();
        format_set_font_name(f, font.constData());
        format_set_font_size(f, st.FontSize);
        if (st.FontColor != 0 && st.FontColor < kPaletteSize)
            format_set_font_color(f, ColorOf(st.FontColor));
        if (st.Bold)
            format_set_bold(f);
        if (st.Italic)
            format_set_italic(f);
        if (st.Underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        format_set_top(f, BorderStyleOf(st.Borders[EdgeTop].Style));
        format_set_left(f, BorderStyleOf(st.Borders[EdgeLeft].Style));
        format_set_bottom(f, BorderStyleOf(st.Borders[EdgeBottom].Style));
        format_set_right(f, BorderStyleOf(st.Borders[EdgeRight].Style));
        if (st.Borders[EdgeTop].Style)
            format_set_top_color(f, ColorOf(st.Borders[EdgeTop].Color));
        if (st.Borders[EdgeLeft].Style)
            format_set_left_color(f, ColorOf(st.Borders[EdgeLeft].Color));
        if (st.Borders[EdgeBottom].Style)
            format_set_bottom_color(f, ColorOf(st.Borders[EdgeBottom].Color));
        if (st.Borders[EdgeRight].Style)
            format_set_right_color(f, ColorOf(st.Borders[EdgeRight].Color));
        static const uint8_t align[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        if (st.HorzAlign > 0 && st.HorzAlign < 4)
            format_set_align(f, align[st.HorzAlign]);
        if (!st.NumberFormat.isEmpty()) {
            const QByteArray nf = st.NumberFormat.toUtf8();
            format_set_num_format(f, nf.constData());
        }
        if (st.FillColor < kPaletteSize) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, st.FillColor == 0 ? LXW_COLOR_BLACK : ColorOf(st.FillColor));
        }
        if (!st.Locked)
            format_set_unlocked(f);
        if (st.FormulaHidden)
            format_set_hidden(f);
        return f;
    }

    void Check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            Fail(QStringLiteral("Die Datei kann nicht geschrieben werden: %1").arg(QString::fromUtf8(lxw_strerror(e))));
    }

    void WriteSheet(int index)
    {
        const TSheet& sheet = m_book.Sheet(index);
        const QByteArray caption = sheet.Caption.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(m_wb, caption.constData());
        if (!ws)
            Fail(QStringLiteral("Die Tabellenbezeichnung \"%1\" kann nicht gespeichert werden.").arg(sheet.Caption));
        if (sheet.DefaultRowHeight != 12.75 && sheet.DefaultRowHeight > 0)
            worksheet_set_default_row(ws, sheet.DefaultRowHeight, LXW_FALSE);
        // Columns: widths and hidden flags.
        QSet<int> cols = sheet.HiddenCols;
        for (auto it = sheet.ColWidths.constBegin(); it != sheet.ColWidths.constEnd(); ++it)
            cols.insert(it.key());
        QList<int> colList(cols.begin(), cols.end());
        std::sort(colList.begin(), colList.end());
        for (int c : colList) {
            lxw_row_col_options o{};
            o.hidden = sheet.HiddenCols.contains(c);
            Check(worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(c), sheet.ColWidths.value(c, sheet.DefaultColWidth),
                                           nullptr, &o));
        }
        QSet<int> rows = sheet.HiddenRows;
        for (auto it = sheet.RowHeights.constBegin(); it != sheet.RowHeights.constEnd(); ++it)
            rows.insert(it.key());
        for (int r : rows) {
            lxw_row_col_options o{};
            o.hidden = sheet.HiddenRows.contains(r);
            Check(worksheet_set_row_opt(ws, lxw_row_t(r), sheet.RowHeights.value(r, LXW_DEF_ROW_HEIGHT), nullptr, &o));
        }
        for (const TRange& m : sheet.Merges) {
            const TCell* c = sheet.Find(m.Top, m.Left);
            Check(worksheet_merge_range(ws, lxw_row_t(m.Top), lxw_col_t(m.Left), lxw_row_t(m.Bottom), lxw_col_t(m.Right), "",
                                        Format(c ? c->Style : 0)));
        }
        for (auto it = sheet.Cells.constBegin(); it != sheet.Cells.constEnd(); ++it)
            WriteCell(ws, index, TSheet::RowOf(it.key()), TSheet::ColOf(it.key()), it.value());
    }

    void WriteCell(lxw_worksheet* ws, int sheet, int row, int col, const TCell& c)
    {
        lxw_format* f = Format(c.Style);
        const lxw_row_t r = lxw_row_t(row);
        const lxw_col_t k = lxw_col_t(col);
        if (c.Formula) {
            const QByteArray formula = (QLatin1Char('=') + m_book.FormulaText(sheet, row, col, TDialect::File)).toUtf8();
            const TValue& v = c.Value;
            if (v.IsText() || v.IsError()) {
                // A circle has no value of the file format's errors: its cells keep 0.
                const QByteArray text = v.IsError() && v.Error == TErrorCode::Circular ? QByteArray("0")
                                                                                        : ValueToText(v).toUtf8();
                Check(worksheet_write_formula_str(ws, r, k, formula.constData(), f, text.constData()));
            } else
                Check(worksheet_write_formula_num(ws, r, k, formula.constData(), f, v.Number));
            return;
        }
        switch (c.Value.Kind) {
        case TValue::TKind::Number: Check(worksheet_write_number(ws, r, k, c.Value.Number, f)); break;
        case TValue::TKind::Bool: Check(worksheet_write_boolean(ws, r, k, c.Value.Number != 0, f)); break;
        case TValue::TKind::Text:
            if (c.Value.Text.isEmpty())
                Check(worksheet_write_blank(ws, r, k, f));
            else
                Check(worksheet_write_string(ws, r, k, c.Value.Text.toUtf8().constData(), f));
            break;
        case TValue::TKind::Error:
            Check(worksheet_write_string(ws, r, k, ValueToText(c.Value).toUtf8().constData(), f));
            break;
        case TValue::TKind::Empty:
            if (f)
                Check(worksheet_write_blank(ws, r, k, f));
            break;
        }
    }

    void WriteNames()
    {
        for (const TDefinedName& n : m_book.Names()) {
            const int sheet = m_book.SheetIndexOfId(n.Range.Sheet);
            if (n.Deleted || sheet < 0)
                continue;
            QString caption = m_book.Sheet(sheet).Caption;
            caption.replace(QLatin1Char('\''), QStringLiteral("''"));
            QString ref = QStringLiteral("='") + caption + QStringLiteral("'!") + CellName(n.Range.Top, n.Range.Left, true, true);
            if (n.Range.Bottom != n.Range.Top || n.Range.Right != n.Range.Left)
                ref += QLatin1Char(':') + CellName(n.Range.Bottom, n.Range.Right, true, true);
            Check(workbook_define_name(m_wb, n.Name.toUtf8().constData(), ref.toUtf8().constData()));
        }
    }

    const TWorkbook& m_book;
    QString m_fileName;
    lxw_workbook* m_wb = nullptr;
    std::vector<lxw_format*> m_formats;
};

// Reading.

class TZip {
public:
    explicit TZip(const QString& fileName)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
        if (!m_zip)
            Fail(QStringLiteral("Die Datei \"%1\" ist keine Arbeitsmappe.").arg(QFileInfo(fileName).fileName()));
    }
    ~TZip()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool Has(const QString& name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }
    QByteArray Read(const QString& name) const
    {
        zip_stat_t st;
        const QByteArray n = name.toUtf8();
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            Fail(QStringLiteral("Der Teil \"%1\" fehlt in der Arbeitsmappe.").arg(name));
        if (st.size > 512ull * 1024 * 1024)
            Fail(QStringLiteral("Der Teil \"%1\" ist zu groß.").arg(name));
        zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            Fail(QStringLiteral("Der Teil \"%1\" kann nicht gelesen werden.").arg(name));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size))
            Fail(QStringLiteral("Der Teil \"%1\" kann nicht gelesen werden.").arg(name));
        return data;
    }

private:
    zip_t* m_zip = nullptr;
};

void ParseXml(pugi::xml_document& doc, const QByteArray& data, const QString& part)
{
    if (!doc.load_buffer(data.constData(), size_t(data.size())))
        Fail(QStringLiteral("Der Teil \"%1\" der Arbeitsmappe ist beschädigt.").arg(part));
}

// The element's name without its namespace prefix.
const char* Local(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& n, const char* local)
{
    return std::strcmp(Local(n), local) == 0;
}

pugi::xml_node Child(const pugi::xml_node& n, const char* local)
{
    for (pugi::xml_node c : n.children())
        if (Is(c, local))
            return c;
    return {};
}

pugi::xml_attribute Attr(const pugi::xml_node& n, const char* local)
{
    for (pugi::xml_attribute a : n.attributes()) {
        const char* name = a.name();
        const char* colon = std::strchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, local) == 0)
            return a;
    }
    return {};
}

QString Text(const pugi::xml_attribute& a)
{
    return QString::fromUtf8(a.value());
}

// The text of a string item: <t> or the runs <r><t>.
QString ItemText(const pugi::xml_node& si)
{
    QString s;
    for (pugi::xml_node c : si.children()) {
        if (Is(c, "t"))
            s += QString::fromUtf8(c.text().get());
        else if (Is(c, "r"))
            if (pugi::xml_node t = Child(c, "t"))
                s += QString::fromUtf8(t.text().get());
    }
    return s;
}

bool ParseCellName(const QString& ref, int& row, int& col)
{
    static const QRegularExpression rx(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]+)$"));
    const auto m = rx.match(ref);
    if (!m.hasMatch())
        return false;
    col = ColumnFromName(m.captured(1));
    row = m.captured(2).toInt() - 1;
    return col >= 0 && col < kMaxCols && row >= 0 && row < kMaxRows;
}

bool ParseRangeName(const QString& ref, TRange& r)
{
    const QStringList parts = ref.split(QLatin1Char(':'));
    if (parts.size() > 2 || !ParseCellName(parts[0], r.Top, r.Left))
        return false;
    r.Bottom = r.Top;
    r.Right = r.Left;
    return parts.size() == 1 || ParseCellName(parts[1], r.Bottom, r.Right);
}

QString BuiltinFormat(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 14: return QStringLiteral("DD.MM.YYYY");
    case 15: return QStringLiteral("D-MMM-YY");
    case 16: return QStringLiteral("D-MMM");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("hh:mm");
    case 21: return QStringLiteral("hh:mm:ss");
    case 22: return QStringLiteral("DD.MM.YYYY hh:mm");
    default: return {};
    }
}

int ColorEntry(const pugi::xml_node& color)
{
    if (!color)
        return 0;
    if (pugi::xml_attribute rgb = Attr(color, "rgb")) {
        const uint v = QString::fromLatin1(rgb.value()).right(6).toUInt(nullptr, 16);
        const int exact = PaletteIndexOf(v);
        return exact >= 0 ? exact : NearestPaletteIndex(v);
    }
    if (pugi::xml_attribute idx = Attr(color, "indexed")) {
        const int i = idx.as_int();
        return i >= 8 && i < 8 + kPaletteSize ? i - 8 : 0;
    }
    return 0;
}

quint8 BorderKind(const QString& s)
{
    if (s.isEmpty() || s == QLatin1String("none"))
        return 0;
    if (s == QLatin1String("medium") || s == QLatin1String("mediumDashed"))
        return 2;
    if (s == QLatin1String("thick"))
        return 3;
    if (s == QLatin1String("dashed"))
        return 4;
    if (s == QLatin1String("dotted") || s == QLatin1String("hair"))
        return 5;
    if (s == QLatin1String("double"))
        return 6;
    return 1;
}

// The file keeps a column's width with the padding of its cells (5 of the
// 7 pixels of a digit); the workbook counts characters.
double StoredWidthToChars(double width)
{
    if (width <= 1)
        return width;
    return std::floor((width * 7 - 5) / 7 * 100 + 0.5) / 100;
}

class TXlsxReader {
public:
    TXlsxReader(TWorkbook& book, const QString& fileName) : m_book(book), m_zip(fileName) {}

    void Run()
    {
        pugi::xml_document wbDoc, relDoc;
        ParseXml(wbDoc, m_zip.Read(QStringLiteral("xl/workbook.xml")), QStringLiteral("xl/workbook.xml"));
        QHash<QString, QString> targets;
        if (m_zip.Has(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            ParseXml(relDoc, m_zip.Read(QStringLiteral("xl/_rels/workbook.xml.rels")), QStringLiteral("rels"));
            for (pugi::xml_node r : relDoc.document_element().children()) {
                QString target = Text(Attr(r, "Target"));
                target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(Text(Attr(r, "Id")), target);
            }
        }
        ReadSharedStrings();
        ReadStyles();
        const pugi::xml_node root = wbDoc.document_element();
        m_book.BeginLoad();
        QList<QPair<QString, QString>> sheets;
        for (pugi::xml_node s : Child(root, "sheets").children())
            if (Is(s, "sheet"))
                sheets << qMakePair(Text(Attr(s, "name")), targets.value(Text(Attr(s, "id"))));
        if (sheets.isEmpty())
            Fail(QStringLiteral("Die Arbeitsmappe enthält keine Tabelle."));
        for (int i = 0; i < sheets.size(); ++i) {
            if (i == 0)
                m_book.RenameSheet(0, sheets[i].first);
            else
                m_book.AddSheet(sheets[i].first);
        }
        for (int i = 0; i < sheets.size(); ++i)
            ReadSheet(i, sheets[i].second);
        for (pugi::xml_node n : Child(root, "definedNames").children()) {
            QString ref = QString::fromUtf8(n.text().get()).trimmed();
            const int bang = int(ref.lastIndexOf(QLatin1Char('!')));
            if (bang < 0)
                continue;
            QString caption = ref.left(bang);
            if (caption.startsWith(QLatin1Char('\'')) && caption.endsWith(QLatin1Char('\'')))
                caption = caption.mid(1, caption.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            TRange r;
            r.Sheet = m_book.SheetIdOf(caption);
            if (r.Sheet < 0 || !ParseRangeName(ref.mid(bang + 1), r))
                continue; // names of other kinds (constants, formulas, print areas) stay out
            const QString name = Text(Attr(n, "name"));
            if (name.startsWith(QLatin1String("_xlnm.")))
                continue;
            m_book.DefineName(name, r);
        }
        // Calculated once, when the caller takes the workbook over.
        m_book.EndLoad(true);
    }

private:
    void ReadSharedStrings()
    {
        const QString part = QStringLiteral("xl/sharedStrings.xml");
        if (!m_zip.Has(part))
            return;
        pugi::xml_document doc;
        ParseXml(doc, m_zip.Read(part), part);
        for (pugi::xml_node si : doc.document_element().children())
            if (Is(si, "si"))
                m_strings << ItemText(si);
    }

    void ReadStyles()
    {
        const QString part = QStringLiteral("xl/styles.xml");
        m_xfStyles.clear();
        if (!m_zip.Has(part))
            return;
        pugi::xml_document doc;
        ParseXml(doc, m_zip.Read(part), part);
        const pugi::xml_node root = doc.document_element();
        QHash<int, QString> formats;
        for (pugi::xml_node f : Child(root, "numFmts").children())
            formats.insert(Attr(f, "numFmtId").as_int(), Text(Attr(f, "formatCode")));
        struct Font {
            QString Name;
            double Size = 10;
            int Color = 0;
            bool Bold = false, Italic = false, Underline = false;
        };
        QVector<Font> fonts;
        for (pugi::xml_node f : Child(root, "fonts").children()) {
            Font font;
            if (pugi::xml_node n = Child(f, "name"))
                font.Name = Text(Attr(n, "val"));
            if (pugi::xml_node n = Child(f, "sz"))
                font.Size = Attr(n, "val").as_double(10);
            font.Color = ColorEntry(Child(f, "color"));
            auto flag = [&](const char* name) {
                pugi::xml_node n = Child(f, name);
                if (!n)
                    return false;
                pugi::xml_attribute v = Attr(n, "val");
                return !v || (std::strcmp(v.value(), "0") != 0 && std::strcmp(v.value(), "false") != 0
                              && std::strcmp(v.value(), "none") != 0);
            };
            font.Bold = flag("b");
            font.Italic = flag("i");
            font.Underline = flag("u");
            fonts << font;
        }
        QVector<std::array<TBorder, 4>> borders;
        for (pugi::xml_node b : Child(root, "borders").children()) {
            std::array<TBorder, 4> edges{};
            const char* names[4] = {"top", "left", "bottom", "right"};
            for (int e = 0; e < 4; ++e) {
                pugi::xml_node n = Child(b, names[e]);
                if (!n && e == 1)
                    n = Child(b, "start");
                if (!n && e == 3)
                    n = Child(b, "end");
                edges[size_t(e)].Style = BorderKind(Text(Attr(n, "style")));
                edges[size_t(e)].Color = quint8(ColorEntry(Child(n, "color")));
            }
            borders << edges;
        }
        QVector<int> fills;
        for (pugi::xml_node f : Child(root, "fills").children()) {
            const pugi::xml_node pattern = Child(f, "patternFill");
            const QString type = Text(Attr(pattern, "patternType"));
            // Only colours of the palette or given as RGB (theme colours stay unfilled).
            const pugi::xml_node color = Child(pattern, "fgColor");
            const bool known = Attr(color, "rgb") || (Attr(color, "indexed") && Attr(color, "indexed").as_int() < 64);
            fills << (!type.isEmpty() && type != QLatin1String("none") && known ? ColorEntry(color) : -1);
        }
        for (pugi::xml_node xf : Child(root, "cellXfs").children()) {
            TCellStyle st;
            const int fillId = Attr(xf, "fillId").as_int(-1);
            if (fillId >= 0 && fillId < fills.size() && fills[fillId] >= 0 && fills[fillId] < kPaletteSize)
                st.FillColor = quint8(fills[fillId]);
            if (pugi::xml_node p = Child(xf, "protection")) {
                st.Locked = Attr(p, "locked").as_bool(true);
                st.FormulaHidden = Attr(p, "hidden").as_bool(false);
            }
            const int fontId = Attr(xf, "fontId").as_int(-1);
            if (fontId >= 0 && fontId < fonts.size()) {
                const Font& f = fonts[fontId];
                if (!f.Name.isEmpty())
                    st.FontName = f.Name;
                st.FontSize = f.Size;
                st.FontColor = quint8(f.Color);
                st.Bold = f.Bold;
                st.Italic = f.Italic;
                st.Underline = f.Underline;
            }
            const int borderId = Attr(xf, "borderId").as_int(-1);
            if (borderId >= 0 && borderId < borders.size())
                for (int e = 0; e < 4; ++e)
                    st.Borders[e] = borders[borderId][size_t(e)];
            const int numFmtId = Attr(xf, "numFmtId").as_int(0);
            st.NumberFormat = formats.contains(numFmtId) ? formats.value(numFmtId) : BuiltinFormat(numFmtId);
            if (st.NumberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                st.NumberFormat.clear();
            if (pugi::xml_node a = Child(xf, "alignment")) {
                const QString h = Text(Attr(a, "horizontal"));
                st.HorzAlign = h == QLatin1String("left") ? 1 : h == QLatin1String("center") ? 2 : h == QLatin1String("right") ? 3 : 0;
            }
            m_xfStyles << m_book.StyleIndex(st);
        }
        // The first format is the workbook's default: cells with it get none.
        if (!m_xfStyles.isEmpty())
            m_defaultXf = m_xfStyles[0];
    }

    int StyleOfXf(int xf) const
    {
        if (xf < 0 || xf >= m_xfStyles.size())
            return 0;
        // The default look of the other program stays the default here.
        return xf == 0 ? 0 : m_xfStyles[xf] == m_defaultXf ? 0 : m_xfStyles[xf];
    }

    void ReadSheet(int index, const QString& part)
    {
        pugi::xml_document doc;
        ParseXml(doc, m_zip.Read(part), part);
        const pugi::xml_node root = doc.document_element();
        const int sheetId = m_book.Sheet(index).Id;
        if (pugi::xml_node f = Child(root, "sheetFormatPr")) {
            const double h = Attr(f, "defaultRowHeight").as_double(12.75);
            const double w = Attr(f, "defaultColWidth").as_double(m_book.Sheet(index).DefaultColWidth);
            m_book.SetDefaultSizes(index, w, h);
        }
        for (pugi::xml_node c : Child(root, "cols").children()) {
            const int first = Attr(c, "min").as_int(1) - 1, last = std::min(Attr(c, "max").as_int(1) - 1, kMaxCols - 1);
            if (first < 0 || last < first)
                continue;
            if (Attr(c, "hidden").as_bool())
                m_book.SetHidden(index, false, first, last, true);
            // Wide runs to the end of the sheet are the default look, not sizes.
            if (Attr(c, "customWidth").as_bool() && last - first < 1024)
                m_book.SetColWidth(index, first, last, StoredWidthToChars(Attr(c, "width").as_double()));
        }
        struct TShared {
            QString Text;
            int Row, Col;
        };
        QHash<int, TShared> shared;
        int nextRow = 0;
        for (pugi::xml_node r : Child(root, "sheetData").children()) {
            if (!Is(r, "row"))
                continue;
            const int row = Attr(r, "r") ? Attr(r, "r").as_int() - 1 : nextRow;
            nextRow = row + 1;
            if (row < 0 || row >= kMaxRows)
                continue;
            if (Attr(r, "hidden").as_bool())
                m_book.SetHidden(index, true, row, row, true);
            if (Attr(r, "customHeight").as_bool())
                m_book.SetRowHeight(index, row, row, Attr(r, "ht").as_double());
            int nextCol = 0;
            for (pugi::xml_node c : r.children()) {
                if (!Is(c, "c"))
                    continue;
                int crow = row, col = nextCol;
                if (pugi::xml_attribute ref = Attr(c, "r"))
                    if (!ParseCellName(Text(ref), crow, col))
                        continue;
                nextCol = col + 1;
                ReadCell(index, sheetId, crow, col, c, shared);
            }
        }
        for (pugi::xml_node m : Child(root, "mergeCells").children()) {
            TRange r;
            if (ParseRangeName(Text(Attr(m, "ref")), r)) {
                r.Sheet = sheetId;
                m_book.MergeCells(index, r);
            }
        }
    }

    template <class Shared>
    void ReadCell(int index, int sheetId, int row, int col, const pugi::xml_node& c, Shared& shared)
    {
        const QString type = Text(Attr(c, "t"));
        const int style = StyleOfXf(Attr(c, "s").as_int(0));
        const pugi::xml_node v = Child(c, "v");
        const QString raw = QString::fromUtf8(v.text().get());
        TValue value;
        if (type == QLatin1String("s")) {
            const int i = raw.toInt();
            value = TValue::FromText(i >= 0 && i < m_strings.size() ? m_strings[i] : QString());
        } else if (type == QLatin1String("inlineStr")) {
            value = TValue::FromText(ItemText(Child(c, "is")));
        } else if (type == QLatin1String("str")) {
            value = TValue::FromText(raw);
        } else if (type == QLatin1String("b")) {
            value = TValue::FromBool(raw.trimmed() == QLatin1String("1") || raw.trimmed() == QLatin1String("true"));
        } else if (type == QLatin1String("e")) {
            const TErrorCode e = ErrorFromText(raw.trimmed());
            value = TValue::FromError(e == TErrorCode::None ? TErrorCode::Value : e);
        } else if (v) {
            bool ok = false;
            const double d = raw.toDouble(&ok);
            if (ok)
                value = TValue::FromNumber(d);
        }
        QString formula;
        if (const pugi::xml_node f = Child(c, "f")) {
            formula = QString::fromUtf8(f.text().get());
            if (Text(Attr(f, "t")) == QLatin1String("shared")) {
                const int si = Attr(f, "si").as_int(-1);
                if (!formula.isEmpty())
                    shared.insert(si, {formula, row, col});
                else if (shared.contains(si)) {
                    const auto& master = shared[si];
                    TTokens tokens;
                    if (Tokenize(master.Text, master.Row, master.Col, TDialect::File, m_book, tokens)) {
                        ShiftTokens(tokens, row - master.Row, col - master.Col);
                        formula = TokensToText(tokens, TDialect::File, m_book);
                    }
                }
            }
        }
        TCell cell;
        cell.Style = style;
        if (!formula.isEmpty() && m_book.SetCellFormula(index, row, col, formula, TDialect::File, value))
            ; // the formula with its cached value
        else if (!value.IsEmpty() || style != 0)
            m_book.PutCell(sheetId, row, col, TCell{value, nullptr, style}, false);
        if (!formula.isEmpty() && style != 0) {
            if (const TCell* stored = m_book.Cell(index, row, col); stored && stored->Style != style) {
                TCell styled = *stored;
                styled.Style = style;
                m_book.PutCell(sheetId, row, col, styled, false);
            }
        }
    }

    TWorkbook& m_book;
    TZip m_zip;
    QStringList m_strings;
    QVector<int> m_xfStyles;
    int m_defaultXf = 0;
};

double OdsDate(const QString& iso)
{
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    const QDate d = dt.isValid() ? dt.date() : QDate::fromString(iso.left(10), Qt::ISODate);
    if (!d.isValid())
        return 0;
    const QTime t = dt.isValid() ? dt.time() : QTime(0, 0);
    return DateToSerial(d.year(), d.month(), d.day()) + t.msecsSinceStartOfDay() / 86400000.0;
}

double OdsDuration(const QString& s)
{
    static const QRegularExpression rx(QStringLiteral("^-?P(?:(\\d+)D)?T(?:(\\d+)H)?(?:(\\d+)M)?(?:([\\d.]+)S)?$"));
    const auto m = rx.match(s);
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toDouble() + (m.captured(2).toDouble() * 3600 + m.captured(3).toDouble() * 60 + m.captured(4).toDouble()) / 86400.0;
}

QString OdsText(const pugi::xml_node& cell)
{
    QStringList lines;
    for (pugi::xml_node p : cell.children())
        if (Is(p, "p")) {
            QString s;
            for (pugi::xml_node t : p.children())
                s += t.type() == pugi::node_pcdata ? QString::fromUtf8(t.value())
                     : Is(t, "s")                  ? QString(Attr(t, "c").as_int(1), QLatin1Char(' '))
                                                   : QString::fromUtf8(t.child_value());
            lines << s;
        }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void SaveXlsx(const TWorkbook& book, const QString& fileName)
{
    TXlsxWriter(book, fileName).Run();
}

void LoadXlsx(TWorkbook& book, const QString& fileName)
{
    TWorkbook loaded;
    TXlsxReader(loaded, fileName).Run();
    book.Take(loaded);
}

void LoadOds(TWorkbook& book, const QString& fileName)
{
    TZip zip(fileName);
    pugi::xml_document doc;
    ParseXml(doc, zip.Read(QStringLiteral("content.xml")), QStringLiteral("content.xml"));
    TWorkbook loaded;
    loaded.BeginLoad();
    const pugi::xml_node spreadsheet = Child(Child(doc.document_element(), "body"), "spreadsheet");
    int index = 0;
    for (pugi::xml_node table : spreadsheet.children()) {
        if (!Is(table, "table"))
            continue;
        const QString caption = Text(Attr(table, "name"));
        if (index == 0)
            loaded.RenameSheet(0, caption);
        else
            loaded.AddSheet(caption);
        const int sheetId = loaded.Sheet(index).Id;
        int row = 0;
        std::function<void(const pugi::xml_node&)> rows = [&](const pugi::xml_node& parent) {
            for (pugi::xml_node r : parent.children()) {
                if (Is(r, "table-row-group") || Is(r, "table-rows") || Is(r, "table-header-rows")) {
                    rows(r);
                    continue;
                }
                if (!Is(r, "table-row"))
                    continue;
                const int repeatRows = std::max(1, Attr(r, "number-rows-repeated").as_int(1));
                int col = 0;
                for (pugi::xml_node c : r.children()) {
                    if (!Is(c, "table-cell") && !Is(c, "covered-table-cell"))
                        continue;
                    const int repeatCols = std::max(1, Attr(c, "number-columns-repeated").as_int(1));
                    const QString type = Text(Attr(c, "value-type"));
                    TValue v;
                    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency"))
                        v = TValue::FromNumber(Attr(c, "value").as_double());
                    else if (type == QLatin1String("date"))
                        v = TValue::FromNumber(OdsDate(Text(Attr(c, "date-value"))));
                    else if (type == QLatin1String("time"))
                        v = TValue::FromNumber(OdsDuration(Text(Attr(c, "time-value"))));
                    else if (type == QLatin1String("boolean"))
                        v = TValue::FromBool(Attr(c, "boolean-value").as_bool());
                    else if (!type.isEmpty())
                        v = TValue::FromText(OdsText(c));
                    if (!v.IsEmpty())
                        for (int rr = 0; rr < repeatRows && row + rr < kMaxRows; ++rr)
                            for (int cc = 0; cc < repeatCols && col + cc < kMaxCols; ++cc)
                                loaded.PutCell(sheetId, row + rr, col + cc, TCell{v, nullptr, 0}, false);
                    col += repeatCols;
                }
                row += repeatRows;
            }
        };
        rows(table);
        ++index;
    }
    if (index == 0)
        Fail(QStringLiteral("Die Arbeitsmappe enthält keine Tabelle."));
    loaded.EndLoad(true);
    book.Take(loaded);
}

void LoadWorkbookFile(TWorkbook& book, const QString& fileName)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("ods"), Qt::CaseInsensitive) == 0)
        LoadOds(book, fileName);
    else
        LoadXlsx(book, fileName);
}

} // namespace Sheet
