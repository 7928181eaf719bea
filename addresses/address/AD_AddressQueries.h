#pragma once
// The statements of the address windows without a window: the filter texts
// of the list and the search dialog, the filter of one address, the persons
// of a company, removing a new address, and the rows the list keeps in
// T_AT00050 for its "Attribute" column. Values go in as parameters; filter
// texts are built from quoted values and checked names only.
#include "addresses/address/AD_AddressSearch.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantList>

class IBTransaction;
class TFilterItem;

// The filter text of the list: MANDATFilter, the visibility of private
// addresses, each item's Query, the customer/supplier condition and the name
// part, joined without separators.
QString AddressListFilter(const QList<TFilterItem*>& iItems, const QString& iKUNLIF, const QString& iNamePart);

// The filter text of the search dialog: tenant, visibility, the whole-text
// name search, only top-level addresses when iParent, without iNoAddress (-1
// none).
QString AddressSelectFilter(const QString& iSearch, const TAddressSearchOptions& iOptions, bool iParent,
                            int iNoAddress);

// The filter text of the address iADRNUM of the open tenant.
QString AddressKeyFilter(int iADRNUM);

// How many persons of the tenant belong to the company iADRNUM.
int CountAddressPersons(IBTransaction* iTransaction, int iMANDAT, int iADRNUM);

// The question before the addresses iADRNUMs are deleted: "Wirklich
// löschen?", preceded by how many employees the companies among them have
// that are not deleted with them (the database keeps those as addresses of
// their own).
QString AddressDeleteQuestion(IBTransaction* iTransaction, int iMANDAT, const QVariantList& iADRNUMs);

// Deletes the address and commits retaining.
void DeleteAddressRow(IBTransaction* iTransaction, int iMANDAT, int iADRNUM);

// Replaces the user's key rows of the list iFORNAM by the addresses that the
// filter text iFilter lists; each step commits retaining.
void ClearAddressListKeys(IBTransaction* iTransaction, int iMANDAT, const QString& iFORNAM);
void StoreAddressListKeys(IBTransaction* iTransaction, const QString& iFORNAM, const QString& iFilter);

// The attribute text of every address in the user's key rows of the list
// iFORNAM, by ADRNUM in ascending order: the fields iFLDLIS (joined by ",")
// written by P_AT00001C with the locale's decimal point.
QList<QPair<int, QString>> ReadListAttributes(IBTransaction* iTransaction, int iMANDAT, const QString& iFORNAM,
                                              const QString& iFLDLIS);

// The addresses that take part in the campaign iKAMNUM.
QSet<int> CampaignAddresses(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM);
