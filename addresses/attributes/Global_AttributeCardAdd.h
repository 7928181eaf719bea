#pragma once
// The new-card dialog "Neue Karte" of the card list: a description, and on
// OK a new card of the active attribute set (500 by 300 pixels, the button
// face colour, grid alignment on, active), posted and committed. An empty
// description is refused and the dialog stays open. Enter presses "OK",
// Escape and F8 "Abbrechen".
#include "toolkit/edit/ValueDialog.h"

class QLineEdit;

class TGlobal_AttributeCardAdd_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TGlobal_AttributeCardAdd_Form(QWidget* parent = nullptr);
    ~TGlobal_AttributeCardAdd_Form() override;

    QLineEdit* EditFORTXT;

protected:
    void OKClick() override;
};
