#pragma once
// The address master-data window "Adressen Stammdaten": one tab per code
// table that addresses use (salutations, departments, positions, countries,
// country groups, states, categories, industries, sales areas, account
// managers, groups of companies, address checks, business areas) over the
// open code tables of the main data module, read-only in the grid, several
// rows selectable. New and changed codes go through the tab's code-table
// dialog; deleting asks first, naming how many rows still use the codes.
#include "data/services/MasterDataForm.h"

class TGridTableView;

class TAD_MasterData_Form : public TMasterDataForm {
    Q_OBJECT
public:
    explicit TAD_MasterData_Form(QWidget* parent = nullptr);
    ~TAD_MasterData_Form() override;

    // The view of a tab ("Grid1ANREDEView" is tab 0) and the code-table
    // dialog's unit of a tab ("ST_ANREDE").
    TGridTableView* View(int tab) const;
    QString DialogUnit(int tab) const;

protected:
    // The search over the tab's text column.
    void FindRecord() override;
    void NewRecord() override;
    void EditRecord() override;
    void DeleteRecords() override;
};
