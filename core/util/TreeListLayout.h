#pragma once
// The state of a data-aware tree list kept across a refresh of its dataset:
// the focused node, the node at the top and the expanded nodes, each by the
// value of the tree's key field.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class QAbstractItemView;
class TGridColumn;
class TTreeList;

struct TTreeListLayout {
    QVariant FocusedNode;
    QVariant TopNode;
    QVariantList Expanded; // from top to bottom, all levels
    QString KeyFieldName;
};

// The first column of the tree bound to the field (names trimmed, compared
// without regard to case); nullptr when none.
TGridColumn* FindTreeListColumn(const TTreeList* iTreeList, const QString& iFieldName);
// Captures the state before the tree's dataset is refreshed; nullptr when the
// dataset is closed or the tree has no nodes. The tree stops painting until
// SetTreeListLayout.
std::unique_ptr<TTreeListLayout> GetTreeListLayout(QAbstractItemView* iTreeList);
// Restores a captured state (nodes deleted meanwhile are skipped), lets the
// tree paint again and frees the state; nothing for nullptr.
void SetTreeListLayout(QAbstractItemView* iTreeList, std::unique_ptr<TTreeListLayout>& ioLayout);
