#pragma once
// The archive's master data "Archiv Stammdaten": the tenant's collection
// groups (T_ST00700) on one tab "Sammelmappe Gruppe", sorted by their text,
// the number hidden, portrait pages. New and changed groups go through the
// group dialog; deleting asks first.
#include "addresses/masterdata/ST_MasterData.h"

class TFL_MasterData_Form : public TCodeTableMasterData_Form {
    Q_OBJECT
public:
    explicit TFL_MasterData_Form(QWidget* parent = nullptr);
    ~TFL_MasterData_Form() override;
};
