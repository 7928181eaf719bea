#pragma once
// The to-do topics window "Aufgaben Stammdaten": the tenant's to-do topics
// (T_ST00400) on one tab "Aufgaben Thema", sorted by their text, the number
// hidden, portrait pages. New and changed topics go through the topic
// dialog; deleting asks first.
#include "addresses/masterdata/ST_MasterData.h"

class TTD_MasterData_Form : public TCodeTableMasterData_Form {
    Q_OBJECT
public:
    explicit TTD_MasterData_Form(QWidget* parent = nullptr);
    ~TTD_MasterData_Form() override;
};
