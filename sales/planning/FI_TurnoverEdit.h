#pragma once
// The row editor of the turnover plan "Umsatzplanung": one row of T_FI00010
// (an address, plan state, fiscal year and business area) in the plan row
// editor (FI_PlanRowEdit.h) with the methods "Eingabe", a fixed monthly
// value, a season profile with the year's amount and the prior period.
#include "sales/planning/FI_PlanRowEdit.h"

class TFI_TurnoverEdit_Form : public TFI_PlanRowEdit_Form {
    Q_OBJECT
public:
    explicit TFI_TurnoverEdit_Form(QWidget* parent = nullptr);
    ~TFI_TurnoverEdit_Form() override;

    // Row iTURNUM of the tenant; false when it does not exist.
    bool LoadTURNUM(int iTURNUM);

    QLineEdit* EditTURNUM = nullptr;
    QLineEdit* EditZUSTXT = nullptr;
    QLineEdit* EditGSJAHR = nullptr;
    QLineEdit* EditGESTXT = nullptr;
    QLineEdit* EditCALC_NameLayout = nullptr;
    QWidget* TabFix = nullptr;
    QWidget* TabSeason = nullptr;
    QWidget* TabPeriod = nullptr;
    QList<QLineEdit*> EditKUM; // shown only
    QList<QLineEdit*> EditMON;
    QLineEdit* EditFIXMON = nullptr;
    QLineEdit* EditSAIKUM = nullptr;
    QLineEdit* EditVORPZT = nullptr;

protected:
    void ShowHead() override;
};
