#pragma once
// The line connection under the mail protocol clients: one seam, so that a
// dialogue runs byte for byte against a scripted peer in the tests and
// against a real server through TLS in the program.
//
// Every failure throws Mail::MailError with a German text for the log.
// Secure channels verify the server's certificate and its host name and
// speak TLS 1.2 or later; nothing falls back to plain text.
#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

class QIODevice;

namespace Mail {

// How a client secures its connection (the values of POPTLS, IMATLS,
// SMTTLS: "No", "Explicit", "Implicit", "Require").
enum class TlsMode { None, Explicit, Implicit, Require };
// "No" (and an empty value) gives None; an unknown value gives Require, so
// that an account with a damaged setting never sends its password in clear.
TlsMode TlsModeFromText(const QString& iValue);

class MailError : public std::runtime_error {
public:
    explicit MailError(const QString& text);
    QString Text() const { return m_text; }

private:
    QString m_text;
};

// The server refused the user name or the password, and nothing else went
// wrong: the one failure after which asking for the password again helps
// (a refused certificate or a lost connection does not go away with it).
class MailLoginRefused : public MailError {
public:
    using MailError::MailError;
};

// The server refused one message (POP3 "-ERR" to RETR: deleted meanwhile by
// another client, or one it cannot give); the session goes on.
class MailMessageRefused : public MailError {
public:
    MailMessageRefused(const QString& text, bool iDeleted) : MailError(text), m_deleted(iDeleted) {}
    // The server's reply says the message is deleted ("deleted", "expunged",
    // "no such message"), not that it keeps it.
    bool Deleted() const { return m_deleted; }

private:
    bool m_deleted = false;
};

class MailSocket {
public:
    virtual ~MailSocket() = default;
    // Connects; with iTls the channel is secured before the first byte.
    virtual void Connect(const QString& iHost, quint16 iPort, bool iTls, int iTimeoutMs) = 0;
    // Secures the open plain connection (after STARTTLS or STLS). What the
    // peer sent before the handshake is thrown away unread, and that it sent
    // anything after its go-ahead ends the connection: such bytes are not
    // protected and would otherwise be taken for the server's replies.
    void StartTls();
    // The next line without its line end. A very long line comes in parts:
    // LineContinues then tells that the part read is not the line's end.
    virtual QByteArray ReadLine() = 0;
    virtual bool LineContinues() const { return false; }
    // Up to iMax bytes as they come (at least one): the counted data of a
    // protocol (an IMAP literal) that is not read by lines.
    virtual QByteArray Read(qint64 iMax) = 0;
    virtual void Write(const QByteArray& iData) = 0;
    virtual void Close() = 0;
    virtual bool IsConnected() const = 0;
    virtual bool IsEncrypted() const = 0;
    // Time-out of every wait for the peer after the connection.
    void SetReadTimeout(int iMs) { m_readTimeoutMs = iMs; }
    int ReadTimeout() const { return m_readTimeoutMs; }

protected:
    // Drops what was received and not read yet (also what the system holds
    // for the connection); the number of bytes dropped.
    virtual qint64 DiscardInput() = 0;
    // Starts the handshake on the plain connection and waits for its end.
    virtual void BeginTls() = 0;

private:
    int m_readTimeoutMs = 60000;
};

// The real connection: QSslSocket. While it waits, the application goes on
// processing its events (windows stay painted and "Stoppen" reaches the run).
std::unique_ptr<MailSocket> MakeNetworkSocket();

// The German reason why a connection to iHost failed, for the error texts.
QString ConnectErrorText(const QString& iHost, const QString& iReason);

} // namespace Mail
