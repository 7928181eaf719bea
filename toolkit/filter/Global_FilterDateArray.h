/*
 * Declares a form that edits a date range item in place, without a copy of its own.
 */
#pragma once
// The value dialog of a date range item: start and end.
#include "toolkit/filter/Global_FilterDialog.h"

class QDateEdit;
class TDateArrayFilter;

class TGlobal_FilterDateArray_Form : public TGlobal_FilterValue_Form {
    Q_OBJECT
public:
    explicit TGlobal_FilterDateArray_Form(QWidget* parent = nullptr);
    ~TGlobal_FilterDateArray_Form() override;

    QDateEdit* EditStart;
    QDateEdit* EditEnd;

    void LoadDateArray(TDateArrayFilter* iDateArrayFilter);

protected:
    void TakeOver() override;

private:
    // Null until LoadDateArray sets it; TakeOver uses it without a test, so loading has to come
    // first.
    TDateArrayFilter* iActiveDateArrayFilter = nullptr;
};

extern TGlobal_FilterDateArray_Form* Global_FilterDateArray_Form;
