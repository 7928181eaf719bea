/*
 * Shows the flat rows of a dataset as a tree linked by a key field and a parent field. In
 * TTreeListModel a node is known by its dataset row, which is also the internal id of its indexes;
 * Build makes the whole tree within a reset, and Append adds rows fetched later in blocks, holding
 * back those whose parent has not been read. TTreeList owns both the dataset model and the tree
 * model, hands column changes to them in that order, then brings its header in line. It remembers
 * expanded nodes by key, since row numbers may change with a reload.
 */
#include "platform/grid/TreeList.h"

#include "platform/forms/Messages.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace {
bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }
// Keys are compared as text, so a number 5 matches a string "5", and null is the same as an empty
// key.
QString KeyText(const QVariant& v) { return IsNull(v) ? QString() : v.toString(); }
} // namespace

// ------------------------------------------------------------ TTreeListModel

TTreeListModel::TTreeListModel(TGridColumnsHost* columns, QObject* parent)
    : QAbstractProxyModel(parent), m_host(columns)
{
}

void TTreeListModel::setSourceModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    beginResetModel();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // The build at the end of the source's reset reads everything anew, so a rebuild still
            // queued is dropped.
            m_rebuildQueued = false;
            beginResetModel();
            // Until modelReset arrives, the row and data handlers below do nothing, as the nodes
            // no longer match the source.
            m_inReset = true;
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            Build();
            m_inReset = false;
            endResetModel();
            // Sent after endResetModel, so that a listener finds the finished tree.
            EmitIfAllRead();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            if (m_inReset)
                return;
            // Rows read in stages come at the end.
            const TDataSet* ds = DataSet();
            // With 100 nodes, rows from 100 on are appended. A row inserted at 40 would renumber
            // those after it, and nodes are known by row number, so that takes a rebuild. The same
            // goes for removed rows.
            if (m_staged && !m_rebuildQueued && first == int(m_nodes.size()) && ds && !ds->Editing())
                Append(first, last);
            else
                Rebuild();
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            if (!m_inReset)
                Rebuild();
        });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
            if (m_inReset || !tl.isValid())
                return;
            TDataSet* ds = DataSet();
            const TField* key = ds ? ds->FindField(m_keyField) : nullptr;
            const TField* parentKey = ds ? ds->FindField(m_parentField) : nullptr;
            for (int r = tl.row(); r <= br.row() && r < int(m_nodes.size()); ++r) {
                const Node& n = m_nodes[size_t(r)];
                // A new key or parent key means another place in the tree. The move waits for the
                // queued rebuild, while the changed cells are still reported at once below.
                if ((key && KeyText(ds->RowValue(r, key->Index())) != n.Key)
                    || (parentKey && KeyText(ds->RowValue(r, parentKey->Index())) != n.ParentKey))
                    QueueRebuild();
                const QModelIndex first = IndexOfDataSetRow(r, 0);
                // A waiting row has no index and is passed over.
                if (first.isValid())
                    emit dataChanged(first, IndexOfDataSetRow(r, columnCount() - 1));
            }
            // The changed value may belong to a sorted column, and then the order of siblings
            // changes too.
            if (!m_host->SortedColumns().isEmpty())
                QueueRebuild();
        });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
            if (columnCount() > 0)
                emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        });
    }
    // Build fetches rows, and the source may report them while it runs; the flag keeps the
    // handlers above from starting an append or a second build inside it.
    m_inReset = true;
    Build();
    m_inReset = false;
    endResetModel();
    EmitIfAllRead();
}

TDataSetModel* TTreeListModel::DataModel() const { return qobject_cast<TDataSetModel*>(sourceModel()); }

TDataSet* TTreeListModel::DataSet() const
{
    const TDataSetModel* m = DataModel();
    return m ? m->DataSet() : nullptr;
}

void TTreeListModel::SetTreeFields(const QString& keyField, const QString& parentField, const QVariant& rootValue)
{
    m_keyField = keyField;
    m_parentField = parentField;
    m_rootValue = rootValue;
    Rebuild();
}

void TTreeListModel::SetEditing(bool on) { m_editing = on; }

void TTreeListModel::ColumnsChanged()
{
    LabelFieldsByColumns(m_host);
    // Holds what the build depends on: the columns in order with their names, fields and sorting.
    // A new width, caption or visibility leaves it equal to the one Build stored, and then the
    // headers are refreshed without a reset that would close nodes and drop the current cell.
    QString signature;
    for (const TGridColumn* c : m_host->Columns())
        signature +=
            QStringLiteral("%1=%2:%3:%4;").arg(c->Name(), c->FieldName).arg(int(c->SortOrder)).arg(c->SortIndex);
    if (signature != m_signature)
        Rebuild();
    else if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TTreeListModel::SourceColumn(int column) const
{
    // -1 stands for a column without a dataset field as well as for a number out of range.
    return column >= 0 && column < int(m_sourceColumns.size()) ? m_sourceColumns[size_t(column)] : -1;
}

void TTreeListModel::Rebuild()
{
    // Within a reset of the source (its columns taken again) the rows come
    // with its end.
    const bool sourceReset = m_inReset;
    m_rebuildQueued = false;
    beginResetModel();
    m_inReset = true;
    Build();
    // Put back to what it was, not simply cleared, because this call may itself lie inside a reset
    // of the source.
    m_inReset = sourceReset;
    endResetModel();
    if (!sourceReset)
        EmitIfAllRead();
}

void TTreeListModel::EmitIfAllRead()
{
    const TDataSet* ds = DataSet();
    // While blocks are still to come nothing is sent here; Append sends the signal after the last
    // one.
    if (ds && ds->Active() && ds->AllFetched())
        emit AllRowsRead();
}

void TTreeListModel::QueueRebuild()
{
    if (m_rebuildQueued)
        return;
    // Many changes in one turn of the event loop thus lead to one rebuild, made after the signal
    // that reported them has been dealt with.
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        const TDataSet* ds = DataSet();
        // A reset or a direct Rebuild in the meantime has cleared the flag and done the work
        // already.
        if (!m_rebuildQueued)
            return;
        // A record being edited is put in its place once it is posted.
        if (ds && ds->Editing()) {
            // Cleared first, or QueueRebuild would return at once and the rebuild would be lost.
            // The check then repeats each turn until the edit ends.
            m_rebuildQueued = false;
            QueueRebuild();
            return;
        }
        Rebuild();
    });
}

void TTreeListModel::Build()
{
    // Fields come with the first open: those without a label of their own
    // are named as the columns name them.
    LabelFieldsByColumns(m_host);
    // These containers refer to rows by number or depend on the columns, so nothing of the former
    // tree may stay in them.
    m_nodes.clear();
    m_roots.clear();
    m_sourceColumns.clear();
    m_signature.clear();
    m_rowOfKey.clear();
    m_waiting.clear();
    m_sortKeys.clear();
    for (const TGridColumn* c : m_host->Columns())
        m_signature +=
            QStringLiteral("%1=%2:%3:%4;").arg(c->Name(), c->FieldName).arg(int(c->SortOrder)).arg(c->SortIndex);
    const TDataSetModel* dm = DataModel();
    // Columns without a field get -1, not a gap, so that positions here stay equal to column
    // numbers.
    for (const TGridColumn* c : m_host->Columns())
        m_sourceColumns.push_back(dm && !c->FieldName.isEmpty() ? dm->ColumnOf(c->FieldName) : -1);

    TDataSet* ds = DataSet();
    // A closed dataset gives an empty tree, but the columns are mapped by now and the header can
    // be shown.
    if (!ds || !ds->Active())
        return;
    for (const TGridColumn* c : m_host->SortedColumns())
        if (const TField* f = c->Field())
            m_sortKeys.emplace_back(f->Index(), c->SortOrder == TGridSortOrder::Descending);
    // A tree needs every row, or in stages the first ones (the rest come
    // in blocks, see Append).
    if (!m_staged)
        ds->FetchAll();
    else if (ds->RecordCount() < FirstStageRows)
        ds->FetchMore(FirstStageRows - ds->RecordCount());
    // Asked after the fetch above, which may have reached the end of the data.
    const bool partial = !ds->AllFetched();
    const int n = ds->RecordCount();
    m_nodes.resize(size_t(n));
    // Every key is read before the first parent is looked up, as a parent may stand after its
    // child in the dataset.
    for (int r = 0; r < n; ++r)
        ReadNode(r);
    for (int r = 0; r < n; ++r) {
        Node& node = m_nodes[size_t(r)];
        node.Parent = ParentRowOf(r);
        // Read so far, a parent may still come.
        if (node.Parent == Waiting && !partial)
            node.Parent = -1;
    }
    // A chain of parents that comes back to itself is cut at the node.
    for (int r = 0; r < n; ++r) {
        int p = m_nodes[size_t(r)].Parent;
        // If row 2 has parent 5 and row 5 has parent 2, the walk from 2 comes back to 2, which
        // becomes a root, and 5 stays its child. The limit on steps ends the walk for a row that
        // hangs below such a circle without being part of it.
        for (int steps = 0; p >= 0 && steps <= n; ++steps) {
            if (p == r) {
                m_nodes[size_t(r)].Parent = -1;
                break;
            }
            p = m_nodes[size_t(p)].Parent;
        }
    }
    // Nodes below a waiting one wait with it.
    if (partial)
        for (int r = 0; r < n; ++r) {
            // Circles are cut by now, so the walk ends at a root or at a waiting node. If 4 waits
            // and 7 is its child, 7 must wait as well, or it would be listed under a node that has
            // no index.
            int p = m_nodes[size_t(r)].Parent;
            for (int steps = 0; p >= 0 && steps <= n; ++steps)
                p = m_nodes[size_t(p)].Parent;
            if (p == Waiting && m_nodes[size_t(r)].Parent != Waiting)
                m_nodes[size_t(r)].Parent = Waiting;
        }
    for (int r = 0; r < n; ++r) {
        const int p = m_nodes[size_t(r)].Parent;
        // Filed under the key it waits for, which is how Append finds it once the row with that
        // key is in the tree.
        if (p == Waiting)
            m_waiting[m_nodes[size_t(r)].ParentKey].push_back(r);
        else
            (p < 0 ? m_roots : m_nodes[size_t(p)].Children).push_back(r);
    }
    // Siblings in the order of the sorted columns.
    const auto sortRows = [&](std::vector<int>& rows) {
        // Rows were added in dataset order, and the stable sort keeps that order among equals.
        // InsertPosition relies on this.
        if (!m_sortKeys.empty())
            std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return SortsBefore(a, b); });
    };
    sortRows(m_roots);
    // Position is a node's place among its siblings. Kept up to date, it lets an index be made
    // without a search through them.
    for (int i = 0; i < int(m_roots.size()); ++i)
        m_nodes[size_t(m_roots[size_t(i)])].Position = i;
    for (Node& node : m_nodes) {
        sortRows(node.Children);
        for (int i = 0; i < int(node.Children.size()); ++i)
            m_nodes[size_t(node.Children[size_t(i)])].Position = i;
    }
    if (partial)
        QueueFetch();
}

void TTreeListModel::ReadNode(int row)
{
    const TDataSet* ds = DataSet();
    const TField* key = ds->FindField(m_keyField);
    const TField* parentKey = ds->FindField(m_parentField);
    Node& node = m_nodes[size_t(row)];
    // Without a key field the row number serves as the key.
    node.Key = key ? KeyText(ds->RowValue(row, key->Index())) : QString::number(row);
    node.ParentKey = parentKey ? KeyText(ds->RowValue(row, parentKey->Index())) : QString();
    // The first row with a key owns it: if rows 3 and 8 both have key 12, the children of 12 go
    // under row 3. Empty keys are left out, so no row can be found as a parent by them.
    if (!node.Key.isEmpty() && !m_rowOfKey.contains(node.Key))
        m_rowOfKey.insert(node.Key, row);
}

int TTreeListModel::ParentRowOf(int row) const
{
    const Node& node = m_nodes[size_t(row)];
    // A row is a root if its parent key is empty or equals the root value as text, and also if it
    // names itself, as checked below.
    if (node.ParentKey.isEmpty() || node.ParentKey == KeyText(m_rootValue))
        return -1;
    // Waiting means that no row read so far has this key; the caller decides whether one may still
    // come.
    const int p = m_rowOfKey.value(node.ParentKey, Waiting);
    return p == row ? -1 : p;
}

bool TTreeListModel::SortsBefore(int a, int b) const
{
    const TDataSet* ds = DataSet();
    // The first field that differs decides. If all are equal the answer is false both ways round,
    // and the callers then fall back on the row order.
    for (const auto& [field, descending] : m_sortKeys) {
        int c = CompareCellValues(ds->RowValue(a, field), ds->RowValue(b, field));
        if (descending)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return false;
}

int TTreeListModel::InsertPosition(int parent, int row) const
{
    const std::vector<int>& siblings = ChildrenOf(parent);
    // As the build's stable sort: after every sibling that does not sort
    // after the row, among equals in the dataset's order.
    const auto at = std::upper_bound(siblings.begin(), siblings.end(), row, [this](int r, int sibling) {
        if (SortsBefore(r, sibling))
            return true;
        if (SortsBefore(sibling, r))
            return false;
        return r < sibling;
    });
    return int(at - siblings.begin());
}

void TTreeListModel::Append(int first, int last)
{
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    m_nodes.resize(size_t(last) + 1);
    // Nodes are put in place in runs: consecutive nodes under one parent at
    // one place are inserted together.
    struct Run {
        int Parent = Waiting;
        int Position = 0;
        std::vector<int> Rows;
    } run;
    // Puts the collected run into the tree with one pair of insert signals.
    const auto flush = [&] {
        if (run.Rows.empty())
            return;
        // Made at this moment, because an earlier run may have moved the parent among its own
        // siblings.
        const QModelIndex parentIndex =
            run.Parent < 0 ? QModelIndex() : createIndex(m_nodes[size_t(run.Parent)].Position, 0, quintptr(run.Parent));
        std::vector<int>& siblings = run.Parent < 0 ? m_roots : m_nodes[size_t(run.Parent)].Children;
        // Must come before the lists change, as the view still asks for the former state during
        // this signal.
        beginInsertRows(parentIndex, run.Position, run.Position + int(run.Rows.size()) - 1);
        siblings.insert(siblings.begin() + run.Position, run.Rows.begin(), run.Rows.end());
        // The siblings after the run move up: with two rows put in at 3, the one formerly at 3 is
        // now at 5. This is done before endInsertRows, when the view begins to use the new
        // positions.
        for (int i = run.Position; i < int(siblings.size()); ++i)
            m_nodes[size_t(siblings[size_t(i)])].Position = i;
        endInsertRows();
        run.Rows.clear();
    };
    std::vector<int> pending;
    for (int r = first; r <= last; ++r) {
        // The whole block is read first, so that a row can find a parent that stands later in the
        // same block.
        ReadNode(r);
        pending.push_back(r);
    }
    // Goes by number, since rows that were waiting are put into the list while it is being walked.
    for (size_t i = 0; i < pending.size(); ++i) {
        const int r = pending[i];
        Node& node = m_nodes[size_t(r)];
        int p = ParentRowOf(r);
        // Under a node only once that node is in the tree.
        if (p >= 0 && m_nodes[size_t(p)].Parent == Waiting)
            p = Waiting;
        node.Parent = p;
        if (p == Waiting) {
            m_waiting[node.ParentKey].push_back(r);
            continue;
        }
        // The same order as in InsertPosition: sorted fields first, then the dataset row.
        const auto before = [this](int a, int b) { return SortsBefore(a, b) || (!SortsBefore(b, a) && a < b); };
        // The rows of a run are not among the siblings yet, so each one that belongs to it yields
        // the run's starting position. With siblings 1 and 4 unsorted, rows 10 and 11 both yield 2
        // and go in together as 2 and 3. A change of parent also flushes, so a node is in the tree
        // before its children are inserted.
        if (run.Parent != p || run.Rows.empty() || !before(run.Rows.back(), r) || InsertPosition(p, r) != run.Position) {
            flush();
            run.Parent = p;
            run.Position = InsertPosition(p, r);
        }
        run.Rows.push_back(r);
        // The rows that waited for this one follow it.
        const auto waiting = m_waiting.constFind(node.Key);
        // Only the row that owns the key takes the waiting ones; a later duplicate does not.
        if (!node.Key.isEmpty() && waiting != m_waiting.cend() && m_rowOfKey.value(node.Key) == r) {
            // Copied before the erase, which destroys the list in the map.
            std::vector<int> children = waiting.value();
            m_waiting.erase(waiting);
            std::sort(children.begin(), children.end());
            // Placed right after the parent, where the loop takes them next; their own waiting
            // children follow in the same way, level by level.
            pending.insert(pending.begin() + qsizetype(i) + 1, children.begin(), children.end());
        }
    }
    // The last run has no row after it that would flush it, and the tree must be complete before
    // the check below.
    flush();
    if (ds->AllFetched()) {
        // Rows whose parent never came (or a circle of them): the whole
        // tree is built again as from every row.
        if (!m_waiting.isEmpty())
            Rebuild();
        else
            emit AllRowsRead();
    }
}

void TTreeListModel::QueueFetch()
{
    if (m_fetchQueued)
        return;
    m_fetchQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that the call at the end can queue the next turn.
        m_fetchQueued = false;
        TDataSet* ds = DataSet();
        // The dataset may have been closed or read to its end since the timer was set.
        if (!ds || !ds->Active() || ds->AllFetched())
            return;
        // Blocks for a short while at a time: the tree lays itself out
        // again once per turn, and the program answers between the turns.
        QElapsedTimer turn;
        turn.start();
        // At least one block is read per turn, however slow it is. The new rows reach the tree
        // through the source's rowsInserted signal and Append, not from here.
        do
            ds->FetchMore(StageRows);
        while (!ds->AllFetched() && ds->Active() && turn.elapsed() < StageMilliseconds);
        if (ds->Active() && !ds->AllFetched())
            QueueFetch();
    });
}

int TTreeListModel::DataSetRow(const QModelIndex& index) const
{
    // An index of another model is refused, as its internal id would not be a dataset row.
    return index.isValid() && index.model() == this ? int(index.internalId()) : -1;
}

QModelIndex TTreeListModel::IndexOfDataSetRow(int dataSetRow, int column) const
{
    // A waiting row counts as not there: it has no place among siblings yet.
    if (dataSetRow < 0 || dataSetRow >= int(m_nodes.size()) || column < 0 || column >= columnCount()
        || m_nodes[size_t(dataSetRow)].Parent == Waiting)
        return {};
    return createIndex(m_nodes[size_t(dataSetRow)].Position, column, quintptr(dataSetRow));
}

QString TTreeListModel::KeyOf(const QModelIndex& index) const
{
    const int row = DataSetRow(index);
    return row >= 0 ? m_nodes[size_t(row)].Key : QString();
}

QModelIndex TTreeListModel::index(int row, int column, const QModelIndex& parent) const
{
    // Children hang under column 0 alone, as rowCount has it too.
    if (row < 0 || column < 0 || column >= columnCount()
        || (parent.isValid() && (parent.model() != this || parent.column() != 0)))
        return {};
    // -1 asks for the roots.
    const std::vector<int>& children = ChildrenOf(parent.isValid() ? DataSetRow(parent) : -1);
    if (row >= int(children.size()))
        return {};
    return createIndex(row, column, quintptr(children[size_t(row)]));
}

QModelIndex TTreeListModel::parent(const QModelIndex& child) const
{
    const int row = DataSetRow(child);
    if (row < 0 || row >= int(m_nodes.size()))
        return {};
    const int p = m_nodes[size_t(row)].Parent;
    // The parent index is in column 0, whichever column the child is in.
    return p < 0 ? QModelIndex() : createIndex(m_nodes[size_t(p)].Position, 0, quintptr(p));
}

QModelIndex TTreeListModel::sibling(int row, int column, const QModelIndex& idx) const
{
    return index(row, column, parent(idx));
}

int TTreeListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const int row = parent.isValid() ? DataSetRow(parent) : -1;
    if (parent.isValid() && (row < 0 || row >= int(m_nodes.size())))
        return 0;
    return int(ChildrenOf(row).size());
}

int TTreeListModel::columnCount(const QModelIndex&) const { return m_host->ColumnCount(); }

// The proxy base class would ask the source, whose rows are flat, and the view would show no node
// as one that opens.
bool TTreeListModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant TTreeListModel::data(const QModelIndex& index, int role) const
{
    const int row = DataSetRow(index);
    const int source = SourceColumn(index.column());
    const TGridColumn* c = ColumnAt(index.column());
    // A column without a field shows nothing, yet still tells its dataset row.
    if (row < 0 || source < 0 || !c)
        return role == GridRole::DataSetRow && row >= 0 ? QVariant(row) : QVariant();
    if (role == GridRole::DataSetRow)
        return row;
    // Without a picture of its own, the cell goes on to the column's usual decoration.
    if (role == Qt::DecorationRole && NodePicture && index.column() == TreeColumn()) {
        const QPixmap picture = NodePicture(row);
        if (!picture.isNull())
            return picture;
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole)
        return ContentStyleData(m_host, row, c, role);
    return ColumnCellData(c, sourceModel()->index(row, source), role);
}

QMap<int, QVariant> TTreeListModel::itemData(const QModelIndex& index) const
{
    // Gathers the roles through data() of this model, so that pictures, styles and check states
    // are those of the tree.
    return QAbstractItemModel::itemData(index);
}

bool TTreeListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = DataSetRow(index);
    const int source = SourceColumn(index.column());
    const TGridColumn* c = ColumnAt(index.column());
    // Nothing is signalled from here: the view learns of the new value when the source reports it
    // and the handler in setSourceModel passes it on.
    if (row < 0 || source < 0 || !c || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const QModelIndex si = sourceModel()->index(row, source);
    // The check state is turned into the value the column stores for it; anything but checked, a
    // partial check included, stores the unchecked value.
    if (role == Qt::CheckStateRole && c->Kind == TGridColumnKind::CheckBox)
        return sourceModel()->setData(si, value.toInt() == Qt::Checked ? c->ValueChecked : c->ValueUnchecked,
                                      Qt::EditRole);
    if (role != Qt::EditRole && role != GridRole::Value)
        return false;
    return sourceModel()->setData(si, value, Qt::EditRole);
}

Qt::ItemFlags TTreeListModel::flags(const QModelIndex& index) const
{
    const int row = DataSetRow(index);
    if (row < 0)
        return Qt::NoItemFlags;
    const int source = SourceColumn(index.column());
    const TGridColumn* c = ColumnAt(index.column());
    if (source < 0 || !c)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A flat source may mark its items as childless, and the view would then not open the nodes.
    const Qt::ItemFlags f = sourceModel()->flags(sourceModel()->index(row, source)) & ~Qt::ItemNeverHasChildren;
    return ColumnCellFlags(f, c, m_editing);
}

QVariant TTreeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return ColumnHeaderData(ColumnAt(section), orientation, role);
}

QModelIndex TTreeListModel::mapToSource(const QModelIndex& proxyIndex) const
{
    const int row = DataSetRow(proxyIndex);
    if (row < 0 || !sourceModel())
        return {};
    // A column without a field maps to source column 0, so that the row is not lost.
    return sourceModel()->index(row, std::max(0, SourceColumn(proxyIndex.column())));
}

QModelIndex TTreeListModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // If two columns show the same field, the first one is returned. Columns with -1 cannot match,
    // as a valid index has no negative column.
    for (int c = 0; c < int(m_sourceColumns.size()); ++c)
        if (m_sourceColumns[size_t(c)] == sourceIndex.column())
            return IndexOfDataSetRow(sourceIndex.row(), c);
    return {};
}

// ----------------------------------------------------------------- TTreeList

TTreeList::TTreeList(QWidget* parent)
    : QTreeView(parent), m_data(new TDataSetModel(this)), m_model(new TTreeListModel(this, this))
{
    m_model->setSourceModel(m_data);
    m_model->NodePicture = [this](int row) {
        const int image = OnGetNodeImageIndex ? OnGetNodeImageIndex(row) : -1;
        // A missing list or a number outside it gives a null picture, which data() skips.
        return Images && image >= 0 && image < Images->size() ? Images->at(image) : QPixmap();
    };
    setModel(m_model);
    m_delegate = new TGridCellDelegate(this, this);
    setItemDelegate(m_delegate);
    connect(m_delegate, &TGridCellDelegate::ValueCommitted, this, &TTreeList::ValueCommitted);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting is done by the model's build from the columns' sort state; HeaderClicked changes
    // that state in place of the view's own sorting.
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TTreeList::HeaderClicked);
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        TGridColumn* c = Column(section);
        // Widths set by ApplyColumnState itself are not the user's, and a size of 0 comes from
        // hiding; neither may overwrite the column's width.
        if (!m_applying && c && newSize > 0) {
            c->Width = newSize;
            // Put off to the next turn, so that the header is not resized again while it is still
            // reporting this resize.
            if (m_columnAutoWidth)
                QTimer::singleShot(0, this, &TTreeList::ApplyColumnState);
        }
    });
    // The expanded nodes and the columns' state survive every reload.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Nodes not in the tree at the moment are not visited and keep their entry, so they open
        // again when they come back.
        ForEachNode([this](const QModelIndex& i) {
            if (isExpanded(i))
                m_expandedKeys.insert(m_model->KeyOf(i));
            else
                m_expandedKeys.remove(m_model->KeyOf(i));
        });
    });
    // Nodes read in stages open as the tree around them was opened.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        // The node gets children just now, so this is the first time that it can be opened.
        if (parent.isValid() && !isExpanded(parent)
            && (m_expandAll || m_expandedKeys.contains(m_model->KeyOf(parent))))
            expand(parent);
    });
    // Connected after setModel, hence run after the view's own handling of the reset, which
    // forgets the expanded nodes.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        ApplyColumnState();
        if (m_expandedKeys.isEmpty())
            return;
        ForEachNode([this](const QModelIndex& i) {
            if (m_expandedKeys.contains(m_model->KeyOf(i)))
                expand(i);
        });
    });
    // Ties the view's current row to the dataset's cursor. The way back gives the first visible
    // column, as a hidden cell would be a poor place for the focus.
    m_link = new TViewCursorLink(
        this, [this] { return m_data->DataSet(); }, [this](const QModelIndex& i) { return m_model->DataSetRow(i); },
        [this](int row, bool) { return m_model->IndexOfDataSetRow(row, FirstVisibleColumn()); });
}

// The view lets go of the model while this object is still whole; the models are its children and
// are deleted later, by the base class.
TTreeList::~TTreeList() { setModel(nullptr); }

void TTreeList::ForEachNode(const std::function<void(const QModelIndex&)>& visit) const
{
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            // Visits only nodes that have children, parents before their children; leaves have no
            // expanded state to keep.
            if (i.isValid() && m_model->hasChildren(i)) {
                visit(i);
                walk(i);
            }
        }
    };
    walk({});
}

void TTreeList::SetDataSource(TDataSource* source) { m_data->SetDataSource(source); }

TDataSource* TTreeList::DataSource() const { return m_data->DataSource(); }

TDataSet* TTreeList::ColumnDataSet() const { return m_data->DataSet(); }

void TTreeList::SetTreeFields(const QString& keyField, const QString& parentField, const QVariant& rootValue)
{
    KeyFieldNames = keyField;
    m_model->SetTreeFields(keyField, parentField, rootValue);
}

int TTreeListModel::TreeColumn() const
{
    // The columns are searched in their own order, and 0 is the answer when none is visible.
    for (const TGridColumn* c : m_host->Columns())
        if (c->Visible)
            return c->Index();
    return 0;
}

int TTreeList::FirstVisibleColumn() const { return m_model->TreeColumn(); }

void TTreeList::ColumnsChanged()
{
    QStringList fields;
    for (const TGridColumn* c : Columns())
        if (!c->FieldName.isEmpty() && !fields.contains(c->FieldName, Qt::CaseInsensitive))
            fields << c->FieldName;
    // The key and parent fields are read whether shown or not.
    for (const QString& f : {m_model->KeyField(), m_model->ParentField()})
        if (!f.isEmpty() && !fields.contains(f, Qt::CaseInsensitive))
            fields << f;
    // The dataset model must have the fields before the tree model is told, because Build asks it
    // for the column number of each field.
    if (fields != m_fields) {
        m_fields = fields;
        m_data->SetColumns(fields);
    }
    m_model->ColumnsChanged();
    ApplyColumnState();
}

void TTreeList::ApplyColumnState()
{
    // Tells the sectionResized handler that the sizes to come are not the user's.
    m_applying = true;
    ApplyColumnsToHeader(header(), this, m_columnAutoWidth, viewport()->width());
    // Comes after the general setup, so that a hidden band hides its columns even where they are
    // visible themselves.
    for (const TGridColumn* c : Columns())
        if (c->BandIndex >= 0 && c->BandIndex < Bands.size() && !Bands[c->BandIndex].Visible)
            header()->setSectionHidden(c->Index(), true);
    const QList<TGridColumn*> sorted = SortedColumns();
    // The header can mark one section, so with several sorted columns the first gets the arrow.
    if (!sorted.isEmpty())
        header()->setSortIndicator(sorted.first()->Index(), sorted.first()->SortOrder == TGridSortOrder::Descending
                                                                ? Qt::DescendingOrder
                                                                : Qt::AscendingOrder);
    else
        header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_applying = false;
}

void TTreeList::HeaderClicked(int section)
{
    TGridColumn* c = Column(section);
    if (!c)
        return;
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    if (mods & Qt::ControlModifier)
        SetSortOrder(c, TGridSortOrder::None, true);
    else
        SetSortOrder(c,
                     c->SortOrder == TGridSortOrder::Ascending ? TGridSortOrder::Descending : TGridSortOrder::Ascending,
                     mods & Qt::ShiftModifier);
}

void TTreeList::ValueCommitted(const QModelIndex& index)
{
    PostMessage(window(), Msg::TreeListChanged, this);
    emit EditValueChanged(index);
}

void TTreeList::SetColumnAutoWidth(bool on)
{
    m_columnAutoWidth = on;
    // In this mode the columns are fitted to the width of the viewport, and there is nothing to
    // scroll sideways.
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ApplyColumnState();
}

void TTreeList::SetCellAutoHeight(bool on)
{
    m_cellAutoHeight = on;
    // With uniform heights the view takes the first row's height for the rest, which would cut off
    // wrapped text elsewhere.
    setUniformRowHeights(!on);
    setWordWrap(on);
    doItemsLayout();
}

void TTreeList::SetShowGrid(bool on)
{
    m_showGrid = on;
    viewport()->update();
}

void TTreeList::SetShowLines(bool on)
{
    m_showLines = on;
    viewport()->update();
}

void TTreeList::SetEditing(bool on)
{
    m_editing = on;
    // Both parts are needed: the model's flags say which cells can be edited, the triggers below
    // say what starts an edit.
    m_model->SetEditing(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
}

bool TTreeList::TakesInput() const { return ViewTakesInput(this, m_editing); }

// In a tree list whose cells take input, Tab moves on to the next cell that
// takes input, along the row and then on the next row shown.
QModelIndex TTreeList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if ((cursorAction != MoveNext && cursorAction != MovePrevious) || !currentIndex().isValid() || !TakesInput())
        return QTreeView::moveCursor(cursorAction, modifiers);
    return NextInputCell(currentIndex(), cursorAction == MoveNext, header(), this,
                         [this](const QModelIndex& row, bool forward) {
                             // Goes by the rows shown, so the children of closed nodes are
                             // skipped.
                             return forward ? indexBelow(row) : indexAbove(row);
                         });
}

// A key typed on a cell that takes no input goes nowhere (no search by
// typing that would move the cursor to another node).
void TTreeList::keyboardSearch(const QString& search)
{
    if (!TakesInput())
        QTreeView::keyboardSearch(search);
}

// An editor the view no longer has (its rows were read anew as the value
// was stored) stores nothing and closes nothing: it is gone already.
void TTreeList::commitData(QWidget* editor)
{
    if (m_delegate->IsOpenEditorOf(this, editor))
        QTreeView::commitData(editor);
}

// Tab onto a cell whose editor pops up (a note, a date, a list) focuses
// it; typing or a click opens the editor (CloseCellEditor).
void TTreeList::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    CloseCellEditor(
        this, m_delegate, editor, hint, false,
        [this](QWidget* e, QAbstractItemDelegate::EndEditHint h) { QTreeView::closeEditor(e, h); },
        [this](bool forward) { return moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier); });
}

void TTreeList::keyPressEvent(QKeyEvent* event)
{
    // (+, - and * open and close nodes.)
    const bool nodeKey = event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus
                         || event->key() == Qt::Key_Asterisk;
    // While an editor is open its keys are left to the base class. Otherwise the helper is tried
    // first, and the tree's usual handling follows if it did not take the key.
    if (state() != EditingState && !nodeKey && TakesInput()
        && TakeInputKey(
            this, event, [this](bool forward) { return moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier); },
            [this, event](int trigger) { return edit(currentIndex(), EditTrigger(trigger), event); }))
        return;
    QTreeView::keyPressEvent(event);
}

void TTreeList::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TTreeList::ApplyBestFit()
{
    FitColumnsToContent(this, header(), this);
    // Brings the header back in line with the columns, including the fit to the viewport if
    // automatic width is on.
    ApplyColumnState();
}

int TTreeList::FocusedDataSetRow() const { return m_model->DataSetRow(currentIndex()); }

void TTreeList::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // The widths depend on the viewport, so they are worked out again for its new size.
    if (m_columnAutoWidth)
        ApplyColumnState();
}

void TTreeList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row is painted first, so that the lines lie on top of the cells' backgrounds.
    QTreeView::drawRow(painter, option, index);
    if (!m_showGrid)
        return;
    painter->save();
    painter->setPen(palette().color(QPalette::Midlight));
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int c = 0; c < header()->count(); ++c) {
        if (header()->isSectionHidden(c))
            continue;
        // The last pixel inside the section: position 100 with size 50 gives 149. The position
        // already allows for scrolling.
        const int x = header()->sectionViewportPosition(c) + header()->sectionSize(c) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

void TTreeList::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (m_showLines) {
        painter->save();
        QPen pen(palette().color(QPalette::Mid));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        const int indent = indentation();
        // The line runs through the middle of the last indent step, and each ancestor's lies one
        // step to the left: with the right edge at 39 and an indent of 20, at 29 and then at 9.
        int x = rect.right() - indent / 2;
        const int y = rect.center().y();
        const auto hasNextSibling = [this](const QModelIndex& i) { return i.sibling(i.row() + 1, 0).isValid(); };
        // Under the last sibling the line stops at the row's middle, which makes a corner.
        painter->drawLine(x, rect.top(), x, hasNextSibling(index) ? rect.bottom() : y);
        painter->drawLine(x, y, rect.right(), y);
        for (QModelIndex a = index.parent(); a.isValid(); a = a.parent()) {
            x -= indent;
            // An ancestor's line goes on through this row only if a sibling of that ancestor is
            // still to come below.
            if (hasNextSibling(a))
                painter->drawLine(x, rect.top(), x, rect.bottom());
        }
        painter->restore();
    }
    // Called last, so that the marks for opening and closing nodes are painted over the lines.
    QTreeView::drawBranches(painter, rect, index);
}
