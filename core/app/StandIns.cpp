// The stand-ins of the services whose steps the core runs itself, before
// (or without) the subsystem's registration. Their windows are the
// subsystems' own: asked for one, a stand-in reports the fault of a program
// whose registration did not install the service.
#include "core/services/ArchiveService.h"
#include "core/services/AttributeService.h"
#include "core/services/CampaignService.h"
#include "core/services/LoginService.h"
#include "core/services/MailService.h"
#include "core/services/Services.h"
#include "core/services/TelephonyService.h"
#include "core/services/TenantService.h"
#include "core/services/ViewToolsService.h"

#include "core/language/Global_Language.h"
#include "core/util/IBConnector.h"

#include <QPointer>
#include <stdexcept>

void Services::NotInstalled(const char* iService)
{
    // The service name fills the %s after the translation, so one translated sentence serves all
    // services: "Mail" gives "der Dienst Mail ist nicht eingerichtet".
    const QString text = TranslateFormatValue(QStringLiteral("Interner Fehler: der Dienst %s ist nicht eingerichtet."),
                                              QString::fromLatin1(iService));
    throw std::logic_error(text.toStdString());
}

// Works without a registered login service, because the values are read straight into the
// connector that the caller passes. The start-up needs this while it loads the settings, before
// any login.
void LoginStandIn::LoadConnectionSettings(TIBConnector& connector) { ReadConnectionValues(connector); }

void LoginStandIn::SaveConnectionSettings(TIBConnector& connector) { WriteConnectionValues(connector); }

// Stores the global main connector by way of SaveConnectionSettings, so both calls write the
// values in the same manner. The start-up uses it after the login and the quit uses it again.
void LoginStandIn::SaveMainConnectionSettings() { SaveConnectionSettings(MainConnector); }

void TenantStandIn::ShowTenantDialog() { Services::NotInstalled("Tenant"); }

// The parameters stay unnamed here and below because the call ends in the exception before they
// could matter. The literal passed on is the service's name as the message shows it.
int ArchiveStandIn::EditDocument(QWidget*, int) { Services::NotInstalled("Archive"); }
int ArchiveStandIn::EditCalculation(QWidget*, int) { Services::NotInstalled("Archive"); }
int ArchiveStandIn::EditText(QWidget*, int) { Services::NotInstalled("Archive"); }
int ArchiveStandIn::NewCalculation(QWidget*, const QString&, int) { Services::NotInstalled("Archive"); }
int ArchiveStandIn::NewText(QWidget*, const QString&, int) { Services::NotInstalled("Archive"); }
void ArchiveStandIn::ShowHistory(QWidget*, const QString&, const QString&, int, int)
{
    Services::NotInstalled("Archive");
}
void ArchiveStandIn::AddRecordsToFolder(QWidget*, const QString&, const QList<int>&)
{
    Services::NotInstalled("Archive");
}
int ArchiveStandIn::EditFolder(QWidget*, int, int) { Services::NotInstalled("Archive"); }
void ArchiveStandIn::ShowFolderAddress(QWidget*, const QString&, int) { Services::NotInstalled("Archive"); }
void ArchiveStandIn::NewDocument(QWidget*, const QString&, int, const QString&, int)
{
    Services::NotInstalled("Archive");
}

void CampaignStandIn::AddAddressesToCampaign(QWidget*, const QList<int>&) { Services::NotInstalled("Campaigns"); }
int CampaignStandIn::EditCampaign(QWidget*, int) { Services::NotInstalled("Campaigns"); }
int CampaignStandIn::EditWebPage(QWidget*, int) { Services::NotInstalled("Campaigns"); }

void ViewToolsStandIn::EditViewFields(QAbstractItemView*) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::PrintDialogTree(QAbstractItemView*, const QString&) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::PrintDialogGrid(QObject*, const QString&, bool) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::PrintDialogGridUnderHeader(QObject*, const QString&) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::PrintSheetGrid(QObject*) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::PrintGrid(QObject*) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::PrintGridStandardPage(QObject*, const QString&) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::ExportGrid(QObject*, const QString&) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::EditGridViewFields(TCustomGridView*) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::ShowGridViewRecord(TCustomGridView*) { Services::NotInstalled("ViewTools"); }
void ViewToolsStandIn::FindInDataSet(TDataSet*, const QStringList&, const QString&)
{
    Services::NotInstalled("ViewTools");
}
// Does nothing instead of throwing, unlike its neighbours: a caller may set the page layout
// without the service and go on.
void ViewToolsStandIn::SetStandardPageLayout(int) {}
void ViewToolsStandIn::PrintGridTitled(QObject*, const QString&) { Services::NotInstalled("ViewTools"); }

void MailStandIn::ShowNewMail(const QString&, const QString&, const QString&, const QString&, const QString&, bool)
{
    Services::NotInstalled("Mail");
}

void MailStandIn::ViewMail(const QString&) { Services::NotInstalled("Mail"); }

bool MailStandIn::ValidateMails(const QString&) { Services::NotInstalled("Mail"); }

namespace {
// One registration: the function to call and the object whose lifetime limits it. There is no call
// to unregister; deleting the owner ends the registration.
struct TMailRunListener {
    QPointer<QObject> Owner;
    std::function<void()> Listener;
};
QList<TMailRunListener>& MailRunListeners()
{
    // Created at the first call, so a listener can register at any time, also before the main
    // window exists.
    static QList<TMailRunListener> listeners;
    return listeners;
}
} // namespace

// Appends without looking for duplicates: an owner that registers twice is called twice per run. A
// null owner is accepted, but its listener is not called and the entry is dropped when the next
// run finishes.
void Services::ListenToMailRuns(QObject* iOwner, std::function<void()> iListener)
{
    MailRunListeners() << TMailRunListener{iOwner, std::move(iListener)};
}

// Calls the listeners in the order of their registration after dropping those whose owner is gone.
// With A, B and C registered and B deleted, the list shrinks to A and C, and both are called. An
// exception from a listener leaves the loop, so the ones after it do not hear of this run.
void Services::MailRunFinished()
{
    QList<TMailRunListener>& listeners = MailRunListeners();
    listeners.removeIf([](const TMailRunListener& l) { return l.Owner.isNull(); });
    // A listener may add listeners while the copy runs.
    const QList<TMailRunListener> current = listeners;
    // The owner is tested again although the list was just cleared of dead ones, because an
    // earlier listener may have deleted the owner of a later one. A listener added during this
    // loop is first called after the next run.
    for (const TMailRunListener& l : current)
        if (l.Owner && l.Listener)
            l.Listener();
}

void TelephonyStandIn::ShowDialDialog(const QString&) { Services::NotInstalled("Telephony"); }

void TelephonyStandIn::DialTAPI(const QString&) { Services::NotInstalled("Telephony"); }

void AttributeStandIn::SetAddressDateToday() { Services::NotInstalled("Attributes"); }
