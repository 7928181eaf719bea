/*
 * Opens a loopback socket on a port the kernel chooses, and beside it a pipe, so that a peer's
 * thread can wait on both and be woken by a byte.
 */
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace KcTest {

LoopbackListener::LoopbackListener()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks for any free port; getsockname then writes the chosen one into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 16) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(m_wake) != 0) {
        // The destructor does not run when the constructor throws.
        if (m_listen >= 0)
            ::close(m_listen);
        throw std::runtime_error("no port on loopback");
    }
    m_port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void LoopbackListener::Wake(char iByte) const { (void)!::write(m_wake[1], &iByte, 1); }

} // namespace KcTest
