#pragma once
// The register "Angebote und Rechnungen": the working window of the offers
// and invoices of the open tenant, opened from the navigation bar.
#include "platform/forms/Forms.h"
#include "sales/invoices/FK_InvoiceLists.h"

class TFK_InvoiceList_Form : public TForm, public TInvoiceListWindow {
    Q_OBJECT
public:
    explicit TFK_InvoiceList_Form(QWidget* parent = nullptr);
    ~TFK_InvoiceList_Form() override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;
};
