#pragma once
// What a screen reader is told of a table view's current cell. Qt's table
// views report a changed current cell to a listening reader, each view over
// the same selection model its own focus event (a grid and the fixed
// columns painted over it), numbered their way: every column of the model,
// a header row and a row header column counted. No reader listens in the
// tests (the offscreen desktop has none, and Qt keeps the events back): the
// events are made as Qt makes them and go through the program's handling.
#include "platform/grid/ItemViewAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QStringList>
#include <QTableView>

namespace KcTest {

// The texts of the cells the reader hears focused, in the order the views
// report them, for the view's current cell.
inline QStringList HeardFocus(QAbstractItemView* iView)
{
    QStringList heard;
    const QModelIndex current = iView->currentIndex();
    if (!current.isValid())
        return heard;
    QList<QTableView*> views;
    if (auto* table = qobject_cast<QTableView*>(iView))
        views << table;
    for (QTableView* other : iView->findChildren<QTableView*>())
        if (other->selectionModel() == iView->selectionModel())
            views << other;
    for (QTableView* view : views) {
        QAccessibleEvent event(view, QAccessible::Focus);
        event.setChild((current.row() + 1) * (current.model()->columnCount() + 1) + current.column() + 1);
        if (!ItemViewEventForReaders(&event))
            continue;
        QAccessibleInterface* cell = event.accessibleInterface();
        heard << (cell ? cell->text(QAccessible::Name) : QStringLiteral("(nothing)"));
    }
    return heard;
}

} // namespace KcTest
