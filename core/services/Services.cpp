#include "core/services/Services.h"
#include "platform/state/GlobalsReset.h"

#include "core/services/ArchiveService.h"
#include "core/services/AttributeService.h"
#include "core/services/CampaignService.h"
#include "core/services/CatalogueService.h"
#include "core/services/DateEditorService.h"
#include "core/services/FilterService.h"
#include "core/services/HelpService.h"
#include "core/services/HourRateService.h"
#include "core/services/HTMLEditorService.h"
#include "core/services/ImportService.h"
#include "core/services/InvoiceService.h"
#include "core/services/LanguageService.h"
#include "core/services/LoginService.h"
#include "core/services/MailAccountDialogService.h"
#include "core/services/MailService.h"
#include "core/services/MailToAddressesService.h"
#include "core/services/NavigationService.h"
#include "core/services/ProductService.h"
#include "core/services/ProjectService.h"
#include "core/services/RightsEditorService.h"
#include "core/services/RightsService.h"
#include "core/services/SchedulerService.h"
#include "core/services/StyleService.h"
#include "core/services/TelephonyService.h"
#include "core/services/TenantService.h"
#include "core/services/ToDoEditorService.h"
#include "core/services/UserEditorService.h"
#include "core/services/ViewToolsService.h"

#include <type_traits>

namespace {

// The installed service of one interface; the stand-in when none is (none
// where StandIn is void: a service that opens windows only).
template <class Service, class StandIn>
class Slot {
public:
    // Keeps only the pointer, so the name must outlive the slot; the macro below passes a string
    // literal.
    explicit Slot(const char* iName) : m_name(iName) {}
    // The reference stays good only while the installed object lives: Reset destroys it, and after
    // Install it lives as long as the caller keeps the returned pointer.
    Service& Get()
    {
        if (!m_service)
            Services::NotInstalled(m_name);
        return *m_service;
    }
    // Takes ownership of the new service and gives up that of the old one. For example, the first
    // Install of a mail service returns the MailStandIn; passing that back later restores it and
    // returns the mail service.
    std::unique_ptr<Service> Install(std::unique_ptr<Service> service)
    {
        // A null service means "back to the default", which for a void StandIn leaves the slot
        // empty.
        if (!service)
            service = Default();
        // After the swap the parameter holds the replaced service, which is null if the slot was
        // empty.
        m_service.swap(service);
        return service;
    }
    // The replaced service is destroyed here, not handed back as by Install.
    void Reset() { m_service = Default(); }

private:
    static std::unique_ptr<Service> Default()
    {
        // This has to be decided at compile time: make_unique<void> would not compile, and the
        // branch not taken is never instantiated.
        if constexpr (std::is_void_v<StandIn>)
            return nullptr;
        else
            return std::make_unique<StandIn>();
    }
    const char* m_name;
    std::unique_ptr<Service> m_service = Default();
};

} // namespace

// Every service: its interface, its stand-in (void: none) and the name it is
// asked for by.
#define KC_SERVICES(X)                                                                                         \
    X(LoginService, LoginStandIn, Login)                                                                       \
    X(TenantService, TenantStandIn, Tenant)                                                                    \
    X(RightsService, RightsStandIn, Rights)                                                                    \
    X(UserEditorService, void, UserEditor)                                                                     \
    X(MailAccountDialogService, void, MailAccountDialog)                                                       \
    X(RightsEditorService, void, RightsEditor)                                                                 \
    X(CatalogueService, CatalogueStandIn, Catalogue)                                                           \
    X(ImportService, void, Import)                                                                             \
    X(LanguageService, CoreLanguage, Language)                                                                 \
    X(StyleService, CoreStyle, Style)                                                                          \
    X(NavigationService, CoreNavigation, Navigation)                                                           \
    X(FilterService, FilterStandIn, Filters)                                                                   \
    X(ViewToolsService, ViewToolsStandIn, ViewTools)                                                           \
    X(ArchiveService, ArchiveStandIn, Archive)                                                                 \
    X(MailService, MailStandIn, Mail)                                                                          \
    X(TelephonyService, TelephonyStandIn, Telephony)                                                           \
    X(SchedulerService, SchedulerStandIn, Scheduler)                                                           \
    X(CampaignService, CampaignStandIn, Campaigns)                                                             \
    X(AttributeService, AttributeStandIn, Attributes)                                                          \
    X(HelpService, CoreHelp, Help)                                                                             \
    X(HTMLEditorService, void, HTMLEditor)                                                                     \
    X(HourRateService, void, HourRates)                                                                        \
    X(DateEditorService, void, DateEditor)                                                                     \
    X(ToDoEditorService, void, ToDoEditor)                                                                     \
    X(ProjectService, void, Projects)                                                                          \
    X(ProductService, void, Products)                                                                          \
    X(MailToAddressesService, void, MailToAddresses)                                                           \
    X(InvoiceService, void, Invoices)

// For the Login row this yields LoginSlot(), Services::Login() and the Install overload taking a
// unique_ptr<LoginService>, with "Login" as the slot's name. The slot is a function-local static,
// so it is ready even when another file's static initialiser asks for it first. Overloads differ
// only by interface, so an interface may stand in the list once, and a bare nullptr cannot tell
// them apart: a null must be passed as a typed unique_ptr.
#define KC_SERVICE_SLOT(Service, StandIn, Name)                                                                \
    namespace {                                                                                                \
    Slot<Service, StandIn>& Name##Slot()                                                                       \
    {                                                                                                          \
        static Slot<Service, StandIn> slot(#Name);                                                             \
        return slot;                                                                                           \
    }                                                                                                          \
    }                                                                                                          \
    Service& Services::Name() { return Name##Slot().Get(); }                                                   \
    std::unique_ptr<Service> Services::Install(std::unique_ptr<Service> service)                               \
    {                                                                                                          \
        return Name##Slot().Install(std::move(service));                                                       \
    }

// A new row needs its header included above, since the accessor and Install defined here must
// already be declared in namespace Services. The same row then also takes part in ResetServices,
// which runs through the list from Login to Invoices and creates any slot not used so far.
KC_SERVICES(KC_SERVICE_SLOT)

#define KC_SERVICE_RESET(Service, StandIn, Name) Name##Slot().Reset();

void Services::ResetServices() { KC_SERVICES(KC_SERVICE_RESET) }

// The tests put every global back before each test function: the installed
// services are among them, and go first, before the values they may use.
namespace {
// The constant exists for its initialiser, which hands over the function's address at start-up; no
// service is reset at that point by this line itself.
const bool ServicesResetAdded = kc::platform::AddGlobalsReset("core", &Services::ResetServices, kc::platform::TResetKind::Objects);
}
