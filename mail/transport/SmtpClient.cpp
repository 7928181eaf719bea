/*
 * Holds the client side of an SMTP session over a socket it only refers to. Open has to come
 * first, because it stores the account whose host name and login data the later steps use; Send
 * can then run once per mail, and Quit ends the session. Command writes a line and waits for its
 * reply, and Expect turns an unwanted reply code into an exception. A refused step in Open closes
 * the socket, while a mail refused in Send leaves it open for the next one.
 */
#include "mail/transport/SmtpClient.h"

#include "core/language/Global_Language.h"

#include <QHostInfo>
#include <QIODevice>
#include <QRegularExpression>

namespace Mail {

QString SmtpClient::Reply::Text() const { return Lines.join(QLatin1Char(' ')).trimmed(); }

// In "Name <x>" the last brackets stand at 5 and 7, so mid(6, 1) gives "x". Without a '>' behind
// the last '<' the whole trimmed entry is the address.
QString EnvelopeAddress(const QString& iEntry)
{
    const QString e = iEntry.trimmed();
    const int open = e.lastIndexOf(QLatin1Char('<'));
    const int close = e.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return e.mid(open + 1, close - open - 1).trimmed();
    return e;
}

void SmtpClient::Fail(const QString& iText)
{
    m_socket.Close();
    throw MailError(iText);
}

// Collects lines until one has no '-' behind its code: "250-SIZE" goes on, "250 OK" or a bare
// "250" ends the reply. The code of the last line stands for the whole reply.
SmtpClient::Reply SmtpClient::ReadReply()
{
    Reply r;
    for (;;) {
        const QByteArray line = m_socket.ReadLine();
        bool ok = false;
        const int code = line.left(3).toInt(&ok);
        if (!ok || line.size() < 3)
            Fail(TranslateFormat(QStringLiteral("Unerwartete Antwort des Servers %s: %s"),
                                 {m_account.Host, QString::fromUtf8(line.left(200))}));
        r.Code = code;
        r.Lines << QString::fromUtf8(line.mid(4));
        if (line.size() < 4 || line.at(3) != '-')
            return r;
    }
}

SmtpClient::Reply SmtpClient::Command(const QByteArray& iLine)
{
    m_socket.Write(iLine + "\r\n");
    return ReadReply();
}

void SmtpClient::Expect(const Reply& iReply, int iFirstDigit, const QString& iWhat, bool iClose)
{
    // Integer division leaves the first digit: 250 and 235 both count as 2, 354 as 3.
    if (iReply.Code / 100 == iFirstDigit)
        return;
    const QString text = TranslateFormat(QStringLiteral("%s: der Server %s antwortet \"%s %s\""),
                                         {iWhat, m_account.Host, iReply.Code, iReply.Text()});
    if (iClose)
        m_socket.Close();
    // The user name or the password is wrong (RFC 4954); any other refusal
    // is no word on the password.
    if (iReply.Code == 535)
        throw MailLoginRefused(text);
    throw MailError(text);
}

void SmtpClient::Ehlo()
{
    QString name = m_account.HeloName;
    if (name.isEmpty()) {
        name = QHostInfo::localHostName();
        static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9.-]+$"));
        // An empty host name or one with other characters, such as an underscore, becomes
        // localhost; a name set in the account skips this test.
        if (!valid.match(name).hasMatch())
            name = QStringLiteral("localhost");
    }
    const Reply r = Command("EHLO " + name.toLatin1());
    Expect(r, 2, TranslateText(QStringLiteral("Begrüßung (EHLO)")));
    // The EHLO after STARTTLS must replace what the first one announced, not add to it.
    m_extensions.clear();
    m_authMechanisms.clear();
    for (int i = 1; i < r.Lines.size(); ++i) {
        const QStringList words = r.Lines.at(i).toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        m_extensions << words.first();
        if (words.first() == QLatin1String("AUTH"))
            m_authMechanisms << words.mid(1);
    }
}

void SmtpClient::Open(const SmtpAccount& iAccount)
{
    m_account = iAccount;
    m_socket.Connect(iAccount.Host, iAccount.Port, iAccount.Tls == TlsMode::Implicit, iAccount.ConnectTimeoutMs);
    Expect(ReadReply(), 2, TranslateText(QStringLiteral("Verbindungsaufbau")));
    Ehlo();
    if (iAccount.Tls == TlsMode::Explicit || iAccount.Tls == TlsMode::Require) {
        if (!m_extensions.contains(QLatin1String("STARTTLS")))
            Fail(TranslateFormat(QStringLiteral("Der Server %s bietet keine verschlüsselte Verbindung (STARTTLS) an; "
                                                "ohne sie wird nichts gesendet."),
                                 {iAccount.Host}));
        Expect(Command("STARTTLS"), 2, TranslateText(QStringLiteral("Verschlüsselung (STARTTLS)")));
        m_socket.StartTls();
        // What was announced before the encryption no longer counts (RFC 3207); Authenticate picks
        // its mechanism from this second reply.
        Ehlo();
    }
    if (iAccount.Login)
        Authenticate();
}

void SmtpClient::Authenticate()
{
    const QString what = TranslateText(QStringLiteral("Anmeldung"));
    const QByteArray user = m_account.User.toUtf8();
    const QByteArray pass = m_account.Password.toUtf8();
    if (m_authMechanisms.contains(QLatin1String("PLAIN"))) {
        // A zero byte stands before the user and before the password, which leaves the
        // authorization identity in front empty: "u" and "p" give four bytes.
        const QByteArray token = QByteArray('\0' + user + '\0' + pass).toBase64();
        Expect(Command("AUTH PLAIN " + token), 2, what);
        return;
    }
    if (m_authMechanisms.contains(QLatin1String("LOGIN"))) {
        Expect(Command("AUTH LOGIN"), 3, what);
        Expect(Command(user.toBase64()), 3, what);
        Expect(Command(pass.toBase64()), 2, what);
        return;
    }
    Fail(TranslateFormat(QStringLiteral("Der Server %s bietet kein bekanntes Anmeldeverfahren (PLAIN, LOGIN) an."),
                         {m_account.Host}));
}

void SmtpClient::Send(const QString& iFrom, const QStringList& iRecipients, QIODevice& iMessage)
{
    const QString what = TranslateText(QStringLiteral("Senden"));
    // A mail the server refuses ends with RSET; the session goes on with
    // the next mail.
    const auto refuse = [&](const Reply& r, int firstDigit, const QString& whatFailed) {
        if (r.Code / 100 == firstDigit)
            return;
        // RSET goes out before the exception, so that the next mail does not inherit this one's
        // sender and recipients. The error still reports r, not the reply to RSET.
        Command("RSET");
        Expect(r, firstDigit, whatFailed, false);
    };
    refuse(Command("MAIL FROM:<" + EnvelopeAddress(iFrom).toUtf8() + ">"), 2, what);
    // One refused recipient ends the mail before DATA, so the others do not get it either.
    for (const QString& to : iRecipients)
        refuse(Command("RCPT TO:<" + EnvelopeAddress(to).toUtf8() + ">"), 2,
               TranslateFormat(QStringLiteral("Empfänger %s"), {EnvelopeAddress(to)}));
    refuse(Command("DATA"), 3, what);
    // The stored bytes in blocks: CR LF line ends, a dot at a line's start
    // doubled; a large mail is never held twice.
    QByteArray out;
    out.reserve((1 << 16) + 1024);
    bool lineStart = true;
    // Kept from block to block: when one block ends in CR and the next begins with LF, no second
    // CR is added. The starting value gives an empty first line its CR.
    char previous = '\n';
    while (!iMessage.atEnd()) {
        const QByteArray chunk = iMessage.read(1 << 16);
        if (chunk.isEmpty())
            break;
        qsizetype from = 0;
        while (from < chunk.size()) {
            if (lineStart && chunk.at(from) == '.')
                out += '.';
            const qsizetype lf = chunk.indexOf('\n', from);
            const qsizetype end = lf < 0 ? chunk.size() : lf;
            out.append(chunk.constData() + from, end - from);
            if (end > from)
                previous = chunk.at(end - 1);
            if (lf < 0) {
                lineStart = false;
                break;
            }
            if (previous != '\r')
                out += '\r';
            out += '\n';
            previous = '\n';
            lineStart = true;
            from = lf + 1;
        }
        if (out.size() >= (1 << 16)) {
            m_socket.Write(out);
            out.clear();
        }
    }
    // The final dot ends the mail only on a line of its own, so an open last line is closed first.
    if (!lineStart)
        out += "\r\n";
    out += ".\r\n";
    m_socket.Write(out);
    // Only this reply tells whether the server took the mail. The transaction is over after the
    // final dot, so a refusal here needs no RSET.
    Expect(ReadReply(), 2, what, false);
}

void SmtpClient::Quit()
{
    try {
        if (m_socket.IsConnected())
            Command("QUIT");
    } catch (const MailError&) {
    }
    m_socket.Close();
}

} // namespace Mail
