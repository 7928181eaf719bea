/*
 * Holds the rules of the mail composer apart from its widgets: which commands a mode offers, who
 * gets an answer, how an original is quoted, what a new mail starts with, which account sends, and
 * how typed lines break and addresses complete. Most functions work from their arguments alone,
 * apart from the translated captions. The two that query the database need an open transaction on
 * MainConnector and return an empty result without one. The rows they read are judged by separate
 * functions that need no database: PreferredRecipient picks the address, ChooseMailAccount the
 * account.
 */
#include "mail/composer/EM_MailEditData.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Address.h"
#include "core/settings/Global_Settings.h"
#include "core/settings/InputHistory.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBSecurityService.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

// --- entries -----------------------------------------------------------------

const QStringList& MailEditAllEntries()
{
    // The captions double as keys: MailEditEntries removes entries by exact text, so a caption
    // changed here alone would stay visible in modes that should hide it. The order here is the
    // order of every derived list.
    static const QStringList entries = {
        QStringLiteral("Senden"),
        QStringLiteral("Speichern"),
        QStringLiteral("Drucken"),
        QStringLiteral("Nachricht löschen"),
        QStringLiteral("Rechtschreibprüfung"),
        QStringLiteral("E-Mail Adressen prüfen"),
        QStringLiteral("Als Entwurf speichern"),
        QStringLiteral("Als Dokument anlegen"),
        QStringLiteral("Als Adresse anlegen"),
        QStringLiteral("Antworten"),
        QStringLiteral("Allen Antworten"),
        QStringLiteral("Weiterleiten"),
        QStringLiteral("Überarbeiten"),
        QStringLiteral("Senden und als Dokument anlegen"),
        QStringLiteral("Senden und als Dokument anlegen (Vertraulich)"),
    };
    return entries;
}

// The edit modes for drafts and the outbox do not count as views, so their mails keep the editing
// entries.
bool IsMailViewMode(TMailType iMode)
{
    return iMode == TMailType::mtView || iMode == TMailType::mtViewMail || iMode == TMailType::mtOpen;
}

bool IsMailReplyMode(TMailType iMode)
{
    return iMode == TMailType::mtRelay || iMode == TMailType::mtAnswer || iMode == TMailType::mtAnswerAll;
}

// Starts from the full list and only removes, so the order stays and removing an entry twice does
// no harm. Example mtOpen: the switch removes nothing, the view block takes sending, saving,
// checking and "Als Dokument anlegen", the next one "Nachricht löschen"; printing, "Als Adresse
// anlegen" and the four reply entries remain.
QStringList MailEditEntries(TMailType iMode)
{
    QStringList entries = MailEditAllEntries();
    // The names hold umlauts, so they must be read as UTF-8 to equal the entries; removeAll passes
    // silently over a name that is not in the list.
    const auto remove = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            entries.removeAll(QString::fromUtf8(name));
    };
    const char* const replies[] = {"Antworten", "Allen Antworten", "Weiterleiten", "Überarbeiten"};
    const auto removeReplies = [&] {
        for (const char* name : replies)
            entries.removeAll(QString::fromUtf8(name));
    };
    switch (iMode) {
    case TMailType::mtNew:
    case TMailType::mtCopy:
        removeReplies();
        remove({"Nachricht löschen", "Als Adresse anlegen", "Als Dokument anlegen", "Speichern"});
        break;
    case TMailType::mtEditDraft:
        removeReplies();
        remove({"Als Adresse anlegen", "Als Dokument anlegen"});
        break;
    // A mail of the outbox can be changed and saved, but all three sending entries go.
    case TMailType::mtEditOut:
        removeReplies();
        remove({"Als Adresse anlegen", "Als Dokument anlegen", "Senden und als Dokument anlegen",
                "Senden und als Dokument anlegen (Vertraulich)", "Senden"});
        break;
    default:
        break;
    }
    // Only mtView ends up with "Als Dokument anlegen": the modes that are no views lose it here,
    // the other two views in the next block.
    if (!IsMailViewMode(iMode))
        remove({"Als Dokument anlegen"});
    if (IsMailViewMode(iMode)) {
        remove({"Senden", "Speichern", "Als Entwurf speichern", "Rechtschreibprüfung", "E-Mail Adressen prüfen",
                "Senden und als Dokument anlegen", "Senden und als Dokument anlegen (Vertraulich)"});
        if (iMode != TMailType::mtView)
            remove({"Als Dokument anlegen"});
    }
    if (iMode == TMailType::mtOpen)
        remove({"Nachricht löschen"});
    // Unlike a new mail, an answer or forward keeps "Nachricht löschen" and "Als Adresse anlegen".
    if (IsMailReplyMode(iMode)) {
        removeReplies();
        remove({"Als Dokument anlegen", "Speichern"});
    }
    return entries;
}

// --- recipients --------------------------------------------------------------

QString MailAddressOf(const QString& iEntry)
{
    const qsizetype lt = iEntry.lastIndexOf(QLatin1Char('<'));
    const qsizetype gt = iEntry.lastIndexOf(QLatin1Char('>'));
    if (lt >= 0 && gt > lt)
        return iEntry.mid(lt + 1, gt - lt - 1).trimmed();
    return iEntry.trimmed();
}

// Own addresses are recognised by the bare address regardless of case, while the entries kept
// retain their display names. Blank entries are dropped, duplicates stay.
QString ForeignAddresses(const QStringList& iEntries, const QStringList& iOwnAddresses)
{
    QStringList own;
    for (const QString& address : iOwnAddresses)
        own << address.trimmed().toLower();
    QStringList foreign;
    for (const QString& entry : iEntries)
        if (!entry.trimmed().isEmpty() && !own.contains(MailAddressOf(entry).toLower()))
            foreign << entry.trimmed();
    // A comma also separates recipients, so one inside a quoted name would split that entry in
    // two. The replacement relies on leaving unquoted commas alone, as the list is already joined
    // with them.
    return ReplaceCharInQuotes(foreign.join(QStringLiteral(", ")), QLatin1Char(','), QLatin1Char(' '));
}

// The sender becomes a recipient list of one, so a comma in the quoted name needs the same
// treatment as in ForeignAddresses.
QString AnswerRecipient(const QString& iFrom) { return ReplaceCharInQuotes(iFrom, QLatin1Char(','), QLatin1Char(' ')); }

bool RecipientsAcceptable(const QString& iTo, const QString& iCC, const QString& iBCC)
{
    const QStringList lists = {iTo.trimmed(), iCC.trimmed(), iBCC.trimmed()};
    bool any = false;
    for (const QString& list : lists) {
        if (list.isEmpty())
            continue;
        if (!list.contains(QLatin1Char('@')))
            return false;
        any = true;
    }
    return any;
}

// --- quoting -----------------------------------------------------------------

bool QuoteShowsReplyTo(const TQuotedMail& iMail)
{
    // The reply address is worth showing only when it differs from the sender. A substring test is
    // used because ReplyTo may carry a display name around the address. With no sender address
    // known, any non-blank ReplyTo is shown.
    return !iMail.ReplyTo.trimmed().isEmpty()
        && !(!iMail.SenderAddress.trimmed().isEmpty()
             && iMail.ReplyTo.contains(iMail.SenderAddress.trimmed(), Qt::CaseInsensitive));
}

namespace {

QString DateText(const QDateTime& iDate) { return QLocale().toString(iDate, QLocale::ShortFormat); }

QStringList TextQuoteHeader(const TQuotedMail& iMail, const QString& iSignature)
{
    QStringList lines;
    // "\r\n" must come first in the pattern, or a Windows line end would count as two breaks and
    // add empty lines. The signature stays above the quote and gets no "> ".
    if (!iSignature.trimmed().isEmpty())
        lines << iSignature.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const QString q = QStringLiteral("> ");
    lines << QString()
          << q + QStringLiteral("----- ") + TranslateText(QStringLiteral("Ursprüngliche Nachricht"))
                 + QStringLiteral(" -----")
          << q + TranslateText(QStringLiteral("Von")) + QStringLiteral(": ") + iMail.From;
    if (QuoteShowsReplyTo(iMail))
        lines << q + QLatin1Char('[') + iMail.ReplyTo + QLatin1Char(']');
    // The two bare markers at the end set the header apart from the quoted text that QuotedText
    // appends.
    lines << q + TranslateText(QStringLiteral("An")) + QStringLiteral(": ") + iMail.To
          << q + TranslateText(QStringLiteral("Betreff")) + QStringLiteral(": ") + iMail.Subject
          << q + TranslateText(QStringLiteral("Gesendet")) + QStringLiteral(": ") + DateText(iMail.Date) << q << q;
    return lines;
}

const char* const QuoteFont = "<font face=\"Arial, Helvetica, sans-serif\" size=\"2\">";

// The value is plain text and is converted here with the flag false. The finished row later passes
// through TextToHTML again in QuotedHTML, then with true, so that its tags survive.
QString QuoteRow(const QString& iLabel, const QString& iValue)
{
    const QString font = QString::fromLatin1(QuoteFont);
    return QStringLiteral("<tr bgColor=\"#dddddd\">") + QStringLiteral("<td width=\"80\">") + font + QStringLiteral("<b>")
        + TranslateText(iLabel) + QStringLiteral("</b></font></td>") + QStringLiteral("<td>") + font
        + TextToHTML(iValue, false) + QStringLiteral("</font></td>") + QStringLiteral("</tr>");
}

} // namespace

// A line that was already quoted gains a level: "> Hallo" becomes "> > Hallo".
QStringList QuotedText(const TQuotedMail& iMail, const QString& iSignature, const QStringList& iLines)
{
    QStringList lines = TextQuoteHeader(iMail, iSignature);
    for (const QString& line : iLines)
        lines << QStringLiteral("> ") + line;
    return lines;
}

QString QuotedHTML(const TQuotedMail& iMail, const QString& iSignatureHTML, const QString& iHTML, const QString& iFont,
                   const QString& iSize)
{
    // The signature comes first in the user's font, then an outer table whose narrow grey cell
    // marks the quote and whose wide cell takes the header table and the original. The wide cell
    // is still open when the header ends.
    const QString font = QString::fromLatin1(QuoteFont);
    QStringList lines;
    lines << QStringLiteral("<body>")
          << QStringLiteral("<font face=\"") + iFont + QStringLiteral("\" size=\"") + iSize + QStringLiteral("\">");
    if (!iSignatureHTML.trimmed().isEmpty())
        lines << iSignatureHTML;
    lines << QStringLiteral("<br>") << QStringLiteral("<br>") << QStringLiteral("</font>")
          << QStringLiteral("<table cols=\"2\" border=\"0\" cellspacing=\"1\" cellpadding=\"1\" width=\"100%\" "
                            "style=\"padding-top:1px; padding-left:4px; padding-bottom:1px; padding-right:1px\">"
                            "<tbody><tr><td bgcolor=\"#aaaaaa\" width=\"5\">&nbsp;</td>")
          << QStringLiteral("<td>") + font
          << QStringLiteral("<table cols=\"2\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
                            "style=\"padding-top:1px; padding-left:4px; padding-bottom:1px; padding-right:1px\"><tbody>")
          << QStringLiteral("<tr bgColor=\"#aaaaaa\">")
          << QStringLiteral("<td colspan=\"2\">") + font + QStringLiteral("<b>")
                 + TranslateText(QStringLiteral("Ursprüngliche Nachricht")) + QStringLiteral("</b></font></td>")
          << QStringLiteral("</tr>") << QuoteRow(QStringLiteral("Von"), iMail.From);
    // The label cell stays blank so that the reply address reads as a second line of "Von".
    if (QuoteShowsReplyTo(iMail))
        lines << QStringLiteral("<tr bgColor=\"#dddddd\">") + QStringLiteral("<td width=\"80\">") + font
                     + QStringLiteral("</font>&nbsp;</td>") + QStringLiteral("<td>") + font + QLatin1Char('[')
                     + TextToHTML(iMail.ReplyTo, false) + QStringLiteral("]</font></td>") + QStringLiteral("</tr>");
    lines << QuoteRow(QStringLiteral("An"), iMail.To) << QuoteRow(QStringLiteral("Betreff"), iMail.Subject)
          << QuoteRow(QStringLiteral("Gesendet"), DateText(iMail.Date)) << QStringLiteral("</tbody></table><br>");
    // The frame's own lines pass the converter for their characters only.
    for (QString& line : lines)
        line = TextToHTML(line, true);
    // The original is appended after the loop, so its HTML is not converted. The closing tags
    // match the font, cell, row and outer table opened above; change both ends together.
    lines << iHTML << QStringLiteral("</font></td></tr></tbody></table></body>");
    return lines.join(QLatin1Char('\n'));
}

// --- a new mail --------------------------------------------------------------

TNewMailBodies NewMailBodies(const QString& iText, const QString& iSignatureText, const QString& iSignatureHTML,
                             bool iConfirm)
{
    // Text and HTML are built side by side, each with its own signature test, so one may carry a
    // signature and the other none. With text, the signature follows after an empty line; without,
    // it is the whole body. iConfirm suppresses signatures, so with no text both bodies stay
    // empty.
    TNewMailBodies bodies;
    if (!iText.isEmpty()) {
        bodies.Text = iText;
        bodies.HTML = TextToHTML(iText, false);
        if (!iConfirm && !iSignatureText.trimmed().isEmpty())
            bodies.Text += QStringLiteral("\r\n\r\n") + iSignatureText;
        if (!iConfirm && !iSignatureHTML.trimmed().isEmpty())
            bodies.HTML += QStringLiteral("<BR><BR>") + iSignatureHTML;
    } else if (!iConfirm) {
        bodies.Text = iSignatureText;
        bodies.HTML = iSignatureHTML;
    }
    return bodies;
}

// iHTMLBody must already be HTML, like the HTML body from NewMailBodies, because it is converted
// with the flag that keeps tags.
QStringList NewMailDocument(const QString& iHTMLBody, const QString& iFont, const QString& iSize)
{
    return {QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"),
            QStringLiteral("<html>"),
            QStringLiteral("<head>"),
            QStringLiteral("<meta http-equiv=Content-Type content=\"text/html; charset=unicode\">"),
            QStringLiteral("</head>"),
            QStringLiteral("<body>"),
            QStringLiteral("<font face=\"") + iFont + QStringLiteral("\" size=\"") + iSize + QStringLiteral("\">")
                + TextToHTML(iHTMLBody, true) + QStringLiteral("</font>"),
            QStringLiteral("</body>"),
            QStringLiteral("</html>")};
}

QString PreferredRecipient(int iELY_01, const QStringList& iEMA, const QString& iVORNAM, const QString& iNACNAM)
{
    // iELY_01 counts from 1: 3 picks the third address, while 0 or 7 fall back to the first. If
    // the picked address is blank the result is empty; the other addresses are not tried.
    const int index = iELY_01 >= 1 && iELY_01 <= 4 ? iELY_01 - 1 : 0;
    const QString address = index < iEMA.size() ? iEMA.at(index).trimmed() : QString();
    return address.isEmpty() ? QString() : CalcMailAddressWithName(address, iVORNAM, iNACNAM);
}

QString RecipientOfAddress(int iADRNUM)
{
    if (!MainConnector.Transaction)
        return QString();
    IBSQL q(MainConnector.Transaction);
    // PrivateFilterA is appended to the where clause as it stands, so nothing may follow that
    // condition here. The values below are read by position, so the column order must match them.
    q.SetSQL(QStringLiteral("select A.VORNAM, A.NACNAM, A.ELY_01, A.EMA_01, A.EMA_02, A.EMA_03, A.EMA_04"
                            " from T_AD00001 A where A.MANDAT = :MANDAT and A.ADRNUM = :ADRNUM")
             + PrivateFilterA);
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.SetParam(QStringLiteral("ADRNUM"), iADRNUM);
    q.ExecQuery();
    QString recipient;
    // No row, because the number is unknown or the filter excludes it, leaves the recipient empty.
    if (q.Next())
        recipient = PreferredRecipient(q.Value(2).toInt(),
                                       {q.Value(3).toString(), q.Value(4).toString(), q.Value(5).toString(),
                                        q.Value(6).toString()},
                                       q.Value(0).toString().trimmed(), q.Value(1).toString().trimmed());
    q.Close();
    return recipient;
}

// --- the sending account -----------------------------------------------------

std::vector<TMailAccountChoice> ReadMailAccounts(bool iActiveOnly)
{
    std::vector<TMailAccountChoice> accounts;
    if (!MainConnector.Transaction)
        return accounts;
    IBSQL q(MainConnector.Transaction);
    // Only accounts of the logged-in user are read. The sort by EMANUM matters to
    // ChooseMailAccount, which takes the first match and falls back to the first account.
    q.SetSQL(QStringLiteral("select EMANUM, CAPTIO, ADDRES, ISDEFA from T_UR00004 where SYSUSR = :SYSUSR")
             + (iActiveOnly ? QStringLiteral(" and ISACTI = 'T'") : QString()) + QStringLiteral(" order by EMANUM"));
    q.SetParam(QStringLiteral("SYSUSR"), IBAccountName(MainConnector.User));
    q.ExecQuery();
    while (q.Next())
        accounts.push_back({q.Value(0).toInt(), q.Value(1).toString().trimmed(), q.Value(2).toString().trimmed(),
                            q.Value(3).toString() == QLatin1String("T")});
    q.Close();
    return accounts;
}

int ChooseMailAccount(const std::vector<TMailAccountChoice>& iAccounts, const QString& iText)
{
    if (iAccounts.empty())
        return -1;
    const QString text = iText.trimmed().toLower();
    int defaultAccount = -1;
    int matching = -1;
    for (const TMailAccountChoice& account : iAccounts) {
        if (account.ISDEFA)
            defaultAccount = account.EMANUM;
        const QString address = account.ADDRES.trimmed().toLower();
        if (matching < 0 && !address.isEmpty() && text.contains(address))
            matching = account.EMANUM;
    }
    if (matching >= 0 && !text.isEmpty())
        return matching;
    if (defaultAccount >= 0)
        return defaultAccount;
    return iAccounts.front().EMANUM;
}

// --- attachments -------------------------------------------------------------

QString AttachmentSizeRefusal(const QString& iFileName, qint64 iBytes, const QString& iSetting)
{
    // An empty result means the file is accepted. A setting of "0" or one that is not numeric sets
    // no limit. The limit counts in units of 1048576 bytes and is inclusive: with "10", a file of
    // 10485760 bytes passes and one of 12582912 bytes, 12 MB, is refused.
    const QString setting = iSetting.trimmed();
    if (setting == QLatin1String("0") || !IsNumeric(setting))
        return QString();
    const double limit = setting.toDouble();
    const double size = double(iBytes) / 1048576.0;
    if (size <= limit)
        return QString();
    return TranslateFormat(QStringLiteral("Die Datei \"%s\" ist %.1f MB gross. Es sind aber max. %.1f MB erlaubt."),
                           {QFileInfo(iFileName).fileName(), size, limit});
}

QStringList StandardAttachmentList()
{
    QStringList files;
    for (const QString& file : MailStandardAttachments)
        if (!file.trimmed().isEmpty())
            files << file;
    return files;
}

// --- line breaking while typing ----------------------------------------------

TTypedBreak BreakTypedLine(const QString& iLine, int iCaret, QChar iChar, int iWidth)
{
    TTypedBreak result;
    const int n = int(iLine.size());
    // The line breaks only when it has already reached the width before the new character. Example
    // with width 10: "Hallo Welt", caret 10, typed "!" gives the line "Hallo ", the new line
    // "Welt!" and caret 5 in it.
    if (iWidth <= 0 || n < iWidth)
        return result;
    int trimmedEnd = n;
    while (trimmedEnd > 0 && iLine.at(trimmedEnd - 1) == QLatin1Char(' '))
        --trimmedEnd;
    // Typing inside the text never breaks the line; a caret among the trailing blanks still counts
    // as being at the end.
    if (iCaret < trimmedEnd)
        return result;
    // No word has to move down here. A typed blank is swallowed and opens an empty line, so that
    // the new line does not begin with a blank; another character becomes its first.
    if (iLine.endsWith(QLatin1Char(' '))) {
        result.Consumed = true;
        result.Line = iLine;
        result.NewLine = iChar == QLatin1Char(' ') ? QString() : QString(iChar);
        result.Caret = int(result.NewLine.size());
        return result;
    }
    // The break falls after the last blank or hyphen, which stays on the upper line. A single long
    // word has neither and runs on past the width.
    const qsizetype breakAt = std::max(iLine.lastIndexOf(QLatin1Char(' ')), iLine.lastIndexOf(QLatin1Char('-')));
    if (breakAt < 0)
        return result;
    result.Consumed = true;
    result.Line = iLine.left(breakAt + 1);
    result.NewLine = iLine.mid(breakAt + 1) + iChar;
    result.Caret = int(result.NewLine.size());
    return result;
}

// --- completion --------------------------------------------------------------

TAddressCompletion CompleteAddress(const QString& iText, int iCaret, const QStringList& iHistory)
{
    TAddressCompletion result;
    const int n = int(iText.size());
    if (n == 0 || iText.endsWith(QLatin1Char(',')) || iText.endsWith(QLatin1Char(';')))
        return result;
    int p = int(std::max(iText.lastIndexOf(QLatin1Char(',')), iText.lastIndexOf(QLatin1Char(';')))) + 1;
    while (p < n - 1 && iText.at(p) == QLatin1Char(' '))
        ++p;
    // The caret is in an earlier entry or just before the last one, so the user is not typing the
    // part that would be completed.
    if (iCaret <= p)
        return result;
    const QString entry = FindHistoryEntry(iHistory, iText.mid(p));
    if (entry.isEmpty())
        return result;
    result.Completed = true;
    result.Text = iText.left(p) + entry;
    result.Caret = iCaret;
    result.SelectionLength = std::max(0, int(result.Text.size()) - iCaret);
    return result;
}

// The mask keeps each part at two digits, so a value above 255 wraps instead of lengthening the
// text: 255, 128, 0 gives "#FF8000", and 256 gives "00".
QString HTMLColorText(int iRed, int iGreen, int iBlue)
{
    return QStringLiteral("#%1%2%3")
        .arg(iRed & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(iGreen & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(iBlue & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// --- serial mails ------------------------------------------------------------

QStringList SerialPlaceholderItems()
{
    // The words are translated on each call, so the placeholders follow the current language. The
    // parts in round brackets only explain what a name is made of; PlaceholderText cuts them off.
    const auto t = [](const char* text) { return TranslateText(QString::fromUtf8(text)); };
    const auto item = [&](const char* text) { return QStringLiteral("<<") + t(text) + QStringLiteral(">>"); };
    const QString plus = QStringLiteral(" + ");
    return {item("Anrede"),
            item("Anredeformel 1"),
            item("Anredeformel 2"),
            item("Anredeformel 3"),
            item("Anredeformel 4"),
            item("Firma"),
            item("Vorname"),
            item("Nachname"),
            item("Titel"),
            item("Name 1") + QStringLiteral(" (") + t("Titel") + plus + t("Vorname") + plus + t("Nachname")
                + QLatin1Char(')'),
            item("Name 2") + QStringLiteral(" (") + t("Vorname") + plus + t("Nachname") + QLatin1Char(')'),
            item("Name 3") + QStringLiteral(" (") + t("Titel") + plus + t("Nachname") + QLatin1Char(')')};
}

QString PlaceholderText(const QString& iItem)
{
    // Adding 2 keeps the closing ">>": "<<Name 2>> (Vorname + Nachname)" becomes "<<Name 2>>". An
    // item without ">>" is returned unchanged.
    const qsizetype end = iItem.indexOf(QStringLiteral(">>"));
    return end < 0 ? iItem : iItem.left(end + 2);
}
