/*
 * Pure rectangle arithmetic for placing windows; nothing here touches a widget or the settings.
 */
#include "core/layout/FormBounds.h"

#include <algorithm>

namespace Layout {

QPoint CentredFormPosition(const QRect& screen, const QSize& size)
{
    return screen.topLeft() + QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
}

QRect CentredFormBounds(const QRect& screen, const QSize& size)
{
    const int left = qMax((screen.width() - size.width()) / 2, 0);
    const int top = qMax((screen.height() - size.height()) / 2, 0);
    // Cuts only a window larger than the screen: 1200 x 600 on 1024 x 768 gives left 0, top 84,
    // width 1024 and height 600.
    const int width = left + size.width() > screen.width() ? screen.width() - left : size.width();
    const int height = top + size.height() > screen.height() ? screen.height() - top : size.height();
    return QRect(screen.left() + left, screen.top() + top, width, height);
}

QRect StoredFormBounds(const QRect& stored, const QRect& primaryScreen, const QList<QRect>& screens)
{
    // Any overlap is enough, so a window partly off the screens keeps its place.
    if (std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.intersects(stored); }))
        return stored;
    return QRect(CentredFormPosition(primaryScreen, stored.size()), stored.size());
}

QRect MaximizedFormBounds(const QRect& screen)
{
    // On 1024 x 768 at the origin this gives 924 x 668 at (100, 100), reaching the screen's right
    // and bottom edges.
    return QRect(screen.left() + 100, screen.top() + 100, screen.width() - 100, screen.height() - 100);
}

} // namespace Layout
