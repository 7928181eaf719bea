#pragma once
// The rows of a view over a dataset: a view's index and the dataset row it
// shows, through any proxy models (grouping, sorting, trees) between them.
#include <QModelIndex>
#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class TDataSet;
class TField;

// The dataset row of a view's index; -1 for a row that stands for no record
// (a group row).
int DataSetRowOf(const QModelIndex& index);
// The view's index of a dataset row; invalid when the view does not show it.
QModelIndex ViewIndexOf(const QAbstractItemView* view, int dataSetRow);
// The focused record of the view becomes the dataset's current record.
void FollowViewFocus(QAbstractItemView* view, TDataSet* ds);
// The view's focus goes to the dataset's current record.
void FocusViewOnCurrent(QAbstractItemView* view, TDataSet* ds);
// The key field of the records a view shows: the last of its "KeyFieldNames",
// else of the dataset's key fields; throws EIBError ("Die Datenmenge hat
// keinen Schlüssel.") when there is none.
TField* ViewKeyField(const QAbstractItemView* view, const TDataSet* ds);
// Visits every index of column 0 below parent, depth first, parents before
// their children.
void ForEachIndex(const QAbstractItemModel* model, const QModelIndex& parent,
                  const std::function<void(const QModelIndex&)>& visit);
