/*
 * Reads projects and operations from the database and turns them into rows and events for the
 * Gantt view. A single project is sorted by its statement, while the view of all projects runs two
 * plain selects and matches, sorts and sums up the rows in memory. Both ways build their events in
 * GanttEventOf and set the links when the list is complete. MoveOperation is the one function here
 * that writes: it commits the new due date before it hands the shift to the project module.
 */
#include "projects/gantt/PJ_GanttData.h"

#include "core/layout/Global_Address.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "projects/editors/PJ_ItemRules.h"
#include "projects/project/UN_Project.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <tuple>
#include <vector>

// Done wins over any date, and a missing due date warns instead of staying "+". With today 10
// March and 3 warning days, due on 13 March gives "+", on 12 March "*" and on 10 March "-".
QString GanttCircle(const QString& iISERLE, const QVariant& iERLDAT, const QVariant& iVORWAR, const QDate& iToday)
{
    if (iISERLE == QLatin1String("T"))
        return QStringLiteral("+");
    const QDate due = iERLDAT.toDate();
    if (iERLDAT.isNull() || !due.isValid())
        return QStringLiteral("*");
    return ItemTrafficLight(int(iToday.daysTo(due)), iVORWAR);
}

std::optional<QDate> ShiftedDueDate(const QVariant& iERLDAT, int iOffset)
{
    const QDate due = iERLDAT.toDate();
    // 31 December 1900 is still refused; 1 January 1901 is the first day that can be moved.
    if (iERLDAT.isNull() || !due.isValid() || due.year() <= 1900)
        return std::nullopt;
    return due.addDays(iOffset);
}

QColor OperationColor(const QVariant& iCOLORS)
{
    if (iCOLORS.isNull() || !iCOLORS.isValid())
        return {};
    const int c = iCOLORS.toInt();
    // Takes the bytes from the low end: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF. Bits
    // above the third byte are dropped.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

namespace {

// The locale is fixed, so the period reads the same whatever language is set: 5 March 2024 gives
// "05.03.2024". Null gives an empty text.
QString GanttDateText(const QVariant& iDate)
{
    return iDate.isNull() ? QString() : QLocale(QLocale::German, QLocale::Germany).toString(iDate.toDate(), QStringLiteral("dd.MM.yyyy"));
}

// An event of a row PITNUM, REFTXT, ISERLE, ERLDAT, STRDAT, VORWAR, COLORS,
// VORPIT (v(0) to v(7)) of resource iResource.
template <class TValue>
TGanttEvent GanttEventOf(const TValue& v, int iResource, const QDate& iToday)
{
    // The row comes as a function from index to value, so a fetched list and a running query share
    // this code. Callers must keep the column order v(0) to v(7).
    TGanttEvent e;
    e.Id = v(0).toInt();
    e.Resource = iResource;
    e.Caption = v(1).toString();
    const QVariant due = v(3);
    const QVariant start = v(4);
    e.Finish = due.isNull() ? QDate() : due.toDate();
    // Without a start day the bar begins on its due day. Without a due day Finish stays invalid,
    // and with neither date both ends do.
    e.Start = start.isNull() ? e.Finish : start.toDate();
    // A bar that would end before its start begins on its due day.
    if (e.Finish.isValid() && e.Start.isValid() && e.Finish < e.Start)
        e.Start = e.Finish;
    e.Light = GanttCircle(v(2).toString(), due, v(5), iToday);
    e.Color = OperationColor(v(6));
    const QVariant predecessor = v(7);
    // -1 stands for no predecessor.
    e.Predecessor = predecessor.isNull() ? -1 : predecessor.toInt();
    return e;
}

// Takes a row of count, first start and last due date. The count separates a project without
// operations, which gives an empty text, from operations without dates, which give just the dash
// between two empty texts.
QString PeriodTextOf(const QVariantList& iRow)
{
    if (iRow.value(0).toInt() == 0)
        return {};
    return QStringLiteral("%1 - %2").arg(GanttDateText(iRow.value(1)), GanttDateText(iRow.value(2)));
}

} // namespace

// REFPAR -1 marks a top-level operation; an activity carries the PITNUM of its operation there.
QList<TGanttEvent> ReadProjectOperations(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM, const QDate& iToday)
{
    QList<TGanttEvent> events;
    const QList<QVariantList> rows = IBSQL::SelectRows(
        iTransaction,
        QStringLiteral("select A.PITNUM, A.REFTXT, A.ISERLE, A.ERLDAT, A.STRDAT, A.VORWAR, A.COLORS, A.VORPIT "
                       "from T_PJ00003 A where A.MANDAT = :M and A.PRJNUM = :P and A.REFPAR = -1 "
                       "order by A.REFSOR, A.PITNUM"),
        {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("P"), iPRJNUM}});
    for (const QVariantList& r : rows)
        events.append(GanttEventOf([&r](int i) { return r.value(i); }, iPRJNUM, iToday));
    // Done on the complete list, because in the order of REFSOR a predecessor may stand after the
    // operation that names it.
    LoadEventLinks(events);
    return events;
}

// min and max skip null dates, so one operation with a start or due day is enough to fill that
// side. Without operations the aggregate row still comes back, with count 0, and PeriodTextOf
// makes it empty.
QString ProjectPeriodText(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM)
{
    const QList<QVariantList> rows = IBSQL::SelectRows(
        iTransaction,
        QStringList{QStringLiteral("select"), QStringLiteral("  count(*)      as CNTDAT ,"),
                    QStringLiteral("  min(A.STRDAT) as STRDAT ,"), QStringLiteral("  max(A.ERLDAT) as ERLDAT"),
                    QStringLiteral("from  T_PJ00003 A"), QStringLiteral("where A.MANDAT = :MANDAT"),
                    QStringLiteral("and   A.PRJNUM = :PRJNUM"), QStringLiteral("and   A.REFPAR = -1")}
            .join(QLatin1Char('\n')),
        {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("PRJNUM"), iPRJNUM}});
    return rows.isEmpty() ? QString() : PeriodTextOf(rows.first());
}

// Reads the project number and the old due date in one go; an unknown operation or a date that
// ShiftedDueDate refuses ends the call before anything is written.
bool MoveOperation(IBTransaction* iTransaction, int iMANDAT, int iPITNUM, int iOffset)
{
    const QList<QVariantList> rows =
        IBSQL::SelectRows(iTransaction, QStringLiteral("select A.PRJNUM, A.ERLDAT from T_PJ00003 A where A.MANDAT = :M and A.PITNUM = :P"),
                          {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("P"), iPITNUM}});
    if (rows.isEmpty())
        return false;
    const std::optional<QDate> due = ShiftedDueDate(rows.first().value(1), iOffset);
    if (!due)
        return false;
    IBSQL::Exec(iTransaction, QStringLiteral("update T_PJ00003 set ERLDAT = :D where MANDAT = :M and PITNUM = :P"),
                {{QStringLiteral("D"), *due}, {QStringLiteral("M"), iMANDAT}, {QStringLiteral("P"), iPITNUM}});
    // CommitRetaining makes the new date permanent and keeps the transaction open for the caller's
    // next reads. It comes before MoveVORGAN, so the operation's own move is already stored when
    // the project module starts on the others.
    iTransaction->CommitRetaining();
    // Stands in when the project window does not exist; it lives just for this call.
    TUN_Project_Form local;
    (UN_Project_Form ? UN_Project_Form : &local)->MoveVORGAN(rows.first().value(0).toInt(), iPITNUM, iOffset);
    return true;
}

// The fragments are pasted in as text, so they must continue the where clause with "and" and use
// alias A. ReadAllProjects reads the columns by position; a new column belongs at the end of the
// list.
QString AllProjectsSelect(int iMANDAT, const QString& iFragments)
{
    return QStringList{QStringLiteral("select      "), QStringLiteral("  A.PRJNUM ,"), QStringLiteral("  A.PRJTXT ,"),
                       QStringLiteral("  A.ADRNUM ,"), QStringLiteral("  A.ANRTXT ,"), QStringLiteral("  A.FIRNAM ,"),
                       QStringLiteral("  A.VORNAM ,"), QStringLiteral("  A.NACNAM ,"), QStringLiteral("  A.NAMTIT  "),
                       QStringLiteral("from  T_PJ00001 A"), QStringLiteral("where A.MANDAT = ") + QString::number(iMANDAT),
                       iFragments, QStringLiteral("order by  "), QStringLiteral("  A.PRJNUM")}
        .join(QLatin1Char('\n'));
}

// The column order is fixed by ReadAllProjects: PRJNUM is column 0, the eight values for
// GanttEventOf are columns 1 to 8, and REFSOR is column 9.
QString AllOperationsSelect(int iMANDAT)
{
    // Every top-level operation of the tenant, as the table holds them:
    // the records are read page by page, with no sort and no look at their
    // projects (ReadAllProjects keeps those of the projects shown and puts
    // them in order).
    return QStringList{QStringLiteral("select      "), QStringLiteral("  B.PRJNUM ,"), QStringLiteral("  B.PITNUM ,"),
                       QStringLiteral("  B.REFTXT ,"), QStringLiteral("  B.ISERLE ,"), QStringLiteral("  B.ERLDAT ,"),
                       QStringLiteral("  B.STRDAT ,"), QStringLiteral("  B.VORWAR ,"), QStringLiteral("  B.COLORS ,"),
                       QStringLiteral("  B.VORPIT ,"), QStringLiteral("  B.REFSOR  "), QStringLiteral("from  T_PJ00003 B"),
                       QStringLiteral("where B.MANDAT = ") + QString::number(iMANDAT),
                       QStringLiteral("and B.REFPAR = -1      ")}
        .join(QLatin1Char('\n'));
}

// Joins the operations to the projects under the same fragments as AllProjectsSelect, so the
// period covers the projects that the chart shows.
QString AllPeriodSelect(int iMANDAT, const QString& iFragments)
{
    return QStringList{QStringLiteral("select                     "), QStringLiteral("  count(*)      as CNTDAT ,"),
                       QStringLiteral("  min(B.STRDAT) as STRDAT ,"), QStringLiteral("  max(B.ERLDAT) as ERLDAT  "),
                       QStringLiteral("from  T_PJ00001 A, T_PJ00003 B"),
                       QStringLiteral("where A.MANDAT = ") + QString::number(iMANDAT), iFragments,
                       QStringLiteral("and A.MANDAT = B.MANDAT"), QStringLiteral("and A.PRJNUM = B.PRJNUM"),
                       QStringLiteral("and B.REFPAR = -1      ")}
        .join(QLatin1Char('\n'));
}

QString ProjectRowCaption(const QString& iPRJTXT, const QVariant& iADRNUM, const QString& iANRTXT,
                          const QString& iFIRNAM, const QString& iVORNAM, const QString& iNACNAM,
                          const QString& iNAMTIT)
{
    // Both null and -1 mean that the project has no address; the caption is then the bare text,
    // without empty parentheses.
    if (iADRNUM.isNull() || !iADRNUM.isValid() || iADRNUM.toInt() == -1)
        return iPRJTXT;
    return iPRJTXT + QStringLiteral(" (") + CalcAddressName(iANRTXT, iFIRNAM, iVORNAM, iNACNAM, iNAMTIT)
         + QLatin1Char(')');
}

void ReadAllProjects(IBTransaction* iTransaction, int iMANDAT, const QString& iFragments, const QDate& iToday,
                     QList<TGanttResource>& oResources, QList<TGanttEvent>& oEvents, QString* oPeriodText)
{
    // The lists are emptied first, so a caller may pass the ones from an earlier read.
    oResources.clear();
    oEvents.clear();
    IBSQL q(iTransaction);
    q.SetValuesOnDemand(true);
    q.SetSQL(AllProjectsSelect(iMANDAT, iFragments));
    q.ExecQuery();
    while (q.Next())
        oResources.append({q.Value(0).toInt(),
                           ProjectRowCaption(q.Value(1).toString(), q.Value(2), q.Value(3).toString(), q.Value(4).toString(),
                                             q.Value(5).toString(), q.Value(6).toString(), q.Value(7).toString())});
    // Closed because the same query object takes the second statement below.
    q.Close();
    // The operations of the projects read, each project's in the order its
    // own view shows them (REFSOR, empty first, then PITNUM); the period
    // from the same rows. Row: PRJNUM, then the event's PITNUM, REFTXT,
    // ISERLE, ERLDAT, STRDAT, VORWAR, COLORS, VORPIT, then REFSOR.
    QHash<int, int> shown;
    // Maps the project number to its row index. The index is the first sort key later, so the
    // events follow the order of the rows and not that of the project numbers.
    for (int i = 0; i < oResources.size(); ++i)
        shown.insert(oResources[i].Id, i);
    // An event with its sort keys: the row of its project, whether REFSOR is filled, and REFSOR
    // itself. They are kept outside the event because the view has no use for them.
    struct TPlaced {
        int Row;
        bool Sorted;
        int Sort;
        TGanttEvent Event;
    };
    std::vector<TPlaced> placed;
    q.SetSQL(AllOperationsSelect(iMANDAT));
    q.ExecQuery();
    QDate first, last;
    // Shifts the index by one, as PRJNUM stands in front: v(0) reads column 1, PITNUM, and v(7)
    // reads column 8, VORPIT.
    const auto value = [&q](int i) { return q.Value(i + 1); };
    while (q.Next()) {
        const int project = q.Value(0).toInt();
        const auto row = shown.constFind(project);
        // The statement returns the operations of the whole tenant; those of projects that the
        // filter left out are dropped here, before their other columns are read.
        if (row == shown.cend())
            continue;
        const QVariant sort = q.Value(9);
        // A null REFSOR converts to 0, so the flag is needed to tell it from a real 0.
        placed.push_back({*row, !sort.isNull(), sort.toInt(), GanttEventOf(value, project, iToday)});
        const QVariant start = q.Value(5), due = q.Value(4);
        // Does what min and max do in AllPeriodSelect: null dates are skipped, and the stored
        // start counts, not the due day that a bar without a start falls back to.
        if (!start.isNull() && (!first.isValid() || start.toDate() < first))
            first = start.toDate();
        if (!due.isNull() && (!last.isValid() || due.toDate() > last))
            last = due.toDate();
    }
    q.Close();
    std::sort(placed.begin(), placed.end(), [](const TPlaced& a, const TPlaced& b) {
        // The keys are compared from left to right. false sorts before true, so within a project
        // REFSOR values of 2, null and 0 come out as null, 0, 2. The Id settles equal values,
        // which std::sort would otherwise leave in any order.
        return std::tie(a.Row, a.Sorted, a.Sort, a.Event.Id) < std::tie(b.Row, b.Sorted, b.Sort, b.Event.Id);
    });
    oEvents.reserve(qsizetype(placed.size()));
    // The events are moved out of placed, which is not used after this loop.
    for (TPlaced& p : placed)
        oEvents.append(std::move(p.Event));
    LoadEventLinks(oEvents);
    // Builds the same three values that the aggregate statement returns. A date that was not found
    // goes in as null and prints as an empty text.
    if (oPeriodText)
        *oPeriodText = PeriodTextOf({int(oEvents.size()), first.isValid() ? QVariant(first) : QVariant(),
                                     last.isValid() ? QVariant(last) : QVariant()});
}

// Gets the period by a statement of its own, for a caller that does not read the events.
QString AllPeriodText(IBTransaction* iTransaction, int iMANDAT, const QString& iFragments)
{
    const QList<QVariantList> rows = IBSQL::SelectRows(iTransaction, AllPeriodSelect(iMANDAT, iFragments));
    return rows.isEmpty() ? QString() : PeriodTextOf(rows.first());
}
