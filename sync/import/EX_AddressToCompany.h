#pragma once
// The assistant "Adressen zu Firmen zusammenfassen": business addresses of
// the same company become the persons of one company address.
#include "sync/import/EX_AddressGroups.h"

class TEX_AddressToCompany_Form : public TEX_AddressGroups_Form {
    Q_OBJECT
public:
    explicit TEX_AddressToCompany_Form(QWidget* parent = nullptr);
};
