/*
 * Asks through three radio buttons how a mail is to be sent and leaves the answer in a global
 * variable for the caller to read.
 */
#include "mail/composer/EM_SendType.h"

#include <QRadioButton>
#include <QVBoxLayout>

int SendTypeChoice = 0;

TEM_SendType_Form::TEM_SendType_Form(QWidget* parent) : TValueDialog(QStringLiteral("EM_SendType_Form"), parent)
{
    setWindowTitle(QStringLiteral("Senden"));
    RadioNormal = new QRadioButton(QStringLiteral("Normal"), this);
    RadioNormal->setObjectName(QStringLiteral("RadioNormal"));
    RadioDocumentNormal = new QRadioButton(QStringLiteral("Zusätzlich als Dokument anlegen"), this);
    RadioDocumentNormal->setObjectName(QStringLiteral("RadioDocumentNormal"));
    RadioDocumentSensitive = new QRadioButton(QStringLiteral("Zusätzlich als Dokument anlegen (vertraulich)"), this);
    RadioDocumentSensitive->setObjectName(QStringLiteral("RadioDocumentSensitive"));
    // A new dialog starts on this button whatever SendTypeChoice holds from the time before.
    RadioNormal->setChecked(true);
    auto* radios = new QVBoxLayout;
    for (QRadioButton* radio : {RadioNormal, RadioDocumentNormal, RadioDocumentSensitive})
        radios->addWidget(radio);
    Body()->addLayout(radios);
    FinishCreation();
    FixSize(300);
    CentreOnScreen();
}

void TEM_SendType_Form::TakeOver()
{
    // Normal needs no test of its own: with neither document button checked the result is 0.
    SendTypeChoice = RadioDocumentNormal->isChecked() ? 1 : RadioDocumentSensitive->isChecked() ? 2 : 0;
}
