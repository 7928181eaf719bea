#include "organizer/todo/TD_ToDo.h"

#include "platform/ib/IBSQL.h"

std::optional<int> RemainingDays(const QDateTime& iERLDAT, bool iISERLE, const QDate& iToday)
{
    if (!iERLDAT.isValid() || iISERLE)
        return std::nullopt;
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
    if (!iRemainingDays)
        return QLatin1Char('+');
    if (*iRemainingDays <= 0)
        return QLatin1Char('-');
    const int warning = iVORWAR.isNull() ? 0 : iVORWAR.toInt();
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
