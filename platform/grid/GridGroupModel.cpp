/*
 * Stands between the dataset model and the views as a flat list of rows, in one of two modes. In
 * pass-through mode rows map one to one, the source's insertions and removals are forwarded and
 * more rows are fetched on demand. In arranged mode every record is fetched and sorted by the
 * grouping keys and then the sorting keys, cut into a tree of groups, and flattened into a list
 * that mixes records with group captions and footers. A change of rows there leads to a full
 * rebuild inside a model reset, while a changed value that puts a record out of place waits until
 * the dataset is no longer being edited.
 */
#include "platform/grid/GridGroupModel.h"

#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridSupport.h"

#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <numeric>

namespace {

bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

} // namespace

TGridGroupModel::TGridGroupModel(TGridColumnsHost* columns, QObject* parent)
    : QAbstractProxyModel(parent), m_host(columns)
{
}

// The connected lambda reads members of this class, which are gone by the time the QObject base
// drops its connections, so it is cut off here first.
TGridGroupModel::~TGridGroupModel() { disconnect(m_stateConnection); }

void TGridGroupModel::setSourceModel(QAbstractItemModel* model)
{
    beginResetModel();
    if (QAbstractItemModel* old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TGridGroupModel::SourceAboutToBeReset);
        connect(model, &QAbstractItemModel::modelReset, this, &TGridGroupModel::SourceReset);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &TGridGroupModel::SourceRowsAboutToBeInserted);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TGridGroupModel::SourceRowsInserted);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TGridGroupModel::SourceRowsAboutToBeRemoved);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TGridGroupModel::SourceRowsRemoved);
        connect(model, &QAbstractItemModel::dataChanged, this, &TGridGroupModel::SourceDataChanged);
        // The columns here come from the host and need not match the source's in number or order,
        // so the changed section is not mapped: all headers are announced.
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
            if (columnCount() > 0)
                emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        });
    }
    // Build may fetch rows, and the source would announce them. The flag makes the row handlers
    // ignore such signals, because a reset is already open and its end covers them.
    m_inReset = true;
    Build();
    m_inReset = false;
    EndReset();
    WatchDataSet();
}

TDataSetModel* TGridGroupModel::DataModel() const { return qobject_cast<TDataSetModel*>(sourceModel()); }

TDataSet* TGridGroupModel::DataSet() const
{
    const TDataSetModel* m = DataModel();
    return m ? m->DataSet() : nullptr;
}

void TGridGroupModel::SetArranging(bool on)
{
    if (m_arranging == on)
        return;
    m_arranging = on;
    Rebuild();
}

void TGridGroupModel::SetGroupingEnabled(bool on)
{
    if (m_groupingEnabled == on)
        return;
    m_groupingEnabled = on;
    Rebuild();
}

void TGridGroupModel::SetEditing(bool on)
{
    // The state only changes what flags() answers. No row moves, and the empty role list tells the
    // views that anything about the cells may have changed.
    m_editing = on;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

// What the build depends on: the columns' fields and order, and their
// sorting and grouping. (Made at every reset of the rows.)
void TGridGroupModel::Signatures(std::vector<TColumnSignature>& out) const
{
    out.clear();
    // The list follows the column order, so moving a column changes the signature. Visible is
    // compared too, so showing or hiding a column also leads ColumnsChanged to a rebuild.
    for (const TGridColumn* c : m_host->Columns())
        out.push_back({c->Name(), c->FieldName, c->GroupIndex, int(c->SortOrder), c->SortIndex, c->Visible});
}

// The build depends on the columns' fields and order and on sorting and
// grouping; widths, captions and visibility need no new rows.
void TGridGroupModel::ColumnsChanged()
{
    LabelFieldsByColumns(m_host);
    std::vector<TColumnSignature> signature;
    Signatures(signature);
    // m_signature is what the last Build worked from. Where it is equal, the rows stand and just
    // the headers are announced.
    if (signature != m_signature) {
        Rebuild();
        return;
    }
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

TGridColumn* TGridGroupModel::ColumnAt(int column) const { return m_host->Column(column); }

int TGridGroupModel::SourceColumn(int column) const
{
    // Gives -1 for a column out of range as well as for one without a source column; callers treat
    // both as a cell with no data.
    return column >= 0 && column < int(m_sourceColumns.size()) ? m_sourceColumns[size_t(column)] : -1;
}

int TGridGroupModel::GroupTextColumn() const
{
    for (int c = 0; c < m_host->ColumnCount(); ++c)
        if (m_host->Column(c)->Visible)
            return c;
    return 0;
}

// ------------------------------------------------------------------ building

void TGridGroupModel::EndReset()
{
    // Every view hears of the reset before rows come: a view that lays
    // itself out anew in its answer (scrolled back to the top) fetches once
    // the reset is over, not inside it.
    m_announcingReset = true;
    endResetModel();
    m_announcingReset = false;
}

void TGridGroupModel::Rebuild()
{
    // Whatever was waiting is answered by this rebuild. A timer still under way finds the flag
    // cleared and does nothing.
    m_rebuildQueued = false;
    m_dirty = false;
    // While the dataset's controls are off its views hear nothing: they are
    // built anew in the reset they are told of when the controls come on
    // (the grid mode decided meanwhile costs no reset of its own).
    if (TDataSet* ds = DataSet(); ds && ds->ResetWhenEnabled())
        return;
    beginResetModel();
    m_inReset = true;
    Build();
    m_inReset = false;
    EndReset();
}

void TGridGroupModel::Build()
{
    // Everything derived from the rows goes, and group numbers start again from 0. m_expanded is
    // kept on purpose: it holds keys made of values, by which the new groups find out whether they
    // were open.
    m_order.clear();
    m_orderPos.clear();
    m_groups.clear();
    m_topGroups.clear();
    m_leafOf.clear();
    m_flat.clear();
    m_rowOf.clear();
    m_summaryTexts.clear();
    m_summaryDone.clear();
    m_keyFields.clear();
    m_keyDescending.clear();
    m_groupLevels = 0;
    m_sourceColumns.clear();

    Signatures(m_signature);
    // Fields come with the first open: those without a label of their own
    // are named as the columns name them.
    LabelFieldsByColumns(m_host);

    const TDataSetModel* dm = DataModel();
    TDataSet* ds = DataSet();
    // Made before the pass-through return below, since cells are read through this mapping in both
    // modes. A column without a field name gets -1.
    for (const TGridColumn* c : m_host->Columns())
        m_sourceColumns.push_back(dm && !c->FieldName.isEmpty() ? dm->ColumnOf(c->FieldName) : -1);

    const QList<TGridColumn*> grouped = m_groupingEnabled ? m_host->GroupedColumns() : QList<TGridColumn*>();
    const QList<TGridColumn*> sorted = m_host->SortedColumns();
    // With nothing to sort or group by, or no open dataset, the source's order is used as it is.
    // The arrays cleared above then stay empty and rowCount asks the source.
    m_identity = !m_arranging || !ds || !ds->Active() || (grouped.isEmpty() && sorted.isEmpty());
    if (m_identity)
        return;

    // A column without a field keeps its place among the keys with -1. Its key values stay invalid
    // for every row, and CompareRows skips it.
    const auto addKey = [&](const TGridColumn* c, bool descending) {
        const TField* f = c->Field();
        m_keyFields.push_back(f ? f->Index() : -1);
        m_keyDescending.push_back(descending);
    };
    // Grouping keys come before sorting keys, so the first m_groupLevels keys are the group
    // levels. Grouped by City and sorted by Name, the keys are City, Name and m_groupLevels is 1.
    // Records of one group thereby end up next to each other, on which the grouping below relies.
    for (const TGridColumn* c : grouped)
        addKey(c, c->SortOrder == TGridSortOrder::Descending);
    for (const TGridColumn* c : sorted)
        addKey(c, c->SortOrder == TGridSortOrder::Descending);
    m_groupLevels = int(grouped.size());

    // Sorting and grouping work on every record.
    ds->FetchAll();
    // Read after FetchAll, which may have added rows; the arrays below are sized by it.
    const int n = ds->RecordCount();
    m_order.resize(size_t(n));
    std::iota(m_order.begin(), m_order.end(), 0);
    {
        // The keys once per row, not once per comparison.
        std::vector<std::vector<QVariant>> keys(m_keyFields.size());
        for (size_t k = 0; k < m_keyFields.size(); ++k) {
            keys[k].resize(size_t(n));
            if (m_keyFields[k] >= 0)
                for (int r = 0; r < n; ++r)
                    keys[k][size_t(r)] = ds->RowValue(r, m_keyFields[k]);
        }
        // The sort is stable, so records with equal keys keep the dataset's order. A descending
        // key turns its comparison round instead of reversing the result, which leaves that order
        // alone too.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                int c = CompareCellValues(keys[k][size_t(a)], keys[k][size_t(b)]);
                if (m_keyDescending[k])
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    // The inverse of m_order, from dataset row to sorted position: an m_order of 2, 0, 1 gives 1,
    // 2, 0 here. InPlace needs it to find a record's neighbours.
    m_orderPos.resize(size_t(n));
    for (int p = 0; p < n; ++p)
        m_orderPos[size_t(m_order[size_t(p)])] = p;

    if (m_groupLevels > 0) {
        m_leafOf.assign(size_t(n), -1);
        // The group being filled at each level, from the outermost inwards. One pass over the
        // sorted records is enough, because a group that has been left does not come back.
        std::vector<int> open(size_t(m_groupLevels), -1);
        for (int p = 0; p < n; ++p) {
            const int r = m_order[size_t(p)];
            // The first level whose value differs from the previous record's.
            int from = 0;
            if (p > 0) {
                const int prev = m_order[size_t(p - 1)];
                // Stays at m_groupLevels when no level differs, and then no group is opened. Once
                // a level differs, all levels inside it start anew: after A/2, a record B/2
                // differs at level 0 and gets a group B with its own group 2.
                from = m_groupLevels;
                for (int l = 0; l < m_groupLevels; ++l) {
                    const int fi = m_keyFields[size_t(l)];
                    if (fi >= 0 && CompareCellValues(ds->RowValue(prev, fi), ds->RowValue(r, fi)) != 0) {
                        from = l;
                        break;
                    }
                }
            }
            // From the outside in, because a group takes its parent and the start of its key from
            // the level just opened.
            for (int l = from; l < m_groupLevels; ++l) {
                Group g;
                g.Level = l;
                g.Parent = l > 0 ? open[size_t(l - 1)] : -1;
                const int fi = m_keyFields[size_t(l)];
                g.Value = fi >= 0 ? ds->RowValue(r, fi) : QVariant();
                // The key is the path of values from the outermost group, so a group 2 under A and
                // one under B open and close separately. A null value has a mark of its own, which
                // keeps it apart from an empty text.
                g.Key = (g.Parent >= 0 ? m_groups[size_t(g.Parent)].Key + QChar(0x1f) : QString())
                        + (IsNull(g.Value) ? QStringLiteral("\x1e") : g.Value.toString());
                g.Expanded = m_expanded.contains(g.Key);
                const int id = int(m_groups.size());
                m_groups.push_back(std::move(g));
                if (l == 0)
                    m_topGroups.push_back(id);
                else
                    m_groups[size_t(open[size_t(l - 1)])].Children.push_back(id);
                open[size_t(l)] = id;
            }
            m_leafOf[size_t(r)] = open[size_t(m_groupLevels - 1)];
            // The record counts for its group and for every group around it. First and Last are
            // positions in m_order, not dataset rows or view rows. Since records of a group are
            // adjacent, the two describe all of them: a group with positions 0, 1 and 2 has First
            // 0, Last 2 and Count 3.
            for (int g = open[size_t(m_groupLevels - 1)]; g >= 0; g = m_groups[size_t(g)].Parent) {
                Group& group = m_groups[size_t(g)];
                ++group.Count;
                if (group.First < 0)
                    group.First = p;
                group.Last = p;
            }
        }
    }
    Flatten();
}

void TGridGroupModel::AppendChildren(int group, std::vector<int>& out) const
{
    const Group& g = m_groups[size_t(group)];
    // A group holds either inner groups or records, never both; records hang on the innermost
    // level alone. Inner groups add their own rows according to whether they are open.
    if (!g.Children.empty()) {
        for (int c : g.Children)
            AppendGroup(c, out);
        return;
    }
    for (int p = g.First; p <= g.Last && p >= 0; ++p)
        out.push_back(m_order[size_t(p)]);
}

void TGridGroupModel::AppendGroup(int group, std::vector<int>& out) const
{
    // A collapsed group is its caption alone. An open innermost group with 3 records takes 5 rows
    // when there are footer items: caption, records, footer.
    out.push_back(CaptionEntry(group));
    if (m_groups[size_t(group)].Expanded) {
        AppendChildren(group, out);
        if (HasFooterItems())
            out.push_back(FooterEntry(group));
    }
}

void TGridGroupModel::Flatten()
{
    m_flat.clear();
    if (m_groupLevels == 0) {
        m_flat = m_order;
    } else {
        for (int g : m_topGroups)
            AppendGroup(g, m_flat);
    }
    IndexRows();
}

void TGridGroupModel::IndexRows()
{
    // Entries below zero are captions and footers and have no dataset row. A record inside a
    // collapsed group is not in m_flat and keeps -1, which means it is not shown.
    m_rowOf.assign(m_order.size(), -1);
    for (size_t p = 0; p < m_flat.size(); ++p)
        if (m_flat[p] >= 0)
            m_rowOf[size_t(m_flat[p])] = int(p);
}

// Gives the order of the sort in Build, but reads the values as they are now, so it can tell
// whether an edited record still fits.
int TGridGroupModel::CompareRows(int a, int b) const
{
    const TDataSet* ds = DataSet();
    for (size_t k = 0; k < m_keyFields.size(); ++k) {
        if (m_keyFields[k] < 0)
            continue;
        int c = CompareCellValues(ds->RowValue(a, m_keyFields[k]), ds->RowValue(b, m_keyFields[k]));
        if (m_keyDescending[k])
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

// Whether a changed record still stands where the arrangement has it: in
// its group and between its neighbours.
bool TGridGroupModel::InPlace(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= int(m_orderPos.size()))
        return false;
    const TDataSet* ds = DataSet();
    if (m_groupLevels > 0) {
        // Neighbours alone would not do. With single records in groups 10, 20 and 30, changing 20
        // to 25 keeps the order, yet the record no longer belongs under the caption 20. So its
        // values are compared with those the groups were made from, at every level.
        for (int g = m_leafOf[size_t(sourceRow)]; g >= 0; g = m_groups[size_t(g)].Parent) {
            const Group& group = m_groups[size_t(g)];
            const int fi = m_keyFields[size_t(group.Level)];
            if (fi >= 0 && CompareCellValues(ds->RowValue(sourceRow, fi), group.Value) != 0)
                return false;
        }
    }
    const int p = m_orderPos[size_t(sourceRow)];
    // Equal neighbours count as in place, so a change that does not touch the keys causes no
    // rebuild.
    if (p > 0 && CompareRows(m_order[size_t(p - 1)], sourceRow) > 0)
        return false;
    if (p + 1 < int(m_order.size()) && CompareRows(sourceRow, m_order[size_t(p + 1)]) > 0)
        return false;
    return true;
}

void TGridGroupModel::QueueRebuild()
{
    // Several changes before the event loop runs again share one rebuild. The delay also keeps the
    // reset out of the source's signal that asked for it. The flag is tested again in the timer
    // because a reset in between may have done the work already.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildQueued)
            Rebuild();
    });
}

void TGridGroupModel::WatchDataSet()
{
    // This runs after every source reset, so the earlier connection must go, or the same dataset
    // would be watched several times over.
    disconnect(m_stateConnection);
    if (TDataSet* ds = DataSet())
        m_stateConnection = connect(ds, &TDataSet::stateChanged, this, [this](TDataSetState s) {
            // Editing ends here whether the record was posted or cancelled. Without a record
            // marked as out of place there is nothing to arrange.
            if (s == TDataSetState::dsBrowse && m_dirty)
                QueueRebuild();
        });
}

// ------------------------------------------------------------ source signals

void TGridGroupModel::SourceAboutToBeReset()
{
    // SourceReset builds everything anew, so a rebuild still waiting would be wasted. The reset
    // opened here is ended there; the two signals must come as a pair.
    m_rebuildQueued = false;
    m_dirty = false;
    beginResetModel();
    m_inReset = true;
}

void TGridGroupModel::SourceReset()
{
    // Build must come before EndReset, because the views read the rows in their answer to it. The
    // dataset is watched afresh afterwards, as the source may have another one now.
    Build();
    m_inReset = false;
    EndReset();
    WatchDataSet();
}

void TGridGroupModel::SourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last)
{
    // In pass-through mode the row numbers are the same on both sides. The conditions mirror those
    // of SourceRowsInserted, so that each begin has its end.
    if (!parent.isValid() && m_identity && !m_inReset)
        beginInsertRows({}, first, last);
}

void TGridGroupModel::SourceRowsInserted(const QModelIndex& parent, int, int)
{
    if (parent.isValid() || m_inReset)
        return;
    // An insertion shifts the dataset rows after it, so the numbers held in m_order and m_flat no
    // longer fit. The arranged mode therefore starts over instead of patching its lists.
    if (m_identity)
        endInsertRows();
    else
        Rebuild();
}

void TGridGroupModel::SourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (!parent.isValid() && m_identity && !m_inReset)
        beginRemoveRows({}, first, last);
}

void TGridGroupModel::SourceRowsRemoved(const QModelIndex& parent, int, int)
{
    if (parent.isValid() || m_inReset)
        return;
    // Removal shifts the rows as well: with dataset row 1 gone, the former row 2 is row 1, and
    // every stored number above it would name the wrong record.
    if (m_identity)
        endRemoveRows();
    else
        Rebuild();
}

void TGridGroupModel::SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (m_inReset || !topLeft.isValid() || columnCount() == 0)
        return;
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        // A record in a collapsed group has no row to announce, but its place is still checked,
        // since it may have moved to a group that is open. The whole row is announced because
        // columns here are not in the source's order.
        const int row = RowOfDataSetRow(r);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        if (!m_identity && !InPlace(r))
            m_dirty = true;
    }
    // The groups' summaries follow the changed values.
    if (!m_groups.empty() && !m_groupSummaries.isEmpty()) {
        // One record counts in groups of several levels, so all cached texts are dropped and
        // computed again when a caption or footer is next read.
        m_summaryDone.clear();
        m_summaryTexts.clear();
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
    }
    // A record that left its place is put right once it is posted.
    const TDataSet* ds = DataSet();
    // While the record is being edited m_dirty stays set, and the watcher of the dataset's state
    // queues the rebuild later. Moving the row now would pull it from under its editor.
    if (m_dirty && ds && !ds->Editing())
        QueueRebuild();
}

// ------------------------------------------------------------------- groups

bool TGridGroupModel::IsGroupRow(int row) const { return GroupOf(row) >= 0; }

bool TGridGroupModel::IsGroupFooterRow(int row) const { return FooterOf(row) >= 0; }

int TGridGroupModel::GroupLevel(int row) const
{
    // Captions and footers both carry the level of their group; a record row gives -1.
    int g = GroupOf(row);
    if (g < 0)
        g = FooterOf(row);
    return g >= 0 ? m_groups[size_t(g)].Level : -1;
}

bool TGridGroupModel::IsExpanded(int row) const
{
    const int g = GroupOf(row);
    return g >= 0 && m_groups[size_t(g)].Expanded;
}

int TGridGroupModel::GroupRecordCount(int row) const
{
    const int g = GroupOf(row);
    return g >= 0 ? m_groups[size_t(g)].Count : 0;
}

void TGridGroupModel::SetExpanded(int row, bool on)
{
    const int g = GroupOf(row);
    if (g < 0 || m_groups[size_t(g)].Expanded == on)
        return;
    Group& group = m_groups[size_t(g)];
    if (on) {
        group.Expanded = true;
        m_expanded.insert(group.Key);
        std::vector<int> rows;
        // Inner groups kept their own state while this one was closed, so they come back as they
        // were, open or not.
        AppendChildren(g, rows);
        if (HasFooterItems())
            rows.push_back(FooterEntry(g));
        if (!rows.empty()) {
            // The new rows follow the caption directly: for a caption in row 4 with 3 records and
            // a footer they are 5 to 8. m_rowOf is renewed before the end is announced, because
            // views look rows up in their answer.
            beginInsertRows({}, row + 1, row + int(rows.size()));
            m_flat.insert(m_flat.begin() + row + 1, rows.begin(), rows.end());
            IndexRows();
            endInsertRows();
        }
    } else {
        // The rows up to and with the group's own footer (inner groups and
        // their footers go along; an outer group's footer stays).
        int end = row + 1;
        // With caption A in row 0, two records, A's footer in row 3 and caption B in row 4, the
        // loop passes the footer and stops with end at 4, so rows 1 to 3 go. Without footers the
        // caption of the same or an outer level stops it.
        while (end < int(m_flat.size())) {
            const int other = GroupOf(end);
            if (other >= 0 && m_groups[size_t(other)].Level <= group.Level)
                break;
            const int footer = FooterOf(end);
            if (footer >= 0 && m_groups[size_t(footer)].Level < group.Level)
                break;
            ++end;
            if (footer == g)
                break;
        }
        group.Expanded = false;
        // Just this group's key goes. Keys of groups inside it stay, and they open again along
        // with it.
        m_expanded.remove(group.Key);
        if (end > row + 1) {
            beginRemoveRows({}, row + 1, end - 1);
            m_flat.erase(m_flat.begin() + row + 1, m_flat.begin() + end);
            IndexRows();
            endRemoveRows();
        }
    }
    // The caption row itself stays but now answers differently about being expanded.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TGridGroupModel::FullExpand()
{
    if (m_groups.empty())
        return;
    // One reset replaces a separate insertion for each group. The order and the groups are
    // untouched, so flattening is enough and nothing is read from the dataset.
    beginResetModel();
    for (Group& g : m_groups) {
        g.Expanded = true;
        m_expanded.insert(g.Key);
    }
    Flatten();
    EndReset();
}

void TGridGroupModel::FullCollapse()
{
    if (m_groups.empty())
        return;
    beginResetModel();
    for (Group& g : m_groups)
        g.Expanded = false;
    // This also forgets keys of groups that do not exist at present; should they appear again,
    // they come up collapsed.
    m_expanded.clear();
    Flatten();
    EndReset();
}

int TGridGroupModel::DataSetRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    // Captions and footers are different numbers below zero in m_flat; callers see a plain -1 for
    // either.
    return m_identity ? row : std::max(-1, m_flat[size_t(row)]);
}

int TGridGroupModel::RowOfDataSetRow(int dataSetRow) const
{
    if (m_identity)
        return dataSetRow >= 0 && dataSetRow < rowCount() ? dataSetRow : -1;
    return dataSetRow >= 0 && dataSetRow < int(m_rowOf.size()) ? m_rowOf[size_t(dataSetRow)] : -1;
}

int TGridGroupModel::RevealDataSetRow(int dataSetRow)
{
    int row = RowOfDataSetRow(dataSetRow);
    if (row >= 0 || m_identity || m_groupLevels == 0 || dataSetRow < 0 || dataSetRow >= int(m_leafOf.size()))
        return row;
    std::vector<int> chain;
    // Outermost first: an inner caption is in m_flat only once the groups around it are open.
    for (int g = m_leafOf[size_t(dataSetRow)]; g >= 0; g = m_groups[size_t(g)].Parent)
        chain.insert(chain.begin(), g);
    for (int g : chain) {
        if (m_groups[size_t(g)].Expanded)
            continue;
        // Searched anew for each group, because every expansion shifts the rows below it.
        const auto it = std::find(m_flat.begin(), m_flat.end(), CaptionEntry(g));
        if (it != m_flat.end())
            SetExpanded(int(it - m_flat.begin()), true);
    }
    return RowOfDataSetRow(dataSetRow);
}

QString TGridGroupModel::GroupText(int group) const
{
    const Group& g = m_groups[size_t(group)];
    const QList<TGridColumn*> grouped = m_host->GroupedColumns();
    // The level is the position among the grouped columns. If the host has fewer of them now than
    // at the last build, there is no column and the text is empty.
    const TGridColumn* c = grouped.value(g.Level, nullptr);
    if (!c)
        return {};
    // A column marked "GroupValueOnly" shows its value alone on the group
    // rows, without "caption : ".
    QString text = c->property("GroupValueOnly").toBool()
                       ? c->DisplayTextOf(g.Value)
                       : c->ShownCaption() + QStringLiteral(" : ") + c->DisplayTextOf(g.Value);
    const QStringList& texts = GroupSummaryTexts(group);
    // The texts stand in the order of m_groupSummaries, so an item and its text share the index. A
    // caption City with the value Bonn and one text 3 reads "City : Bonn    3".
    for (int i = 0; i < m_groupSummaries.size(); ++i)
        if (m_groupSummaries[i].Position == TGridSummaryPosition::GroupRow)
            text += QStringLiteral("    ") + texts.value(i);
    return text;
}

bool TGridGroupModel::HasFooterItems() const
{
    return std::any_of(m_groupSummaries.begin(), m_groupSummaries.end(), [](const TGridSummaryItem& item) {
        return item.Position == TGridSummaryPosition::GroupFooter;
    });
}

// Each item over the group's records, as its kind says: a count of the
// records, the sum, minimum or maximum of its field's values.
const QStringList& TGridGroupModel::GroupSummaryTexts(int group) const
{
    // Texts are computed when first asked for and kept per group number. Clearing m_summaryDone
    // elsewhere is what makes them stale: the sizes then differ and both lists are laid out anew.
    if (m_summaryDone.size() != m_groups.size()) {
        m_summaryDone.assign(m_groups.size(), false);
        m_summaryTexts.assign(m_groups.size(), QStringList());
    }
    QStringList& texts = m_summaryTexts[size_t(group)];
    if (m_summaryDone[size_t(group)])
        return texts;
    m_summaryDone[size_t(group)] = true;
    const Group& g = m_groups[size_t(group)];
    const TDataSet* ds = DataSet();
    for (const TGridSummaryItem& item : m_groupSummaries) {
        TGridSummary summary(item.Kind);
        const TField* field = ds && item.Kind != TGridSummaryKind::Count ? ds->FindField(item.FieldName) : nullptr;
        // A field the dataset does not read (a hidden column) has nothing to sum.
        if (item.Kind != TGridSummaryKind::Count && !field) {
            // The empty text holds the item's place, since callers pick texts by the item's index.
            texts << QString();
            continue;
        }
        // First to Last covers the records of inner groups as well, so an outer group sums its
        // records directly and not the inner results. A count needs no value and adds an empty one
        // per record.
        for (int p = g.First; p >= 0 && p <= g.Last; ++p)
            summary.Add(field ? ds->RowValue(m_order[size_t(p)], field->Index()) : QVariant());
        texts << summary.Text(item);
    }
    return texts;
}

// The footer items under the column (by its field), joined by a blank.
QString TGridGroupModel::FooterText(int group, int column) const
{
    const TGridColumn* c = ColumnAt(column);
    if (!c || c->FieldName.isEmpty())
        return {};
    const QStringList& texts = GroupSummaryTexts(group);
    QStringList shown;
    for (int i = 0; i < m_groupSummaries.size(); ++i) {
        const TGridSummaryItem& item = m_groupSummaries[i];
        if (item.Position == TGridSummaryPosition::GroupFooter
            && item.FieldName.compare(c->FieldName, Qt::CaseInsensitive) == 0)
            shown << texts.value(i);
    }
    return shown.join(QLatin1Char(' '));
}

void TGridGroupModel::SetGroupSummaries(const QList<TGridSummaryItem>& items)
{
    // Compared before and after the change: only when footers appear or vanish does the number of
    // rows change and a reset become necessary. Otherwise new texts in the existing rows suffice.
    const bool footers = HasFooterItems();
    m_groupSummaries = items;
    m_summaryDone.clear();
    m_summaryTexts.clear();
    if (footers != HasFooterItems() && !m_groups.empty()) {
        // Footer rows come or go.
        beginResetModel();
        Flatten();
        EndReset();
        return;
    }
    if (!m_groups.empty() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

// ------------------------------------------------------- QAbstractItemModel

QModelIndex TGridGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TGridGroupModel::parent(const QModelIndex&) const { return {}; }

QModelIndex TGridGroupModel::sibling(int row, int column, const QModelIndex&) const { return index(row, column); }

int TGridGroupModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // During a reset the source's count may still be growing as rows are fetched, so pass-through
    // mode reports no rows until the build is over.
    if (m_identity)
        return sourceModel() && !m_inReset ? sourceModel()->rowCount() : 0;
    return int(m_flat.size());
}

int TGridGroupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_host->ColumnCount();
}

bool TGridGroupModel::hasChildren(const QModelIndex& parent) const { return !parent.isValid() && rowCount() > 0; }

QVariant TGridGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    const int row = index.row();
    const int g = m_identity ? -1 : GroupOf(row);
    const int footer = m_identity ? -1 : FooterOf(row);
    // True for footers too, so that callers can single out every row that is no record;
    // GroupFooter tells the two apart.
    if (role == GridRole::GroupRow)
        return g >= 0 || footer >= 0;
    if (role == GridRole::GroupFooter)
        return footer >= 0;
    if (role == GridRole::DataSetRow)
        return DataSetRow(row);
    if (footer >= 0) {
        switch (role) {
        case Qt::DisplayRole:
            return FooterText(footer, index.column());
        case Qt::TextAlignmentRole: {
            const TGridColumn* c = ColumnAt(index.column());
            const TField* f = c ? c->Field() : nullptr;
            // The total is aligned to the right under a numeric field, even when the summary is a
            // count.
            return QVariant::fromValue(Qt::Alignment((f && IsNumericFieldType(f->DataType) ? Qt::AlignRight : Qt::AlignLeft)
                                                     | Qt::AlignVCenter));
        }
        case Qt::BackgroundRole:
            return QApplication::palette().color(QPalette::AlternateBase);
        case GridRole::GroupLevel:
            return m_groups[size_t(footer)].Level;
        default:
            return {};
        }
    }
    if (g >= 0) {
        const Group& group = m_groups[size_t(g)];
        switch (role) {
        case Qt::DisplayRole:
            // The text is given for one cell of the row, the first visible column; the other cells
            // stay empty.
            return index.column() == GroupTextColumn() ? QVariant(GroupText(g)) : QVariant();
        case Qt::FontRole: {
            QFont f = QApplication::font();
            f.setBold(true);
            return f;
        }
        case Qt::BackgroundRole:
            return QApplication::palette().color(QPalette::Window);
        case GridRole::GroupLevel:
            return group.Level;
        case GridRole::GroupExpanded:
            return group.Expanded;
        default:
            return {};
        }
    }
    const int source = SourceColumn(index.column());
    const TGridColumn* c = ColumnAt(index.column());
    if (source < 0 || !c)
        return {};
    switch (role) {
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        // Styles may depend on the whole record, so they are asked for by dataset row and not by
        // the single cell value.
        return ContentStyleData(m_host, DataSetRow(row), c, role);
    default:
        return ColumnCellData(c, sourceModel()->index(DataSetRow(row), source), role);
    }
}

// Works on an index of the source model and knows nothing of groups or arrangement. Texts, ticks
// and pictures are all derived from the edit value, so they cannot disagree with what is stored.
QVariant ColumnCellData(const TGridColumn* c, const QModelIndex& si, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        // A check box cell shows its box alone (a painted tick too); its
        // "ja"/"nein" is for filters, print and export, which read it from
        // the value.
        if (c->IsYesNo())
            return QString();
        // A picture combo without descriptions: the picture alone.
        if (c->Kind == TGridColumnKind::ImageComboBox && !c->ShowDescriptions)
            return QString();
        if (c->HasOwnDisplayText())
            return c->DisplayTextOf(si.data(Qt::EditRole));
        return si.data(Qt::DisplayRole);
    case Qt::CheckStateRole:
        // Read out as checked or not, the painted tick as the box.
        if (c->IsYesNo())
            return c->IsChecked(si.data(Qt::EditRole)) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::EditRole:
    case GridRole::Value:
        return si.data(Qt::EditRole);
    case Qt::AccessibleTextRole: {
        const QString text = ColumnAccessibleText(c, si.data(Qt::EditRole));
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case GridRole::YesNo:
        return c->IsYesNo();
    case Qt::TextAlignmentRole:
        // An alignment set on the column comes first, then the left for columns with a text of
        // their own, and last whatever the source says for its field.
        if (c->Alignment)
            return QVariant::fromValue(c->Alignment);
        // A code shown as its text is read as text, whatever its field.
        if (c->HasOwnDisplayText() && c->Kind != TGridColumnKind::CheckBox)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return si.data(role);
    case Qt::DecorationRole:
        if (c->Kind == TGridColumnKind::ImageComboBox && c->Images) {
            const QVariant value = si.data(Qt::EditRole);
            // The first item with an equal value and an existing picture wins. An item whose index
            // lies outside the list is passed over, and a null value has no picture.
            for (const TGridImageItem& item : c->Items)
                if (item.ImageIndex >= 0 && item.ImageIndex < c->Images->size() &&
                    CompareCellValues(item.Value, value) == 0 && !value.isNull())
                    return c->Images->at(item.ImageIndex);
        }
        return {};
    default:
        return {};
    }
}

QMap<int, QVariant> TGridGroupModel::itemData(const QModelIndex& index) const
{
    // Collected through this model's data(), so captions, footers and the columns' own texts are
    // included.
    return QAbstractItemModel::itemData(index);
}

bool TGridGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || IsGroupRow(index.row()) || IsGroupFooterRow(index.row()))
        return false;
    const int source = SourceColumn(index.column());
    const TGridColumn* c = ColumnAt(index.column());
    // The flags decide here as well, so code that calls setData directly gets no further than an
    // editor would.
    if (source < 0 || !c || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const QModelIndex si = sourceModel()->index(DataSetRow(index.row()), source);
    // A tick is written as the column's own value for checked or unchecked, since the field need
    // not be a boolean. Only real check box columns take it, although data() gives a check state
    // for every yes/no column.
    if (role == Qt::CheckStateRole && c->Kind == TGridColumnKind::CheckBox) {
        const bool on = value.toInt() == Qt::Checked;
        return sourceModel()->setData(si, on ? c->ValueChecked : c->ValueUnchecked, Qt::EditRole);
    }
    if (role != Qt::EditRole && role != GridRole::Value)
        return false;
    return sourceModel()->setData(si, value, Qt::EditRole);
}

Qt::ItemFlags TGridGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags plain = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (IsGroupRow(index.row()) || IsGroupFooterRow(index.row()))
        return plain;
    const int source = SourceColumn(index.column());
    const TGridColumn* c = ColumnAt(index.column());
    if (source < 0 || !c)
        return plain;
    // The source says first what the cell allows; the column and the editing state of the view are
    // then applied to that.
    const Qt::ItemFlags f = sourceModel()->flags(sourceModel()->index(DataSetRow(index.row()), source));
    return ColumnCellFlags(f, c, m_editing);
}

QVariant TGridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return ColumnHeaderData(ColumnAt(section), orientation, role);
}

QModelIndex TGridGroupModel::mapToSource(const QModelIndex& proxyIndex) const
{
    // Captions and footers have no record, so they map to nothing.
    if (!proxyIndex.isValid() || !sourceModel() || DataSetRow(proxyIndex.row()) < 0)
        return {};
    const int row = DataSetRow(proxyIndex.row());
    int source = SourceColumn(proxyIndex.column());
    // An unbound column still stands for its record.
    if (source < 0)
        source = 0;
    return sourceModel()->index(row, source);
}

QModelIndex TGridGroupModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = RowOfDataSetRow(sourceIndex.row());
    if (row < 0)
        return {};
    // Several columns may show the same field; the leftmost of them is returned. A record hidden
    // in a collapsed group was turned away above.
    for (int c = 0; c < int(m_sourceColumns.size()); ++c)
        if (m_sourceColumns[size_t(c)] == sourceIndex.column())
            return index(row, c);
    return {};
}

bool TGridGroupModel::canFetchMore(const QModelIndex& parent) const
{
    // An arranged view has fetched every record in Build, so only pass-through mode has more to
    // offer. While a reset is being announced the answer is no, which keeps new rows out of it.
    return !m_announcingReset && m_identity && !parent.isValid() && sourceModel() && sourceModel()->canFetchMore({});
}

void TGridGroupModel::fetchMore(const QModelIndex& parent)
{
    // The rows fetched arrive through the source's insertion signals and are passed on there, so
    // nothing is announced here.
    if (canFetchMore(parent))
        sourceModel()->fetchMore({});
}
