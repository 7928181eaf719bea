#pragma once
// A table model over one sheet of a workbook, for the editor's grid: the
// shown text, the text for editing (the formula), font, alignment and
// colour; editing writes the cell through the workbook (one step of the
// history). Rows and columns: the used area and a margin, at least 100 rows
// and 26 columns, never more than the sheet's 1 048 576 rows and 16 384
// columns. Merged ranges are told by span() (the editor's view and the
// print draw them as one cell).
#include <QAbstractTableModel>
#include <QFont>
#include <QHash>

namespace Sheet {

class TWorkbook;
struct TRange;

class TSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TSheetModel(TWorkbook* book, int sheet, QObject* parent = nullptr);
    // Whether a cell shows a number (a date too): one that does not fit its
    // cell is never cut; in a format of its own it shows "###".
    static constexpr int NumberRole = Qt::UserRole + 1;
    // The number of a cell in the general format (none for other cells):
    // one too wide for its cell shows the digits that fit (FitGeneralText).
    static constexpr int GeneralNumberRole = Qt::UserRole + 2;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A merged range's top-left cell spans the range (columns, rows); every
    // other cell spans itself.
    QSize span(const QModelIndex& index) const override;

    int Sheet() const { return m_sheet; }
    // Cells show their formulas in place of their values.
    void SetShowFormulas(bool on);
    // The reason of the last refused edit (a formula with an error).
    QString LastError() const { return m_lastError; }

private:
    void OnCellsChanged(int sheet, const Sheet::TRange& range);
    void OnLayoutChanged();
    TWorkbook* m_book;
    int m_sheet;
    int m_rows = 0, m_cols = 0;
    QString m_lastError;
    bool m_showFormulas = false;
    // The font of each style index, made once (a sheet's paint asks for
    // every cell's font); emptied when the workbook's content is replaced.
    mutable QHash<int, QFont> m_fonts;
};

} // namespace Sheet
