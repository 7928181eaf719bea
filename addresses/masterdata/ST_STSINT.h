#pragma once
// The hour-rate dialog "Stundensatz", the code-table dialog over the users
// table: it shows the account ("Mitarbeiter", never editable) of the main
// data module's current T_UR00001 row and edits its internal and external
// hour rate. The caller puts the row into edit state and shows the dialog
// modally; OK posts the row and commits, any other way out cancels the
// row's changes. There are no checks of its own: any values are stored,
// empty ones too. A row the database refuses is reported and the dialog
// stays open with what was typed.
#include "platform/forms/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TST_STSINT_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TST_STSINT_Form(QWidget* parent = nullptr);
    ~TST_STSINT_Form() override;

    QLabel* LabelSYSUSR = nullptr;
    QLineEdit* EditSYSUSR = nullptr;
    QLabel* LabelSTSINT = nullptr;
    QLineEdit* EditSTSINT = nullptr;
    QLabel* LabelSTSEXT = nullptr;
    QLineEdit* EditSTSEXT = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    void FormCreate();
    void FormKeyDown(QKeyEvent* event);
    // Posts the row and commits retaining; closes when the database took it.
    void BitBtnOKClick();
    void BitBtnCancelClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A row still being edited is cancelled.
    void done(int result) override;
};

extern TST_STSINT_Form* ST_STSINT_Form;

// Creates the dialog into its global instance, shows it modally and frees it.
void ShowSTSINTDialog();
