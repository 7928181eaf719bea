/*
 * Reads and writes product data for the catalogue's windows, with the tenant in each SQL
 * condition. Prices and VAT rates are read as exact values and turned into Money, and only the two
 * typed prices can be written. The code lists serve the editor's choices, while the filter
 * functions gather the list's filter items and join their conditions.
 */
#include "sales/products/AR_Product.h"

#include "core/language/Global_LanguageList.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QLocale>
#include <stdexcept>

namespace {

// A value that gives no Money, such as Null, becomes the default amount, so callers need no check.
Money ProductMoney(const QVariant& iValue) { return Money::FromDb(iValue).value_or(Money()); }

} // namespace

TProductPrices ReadProductPrices(IBTransaction* iTransaction, int iMANDAT, int iARTNUM)
{
    IBSQL q(iTransaction);
    q.SetExactValues(true);
    q.SetSQL(QStringLiteral("select EINNET, VERNET, DECKBE, MWSSAT, MWSBET, VERBRT from T_AR00001 "
                            "where MANDAT = :M and ARTNUM = :A"));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.SetParam(QStringLiteral("A"), iARTNUM);
    q.ExecQuery();
    TProductPrices prices;
    // The values are taken by position: the order of the select must match the order of the
    // members in TProductPrices. Without a row the defaults stay.
    if (q.Next())
        prices = {ProductMoney(q.Value(0)), ProductMoney(q.Value(1)), ProductMoney(q.Value(2)),
                  ProductMoney(q.Value(3)), ProductMoney(q.Value(4)), ProductMoney(q.Value(5))};
    q.Close();
    return prices;
}

std::optional<Money> ParseProductPrice(const QString& iText) { return Money::FromTypedField(iText); }

void WriteProductPrice(IBTransaction* iTransaction, int iMANDAT, int iARTNUM, const QString& iColumn, Money iValue)
{
    // A column name cannot be an SQL parameter and is joined into the statement as text, so only
    // these two names are let through.
    if (iColumn != QLatin1String("EINNET") && iColumn != QLatin1String("VERNET"))
        throw std::invalid_argument("not a typed price");
    IBSQL::Exec(iTransaction,
                QStringLiteral("update T_AR00001 set ") + iColumn
                    + QStringLiteral(" = :V where MANDAT = :M and ARTNUM = :A"),
                {{QStringLiteral("V"), iValue.ToDb()}, {QStringLiteral("M"), iMANDAT}, {QStringLiteral("A"), iARTNUM}});
}

QList<TProductCode> ReadProductCodes(IBTransaction* iTransaction, int iMANDAT, const QString& iTable)
{
    struct TCodeTable {
        const char* Table;
        const char* Code;
        const char* Text;
    };
    // For each table, the code column and the column shown to the user. Table and column names in
    // the select come from here, not from the argument.
    static const TCodeTable tables[] = {{"T_ST00500", "PRGR_A", "PGATXT"},
                                        {"T_ST00501", "PRGR_B", "PGBTXT"},
                                        {"T_ST00502", "PRGR_C", "PGCTXT"},
                                        {"T_ST00550", "MWSTEU", "MWSSAT"}};
    const TCodeTable* table = nullptr;
    for (const TCodeTable& t : tables)
        if (iTable == QLatin1String(t.Table))
            table = &t;
    if (!table)
        throw std::invalid_argument("not a code table of the products");
    // The choice of none always comes first, which lets the editor use index 0 for a Null code.
    QList<TProductCode> codes{{QVariant(), TextNone}};
    IBSQL q(iTransaction);
    q.SetExactValues(true);
    // The database sorts by the stored column, so rates are ordered by value and not by their
    // formatted text; the code decides between equal texts.
    q.SetSQL(QStringLiteral("select %1, %2 from %3 where MANDAT = :M order by %2, %1")
                 .arg(QLatin1String(table->Code), QLatin1String(table->Text), QLatin1String(table->Table)));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.ExecQuery();
    const bool rate = iTable == QLatin1String("T_ST00550");
    while (q.Next())
        codes.append({q.Value(0), rate ? ProductMoney(q.Value(1)).Text(2, QLocale()) + QStringLiteral(" %")
                                       : q.Value(1).toString()});
    q.Close();
    return codes;
}

QList<TFilterItem*> ProductFilterItems()
{
    QList<TFilterItem*> items = {FilterPRGR_A_1, FilterPRGR_B_1, FilterPRGR_C_1, FilterMWSTEU_1, FilterBEWERT_1};
    // ProductListFilter uses its items without a null check, so null pointers are removed here.
    items.removeAll(nullptr);
    return items;
}

QString ProductListFilter(const QString& iMANDATFilter, const QList<TFilterItem*>& iItems)
{
    QString filter = iMANDATFilter;
    // The conditions are joined without a separator, so each non-empty Query must bring its own
    // leading "and".
    for (const TFilterItem* item : iItems)
        filter += item->Query;
    return filter;
}
