#pragma once
// "Angebote und Rechnungen pro Monat": the offer and invoice sums per month
// of the period, net or gross, as two bar series ("Verlauf") and as a table
// of the offers with the invoices beside them ("Werte"), every month of the
// period a row. A working window.
#include "marketing/analyses/AN_Analysis.h"

#include <QHash>

class TAN_InvoiceMonth_Form : public TAN_AnalysisForm {
    Q_OBJECT
public:
    explicit TAN_InvoiceMonth_Form(QWidget* parent = nullptr);

    IBQuery* T_FK00010ANG = nullptr; // the offers, shown by the grid
    IBQuery* T_FK00010REC = nullptr; // the invoices
    // "Netto Betrag" (RECNET) or "Brutto Betrag" (RECBRT): the bars' values.
    TAN_RadioGroup* RadioGroup = nullptr;

    void UpdateReport() override;

protected:
    QString FindField() const override { return QStringLiteral("CALC_FAKMON"); }

private:
    // Both series drawn again from the rows held (no query).
    void FillChart();
    // The invoices' row of each month (its key as text), made as they are read.
    QHash<QString, int> m_invoiceRows;
};
