#pragma once
// The ranking of addresses by invoice turnover without a window: its
// statement (one row per address with matching invoices), in which the
// addresses the user may not see (private addresses of other users) are
// left out as in the address register; the totals, the 100 percent of the
// shares, are the sums of its rows.
#include <QList>
#include <QString>
#include <QStringList>

class TFilterItem;

// The filter items of the ranking, in the panel's order (items the catalogue
// lacks are left out).
QList<TFilterItem*> AddressABCFilterItems();

// The conditions after the tenant condition, one line each, in this order:
// the address privacy condition (iPrivateA, for alias A), the address items'
// QueryA, the attribute item's QueryA, the customer/supplier condition
// iKUNLIF, then the invoice items' QueryB. Items without a value give no
// line.
QStringList AddressABCConditions(const QString& iPrivateA, const QString& iKUNLIF);

// The ranking: ADRNUM, the name parts ANRTXT, FIRNAM, VORNAM, NACNAM,
// NAMTIT, and FAKNET, FAKBRT per address with matching invoices.
QStringList AddressABCRankingSQL(int iMANDAT, const QStringList& iConditions);
