#pragma once
// The picture chooser "Bild zuordnen" of the card designer: the tenant's
// library pictures by description with a preview; "Extras" - "Bild löschen"
// takes the picture off the object (the library keeps it). OK gives the
// picture object the chosen number and shows it. Size and position are kept.
// Escape presses "Abbrechen", F8 "OK".
#include "toolkit/edit/ValueDialog.h"

class QListWidget;
class QMenu;
class TAttributeObject;

class TGlobal_AttributeCardPicture_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TGlobal_AttributeCardPicture_Form(QWidget* parent = nullptr);
    ~TGlobal_AttributeCardPicture_Form() override;

    // Fills the chooser from one picture object.
    void LoadPict(TAttributeObject* iPict);

    // One entry per library picture; the item data is PICNUM.
    QListWidget* ListPICTUR;
    // The preview: a picture object of its own.
    TAttributeObject* ImagePICTUR;
    QPushButton* BitBtnExtras;
    QMenu* PopupExtras;
    TAttributeObject* iActivePict = nullptr;

    // "Bild löschen".
    void ClearPicture();

protected:
    void TakeOver() override;
    void done(int result) override;

private:
    void ShowPicture(int iPICNUM);
};
