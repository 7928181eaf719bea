#pragma once
// The field mapping between an address (T_AD00001) and a groupware contact,
// both ways, with the cut lengths, the code look-ups, the categories, the
// birthday rule and the sensitivity. Plain functions over column values, so
// that the exchange run and the tests use the same rules without a window.
#include "sync/pim/PimStore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class IBTransaction;

namespace Exchange {

// A code table held for one run: text -> code of the first row (lowest code)
// whose text is exactly equal.
struct TCodeTexts {
    QHash<QString, int> Codes;
    // The code of iText, or a null value when the table has none.
    QVariant Code(const QString& iText) const;
};

// The code tables of the current tenant the contact side looks up.
struct TAddressCodes {
    TCodeTexts Salutations; // T_ST00100 ANREDE / ANRTXT
    TCodeTexts Countries;   // T_ST00102 LNDNUM / LNDTXT
    TCodeTexts Departments; // T_ST00108 ABTEIL / ABTTXT
    TCodeTexts Positions;   // T_ST00109 POSITI / POSTXT
    TCodeTexts Categories;  // T_ST00101 KATEGO / KATTXT
    void Load(IBTransaction* iTransaction, int iMANDAT);
};

// The address columns a contact writes (the mapped ones, INSYNC and the
// kept-empty ones are not among them: see ContactToAddress).
const QStringList& AddressReadColumns();

// The columns a contact gives an address, as values to post: every column
// of the mapping (FIRNAM only when iWriteCompany), PRI_01/PRI_02 "F",
// PRIVAT by the sensitivity, INSYNC "T", SYSDAT = iModified (and its moment
// SYSUTC), KATEGO by the
// categories when iAttribute is false (kept when none matches: left out).
// Columns the contact has no field for (ADB_01/02, TEL_05, TEL_10, EMA_04)
// are not touched.
QVariantMap ContactToAddress(const Pim::TPimContact& iContact, int iSensitivity, const QDateTime& iModified,
                             bool iWriteCompany, bool iAttribute, const TAddressCodes& iCodes);

// Fills the contact from the address's column values (AddressReadColumns):
// the mapping's last column; Categories = KATTXT when iAttribute is false.
// Sensitivity by PRIVAT.
void AddressToContact(const QVariantMap& iAddress, Pim::TPimContact& ioContact, int& oSensitivity,
                      bool iAttribute);

// The category items of a contact's Categories ("A; B;C"), trimmed, empty
// ones dropped, each cut to 50.
QStringList CategoryItems(const QString& iCategories);

// The category code of the first item found in the table; null when none.
QVariant CategoryCode(const QString& iCategories, const TCodeTexts& iCategoryTable);

// One option of an attribute of the kind "SelMulti".
struct TAttributeOption {
    int IDENTI = 0;
    QString FLDTXT;
};

// The attribute value of the categories: one "1"/"0" per option, "1" when
// the option's text is one of the categories (whole text, case-insensitive).
QString CategoriesToAttribute(const QString& iCategories, const QList<TAttributeOption>& iOptions);
// The categories of an attribute value: the options marked "1", joined by "; ".
QString AttributeToCategories(const QString& iValue, const QList<TAttributeOption>& iOptions);

} // namespace Exchange
