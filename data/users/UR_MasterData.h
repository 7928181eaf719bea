#pragma once
// The hour rates "Stundensätze": the working window that lists every
// account's row of the users table T_UR00001 (of the main data module) with
// its internal and external hour rate and changes the two rates of a row
// in the hour-rate dialog. Accounts are neither created nor deleted here;
// only SYSDBA reaches the user editor for a new account.
#include "data/services/MasterDataForm.h"

class IBTable;
class TGridTableView;

class TUR_MasterData_Form : public TMasterDataForm {
    Q_OBJECT
public:
    explicit TUR_MasterData_Form(QWidget* parent = nullptr);
    ~TUR_MasterData_Form() override;

    TGridTableView* Grid1View = nullptr; // over T_UR00001, key SYSUSR, read-only

protected:
    void FindRecord() override;
    // Only SYSDBA reaches the user editor.
    void NewRecord() override;
    // The hour-rate dialog on the current row.
    void EditRecord() override;
    // Says where users are deleted.
    void DeleteRecords() override;
};
