/*
 * Builds the texts of two select statements, the hits summed per calendar day and the campaigns by
 * start date, without opening a query. InternetHitsParts and InternetCampaignParts turn the global
 * filter items into condition texts; the two SQL functions only place those texts and read no
 * filter themselves. A statement therefore reflects the filters as they stood when its parts were
 * made.
 */
#include "marketing/analyses/AN_InternetData.h"

#include "marketing/analyses/AN_Analysis.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

namespace {

QString InternetFragments(std::initializer_list<const TFilterItem*> iItems, char iAlias)
{
    // The lines are joined with nothing between them, so a blank between two conditions has to
    // come from the lines themselves.
    return TAnalysisSQL().AddFilters(iItems, iAlias).Lines().join(QString());
}

QString InternetPeriodOn(const QString& iColumn)
{
    return FilterSYSDAT_1 ? DateArrayCondition(FilterSYSDAT_1, iColumn) : QString();
}

// A part as one line of the statement; an empty part gives none.
void AddInternetPart(TAnalysisSQL& iSQL, const QString& iPart)
{
    if (!iPart.trimmed().isEmpty())
        iSQL.Add(iPart);
}

} // namespace

QList<TFilterItem*> InternetFilterItems()
{
    QList<TFilterItem*> items = {FilterSYSDAT_1, FilterGESBER_1, FilterWERART_1, FilterWERWEG_1,
                                 FilterCAMACT_1, FilterINTDOM_2, FilterINTGRP_1, FilterINTSER_1};
    // An item whose global pointer is null is dropped, so the list holds no null entry.
    items.removeAll(nullptr);
    return items;
}

QStringList InternetHitsSQL(int iMANDAT, const TInternetHitsParts& iParts)
{
    TAnalysisSQL sql;
    sql.Add({"select                     ", "  A.SYSDAT                ,", "  sum(B.INTGES) as INTGES  ",
             "from  T_SY00001 A left outer join", "      (T_IN00010 B join T_IN00001 C",
             "       on  C.MANDAT = B.MANDAT", "       and C.INTNUM = B.INTNUM"});
    // The conditions on C and B stand inside the joins, ahead of the where line: in the where
    // clause the null columns of a day without hits would fail them.
    AddInternetPart(sql, iParts.PageC);
    sql.Add({"      )"}).AddTenant(QStringLiteral("on    B.MANDAT = "), iMANDAT).Add({"and   A.SYSDAT = B.INTDAT"});
    AddInternetPart(sql, iParts.DomainB);
    sql.Add({"where A.SYSDAT is not null"});
    AddInternetPart(sql, iParts.PeriodA);
    sql.Add({"group by  ", "  A.SYSDAT", "order by 1"});
    return sql.Lines();
}

QStringList InternetCampaignSQL(int iMANDAT, const TInternetCampaignParts& iParts)
{
    TAnalysisSQL sql;
    sql.Add({"select      ", "  A.KAMNUM ,", "  A.KAMTXT ,", "  A.KAMSTR  ", "from  T_MA00001 A"})
        .AddTenant(QStringLiteral("where A.MANDAT =  "), iMANDAT)
        .Add({"and   A.KAMSTR is not null"});
    AddInternetPart(sql, iParts.CampaignA);
    AddInternetPart(sql, iParts.PeriodA);
    AddInternetPart(sql, iParts.ConfidentialA);
    sql.Add({"order by  ", "  A.KAMSTR"});
    return sql.Lines();
}

TInternetHitsParts InternetHitsParts()
{
    return {InternetPeriodOn(QStringLiteral("A.SYSDAT")), InternetFragments({FilterINTDOM_2}, 'B'),
            InternetFragments({FilterINTGRP_1, FilterINTSER_1}, 'C')};
}

TInternetCampaignParts InternetCampaignParts(const QString& iConfidentialA)
{
    // Blank text stays empty and adds no line; other text gets exactly one leading blank.
    return {InternetPeriodOn(QStringLiteral("A.KAMSTR")),
            InternetFragments({FilterGESBER_1, FilterWERART_1, FilterWERWEG_1, FilterCAMACT_1}, 'A'),
            iConfidentialA.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + iConfidentialA.trimmed()};
}
