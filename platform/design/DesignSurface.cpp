/*
 * Shows widgets as objects that can be selected, moved and resized with the mouse or keyboard. The
 * objects are made inert, so mouse events land on the surface: Press chooses a gesture, Move
 * carries it on and Release ends it. All of them work on the list of objects and on the selection,
 * which holds only members of that list. Changes of the selection are passed to the handles
 * through UpdateHandles, which also reports the single selected object, or none, by ObjectShown.
 * The calculations come from the Design functions.
 */
#include "platform/design/DesignSurface.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The control and everything inside it take neither the mouse nor the focus.
void MakeInert(QWidget* iWidget)
{
    iWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    iWidget->setFocusPolicy(Qt::NoFocus);
    // A focus policy is not inherited, so each widget inside needs its own.
    for (QWidget* child : iWidget->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        child->setFocusPolicy(Qt::NoFocus);
    }
}

Qt::CursorShape HandleCursor(PointPosition iPosition)
{
    switch (iPosition) {
    case ppT:
    case ppB: return Qt::SizeVerCursor;
    case ppL:
    case ppR: return Qt::SizeHorCursor;
    case ppTL:
    case ppBR: return Qt::SizeFDiagCursor;
    case ppTR:
    case ppBL: return Qt::SizeBDiagCursor;
    }
    return Qt::ArrowCursor;
}

const QColor GroupCornerColor(0x80, 0x80, 0x80);

} // namespace

TDesignSurface::TDesignSurface(QWidget* parent) : QWidget(parent), m_color(palette().color(QPalette::Button))
{
    setObjectName(QStringLiteral("PaintBox"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not clear the background with this attribute; paintEvent has to fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (PointPosition p : Design::AllPointPositions()) {
        auto* handle = new QWidget(this);
        handle->setObjectName(QStringLiteral("SelPoint%1").arg(int(p)));
        handle->setAutoFillBackground(true);
        QPalette black = handle->palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
            black.setColor(role, Qt::black);
        handle->setPalette(black);
        handle->resize(Design::HandleSize, Design::HandleSize);
        // A press on a handle goes through to the surface, where HandleAt finds the handle by its
        // geometry.
        handle->setAttribute(Qt::WA_TransparentForMouseEvents);
        handle->hide();
        m_handles[p] = handle;
    }
}

TDesignSurface::~TDesignSurface()
{
    // The objects go with the widget after this destructor: they must not
    // reach the lists any more.
    for (QWidget* object : m_objects) {
        disconnect(object, nullptr, this, nullptr);
        object->removeEventFilter(this);
    }
}

void TDesignSurface::SetColor(const QColor& iColor)
{
    m_color = iColor;
    update();
}

void TDesignSurface::SetShowGrid(bool iOn)
{
    m_showGrid = iOn;
    update();
}

void TDesignSurface::AddObject(QWidget* iObject)
{
    if (!iObject || m_objects.contains(iObject))
        return;
    if (iObject->parentWidget() != this)
        iObject->setParent(this);
    MakeInert(iObject);
    iObject->installEventFilter(this);
    // setParent hides a widget, so an object taken over from another parent has to be shown again.
    iObject->show();
    m_objects << iObject;
    // An object deleted from elsewhere leaves both lists by itself. When destroyed is emitted the
    // widget part is already gone, so the pointer is only compared, not used.
    connect(iObject, &QObject::destroyed, this, [this](QObject* gone) {
        m_objects.removeAll(static_cast<QWidget*>(gone));
        m_selected.removeAll(static_cast<QWidget*>(gone));
    });
    // The new object would otherwise lie above the handles, which are its siblings.
    for (QWidget* handle : m_handles)
        handle->raise();
}

void TDesignSurface::ClearObjects()
{
    // Deleting an object runs the destroyed handler, which changes the lists. The deletion
    // therefore walks a copy, and the members are emptied first so that nothing finds a
    // half-deleted object.
    const QList<QWidget*> objects = m_objects;
    m_objects.clear();
    m_selected.clear();
    qDeleteAll(objects);
    UpdateHandles();
    update();
}

bool TDesignSurface::DeleteSelected()
{
    // The same order as in ClearObjects: out of the lists first, then deleted. No Changed is
    // emitted; the result tells the caller whether there was something to delete.
    const QList<QWidget*> selected = m_selected;
    m_selected.clear();
    for (QWidget* object : selected)
        m_objects.removeAll(object);
    qDeleteAll(selected);
    update();
    UpdateHandles();
    return !selected.isEmpty();
}

void TDesignSurface::SelectAll() { SetSelection(m_objects); }

void TDesignSurface::SetSelection(const QList<QWidget*>& iObjects)
{
    m_selected.clear();
    // Widgets that are not objects of the surface and duplicates are dropped. The order given is
    // kept.
    for (QWidget* object : iObjects)
        if (m_objects.contains(object) && !m_selected.contains(object))
            m_selected << object;
    update();
    UpdateHandles();
}

bool TDesignSurface::MoveSelected(const QPoint& iDelta)
{
    // Moves only; repainting, handles and Changed are left to the callers. There is no limit at
    // the edges of the surface.
    for (QWidget* object : m_selected)
        object->move(object->pos() + iDelta);
    return !m_selected.isEmpty();
}

bool TDesignSurface::KeyMove(int iKey, Qt::KeyboardModifiers iModifiers)
{
    const std::optional<QPoint> delta = Design::KeyboardMove(iKey, iModifiers);
    if (!delta)
        return false;
    const bool moved = MoveSelected(*delta);
    update();
    UpdateHandles();
    if (moved)
        emit Changed();
    // A move key counts as handled even with nothing selected; Changed is emitted only when
    // something moved.
    return true;
}

void TDesignSurface::UpdateHandles()
{
    // No selection and a group are treated alike: handles hidden and ObjectShown with a null
    // pointer.
    if (m_selected.size() != 1) {
        HideHandles();
        return;
    }
    QWidget* object = m_selected.first();
    for (PointPosition p : Design::AllPointPositions()) {
        // Object and handles are children of the same surface, so the geometry needs no
        // conversion.
        m_handles[p]->setGeometry(Design::HandleRect(p, object->geometry()));
        m_handles[p]->show();
        m_handles[p]->raise();
    }
    emit ObjectShown(object);
}

void TDesignSurface::HideHandles()
{
    for (QWidget* handle : m_handles)
        handle->hide();
    emit ObjectShown(nullptr);
}

QWidget* TDesignSurface::ObjectAt(const QPoint& iPoint) const
{
    // Children are listed back to front.
    const QObjectList& children = this->children();
    // Going backwards finds the topmost object first. The handles are children too and are passed
    // over because they are not in m_objects.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* widget = qobject_cast<QWidget*>(*it);
        if (widget && widget->isVisibleTo(this) && m_objects.contains(widget) && widget->geometry().contains(iPoint))
            return widget;
    }
    return nullptr;
}

std::optional<PointPosition> TDesignSurface::HandleAt(const QPoint& iPoint) const
{
    // The order decides where handles overlap on a small object. With width 0 at left 50 the top
    // handle covers x 47 to 52 and the top left one 44 to 49, so a press at 48 takes the top one.
    for (PointPosition p : Design::AllPointPositions())
        if (m_handles[p]->isVisibleTo(this) && m_handles[p]->geometry().contains(iPoint))
            return p;
    return std::nullopt;
}

void TDesignSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, m_color);
    if (m_showGrid) {
        painter.setPen(Qt::black);
        const int step = Design::GridSize;
        // Rounds up to the first grid point inside the exposed area: 23 gives 32 / 10 * 10 = 30,
        // and 30 stays 30.
        const int x0 = (area.left() + step - 1) / step * step;
        const int y0 = (area.top() + step - 1) / step * step;
        for (int y = y0; y <= area.bottom(); y += step)
            for (int x = x0; x <= area.right(); x += step)
                painter.drawPoint(x, y);
    }
    // The corner squares mark a group of two or more, which has no handles; they are left out
    // while it is dragged.
    if (m_gesture != Gesture::Drag && m_selected.size() >= 2)
        for (QWidget* object : m_selected)
            for (const QRect& square : Design::CornerSquares(object->geometry()))
                painter.fillRect(square, GroupCornerColor);
    if (m_band && !m_band->IsEmpty()) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the width passed. A band from 10 to 41 is
        // drawn with width 30 and covers 10 to 40, within its excluded right edge.
        painter.drawRect(m_band->Left, m_band->Top, m_band->Right - m_band->Left - 1, m_band->Bottom - m_band->Top - 1);
    }
}

void TDesignSurface::Press(const QPoint& iPoint, Qt::KeyboardModifiers iModifiers)
{
    // Handles are tested before objects because they may lie over a neighbouring object.
    if (const std::optional<PointPosition> handle = HandleAt(iPoint); handle && !m_selected.isEmpty()) {
        m_gesture = Gesture::Resize;
        m_activeHandle = *handle;
        m_selObject = m_selected.first();
        m_resizeStart = m_selObject->geometry();
        // Override cursors form a stack; Release takes this one off again when the resize ends.
        QApplication::setOverrideCursor(Qt::CrossCursor);
        HideHandles();
        // A resize reports Changed here, once at its start; Move sends only ObjectShown for it.
        emit Changed();
        return;
    }
    if (QWidget* object = ObjectAt(iPoint)) {
        // Shift adds the object to the selection or takes it out and starts no gesture, so the
        // release that follows does nothing.
        if (iModifiers & Qt::ShiftModifier) {
            if (m_selected.contains(object))
                m_selected.removeAll(object);
            else
                m_selected << object;
            update();
            UpdateHandles();
            return;
        }
        // An object already selected keeps the whole selection, so that a group can be dragged by
        // any of its members.
        if (!m_selected.contains(object))
            m_selected = {object};
        m_gesture = Gesture::Drag;
        m_dragOld = iPoint;
        m_selObject = object;
        update();
        HideHandles();
        return;
    }
    // The empty surface: the focus leaves every control.
    setFocus(Qt::MouseFocusReason);
    // A callback that returns no widget lets the press go on as the start of a rubber band. A
    // placed object becomes the only selection and starts no gesture.
    if (OnPlaceObject) {
        if (QWidget* placed = OnPlaceObject(iPoint)) {
            AddObject(placed);
            m_selected = {placed};
            update();
            UpdateHandles();
            emit Changed();
            return;
        }
    }
    m_gesture = Gesture::Band;
    m_bandStart = iPoint;
    // Without a mouse move the band stays unset. Release then takes an empty one, which hits
    // nothing, so a click on the empty surface clears the selection.
    m_band.reset();
}

void TDesignSurface::Move(const QPoint& iPoint)
{
    switch (m_gesture) {
    case Gesture::None: UpdateCursor(iPoint); break;
    case Gesture::Band: {
        const Design::TBand old = m_band.value_or(Design::TBand{});
        m_band = Design::RubberBand(m_bandStart, iPoint, SnapToGrid);
        // The old and the new area are both repainted, otherwise traces of the earlier outline
        // would remain.
        update(QRect(old.Left, old.Top, old.Right - old.Left, old.Bottom - old.Top).adjusted(-1, -1, 1, 1));
        update(QRect(m_band->Left, m_band->Top, m_band->Right - m_band->Left, m_band->Bottom - m_band->Top)
                   .adjusted(-1, -1, 1, 1));
        break;
    }
    case Gesture::Drag: {
        int oldX = m_dragOld.x();
        int oldY = m_dragOld.y();
        const int dy = Design::DragStep(iPoint.y(), oldY, SnapToGrid);
        const int dx = Design::DragStep(iPoint.x(), oldX, SnapToGrid);
        // The old point advances only by the steps made, so each axis keeps its own remainder for
        // the next move.
        m_dragOld = {oldX, oldY};
        if (dx != 0 || dy != 0) {
            MoveSelected({dx, dy});
            update();
            emit Changed();
        }
        if (m_selObject)
            emit ObjectShown(m_selObject);
        break;
    }
    case Gesture::Resize:
        if (m_selObject) {
            // Each move calculates from the geometry at the press, not from the current one.
            // Rounding does not add up, and dragging back over the opposite edge undoes the swap.
            m_selObject->setGeometry(Design::Resized(m_resizeStart, m_activeHandle, iPoint, SnapToGrid));
            emit ObjectShown(m_selObject);
        }
        break;
    }
}

void TDesignSurface::Release()
{
    const Gesture gesture = m_gesture;
    // The gesture ends before the signals of UpdateHandles go out, so a receiver finds the surface
    // at rest.
    m_gesture = Gesture::None;
    if (gesture == Gesture::Band) {
        const Design::TBand band = m_band.value_or(Design::TBand{});
        m_band.reset();
        m_selected.clear();
        for (QWidget* object : m_objects)
            if (Design::BandSelects(band, object->geometry()))
                m_selected << object;
        update();
    } else if (gesture == Gesture::Drag) {
        // Brings back the corner squares that paintEvent leaves out during a drag.
        update();
    } else if (gesture == Gesture::Resize) {
        QApplication::restoreOverrideCursor();
    }
    m_selObject = nullptr;
    UpdateHandles();
}

void TDesignSurface::UpdateCursor(const QPoint& iPoint)
{
    const std::optional<PointPosition> handle = HandleAt(iPoint);
    if (handle)
        setCursor(HandleCursor(*handle));
    else
        unsetCursor();
}

void TDesignSurface::mousePressEvent(QMouseEvent* event)
{
    // A further left press during a running gesture is ignored, so its start values are not
    // overwritten.
    if (event->button() == Qt::LeftButton && m_gesture == Gesture::None)
        Press(event->position().toPoint(), event->modifiers());
    event->accept();
}

void TDesignSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The first click of the pair started a gesture and ended it again.
    if (m_gesture != Gesture::None)
        Release();
    const QPoint point = event->position().toPoint();
    if (HandleAt(point))
        return;
    if (QWidget* object = ObjectAt(point)) {
        emit ObjectDoubleClicked(object);
        // The handles are placed anew because a receiver of the signal may have changed the object
        // or the selection.
        UpdateHandles();
    } else {
        // Qt sends a double click in place of the second press, so on the empty surface it is
        // treated as a normal press; otherwise every second quick click would be lost.
        Press(point, event->modifiers());
    }
}

void TDesignSurface::mouseMoveEvent(QMouseEvent* event)
{
    Move(event->position().toPoint());
    event->accept();
}

void TDesignSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_gesture != Gesture::None)
        Release();
    event->accept();
}

bool TDesignSurface::eventFilter(QObject* watched, QEvent* event)
{
    // Controls that an object makes later (the buttons of an option group)
    // are as inert as the object.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        // At ChildAdded the child's own constructor may still be running and set a focus policy
        // afterwards; ChildPolished comes later and makes the child inert again. The event itself
        // is passed on.
        auto* object = qobject_cast<QWidget*>(watched);
        if (object && m_objects.contains(object))
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                MakeInert(child);
    }
    return QWidget::eventFilter(watched, event);
}
