/*
 * Passes bytes both ways between local clients and the target server on one background thread,
 * with a second socket to the server for each client. The socket pairs live in a local list of
 * Run(), so no other thread touches them and no lock is needed. Cut() and the destructor only set
 * an atomic flag and then wake the poll, in that order, so that the thread finds the flag set when
 * it wakes.
 */
#include "support/TcpRelay.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace KcTest {

namespace {

// Returns a connected IPv4 socket that the caller must close, or -1 on failure. Only the first
// address found is tried.
int ConnectTo(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

} // namespace

TcpRelay::TcpRelay(const QString& targetHost, int targetPort) : m_host(targetHost), m_targetPort(targetPort)
{
    // Started in the body, once the members that Run() reads are initialised.
    m_thread = std::thread([this] { Run(); });
}

TcpRelay::~TcpRelay()
{
    m_stop = true;
    m_listener.Wake(0);
    // Run() uses the members until it returns, so they must outlive the thread.
    m_thread.join();
}

QString TcpRelay::ConnectString(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_listener.Port()).arg(path);
}

// Returns without waiting: the connections are closed a little later, on the relay's thread.
void TcpRelay::Cut()
{
    m_cut = true;
    m_listener.Wake(1);
}

void TcpRelay::Run()
{
    std::vector<std::pair<int, int>> pairs; // client, server
    const auto closeAll = [&pairs] {
        for (const auto& [client, server] : pairs) {
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
            ::shutdown(server, SHUT_RDWR);
            ::close(server);
        }
        pairs.clear();
    };
    while (!m_stop) {
        std::vector<pollfd> fds{{m_listener.Fd(), POLLIN, 0}, {m_listener.WakeFd(), POLLIN, 0}};
        for (const auto& [client, server] : pairs) {
            fds.push_back({client, POLLIN, 0});
            fds.push_back({server, POLLIN, 0});
        }
        // The one-second limit lets the loop check m_stop even when nothing happens.
        if (::poll(fds.data(), fds.size(), 1000) < 0)
            continue;
        if (fds[1].revents) {
            char buffer[16];
            (void)!::read(m_listener.WakeFd(), buffer, sizeof buffer);
            if (m_cut.exchange(false))
                closeAll();
            // closeAll may have closed sockets that fds still lists, so the poll set must be built
            // anew.
            continue;
        }
        // The pairs this poll watched; one accepted below waits for the next.
        const size_t polled = pairs.size();
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(m_listener.Fd(), nullptr, nullptr);
            const int server = ConnectTo(m_host, m_targetPort);
            if (client >= 0 && server >= 0)
                pairs.emplace_back(client, server);
            else {
                if (client >= 0)
                    ::close(client);
                if (server >= 0)
                    ::close(server);
            }
        }
        // Survivors go to a new list, since erasing from pairs would shift the indexes that match
        // fds.
        std::vector<std::pair<int, int>> kept;
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (i >= polled) {
                kept.push_back(pairs[i]);
                continue;
            }
            bool open = true;
            for (int side = 0; side < 2 && open; ++side) {
                // Two entries precede the pairs, so the server side of pair 1 is fds[2 + 2 + 1],
                // or fds[5].
                const pollfd& p = fds[2 + 2 * i + side];
                if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int from = side == 0 ? pairs[i].first : pairs[i].second;
                const int to = side == 0 ? pairs[i].second : pairs[i].first;
                char buffer[65536];
                const ssize_t n = ::read(from, buffer, sizeof buffer);
                // Zero means the peer has closed; either side ending ends the whole pair.
                if (n <= 0) {
                    open = false;
                    break;
                }
                for (ssize_t sent = 0; sent < n;) {
                    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
                    // vanished peer into an error instead of a SIGPIPE that would end the test
                    // process.
                    const ssize_t w = ::send(to, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
                    if (w <= 0) {
                        open = false;
                        break;
                    }
                    sent += w;
                }
            }
            if (open)
                kept.push_back(pairs[i]);
            else {
                ::close(pairs[i].first);
                ::close(pairs[i].second);
            }
        }
        pairs = std::move(kept);
    }
    closeAll();
}

} // namespace KcTest
