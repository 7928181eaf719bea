#pragma once
// Where a window goes when its size is restored from the settings: the rules
// of centring, of stored positions and of the frame a maximized window
// returns to. Screens are given as rectangles in desktop coordinates; sizes
// divide with truncation toward zero.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace Layout {

// The top left corner of a window of the size centred on the screen.
QPoint CentredFormPosition(const QRect& screen, const QSize& size);
// A centred window that starts neither left of nor above the screen, its
// size cut to the rest of the screen.
QRect CentredFormBounds(const QRect& screen, const QSize& size);
// Stored bounds stay where they are when they meet one of the screens;
// otherwise the window comes back centred on the primary screen.
QRect StoredFormBounds(const QRect& stored, const QRect& primaryScreen, const QList<QRect>& screens);
// The bounds a maximized window returns to when restored: 100 pixels in from
// the screen's top left corner, 100 pixels narrower and lower than the screen.
QRect MaximizedFormBounds(const QRect& screen);

} // namespace Layout
