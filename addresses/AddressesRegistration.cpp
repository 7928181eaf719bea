/*
 * Connects the address book to the rest of the program at start. RegisterAddressesSubsystem fills
 * the window hooks, registers factories for working windows and service modules, and installs
 * three small adapter classes as services. Callers can then reach the address book through a hook,
 * a window name or a service interface. The adapters keep no data of their own; they forward to
 * global forms and dialogs at the moment of the call.
 */
#include "addresses/AddressesRegistration.h"

#include "addresses/address/AD_AddressList.h"
#include "addresses/address/AD_AddressWindows.h"
#include "addresses/address/AD_EMail.h"
#include "addresses/address/EX_VCard.h"
#include "addresses/attributes/AT_Cards.h"
#include "addresses/attributes/AT_MasterData.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "addresses/attributes/Global_Attribute.h"
#include "addresses/contacts/KT_ContactList.h"
#include "addresses/history/AD_AddressContact.h"
#include "addresses/history/AD_AddressHistory.h"
#include "addresses/history/KT_ContactReference.h"
#include "addresses/masterdata/AD_MasterData.h"
#include "addresses/orgchart/AD_PersonList.h"
#include "addresses/masterdata/ST_CodeTable.h"
#include "core/app/ServiceModules.h"
#include "core/services/AttributeService.h"
#include "core/services/HourRateService.h"
#include "core/services/MailToAddressesService.h"
#include "core/app/WorkingWindows.h"

namespace {

// Tests the global form pointer on each call, so a call made while no such form exists does
// nothing instead of dereferencing null.
class AddressAttributes : public AttributeService {
public:
    void OpenAttribute() override
    {
        if (DB_InterbaseAttribute_Form)
            DB_InterbaseAttribute_Form->OpenAttribute();
    }
    void SetAddressDateToday() override
    {
        if (DB_InterbaseAttribute_Form)
            DB_InterbaseAttribute_Form->SetAddressDateToday();
    }
};

class AddressHourRates : public HourRateService {
public:
    void ShowHourRateDialog() override { ShowCodeTableDialog(QStringLiteral("ST_STSINT")); }
};

class AddressMailList : public MailToAddressesService {
public:
    void ShowMailToAddresses(QWidget* iParent, const QList<TMailListAddress>& iAddresses) override
    {
        // The form is filled inside the callback, which captures iAddresses by reference and
        // therefore has to run before this method returns.
        RunDialog(AD_EMail_Form, iParent, [&](TAD_EMail_Form& form) {
            form.BeginUpdate();
            for (const TMailListAddress& a : iAddresses)
                form.InsertAddress(a.ADRNUM, a.ANRTXT, a.FIRNAM, a.VORNAM, a.NACNAM, a.NAMTIT, a.EMA_01, a.EMA_03);
            form.EndUpdate();
        });
    }
};

} // namespace

void RegisterAddressesSubsystem()
{
    ShowAddressHistoryWindow = ShowAddressHistory;
    ShowAddressContactsWindow = ShowAddressContacts;
    ShowPersonListWindow = ShowPersonList;
    ShowReferenceWindow = ShowContactReferences;
    RegisterWorkingWindow(QStringLiteral("AD_AddressList"), [] { return new TAD_AddressList_Form; });
    RegisterWorkingWindow(QStringLiteral("AD_MasterData"), [] { return new TAD_MasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("AT_Cards"), [] { return new TAT_Cards_Form; });
    RegisterWorkingWindow(QStringLiteral("KT_ContactList"), [] { return new TKT_ContactList_Form; });
    RegisterWorkingWindow(QStringLiteral("AT_MasterData"), [] { return new TAT_MasterData_Form; });
    RegisterServiceModule(QStringLiteral("TGlobal_Attribute_Form"), [] {
        Global_Attribute_Form = new TGlobal_Attribute_Form();
        return Global_Attribute_Form;
    });
    RegisterServiceModule(QStringLiteral("TEX_VCard_Form"), [] {
        EX_VCard_Form = new TEX_VCard_Form();
        return EX_VCard_Form;
    });
    // The factory sets the global pointer as well as returning the form. AddressAttributes reads
    // that pointer, so without the assignment its calls would have no effect.
    RegisterServiceModule(QStringLiteral("TDB_InterbaseAttribute_Form"), [] {
        DB_InterbaseAttribute_Form = new TDB_InterbaseAttribute_Form();
        return DB_InterbaseAttribute_Form;
    });
    // Ownership of each adapter passes to Services with the unique_ptr.
    Services::Install(std::make_unique<AddressAttributes>());
    Services::Install(std::make_unique<AddressHourRates>());
    Services::Install(std::make_unique<AddressMailList>());
}
