/*
 * Runs the registrations of the subsystems one after another and, once mail and addresses are both
 * registered, links them through a hook set here, in code that knows both sides.
 */
#include "app/Subsystems.h"

#include "addresses/AddressesRegistration.h"
#include "addresses/address/AD_AddressEdit.h"
#include "archive/ArchiveRegistration.h"
#include "data/DataRegistration.h"
#include "mail/MailRegistration.h"
#include "mail/composer/EM_MailEdit.h"
#include "marketing/MarketingRegistration.h"
#include "organizer/OrganizerRegistration.h"
#include "projects/ProjectsRegistration.h"
#include "sales/SalesRegistration.h"
#include "sync/SyncRegistration.h"
#include "toolkit/ToolkitRegistration.h"

void RegisterSubsystems()
{
    RegisterDataSubsystem();
    RegisterToolkitSubsystem();
    RegisterAddressesSubsystem();
    RegisterOrganizerSubsystem();
    RegisterMailSubsystem();
    RegisterArchiveSubsystem();
    RegisterProjectsSubsystem();
    RegisterSalesSubsystem();
    RegisterMarketingSubsystem();
    // The composer's "Als Adresse anlegen" opens the address editor.
    OpenAddressFromMail = [](int iADRNUM, const QString& iName, const QString& iAddress) {
        TAD_AddressEdit_Form editor;
        // A negative number hands the sender's name and address over for a new record; from 0 up
        // the stored address is loaded and both texts are ignored.
        if (iADRNUM < 0 ? editor.LoadADRNUM(-1, -1, false, iName, QString(), iAddress)
                        : editor.LoadADRNUM(iADRNUM, -1, false))
            editor.exec();
    };
    RegisterSyncSubsystem();
}
