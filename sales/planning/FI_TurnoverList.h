#pragma once
// The turnover plan "Umsatzplanung": the plan list (FI_PlanList.h) of the
// turnover rows, one per address, plan state, fiscal year and business
// area, narrowed by "Zustand", "Geschäftsjahr" and "Geschäftsbereich" and by
// a search in the names; "Einfügen" adds addresses.
#include "sales/planning/FI_PlanList.h"

class TFI_TurnoverList_Form : public TFI_PlanList {
    Q_OBJECT
public:
    explicit TFI_TurnoverList_Form(QWidget* parent = nullptr);
    ~TFI_TurnoverList_Form() override;

    IBTable* T_FI00010 = nullptr;

    void LoadTurnoverList() { LoadPlanList(); }

protected:
    QString AddHeadColumns(const TAddColumn& iAdd) override;
    QList<TFilterItem*> PlanFilterItems() const override;
    void SetNameFilter(const QString& iBase, const QString& iText) override;
    void AddRows(int iZUSTAN, const QString& iGSJAHR) override;
    void EditRow(int iNumber) override;
    bool AutoUpdate() const override;
    QStringList FindFields() const override { return {QStringLiteral("CALC_NameLayout")}; }
    QStringList ListCalcSources(const QString& iCalcField) const override;
};
