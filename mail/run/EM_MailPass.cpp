/*
 * Asks for the password of one mail account and hands the typed text back through the global
 * TypedMailPassword. The caller names the account with LoadAccount and SetSecretAccount, runs the
 * prompt, and then reads LastDialogResult before it uses the text, as AskMailPassword does. OK may
 * also write the password to the secret store; cancelling writes nothing.
 */
#include "mail/run/EM_MailPass.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "data/connection/Global_IBSettings.h"
#include "mail/run/MailRunLog.h"
#include "platform/forms/DialogKeys.h"
#include "platform/forms/Guard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

TEM_MailPass_Form* EM_MailPass_Form = nullptr;

TEM_MailPass_Form::TEM_MailPass_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EM_MailPass_Form"));
    setWindowTitle(QStringLiteral("Passwort"));
    setFixedSize(300, 128);

    LabelCAPTIO = new QLabel(QStringLiteral("Konto"), this);
    LabelCAPTIO->setObjectName(QStringLiteral("LabelCAPTIO"));
    LabelCAPTIO->setGeometry(8, 8, 76, 21);
    EditCAPTIO = new QLineEdit(this);
    EditCAPTIO->setObjectName(QStringLiteral("EditCAPTIO"));
    EditCAPTIO->setGeometry(88, 8, 204, 21);
    // Disabled, because it just shows which account is meant.
    EditCAPTIO->setEnabled(false);
    LabelPASWRD = new QLabel(QStringLiteral("Passwort"), this);
    LabelPASWRD->setObjectName(QStringLiteral("LabelPASWRD"));
    LabelPASWRD->setGeometry(8, 36, 76, 21);
    EditPASWRD = new QLineEdit(this);
    EditPASWRD->setObjectName(QStringLiteral("EditPASWRD"));
    EditPASWRD->setGeometry(88, 36, 204, 21);
    EditPASWRD->setEchoMode(QLineEdit::Password);
    CheckSave = new QCheckBox(QStringLiteral("Passwort speichern"), this);
    CheckSave->setObjectName(QStringLiteral("CheckSave"));
    CheckSave->setGeometry(88, 64, 204, 21);
    // Hidden until SetSecretAccount names an owner, since without one there is no key to store the
    // password under.
    CheckSave->setVisible(false);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setGeometry(108, 96, 89, 25);
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    BitBtnCancel->setGeometry(203, 96, 89, 25);
    InstallDialogKeys(this, BitBtnOK, BitBtnCancel);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TEM_MailPass_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TranslateForm(this);
    TGlobal_Layout_Form::SetFormStyle(this);
    EM_MailPass_Form = this;
}

TEM_MailPass_Form::~TEM_MailPass_Form()
{
    if (EM_MailPass_Form == this)
        EM_MailPass_Form = nullptr;
}

void TEM_MailPass_Form::LoadAccount(const QString& iCAPTIO) { EditCAPTIO->setText(iCAPTIO); }

// An empty iSYSUSR hides the box, and BitBtnOKClick then leaves the secret store alone even if the
// box was ticked before.
void TEM_MailPass_Form::SetSecretAccount(const QString& iSYSUSR, int iEMANUM)
{
    m_SYSUSR = iSYSUSR;
    m_EMANUM = iEMANUM;
    CheckSave->setVisible(!iSYSUSR.isEmpty());
}

// An empty password is accepted as an answer and differs from cancelling. A failed save does not
// hold the prompt open: the user is told, and the typed password still serves the current run.
void TEM_MailPass_Form::BitBtnOKClick()
{
    TypedMailPassword = EditPASWRD->text();
    // isVisible() is true just while the prompt itself is on screen, which holds when OK is
    // clicked.
    if (CheckSave->isVisible() && CheckSave->isChecked()) {
        // The store's own error is a system text: the user gets ours, over
        // this prompt, which waits for its answer (the keyring's window may
        // have been the active one, and a notice without a parent could
        // open behind the prompt).
        SecretStore::TFailure failure = SecretStore::TFailure::None;
        if (!StoreMailAccountPassword(m_SYSUSR, m_EMANUM, TypedMailPassword, nullptr, &failure))
            QMessageBox::information(this, ProductName, MailPasswordNotStoredText(failure));
    }
    ModalOK();
}
