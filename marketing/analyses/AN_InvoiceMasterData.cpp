/*
 * Configures the shared master-data window for invoices and adds a second radio group that
 * switches the pie between net and gross. The base class runs the query and asks PieField whenever
 * it draws the pie, so the switch needs no more than a redraw.
 */
#include "marketing/analyses/AN_InvoiceMasterData.h"

#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

// KEYNET stands first in the list, which makes it the base's sort column: the grid is set to order
// by net sum even while the pie shows gross.
TAN_InvoiceMasterData_Form::TAN_InvoiceMasterData_Form(QWidget* parent)
    : TAN_MasterDataForm(QStringLiteral("AN_InvoiceMasterData"), "Rechnungen Verteilung", TAN_MasterDataKind::Invoice,
                         InvoiceGroupChoices(), &InvoiceMasterDataSQL, QStringLiteral("T_FK00010"),
                         {{"KEYNET", "Rechnungen Netto", "#,###,##0.00", "#,###,##0.00", true},
                          {"KEYBRT", "Rechnungen Brutto", "#,###,##0.00", "#,###,##0.00", false}},
                         QStringLiteral("RadioGroup2"), QStringLiteral("Radio2Index"), parent)
{
    RadioGroup2 = RadioGroup;
    // Only the pie's values change: no query, the grid keeps both columns.
    RadioGroup1 = AddRadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Radio1Index"),
                                {{"Netto Betrag", "RECNET"}, {"Brutto Betrag", "RECBRT"}}, 1, false,
                                [this] { FillChart(); });
    AddBelowPages(RadioGroup1);
    FinishAnalysisWindow(AnalysisLinks(true, true),
                         {FilterFAKART_1, FilterFAKSTA_1, FilterFAKDAT_1, FilterANREDE_1, FilterPRIVAT_1,
                          FilterHASPAR_1, FilterABTEIL_1, FilterPOSITI_1, FilterSTATUS_1, FilterKATEGO_1,
                          FilterBRANCH_1, FilterGEBIET_1, FilterBETREU_1, FilterPRUEFU_1, FilterGESBER_1,
                          FilterKUNLIF_1, FilterBEWERT_1, FilterATRADR_1});
}

QString TAN_InvoiceMasterData_Form::PieField() const
{
    // The base constructor runs before RadioGroup1 is made; until then, and for any index other
    // than 1, the pie shows net.
    return RadioGroup1 && RadioGroup1->ItemIndex() == 1 ? QStringLiteral("KEYBRT") : QStringLiteral("KEYNET");
}
