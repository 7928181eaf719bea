// The program's own registration of its subsystems: every service the core
// and the lower subsystems call is installed, none is left to a stand-in,
// every working window of the navigation has its window and every hook
// through which a lower subsystem opens a later one's window is set.
#include "support/LoadedLibraries.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressWindows.h"
#include "app/Subsystems.h"
#include "core/app/WorkingWindows.h"
#include "core/services/ArchiveService.h"
#include "core/services/AttributeService.h"
#include "core/services/CampaignService.h"
#include "core/services/CatalogueService.h"
#include "core/services/DateEditorService.h"
#include "core/services/FilterService.h"
#include "core/services/HTMLEditorService.h"
#include "core/services/HourRateService.h"
#include "core/services/ImportService.h"
#include "core/services/InvoiceService.h"
#include "core/services/LoginService.h"
#include "core/services/MailAccountDialogService.h"
#include "core/services/MailService.h"
#include "core/services/MailToAddressesService.h"
#include "core/services/ProductService.h"
#include "core/services/ProjectService.h"
#include "core/services/RightsEditorService.h"
#include "core/services/RightsService.h"
#include "core/services/SchedulerService.h"
#include "core/services/Services.h"
#include "core/services/TelephonyService.h"
#include "core/services/TenantService.h"
#include "core/services/ToDoEditorService.h"
#include "core/services/UserEditorService.h"
#include "core/services/ViewToolsService.h"
#include "mail/composer/EM_MailEdit.h"
#include "mail/window/EM_MailActions.h"
#include "mail/window/EM_MailList.h"
#include "organizer/calendar/CL_DateList.h"

#include <QtTest>

class TestRegistration : public KcTest::TestBase {
    Q_OBJECT
private slots:
    // Before the registration a window service is nobody's: asked for, it
    // is a fault of the program, not a message to the user.
    void windowServiceWithoutRegistrationIsAFault()
    {
        QVERIFY_THROWS_EXCEPTION(std::logic_error, Services::Projects());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, Services::Invoices());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, Services::Archive().EditDocument(nullptr, 1));
    }

    // What the program links and registers loads neither the web engine nor
    // Qt Multimedia: both come with their modules when first used.
    void theStartLoadsNoModuleLibrary()
    {
        RegisterSubsystems();
        QVERIFY(!KcTest::LibraryLoaded("libQt6Multimedia"));
        QVERIFY(!KcTest::LibraryLoaded("libQt6WebEngine"));
        QVERIFY(!KcTest::LibraryLoaded("libkc_sound"));
    }

    void everyServiceInstalled()
    {
        RegisterSubsystems();
        // The services that open windows only have no stand-in at all.
        QVERIFY_THROWS_NO_EXCEPTION(Services::UserEditor());
        QVERIFY_THROWS_NO_EXCEPTION(Services::MailAccountDialog());
        QVERIFY_THROWS_NO_EXCEPTION(Services::RightsEditor());
        QVERIFY_THROWS_NO_EXCEPTION(Services::Import());
        QVERIFY_THROWS_NO_EXCEPTION(Services::HTMLEditor());
        QVERIFY_THROWS_NO_EXCEPTION(Services::HourRates());
        QVERIFY_THROWS_NO_EXCEPTION(Services::DateEditor());
        QVERIFY_THROWS_NO_EXCEPTION(Services::ToDoEditor());
        QVERIFY_THROWS_NO_EXCEPTION(Services::Projects());
        QVERIFY_THROWS_NO_EXCEPTION(Services::Products());
        QVERIFY_THROWS_NO_EXCEPTION(Services::MailToAddresses());
        QVERIFY_THROWS_NO_EXCEPTION(Services::Invoices());
        // The others are the subsystems' own, no longer their stand-ins.
        QVERIFY(!dynamic_cast<LoginStandIn*>(&Services::Login()));
        QVERIFY(!dynamic_cast<TenantStandIn*>(&Services::Tenant()));
        QVERIFY(!dynamic_cast<RightsStandIn*>(&Services::Rights()));
        QVERIFY(!dynamic_cast<CatalogueStandIn*>(&Services::Catalogue()));
        QVERIFY(!dynamic_cast<FilterStandIn*>(&Services::Filters()));
        QVERIFY(!dynamic_cast<ViewToolsStandIn*>(&Services::ViewTools()));
        QVERIFY(!dynamic_cast<ArchiveStandIn*>(&Services::Archive()));
        QVERIFY(!dynamic_cast<MailStandIn*>(&Services::Mail()));
        QVERIFY(!dynamic_cast<TelephonyStandIn*>(&Services::Telephony()));
        QVERIFY(!dynamic_cast<SchedulerStandIn*>(&Services::Scheduler()));
        QVERIFY(!dynamic_cast<CampaignStandIn*>(&Services::Campaigns()));
        QVERIFY(!dynamic_cast<AttributeStandIn*>(&Services::Attributes()));
    }

    void everyWorkingWindowRegistered()
    {
        RegisterSubsystems();
        for (const TWorkingWindow& w : WorkingWindowTable())
            QVERIFY2(HasWorkingWindow(w.Key), qPrintable(w.Key));
    }

    void everyHookSet()
    {
        RegisterSubsystems();
        QVERIFY(ShowAddressHistoryWindow);
        QVERIFY(ShowAddressContactsWindow);
        QVERIFY(ShowPersonListWindow);
        QVERIFY(ShowReferenceWindow);
        QVERIFY(ShowToDoDay);
        QVERIFY(OpenAddressFromMail);
        QVERIFY(OpenStoredMailInComposer);
        QVERIFY(OpenImapMailInComposer);
        QVERIFY(CreateMailDocument);
    }
};

KC_TEST_MAIN(TestRegistration)
#include "tst_registration.moc"
