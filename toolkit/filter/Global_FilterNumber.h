#pragma once
// The value dialog of a number item: one whole number in a spin edit.
#include "toolkit/filter/Global_FilterDialog.h"

class QSpinBox;
class TNumberFilter;

class TGlobal_FilterNumber_Form : public TGlobal_FilterValue_Form {
    Q_OBJECT
public:
    explicit TGlobal_FilterNumber_Form(QWidget* parent = nullptr);
    ~TGlobal_FilterNumber_Form() override;

    QSpinBox* EditNumber;

    // Bounds, steps and value from the item.
    void LoadNumber(TNumberFilter* iNumberFilter);

protected:
    void TakeOver() override;
    bool DialogKey(int key) override;

private:
    TNumberFilter* iActiveNumberFilter = nullptr;
    int m_largeInc = 0;
};

extern TGlobal_FilterNumber_Form* Global_FilterNumber_Form;
