/*
 * Saves a workbook as .xlsx and loads .xlsx or .ods files into one. A save runs in two passes:
 * libxlsxwriter produces the package with styles, shared strings, columns, merged ranges and
 * names, then the archive is reopened and each sheet's rows are streamed into its part. The
 * formats and shared strings that the cells refer to must therefore be registered before the first
 * pass closes. A load fills a separate workbook and hands it over once reading has succeeded and
 * the caller has agreed, so a failed load leaves the target as it was. Errors travel as exceptions
 * carrying a German reason.
 */
#include "archive/spreadsheet/WorkbookFile.h"

#include "archive/spreadsheet/Workbook.h"
#include "archive/spreadsheet/WorkbookFileParts.h"
#include "platform/text/CNumbers.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>

namespace Sheet {

namespace {

// The format with its values put in place of "%s", in order.
QString Filled(const QString& format, const QStringList& args)
{
    // The scan runs over the format and not over the inserted values, so a sheet called "%s" is
    // put in as it is and not filled again. A "%s" for which no value is left stays in the text,
    // and surplus values are dropped.
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // The bound on i + 1 lets a "%" at the very end of the format pass through as an ordinary
        // character.
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s')
            && next < args.size()) {
            out += args[next++];
            ++i;
        } else
            out += format[i];
    }
    return out;
}

} // namespace

// The message is filled once for what(), while the format and its values are also kept apart in
// m_format and m_args.
TWorkbookFileError::TWorkbookFileError(const QString& format, const QStringList& args)
    : std::runtime_error(Filled(format, args).toStdString()), m_format(format), m_args(args)
{
}

// The constructor stored the message as UTF-8, which fromStdString decodes again, so umlauts
// survive the way through std::runtime_error.
QString TWorkbookFileError::Reason() const
{
    return QString::fromStdString(what());
}

// Takes one value, the file's name, which LoadWorkbookFile supplies.
QString NotAWorkbookFormat() { return QStringLiteral("Die Datei \"%s\" ist keine Arbeitsmappe."); }

// The writer and the .xlsx reader live with the readers' shared parts.
namespace FileParts {
namespace {

// Writing.

// The German reason of a libxlsxwriter error; "%s" stands for the place
// (the cell, the sheet's caption, the name or the file) where it has one.
QString LxwReason(lxw_error e)
{
    switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("Die Datei \"%s\" kann nicht angelegt werden. Fehlen die Schreibrechte?");
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("Eine temporäre Datei kann nicht angelegt werden.");
    case LXW_ERROR_READING_TMPFILE: return QStringLiteral("Eine temporäre Datei kann nicht gelesen werden.");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE: return QStringLiteral("Das Archiv der Datei \"%s\" kann nicht geschrieben werden.");
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
        return QStringLiteral("Die Tabellenbezeichnung \"%s\" ist länger als 31 Zeichen.");
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
        return QStringLiteral("Die Tabellenbezeichnung \"%s\" enthält eines der Zeichen [ ] : * ? / \\.");
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
        return QStringLiteral("Die Tabellenbezeichnung \"%s\" beginnt oder endet mit einem Apostroph.");
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
        return QStringLiteral("Die Tabellenbezeichnung \"%s\" kommt zweimal vor.");
    case LXW_ERROR_32_STRING_LENGTH_EXCEEDED: return QStringLiteral("Ein Text bei \"%s\" ist länger als 32 Zeichen.");
    case LXW_ERROR_128_STRING_LENGTH_EXCEEDED: return QStringLiteral("Ein Text bei \"%s\" ist länger als 128 Zeichen.");
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED: return QStringLiteral("Ein Text bei \"%s\" ist länger als 255 Zeichen.");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("Der Text der Zelle %s ist länger als 32.767 Zeichen.");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("Die Zelle %s liegt außerhalb von 1.048.576 Zeilen und 16.384 Spalten.");
    case LXW_ERROR_FEATURE_NOT_SUPPORTED:
    case LXW_ERROR_NULL_PARAMETER_IGNORED:
    case LXW_ERROR_PARAMETER_VALIDATION:
        return QStringLiteral("Der Wert bei \"%s\" kann im Dateiformat nicht gespeichert werden.");
    // FailLxw recognises this reason by its ending "(Fehler %s).", so the two texts have to change
    // together.
    default: return QStringLiteral("Die Datei kann nicht geschrieben werden (Fehler %s).");
    }
}

// Fails with the German reason of a libxlsxwriter error at a place.
[[noreturn]] void FailLxw(lxw_error e, const QString& place)
{
    // The one "%s" of a reason is normally the place. In the default reason it is the error's
    // number, so the place is swapped for it there. Reasons without "%s" ignore the value.
    const QString format = LxwReason(e);
    const bool numbered = format.endsWith(QLatin1String("(Fehler %s)."));
    Fail(format, {numbered ? QString::number(int(e)) : place});
}

// An entry outside the palette becomes black instead of reading past the table. The mask keeps the
// 24 bits of red, green and blue, so 0xFF336699 would give 0x336699.
lxw_color_t ColorOf(int entry)
{
    if (entry < 0 || entry >= kPaletteSize)
        return 0x000000;
    return Palette()[entry] & 0xFFFFFF;
}

// The counterpart of BorderKind in the reader: the numbers 1 to 6 must mean the same line in both,
// or borders change on a save and reload. Other numbers give no line.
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

// Appends the decimal digits of a whole number.
void AppendInt(std::string& out, qint64 n)
{
    // A qint64 takes at most 20 characters with its sign, so to_chars cannot run out of room and
    // its error code is not examined.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, size_t(end.ptr - buf));
}

// Appends the shortest text of a number that reads back as the same number
// (libxlsxwriter's 16 digits do not for a share or a sum of fractions).
void AppendNumber(std::string& out, double v)
{
    // The shortest form of a double takes at most 24 characters, for example 0.3333333333333333
    // for a third. to_chars ignores the locale, so the decimal sign is a point. An infinite value
    // would come out as "inf", which is why AppendCell sorts such values out first.
    char buf[40];
    const auto end = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, size_t(end.ptr - buf));
}

// Appends text as the content of an element ("&", "<" and ">" as
// references, as libxlsxwriter writes them).
void AppendEscaped(std::string& out, const QByteArray& text)
{
    // Going byte by byte is right for UTF-8, since the bytes of a multi-byte character are all
    // above the ASCII range. Quotes are left alone, so the result fits between tags but not inside
    // an attribute.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}

// The level at which the sheets' parts are compressed.
constexpr zip_uint32_t kSheetCompression = 4;

// The longest text of a cell the file format holds, in characters.
constexpr size_t kMaxTextLength = 32767;

// A cell as it is written: its place, the cell (null for a blank of a
// merged range, in the style of the range's first cell), its format's
// index and, for a text, its index in the shared strings.
struct TOutCell {
    // Packs row and column, and WriteSheetPart depends on ascending keys running row by row and
    // from left to right within a row.
    quint64 Key;
    // Points into the workbook's own cells, so the workbook must not change between PrepareCells
    // and the end of Finish.
    const TCell* Cell;
    int Xf;
    int Shared; // -1: no shared string
};

// libxlsxwriter writes the workbook's frame: styles, shared strings, the
// sheets with their columns, merged ranges, views and margins, the names.
// The rows and cells of each sheet are written here into its part, in the
// order of rows and columns, streamed through a file and compressed once
// as the archive is closed: held in libxlsxwriter's tables, and read back
// afterwards to give logical values and errors their types and numbers
// their 17th digit, they had cost several times the workbook's own memory.
class TXlsxWriter {
public:
    // The book is held by reference and has to outlive the writer.
    TXlsxWriter(const TWorkbook& book, const QString& fileName) : m_book(book), m_fileName(fileName) {}

    // The order is fixed: for each sheet the frame and then the cell list, next the names, then
    // workbook_close, which writes styles and shared strings to disk, and Finish last, because it
    // edits the closed archive. On a failure at any stage the file is removed, so no half-written
    // workbook stays behind.
    void Run()
    {
        // libxlsxwriter writes numbers (values, sizes, margins) with printf:
        // never with the user's decimal comma.
        const TCNumbers numbers;
        const QByteArray path = QFile::encodeName(m_fileName);
        // The options hold a bare pointer into this array, so it is a named variable that lives
        // until Run ends and not a temporary.
        const QByteArray tmp = QFile::encodeName(QDir::tempPath());
        lxw_workbook_options options{};
        options.constant_memory = 0;
        options.tmpdir = const_cast<char*>(tmp.constData());
        m_wb = workbook_new_opt(path.constData(), &options);
        if (!m_wb)
            FailLxw(LXW_ERROR_CREATING_XLSX_FILE, QFileInfo(m_fileName).fileName());
        // Both tables are indexed by the workbook's style number and filled on demand. In m_xf the
        // start value is -1, because 0 is a valid answer, the default format.
        m_formats.assign(size_t(m_book.StyleCount()), nullptr);
        m_xf.assign(size_t(m_book.StyleCount()), -1);
        // Sized before the loop, since PrepareCells and WriteSheetPart address the lists by sheet
        // index.
        m_cells.resize(size_t(m_book.SheetCount()));
        try {
            for (int s = 0; s < m_book.SheetCount(); ++s) {
                WriteSheet(s);
                PrepareCells(s);
            }
            WriteNames();
        } catch (...) {
            // Closing is also what frees libxlsxwriter's memory, so it is needed although the
            // result is unwanted. It writes a file as well, which is why the removal comes after
            // it.
            workbook_close(m_wb);
            QFile::remove(m_fileName);
            throw;
        }
        // Frees m_wb whether or not it succeeds, so the pointer must not be used from here on. An
        // unwritable target shows up here, as this call is the one that creates the file.
        const lxw_error e = workbook_close(m_wb);
        if (e != LXW_NO_ERROR) {
            QFile::remove(m_fileName);
            FailLxw(e, QFileInfo(m_fileName).fileName());
        }
        try {
            // The file on disk now holds the frame but not the workbook's values. If the second
            // pass fails it has to go, or it would look like a saved workbook.
            Finish();
        } catch (...) {
            QFile::remove(m_fileName);
            throw;
        }
    }

    const TSaveReport& Report() const { return m_report; }

private:
    // Makes the libxlsxwriter format of a style at its first use and returns the same one
    // afterwards. Null stands for the default format. The formats belong to m_wb and vanish when
    // it is closed.
    lxw_format* Format(int index)
    {
        if (index <= 0)
            return nullptr;
        // A reference into the table, so that the assignment below stores the new format for the
        // next call. The table keeps its size after Run has set it up, which keeps the reference
        // valid.
        lxw_format*& f = m_formats[size_t(index)];
        if (f)
            return f;
        const TCellStyle& st = m_book.Style(index);
        f = workbook_add_format(m_wb);
        const QByteArray font = st.FontName.toUtf8();
        format_set_font_name(f, font.constData());
        format_set_font_size(f, st.FontSize);
        // Entry 0 is also what ColorEntry gives for a missing colour, so no colour is set for it
        // and the font keeps the library's default.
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
        // A colour is passed on just for an edge that has a line; an edge without one keeps the
        // library's settings.
        if (st.Borders[EdgeTop].Style)
            format_set_top_color(f, ColorOf(st.Borders[EdgeTop].Color));
        if (st.Borders[EdgeLeft].Style)
            format_set_left_color(f, ColorOf(st.Borders[EdgeLeft].Color));
        if (st.Borders[EdgeBottom].Style)
            format_set_bottom_color(f, ColorOf(st.Borders[EdgeBottom].Color));
        if (st.Borders[EdgeRight].Style)
            format_set_right_color(f, ColorOf(st.Borders[EdgeRight].Color));
        // Indexed by HorzAlign: 1 left, 2 centre, 3 right, the numbers ReadStyles assigns. The
        // check below keeps other values out of the table.
        static const uint8_t align[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        if (st.HorzAlign > 0 && st.HorzAlign < 4)
            format_set_align(f, align[st.HorzAlign]);
        if (!st.NumberFormat.isEmpty()) {
            const QByteArray nf = st.NumberFormat.toUtf8();
            format_set_num_format(f, nf.constData());
        }
        // A fill entry at or above kPaletteSize means that the cell has no fill.
        if (st.FillColor < kPaletteSize) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            // libxlsxwriter takes a plain 0 for "no colour set", so black needs its own constant,
            // which carries a bit above the 24 that ColorOf lets through. Without it a black fill
            // would be lost.
            format_set_bg_color(f, st.FillColor == 0 ? LXW_COLOR_BLACK : ColorOf(st.FillColor));
        }
        if (!st.Locked)
            format_set_unlocked(f);
        if (st.FormulaHidden)
            format_set_hidden(f);
        return f;
    }

    // The index of a style's format among the file's formats (0: the
    // default); the format is written with the styles when used here.
    int Xf(int style)
    {
        // Style 0 and numbers outside the table fall back to the default format, index 0.
        if (style <= 0 || style >= int(m_xf.size()))
            return 0;
        int& xf = m_xf[size_t(style)];
        // Asking for the index is what registers the format with the file, so this must happen
        // before workbook_close. Formats that are equal share an index. The lower bound of 0 keeps
        // a negative answer from reading as "not asked yet".
        if (xf < 0)
            xf = std::max(0, int(lxw_format_get_xf_index(Format(style))));
        return xf;
    }

    // A step of libxlsxwriter at a place of the workbook: a sheet's caption
    // or name, or a cell.
    static void Check(lxw_error e, const QString& place)
    {
        // For steps whose place is already at hand as text, such as a caption or a name.
        if (e != LXW_NO_ERROR)
            FailLxw(e, place);
    }
    void Check(lxw_error e, int sheet, int row, int col) const
    {
        // The place is put together only after a failure, so successful calls do not pay for
        // building the text.
        if (e != LXW_NO_ERROR)
            FailLxw(e, CellPlace(m_book.Sheet(sheet).Caption, row, col));
    }

    // The sheet's frame: its name, default row height, columns and merged
    // ranges (rows and cells come in Finish).
    void WriteSheet(int index)
    {
        const TSheet& sheet = m_book.Sheet(index);
        const QByteArray caption = sheet.Caption.toUtf8();
        // Checked ahead of the call that adds the sheet, because that call reports a failure by
        // null alone and could not say which rule the caption breaks.
        Check(workbook_validate_sheet_name(m_wb, caption.constData()), sheet.Caption);
        lxw_worksheet* ws = workbook_add_worksheet(m_wb, caption.constData());
        if (!ws)
            FailLxw(LXW_ERROR_PARAMETER_VALIDATION, sheet.Caption);
        // Always written: the file's format has a default of its own (15).
        if (sheet.DefaultRowHeight > 0)
            worksheet_set_default_row(ws, sheet.DefaultRowHeight, LXW_FALSE);
        // Columns: widths and hidden flags.
        QSet<int> cols = sheet.HiddenCols;
        // A column needs an entry if it is hidden, has a width, or both. With column 3 hidden and
        // widths for columns 1 and 3, the set is {1, 3}.
        for (auto it = sheet.ColWidths.constBegin(); it != sheet.ColWidths.constEnd(); ++it)
            cols.insert(it.key());
        QList<int> colList(cols.begin(), cols.end());
        std::sort(colList.begin(), colList.end());
        // Each column gets one call carrying both width and hidden flag, since a second call for
        // the same column would replace the first. A hidden column without a width of its own is
        // given the sheet's default width.
        for (int c : colList) {
            lxw_row_col_options o{};
            o.hidden = sheet.HiddenCols.contains(c);
            Check(worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(c), sheet.ColWidths.value(c, sheet.DefaultColWidth),
                                           nullptr, &o),
                  index, 0, c);
        }
        // The merged ranges' blanks libxlsxwriter makes here are not
        // written: Finish writes each sheet's cells.
        for (const TRange& m : sheet.Merges)
            Check(worksheet_merge_range(ws, lxw_row_t(m.Top), lxw_col_t(m.Left), lxw_row_t(m.Bottom), lxw_col_t(m.Right), "",
                                        nullptr),
                  index, m.Top, m.Left);
    }

    // Whether a cell of the workbook is written: a value, a formula or a
    // style of its own.
    static bool Written(const TCell& c, int xf)
    {
        // A formula is written even if its value is empty, and a style of its own keeps an
        // otherwise empty cell in the file.
        if (c.Formula || xf > 0)
            return true;
        // An empty text counts as no content. Such a cell gets into the file only through its
        // style.
        return !c.Value.IsEmpty() && !(c.Value.IsText() && c.Value.Text.isEmpty());
    }

    // The cells of the sheet in the order they are written, with their
    // formats and shared strings (both are written with the frame).
    void PrepareCells(int index)
    {
        const TSheet& sheet = m_book.Sheet(index);
        std::vector<TOutCell>& out = m_cells[size_t(index)];
        // A starting size; the blanks of merged ranges can still make the list grow.
        out.reserve(size_t(sheet.Cells.size()));
        // The order of this walk does not matter, as the list is sorted at the end.
        for (auto it = sheet.Cells.constBegin(); it != sheet.Cells.constEnd(); ++it) {
            const TCell& c = it.value();
            const int xf = Xf(c.Style);
            if (!Written(c, xf))
                continue;
            int shared = -1;
            // Only texts typed into cells go to the shared strings. The text result of a formula
            // is written beside the formula by AppendCell.
            if (!c.Formula && c.Value.IsText() && !c.Value.Text.isEmpty()) {
                const QByteArray text = c.Value.Text.toUtf8();
                // Counted in characters and not in bytes, so a text of 20,000 umlauts fits
                // although it takes 40,000 bytes. The cell is named in the error.
                if (lxw_utf8_strlen(text.constData()) > kMaxTextLength)
                    Check(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, index, TSheet::RowOf(it.key()), TSheet::ColOf(it.key()));
                // Looks the text up in libxlsxwriter's own table and adds it if it is new, so two
                // cells with "Summe" get the same index. The table is written on closing, hence
                // this has to run before that.
                const sst_element* element = lxw_get_sst_index(m_wb->sst, text.constData(), LXW_FALSE);
                if (!element)
                    FailLxw(LXW_ERROR_MEMORY_MALLOC_FAILED, QString());
                shared = int(element->index);
            }
            out.push_back({it.key(), &c, xf, shared});
        }
        // The other cells of a merged range are blanks in the style of its
        // first cell.
        for (const TRange& m : sheet.Merges) {
            // The style comes from the top left cell, and without a cell there the range counts as
            // default. Default blanks need no entry, so the range is then skipped.
            const TCell* first = sheet.Find(m.Top, m.Left);
            const int xf = first ? Xf(first->Style) : 0;
            if (xf == 0)
                continue;
            // For a range B2:C3 with a styled B2 and nothing else this adds C2, B3 and C3. B2 is
            // already in the list because of its style. A cell inside the range with content or a
            // style of its own keeps its own entry.
            for (int r = m.Top; r <= m.Bottom; ++r)
                for (int c = m.Left; c <= m.Right; ++c)
                    if (const TCell* own = sheet.Find(r, c); !own || !Written(*own, Xf(own->Style)))
                        out.push_back({TSheet::Key(r, c), nullptr, xf, -1});
        }
        // WriteSheetPart walks the list once from front to back, so the sort is a precondition for
        // it. Equal keys can come only from blanks, since no blank is added where a cell is
        // written, so dropping duplicates loses no value.
        std::sort(out.begin(), out.end(), [](const TOutCell& a, const TOutCell& b) { return a.Key < b.Key; });
        // Ranges that overlap give a blank once.
        out.erase(std::unique(out.begin(), out.end(), [](const TOutCell& a, const TOutCell& b) { return a.Key == b.Key; }),
                  out.end());
    }

    // Writes each defined name with its sheet and range. Names marked as deleted and names whose
    // sheet is gone are passed over.
    void WriteNames()
    {
        for (const TDefinedName& n : m_book.Names()) {
            const int sheet = m_book.SheetIndexOfId(n.Range.Sheet);
            if (n.Deleted || sheet < 0)
                continue;
            QString caption = m_book.Sheet(sheet).Caption;
            // The caption stands in apostrophes, so an apostrophe within it is doubled: Jan's
            // becomes 'Jan''s'. The reader undoes this when it takes the caption out of a
            // reference.
            caption.replace(QLatin1Char('\''), QStringLiteral("''"));
            QString ref = QStringLiteral("='") + caption + QStringLiteral("'!") + CellName(n.Range.Top, n.Range.Left, true, true);
            // A name for a single cell stays a plain cell reference, and the second corner follows
            // only if it differs from the first.
            if (n.Range.Bottom != n.Range.Top || n.Range.Right != n.Range.Left)
                ref += QLatin1Char(':') + CellName(n.Range.Bottom, n.Range.Right, true, true);
            Check(workbook_define_name(m_wb, n.Name.toUtf8().constData(), ref.toUtf8().constData()), n.Name);
        }
    }

    // The letters of a column.
    const std::string& ColumnLetters(int col)
    {
        // Column names are kept once made, as every cell of a sheet asks for one. Growing the
        // table can move its strings, so the returned reference is good only until the next call.
        if (size_t(col) >= m_columnNames.size())
            m_columnNames.resize(size_t(col) + 1);
        std::string& name = m_columnNames[size_t(col)];
        if (name.empty())
            name = ColumnName(col).toStdString();
        return name;
    }

    // Appends one cell as XML. The type attribute and the value have to agree: "str" for a
    // formula's text, "s" for a shared string, "b" for a logical value, "e" for an error, and no
    // attribute for a number.
    void AppendCell(std::string& out, int sheet, const TOutCell& c)
    {
        const int row = TSheet::RowOf(c.Key), col = TSheet::ColOf(c.Key);
        out += "<c r=\"";
        out += ColumnLetters(col);
        // Rows count from 0 here and from 1 in the file, so row 4 in column 2 is written as C5.
        AppendInt(out, row + 1);
        out += '"';
        if (c.Xf > 0) {
            out += " s=\"";
            AppendInt(out, c.Xf);
            out += '"';
        }
        ++m_report.CellsWritten;
        // A blank of a merged range: the style set above is all there is to write.
        if (!c.Cell) {
            out += "/>";
            return;
        }
        const TValue& v = c.Cell->Value;
        // A number that is none (infinite) is the error other programs give it.
        const bool noNumber = v.IsNumber() && !std::isfinite(v.Number);
        if (c.Cell->Formula) {
            // A circular reference is left out of the errors here, so it falls through to the
            // number branch below. An infinite or undefined number counts as an error and is
            // written with the text for TErrorCode::Num.
            const bool error = (v.IsError() && v.Error != TErrorCode::Circular) || noNumber;
            if (v.IsText())
                out += " t=\"str\"";
            else if (error)
                out += " t=\"e\"";
            else if (v.IsBool())
                out += " t=\"b\"";
            out += "><f>";
            // The text is asked for at this cell's own place and in the file's dialect, not in the
            // one shown to the user.
            AppendEscaped(out, m_book.FormulaText(sheet, row, col, TDialect::File).toUtf8());
            out += "</f><v>";
            if (v.IsText())
                AppendEscaped(out, v.Text.toUtf8());
            else if (error)
                out += ErrorText(noNumber ? TErrorCode::Num : v.Error).toStdString();
            else if (v.IsBool())
                out += v.Number != 0 ? '1' : '0';
            else // a circle has no value of the file format's errors: its cells keep 0
                AppendNumber(out, v.IsNumber() ? v.Number : 0);
            out += "</v></c>";
            return;
        }
        // Cells without a formula. The branches that break instead of returning are those without
        // content, and they end as a styled blank below.
        switch (v.Kind) {
        case TValue::TKind::Number:
            if (noNumber) {
                out += " t=\"e\"><v>";
                out += ErrorText(TErrorCode::Num).toStdString();
            } else {
                out += "><v>";
                AppendNumber(out, v.Number);
            }
            out += "</v></c>";
            return;
        case TValue::TKind::Bool:
            out += v.Number != 0 ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
            return;
        case TValue::TKind::Text:
            // An empty text got no shared string in PrepareCells and is in the list for its style
            // alone.
            if (c.Shared < 0)
                break;
            out += " t=\"s\"><v>";
            AppendInt(out, c.Shared);
            out += "</v></c>";
            return;
        case TValue::TKind::Error:
            out += " t=\"e\"><v>";
            out += ErrorText(v.Error).toStdString();
            out += "</v></c>";
            return;
        case TValue::TKind::Empty: break;
        }
        out += "/>";
    }

    // The sheet's part: libxlsxwriter's frame with the range the cells take
    // and its rows put in, into file.
    void WriteSheetPart(int index, const std::string& frame, QFile& file)
    {
        const QString unwritable = QStringLiteral("Die Datei kann nicht geschrieben werden.");
        const TSheet& sheet = m_book.Sheet(index);
        const std::vector<TOutCell>& cells = m_cells[size_t(index)];
        // The frame is cut into three: what stands before the sheet's data, the data, which is
        // replaced, and what follows, such as merged ranges and margins. Both outer pieces are
        // copied unchanged.
        const size_t data = frame.find("<sheetData");
        if (data == std::string::npos)
            Fail(unwritable);
        // The frame holds either the empty element, 12 characters long, or an opening and a
        // closing tag. In the second case the closing tag, also 12 characters, is skipped too,
        // along with any rows libxlsxwriter put between them.
        size_t dataEnd = frame.compare(data, 12, "<sheetData/>") == 0 ? data + 12 : frame.find("</sheetData>", data);
        if (dataEnd == std::string::npos)
            Fail(unwritable);
        if (frame.compare(dataEnd, 12, "</sheetData>") == 0)
            dataEnd += 12;
        std::string out;
        out.reserve((1 << 20) + 4096);
        // Hands the text collected so far to the file and empties the buffer. LargestText keeps
        // the largest amount held at once, and a short write, as on a full disk, ends the save.
        const auto flush = [&] {
            m_report.LargestText = std::max(m_report.LargestText, qint64(out.size()));
            if (file.write(out.data(), qint64(out.size())) != qint64(out.size()))
                Fail(unwritable);
            out.clear();
        };
        // The range the cells take.
        size_t from = 0;
        const std::string dimension = "<dimension ref=\"";
        // Replaces the value between the quotes. The text is copied up to the opening quote and
        // resumes at the closing one. If the frame has no such element ahead of the data, from
        // stays 0 and the beginning is copied whole.
        if (const size_t at = frame.find(dimension); at != std::string::npos && at < data) {
            const size_t value = at + dimension.size();
            const size_t close = frame.find('"', value);
            out.append(frame, 0, value);
            if (cells.empty()) {
                out += "A1";
            } else {
                // The limits start from the opposite ends, so the first cell sets all four. Cells
                // in B2 and D7 give "B2:D7", a lone cell in B2 gives "B2", and a sheet without
                // cells was given "A1" above.
                int top = kMaxRows, left = kMaxCols, bottom = 0, right = 0;
                for (const TOutCell& c : cells) {
                    top = std::min(top, TSheet::RowOf(c.Key));
                    bottom = std::max(bottom, TSheet::RowOf(c.Key));
                    left = std::min(left, TSheet::ColOf(c.Key));
                    right = std::max(right, TSheet::ColOf(c.Key));
                }
                out += CellName(top, left).toStdString();
                if (top != bottom || left != right)
                    out += ':' + CellName(bottom, right).toStdString();
            }
            from = close;
        }
        out.append(frame, from, data - from);
        // Rows with cells, and rows of a height of their own or hidden.
        std::vector<int> shaped(sheet.HiddenRows.begin(), sheet.HiddenRows.end());
        for (auto it = sheet.RowHeights.constBegin(); it != sheet.RowHeights.constEnd(); ++it)
            shaped.push_back(it.key());
        // A row can be hidden and have its own height, so it may be in the list twice. The walk
        // below needs each row once and in ascending order.
        std::sort(shaped.begin(), shaped.end());
        shaped.erase(std::unique(shaped.begin(), shaped.end()), shaped.end());
        if (cells.empty() && shaped.empty()) {
            out += "<sheetData/>";
        } else {
            out += "<sheetData>";
            size_t i = 0, o = 0;
            constexpr int kNone = std::numeric_limits<int>::max();
            // Merges two sorted lists, the cells and the shaped rows. The lower row goes next, and
            // a finished list reports kNone. With cells in rows 0 and 4 and shaped rows 2 and 4,
            // the rows written are 0, 2 without cells, and 4 with both.
            while (i < cells.size() || o < shaped.size()) {
                const int cellRow = i < cells.size() ? TSheet::RowOf(cells[i].Key) : kNone;
                const int row = std::min(cellRow, o < shaped.size() ? shaped[o] : kNone);
                // Steps past the shaped row also when cells share it, or the same row would be
                // written a second time.
                if (o < shaped.size() && shaped[o] == row)
                    ++o;
                out += "<row r=\"";
                AppendInt(out, row + 1);
                out += '"';
                if (const auto height = sheet.RowHeights.constFind(row); height != sheet.RowHeights.constEnd()) {
                    out += " ht=\"";
                    AppendNumber(out, height.value());
                    out += "\" customHeight=\"1\"";
                }
                if (sheet.HiddenRows.contains(row))
                    out += " hidden=\"1\"";
                // No cell lies in this row; it is here for its height or for being hidden.
                if (cellRow != row) {
                    out += "/>";
                } else {
                    out += '>';
                    for (; i < cells.size() && TSheet::RowOf(cells[i].Key) == row; ++i)
                        AppendCell(out, index, cells[i]);
                    out += "</row>";
                }
                // Tested between rows, so the buffer can pass 1 MiB by the length of one row. This
                // keeps memory use low however long the sheet is.
                if (out.size() >= (1 << 20))
                    flush();
            }
            out += "</sheetData>";
        }
        // The rest of the frame goes out with whatever rows are still in the buffer.
        out.append(frame, dataEnd, std::string::npos);
        flush();
    }

    // What libxlsxwriter did not write, put into its parts: each sheet's
    // rows and cells, and a workbook that does not ask for everything to be
    // calculated when it is opened (its values are current, and a full
    // calculation of running totals costs minutes).
    void Finish()
    {
        const QString unwritable = QStringLiteral("Die Datei kann nicht geschrieben werden.");
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(m_fileName).constData(), 0, &error);
        if (!zip)
            Fail(unwritable);
        // The new parts, alive until the archive is closed.
        std::list<std::string> texts;
        // libzip reads its sources only when the archive is closed, and a QTemporaryFile deletes
        // its file when it is destroyed. The files are therefore collected here and not released
        // at the end of each turn of the loop.
        std::vector<std::unique_ptr<QTemporaryFile>> files;
        const auto locate = [&](const QString& part, zip_stat_t& st) {
            const zip_int64_t index = zip_name_locate(zip, part.toUtf8().constData(), 0);
            // The size must be known, because read allocates exactly that much.
            if (index < 0 || zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
                Fail(unwritable);
            return zip_uint64_t(index);
        };
        const auto read = [&](zip_uint64_t index, const zip_stat_t& st) {
            std::string text(size_t(st.size), '\0');
            zip_file_t* f = zip_fopen_index(zip, index, 0);
            // A part that cannot be opened counts as -1 bytes and so fails the same comparison as
            // one that is cut short.
            const zip_int64_t got = f ? zip_fread(f, text.data(), st.size) : -1;
            if (f)
                zip_fclose(f);
            if (got != zip_int64_t(st.size))
                Fail(unwritable);
            return text;
        };
        const auto replace = [&](zip_uint64_t index, zip_source_t* source) {
            if (!source)
                Fail(unwritable);
            // After a successful call the archive owns the source and frees it. After a failed one
            // it still belongs to the caller and has to be freed here.
            if (zip_file_replace(zip, index, source, 0) < 0) {
                zip_source_free(source);
                Fail(unwritable);
            }
        };
        try {
            zip_stat_t st;
            const zip_uint64_t workbook = locate(QStringLiteral("xl/workbook.xml"), st);
            std::string text = read(workbook, st);
            const std::string ask = " fullCalcOnLoad=\"1\"";
            // Only the attribute is cut out; the element around it stays. If the text has no such
            // attribute, it goes back unchanged.
            if (const size_t at = text.find(ask); at != std::string::npos)
                text.erase(at, ask.size());
            // The archive is given a pointer into this string and not a copy. A list keeps its
            // elements in place as it grows, so the pointer holds until the archive is closed.
            texts.push_back(std::move(text));
            replace(workbook, zip_source_buffer(zip, texts.back().data(), texts.back().size(), 0));
            for (int sheet = 0; sheet < m_book.SheetCount(); ++sheet) {
                // libxlsxwriter names the sheets' parts by their position.
                const QString name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet + 1);
                const zip_uint64_t index = locate(name, st);
                // The frame is read into memory before the part is deleted further down.
                const std::string frame = read(index, st);
                auto file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("kc-sheet-XXXXXX.xml")));
                if (!file->open())
                    FailLxw(LXW_ERROR_CREATING_TMPFILE, QString());
                WriteSheetPart(sheet, frame, *file);
                // libzip opens the file by its name, so anything still in Qt's buffer would be
                // missing from the archive.
                if (!file->flush())
                    Fail(unwritable);
                // Added anew: libzip compresses a replaced part at the level
                // of its highest compression whatever level it is given.
                zip_source_t* source = zip_source_file(zip, QFile::encodeName(file->fileName()).constData(), 0, -1);
                // The old part has to go first, as the archive refuses to add a second one under
                // the same name.
                if (!source || zip_delete(zip, index) < 0)
                    Fail(unwritable);
                const zip_int64_t added = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
                // The source passes to the archive only if adding succeeds, so it is freed here
                // otherwise.
                if (added < 0) {
                    zip_source_free(source);
                    Fail(unwritable);
                }
                // A middle level: the sheet's text is most of the time of a
                // save (the highest level took seven times as long for a file
                // 10 % smaller).
                if (zip_set_file_compression(zip, zip_uint64_t(added), ZIP_CM_DEFLATE, kSheetCompression) < 0)
                    Fail(unwritable);
                files.push_back(std::move(file));
            }
        } catch (...) {
            // Drops all pending changes and releases the archive. Run then removes the file.
            zip_discard(zip);
            throw;
        }
        // Here the new parts are read, compressed and written. A failed close leaves the archive
        // open, so it still has to be discarded; being outside the try block, that happens once.
        if (zip_close(zip) != 0) {
            zip_discard(zip);
            Fail(unwritable);
        }
    }

    const TWorkbook& m_book;
    QString m_fileName;
    // Valid from workbook_new_opt to workbook_close in Run. Finish works on the archive and does
    // not use it.
    lxw_workbook* m_wb = nullptr;
    // By style: the format made for it, null as long as it has not been used.
    std::vector<lxw_format*> m_formats;
    std::vector<int> m_xf; // by style: its format's index, -1 not asked yet
    std::vector<std::vector<TOutCell>> m_cells; // by sheet
    // By column: its letters, empty until they are first asked for.
    std::vector<std::string> m_columnNames;
    TSaveReport m_report;
};

// Reading.

// The text of a string item: <t> or the runs <r><t>.
QString ItemText(const pugi::xml_node& si)
{
    // A text with mixed formatting comes in runs, which are joined without their formatting: "Um"
    // and "satz" give "Umsatz". Other children, such as phonetic readings, add nothing.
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

// The format codes for numbers that a file may use without spelling them out. An unknown id gives
// an empty text, which stands for the general format. Dates are put in German order.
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

// Finds the palette entry for a colour of the file. An RGB value takes precedence over an index,
// and a missing colour or one of another kind, such as a theme colour, gives entry 0.
int ColorEntry(const pugi::xml_node& color)
{
    if (!color)
        return 0;
    if (pugi::xml_attribute rgb = Attr(color, "rgb")) {
        // The value may begin with an alpha byte, so the last six digits count: "FF336699" is read
        // as 336699. A colour outside the palette is replaced by the nearest entry, so it can
        // change slightly on loading.
        const uint v = QString::fromLatin1(rgb.value()).right(6).toUInt(nullptr, 16);
        const int exact = PaletteIndexOf(v);
        return exact >= 0 ? exact : NearestPaletteIndex(v);
    }
    if (pugi::xml_attribute idx = Attr(color, "indexed")) {
        const int i = idx.as_int();
        // The file's index 8 is entry 0 here, 10 is entry 2 and so on. Indexes outside that
        // stretch give entry 0.
        return i >= 8 && i < 8 + kPaletteSize ? i - 8 : 0;
    }
    return 0;
}

// Reduces the file's line styles to the six kinds BorderStyleOf can write. A style not named here,
// such as "dashDot", becomes a thin line so that the border does not vanish.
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
    // For widths this small the padding would take the result to about zero or below, so they are
    // kept as they are.
    if (width <= 1)
        return width;
    // A stored 9.140625 is 63.984 pixels; less 5 and divided by 7 this is 8.4263, which rounds to
    // 8.43. The rounding to two places takes out the fraction the file's own rounding leaves
    // behind.
    return std::floor((width * 7 - 5) / 7 * 100 + 0.5) / 100;
}

// Reads an .xlsx archive into a workbook. The archive, the workbook and the report come from
// TReader. Shared strings and styles are read into lists, and cells then refer to them by
// position.
class TXlsxReader : TReader {
public:
    using TReader::TReader;

    // Loads the tables that cells refer to, then creates all sheets, and only then fills them, so
    // that a formula can name a sheet that comes later. Defined names follow, and the
    // recalculation comes last.
    void Run()
    {
        TXmlPart wbDoc, relDoc;
        m_zip.Load(wbDoc, QStringLiteral("xl/workbook.xml"));
        QHash<QString, QString> targets;
        if (m_zip.Has(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            m_zip.Load(relDoc, QStringLiteral("xl/_rels/workbook.xml.rels"));
            for (pugi::xml_node r : relDoc.Root().children()) {
                QString target = Text(Attr(r, "Target"));
                // A target is either absolute within the archive or relative to "xl/":
                // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both lead to
                // "xl/worksheets/sheet1.xml".
                target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(Text(Attr(r, "Id")), target);
            }
        }
        ReadSharedStrings();
        ReadStyles();
        const pugi::xml_node root = wbDoc.Root();
        m_book.BeginLoad();
        QList<QPair<QString, QString>> sheets;
        for (pugi::xml_node s : Child(root, "sheets").children())
            if (Is(s, "sheet"))
                sheets << qMakePair(Text(Attr(s, "name")), targets.value(Text(Attr(s, "id"))));
        if (sheets.isEmpty())
            Fail(QStringLiteral("Die Arbeitsmappe enthält keine Tabelle."));
        for (int i = 0; i < sheets.size(); ++i) {
            // The workbook already has its first sheet, so that one is renamed and the others are
            // added.
            if (i == 0)
                m_book.RenameSheet(0, sheets[i].first);
            else
                m_book.AddSheet(sheets[i].first);
        }
        for (int i = 0; i < sheets.size(); ++i)
            ReadSheet(i, sheets[i].second);
        for (pugi::xml_node n : Child(root, "definedNames").children()) {
            QString ref = QString::fromUtf8(n.text().get()).trimmed();
            // The last exclamation mark separates caption and range, since a quoted caption may
            // contain one itself, as in 'A!B'!C3.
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
            // Names with this prefix are reserved by the file format for its own use, such as
            // filter ranges, even if they refer to a plain range.
            if (name.startsWith(QLatin1String("_xlnm.")))
                continue;
            m_book.DefineName(name, r);
        }
        // The values the file brings are kept; formulas it stores no value
        // for are calculated (EndLoad), and everything when it asks so.
        m_book.EndLoad(true);
        if (Attr(Child(root, "calcPr"), "fullCalcOnLoad").as_bool())
            m_book.Recalculate();
    }

private:
    void ReadSharedStrings()
    {
        const QString part = QStringLiteral("xl/sharedStrings.xml");
        // A workbook without texts may lack this part, which is no error.
        if (!m_zip.Has(part))
            return;
        TXmlPart doc;
        m_zip.Load(doc, part);
        // Cells refer to the texts by position, so each item is appended, an empty one included;
        // leaving one out would shift all that follow.
        for (pugi::xml_node si : doc.Root().children())
            if (Is(si, "si"))
                m_strings << ItemText(si);
    }

    // Reads fonts, borders and fills into lists first, then joins them for each cell format by
    // their positions. m_xfStyles ends up with one workbook style per format, in the file's order,
    // which is the number a cell carries.
    void ReadStyles()
    {
        const QString part = QStringLiteral("xl/styles.xml");
        m_xfStyles.clear();
        if (!m_zip.Has(part))
            return;
        TXmlPart doc;
        m_zip.Load(doc, part);
        const pugi::xml_node root = doc.Root();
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
                font.Size = Number(Attr(n, "val"), 10);
            font.Color = ColorEntry(Child(f, "color"));
            // A flag is on by its mere presence: <b/> is bold and <b val="0"/> is not. Any
            // underline other than "none", a double one too, counts as underlined.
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
                // Some files call the left and right edges "start" and "end". These names are used
                // only if the usual one is absent.
                if (!n && e == 1)
                    n = Child(b, "start");
                if (!n && e == 3)
                    n = Child(b, "end");
                edges[size_t(e)].Style = BorderKind(Text(Attr(n, "style")));
                edges[size_t(e)].Color = quint8(ColorEntry(Child(n, "color")));
            }
            borders << edges;
        }
        // One entry for each fill: its palette colour, or -1 for none. A fill without a usable
        // colour keeps its entry too, as the formats count positions.
        QVector<int> fills;
        for (pugi::xml_node f : Child(root, "fills").children()) {
            const pugi::xml_node pattern = Child(f, "patternFill");
            const QString type = Text(Attr(pattern, "patternType"));
            // Only colours of the palette or given as RGB (theme colours stay unfilled).
            const pugi::xml_node color = Child(pattern, "fgColor");
            // Indexes from 64 on stand for system colours and not for entries of a palette.
            const bool known = Attr(color, "rgb") || (Attr(color, "indexed") && Attr(color, "indexed").as_int() < 64);
            fills << (!type.isEmpty() && type != QLatin1String("none") && known ? ColorEntry(color) : -1);
        }
        for (pugi::xml_node xf : Child(root, "cellXfs").children()) {
            TCellStyle st;
            const int fillId = Attr(xf, "fillId").as_int(-1);
            // With no valid fill the style keeps the colour it was created with. The same holds
            // below for a font or border number that leads nowhere.
            if (fillId >= 0 && fillId < fills.size() && fills[fillId] >= 0 && fills[fillId] < kPaletteSize)
                st.FillColor = quint8(fills[fillId]);
            if (pugi::xml_node p = Child(xf, "protection")) {
                // Cells are locked unless the file says otherwise, so a missing attribute means
                // true.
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
            // A code defined in the file wins over the built-in one with the same id.
            st.NumberFormat = formats.contains(numFmtId) ? formats.value(numFmtId) : BuiltinFormat(numFmtId);
            if (st.NumberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                st.NumberFormat.clear();
            if (pugi::xml_node a = Child(xf, "alignment")) {
                const QString h = Text(Attr(a, "horizontal"));
                st.HorzAlign = h == QLatin1String("left") ? 1 : h == QLatin1String("center") ? 2 : h == QLatin1String("right") ? 3 : 0;
            }
            // Appended for every format without exception, since the position is the number cells
            // use. Equal formats may lead to the same style.
            m_xfStyles << m_book.StyleIndex(st);
        }
        // The first format is the workbook's default: cells with it get none.
        if (!m_xfStyles.isEmpty())
            m_defaultXf = m_xfStyles[0];
    }

    int StyleOfXf(int xf) const
    {
        // Numbers outside the list give the default style, so a damaged reference costs the look
        // of a cell but not its value.
        if (xf < 0 || xf >= m_xfStyles.size())
            return 0;
        // The default look of the other program stays the default here.
        return xf == 0 ? 0 : m_xfStyles[xf] == m_defaultXf ? 0 : m_xfStyles[xf];
    }

    // Fills one sheet: default sizes, columns, rows, then merged ranges. The part is split, so
    // that doc.Shell holds everything around the rows and the rows arrive in pieces.
    void ReadSheet(int index, const QString& part)
    {
        // The rows a piece at a time: a sheet's tree would take several times
        // the memory of its text.
        TSplitPart doc;
        // The count runs on across all sheets, so the difference is what this sheet adds, and
        // space is reserved for that many.
        const qint64 cellsBefore = m_cells.Cells;
        m_zip.Load(doc, part, "sheetData", 256 * 1024, &m_cells);
        m_book.ReserveCells(index, m_cells.Cells - cellsBefore);
        const pugi::xml_node root = doc.Shell.Root();
        const int sheetId = m_book.Sheet(index).Id;
        if (pugi::xml_node f = Child(root, "sheetFormatPr")) {
            const double h = Number(Attr(f, "defaultRowHeight"), 12.75);
            const double w = Number(Attr(f, "defaultColWidth"), m_book.Sheet(index).DefaultColWidth);
            m_book.SetDefaultSizes(index, w, h);
        }
        for (pugi::xml_node c : Child(root, "cols").children()) {
            // The file counts from 1 and includes both ends: min 2 and max 4 become columns 1 to
            // 3. A run past the last column is cut off there.
            const int first = Attr(c, "min").as_int(1) - 1, last = std::min(Attr(c, "max").as_int(1) - 1, kMaxCols - 1);
            if (first < 0 || last < first)
                continue;
            if (Attr(c, "hidden").as_bool())
                m_book.SetHidden(index, false, first, last, true);
            // Wide runs to the end of the sheet are the default look, not sizes.
            if (Attr(c, "customWidth").as_bool() && last - first < 1024)
                m_book.SetColWidth(index, first, last, StoredWidthToChars(Number(Attr(c, "width"))));
        }
        // A formula shared between cells: read once at the first of them, moved
        // to each of the others.
        struct TShared {
            TTokens Tokens;
            bool Valid = false;
            // Where the formula's text stood; the distance from here tells how far its references
            // have to move.
            int Row = 0, Col = 0;
        };
        // The numbers of shared formulas count within one sheet, so the table starts empty for
        // each.
        QHash<int, TShared> shared;
        const QString& caption = m_book.Sheet(index).Caption;
        // Kept outside the pieces, so that a row without a number continues the count across a
        // piece boundary.
        qint64 nextRow = 0;
        const auto readRows = [&](const pugi::xml_node& rows) {
            for (pugi::xml_node r : rows.children())
                ReadRow(index, sheetId, caption, r, nextRow, shared);
        };
        if (doc.Whole())
            readRows(Child(root, "sheetData"));
        pugi::xml_document piece;
        // The same document is used for every piece, so nodes of a piece must not be kept beyond
        // its turn; ReadCell copies what it needs.
        while (doc.ParseNext(piece))
            readRows(piece);
        for (pugi::xml_node m : Child(root, "mergeCells").children()) {
            // Counted over the whole workbook and not for each sheet.
            if (++m_merges > kMaxMerges)
                FailTooManyMerges();
            TRange r;
            if (ParseRangeName(Text(Attr(m, "ref")), r)) {
                r.Sheet = sheetId;
                m_book.MergeCells(index, r);
            }
        }
    }

    // A template because the type of the shared formulas is local to ReadSheet and has no name
    // that could be written here.
    template <class Shared>
    void ReadRow(int index, int sheetId, const QString& caption, const pugi::xml_node& r, qint64& nextRow, Shared& shared)
    {
        if (!Is(r, "row"))
            return;
        // A row without a number follows the one before it. The count uses 64 bits, so a huge
        // number is seen as out of range and does not wrap around.
        const qint64 row64 = Attr(r, "r") ? Attr(r, "r").as_llong() - 1 : nextRow;
        nextRow = row64 + 1;
        // A row beyond the limit is an error if it contains anything, as data would be lost; an
        // empty one is skipped.
        if (row64 >= kMaxRows && r.first_child())
            FailOutsideSheet(caption);
        if (row64 < 0 || row64 >= kMaxRows)
            return;
        const int row = int(row64);
        if (Attr(r, "hidden").as_bool())
            m_book.SetHidden(index, true, row, row, true);
        // A row as high as the sheet's default has no height of its own (files
        // of some programs give every row its height).
        if (Attr(r, "customHeight").as_bool()) {
            const double height = Number(Attr(r, "ht"));
            if (height != m_book.Sheet(index).DefaultRowHeight)
                m_book.SetRowHeight(index, row, row, height);
        }
        int nextCol = 0;
        for (pugi::xml_node c : r.children()) {
            if (!Is(c, "c"))
                continue;
            // Cells without a reference are placed one after another. A cell with one goes where
            // it says and the count goes on from there: after C5 comes column D.
            int crow = row, col = nextCol;
            bool outside = false;
            if (pugi::xml_attribute ref = Attr(c, "r")) {
                if (!ParseCellName(ref.value(), crow, col, &outside)) {
                    // A well-formed name beyond the sheet's limits ends the load. Any other
                    // unreadable name drops just this cell and leaves the count as it was.
                    if (outside)
                        FailOutsideSheet(caption);
                    continue;
                }
            } else if (col >= kMaxCols)
                FailOutsideSheet(caption);
            nextCol = col + 1;
            ReadCell(index, sheetId, crow, col, c, shared);
        }
    }

    template <class Shared>
    void ReadCell(int index, int sheetId, int row, int col, const pugi::xml_node& c, Shared& shared)
    {
        // A missing attribute gives an empty string, so none of the comparisons match and the cell
        // is read as a number.
        const char* type = Attr(c, "t").value();
        const int style = StyleOfXf(Attr(c, "s").as_int(0));
        const pugi::xml_node v = Child(c, "v");
        const char* raw = v.text().get();
        TValue value;
        if (std::strcmp(type, "s") == 0) {
            const int i = v.text().as_int(-1);
            // An index that leads nowhere gives an empty text in place of a failure.
            value = TValue::FromText(i >= 0 && i < m_strings.size() ? m_strings[i] : QString());
        } else if (std::strcmp(type, "inlineStr") == 0) {
            value = TValue::FromText(ItemText(Child(c, "is")));
        } else if (std::strcmp(type, "str") == 0) {
            value = TValue::FromText(QString::fromUtf8(raw));
        } else if (std::strcmp(type, "b") == 0) {
            const QByteArray b = QByteArray(raw).trimmed();
            value = TValue::FromBool(b == "1" || b == "true");
        } else if (std::strcmp(type, "e") == 0) {
            const TErrorCode e = ErrorFromText(QString::fromUtf8(raw).trimmed());
            // An error text that is not known still has to remain an error, so it becomes
            // TErrorCode::Value.
            value = TValue::FromError(e == TErrorCode::None ? TErrorCode::Value : e);
        } else if (v) {
            // NaN marks text that is no number; the value then stays empty.
            const double d = Number(raw, std::numeric_limits<double>::quiet_NaN());
            if (!std::isnan(d))
                value = TValue::FromNumber(d);
        }
        QString formula;
        bool stored = false; // the formula with its cached value
        if (const pugi::xml_node f = Child(c, "f")) {
            formula = QString::fromUtf8(f.text().get());
            if (std::strcmp(Attr(f, "t").value(), "shared") == 0) {
                const int si = Attr(f, "si").as_int(-1);
                if (!formula.isEmpty()) {
                    // The cell that carries the text of a shared formula. It is recorded for the
                    // cells after it and then stored below like an ordinary formula. The entry is
                    // reset first, in case the number was used before.
                    auto& master = shared[si];
                    master = {};
                    master.Valid = Tokenize(formula, row, col, TDialect::File, m_book, master.Tokens);
                    master.Row = row;
                    master.Col = col;
                } else if (const auto master = shared.constFind(si); master != shared.constEnd() && master->Valid) {
                    // Shifted in a copy, because the next cell is again counted from the original.
                    // From B2 to D5 the tokens move by 3 rows and 2 columns.
                    TTokens tokens = master->Tokens;
                    ShiftTokens(tokens, row - master->Row, col - master->Col);
                    stored = m_book.SetCellTokens(index, row, col, tokens, value);
                }
            }
        }
        if (stored || !formula.isEmpty() || !value.IsEmpty() || style != 0)
            ++m_report.CellsMade;
        // The value from the file goes along with the formula. If the formula is not accepted,
        // stored stays false and the next step keeps the value alone.
        if (!stored && !formula.isEmpty())
            stored = m_book.SetCellFormula(index, row, col, formula, TDialect::File, value);
        if (!stored && (!value.IsEmpty() || style != 0))
            m_book.PutCell(sheetId, row, col, TCell{value, nullptr, style}, false);
        if (stored && style != 0) {
            // The calls that store a formula take no style, so the cell is fetched, copied with
            // its new style and put back.
            if (const TCell* cell = m_book.Cell(index, row, col); cell && cell->Style != style) {
                TCell styled = *cell;
                styled.Style = style;
                m_book.PutCell(sheetId, row, col, styled, false);
            }
        }
    }

    // Passed to every sheet's Load, so that it adds up over the whole workbook.
    TCellBudget m_cells;
    int m_merges = 0;
    // The shared strings by position.
    QStringList m_strings;
    // By the file's format number: the workbook's style.
    QVector<int> m_xfStyles;
    // The style of the file's first format. StyleOfXf turns it into 0, also where a later format
    // looks the same: with styles 4, 7, 4 the numbers 0 and 2 give 0, and 1 gives 7.
    int m_defaultXf = 0;
};

// Has the signature of TRead, so that LoadWith can call this reader and ReadOds in the same way.
void ReadXlsx(TWorkbook& book, const QString& fileName, TLoadReport& report)
{
    TXlsxReader(book, fileName, report).Run();
}

} // namespace
} // namespace FileParts

// The report is filled after a complete save only; if Run throws, the caller's report keeps its
// old content.
void SaveXlsx(const TWorkbook& book, const QString& fileName, TSaveReport* report)
{
    FileParts::TXlsxWriter writer(book, fileName);
    writer.Run();
    if (report)
        *report = writer.Report();
}

namespace {

// Loads apart with read, asks confirm when cells keep only their value,
// and takes the loaded workbook over.
using TRead = void (*)(TWorkbook& book, const QString& fileName, TLoadReport& report);

bool LoadWith(TRead read, TWorkbook& book, const QString& fileName, TLoadReport* report, const TLoadConfirm& confirm)
{
    TLoadReport own;
    // Without a report from the caller the counts go into a local one, since confirm needs them in
    // any case. It is reset next, so that nothing from an earlier load is counted.
    TLoadReport& r = report ? *report : own;
    r = TLoadReport();
    TWorkbook loaded;
    read(loaded, fileName, r);
    // The question is asked only if there is someone to ask and something is lost. A refusal
    // returns false with book untouched, but with the report filled.
    if (confirm && r.ValueOnlyCells > 0 && !confirm(r))
        return false;
    // The first change to the caller's workbook. An exception in read leaves before this point.
    book.Take(loaded);
    return true;
}

} // namespace

// Loads without asking: no confirm is given, so LoadWith cannot return false and its result is not
// needed.
void LoadXlsx(TWorkbook& book, const QString& fileName, TLoadReport* report)
{
    LoadWith(FileParts::ReadXlsx, book, fileName, report, {});
}

// The same for the other format; a file that cannot be read ends in an exception here as well.
void LoadOds(TWorkbook& book, const QString& fileName, TLoadReport* report)
{
    LoadWith(FileParts::ReadOds, book, fileName, report, {});
}

// Tells the format by the parts in the archive and not by the file's extension, so a renamed file
// still loads. Returns false only if confirm refuses.
bool LoadWorkbookFile(TWorkbook& book, const QString& fileName, TLoadReport* report, const TLoadConfirm& confirm)
{
    bool ods = false;
    {
        // An archive of neither kind (another zip, an ODF text) is no
        // workbook, not a workbook that lacks its parts.
        FileParts::TZip zip(fileName);
        const bool xlsx = zip.Has(QStringLiteral("xl/workbook.xml"));
        // The part "content.xml" occurs in text documents too, so the stated type decides. A
        // missing type is accepted, and comparing just the beginning lets spreadsheet templates
        // pass.
        ods = !xlsx && zip.Has(QStringLiteral("content.xml"))
              && (!zip.Has(QStringLiteral("mimetype"))
                  || zip.Read(QStringLiteral("mimetype")).trimmed().startsWith("application/vnd.oasis.opendocument.spreadsheet"));
        if (!xlsx && !ods)
            FileParts::Fail(NotAWorkbookFormat(), {QFileInfo(fileName).fileName()});
    }
    // The archive opened for the check is closed by the end of the block above, before the reader
    // opens the file itself.
    return LoadWith(ods ? FileParts::ReadOds : FileParts::ReadXlsx, book, fileName, report, confirm);
}

const QList<TWorkbookFileKind>& WorkbookFileKinds()
{
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QList<TWorkbookFileKind> kinds = {{"XLSX Datei", "*.xlsx"}, {"ODS Datei", "*.ods"}};
    return kinds;
}

} // namespace Sheet
