#pragma once
// The attribute field definitions of one tenant and reference kind
// (T_AT00002): binding a new field to a free value column of its family,
// adding choice items, the rename check, and deleting a field or an item
// together with the stored values that used it. Plain functions on a
// transaction; each change is committed (commit retaining).
#include <QString>
#include <QStringList>

class IBTransaction;

namespace Attributes {

// The family prefix of a field type: "Decimal" "DC", "SelSingle" and
// "SelMulti" "SE", "Text" "TX", "Date" "DA"; empty for any other.
QString FamilyOfType(const QString& iFLDTYP);
// Whether a text is a value column name ("DC_001" .. "DA_005" form).
bool IsValueColumnName(const QString& iName);
// The value table and key column of a reference kind ("ADR" T_AT00001 and
// ADRNUM, "KON" T_AT00020 and KONNUM).
QString ValueTableOf(const QString& iREFTYP);
QString KeyFieldOf(const QString& iREFTYP);

// The columns of a table in the order of the database catalogue.
QStringList CatalogueColumns(IBTransaction* iTransaction, const QString& iTable);
// The first column of the value table of the kind that begins with the
// family prefix and that no definition row of the tenant and kind carries;
// empty when the family is full.
QString FreeValueColumn(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, const QString& iPrefix);
// The next row number from P_AT00002N.
int NextFieldIdenti(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP);

// Adds a field bound to the first free column of its type's family; its
// column, or empty when none is free (nothing stored then).
QString AddAttributeField(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, const QString& iFLDTYP,
                          const QString& iFLDTXT, const QString& iFLDGRP, int* oIDENTI = nullptr);

// The most items a multiple choice field takes: its states string has one
// character per item in a column of 100 characters.
constexpr int MaxMultipleChoiceItems = 100;
// The items a field holds now.
int ItemCount(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iParent);
// Whether one more item fits the field (a multiple choice field is full at
// MaxMultipleChoiceItems).
bool ItemFits(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iParent);
// Adds an item to the field iParent (column iFLDNAM); its IDENTI.
int AddAttributeItem(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, const QString& iFLDNAM,
                     int iParent, const QString& iFLDTXT);

// Whether another row of the same level (the fields, or the items of the
// same field) of the tenant and kind carries the description; the row
// itself does not count, so an unchanged name passes.
bool DescriptionTaken(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iIDENTI, int iParent,
                      const QString& iFLDTXT);

// Clears a field's column in every value row of the tenant.
void ClearAttributeSlot(IBTransaction* iTransaction, int iMANDAT, const QString& iValueTable, const QString& iFLDNAM);
// Clears the single choice values that chose item iIDENTI.
void ClearSingleChoiceItem(IBTransaction* iTransaction, int iMANDAT, const QString& iValueTable,
                           const QString& iFLDNAM, int iIDENTI);
// Removes the character of item iIDENTI (its position among the items of
// field iParent) from every states string of the column; clears the column
// when the item is not among them.
void RemoveMultipleChoiceItem(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP,
                              const QString& iValueTable, const QString& iFLDNAM, int iParent, int iIDENTI);
// Deletes the definition row iIDENTI: a field clears its column and goes
// with its items; an item clears or rewrites the values that chose it.
void DeleteAttributeEntry(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iIDENTI);

} // namespace Attributes

namespace Attributes {

// A card of the value editing dialog.
struct TCard {
    int FORNUM = 0;
    QString FORTXT;
    int FORHIG = 0, FORWID = 0, FORCOL = 0;
};
// The active cards of the tenant and kind, by description.
QList<TCard> ReadActiveCards(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP);

} // namespace Attributes
