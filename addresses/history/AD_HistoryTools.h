#pragma once
// What the record windows of an address or a reference share beyond the
// list windows' tools (toolkit/list/ListWindowTools.h): the keys of the
// selected rows, deleting appointments and to-dos under the calendar's
// creator rule, and the columns of their views.
#include "toolkit/list/ListWindowTools.h"

#include <QList>
#include <QString>

class TDataSet;
class TGridColumn;
class TGridTableView;

// The key values of the view's selected rows, else of its focused row (the
// dataset's current row when the view has none); the dataset keeps its
// current row.
QList<int> SelectedKeys(TGridTableView* iView, TDataSet* iDataSet, const QString& iKeyField);
// Appointments (or with iToDos to-dos) deleted after the question that names
// every participant, under the creator rule of the calendar; the rows of
// other creators are left and counted in a message. False when not asked
// for or not confirmed.
bool AskAndDeleteDatesOrToDos(bool iToDos, const QList<int>& iNumbers);
// A read-only column of the view named iViewName + field, its caption
// translated later with the window; texts, names and times get the room
// they need, the other columns the default width; the 'T'/'F' flags show
// as check boxes.
TGridColumn* AddHistoryColumn(TGridTableView* iView, const QString& iViewName, const char* iField,
                              const char* iCaption, bool iShown);
