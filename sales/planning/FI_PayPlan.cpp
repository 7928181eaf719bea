/*
 * Holds the personnel-cost plan's name search and the adding of users, free of any window. The
 * list and the add dialog both filter through SetPayNameFilter. AddPayUsers passes its work to the
 * general AddPlanRows and returns its two counts, which AddedUsersMessage turns into text.
 */
#include "sales/planning/FI_PayPlan.h"

#include "core/language/Global_Language.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "sales/planning/FI_PlanModel.h"

namespace Planning {

QString PayNameCondition(const QString& iText)
{
    if (iText.isEmpty())
        return QStringLiteral(" /* NameFilter */");
    // The cast gives the parameter a type and a length of its own. A search text of 31 characters
    // arrives as 33 with its two percent signs.
    return QStringLiteral(" and (upper(SYSUSR) like upper(cast(:NAMEFILTER as varchar(200))))");
}

void SetPayNameFilter(IBTable* iTable, const QString& iBase, const QString& iText)
{
    iTable->Filter = iBase + PayNameCondition(iText);
    // Cleared first, so no value of an earlier search remains when the text is empty and the
    // condition has no parameter. "mei" becomes "%mei%" and finds the text anywhere in the name.
    iTable->FilterParams.clear();
    if (!iText.isEmpty())
        iTable->FilterParams = {TParam{QStringLiteral("NAMEFILTER"), QLatin1Char('%') + iText + QLatin1Char('%')}};
    iTable->Filtered = true;
}

TAddedUsers AddPayUsers(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR,
                        const QStringList& iUsers)
{
    QVariantList users;
    for (const QString& user : iUsers)
        users << user;
    const auto [inserted, present] = AddPlanRows(iTransaction, TPlan::Pay,
                                                 {{QStringLiteral("MANDAT"), iMANDAT},
                                                  {QStringLiteral("ZUSTAN"), iZUSTAN},
                                                  {QStringLiteral("GSJAHR"), iGSJAHR}},
                                                 QStringLiteral("SYSUSR"), users);
    return {inserted, present};
}

QString AddedUsersMessage(const TAddedUsers& iAdded)
{
    if (iAdded.Present == 0)
        return {};
    return TranslateFormat(QStringLiteral("%s Mitarbeiter eingefügt."), {QString::number(iAdded.Inserted)})
           + QStringLiteral("\r\n")
           + TranslateFormat(QStringLiteral("%s Mitarbeiter bereits vorhanden."), {QString::number(iAdded.Present)});
}

} // namespace Planning
