#pragma once
// A scripted mail peer behind the transport's socket seam. The script is a
// dialogue, one line each:
//   "S: text"  a line the server sends (CR LF added)
//   "C: text"  a line the client must send, byte for byte (CR LF added)
//   "C~ text"  a line the client must send that begins with the text
//   "TLS"      the client secures the connection here
//   "DROP"     the server drops the connection here
// The client's writes are checked against the "C:" lines when it next
// waits for the server; the first difference ends the dialogue with an
// error that names both texts (Mismatch()).
#include "mail/transport/MailSocket.h"

#include <QByteArrayList>
#include <QStringList>

namespace KcTest {

class FakeMailPeer : public Mail::MailSocket {
public:
    explicit FakeMailPeer(const QString& iScript)
    {
        for (const QString& l : iScript.split(QLatin1Char('\n'))) {
            const QString line = l.startsWith(QLatin1Char(' ')) ? l.trimmed() : l;
            if (line.isEmpty())
                continue;
            m_script << line.toUtf8();
        }
    }

    void Connect(const QString&, quint16 iPort, bool iTls, int) override
    {
        m_connected = true;
        m_encrypted = iTls;
        m_port = iPort;
        Advance();
    }
    qint64 DiscardInput() override
    {
        qint64 dropped = 0;
        for (const QByteArray& line : m_incoming)
            dropped += line.size() + 2;
        m_incoming.clear();
        return dropped;
    }
    void BeginTls() override
    {
        if (m_pos >= m_script.size() || m_script.at(m_pos) != "TLS")
            Mismatched("TLS", "(STARTTLS not in the script)");
        ++m_pos;
        m_encrypted = true;
    }
    QByteArray ReadLine() override
    {
        if (m_incoming.isEmpty())
            Advance();
        if (m_incoming.isEmpty()) {
            m_connected = false;
            throw Mail::MailError(QStringLiteral("Verbindung zu fake fehlgeschlagen: Der Server hat die Verbindung beendet."));
        }
        return m_incoming.takeFirst();
    }
    // The script's lines end with CR LF; a line read in part keeps its rest.
    QByteArray Read(qint64 iMax) override
    {
        if (m_incoming.isEmpty())
            Advance();
        if (m_incoming.isEmpty()) {
            m_connected = false;
            throw Mail::MailError(QStringLiteral("Verbindung zu fake fehlgeschlagen: Der Server hat die Verbindung beendet."));
        }
        const QByteArray full = m_incoming.first() + "\r\n";
        const QByteArray part = full.left(iMax);
        const QByteArray rest = full.mid(part.size());
        if (rest.isEmpty())
            m_incoming.removeFirst();
        else
            m_incoming.first() = rest.endsWith("\r\n") ? rest.chopped(2) : QByteArray();
        return part;
    }
    void Write(const QByteArray& iData) override
    {
        if (!m_connected)
            throw Mail::MailError(QStringLiteral("Verbindung zu fake fehlgeschlagen: Der Server hat die Verbindung beendet."));
        m_written += iData;
        m_allWritten += iData;
    }
    void Close() override { m_connected = false; }
    bool IsConnected() const override { return m_connected; }
    bool IsEncrypted() const override { return m_encrypted; }

    // Everything the client wrote.
    QByteArray Written() const { return m_allWritten; }
    // The first difference between the script and the client, or empty.
    QString Mismatch() const { return m_mismatch; }
    // Whether the whole script was played.
    bool Finished() const { return m_pos >= m_script.size() && m_written.isEmpty(); }
    quint16 Port() const { return m_port; }

private:
    // Checks the client's lines up to the next server lines, then queues them.
    void Advance()
    {
        QByteArray expected;
        QByteArray got = m_written;
        while (m_pos < m_script.size() && (m_script.at(m_pos).startsWith("C: ") || m_script.at(m_pos).startsWith("C~ "))) {
            const QByteArray& line = m_script.at(m_pos++);
            if (line.startsWith("C~ ")) {
                // Any line with that beginning stands for itself.
                const qsizetype end = got.indexOf("\r\n", expected.size());
                if (got.mid(expected.size()).startsWith(line.mid(3)) && end >= 0) {
                    expected += got.mid(expected.size(), end + 2 - expected.size());
                    continue;
                }
                expected += line.mid(3) + "...\r\n";
                continue;
            }
            expected += line.mid(3) + "\r\n";
        }
        if (got != expected)
            Mismatched(expected, got);
        m_written.clear();
        if (m_pos < m_script.size() && m_script.at(m_pos) == "DROP") {
            ++m_pos;
            m_connected = false;
            return;
        }
        while (m_pos < m_script.size() && m_script.at(m_pos).startsWith("S: "))
            m_incoming << m_script.at(m_pos++).mid(3);
    }
    [[noreturn]] void Mismatched(const QByteArray& iExpected, const QByteArray& iGot)
    {
        m_mismatch = QStringLiteral("expected <%1> got <%2>").arg(QString::fromUtf8(iExpected), QString::fromUtf8(iGot));
        m_connected = false;
        throw Mail::MailError(m_mismatch);
    }

    QByteArrayList m_script;
    int m_pos = 0;
    QByteArrayList m_incoming;
    QByteArray m_written;
    QByteArray m_allWritten;
    QString m_mismatch;
    bool m_connected = false;
    bool m_encrypted = false;
    quint16 m_port = 0;
};

} // namespace KcTest

namespace KcTest {

// A socket for code that takes ownership of its socket: every call goes to
// a peer that the test keeps (and inspects afterwards).
class PeerSocket : public Mail::MailSocket {
public:
    explicit PeerSocket(Mail::MailSocket& iPeer) : m_peer(iPeer) {}
    void Connect(const QString& h, quint16 p, bool t, int ms) override { m_peer.Connect(h, p, t, ms); }
    qint64 DiscardInput() override { return 0; }
    void BeginTls() override { m_peer.StartTls(); }
    QByteArray ReadLine() override { return m_peer.ReadLine(); }
    QByteArray Read(qint64 iMax) override { return m_peer.Read(iMax); }
    void Write(const QByteArray& d) override { m_peer.Write(d); }
    void Close() override { m_peer.Close(); }
    bool IsConnected() const override { return m_peer.IsConnected(); }
    bool IsEncrypted() const override { return m_peer.IsEncrypted(); }

private:
    Mail::MailSocket& m_peer;
};

} // namespace KcTest
