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
        int level = first == 0 ? maxLevel : std::min(maxLevel, std::countr_zero(unsigned(first)));
        while (level > 0 && qint64(first) + (qint64(1) << level) - 1 > last)
            --level;
        fn(level, first >> level);
        first += 1 << level;
    }
}

} // namespace

template <class F>
void TDependents::ForEachBlock(const TRange& range, F&& fn)
{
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
        m_blocks[BlockKey(range.Sheet, rowLevel, rowBlock, colLevel, colBlock)].push_back(dependent);
        ++m_entries;
        const size_t shape = size_t(rowLevel * kColLevels + colLevel);
        if (shapes.Count[shape]++ == 0)
            shapes.Active.push_back(quint16(rowLevel << 4 | colLevel));
        TBounds& b = shapes.Bounds[shape];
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
    ForEachBlock(range, [&](int rowLevel, int rowBlock, int colLevel, int colBlock) {
        const auto it = m_blocks.find(BlockKey(range.Sheet, rowLevel, rowBlock, colLevel, colBlock));
        if (it == m_blocks.end())
            return;
        std::vector<quint64>& list = *it;
        // The entry added last is found first: an edit removes what it added.
        const auto found = std::find(list.rbegin(), list.rend(), dependent);
        if (found == list.rend())
            return;
        *found = list.back();
        list.pop_back();
        if (list.empty())
            m_blocks.erase(it);
        --m_entries;
        const size_t shape = size_t(rowLevel * kColLevels + colLevel);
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
