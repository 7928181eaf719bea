/*
 * Builds the name search of the turnover plan as a condition plus its parameter, and adds
 * addresses to the plan through the general AddPlanRows. Condition and parameter are made
 * separately from the same text, and SetTurnoverNameFilter puts both on a table together.
 */
#include "sales/planning/FI_TurnoverPlan.h"

#include "core/language/Global_Language.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "sales/planning/FI_PlanModel.h"

namespace Planning {

QString TurnoverNameCondition(const QString& iText)
{
    // The result is appended directly to another condition, so both forms begin with a space. The
    // SQL comment returned for an empty text leaves that condition's meaning unchanged.
    if (iText.isEmpty())
        return QStringLiteral(" /* NameFilter */");
    // Without the cast the parameter would take its length from the compared column, and a long
    // search text with its two percent signs might not fit. Applying upper to both sides makes the
    // search ignore case.
    const QString pattern = QStringLiteral("upper(cast(:NAMEFILTER as varchar(200)))");
    return QStringLiteral(" and ((upper(VORNAM) like %1) or (upper(NACNAM) like %1) or (upper(FIRNAM) like %1))")
        .arg(pattern);
}

QList<TParam> TurnoverNameParams(const QString& iText)
{
    if (iText.isEmpty())
        return {};
    return {TParam{QStringLiteral("NAMEFILTER"), QLatin1Char('%') + iText + QLatin1Char('%')}};
}

void SetTurnoverNameFilter(IBTable* iTable, const QString& iBase, const QString& iText)
{
    iTable->Filter = iBase + TurnoverNameCondition(iText);
    iTable->FilterParams = TurnoverNameParams(iText);
    iTable->Filtered = true;
}

TAddedAddresses AddTurnoverAddresses(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR,
                                     int iGESBER, const QList<int>& iADRNUMs)
{
    QVariantList addresses;
    for (const int adrnum : iADRNUMs)
        addresses << adrnum;
    const auto [inserted, present] = AddPlanRows(iTransaction, TPlan::Turnover,
                                                 {{QStringLiteral("MANDAT"), iMANDAT},
                                                  {QStringLiteral("ZUSTAN"), iZUSTAN},
                                                  {QStringLiteral("GSJAHR"), iGSJAHR},
                                                  {QStringLiteral("GESBER"), iGESBER}},
                                                 QStringLiteral("ADRNUM"), addresses);
    return {inserted, present};
}

QString AddedAddressesMessage(const TAddedAddresses& iAdded)
{
    // With 3 inserted and 0 present the message is empty; with 3 and 2 it has both lines.
    if (iAdded.Present == 0)
        return {};
    return TranslateFormat(QStringLiteral("%s Adresse(n) eingefügt."), {QString::number(iAdded.Inserted)})
           + QLatin1Char('\n')
           + TranslateFormat(QStringLiteral("%s Adresse(n) bereits vorhanden."), {QString::number(iAdded.Present)});
}

} // namespace Planning
