#pragma once
// "Internet Stammdaten": the three code tables of the web pages (groups,
// servers, domains) as tabs of one working window.
#include "addresses/masterdata/ST_MasterData.h"

class TIN_MasterData_Form : public TCodeTableMasterData_Form {
    Q_OBJECT
public:
    explicit TIN_MasterData_Form(QWidget* parent = nullptr);
    ~TIN_MasterData_Form() override;
};
