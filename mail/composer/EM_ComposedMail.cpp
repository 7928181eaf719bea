/*
 * Turns the composer's input into a stored mail and brings the mail index up to date.
 * SendComposedMail checks the input, has StoreComposedMail put the mail into the outbox, and only
 * then touches the draft or the mail being answered. StoreComposedMail in turn lets
 * BuildComposedMail fill the message before it writes the file and the index row. The functions
 * from storing onwards work on the global UN_MailLocal_Form, which must exist by then.
 */
#include "mail/composer/EM_ComposedMail.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/settings/InputHistory.h"
#include "core/util/FileHelpers.h"
#include "mail/composer/EM_MailEditData.h"
#include "mail/run/MailRun.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"

#include <QDateTime>
#include <QFileInfo>
#include <exception>

// Sets body and headers on a message the caller owns, and can run again on the same message when a
// mail is stored once more.
void BuildComposedMail(TMailMessage& ioMessage, const TComposedMail& iMail)
{
    ioMessage.ComposeBody(iMail.Html ? QStringLiteral("text/html") : QStringLiteral("text/plain"),
                          iMail.Html ? TextToHTML(iMail.Body, true) : iMail.Body);
    // Stays empty when no account has the number EMANUM. From and Reply-To are then not touched,
    // and no read receipt is requested.
    QString address;
    for (const TMailAccountChoice& account : ReadMailAccounts(false))
        if (account.EMANUM == iMail.EMANUM)
            address = account.ADDRES;
    if (!address.isEmpty()) {
        ioMessage.SetFrom(MailSenderName, address);
        ioMessage.SetAddressList(QStringLiteral("Reply-To"), address);
    }
    ioMessage.SetAddressList(QStringLiteral("To"), iMail.To);
    ioMessage.SetAddressList(QStringLiteral("Cc"), iMail.CC);
    ioMessage.SetAddressList(QStringLiteral("Bcc"), iMail.BCC);
    ioMessage.SetSubject(iMail.Subject);
    ioMessage.SetDate(QDateTime::currentDateTime());
    // Every mail carries its own id, as receiving programs expect.
    ioMessage.NewMessageId(address);
    ioMessage.SetPriority(iMail.Priority);
    // The receipt address is taken from the From header, so this must come after SetFrom.
    if (iMail.ReturnReceipt && !address.isEmpty())
        ioMessage.SetRawHeader(QStringLiteral("Disposition-Notification-To"),
                               DecodeMailHeader(ioMessage.AddressListText(QStringLiteral("From"))));
    // The mark is removed first and set again only when wanted, so a message stored earlier as a
    // serial mail does not keep it after the option was turned off.
    TUN_MailLocal_Form::DeleteSerialMailHeader(ioMessage);
    if (iMail.SerialMail)
        ioMessage.SetRawHeader(SerialMailHeaderName(), QStringLiteral("yes"));
}

// A new mail gets a fresh file name and a row in folder iEMAFOL, and iFileName is not used. When
// overwriting, the mail keeps its file and iEMAFOL has no effect. Errors are not caught here;
// SendComposedMail relies on them reaching it.
QString StoreComposedMail(TMailMessage& ioMessage, const TComposedMail& iMail, const QString& iFileName, int iEMAFOL,
                          bool iOverwrite)
{
    BuildComposedMail(ioMessage, iMail);
    QString name;
    if (!iOverwrite) {
        name = NewMailFileName();
        const QString path = TUN_MailLocal_Form::MailFilePath(name);
        // The file is written before the index row, so a failed save that throws leaves no row
        // pointing to a missing file.
        ioMessage.SaveToFile(path);
        UN_MailLocal_Form->SaveMailToDatabase(ioMessage, path, name, iEMAFOL, QStringLiteral("F"), 0, 0,
                                              QStringLiteral("F"), QStringLiteral("F"), -1);
        // Only a newly stored mail that is not a serial mail adds its recipients to the input
        // history; overwriting a file adds none.
        if (!iMail.SerialMail)
            for (const char* list : {"To", "Cc", "Bcc"})
                for (const QString& entry : ioMessage.AddressList(QString::fromLatin1(list))) {
                    const QString text = DecodeMailHeader(entry);
                    AddAddressHistory(MailAddressOf(text), text);
                }
    } else {
        // The index is given the bare file name, while saving needs the full path.
        name = QFileInfo(iFileName).fileName();
        ioMessage.SaveToFile(iFileName);
        UN_MailLocal_Form->UpdateMailIndexRow(ioMessage, iFileName, name);
    }
    // The index is written at once: a crash afterwards neither loses the
    // mail's row nor lets the next check take the file for a received mail.
    UN_MailLocal_Form->SaveMailDatabase();
    return name;
}

// Returns the file name of the mail in the outbox, or an empty string when the recipients are
// refused, the user declines or storing fails. The checks come first, so a refused mail changes
// neither files nor index.
QString SendComposedMail(TMailMessage& ioMessage, const TComposedMail& iMail, const TComposerSource& iSource)
{
    if (!RecipientsAcceptable(iMail.To, iMail.CC, iMail.BCC)) {
        ShowMessage(TranslateText(QStringLiteral("Leere oder fehlerhafte E-Mail Adresse.")));
        return QString();
    }
    if (iMail.Subject.isEmpty()
        && !AskYesNo(TranslateText(QStringLiteral("Betreff ist leer, trotzdem senden?")),
                     TranslateText(QStringLiteral("Frage"))))
        return QString();
    QString name;
    try {
        // An edited draft is also stored as a new outbox file, so the draft remains intact if this
        // step fails.
        name = StoreComposedMail(ioMessage, iMail, QString(), MailFolderNo::Outbox, false);
    } catch (const std::exception&) {
        ShowMessage(TranslateText(QStringLiteral("Die E-Mail kann nicht gespeichert werden.")) + QStringLiteral("\r\n")
                    + TranslateText(QStringLiteral("Evtl. ist eine Anlage im Hintergrund geöffnet bzw. gesperrt.")));
        return QString();
    }
    // Empty for a mail without a source file; the draft question below is then not asked.
    const QString source = QFileInfo(iSource.FileName).fileName();
    bool changed = false;
    // The draft goes only now that the outbox holds the mail.
    if (iSource.Mode == TMailType::mtEditDraft && !source.isEmpty()
        && AskYesNo(TranslateText(QStringLiteral("Aus \"Entwürfe\" löschen?")),
                    TranslateText(QStringLiteral("Bestätigung"))))
        changed = UN_MailLocal_Form->DeleteMail(source);
    if (iSource.Type == QLatin1String("Local")) {
        if (iSource.Mode == TMailType::mtAnswer || iSource.Mode == TMailType::mtAnswerAll)
            changed = UN_MailLocal_Form->SetMailIndexFlag(source, QStringLiteral("EMAANT")) || changed;
        else if (iSource.Mode == TMailType::mtRelay)
            changed = UN_MailLocal_Form->SetMailIndexFlag(source, QStringLiteral("EMAWEI")) || changed;
    }
    // StoreComposedMail wrote the index before the draft was deleted or the flag set, so these
    // later changes need a save of their own.
    if (changed)
        UN_MailLocal_Form->SaveMailDatabase();
    // Without an account the mail would wait in the outbox unnoticed.
    if (!MailRun::HasMailAccount())
        ShowMessage(TranslateText(QStringLiteral(
                        "Die E-Mail liegt im Ausgang und wird versendet, sobald ein E-Mail Konto eingerichtet ist."))
                    + QStringLiteral("\r\n") + MailRun::NoMailAccountText());
    return name;
}
