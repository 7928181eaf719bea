/*
 * Composes a plain-text notice about an appointment and passes it to a mail program. The rows read
 * from the users table go into the composing function together with the facts of the appointment,
 * and its result goes to the sending function. An empty recipient field is the signal between the
 * last two: nothing is composed and nothing is sent.
 */
#include "organizer/calendar/CL_DateMail.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/services/MailService.h"
#include "core/settings/Global_Settings.h"
#include "platform/ib/IBSQL.h"
#include "platform/shell/Shell.h"

#include <QLocale>

namespace {

// Follows the default locale of the program, while the time in DateTimeText has a fixed 24-hour
// form.
QString ShortDate(const QDateTime& iValue) { return QLocale().toString(iValue.date(), QLocale::ShortFormat); }

QString DateTimeText(const QDateTime& iValue)
{
    return ShortDate(iValue) + QLatin1Char(' ') + iValue.time().toString(QStringLiteral("HH:mm"));
}

QString Caption(const char* iText) { return TranslateText(QString::fromUtf8(iText)) + QStringLiteral(": "); }

} // namespace

// Participants appear in the order of iUsers, not of iFacts, and one without a row there is left
// out. If ANNA changes an appointment of ANNA and BERT, the mail goes to BERT but its text names
// "ANNA,BERT".
TDateMail DateMail(const TDateMailFacts& iFacts, const QList<TDateMailUser>& iUsers, const QString& iUser)
{
    QStringList participants, recipients;
    for (const TDateMailUser& u : iUsers) {
        if (!iFacts.Participants.contains(u.SYSUSR))
            continue;
        participants << u.SYSUSR;
        if (u.SYSUSR != iUser && u.EMAADR.contains(QLatin1Char('@')) && u.INFREC)
            recipients << u.EMAADR.trimmed();
    }
    TDateMail mail;
    if (recipients.isEmpty())
        return mail;
    mail.To = recipients.join(QLatin1Char(';'));
    mail.Subject = TranslateText(iFacts.New ? QStringLiteral("Neuer Termin") : QString::fromUtf8("Termin geändert"));
    const QString crlf = QStringLiteral("\r\n");
    QString text = Caption("Erstellt von") + iUser + crlf + crlf;
    text += Caption("Betreff") + iFacts.Caption + crlf;
    text += Caption("Ort") + iFacts.Location + crlf + crlf;
    // The series test comes first, so an all-day series shows its start date and no end. In the
    // other cases Finish is printed as given; no day is taken off for an all-day appointment.
    if (iFacts.Series)
        text += TranslateText(QStringLiteral("Serie")) + crlf + Caption("Start") + ShortDate(iFacts.Start) + crlf + crlf;
    else if (iFacts.AllDay)
        text += Caption("Start") + ShortDate(iFacts.Start) + crlf + Caption("Ende") + ShortDate(iFacts.Finish) + crlf
                + crlf;
    else
        text += Caption("Start") + DateTimeText(iFacts.Start) + crlf + Caption("Ende") + DateTimeText(iFacts.Finish)
                + crlf + crlf;
    text += Caption("Interne Teilnehmer") + participants.join(QLatin1Char(',')) + crlf;
    text += Caption("Info") + crlf + iFacts.Notes;
    mail.Text = text;
    return mail;
}

// The names are trimmed because DateMail compares them exactly with the participants. Any INFREC
// other than "T", null included, counts as no.
QList<TDateMailUser> ReadDateMailUsers(IBTransaction* iTransaction)
{
    QList<TDateMailUser> users;
    for (const QVariantList& row :
         IBSQL::SelectRows(iTransaction, QStringLiteral("select SYSUSR, EMAADR, INFREC from T_UR00001 order by SYSUSR")))
        users << TDateMailUser{row.value(0).toString().trimmed(), row.value(1).toString(),
                               row.value(2).toString() == QLatin1String("T")};
    return users;
}

void SendDateMail(const TDateMail& iMail)
{
    if (iMail.To.isEmpty())
        return;
    if (SettingMailUseInternal) {
        Services::Mail().ShowNewMail(iMail.To, QString(), QString(), iMail.Subject, iMail.Text, true);
        return;
    }
    // A mailto link separates its recipients by commas.
    const QString to = iMail.To.split(QLatin1Char(';')).join(QLatin1Char(','));
    // A failed start of the mail program is reported to the user with the recipients; the function
    // itself returns nothing.
    if (!ShellOpenUrl(MailToUrl(to, iMail.Subject)))
        ShowMessage(TranslateFormatValue(QStringLiteral("\"%s\" konnte nicht geöffnet werden."), to));
}
