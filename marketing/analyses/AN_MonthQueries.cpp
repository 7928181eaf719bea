/*
 * Assembles the SQL text of the two monthly statements and the texts shown for their months. Both
 * statements have the same frame: the calendar as A on the left, the records as B joined to it,
 * grouped by month. The calls add the clauses in the order SQL needs them, so B's filters must
 * come before the where line to stay part of the join, and the period filter on A after it.
 */
#include "marketing/analyses/AN_MonthQueries.h"

#include "core/language/Global_Language.h"
#include "marketing/analyses/AN_Analysis.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

QString ContactMonthSQL(int iMANDAT)
{
    TAnalysisSQL sql;
    // Counting B.KONNUM rather than rows matters: a month without contacts still yields one joined
    // row, whose KONNUM is null and is not counted, so the result is 0 and not 1.
    sql.Add({"select                       ", "  A.SYSMON        as KONMON ,", "  count(B.KONNUM) as KONCNT  ",
             "from  T_SY00001 A left outer join T_KT00001 B"})
        .AddTenant(QStringLiteral("on    B.MANDAT = "), iMANDAT)
        .Add(QStringLiteral("and   A.SYSMON = B.KONMON"))
        .AddFilters({FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1, FilterBEWERT_1, FilterATRKON_1}, 'B')
        .Add(QStringLiteral("where A.MONATG = 1"))
        .AddFilters({FilterSYSDAT_1}, 'A')
        .Add({"group by  ", "  A.SYSMON", "order by 1"});
    return sql.Text();
}

QString InvoiceMonthSQL(bool iOffers, int iMANDAT)
{
    QList<const TFilterItem*> conditions = {FilterFAKART_1, FilterFAKSTA_1};
    // The rating restricts the invoices only.
    if (!iOffers)
        conditions << FilterBEWERT_1;
    TAnalysisSQL sql;
    sql.Add({"select                     ", "  A.SYSMON      as FAKMON ,", "  sum(B.FAKNET) as FAKNET ,",
             "  sum(B.FAKBRT) as FAKBRT  ", "from  T_SY00001 A left outer join T_FK00010 B"})
        .AddTenant(QStringLiteral("on    B.MANDAT = "), iMANDAT)
        .Add(QStringLiteral("and   A.SYSMON = B.FAKMON"))
        .Add(iOffers ? QStringLiteral("and   B.FAKTYP = 'ANG'") : QStringLiteral("and   B.FAKTYP = 'REC'"))
        .AddFilters(conditions, 'B')
        .Add(QStringLiteral("where A.MONATG = 1"))
        .AddFilters({FilterSYSDAT_1}, 'A')
        .Add({"group by  ", "  A.SYSMON", "order by 1"});
    return sql.Text();
}

QString MonthCaption(const QVariant& iMonth)
{
    // A null key becomes an empty text, fails the length test and ends as "--".
    const QString text = iMonth.isNull() ? QString() : iMonth.toString();
    if (text.size() != 6)
        return QStringLiteral("--");
    return text.right(2) + QLatin1Char('.') + text.left(4);
}

QString MonthChartTitle(const char* iFormat)
{
    // Without a period item the placeholder is filled with an empty text.
    return TranslateFormat(QString::fromUtf8(iFormat), {FilterSYSDAT_1 ? FilterSYSDAT_1->Output : QString()});
}
