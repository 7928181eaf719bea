#pragma once
// The cells dialog of the spreadsheet commands: how cells are inserted or
// deleted. The caller makes it on the stack into
// Global_SpreadSheetModify_Form, calls LoadType, runs it modally, tests
// LastDialogResult (0 = confirmed) and reads SpreadSheetModifyMode.
#include "platform/forms/Forms.h"

class QPushButton;
class QRadioButton;

// The chosen kind: 0 cells shifted sideways, 1 cells shifted up or down,
// 2 whole columns, 3 whole rows.
extern int SpreadSheetModifyMode;

class TGlobal_SpreadSheetModify_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_SpreadSheetModify_Form(QWidget* parent = nullptr);
    ~TGlobal_SpreadSheetModify_Form() override;

    QRadioButton* CheckMoveRows = nullptr;
    QRadioButton* CheckMoveCols = nullptr;
    QRadioButton* CheckAllRows = nullptr;
    QRadioButton* CheckAllCols = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // "Insert" or "Delete": the captions of the window and the choices.
    void LoadType(const QString& iType);

private:
    void BitBtnOKClick();
};

extern TGlobal_SpreadSheetModify_Form* Global_SpreadSheetModify_Form;

namespace kc::archive {
// The cells dialog shown modally for "Insert" or "Delete"; false when it was
// cancelled, else the chosen kind in oMode (as SpreadSheetModifyMode).
bool ExecSpreadSheetModify(const QString& iType, int& oMode);
void ResetSpreadSheetModifyGlobals();
} // namespace kc::archive
