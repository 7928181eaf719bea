#pragma once
// The reference chooser "Bezug auswählen": an appointment or a to-do refers
// to a contact, a project activity, an offer or invoice, or nothing. The
// chooser asks for the kind and opens the picker of that kind; the choice
// travels through SelectedRefType and SelectedRefNumber.
#include "platform/forms/Forms.h"

#include <QString>

class QKeyEvent;
class QPushButton;
class QRadioButton;

// The reference offered to the chooser (set by the caller before it opens)
// and the reference chosen (set by the dialog that ends with OK):
// "KON" + KONNUM, "PRJ" + PITNUM, "FAK" + FAKNUM, "ALL" + -1.
extern QString SelectedRefType;
extern int SelectedRefNumber;

class TRF_ReferenceSelect_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TRF_ReferenceSelect_Form(QWidget* parent = nullptr);

    QRadioButton* RadioContact = nullptr; // "Kontakt"
    QRadioButton* RadioProject = nullptr; // "Projekt" (only with MODPRJ)
    QRadioButton* RadioInvoice = nullptr; // "Faktura" (only with MODFAK)
    QRadioButton* RadioNone = nullptr; // "Ohne Bezug"
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

    // OK: opens the picker of the selected kind and closes after its OK;
    // "Ohne Bezug" gives "ALL" and -1 at once.
    void ButtonOKClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The whole protocol for a caller: offers ioREFTYP/ioREFNUM, shows the
// chooser modally and, after OK, returns true with the chosen reference in
// ioREFTYP/ioREFNUM (unchanged on cancel).
bool SelectReference(QWidget* parent, QString& ioREFTYP, int& ioREFNUM);
