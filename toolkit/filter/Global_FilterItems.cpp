/*
 * Builds the program's fixed set of filter items from constant tables and publishes each one
 * through its own global pointer. CreateFilterItems works through them kind by kind: Make
 * allocates an item, hands it to Owned, lists it in Catalogue and sets the global, and the loop
 * then copies the row's other settings into it. Table items get their value lists from data
 * modules that ValueList looks up at that moment, so the modules have to exist beforehand for the
 * lists to be found. ResetFilterItemsGlobals undoes this by emptying both containers and restoring
 * the globals to the values recorded at program load.
 */
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/ToolkitGlobals.h"

#include "core/language/Global_Language.h"
#include "core/app/ServiceModules.h"
#include "platform/ib/DataSet.h"
#include "toolkit/filter/Global_Filter.h"

#include <memory>
#include <vector>

// These pointers are constant-initialised, so they are null before any static object's constructor
// runs; FilterItemsStartValues at the end relies on that when it records them. They do not own
// their items, and each stays null until CreateFilterItems makes its item.
TTableFilter* FilterANREDE_1 = nullptr;
TTableFilter* FilterPRIVAT_1 = nullptr;
TTableFilter* FilterHASPAR_1 = nullptr;
TTableFilter* FilterUSRGRP_1 = nullptr;
TTableFilter* FilterKATEGO_1 = nullptr;
TTableFilter* FilterGEBIET_1 = nullptr;
TTableFilter* FilterBETREU_1 = nullptr;
TTableFilter* FilterSTATUS_1 = nullptr;
TTableFilter* FilterBRANCH_1 = nullptr;
TTableFilter* FilterPRUEFU_1 = nullptr;
TTableFilter* FilterABTEIL_1 = nullptr;
TTableFilter* FilterPOSITI_1 = nullptr;
TTableFilter* FilterKUNLIF_1 = nullptr;
TTableFilter* FilterLNDGES_1 = nullptr;
TTableFilter* FilterfiATRADR_2 = nullptr;
TTableFilter* FilterKONEBN_1 = nullptr;
TTableFilter* FilterERGWEG_1 = nullptr;
TTableFilter* FilterERGTHE_1 = nullptr;
TTableFilter* FilterAUFERL_1 = nullptr;
TTableFilter* FilterAUFTHE_1 = nullptr;
TTableFilter* FilterREFTYP_1 = nullptr;
TTableFilter* FilterAUFUSR_1 = nullptr;
TTableFilter* FilterGSJAHR_1 = nullptr;
TTableFilter* FilterGSJAHR_2 = nullptr;
TTableFilter* FilterGESBER_1 = nullptr;
TTableFilter* FilterGESBER_2 = nullptr;
TTableFilter* FilterWERART_1 = nullptr;
TTableFilter* FilterPERIOD_1 = nullptr;
TTableFilter* FilterWERWEG_1 = nullptr;
TTableFilter* FilterCAMACT_1 = nullptr;
TTableFilter* FilterPRJACT_1 = nullptr;
TTableFilter* FilterPRJSTA_1 = nullptr;
TTableFilter* FilterISVORL_1 = nullptr;
TTableFilter* FilterSAIACT_1 = nullptr;
TTableFilter* FilterZUSTAN_1 = nullptr;
TTableFilter* FilterFAKTYP_1 = nullptr;
TTableFilter* FilterFAKART_1 = nullptr;
TTableFilter* FilterFAKSTA_1 = nullptr;
TTableFilter* FilterFOLACT_1 = nullptr;
TTableFilter* FilterFOLSTA_1 = nullptr;
TTableFilter* FilterInternetActive = nullptr;
TTableFilter* FilterINTGRP_1 = nullptr;
TTableFilter* FilterINTSER_1 = nullptr;
TTableFilter* FilterINTDOM_1 = nullptr;
TTableFilter* FilterINTDOM_2 = nullptr;
TTableFilter* FilterUSRGRP_2 = nullptr;
TTableFilter* FilterPRGR_A_1 = nullptr;
TTableFilter* FilterPRGR_B_1 = nullptr;
TTableFilter* FilterPRGR_C_1 = nullptr;
TTableFilter* FilterMWSTEU_1 = nullptr;
TTableFilter* FilterUSRACT_1 = nullptr;
TTableFilter* FilterBEWERT_1 = nullptr;
TTableFilter* FilterACTTYP_1 = nullptr;
TAttributeFilter* FilterATRADR_1 = nullptr;
TAttributeFilter* FilterATRKON_1 = nullptr;
TDateFilter* FilterKONDAT_1 = nullptr;
TDateFilter* FilterCAMSTR_1 = nullptr;
TDateFilter* FilterTIMSTR_1 = nullptr;
TDateFilter* FilterDOKDAT_1 = nullptr;
TDateFilter* FilterKALDAT_1 = nullptr;
TDateFilter* FilterTEXDAT_1 = nullptr;
TDateFilter* FilterHISDAT_1 = nullptr;
TDateArrayFilter* FilterKONDAT_2 = nullptr;
TDateArrayFilter* FilterSYSDAT_1 = nullptr;
TDateArrayFilter* FilterFAKDAT_1 = nullptr;
TDateArrayFilter* FilterGRADAT_1 = nullptr;
TNumberFilter* FilterTIMDAY_1 = nullptr;
TNumberFilter* FilterACTDAY_1 = nullptr;
TTextFilter* FilterPLZGES_1 = nullptr;
TYesNoFilter* FilterfiSHWFIR_1 = nullptr;
TYesNoFilter* FilterAUFWEI_1 = nullptr;

namespace {

// The owner of the items: clearing this vector deletes them through TFilterItem, whose destructor
// therefore has to be virtual. As a function-local static it is constructed on first use and does
// not depend on the initialisation order.
std::vector<std::unique_ptr<TFilterItem>>& Owned()
{
    static std::vector<std::unique_ptr<TFilterItem>> items;
    return items;
}

// Plain pointers to the items in Owned, in the order of the Make calls. The list deletes nothing
// itself, so it has to be emptied together with Owned or it would keep pointers to deleted items.
QList<TFilterItem*>& Catalogue()
{
    static QList<TFilterItem*> items;
    return items;
}

// T follows from the type of the global, so a row holding a TDateFilter** yields a TDateFilter
// without naming the class. The name is stored without a check for duplicates: two rows with the
// same name give two separate items. The caption is decoded as UTF-8 because it may hold umlauts,
// and it is translated at the moment the item is made.
template <class T> T* Make(T*& global, const char* name, const char* caption)
{
    auto* item = new T;
    item->Name = QString::fromLatin1(name);
    item->Caption = TranslateText(QString::fromUtf8(caption));
    // From here on the vector owns the item; the pointer returned and the one in the global are
    // valid only until Owned is cleared.
    Owned().emplace_back(item);
    Catalogue().append(item);
    global = item;
    return item;
}

// The value list of a name: the "_Data" source of the module that holds it.
TDataSet* ValueList(const QString& name)
{
    // The choice for names with none of the prefixes tested below, such as T_YESNO or T_KUNLIF.
    const char* module = "DB_InterbaseLocal_Form";
    if (name.startsWith(QLatin1String("T_ST")) || name.startsWith(QLatin1String("P_UR")))
        module = "DB_Interbase_Form";
    else if (name.startsWith(QLatin1String("T_AT")))
        module = "DB_InterbaseAttribute_Form";
    // A missing module does not stop the start-up: the item is still made, with null data sets.
    QObject* m = ServiceModule(QString::fromLatin1(module));
    if (!m)
        return nullptr;
    // For T_ST00100 this seeks a TDataSource named T_ST00100_Data and returns its data set. A
    // source that is found settles the result even if it has no data set; only without one is a
    // TDataSet named T_ST00100 itself tried, and the result is null if that is absent too.
    if (auto* source = m->findChild<TDataSource*>(name + QStringLiteral("_Data")))
        return source->DataSet();
    return m->findChild<TDataSet*>(name);
}

// One bit each, so that a row can join them with | and CreateFilterItems can test them singly.
// Multi | Null | Code is 1 + 4 + 8 = 13: 13 & 4 is nonzero and sets HasNull, while 13 & 2 is 0 and
// leaves NumIsInteger unset. A further option needs the next free power of two, 64.
enum : unsigned { Multi = 1, Int = 2, Null = 4, Code = 8, Update = 16, Check = 32 };

// The rows of TableItems are initialised by position. Most members are plain strings, so swapping
// two of them here would still compile while giving every row the wrong fields.
struct TableItem {
    // The address of the global, not its value, because no item exists yet when the table is set
    // up; Make writes the new item through it.
    TTableFilter** Global;
    const char* Name;
    const char* Caption;
    const char* List;
    const char* NumberField;
    const char* TextField;
    // Tells apart rows that share one list: PRIVAT_1 and HASPAR_1 both take YESNO from T_YESNO,
    // but carry PRIVAT and HASPAR here.
    const char* QueryField;
    unsigned Options;
    // Null leaves the item's own AllCaption as its constructor set it; a text is translated and
    // replaces it.
    const char* AllCaption;
};

// ACTTYP_1's activity types are text codes ("TER", "PRJ_VOR"): they are
// compared as texts, not as numbers.
const TableItem TableItems[] = {
    {&FilterANREDE_1, "ANREDE_1", "Anrede", "T_ST00100", "ANREDE", "ANRTXT", "", Multi | Int | Null, nullptr},
    {&FilterPRIVAT_1, "PRIVAT_1", "Privat", "T_YESNO", "YESNO", "YNCAP", "PRIVAT", Multi, nullptr},
    {&FilterHASPAR_1, "HASPAR_1", "Mitarbeiter", "T_YESNO", "YESNO", "YNCAP", "HASPAR", Multi, nullptr},
    {&FilterUSRGRP_1, "USRGRP_1", "Benutzer", "P_UR00002Ar", "DESUSR", "DESUSR", "SYSUSR", Multi | Update | Check, nullptr},
    {&FilterKATEGO_1, "KATEGO_1", "Kategorie", "T_ST00101", "KATEGO", "KATTXT", "", Multi | Int | Null, nullptr},
    {&FilterGEBIET_1, "GEBIET_1", "Verkaufsgebiet", "T_ST00103", "GEBIET", "GEBTXT", "", Multi | Int | Null, nullptr},
    {&FilterBETREU_1, "BETREU_1", "Betreuer", "T_ST00104", "BETREU", "BETTXT", "", Multi | Int | Null, nullptr},
    {&FilterSTATUS_1, "STATUS_1", "Status", "T_ST00105", "STATUS", "STATXT", "", Multi | Int | Null, nullptr},
    {&FilterBRANCH_1, "BRANCH_1", "Branche", "T_ST00106", "BRANCH", "BRATXT", "", Multi | Int | Null, nullptr},
    {&FilterPRUEFU_1, "PRUEFU_1", "Adressprüfung", "T_ST00107", "PRUEFU", "PRUTXT", "", Multi | Int | Null, nullptr},
    {&FilterABTEIL_1, "ABTEIL_1", "Abteilung", "T_ST00108", "ABTEIL", "ABTTXT", "", Multi | Int | Null, nullptr},
    {&FilterPOSITI_1, "POSITI_1", "Position", "T_ST00109", "POSITI", "POSTXT", "", Multi | Int | Null, nullptr},
    {&FilterKUNLIF_1, "KUNLIF_1", "Kunden/Lieferanten", "T_KUNLIF", "KUNLIF", "KULTXT", "", Multi, nullptr},
    {&FilterLNDGES_1, "LNDGES_1", "Land geschäftlich", "T_ST00102", "LNDNUM", "LNDTXT", "LND_01", Multi | Int | Null, nullptr},
    {&FilterfiATRADR_2, "fiATRADR_2", "Attribute in Liste", "T_AT00002ADR", "FLDNAM", "FLDTXT", "", Multi, "Ohne"},
    {&FilterKONEBN_1, "KONEBN_1", "Ergebnis", "T_ST00200", "ERGEBN", "CALC_ERGTXT", "", Multi | Int | Null, nullptr},
    {&FilterERGWEG_1, "ERGWEG_1", "Ergebnisweg", "T_ST00201", "ERGWEG", "ERWTXT", "", Multi | Int | Null, nullptr},
    {&FilterERGTHE_1, "ERGTHE_1", "Thema", "T_ST00202", "ERGTHE", "ERTTXT", "", Multi | Int | Null, nullptr},
    {&FilterAUFERL_1, "AUFERL_1", "Erledigt", "T_YESNO", "YESNO", "YNCAP", "ISERLE", Multi, nullptr},
    {&FilterAUFTHE_1, "AUFTHE_1", "Thema", "T_ST00400", "AUFTHE", "AUTTXT", "", Multi | Int | Null, nullptr},
    {&FilterREFTYP_1, "REFTYP_1", "Bezug", "T_REFTYP", "REFTYP", "REFTXT", "", Multi, nullptr},
    {&FilterAUFUSR_1, "AUFUSR_1", "Benutzer", "P_UR00002Ar", "DESUSR", "DESUSR", "SYSUSR", Update | Check, nullptr},
    {&FilterGSJAHR_1, "GSJAHR_1", "Geschäftsjahr", "T_ST00010", "GSJAHR", "", "", Multi | Null | Code, nullptr},
    {&FilterGSJAHR_2, "GSJAHR_2", "Geschäftsjahr", "T_ST00010", "GSJAHR", "", "", Code, nullptr},
    {&FilterGESBER_1, "GESBER_1", "Geschäftsbereich", "T_ST00011", "GESBER", "GESTXT", "", Multi | Int | Null, nullptr},
    {&FilterGESBER_2, "GESBER_2", "Geschäftsbereich", "T_ST00011", "GESBER", "GESTXT", "", Int, nullptr},
    {&FilterWERART_1, "WERART_1", "Werbeart", "T_ST00012", "WERART", "WEATXT", "", Multi | Int | Null, nullptr},
    {&FilterPERIOD_1, "PERIOD_1", "Periode", "T_ST00013", "PERIOD", "PERTXT", "", Multi | Int | Null, nullptr},
    {&FilterWERWEG_1, "WERWEG_1", "Werbeweg", "T_ST00014", "WERWEG", "WEWTXT", "", Multi | Int | Null, nullptr},
    {&FilterCAMACT_1, "CAMACT_1", "Kampagne aktiv", "T_YESNO", "YESNO", "YNCAP", "ISACTI", Multi, nullptr},
    {&FilterPRJACT_1, "PRJACT_1", "Projekt aktiv", "T_YESNO", "YESNO", "YNCAP", "ISACTI", Multi, nullptr},
    {&FilterPRJSTA_1, "PRJSTA_1", "Status", "T_PRJSTA", "PRJSTA", "STATXT", "STATUS", Multi, nullptr},
    {&FilterISVORL_1, "ISVORL_1", "Vorlage", "T_YESNO", "YESNO", "YNCAP", "ISVORL", Multi, nullptr},
    {&FilterSAIACT_1, "SAIACT_1", "Saison aktiv", "T_YESNO", "YESNO", "YNCAP", "ISACTI", Multi, nullptr},
    {&FilterZUSTAN_1, "ZUSTAN_1", "Zustand", "T_ST00600", "ZUSTAN", "ZUSTXT", "", Int, nullptr},
    {&FilterFAKTYP_1, "FAKTYP_1", "Typ", "T_FAKTYP", "FAKTYP", "FATTXT", "", Multi, nullptr},
    {&FilterFAKART_1, "FAKART_1", "Art", "T_FAKART", "FAKART", "FAATXT", "", Multi, nullptr},
    {&FilterFAKSTA_1, "FAKSTA_1", "Status", "T_FAKSTA", "FAKSTA", "FASTXT", "", Multi, nullptr},
    {&FilterFOLACT_1, "FOLACT_1", "Sammelmappe aktiv", "T_YESNO", "YESNO", "YNCAP", "ISACTI", Multi, nullptr},
    {&FilterFOLSTA_1, "FOLSTA_1", "Status", "T_PRJSTA", "PRJSTA", "STATXT", "STATUS", Multi, nullptr},
    {&FilterInternetActive, "FOLACT_1", "Internet Seite aktiv", "T_YESNO", "YESNO", "YNCAP", "ISACTI", Multi, nullptr},
    {&FilterINTGRP_1, "INTGRP_1", "Internet Gruppe", "T_ST00800", "INTGRP", "INGTXT", "", Multi | Int | Null, nullptr},
    {&FilterINTSER_1, "INTSER_1", "Internet Server", "T_ST00801", "INTSER", "INSTXT", "", Multi | Int | Null, nullptr},
    {&FilterINTDOM_1, "INTDOM_1", "Internet Domain", "T_INTDOM", "INTDOM", "INDTXT", "", Int, nullptr},
    {&FilterINTDOM_2, "INTDOM_2", "Internet Domain", "T_INTDOM", "INTDOM", "INDTXT", "", Multi | Int, nullptr},
    {&FilterUSRGRP_2, "USRGRP_2", "Benutzer (Termine und Aufgaben)", "P_UR00002A", "DESUSR", "DESUSR", "SYSUSR", Multi | Update | Check, nullptr},
    {&FilterPRGR_A_1, "PRGR_A_1", "Produktgruppe A", "T_ST00500", "PRGR_A", "PGATXT", "", Multi | Int | Null, nullptr},
    {&FilterPRGR_B_1, "PRGR_B_1", "Produktgruppe B", "T_ST00501", "PRGR_B", "PGBTXT", "", Multi | Int | Null, nullptr},
    {&FilterPRGR_C_1, "PRGR_C_1", "Produktgruppe C", "T_ST00502", "PRGR_C", "PGCTXT", "", Multi | Int | Null, nullptr},
    {&FilterMWSTEU_1, "MWSTEU_1", "Mehrwertsteuer Satz", "T_ST00550", "MWSTEU", "MWSSAT", "", Multi | Int | Null, nullptr},
    {&FilterUSRACT_1, "USRACT_1", "Benutzer aktiv", "T_YESNO", "YESNO", "YNCAP", "ISACTI", Multi, nullptr},
    {&FilterBEWERT_1, "BEWERT_1", "Bewertung", "T_BEWERT", "BEWERT", "BEWTXT", "BEWERT", Multi | Int, nullptr},
    {&FilterACTTYP_1, "ACTTYP_1", "Typ", "T_ACTTYP", "ACTTYP", "ACTTXT", "ACTTYP", Multi, nullptr},
};

struct DateItem {
    TDateFilter** Global;
    const char* Name;
    const char* Caption;
    const char* DateField;
    const char* Operator;
    bool AllowNull;
    bool ShowClear;
};

// TIMSTR_1 departs from the other rows: it does not allow null and shows no clear button.
const DateItem DateItems[] = {
    {&FilterKONDAT_1, "KONDAT_1", "Erstellt am", "KONDAT", ">=", true, true},
    {&FilterCAMSTR_1, "CAMSTR_1", "Startdatum", "KAMSTR", ">=", true, true},
    {&FilterTIMSTR_1, "TIMSTR_1", "Startdatum", "TIMSTR", "", false, false},
    {&FilterDOKDAT_1, "DOKDAT_1", "Datum", "DOKDAT", ">=", true, true},
    {&FilterKALDAT_1, "KALDAT_1", "Datum", "KALDAT", ">=", true, true},
    {&FilterTEXDAT_1, "TEXDAT_1", "Datum", "TEXDAT", ">=", true, true},
    {&FilterHISDAT_1, "HISDAT_1", "Datum", "HISDAT", ">=", true, true},
};

// Carries no null flag, because the loop in CreateFilterItems sets AllowNull to false for all of
// these items.
struct DateArrayItem {
    TDateArrayFilter** Global;
    const char* Name;
    const char* Caption;
    const char* DateField;
};

const DateArrayItem DateArrayItems[] = {
    {&FilterKONDAT_2, "KONDAT_2", "Erstellt am", "KONDAT"},
    {&FilterSYSDAT_1, "SYSDAT_1", "Zeitraum", "SYSDAT"},
    {&FilterFAKDAT_1, "FAKDAT_1", "Datum", "FAKDAT"},
    {&FilterGRADAT_1, "GRADAT_1", "Start-/Enddatum", "STRDAT"},
};

struct NumberItem {
    TNumberFilter** Global;
    const char* Name;
    const char* Caption;
    const char* NumberField;
    // The row 14, 1, 365, 1, 10 of TIMDAY_1 gives a default of 14, a range from 1 to 365 and steps
    // of 1 and 10. The number dialog takes a bound of 0 as no bound, so a minimum of 0 would open
    // the range downwards instead of ending it at 0.
    int DefaultValue, MinValue, MaxValue, SmallInc, LargeInc;
};

const NumberItem NumberItems[] = {
    {&FilterTIMDAY_1, "TIMDAY_1", "Anzahl Tage", "TIMDAY", 14, 1, 365, 1, 10},
    {&FilterACTDAY_1, "ACTDAY_1", "Zeitraum/Anzahl Tage", "ACTDAY", 7, 1, 365, 1, 7},
};

struct YesNoItem {
    TYesNoFilter** Global;
    const char* Name;
    const char* Caption;
};

const YesNoItem YesNoItems[] = {
    {&FilterfiSHWFIR_1, "fiSHWFIR_1", "Firmenadressen einbeziehen"},
    {&FilterAUFWEI_1, "AUFWEI_1", "Weitergeleitete Aufgaben zeigen"},
};

} // namespace

// Hands out the live list, not a copy. It is empty before the first CreateFilterItems and after a
// reset, and a caller must not keep iterating over it across either call.
const QList<TFilterItem*>& FilterItemCatalogue() { return Catalogue(); }

// The order of the steps fixes the order of the catalogue: table, attribute, date, date range,
// number, text and yes/no items. A repeated call deletes the earlier items, so a pointer copied
// from a global before it has to be fetched again afterwards.
void CreateFilterItems()
{
    // The catalogue is emptied first, so that it holds no pointers to items already deleted.
    Catalogue().clear();
    Owned().clear();

    for (const TableItem& d : TableItems) {
        TTableFilter* f = Make(*d.Global, d.Name, d.Caption);
        if (d.AllCaption)
            f->AllCaption = TranslateText(QString::fromUtf8(d.AllCaption));
        const QString list = QString::fromLatin1(d.List);
        f->DataSet = ValueList(list);
        // Codes and their texts come from the same list, so one data set serves both; if the list
        // was not found, both are null.
        f->TextDataSet = f->DataSet;
        f->NumberField = QString::fromLatin1(d.NumberField);
        f->TextField = QString::fromLatin1(d.TextField);
        f->QueryField = QString::fromLatin1(d.QueryField);
        // Each mask leaves either 0 or the option's own bit, and the conversion to bool turns any
        // nonzero result into true.
        f->IsMulti = d.Options & Multi;
        f->NumIsInteger = d.Options & Int;
        f->HasNull = d.Options & Null;
        f->NumIsVisible = d.Options & Code;
        f->DoUpdate = d.Options & Update;
        f->DoCheck = d.Options & Check;
    }

    // Both attribute items read their field definitions from T_AT00002. RefType differs between
    // them, as do the value table and its key: ADR goes with T_AT00001 and ADRNUM, KON with
    // T_AT00020 and KONNUM.
    const struct {
        TAttributeFilter** Global;
        const char* Name;
        const char* Caption;
        const char* ValueTable;
        const char* KeyField;
        const char* RefType;
    } attributeItems[] = {
        {&FilterATRADR_1, "ATRADR_1", "Attribute Adressen", "T_AT00001", "ADRNUM", "ADR"},
        {&FilterATRKON_1, "ATRKON_1", "Attribute Kontakte", "T_AT00020", "KONNUM", "KON"},
    };
    for (const auto& d : attributeItems) {
        TAttributeFilter* f = Make(*d.Global, d.Name, d.Caption);
        f->ValueTable = QString::fromLatin1(d.ValueTable);
        f->FieldTable = QStringLiteral("T_AT00002");
        f->KeyField = QString::fromLatin1(d.KeyField);
        f->RefType = QString::fromLatin1(d.RefType);
    }

    for (const DateItem& d : DateItems) {
        TDateFilter* f = Make(*d.Global, d.Name, d.Caption);
        f->DateField = QString::fromLatin1(d.DateField);
        f->Operator = QString::fromLatin1(d.Operator);
        f->AllowNull = d.AllowNull;
        // Fixed for every date item, which is why DateItem has an Operator but no column for
        // showing it.
        f->ShowOperator = false;
        f->ShowClear = d.ShowClear;
    }

    for (const DateArrayItem& d : DateArrayItems) {
        TDateArrayFilter* f = Make(*d.Global, d.Name, d.Caption);
        f->DateField = QString::fromLatin1(d.DateField);
        f->AllowNull = false;
    }

    for (const NumberItem& d : NumberItems) {
        TNumberFilter* f = Make(*d.Global, d.Name, d.Caption);
        f->NumberField = QString::fromLatin1(d.NumberField);
        // Only the default is set here; the item's current ValueNumber is left as the constructor
        // made it.
        f->DefaultValue = d.DefaultValue;
        f->MinValue = d.MinValue;
        f->MaxValue = d.MaxValue;
        f->SmallInc = d.SmallInc;
        f->LargeInc = d.LargeInc;
    }

    // The only text item, so it is made directly instead of through a table.
    TTextFilter* text = Make(FilterPLZGES_1, "PLZGES_1", "Postleitzahl geschäftlich");
    text->TextField = QStringLiteral("PLZ_01");

    for (const YesNoItem& d : YesNoItems) {
        TYesNoFilter* f = Make(*d.Global, d.Name, d.Caption);
        f->YesValue = QStringLiteral("T");
        f->NoValue = QStringLiteral("F");
        // Copied from NoValue, so it has to follow the line that sets it; each yes/no item thus
        // defaults to F.
        f->DefaultValue = f->NoValue;
    }
}

// --- start values ------------------------------------------------------------

namespace {
// Constructed while the program's statics are set up, when the pointers are still null, so null is
// what Restore brings back. The global of a new item has to be listed here too: the reset has no
// other step that clears it, and it would go on pointing at a deleted item.
const kc::platform::TStartValues FilterItemsStartValues(
    FilterANREDE_1, FilterPRIVAT_1, FilterHASPAR_1, FilterUSRGRP_1, FilterKATEGO_1, FilterGEBIET_1, FilterBETREU_1,
    FilterSTATUS_1, FilterBRANCH_1, FilterPRUEFU_1, FilterABTEIL_1, FilterPOSITI_1, FilterKUNLIF_1, FilterLNDGES_1,
    FilterfiATRADR_2, FilterKONEBN_1, FilterERGWEG_1, FilterERGTHE_1, FilterAUFERL_1, FilterAUFTHE_1, FilterREFTYP_1,
    FilterAUFUSR_1, FilterGSJAHR_1, FilterGSJAHR_2, FilterGESBER_1, FilterGESBER_2, FilterWERART_1, FilterPERIOD_1,
    FilterWERWEG_1, FilterCAMACT_1, FilterPRJACT_1, FilterPRJSTA_1, FilterISVORL_1, FilterSAIACT_1, FilterZUSTAN_1,
    FilterFAKTYP_1, FilterFAKART_1, FilterFAKSTA_1, FilterFOLACT_1, FilterFOLSTA_1, FilterInternetActive,
    FilterINTGRP_1, FilterINTSER_1, FilterINTDOM_1, FilterINTDOM_2, FilterUSRGRP_2, FilterPRGR_A_1, FilterPRGR_B_1,
    FilterPRGR_C_1, FilterMWSTEU_1, FilterUSRACT_1, FilterBEWERT_1, FilterACTTYP_1, FilterATRADR_1, FilterATRKON_1,
    FilterKONDAT_1, FilterCAMSTR_1, FilterTIMSTR_1, FilterDOKDAT_1, FilterKALDAT_1, FilterTEXDAT_1, FilterHISDAT_1,
    FilterKONDAT_2, FilterSYSDAT_1, FilterFAKDAT_1, FilterGRADAT_1, FilterTIMDAY_1, FilterACTDAY_1, FilterPLZGES_1,
    FilterfiSHWFIR_1, FilterAUFWEI_1);
}

// The items go with their catalogue; the globals point at none until the
// start-up makes them again.
void kc::toolkit::ResetFilterItemsGlobals()
{
    // The deletion leaves the globals dangling until Restore has run, so nothing between these
    // steps may use them.
    Catalogue().clear();
    Owned().clear();
    FilterItemsStartValues.Restore();
}

namespace {
// The constant is there for its initialiser, which registers the reset under "toolkit" while the
// program's statics are set up, without a call from elsewhere.
const bool FilterItemsResetAdded =
    kc::platform::AddGlobalsReset("toolkit", &kc::toolkit::ResetFilterItemsGlobals, kc::platform::TResetKind::Objects);
}
