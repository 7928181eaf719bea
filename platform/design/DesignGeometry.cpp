/*
 * Computes positions, sizes and hits for a design surface from plain values, without widgets.
 * Right and bottom edges are worked out as left plus width and top plus height, since
 * QRect::right() and bottom() lie one pixel before them. Nothing is remembered between calls: a
 * drag's pending remainder lives in the caller's variable, and a resize starts from the rectangle
 * passed in.
 */
#include "platform/design/DesignGeometry.h"

#include <algorithm>

namespace Design {

const QList<PointPosition>& AllPointPositions()
{
    // One static list is returned by reference. BandSelects takes begin() and end() from separate
    // calls, and both must belong to the same list.
    static const QList<PointPosition> all = {ppT, ppL, ppB, ppR, ppTL, ppBL, ppTR, ppBR};
    return all;
}

QRect HandleRect(PointPosition iPosition, const QRect& iObject)
{
    const int l = iObject.left();
    const int t = iObject.top();
    const int w = iObject.width();
    const int h = iObject.height();
    const int hs = HandleSize;
    const int half = HandleSize / 2;
    QPoint topLeft;
    switch (iPosition) {
    // For an object at (10, 20) of 100 by 50 the top handle starts at x = 10 + 50 - 3 = 57 and y =
    // 20 - 6 = 14, so it touches the edge from outside.
    case ppT: topLeft = {l + w / 2 - half, t - hs}; break;
    case ppL: topLeft = {l - hs, t + h / 2 - half}; break;
    case ppB: topLeft = {l + w / 2 - half, t + h}; break;
    case ppR: topLeft = {l + w, t + h / 2 - half}; break;
    case ppTL: topLeft = {l - hs, t - hs}; break;
    case ppBL: topLeft = {l - hs, t + h}; break;
    case ppTR: topLeft = {l + w, t - hs}; break;
    case ppBR: topLeft = {l + w, t + h}; break;
    }
    return {topLeft, QSize(hs, hs)};
}

QPoint HandlePoint(PointPosition iPosition, const QRect& iObject)
{
    const int l = iObject.left();
    const int t = iObject.top();
    const int r = l + iObject.width();
    const int b = t + iObject.height();
    switch (iPosition) {
    case ppT: return {l + iObject.width() / 2, t};
    case ppL: return {l, t + iObject.height() / 2};
    case ppB: return {l + iObject.width() / 2, b};
    case ppR: return {r, t + iObject.height() / 2};
    case ppTL: return {l, t};
    case ppBL: return {l, b};
    case ppTR: return {r, t};
    case ppBR: return {r, b};
    }
    return {l, t};
}

TBand RubberBand(const QPoint& iStart, const QPoint& iMouse, bool iSnap)
{
    TBand band{std::min(iStart.x(), iMouse.x()), std::min(iStart.y(), iMouse.y()), std::max(iStart.x(), iMouse.x()),
               std::max(iStart.y(), iMouse.y())};
    if (iSnap) {
        band.Left = SnapToGrid(band.Left);
        band.Top = SnapToGrid(band.Top);
        // The added 1 puts the snapped edge itself inside the band, whose right side is excluded:
        // from 12 to 47 gives Left 10 and Right 41, so a point at 40 is hit. A snapped band is
        // therefore never empty.
        band.Right = SnapToGrid(band.Right) + 1;
        band.Bottom = SnapToGrid(band.Bottom) + 1;
    }
    return band;
}

bool BandSelects(const TBand& iBand, const QRect& iObject)
{
    return std::any_of(AllPointPositions().begin(), AllPointPositions().end(),
                       [&](PointPosition p) { return iBand.Contains(HandlePoint(p, iObject)); });
}

int DragStep(int iMouse, int& ioOld, bool iSnap)
{
    // With ioOld 10 and the mouse at 27 the distance 17 snaps to 10 and ioOld becomes 20. The
    // mouse at 31 then gives 11, again a step of 10; without the kept remainder the object would
    // fall behind the mouse.
    const int step = Snapped(iMouse - ioOld, iSnap);
    ioOld += step;
    return step;
}

QRect Resized(const QRect& iStart, PointPosition iPosition, const QPoint& iMouse, bool iSnap)
{
    int left = iStart.left();
    int top = iStart.top();
    int right = left + iStart.width();
    int bottom = top + iStart.height();
    // The position is snapped, not the distance: a left edge at 13 dragged to 27 lands on 20, on
    // the grid, and not on 23.
    const int x = Snapped(iMouse.x(), iSnap);
    const int y = Snapped(iMouse.y(), iSnap);
    if (iPosition == ppT || iPosition == ppTL || iPosition == ppTR)
        top = y;
    if (iPosition == ppL || iPosition == ppTL || iPosition == ppBL)
        left = x;
    if (iPosition == ppB || iPosition == ppBL || iPosition == ppBR)
        bottom = y;
    if (iPosition == ppR || iPosition == ppTR || iPosition == ppBR)
        right = x;
    // A left edge dragged to 100 past a right edge at 80 gives left 80 and right 100, so the width
    // never turns negative.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return {left, top, right - left, bottom - top};
}

std::optional<QPoint> KeyboardMove(int iKey, Qt::KeyboardModifiers iModifiers)
{
    // Arrow keys of the number block carry the keypad flag; it is no modifier.
    if ((iModifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return std::nullopt;
    switch (iKey) {
    case Qt::Key_Left: return QPoint(-1, 0);
    case Qt::Key_Up: return QPoint(0, -1);
    case Qt::Key_Right: return QPoint(1, 0);
    case Qt::Key_Down: return QPoint(0, 1);
    default: return std::nullopt;
    }
}

QList<QRect> CornerSquares(const QRect& iObject)
{
    const int l = iObject.left();
    const int t = iObject.top();
    const int r = l + iObject.width();
    const int b = t + iObject.height();
    const QSize size(HandleSize, HandleSize);
    return {QRect(QPoint(l - 7, t - 7), size), QRect(QPoint(l - 7, b - 1), size), QRect(QPoint(r - 1, t - 7), size),
            QRect(QPoint(r - 1, b - 1), size)};
}

std::optional<QSize> OptimizedCardSize(const QList<QRect>& iObjects)
{
    if (iObjects.isEmpty())
        return std::nullopt;
    // The start value makes 100 by 100 the smallest card: an edge at 50 still gives 100, one at
    // 250 gives 260.
    int right = 90;
    int bottom = 90;
    for (const QRect& r : iObjects) {
        right = std::max(right, r.left() + r.width());
        bottom = std::max(bottom, r.top() + r.height());
    }
    return QSize(right + 10, bottom + 10);
}

} // namespace Design
