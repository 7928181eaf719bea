#pragma once
// "Kontakte": the tenant's contacts per result, result type, channel, topic
// or reference kind (the tab), as bars and pie, the largest group first.
#include "marketing/analyses/AN_StateForm.h"

class IBQuery;

class TAN_ContactState_Form : public TAN_StateForm {
    Q_OBJECT
public:
    explicit TAN_ContactState_Form(QWidget* parent = nullptr);
    ~TAN_ContactState_Form() override;

    IBQuery* T_KT00001 = nullptr;
    // The contact column of the current grouping.
    QString iKEYFLD;

    void UpdateReport() override;
    void FillCharts();

protected:
    // Another grouping: queried at once, also without automatic update.
    void TabChanged() override { UpdateReport(); }
};
