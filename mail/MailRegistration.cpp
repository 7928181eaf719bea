#include "mail/MailRegistration.h"

#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/app/WorkingWindows.h"
#include "core/services/MailService.h"
#include "core/util/Globals.h"
#include "mail/run/MailRun.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_MailList.h"
#include "mail/window/EM_MailPicture.h"
#include "platform/ib/MemTable.h"

#include <QFileInfo>

namespace {

// The rows of the store's index (only the unread with iUnreadOnly); the
// index keeps its current row.
QList<TMailIndexEntry> IndexRows(TUN_MailLocal_Form& iStore, bool iUnreadOnly)
{
    QList<TMailIndexEntry> mails;
    TDataSet* index = iStore.dxMemFile;
    if (!index || !index->Active())
        return mails;
    TControlsOff off(index);
    const int recNo = index->RecNo();
    int position = 0;
    for (index->First(); !index->Eof(); index->Next(), ++position) {
        auto text = [index](const char* field) { return index->FieldByName(QLatin1String(field))->AsString(); };
        auto number = [index](const char* field) { return index->FieldByName(QLatin1String(field))->AsInteger(); };
        if (iUnreadOnly && text("EMAUNR") != QLatin1String("T"))
            continue;
        TMailIndexEntry mail;
        mail.Position = position;
        mail.EMAFIL = text("EMAFIL");
        mail.EMAFOL = number("EMAFOL");
        mail.EMAUNR = text("EMAUNR");
        mail.EMASUB = text("EMASUB");
        mail.EMAFRO = text("EMAFRO");
        mail.EMAREC = text("EMAREC");
        mail.EMACC = text("EMACC");
        mail.EMABCC = text("EMABCC");
        mail.EMADAT = index->FieldByName(QStringLiteral("EMADAT"))->AsDateTime();
        mail.EMABEW = number("EMABEW");
        mail.EMACOL = number("EMACOL");
        mail.EMAANT = text("EMAANT");
        mail.EMAWEI = text("EMAWEI");
        mails << mail;
    }
    if (recNo > 0)
        index->SetRecNo(recNo);
    return mails;
}

// The mail service as far as the local store and the send and receive run
// serve it; the composers keep the stand-in's answers until they are linked.
class LocalMailService : public MailStandIn {
public:
    void LoadMailParams() override
    {
        if (UN_MailLocal_Form)
            UN_MailLocal_Form->LoadMailParams();
    }
    void LoadMailDatabase() override
    {
        if (UN_MailLocal_Form)
            UN_MailLocal_Form->LoadMailDatabase();
    }
    bool ValidateMails(const QString& iEMAUNR) override
    {
        if (!UN_MailLocal_Form || MailFolder.isEmpty() || !QFileInfo(MailFolder).isDir())
            return false;
        UN_MailLocal_Form->ValidateMails(iEMAUNR);
        return true;
    }
    // The send and receive run.
    void InitMailIcon() override { MailRun::InitMailIcon(); }
    void ReceiveAndSendMails() override { MailRun::ReceiveAndSendMails(); }
    void ReceiveAndSendMailsForm() override { MailRun::ReceiveAndSendMailsForm(); }
    void InitMailAlarm() override { MailRun::InitMailAlarm(); }
    bool MailOutboxHasMails() override
    {
        if (!UN_MailLocal_Form)
            return false;
        TDataSet* index = UN_MailLocal_Form->dxMemFile;
        return index->Lookup(QStringLiteral("EMAFOL"), MailFolderNo::Outbox, QStringLiteral("EMAFIL")).isValid();
    }
    QList<TMailIndexEntry> UnreadMails() override
    {
        return UN_MailLocal_Form ? IndexRows(*UN_MailLocal_Form, true) : QList<TMailIndexEntry>();
    }
    QList<TMailIndexEntry> MailIndex() override
    {
        return UN_MailLocal_Form ? IndexRows(*UN_MailLocal_Form, false) : QList<TMailIndexEntry>();
    }
    void SaveMailDatabase() override
    {
        if (UN_MailLocal_Form)
            UN_MailLocal_Form->SaveMailDatabase();
    }
    // ShowMail: the composer's view mode keeps the stand-in's answer until the
    // composer is linked.
};

} // namespace

void RegisterMailSubsystem()
{
    RegisterServiceModule(QStringLiteral("TUN_MailLocal_Form"), [] {
        UN_MailLocal_Form = new TUN_MailLocal_Form();
        return UN_MailLocal_Form;
    });
    Services::Install(std::make_unique<LocalMailService>());
    InstallMailPictureViewer();
    RegisterWorkingWindow(QStringLiteral("EM_MailList"), [] { return new TEM_MailList_Form; });
    // After every send and receive run an open mail window shows what came in.
    MailRun::AfterMailRun = [] {
        if (auto* window = Start_Form ? qobject_cast<TEM_MailList_Form*>(Start_Form->GetChildForm()) : nullptr)
            window->LoadMailFolder(false, true, -1, true);
    };
}
