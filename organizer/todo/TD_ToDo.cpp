/*
 * Holds the rules of a to-do as free functions without state of their own. The remaining days feed
 * the traffic light, whose symbol then selects an image. The access, acceptance and mail rules
 * judge the values handed in, so the caller must pass current ones; NextToDoNumber alone asks the
 * database.
 */
#include "organizer/todo/TD_ToDo.h"

#include "organizer/calendar/CL_Date.h"
#include "platform/ib/IBSQL.h"

std::optional<int> RemainingDays(const QDateTime& iERLDAT, bool iISERLE, const QDate& iToday)
{
    if (!iERLDAT.isValid() || iISERLE)
        return std::nullopt;
    // Counts calendar days and ignores the time: due today at 23:00 gives 0, due yesterday at
    // 23:00 gives -1 even just after midnight.
    return static_cast<int>(iToday.daysTo(iERLDAT.date()));
}

std::optional<int> RemainingDays(const QVariant& iERLDAT, const QVariant& iISERLE, const QDate& iToday)
{
    if (iERLDAT.isNull())
        return std::nullopt;
    return RemainingDays(iERLDAT.toDateTime(), iISERLE.toString() == QLatin1String("T"), iToday);
}

QChar ToDoTrafficLight(std::optional<int> iRemainingDays, const QVariant& iVORWAR)
{
    // No count means no due date or already done: nothing to warn about.
    if (!iRemainingDays)
        return QLatin1Char('+');
    if (*iRemainingDays <= 0)
        return QLatin1Char('-');
    const int warning = iVORWAR.isNull() ? 0 : iVORWAR.toInt();
    // With a warning period of 3 days, 3 days left still give '+', 2 days give '*'.
    return *iRemainingDays < warning ? QLatin1Char('*') : QLatin1Char('+');
}

int ToDoTrafficLightImage(QChar iSymbol)
{
    switch (iSymbol.unicode()) {
    case '+': return 0;
    case '-': return 1;
    case '*': return 2;
    default: return 3;
    }
}

int NextToDoNumber(IBTransaction* iTransaction, int iMANDAT)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select AUFNUM from P_TD00001N(:M)"),
                              QVariantMap{{QStringLiteral("M"), iMANDAT}})
        .toInt();
}

TToDoAccess ToDoAccess(const QList<TDateUserRight>& iRights, const QString& iUser, bool iWriteRight,
                       bool iTableReadOnly, bool iUserACCEPT, const TToDoFacts& iFacts)
{
    TToDoAccess access;
    access.Open = iWriteRight;
    // Without the write right every flag stays false.
    if (!access.Open)
        return access;
    access.Change = !iTableReadOnly && MayChangeCreatedBy(iRights, iUser, iFacts.CREUSR);
    access.ChangeDone = !iTableReadOnly;
    access.AcceptVisible = iUserACCEPT;
    access.Accept = iUserACCEPT && !iTableReadOnly && !iFacts.CREUSR.isEmpty() && iFacts.CREUSR != iUser
        && iFacts.SYSUSR == iUser && !iFacts.ACCEPT && !iFacts.ISERLE;
    return access;
}

bool AcceptanceAfterToDoSave(bool iChanged, bool iACCEPT, const QString& iSYSUSR, bool iISERLE,
                             const QString& iUser)
{
    if (!iChanged)
        return iACCEPT;
    return iSYSUSR == iUser || iISERLE;
}

bool SendsToDoMail(bool iHasRow, bool iUserINFSEN, bool iChanged, const QString& iSYSUSR, bool iISERLE,
                   const QString& iUser)
{
    return iHasRow && iUserINFSEN && iChanged && iSYSUSR != iUser && !iISERLE;
}
