#pragma once
// The network connection with a test's hand in it: each write passes the
// test's step before it goes out (Sending: it may close the connection or
// throw) and after (Sent), each line read passes it once it has come
// (Received). What the client sees is the real server's dialogue, but for
// what the steps do.
#include "mail/transport/MailSocket.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace KcTest {

class TappedSocket : public Mail::MailSocket {
public:
    TappedSocket() : m_inner(Mail::MakeNetworkSocket()) {}
    void Connect(const QString& h, quint16 p, bool t, int ms) override { m_inner->Connect(h, p, t, ms); }
    QByteArray ReadLine() override
    {
        const QByteArray line = m_inner->ReadLine();
        Received(line);
        return line;
    }
    bool LineContinues() const override { return m_inner->LineContinues(); }
    QByteArray Read(qint64 iMax) override { return m_inner->Read(iMax); }
    void Write(const QByteArray& d) override
    {
        Sending(d);
        m_inner->Write(d);
        Sent(d);
    }
    void Close() override { m_inner->Close(); }
    bool IsConnected() const override { return m_inner->IsConnected(); }
    bool IsEncrypted() const override { return m_inner->IsEncrypted(); }

protected:
    virtual void Sending(const QByteArray&) {}
    virtual void Sent(const QByteArray&) {}
    virtual void Received(const QByteArray&) {}
    Mail::MailSocket& Inner() { return *m_inner; }
    qint64 DiscardInput() override { return 0; }
    void BeginTls() override { m_inner->StartTls(); }

private:
    std::unique_ptr<Mail::MailSocket> m_inner;
};

} // namespace KcTest
