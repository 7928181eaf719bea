#pragma once
// A listening socket on a free port of 127.0.0.1 for the peers that tests
// run in a thread of their own, with a pipe that wakes that thread while it
// waits (to stop it, or to tell it something).
namespace KcTest {

class LoopbackListener {
public:
    // Throws std::runtime_error when no port can be had.
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Fd() const { return m_listen; }
    int Port() const { return m_port; }
    // Readable once Wake was called; what it reads is the bytes written.
    int WakeFd() const { return m_wake[0]; }
    void Wake(char iByte) const;

private:
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
};

} // namespace KcTest
