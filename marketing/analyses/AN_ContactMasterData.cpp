/*
 * Hands the base window the contact groupings, the select builder and a single counted column, and
 * itself adds only the filter items; the reload is inherited.
 */
#include "marketing/analyses/AN_ContactMasterData.h"

#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

TAN_ContactMasterData_Form::TAN_ContactMasterData_Form(QWidget* parent)
    : TAN_MasterDataForm(QStringLiteral("AN_ContactMasterData"), "Kontakt Verteilung", TAN_MasterDataKind::Contact,
                         ContactGroupChoices(), &ContactMasterDataSQL, QStringLiteral("T_KT00001"),
                         {{"KEYCNT", "Anzahl Kontakte", "#,###,##0", "#,###,##0", true}}, QStringLiteral("RadioGroup"),
                         QStringLiteral("RadioIndex"), parent)
{
    // Last step of the setup, because it ends with the first AutoUpdateReport. The order of the
    // items here is their order in the panel.
    FinishAnalysisWindow(AnalysisLinks(true, true),
                         {FilterKONDAT_2, FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1, FilterATRKON_1,
                          FilterANREDE_1, FilterPRIVAT_1, FilterHASPAR_1, FilterABTEIL_1, FilterPOSITI_1,
                          FilterSTATUS_1, FilterKATEGO_1, FilterBRANCH_1, FilterGEBIET_1, FilterBETREU_1,
                          FilterPRUEFU_1, FilterGESBER_1, FilterKUNLIF_1, FilterBEWERT_1, FilterATRADR_1});
}
