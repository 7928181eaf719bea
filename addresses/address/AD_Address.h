#pragma once
// The address record without a window: numbering, what a new address and a
// new person of a company start with, the uniqueness of customer and
// supplier numbers within the tenant, the display slots and the birthday
// sort key.
#include <QString>
#include <QVariantMap>

class EIBError;
class IBTransaction;
class QDate;

// The values a caller hands to a new address; each is used only when not
// empty.
struct TAddressPresets {
    QString NACNAM;
    QString TEL_01;
    QString EMA_01;
};

// A new number for the tenant (P_AD00001N).
int NewADRNUM(IBTransaction* iTransaction, int iMANDAT);

// The columns of its company that a person takes over (besides FIRNAM).
const QStringList& CompanyContactColumns();

// The values of the columns iColumns of the address iADRNUM of the tenant;
// empty when the tenant has no such address.
QVariantMap ReadAddressColumns(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, const QStringList& iColumns);

// Inserts a new address of the tenant, owned by iUser: a person of the
// company iPARNUM (which takes over the company's name, business address,
// first telephone, fax, e-mail and web address and its classification
// codes) or a top-level address for -1; the display choices come from the
// "Address" settings. iUnconfirmed: the address of an editor that opened on
// it, marked unconfirmed until the editor ends (DB_Unconfirmed.h). Commits
// retaining and returns the new ADRNUM.
int InsertNewAddressRow(IBTransaction* iTransaction, int iMANDAT, int iPARNUM, const QString& iUser,
                        const TAddressPresets& iPresets = {}, bool iUnconfirmed = false);

// "%s bereits vorhanden." with the caption of KUNNUM or LIFNUM when another
// address of the tenant carries the same non-empty value; empty when both
// are free.
QString CheckAddressNumbers(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, const QString& iKUNNUM,
                            const QString& iLIFNUM);
// The same message for a save the database refused because another workplace
// stored the number in the meantime; empty for any other error.
QString AddressNumberTakenMessage(const EIBError& iError);

// Whether the tenant has the address (another workplace may have deleted it).
bool AddressExists(IBTransaction* iTransaction, int iMANDAT, int iADRNUM);

// A display slot within 1..iMax; any other value counts as 1.
int AddressSlot(int iValue, int iMax);
// The column a display slot shows: "TEL_" + two digits of TLY_0k, "EMA_0" +
// ELY_01, "WEB_0" + WLY_01.
QString TelephoneSlotColumn(int iTLY);
QString EmailSlotColumn(int iELY);
QString WebSlotColumn(int iWLY);

// The birthday as "MM/DD" (for sorting by birthday); empty for no date.
QString CalcGEBTAG(const QDate& iGEBTAG);
