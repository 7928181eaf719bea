/*
 * Asks whether to move or copy and keeps the answer in SelectedMoveType and the registry. The
 * constructor presets the radio button from the stored value, and done takes the choice over and
 * stores it before the base class closes the dialog, so a cancelled dialog changes both as well.
 */
#include "mail/window/EM_MoveType.h"

#include "platform/registry/Registry.h"

#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

int SelectedMoveType = 0;
TEM_MoveType_Form* EM_MoveType_Form = nullptr;

namespace {
const QString MoveTypeName = QStringLiteral("MoveType");
const QString MoveValue = QStringLiteral("Move");
const QString CopyValue = QStringLiteral("Copy");
}

TEM_MoveType_Form::TEM_MoveType_Form(QWidget* parent) : TValueDialog(QStringLiteral("EM_MoveType_Form"), parent)
{
    setWindowTitle(QStringLiteral("Verschieben/kopieren"));
    RadioMove = new QRadioButton(QStringLiteral("Verschieben"), this);
    RadioMove->setObjectName(QStringLiteral("RadioMove"));
    RadioCopy = new QRadioButton(QStringLiteral("Kopieren"), this);
    RadioCopy->setObjectName(QStringLiteral("RadioCopy"));
    auto* radios = new QVBoxLayout;
    radios->addWidget(RadioMove);
    radios->addWidget(RadioCopy);
    Body()->addLayout(radios);
    {
        const auto reg = OpenRegistry();
        // Anything stored other than "Move" selects copying; a missing value defaults to "Move".
        const bool copy =
            ReadRegString(*reg, QStringLiteral("Forms\\") + objectName(), MoveTypeName, MoveValue) != MoveValue;
        (copy ? RadioCopy : RadioMove)->setChecked(true);
    }
    FinishCreation();
    FixSize(260);
    CentreOnScreen();
}

TEM_MoveType_Form::~TEM_MoveType_Form()
{
    // Leaves the pointer alone when it already means another instance.
    if (EM_MoveType_Form == this)
        EM_MoveType_Form = nullptr;
}

void TEM_MoveType_Form::TakeOver()
{
    SelectedMoveType = RadioMove->isChecked() ? 0 : 1;
}

void TEM_MoveType_Form::done(int r)
{
    // However the dialog closes, its choice is kept for the next time.
    TakeOver();
    {
        const auto reg = OpenRegistry();
        // Relies on the TakeOver call above having set SelectedMoveType from the buttons.
        WriteRegString(*reg, QStringLiteral("Forms\\") + objectName(), MoveTypeName,
                       SelectedMoveType == 0 ? MoveValue : CopyValue);
        CloseRegistry(*reg);
    }
    TValueDialog::done(r);
}
