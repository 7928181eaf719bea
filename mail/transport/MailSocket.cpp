/*
 * Runs a mail connection over one QSslSocket, plain or TLS, and makes Qt's asynchronous socket
 * look blocking. Connecting, the handshake, reading and writing each state a condition and hand it
 * to Wait, which spins a local event loop until it holds. If it does not, Fail picks a German
 * reason, aborts the socket and throws MailError. The sslErrors handler and Wait leave notes in
 * members that Fail reads. StartTls belongs to the base class and needs an open plain connection,
 * whose waiting input it discards before the handshake.
 */
#include "mail/transport/MailSocket.h"

#include "core/language/Global_Language.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace Mail {

TlsMode TlsModeFromText(const QString& iValue)
{
    const QString v = iValue.trimmed();
    if (v.isEmpty() || v.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
        return TlsMode::None;
    if (v.compare(QLatin1String("Explicit"), Qt::CaseInsensitive) == 0)
        return TlsMode::Explicit;
    if (v.compare(QLatin1String("Implicit"), Qt::CaseInsensitive) == 0)
        return TlsMode::Implicit;
    // "Require" has no test of its own: it ends here together with unknown words such as "tls",
    // while " explicit " was matched above after trimming and without regard to case.
    return TlsMode::Require;
}

MailError::MailError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}

QString ConnectErrorText(const QString& iHost, const QString& iReason)
{
    return TranslateFormat(QStringLiteral("Verbindung zu %s fehlgeschlagen: %s"), {iHost, iReason});
}

void MailSocket::StartTls()
{
    if (DiscardInput() > 0) {
        Close();
        throw MailError(TranslateText(QStringLiteral("Der Server hat vor der Verschlüsselung unerwartete Daten "
                                                     "gesendet; die Verbindung wurde beendet.")));
    }
    BeginTls();
}

namespace {

// Why the certificate was refused, in German, one reason per kind.
QString CertificateReason(const QSslError& e)
{
    switch (e.error()) {
    case QSslError::HostNameMismatch:
        return TranslateText(QStringLiteral("Der Name des Servers passt nicht zum Zertifikat"));
    // One broken chain can raise several of these errors; the shared text lets the sslErrors
    // handler collapse them into a single reason.
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
        return TranslateText(QStringLiteral("Das Zertifikat stammt von keiner vertrauenswürdigen Stelle"));
    case QSslError::CertificateExpired:
        return TranslateText(QStringLiteral("Das Zertifikat ist abgelaufen"));
    case QSslError::CertificateNotYetValid:
        return TranslateText(QStringLiteral("Das Zertifikat ist noch nicht gültig"));
    case QSslError::CertificateRevoked:
        return TranslateText(QStringLiteral("Das Zertifikat wurde widerrufen"));
    case QSslError::NoPeerCertificate:
        return TranslateText(QStringLiteral("Der Server hat kein Zertifikat gesendet"));
    default:
        return e.errorString();
    }
}

class NetworkSocket final : public MailSocket {
public:
    NetworkSocket()
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setProtocol(QSsl::TlsV1_2OrLater);
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket.setSslConfiguration(conf);
        // Limits what Qt reads ahead. Once the buffer is full, further data stays with the system
        // and TCP slows the sender, which bounds memory while a large message is passed on.
        m_socket.setReadBufferSize(ReadBufferSize);
        QObject::connect(&m_socket, &QSslSocket::sslErrors, [this](const QList<QSslError>& errors) {
            // Never ignored: the handshake fails, the reasons are kept.
            for (const QSslError& e : errors) {
                const QString r = CertificateReason(e);
                if (!m_certificateReasons.contains(r))
                    m_certificateReasons << r;
            }
        });
    }

    void Connect(const QString& iHost, quint16 iPort, bool iTls, int iTimeoutMs) override
    {
        m_host = iHost;
        m_certificateReasons.clear();
        if (iTls)
            m_socket.connectToHostEncrypted(iHost, iPort);
        else
            m_socket.connectToHost(iHost, iPort);
        // With TLS a bare TCP connection is not enough: the wait succeeds only after the
        // handshake, and iTimeoutMs covers name lookup, connecting and handshake together.
        const bool ok = Wait(iTimeoutMs, [&] {
            return iTls ? m_socket.isEncrypted() : m_socket.state() == QAbstractSocket::ConnectedState;
        });
        if (!ok)
            Fail(iTimeoutMs);
        // Commands and replies are short: without this every exchange
        // waits for the peer's delayed acknowledgement.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    qint64 DiscardInput() override
    {
        qint64 dropped = m_socket.bytesAvailable();
        if (dropped > 0)
            m_socket.skip(dropped);
        // Bytes that arrived but were not yet taken in by the socket: a
        // server speaks no TLS before the client's first handshake record.
        const qintptr fd = m_socket.socketDescriptor();
        // StartTls only asks whether the count is zero. Bytes in Qt's buffer are counted exactly,
        // while those still with the system add just one, as the probe peeks at a single byte
        // without removing it. An idle or closed connection adds nothing.
        char probe[1];
        if (fd >= 0 && ::recv(int(fd), probe, sizeof probe, MSG_PEEK | MSG_DONTWAIT) > 0)
            ++dropped;
        return dropped;
    }

    void BeginTls() override
    {
        m_certificateReasons.clear();
        m_socket.setPeerVerifyName(m_host);
        m_socket.startClientEncryption();
        if (!Wait(ReadTimeout(), [&] { return m_socket.isEncrypted(); }))
            Fail(ReadTimeout());
    }

    QByteArray ReadLine() override
    {
        const auto ready = [&] { return m_socket.canReadLine() || m_socket.bytesAvailable() >= LongLine; };
        if (!ready() && !Wait(ReadTimeout(), ready))
            Fail(ReadTimeout());
        // Through one buffer of the socket's own, so that a line costs no
        // allocation of a buffer's size.
        QByteArray line;
        m_continues = false;
        for (;;) {
            const qint64 n = m_socket.readLine(m_buffer, sizeof m_buffer);
            if (n <= 0)
                break;
            line.append(m_buffer, n);
            if (m_buffer[n - 1] == '\n')
                break;
            // Tested after each piece, so a part can exceed LongLine. readLine gives at most 8191
            // bytes per call, keeping one for the terminating zero: 32 full pieces make 262112
            // bytes, still below 262144, and a 33rd brings the part to 270303.
            if (line.size() >= LongLine) {
                // A CR at the cut belongs to the line end that may follow.
                if (line.endsWith('\r')) {
                    line.chop(1);
                    // Put back so that the next call sees CR and LF together. If the line ends
                    // there, that call returns an empty last part with m_continues false, which
                    // tells the caller that the line is over.
                    m_socket.ungetChar('\r');
                }
                m_continues = true;
                return line;
            }
        }
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }

    QByteArray Read(qint64 iMax) override
    {
        const auto ready = [&] { return m_socket.bytesAvailable() > 0; };
        if (!ready() && !Wait(ReadTimeout(), ready))
            Fail(ReadTimeout());
        // One call yields at most 8192 bytes, so a caller that expects more has to loop and
        // subtract what it got.
        return m_socket.read(std::min<qint64>(iMax, qint64(sizeof m_buffer)));
    }

    void Write(const QByteArray& iData) override
    {
        if (m_socket.write(iData) != iData.size())
            Fail(ReadTimeout());
        // Both counters must reach zero: over TLS the first covers plain bytes not yet encrypted,
        // the second encrypted bytes not yet written out. Returning means the data left this
        // socket, not that the peer received it.
        if (!Wait(ReadTimeout(), [&] { return m_socket.bytesToWrite() == 0 && m_socket.encryptedBytesToWrite() == 0; }))
            Fail(ReadTimeout());
    }

    void Close() override
    {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return;
        // Pending output may still leave, with up to two seconds for it; the abort below then ends
        // the connection whatever the outcome, so a silent peer cannot hold up Close for longer.
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            Wait(2000, [&] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
        m_socket.abort();
    }

    bool LineContinues() const override { return m_continues; }
    bool IsConnected() const override { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool IsEncrypted() const override { return m_socket.isEncrypted(); }

private:
    // Waits until iDone holds, the connection ends or the time runs out,
    // processing the application's events meanwhile.
    bool Wait(int iTimeoutMs, const std::function<bool()>& iDone)
    {
        QElapsedTimer clock;
        clock.start();
        while (!iDone()) {
            // Closed: what is buffered was judged by iDone, nothing more comes.
            if (m_socket.state() == QAbstractSocket::UnconnectedState)
                return false;
            // The budget covers the whole wait, not each wake-up: with 60000 ms and a first signal
            // after 45000 ms, the next timer gets 15000. Bytes that trickle in cannot extend it.
            const qint64 left = iTimeoutMs - clock.elapsed();
            if (left <= 0) {
                m_timedOut = true;
                return false;
            }
            QuickAck();
            // The signals only wake the loop; iDone at the top decides whether the wait is over.
            // Loop and timer live for one round, and their connections vanish with them. Handlers
            // of the application run inside exec, so a caller must not assume that state they can
            // reach is unchanged after a wait.
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QSslSocket::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QSslSocket::connected, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QSslSocket::disconnected, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QSslSocket::bytesWritten, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QSslSocket::encryptedBytesWritten, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QSslSocket::errorOccurred, &loop, &QEventLoop::quit);
            timer.start(int(left));
            loop.exec();
        }
        return true;
    }

    // Acknowledges what arrives at once rather than after the delay the
    // system keeps by default: a server that holds back the end of a reply
    // until the reply's start is acknowledged would otherwise wait for it
    // at every message. Linux resets the switch now and then: set before
    // each wait.
    void QuickAck()
    {
        // The descriptor is -1 as long as no system socket exists. The result of setsockopt is
        // ignored, since a failure here costs only speed.
        const qintptr fd = m_socket.socketDescriptor();
        if (fd < 0)
            return;
        const int on = 1;
        ::setsockopt(int(fd), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }

    [[noreturn]] void Fail(int iTimeoutMs)
    {
        // The order matters: a refused certificate also ends the handshake with a socket error,
        // whose general text would hide the reason. The time-out comes next, because a wait that
        // ran out need not leave any error on the socket.
        QString reason;
        if (!m_certificateReasons.isEmpty())
            reason = TranslateFormat(QStringLiteral("Das Zertifikat des Servers wurde abgelehnt (%s)."),
                                     {m_certificateReasons.join(QStringLiteral("; "))});
        else if (m_timedOut)
            reason = TranslateFormat(QStringLiteral("Zeitüberschreitung nach %s Sekunden."), {iTimeoutMs / 1000});
        else if (m_socket.error() == QAbstractSocket::RemoteHostClosedError ||
                 m_socket.state() == QAbstractSocket::UnconnectedState && m_socket.error() == QAbstractSocket::UnknownSocketError)
            reason = TranslateText(QStringLiteral("Der Server hat die Verbindung beendet."));
        else if (m_socket.error() == QAbstractSocket::ConnectionRefusedError)
            reason = TranslateText(QStringLiteral("Der Server hat die Verbindung abgelehnt."));
        else if (m_socket.error() == QAbstractSocket::HostNotFoundError)
            reason = TranslateText(QStringLiteral("Der Server wurde nicht gefunden."));
        else if (m_socket.error() == QAbstractSocket::SslHandshakeFailedError)
            reason = TranslateFormat(QStringLiteral("Die sichere Verbindung kam nicht zustande (%s)."), {m_socket.errorString()});
        else
            reason = m_socket.errorString();
        m_timedOut = false;
        m_socket.abort();
        throw MailError(ConnectErrorText(m_host, reason));
    }

    // What the socket holds of the peer's data at most (a message of any
    // size streams through it), and the part of a longer line given out.
    static constexpr qint64 ReadBufferSize = 1 << 20;
    // Has to stay below ReadBufferSize (262144 against 1048576). The socket stops reading at that
    // limit, so with a larger value ReadLine would wait in vain for the end of an overlong line.
    static constexpr qsizetype LongLine = 1 << 18;
    QSslSocket m_socket;
    char m_buffer[8192];
    bool m_continues = false;
    QString m_host;
    QStringList m_certificateReasons;
    bool m_timedOut = false;
};

} // namespace

std::unique_ptr<MailSocket> MakeNetworkSocket() { return std::make_unique<NetworkSocket>(); }

} // namespace Mail
