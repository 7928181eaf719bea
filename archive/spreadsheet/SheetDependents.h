#pragma once
// Which formulas read a cell: the index of the ranges (and single cells)
// that formulas refer to. Its size grows with the number of references, not
// with the number of cells they cover: a range is kept as the few aligned
// blocks it splits into (halving rows and columns: at most about 2 x 20 row
// blocks times 2 x 14 column blocks, a column range of any length at most
// 40), and a cell finds the ranges over it by looking up the one block of
// each size that contains it.
#include "archive/spreadsheet/SheetFormula.h"

#include <QHash>
#include <array>
#include <vector>

namespace Sheet {

// The formula cells registered on one block of the index: one kept in
// place (a block of a single cell mostly has one reader), more on the heap;
// two thirds of a std::vector, without a heap block for the one.
class TCellKeys {
public:
    TCellKeys() = default;
    TCellKeys(const TCellKeys& other);
    TCellKeys(TCellKeys&& other) noexcept;
    TCellKeys& operator=(TCellKeys other) noexcept;
    ~TCellKeys();

    void Append(quint64 key);
    // Removes the last entry equal to key (the last entry takes its place);
    // false when there is none.
    bool RemoveLast(quint64 key);
    bool IsEmpty() const { return m_size == 0; }
    const quint64* begin() const { return Data(); }
    const quint64* end() const { return Data() + m_size; }

private:
    static constexpr quint32 kInPlace = 1;
    const quint64* Data() const { return m_capacity > kInPlace ? m_heap : &m_inPlace; }
    quint64* Data() { return m_capacity > kInPlace ? m_heap : &m_inPlace; }
    union {
        quint64 m_inPlace;
        quint64* m_heap;
    };
    quint32 m_size = 0;
    quint32 m_capacity = kInPlace;
};

class TDependents {
public:
    // The formula cell `dependent` (a global cell key) reads the range.
    void Add(quint64 dependent, const TRange& range);
    void Remove(quint64 dependent, const TRange& range);
    void Clear();
    // Room for about n more blocks (as many as ranges to come, most of which
    // fall on one block each), so that the index does not grow step by step.
    void Reserve(qsizetype n) { m_blocks.reserve(m_blocks.size() + n); }

    // Calls fn(dependent) for every registration of a range over the cell
    // (once per registration: a formula that names the cell twice is
    // called twice).
    template <class F>
    void ForEach(int sheetId, int row, int col, F&& fn) const
    {
        const auto sheet = m_shapes.constFind(sheetId);
        if (sheet == m_shapes.constEnd())
            return;
        for (const quint16 shape : sheet->Active) {
            const int rowLevel = shape >> 4, colLevel = shape & 0xF;
            if (!sheet->Bounds[size_t(rowLevel * 15 + colLevel)].Contains(row, col))
                continue; // no range of this shape comes near the cell
            const auto it = m_blocks.constFind(BlockKey(sheetId, rowLevel, row >> rowLevel, colLevel, col >> colLevel));
            if (it != m_blocks.constEnd())
                for (const quint64 d : *it)
                    fn(d);
        }
    }

    // The number of stored block entries (for tests of the index's size).
    qsizetype EntryCount() const { return m_entries; }

private:
    static quint64 BlockKey(int sheetId, int rowLevel, int rowBlock, int colLevel, int colBlock)
    {
        return (quint64(sheetId) << 43) | (quint64(rowLevel) << 38) | (quint64(rowBlock) << 18) | (quint64(colLevel) << 14)
               | quint64(colBlock);
    }
    template <class F>
    void ForEachBlock(const TRange& range, F&& fn);

    // Per sheet, how many entries each block shape (row level, column level)
    // holds, where they lie, and the shapes in use.
    // The rows and columns the ranges of one shape cover at most (they grow
    // with the ranges and are forgotten when the shape's last entry goes).
    struct TBounds {
        int Top = kMaxRows, Left = kMaxCols, Bottom = -1, Right = -1;
        bool Contains(int row, int col) const { return row >= Top && row <= Bottom && col >= Left && col <= Right; }
    };
    struct TShapes {
        std::array<int, 21 * 15> Count{};
        std::array<TBounds, 21 * 15> Bounds{};
        std::vector<quint16> Active;
    };
    QHash<quint64, TCellKeys> m_blocks;
    QHash<int, TShapes> m_shapes;
    qsizetype m_entries = 0;
};

} // namespace Sheet

// Its entries move with their bytes (no pointer into itself).
Q_DECLARE_TYPEINFO(Sheet::TCellKeys, Q_RELOCATABLE_TYPE);
