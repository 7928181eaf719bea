/*
 * Conducts a POP3 session over a MailSocket, strictly one command and its whole reply at a time,
 * since anything left unread would be taken for the next answer. Open comes first: it connects,
 * secures the channel where asked and logs in, and it stores the account whose host the error
 * texts name. Command treats every reply but +OK as the end of the session, whereas Optional
 * reports -ERR as false and keeps the session open. Listings are collected in memory, while
 * messages and headers stream line by line into the caller's device.
 */
#include "mail/transport/Pop3Client.h"

#include "core/language/Global_Language.h"

#include <QIODevice>

namespace Mail {

void Pop3Client::Fail(const QString& iText)
{
    m_socket.Close();
    throw MailError(iText);
}

QByteArray Pop3Client::Command(const QByteArray& iLine, const QString& iWhat, bool iLogin)
{
    // An empty iLine sends nothing and only reads, which is how Open takes the server's greeting.
    if (!iLine.isEmpty())
        m_socket.Write(iLine + "\r\n");
    const QByteArray reply = m_socket.ReadLine();
    if (reply.startsWith("+OK"))
        return reply;
    // The text quotes iWhat and the reply, not iLine, which holds the password during PASS.
    const QString text = ReplyText(iWhat, reply);
    // A mailbox in use or a fault of the server (RFC 2449, 3206) is no word
    // on the password.
    if (iLogin && reply.startsWith("-ERR") && !reply.contains("[IN-USE]") && !reply.contains("[SYS/")) {
        m_socket.Close();
        throw MailLoginRefused(text);
    }
    Fail(text);
}

QString Pop3Client::ReplyText(const QString& iWhat, const QByteArray& iReply) const
{
    return TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s\""),
                           {iWhat, m_account.Host, QString::fromUtf8(iReply.left(300))});
}

void Pop3Client::Open(const Pop3Account& iAccount)
{
    m_account = iAccount;
    m_socket.Connect(iAccount.Host, iAccount.Port, iAccount.Tls == TlsMode::Implicit, iAccount.ConnectTimeoutMs);
    Command({}, TranslateText(QStringLiteral("Verbindungsaufbau")));
    if (iAccount.Tls == TlsMode::Explicit || iAccount.Tls == TlsMode::Require) {
        // Sent without Command so that a refusal gets its own explanation. Fail throws, so USER
        // and PASS below are not reached unless StartTls has succeeded.
        m_socket.Write("STLS\r\n");
        const QByteArray reply = m_socket.ReadLine();
        if (!reply.startsWith("+OK"))
            Fail(TranslateFormat(QStringLiteral("Der Server %s bietet keine verschlüsselte Verbindung (STLS) an; "
                                                "ohne sie werden Benutzer und Passwort nicht gesendet."),
                                 {iAccount.Host}));
        m_socket.StartTls();
    }
    const QString what = TranslateText(QStringLiteral("Anmeldung"));
    Command("USER " + iAccount.User.toUtf8(), what, true);
    Command("PASS " + iAccount.Password.toUtf8(), what, true);
}

int Pop3Client::Stat(qint64* oSize)
{
    // "+OK 3 5120" gives 3 messages and 5120 bytes; a missing word reads as 0 because value()
    // returns an empty array.
    const QList<QByteArray> words = Command("STAT", QStringLiteral("STAT")).split(' ');
    if (oSize)
        *oSize = words.value(2).toLongLong();
    return words.value(1).toInt();
}

QList<QByteArray> Pop3Client::ReadMultiLine()
{
    QList<QByteArray> lines;
    for (;;) {
        QByteArray line = m_socket.ReadLine();
        // The end is tested before the stuffed dot is removed; the other way round, a content line
        // sent as ".." would become "." and end the list early.
        if (line == ".")
            return lines;
        if (line.startsWith('.'))
            line.remove(0, 1);
        lines << line;
    }
}

bool Pop3Client::Optional(const QByteArray& iLine, QByteArray* oReply)
{
    m_socket.Write(iLine + "\r\n");
    const QByteArray reply = m_socket.ReadLine();
    if (oReply)
        *oReply = reply;
    if (reply.startsWith("+OK"))
        return true;
    if (reply.startsWith("-ERR"))
        return false;
    Fail(ReplyText(QString::fromLatin1(iLine.left(4)), reply));
}

QList<Pop3Entry> Pop3Client::Uidl()
{
    QList<Pop3Entry> entries;
    // A server without UIDL gives an empty list, the same result as an empty mailbox.
    if (!Optional("UIDL"))
        return entries;
    for (const QByteArray& line : ReadMultiLine()) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() >= 2)
            entries.append({w.at(0).toInt(), QString::fromLatin1(w.at(1)), 0});
    }
    return entries;
}

QList<Pop3Entry> Pop3Client::List()
{
    Command("LIST", QStringLiteral("LIST"));
    QList<Pop3Entry> entries;
    for (const QByteArray& line : ReadMultiLine()) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() >= 2)
            entries.append({w.at(0).toInt(), QString(), w.at(1).toLongLong()});
    }
    return entries;
}

namespace {
// A refusal that says the message is gone (another client deleted it since
// the session began, or it is not there at all), as the servers word it:
// "deleted", "expunged" (Dovecot), "no such message" (RFC 1939).
bool SaysDeleted(const QByteArray& iReply)
{
    const QByteArray reply = iReply.toLower();
    return reply.contains("delete") || reply.contains("expunge") || reply.contains("no such message");
}
} // namespace

void Pop3Client::Retrieve(int iNumber, QIODevice& iOut)
{
    QByteArray reply;
    // On refusal no data follows, so throwing here leaves the connection ready for the next
    // command and iOut untouched.
    if (!Optional("RETR " + QByteArray::number(iNumber), &reply))
        throw MailMessageRefused(ReplyText(QStringLiteral("RETR"), reply), SaysDeleted(reply));
    ReadData(iOut);
}

bool Pop3Client::Headers(int iNumber, QIODevice& iOut)
{
    if (!Optional("TOP " + QByteArray::number(iNumber) + " 0"))
        return false;
    ReadData(iOut);
    return true;
}

void Pop3Client::ReadData(QIODevice& iOut)
{
    bool lineStart = true;
    for (;;) {
        QByteArray line = m_socket.ReadLine();
        const bool continues = m_socket.LineContinues();
        // Dots have their special meaning only at the start of a real line. When a long line
        // arrives in parts, a later part may begin with a dot, or be just ".", and is content.
        // Likewise CR LF is added only after the last part, so the line is rejoined unbroken.
        if (lineStart && !continues && line == ".")
            return;
        if (lineStart && line.startsWith('.'))
            line.remove(0, 1);
        if (!continues)
            line += "\r\n";
        lineStart = !continues;
        // The rest of the message is still on its way at this point, so the session cannot go on
        // and Fail closes it.
        if (iOut.write(line) != line.size())
            Fail(TranslateFormat(QStringLiteral("Die Nachricht konnte nicht gespeichert werden: %s"),
                                 {iOut.errorString()}));
    }
}

void Pop3Client::Delete(int iNumber) { Command("DELE " + QByteArray::number(iNumber), QStringLiteral("DELE")); }

void Pop3Client::Quit()
{
    // POP3 servers remove the messages marked by DELE only on QUIT; Abort closes without it, so
    // the marks lapse.
    Command("QUIT", QStringLiteral("QUIT"));
    m_socket.Close();
}

void Pop3Client::Abort() { m_socket.Close(); }

} // namespace Mail
