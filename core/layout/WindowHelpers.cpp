/*
 * Small stateless helpers that act on the window or tab widget they are given, or count the
 * application's top-level windows.
 */
#include "core/layout/WindowHelpers.h"

#include "core/layout/FormBounds.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace Layout {

void SelectVisibleTab(QTabWidget* pages, QWidget* defaultPage, bool fromLast)
{
    if (!pages || pages->count() == 0)
        return;
    const int n = pages->count();
    for (int k = 0; k < n; ++k) {
        const int i = fromLast ? n - 1 - k : k;
        if (pages->isTabVisible(i)) {
            pages->setCurrentIndex(i);
            return;
        }
    }
    // Reached only when every tab is hidden.
    if (defaultPage)
        pages->setCurrentWidget(defaultPage);
    else
        pages->setCurrentIndex(0);
}

void CentreOnScreen(QWidget* iForm)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        iForm->move(CentredFormPosition(screen->geometry(), iForm->size()));
}

void MaximizedKey(QWidget* iForm)
{
    if (!iForm)
        return;
    const Qt::WindowStates state = iForm->windowState();
    // The active flag is part of the state, so a normal window in front reports WindowActive. Any
    // other state, minimized and full screen included, returns to normal.
    if (state == Qt::WindowNoState || state == Qt::WindowActive)
        iForm->setWindowState(Qt::WindowMaximized);
    else
        iForm->setWindowState(Qt::WindowNoState);
}

int SetFormOffset(const QMetaObject& iClass)
{
    const auto windows = QApplication::topLevelWidgets();
    // Compares the exact class, so derived classes do not count, but hidden windows do. Three
    // windows and a caption of 30 pixels give 60.
    const auto count = std::count_if(windows.begin(), windows.end(),
                                     [&](const QWidget* w) { return w->metaObject() == &iClass; });
    if (count < 2)
        return 0;
    return int(count - 1) * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

} // namespace Layout
