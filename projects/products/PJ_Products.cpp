/*
 * Builds the search condition for the product catalogue, adds products to a project and words the
 * result. The picker calls SetProductSearch before each opening of its table, then passes the
 * chosen numbers to AddProjectProducts and the returned count to ProductAddMessage. Nothing is
 * kept between calls: table, transaction and project all come from the caller.
 */
#include "projects/products/PJ_Products.h"

#include "core/language/Global_Language.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

namespace kc::projects {

void SetProductSearch(IBTable* iCatalogue, const QString& iMANDATFilter, const QString& iText)
{
    const QString text = iText.trimmed();
    QString filter = iMANDATFilter + QStringLiteral(" and ISACTI = 'T'");
    // The same table is searched repeatedly, so a SEARCH value from the last call must not remain
    // beside the new one.
    iCatalogue->FilterParams.clear();
    if (text.isEmpty()) {
        filter += QStringLiteral(" /* NameFilter */");
    } else {
        filter += QStringLiteral(" and (  (upper(ARTTXT) like upper(:SEARCH))       or (upper(ZUONUM) like upper(:SEARCH))) ");
        TParam search;
        search.Name = QStringLiteral("SEARCH");
        // Typing "ab" searches for "%ab%" and so matches anywhere in text or number.
        search.SetAsString(QLatin1Char('%') + text + QLatin1Char('%'));
        iCatalogue->FilterParams << search;
    }
    iCatalogue->Filter = filter;
    iCatalogue->Filtered = true;
}

TProductAddCount AddProjectProducts(IBTransaction* iTr, int iMANDAT, int iPRJNUM, const QList<int>& iARTNUMs)
{
    TProductAddCount count;
    for (int artnum : iARTNUMs) {
        ++count.Processed;
        const QVariantMap params = {{QStringLiteral("MANDAT"), iMANDAT},
                                    {QStringLiteral("PRJNUM"), iPRJNUM},
                                    {QStringLiteral("ARTNUM"), artnum}};
        // Checked right before each insert, so a number given twice is found on its second turn
        // and counted as present.
        if (IBSQL::SelectValue(iTr,
                               QStringLiteral("select count(*) from T_PJ00040 where MANDAT = :MANDAT and PRJNUM = :PRJNUM "
                                              "and ARTNUM = :ARTNUM"),
                               params)
                .toInt()
            > 0)
            continue;
        IBSQL::Exec(iTr,
                    QStringLiteral("insert into T_PJ00040 (MANDAT, PRJNUM, ARTNUM) values (:MANDAT, :PRJNUM, :ARTNUM)"),
                    params);
        iTr->CommitRetaining();
        ++count.Added;
    }
    return count;
}

QString ProductAddMessage(const TProductAddCount& iCount)
{
    if (iCount.Added == iCount.Processed)
        return QString();
    // Five processed and three added report 3 inserted and 5 - 3 = 2 already present.
    return TranslateFormatValue(QStringLiteral("%s Produkt(e) eingefügt."), iCount.Added) + QStringLiteral("\r\n")
        + TranslateFormatValue(QStringLiteral("%s Produkt(e) bereits vorhanden."), iCount.Processed - iCount.Added);
}

QString ProductListCaption(const QString& iProject)
{
    return iProject.isEmpty() ? TranslateText(QStringLiteral("Artikel"))
                              : TranslateFormatValue(QStringLiteral("Projekt: %s"), iProject);
}

} // namespace kc::projects
