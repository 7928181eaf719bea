#pragma once
// The SMTP dialogue of the send run: greeting, EHLO, STARTTLS, login
// (AUTH PLAIN or LOGIN), MAIL FROM / RCPT TO / DATA with the message's
// bytes (dots doubled at line starts), QUIT.
//
// "Explicit" and "Require" both need STARTTLS: a server that does not offer
// it, or a handshake that fails, ends the session before any login or mail
// is sent. "Implicit" speaks TLS from the first byte. Failures throw
// Mail::MailError with the German reason and the server's own reply.
#include "mail/transport/MailSocket.h"

#include <QStringList>

class QIODevice;

namespace Mail {

struct SmtpAccount {
    QString Host;
    quint16 Port = 25;
    TlsMode Tls = TlsMode::None;
    bool Login = true; // NEDPAS: the server needs a login
    QString User;
    QString Password;
    QString HeloName; // empty: the machine's host name
    int ConnectTimeoutMs = 10000;
};

class SmtpClient {
public:
    explicit SmtpClient(MailSocket& iSocket) : m_socket(iSocket) {}

    // Connects, greets, secures and logs in as the account says.
    void Open(const SmtpAccount& iAccount);
    // Sends one message to the recipients (envelope addresses).
    void Send(const QString& iFrom, const QStringList& iRecipients, QIODevice& iMessage);
    // QUIT, then the connection is closed; errors are of no interest now.
    void Quit();

    // The extensions of the last EHLO reply (upper case, first word each).
    const QStringList& Extensions() const { return m_extensions; }

private:
    struct Reply {
        int Code = 0;
        QStringList Lines;
        QString Text() const;
    };
    Reply ReadReply();
    Reply Command(const QByteArray& iLine);
    // A reply of another kind than iFirstDigit ends the session (iClose) or
    // only the current mail; either way with the server's text.
    void Expect(const Reply& iReply, int iFirstDigit, const QString& iWhat, bool iClose = true);
    void Ehlo();
    void Authenticate();
    [[noreturn]] void Fail(const QString& iText);

    MailSocket& m_socket;
    SmtpAccount m_account;
    QStringList m_extensions;
    QStringList m_authMechanisms;
};

// The address in "Name <address>" or the text itself, trimmed.
QString EnvelopeAddress(const QString& iEntry);

} // namespace Mail
