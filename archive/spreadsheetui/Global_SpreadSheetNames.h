#pragma once
// The defined-names dialog of the spreadsheet editor: lists the names of a
// workbook (dxMemNames), defines the name typed for the selection the dialog
// was opened with (asking before it moves an existing name, whose spelling
// stays), deletes names and selects a name's area. It runs modally on the
// stack.
#include "archive/spreadsheet/SpreadSheetBook.h"
#include "platform/forms/Forms.h"

class QLineEdit;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;
class TMemTable;

class TGlobal_SpreadSheetNames_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_SpreadSheetNames_Form(QWidget* parent = nullptr);
    ~TGlobal_SpreadSheetNames_Form() override;

    QLineEdit* EditName = nullptr;
    QLineEdit* EditRect = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    TMemTable* dxMemNames = nullptr;
    TDataSource* dxMemNames_Data = nullptr;
    QPushButton* ButtonSelect = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // Takes the workbook, its active page and its selection and fills the
    // dialog.
    void LoadSpreadSheet(TcxSpreadSheetBook* iBook);

    void done(int result) override;

private:
    void LoadNames();
    void FocusedRowChanged();
    void BitBtnOKClick();
    void ButtonDeleteClick();
    void ButtonSelectClick();
    TcxSpreadSheetBook* iActiveBook = nullptr;
    int iActivePage = -1;
    Sheet::TRange iActiveRect;
    bool m_loading = false;
    bool m_stored = false;
};

extern TGlobal_SpreadSheetNames_Form* Global_SpreadSheetNames_Form;

namespace kc::archive {
// The names dialog for the workbook, shown modally.
void ExecSpreadSheetNames(TcxSpreadSheetBook* iBook);
} // namespace kc::archive
