/*
 * Maintains the index that finds the formulas reading a cell. Add and Remove cut a range into
 * aligned blocks through the same ForEachBlock, and store or drop the formula's key under each
 * block. Beside the blocks, every sheet keeps counts, bounds and a list of the block shapes in
 * use, which lets a lookup skip shapes that can't match. These must change together with the
 * blocks, or lookups would miss readers.
 */
#include "archive/spreadsheet/SheetDependents.h"

#include <algorithm>
#include <bit>

namespace Sheet {

namespace {

constexpr int kRowLevels = 21; // blocks of 1 to 2^20 rows
constexpr int kColLevels = 15; // blocks of 1 to 2^14 columns

// Splits first..last into aligned blocks of 2^level: fn(level, block).
template <class F>
void SplitAligned(int first, int last, int maxLevel, F&& fn)
{
    while (first <= last) {
        // The trailing zero bits of first give the largest block that can start there; row 0 fits
        // every size. The loop below then shrinks it until it ends within last. Rows 3..9 become
        // 3, 4..7 and 8..9, that is (0, 3), (2, 1) and (1, 4) as level and block.
        int level = first == 0 ? maxLevel : std::min(maxLevel, std::countr_zero(unsigned(first)));
        while (level > 0 && qint64(first) + (qint64(1) << level) - 1 > last)
            --level;
        fn(level, first >> level);
        first += 1 << level;
    }
}

} // namespace

TCellKeys::TCellKeys(const TCellKeys& other) : m_size(other.m_size), m_capacity(std::max(other.m_size, kInPlace))
{
    if (m_capacity > kInPlace)
        m_heap = new quint64[m_capacity];
    std::copy(other.begin(), other.end(), Data());
}

TCellKeys::TCellKeys(TCellKeys&& other) noexcept : m_size(other.m_size), m_capacity(other.m_capacity)
{
    if (m_capacity > kInPlace)
        m_heap = other.m_heap;
    else
        m_inPlace = other.m_inPlace;
    // The source goes back to in-place storage, so its destructor doesn't free the heap block that
    // now belongs to this object.
    other.m_size = 0;
    other.m_capacity = kInPlace;
}

TCellKeys& TCellKeys::operator=(TCellKeys other) noexcept
{
    // The parameter is already a separate copy, so self-assignment is harmless, and the move that
    // follows the destructor cannot throw and leave a destroyed object.
    this->~TCellKeys();
    new (this) TCellKeys(std::move(other));
    return *this;
}

TCellKeys::~TCellKeys()
{
    if (m_capacity > kInPlace)
        delete[] m_heap;
}

void TCellKeys::Append(quint64 key)
{
    if (m_size == m_capacity) {
        const quint32 capacity = m_capacity * 2;
        quint64* grown = new quint64[capacity];
        // Copy before m_heap is set: it shares its bytes with m_inPlace, so the single in-place
        // key would be overwritten.
        std::copy(begin(), end(), grown);
        if (m_capacity > kInPlace)
            delete[] m_heap;
        m_heap = grown;
        m_capacity = capacity;
    }
    Data()[m_size++] = key;
}

bool TCellKeys::RemoveLast(quint64 key)
{
    quint64* d = Data();
    for (quint32 i = m_size; i-- > 0;)
        if (d[i] == key) {
            d[i] = d[m_size - 1];
            --m_size;
            return true;
        }
    return false;
}

template <class F>
void TDependents::ForEachBlock(const TRange& range, F&& fn)
{
    // Ranges reaching past the sheet are cut to its edges, and the end is never before the start,
    // so at least one block results.
    const int top = std::clamp(range.Top, 0, kMaxRows - 1), bottom = std::clamp(range.Bottom, top, kMaxRows - 1);
    const int left = std::clamp(range.Left, 0, kMaxCols - 1), right = std::clamp(range.Right, left, kMaxCols - 1);
    SplitAligned(top, bottom, kRowLevels - 1, [&](int rowLevel, int rowBlock) {
        SplitAligned(left, right, kColLevels - 1,
                     [&](int colLevel, int colBlock) { fn(rowLevel, rowBlock, colLevel, colBlock); });
    });
}

void TDependents::Add(quint64 dependent, const TRange& range)
{
    TShapes& shapes = m_shapes[range.Sheet];
    ForEachBlock(range, [&](int rowLevel, int rowBlock, int colLevel, int colBlock) {
        m_blocks[BlockKey(range.Sheet, rowLevel, rowBlock, colLevel, colBlock)].Append(dependent);
        ++m_entries;
        // ForEach computes this index with the literal 15, so kColLevels has to stay equal to it.
        const size_t shape = size_t(rowLevel * kColLevels + colLevel);
        if (shapes.Count[shape]++ == 0)
            shapes.Active.push_back(quint16(rowLevel << 4 | colLevel));
        TBounds& b = shapes.Bounds[shape];
        // Bounds are kept in cells, not blocks: row block 1 at level 2 widens them to rows 4..7.
        b.Top = std::min(b.Top, rowBlock << rowLevel);
        b.Bottom = std::max(b.Bottom, ((rowBlock + 1) << rowLevel) - 1);
        b.Left = std::min(b.Left, colBlock << colLevel);
        b.Right = std::max(b.Right, ((colBlock + 1) << colLevel) - 1);
    });
}

void TDependents::Remove(quint64 dependent, const TRange& range)
{
    const auto sheet = m_shapes.find(range.Sheet);
    if (sheet == m_shapes.end())
        return;
    TShapes& shapes = *sheet;
    // The range must be the one given to Add, since another would split into different blocks.
    // Blocks without this key are skipped and leave the counts untouched.
    ForEachBlock(range, [&](int rowLevel, int rowBlock, int colLevel, int colBlock) {
        const auto it = m_blocks.find(BlockKey(range.Sheet, rowLevel, rowBlock, colLevel, colBlock));
        if (it == m_blocks.end())
            return;
        // The entry added last is found first: an edit removes what it added.
        if (!it->RemoveLast(dependent))
            return;
        if (it->IsEmpty())
            m_blocks.erase(it);
        --m_entries;
        const size_t shape = size_t(rowLevel * kColLevels + colLevel);
        // Bounds don't shrink while a shape still has entries; too wide costs an extra lookup but
        // misses nothing. With the last entry gone, they start afresh.
        if (--shapes.Count[shape] == 0) {
            shapes.Active.erase(std::find(shapes.Active.begin(), shapes.Active.end(), quint16(rowLevel << 4 | colLevel)));
            shapes.Bounds[shape] = {};
        }
    });
}

void TDependents::Clear()
{
    m_blocks.clear();
    m_shapes.clear();
    m_entries = 0;
}

} // namespace Sheet
