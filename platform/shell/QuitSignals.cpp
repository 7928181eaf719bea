/*
 * Turns termination signals into one ordinary callback on the event loop. The signal handler only
 * writes a byte into a socket pair; a notifier on the other end wakes Received, which may run code
 * that a handler must not. The constructor saves the earlier signal actions and the destructor
 * puts them back.
 */
#include "platform/shell/QuitSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> QuitSignalNumbers = {SIGTERM, SIGINT, SIGHUP};

// The pipe between the handler and the message loop: [0] written by the
// handler, [1] read by the notifier. One instance at a time.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[QuitSignalNumbers.size()];

void Handler(int number)
{
    const int saved = errno;
    const char byte = char(number);
    // Only async-signal-safe calls here; a full pipe already says enough.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

const struct sigaction& OurAction()
{
    static const struct sigaction action = [] {
        struct sigaction a {};
        a.sa_handler = Handler;
        sigemptyset(&a.sa_mask);
        a.sa_flags = SA_RESTART;
        return a;
    }();
    return action;
}

} // namespace

TQuitSignals::TQuitSignals(std::function<void()> onQuit, QObject* parent) : QObject(parent), m_onQuit(std::move(onQuit))
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TQuitSignals::Received);
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        ::sigaction(QuitSignalNumbers[i], &OurAction(), &g_previous[i]);
}

// Installs our handler again if something replaced it; the null third argument keeps g_previous as
// the constructor saved it.
void TQuitSignals::Reclaim()
{
    if (g_pipe[0] < 0)
        return;
    for (const int number : QuitSignalNumbers)
        ::sigaction(number, &OurAction(), nullptr);
}

TQuitSignals::~TQuitSignals()
{
    // Without a notifier this object never set up the pipe, which may belong to another instance.
    if (!m_notifier)
        return;
    // Handlers go before the descriptors, so none writes to a closed one.
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        ::sigaction(QuitSignalNumbers[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TQuitSignals::Received()
{
    char bytes[16];
    // The socket does not block, so the loop ends once it is empty; leftover bytes would wake the
    // notifier again.
    while (::read(g_pipe[1], bytes, sizeof bytes) > 0) {
    }
    if (m_done)
        return;
    // Set before the call, so a signal arriving in an event loop nested inside it does not start a
    // second one.
    m_done = true;
    if (m_onQuit)
        m_onQuit();
}
