#pragma once
// The test window of debug mode ("Test"): one button that sets the first
// date attribute of the address whose attribute values the attribute data
// module is on to today.
#include "platform/forms/Forms.h"

class QPushButton;

class TFM_Test_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TFM_Test_Form(QWidget* parent = nullptr);
    ~TFM_Test_Form() override;

    QPushButton* Button1 = nullptr;

    void FormCreate();
    void Button1Click();
};

extern TFM_Test_Form* FM_Test_Form;
// Runs the test window modally on the stack, into FM_Test_Form.
void ShowTestForm();
