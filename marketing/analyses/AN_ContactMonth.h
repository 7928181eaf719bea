#pragma once
// "Kontakt pro Monat": the number of contacts per month of the period, as
// bars ("Verlauf") and as a table ("Werte"), every month of the period a
// row, also one without contacts. A working window.
#include "marketing/analyses/AN_Analysis.h"

class TAN_ContactMonth_Form : public TAN_AnalysisForm {
    Q_OBJECT
public:
    explicit TAN_ContactMonth_Form(QWidget* parent = nullptr);

    IBQuery* T_KT00001 = nullptr;

    void UpdateReport() override;

protected:
    QString FindField() const override { return QStringLiteral("CALC_KONMON"); }
};
