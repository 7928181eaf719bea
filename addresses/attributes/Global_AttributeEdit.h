#pragma once
// The value editing dialog "Attribute": one tab per active card of the
// record's kind (in the order of their descriptions), the card's inputs
// editing the record's row of the value table. OK stores the row (a record
// without one gets it); "Abbrechen" and the close box discard every change.
#include "platform/forms/Forms.h"

class QPushButton;
class QTabWidget;

class TGlobal_AttributeEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_AttributeEdit_Form(QWidget* parent = nullptr);
    ~TGlobal_AttributeEdit_Form() override;

    QTabWidget* PageControl = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // Prepares the value row of the record iKeyValue of the active kind
    // (SetAttributeContextAddress or ...Contact first) and builds the tabs.
    void EditAttribute(int iKeyValue);
    void BitBtnOKClick();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_closed = false;
};

extern TGlobal_AttributeEdit_Form* Global_AttributeEdit_Form;

// The calling protocol: switches to the kind (contacts or addresses), opens
// the dialog for the record and returns whether it ended with OK.
bool EditAttributeValues(QWidget* iParent, bool iContacts, int iKeyValue);
