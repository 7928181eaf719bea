#pragma once
// The address master-data window "Adressen Stammdaten": one tab per code
// table that addresses use (salutations, departments, positions, countries,
// country groups, states, categories, industries, sales areas, account
// managers, groups of companies, address checks, business areas), tabs on
// top, landscape pages.
#include "addresses/masterdata/ST_MasterData.h"

class TAD_MasterData_Form : public TCodeTableMasterData_Form {
    Q_OBJECT
public:
    explicit TAD_MasterData_Form(QWidget* parent = nullptr);
    ~TAD_MasterData_Form() override;
};
