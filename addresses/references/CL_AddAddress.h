#pragma once
// "Externe Teilnehmer einfügen": picks addresses of the tenant's address book
// (filter panel and whole-text name search) and adds them, while the dialog
// stays open, to an appointment's external participants, a to-do's external
// addresses or the mail addresses of a mail filing rule. The caller creates
// the dialog, calls one load method and shows it modally; it frees itself.
#include "platform/forms/Forms.h"

#include <QString>

class QKeyEvent;
class TDataSet;

class TCL_AddAddress_Form : public TDialogForm {
    Q_OBJECT
public:
    enum TAddressDest { adDate, adToDo, adMailRule };

    explicit TCL_AddAddress_Form(QWidget* parent = nullptr);
    ~TCL_AddAddress_Form() override;

    // Target adDate: the external participants (T_CL00002) of appointment iTERNUM.
    void LoadAddressDate(int iTERNUM);
    // Target adToDo: the external addresses (T_TD00002) of to-do iAUFNUM,
    // each stored with the to-do's assignee iSYSUSR.
    void LoadAddressToDo(int iAUFNUM, const QString& iSYSUSR);
    // Target adMailRule: entries (RULKEY, RULTXT, OPERAT) appended to the
    // rule editor's dataset.
    void LoadAddressMailRule(TDataSet* iRULDAT);

    TAddressDest AddressDest() const { return iAddressDest; }

private:
    TAddressDest iAddressDest = adDate;
    int iActiveTERNUM = -1;
    int iActiveAUFNUM = -1;
    QString iActiveSYSUSR;
    TDataSet* iActiveRULDAT = nullptr;
};
