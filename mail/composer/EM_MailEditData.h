#pragma once
// The composer's rules as plain functions: the entries each mode offers, the
// recipients of an answer to all, the quote header and frame, the new mail's
// bodies, the choice of the sending account, the attachment size limit, the
// line breaking while typing, the completion of recipients and the checks
// before sending. The window (EM_MailEdit) only applies them.
#include "mail/window/EM_MailListData.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// --- the bottom buttons and the menu "Extras"

// Every entry in its fixed order: "Senden", "Speichern", then the menu.
const QStringList& MailEditAllEntries();
// The entries present in the mode, in the order of MailEditAllEntries.
QStringList MailEditEntries(TMailType iMode);
// The read-only views: mtView, mtViewMail, mtOpen.
bool IsMailViewMode(TMailType iMode);
// An answer or forward: mtRelay, mtAnswer, mtAnswerAll.
bool IsMailReplyMode(TMailType iMode);

// --- recipients

// The bare address of an entry ("Name <a@b>" or "a@b"), trimmed.
QString MailAddressOf(const QString& iEntry);
// The entries whose address is none of the own addresses (compared in lower
// case), joined by ", ", a comma inside double quotes turned into a blank.
QString ForeignAddresses(const QStringList& iEntries, const QStringList& iOwnAddresses);
// "An:" of an answer: the sender text, a comma inside double quotes turned
// into a blank.
QString AnswerRecipient(const QString& iFrom);
// Whether the three lists may be sent: at least one not blank, and each one
// that is not blank holds an "@".
bool RecipientsAcceptable(const QString& iTo, const QString& iCC, const QString& iBCC);

// --- quoting

struct TQuotedMail {
    QString From;          // the sender text (GetMailFrom)
    QString SenderAddress; // the sender's decoded address
    QString ReplyTo;       // the decoded Reply-To list
    QString To;            // the decoded To list
    QString Subject;       // decoded
    QDateTime Date;
};

// Whether the quote shows the Reply-To: it is not empty and does not hold
// the sender's address (without regard to letter case).
bool QuoteShowsReplyTo(const TQuotedMail& iMail);
// The text of an answer or forward: the signature (when not blank), an empty
// line, the quote header and every line of the mail prefixed with "> ".
QStringList QuotedText(const TQuotedMail& iMail, const QString& iSignature, const QStringList& iLines);
// The HTML of an answer or forward: the signature in the font of the
// settings, then the quote frame around the mail's HTML.
QString QuotedHTML(const TQuotedMail& iMail, const QString& iSignatureHTML, const QString& iHTML,
                   const QString& iFont, const QString& iSize);

// --- a new mail

struct TNewMailBodies {
    QString Text;
    QString HTML;
};
// The bodies of a new mail with the preset text: the signatures appended
// behind two line breaks unless it is a return receipt (iConfirm).
TNewMailBodies NewMailBodies(const QString& iText, const QString& iSignatureText, const QString& iSignatureHTML,
                             bool iConfirm);
// The HTML document of a new mail: the body inside a font element of the
// font and size of the settings.
QStringList NewMailDocument(const QString& iHTMLBody, const QString& iFont, const QString& iSize);
// The recipient text of one address row: the preferred address (ELY_01 1 to
// 4, else EMA_01) with first and last name; empty when it is blank.
QString PreferredRecipient(int iELY_01, const QStringList& iEMA, const QString& iVORNAM, const QString& iNACNAM);
// The same read from the database for the address number (visible to the
// logged-in user within the tenant); empty when there is none.
QString RecipientOfAddress(int iADRNUM);

// --- the sending account

struct TMailAccountChoice {
    int EMANUM = 0;
    QString CAPTIO;
    QString ADDRES;
    bool ISDEFA = false;
};
// The logged-in user's accounts (only the active ones when asked), by number.
std::vector<TMailAccountChoice> ReadMailAccounts(bool iActiveOnly);
// The account for the text: the first whose address occurs in the text
// (trimmed, lower case), else the last default account, else the first; -1
// without accounts.
int ChooseMailAccount(const std::vector<TMailAccountChoice>& iAccounts, const QString& iText);

// --- attachments

// The refusal of a file of iBytes under the limit setting (megabytes as
// text; "0" or a text that is no whole number: no limit); empty when the
// file is accepted.
QString AttachmentSizeRefusal(const QString& iFileName, qint64 iBytes, const QString& iSetting);
// The configured standard attachments that are not blank, in order.
QStringList StandardAttachmentList();

// --- line breaking while typing

struct TTypedBreak {
    bool Consumed = false; // the key was handled: the lines below replace L
    QString Line;          // L afterwards
    QString NewLine;       // the new line below L
    int Caret = 0;         // the caret's column in the new line
};
// A printable character typed at column iCaret of the line with the width
// iWidth (above 0).
TTypedBreak BreakTypedLine(const QString& iLine, int iCaret, QChar iChar, int iWidth);

// --- completion of recipients

struct TAddressCompletion {
    bool Completed = false;
    QString Text;
    int Caret = 0;           // the caret stays where it was
    int SelectionLength = 0; // the completed remainder behind the caret
};
TAddressCompletion CompleteAddress(const QString& iText, int iCaret, const QStringList& iHistory);

// --- HTML commands

// The value of "ForeColor": "#" and red, green, blue as two upper-case
// hexadecimal digits each.
QString HTMLColorText(int iRed, int iGreen, int iBlue);

// --- serial mails

// The placeholder entries of the menu "Serien E-Mail" (12, translated).
QStringList SerialPlaceholderItems();
// The text an entry inserts: the entry up to its first ">>".
QString PlaceholderText(const QString& iItem);
