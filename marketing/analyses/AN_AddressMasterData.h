#pragma once
// "Adressen Verteilung": the number of addresses per value of the address
// field chosen below the pages, as a pie and as a table. A working window.
#include "marketing/analyses/AN_MasterData.h"

class TAN_AddressMasterData_Form : public TAN_MasterDataForm {
    Q_OBJECT
public:
    explicit TAN_AddressMasterData_Form(QWidget* parent = nullptr);
};
