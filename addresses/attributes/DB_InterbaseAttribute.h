#pragma once
// The data module of the attribute fields: the value tables of addresses
// (T_AT00001) and contacts (T_AT00020), the field definitions and choice
// items (T_AT00002), the cards (T_AT00003), the objects on the cards
// (T_AT00004) and the picture library (T_AT00010), all on the main
// connection; and the address fields of the current tenant (T_AT00002ADR),
// which the list's filter item "Attribute in Liste" offers.
//
// Every attribute operation works on the active attribute set
// (ActiveAttribute): the caller switches it with SetAttributeContextAddress or
// SetAttributeContextContact first.
#include <QObject>
#include <QString>

class IBTable;
class TDataSet;
class TDataSource;

// The tables and names of one reference kind ("ADR" addresses, "KON" contacts).
struct TAttribute {
    TDataSource* SrcData = nullptr;   // the value table: T_AT00001 or T_AT00020
    TDataSource* SrcFields = nullptr; // T_AT00002
    TDataSource* SrcForms = nullptr;  // T_AT00003
    TDataSource* SrcLayout = nullptr; // T_AT00004
    TDataSource* SrcPict = nullptr;   // T_AT00010
    IBTable* TabData = nullptr;
    IBTable* TabFields = nullptr;
    IBTable* TabForms = nullptr;
    IBTable* TabLayout = nullptr;
    IBTable* TabPict = nullptr;
    QString NextFieldProced; // "P_AT00002N"
    QString NextFormProced;  // "P_AT00003N"
    QString KeyField;        // "ADRNUM" or "KONNUM"
    QString RefType;         // "ADR" or "KON"
};

// The active set; every field empty before the first switch.
extern TAttribute ActiveAttribute;

// Makes the attribute set of addresses or of contacts active; switching to
// the kind that is already active reopens nothing.
void SetAttributeContextAddress();
void SetAttributeContextContact();

class TDB_InterbaseAttribute_Form : public QObject {
    Q_OBJECT
public:
    explicit TDB_InterbaseAttribute_Form(QObject* parent = nullptr);
    ~TDB_InterbaseAttribute_Form() override;

    // The attribute values of addresses, one row per address and tenant.
    IBTable* T_AT00001 = nullptr;
    TDataSource* T_AT00001_Data = nullptr;
    // The field definitions and choice items of both kinds.
    IBTable* T_AT00002 = nullptr;
    TDataSource* T_AT00002_Data = nullptr;
    // The cards.
    IBTable* T_AT00003 = nullptr;
    TDataSource* T_AT00003_Data = nullptr;
    // The objects placed on the cards (the card layout format).
    IBTable* T_AT00004 = nullptr;
    TDataSource* T_AT00004_Data = nullptr;
    // The picture library of the tenant.
    IBTable* T_AT00010 = nullptr;
    TDataSource* T_AT00010_Data = nullptr;
    // The attribute values of contacts, one row per contact and tenant.
    IBTable* T_AT00020 = nullptr;
    TDataSource* T_AT00020_Data = nullptr;

    // The top-level address fields (FLDNAM "Nummer", FLDTXT "Attribute").
    IBTable* T_AT00002ADR = nullptr;
    TDataSource* T_AT00002ADR_Data = nullptr;

    // A tenant was opened: reopens T_AT00002ADR for it, and the definitions,
    // cards and pictures of the active kind, so that nothing of the previous
    // tenant stays; one step of the progress window.
    void OpenAttribute();
    // Refilters and reopens the definitions and cards of the active kind and
    // the tenant's pictures.
    void UpdateAttribute();
    // Calculated fields of T_AT00002: CALC_FLDTYP and CALC_TYPNAM.
    static void T_AT00002CalcFields(TDataSet* iDataSet);

    // The test window's button: DA_001 of the row T_AT00001 is on becomes
    // today, stored at once; nothing while the table is closed or empty.
    void SetAddressDateToday();

    // Switches the active set to the kind of the given value data source.
    void SetAttributeContext(TDataSource* iSrcData);
};

extern TDB_InterbaseAttribute_Form* DB_InterbaseAttribute_Form;
