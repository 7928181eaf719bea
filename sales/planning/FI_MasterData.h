#pragma once
// The planning master data "Finanzen Stammdaten": the tenant's plan states
// (the code table T_ST00600 of the main data module), consolidations
// (T_FI00004) and accounts (T_FI00003), one tab each. New and changed plan
// states go through their code-table dialog, consolidations and accounts
// through their own dialogs (FI_AccountEdit.h, FI_SumEdit.h); deleting asks
// first.
#include "data/services/MasterDataForm.h"

class IBTable;
class TDataSource;
class TGridTableView;

class TFI_MasterData_Form : public TMasterDataForm {
    Q_OBJECT
public:
    explicit TFI_MasterData_Form(QWidget* parent = nullptr);
    ~TFI_MasterData_Form() override;

    TGridTableView* Grid1ZUSTANView = nullptr;
    TGridTableView* Grid1KONVERView = nullptr;
    TGridTableView* Grid1KONTENView = nullptr;
    IBTable* T_FI00003 = nullptr;
    IBTable* T_FI00004 = nullptr;

protected:
    void FindRecord() override;
    void NewRecord() override;
    void EditRecord() override;
    void DeleteRecords() override;

private:
    enum Tab { TabZUSTAN, TabKONVER, TabKONTEN };
    TGridTableView* MakeView(const QString& name, TDataSource* source, const QString& key,
                             const QStringList& shown);
    // The account (Konto) or consolidation dialog on iNumber (-1: new),
    // modal; the grid refreshed after OK.
    void RunRecordDialog(Tab iTab, int iNumber);
    IBTable* TabTable(Tab iTab) const;
};
