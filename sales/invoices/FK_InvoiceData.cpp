/*
 * Turns the codes, rows and typed texts of offers and invoices into what the windows show and what
 * the database is asked. The status tables supply the choices of status, and ListFilter joins the
 * conditions a list or its sums are read with. AddCalcFields creates the calculated fields,
 * CalcFields fills them from the current row, and CalcFieldColumns names the columns they are made
 * from. Nothing is kept between calls; what reads the database works in the caller's transaction.
 */
#include "sales/invoices/FK_InvoiceData.h"

#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/util/Tenant.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QLocale>

namespace Invoices {

namespace {

// OpenStatus builds its code from the type and "_OFF", so this table and the next must each keep
// an entry of that code; without it the status of a new record would have no entry to be shown by.
// The texts hold umlauts and have to be read as UTF-8.
const TStatus OfferStates[] = {
    {"ANG_OFF", "Angebot offen", "Offen", 2},
    {"ANG_ABG", "Angebot abgelehnt", "Abgelehnt", 1},
    {"ANG_GEA", "Angebot geändert", "Geändert", 3},
    {"ANG_ANG", "Angebot angenommen", "Angenommen", 0},
    {"ANG_GEL", "Angebot angenommen und geliefert", "Angenommen und geliefert", 0},
    {"ANG_BER", "Angebot angenommen, geliefert und berechnet", "Angenommen, geliefert und berechnet", 0},
};
const TStatus InvoiceStates[] = {
    {"REC_OFF", "Rechnung offen", "Offen", 1},
    {"REC_BEZ", "Rechnung bezahlt", "Bezahlt", 0},
};

// A column the dataset does not have gives an empty text, so lists that read fewer columns can
// share the code below.
QString InvoiceRowValue(const TDataSet* iDataSet, const char* iField)
{
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

// -1 (none) for a column not read or empty.
int InvoiceRowNumber(const TDataSet* iDataSet, const char* iField)
{
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f && !f->IsNull() ? f->AsInteger() : -1;
}

} // namespace

QList<TStatus> StatesOf(const QString& iFAKTYP)
{
    if (iFAKTYP == QLatin1String(Offer))
        return {std::begin(OfferStates), std::end(OfferStates)};
    return {std::begin(InvoiceStates), std::end(InvoiceStates)};
}

QList<TStatus> AllStates() { return StatesOf(QLatin1String(Invoice)) + StatesOf(QLatin1String(Offer)); }

QString OpenStatus(const QString& iFAKTYP) { return TypeOf(iFAKTYP) + QStringLiteral("_OFF"); }

QString TypeOf(const QString& iFAKTYP)
{
    return iFAKTYP == QLatin1String(Offer) ? QString::fromLatin1(Offer) : QString::fromLatin1(Invoice);
}

QString TypeOfTab(int iTab) { return QString::fromLatin1(iTab == 0 ? Offer : Invoice); }

// Builds the text by joining pieces that each bring their own " and ". The restriction " and
// ADRNUM = 12" with type "ANG" gives the tenant's condition, then " and ADRNUM = 12 and FAKTYP ||
// '' = 'ANG'", then the items. The type goes through TypeOf first, so an unknown or empty one
// lists invoices.
QString ListFilter(const QString& iRestriction, const QString& iFAKTYP, const QList<TFilterItem*>& iItems,
                   bool iForSums)
{
    // With the type's index (I_FK00010D) the database would sort every
    // offer or invoice of the tenant before handing out the list's first row.
    QString filter = MANDATFilter + iRestriction
                     + (iForSums ? QStringLiteral(" and FAKTYP = ") : QStringLiteral(" and FAKTYP || '' = "))
                     + IBQuotedStr(TypeOf(iFAKTYP));
    // Each item's condition is appended as it stands, so it has to be empty or start with its own
    // " and ". Null entries are skipped.
    for (const TFilterItem* item : iItems)
        if (item)
            filter += item->Query;
    return filter;
}

QList<TFilterItem*> ListFilterItems()
{
    QList<TFilterItem*> items = {FilterFAKART_1, FilterFAKSTA_1, FilterFAKDAT_1, FilterBEWERT_1};
    // The filter items are global pointers; those that are null are dropped, so callers get only
    // usable entries in the strip's order.
    items.removeAll(nullptr);
    return items;
}

void AddCalcFields(TDataSet* iDataSet)
{
    const struct {
        const char* Name;
        int Size;
        const char* Label;
    } fields[] = {{"CALC_GESBER", 50, "Geschäftsbereich"},
                  {"CALC_Name", 120, "Adresse"},
                  {"CALC_Project", 50, "Projekt"},
                  {"CALC_ANZTER", 15, "Termine"},
                  {"CALC_ANZAUF", 15, "Aufgaben"}};
    for (const auto& f : fields)
        iDataSet->AddCalculatedField(QLatin1String(f.Name), TFieldType::ftString, f.Size)->DisplayLabel =
            TranslateText(QString::fromUtf8(f.Label));
}

// The number column decides and the text columns only supply the words: with GESBER empty, -1 or
// not read, the area counts as missing even if GESTXT holds a text. A missing project stays empty
// whatever iNone says.
void CalcFields(TDataSet* iDataSet, bool iNone)
{
    const QString none = iNone ? TextNone : QString();
    // A calculated field the dataset was not given is passed over.
    const auto set = [iDataSet](const char* name, const QString& value) {
        if (TField* f = iDataSet->FindField(QLatin1String(name)))
            f->SetValue(value);
    };
    set("CALC_GESBER", InvoiceRowNumber(iDataSet, "GESBER") == -1 ? none : InvoiceRowValue(iDataSet, "GESTXT"));
    set("CALC_Name", InvoiceRowNumber(iDataSet, "ADRNUM") == -1
                         ? none
                         : CalcAddressName(InvoiceRowValue(iDataSet, "ANRTXT"), InvoiceRowValue(iDataSet, "FIRNAM"),
                                           InvoiceRowValue(iDataSet, "VORNAM"), InvoiceRowValue(iDataSet, "NACNAM"),
                                           InvoiceRowValue(iDataSet, "NAMTIT")));
    set("CALC_Project", InvoiceRowNumber(iDataSet, "PRJNUM") == -1 ? QString() : InvoiceRowValue(iDataSet, "PRJTXT"));
    set("CALC_ANZTER", CountText(InvoiceRowValue(iDataSet, "ANZTER").toInt()));
    set("CALC_ANZAUF", CountText(InvoiceRowValue(iDataSet, "ANZAUF").toInt()));
}

// Has to name the same columns CalcFields reads for the field; a change to one needs the other.
// The field's name is compared without regard to case.
QStringList CalcFieldColumns(const QString& iCalcField)
{
    const auto is = [&iCalcField](const char* name) {
        return iCalcField.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("CALC_GESBER"))
        return {QStringLiteral("GESBER"), QStringLiteral("GESTXT")};
    if (is("CALC_Name"))
        return {QStringLiteral("ADRNUM"), QStringLiteral("ANRTXT"), QStringLiteral("FIRNAM"),
                QStringLiteral("VORNAM"), QStringLiteral("NAMTIT"), QStringLiteral("NACNAM")};
    if (is("CALC_Project"))
        return {QStringLiteral("PRJNUM"), QStringLiteral("PRJTXT")};
    if (is("CALC_ANZTER"))
        return {QStringLiteral("ANZTER")};
    if (is("CALC_ANZAUF"))
        return {QStringLiteral("ANZAUF")};
    return {};
}

// A count of 0 or below gives an empty text, so the column stays blank.
QString CountText(int iCount) { return iCount >= 1 ? QString::number(iCount) + QLatin1Char('x') : QString(); }

QString ReferenceButtonCaption(const char* iCaption, int iCount)
{
    QString caption = TranslateText(QString::fromUtf8(iCaption));
    if (iCount > 0)
        caption += QStringLiteral(" (") + QString::number(iCount) + QLatin1Char(')');
    return caption;
}

TAmounts ReadAmounts(IBTransaction* iTr, int iMANDAT, int iFAKNUM)
{
    IBSQL q(iTr);
    // Set before the query runs, so that the amounts are read as exact values for Money::FromDb.
    q.SetExactValues(true);
    q.SetSQL(QStringLiteral("select EINNET, EINBRT from T_FK00010 where MANDAT = :M and FAKNUM = :F"));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.SetParam(QStringLiteral("F"), iFAKNUM);
    q.ExecQuery();
    TAmounts amounts;
    // Without a row both amounts stay zero, and an empty column counts as zero too.
    if (q.Next()) {
        amounts.Net = Money::FromDb(q.Value(0)).value_or(Money());
        amounts.Gross = Money::FromDb(q.Value(1)).value_or(Money());
    }
    q.Close();
    return amounts;
}

void SetFieldLabels(TDataSet* iDataSet)
{
    const struct {
        const char* Field;
        const char* Label;
    } labels[] = {{"FAKNUM", "Lfd. Nummer"},      {"FAKTYP", "Typ"},          {"FAKART", "Art"},
                  {"FAKSTA", "Status"},           {"ZUONUM", "Nummer"},       {"FAKDAT", "Datum"},
                  {"FAKNET", "Betrag Netto"},     {"FAKBRT", "Betrag Brutto"}, {"FAKINF", "Notiz"},
                  {"CREUSR", "Angelegt von"},     {"BEWERT", "Bewertung"},    {"EINNET", "Nettobetrag"},
                  {"EINBRT", "Bruttobetrag"},     {"ADRNUM", "Kunde/Lieferant"}, {"GESBER", "Geschäftsbereich"},
                  {"PRJNUM", "Projekt"}};
    for (const auto& l : labels)
        if (TField* f = iDataSet->FindField(QLatin1String(l.Field)))
            f->DisplayLabel = TranslateText(QString::fromUtf8(l.Label));
}

std::optional<Money> ParseAmount(const QString& iText) { return Money::FromTypedField(iText); }

// The result has five columns: the count at 0, two for the net sum at 1 and 2, two for the gross
// sum at 3 and 4. ListSumsOf reads them by these positions.
QString ListSumsSQL(const QString& iFilter)
{
    return QStringLiteral("select count(*), ") + IBWideSumColumns(QStringLiteral("FAKNET")) + QStringLiteral(", ")
           + IBWideSumColumns(QStringLiteral("FAKBRT")) + QStringLiteral(" from T_FK00010 where ") + iFilter;
}

TSums ListSumsOf(const QVariantList& iRow)
{
    TSums sums;
    // A shorter row, also an empty one, leaves count and sums at zero.
    if (iRow.size() >= 5) {
        sums.Count = iRow.value(0).toInt();
        sums.Net = IBWideSumOf(iRow.value(1), iRow.value(2), Money::Scale);
        sums.Gross = IBWideSumOf(iRow.value(3), iRow.value(4), Money::Scale);
    }
    return sums;
}

TSums ListSums(IBTransaction* iTr, const QString& iFilter)
{
    const QList<QVariantList> rows = IBSQL::SelectRows(iTr, ListSumsSQL(iFilter), {}, true);
    // With no rows, value(0) gives an empty row instead of failing, and the sums come out as zero.
    return ListSumsOf(rows.value(0));
}

int NextNumber(IBTransaction* iTr, int iMANDAT)
{
    return IBSQL::SelectValue(iTr, QStringLiteral("select FAKNUM from P_FK00010N(:M)"), {{QStringLiteral("M"), iMANDAT}})
        .toInt();
}

std::optional<int> AddressBusinessArea(IBTransaction* iTr, int iMANDAT, int iADRNUM)
{
    const QList<QVariantList> rows =
        IBSQL::SelectRows(iTr, QStringLiteral("select A.GESBER from T_AD00001 A where A.MANDAT = :M and A.ADRNUM = :A"),
                          {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("A"), iADRNUM}});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariant area = rows.first().value(0);
    // An empty column becomes -1 here, because toInt would turn it into 0, which is not the code
    // for none.
    return area.isNull() ? -1 : area.toInt();
}

} // namespace Invoices
