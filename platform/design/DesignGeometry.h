#pragma once
// The geometry of the design surface as plain functions: the 10-pixel grid,
// the eight resize handles of an object and their points, the rubber band and
// the rule by which it selects, the step of a drag that keeps the remainder
// below the grid pending, resizing by a handle (an edge dragged past the
// opposite one swaps with it), the keyboard moves and the optimal card size.
//
// Rectangles of objects are QRect(left, top, width, height); only left, top,
// width and height are read, so a width or height of 0 is a valid object.
#include <Qt>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// The handle of an object: top, left, bottom, right and the four corners.
enum PointPosition { ppT, ppL, ppB, ppR, ppTL, ppBL, ppTR, ppBR };

namespace Design {

inline constexpr int GridSize = 10;
// Width and height of a handle and of the corner squares of a group.
inline constexpr int HandleSize = 6;

// The coordinate on the grid: divided by 10 toward zero, times 10.
constexpr int SnapToGrid(int iValue) { return iValue / GridSize * GridSize; }
inline int Snapped(int iValue, bool iSnap) { return iSnap ? SnapToGrid(iValue) : iValue; }

// All eight positions, in the order of the enumeration.
const QList<PointPosition>& AllPointPositions();

// Where the handle of the position sits for the object (6 by 6 pixels,
// halves rounded toward zero).
QRect HandleRect(PointPosition iPosition, const QRect& iObject);
// The point of the object that the position stands for (the middles of the
// edges and the corners).
QPoint HandlePoint(PointPosition iPosition, const QRect& iObject);

// A rectangle by its edges: left and top included, right and bottom excluded.
struct TBand {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(const QPoint& iPoint) const
    {
        return iPoint.x() >= Left && iPoint.x() < Right && iPoint.y() >= Top && iPoint.y() < Bottom;
    }
    friend bool operator==(const TBand&, const TBand&) = default;
};

// The rubber band between its start and the mouse, normalized; with
// snapping, left and top are snapped, right and bottom snapped and then
// increased by 1.
TBand RubberBand(const QPoint& iStart, const QPoint& iMouse, bool iSnap);
// Whether the band selects the object: at least one of its eight handle
// points lies inside.
bool BandSelects(const TBand& iBand, const QRect& iObject);

// One step of a drag along an axis: the (snapped) distance from iOld to
// iMouse; iOld advances by exactly that much, so that a remainder below the
// grid stays pending for the next step.
int DragStep(int iMouse, int& ioOld, bool iSnap);

// The object after dragging the handle to the mouse: the edges that the
// handle moves follow the (snapped) mouse position, crossed edges are
// swapped; there is no minimum size.
QRect Resized(const QRect& iStart, PointPosition iPosition, const QPoint& iMouse, bool iSnap);

// The move of a key: Ctrl with an arrow key moves by one pixel in its
// direction; any other key or modifier combination gives nothing.
std::optional<QPoint> KeyboardMove(int iKey, Qt::KeyboardModifiers iModifiers);

// The four grey squares just outside the corners of an object of a group.
QList<QRect> CornerSquares(const QRect& iObject);

// The card size that fits the objects: the greatest right and bottom edge,
// each at least 90, plus 10; nothing without objects.
std::optional<QSize> OptimizedCardSize(const QList<QRect>& iObjects);

} // namespace Design
