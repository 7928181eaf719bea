/*
 * Builds the statement that sums invoice amounts per address, as a list of text lines; nothing is
 * run here. The conditions are collected first and then handed to the ranking builder, which puts
 * them between its joins and its group by. Alias A is the address table and B the invoice table,
 * so each condition has to use these names.
 */
#include "marketing/analyses/AN_AddressABCData.h"

#include "marketing/analyses/AN_Analysis.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

namespace {

// The select's from and where up to the common conditions.
TAnalysisSQL& AddRankingFrom(TAnalysisSQL& iSQL, int iMANDAT)
{
    // The join is an inner one, so an address without a REC invoice gives no row. The where is
    // already opened here, and the lines added later must continue it.
    return iSQL.Add({"from  T_AD00001 A, T_FK00010 B"})
        .AddTenant(QStringLiteral("where A.MANDAT = "), iMANDAT)
        .Add({"and   A.MANDAT =  B.MANDAT", "and   A.ADRNUM =  B.ADRNUM", "and   B.FAKTYP = 'REC'"});
}

} // namespace

QList<TFilterItem*> AddressABCFilterItems()
{
    QList<TFilterItem*> items = {FilterFAKART_1, FilterFAKSTA_1, FilterFAKDAT_1, FilterANREDE_1, FilterPRIVAT_1,
                                 FilterHASPAR_1, FilterABTEIL_1, FilterPOSITI_1, FilterSTATUS_1, FilterKATEGO_1,
                                 FilterBRANCH_1, FilterGEBIET_1, FilterBETREU_1, FilterPRUEFU_1, FilterGESBER_1,
                                 FilterKUNLIF_1, FilterBEWERT_1, FilterATRADR_1};
    items.removeAll(nullptr);
    return items;
}

QStringList AddressABCConditions(const QString& iPrivateA, const QString& iKUNLIF)
{
    TAnalysisSQL sql;
    // Add appends even an empty line, while AddFilters skips null items and empty fragments, so
    // only the two passed texts are tested.
    if (!iPrivateA.trimmed().isEmpty())
        sql.Add(iPrivateA);
    sql.AddFilters({FilterANREDE_1, FilterPRIVAT_1, FilterHASPAR_1, FilterABTEIL_1, FilterPOSITI_1, FilterSTATUS_1,
                    FilterKATEGO_1, FilterBRANCH_1, FilterGEBIET_1, FilterBETREU_1, FilterPRUEFU_1, FilterGESBER_1,
                    FilterBEWERT_1, FilterATRADR_1},
                   'A');
    if (!iKUNLIF.trimmed().isEmpty())
        sql.Add(iKUNLIF);
    sql.AddFilters({FilterFAKART_1, FilterFAKSTA_1, FilterFAKDAT_1}, 'B');
    return sql.Lines();
}

QStringList AddressABCRankingSQL(int iMANDAT, const QStringList& iConditions)
{
    TAnalysisSQL sql;
    // The grouping is by ADRNUM alone, so the name fields need an aggregate. Two invoices with
    // FAKNET 100 and 50 give one row with 150.
    sql.Add({"select", "  A.ADRNUM                ,", "  max(A.ANRTXT) as ANRTXT ,", "  max(A.FIRNAM) as FIRNAM ,",
             "  max(A.VORNAM) as VORNAM ,", "  max(A.NACNAM) as NACNAM ,", "  max(A.NAMTIT) as NAMTIT ,",
             "  sum(B.FAKNET) as FAKNET ,", "  sum(B.FAKBRT) as FAKBRT  "});
    return AddRankingFrom(sql, iMANDAT).Lines() + iConditions + QStringList{QStringLiteral("group by  "), QStringLiteral("  A.ADRNUM")};
}
