#pragma once
// What the offer and invoice windows read, write and show, without a
// window: the codes of type, kind and status with their texts, the filter
// text of a list (tenant, type, restriction, the filter strip), the
// calculated fields of a row, the exact amounts of a record and the sums of
// a list as the database adds them up.
#include "core/util/Money.h"
#include "platform/ib/IBExact.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QStringList>

class IBTransaction;
class TDataSet;
class TFilterItem;

namespace Invoices {

inline constexpr char Offer[] = "ANG";
inline constexpr char Invoice[] = "REC";
inline constexpr char Sale[] = "VER";
inline constexpr char Purchase[] = "EIN";

// A status of a type: its code, the editor's text, the list's short text
// and its picture in ImageListInvoice2.
struct TStatus {
    const char* Code;
    const char* EditText;
    const char* ListText;
    int Picture;
};
// The states of a type ("ANG": the six offer states in the editor's order;
// any other type: the two invoice states).
QList<TStatus> StatesOf(const QString& iFAKTYP);
// Every state, invoices first (the order of the lists' status column).
QList<TStatus> AllStates();
// The status a record of the type starts with: "ANG_OFF" or "REC_OFF".
QString OpenStatus(const QString& iFAKTYP);
// "ANG" for "ANG", "REC" for anything else (also empty).
QString TypeOf(const QString& iFAKTYP);
// The type of a list's tab: 0 offers, any other invoices.
QString TypeOfTab(int iTab);

// The filter of a list: the tenant, iRestriction (" and ADRNUM = 5", empty
// for the register), the type of the tab, then the items' conditions in
// their order.
// iForSums: the type's condition by its index (the sums read every row of
// the tab); else compared as an expression, so that the list is read along
// its key's index, its order, and its first rows come at once.
QString ListFilter(const QString& iRestriction, const QString& iFAKTYP, const QList<TFilterItem*>& iItems,
                   bool iForSums = false);
// The filter strip of every offer and invoice list: "Art", "Status",
// "Datum", "Bewertung".
QList<TFilterItem*> ListFilterItems();

// The calculated fields of a dataset over T_FK00010: CALC_GESBER (50),
// CALC_Name (120), CALC_Project (50), CALC_ANZTER and CALC_ANZAUF (15),
// with their labels.
void AddCalcFields(TDataSet* iDataSet);
// Fills them from the current row. iNone: a missing business area or
// address shows TextNone (the windows of an address or project), else
// nothing. A column the dataset does not read counts as empty.
void CalcFields(TDataSet* iDataSet, bool iNone);
// The columns a calculated field is made from; empty for any other name.
QStringList CalcFieldColumns(const QString& iCalcField);
// "3x" for 3, empty for 0.
QString CountText(int iCount);
// "Termine" or "Aufgaben" (translated), with " (3)" for a count above 0.
QString ReferenceButtonCaption(const char* iCaption, int iCount);

// The amounts as entered of a record, exactly.
struct TAmounts {
    Money Net;
    Money Gross;
};
TAmounts ReadAmounts(IBTransaction* iTr, int iMANDAT, int iFAKNUM);
// The captions of the record's columns ("Nummer", "Nettobetrag", "Betrag
// Netto", ...), translated, as its fields' display labels: lists show them,
// questions about a field name it by them.
void SetFieldLabels(TDataSet* iDataSet);
// An amount as the user types it ("1.234,56", "-12,5", "7", "1.500" is
// 1500; Money::FromTyped): nothing when it is not one; an empty text is 0.
std::optional<Money> ParseAmount(const QString& iText);

// The count and the booked sums of the rows of T_FK00010 a filter lists,
// as the database adds them up: exactly, past 64 bits where the amounts
// call for it (sums of amounts near the column's limit).
struct TSums {
    int Count = 0;
    IBWideScaled Net{0, Money::Scale};
    IBWideScaled Gross{0, Money::Scale};
};
TSums ListSums(IBTransaction* iTr, const QString& iFilter);
// The select of those (one row), and its row read as them.
QString ListSumsSQL(const QString& iFilter);
TSums ListSumsOf(const QVariantList& iRow);

// The next number of the tenant (P_FK00010N).
int NextNumber(IBTransaction* iTr, int iMANDAT);
// The business area of an address: -1 when it has none; nothing when the
// address does not exist.
std::optional<int> AddressBusinessArea(IBTransaction* iTr, int iMANDAT, int iADRNUM);

} // namespace Invoices
