#pragma once
// The telephony layer: a control with line devices, a line per device on
// which calls are placed, and the events of the lines (a caller's number
// arrived, a line returned to idle). Events arrive on the user-interface
// thread.
//
// TDesktopTelephony is the control the program uses: its one device dials
// through the desktop's "tel:" handler and takes incoming calls from a local
// socket (TLocalCallServer, platform/telephony/README.md gives the line
// format).
#include <QList>
#include <QObject>
#include <QString>

// A line device: its name, its ID and its capability flags.
struct TTelephonyDevice {
    QString Name;
    int DeviceID = -1;
    int Capabilities = 0;
};

// The capability flag of a device that places voice calls.
constexpr int TelephonyVoice = 8;

// A call placed on a line, or announced by a caller ID.
class TTelephonyCall : public QObject {
    Q_OBJECT
public:
    TTelephonyCall(const QString& number, QObject* parent) : QObject(parent), m_number(number) {}
    QString Number() const { return m_number; }
    // Ends the call; the control then reports the line idle.
    void Drop();

signals:
    void Dropped(TTelephonyCall* call);

private:
    QString m_number;
};

class TTelephonyLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the line is open for calls.
    virtual bool IsOpen() const = 0;
    // Places a call to the digits; null when the call could not be placed.
    virtual TTelephonyCall* MakeCall(const QString& digits) = 0;
};

class TTelephonyControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Initialize() = 0;
    // Closes every line (their objects go).
    virtual void CloseAll() = 0;
    virtual QList<TTelephonyDevice> Devices() const = 0;
    // The open line of a device, or null when there is no such device.
    virtual TTelephonyLine* GetLineFromDeviceID(int deviceID) = 0;

signals:
    // A caller's number (and name, when known) arrived.
    void CallerID(TTelephonyCall* call, const QString& callerName, const QString& callerNumber);
    // The line returned to idle after a call.
    void Idle(TTelephonyCall* call);
};
