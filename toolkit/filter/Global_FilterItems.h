#pragma once
// The catalogue of the filter items: 71 items made once at start-up by
// CreateFilterItems and held for the whole run in globals named "Filter" and
// the item's name (the web pages' "FOLACT_1" is FilterInternetActive, and
// shares its stored values with the collections' FilterFOLACT_1). The list
// windows hand the globals they offer to TGlobal_Filter_Form::CreateFilter.
//
// Items whose names begin with "fi", and TIMSTR_1, TIMDAY_1 and ACTDAY_1,
// are settings that their windows read directly; KUNLIF_1's codes become the
// customer/supplier condition of the fixed-list module.
//
// The value lists are the components "<list>_Data" of the main data module
// (code tables "T_ST..." and the user queries "P_UR..."), the fixed-list
// module DB_InterbaseLocal_Form and the attribute module
// DB_InterbaseAttribute_Form, looked up by name when the items are made; a
// list that is not there leaves the item without a value list.
#include <QList>

class TFilterItem;
class TTableFilter;
class TAttributeFilter;
class TDateFilter;
class TDateArrayFilter;
class TNumberFilter;
class TTextFilter;
class TYesNoFilter;

// Makes every item (a second call makes them afresh).
void CreateFilterItems();
// Every item in the order made.
const QList<TFilterItem*>& FilterItemCatalogue();

// --- table items
extern TTableFilter* FilterANREDE_1;
extern TTableFilter* FilterPRIVAT_1;
extern TTableFilter* FilterHASPAR_1;
extern TTableFilter* FilterUSRGRP_1;
extern TTableFilter* FilterKATEGO_1;
extern TTableFilter* FilterGEBIET_1;
extern TTableFilter* FilterBETREU_1;
extern TTableFilter* FilterSTATUS_1;
extern TTableFilter* FilterBRANCH_1;
extern TTableFilter* FilterPRUEFU_1;
extern TTableFilter* FilterABTEIL_1;
extern TTableFilter* FilterPOSITI_1;
extern TTableFilter* FilterKUNLIF_1;
extern TTableFilter* FilterLNDGES_1;
extern TTableFilter* FilterfiATRADR_2;
extern TTableFilter* FilterKONEBN_1;
extern TTableFilter* FilterERGWEG_1;
extern TTableFilter* FilterERGTHE_1;
extern TTableFilter* FilterAUFERL_1;
extern TTableFilter* FilterAUFTHE_1;
extern TTableFilter* FilterREFTYP_1;
extern TTableFilter* FilterAUFUSR_1;
extern TTableFilter* FilterGSJAHR_1;
extern TTableFilter* FilterGSJAHR_2;
extern TTableFilter* FilterGESBER_1;
extern TTableFilter* FilterGESBER_2;
extern TTableFilter* FilterWERART_1;
extern TTableFilter* FilterPERIOD_1;
extern TTableFilter* FilterWERWEG_1;
extern TTableFilter* FilterCAMACT_1;
extern TTableFilter* FilterPRJACT_1;
extern TTableFilter* FilterPRJSTA_1;
extern TTableFilter* FilterISVORL_1;
extern TTableFilter* FilterSAIACT_1;
extern TTableFilter* FilterZUSTAN_1;
extern TTableFilter* FilterFAKTYP_1;
extern TTableFilter* FilterFAKART_1;
extern TTableFilter* FilterFAKSTA_1;
extern TTableFilter* FilterFOLACT_1;
extern TTableFilter* FilterFOLSTA_1;
extern TTableFilter* FilterInternetActive;
extern TTableFilter* FilterINTGRP_1;
extern TTableFilter* FilterINTSER_1;
extern TTableFilter* FilterINTDOM_1;
extern TTableFilter* FilterINTDOM_2;
extern TTableFilter* FilterUSRGRP_2;
extern TTableFilter* FilterPRGR_A_1;
extern TTableFilter* FilterPRGR_B_1;
extern TTableFilter* FilterPRGR_C_1;
extern TTableFilter* FilterMWSTEU_1;
extern TTableFilter* FilterUSRACT_1;
extern TTableFilter* FilterBEWERT_1;
extern TTableFilter* FilterACTTYP_1;

// --- TAttributeFilter
extern TAttributeFilter* FilterATRADR_1;
extern TAttributeFilter* FilterATRKON_1;

// --- TDateFilter
extern TDateFilter* FilterKONDAT_1;
extern TDateFilter* FilterCAMSTR_1;
extern TDateFilter* FilterTIMSTR_1;
extern TDateFilter* FilterDOKDAT_1;
extern TDateFilter* FilterKALDAT_1;
extern TDateFilter* FilterTEXDAT_1;
extern TDateFilter* FilterHISDAT_1;

// --- TDateArrayFilter
extern TDateArrayFilter* FilterKONDAT_2;
extern TDateArrayFilter* FilterSYSDAT_1;
extern TDateArrayFilter* FilterFAKDAT_1;
extern TDateArrayFilter* FilterGRADAT_1;

// --- TNumberFilter
extern TNumberFilter* FilterTIMDAY_1;
extern TNumberFilter* FilterACTDAY_1;

// --- TTextFilter
extern TTextFilter* FilterPLZGES_1;

// --- TYesNoFilter
extern TYesNoFilter* FilterfiSHWFIR_1;
extern TYesNoFilter* FilterAUFWEI_1;
