#pragma once
// The cost plan row editor "Kostenplanung": the row of one account in a plan
// state and fiscal year (T_FI00030) in the plan row editor
// (FI_PlanRowEdit.h), with the methods "Eingabe", a fixed monthly value, a
// season profile, the prior period, a share of the turnover plan and a
// share of the personnel costs. The row is made when the account has none
// yet.
#include "sales/planning/FI_PlanRowEdit.h"

#include <QString>

class IBTransaction;

namespace Planning {

// The cost row of the account in the state and year: its COSNUM, or -1.
int FindCostRow(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR, int iKONTEN);
// The cost row of the account, made with method 0 (numbered by P_FI00030N
// and committed retaining) when there is none; its COSNUM.
int EnsureCostRow(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR, int iKONTEN);

} // namespace Planning

class TFI_CostEdit_Form : public TFI_PlanRowEdit_Form {
    Q_OBJECT
public:
    explicit TFI_CostEdit_Form(QWidget* parent = nullptr);
    ~TFI_CostEdit_Form() override;

    // The row of account iKONTEN in plan state iZUSTAN and fiscal year
    // iGSJAHR, made when missing. Without the right to write the cost plan
    // a missing row is not made: "Sie haben keine Berechtigung." and false.
    bool LoadKONTEN(int iZUSTAN, const QString& iGSJAHR, int iKONTEN);

    QLineEdit* EditCOSNUM = nullptr;
    QLineEdit* EditZUSTXT = nullptr;
    QLineEdit* EditGSJAHR = nullptr;
    QLineEdit* EditCALC_KONTXT = nullptr;

protected:
    void ShowHead() override;
};
