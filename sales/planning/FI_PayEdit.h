#pragma once
// The row editor of the personnel-cost plan "Personalplanung": the row of
// one user in a plan state and fiscal year (T_FI00020) in the plan row
// editor (FI_PlanRowEdit.h). Each month is typed as its salary part and
// four ancillary parts; the database keeps the month's total and the
// running totals. Methods: "Eingabe", a fixed monthly value of the five
// parts, the prior period.
#include "sales/planning/FI_PlanRowEdit.h"

class TFI_PayEdit_Form : public TFI_PlanRowEdit_Form {
    Q_OBJECT
public:
    explicit TFI_PayEdit_Form(QWidget* parent = nullptr);
    ~TFI_PayEdit_Form() override;

    // Row iPAYNUM of the tenant; false when it does not exist.
    bool LoadPAYNUM(int iPAYNUM);

    QLineEdit* EditPAYNUM = nullptr;
    QLineEdit* EditZUSTXT = nullptr;
    QLineEdit* EditGSJAHR = nullptr;
    QLineEdit* EditSYSUSR = nullptr;

protected:
    void ShowHead() override;
};
