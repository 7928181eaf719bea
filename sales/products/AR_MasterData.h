#pragma once
// The catalogue's master data "Artikel Stammdaten": the tenant's product
// groups A, B and C (T_ST00500 .. T_ST00502) and VAT rates (T_ST00550), one
// tab each, the code hidden and the text or rate shown. New and changed
// codes go through their code-table dialogs; deleting asks first.
#include "addresses/masterdata/ST_MasterData.h"

class TAR_MasterData_Form : public TCodeTableMasterData_Form {
    Q_OBJECT
public:
    explicit TAR_MasterData_Form(QWidget* parent = nullptr);
    ~TAR_MasterData_Form() override;
};
