#pragma once
// A relay on loopback between the client library and the Firebird server:
// connections made through it can be cut as a restarting server cuts them.
#include "support/LoopbackListener.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace KcTest {

class TcpRelay {
public:
    // Listens on a free port of 127.0.0.1 and passes every connection on
    // to targetHost:targetPort.
    TcpRelay(const QString& targetHost, int targetPort);
    ~TcpRelay();

    int Port() const { return m_listener.Port(); }
    // "127.0.0.1/<port>:" + path: a connection string through the relay.
    QString ConnectString(const QString& path) const;
    // Closes every connection it passes on (the server seems gone); new
    // connections are still relayed.
    void Cut();

private:
    void Run();

    LoopbackListener m_listener;
    QString m_host;
    int m_targetPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    std::thread m_thread;
};

} // namespace KcTest
