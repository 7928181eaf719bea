/*
 * Works out the deadline state of project items as plain values. ItemRemainingDays yields the days
 * left or nothing, and the two sign functions turn that into "+", "*" or "-"; no days means "+".
 */
#include "projects/PJ_ItemRules.h"

#include "core/language/Translation.h"
#include "platform/ib/IBSQL.h"

std::optional<int> ItemRemainingDays(const QVariant& iERLDAT, const QString& iISERLE, const QDate& iToday)
{
    const QDate due = iERLDAT.toDate();
    if (iERLDAT.isNull() || !due.isValid() || iISERLE != QLatin1String("F"))
        return std::nullopt;
    // Due on the 10th with today the 7th gives 3; a past date gives a negative number.
    return int(iToday.daysTo(due));
}

QString ItemTrafficLight(std::optional<int> iRemaining, const QVariant& iVORWAR)
{
    QString light = QStringLiteral("+");
    if (iRemaining) {
        // With iVORWAR 5, 5 days stay "+", 4 give "*", and 0 or less "-", as the later test
        // overrides.
        if (*iRemaining < iVORWAR.toInt())
            light = QStringLiteral("*");
        if (*iRemaining <= 0)
            light = QStringLiteral("-");
    }
    return light;
}

QString OperationGaugeSign(std::optional<int> iRemaining, const QVariant& iVORWAR, const QString& iISERLE)
{
    // A null iVORWAR gives "+" even when overdue; ItemTrafficLight would read it as 0.
    if (!iRemaining || iVORWAR.isNull() || !iVORWAR.isValid() || iISERLE == QLatin1String("T"))
        return QStringLiteral("+");
    return ItemTrafficLight(iRemaining, iVORWAR);
}

std::optional<int> OperationShiftOffset(const QDate& iOld, const QDate& iNew)
{
    if (!iOld.isValid() || !iNew.isValid())
        return std::nullopt;
    return int(iOld.daysTo(iNew));
}

QString ItemCountCaption(const char* iCaption, int iCount)
{
    QString caption = TranslateText(QString::fromUtf8(iCaption));
    if (iCount > 0)
        caption += QStringLiteral(" (") + QString::number(iCount) + QLatin1Char(')');
    return caption;
}

bool ActivityMayBeDone(IBTransaction* iTransaction, int iMANDAT, int iPITNUM)
{
    // Only "F" forbids; a null answer allows.
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select A.DOEDIT from P_PJ00003E(:M, :P) A"),
                              {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("P"), iPITNUM}})
               .toString()
           != QLatin1String("F");
}
