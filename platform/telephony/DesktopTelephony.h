#pragma once
// The telephony control of the desktop: device 0 "Desktop-Telefon" dials by
// handing "tel:<digits>" to the desktop's handler for that scheme (a
// softphone or a phone link); its line also takes incoming calls from a
// local call server while it is open. Dropping a call ends it on our side
// only (the handler's call is its own) and reports the line idle.
#include "platform/telephony/Telephony.h"

#include <QPointer>

class TLocalCallServer;

class TDesktopTelephony : public TTelephonyControl {
    Q_OBJECT
public:
    // The incoming calls come from the local socket of the name.
    explicit TDesktopTelephony(const QString& callServerName, QObject* parent = nullptr);
    ~TDesktopTelephony() override;

    void Initialize() override;
    void CloseAll() override;
    QList<TTelephonyDevice> Devices() const override;
    TTelephonyLine* GetLineFromDeviceID(int deviceID) override;

    TLocalCallServer* CallServer() const { return m_server; }
    static constexpr int DeviceID = 0;

private:
    class Line;
    QString m_serverName;
    TLocalCallServer* m_server = nullptr;
    QPointer<Line> m_line;
    QPointer<TTelephonyCall> m_incoming;
};
