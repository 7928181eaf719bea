#pragma once
// The cost tree without a window: filling and clearing the connection's work
// table T_FI00050 (P_FI00050B, P_FI00050A), inserting accounts and
// consolidations under a node of the year's tree (P_FI00040D, P_FI00040E),
// removing a node (P_FI00040F) and fixing or freeing the cost rows of the
// tree's accounts. Every call is committed retaining.
#include <QList>
#include <QString>
#include <QVariant>

class IBTransaction;

namespace Planning {

enum class TCostNode { Account, Sum };

// The work table's filter for the window: the tenant's rows of the
// connection's user.
QString CostTreeFilter();
void FillCostTree(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR);
void ClearCostTree(IBTransaction* iTransaction, int iMANDAT);

// Why nothing may be inserted under the focused node, untranslated:
// "Sie haben keine Berechtigung." without the insert right on T_FI00040
// (iMayInsert false), "Konten können keine tieferen Ebenen haben." under an
// account (REFTYP "KON"); empty when inserting may go on. The same check for
// every way of inserting (the menu, the master data's menu, a drop).
QString CostInsertProblem(bool iMayInsert, const QVariant& iREFTYP);
// Inserts each number (in the order given) under node iPARENT of the year's
// tree, each committed; the number of elements that stood there already.
int InsertCostNodes(IBTransaction* iTransaction, int iMANDAT, const QString& iGSJAHR, TCostNode iKind,
                    const QList<int>& iNumbers, int iPARENT);
// The message after inserting: "Ein oder mehrere Elemente bereits
// vorhanden." when any stood there already, else empty; untranslated.
QString CostInsertMessage(int iPresent);
// Removes the node and everything below it.
void DeleteCostNode(IBTransaction* iTransaction, int iMANDAT, const QString& iGSJAHR, int iIDENTI);
// Sets METFIX of the cost rows of the work table's account rows from 'F' to
// 'T' (iFix) or from 'T' to 'F', in the state and year, each row committed;
// consolidation rows and rows in the wanted state stay. The accounts visited.
int SetCostTreeFixing(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR, bool iFix);

} // namespace Planning
