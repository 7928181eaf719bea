#pragma once
// The data module of the attribute fields: the address fields of the current
// tenant (T_AT00002ADR), which the list's filter item "Attribute in Liste"
// offers, reopened whenever a tenant is opened, and the table of the
// addresses' attribute values (T_AT00001).
#include <QObject>

class IBTable;
class TDataSource;

class TDB_InterbaseAttribute_Form : public QObject {
    Q_OBJECT
public:
    explicit TDB_InterbaseAttribute_Form(QObject* parent = nullptr);
    ~TDB_InterbaseAttribute_Form() override;

    // The top-level address fields (FLDNAM "Nummer", FLDTXT "Attribute").
    IBTable* T_AT00002ADR = nullptr;
    TDataSource* T_AT00002ADR_Data = nullptr;

    // The attribute values of addresses, one row per address and tenant.
    IBTable* T_AT00001 = nullptr;
    TDataSource* T_AT00001_Data = nullptr;

    // Reopens T_AT00002ADR for the current tenant; one step of the progress window.
    void OpenAttribute();
    // The test window's button: DA_001 of the row T_AT00001 is on becomes
    // today, stored at once; nothing while the table is closed or empty.
    void SetAddressDateToday();
};

extern TDB_InterbaseAttribute_Form* DB_InterbaseAttribute_Form;
