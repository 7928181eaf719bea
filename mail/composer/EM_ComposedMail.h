#pragma once
// Building a composed mail and writing it into the local mail store: the
// message (headers folded and encoded by the MIME library, the UTF-8 text or
// HTML part first, the attachment parts behind it, return receipt, priority,
// serial-mail header), the message file in the mail folder and its index row;
// the checks before sending and the flags of the answered or forwarded mail.
#include "mail/window/EM_MailListData.h"

#include <QString>

class TMailMessage;

// What the composer's window holds when it stores.
struct TComposedMail {
    int EMANUM = -1;      // the chosen account, -1 none
    QString To;
    QString CC;
    QString BCC;
    QString Subject;
    int Priority = 2;     // 0 highest .. 4 lowest
    bool ReturnReceipt = false;
    bool SerialMail = false;
    bool Html = false;    // the format: the body is the document's body HTML
    QString Body;
};

// The composer's source: its mode and the message file it opened.
struct TComposerSource {
    TMailType Mode = TMailType::mtNew;
    QString Type = QStringLiteral("Local");
    QString FileName; // full path of the opened message file; empty for a new mail
};

// Builds the message from the window's values; the attachment parts the
// message holds stay, its text parts are replaced.
void BuildComposedMail(TMailMessage& ioMessage, const TComposedMail& iMail);
// Builds and writes the message: a new file in folder iEMAFOL with a new
// index row (and, unless a serial mail, every recipient into the address
// history), or over iFileName with its index row refreshed (iOverwrite).
// The index file is written at once. Returns the file name without folder.
// Throws when the file cannot be written.
QString StoreComposedMail(TMailMessage& ioMessage, const TComposedMail& iMail, const QString& iFileName, int iEMAFOL,
                          bool iOverwrite);
// "Senden": the recipients and subject checks (with their messages and
// question), the new file in the outbox, the question whether to delete an
// edited draft (only after the outbox file is written) and the answered or
// forwarded flag. Returns the new file name, empty when nothing was stored.
QString SendComposedMail(TMailMessage& ioMessage, const TComposedMail& iMail, const TComposerSource& iSource);
