/*
 * Turns a chosen grouping into a grouped select over addresses, contacts or invoices, and turns
 * the group keys that come back into captions. A choice ties the two halves together:
 * FindGroupChoice picks it by its value, its expression goes into the select as KEYVAL, and
 * GroupLookupText later uses its table and fields to find the text of a key. GroupCaption then
 * decides what a row without a usable text shows. The conditions are read from global state at
 * each call, so a statement holds the filters of the moment it was built.
 */
#include "marketing/analyses/AN_MasterDataQueries.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "data/connection/DB_Interbase.h"
#include "data/rights/DB_UserRights.h"
#include "data/services/DB_InterbaseLocal.h"
#include "marketing/analyses/AN_Analysis.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

namespace {

// The address fields every master-data analysis groups by, with "A." for
// the addresses' own analysis and "B." where the address is joined.
#define AN_ADDRESS_CHOICES(prefix, alias)                                                                              \
    {prefix "Anrede", "ANREDE", alias "ANREDE", "T_ST00100", "ANREDE", "ANRTXT"},                                      \
        {prefix "Abteilung", "ABTEIL", alias "ABTEIL", "T_ST00108", "ABTEIL", "ABTTXT"},                               \
        {prefix "Position", "POSITI", alias "POSITI", "T_ST00109", "POSITI", "POSTXT"},                                \
        {prefix "Geschäftsbereich", "GESBER", alias "GESBER", "T_ST00011", "GESBER", "GESTXT"},                        \
        {prefix "Kategorie", "KATEGO", alias "KATEGO", "T_ST00101", "KATEGO", "KATTXT"},                               \
        {prefix "Verkaufsgebiet", "GEBIET", alias "GEBIET", "T_ST00103", "GEBIET", "GEBTXT"},                          \
        {prefix "Betreuer", "BETREU", alias "BETREU", "T_ST00104", "BETREU", "BETTXT"},                                \
        {prefix "Branche", "BRANCH", alias "BRANCH", "T_ST00106", "BRANCH", "BRATXT"},                                 \
        {prefix "Status", "STATUS", alias "STATUS", "T_ST00105", "STATUS", "STATXT"},                                  \
        {prefix "Adressprüfung", "PRUEFU", alias "PRUEFU", "T_ST00107", "PRUEFU", "PRUTXT"},                           \
        {prefix "Land", "LND_01", alias "LND_01", "T_ST00102", "LNDNUM", "LNDTXT"},                                    \
        {prefix "Ländergruppe", "LNG_01", alias "LNG_01", "T_ST00110", "LNDGRP", "LNGTXT"}

// The address conditions of the filter panel, in the order the statements
// append them (the customer/supplier item gives its own text at the end).
QList<const TFilterItem*> AddressConditionItems()
{
    return {FilterANREDE_1, FilterPRIVAT_1, FilterHASPAR_1, FilterABTEIL_1, FilterPOSITI_1,
            FilterSTATUS_1, FilterKATEGO_1, FilterBRANCH_1, FilterGEBIET_1, FilterBETREU_1,
            FilterPRUEFU_1, FilterGESBER_1, FilterBEWERT_1, FilterATRADR_1};
}

QString KunlifCondition()
{
    return DB_InterbaseLocal_Form ? DB_InterbaseLocal_Form->LoadQueryKUNLIF() : QString();
}

// Only the addresses the user may see are counted: the address register's
// privacy condition for the alias.
QString AddressPrivacy(char iAlias)
{
    QString filter = PrivateFilterA;
    // The filter is written for alias A; for B, a condition on A.GESBER would become one on
    // B.GESBER. The replacement is plain text and changes each "A." it finds, so the filter may
    // use these two characters for the alias only.
    if (iAlias != 'A')
        filter.replace(QStringLiteral("A."), QString(QLatin1Char(iAlias)) + QLatin1Char('.'));
    return filter;
}

// The end every master-data select shares: the privacy of the address
// (alias iAlias), the grouping and the order.
QString GroupedText(TAnalysisSQL& ioSQL, const QString& iGroup, char iAlias)
{
    // The privacy text still belongs to the where clause, so it has to come before the grouping,
    // and callers must have added their own conditions by now. The 1 in the order means KEYVAL,
    // the first column of each caller's select.
    ioSQL.Add(AddressPrivacy(iAlias))
        .Add(QStringLiteral("group by"))
        .Add(iGroup)
        .Add(QStringLiteral("order by 1"));
    return ioSQL.Text();
}

} // namespace

const QList<TAN_GroupChoice>& AddressGroupChoices()
{
    // Static, so that the returned reference and pointers to its entries stay valid;
    // TAN_MasterDataForm keeps both.
    static const QList<TAN_GroupChoice> choices = {AN_ADDRESS_CHOICES("", "A."),
                                                   {"Bewertung", "BEWERT", "A.BEWERT", "T_BEWERT", "BEWERT", "BEWTXT"}};
    return choices;
}

// KONBEW and ADRBEW both group by a BEWERT column, one of the contact and one of the address; they
// need different values because FindGroupChoice stops at the first match. The creator names no
// lookup table, so its key serves as its text.
const QList<TAN_GroupChoice>& ContactGroupChoices()
{
    // The creator of a contact is kept in CREUSR.
    static const QList<TAN_GroupChoice> choices = {
        {"Kon. Ergebnis", "ERGEBN", "A.ERGEBN", "T_ST00200", "ERGEBN", "ERGTXT"},
        {"Kon. Ergebnistyp", "ERGTYP", "A.ERGTYP", "dxMemERGTYP", "ERGTYP", "ERYTXT"},
        {"Kon. Thema", "ERGTHE", "A.ERGTHE", "T_ST00202", "ERGTHE", "ERTTXT"},
        {"Kon. Weg", "ERGWEG", "A.ERGWEG", "T_ST00201", "ERGWEG", "ERWTXT"},
        {"Kon. Ersteller", "SYSUSR", "A.CREUSR", "", "", ""},
        {"Kon. Bewertung", "KONBEW", "A.BEWERT", "T_BEWERT", "BEWERT", "BEWTXT"},
        AN_ADDRESS_CHOICES("Adr. ", "B."),
        {"Adr. Bewertung", "ADRBEW", "B.BEWERT", "T_BEWERT", "BEWERT", "BEWTXT"}};
    return choices;
}

const QList<TAN_GroupChoice>& InvoiceGroupChoices()
{
    static const QList<TAN_GroupChoice> choices = {AN_ADDRESS_CHOICES("", "B.")};
    return choices;
}

#undef AN_ADDRESS_CHOICES

// Returns the list's own entry, not a copy. An unknown value falls back to the first entry, so the
// list must not be empty. iValue only selects: what the callers put into the statement is the
// entry's Expression.
const TAN_GroupChoice& FindGroupChoice(const QList<TAN_GroupChoice>& iChoices, const QString& iValue)
{
    for (const TAN_GroupChoice& choice : iChoices)
        if (iValue == QLatin1String(choice.Value))
            return choice;
    return iChoices.first();
}

// With GEBIET the expression is A.GEBIET: the select reads "A.GEBIET as KEYVAL" and is grouped by
// A.GEBIET, so each row counts the addresses of one sales area.
QString AddressMasterDataSQL(const QString& iValue, int iMANDAT)
{
    const QString group = QString::fromUtf8(FindGroupChoice(AddressGroupChoices(), iValue).Expression);
    TAnalysisSQL sql;
    sql.Add(QStringLiteral("select"))
        .Add(group + QStringLiteral(" as KEYVAL ,"))
        .Add({"  count(*)   as KEYCNT  ", "from T_AD00001 A        "})
        .AddTenant(QStringLiteral("where A.MANDAT = "), iMANDAT)
        .AddFilters(AddressConditionItems(), 'A')
        .Add(KunlifCondition());
    return GroupedText(sql, group, 'A');
}

// Contacts are counted here, not addresses: an address with three matching contacts adds 3. The
// inner join leaves out a contact that has no address row in its tenant.
QString ContactMasterDataSQL(const QString& iValue, int iMANDAT)
{
    const QString group = QString::fromUtf8(FindGroupChoice(ContactGroupChoices(), iValue).Expression);
    TAnalysisSQL sql;
    // The cast gives KEYVAL one type for every choice, the creator included. Number keys are then
    // ordered as text, 10 before 2, and GroupLookupText turns them back into numbers.
    sql.Add(QStringLiteral("select                   "))
        .Add(QStringLiteral("  cast(") + group + QStringLiteral(" as varchar(50)) as KEYVAL ,"))
        .Add({"  count(*)    as KEYCNT  ", "from  T_KT00001 A, T_AD00001 B"})
        .AddTenant(QStringLiteral("where A.MANDAT = "), iMANDAT)
        .Add({"and   A.MANDAT = B.MANDAT", "and   A.ADRNUM = B.ADRNUM"})
        .AddFilters({FilterKONDAT_2, FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1, FilterATRKON_1}, 'A')
        .AddFilters(AddressConditionItems(), 'B')
        .Add(KunlifCondition());
    return GroupedText(sql, group, 'B');
}

QString InvoiceMasterDataSQL(const QString& iValue, int iMANDAT)
{
    const QString group = QString::fromUtf8(FindGroupChoice(InvoiceGroupChoices(), iValue).Expression);
    TAnalysisSQL sql;
    sql.Add(QStringLiteral("select                        "))
        .Add(group + QStringLiteral(" as KEYVAL ,   "))
        .Add({"  sum(A.FAKNET) as KEYNET ,   ", "  sum(A.FAKBRT) as KEYBRT     ", "from  T_FK00010 A, T_AD00001 B"})
        .AddTenant(QStringLiteral("where A.MANDAT = "), iMANDAT)
        .Add({"and   A.MANDAT = B.MANDAT", "and   A.ADRNUM = B.ADRNUM", "and   A.FAKTYP = 'REC'"})
        .AddFilters({FilterFAKART_1, FilterFAKSTA_1, FilterFAKDAT_1}, 'A')
        .AddFilters(AddressConditionItems(), 'B')
        .Add(KunlifCondition());
    return GroupedText(sql, group, 'B');
}

// Any other code gives an empty text, which GroupCaption replaces with TextNone for contacts.
QString ResultTypeText(int iERGTYP)
{
    switch (iERGTYP) {
    case 0:
        return TranslateText(QStringLiteral("Neutral"));
    case 1:
        return TranslateText(QStringLiteral("Positiv"));
    case 2:
        return TranslateText(QStringLiteral("Negativ"));
    default:
        return {};
    }
}

QString GroupLookupText(const TAN_GroupChoice& iChoice, const QVariant& iKEYVAL)
{
    const QString table = QString::fromUtf8(iChoice.LookupTable);
    // Tested before the conversion below: a key without a lookup table need not be a number and is
    // its own text.
    if (table.isEmpty())
        return iKEYVAL.toString();
    bool number = false;
    const int key = iKEYVAL.toString().trimmed().toInt(&number);
    // Keys are looked up as numbers: the text " 7 " finds 7, while null, blank or "abc" gives an
    // empty text.
    if (iKEYVAL.isNull() || !number)
        return {};
    if (table == QLatin1String("dxMemERGTYP"))
        return ResultTypeText(key);
    TDataSet* lookup = nullptr;
    if (table == QLatin1String("T_BEWERT"))
        lookup = DB_InterbaseLocal_Form ? DB_InterbaseLocal_Form->T_BEWERT : nullptr;
    else if (DB_Interbase_Form)
        lookup = DB_Interbase_Form->CodeTable(table);
    if (!lookup || !lookup->Active())
        return {};
    // The key field can differ from the grouped one: LND_01 is searched as LNDNUM and LNG_01 as
    // LNDGRP.
    return lookup->Lookup(QString::fromUtf8(iChoice.KeyField), key, QString::fromUtf8(iChoice.TextField)).toString();
}

// Addresses are judged by the key, the other two kinds by the text. For a key of 7 without a
// lookup text, an address row keeps the empty caption, a contact row shows TextNone and an invoice
// row TextGeneral. A key of 0 gives TextNone for addresses even if the lookup has a text for it.
QString GroupCaption(TAN_MasterDataKind iKind, const QVariant& iKEYVAL, const QString& iKEYTXT)
{
    switch (iKind) {
    case TAN_MasterDataKind::Address:
        if (iKEYVAL.isNull() || iKEYVAL.toString().trimmed().isEmpty() || iKEYVAL.toString().trimmed() == QLatin1String("0"))
            return TextNone;
        return iKEYTXT;
    case TAN_MasterDataKind::Contact:
        return iKEYTXT.isEmpty() ? TextNone : iKEYTXT;
    case TAN_MasterDataKind::Invoice:
        return iKEYTXT.isEmpty() ? TextGeneral : iKEYTXT;
    }
    return iKEYTXT;
}
