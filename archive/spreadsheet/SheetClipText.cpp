/*
 * Turns cells into tab-separated text and back. For copying, RangeToClipText writes the displayed
 * texts and quotes those that would break the layout; for pasting, ClipTextToRows undoes that
 * quoting and PasteClipRows writes the resulting rows into the workbook. The quoting rule of the
 * writer and the parsing rule of the reader must stay in step, or copied cells come back split or
 * altered.
 */
#include "archive/spreadsheet/SheetClipText.h"

#include "archive/spreadsheet/Workbook.h"

namespace Sheet {

namespace {

QString QuotedClipCell(const QString& text)
{
    // A quote inside a text needs no quoting, since the reader treats a quote as opening only at
    // the start of a cell: 5"x stays as it is, while "a becomes """a".
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.startsWith(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString RangeToClipText(const TWorkbook& book, int sheet, const TRange& range)
{
    QString out;
    for (int row = range.Top; row <= range.Bottom; ++row) {
        for (int col = range.Left; col <= range.Right; ++col) {
            if (col > range.Left)
                out += QLatin1Char('\t');
            out += QuotedClipCell(book.DisplayText(sheet, row, col));
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QVector<QStringList> ClipTextToRows(const QString& text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, atCellStart = true;
    const int n = int(text.size());
    auto endCell = [&] {
        row << cell;
        cell.clear();
        atCellStart = true;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Inside quotes, tabs and line breaks are ordinary text. A doubled quote yields one quote,
        // and a single one ends the quoted part; whatever follows up to the next separator still
        // joins the same cell.
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else
                    quoted = false;
            } else
                cell += c;
            continue;
        }
        if (c == QLatin1Char('"') && atCellStart) {
            quoted = true;
            atCellStart = false;
        } else if (c == QLatin1Char('\t')) {
            endCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A carriage return followed by a line feed counts as one row end; otherwise each such
            // pair would add an empty row.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endCell();
            rows << row;
            row.clear();
        } else {
            cell += c;
            atCellStart = false;
        }
    }
    // Finishes a last row that has no line break. "a" followed by a tab still gets its empty
    // second cell because the row isn't empty, and a lone "" counts as one empty cell because
    // atCellStart is false.
    if (!cell.isEmpty() || !row.isEmpty() || !atCellStart)
        endCell();
    if (!row.isEmpty())
        rows << row;
    return rows;
}

void PasteClipRows(TWorkbook& book, int sheet, int row, int col, const QVector<QStringList>& rows)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& text = rows[r][c];
            if (row + r >= kMaxRows || col + c >= kMaxCols)
                continue;
            // An empty text clears its target, so blanks in the pasted block overwrite what was
            // there. Other text is first tried as typed input, and stored literally if that is
            // refused.
            if (text.isEmpty()) {
                const int id = book.Sheet(sheet).Id;
                book.ClearCells(sheet, TRange{id, row + r, col + c, row + r, col + c}, false);
            } else if (!book.SetCellText(sheet, row + r, col + c, text, true))
                book.SetCellText(sheet, row + r, col + c, text, false);
        }
}

QString& LastClipText()
{
    static QString text;
    return text;
}

} // namespace Sheet
