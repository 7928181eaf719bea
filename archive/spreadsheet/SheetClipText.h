#pragma once
// Cells as tab-separated text, the form the system clipboard carries between
// spreadsheet programs: one line per row, the cells of a row separated by
// tabs; a cell holding a tab, a line break or a quote is written in quotes
// (quotes doubled), and read back so.
#include <QString>
#include <QStringList>
#include <QVector>

namespace Sheet {

class TWorkbook;
struct TRange;

// The shown texts of the range, tab-separated, each row ended by a line break.
QString RangeToClipText(const TWorkbook& book, int sheet, const TRange& range);
// The rows and cells of tab-separated text (a final line break ends the last
// row; it makes no empty row).
QVector<QStringList> ClipTextToRows(const QString& text);
// Writes the rows from (row, col) on, each text parsed as if typed; a text
// that is no valid formula is kept as text, so nothing of the input is lost.
void PasteClipRows(TWorkbook& book, int sheet, int row, int col, const QVector<QStringList>& rows);

// The text that this program put on the system clipboard last (so that a
// paste knows whether the clipboard still holds its own cells).
QString& LastClipText();

} // namespace Sheet
