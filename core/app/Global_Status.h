#pragma once
// The status window of long operations (database export and import, file
// imports): four labels the operation rewrites as it proceeds, the left ones
// for captions ("Tabelle", "Datensatz"), the right ones for the current
// values. The caller creates it into Global_Status_Form, sets its caption
// (" " + a translated title) and the labels, shows it, calls KeepResponsive
// (Global_Bar.h) after each change and releases it at the end.
#include "core/app/Global_Bar.h"

class QLabel;

class TGlobal_Status_Form : public TStatusToolForm {
    Q_OBJECT
public:
    TGlobal_Status_Form();
    ~TGlobal_Status_Form() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;

    void FormClose() override;
};

extern TGlobal_Status_Form* Global_Status_Form;
