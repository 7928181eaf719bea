#pragma once
// The product line editor "Artikel": one line of a project with its prices
// and VAT rate and, for quantity, net purchase and sales amount,
// contribution margin and gross sales amount, plan, actual, deviation and
// percent. The two quantities and the net purchase and sales prices are
// typed; each is stored as it is left and the derived values follow.
#include "toolkit/edit/TypedFieldsDialog.h"

#include <QList>

class IBTable;
class QLineEdit;
class QPushButton;
struct TMeasureRow;

class TPJ_ProjectProductEdit_Form : public TTypedFieldsDialog {
    Q_OBJECT
public:
    explicit TPJ_ProjectProductEdit_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectProductEdit_Form() override;

    // False when the project has no such line.
    bool LoadARTNUM(int iPRJNUM, int iARTNUM);

    QLineEdit* EditARTNUM = nullptr;
    QLineEdit* EditZUONUM = nullptr;
    QLineEdit* EditARTTXT = nullptr;
    QLineEdit* EditEINNET = nullptr;
    QLineEdit* EditVERNET = nullptr;
    QLineEdit* EditDECKBE = nullptr;
    QLineEdit* EditMWSSAT = nullptr;
    QLineEdit* EditVERBRT = nullptr;
    QLineEdit* EditPLN_MENGEN = nullptr;
    QLineEdit* EditIST_MENGEN = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QList<TMeasureRow> Measures;
    IBTable* T_PJ00040 = nullptr;

protected:
    QList<QLineEdit*> TypedFields() const override;

private:
    void ShowValues();
    void StoreValue(QLineEdit* iEdit, const char* iColumn, const char* iLabel);
};

// The editor shown modally for the line of the product in the project.
void ShowProjectProductLine(QWidget* iParent, int iPRJNUM, int iARTNUM);
