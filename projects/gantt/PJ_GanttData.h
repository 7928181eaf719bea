#pragma once
// What the Gantt views of a project and of all projects read and do,
// without a window: the traffic light of an operation, the operations as
// events of the Gantt view, the projects as its rows, the period text, and
// the shift of an operation's due date.
#include "platform/gantt/GanttView.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

class IBTransaction;

// The light of an operation: "+" when done; "*" without a due date; else
// "+", "*" when fewer days remain than the warning days (none count as 0),
// "-" when due today or overdue.
QString GanttCircle(const QString& iISERLE, const QVariant& iERLDAT, const QVariant& iVORWAR, const QDate& iToday);

// The due date moved by iOffset days; none when there is no due date or it
// lies in the year 1900 or earlier.
std::optional<QDate> ShiftedDueDate(const QVariant& iERLDAT, int iOffset);

// The colour word of an operation (red in the low byte); invalid for none.
QColor OperationColor(const QVariant& iCOLORS);

// The top-level operations of the project as events of resource iPRJNUM,
// in their order, with their lights and links.
QList<TGanttEvent> ReadProjectOperations(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM, const QDate& iToday);
// "%s - %s": the first start and the last due date of the project's
// operations; empty without operations.
QString ProjectPeriodText(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM);

// Moves the due date of operation iPITNUM by iOffset days, commits, and
// lets the project module shift what depends on it. False (and nothing
// changed) when the operation has no due date or one in 1900 or earlier.
bool MoveOperation(IBTransaction* iTransaction, int iMANDAT, int iPITNUM, int iOffset);

// The statements of the view of all projects: the projects and the count
// and range of their top-level operations, of the tenant, narrowed by the
// filter fragments (alias A, the projects); and all top-level operations
// of the tenant in no particular order (with REFSOR last).
QString AllProjectsSelect(int iMANDAT, const QString& iFragments);
QString AllOperationsSelect(int iMANDAT);
QString AllPeriodSelect(int iMANDAT, const QString& iFragments);
// The row caption of a project: its text, with the address's name in
// parentheses when it has an address.
QString ProjectRowCaption(const QString& iPRJTXT, const QVariant& iADRNUM, const QString& iANRTXT,
                          const QString& iFIRNAM, const QString& iVORNAM, const QString& iNACNAM,
                          const QString& iNAMTIT);
// The rows and events of the view of all projects; with oPeriodText also
// the period text of the events read (as AllPeriodText gives it).
void ReadAllProjects(IBTransaction* iTransaction, int iMANDAT, const QString& iFragments, const QDate& iToday,
                     QList<TGanttResource>& oResources, QList<TGanttEvent>& oEvents,
                     QString* oPeriodText = nullptr);
// The period text of the view of all projects.
QString AllPeriodText(IBTransaction* iTransaction, int iMANDAT, const QString& iFragments);
