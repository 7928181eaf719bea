#pragma once
// An organisation chart bound to a dataset: one box per row, the key field
// naming the box, the parent field the box above it, the text field its
// (multi-line) text and the colour field its colour (a TColor). Boxes are
// laid out as a tree (OrgChartLayout.h), can be selected (the dataset
// follows to the box's row), expanded and collapsed (the "+"/"-" button
// under a box with boxes below it, or the keys + and -), zoomed (Ctrl and
// the mouse wheel, or the layout's zoom option: the whole chart in the
// window) and dragged: a box dropped on another box moves under it (the
// chart writes the parent field and posts the row), dropped beside the
// boxes to the top level. Drags from outside go to OnDrop when AcceptsDrop
// takes them; while any drag moves over the chart, the box under the mouse
// is selected.
//
// The chart reads its dataset again after every change of it, once the
// event loop turns or a caller asks the chart something; rows that change
// while the dataset's controls are disabled are read once they are enabled.
#include "platform/grid/Global_ViewLayout.h"

#include <QGraphicsView>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <functional>

class QMimeData;
class TDataSet;
class TOrgChartBoxItem;

class TDBOrgChart : public QGraphicsView, public TOrgChartLayoutControl {
    Q_OBJECT
public:
    explicit TDBOrgChart(QWidget* parent = nullptr);
    ~TDBOrgChart() override;

    // --- binding
    void SetDataSet(TDataSet* iDataSet);
    TDataSet* DataSet() const { return m_dataSet; }
    QString KeyFieldName = QStringLiteral("KEYFLD");
    QString ParentFieldName = QStringLiteral("PARFLD");
    QString TextFieldName;
    QString ColorFieldName;
    // Moving boxes by dragging them; off for a chart that must not change.
    bool AllowMoving = true;

    // --- the layout store and the options dialog
    QString LayoutComponentName() const override { return objectName(); }
    TOrgChartLayout OrgChartLayout() const override { return m_layout; }
    void SetOrgChartLayout(const TOrgChartLayout& iLayout) override;

    // --- boxes, in the dataset's order
    QList<int> NodeKeys() const;
    bool HasNode(int iKey) const;
    int ParentOf(int iKey) const; // -1 for a box on the top level
    QList<int> ChildrenOf(int iKey) const;
    QString NodeText(int iKey) const;
    // Whether a box is laid out (no box above it is collapsed).
    bool IsShown(int iKey) const;
    // The box's place in the chart; empty when it is not shown.
    QRectF NodeRect(int iKey) const;
    // The box at a point of the viewport; -1 where there is none.
    int NodeAt(const QPoint& iViewportPos) const;

    int Selected() const { return m_selected; }
    // Selects a box (-1: none) and makes its row the dataset's current one.
    void SetSelected(int iKey);

    bool IsExpanded(int iKey) const { return !m_collapsed.contains(iKey); }
    // The box, and with iRecursive every box below it.
    void Expand(int iKey, bool iRecursive = false);
    void Collapse(int iKey);
    void FullExpand();
    void FullCollapse();

    // --- changes written to the dataset
    // Whether a box may move under another one (-1: to the top level): not
    // under itself nor under a box below it.
    bool CanMoveTo(int iKey, int iNewParent) const;
    // Writes the new parent into the box's row and posts it; false when the
    // move is not allowed.
    bool MoveNode(int iKey, int iNewParent);
    // Deletes the box's row and those of every box below it.
    void DeleteNode(int iKey);

    // --- zoom
    double ZoomFactor() const { return m_zoom; }
    void SetZoomFactor(double iFactor);

    // --- pictures
    // The whole chart (every shown box, none selected) in the given scale.
    QImage Picture(double iScale = 1.0) const;
    // The picture into a file, its kind by the file's suffix (png, jpg,
    // bmp); false when it could not be written.
    bool SaveToFile(const QString& iFileName) const;

    // Outside drags: whether the chart takes the data, and what a drop on
    // it does (the box under the mouse is selected by then).
    std::function<bool(const QMimeData*)> AcceptsDrop;
    std::function<void(const QMimeData*)> OnDrop;

    // Reads the dataset again now.
    void Reload();

signals:
    void NodeDoubleClicked(int iKey);
    void SelectionChanged(int iKey);
    // A box moved by dragging (its row is posted).
    void NodeMoved(int iKey);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TOrgChartBoxItem;
    struct TNode {
        int Key = 0;
        int Parent = -1;
        QString Text;
        QVariant Color;
    };
    void Invalidate();
    void EnsureBuilt() const;
    void ReadNodes();
    void Arrange();
    void ApplyZoom();
    void DataSetMoved(int iRow);
    bool IsBelow(int iKey, int iAncestor) const;
    // The box and every box below it, the lowest first.
    QList<int> Branch(int iKey) const;
    // A drag over the chart: takes or refuses it, selecting the box under
    // the mouse.
    bool TakeDrag(QDropEvent* iEvent);
    void StartDrag(int iKey);

    TDataSet* m_dataSet = nullptr; // null again when the dataset is destroyed
    QList<QMetaObject::Connection> m_connections;
    QGraphicsScene* m_scene;
    QList<TNode> m_nodes;
    QHash<int, int> m_indexOf;
    QSet<int> m_parents; // boxes with boxes below them
    QHash<int, TOrgChartBoxItem*> m_items;
    QSet<int> m_collapsed;
    TOrgChartLayout m_layout;
    int m_selected = -1;
    bool m_dirty = true;
    bool m_building = false;
    bool m_locating = false;
    bool m_rebuildQueued = false;
    bool m_picture = false; // painting a picture: no selection
    double m_zoom = 1.0;
    int m_pressed = -1;
    QPoint m_pressPos;
};
