#pragma once
// The card properties dialog "Eigenschaften" of the card designer: the
// card's description, height and width (100 to 10000 points in steps of 100),
// its colour (a click on the colour field opens the colour picker), grid
// alignment and whether the card is active. "Extras" offers "Grösse
// optimieren" (the size that fits the objects) and "Farbe zurücksetzen" (the
// button face colour).
//
// It reads the designer's state when it is created and writes it back on OK;
// nothing reaches the database before the designer saves. Enter and F8 press
// "OK", Escape "Abbrechen".
#include "toolkit/edit/ValueDialog.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolButton;
class TGlobal_AttributeCardEdit_Form;

class TGlobal_AttributeCardProperties_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TGlobal_AttributeCardProperties_Form(TGlobal_AttributeCardEdit_Form* iDesigner);
    ~TGlobal_AttributeCardProperties_Form() override;

    QLineEdit* EditFORTXT;
    QSpinBox* EditHeight;
    QSpinBox* EditWidth;
    // Shows "Klicken Sie hier" on the card colour.
    QToolButton* EditFORCOL;
    QCheckBox* CheckGRACTI;
    QCheckBox* CheckISACTI;
    QPushButton* BitBtnExtras;
    QMenu* PopupExtras;

    // The colour number shown.
    int Color() const { return m_color; }
    void SetColor(int iColor);
    void ChooseColorClick();
    void OptimizeSize();
    void ResetColor();

protected:
    void TakeOver() override;

private:
    TGlobal_AttributeCardEdit_Form* m_designer;
    int m_color = 0;
};
