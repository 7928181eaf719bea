#pragma once
// The assistant "Adressen auf Dubletten prüfen": addresses that a rule finds
// twice or more; the ticked ones are deleted.
#include "sync/import/EX_AddressGroups.h"

class TEX_AddressDuplicate_Form : public TEX_AddressGroups_Form {
    Q_OBJECT
public:
    explicit TEX_AddressDuplicate_Form(QWidget* parent = nullptr);
};
