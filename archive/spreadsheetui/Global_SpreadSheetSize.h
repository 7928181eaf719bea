#pragma once
// The size dialog of the spreadsheet commands: the width of columns or the
// height of rows in points (pixels of the sheet). The caller creates it into
// Global_SpreadSheetSize_Form, calls LoadSize, shows it modally, tests
// LastDialogResult (0 = confirmed) and reads SpreadSheetSizeValue. A size
// outside 0 to 10000 gives back the size the dialog was opened with. It runs
// modally on the stack.
#include "platform/forms/Forms.h"

class QLabel;
class QPushButton;
class QSpinBox;

// The size confirmed in the size dialog.
extern int SpreadSheetSizeValue;

class TGlobal_SpreadSheetSize_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_SpreadSheetSize_Form(QWidget* parent = nullptr);
    ~TGlobal_SpreadSheetSize_Form() override;

    QLabel* LabelSize = nullptr;
    QSpinBox* EditSize = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    void LoadSize(int iSize, const QString& iCaption);

private:
    void BitBtnOKClick();
    int iActiveSize = 0;
};

extern TGlobal_SpreadSheetSize_Form* Global_SpreadSheetSize_Form;

namespace kc::archive {
// The points the size dialog shows for a column width (characters of the
// workbook) or a row height (points of the workbook), and back.
int SpreadSheetSizeToPoints(bool iCols, double iSize);
double SpreadSheetSizeFromPoints(bool iCols, int iPoints);
// The size dialog shown modally with the window caption; false when it was
// cancelled, else the confirmed size in ioSize.
bool ExecSpreadSheetSize(const QString& iCaption, int& ioSize);
void ResetSpreadSheetSizeGlobals();
} // namespace kc::archive
