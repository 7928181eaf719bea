/*
 * Declares a dialog with two radio buttons whose state LoadYesNo sets from an item and TakeOver
 * writes back to it.
 */
#pragma once
// The value dialog of a yes/no item.
#include "toolkit/filter/Global_FilterDialog.h"

class QRadioButton;
class TYesNoFilter;

class TGlobal_FilterYesNo_Form : public TGlobal_FilterValue_Form {
    Q_OBJECT
public:
    explicit TGlobal_FilterYesNo_Form(QWidget* parent = nullptr);
    ~TGlobal_FilterYesNo_Form() override;

    QRadioButton* RadioYes;
    QRadioButton* RadioNo;

    void LoadYesNo(TYesNoFilter* iYesNoFilter);

protected:
    void TakeOver() override;

private:
    // Null until LoadYesNo is called; the dialog does not delete it.
    TYesNoFilter* iActiveYesNoFilter = nullptr;
};

extern TGlobal_FilterYesNo_Form* Global_FilterYesNo_Form;
