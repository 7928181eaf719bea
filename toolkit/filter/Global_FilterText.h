#pragma once
// The value dialog of a text item: one pattern.
#include "toolkit/filter/Global_FilterDialog.h"

class QLineEdit;
class TTextFilter;

class TGlobal_FilterText_Form : public TGlobal_FilterValue_Form {
    Q_OBJECT
public:
    explicit TGlobal_FilterText_Form(QWidget* parent = nullptr);
    ~TGlobal_FilterText_Form() override;

    // Typed quote characters are dropped.
    QLineEdit* EditText;

    void LoadText(TTextFilter* iTextFilter);

protected:
    void TakeOver() override;

private:
    TTextFilter* iActiveTextFilter = nullptr;
};

extern TGlobal_FilterText_Form* Global_FilterText_Form;
