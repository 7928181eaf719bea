/*
 * Dials by opening a "tel:" link and passes the local call server's signals on as CallerID and
 * Idle. GetLineFromDeviceID makes the single line and starts the server on demand; CloseAll undoes
 * both, and a later request sets them up again.
 */
#include "platform/telephony/DesktopTelephony.h"

#include "platform/telephony/LocalCallServer.h"

#include <QDesktopServices>
#include <QUrl>

class TDesktopTelephony::Line : public TTelephonyLine {
public:
    explicit Line(TDesktopTelephony* owner) : TTelephonyLine(owner), m_owner(owner) {}
    bool IsOpen() const override { return true; }
    TTelephonyCall* MakeCall(const QString& digits) override
    {
        // Success means only that the desktop accepted the link, not that anyone was reached.
        if (digits.isEmpty() || !QDesktopServices::openUrl(QUrl(QStringLiteral("tel:") + digits)))
            return nullptr;
        auto* call = new TTelephonyCall(digits, this);
        // The call is still emitting Dropped here, so it is deleted later, after the receivers of
        // Idle have used it.
        connect(call, &TTelephonyCall::Dropped, m_owner, [owner = m_owner](TTelephonyCall* dropped) {
            emit owner->Idle(dropped);
            dropped->deleteLater();
        });
        return call;
    }

private:
    TDesktopTelephony* m_owner;
};

TDesktopTelephony::TDesktopTelephony(const QString& callServerName, QObject* parent)
    : TTelephonyControl(parent), m_serverName(callServerName)
{
    m_server = new TLocalCallServer(this);
    connect(m_server, &TLocalCallServer::Ring, this, [this](const QString& number, const QString& name) {
        // A second ring replaces the earlier call without reporting Idle for it.
        if (m_incoming)
            m_incoming->deleteLater();
        m_incoming = new TTelephonyCall(number, this);
        emit CallerID(m_incoming, name, number);
    });
    connect(m_server, &TLocalCallServer::Idle, this, [this] {
        // The call is null here if none has rung or the last one is already deleted, so receivers
        // of Idle must allow for that.
        emit Idle(m_incoming);
        if (m_incoming)
            m_incoming->deleteLater();
    });
}

TDesktopTelephony::~TDesktopTelephony() = default;

void TDesktopTelephony::Initialize() {}

void TDesktopTelephony::CloseAll()
{
    m_server->Stop();
    // The QPointer turns null with the delete, which lets GetLineFromDeviceID make a new line.
    delete m_line;
}

QList<TTelephonyDevice> TDesktopTelephony::Devices() const
{
    return {{QStringLiteral("Desktop-Telefon (tel:)"), DeviceID, TelephonyVoice}};
}

TTelephonyLine* TDesktopTelephony::GetLineFromDeviceID(int deviceID)
{
    if (deviceID != DeviceID)
        return nullptr;
    if (!m_line)
        m_line = new Line(this);
    if (!m_server->IsListening())
        m_server->Listen(m_serverName);
    return m_line;
}
