#pragma once
// "Rechnungen Verteilung": the net and gross sums of the invoices (never
// offers; of addresses that exist only) per value of the address field
// chosen below the pages, as a pie of the net or gross sums and as a
// table. A working window.
#include "marketing/analyses/AN_MasterData.h"

class TAN_InvoiceMasterData_Form : public TAN_MasterDataForm {
    Q_OBJECT
public:
    explicit TAN_InvoiceMasterData_Form(QWidget* parent = nullptr);

    // The pie's value: "Netto Betrag" (RECNET) or "Brutto Betrag" (RECBRT).
    TAN_RadioGroup* RadioGroup1 = nullptr;
    // The grouping (the frame's RadioGroup).
    TAN_RadioGroup* RadioGroup2 = nullptr;

protected:
    QString PieField() const override;
};
