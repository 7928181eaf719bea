/*
 * Puts the mail store, the mail run and the composers behind the MailService interface and hooks
 * them into the program. RegisterMailSubsystem hands over the factories of the service modules,
 * installs LocalMailService and fills the function variables through which stored, attached and
 * IMAP mails reach a composer. The service works on the store behind the global UN_MailLocal_Form;
 * where that pointer is tested and not set, a call does nothing or answers false or an empty list.
 * Reading and moving mails walks the store's index dxMemFile with the index's own cursor, so the
 * helpers remember the current record and go back to it.
 */
#include "mail/MailRegistration.h"

#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/app/WorkingWindows.h"
#include "core/services/MailService.h"
#include "core/services/Services.h"
#include "core/util/Globals.h"
#include "mail/composer/EM_MailEdit.h"
#include "mail/composer/UN_Office.h"
#include "mail/run/MailRun.h"
#include "mail/run/UN_MailIMAP.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_MailList.h"
#include "mail/window/EM_MailPicture.h"
#include "mail/window/EM_MoveType.h"
#include "platform/ib/MemTable.h"

#include <QApplication>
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
    // The position is counted in the loop header, so rows skipped below still count. With the rows
    // read, unread, unread and iUnreadOnly set, the entries get the positions 1 and 2, which are
    // places in the whole index and not in the returned list.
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
    // A record number of 0 or less means there was no current row to go back to; the cursor then
    // stays where the walk ended.
    if (recNo > 0)
        index->SetRecNo(recNo);
    return mails;
}

// The index row of the message file read into an entry; the index keeps
// its current row. False when the index has no such row.
bool FindIndexRow(TUN_MailLocal_Form& iStore, const QString& iEMAFIL, TMailIndexEntry& oEntry,
                  const std::function<void(TDataSet*)>& iChange = {})
{
    TDataSet* index = iStore.dxMemFile;
    if (!index || !index->Active() || iEMAFIL.isEmpty())
        return false;
    TControlsOff off(index);
    const int recNo = index->RecNo();
    bool found = false;
    int position = 0;
    for (index->First(); !index->Eof(); index->Next(), ++position) {
        // The walk ends at the first row with this file name, so a second row with the same name
        // would not be seen.
        if (index->FieldByName(QStringLiteral("EMAFIL"))->AsString() != iEMAFIL)
            continue;
        found = true;
        // The change runs while the cursor stands on the row and before the entry is filled, so
        // the entry shows the values after the change. A caller that needs an old value has to
        // read it inside iChange.
        if (iChange)
            iChange(index);
        oEntry.Position = position;
        oEntry.EMAFIL = iEMAFIL;
        oEntry.EMAFOL = index->FieldByName(QStringLiteral("EMAFOL"))->AsInteger();
        oEntry.EMAUNR = index->FieldByName(QStringLiteral("EMAUNR"))->AsString();
        oEntry.EMASUB = index->FieldByName(QStringLiteral("EMASUB"))->AsString();
        oEntry.EMAFRO = index->FieldByName(QStringLiteral("EMAFRO"))->AsString();
        oEntry.EMADAT = index->FieldByName(QStringLiteral("EMADAT"))->AsDateTime();
        oEntry.EMABEW = index->FieldByName(QStringLiteral("EMABEW"))->AsInteger();
        break;
    }
    if (recNo > 0)
        index->SetRecNo(recNo);
    return found;
}

// The mail service: the local store, the send and receive run and the
// composers.
class LocalMailService : public MailService {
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
        // Without a store or an existing mail folder nothing is checked. True therefore says only
        // that the check ran, not what it found.
        if (!UN_MailLocal_Form || MailFolder.isEmpty() || !QFileInfo(MailFolder).isDir())
            return false;
        UN_MailLocal_Form->ValidateMails(iEMAUNR);
        return true;
    }
    // The send and receive run.
    void InitMailIcon() override { MailRun::InitMailIcon(); }
    void ReceiveAndSendMails() override { MailRun::ReceiveAndSendMails(); }
    void ReceiveAndSendMailsForm() override { MailRun::StartReceiveAndSendMailsForm(); }
    void InitMailAlarm() override { MailRun::InitMailAlarm(); }
    bool MailOutboxHasMails() override
    {
        if (!UN_MailLocal_Form)
            return false;
        TDataSet* index = UN_MailLocal_Form->dxMemFile;
        // The file name looked up is not used; a valid value is the sign that at least one row
        // lies in the outbox folder.
        return index->Lookup(QStringLiteral("EMAFOL"), MailFolderNo::Outbox, QStringLiteral("EMAFIL")).isValid();
    }
    QList<TForm*> MailComposers() override { return TEM_MailEdit_Form::OpenComposers(); }
    void ShowNewMail(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                     const QString& text, bool modal) override
    {
        OpenNewMail(to, cc, bcc, subject, text, modal);
    }
    QList<TMailIndexEntry> UnreadMails() override
    {
        return UN_MailLocal_Form ? IndexRows(*UN_MailLocal_Form, true) : QList<TMailIndexEntry>();
    }
    bool FindMail(const QString& iEMAFIL, TMailIndexEntry& oEntry) override
    {
        return UN_MailLocal_Form && FindIndexRow(*UN_MailLocal_Form, iEMAFIL, oEntry);
    }
    void ViewMail(const QString& iEMAFIL) override
    {
        // The composer is reached through the variable that RegisterMailSubsystem fills, so the
        // registration has to run before a mail can be viewed.
        if (!OpenStoredMailInComposer)
            Services::NotInstalled("OpenStoredMailInComposer");
        OpenStoredMailInComposer(TMailType::mtView, TUN_MailLocal_Form::MailFilePath(iEMAFIL));
    }
    bool MoveMailToDeleted(const QString& iEMAFIL) override
    {
        if (!UN_MailLocal_Form)
            return false;
        // The old folder is read in the callback before the edit, because FindIndexRow fills the
        // entry only afterwards, when EMAFOL already names the deleted folder.
        int oldFolder = -1;
        TMailIndexEntry entry;
        if (!FindIndexRow(*UN_MailLocal_Form, iEMAFIL, entry, [&oldFolder](TDataSet* index) {
                oldFolder = index->FieldByName(QStringLiteral("EMAFOL"))->AsInteger();
                // A mail that is already deleted is not posted again; the test after the search
                // then reports success without saving or counting.
                if (oldFolder == MailFolderNo::Deleted)
                    return;
                index->Edit();
                index->FieldByName(QStringLiteral("EMAFOL"))->SetValue(MailFolderNo::Deleted);
                index->Post();
            }))
            return false;
        if (oldFolder == MailFolderNo::Deleted)
            return true;
        // The callback changed only the index in memory, so the store is saved here. Both unread
        // counts are renewed because one folder lost the mail and the other gained it.
        UN_MailLocal_Form->SaveMailDatabase();
        UN_MailLocal_Form->UpdateFolderUnread(oldFolder);
        UN_MailLocal_Form->UpdateFolderUnread(MailFolderNo::Deleted);
        return true;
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
};

} // namespace

void RegisterMailSubsystem()
{
    // Each factory sets the global pointer as well as returning the object. LocalMailService looks
    // only at the pointer, so a module that was returned but not assigned would count as missing.
    RegisterServiceModule(QStringLiteral("TUN_MailLocal_Form"), [] {
        UN_MailLocal_Form = new TUN_MailLocal_Form();
        return UN_MailLocal_Form;
    });
    RegisterServiceModule(QStringLiteral("TUN_MailIMAP_Form"), [] {
        UN_MailIMAP_Form = new TUN_MailIMAP_Form();
        return UN_MailIMAP_Form;
    });
    RegisterServiceModule(QStringLiteral("TUN_Office_Form"), [] {
        UN_Office_Form = new TUN_Office_Form();
        return UN_Office_Form;
    });
    // The IMAP moves ask "Verschieben/kopieren" through the window's dialog.
    AskMailMoveType = []() -> std::optional<int> {
        RunDialog(EM_MoveType_Form, QApplication::activeWindow());
        // An empty result stands for a dialog left without OK, which lets the caller tell a
        // cancelled move from a chosen type.
        if (LastDialogResult == DialogResult::OK)
            return SelectedMoveType;
        return std::nullopt;
    };
    Services::Install(std::make_unique<LocalMailService>());
    InstallMailPictureViewer();
    // Stored mails open in a new composer: from the mail window and as a
    // mail attached to a mail.
    OpenStoredMailInComposer = [](TMailType iMode, const QString& iFileName) { OpenMailFile(iMode, iFileName); };
    // An attached mail opens with the fixed mode mtOpen, while the stored mails above pass on the
    // mode their caller chose.
    OpenMailFileInComposer = [](const QString& iFileName) { OpenMailFile(TMailType::mtOpen, iFileName); };
    OpenImapMailInComposer = [](TMailType iMode, const QString& iEMAFIL, int iEMANUM, const QString& iEMAPAT) {
        OpenImapMail(iMode, iEMAFIL, iEMANUM, iEMAPAT);
    };
    RegisterWorkingWindow(QStringLiteral("EM_MailList"), [] { return new TEM_MailList_Form; });
    // After every send and receive run an open mail window shows what came in.
    MailRun::AfterMailRun = [] {
        // The cast gives null when the main window shows some other child form; then there is
        // nothing to reload.
        if (auto* window = Start_Form ? qobject_cast<TEM_MailList_Form*>(Start_Form->GetChildForm()) : nullptr) {
            window->LoadMailFolder(false, true, -1, true);
            window->ExpandFolderWithUnread();
        }
        // Reported after each run, whether or not a mail window was open, and after the window has
        // been reloaded.
        Services::MailRunFinished();
    };
}
