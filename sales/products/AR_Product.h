#pragma once
// The product record (T_AR00001) as the catalogue's windows read and write
// it, without a window: the prices exactly as money, the typed prices, the
// code lists of the editor's choices and the list's filter.
#include "core/util/Money.h"

#include <QList>
#include <QString>
#include <QVariant>

class IBTransaction;
class TFilterItem;

// The prices of a product: the two typed, the four the database keeps.
struct TProductPrices {
    Money EINNET, VERNET, DECKBE, MWSSAT, MWSBET, VERBRT;
};
// Those of product iARTNUM of tenant iMANDAT (all 0 when it does not exist).
TProductPrices ReadProductPrices(IBTransaction* iTransaction, int iMANDAT, int iARTNUM);

// A typed price: empty is 0; "12,5" or "12.5", no grouping. Nothing for any
// other text.
std::optional<Money> ParseProductPrice(const QString& iText);
// Writes a typed price (iColumn "EINNET" or "VERNET") of the product; the
// database renews the values it keeps. Not committed.
void WriteProductPrice(IBTransaction* iTransaction, int iMANDAT, int iARTNUM, const QString& iColumn, Money iValue);

// A choice of a code: the code (Null for none) and its text.
struct TProductCode {
    QVariant Code;
    QString Text;
};
// The codes of a group table ("T_ST00500" .. "T_ST00502") or of the VAT
// rates ("T_ST00550", the rate as "19,00 %") of the tenant, sorted by their
// text or rate, after the choice of none (TextNone).
QList<TProductCode> ReadProductCodes(IBTransaction* iTransaction, int iMANDAT, const QString& iTable);

// The filter items of the list in their order: "Produktgruppe A" .. "C",
// "Mehrwertsteuer Satz", "Bewertung".
QList<TFilterItem*> ProductFilterItems();
// The list's filter: the tenant's condition and the items' conditions.
QString ProductListFilter(const QString& iMANDATFilter, const QList<TFilterItem*>& iItems);
