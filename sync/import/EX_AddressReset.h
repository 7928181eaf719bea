#pragma once
// The assistant "Karteneinstellungen (alle Adressen)": which postal address,
// which four telephone numbers and which e-mail address the address card
// shows, set for every address of the tenant in one update.
#include "platform/forms/Forms.h"

class IBTransaction;
class QComboBox;
class QPushButton;

namespace Exchange {
// The card choices of every address of the tenant (ALY_01, TLY_01 to TLY_04,
// ELY_01); commits.
struct TAddressCardChoice {
    int Address = 1;
    int Fon[4] = {1, 4, 6, 9};
    int Mail = 1;
};
void ResetAddressCards(IBTransaction* iTransaction, int iMANDAT, const TAddressCardChoice& iChoice);
} // namespace Exchange

class TEX_AddressReset_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEX_AddressReset_Form(QWidget* parent = nullptr);

    QComboBox* EditAddress = nullptr;
    QComboBox* EditFon1 = nullptr;
    QComboBox* EditFon2 = nullptr;
    QComboBox* EditFon3 = nullptr;
    QComboBox* EditFon4 = nullptr;
    QComboBox* EditMail = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // "Speichern": the update, then "Fertig"; the dialog stays open.
    void ButtonSaveClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
