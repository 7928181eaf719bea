/*
 * Recognises the start of a drag from a view's mouse events. The caller must pass the same point
 * each time, as moves are measured from the press stored in it.
 */
#include "platform/forms/ViewDrag.h"

#include <QApplication>
#include <QMouseEvent>

bool IsDragStart(const QEvent* iEvent, QPoint& ioPressPos)
{
    if (iEvent->type() == QEvent::MouseButtonPress) {
        ioPressPos = static_cast<const QMouseEvent*>(iEvent)->position().toPoint();
        return false;
    }
    if (iEvent->type() != QEvent::MouseMove)
        return false;
    const auto* move = static_cast<const QMouseEvent*>(iEvent);
    return (move->buttons() & Qt::LeftButton)
        && (move->position().toPoint() - ioPressPos).manhattanLength() >= QApplication::startDragDistance();
}
