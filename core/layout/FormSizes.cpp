/*
 * Saves and restores the size, position and state of windows and dock widgets in the settings
 * store. Each window or dock has a section, and the read and write functions must agree on its
 * value names. Reading passes a default for every value, so a first start without stored values
 * works the same way: windows fall back to a computed first size and a centred position, docks to
 * their present state. The placing rules themselves come from FormBounds.
 */
#include "core/layout/FormSizes.h"
#include "platform/registry/Registry.h"

#include "core/layout/FormBounds.h"
#include "core/settings/Global_Settings.h"

#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QWidget>

namespace Layout {

namespace {

// The full geometry of the primary screen, with a fixed 1024 x 768 when there is no screen, so the
// arithmetic that follows has a usable rectangle.
QRect PrimaryScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QList<QRect> ScreenRects()
{
    QList<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens())
        rects.append(screen->geometry());
    return rects;
}

// The object name is the key: renaming a dock widget loses its stored values, and two docks with
// the same name would share them.
QString DockSection(const QDockWidget* dockSite) { return QStringLiteral("DockSite\\") + dockSite->objectName(); }

} // namespace

QString FormSection(const QWidget* iForm) { return QStringLiteral("Forms\\") + iForm->objectName(); }

// An explicit resize wins; otherwise the result is the largest of the layout's hints, the minimum
// size and the present size, taken separately for width and height. A scroll area raises it to at
// least FirstWorkingSize, but only one that is not hidden within this window. isVisibleTo is used
// because the window itself may not be shown yet, and the window() check leaves out areas inside
// child windows.
QSize FirstFormSize(const QWidget* iForm)
{
    // The size the window's class gave it.
    if (iForm->testAttribute(Qt::WA_Resized))
        return iForm->size();
    // What its layout asks for, and never less than the window has (a window
    // without a parent starts at Qt's default size, one with a parent tiny).
    const QSize layout = iForm->sizeHint()
                             .expandedTo(iForm->minimumSizeHint())
                             .expandedTo(iForm->minimumSize())
                             .expandedTo(iForm->size());
    // A grid, tree, editor or calendar: its layout would ask only for the
    // least size of the control.
    for (const QAbstractScrollArea* area : iForm->findChildren<QAbstractScrollArea*>())
        if (area->isVisibleTo(iForm) && area->window() == iForm)
            return layout.expandedTo(FirstWorkingSize);
    return layout;
}

// Applies the stored placing to the window and returns the stored "FunctionPanel" flag, true when
// nothing is stored; showing the panel is left to the caller. With iCenterForm the stored position
// is not read, only the size. Visibility is touched only with iCheckVisible.
bool ReadFormSize(QWidget* iForm, const QString& iSection, bool iCenterForm, bool iCheckVisible)
{
    const QRect screen = PrimaryScreenRect();
    // Read before the state is reset below, as it is the default for a window without a stored
    // "Maximized" value.
    const bool wasMaximized = iForm->windowState().testFlag(Qt::WindowMaximized);

    auto reg = OpenRegistry();
    const QSize first = FirstFormSize(iForm);
    const int height = ReadRegInteger(*reg, iSection, QStringLiteral("Height"), first.height());
    const int width = ReadRegInteger(*reg, iSection, QStringLiteral("Width"), first.width());
    const QSize size(width, height);
    QRect bounds;
    if (iCenterForm) {
        bounds = CentredFormBounds(screen, size);
    } else {
        // Default for a missing position: an 800 x 600 window on a 1024 x 768 screen starts at
        // (112, 84).
        const QPoint centred = CentredFormPosition(screen, size);
        const int top = ReadRegInteger(*reg, iSection, QStringLiteral("Top"), centred.y());
        const int left = ReadRegInteger(*reg, iSection, QStringLiteral("Left"), centred.x());
        // A position on a screen that is no longer there comes back onto
        // the primary screen.
        bounds = StoredFormBounds(QRect(QPoint(left, top), size), screen, ScreenRects());
    }

    const bool maximized = ReadRegBool(*reg, iSection, QStringLiteral("Maximized"), wasMaximized);
    // Move and resize have to act on a normal window, so that these bounds are what it returns to
    // after being maximized. The maximized state is therefore set only after them.
    iForm->setWindowState(Qt::WindowNoState);
    // Replaces the bounds worked out above, so a stored size and position have no effect on a
    // maximized window.
    if (maximized)
        bounds = MaximizedFormBounds(screen);
    iForm->move(bounds.topLeft());
    iForm->resize(bounds.size());
    if (maximized)
        iForm->setWindowState(Qt::WindowMaximized);
    if (iCheckVisible)
        iForm->setVisible(ReadRegBool(*reg, iSection, QStringLiteral("Visible"), true));
    return ReadRegBool(*reg, iSection, QStringLiteral("FunctionPanel"), true);
}

void WriteFormSize(QWidget* iForm, const QString& iSection, bool iFunctionPanel)
{
    const bool maximized = iForm->windowState().testFlag(Qt::WindowMaximized);
    auto reg = OpenRegistry();
    // x() and y() include the window frame while width() and height() do not; ReadFormSize applies
    // them with move() and resize(), which count the same way, so the window does not drift by its
    // frame with each save and restore.
    WriteRegInteger(*reg, iSection, QStringLiteral("Top"), iForm->y());
    WriteRegInteger(*reg, iSection, QStringLiteral("Left"), iForm->x());
    WriteRegInteger(*reg, iSection, QStringLiteral("Height"), iForm->height());
    WriteRegInteger(*reg, iSection, QStringLiteral("Width"), iForm->width());
    WriteRegBool(*reg, iSection, QStringLiteral("FunctionPanel"), iFunctionPanel);
    WriteRegBool(*reg, iSection, QStringLiteral("Maximized"), maximized);
    WriteRegBool(*reg, iSection, QStringLiteral("Visible"), iForm->isVisible());
    CloseRegistry(*reg);
}

// Values that are not stored default to the dock's present state, which leaves it as it is. The
// tab widget is optional.
void ReadDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl)
{
    if (!iFloatDockSite)
        return;
    const QString section = DockSection(iFloatDockSite);
    auto reg = OpenRegistry();
    iFloatDockSite->setVisible(ReadRegBool(*reg, section, QStringLiteral("Visible"), iFloatDockSite->isVisible()));
    const QRect r = iFloatDockSite->geometry();
    const int top = ReadRegInteger(*reg, section, QStringLiteral("Top"), r.top());
    const int left = ReadRegInteger(*reg, section, QStringLiteral("Left"), r.left());
    const int height = ReadRegInteger(*reg, section, QStringLiteral("Height"), r.height());
    const int width = ReadRegInteger(*reg, section, QStringLiteral("Width"), r.width());
    // A docked widget gets its place from the main window's layout, so the stored geometry is
    // applied only while it floats.
    if (iFloatDockSite->isFloating())
        iFloatDockSite->setGeometry(left, top, width, height);
    if (iPageControl)
        iPageControl->setCurrentIndex(
            ReadRegInteger(*reg, section, QStringLiteral("ActivePage"), iPageControl->currentIndex()));
}

void WriteDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl)
{
    if (!iFloatDockSite)
        return;
    const QString section = DockSection(iFloatDockSite);
    // geometry() leaves out the window frame, matching the setGeometry() call in ReadDockSize.
    const QRect r = iFloatDockSite->geometry();
    auto reg = OpenRegistry();
    WriteRegBool(*reg, section, QStringLiteral("Visible"), iFloatDockSite->isVisible());
    WriteRegInteger(*reg, section, QStringLiteral("Top"), r.top());
    WriteRegInteger(*reg, section, QStringLiteral("Left"), r.left());
    WriteRegInteger(*reg, section, QStringLiteral("Height"), r.height());
    WriteRegInteger(*reg, section, QStringLiteral("Width"), r.width());
    // Without a tab widget an "ActivePage" value stored earlier is left untouched.
    if (iPageControl)
        WriteRegInteger(*reg, section, QStringLiteral("ActivePage"), iPageControl->currentIndex());
    CloseRegistry(*reg);
}

} // namespace Layout
