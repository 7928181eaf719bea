#pragma once
// The question "Verschieben/kopieren" before mails go from or to an IMAP
// mailbox: move ("Verschieben", chosen when nothing is stored) or copy
// ("Kopieren").
//
// Calling protocol: create into EM_MoveType_Form, show modally; when
// LastDialogResult is 0, SelectedMoveType holds the choice (0 move, 1 copy).
// However the dialog closes, SelectedMoveType is set from the radio buttons
// and the choice is stored (value "MoveType", "Move" or "Copy", in the
// section "Forms\EM_MoveType_Form") for the next time. Enter and F8 press
// "OK", Escape "Abbrechen".
#include "toolkit/edit/ValueDialog.h"

class QRadioButton;

// The choice of the last move-or-copy dialog: 0 move, 1 copy.
extern int SelectedMoveType;

class TEM_MoveType_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TEM_MoveType_Form(QWidget* parent = nullptr);
    ~TEM_MoveType_Form() override;

    QRadioButton* RadioMove;
    QRadioButton* RadioCopy;

protected:
    void TakeOver() override;
    void done(int r) override;
};

extern TEM_MoveType_Form* EM_MoveType_Form;
