#pragma once
// The password prompt "Passwort" of the send and receive run: the account's
// caption (read-only) and its password (hidden). "OK" (Enter, F8) keeps the
// typed text in TypedMailPassword and sets LastDialogResult to 0; with
// "Passwort speichern" ticked the password also goes to the desktop's
// secret store for the account, so that later runs need no prompt.
// "Abbrechen" (Escape) skips the account. It runs modally on the stack.
#include "platform/forms/Forms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TEM_MailPass_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEM_MailPass_Form(QWidget* parent = nullptr);
    ~TEM_MailPass_Form() override;

    QLabel* LabelCAPTIO = nullptr;
    QLineEdit* EditCAPTIO = nullptr;
    QLabel* LabelPASWRD = nullptr;
    QLineEdit* EditPASWRD = nullptr;
    QCheckBox* CheckSave = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    void LoadAccount(const QString& iCAPTIO);
    // The account whose password "Passwort speichern" keeps (owner and
    // number); without one the box is hidden.
    void SetSecretAccount(const QString& iSYSUSR, int iEMANUM);

private:
    void BitBtnOKClick();
    QString m_SYSUSR;
    int m_EMANUM = -1;
};

extern TEM_MailPass_Form* EM_MailPass_Form;
