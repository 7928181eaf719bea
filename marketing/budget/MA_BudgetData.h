#pragma once
// The budget plan without a window: the year's element and the user's work
// table T_MA00051 (private to the connection), inserting elements below a
// parent, the level checks of inserting from the master data, the share
// check of "Budgetverteilung" and the tree's calculated fields.
#include "core/util/Money.h"

#include <QList>
#include <QString>

class IBTransaction;
class TDataSet;

// The code table of a level (2 business areas, 3 advertising kinds,
// 4 periods, 5 advertising channels): table, number and text field, the
// code-table unit; null for any other level.
struct TBudgetLevelCodes {
    const char* Table;
    const char* NumberField;
    const char* TextField;
    const char* Unit;
};
const TBudgetLevelCodes* BudgetLevelCodes(int iLevel);
// The untranslated name of a level: 1 "Geschäftsjahr" .. 5 "Werbeweg".
QString BudgetLevelName(int iLevel);

// The tree of year iGSJAHR filled into the user's rows: with iWritable the
// year's element made first when the tenant has none (P_MA00020A); each
// step committed retaining.
void FillBudgetTree(IBTransaction* iTransaction, int iMANDAT, const QString& iGSJAHR, bool iWritable);
// Removes the user's rows (P_MA00051B) and commits retaining.
void ClearBudgetTree(IBTransaction* iTransaction, int iMANDAT);
// The work table's filter for the year (the year as a quoted literal).
QString BudgetTreeFilter(const QString& iGSJAHR);

// A child of iBUDPAR with code iCode on the next level (P_MA00020B),
// committed retaining: its number, or -1 when the parent has one with that
// code already.
int InsertBudgetElement(IBTransaction* iTransaction, int iMANDAT, int iBUDPAR, int iCode);
// The children of iBUDPAR with iCodes inserted in order: the last number
// inserted (-1 for none) and whether one of them existed already.
struct TBudgetInserted {
    int LastBUDNUM = -1;
    bool ItemExists = false;
};
TBudgetInserted InsertBudgetElements(IBTransaction* iTransaction, int iMANDAT, int iBUDPAR, const QList<int>& iCodes);

// Whether rows of the master-data tab of level iTabLevel (2..5) may go
// below an element of level iParentLevel: empty when they may, else the
// message (untranslated), e.g. "Perioden können hier nicht eingefügt
// werden.".
QString BudgetInsertRefusal(int iTabLevel, int iParentLevel);

// The shares of siblings add up when their exact sum is 100 or 0.
bool BudgetSharesAddUp(const QList<Money>& iShares);
// The shares of the siblings of iBUDPAR as stored.
QList<Money> ReadBudgetShares(IBTransaction* iTransaction, int iMANDAT, int iBUDPAR);

// The tree's calculated fields (CALC_PZTGES, ABW_PLNBUD, ABW_ISTBUD,
// ABW_ISTPLN with their "_BarGraphNeg") and their computation.
void AddBudgetCalcFields(TDataSet* iDataSet);
void CalcBudgetFields(TDataSet* iDataSet);
// "T" when the children's share sum is empty, exactly 100 or exactly 0.
QString BudgetShareFlag(const QVariant& iPZTGES);
void SetBudgetTreeFormats(TDataSet* iDataSet);
// The caption of a column of the budget tree.
QString BudgetTreeCaption(const QString& iField);
