#pragma once
// The three dialogs of the attribute master data: a new field ("Neues
// Feld": description, group and type, which chooses the value column's
// family), changing a field's or item's description ("Ändern") and a new
// choice item ("Neues Element"). Each works on the definitions of the
// active attribute set; its OK stores and commits, a refused input keeps it
// open.
#include "platform/forms/Forms.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataSource;

class TGlobal_AttributeFieldAdd_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_AttributeFieldAdd_Form(QWidget* parent = nullptr);
    QLineEdit* EditFLDTXT = nullptr;
    QLineEdit* EditFLDGRP = nullptr;
    QRadioButton* CheckDecimal = nullptr;
    QRadioButton* CheckSelectSingle = nullptr;
    QRadioButton* CheckSelectMulti = nullptr;
    QRadioButton* CheckText = nullptr;
    QRadioButton* CheckDate = nullptr;
    QPushButton* BitBtnOK = nullptr;
    // The OK: adds the field or says why not.
    void AddAttributeField();
    // The field type of the chosen option button.
    QString ChosenType() const;
protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TGlobal_AttributeFieldEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_AttributeFieldEdit_Form(QWidget* parent = nullptr);
    QLineEdit* EditFLDTXT = nullptr;
    QLineEdit* EditFLDGRP = nullptr;
    QPushButton* BitBtnOK = nullptr;
    // Shows the current row of the data source's definitions.
    void LoadFields(TDataSource* iDataSource);
    // The OK: an empty description or one that another field (or another
    // item of the same field) carries is refused; an unchanged one passes.
    void BitBtnOKClick();
protected:
    void keyPressEvent(QKeyEvent* event) override;
private:
    TDataSource* m_source = nullptr;
};

class TGlobal_AttributeFieldAddItem_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_AttributeFieldAddItem_Form(QWidget* parent = nullptr);
    QLineEdit* EditFLDTXT = nullptr;
    QPushButton* BitBtnOK = nullptr;
    // A new item of the field iPARENT (value column iFLDNAM).
    void LoadFieldItem(TDataSource* iDataSource, const QString& iFLDNAM, int iPARENT);
    // The OK: an empty text is refused, as is a further item of a full
    // multiple choice field.
    void AddAttributeItem();
protected:
    void keyPressEvent(QKeyEvent* event) override;
private:
    TDataSource* m_source = nullptr;
    QString m_fldnam;
    int m_parent = -1;
};
