#pragma once
// The grid pieces that the to-do list and the to-dos of a day share: the
// calculated columns of a to-do row, the columns' looks (priority, rating,
// traffic light, check images) and the row style, and the way into the
// to-do editor.
#include <QDateTime>
#include <QString>

class QWidget;
class TDataSet;
class TDataSource;
class TGridTableView;

// CALC_ACCEPT, CALC_VERTAG and CALC_VERTAG_CircleGraph; added to a dataset
// before it opens.
void AddToDoCalcFields(TDataSet* iDataSet);
// The values of the current row: CALC_ACCEPT by ToDoListAccept, the
// remaining days of an open to-do (null for a done one or without due
// date), the traffic light from them and VORWAR.
void CalcToDoFields(TDataSet* iDataSet, bool iAcceptRight);

// The looks of the to-do columns a view has: the accept and done flags as
// check images, the five priority images, the traffic light's circle and
// the rating's stars.
void SetToDoColumnLooks(TGridTableView* iView);

// The style of a row: a done one struck out; an open one, with the right
// ACCEPT, red when CALC_ACCEPT is 'F'; the text in the to-do's colour
// (COLORS) unless null, 0 or white.
void SetToDoRowStyle(TGridTableView* iView, TDataSet* iDataSet);

// The grid view of the to-dos of a day ("GridView", key AUFNUM, sorted by
// the due date, not editable, several rows selectable).
TGridTableView* MakeToDoDayView(TDataSource* iSource);

// Opens the to-do editor (the organizer's editor service) on the to-do
// iAUFNUM, or on a new one for iSYSUSR due at iERLDAT without addresses and
// reference (-1). True after OK.
bool OpenToDo(QWidget* iParent, const QString& iSYSUSR, int iAUFNUM, const QDateTime& iERLDAT);
