#pragma once
// "Projekt Status": the tenant's projects per status, counted ("Anzahl")
// or weighted by their planned potential ("Potential"), as bars and pie.
#include "marketing/analyses/AN_StateForm.h"

class IBQuery;

class TAN_ProjectState_Form : public TAN_StateForm {
    Q_OBJECT
public:
    explicit TAN_ProjectState_Form(QWidget* parent = nullptr);
    ~TAN_ProjectState_Form() override;

    IBQuery* T_PJ00001 = nullptr;

    void UpdateReport() override;
    // The bars and slices from the open query (nothing when it is closed).
    void FillCharts();

protected:
    void TabChanged() override { FillCharts(); }
};
