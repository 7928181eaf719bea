#pragma once
// A POP3 server on a free port of 127.0.0.1, in a thread of its own, for
// what Dovecot cannot be made to do: refuse one message. Its mailbox lives
// in memory and outlives its sessions (one at a time): USER and PASS (the
// password it expects), STAT, LIST, UIDL (when offered), RETR, TOP, DELE,
// RSET, NOOP and QUIT; marked messages go at QUIT. RETR of a refused message
// answers "-ERR"; one that another client deletes meanwhile is gone from
// the mailbox from that moment on.
#include "support/LoopbackListener.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QStringList>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace KcTest {

class LoopbackPop3Server {
public:
    struct Message {
        QByteArray Uid;
        QByteArray Bytes; // CR LF line ends
        // RETR answers this ("-ERR ..."); empty: the message is given.
        QByteArray Refusal;
        // Deleted by another client when this session asks for it.
        bool DeletedMeanwhile = false;
        // TOP answers this ("-ERR ..."); empty: the header block is given.
        QByteArray TopRefusal;
    };

    LoopbackPop3Server() { m_thread = std::thread([this] { Run(); }); }
    ~LoopbackPop3Server()
    {
        m_stop = true;
        m_listener.Wake(0);
        m_thread.join();
    }

    int Port() const { return m_listener.Port(); }
    QString Password = QStringLiteral("pw");
    bool OffersUidl = true;

    void SetMessages(const QList<Message>& iMessages)
    {
        std::lock_guard lock(m_mutex);
        m_messages = iMessages;
    }
    QList<Message> Messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // Every message is given from now on.
    void GiveAll()
    {
        std::lock_guard lock(m_mutex);
        for (Message& m : m_messages)
            m.Refusal.clear();
    }
    // The commands of every session in order ("PASS" without its word).
    QStringList Commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    // Waits for input on iFd; false when the server stops.
    bool Wait(int iFd)
    {
        pollfd fds[2] = {{iFd, POLLIN, 0}, {m_listener.WakeFd(), POLLIN, 0}};
        while (!m_stop) {
            if (::poll(fds, 2, -1) < 0)
                return false;
            if (fds[1].revents)
                return false;
            if (fds[0].revents)
                return true;
        }
        return false;
    }
    void Run()
    {
        while (Wait(m_listener.Fd())) {
            const int client = ::accept(m_listener.Fd(), nullptr, nullptr);
            if (client < 0)
                continue;
            Serve(client);
            ::close(client);
        }
    }
    static void Send(int iFd, const QByteArray& iBytes)
    {
        for (qsizetype sent = 0; sent < iBytes.size();) {
            const ssize_t n = ::send(iFd, iBytes.constData() + sent, size_t(iBytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }
    void Serve(int iFd)
    {
        Send(iFd, "+OK loopback POP3 ready\r\n");
        QByteArray pending;
        bool loggedIn = false;
        QList<int> shown; // this session's numbers: indexes into m_messages
        QList<bool> marked;
        for (;;) {
            const qsizetype end = pending.indexOf("\r\n");
            if (end < 0) {
                if (!Wait(iFd))
                    return;
                char buffer[4096];
                const ssize_t n = ::recv(iFd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return; // a session that ends without QUIT deletes nothing
                pending.append(buffer, n);
                continue;
            }
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 2);
            std::lock_guard lock(m_mutex);
            const QByteArrayList words = line.split(' ');
            const QByteArray command = words.value(0).toUpper();
            m_commands << (command == "PASS" ? QStringLiteral("PASS") : QString::fromUtf8(line));
            if (command == "QUIT") {
                for (qsizetype i = shown.size() - 1; i >= 0; --i)
                    if (marked.at(i) && shown.at(i) >= 0)
                        m_messages.removeAt(shown.at(i));
                Send(iFd, "+OK bye\r\n");
                return;
            }
            if (!loggedIn) {
                if (command == "USER") {
                    Send(iFd, "+OK\r\n");
                } else if (command == "PASS" && QString::fromUtf8(line.mid(5)) == Password) {
                    loggedIn = true;
                    shown.clear();
                    for (int i = 0; i < m_messages.size(); ++i)
                        shown << i;
                    marked = QList<bool>(shown.size(), false);
                    Send(iFd, "+OK logged in\r\n");
                } else {
                    Send(iFd, "-ERR [AUTH] Authentication failed.\r\n");
                }
                continue;
            }
            bool ok = false;
            const int n = words.value(1).toInt(&ok) - 1;
            const bool valid = ok && n >= 0 && n < shown.size() && !marked.at(n) && shown.at(n) >= 0;
            if (command == "STAT" || command == "LIST") {
                QByteArray list;
                int count = 0;
                qint64 size = 0;
                for (int i = 0; i < shown.size(); ++i)
                    if (!marked.at(i) && shown.at(i) >= 0) {
                        ++count;
                        size += m_messages.at(shown.at(i)).Bytes.size();
                        list += QByteArray::number(i + 1) + ' '
                                + QByteArray::number(m_messages.at(shown.at(i)).Bytes.size()) + "\r\n";
                    }
                Send(iFd, command == "STAT"
                              ? "+OK " + QByteArray::number(count) + ' ' + QByteArray::number(size) + "\r\n"
                              : "+OK\r\n" + list + ".\r\n");
            } else if (command == "UIDL" && OffersUidl) {
                QByteArray list;
                for (int i = 0; i < shown.size(); ++i)
                    if (!marked.at(i) && shown.at(i) >= 0)
                        list += QByteArray::number(i + 1) + ' ' + m_messages.at(shown.at(i)).Uid + "\r\n";
                Send(iFd, "+OK\r\n" + list + ".\r\n");
            } else if ((command == "RETR" || (command == "TOP" && words.value(2) == "0")) && valid) {
                const int index = shown.at(n);
                const Message& m = m_messages.at(index);
                const QByteArray refusal = command == "TOP" ? m.TopRefusal : m.Refusal;
                if (m.DeletedMeanwhile) {
                    // The other client's deletion; this session keeps its numbers.
                    m_messages.removeAt(index);
                    shown[n] = -1;
                    for (int& later : shown)
                        later -= later > index ? 1 : 0;
                    Send(iFd, "-ERR Message was deleted by another session.\r\n");
                } else if (!refusal.isEmpty()) {
                    Send(iFd, refusal + "\r\n");
                } else {
                    // TOP n 0: the header block and the empty line after it.
                    QByteArray bytes = m.Bytes;
                    if (const qsizetype end = bytes.indexOf("\r\n\r\n"); command == "TOP" && end >= 0)
                        bytes.truncate(end + 4);
                    QByteArray data = "+OK\r\n";
                    QByteArrayList lines = bytes.split('\n');
                    if (!lines.isEmpty() && lines.last().isEmpty())
                        lines.removeLast();
                    for (QByteArray l : lines) {
                        if (l.endsWith('\r'))
                            l.chop(1);
                        data += (l.startsWith('.') ? "." + l : l) + "\r\n";
                    }
                    Send(iFd, data + ".\r\n");
                }
            } else if (command == "DELE" && valid) {
                marked[n] = true;
                Send(iFd, "+OK marked\r\n");
            } else if (command == "RSET") {
                marked.fill(false);
                Send(iFd, "+OK\r\n");
            } else if (command == "NOOP") {
                Send(iFd, "+OK\r\n");
            } else {
                Send(iFd, "-ERR unknown command or message\r\n");
            }
        }
    }

    LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<Message> m_messages;
    QStringList m_commands;
    std::thread m_thread;
};

} // namespace KcTest
