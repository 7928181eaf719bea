/*
 * Configures the shared master data window to count addresses, handing it the group choices, the
 * statement builder and the single count column, then completes it with links and filters.
 */
#include "marketing/analyses/AN_AddressMasterData.h"

#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

TAN_AddressMasterData_Form::TAN_AddressMasterData_Form(QWidget* parent)
    : TAN_MasterDataForm(QStringLiteral("AN_AddressMasterData"), "Adressen Verteilung", TAN_MasterDataKind::Address,
                         AddressGroupChoices(), &AddressMasterDataSQL, QStringLiteral("T_AD00001"),
                         {{"KEYCNT", "Anzahl Adressen", "#,###,##0", "#,###,##0", true}}, QStringLiteral("RadioGroup"),
                         QStringLiteral("RadioIndex"), parent)
{
    // Comes last because it restores the stored settings and ends with the first update. The two
    // true values add the links ShowRecord and Find; null filter items are dropped inside.
    FinishAnalysisWindow(AnalysisLinks(true, true),
                         {FilterANREDE_1, FilterPRIVAT_1, FilterHASPAR_1, FilterABTEIL_1, FilterPOSITI_1,
                          FilterSTATUS_1, FilterKATEGO_1, FilterBRANCH_1, FilterGEBIET_1, FilterBETREU_1,
                          FilterPRUEFU_1, FilterGESBER_1, FilterKUNLIF_1, FilterBEWERT_1, FilterATRADR_1});
}
