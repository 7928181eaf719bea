#pragma once
// "Projekte Stammdaten": the code tables of the projects on three tabs,
// the project groups (T_ST00300), the standard operations (T_ST00301) and
// the standard activities (T_ST00302), each read-only in its grid with
// several rows selectable; new and changed codes go through the tab's
// record dialog, "Suchen" searches the tab's text, "Löschen" deletes the
// selected rows after one question. Portrait pages.
#include "addresses/masterdata/ST_MasterData.h"

class TPJ_MasterData_Form : public TCodeTableMasterData_Form {
    Q_OBJECT
public:
    explicit TPJ_MasterData_Form(QWidget* parent = nullptr);
    ~TPJ_MasterData_Form() override;
};
