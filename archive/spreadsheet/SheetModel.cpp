/*
 * Presents one sheet of a workbook to Qt's item views. Texts, values and styles are read from the
 * workbook when a view asks, and an edit goes back through SetCellText, so the model holds no cell
 * content of its own. What it does hold is the shown grid size, the formula switch, the reason of
 * a refused edit and a cache of fonts by style index. Two workbook signals keep it in step:
 * CellsChanged may grow the grid and repaints the changed part, LayoutChanged resets the model and
 * measures the sheet afresh.
 */
#include "archive/spreadsheet/SheetModel.h"

#include "archive/spreadsheet/SheetFormat.h"
#include "archive/spreadsheet/Workbook.h"

#include <QBrush>
#include <QFont>

namespace Sheet {

namespace {
constexpr int kMinRows = 100, kMinCols = 26, kMargin = 20;

// The rows (columns) shown for a used area: a margin beyond it, never beyond the sheet.
int ShownRows(int used)
{
    // The sheet's limit is applied last, so it wins over the margin: 10 used rows show 100, 95
    // show 115, and 1 048 570 show 1 048 576.
    return std::min(std::max(kMinRows, used + kMargin), kMaxRows);
}

int ShownCols(int used)
{
    return std::min(std::max(kMinCols, used + kMargin), kMaxCols);
}
}

TSheetModel::TSheetModel(TWorkbook* book, int sheet, QObject* parent) : QAbstractTableModel(parent), m_book(book), m_sheet(sheet)
{
    // Set directly, without insert signals: no view can be attached to a model that is still being
    // constructed.
    m_rows = ShownRows(m_book->ContentRowCount(sheet));
    m_cols = ShownCols(m_book->ContentColCount(sheet));
    connect(m_book, &TWorkbook::CellsChanged, this, &TSheetModel::OnCellsChanged);
    connect(m_book, &TWorkbook::LayoutChanged, this, &TSheetModel::OnLayoutChanged);
}

int TSheetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and a cell of a table has no children; a count other than zero
    // would make it look like a tree.
    return parent.isValid() ? 0 : m_rows;
}

int TSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant TSheetModel::data(const QModelIndex& index, int role) const
{
    // Between the removal of a sheet and OnLayoutChanged, m_sheet can lie past the last sheet;
    // such a request gets nothing instead of reading beyond the list.
    if (!index.isValid() || m_sheet >= m_book->SheetCount())
        return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_showFormulas ? m_book->CellText(m_sheet, row, col) : m_book->DisplayText(m_sheet, row, col);
    case Qt::EditRole: return m_book->CellText(m_sheet, row, col);
    // While formulas are shown the cell's text is a formula, not a number, even when its value is
    // one.
    case NumberRole: return !m_showFormulas && m_book->Value(m_sheet, row, col).IsNumber();
    case GeneralNumberRole: {
        const TValue value = m_book->Value(m_sheet, row, col);
        if (m_showFormulas || !value.IsNumber() || !IsGeneralFormat(m_book->CellStyle(m_sheet, row, col).NumberFormat))
            return {};
        return value.Number;
    }
    case Qt::FontRole: {
        const TCell* cell = m_book->Cell(m_sheet, row, col);
        // A position without a stored cell has style 0, the default style the workbook's
        // constructor puts first.
        const int style = cell ? cell->Style : 0;
        // The style index is enough as key: the workbook only appends to its style table, so an
        // index keeps its meaning until the whole content is replaced, and that ends in
        // OnLayoutChanged, which empties the cache.
        auto it = m_fonts.constFind(style);
        if (it == m_fonts.constEnd()) {
            const TCellStyle& st = m_book->Style(style);
            QFont f(st.FontName);
            f.setPointSizeF(st.FontSize);
            f.setBold(st.Bold);
            f.setItalic(st.Italic);
            f.setUnderline(st.Underline);
            it = m_fonts.insert(style, f);
        }
        return *it;
    }
    case Qt::ForegroundRole: {
        const TCellStyle& st = m_book->CellStyle(m_sheet, row, col);
        // A colour of the number format ("[Red]" for negative amounts) goes
        // before the font's.
        QRgb shown = 0;
        if (!m_showFormulas && !st.NumberFormat.isEmpty()
            && FormatColor(m_book->Value(m_sheet, row, col), st.NumberFormat, shown))
            return QBrush(QColor(shown));
        // An index from kPaletteSize on means no colour of its own; the invalid QVariant leaves
        // the choice to the view.
        return st.FontColor < kPaletteSize ? QBrush(QColor(Palette()[st.FontColor])) : QVariant();
    }
    case Qt::BackgroundRole: {
        const TCellStyle& st = m_book->CellStyle(m_sheet, row, col);
        return st.FillColor < kPaletteSize ? QBrush(QColor(Palette()[st.FillColor])) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        // Without an alignment of its own a number stands right, a truth
        // value or an error in the middle, a text left.
        const TCellStyle& st = m_book->CellStyle(m_sheet, row, col);
        // Left stays for a text, for an empty cell and for a HorzAlign other than 0, 2 and 3.
        Qt::Alignment h = Qt::AlignLeft;
        if (st.HorzAlign == 2)
            h = Qt::AlignHCenter;
        else if (st.HorzAlign == 3)
            h = Qt::AlignRight;
        else if (st.HorzAlign == 0) {
            const TValue value = m_book->Value(m_sheet, row, col);
            if (value.IsNumber())
                h = Qt::AlignRight;
            else if (value.IsBool() || value.IsError())
                h = Qt::AlignHCenter;
        }
        return int(h | Qt::AlignVCenter);
    }
    default: return {};
    }
}

bool TSheetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Cleared first, so that LastError() does not carry over the reason of an earlier edit.
    m_lastError.clear();
    // No dataChanged here: the write makes the workbook emit CellsChanged, and OnCellsChanged
    // passes it on to the views.
    return m_book->SetCellText(m_sheet, index.row(), index.column(), value.toString(), true, &m_lastError);
}

Qt::ItemFlags TSheetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_book->Protected())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? ColumnName(section) : QString::number(section + 1);
}

QSize TSheetModel::span(const QModelIndex& index) const
{
    if (!index.isValid() || m_sheet >= m_book->SheetCount())
        return QSize(1, 1);
    const TRange* m = m_book->MergeAt(m_sheet, index.row(), index.column());
    if (!m || m->Top != index.row() || m->Left != index.column())
        return QSize(1, 1);
    // QSize takes the width first: a merge of rows 2 to 5 and columns 1 to 2 gives QSize(2, 4).
    return QSize(m->Right - m->Left + 1, m->Bottom - m->Top + 1);
}

void TSheetModel::SetShowFormulas(bool on)
{
    if (on == m_showFormulas)
        return;
    m_showFormulas = on;
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1), {Qt::DisplayRole});
}

void TSheetModel::OnCellsChanged(int sheet, const TRange& range)
{
    if (sheet != m_sheet || m_rows == 0 || m_cols == 0)
        return;
    // The last changed row index plus one is the used count: a change in row index 99 of a 100-row
    // grid asks for 120 rows. The outer max keeps the grid from shrinking here.
    const int rows = std::max(m_rows, ShownRows(std::min(range.Bottom, kMaxRows - 1) + 1));
    const int cols = std::max(m_cols, ShownCols(std::min(range.Right, kMaxCols - 1) + 1));
    // A change of whole columns (rows) does not grow the grid; a cell in the
    // last row (column) does.
    if ((range.Bottom < kMaxRows - 1 || range.Top == range.Bottom) && rows > m_rows) {
        // The new count is set between the begin and end calls, as Qt demands; otherwise the views
        // would hold a row count that differs from the model's.
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    if ((range.Right < kMaxCols - 1 || range.Left == range.Right) && cols > m_cols) {
        beginInsertColumns({}, m_cols, cols - 1);
        m_cols = cols;
        endInsertColumns();
    }
    // Comes after the growth, so that new rows and columns are included. The corners are cut to
    // the grid because a whole-sheet change reaches far beyond the shown rows, where index() would
    // be invalid.
    emit dataChanged(index(std::min(range.Top, m_rows - 1), std::min(range.Left, m_cols - 1)),
                     index(std::min(range.Bottom, m_rows - 1), std::min(range.Right, m_cols - 1)));
}

void TSheetModel::OnLayoutChanged()
{
    beginResetModel();
    m_fonts.clear();
    // m_sheet is a position, not a sheet id. When it has fallen off the end the last sheet is
    // shown; there is one, as DeleteSheet refuses to remove the only sheet.
    if (m_sheet >= m_book->SheetCount())
        m_sheet = m_book->SheetCount() - 1;
    m_rows = ShownRows(m_book->ContentRowCount(m_sheet));
    m_cols = ShownCols(m_book->ContentColCount(m_sheet));
    endResetModel();
}

} // namespace Sheet
