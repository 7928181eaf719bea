#pragma once
// The find-and-replace dialog of the spreadsheet editor: replaces a text,
// ignoring case, in the cells of the selection or of the whole active sheet.
// Values and the text constants of formulas change; references and function
// names in formulas never do. A cell is written only once its new content
// has parsed, so a failed replacement leaves it as it was. The search text,
// the replacement and the option are kept in the settings
// ("SpreadSheet\FindReplace"). It runs modally on the stack.
#include "platform/forms/Forms.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TcxSpreadSheetBook;

class TGlobal_SpreadSheetReplace_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_SpreadSheetReplace_Form(QWidget* parent = nullptr);
    ~TGlobal_SpreadSheetReplace_Form() override;

    QLineEdit* EditFind = nullptr;
    QLineEdit* EditReplace = nullptr;
    QCheckBox* CheckSelectionOnly = nullptr;
    QPushButton* ButtonReplace = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    void LoadSpreadSheet(TcxSpreadSheetBook* iBook);

    void done(int result) override;

private:
    void ButtonReplaceClick();
    TcxSpreadSheetBook* iActiveBook = nullptr;
    bool m_stored = false;
};

extern TGlobal_SpreadSheetReplace_Form* Global_SpreadSheetReplace_Form;

namespace kc::archive {
// Replaces iFind by iReplace, ignoring case, in the cells of the selection
// (iSelectionOnly) or of the active sheet, as one step of the history, the
// protection lifted meanwhile; returns the number of cells changed.
int ReplaceInSpreadSheet(TcxSpreadSheetBook* iBook, const QString& iFind, const QString& iReplace, bool iSelectionOnly);
// The replace dialog for the workbook, shown modally.
void ExecSpreadSheetReplace(TcxSpreadSheetBook* iBook);
} // namespace kc::archive
