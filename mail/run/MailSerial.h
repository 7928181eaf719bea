#pragma once
// Serial mails of the outbox: one copy per recipient entry (To, CC, BCC in
// this order), alone in To, its placeholders filled from the one address the
// address book holds for the entry's e-mail.
//
// The outbox file keeps which copies went out (the header named by
// SerialSentHeaderName, the entry numbers): a run that stops half-way sends
// only the remaining copies next time and never a second copy to a
// recipient who got one.
#include <QString>
#include <QStringList>

class TMailMessage;
struct TAddressByMail;
namespace Mail {
class SmtpClient;
}

namespace MailRun {

// The header of the outbox file that lists the entry numbers already sent.
QString SerialSentHeaderName();

// Whether the message is a serial mail (its header is "yes" in any case).
bool IsSerialMail(const TMailMessage& iMessage);

// The twelve placeholder names in their order, translated.
QStringList SerialPlaceholderNames();
// The values of an address for the names, in the same order.
QStringList SerialPlaceholderValues(const TAddressByMail& iAddress);

// Whether a text part (plain or HTML) holds "<<" and ">>", or both in their
// entity form.
bool HasSerialPlaceholders(const TMailMessage& iMessage);
// The text with every "<<name>>" (then every "&lt;&lt;name&gt;&gt;") of the
// twelve names replaced by the address's value, names compared without
// regard to case.
QString ReplaceSerialPlaceholders(const QString& iText, const TAddressByMail& iAddress);
// The same in every plain or HTML text part of the message.
void ExpandSerialMail(TMailMessage& ioMessage, const TAddressByMail& iAddress);

// Sends the copies of the serial mail in the file over the open connection
// (the account's address as sender). Recipients that do not match exactly
// one address get no copy and an error line. Returns normally when every
// copy to be sent went out (the sent mark is then removed from the file);
// a failing copy logs the recipients still waiting and throws.
void SendSerialMail(Mail::SmtpClient& iClient, const QString& iPath);

} // namespace MailRun
