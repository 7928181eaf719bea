// The stand-ins of the subsystems that are not linked yet.
#include "core/services/ArchiveService.h"
#include "core/services/AttributeService.h"
#include "core/services/CampaignService.h"
#include "core/services/DateEditorService.h"
#include "core/services/HelpService.h"
#include "core/services/HTMLEditorService.h"
#include "core/services/HourRateService.h"
#include "core/services/ImportService.h"
#include "core/services/LoginService.h"
#include "core/services/MailAccountDialogService.h"
#include "core/services/MailService.h"
#include "core/services/MailToAddressesService.h"
#include "core/services/InvoiceService.h"
#include "core/services/ProductService.h"
#include "core/services/ProjectService.h"
#include "core/services/RightsEditorService.h"
#include "core/services/TelephonyService.h"
#include "core/services/TenantService.h"
#include "core/services/ToDoEditorService.h"
#include "core/services/UserEditorService.h"
#include "core/services/ViewToolsService.h"

#include "core/util/IBConnector.h"
#include "core/language/Translation.h"
#include "platform/forms/Forms.h"

#include <QPointer>

void LoginStandIn::LoadConnectionSettings(TIBConnector& connector) { ReadConnectionValues(connector); }

void LoginStandIn::SaveConnectionSettings(TIBConnector& connector) { WriteConnectionValues(connector); }

void LoginStandIn::SaveMainConnectionSettings() { SaveConnectionSettings(MainConnector); }

void TenantStandIn::ShowTenantDialog() { ShowNotAvailable(); }

int ArchiveService::EditDocument(QWidget*, int)
{
    ShowNotAvailable();
    return DialogResult::Cancelled;
}
int ArchiveService::EditCalculation(QWidget*, int)
{
    ShowNotAvailable();
    return DialogResult::Cancelled;
}
int ArchiveService::EditText(QWidget*, int)
{
    ShowNotAvailable();
    return DialogResult::Cancelled;
}
int ArchiveService::NewCalculation(QWidget*, const QString&, int)
{
    ShowNotAvailable();
    return DialogResult::Cancelled;
}
void ArchiveService::AddRecordsToFolder(QWidget*, const QString&, const QList<int>&) { ShowNotAvailable(); }
int ArchiveService::EditFolder(QWidget*, int, int)
{
    ShowNotAvailable();
    return DialogResult::Cancelled;
}
int ArchiveService::NewText(QWidget*, const QString&, int)
{
    ShowNotAvailable();
    return DialogResult::Cancelled;
}
void ArchiveService::ShowHistory(QWidget*, const QString&, const QString&, int, int) { ShowNotAvailable(); }
void ArchiveService::ShowFolderAddress(QWidget*, const QString&, int) { ShowNotAvailable(); }
void CampaignService::AddAddressesToCampaign(QWidget*, const QList<int>&) { ShowNotAvailable(); }
int CampaignService::EditCampaign(QWidget*, int)
{
    ShowNotAvailable();
    return DialogResult::Cancelled;
}
int CampaignService::EditWebPage(QWidget*, int)
{
    ShowNotAvailable();
    return DialogResult::Cancelled;
}
void ArchiveStandIn::NewDocument(QWidget*, const QString&, int, const QString&, int) { ShowNotAvailable(); }

void UserEditorStandIn::ShowUserEdit(const QString&) { ShowNotAvailable(); }

bool MailAccountDialogStandIn::EditAccount(TDataSet*, bool)
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
    return false;
}

void RightsEditorStandIn::ShowUserDatabaseRights(const QString&) { ShowNotAvailable(); }

void RightsEditorStandIn::ShowUserRights() { ShowNotAvailable(); }

void ImportStandIn::ImportDatabase() { ShowNotAvailable(); }

void ViewToolsStandIn::EditViewFields(QAbstractItemView*) { ShowNotAvailable(); }

void ViewToolsStandIn::PrintDialogTree(QAbstractItemView*, const QString&) { ShowNotAvailable(); }

void ViewToolsStandIn::PrintDialogGrid(QObject*, const QString&, bool) { ShowNotAvailable(); }

void ViewToolsStandIn::PrintDialogGridUnderHeader(QObject*, const QString&) { ShowNotAvailable(); }

void ViewToolsStandIn::PrintSheetGrid(QObject*) { ShowNotAvailable(); }

void ViewToolsStandIn::PrintGrid(QObject*) { ShowNotAvailable(); }

void ViewToolsStandIn::PrintGridStandardPage(QObject*, const QString&) { ShowNotAvailable(); }

void ViewToolsStandIn::ExportGrid(QObject*, const QString&) { ShowNotAvailable(); }

void ViewToolsStandIn::EditGridViewFields(TCustomGridView*) { ShowNotAvailable(); }

void ViewToolsStandIn::ShowGridViewRecord(TCustomGridView*) { ShowNotAvailable(); }

void ViewToolsStandIn::FindInDataSet(TDataSet*, const QStringList&, const QString&) { ShowNotAvailable(); }

void ViewToolsStandIn::SetStandardPageLayout(int) {}

void ViewToolsStandIn::PrintGridTitled(QObject*, const QString&) { ShowNotAvailable(); }

void MailStandIn::ShowNewMail(const QString& to, const QString&, const QString&, const QString&, const QString&,
                              bool)
{
    ShowMessage(TranslateFormatValue(QStringLiteral("Der E-Mail-Editor ist noch nicht verfügbar (An: %s)."), to));
}

void MailStandIn::ViewMail(const QString&) { ShowNotAvailable(); }

namespace {
struct TMailRunListener {
    QPointer<QObject> Owner;
    std::function<void()> Listener;
};
QList<TMailRunListener>& MailRunListeners()
{
    static QList<TMailRunListener> listeners;
    return listeners;
}
} // namespace

void Services::ListenToMailRuns(QObject* iOwner, std::function<void()> iListener)
{
    MailRunListeners() << TMailRunListener{iOwner, std::move(iListener)};
}

void Services::MailRunFinished()
{
    QList<TMailRunListener>& listeners = MailRunListeners();
    listeners.removeIf([](const TMailRunListener& l) { return l.Owner.isNull(); });
    // A listener may add listeners while the copy runs.
    const QList<TMailRunListener> current = listeners;
    for (const TMailRunListener& l : current)
        if (l.Owner && l.Listener)
            l.Listener();
}

bool MailStandIn::ValidateMails(const QString&)
{
    ShowNotAvailable();
    return false;
}

void TelephonyStandIn::ShowDialDialog(const QString&) { ShowNotAvailable(); }

void TelephonyStandIn::DialTAPI(const QString&) { ShowNotAvailable(); }

void AttributeStandIn::SetAddressDateToday() { ShowNotAvailable(); }

void HelpStandIn::ShowHelpWindow(const QString&) { ShowNotAvailable(); }

bool HTMLEditorStandIn::EditHTML(const QString&, bool, const QString&, const QString&, QString&)
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
    return false;
}

int DateEditorStandIn::EditDate(QWidget*, const TDateEditRequest&)
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
    return LastDialogResult;
}

int ToDoEditorStandIn::EditToDo(QWidget*, const TToDoEditRequest&)
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
    return LastDialogResult;
}

int ProjectStandIn::EditProject(QWidget*, int, int)
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
    return LastDialogResult;
}

void ProjectStandIn::ShowAddressProjects(QWidget*, const QString&, int) { ShowNotAvailable(); }

int ProductStandIn::EditProduct(QWidget*, int)
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
    return LastDialogResult;
}

int InvoiceStandIn::EditInvoice(QWidget*, int)
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
    return LastDialogResult;
}

int InvoiceStandIn::NewInvoice(QWidget* iParent, int, int, const QString&) { return EditInvoice(iParent, -1); }

void InvoiceStandIn::ShowAddressInvoices(QWidget* iParent, const QString&, int) { EditInvoice(iParent, -1); }

void InvoiceStandIn::ShowProjectInvoices(QWidget* iParent, const QString&, int, int) { EditInvoice(iParent, -1); }

void InvoiceStandIn::ShowAddressTurnover(QWidget* iParent, const QString&, int) { EditInvoice(iParent, -1); }

void HourRateStandIn::ShowHourRateDialog()
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
}

void MailToAddressesStandIn::ShowMailToAddresses(QWidget*, const QList<TMailListAddress>&) { ShowNotAvailable(); }
