#pragma once
// The function catalogue's tool window "Formeln": the groups and entries of
// the catalogue as a tree, the selected entry's syntax and description, and
// "Einfügen" (or a double-click) putting the template into the formula
// edit the editor hands over with LoadEdit. Stays on top; frees itself when
// closed; its size and position persist.
#include "platform/forms/Forms.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TTreeList;

class TGlobal_SpreadSheetFormula_Form : public TForm {
    Q_OBJECT
public:
    explicit TGlobal_SpreadSheetFormula_Form(QWidget* parent = nullptr);
    ~TGlobal_SpreadSheetFormula_Form() override;

    TTreeList* TreeList1 = nullptr;
    QLabel* EditFORSYN = nullptr;
    QLabel* EditFORINF = nullptr;
    QPushButton* ButtonInsert = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QPushButton* BitBtnClose = nullptr;
    QMenu* PopupExtras = nullptr;

    void LoadEdit(QLineEdit* iEdit);
    // "Einfügen": the current entry's template into the edit.
    void ButtonInsertClick();

    void FormClose() override;

private:
    void ShowCurrent();
    QLineEdit* iActiveEdit = nullptr;
};
