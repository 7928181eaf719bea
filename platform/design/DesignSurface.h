#pragma once
// The design surface: a panel on which controls are laid out with the mouse.
// Its objects are ordinary child widgets that take no mouse input and no
// focus of their own; the surface finds the object under the mouse itself.
//
// - A press on the empty surface places a new object when a placing tool is
//   active (OnPlaceObject returns it), else starts a rubber band, which on
//   release selects every object with one of its eight handle points inside.
// - A press on an object selects it (a selected object keeps the whole
//   selection) and drags the selection; with Shift it toggles the object's
//   membership of the selection instead; a double click reports the object.
// - With exactly one object selected, eight black handles of 6 by 6 pixels
//   surround it; dragging one resizes the object (edges dragged past the
//   opposite one swap with it). Two or more selected objects get grey corner
//   squares instead.
// - Dragging, resizing and the rubber band follow the 10-pixel grid while
//   SnapToGrid is on; the grid's dots are painted while ShowGrid is on.
// - Ctrl with an arrow key moves the selection by one pixel (KeyMove; the
//   window hands its keys over).
#include "platform/design/DesignGeometry.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class TDesignSurface : public QWidget {
    Q_OBJECT
public:
    explicit TDesignSurface(QWidget* parent = nullptr);
    ~TDesignSurface() override;

    QColor Color() const { return m_color; }
    void SetColor(const QColor& iColor);
    bool ShowGrid() const { return m_showGrid; }
    void SetShowGrid(bool iOn);
    // Dragging, resizing and the rubber band follow the grid.
    bool SnapToGrid = true;

    // Places a new object at the point (card coordinates) when a placing tool
    // is active and returns it; null for the selection tool.
    std::function<QWidget*(const QPoint&)> OnPlaceObject;

    // The objects in the order they were added, and the selected ones.
    const QList<QWidget*>& Objects() const { return m_objects; }
    const QList<QWidget*>& SelectedObjects() const { return m_selected; }

    // Makes the control an object of the surface (its child, without mouse
    // input or focus) and appends it to the objects.
    void AddObject(QWidget* iObject);
    // Frees every object; the selection becomes empty.
    void ClearObjects();
    // Frees the selected objects; true when there were any.
    bool DeleteSelected();
    void SelectAll();
    void SetSelection(const QList<QWidget*>& iObjects);
    // Moves every selected object; true when there were any.
    bool MoveSelected(const QPoint& iDelta);
    // Ctrl with an arrow key: the selection moves by one pixel, without
    // snapping. True when the key was such a move.
    bool KeyMove(int iKey, Qt::KeyboardModifiers iModifiers);

    // The handles follow the selection: shown around a single selected
    // object, hidden otherwise.
    void UpdateHandles();
    QWidget* Handle(PointPosition iPosition) const { return m_handles[iPosition]; }
    // The rubber band as it is drawn now (empty when none).
    Design::TBand CurrentBand() const { return m_band.value_or(Design::TBand{}); }

    // The object at the point (card coordinates), the topmost one first.
    QWidget* ObjectAt(const QPoint& iPoint) const;

signals:
    // The user changed the layout (placed, moved, resized or deleted objects).
    void Changed();
    // A double click on an object.
    void ObjectDoubleClicked(QWidget* iObject);
    // The object whose geometry the status shows now; null for none.
    void ObjectShown(QWidget* iObject);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Gesture { None, Band, Drag, Resize };
    void HideHandles();
    std::optional<PointPosition> HandleAt(const QPoint& iPoint) const;
    void Press(const QPoint& iPoint, Qt::KeyboardModifiers iModifiers);
    void Move(const QPoint& iPoint);
    void Release();
    void UpdateCursor(const QPoint& iPoint);

    QColor m_color;
    bool m_showGrid = true;
    QList<QWidget*> m_objects;
    QList<QWidget*> m_selected;
    std::array<QWidget*, 8> m_handles{};

    Gesture m_gesture = Gesture::None;
    QPoint m_bandStart;
    std::optional<Design::TBand> m_band;
    QPoint m_dragOld;
    QPointer<QWidget> m_selObject;
    QRect m_resizeStart;
    PointPosition m_activeHandle = ppBR;
};
