#pragma once
// The object properties dialog "Felder" of the card designer: caption and
// colour ("Darstellung"), font name, size, colour, bold and underline
// ("Zeichen"), and the field an input is bound to ("Datenbank", only fields
// whose type suits the object). What an object does not have is disabled.
// OK applies the values to the object (an option group and a check list show
// the items of their new field at once); nothing reaches the database before
// the designer saves. Escape presses "Abbrechen", F8 "OK".
#include "toolkit/edit/ValueDialog.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QToolButton;
class TAttributeObject;

class TGlobal_AttributeCardObject_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TGlobal_AttributeCardObject_Form(QWidget* parent = nullptr);
    ~TGlobal_AttributeCardObject_Form() override;

    // Fills the dialog from one designer object.
    void LoadObject(TAttributeObject* iObject);

    QLineEdit* EditCAPTIO;
    QComboBox* EditOBJCOL;
    QFontComboBox* EditFNTNAM;
    QComboBox* EditFNTSIZ;
    QComboBox* EditFNTCOL;
    QCheckBox* CheckFNTBLD;
    QCheckBox* CheckFNTUNL;
    // The fields offered: the item data is FLDNAM; no item chosen: none.
    QComboBox* EditFLDNAM;

    TAttributeObject* iActiveObject = nullptr;

protected:
    void TakeOver() override;

private:
    QWidget* ColorRow(QComboBox* iCombo, const QString& iName);
    int ChosenColor(const QComboBox* iCombo) const;
    void ApplyFont();
    bool m_fontNameChosen = false;
};
