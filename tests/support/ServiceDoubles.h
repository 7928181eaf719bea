#pragma once
// Small services for the tests: each behaves as its stand-in except where a
// test sets its fields. InstallService puts one in place and hands it back;
// the reset before each test function puts the stand-ins back.
// Every service is declared here, so that InstallService finds each one.
#include "core/services/ArchiveService.h"
#include "core/services/AttributeService.h"
#include "core/services/CampaignService.h"
#include "core/services/CatalogueService.h"
#include "core/services/DateEditorService.h"
#include "core/services/FilterService.h"
#include "core/services/HelpService.h"
#include "core/services/HTMLEditorService.h"
#include "core/services/HourRateService.h"
#include "core/services/ImportService.h"
#include "core/services/LanguageService.h"
#include "core/services/LoginService.h"
#include "core/services/MailAccountDialogService.h"
#include "core/services/MailService.h"
#include "core/services/NavigationService.h"
#include "core/services/ProductService.h"
#include "core/services/RightsEditorService.h"
#include "core/services/RightsService.h"
#include "core/services/SchedulerService.h"
#include "core/services/Services.h"
#include "core/services/StyleService.h"
#include "core/services/TelephonyService.h"
#include "core/services/TenantService.h"
#include "core/services/ToDoEditorService.h"
#include "core/services/UserEditorService.h"
#include "core/services/ViewToolsService.h"
#include "platform/grid/GridView.h"
#include "platform/ib/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace KcTest {

template <class Service, class... Args>
Service& InstallService(Args&&... args)
{
    auto service = std::make_unique<Service>(std::forward<Args>(args)...);
    Service& installed = *service;
    Services::Install(std::move(service));
    return installed;
}

// The main connection's transaction and user.
struct TestLogin : LoginStandIn {
    explicit TestLogin(IBTransaction* transaction = nullptr, QString user = {})
        : Transaction(transaction), User(std::move(user))
    {
    }
    IBTransaction* MainTransaction() override { return Transaction; }
    QString UserName() override { return User; }
    IBTransaction* Transaction;
    QString User;
};

// The user's module flags: the two tool-button flags, and every other flag
// held unless it is missing.
struct TestRights : RightsStandIn {
    bool UserMODKAM() override { return MODKAM; }
    bool UserMODARC() override { return MODARC; }
    bool UserFlag(const QString& flag) override { return !MissingFlags.contains(flag); }
    bool MODKAM = false;
    bool MODARC = false;
    QStringList MissingFlags;
};

// The open composers, the outbox, the send/receive runs and the new mails.
struct TestMail : MailStandIn {
    QList<TForm*> MailComposers() override { return Composers; }
    bool MailOutboxHasMails() override
    {
        OutboxAsked = true;
        return OutboxHasMails;
    }
    void ReceiveAndSendMails() override { ++Runs; }
    void ShowNewMail(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                     const QString& text, bool modal) override
    {
        ++NewMails;
        To = to;
        Cc = cc;
        Bcc = bcc;
        Subject = subject;
        Text = text;
        Modal = modal;
    }
    QList<TMailIndexEntry> MailIndex() override { return Index; }
    QList<TForm*> Composers;
    QList<TMailIndexEntry> Index;
    bool OutboxHasMails = false;
    bool OutboxAsked = false;
    int Runs = 0;
    int NewMails = 0;
    QString To;
    QString Cc;
    QString Bcc;
    QString Subject;
    QString Text;
    bool Modal = false;
};

// The list toolkit: which tool was asked for, on what.
struct TestViewTools : ViewToolsStandIn {
    void SetStandardPageLayout(int orientation) override { Calls << QStringLiteral("Layout %1").arg(orientation); }
    void PrintGridTitled(QObject* grid, const QString& title) override
    {
        Calls << QStringLiteral("Print ") + grid->objectName() + QLatin1Char(' ') + title;
    }
    void ExportGrid(QObject* grid, const QString& fileName) override
    {
        Calls << QStringLiteral("Export ") + grid->objectName() + QLatin1Char(' ') + fileName;
    }
    void EditGridViewFields(TCustomGridView* view) override { Calls << QStringLiteral("EditFields ") + view->ViewName(); }
    void ShowGridViewRecord(TCustomGridView* view) override { Calls << QStringLiteral("ShowRecord ") + view->ViewName(); }
    void FindInDataSet(TDataSet* dataSet, const QStringList& fields, const QString& defaultField) override
    {
        Calls << QStringLiteral("Find ") + dataSet->objectName() + QLatin1Char(' ') + fields.join(QLatin1Char(','))
                     + QLatin1Char(' ') + defaultField;
    }
    QStringList Calls;
};

// The product catalogue: the products opened.
struct TestProducts : ProductService {
    int EditProduct(QWidget*, int iARTNUM) override
    {
        Opened << iARTNUM;
        return 0;
    }
    QList<int> Opened;
};

// The archive: the histories and the additions to collections asked for,
// as "caption|kind|number|address" and "kind:numbers".
struct TestArchive : ArchiveStandIn {
    void ShowHistory(QWidget*, const QString& iCaption, const QString& iREFTYP, int iREFNUM, int iADRNUM) override
    {
        Calls << QStringLiteral("%1|%2|%3|%4").arg(iCaption, iREFTYP).arg(iREFNUM).arg(iADRNUM);
    }
    void AddRecordsToFolder(QWidget*, const QString& iREFTYP, const QList<int>& iNumbers) override
    {
        QStringList numbers;
        for (int n : iNumbers)
            numbers << QString::number(n);
        Calls << iREFTYP + QLatin1Char(':') + numbers.join(QLatin1Char(','));
    }
    QStringList Calls;
};

} // namespace KcTest
