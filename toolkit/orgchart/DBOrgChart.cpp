/*
 * Shows the rows of a dataset as a tree of boxes in a graphics scene and lets the user select,
 * fold, move and delete them. A data change marks the chart dirty and queues one rebuild:
 * ReadNodes copies the rows, Arrange lays them out and creates one item per placed box. Queries
 * call EnsureBuilt first, so they need not wait for the queued rebuild. Moving and deleting write
 * to the dataset, then read it again. The key -1 means "no box" throughout, so real keys must not
 * be negative.
 */
#include "toolkit/orgchart/DBOrgChart.h"

#include "core/util/LayoutColors.h"
#include "platform/forms/ViewDrag.h"
#include "platform/ib/DataSet.h"
#include "toolkit/orgchart/OrgChartLayout.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The data of a box dragged within its chart.
const QString NodeDragFormat = QStringLiteral("application/x-kelmar-orgchart-node");

// The "+"/"-" button under a box with boxes below it.
constexpr qreal ButtonSize = 10;

// Centred on the edge where the lines to the children start, so half of it overhangs. A box of 100
// x 60 at (0, 0) has its button at (45, 55), rotated at (95, 25). Painting and mouse presses both
// use this, so the button drawn is the button hit.
QRectF ButtonRect(const QRectF& box, bool rotated)
{
    return rotated ? QRectF(box.right() - ButtonSize / 2, box.center().y() - ButtonSize / 2, ButtonSize, ButtonSize)
                   : QRectF(box.center().x() - ButtonSize / 2, box.bottom() - ButtonSize / 2, ButtonSize, ButtonSize);
}

// Without a colour field the value is invalid and the box is white, as it is for a null colour.
QColor BoxColor(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QColor(Qt::white);
    return ColorToQColor(TColor(value.toLongLong()));
}

} // namespace

// One box: frame, colour, text and button, painted with the chart's options.
class TOrgChartBoxItem : public QGraphicsItem {
public:
    // Holds the key, not a pointer or index into the nodes, because those are replaced on each
    // build; paint() looks the node up again.
    TOrgChartBoxItem(TDBOrgChart* chart, int key, const QRectF& rect)
        : m_chart(chart), m_key(key), m_rect(rect)
    {
    }

    QRectF boundingRect() const override { return m_rect.adjusted(-3, -3, 3, ButtonSize / 2 + 3); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        // Paints what the last build read; painting never reads the dataset.
        const TOrgChartLayout& layout = m_chart->m_layout;
        const int index = m_chart->m_indexOf.value(m_key, -1);
        if (index < 0 || index >= m_chart->m_nodes.size())
            return;
        const auto& node = m_chart->m_nodes[index];
        const QColor fill = BoxColor(node.Color);
        painter->setRenderHint(QPainter::Antialiasing, false);
        // The frame is at least 1 wide even with LineWidth 0, which only switches off the
        // connecting lines in Arrange.
        painter->setPen(QPen(Qt::black, std::max(1, layout.LineWidth)));
        painter->setBrush(fill);
        painter->drawRect(m_rect);
        // Lighter edges at the top and left and darker ones at the bottom and right make the box
        // look raised.
        if (layout.Rect3D) {
            const QRectF inner = m_rect.adjusted(1.5, 1.5, -1.5, -1.5);
            painter->setPen(fill.lighter(150));
            painter->drawLine(inner.topLeft(), inner.topRight());
            painter->drawLine(inner.topLeft(), inner.bottomLeft());
            painter->setPen(fill.darker(150));
            painter->drawLine(inner.bottomLeft(), inner.bottomRight());
            painter->drawLine(inner.topRight(), inner.bottomRight());
        }
        // Picture() sets m_picture while it renders, which keeps the selection frame out of saved
        // images.
        if (!m_chart->m_picture && m_chart->m_selected == m_key) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(QApplication::palette().color(QPalette::Highlight), 2, Qt::DotLine));
            painter->drawRect(m_rect.adjusted(-2, -2, 2, 2));
        }
        QFont font = painter->font();
        font.setPointSize(std::max(1, layout.FontSize));
        font.setBold(layout.FontBold);
        painter->setFont(font);
        painter->setPen(Layout::IsDark(fill) ? Qt::white : Qt::black);
        int align = Qt::TextWordWrap;
        align |= layout.CenterH ? Qt::AlignHCenter : Qt::AlignLeft;
        align |= layout.CenterV ? Qt::AlignVCenter : Qt::AlignTop;
        QString text = node.Text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        painter->drawText(m_rect.adjusted(4, 3, -4, -3), align, text);

        // m_parents holds only keys that another row names as its parent, so a box without
        // children has no button. The horizontal stroke alone is the "-"; a collapsed box gets the
        // vertical one too, which makes it a "+".
        if (layout.Buttons && m_chart->m_parents.contains(m_key)) {
            const QRectF button = ButtonRect(m_rect, layout.Rotated);
            painter->setPen(Qt::black);
            painter->setBrush(Qt::white);
            painter->drawRect(button);
            const QPointF c = button.center();
            painter->drawLine(QPointF(button.left() + 2, c.y()), QPointF(button.right() - 2, c.y()));
            if (!m_chart->IsExpanded(m_key))
                painter->drawLine(QPointF(c.x(), button.top() + 2), QPointF(c.x(), button.bottom() - 2));
        }
    }

    int Key() const { return m_key; }
    QRectF Rect() const { return m_rect; }

private:
    TDBOrgChart* m_chart;
    int m_key;
    QRectF m_rect;
};

TDBOrgChart::TDBOrgChart(QWidget* parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this))
{
    // The chart's own size of a box.
    m_layout.NodeWidth = 100;
    m_layout.NodeHeight = 60;
    setScene(m_scene);
    setAcceptDrops(true);
    // Keeps a chart smaller than the window in the corner; the view would centre it otherwise.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(Qt::white);
    setFocusPolicy(Qt::StrongFocus);
}

TDBOrgChart::~TDBOrgChart()
{
    // QObject would cut these connections only in its own destructor, after the members here are
    // gone. Doing it now keeps a late signal from reaching a half-destroyed chart.
    for (const auto& c : m_connections)
        disconnect(c);
}

void TDBOrgChart::SetDataSet(TDataSet* iDataSet)
{
    // The previous dataset must be let go first, or its changes would go on rebuilding this chart.
    // The selection is left alone; ReadNodes drops it if the new rows do not have its key.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = iDataSet;
    if (iDataSet) {
        auto changed = [this] { Invalidate(); };
        // Changes of the data only mark the chart dirty, so many signals in a row cost one
        // rebuild. A move of the current row needs no rebuild and only shifts the selection.
        m_connections << connect(iDataSet, &TDataSet::dataReset, this, changed)
                      << connect(iDataSet, &TDataSet::rowsFetched, this, changed)
                      << connect(iDataSet, &TDataSet::rowChanged, this, changed)
                      << connect(iDataSet, &TDataSet::rowInserted, this, changed)
                      << connect(iDataSet, &TDataSet::rowRemoved, this, changed)
                      << connect(iDataSet, &TDataSet::currentChanged, this, [this](int row) { DataSetMoved(row); })
                      << connect(iDataSet, &QObject::destroyed, this, [this] {
                             // Cleared before Invalidate, since the rebuild must not read a
                             // dataset that is being destroyed.
                             m_dataSet = nullptr;
                             Invalidate();
                         });
    }
    Invalidate();
}

void TDBOrgChart::SetOrgChartLayout(const TOrgChartLayout& iLayout)
{
    m_layout = iLayout;
    Invalidate();
}

// Joins many changes into one build: three rows inserted in one go set the flag three times but
// queue a single timer, which fires once control is back in the event loop. With this as its
// context the timer does nothing after the chart is destroyed.
void TDBOrgChart::Invalidate()
{
    m_dirty = true;
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before building, so that a change arriving during the build can queue the next
        // one.
        m_rebuildQueued = false;
        EnsureBuilt();
    });
}

// Const because the const queries call it; the built state is treated as a cache. m_building stops
// a nested call, for instance from a query made while the rows are being read. With the dataset's
// controls disabled the chart stays dirty and keeps its old boxes until a later call.
void TDBOrgChart::EnsureBuilt() const
{
    auto* self = const_cast<TDBOrgChart*>(this);
    if (!m_dirty || m_building)
        return;
    // A dataset whose views are silenced is in the middle of a change.
    if (m_dataSet && m_dataSet->ControlsDisabled())
        return;
    self->m_building = true;
    self->ReadNodes();
    self->Arrange();
    // Cleared only after the build, so an Invalidate caused by fetching the rows is covered by
    // this build, and the timer it queued finds nothing to do.
    self->m_dirty = false;
    self->m_building = false;
}

// Builds at once instead of waiting for the timer, so the caller can use the new boxes right after
// it.
void TDBOrgChart::Reload()
{
    m_dirty = true;
    EnsureBuilt();
}

// Copies the rows in dataset order. Rows with a null key are skipped, and of several rows with the
// same key the first counts. From (1, null), (2, 1), (2, 5) and (3, 9) come the boxes 1, 2 under
// 1, and 3 with parent 9. As 9 has no row, m_parents holds only 1.
void TDBOrgChart::ReadNodes()
{
    m_nodes.clear();
    m_indexOf.clear();
    m_parents.clear();
    TDataSet* ds = m_dataSet;
    if (!ds || !ds->Active())
        return;
    ds->FetchAll();
    const TField* key = ds->FindField(KeyFieldName);
    if (!key)
        return;
    const TField* parent = ds->FindField(ParentFieldName);
    const TField* text = TextFieldName.isEmpty() ? nullptr : ds->FindField(TextFieldName);
    const TField* color = ColorFieldName.isEmpty() ? nullptr : ds->FindField(ColorFieldName);
    for (int row = 0; row < ds->RecordCount(); ++row) {
        const QVariant k = ds->RowValue(row, key->Index());
        if (!k.isValid() || k.isNull() || m_indexOf.contains(k.toInt()))
            continue;
        TNode node;
        node.Key = k.toInt();
        const QVariant p = parent ? ds->RowValue(row, parent->Index()) : QVariant();
        node.Parent = p.isValid() && !p.isNull() ? p.toInt() : -1;
        if (text)
            node.Text = ds->RowValue(row, text->Index()).toString();
        if (color)
            node.Color = ds->RowValue(row, color->Index());
        m_indexOf.insert(node.Key, int(m_nodes.size()));
        m_nodes << node;
    }
    // Needs a second pass, because a child's row may come before its parent's.
    for (const TNode& n : m_nodes)
        if (n.Parent != n.Key && m_indexOf.contains(n.Parent))
            m_parents.insert(n.Parent);
    if (!m_indexOf.contains(m_selected))
        m_selected = -1;
    // Without a valid selection the box of the dataset's current row takes over. No
    // SelectionChanged is emitted for this.
    if (m_selected < 0 && ds->CurrentRow() >= 0) {
        const QVariant k = ds->RowValue(ds->CurrentRow(), key->Index());
        if (k.isValid() && !k.isNull() && m_indexOf.contains(k.toInt()))
            m_selected = k.toInt();
    }
}

void TDBOrgChart::Arrange()
{
    // clear() deletes the items, so the pointers in m_items have to go with them. No item pointer
    // or iterator may be kept across a build.
    m_scene->clear();
    m_items.clear();
    QList<TOrgChartLayoutNode> nodes;
    for (const TNode& n : m_nodes)
        nodes << TOrgChartLayoutNode{n.Key, n.Parent, IsExpanded(n.Key)};
    TOrgChartLayoutOptions options;
    // A width or height below 10 is raised to 10, so no box can vanish.
    options.BoxSize = QSizeF(std::max(10, m_layout.NodeWidth), std::max(10, m_layout.NodeHeight));
    options.IndentX = m_layout.IndentX;
    options.IndentY = m_layout.IndentY;
    options.Rotated = m_layout.Rotated;
    // Boxes without a place in the result get no item, and IsShown, NodeRect and NodeAt then treat
    // them as not shown.
    const TOrgChartPlacement placement = LayoutOrgChart(nodes, options);

    // The lines first, so that the boxes lie on them.
    QPen pen(Qt::black, std::max(0, m_layout.LineWidth));
    if (m_layout.LineWidth > 0) {
        for (const TNode& n : m_nodes) {
            const auto child = placement.Boxes.constFind(n.Key);
            const auto parent = placement.Boxes.constFind(n.Parent);
            // No line when either end has no place, or when a row names itself as its parent.
            if (child == placement.Boxes.constEnd() || parent == placement.Boxes.constEnd() || n.Parent == n.Key)
                continue;
            QPainterPath path;
            if (m_layout.Rotated) {
                const QPointF from(parent->right(), parent->center().y());
                const QPointF to(child->left(), child->center().y());
                const qreal mid = (from.x() + to.x()) / 2;
                path.moveTo(from);
                path.lineTo(mid, from.y());
                path.lineTo(mid, to.y());
                path.lineTo(to);
            } else {
                // An elbow with its bend halfway between the levels. From a parent at (0, 0) and a
                // child at (150, 100), both 100 x 60, the line runs (50, 60), (50, 80), (200, 80),
                // (200, 100).
                const QPointF from(parent->center().x(), parent->bottom());
                const QPointF to(child->center().x(), child->top());
                const qreal mid = (from.y() + to.y()) / 2;
                path.moveTo(from);
                path.lineTo(from.x(), mid);
                path.lineTo(to.x(), mid);
                path.lineTo(to);
            }
            m_scene->addPath(path, pen);
        }
    }
    for (auto it = placement.Boxes.constBegin(); it != placement.Boxes.constEnd(); ++it) {
        auto* item = new TOrgChartBoxItem(this, it.key(), it.value());
        m_scene->addItem(item);
        m_items.insert(it.key(), item);
    }
    // Taken from the layout and not from the items, so fitting and pictures use exactly the size
    // that was laid out.
    m_scene->setSceneRect(QRectF(QPointF(0, 0), placement.Size));
    ApplyZoom();
}

void TDBOrgChart::ApplyZoom()
{
    if (m_layout.Zoom && !m_scene->sceneRect().isEmpty() && viewport()->width() > 0) {
        // The whole chart in the window, never larger than its own size.
        const QRectF r = m_scene->sceneRect();
        // A chart of 1000 x 600 in a window of 400 x 300 gives min(0.4, 0.5) = 0.4; one of 200 x
        // 100 would give 2 and is held at 1. m_zoom plays no part in this mode.
        const double fit = std::min(viewport()->width() / r.width(), viewport()->height() / r.height());
        setTransform(QTransform::fromScale(std::min(1.0, fit), std::min(1.0, fit)));
    } else {
        setTransform(QTransform::fromScale(m_zoom, m_zoom));
    }
}

void TDBOrgChart::SetZoomFactor(double iFactor)
{
    // Remembered even while the chart is fitted to the window, and applied once fitting is off.
    m_zoom = std::clamp(iFactor, 0.1, 8.0);
    ApplyZoom();
}

QList<int> TDBOrgChart::NodeKeys() const
{
    EnsureBuilt();
    QList<int> keys;
    for (const TNode& n : m_nodes)
        keys << n.Key;
    return keys;
}

bool TDBOrgChart::HasNode(int iKey) const
{
    EnsureBuilt();
    return m_indexOf.contains(iKey);
}

int TDBOrgChart::ParentOf(int iKey) const
{
    EnsureBuilt();
    const int i = m_indexOf.value(iKey, -1);
    if (i < 0)
        return -1;
    // A parent without a row, or the box itself, counts as no parent, so such a box is a top one.
    const int parent = m_nodes[i].Parent;
    return parent != iKey && m_indexOf.contains(parent) ? parent : -1;
}

// Keeps the dataset's order. Each call runs over all nodes, so walking a branch costs one full
// pass per box.
QList<int> TDBOrgChart::ChildrenOf(int iKey) const
{
    EnsureBuilt();
    QList<int> children;
    for (const TNode& n : m_nodes)
        if (n.Parent == iKey && n.Key != iKey)
            children << n.Key;
    return children;
}

QString TDBOrgChart::NodeText(int iKey) const
{
    EnsureBuilt();
    const int i = m_indexOf.value(iKey, -1);
    return i < 0 ? QString() : m_nodes[i].Text;
}

bool TDBOrgChart::IsShown(int iKey) const
{
    EnsureBuilt();
    return m_items.contains(iKey);
}

QRectF TDBOrgChart::NodeRect(int iKey) const
{
    EnsureBuilt();
    const auto it = m_items.constFind(iKey);
    return it == m_items.constEnd() ? QRectF() : (*it)->Rect();
}

int TDBOrgChart::NodeAt(const QPoint& iViewportPos) const
{
    EnsureBuilt();
    // The mouse position goes through the current zoom and scroll into the scene, where the boxes
    // have their unscaled size.
    const QPointF at = mapToScene(iViewportPos);
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        if ((*it)->Rect().contains(at))
            return it.key();
    return -1;
}

void TDBOrgChart::SetSelected(int iKey)
{
    EnsureBuilt();
    if (!m_indexOf.contains(iKey))
        iKey = -1;
    const bool changed = iKey != m_selected;
    m_selected = iKey;
    if (iKey >= 0 && m_dataSet && m_dataSet->Active()) {
        // Locate moves the dataset's current row, which comes back through currentChanged to
        // DataSetMoved; the flag keeps that echo from being taken for a move by someone else.
        m_locating = true;
        m_dataSet->Locate(KeyFieldName, iKey);
        m_locating = false;
    }
    // A box inside a collapsed branch has no item. It can still be selected, only without
    // scrolling to it.
    if (const auto it = m_items.constFind(iKey); it != m_items.constEnd())
        ensureVisible(*it, 8, 8);
    m_scene->update();
    // Emitted last, so a receiver finds the selection set and the dataset's move already tried.
    if (changed)
        emit SelectionChanged(iKey);
}

// The opposite direction to SetSelected: something else moved the dataset, and the selection
// follows. The key is read straight from the row, without a build and without scrolling.
void TDBOrgChart::DataSetMoved(int iRow)
{
    if (m_locating || !m_dataSet || iRow < 0)
        return;
    const TField* key = m_dataSet->FindField(KeyFieldName);
    if (!key)
        return;
    const QVariant k = m_dataSet->RowValue(iRow, key->Index());
    if (!k.isValid() || k.isNull() || k.toInt() == m_selected)
        return;
    m_selected = k.toInt();
    m_scene->update();
    emit SelectionChanged(m_selected);
}

void TDBOrgChart::Expand(int iKey, bool iRecursive)
{
    EnsureBuilt();
    m_collapsed.remove(iKey);
    // Without this, boxes further down keep their own folding and reappear as they were left.
    if (iRecursive)
        for (int key : Branch(iKey))
            m_collapsed.remove(key);
    // Folding goes through a full build, which also reads the dataset again.
    m_dirty = true;
    EnsureBuilt();
}

// A box comes after all boxes below it, which DeleteNode relies on: with 2 and 3 under 1, and 4
// under 2, the result for 1 is 4, 2, 3, 1.
QList<int> TDBOrgChart::Branch(int iKey) const
{
    // Depth first, the lowest boxes first; a circle of parents is cut.
    QList<int> order;
    QSet<int> seen{iKey};
    std::function<void(int)> collect = [&](int key) {
        for (int child : ChildrenOf(key))
            if (!seen.contains(child)) {
                // Marked before going down, which is what ends a circle: if 1 and 2 name each
                // other as parent, the branch of 1 is 2, 1.
                seen.insert(child);
                collect(child);
            }
        order << key;
    };
    collect(iKey);
    return order;
}

void TDBOrgChart::Collapse(int iKey)
{
    EnsureBuilt();
    m_collapsed.insert(iKey);
    // A selected box that disappears hands the selection to the collapsed one.
    if (m_selected >= 0 && IsBelow(m_selected, iKey))
        SetSelected(iKey);
    // Set only after the selection has moved, so SetSelected does not cause a build of its own.
    m_dirty = true;
    EnsureBuilt();
}

void TDBOrgChart::FullExpand()
{
    m_collapsed.clear();
    m_dirty = true;
    EnsureBuilt();
}

void TDBOrgChart::FullCollapse()
{
    EnsureBuilt();
    // Boxes at every depth are marked, so opening a top box later shows only its direct children.
    for (const TNode& n : m_nodes)
        m_collapsed.insert(n.Key);
    if (m_selected >= 0) {
        int top = m_selected;
        // The selected box would disappear, so the selection climbs to the top of its branch. The
        // guard ends the climb in a circle of parents after as many steps as there are boxes.
        for (int guard = 0; ParentOf(top) >= 0 && guard < m_nodes.size(); ++guard)
            top = ParentOf(top);
        m_selected = top;
    }
    m_dirty = true;
    EnsureBuilt();
}

bool TDBOrgChart::IsBelow(int iKey, int iAncestor) const
{
    // Walks up; a circle of parents ends the walk.
    int at = ParentOf(iKey);
    for (int steps = 0; at >= 0 && steps <= m_nodes.size(); ++steps) {
        if (at == iAncestor)
            return true;
        at = ParentOf(at);
    }
    return false;
}

// A negative iNewParent stands for the top level. A box cannot go under itself or under a box of
// its own branch, as that would close a circle: with 3 under 2 under 1, moving 1 to 3 is refused.
bool TDBOrgChart::CanMoveTo(int iKey, int iNewParent) const
{
    EnsureBuilt();
    if (!m_indexOf.contains(iKey))
        return false;
    if (iNewParent < 0)
        return true;
    return m_indexOf.contains(iNewParent) && iNewParent != iKey && !IsBelow(iNewParent, iKey);
}

bool TDBOrgChart::MoveNode(int iKey, int iNewParent)
{
    if (!m_dataSet || !CanMoveTo(iKey, iNewParent))
        return false;
    // Already in place counts as success, without a write or a signal. ParentOf gives -1 for a top
    // box, so moving one to the top level ends here.
    if (ParentOf(iKey) == iNewParent)
        return true;
    if (!m_dataSet->Locate(KeyFieldName, iKey))
        return false;
    m_dataSet->Edit();
    try {
        // The top level is written as -1, not as null; ReadNodes treats both as having no parent.
        m_dataSet->FieldByName(ParentFieldName)->SetValue(iNewParent < 0 ? -1 : iNewParent);
        m_dataSet->Post();
    } catch (...) {
        // Takes the row out of its edit state before the error goes on to the caller; the chart
        // has not changed yet.
        m_dataSet->Cancel();
        throw;
    }
    // Opens the new parent, or the moved box would vanish inside it.
    if (iNewParent >= 0)
        m_collapsed.remove(iNewParent);
    // Rebuilt before the signal, so a receiver already sees the box in its new place.
    Reload();
    emit NodeMoved(iKey);
    return true;
}

void TDBOrgChart::DeleteNode(int iKey)
{
    if (!m_dataSet || !HasNode(iKey))
        return;
    // The lowest boxes first, so that no row names a parent already gone.
    const QList<int> order = Branch(iKey);
    {
        // Keeps EnsureBuilt from building between the deletions. The block has to end before
        // Reload, which would otherwise find the controls still disabled and build nothing. The
        // branch was collected before it for the same reason.
        const TControlsOff off(m_dataSet);
        for (int key : order)
            if (m_dataSet->Locate(KeyFieldName, key))
                m_dataSet->Delete();
    }
    for (int key : order)
        m_collapsed.remove(key);
    if (order.contains(m_selected))
        m_selected = -1;
    Reload();
}

QImage TDBOrgChart::Picture(double iScale) const
{
    EnsureBuilt();
    const QRectF source = m_scene->sceneRect();
    // A scene of 300 x 200 at scale 2 gives 600 x 400 pixels. An empty chart still gets 1 x 1,
    // since nothing can be painted on an image without a size.
    const QSize size = (source.size() * iScale).toSize().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The white background belongs to the view and is not part of what the scene renders; a new
    // image's pixels are also undefined until filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    auto* self = const_cast<TDBOrgChart*>(this);
    self->m_picture = true;
    // Renders from the scene, so the view's zoom and scroll position do not matter, while
    // collapsed branches are missing from the picture.
    m_scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), source);
    self->m_picture = false;
    return image;
}

bool TDBOrgChart::SaveToFile(const QString& iFileName) const
{
    return !iFileName.isEmpty() && Picture().save(iFileName);
}

// ------------------------------------------------------------------ mouse

void TDBOrgChart::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    // Forgets an earlier press, so only a left press on a box can lead to a drag.
    m_pressed = -1;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    EnsureBuilt();
    const QPointF at = mapToScene(pos);
    // Buttons are tested before boxes, because half of each button lies on its box.
    if (m_layout.Buttons) {
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
            if (m_parents.contains(it.key()) && ButtonRect((*it)->Rect(), m_layout.Rotated).contains(at)) {
                // Folding rebuilds the scene and m_items with it, so the loop must not go on;
                // hence the return right after.
                IsExpanded(it.key()) ? Collapse(it.key()) : Expand(it.key());
                return;
            }
        }
    }
    const int key = NodeAt(pos);
    // The right button selects as well, so a command given after it meets the box under the mouse.
    // A press on empty space clears the selection.
    SetSelected(key);
    if (event->button() == Qt::LeftButton) {
        m_pressed = key;
        m_pressPos = pos;
    }
}

void TDBOrgChart::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed >= 0 && AllowMoving && IsDragStart(event, m_pressPos)) {
        const int key = m_pressed;
        // Reset before the drag starts, since StartDrag returns only when the drag is over and
        // later moves must not start another.
        m_pressed = -1;
        StartDrag(key);
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void TDBOrgChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int key = NodeAt(event->position().toPoint());
    if (key >= 0) {
        // Selected first, so receivers find the box selected when the signal arrives.
        SetSelected(key);
        emit NodeDoubleClicked(key);
    }
}

void TDBOrgChart::keyPressEvent(QKeyEvent* event)
{
    if (m_selected >= 0 && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        event->key() == Qt::Key_Plus ? Expand(m_selected) : Collapse(m_selected);
        return;
    }
    // Keys the chart does not use (the window's insert, change and delete
    // keys among them) reach the window.
    QGraphicsView::keyPressEvent(event);
}

void TDBOrgChart::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // 1.25 and 0.8 are reciprocal, so a step in and a step out give the old zoom again, unless
        // a limit of SetZoomFactor was hit in between.
        SetZoomFactor(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void TDBOrgChart::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The fitting scale depends on the window's size; a fixed zoom does not.
    if (m_layout.Zoom)
        ApplyZoom();
}

// ------------------------------------------------------------------- drags

void TDBOrgChart::StartDrag(int iKey)
{
    // The key travels as decimal text, and the drag takes over the data object. Nothing is moved
    // here: dropEvent does that while exec() is still running.
    auto* data = new QMimeData;
    data->setData(NodeDragFormat, QByteArray::number(iKey));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

// Used for moving and for dropping, so a drop is judged by the same rule as the hover before it.
bool TDBOrgChart::TakeDrag(QDropEvent* iEvent)
{
    const QMimeData* data = iEvent->mimeData();
    const int target = NodeAt(iEvent->position().toPoint());
    bool take = false;
    if (data->hasFormat(NodeDragFormat)) {
        // The same key would mean another row in another chart, so only this chart's own boxes are
        // taken. Over empty space the target is -1, which CanMoveTo accepts as the top level.
        take = iEvent->source() == this && AllowMoving
            && CanMoveTo(data->data(NodeDragFormat).toInt(), target);
    } else {
        take = AcceptsDrop && AcceptsDrop(data);
        // Foreign data selects the box under the mouse, because OnDrop gets only the data and the
        // selection is what names the target. Empty space clears it.
        if (take && target != m_selected)
            SetSelected(target);
    }
    if (take)
        iEvent->acceptProposedAction();
    else
        iEvent->ignore();
    return take;
}

// Entering decides only whether the chart takes such a drag at all: a box
// dragged out of the chart enters over itself, which is no place to drop
// it, and a drag refused on entering would reach no drop place at all.
void TDBOrgChart::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    const bool take = data->hasFormat(NodeDragFormat) ? event->source() == this && AllowMoving
                                                      : AcceptsDrop && AcceptsDrop(data);
    if (take)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDBOrgChart::dragMoveEvent(QDragMoveEvent* event) { TakeDrag(event); }

void TDBOrgChart::dropEvent(QDropEvent* event)
{
    // Tested again at the drop position; for foreign data this also sets the selection that OnDrop
    // meets.
    if (!TakeDrag(event))
        return;
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(NodeDragFormat))
        MoveNode(data->data(NodeDragFormat).toInt(), NodeAt(event->position().toPoint()));
    else if (OnDrop)
        OnDrop(data);
}
