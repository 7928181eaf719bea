/*
 * Keeps a data-aware tree looking the same while its dataset is refreshed. GetTreeListLayout turns
 * the focused, top and expanded nodes into key values and stops the painting; after the refresh
 * SetTreeListLayout walks the new nodes, finds them again by key and lets the tree paint. Key
 * values are stored because a model index does not survive a reset of the model. The two calls
 * belong together: a layout that is captured but never handed back leaves the tree without
 * updates.
 */
#include "core/util/TreeListLayout.h"

#include "platform/grid/GridColumn.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/ViewRows.h"

#include <QAbstractItemView>
#include <QTreeView>

#include <algorithm>

namespace {

// The key value of the record a node shows; invalid for a node without one.
QVariant KeyOf(const TDataSet* ds, const QString& keyName, const QModelIndex& index)
{
    // An invalid index, such as that of a tree without a current node, becomes row -1 and so
    // yields no key.
    const int row = index.isValid() ? DataSetRowOf(index) : -1;
    const TField* key = ds->FindField(keyName);
    if (row < 0 || !key)
        return {};
    // A null key counts as no key, so that records without one are not taken for each other.
    const QVariant v = ds->RowValue(row, key->Index());
    return v.isNull() ? QVariant() : v;
}

bool SameKey(const QVariant& a, const QVariant& b)
{
    // Compared as text, so the number 12 matches the string "12" should the variant's type differ
    // after the refresh. Two invalid keys never match; otherwise a layout without a top or focused
    // node would fit nodes without a key.
    return a.isValid() && b.isValid() && a.toString() == b.toString();
}

} // namespace

TGridColumn* FindTreeListColumn(const TTreeList* iTreeList, const QString& iFieldName)
{
    if (!iTreeList)
        return nullptr;
    const QString wanted = iFieldName.trimmed();
    for (TGridColumn* column : iTreeList->Columns())
        if (column->FieldName.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return column;
    return nullptr;
}

std::unique_ptr<TTreeListLayout> GetTreeListLayout(QAbstractItemView* iTreeList)
{
    TDataSet* ds = iTreeList ? TDBBinding::DataSetOf(iTreeList) : nullptr;
    // These returns come before the painting is stopped, so a nullptr result leaves nothing to
    // undo.
    if (!ds || !ds->Active() || !iTreeList->model() || iTreeList->model()->rowCount() == 0)
        return nullptr;
    auto layout = std::make_unique<TTreeListLayout>();
    layout->KeyFieldName = ViewKeyField(iTreeList, ds)->FieldName;
    iTreeList->setUpdatesEnabled(false);
    layout->FocusedNode = KeyOf(ds, layout->KeyFieldName, iTreeList->currentIndex());
    // The node at the viewport's upper left corner; the key stays invalid when no node lies there.
    layout->TopNode = KeyOf(ds, layout->KeyFieldName, iTreeList->indexAt(QPoint(0, 0)));
    if (auto* tree = qobject_cast<QTreeView*>(iTreeList))
        ForEachIndex(tree->model(), {}, [&](const QModelIndex& i) {
            if (tree->isExpanded(i))
                if (const QVariant key = KeyOf(ds, layout->KeyFieldName, i); key.isValid())
                    layout->Expanded << key;
        });
    return layout;
}

void SetTreeListLayout(QAbstractItemView* iTreeList, std::unique_ptr<TTreeListLayout>& ioLayout)
{
    if (!ioLayout)
        return;
    // Taking the layout over empties the caller's pointer on every path below, so a second call
    // with it does nothing.
    const std::unique_ptr<TTreeListLayout> layout = std::move(ioLayout);
    TDataSet* ds = iTreeList ? TDBBinding::DataSetOf(iTreeList) : nullptr;
    if (!ds || !iTreeList->model()) {
        // The nodes can't be restored here, but the painting stopped by GetTreeListLayout still
        // has to start again.
        if (iTreeList)
            iTreeList->setUpdatesEnabled(true);
        return;
    }
    auto* tree = qobject_cast<QTreeView*>(iTreeList);
    QModelIndex top, focused;
    ForEachIndex(iTreeList->model(), {}, [&](const QModelIndex& i) {
        const QVariant key = KeyOf(ds, layout->KeyFieldName, i);
        if (!key.isValid())
            return;
        if (tree && std::any_of(layout->Expanded.cbegin(), layout->Expanded.cend(),
                                [&key](const QVariant& expanded) { return SameKey(key, expanded); }))
            tree->expand(i);
        if (SameKey(key, layout->TopNode))
            top = i;
        if (SameKey(key, layout->FocusedNode))
            focused = i;
    });
    if (top.isValid())
        iTreeList->scrollTo(top, QAbstractItemView::PositionAtTop);
    // The update ends before the focus moves, so that the focus is shown.
    iTreeList->setUpdatesEnabled(true);
    if (focused.isValid())
        iTreeList->setCurrentIndex(focused);
}
