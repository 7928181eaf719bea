#pragma once
// "Kontakt Verteilung": the number of contacts per value of the contact or
// address field chosen below the pages (contacts of addresses that exist
// only), as a pie and as a table. A working window.
#include "marketing/analyses/AN_MasterData.h"

class TAN_ContactMasterData_Form : public TAN_MasterDataForm {
    Q_OBJECT
public:
    explicit TAN_ContactMasterData_Form(QWidget* parent = nullptr);
};
