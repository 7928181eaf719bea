#pragma once
// The personnel-cost plan "Personalplanung": the plan list (FI_PlanList.h)
// of the personnel-cost rows, one per user, plan state and fiscal year,
// narrowed by "Zustand" and "Geschäftsjahr" and by a search in the user
// names; "Einfügen" adds users.
#include "sales/planning/FI_PlanList.h"

class TFI_PayList_Form : public TFI_PlanList {
    Q_OBJECT
public:
    explicit TFI_PayList_Form(QWidget* parent = nullptr);
    ~TFI_PayList_Form() override;

    IBTable* T_FI00020 = nullptr;

protected:
    QString AddHeadColumns(const TAddColumn& iAdd) override;
    QList<TFilterItem*> PlanFilterItems() const override;
    void SetNameFilter(const QString& iBase, const QString& iText) override;
    void AddRows(int iZUSTAN, const QString& iGSJAHR) override;
    void EditRow(int iNumber) override;
    bool AutoUpdate() const override;
};
