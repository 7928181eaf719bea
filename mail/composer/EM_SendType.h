#pragma once
// The question "Senden" before a mail is sent, when the settings ask for it:
// only send ("Normal"), or also file it as a document, plainly or
// confidentially. Shown modally; when LastDialogResult is 0, SendTypeChoice
// holds the choice (0, 1, 2). Enter and F8 press "OK", Escape "Abbrechen".
#include "toolkit/edit/ValueDialog.h"

class QRadioButton;

// 0 "Normal", 1 "Zusätzlich als Dokument anlegen", 2 the same confidentially.
extern int SendTypeChoice;

class TEM_SendType_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TEM_SendType_Form(QWidget* parent = nullptr);

    QRadioButton* RadioNormal;
    QRadioButton* RadioDocumentNormal;
    QRadioButton* RadioDocumentSensitive;

protected:
    void TakeOver() override;
};
