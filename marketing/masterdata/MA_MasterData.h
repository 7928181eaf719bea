#pragma once
// The marketing code tables in two windows of one shape: "Strukturdaten"
// (business years, business areas, advertising kinds, periods and
// advertising channels: the structure keys of a campaign) and "Marketing
// Stammdaten" (campaign groups and the result vocabulary of contacts:
// topics, results with their type, channels with their symbol). New and
// changed codes go through their code-table dialogs; a code still in use is
// not deleted (the shared delete names the records that use it).
#include "addresses/masterdata/ST_MasterData.h"

class TMA_StructureData_Form : public TCodeTableMasterData_Form {
    Q_OBJECT
public:
    explicit TMA_StructureData_Form(QWidget* parent = nullptr);
    ~TMA_StructureData_Form() override;
};

class TMA_MasterData_Form : public TCodeTableMasterData_Form {
    Q_OBJECT
public:
    explicit TMA_MasterData_Form(QWidget* parent = nullptr);
    ~TMA_MasterData_Form() override;
};
