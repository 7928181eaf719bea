#pragma once
// The ranking of addresses by invoice turnover without a window: the
// statements of the totals and of the ranking (one row per address), both
// narrowed by the same conditions, in which the addresses the user may not
// see (private addresses of other users) are left out as in the address
// register, so that the shares of the listed rows add up to the total.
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

// The totals: one row FAKNET, FAKBRT over the invoices ('REC') of the
// tenant's listed addresses.
QStringList AddressABCTotalsSQL(int iMANDAT, const QStringList& iConditions);
// The ranking: ADRNUM, the name parts ANRTXT, FIRNAM, VORNAM, NACNAM,
// NAMTIT, and FAKNET, FAKBRT per address with matching invoices.
QStringList AddressABCRankingSQL(int iMANDAT, const QStringList& iConditions);
