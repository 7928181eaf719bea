#pragma once
// The value dialog of a date item: a comparison and one date.
#include "toolkit/filter/Global_FilterDialog.h"

class QComboBox;
class QDateEdit;
class TDateFilter;

class TGlobal_FilterDate_Form : public TGlobal_FilterValue_Form {
    Q_OBJECT
public:
    explicit TGlobal_FilterDate_Form(QWidget* parent = nullptr);
    ~TGlobal_FilterDate_Form() override;

    QComboBox* EditOperator;
    QDateEdit* EditDate;

    // Caption, operator and date from the item.
    void LoadDate(TDateFilter* iDateFilter);

protected:
    void TakeOver() override;

private:
    TDateFilter* iActiveDateFilter = nullptr;
    QWidget* m_dateRow;
};

extern TGlobal_FilterDate_Form* Global_FilterDate_Form;
