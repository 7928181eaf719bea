#pragma once
// The work breakdown of a project without a window: the values the items
// tree calculates per row (remaining days and the traffic light of an
// operation), making items from the standard operations and activities, and
// moving an item among its siblings. Items are rows of T_PJ00003:
// operations with REFPAR -1, their activities below them.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class IBTransaction;
class TDataSet;
class TField;

// The days until the due date of an open operation (ERLDAT minus iToday);
// Null for an activity, a done operation or one without a due date.
QVariant ProjectItemRemainingDays(int iREFPAR, const QVariant& iERLDAT, const QString& iISERLE, const QDate& iToday);
// The traffic light of an operation: "+" by default; "*" when fewer days
// remain than the warning days (Null counts as 0); "-" when due or overdue.
// Empty for an activity.
QString ProjectItemLight(int iREFPAR, const QVariant& iRemainingDays, const QVariant& iVORWAR);
// The operation an activity goes under when it is inserted at the item
// iPITNUM: the item itself when it is an operation, else its operation.
int ProjectActivityParent(int iPITNUM, int iREFPAR);

// What an insertion of several standard records did: the last item made
// (-1 for none) and whether one of them was present already.
struct TProjectItemsInserted {
    int LastPITNUM = -1;
    bool ItemExists = false;
};
// Makes an item of the project iPRJNUM for each code in order (P_PJ00003A:
// standard operations with iParent -1, standard activities under the
// operation iParent), each committed at once; a present item is skipped.
TProjectItemsInserted InsertProjectItems(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM,
                                         const QList<int>& iCodes, int iParent);
// Moves the item one place up (-1) or down (1) among its siblings
// (P_PJ00003B) and commits.
void MoveProjectItem(IBTransaction* iTransaction, int iMANDAT, int iPITNUM, int iDirection);

// The total of a measure ("ZEISTD") over the open dataset's operations only
// (they hold the sums of their activities already).
struct TProjectMeasure;
TProjectMeasure ProjectItemsTotal(TDataSet* iDataSet, const QString& iMeasure);
// The footer line of the tree: plan and actual hours, done hours and costs
// with their deviations, each over the operations.
QString ProjectItemsFooter(TDataSet* iDataSet);

// The calculated fields of the items tree: CALC_ISERLE, CALC_ANZTER,
// CALC_ANZAUF, CALC_VERTAG, CALC_VERTAG_CircleGraph, CALC_SYSUSR and the
// deviations of ZEISTD, ZEIERL and LFDKOS, with their labels.
void AddProjectItemCalcFields(TDataSet* iDataSet);

// Fills them for the current row. A tree of many items calculates every
// row as it is read: the fields are looked up once per opening of the
// dataset (Reset before it opens), not once per row.
class TProjectItemCalc {
public:
    void Reset() { m_fields.clear(); }
    void Calc(TDataSet* iDataSet, const QDate& iToday);

private:
    QList<TField*> m_fields;
};
