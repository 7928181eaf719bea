#pragma once
// The placement of an organisation chart's boxes: a tidy tree, parents
// centred over their children, subtrees side by side without overlap.
// Collapsed boxes hide everything below them. Upright charts grow
// downwards, rotated ones to the right.
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>

struct TOrgChartLayoutNode {
    int Key = 0;
    int Parent = -1; // a key that is no node's (or the node's own) puts the node on the top level
    bool Expanded = true;
};

struct TOrgChartLayoutOptions {
    QSizeF BoxSize{100, 60};
    qreal IndentX = 16; // between neighbours, and the margin around the chart
    qreal IndentY = 16; // between a box and the boxes below it
    bool Rotated = false;
};

struct TOrgChartPlacement {
    QHash<int, QRectF> Boxes; // the shown boxes
    QSizeF Size;              // the whole chart with its margins
};

// Children keep the order of the list; boxes caught in a circle of parents
// are shown from the first of them, as if it stood on the top level.
TOrgChartPlacement LayoutOrgChart(const QList<TOrgChartLayoutNode>& iNodes, const TOrgChartLayoutOptions& iOptions);
