#pragma once
// The statements and group captions of the three master-data analyses: how
// addresses, contacts and invoices spread over the values of one field the
// user picks. Each grouping choice names its group expression and the code
// table its captions come from; the statements group in the database and
// return one row per value (KEYVAL with KEYCNT, or KEYNET and KEYBRT).
// No window needed: tests and benchmarks call them as the windows do.
#include <QList>
#include <QString>
#include <QVariant>

// One choice of the grouping radio group.
struct TAN_GroupChoice {
    const char* Caption;    // untranslated radio caption
    const char* Value;      // the radio value ("ANREDE")
    const char* Expression; // the SQL group expression ("A.ANREDE")
    // Where the caption of a value comes from: a code table of the main
    // data module ("T_ST00100"), the rating list "T_BEWERT", the result
    // types "dxMemERGTYP", or none (the value is its own caption).
    const char* LookupTable;
    const char* KeyField;
    const char* TextField;
};

// The choices in radio order.
const QList<TAN_GroupChoice>& AddressGroupChoices();
const QList<TAN_GroupChoice>& ContactGroupChoices();
const QList<TAN_GroupChoice>& InvoiceGroupChoices();
// The choice with the value; the first choice for an unknown value.
const TAN_GroupChoice& FindGroupChoice(const QList<TAN_GroupChoice>& iChoices, const QString& iValue);

// The grouped selects for a choice's value and the tenant, with the filter
// panel's current fragments (the global filter items) in their order.
QString AddressMasterDataSQL(const QString& iValue, int iMANDAT);
QString ContactMasterDataSQL(const QString& iValue, int iMANDAT);
QString InvoiceMasterDataSQL(const QString& iValue, int iMANDAT);

// The text of a group value in its lookup (empty when the value is not in
// it, or the choice has none: then the value itself).
QString GroupLookupText(const TAN_GroupChoice& iChoice, const QVariant& iKEYVAL);
// The caption of a group (CALC_KEYTXT) from its value and lookup text:
// addresses: TextNone for an empty value or 0, else the lookup text;
// contacts: the lookup text, TextNone when it is empty;
// invoices: the lookup text, TextGeneral when it is empty.
enum class TAN_MasterDataKind { Address, Contact, Invoice };
QString GroupCaption(TAN_MasterDataKind iKind, const QVariant& iKEYVAL, const QString& iKEYTXT);
// The result types of a contact (0 "Neutral", 1 "Positiv", 2 "Negativ"),
// translated; empty for any other value.
QString ResultTypeText(int iERGTYP);
