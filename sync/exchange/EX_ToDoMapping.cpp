#include "sync/exchange/EX_ToDoMapping.h"

#include "core/util/Global_Functions.h"
#include "platform/scheduler/SchedulerEvent.h"

using namespace Pim;

namespace Exchange {

int ToDoPriorityToIcal(int iPRIORI, int iPresent)
{
    const int level = qBound(-2, iPRIORI, 2);
    // With 4 present and level 1 the 4 stays, since it reads as level 1; with level 2 it gives way
    // to 1.
    if (iPresent >= 0 && iPresent <= 9 && IcalPriorityToToDo(iPresent) == level)
        return iPresent;
    // 2 highest .. -2 lowest: 1, 3, 5, 7, 9.
    return 5 - 2 * level;
}

int IcalPriorityToToDo(int iPriority)
{
    // Indexed by the priority itself; slot 0 only fills the place, as the range check below
    // already answers 0 for it.
    static const int Levels[10] = {0, 2, 2, 1, 1, 0, -1, -1, -2, -2};
    return iPriority >= 1 && iPriority <= 9 ? Levels[iPriority] : 0;
}

const QStringList& ToDoColumns()
{
    static const QStringList columns{QStringLiteral("AUFTXT"), QStringLiteral("ERLDAT"), QStringLiteral("ERLPZT"),
                                     QStringLiteral("NOTTXT"), QStringLiteral("PRIVAT"), QStringLiteral("ISERLE"),
                                     QStringLiteral("PRIORI"), QStringLiteral("REMACT"), QStringLiteral("REMDAT"),
                                     QStringLiteral("SYSDAT")};
    return columns;
}

QVariantMap TaskToToDo(const TPimItem& iItem, const QDateTime& iModified, const QDate& iToday)
{
    const TPimTask& t = iItem.Task();
    QVariantMap v;
    v.insert(QStringLiteral("INSYNC"), QStringLiteral("T"));
    v.insert(QStringLiteral("SYSDAT"), iModified);
    v.insert(QStringLiteral("SYSUTC"), iModified.toUTC());
    v.insert(QStringLiteral("AUFTXT"), t.Subject.left(100));
    v.insert(QStringLiteral("ERLPZT"), qBound(0, t.PercentComplete, 100));
    v.insert(QStringLiteral("NOTTXT"), t.Body);
    v.insert(QStringLiteral("PRIVAT"), iItem.Sensitivity == SensitivityPrivate ? QStringLiteral("T") : QStringLiteral("F"));
    const bool dueKept = t.DueDate.isValid() && t.DueDate.year() > 1900 && t.DueDate.year() < 2200;
    // The reminder minutes below count from this value, so they follow iToday when the due date
    // was replaced.
    const QDateTime due(dueKept ? t.DueDate : iToday, QTime(0, 0));
    v.insert(QStringLiteral("ERLDAT"), due);
    v.insert(QStringLiteral("ISERLE"), t.Complete ? QStringLiteral("T") : QStringLiteral("F"));
    if (t.Priority <= 0 && t.Importance == 1) {
        // No priority (none in the file, or an undefined 0) stays none: the
        // to-do gets none and goes on to another store without one.
        v.insert(QStringLiteral("PRIORI"), QVariant());
    } else {
        // Without a priority the importance decides: 2 or more gives 1 and so level 2, 0 gives 9
        // and so level -2.
        const int priority = t.Priority > 0 ? t.Priority : t.Importance >= 2 ? 1 : 9;
        v.insert(QStringLiteral("PRIORI"), IcalPriorityToToDo(priority));
    }
    v.insert(QStringLiteral("REMACT"), t.ReminderSet ? QStringLiteral("T") : QStringLiteral("F"));
    // The database keeps the reminder as the minutes before the due time
    // (REMDAT = ERLDAT - REMMIN): a reminder on the due day itself lies
    // after its midnight and counts negative.
    if (t.ReminderSet && t.ReminderTime.isValid()) {
        const QDateTime reminder(t.ReminderTime.date(),
                                 QTime(t.ReminderTime.time().hour(), t.ReminderTime.time().minute())); // seconds cut
        // For a reminder at 09:00, the day before the due date gives 900 and the due day itself
        // gives -540.
        v.insert(QStringLiteral("REMMIN"), int(WallSecsTo(reminder, due) / 60));
    }
    return v;
}

void ToDoToTask(const QVariantMap& iToDo, TPimTask& ioTask, int& oSensitivity, bool iNew)
{
    const auto text = [&iToDo](const char* c) { return iToDo.value(QLatin1String(c)).toString(); };
    ioTask.Subject = text("AUFTXT");
    ioTask.DueDate = iToDo.value(QStringLiteral("ERLDAT")).toDateTime().date();
    ioTask.PercentComplete = qRound(iToDo.value(QStringLiteral("ERLPZT")).toDouble());
    ioTask.Body = RichTextToPlainText(text("NOTTXT"));
    oSensitivity = text("PRIVAT") == QLatin1String("T") ? SensitivityPrivate : SensitivityNormal;
    const bool done = text("ISERLE") == QLatin1String("T");
    ioTask.Complete = done;
    ioTask.Status = done ? 2 : 0;
    const QVariant priori = iToDo.value(QStringLiteral("PRIORI"));
    if (priori.isNull()) {
        // A to-do without a priority gives the task none (undefined, no
        // PRIORITY in the file), not "medium".
        ioTask.Priority = 0;
        // Both values matter: TaskToToDo reads priority 0 as none only together with importance 1.
        ioTask.Importance = 1;
    } else {
        const int level = priori.toInt();
        ioTask.Priority = ToDoPriorityToIcal(level, iNew ? -1 : ioTask.Priority);
        // Importance has only three steps, so levels 1 and 2 both become 2; the exact level
        // survives in Priority, which TaskToToDo prefers when it is above 0.
        ioTask.Importance = level <= -1 ? 0 : level >= 1 ? 2 : 1;
    }
    ioTask.ReminderSet = text("REMACT") == QLatin1String("T");
    ioTask.ReminderTime = ioTask.ReminderSet ? iToDo.value(QStringLiteral("REMDAT")).toDateTime() : QDateTime();
}

} // namespace Exchange
