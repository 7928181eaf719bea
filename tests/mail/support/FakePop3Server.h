#pragma once
// A POP3 server behind the transport's socket seam, with a mailbox in
// memory that outlives its sessions: USER and PASS (the password it
// expects), STAT, LIST, UIDL (only when offered), TOP, RETR, DELE, RSET,
// NOOP and QUIT. Marked messages go at QUIT, as a server deletes them; a session that
// ends without QUIT deletes nothing. Every session begins with Connect (the
// run's socket factory hands out a KcTest::PeerSocket on it each time).
#include "mail/transport/MailSocket.h"

#include <QByteArrayList>
#include <QSet>
#include <QStringList>

namespace KcTest {

class FakePop3Server : public Mail::MailSocket {
public:
    // The messages, CR LF line ends; numbered from 1 in each session.
    QByteArrayList Messages;
    QString Password = QStringLiteral("pw");
    bool OffersUidl = false;
    // The commands of every session in order ("PASS" without its word).
    QStringList Commands;
    int Sessions = 0;
    int RefusedLogins = 0;

    void Connect(const QString&, quint16, bool, int) override
    {
        ++Sessions;
        m_connected = true;
        m_loggedIn = false;
        m_marked.clear();
        m_pending.clear();
        m_replies = {"+OK fake POP3 ready"};
    }
    QByteArray ReadLine() override
    {
        if (m_replies.isEmpty()) {
            m_connected = false;
            throw Mail::MailError(QStringLiteral("Verbindung zu fake fehlgeschlagen: Der Server hat die Verbindung beendet."));
        }
        return m_replies.takeFirst();
    }
    QByteArray Read(qint64) override { return ReadLine() + "\r\n"; }
    void Write(const QByteArray& iData) override
    {
        if (!m_connected)
            throw Mail::MailError(QStringLiteral("Verbindung zu fake fehlgeschlagen: Der Server hat die Verbindung beendet."));
        m_pending += iData;
        for (qsizetype end = m_pending.indexOf("\r\n"); end >= 0; end = m_pending.indexOf("\r\n")) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 2);
            Handle(line);
        }
    }
    void Close() override { m_connected = false; }
    bool IsConnected() const override { return m_connected; }
    bool IsEncrypted() const override { return false; }

protected:
    qint64 DiscardInput() override
    {
        m_replies.clear();
        return 0;
    }
    void BeginTls() override { throw Mail::MailError(QStringLiteral("fake: kein TLS")); }

private:
    void Reply(const QByteArray& iLine) { m_replies << iLine; }
    // A multi-line reply: dots at line starts doubled, ended by ".".
    void Data(const QByteArray& iBytes)
    {
        Reply("+OK");
        QByteArrayList lines = iBytes.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            Reply(line.startsWith('.') ? "." + line : line);
        }
        Reply(".");
    }
    // The message of a number of this session, or -1.
    int Message(const QByteArray& iNumber) const
    {
        bool ok = false;
        const int n = iNumber.toInt(&ok) - 1;
        return ok && n >= 0 && n < Messages.size() && !m_marked.contains(n) ? n : -1;
    }
    void Handle(const QByteArray& iLine)
    {
        const QByteArrayList words = iLine.split(' ');
        const QByteArray command = words.value(0).toUpper();
        Commands << (command == "PASS" ? QStringLiteral("PASS") : QString::fromUtf8(iLine));
        if (command == "QUIT") {
            for (int n = int(Messages.size()) - 1; n >= 0; --n)
                if (m_marked.contains(n))
                    Messages.removeAt(n);
            m_marked.clear();
            Reply("+OK bye");
            return;
        }
        if (!m_loggedIn) {
            if (command == "USER") {
                Reply("+OK");
            } else if (command == "PASS" && QString::fromUtf8(iLine.mid(5)) == Password) {
                m_loggedIn = true;
                Reply("+OK logged in");
            } else {
                ++RefusedLogins;
                Reply("-ERR [AUTH] Authentication failed.");
            }
            return;
        }
        const int n = Message(words.value(1));
        if (command == "STAT" || command == "LIST") {
            qint64 size = 0;
            QByteArrayList list;
            for (int i = 0; i < Messages.size(); ++i)
                if (!m_marked.contains(i)) {
                    size += Messages.at(i).size();
                    list << QByteArray::number(i + 1) + ' ' + QByteArray::number(Messages.at(i).size());
                }
            if (command == "STAT") {
                Reply("+OK " + QByteArray::number(Messages.size() - m_marked.size()) + ' ' + QByteArray::number(size));
            } else {
                Reply("+OK");
                for (const QByteArray& l : list)
                    Reply(l);
                Reply(".");
            }
        } else if (command == "UIDL" && OffersUidl) {
            Reply("+OK");
            for (int i = 0; i < Messages.size(); ++i)
                if (!m_marked.contains(i))
                    Reply(QByteArray::number(i + 1) + " uid-" + QByteArray::number(qHash(Messages.at(i)), 16));
            Reply(".");
        } else if (command == "RETR" && n >= 0) {
            Data(Messages.at(n));
        } else if (command == "TOP" && n >= 0 && words.value(2) == "0") {
            const QByteArray& m = Messages.at(n);
            const qsizetype end = m.indexOf("\r\n\r\n");
            Data(end < 0 ? m : m.left(end + 4));
        } else if (command == "DELE" && n >= 0) {
            m_marked.insert(n);
            Reply("+OK marked");
        } else if (command == "RSET") {
            m_marked.clear();
            Reply("+OK");
        } else if (command == "NOOP") {
            Reply("+OK");
        } else {
            Reply("-ERR unknown command");
        }
    }

    bool m_connected = false;
    bool m_loggedIn = false;
    QSet<int> m_marked;
    QByteArray m_pending;
    QByteArrayList m_replies;
};

} // namespace KcTest
