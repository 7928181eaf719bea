/*
 * Sends a serial mail as one separate copy per recipient and records in the mail's own file which
 * copies have gone out. SendSerialMail drives it: it lists the recipients, loads a fresh copy for
 * each, fills in the placeholders from the address data and passes the copy to SendCopy.
 * Recipients are known by their position in the list, starting at 1, and these numbers are kept in
 * a header of the file. A send that broke off thus resumes with the recipients whose number is
 * absent, provided the recipient lists have not been changed in between.
 */
#include "mail/run/MailSerial.h"

#include "core/language/Global_Language.h"
#include "mail/run/MailRun.h"
#include "mail/run/MailRunLog.h"
#include "mail/store/EM_AddressLookup.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailMessage.h"
#include "mail/transport/SmtpClient.h"

#include <QFile>
#include <QSet>
#include <QTemporaryFile>

#include <stdexcept>

namespace MailRun {

namespace {

bool IsSerialTextPart(const TMailMessage& iMessage, int iIndex)
{
    if (!iMessage.IsTextPart(iIndex))
        return false;
    // Searched with contains, so a type followed by parameters matches too.
    const QString type = iMessage.PartMimeType(iIndex);
    return type.contains(QLatin1String("text/plain")) || type.contains(QLatin1String("text/html"));
}

// Looks only for an opening and a closing pair, not for a known name between them. Text such as "a
// << b >> c" therefore counts as well and makes the send look up every recipient's address. The
// second form is how the marks appear in HTML source.
bool HoldsPlaceholderMarks(const QString& iText)
{
    return (iText.contains(QLatin1String("<<")) && iText.contains(QLatin1String(">>")))
           || (iText.contains(QLatin1String("&lt;&lt;")) && iText.contains(QLatin1String("&gt;&gt;")));
}

// The recipient entries of To, CC and BCC in this order (decoded).
QStringList SerialRecipients(const TMailMessage& iMessage)
{
    // The order defines the numbers in the sent mark: with a in To, b in Cc and c in Bcc, they are
    // 1, 2 and 3. Changing it would make a half-sent mail skip the wrong people.
    QStringList entries;
    for (const char* list : {"To", "Cc", "Bcc"})
        for (const QString& entry : iMessage.AddressList(QString::fromLatin1(list)))
            entries << DecodeMailHeader(entry);
    return entries;
}

// Reads back what NumbersText wrote: "1, 3" splits into "1" and " 3", is trimmed and gives {1, 3}.
// Pieces that are not numbers are dropped.
QSet<int> SentNumbers(const TMailMessage& iMessage)
{
    QSet<int> numbers;
    for (const QString& part : iMessage.RawHeader(SerialSentHeaderName()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            numbers.insert(n);
    }
    return numbers;
}

QString NumbersText(const QSet<int>& iNumbers)
{
    // A QSet has no fixed order, so the numbers are sorted to give the same text for the same set.
    QList<int> sorted(iNumbers.begin(), iNumbers.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (int n : sorted)
        texts << QString::number(n);
    return texts.join(QStringLiteral(", "));
}

// The copy in a temporary file, streamed to the server from there.
void SendCopy(Mail::SmtpClient& iClient, const TMailMessage& iCopy, const QString& iEntry)
{
    QTemporaryFile file;
    if (!file.open())
        throw std::runtime_error(file.errorString().toStdString());
    // Opening served to create the file and its name; closing keeps it on disk so that SaveToFile
    // can write to it by name. It is deleted when this object goes out of scope, after the send
    // and after the reader declared below it has closed.
    file.close();
    iCopy.SaveToFile(file.fileName());
    QFile bytes(file.fileName());
    if (!bytes.open(QIODevice::ReadOnly))
        throw std::runtime_error(bytes.errorString().toStdString());
    // The envelope names this one recipient, whatever the address headers of the copy say.
    iClient.Send(CurrentMailAccount.ADDRES, {Mail::EnvelopeAddress(iEntry)}, bytes);
}

} // namespace

QString SerialSentHeaderName() { return QStringLiteral("kelmar-SerialSent"); }

bool IsSerialMail(const TMailMessage& iMessage)
{
    return iMessage.RawHeader(SerialMailHeaderName()).trimmed().compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// Runs parallel to SerialPlaceholderValues: the name at an index belongs to the value at the same
// index, so an entry must be added, moved or removed in both. The names are translated, so the
// placeholders recognised depend on the program's language.
QStringList SerialPlaceholderNames()
{
    QStringList names;
    for (const char* name : {"Anrede", "Anredeformel 1", "Anredeformel 2", "Anredeformel 3", "Anredeformel 4", "Firma",
                             "Vorname", "Nachname", "Titel", "Name 1", "Name 2", "Name 3"})
        names << TranslateText(QString::fromUtf8(name));
    return names;
}

QStringList SerialPlaceholderValues(const TAddressByMail& a)
{
    return {a.ANRTXT, a.ANF_01, a.ANF_02, a.ANF_03, a.ANF_04, a.FIRNAM,
            a.VORNAM, a.NACNAM, a.NAMTIT, a.NAM_01, a.NAM_02, a.NAM_03};
}

bool HasSerialPlaceholders(const TMailMessage& iMessage)
{
    for (int i = 0; i < iMessage.PartCount(); ++i)
        if (IsSerialTextPart(iMessage, i) && HoldsPlaceholderMarks(iMessage.PartText(i)))
            return true;
    return false;
}

// With untranslated names and NACNAM "Muster", both "<<Nachname>>" and "&lt;&lt;nachname&gt;&gt;"
// become "Muster". A name that is not in the list stays in the text with its marks.
QString ReplaceSerialPlaceholders(const QString& iText, const TAddressByMail& iAddress)
{
    const QStringList names = SerialPlaceholderNames();
    const QStringList values = SerialPlaceholderValues(iAddress);
    QString text = iText;
    for (const auto& [open, close] : {std::pair{QStringLiteral("<<"), QStringLiteral(">>")},
                                      std::pair{QStringLiteral("&lt;&lt;"), QStringLiteral("&gt;&gt;")}})
        for (qsizetype i = 0; i < names.size(); ++i)
            text.replace(open + names.at(i) + close, values.at(i), Qt::CaseInsensitive);
    return text;
}

// Meant for a single copy, never for the master: SendSerialMail saves the master back to the file,
// and one recipient's data would then reach everyone after.
void ExpandSerialMail(TMailMessage& ioMessage, const TAddressByMail& iAddress)
{
    for (int i = 0; i < ioMessage.PartCount(); ++i)
        if (IsSerialTextPart(ioMessage, i))
            ioMessage.SetPartText(i, ReplaceSerialPlaceholders(ioMessage.PartText(i), iAddress));
}

void SendSerialMail(Mail::SmtpClient& iClient, const QString& iPath)
{
    if (!QFile::exists(iPath))
        return;
    // The file itself carries the mark of the copies sent.
    TMailMessage master;
    master.LoadFromFile(iPath);
    const QStringList entries = SerialRecipients(master);
    // Without placeholders no address is looked up, so recipients who are not in the address data
    // can be sent to as well.
    const bool placeholders = HasSerialPlaceholders(master);
    QSet<int> sent = SentNumbers(master);
    const QString prefix = TranslateText(QStringLiteral("Serien E-Mail")) + QLatin1Char(' ')
                           + TranslateText(QStringLiteral("Nr."));
    for (int n = 1; n <= entries.size(); ++n) {
        if (sent.contains(n))
            continue;
        const QString& entry = entries.at(n - 1);
        const QString head = prefix + QLatin1Char(' ') + QString::number(n) + QStringLiteral(": ");
        TMailMessage copy;
        // Loaded anew for each recipient, so that every copy starts with its placeholders
        // unfilled. By the second copy the file already carries the sent mark, which is why that
        // header is taken out below.
        copy.LoadFromFile(iPath);
        StripContentTypeParameters(copy);
        copy.RemoveHeader(SerialSentHeaderName());
        copy.SetAddressList(QStringLiteral("To"), entry);
        // Cc and Bcc are emptied so that no recipient sees the others.
        copy.SetAddressList(QStringLiteral("Cc"), QString());
        copy.SetAddressList(QStringLiteral("Bcc"), QString());
        // Each copy is a message of its own (RFC 5322): its own id, of the
        // sender's domain, so that receivers that drop doubles by their id
        // keep every copy.
        const QStringList from = copy.AddressList(QStringLiteral("From"));
        copy.NewMessageId(from.isEmpty() ? CurrentMailAccount.ADDRES : Mail::EnvelopeAddress(from.first()));
        if (placeholders) {
            const TAddressByMail address = GetADRNUMfromEMAADR(entry);
            // The placeholders need exactly one matching address. With none or several, the
            // recipient gets an error line instead of a copy, and the loop goes on with the next
            // one.
            if (address.ADRCNT == 0) {
                AddMailLogLine(head + TranslateFormatValue(QStringLiteral("\"%s\" nicht gefunden"), entry), true);
                continue;
            }
            if (address.ADRCNT > 1) {
                AddMailLogLine(head + TranslateFormatValue(QStringLiteral("\"%s\" nicht eindeutig"), entry)
                                   + QStringLiteral(" (") + TranslateText(QStringLiteral("Nr.")) + QLatin1Char(' ')
                                   + address.ADRARR + QLatin1Char(')'),
                               true);
                continue;
            }
            ExpandSerialMail(copy, address);
        }
        AddMailLogLine(QStringLiteral("  ") + head + DecodeMailHeader(copy.AddressListText(QStringLiteral("To"))));
        try {
            SendCopy(iClient, copy, entry);
        } catch (...) {
            // Starts at n, so the recipient whose copy just failed is listed too. With four
            // entries, {1, 3} sent and a failure at 2, the line names the second and the fourth.
            QStringList waiting;
            for (int m = n; m <= entries.size(); ++m)
                if (!sent.contains(m))
                    waiting << entries.at(m - 1);
            AddMailLogLine(TranslateFormatValue(QStringLiteral("Die Serien E-Mail bleibt im Postausgang; "
                                                               "noch nicht gesendet an: %s"),
                                                waiting.join(QStringLiteral(", "))),
                           true);
            // Passed on after logging, so the loop ends here and the file keeps the mark of the
            // copies already sent.
            throw;
        }
        // The mark is saved after each copy, and only once Send has returned. If the third of five
        // copies fails, the file holds "1, 2" and the next run begins with 3; saving only at the
        // end would send the first two again.
        sent.insert(n);
        master.SetRawHeader(SerialSentHeaderName(), NumbersText(sent));
        master.SaveToFile(iPath);
    }
    // Every copy is out: the mail is filed without the mark.
    if (!sent.isEmpty()) {
        master.RemoveHeader(SerialSentHeaderName());
        master.SaveToFile(iPath);
    }
}

} // namespace MailRun
