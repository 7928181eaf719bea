#pragma once
// E-mail: the local mail store, the send/receive run and the composers.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QObject;
class TForm;

// One row of the logged-in user's mail index as others read it.
struct TMailIndexEntry {
    int Position = 0; // the row's position in the index, from 0
    QString EMAFIL;   // message file name in the mail folder
    int EMAFOL = 0;   // folder number (6 "Gelöscht")
    QString EMAUNR;   // "T" unread
    QString EMASUB;
    QString EMAFRO;
    QString EMAREC;   // To, CC, BCC as the index keeps them
    QString EMACC;
    QString EMABCC;
    QDateTime EMADAT;
    int EMABEW = 0;
    int EMACOL = 0;   // colour label, 0 none
    QString EMAANT;   // "T" answered
    QString EMAWEI;   // "T" forwarded
};

class MailService {
public:
    virtual ~MailService() = default;
    virtual void InitMailIcon() = 0;
    virtual void LoadMailParams() = 0;
    virtual void LoadMailDatabase() = 0;
    virtual void ReceiveAndSendMails() = 0;
    virtual void ReceiveAndSendMailsForm() = 0;
    virtual void InitMailAlarm() = 0;
    // Checks the logged-in user's local mail store against its index and
    // reorganises it; new files are entered unread with iEMAUNR "T", read
    // with "F". False when there is no mail store to check (nothing ran).
    virtual bool ValidateMails(const QString& iEMAUNR) = 0;
    // The open mail composers, in the application's order.
    virtual QList<TForm*> MailComposers() = 0;
    // Whether the outbox holds a mail.
    virtual bool MailOutboxHasMails() = 0;
    // A new mail in the composer with the recipient lists (entries separated
    // by ";", the one separator of every list handed to the composer; an
    // entry may carry a name: "Name <address>"), subject and plain text;
    // modal or not.
    virtual void ShowNewMail(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                             const QString& text, bool modal) = 0;
    // The unread mails of the index (EMAUNR "T"), whatever their folder or
    // date, in the index's order.
    virtual QList<TMailIndexEntry> UnreadMails() = 0;
    // The index row of the message file; false when the index has none.
    virtual bool FindMail(const QString& iEMAFIL, TMailIndexEntry& oEntry) = 0;
    // The stored mail in the composer, read only (it is marked read).
    virtual void ViewMail(const QString& iEMAFIL) = 0;
    // Moves the mail of the index to the folder "Gelöscht" (6), saves the
    // index and recounts the unread mails of both folders; false when the
    // index has no such mail.
    virtual bool MoveMailToDeleted(const QString& iEMAFIL) = 0;
    // Every row of the index, in the index's order.
    virtual QList<TMailIndexEntry> MailIndex() = 0;
    // Writes the index to the mail folder.
    virtual void SaveMailDatabase() = 0;
};

// Until mail is installed: no store, no composer, an empty outbox; the
// store's check and the composer are not there (Services::NotInstalled).
class MailStandIn : public MailService {
public:
    void InitMailIcon() override {}
    void LoadMailParams() override {}
    void LoadMailDatabase() override {}
    void ReceiveAndSendMails() override {}
    void ReceiveAndSendMailsForm() override {}
    void InitMailAlarm() override {}
    bool ValidateMails(const QString& iEMAUNR) override;
    QList<TForm*> MailComposers() override { return {}; }
    bool MailOutboxHasMails() override { return false; }
    void ShowNewMail(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                     const QString& text, bool modal) override;
    QList<TMailIndexEntry> UnreadMails() override { return {}; }
    bool FindMail(const QString&, TMailIndexEntry&) override { return false; }
    void ViewMail(const QString& iEMAFIL) override;
    bool MoveMailToDeleted(const QString&) override { return false; }
    QList<TMailIndexEntry> MailIndex() override { return {}; }
    void SaveMailDatabase() override {}
};

namespace Services {
MailService& Mail();
std::unique_ptr<MailService> Install(std::unique_ptr<MailService> service);
// The windows that show mails follow every send and receive run: the mail
// engine calls MailRunFinished at the end of each run, which calls every
// listener whose owner still lives.
void ListenToMailRuns(QObject* iOwner, std::function<void()> iListener);
void MailRunFinished();
}
