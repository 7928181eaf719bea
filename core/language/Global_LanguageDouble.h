#pragma once
// "Doppelte Übersetzungen": "Prüfen" lists the source texts that the loaded
// translation table holds more than once (in debug mode the table also holds
// the lines translated by themselves).
#include "core/language/LanguageToolForm.h"

class TGlobal_LanguageDouble_Form : public TLanguageMemoForm {
    Q_OBJECT
public:
    explicit TGlobal_LanguageDouble_Form(QWidget* parent = nullptr);
    ~TGlobal_LanguageDouble_Form() override;

    QPushButton* ButtonCheck;

    void ButtonCheckClick();
};

extern TGlobal_LanguageDouble_Form* Global_LanguageDouble_Form;
