/*
 * Puts together the filter and select texts of the pickers and touches no database itself. The
 * texts are plain concatenations: tenant first, then the name search, then the fragments of the
 * filter items. No separator is added between these parts, so a part that is not empty has to
 * bring its own leading " and ".
 */
#include "addresses/references/RF_ReferenceQueries.h"

#include "addresses/address/AD_AddressSearch.h"
#include "addresses/contacts/KT_Contact.h"
#include "core/util/Tenant.h"
#include "platform/ib/SqlText.h"
#include "toolkit/filter/Global_Filter.h"

namespace {

// iAliasA takes the item's QueryA, for the select that joins tables under aliases; otherwise Query
// serves a filter on a single table. Null items are skipped, and an empty list gives an empty
// text.
QString Fragments(const QList<TFilterItem*>& iItems, bool iAliasA)
{
    QString fragments;
    for (const TFilterItem* item : iItems)
        if (item)
            fragments += iAliasA ? item->QueryA : item->Query;
    return fragments;
}

} // namespace

QString ReferenceContactSelect(int iMANDAT, const QString& iSearch, const QList<TFilterItem*>& iItems)
{
    // The names come from the address side of the join, hence the B prefix.
    const QString name = NameSearchFilter(
        iSearch, {QStringLiteral("B.VORNAM"), QStringLiteral("B.NACNAM"), QStringLiteral("B.FIRNAM")});
    return ContactListSelect(iMANDAT, name + Fragments(iItems, true));
}

// The columns carry no alias here, because the text filters one table.
QString ReferenceProjectFilter(const QString& iSearch, const QList<TFilterItem*>& iItems)
{
    return MANDATFilter
         + NameSearchFilter(iSearch, {QStringLiteral("VORNAM"), QStringLiteral("NACNAM"), QStringLiteral("FIRNAM"),
                                      QStringLiteral("PRJTXT")})
         + Fragments(iItems, false);
}

// Any index but 0 gives "REC", including the -1 that a QTabBar reports when it has no current tab.
QString ReferenceInvoiceKind(int iTab)
{
    return iTab == 0 ? QStringLiteral("ANG") : QStringLiteral("REC");
}

QString ReferenceInvoiceFilter(const QString& iFAKTYP, const QString& iSearch, const QList<TFilterItem*>& iItems)
{
    // The kind is one of the two the program writes; it is quoted all the same.
    return MANDATFilter + QStringLiteral(" and FAKTYP = ") + IBQuotedStr(iFAKTYP)
         + NameSearchFilter(iSearch, {QStringLiteral("VORNAM"), QStringLiteral("NACNAM"), QStringLiteral("FIRNAM"),
                                      QStringLiteral("ZUONUM")})
         + Fragments(iItems, false);
}

QString ReferenceProjectItemFilter(int iPRJNUM)
{
    return MANDATFilter + QStringLiteral(" and PRJNUM = ") + QString::number(iPRJNUM);
}

// The list is built on the first call and kept, so the returned reference stays valid. "Offen"
// occurs for both kinds; the code's prefix tells them apart, so look up by Code, not by Text.
const QList<TInvoiceStatus>& InvoiceStatuses()
{
    static const QList<TInvoiceStatus> statuses = {
        {QStringLiteral("REC_OFF"), QStringLiteral("Offen"), 2},
        {QStringLiteral("REC_BEZ"), QStringLiteral("Bezahlt"), 0},
        {QStringLiteral("ANG_OFF"), QStringLiteral("Offen"), 2},
        {QStringLiteral("ANG_ABG"), QStringLiteral("Abgelehnt"), 1},
        {QStringLiteral("ANG_GEA"), QStringLiteral("Geändert"), 3},
        {QStringLiteral("ANG_ANG"), QStringLiteral("Angenommen"), 0},
        {QStringLiteral("ANG_GEL"), QStringLiteral("Angenommen und geliefert"), 0},
        {QStringLiteral("ANG_BER"), QStringLiteral("Angenommen, geliefert und berechnet"), 0},
    };
    return statuses;
}
