#pragma once
// "Übersetzungsfehler": the texts that the program looked up and did not find
// (UntranslatedTexts), one a line, ready to be copied into the first column
// of a translation file; "Löschen" empties the list, so that only texts
// missed from then on are collected.
#include "core/language/LanguageToolForm.h"

class TGlobal_LanguageInfo_Form : public TLanguageMemoForm {
    Q_OBJECT
public:
    explicit TGlobal_LanguageInfo_Form(QWidget* parent = nullptr);
    ~TGlobal_LanguageInfo_Form() override;

    QPushButton* ButtonDelete;

    void ButtonDeleteClick();
};

extern TGlobal_LanguageInfo_Form* Global_LanguageInfo_Form;
