/*
 * Turns nodes with parent keys into rectangles, one top-level tree after another. For each tree
 * Reach marks its nodes, Measure adds up breadths from the leaves to the top, and Place hands out
 * rectangles from the top down, reading the breadths Measure stored, so that order must stay. The
 * passes share one TLayoutRun and work on list indexes; keys matter at the entrance and in the
 * result. All sums are in breadth and depth, and turning the chart merely swaps the two when a
 * rectangle or the total size is written.
 */
#include "toolkit/orgchart/OrgChartLayout.h"

#include <QSet>

#include <algorithm>

namespace {

// Breadth runs along the neighbours (x upright), depth along the levels.
struct TLayoutRun {
    const QList<TOrgChartLayoutNode>& Nodes;
    QHash<int, QList<int>> Children; // node indexes
    QHash<int, qreal> Breadth;       // of each subtree, by node index
    QSet<int> Visited;
    qreal BoxBreadth, BoxDepth, Gap, LevelGap;

    QList<int> ShownChildren(int i) const
    {
        return Nodes[i].Expanded ? Children.value(i) : QList<int>();
    }

    // Marks the subtree, collapsed parts included.
    void Reach(int i)
    {
        // Hidden boxes must count as visited too, or the circle pass in LayoutOrgChart would take
        // them for unplaced ones and show them on the top level.
        Visited.insert(i);
        for (int c : Children.value(i))
            if (!Visited.contains(c))
                Reach(c);
    }

    qreal Measure(int i)
    {
        qreal span = 0;
        int count = 0;
        for (int c : ShownChildren(i)) {
            span += Measure(c);
            ++count;
        }
        if (count > 1)
            span += Gap * (count - 1);
        // With boxes 100 broad and a gap of 16, two leaves need 100 + 16 + 100 = 216, a leaf
        // itself 100.
        const qreal breadth = std::max(BoxBreadth, span);
        Breadth[i] = breadth;
        return breadth;
    }

    void Place(int i, qreal from, qreal depth, TOrgChartPlacement& out, bool rotated, qreal& deepest)
    {
        const qreal breadth = Breadth.value(i);
        // In that example, starting at 16, the parent lands at 16 + (216 - 100) / 2 = 74 and its
        // children at 16 and 132.
        const qreal at = from + (breadth - BoxBreadth) / 2;
        out.Boxes.insert(Nodes[i].Key, rotated ? QRectF(depth, at, BoxDepth, BoxBreadth)
                                               : QRectF(at, depth, BoxBreadth, BoxDepth));
        deepest = std::max(deepest, depth + BoxDepth);
        const QList<int> children = ShownChildren(i);
        // Starting one gap below zero leaves n - 1 gaps for n children.
        qreal span = -Gap;
        for (int c : children)
            span += Breadth.value(c) + Gap;
        qreal next = from + (breadth - span) / 2;
        for (int c : children) {
            Place(c, next, depth + BoxDepth + LevelGap, out, rotated, deepest);
            next += Breadth.value(c) + Gap;
        }
    }
};

} // namespace

TOrgChartPlacement LayoutOrgChart(const QList<TOrgChartLayoutNode>& iNodes, const TOrgChartLayoutOptions& iOptions)
{
    const bool rotated = iOptions.Rotated;
    TLayoutRun run{iNodes,
                   {},
                   {},
                   {},
                   rotated ? iOptions.BoxSize.height() : iOptions.BoxSize.width(),
                   rotated ? iOptions.BoxSize.width() : iOptions.BoxSize.height(),
                   rotated ? iOptions.IndentY : iOptions.IndentX,
                   rotated ? iOptions.IndentX : iOptions.IndentY};
    QHash<int, int> indexOf;
    // Of two nodes with the same key the later one becomes the parent of that key's children.
    for (int i = 0; i < iNodes.size(); ++i)
        indexOf.insert(iNodes[i].Key, i);
    QList<int> roots;
    for (int i = 0; i < iNodes.size(); ++i) {
        const int parent = indexOf.value(iNodes[i].Parent, -1);
        if (parent < 0 || parent == i)
            roots << i;
        else
            run.Children[parent] << i;
    }

    TOrgChartPlacement out;
    const qreal margin = run.Gap;
    qreal from = margin;
    qreal deepest = 0;
    auto placeRoot = [&](int root) {
        run.Reach(root);
        run.Measure(root);
        run.Place(root, from, run.LevelGap, out, rotated, deepest);
        from += run.Breadth.value(root) + run.Gap;
    };
    for (int root : roots)
        placeRoot(root);
    for (int i = 0; i < iNodes.size(); ++i) {
        if (run.Visited.contains(i))
            continue;
        // A circle: the first of its nodes stands for the top; the edge back
        // to it is dropped.
        for (auto it = run.Children.begin(); it != run.Children.end(); ++it)
            it->removeAll(i);
        // Measure and Place keep no visited marks; they end because node i is in no child list any
        // more.
        placeRoot(i);
    }
    // An empty list still gets both margins.
    const qreal breadth = std::max(from - run.Gap + margin, 2 * margin);
    const qreal depth = deepest + run.LevelGap;
    out.Size = rotated ? QSizeF(depth, breadth) : QSizeF(breadth, depth);
    return out;
}
